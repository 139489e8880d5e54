// A walk of 100 steps (with start and end steps, every frame a key) computed and written as
// key frames onto a dancer of the built-in human figure, then pasted into the dancer; beside it,
// in turns, the floor: the same walk's own keys (every frame's body, location and turn key, read
// back from the finished walk) stored onto a new dancer one after another under one stamp.
// Reported in milliseconds per walk and per floor by this thread's processor time, with the
// median of the runs' ratios and the load average; beside them the process's resident memory and
// the most a walk added to it at its peak. A second bench turns every joint's angles of that walk
// into orientations by the quick conversion the walk uses and by the plain one, in turns: their
// nanoseconds a value (the first pass, on a cold cache, beside the median) and the quick one's
// share of the plain one's time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "bench_figure.h"
#include "bench_runs.h"
#include "dance/dance.h"
#include "dance/dance_document.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "quaternion/euler_angles.h"
#include "skeleton/joint_values.h"
#include "walk_generator/gaitor_dancer.h"
#include "../tests/model/walk_generator/walk_records.h"

namespace {

double thread_cpu_now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One frame's keys as the walk stored them.
struct frame_keys {
    std::vector<uq_quaternion> angles;
    float x = 0, z = 0, turn = 0;
};

// The walk, pasted into a new dancer; its keys are read back into `keys` (outside the time).
double walk_run(int32_t document, std::vector<frame_keys>& keys, benchmark::State& state) {
    DT_DATA_HNDL dancer = dn_dancer_add_f(document, nullptr);
    const double start = thread_cpu_now();
    auto* gaitor = new gdc_gaitor_dancer_class;
    gaitor->gaitor_dancer_setup_f(document, dancer, 0, 1, dc_document_command_stamp_next_get_f(document), 30, -1);
    gaitor->include_start_step_set(1);
    gaitor->include_end_step_set(1);
    gaitor->important_frames_only_set(0);
    gaitor->step_count_set(100);
    gaitor->start_pose_setup_f();
    if (gaitor->walk_do_f() != 0 || gaitor->walk_insert_e()) state.SkipWithError("the walk failed");
    const int32_t frames = gaitor->walk_frame_count_get_f();
    gaitor->dispose();
    const double seconds = thread_cpu_now() - start;
    keys.resize(static_cast<size_t>(frames));
    for (int32_t f = 0; f < frames; ++f) {
        frame_keys& k = keys[static_cast<size_t>(f)];
        SJV_VALUES_HNDL pose = ky_key_frame_joints_values_get_f(dancer, f);
        if (!pose) continue;
        const uq_quaternion* q = sjv_joints_values_orientation_ptr_get_f(pose);
        k.angles.assign(q, q + sjv_joints_values_orientation_count_get_f(pose));
        sjv_joints_values_dispose(pose);
        drf_dancer_frame_location_get(dancer, static_cast<float>(f), &k.x, &k.z);
        drf_dancer_frame_turn_get(dancer, static_cast<float>(f), &k.turn);
    }
    dr_dancer_delete_e(document, dr_dancer_id_get_f(dancer));
    return seconds;
}

// The floor: the walk's keys stored onto a new dancer, frame by frame.
double keys_store(int32_t document, const std::vector<frame_keys>& keys) {
    DT_DATA_HNDL dancer = dn_dancer_add_f(document, nullptr);
    SJV_VALUES_HNDL pose = ky_key_frame_joints_values_create_f(dancer);
    const dt_stamp_type stamp = dc_document_command_stamp_next_get_f(document);
    const double start = thread_cpu_now();
    for (size_t f = 0; f < keys.size(); ++f) {
        const frame_keys& k = keys[f];
        const auto frame = static_cast<int32_t>(f);
        if (k.angles.empty()) continue;
        sjv_joints_values_orientation_set(pose, k.angles.data());
        ky_key_frame_angles_assume_e(dancer, frame, stamp, pose, nullptr);
        drf_dancer_frame_location_set(dancer, frame, k.x, k.z, stamp);
        drf_dancer_frame_turn_set(dancer, frame, k.turn, stamp);
    }
    const double seconds = thread_cpu_now() - start;
    sjv_joints_values_dispose(pose);
    dr_dancer_delete_e(document, dr_dancer_id_get_f(dancer));
    return seconds;
}

// A dance document over the human figure, the managers started; -1 (the bench told) when the
// figure does not load.
int32_t dance_open(benchmark::State& state) {
    bench_managers_start();
    dnd_dance_document_initialize();
    bench_human_figure_load();
    if (!bench_figure()) {
        state.SkipWithError("the human figure did not load");
        return -1;
    }
    int32_t document = -1;
    dc_document_create_e(DC_KIND_GENERIC, &document);
    dc_document_data_hndl_set(document, dn_dance_create_f(document));
    return document;
}

void BM_HundredStepWalk(benchmark::State& state) {
    const int32_t document = dance_open(state);
    if (document == -1) return;
    std::vector<frame_keys> keys;
    std::vector<double> walks, floors, ratios;
    int64_t walk_extra_kb = 0;
    for (auto _ : state) {
        const int64_t before_kb = bench_resident_kb("VmRSS:");
        bench_peak_reset();
        const double walk = walk_run(document, keys, state);
        walk_extra_kb = std::max<int64_t>(walk_extra_kb, bench_resident_kb("VmHWM:") - before_kb);
        const double floor = keys_store(document, keys);
        walks.push_back(walk);
        floors.push_back(floor);
        ratios.push_back(walk / floor);
    }
    state.counters["frames"] = static_cast<double>(keys.size());
    state.counters["walk_ms"] = bench_median(walks) * 1e3;
    state.counters["floor_ms"] = bench_median(floors) * 1e3;
    state.counters["ratio"] = bench_median(ratios);
    state.counters["load"] = bench_load_average();
    state.counters["resident_kb"] = static_cast<double>(bench_resident_kb("VmRSS:"));
    state.counters["walk_extra_kb"] = static_cast<double>(walk_extra_kb);
    dc_document_dispose_f(document, false);
}

// Every human joint's angles over the records of a 100-step walk; empty when the walk fails.
std::vector<walk_joint_angles> walk_angles(int32_t document) {
    DT_DATA_HNDL dancer = dn_dancer_add_f(document, nullptr);
    auto* gaitor = new recording_gaitor;
    gaitor->gaitor_dancer_setup_f(document, dancer, 0, 1, dc_document_command_stamp_next_get_f(document), 30, -1);
    gaitor->include_start_step_set(1);
    gaitor->include_end_step_set(1);
    gaitor->step_count_set(100);
    gaitor->start_pose_setup_f();
    std::vector<walk_joint_angles> angles;
    if (gaitor->walk_do_f() == 0) angles = walk_joint_angles_all(gaitor->records, bench_figure());
    gaitor->dispose();
    dr_dancer_delete_e(document, dr_dancer_id_get_f(dancer));
    return angles;
}

// Seconds of this thread's processor time to convert every value; the sum of the results is
// kept so the work cannot be left out.
double conversions_time(const std::vector<walk_joint_angles>& angles,
                        void (*convert)(uq_quaternion*, const coord3*, int16_t), int64_t* sum) {
    const double start = thread_cpu_now();
    for (const walk_joint_angles& a : angles) {
        uq_quaternion q{};
        convert(&q, &a.degrees, a.order);
        *sum += q.w + q.axis.x + q.axis.y + q.axis.z;
    }
    return thread_cpu_now() - start;
}

void BM_WalkAngleConversion(benchmark::State& state) {
    const int32_t document = dance_open(state);
    if (document == -1) return;
    const std::vector<walk_joint_angles> angles = walk_angles(document);
    dc_document_dispose_f(document, false);
    if (angles.empty()) {
        state.SkipWithError("the walk failed");
        return;
    }
    const double per_value = 1e9 / static_cast<double>(angles.size());
    int64_t sum = 0;
    const double quick_cold = conversions_time(angles, uq_angles_to_quat_quick, &sum) * per_value;
    const double plain_cold = conversions_time(angles, uq_angles_to_quat, &sum) * per_value;
    std::vector<double> quick, plain, ratios;
    for (auto _ : state) {
        const double q = conversions_time(angles, uq_angles_to_quat_quick, &sum);
        const double p = conversions_time(angles, uq_angles_to_quat, &sum);
        quick.push_back(q * per_value);
        plain.push_back(p * per_value);
        ratios.push_back(q / p);
    }
    benchmark::DoNotOptimize(sum);
    state.counters["values"] = static_cast<double>(angles.size());
    state.counters["quick_first_ns"] = quick_cold;
    state.counters["plain_first_ns"] = plain_cold;
    state.counters["quick_ns"] = bench_median(quick);
    state.counters["plain_ns"] = bench_median(plain);
    state.counters["quick_share"] = bench_median(ratios);
    state.counters["load"] = bench_load_average();
    state.counters["resident_kb"] = static_cast<double>(bench_resident_kb("VmRSS:"));
}

} // namespace

BENCHMARK(BM_HundredStepWalk)->Unit(benchmark::kMillisecond)->Iterations(9);
BENCHMARK(BM_WalkAngleConversion)->Unit(benchmark::kMillisecond)->Iterations(9);
