// Twenty walking dancers played in a camera window whose 3D view is 640 x 480, rendered by the
// built-in OpenGL renderer (Mesa's software rasterizer unless a GPU is present) on the headless
// screen: whole passes of Play, every frame rendered. Frames per second against the dance's own
// rate of 30, beside the stage window's playback of the same dance.
#include <benchmark/benchmark.h>

#include "camera/camera_commands.h"
#include "camera/camera_window.h"
#include "stage_scene.h"

namespace {

void BM_CameraPlayback(benchmark::State& state) {
    stage_scene scene;
    if (!scene.view || dn_dancer_count_get_f(scene.document) != kStageDancers ||
        cm_command_do_f(ACC_COMMAND_CAMERA_WINDOW, 0, scene.window, CM_PHASE_RUN) != 1) {
        state.SkipWithError("the camera window could not be made");
        return;
    }
    const int32_t camera = vw_view_window_find_f(scene.document, VW_WINDOW_KIND_CAMERA, -2, 1);
    acw_animation_camera_window_class* window = acw_camera_window_get_f(camera);
    amv_animation_view_class* view = window ? window->animation_view_get_f() : nullptr;
    if (!view || !view->renderer_get_f()) {
        state.SkipWithError("no renderer");
        return;
    }
    // The view 640 x 480 inside the window's bars.
    vw_view_window_size_set(camera, int16_t(kViewWidth + 3 * kBar), int16_t(kViewHeight + 2 * kBar));
    view->zoom_to_fit_f(AMV_CONTENTS_DISPLAYED);
    int64_t frames = 0;
    for (auto _ : state) {
        window->frame_change(0);
        if (!dw_dance_window_animate_start_f(camera, 0, nullptr, false)) {
            state.SkipWithError("no playback");
            return;
        }
        da_animate_data_get_f(view->animate_data_get_f())->timer_in_use = 0;
        while (view->animating_f()) view->idle();
        frames += kStageFrames;
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["ratio_to_30_fps"] =
        benchmark::Counter(static_cast<double>(frames) / kStageFloorFps, benchmark::Counter::kIsRate);
    vw_view_window_dispose(camera);
}

} // namespace

BENCHMARK(BM_CameraPlayback)->Unit(benchmark::kMillisecond)->MinTime(3.0);
