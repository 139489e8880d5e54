// Raising a dance's frame rate from 30 to 60 frames a second, each key keeping its time, beside
// the plain expand by the same factor that a change of rate once was, in turns on the same dance:
// one dancer keyed on every frame (place, height and turn, a body key every tenth frame), at two
// sizes. Each run is one edit, taken back after it (not timed). Reported by this thread's
// processor time: the first run of each (cold) and the median of the warm ones, the median of the
// runs' ratios of conversion to expand, and the large size's conversion time over the small one's
// (2 when the conversion is linear in keys), and the time the conversion's plan alone takes (where
// each key goes, asked as Frame Rate… asks before it converts); beside them the load average, the
// process's resident memory and the most a conversion added to it at its peak.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include "bench_figure.h"
#include "bench_runs.h"
#include "dance/dance.h"
#include "dance/dance_document.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "edit_motion/edit_bracket.h"
#include "edit_motion/edit_primitives.h"
#include "skeleton/joint_values.h"

namespace {

constexpr int16_t kJoints = 46; // as many joints as the built-in human figure
constexpr int32_t kSmallFrames = 130000, kLargeFrames = 2 * kSmallFrames;
constexpr int32_t kBodyEvery = 10;
constexpr int32_t kThirty = 1800, kSixty = 3600; // frames a minute

double thread_cpu_now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A dance at 30 frames a second of one dancer keyed as above, made outside any edit; its keys.
int32_t dance_keyed(int32_t frames, int64_t* keys) {
    const int32_t document = bench_dance_make(frames);
    dn_dance_frame_rate_set(document, kThirty);
    DT_DATA_HNDL dancer = dn_dancer_add_f(document, nullptr);
    SJV_VALUES_HNDL pose = ky_key_frame_joints_values_create_f(dancer);
    std::vector<uq_quaternion> turned(kJoints);
    *keys = 0;
    for (int32_t f = 0; f < frames; ++f) {
        const float v = std::sin(0.01f * static_cast<float>(f));
        drf_dancer_frame_location_set(dancer, f, v, -v, 0);
        drf_dancer_frame_altitude_set(dancer, f, v, 0);
        drf_dancer_frame_turn_set(dancer, f, 90 * v, 0);
        *keys += 3;
        if (f % kBodyEvery) continue;
        for (int16_t j = 0; j < kJoints; ++j) uq_rotatey(&turned[j], std::sin(0.01f * static_cast<float>(f + j)));
        sjv_joints_values_orientation_set(pose, turned.data());
        ky_key_frame_angles_assume_e(dancer, f, 0, pose, nullptr);
        ++*keys;
    }
    sjv_joints_values_dispose(pose);
    return document;
}

// Seconds of the conversion to 60 frames a second (or of the expand by 2 over every dancer's
// whole range), in an edit then taken back; false in `ok` when the dance is not as it was after.
double raised(int32_t document, bool convert, bool* ok) {
    const int32_t frames = dn_dance_number_of_frames_get_f(document);
    DT_DATA_HNDL all = dn_dance_selection_create_f();
    dn_dance_select_all_dancers_e(all, document, 0, frames);
    DT_DATA_HNDL none = dn_dance_selection_create_f();
    double seconds = 0;
    if (de_dance_edit_begin_f(document)) {
        const double start = thread_cpu_now();
        if (convert)
            de_dance_edit_frame_rate_change_e(document, none, kSixty);
        else
            de_dance_edit_compress_expand_e(document, all, 2.0, nullptr);
        seconds = thread_cpu_now() - start;
        de_dance_edit_cancel(document);
    }
    *ok = *ok && dn_dance_frame_rate_get_f(document) == kThirty &&
          dn_dance_number_of_frames_get_f(document) == frames &&
          ky_key_frame_last_key_get_f(dn_dancer_hndl_indexed_get_f(document, 0)) == frames - 1;
    dn_dance_selection_dispose(none);
    dn_dance_selection_dispose(all);
    return seconds;
}

void BM_FrameRateRaised(benchmark::State& state) {
    bench_managers_start();
    bench_figure_build(kJoints, 0.1f, 0.1f);
    dnd_dance_document_initialize();
    int64_t small_keys = 0, large_keys = 0;
    const int32_t small = dance_keyed(kSmallFrames, &small_keys);
    const int32_t large = dance_keyed(kLargeFrames, &large_keys);
    bool ok = true;
    const double convert_cold = raised(large, true, &ok);
    const double expand_cold = raised(large, false, &ok);
    std::vector<double> converts, expands, ratios, small_converts, small_ratios, sizes, plans;
    int64_t extra_kb = 0;
    for (auto _ : state) {
        const int64_t before_kb = bench_resident_kb("VmRSS:");
        bench_peak_reset();
        const double convert = raised(large, true, &ok);
        extra_kb = std::max<int64_t>(extra_kb, bench_resident_kb("VmHWM:") - before_kb);
        const double expand = raised(large, false, &ok);
        const double small_convert = raised(small, true, &ok);
        const double small_expand = raised(small, false, &ok);
        int32_t retimed = 0;
        const double plan_start = thread_cpu_now();
        benchmark::DoNotOptimize(de_dance_edit_frame_rate_drops_get_f(large, kSixty, &retimed));
        plans.push_back(thread_cpu_now() - plan_start);
        converts.push_back(convert);
        expands.push_back(expand);
        ratios.push_back(convert / expand);
        small_converts.push_back(small_convert);
        small_ratios.push_back(small_convert / small_expand);
        sizes.push_back(convert / small_convert);
    }
    if (!ok) state.SkipWithError("an edit taken back left the dance changed");
    state.counters["keys"] = static_cast<double>(large_keys);
    state.counters["small_keys"] = static_cast<double>(small_keys);
    state.counters["convert_first_ms"] = convert_cold * 1e3;
    state.counters["expand_first_ms"] = expand_cold * 1e3;
    state.counters["convert_ms"] = bench_median(converts) * 1e3;
    state.counters["expand_ms"] = bench_median(expands) * 1e3;
    state.counters["ratio"] = bench_median(ratios);
    state.counters["small_convert_ms"] = bench_median(small_converts) * 1e3;
    state.counters["small_ratio"] = bench_median(small_ratios);
    state.counters["size_ratio"] = bench_median(sizes);
    state.counters["plan_ms"] = bench_median(plans) * 1e3;
    state.counters["load"] = bench_load_average();
    state.counters["resident_kb"] = static_cast<double>(bench_resident_kb("VmRSS:"));
    state.counters["convert_extra_kb"] = static_cast<double>(extra_kb);
    dc_document_dispose_f(small, false);
    dc_document_dispose_f(large, false);
    bench_figure_dispose();
}

} // namespace

BENCHMARK(BM_FrameRateRaised)->Unit(benchmark::kMillisecond)->Iterations(7);
