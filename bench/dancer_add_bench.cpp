// Adding dancers one by one to a dance: the time per dancer when the dance grows to 250 and to
// 4000 dancers. Adding is linear when the two rates agree (the ratio of dancers_per_second of
// the larger dance to the smaller one's stays near 1).
#include <benchmark/benchmark.h>

#include "bench_figure.h"
#include "dance/dance.h"
#include "dance/dance_document.h"

namespace {

constexpr int16_t kJoints = 46; // as many joints as the built-in human figure

void BM_DancersAddedOneByOne(benchmark::State& state) {
    bench_managers_start();
    bench_figure_build(kJoints, 0.1f, 0.1f);
    dnd_dance_document_initialize();
    const auto dancers = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        int32_t document = -1;
        dc_document_create_e(DC_KIND_DANCE, &document);
        for (int32_t i = 0; i < dancers; ++i) benchmark::DoNotOptimize(dn_dancer_add_f(document, nullptr));
        state.PauseTiming();
        dc_document_dispose_f(document, false);
        state.ResumeTiming();
    }
    state.counters["dancers_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * dancers, benchmark::Counter::kIsRate);
    bench_figure_dispose();
}
BENCHMARK(BM_DancersAddedOneByOne)->Arg(250)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace
