// The pose of every dancer of a 20-dancer, 10000-frame dance, evaluated frame after frame:
// reported as dance frames per second (one frame = all 20 poses).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <vector>

#include "bench_figure.h"
#include "dance/dance.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dt_data/dt_ordered_array.h"

namespace {

constexpr int32_t kDancers = 20;
constexpr int32_t kFrames = 10000;
// Keys fall at frames 0, 10 and so on up to 9990, 1000 for each dancer; frames 9991 to 9999 lie
// past the last key.
constexpr int32_t kKeyEvery = 10;
constexpr int16_t kJoints = 20;

// A body key every kKeyEvery frames, each joint turned by a varying angle.
void keys_write(DT_DATA_HNDL dancer, int32_t seed) {
    DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    // The replace call below gets no length, so the buffer must hold a quaternion for each joint
    // of the installed figure; kJoints sizes both.
    std::vector<uq_quaternion> key(kJoints);
    for (int32_t frame = 0; frame < kFrames; frame += kKeyEvery) {
        // Angles stay within -1 to 1, and the seed shifts the phase by 7 frames a dancer: frame
        // 10, seed 1, joint 3 gives sin(0.20), about 0.199.
        for (int16_t j = 0; j < kJoints; ++j) uq_rotatey(&key[j], std::sin(0.01f * (frame + seed * 7 + j)));
        dt_data_undoable_element_replace_data_e(body, 1, key.data(), frame);
    }
}

void BM_DanceFrames(benchmark::State& state) {
    bench_managers_start();
    // Must come before the dancers are added, since new dancers take the figure installed at that
    // time.
    bench_figure_build(kJoints, 0.1f, 0.1f);
    int32_t document = -1;
    dc_document_create_e(DC_KIND_GENERIC, &document);
    dc_document_data_hndl_set(document, dn_dance_create_f(document));
    dn_dance_number_of_frames_set(document, kFrames);
    std::array<SJV_VALUES_HNDL, kDancers> poses{};
    for (int32_t d = 0; d < kDancers; ++d) {
        DT_DATA_HNDL dancer = dn_dancer_add_f(document, nullptr);
        dr_dancer_joint_angles_interp_mode_set(dancer, static_cast<char>(state.range(0)));
        keys_write(dancer, d);
        // Made once here and refilled every frame, so creating the poses is not timed.
        poses[d] = ky_key_frame_joints_values_create_f(dancer);
    }
    int32_t frame = 0;
    for (auto _ : state) {
        for (int32_t d = 0; d < kDancers; ++d)
            drf_dance_frame_joints_values_retrieve_f(dn_dancer_hndl_indexed_get_f(document, d), frame, poses[d]);
        benchmark::DoNotOptimize(poses);
        // Wraps from 9999 to 0, so the iteration count may exceed the dance's length.
        frame = frame + 1 == kFrames ? 0 : frame + 1;
    }
    // One iteration counts as one frame: at 50 microseconds each the rate is 20000.
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    for (SJV_VALUES_HNDL pose : poses) sjv_joints_values_dispose(pose);
    dc_document_dispose_f(document, false);
    bench_figure_dispose();
}

} // namespace

// Modes: 0 linear, 1 hold, 2 spline, 3 Laban linear.
BENCHMARK(BM_DanceFrames)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
