// Thirty walking dancers played in a camera window whose 3D view is 640 x 480, anti-aliased (as a
// new dance's screen settings have it) against the same window with anti-aliasing off, and each
// against the same renderer drawing the same scene alone: the view's renderer (its context in the
// window, its lights, camera and settings) given the stage and the thirty dancers at poses worked
// out beforehand, frame after frame, with no playback around it. All four run in turns in the
// same run, after a pass of each that is not timed. The renderer's work runs on Mesa's threads,
// not the caller's: the process's processor time is the measure (other processes on a shared
// machine do not count), the wall clock is shown beside it. Playback runs on the step clock,
// every frame of the dance shown. Mesa's software rasterizer unless a GPU is present.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <optional>
#include <vector>

#include "bench_runs.h"
#include "camera/camera_commands.h"
#include "camera/camera_window.h"
#include "render/render_settings.h"
#include "render/skeleton_submit.h"
#include "skeleton/joint_values.h"
#include "stage_scene.h"

namespace {

constexpr int32_t kDancers = 30;
constexpr int32_t kFrames = 90; // three seconds of the dance a pass
constexpr int32_t kPasses = 7;  // medians of seven turns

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

// Seconds of the wall clock and of the whole process's processor time.
struct seconds {
    double wall = 0, cpu = 0;
};

seconds now() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return {std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(),
            double(t.tv_sec) + double(t.tv_nsec) * 1e-9};
}

// Seconds a frame since `began`, over `frames` frames.
seconds per_frame_since(seconds began, int32_t frames) {
    const seconds end = now();
    return {(end.wall - began.wall) / frames, (end.cpu - began.cpu) / frames};
}

// The medians of a run's turns, wall clock and processor time.
struct turns {
    std::vector<double> wall, cpu;
    void add(seconds s) {
        wall.push_back(s.wall);
        cpu.push_back(s.cpu);
    }
    double wall_median() const { return bench_median(wall); }
    double cpu_median() const { return bench_median(cpu); }
};

void BM_CameraPlaybackAntiAliasedAndNot(benchmark::State& state) {
    stage_scene scene(kFrames, kDancers);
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
    if (!renderer || !attributes || !(*attributes)->antialias) {
        state.SkipWithError("no renderer, or the screen settings are not anti-aliased");
        return;
    }
    const auto antialias_set = [&](bool on) {
        (*attributes)->antialias = boolean(on);
        window->render_settings_hndl_change(settings);
    };
    // The view 640 x 480 inside the window's bars, the window wholly on the screen.
    gm_2d_rect_type bounds{};
    for (int16_t width = kViewWidth, height = kViewHeight, tries = 0; tries < 2; ++tries) {
        vw_view_window_move_and_resize(camera, 8, 40, width, height);
        view->bounds_get(&bounds);
        width = int16_t(width + kViewWidth - (bounds.right - bounds.left));
        height = int16_t(height + kViewHeight - (bounds.bottom - bounds.top));
    }
    view->zoom_to_fit_f(AMV_CONTENTS_DISPLAYED);
    const frame_poses poses(scene.document, kFrames);
    std::vector<fsb_figure_submit_class*> figures;
    for (DT_DATA_HNDL dancer : poses.dancers) figures.push_back(new fsb_figure_submit_class(renderer, dancer));

    // A whole pass of Play on the step clock; seconds a frame, or none when it would not play.
    const auto play = [&]() -> std::optional<seconds> {
        window->frame_change(0);
        if (!dw_dance_window_animate_start_f(camera, 0, nullptr, false)) return std::nullopt;
        da_animate_data_get_f(view->animate_data_get_f())->timer_in_use = 0;
        const seconds began = now();
        while (view->animating_f()) view->idle();
        return per_frame_since(began, kFrames);
    };
    // The same frames drawn by the renderer alone; seconds a frame.
    const auto render_alone = [&] {
        const seconds began = now();
        for (int32_t frame = 0; frame < kFrames; ++frame) {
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
        return per_frame_since(began, kFrames);
    };

    // The retained objects are built, and each way of drawing has run once, outside the timing.
    for (bool on : {true, false}) {
        antialias_set(on);
        render_alone();
        if (!play()) return state.SkipWithError("no playback");
    }
    bench_peak_reset();
    turns camera_s[2], alone_s[2]; // [1] anti-aliased
    for (auto _ : state) {
        for (int pass = 0; pass < kPasses; ++pass)
            for (bool on : {true, false}) {
                antialias_set(on);
                const std::optional<seconds> played = play();
                if (!played) return state.SkipWithError("no playback");
                camera_s[on].add(*played);
                alone_s[on].add(render_alone());
            }
    }
    for (fsb_figure_submit_class* figure : figures) figure->dispose();
    state.counters["aa_camera_ms"] = camera_s[1].cpu_median() * 1e3;
    state.counters["plain_camera_ms"] = camera_s[0].cpu_median() * 1e3;
    state.counters["aa_over_plain"] = camera_s[1].cpu_median() / camera_s[0].cpu_median();
    state.counters["aa_over_plain_wall"] = camera_s[1].wall_median() / camera_s[0].wall_median();
    state.counters["aa_camera_wall_ms"] = camera_s[1].wall_median() * 1e3;
    state.counters["plain_camera_wall_ms"] = camera_s[0].wall_median() * 1e3;
    state.counters["aa_camera_over_renderer"] = camera_s[1].cpu_median() / alone_s[1].cpu_median();
    state.counters["plain_camera_over_renderer"] = camera_s[0].cpu_median() / alone_s[0].cpu_median();
    state.counters["view_width"] = bounds.right - bounds.left;
    state.counters["view_height"] = bounds.bottom - bounds.top;
    state.counters["load"] = bench_load_average();
    state.counters["rss_MiB"] = double(bench_resident_kb("VmRSS:")) / 1024;
    state.counters["peak_rss_MiB"] = double(bench_resident_kb("VmHWM:")) / 1024;
    vw_view_window_dispose(camera);
}

} // namespace

BENCHMARK(BM_CameraPlaybackAntiAliasedAndNot)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
