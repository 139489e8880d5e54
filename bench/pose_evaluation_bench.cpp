// The pose of one dancer on the 44-joint human figure with a body key every 10 frames, asked
// frame after frame and in random frame order, by joint-angle mode, as a one-off question and
// as playback evaluates it: reported as the time per joint of one pose.
//
// Each mode is also measured against its floor in the same run, blocks of frames taken in
// turn so that a loaded machine slows both alike. The floors are what a fast animation runtime
// does with the same keys: float keys stored structure of arrays, four joints a lane (SSE2),
// slerped with polynomial arc cosines and sines, written into 2.14 rotations; linear against
// one such slerp per joint, spline against three, Laban linear against linear on the same
// keys. `ratio` is the mode's time over the floor's, `block_ratio` the median of the ratios of
// each block to the floor's block beside it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
#include "pose_floor.h"

namespace {

constexpr int32_t kFrames = 10000;
constexpr int32_t kKeyEvery = 10;
constexpr int32_t kKeys = kFrames / kKeyEvery;

// The rotation of joint j at key k: turned about the joint's own axis by an angle that moves
// 20 to 60 degrees from key to key, so the keys are slerped, not blended.
uq_quaternion key_rotation(int32_t k, int16_t j) {
    const UN_COORD3 axis = bench_joint_axis(j);
    const float degrees = 40.0f * std::sin(0.05f * static_cast<float>(k * kKeyEvery + 31 * j)) * 3.0f;
    uq_quaternion q;
    uq_rotate(&q, degrees * 0.017453292f, &axis);
    return q;
}

void body_keys_write(DT_DATA_HNDL dancer, int16_t joints) {
    DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    std::vector<uq_quaternion> key(static_cast<size_t>(joints));
    for (int32_t k = 0; k < kKeys; ++k) {
        for (int16_t j = 0; j < joints; ++j) key[static_cast<size_t>(j)] = key_rotation(k, j);
        dt_data_undoable_element_replace_data_e(body, 1, key.data(), k * kKeyEvery);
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

benchmark::Counter per_joint(double iterations, int16_t joints) {
    return benchmark::Counter(iterations * joints, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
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
    state.counters["per_joint"] = per_joint(static_cast<double>(state.iterations()), joints);
    sjv_joints_values_dispose(pose);
    dc_document_dispose_f(document, false);
}

uint32_t ticks = 1000;
uint32_t virtual_ticks() { return ticks; }

// Playback of a dance: one frame step (keys moved along, every channel evaluated, nothing
// drawn) per frame at 20 ticks a frame; in random order each step first jumps to its frame.
class Playback {
public:
    explicit Playback(int32_t document) {
        UT_UTILITY_HOOKS hooks{};
        hooks.ticks_get = virtual_ticks;
        ut_utility_hooks.install(hooks);
        animate_ = dn_dance_animate_initialize_f(document, nullptr, nullptr, 0, kFrames, nullptr, false);
    }
    ~Playback() {
        da_dance_animate_data_dispose(animate_);
        ut_utility_hooks.reset();
    }
    // One frame step at frames[i] (in order: the next frame, from 0 again at i = 0).
    void step(const std::vector<int32_t>& frames, size_t i, int64_t order) {
        if (order == 0) {
            own_ticks_ += 20;
            if (i == 0) da_dance_animate_frame_set(animate_, 0);
        } else {
            da_dance_animate_frame_set(animate_, frames[i]);
        }
        ticks = own_ticks_;
        const int32_t time = daf_current_time_get_f(animate_);
        bool finished = false;
        if (daf_dance_animate_frame_begin_f(animate_, time, &finished) == DA_FRAME_DUE)
            daf_dance_animate_frame_end_f(animate_, time, finished, false);
    }

private:
    DT_DATA_HNDL animate_;
    uint32_t own_ticks_ = 1000; // each playback its own clock, read through the one hook
};

void BM_PosePlayback(benchmark::State& state) {
    const int32_t document = dance_make(static_cast<char>(state.range(0)));
    const int16_t joints = ky_key_frame_joint_count_get_f(dn_dancer_hndl_indexed_get_f(document, 0));
    const std::vector<int32_t> frames = frames_in_order(state.range(1));
    {
        Playback playback(document);
        size_t next = 0;
        for (auto _ : state) {
            playback.step(frames, next, state.range(1));
            next = (next + 1) % frames.size();
        }
    }
    state.counters["per_joint"] = per_joint(static_cast<double>(state.iterations()), joints);
    dc_document_dispose_f(document, false);
}

// The floors (pose_floor.h) on the same keys -------------------------------------------------

floor_keys float_keys(int16_t joints) { return floor_keys_make(joints, kKeys, kKeyEvery, key_rotation); }

void BM_LinearFloor(benchmark::State& state) {
    const floor_keys keys = float_keys(44);
    const std::vector<int32_t> frames = frames_in_order(state.range(0));
    std::vector<uq_quaternion> out(48);
    size_t next = 0;
    for (auto _ : state) {
        floor_pose(keys, 44, frames[next], false, out.data());
        benchmark::ClobberMemory();
        next = (next + 1) % frames.size();
    }
    state.counters["per_joint"] = per_joint(static_cast<double>(state.iterations()), 44);
}

void BM_SplineFloor(benchmark::State& state) {
    const floor_keys keys = float_keys(44);
    const std::vector<int32_t> frames = frames_in_order(state.range(0));
    std::vector<uq_quaternion> out(48);
    size_t next = 0;
    for (auto _ : state) {
        floor_pose(keys, 44, frames[next], true, out.data());
        benchmark::ClobberMemory();
        next = (next + 1) % frames.size();
    }
    state.counters["per_joint"] = per_joint(static_cast<double>(state.iterations()), 44);
}

// A mode against its floor in the same run: blocks of 256 frames of each in turn.
// Arguments: mode (0 linear, 2 spline, 3 Laban linear against linear), order, 0 query or 1 playback.
void BM_PoseAgainstFloor(benchmark::State& state) {
    const char mode = static_cast<char>(state.range(0));
    const int64_t order = state.range(1);
    const bool playing = state.range(2) == 1;
    const int32_t document = dance_make(mode);
    DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, 0);
    const int16_t joints = ky_key_frame_joint_count_get_f(dancer);
    const floor_keys keys = float_keys(joints);
    const std::vector<int32_t> frames = frames_in_order(order);
    SJV_VALUES_HNDL pose = ky_key_frame_joints_values_create_f(dancer);
    // Laban linear's floor is linear itself: a second dance, in linear mode, on the same keys.
    const int32_t linear_document = mode == 3 ? dance_make(0) : -1;
    DT_DATA_HNDL linear_dancer = mode == 3 ? dn_dancer_hndl_indexed_get_f(linear_document, 0) : nullptr;
    std::vector<uq_quaternion> out(static_cast<size_t>(joints + 3));
    using clock = std::chrono::steady_clock;
    constexpr size_t kBlock = 256;
    double subject_s = 0, floor_s = 0;
    std::vector<double> block_ratios;
    size_t next = 0;
    {
        Playback playback(document);
        Playback* linear_playback = nullptr;
        if (mode == 3 && playing) linear_playback = new Playback(linear_document);
        for (auto _ : state) {
            const size_t first = next;
            auto start = clock::now();
            for (size_t i = first; i < first + kBlock; ++i) {
                if (playing)
                    playback.step(frames, i, order);
                else
                    drf_dance_frame_joints_values_retrieve_f(dancer, frames[i], pose);
            }
            benchmark::ClobberMemory();
            auto middle = clock::now();
            for (size_t i = first; i < first + kBlock; ++i) {
                if (mode == 3) {
                    if (playing)
                        linear_playback->step(frames, i, order);
                    else
                        drf_dance_frame_joints_values_retrieve_f(linear_dancer, frames[i], pose);
                } else {
                    floor_pose(keys, joints, frames[i], mode == 2, out.data());
                }
                benchmark::ClobberMemory();
            }
            const double subject_block = std::chrono::duration<double>(middle - start).count();
            const double floor_block = std::chrono::duration<double>(clock::now() - middle).count();
            subject_s += subject_block;
            floor_s += floor_block;
            block_ratios.push_back(subject_block / floor_block);
            next = (first + kBlock) % frames.size();
        }
        delete linear_playback;
    }
    const double poses = static_cast<double>(state.iterations()) * kBlock * joints;
    state.counters["ns_per_joint"] = subject_s / poses * 1e9;
    state.counters["floor_ns_per_joint"] = floor_s / poses * 1e9;
    state.counters["ratio"] = subject_s / floor_s;
    // Each block against the floor's block right after it: a burst of load on a busy machine
    // moves a few of these, not their median.
    std::sort(block_ratios.begin(), block_ratios.end());
    if (!block_ratios.empty()) state.counters["block_ratio"] = block_ratios[block_ratios.size() / 2];
    sjv_joints_values_dispose(pose);
    if (linear_document >= 0) dc_document_dispose_f(linear_document, false);
    dc_document_dispose_f(document, false);
}

} // namespace

// Arguments: mode (0 linear, 1 hold, 2 spline, 3 Laban linear), order (0 in order, 1 random).
BENCHMARK(BM_PoseQuery)->ArgsProduct({{0, 1, 2, 3}, {0, 1}});
BENCHMARK(BM_PosePlayback)->ArgsProduct({{0, 1, 2, 3}, {0, 1}});
BENCHMARK(BM_LinearFloor)->Arg(0)->Arg(1);
BENCHMARK(BM_SplineFloor)->Arg(0)->Arg(1);
BENCHMARK(BM_PoseAgainstFloor)->ArgsProduct({{0, 2, 3}, {0, 1}, {0, 1}});
