// Interpolating a 44-joint pose between key frames: the fixed-point slerp and the four-key
// spline, each evaluated per frame (poses per second) and prepared per pair of keys
// (intervals per second).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

#include "bench_figure.h"
#include "quaternion/key_frame_interpolation.h"

namespace {

// Four benchmarks time pose interpolation between synthetic key poses, with the linear and the
// spline interpolator. Each starts the managers, builds its poses, creates an interpolation data
// handle for the 44 joints and disposes of it at the end. The pose benchmarks initialize the
// handle once and time the evaluation; the prepare benchmarks repeat the initialization itself in
// the timed loop.
constexpr int32_t kJoints = 44;
using Pose = std::array<uq_quaternion, kJoints>;

// A pose whose joints turn by `degrees` plus a per-joint offset about varied unit axes.
Pose pose(float degrees) {
    Pose out;
    for (int32_t j = 0; j < kJoints; ++j) {
        const UN_COORD3 axis = bench_joint_axis(j);
        // The offset gives the joints different angles, yet two poses differ by the same angle at
        // every joint: joint 43 goes from 139 degrees in pose(10) to 199 in pose(70), 60 apart.
        // The factor turns degrees into radians.
        uq_rotate(&out[j], (degrees + 3.0f * static_cast<float>(j)) * 0.017453292f, &axis);
    }
    return out;
}

void BM_LinearPose(benchmark::State& state) {
    bench_managers_start();
    const Pose start = pose(10), end = pose(70);
    UQ_INTERP_DATA_ARRAY_HNDL data = uq_linear_interp_data_create_f(kJoints);
    uq_linear_interp_initialize(data, start.data(), end.data());
    Pose out;
    int16_t t = 0;
    for (auto _ : state) {
        uq_linear_interp(data, out.data(), t);
        benchmark::DoNotOptimize(out);
        // The mask keeps t within 0 to 16383, so the sum fits int16_t: 16303 + 137 = 16440 wraps
        // to 56. As 137 is odd, t visits all 16384 values before it repeats.
        t = static_cast<int16_t>((t + 137) & 16383);
    }
    state.counters["poses_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    dt_data_dispose(data.as<DT_DATA_HEADER_TYPE_STRUCT>());
}
BENCHMARK(BM_LinearPose);

void BM_LinearPrepare(benchmark::State& state) {
    bench_managers_start();
    const Pose start = pose(10), end = pose(70);
    UQ_INTERP_DATA_ARRAY_HNDL data = uq_linear_interp_data_create_f(kJoints);
    // The same handle is initialized again each time, which leaves its creation out of the
    // measured time.
    for (auto _ : state) uq_linear_interp_initialize(data, start.data(), end.data());
    state.counters["intervals_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    dt_data_dispose(data.as<DT_DATA_HEADER_TYPE_STRUCT>());
}
BENCHMARK(BM_LinearPrepare);

// The spline interval spans the given number of frames, ten steps per frame.
void BM_SplinePose(benchmark::State& state) {
    bench_managers_start();
    const Pose previous = pose(-20), start = pose(10), end = pose(70), next = pose(90);
    const int32_t n = static_cast<int32_t>(state.range(0)) * 10;
    const int32_t counts[3] = {n, n, n};
    UQ_SPLINE_INTERP_DATA_ARRAY_HNDL data = uq_spline_interp_data_create_f(kJoints);
    uq_spline_interp_initialize(data, previous.data(), start.data(), end.data(), next.data(), counts);
    Pose out;
    int16_t step = 0;
    for (auto _ : state) {
        uq_spline_interp(data, out.data(), step);
        benchmark::DoNotOptimize(out);
        // With Arg(30), n is 300: step runs 0, 10 and so on up to 300, then returns to 0.
        step = static_cast<int16_t>(step + 10 > n ? 0 : step + 10);
    }
    state.counters["poses_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The spline handle has its own dispose function, unlike the linear one, which goes to
    // dt_data_dispose.
    uq_spline_interp_data_dispose(data.as<DT_DATA_HEADER_TYPE_STRUCT>());
}
BENCHMARK(BM_SplinePose)->Arg(30);

void BM_SplinePrepare(benchmark::State& state) {
    bench_managers_start();
    const Pose previous = pose(-20), start = pose(10), end = pose(70), next = pose(90);
    const int32_t n = static_cast<int32_t>(state.range(0)) * 10;
    const int32_t counts[3] = {n, n, n};
    UQ_SPLINE_INTERP_DATA_ARRAY_HNDL data = uq_spline_interp_data_create_f(kJoints);
    for (auto _ : state)
        uq_spline_interp_initialize(data, previous.data(), start.data(), end.data(), next.data(), counts);
    state.counters["intervals_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    uq_spline_interp_data_dispose(data.as<DT_DATA_HEADER_TYPE_STRUCT>());
}
BENCHMARK(BM_SplinePrepare)->Arg(30);

} // namespace
