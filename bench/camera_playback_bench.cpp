// Thirty walking dancers played in a camera window whose 3D view is 640 x 480, against the same
// renderer drawing the same scene alone: the view's renderer (its context in the window, its
// lights, camera and settings) given the stage and the thirty dancers at poses worked out
// beforehand, frame after frame, with no playback around it. Both are timed by the wall clock
// (the renderer's work runs on Mesa's threads, not the caller's), in turns in the same run, with
// anti-aliasing on in both (argument 1) and then off in both (0). Playback runs on the step
// clock, every frame of the dance shown. Mesa's software rasterizer unless a GPU is present.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "camera/camera_commands.h"
#include "camera/camera_window.h"
#include "render/render_settings.h"
#include "render/skeleton_submit.h"
#include "skeleton/joint_values.h"
#include "stage_scene.h"

namespace {

constexpr int32_t kDancers = 30;
constexpr int32_t kPasses = 7; // medians of seven turns
using clock_type = std::chrono::steady_clock;

// Each dancer's pose, place and turn at each frame of the dance, as playback evaluates them.
struct frame_poses {
    std::vector<DT_DATA_HNDL> dancers;
    std::vector<SJV_VALUES_HNDL> poses; // frame-major: frames x dancers
    std::vector<coord3> places;
    std::vector<float> turns;

    frame_poses(int32_t document, int32_t frames) {
        for (int32_t d = 0; d < dn_dancer_count_get_f(document); ++d)
            dancers.push_back(dn_dancer_hndl_indexed_get_f(document, d));
        for (int32_t frame = 0; frame < frames; ++frame)
            for (DT_DATA_HNDL dancer : dancers) {
                const float time = static_cast<float>(frame);
                coord3 place{};
                float turn = 0;
                drf_dancer_frame_location_get(dancer, time, &place.x, &place.z);
                drf_dancer_frame_altitude_get(dancer, time, &place.y);
                drf_dancer_frame_turn_get(dancer, time, &turn);
                poses.push_back(drf_dance_frame_joints_values_get_f(dancer, frame));
                places.push_back(place);
                turns.push_back(turn);
            }
    }
    ~frame_poses() {
        for (SJV_VALUES_HNDL pose : poses) sjv_joints_values_dispose(pose);
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double seconds_since(clock_type::time_point began) {
    return std::chrono::duration<double>(clock_type::now() - began).count();
}

void BM_CameraPlaybackAgainstRenderer(benchmark::State& state) {
    stage_scene scene(kStageFrames, kDancers);
    if (!scene.view || dn_dancer_count_get_f(scene.document) != kDancers ||
        cm_command_do_f(ACC_COMMAND_CAMERA_WINDOW, 0, scene.window, CM_PHASE_RUN) != 1) {
        state.SkipWithError("the camera window could not be made");
        return;
    }
    const int32_t camera = vw_view_window_find_f(scene.document, VW_WINDOW_KIND_CAMERA, -2, 1);
    acw_animation_camera_window_class* window = acw_camera_window_get_f(camera);
    amv_animation_view_class* view = window ? window->animation_view_get_f() : nullptr;
    llri_low_level_renderer_intf* renderer = view ? view->renderer_get_f() : nullptr;
    DT_DATA_HNDL settings = rst_render_settings_dir_get_with_elements_f(scene.document, RST_ID_SCREEN);
    RST_RENDER_ATTRIBUTES_HNDL attributes = rst_render_attributes_get_f(settings);
    if (!renderer || !attributes) {
        state.SkipWithError("no renderer");
        return;
    }
    (*attributes)->antialias = boolean(state.range(0));
    window->render_settings_hndl_change(settings);
    // The view 640 x 480 inside the window's bars, the window wholly on the screen.
    gm_2d_rect_type bounds{};
    for (int16_t width = kViewWidth, height = kViewHeight, tries = 0; tries < 2; ++tries) {
        vw_view_window_move_and_resize(camera, 8, 40, width, height);
        view->bounds_get(&bounds);
        width = int16_t(width + kViewWidth - (bounds.right - bounds.left));
        height = int16_t(height + kViewHeight - (bounds.bottom - bounds.top));
    }
    view->zoom_to_fit_f(AMV_CONTENTS_DISPLAYED);
    const frame_poses poses(scene.document, kStageFrames);
    std::vector<fsb_figure_submit_class*> figures;
    for (DT_DATA_HNDL dancer : poses.dancers) figures.push_back(new fsb_figure_submit_class(renderer, dancer));

    // A whole pass of Play on the step clock; seconds a frame.
    const auto play = [&] {
        window->frame_change(0);
        if (!dw_dance_window_animate_start_f(camera, 0, nullptr, false)) return -1.0;
        da_animate_data_get_f(view->animate_data_get_f())->timer_in_use = 0;
        const auto began = clock_type::now();
        while (view->animating_f()) view->idle();
        return seconds_since(began) / kStageFrames;
    };
    // The same frames drawn by the renderer alone; seconds a frame.
    const auto render_alone = [&] {
        const auto began = clock_type::now();
        for (int32_t frame = 0; frame < kStageFrames; ++frame) {
            view->current_view_push_set();
            if (renderer->rendering_start_f() == LLR_DONE) {
                view->stage_submit_f();
                for (size_t d = 0; d < figures.size(); ++d) {
                    const size_t at = size_t(frame) * figures.size() + d;
                    figures[d]->joint_values_set(poses.poses[at]);
                    figures[d]->position_set(&poses.places[at]);
                    figures[d]->turn_angle_set(poses.turns[at]);
                    figures[d]->submit_f();
                    figures[d]->joint_values_set(nullptr);
                }
                renderer->rendering_stop_f();
            }
            ve_view_class::current_view_pop();
        }
        return seconds_since(began) / kStageFrames;
    };

    render_alone(); // the retained objects built once, outside the timing
    std::vector<double> camera_s, alone_s;
    for (auto _ : state) {
        for (int pass = 0; pass < kPasses; ++pass) {
            const double played = play();
            if (played < 0) {
                state.SkipWithError("no playback");
                break;
            }
            camera_s.push_back(played);
            alone_s.push_back(render_alone());
        }
    }
    for (fsb_figure_submit_class* figure : figures) figure->dispose();
    state.counters["camera_ms_a_frame"] = median(camera_s) * 1e3;
    state.counters["renderer_ms_a_frame"] = median(alone_s) * 1e3;
    state.counters["camera_over_renderer"] = median(camera_s) / median(alone_s);
    state.counters["camera_fps"] = 1 / median(camera_s);
    state.counters["view_width"] = bounds.right - bounds.left;
    state.counters["view_height"] = bounds.bottom - bounds.top;
    vw_view_window_dispose(camera);
}

} // namespace

BENCHMARK(BM_CameraPlaybackAgainstRenderer)
    ->ArgName("antialias")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
