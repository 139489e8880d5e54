// The file browser's preview of a saved 20-dancer dance (10,000 frames, a key on every frame):
// the time from the chooser being offered the file until the animation preview has drawn its
// first frame and the screen has shown it, the program's loop turned without sleeping as the
// main loop does. Its peer in the same run opens the same file as a document without windows,
// as the preview itself must; the `vs_open` counter is the preview's time over the peer's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_folder.h"
#include "camera/animation_view.h"
#include "dance/dance_animate.h"
#include "file_browser/animation_preview_panel.h"
#include "file_browser/file_panel.h"
#include "host/resources/resources.h"
#include "platform/event_loop.h"
#include "stage_scene.h"
#include "tools/big_dance.h"
#include "view_framework/view_window.h"

namespace {

constexpr int32_t kPreviewDancers = 20, kPreviewFrames = 10000, kPreviewKeyStep = 1;
// A window kind of the bench's own for the plain window that holds the chooser.
constexpr int16_t kPreviewHostKind = 99;
// Turns of the loop after which the first frame counts as never drawn.
constexpr int32_t kPreviewTurnsMax = 1000;
using bench_clock = std::chrono::steady_clock;

struct PreviewScene {
    std::string folder_path;
    FM_FILE_IDENTIFIER_TYPE dance{};
    vwc_view_window_class* host = nullptr;
    fpp_file_preview_panel_class* chooser = nullptr;
    app_animation_preview_panel_class* animation = nullptr;
    // The first preview of the run, which makes the rendered view and its renderer; -1: none.
    double cold_seconds = -1;
};

// The animation panel among the chooser's panels.
app_animation_preview_panel_class* animation_panel_of(fpp_file_preview_panel_class* chooser) {
    for (int32_t i = 0; i < chooser->child_count_get_f(); ++i)
        if (auto* p = dynamic_cast<app_animation_preview_panel_class*>(chooser->child_get_f(i))) return p;
    return nullptr;
}

// Whether the panel's rendered view has drawn a frame of what it plays.
bool first_frame_drawn(app_animation_preview_panel_class* animation) {
    auto* view = dynamic_cast<amv_animation_view_class*>(animation->main_view_get_f());
    if (!view || !view->animating_f()) return false;
    return da_animate_data_get_f(view->animate_data_get_f())->last_drawn_time != -1;
}

double seconds_of(bench_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Takes every event waiting (the updates a show or hide leaves); the error stack is reset.
void events_take() {
    while (he_event_avail_f(HE_EVERY_EVENT, nullptr)) ev_event_handle_no_wait_e();
    em_error_reset();
}

// Seconds from offering the dance to the chooser until its first frame is on the screen; -1
// when the animation panel did not take it or drew nothing. The panel's show draws the first
// frame while the offer is handled; should it not, the loop is turned (idle time, no sleep)
// until it has. The screen is presented at the end, as the end of the main loop's turn does.
double preview_time(PreviewScene& s) {
    const auto start = bench_clock::now();
    if (!s.chooser->open_f(&s.dance) || s.chooser->current_panel_get_f() != s.animation) return -1;
    for (int32_t turns = 0; !first_frame_drawn(s.animation); ++turns) {
        if (turns == kPreviewTurnsMax) return -1;
        ev_event_handle_no_wait_e();
    }
    hs_screen_present();
    return seconds_of(bench_clock::now() - start);
}

// The program up headless, the big dance saved in a folder of its own, and a window holding a
// chooser; made once. A member left null says what could not be made.
PreviewScene& preview_scene() {
    static PreviewScene scene = [] {
        PreviewScene s;
        bench_headless_windows_start(1024, 768, "preview bench");
        s.folder_path = bench_folder_make("file-preview");
        const int32_t document =
            bd_big_dance_make_f(hr_resources_folder(), kPreviewDancers, kPreviewFrames, kPreviewKeyStep);
        if (document == -1) return s;
        int16_t volume = 0;
        int32_t folder = 0;
        hf_path_to_folder(s.folder_path, volume, folder);
        const DIR_DIRECTORY_IDENTIFIER_TYPE place{volume, folder};
        dir_directory_child_file_identifier_get_f(&place, "big dance.zva", &s.dance);
        const bool failed = dc_document_save_as_file_e(document, &s.dance);
        dc_document_dispose_f(document, false);
        if (failed) return s;
        s.host = new vwc_view_window_class;
        const gm_2d_rect_type r{60, 40, 460, 540};
        if (s.host->init_view_window(kPreviewHostKind, -1, &r, 0, "preview", true, true, 0, VW_LAYER_DOCUMENT) == -1)
            return s;
        s.chooser = fpp_file_preview_panel_class::file_preview_panel_create_f(s.host, 1000, 0, 0, 0, 0, 0);
        if (s.chooser) s.animation = animation_panel_of(s.chooser);
        // The window drawn once, so that each preview starts from a quiet screen.
        events_take();
        if (!s.animation) return s;
        s.cold_seconds = preview_time(s);
        s.chooser->close();
        events_take();
        return s;
    }();
    return scene;
}

void BM_FilePreviewFirstFrame(benchmark::State& state) {
    PreviewScene& s = preview_scene();
    if (!s.animation || s.cold_seconds < 0) {
        state.SkipWithError("the big dance or the chooser could not be made, or its first preview failed");
        return;
    }
    double preview = 0, open = 0;
    int64_t previews = 0;
    for (auto _ : state) {
        const double seconds = preview_time(s);
        if (seconds < 0) {
            state.SkipWithError("the animation panel did not take the dance or drew no frame (no renderer?)");
            return;
        }
        state.SetIterationTime(seconds);
        preview += seconds;
        ++previews;
        s.chooser->close();
        events_take();
        const auto opened = bench_clock::now();
        const int32_t document = dc_document_open_without_windows_f(&s.dance, FM_READ_ONLY);
        open += seconds_of(bench_clock::now() - opened);
        if (document == -1) {
            state.SkipWithError("the dance did not open");
            return;
        }
        dc_document_dispose_f(document, false);
        em_error_reset();
    }
    state.counters["preview_ms"] = previews ? preview * 1000 / double(previews) : 0;
    state.counters["open_ms"] = previews ? open * 1000 / double(previews) : 0;
    state.counters["first_preview_ms"] = s.cold_seconds * 1000;
    state.counters["vs_open"] = open > 0 ? preview / open : 0;
}
BENCHMARK(BM_FilePreviewFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
