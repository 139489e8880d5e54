// One snap pass over a dancer whose left foot is planted at every frame of a range with a
// body key every 10 frames and a location key at every frame (imported motion): reported as
// snapped frames per second for ranges of 1000 and 10000 frames.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench_figure.h"
#include "dance/dance.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dt_data/dt_ordered_array.h"
#include "snap/snap.h"
#include "snap/snap_records.h"

namespace {

constexpr int16_t kJoints = 20;
constexpr int16_t kFoot = kJoints - 1;

void BM_SnapPass(benchmark::State& state) {
    bench_managers_start();
    bench_figure_build(kJoints, 1.0f, -0.05f);
    const auto frames = static_cast<int32_t>(state.range(0));
    int32_t document = -1;
    dc_document_create_e(DC_KIND_GENERIC, &document);
    dc_document_data_hndl_set(document, dn_dance_create_f(document));
    dn_dance_number_of_frames_set(document, frames);
    DT_DATA_HNDL dancer = dn_dancer_add_f(document, nullptr);
    DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    std::vector<uq_quaternion> key(kJoints);
    for (int32_t frame = 0; frame < frames; frame += 10) {
        for (int16_t j = 0; j < kJoints; ++j) uq_rotatey(&key[j], std::sin(0.01f * (frame + j)));
        dt_data_undoable_element_replace_data_e(body, 1, key.data(), frame);
    }
    for (int32_t frame = 0; frame < frames; ++frame)
        drf_dancer_frame_location_set(dancer, frame, 0.001f * frame, 0.0f, 1);
    SNP_SNAP_INFO_TYPE planted;
    snp_snap_info_initialize(&planted);
    planted.joint_id = kFoot;
    snp_snap_figure_snap_keys_set_f(dancer, 0, frames, &planted, 1);
    for (auto _ : state) snp_snap_figure_snap_e(document, dancer, 0, frames, 1);
    state.counters["frames_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * frames, benchmark::Counter::kIsRate);
    dc_document_dispose_f(document, false);
    bench_figure_dispose();
}

} // namespace

BENCHMARK(BM_SnapPass)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
