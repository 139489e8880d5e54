// Every frame of a whole dance asked once, then again, as a first and a second playback ask
// it: the first pass cold (no dancer has a pose cache), the second warm, beside the SIMD floor
// (bench/pose_evaluation_bench.cpp's: float keys four joints a lane, one slerp per joint for
// linear and Laban linear, three for spline) and beside the evaluation before the pose caches
// (kept below: one interval a dancer, found by a search and prepared joint by joint) over the
// same poses. Two dances: 20 dancers on a 44-joint chain with 1,000 keys each, and one dancer
// of the human figure (44 joints), both 10,000 frames with a body key every 10 frames, by
// joint-angle mode (0 linear, 2 spline, 3 Laban linear).
//
// Each benchmark iteration makes the dance and runs the rounds, each pass in turn (cold, warm,
// floor, before the caches), timed by this thread's processor time; counters are medians over
// the rounds. `cold_warm` is the median of each round's first pass over its second,
// `warm_floor` of its second over the floor, `cold_before` of its first over the evaluation
// before the caches; `first_cold_ms` and `first_cold_warm` are the first round's alone (caches
// in memory the process never had: run one case alone to see a fresh process's). The memory
// the pose caches hold is read after the second pass and printed beside the dance's key memory
// and the process's resident growth over the first pass.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "bench_figure.h"
#include "bench_runs.h"
#include "dance/dance.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/interp_modes.h"
#include "dance/key_frame.h"
#include "dance/laban_linear.h"
#include "dt_data/dt_ordered_array.h"
#include "pose_floor.h"
#include "quaternion/key_frame_interpolation.h"

namespace {

constexpr int32_t kFrames = 10000;
constexpr int32_t kKeyEvery = 10;
constexpr int32_t kKeys = kFrames / kKeyEvery;
constexpr int32_t kRounds = 5;

// The rotation of joint j at key k of dancer d: turned about the joint's own axis by an angle
// that moves 20 to 60 degrees from key to key, so the keys are slerped, not blended.
uq_quaternion key_rotation(int32_t k, int16_t j, int32_t d) {
    const UN_COORD3 axis = bench_joint_axis(j + d);
    const float degrees = 120.0f * std::sin(0.05f * static_cast<float>(k * kKeyEvery + 31 * j + 7 * d));
    uq_quaternion q;
    uq_rotate(&q, degrees * 0.017453292f, &axis);
    return q;
}

// All of a dancer's body keys, in one insertion.
void body_keys_write(DT_DATA_HNDL dancer, int32_t d) {
    DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    const int16_t joints = ky_key_frame_joint_count_get_f(dancer);
    const int32_t size = dt_data_element_size_get_f(body);
    std::vector<char> elements(static_cast<size_t>(size) * kKeys, 0);
    for (int32_t k = 0; k < kKeys; ++k) {
        char* element = elements.data() + static_cast<size_t>(size) * k;
        const int32_t frame = k * kKeyEvery;
        std::memcpy(element, &frame, sizeof frame);
        for (int16_t j = 0; j < joints; ++j) {
            const uq_quaternion q = key_rotation(k, j, d);
            std::memcpy(element + sizeof(DT_ELEMENT_HEADER_TYPE) + sizeof q * j, &q, sizeof q);
        }
    }
    DT_SELECTION_TYPE at = {0, 0, 0, 0};
    const DT_SELECTION_TYPE range = {0, kKeys, 0, kKeys};
    dt_data_undoable_insert_e(body, 1, &at, elements.data(), &range, kKeys);
}

DT_DATA_HNDL body_of(int32_t document, int32_t d) {
    return dt_data_field_hndl_get_f(dn_dancer_hndl_indexed_get_f(document, d), DT_DATA_KIND_KEY_BODY_ANGLES);
}

// The bytes of the pose cache hung on each dancer's body keys, added up.
int64_t cache_bytes(int32_t document, int32_t dancers) {
    int64_t bytes = 0;
    for (int32_t d = 0; d < dancers; ++d) bytes += itm_pose_cache_size_get_f(body_of(document, d));
    return bytes;
}

// The bytes of the dancers' body keys.
int64_t key_bytes(int32_t document, int32_t dancers) {
    int64_t bytes = 0;
    for (int32_t d = 0; d < dancers; ++d) {
        DT_DATA_HNDL body = body_of(document, d);
        bytes += int64_t{dt_data_element_count_get_f(body)} * dt_data_element_size_get_f(body);
    }
    return bytes;
}

double cpu_now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The evaluation before the pose caches, kept here to run in turn with them ----------------
// One interval a dancer, found by a search of the body keys at every question and prepared
// joint by joint (the fixed-point linear slerp, the float spline; Laban linear on its skeleton
// half, prepared once while the skeleton's facts stay) when its keys are not those it holds.

struct one_interval {
    int32_t frames[4] = {0, 0, 0, 0};
    bool prepared = false;
    std::vector<uq_quaternion> keys; // four keys' rotations, joint after joint
    std::vector<UQ_INTERP_DATA_TYPE> linear;
    std::vector<QTS_INTERP_DATA_TYPE> spline;
    std::vector<LLI_INTERP_DATA_TYPE> laban, laban_skeleton;
    std::vector<LLI_MOTION_TYPE> motions, motions_skeleton;
    std::vector<coord3> axes;
    std::vector<char> facts;
    bool skeleton_known = false;
    explicit one_interval(int16_t joints)
        : keys(4 * static_cast<size_t>(joints)),
          linear(static_cast<size_t>(joints)),
          spline(static_cast<size_t>(joints)),
          laban(static_cast<size_t>(joints)),
          laban_skeleton(static_cast<size_t>(joints)),
          motions(static_cast<size_t>(joints)),
          motions_skeleton(static_cast<size_t>(joints)),
          axes(static_cast<size_t>(joints)) {}

    // Whether it holds the interval of these keys; when not, it takes their frames and rotations.
    bool holds(DT_DATA_HNDL body, const int32_t* slots, int32_t count, int16_t joints) {
        const size_t bytes = sizeof(uq_quaternion) * static_cast<size_t>(joints);
        bool same = prepared;
        for (int32_t i = 0; i < count && same; ++i) {
            const char* key = dt_data_element_index_ptr_get_f(body, slots[i]);
            same = frames[i] == reinterpret_cast<const DT_ELEMENT_HEADER_TYPE*>(key)->id &&
                   std::memcmp(&keys[static_cast<size_t>(i * joints)], key + KY_ELEMENT_HEADER_SIZE, bytes) == 0;
        }
        if (same) return true;
        for (int32_t i = 0; i < count; ++i) {
            const char* key = dt_data_element_index_ptr_get_f(body, slots[i]);
            frames[i] = reinterpret_cast<const DT_ELEMENT_HEADER_TYPE*>(key)->id;
            std::memcpy(&keys[static_cast<size_t>(i * joints)], key + KY_ELEMENT_HEADER_SIZE, bytes);
        }
        prepared = true;
        return false;
    }
};

// The dancer's pose at a frame as the evaluation before the pose caches gave it.
void pose_before_caches(DT_DATA_HNDL dancer, int32_t frame, SJV_VALUES_HNDL values, one_interval& kept) {
    DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    DT_DATA_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
    if (!ky_key_frame_record_check_f(body) || !skeleton) return;
    const auto joints = static_cast<int16_t>(((*body)->element_size - KY_ELEMENT_HEADER_SIZE) / 8);
    DT_DATA_HNDL orientations = sjv_joints_values_orientation_hndl_get_f(values);
    auto* out = reinterpret_cast<uq_quaternion*>(*orientations.as<char>() + (*orientations)->fixed_size);
    const uq_quaternion* k = kept.keys.data();
    switch (dr_dancer_joint_angles_interp_mode_get_f(dancer)) {
    case 2: {
        int32_t slots[4];
        ky_key_frame_spline_keys_get(body, frame, slots);
        if (slots[1] < 0 || slots[2] < 0) {
            ky_key_frame_interp_spline_get_f(body, frame, out, ky_key_frame_interp_function_angles_spline_f, skeleton);
            return;
        }
        if (!kept.holds(body, slots, 4, joints)) {
            const int32_t* f = kept.frames;
            const int32_t steps[3] = {f[1] - f[0], f[2] - f[1], f[3] - f[2]};
            uq_spline_interp_joints_prepare(kept.spline.data(), joints, k, k + joints, k + 2 * joints, k + 3 * joints,
                                            steps);
        }
        uq_spline_interp_joints_get(kept.spline.data(), joints, out, frame - kept.frames[1]);
        return;
    }
    case 3: {
        int32_t slots[2];
        ky_key_frame_between_keys_get(body, frame, &slots[0], &slots[1]);
        if (slots[0] < 0 || slots[1] < 0) {
            ky_key_frame_interp_between_key_get_f(body, frame, out,
                                                  lli_laban_linear_interp_between_key_function_angles_f, skeleton, 0);
            return;
        }
        const LLI_SKELETON_FACTS facts = lli_skeleton_facts_get(skeleton);
        kept.facts.resize(static_cast<size_t>(facts.size()));
        const bool same_skeleton = lli_skeleton_facts_keep(kept.facts.data(), facts) && kept.skeleton_known;
        if (!same_skeleton)
            lli_laban_linear_interp_skeleton_prepare(kept.laban_skeleton.data(), kept.motions_skeleton.data(),
                                                     kept.axes.data(), joints, 0, skeleton);
        kept.skeleton_known = true;
        if (!kept.holds(body, slots, 2, joints) || !same_skeleton) {
            kept.laban = kept.laban_skeleton;
            kept.motions = kept.motions_skeleton;
            lli_laban_linear_interp_keys_prepare(kept.laban.data(), kept.motions.data(), kept.axes.data(), joints, k,
                                                 k + joints, skeleton);
        }
        const auto fraction =
            static_cast<int16_t>((frame - kept.frames[0]) * 16384 / (kept.frames[1] - kept.frames[0]));
        lli_laban_linear_interp_joints_get(skeleton, kept.laban.data(), kept.motions.data(), joints, out, fraction);
        return;
    }
    default: {
        int32_t slots[2];
        ky_key_frame_between_keys_get(body, frame, &slots[0], &slots[1]);
        if (slots[0] < 0 || slots[1] < 0) {
            ky_key_frame_interp_between_key_get_f(body, frame, out, ky_key_frame_interp_between_key_function_angles_f,
                                                  skeleton, 0);
            return;
        }
        if (!kept.holds(body, slots, 2, joints))
            uq_linear_interp_joints_prepare(kept.linear.data(), joints, k, k + joints);
        uq_linear_interp_joints_get(kept.linear.data(), joints, out,
                                    ky_key_frame_fraction_get_f(frame, kept.frames[0], kept.frames[1]));
        return;
    }
    }
}

// The dance and its passes -------------------------------------------------------------------

struct dance_fixture {
    int32_t document = -1;
    int32_t dancers = 0;
    int16_t joints = 0;
    std::vector<SJV_VALUES_HNDL> poses;
    std::vector<floor_keys> floors;
    std::vector<one_interval> before; // each dancer's interval for the evaluation before the caches
};

// Arguments: mode, figure (0 the 20-dancer chain, 1 one human dancer).
dance_fixture dance_make(char mode, bool human) {
    bench_managers_start();
    if (human)
        bench_human_figure_load();
    else
        bench_figure_build(44, 0.1f, 0.1f);
    dance_fixture f;
    f.document = bench_dance_make(kFrames);
    f.dancers = human ? 1 : 20;
    for (int32_t d = 0; d < f.dancers; ++d) {
        DT_DATA_HNDL dancer = dn_dancer_add_f(f.document, nullptr);
        dr_dancer_joint_angles_interp_mode_set(dancer, mode);
        body_keys_write(dancer, d);
        f.poses.push_back(ky_key_frame_joints_values_create_f(dancer));
        f.joints = ky_key_frame_joint_count_get_f(dancer);
        f.floors.push_back(
            floor_keys_make(f.joints, kKeys, kKeyEvery, [d](int32_t k, int16_t j) { return key_rotation(k, j, d); }));
        f.before.emplace_back(f.joints);
    }
    return f;
}

void dance_dispose(dance_fixture& f, bool human) {
    for (SJV_VALUES_HNDL pose : f.poses) sjv_joints_values_dispose(pose);
    dc_document_dispose_f(f.document, false);
    if (!human) bench_figure_dispose();
}

// Every frame of the dance, every dancer at each.
void dance_pass(const dance_fixture& f) {
    for (int32_t frame = 0; frame < kFrames; ++frame)
        for (int32_t d = 0; d < f.dancers; ++d)
            drf_dance_frame_joints_values_retrieve_f(dn_dancer_hndl_indexed_get_f(f.document, d), frame,
                                                     f.poses[static_cast<size_t>(d)]);
    benchmark::ClobberMemory();
}

void before_caches_pass(dance_fixture& f) {
    for (auto& kept : f.before) kept.prepared = kept.skeleton_known = false;
    for (int32_t frame = 0; frame < kFrames; ++frame)
        for (int32_t d = 0; d < f.dancers; ++d)
            pose_before_caches(dn_dancer_hndl_indexed_get_f(f.document, d), frame, f.poses[static_cast<size_t>(d)],
                               f.before[static_cast<size_t>(d)]);
    benchmark::ClobberMemory();
}

void floor_pass(const dance_fixture& f, bool spline, uq_quaternion* out) {
    for (int32_t frame = 0; frame < kFrames; ++frame)
        for (int32_t d = 0; d < f.dancers; ++d)
            floor_pose(f.floors[static_cast<size_t>(d)], f.joints, frame, spline, out);
    benchmark::ClobberMemory();
}

void BM_FirstPass(benchmark::State& state) {
    const char mode = static_cast<char>(state.range(0));
    const bool human = state.range(1) == 1;
    dance_fixture f = dance_make(mode, human);
    std::vector<uq_quaternion> out(static_cast<size_t>(f.joints + 3));
    std::vector<double> cold, warm, floor, before, cold_warm, warm_floor, cold_before;
    int64_t cache = 0, resident = 0;
    double first_cold = 0, first_cold_warm = 0; // the process's first round: memory it never had
    for (auto _ : state) {
        for (int32_t round = 0; round < kRounds; ++round) {
            for (int32_t d = 0; d < f.dancers; ++d) dtm_data_memory_only_field_dispose(body_of(f.document, d));
            const int64_t resident_before = bench_resident_kb("VmRSS:");
            double start = cpu_now();
            dance_pass(f);
            const double first = cpu_now() - start;
            resident = bench_resident_kb("VmRSS:") - resident_before;
            start = cpu_now();
            dance_pass(f);
            const double second = cpu_now() - start;
            cache = cache_bytes(f.document, f.dancers);
            start = cpu_now();
            floor_pass(f, mode == 2, out.data());
            const double least = cpu_now() - start;
            start = cpu_now();
            before_caches_pass(f);
            const double plain = cpu_now() - start;
            before.push_back(plain);
            cold_before.push_back(first / plain);
            cold.push_back(first);
            warm.push_back(second);
            floor.push_back(least);
            cold_warm.push_back(first / second);
            if (round == 0) first_cold = first, first_cold_warm = first / second;
            warm_floor.push_back(second / least);
        }
    }
    state.counters["cold_ms"] = bench_median(cold) * 1e3;
    state.counters["warm_ms"] = bench_median(warm) * 1e3;
    state.counters["first_cold_ms"] = first_cold * 1e3;
    state.counters["first_cold_warm"] = first_cold_warm;
    state.counters["floor_ms"] = bench_median(floor) * 1e3;
    state.counters["before_ms"] = bench_median(before) * 1e3;
    state.counters["cold_before"] = bench_median(cold_before);
    state.counters["cold_warm"] = bench_median(cold_warm);
    state.counters["warm_floor"] = bench_median(warm_floor);
    state.counters["cache_KiB"] = static_cast<double>(cache) / 1024;
    state.counters["keys_KiB"] = static_cast<double>(key_bytes(f.document, f.dancers)) / 1024;
    state.counters["rss_grow_KiB"] = static_cast<double>(resident);
    state.counters["load"] = bench_load_average();
    static const char* const kModes[] = {"linear", "hold", "spline", "Laban linear"};
    state.SetLabel(std::string(kModes[static_cast<size_t>(mode)]) +
                   (human ? ", one human dancer" : ", 20 dancers on a 44-joint chain"));
    dance_dispose(f, human);
}

} // namespace

// Arguments: mode, figure. The chain (installed as the human figure while it stands) goes first.
BENCHMARK(BM_FirstPass)
    ->ArgsProduct({{0, 2, 3}, {0}})
    ->ArgsProduct({{0, 2, 3}, {1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
