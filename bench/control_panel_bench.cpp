// The control panel's cost to playback: the twenty-dancer stage scene of the stage playback
// bench played whole, once with no control panel and once with the panel open beside it
// (showing the playing frame every 5 ticks), in turn and in alternating order, in every
// iteration, after one pass that warms the caches. Times are the thread's processor time, and
// the quickest pass of each kind counts. The counter open_to_closed is the playing speed with
// the panel against without it: it must stay at 0.95 or above.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

#include "control_panel/control_panel_window.h"
#include "stage_scene.h"

namespace {

// The thread's processor time in seconds: other processes on a shared machine do not count.
double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// One whole pass of Play from the first frame; the processor seconds it took.
double play_once(stage_scene& scene) {
    sg_stage_current_frame_set(scene.window, 0);
    const double start = cpu_seconds();
    sg_stage_animate_start(scene.window, DW_PLAY_DANCE, nullptr, false);
    DT_DATA_HNDL playing = dw_dance_window_animate_data_get_f(scene.window);
    if (!playing) return -1.0;
    da_animate_data_get_f(playing)->timer_in_use = 0;
    scene.view->idle();
    return cpu_seconds() - start;
}

void BM_PlaybackWithControlPanel(benchmark::State& state) {
    stage_scene scene;
    if (!scene.view || dn_dancer_count_get_f(scene.document) != kStageDancers) {
        state.SkipWithError("the stage could not be made");
        return;
    }
    const gm_2d_rect_type nowhere{0, 0, 0, 0};
    play_once(scene); // the first pass fills the caches both runs then use
    // The quickest pass of each kind: the machine's other work only ever adds time.
    double closed = 1e9, open = 1e9, open_total = 0.0;
    bool open_first = false;
    for (auto _ : state) {
        // The order alternates, so neither run always follows the other.
        double with = 0.0, without = 0.0;
        int32_t panel = -1;
        auto run_open = [&] {
            panel = vw_view_window_create_f(VW_WINDOW_KIND_CONTROL_PANEL, -1, &nowhere, 0, "Control Panel");
            vw_view_window_layer_maintain_do();
            with = play_once(scene);
            vw_view_window_dispose(panel);
        };
        if (open_first) run_open();
        without = play_once(scene);
        if (!open_first) run_open();
        open_first = !open_first;
        if (without < 0.0 || with < 0.0 || panel == -1) {
            state.SkipWithError("no playback or no panel");
            return;
        }
        closed = std::min(closed, without);
        open = std::min(open, with);
        open_total += with;
    }
    state.counters["open_to_closed"] = open > 0.0 ? closed / open : 0.0;
    state.counters["frames_per_second_open"] =
        benchmark::Counter(double(kStageFrames) * double(state.iterations()) / open_total);
}

} // namespace

BENCHMARK(BM_PlaybackWithControlPanel)->Unit(benchmark::kMillisecond)->Iterations(6);
