// A million stw_status_progress_increment_e calls with a status window up on the headless
// screen, as an operation that reports every item it processes makes them, against an empty
// loop of the same length timed in the same run. Counters: `ns_per_call` (a call's time) and
// `empty_ns_per_turn` (the empty loop's).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "bench_events.h"
#include "bench_figure.h"
#include "view_framework/view_windows.h"
#include "core/error_manager.h"
#include "core/status.h"
#include "filter_dialogs/status_window.h"
#include "host/events/events.h"
#include "host/screen/screen.h"
#include "platform/window.h"

namespace {

constexpr int32_t kCalls = 1000000;

// The views up on a headless screen and one status window open for the whole run.
void status_window_up() {
    static const bool up = [] {
        bench_managers_start();
        hs_screen_open_e(HS_BACKEND_HEADLESS, 1024, 768, "bench");
        bench_events_initialize();
        wm_initialize();
        vw_initialize();
        vw_view_framework_install();
        stw_status_window_install();
        return stw_status_initialize_e("Export", 1) == 0;
    }();
    if (!up) std::abort();
}

double empty_loop_ns() {
    const auto start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(i);
    return double(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
}

void BM_ProgressIncrementWithAStatusWindowUp(benchmark::State& state) {
    status_window_up();
    double calls_ns = 0, empty_ns = 0;
    for (auto _ : state) {
        stw_status_range_change_e(0, kCalls);
        stw_status_progress_update_e(0);
        const auto start = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(stw_status_progress_increment_e(1));
        calls_ns += double(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
        empty_ns += empty_loop_ns();
    }
    if (em_error_occurred_f()) state.SkipWithError("a progress call reported an error");
    const double turns = double(state.iterations()) * kCalls;
    state.counters["ns_per_call"] = calls_ns / turns;
    state.counters["empty_ns_per_turn"] = empty_ns / turns;
    state.SetItemsProcessed(int64_t(turns));
}
BENCHMARK(BM_ProgressIncrementWithAStatusWindowUp)->Unit(benchmark::kMillisecond);

} // namespace
