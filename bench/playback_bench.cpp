// Playing a dance of 20 dancers on the 44-joint human figure (a body key every 10 frames, the
// dancers walking across the stage): frames stepped per second without drawing, and with every
// dancer drawn in sticks through the animator into a 640 x 480 window, the changed areas
// copied to it. A dance must play at its own rate (here 30 frames a second) with room to spare.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_figure.h"
#include "core/utilities.h"
#include "dance/dance.h"
#include "dance/dance_animate.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "figure_drawing/part_draw.h"
#include "skeleton/joint_data.h"
#include "host/gfx2d/gfx2d.h"
#include "playback/dance_playback.h"

namespace {

constexpr int32_t kPlaybackDancers = 20;
constexpr int32_t kPlaybackFrames = 1000;
constexpr int kWindowWidth = 640, kWindowHeight = 480;

uint32_t playback_ticks = 1000;
// Each reading of the clock a tick later: the frame step reads it twice a frame (the event
// check and the timer), so a dance at 30 frames a second (2 ticks a frame) moves a frame a step.
uint32_t playback_ticks_get() { return ++playback_ticks; }

// A dance of walking dancers swinging arms and legs, at 30 frames a second; its document.
int32_t walking_dance_make() {
    bench_managers_start();
    bench_human_figure_load();
    const int32_t document = bench_dance_make(kPlaybackFrames);
    dn_dance_frame_rate_set(document, 1800);
    for (int32_t d = 0; d < kPlaybackDancers; ++d) {
        DT_DATA_HNDL dancer = dn_dancer_add_f(document, nullptr);
        bench_walking_keys_write(dancer, kPlaybackFrames, d, -3.0f + 0.3f * static_cast<float>(d), 0.002f,
                                 0.5f * static_cast<float>(d % 3));
    }
    return document;
}

DT_DATA_HNDL playback_start(int32_t document) {
    UT_UTILITY_HOOKS clock{};
    clock.ticks_get = playback_ticks_get;
    ut_utility_hooks.install(clock);
    return dn_dance_animate_initialize_f(document, nullptr, nullptr, 0, kPlaybackFrames, nullptr, false);
}

void playback_stop(int32_t document, DT_DATA_HNDL animate) {
    da_dance_animate_data_dispose(animate);
    ut_utility_hooks.reset();
    dc_document_dispose_f(document, false);
}

// The frame step's model half for every dancer: keys moved along, pose, place and turn.
void BM_PlaybackStepped(benchmark::State& state) {
    const int32_t document = walking_dance_make();
    DT_DATA_HNDL animate = playback_start(document);
    for (auto _ : state) {
        const int32_t time = daf_current_time_get_f(animate);
        bool finished = false;
        if (daf_dance_animate_frame_begin_f(animate, time, &finished) == DA_FRAME_DUE)
            daf_dance_animate_frame_end_f(animate, time, finished, false);
        else
            da_dance_animate_frame_set(animate, 0);
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    playback_stop(document, animate);
}

// Whole passes of playback through the animator, drawing sticks into a 640 x 480 window.
void BM_PlaybackDrawn(benchmark::State& state) {
    const int32_t document = walking_dance_make();
    DT_DATA_HNDL animate = playback_start(document);
    std::vector<uint32_t> pixels(size_t(kWindowWidth) * kWindowHeight, 0xFFFFFFFFu);
    hg_surface surface{kWindowWidth, kWindowHeight, kWindowWidth * 4, reinterpret_cast<uint8_t*>(pixels.data())};
    hg_port* window = hg_port_create(&surface, 0, 0);
    hg_current_port_set(window);
    um_identity();
    gm_3d_scale_x_y_set(1);
    gm_3d_view_origin_set(kWindowWidth / 2, 420, 14000);
    SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT params{};
    params.style = SKD_STYLE_STICKS;
    params.view_bounds = {0, 0, kWindowHeight, kWindowWidth};
    int64_t frames = 0;
    for (auto _ : state) {
        da_dance_animate_frame_set(animate, 0);
        dn_dance_animate_f(document, animate, &params);
        frames += da_animate_data_get_f(animate)->current_frame + 1;
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    hg_current_port_set(nullptr);
    hg_port_dispose(window);
    gm_3d_scale_x_y_set(4);
    playback_stop(document, animate);
}

} // namespace

BENCHMARK(BM_PlaybackStepped)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlaybackDrawn)->Unit(benchmark::kMillisecond);
