// A walk of 100 steps (with start and end steps, every frame a key) computed and written as
// key frames onto a dancer of the built-in human figure, then pasted into the dancer:
// reported in milliseconds per walk.
#include <benchmark/benchmark.h>

#include "bench_figure.h"
#include "dance/dance.h"
#include "dance/dance_document.h"
#include "dance/dancer.h"
#include "walk_generator/gaitor_dancer.h"

namespace {

void BM_HundredStepWalk(benchmark::State& state) {
    bench_managers_start();
    dnd_dance_document_initialize();
    bench_human_figure_load();
    if (!bench_figure()) {
        state.SkipWithError("the human figure did not load");
        return;
    }
    int32_t document = -1;
    dc_document_create_e(DC_KIND_GENERIC, &document);
    dc_document_data_hndl_set(document, dn_dance_create_f(document));
    int32_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DT_DATA_HNDL dancer = dn_dancer_add_f(document, nullptr);
        state.ResumeTiming();
        auto* gaitor = new gdc_gaitor_dancer_class;
        gaitor->gaitor_dancer_setup_f(document, dancer, 0, 1, dc_document_command_stamp_next_get_f(document), 30, -1);
        gaitor->include_start_step_set(1);
        gaitor->include_end_step_set(1);
        gaitor->important_frames_only_set(0);
        gaitor->step_count_set(100);
        gaitor->start_pose_setup_f();
        if (gaitor->walk_do_f() != 0 || gaitor->walk_insert_e()) state.SkipWithError("the walk failed");
        frames = gaitor->walk_frame_count_get_f();
        gaitor->dispose();
        state.PauseTiming();
        dr_dancer_delete_e(document, dr_dancer_id_get_f(dancer));
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    dc_document_dispose_f(document, false);
}

} // namespace

BENCHMARK(BM_HundredStepWalk)->Unit(benchmark::kMillisecond);
