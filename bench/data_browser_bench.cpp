// The data browser on a big dance (20 dancers x 10,000 frames, a body key on every frame) on the
// headless screen: one idle check of the whole tree, and one redraw of the tree view (the
// framed cells in sight, each with its record's file size). Each is measured beside the tree
// check alone (dt_data_verify_f) in the same run: the `vs_verify` counter is its time over the
// check's.
#include <benchmark/benchmark.h>

#include <chrono>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dance/dance_document.h"
#include "windows/windows_install.h"
#include "data_browser/data_browser.h"
#include "documents/document.h"
#include "file/file_formats.h"
#include "gen/fraction.h"
#include "host/events/events.h"
#include "host/resources/resources.h"
#include "host/screen/screen.h"
#include "platform/dialog.h"
#include "platform/event_loop.h"
#include "platform/window.h"
#include "quaternion/matrix_stack.h"
#include "skeleton/joint_map_list.h"
#include "skeleton/skeleton_file.h"
#include "tools/big_dance.h"
#include "view_framework/view_windows.h"
#include "headless_program.h"

namespace {

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 1024;

struct browser_scene {
    dtbw_data_browser_window_class* browser = nullptr;
    DT_DATA_HNDL root{};
};

// Takes every event waiting (the updates a touch leaves), then shows the screen.
void events_take() {
    while (he_event_avail_f(HE_EVERY_EVENT, nullptr)) ev_event_handle_e(0);
    hs_screen_present();
}

browser_scene& scene() {
    static browser_scene s = [] {
        browser_scene made;
        bench_headless_windows_start(kScreenWidth, kScreenHeight, "bench");
        const int32_t document = bd_big_dance_make_f(hr_resources_folder(), 20, 10000, 1);
        if (document == -1) return made;
        made.root = dc_document_data_hndl_get_f(document);
        made.browser = dtbw_data_browser_window_class::create_f(made.root);
        if (!made.browser) return made;
        vw_view_window_show(made.browser->id_get_f());
        vw_view_window_layer_maintain_do();
        events_take();
        em_error_reset();
        return made;
    }();
    return s;
}

double seconds_of(auto work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void browser_step(benchmark::State& state, bool redraw) {
    browser_scene& s = scene();
    if (!s.browser) {
        state.SkipWithError("the big dance or its browser could not be made");
        return;
    }
    double timed = 0, verify = 0;
    int64_t steps = 0;
    bool good = true;
    for (auto _ : state) {
        const double seconds = seconds_of([&] {
            if (redraw) {
                s.browser->tree_view_get_f()->touch(nullptr);
                events_take();
            } else {
                s.browser->idle();
            }
        });
        state.SetIterationTime(seconds);
        timed += seconds;
        verify += seconds_of([&] { good = dt_data_verify_f(s.root, DTBW_VERIFY_NAME) && good; });
        ++steps;
    }
    if (!good || !s.browser->idle_verify_get_f()) state.SkipWithError("the big dance did not check good");
    state.counters["vs_verify"] = verify > 0 ? timed / verify : 0;
    state.counters["verify_ms"] = steps > 0 ? verify * 1000 / double(steps) : 0;
    state.counters["tree_width"] = double(dttr_data_tree_max_width_get_f(s.root));
}

void BM_DataBrowserIdleCheck(benchmark::State& state) { browser_step(state, false); }
void BM_DataBrowserTreeRedraw(benchmark::State& state) { browser_step(state, true); }

} // namespace

BENCHMARK(BM_DataBrowserIdleCheck)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_DataBrowserTreeRedraw)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
