// Twenty dancers on the program's human figure walking across the default stage, played in a
// stage window whose stage view is 640 x 480 (the checkerboard floor as the background), on the
// headless screen: whole passes of Play through the window's own playback,
// every frame drawn. Frames drawn per second against the dance's own rate of 30: the ratio
// must stay well above 1 on one core.
#include <benchmark/benchmark.h>

#include "stage_scene.h"

namespace {

// Whole passes of Play from the first frame to the last, every frame drawn in the drawing style
// of the argument: the playback's clock moves one tick a step, so each frame (two ticks at 30 a
// second) comes due in turn.
void BM_StagePlayback(benchmark::State& state) {
    stage_scene scene;
    if (!scene.view || dn_dancer_count_get_f(scene.document) != kStageDancers) {
        state.SkipWithError("the stage could not be made");
        return;
    }
    svc_stage_view_body_type_set(scene.view, int16_t(state.range(0)));
    int64_t frames = 0;
    for (auto _ : state) {
        sg_stage_current_frame_set(scene.window, 0);
        sg_stage_animate_start(scene.window, DW_PLAY_DANCE, nullptr, false);
        DT_DATA_HNDL playing = dw_dance_window_animate_data_get_f(scene.window);
        if (!playing) {
            state.SkipWithError("no playback");
            return;
        }
        da_animate_data_get_f(playing)->timer_in_use = 0;
        scene.view->idle();
        frames += kStageFrames;
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["ratio_to_30_fps"] =
        benchmark::Counter(static_cast<double>(frames) / kStageFloorFps, benchmark::Counter::kIsRate);
}

} // namespace

// The stage's own outline style (16), and sticks (8) as the lightest drawing for comparison.
BENCHMARK(BM_StagePlayback)->Arg(16)->Arg(8)->Unit(benchmark::kMillisecond)->MinTime(3.0);
