// The pose of one dancer on the 44-joint human figure with a body key every 10 frames, asked
// frame after frame and in random frame order, by joint-angle mode, as a one-off question and
// as playback evaluates it: reported as the time per joint of one pose.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench_figure.h"
#include "core/utilities.h"
#include "dance/dance.h"
#include "dance/dance_animate.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dt_data/dt_ordered_array.h"

namespace {

constexpr int32_t kFrames = 10000;
constexpr int32_t kKeyEvery = 10;

// Body keys every kKeyEvery frames, each joint turned about its own axis by an angle that
// moves 20 to 60 degrees from key to key, so the keys are slerped, not blended.
void body_keys_write(DT_DATA_HNDL dancer, int16_t joints) {
    DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    std::vector<uq_quaternion> key(static_cast<size_t>(joints));
    for (int32_t frame = 0; frame < kFrames; frame += kKeyEvery) {
        for (int16_t j = 0; j < joints; ++j) {
            const UN_COORD3 axis = bench_joint_axis(j);
            const float degrees = 40.0f * std::sin(0.05f * static_cast<float>(frame + 31 * j)) * 3.0f;
            uq_rotate(&key[static_cast<size_t>(j)], degrees * 0.017453292f, &axis);
        }
        dt_data_undoable_element_replace_data_e(body, 1, key.data(), frame);
    }
}

// Frames in the order asked: 0 one after another, 1 at random.
std::vector<int32_t> frames_in_order(int64_t order) {
    std::vector<int32_t> frames(4096);
    std::mt19937 random(7);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = order == 0 ? static_cast<int32_t>(i) : static_cast<int32_t>(random() % kFrames);
    return frames;
}

// A dance of one dancer in the mode with its body keys; its document.
int32_t dance_make(char mode) {
    bench_managers_start();
    bench_human_figure_load();
    const int32_t document = bench_dance_make(kFrames);
    DT_DATA_HNDL dancer = dn_dancer_add_f(document, nullptr);
    dr_dancer_joint_angles_interp_mode_set(dancer, mode);
    body_keys_write(dancer, ky_key_frame_joint_count_get_f(dancer));
    return document;
}

// The one-off question: the dancer's pose at a frame.
void BM_PoseQuery(benchmark::State& state) {
    const int32_t document = dance_make(static_cast<char>(state.range(0)));
    DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, 0);
    const int16_t joints = ky_key_frame_joint_count_get_f(dancer);
    SJV_VALUES_HNDL pose = ky_key_frame_joints_values_create_f(dancer);
    const std::vector<int32_t> frames = frames_in_order(state.range(1));
    size_t next = 0;
    for (auto _ : state) {
        drf_dance_frame_joints_values_retrieve_f(dancer, frames[next], pose);
        benchmark::ClobberMemory();
        next = (next + 1) % frames.size();
    }
    state.SetLabel(std::to_string(joints) + " joints");
    state.counters["per_joint"] = benchmark::Counter(static_cast<double>(state.iterations()) * joints,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    sjv_joints_values_dispose(pose);
    dc_document_dispose_f(document, false);
}

uint32_t ticks = 1000;
uint32_t virtual_ticks() { return ticks; }

// Playback: one frame step (keys moved along, every channel evaluated, nothing drawn) per
// frame at 20 ticks a frame; in random order each step first jumps to its frame.
void BM_PosePlayback(benchmark::State& state) {
    const int32_t document = dance_make(static_cast<char>(state.range(0)));
    const int16_t joints = ky_key_frame_joint_count_get_f(dn_dancer_hndl_indexed_get_f(document, 0));
    UT_UTILITY_HOOKS hooks{};
    hooks.ticks_get = virtual_ticks;
    ut_utility_hooks.install(hooks);
    DT_DATA_HNDL animate = dn_dance_animate_initialize_f(document, nullptr, nullptr, 0, kFrames, nullptr, false);
    const std::vector<int32_t> frames = frames_in_order(state.range(1));
    size_t next = 0;
    for (auto _ : state) {
        if (state.range(1) == 0) {
            ticks += 20;
            if (next == 0) da_dance_animate_frame_set(animate, 0);
        } else {
            da_dance_animate_frame_set(animate, frames[next]);
        }
        const int32_t time = daf_current_time_get_f(animate);
        bool finished = false;
        if (daf_dance_animate_frame_begin_f(animate, time, &finished) == DA_FRAME_DUE)
            daf_dance_animate_frame_end_f(animate, time, finished, false);
        next = (next + 1) % frames.size();
    }
    state.counters["per_joint"] = benchmark::Counter(static_cast<double>(state.iterations()) * joints,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    da_dance_animate_data_dispose(animate);
    ut_utility_hooks.reset();
    dc_document_dispose_f(document, false);
}

} // namespace

// Arguments: mode (0 linear, 1 hold, 2 spline, 3 Laban linear), order (0 in order, 1 random).
BENCHMARK(BM_PoseQuery)->ArgsProduct({{0, 1, 2, 3}, {0, 1}});
BENCHMARK(BM_PosePlayback)->ArgsProduct({{0, 1, 2, 3}, {0, 1}});
