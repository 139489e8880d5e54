// 1,000 'IMPA' calls of a plug-in's animation import filter through the registry
// (flt_filter_load_and_call_f): with every call loading the library, greeting it ('LIBS',
// 'CBIN', 'LIBR') and unloading it ('LIBD'), against the same calls while one outer load holds
// the library. Both in one run; the ratio of their times is what a plug-in's user pays for a
// library that never stays resident.
#include <benchmark/benchmark.h>

#include "app/callback_table.h"
#include "bench_figure.h"
#include "external_code_interface/filter_registry.h"
#include "external_code_interface/plug_in_files.h"

namespace {

constexpr int32_t BENCH_FORMAT = fourcc("ZVTA");
constexpr int32_t BENCH_CALLS = 1000;

// The tests' logging plug-in registered once; its filter answers 'IMPA' without a file at once.
void plug_in_registered() {
    static const bool registered = [] {
        bench_managers_start();
        fm_file_kind_formats_register();
        ect_callback_function_table_install();
        FM_FILE_IDENTIFIER_TYPE file{};
        fm_file_identifier_path_set_f(&file, ZV_TEST_PLUGIN_DIR "/logging_plugin.so");
        flt_filter_file_register_f(&file);
        return flt_filter_format_data_hndl_get_f(FLT_FILTER_KIND_ANIMATION_IMPORT, BENCH_FORMAT) != nullptr;
    }();
    if (!registered) std::abort();
}

void calls() {
    for (int32_t i = 0; i < BENCH_CALLS; ++i)
        benchmark::DoNotOptimize(flt_filter_load_and_call_f(FLT_FILTER_KIND_ANIMATION_IMPORT, BENCH_FORMAT,
                                                            ZV_SELECTOR_IMPORT_ANIMATION, 0, 0, 0, 0, 0, 0, 0, 0));
}

void BM_ImportCallsLoadingTheLibraryEachTime(benchmark::State& state) {
    plug_in_registered();
    for (auto _ : state) calls();
    state.SetItemsProcessed(state.iterations() * BENCH_CALLS);
}
BENCHMARK(BM_ImportCallsLoadingTheLibraryEachTime)->Unit(benchmark::kMillisecond);

void BM_ImportCallsWithTheLibraryHeldLoaded(benchmark::State& state) {
    plug_in_registered();
    flt_filter_load_f(FLT_FILTER_KIND_ANIMATION_IMPORT, BENCH_FORMAT);
    for (auto _ : state) calls();
    flt_filter_unload(FLT_FILTER_KIND_ANIMATION_IMPORT, BENCH_FORMAT);
    state.SetItemsProcessed(state.iterations() * BENCH_CALLS);
}
BENCHMARK(BM_ImportCallsWithTheLibraryHeldLoaded)->Unit(benchmark::kMillisecond);

} // namespace
