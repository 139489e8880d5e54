// A score of twenty walking dancers over 1,000 frames printed to a PDF file: 72 score pages of
// 14 frames a row and 20 floor pages, pages a second. The peer draws the same pages into a
// memory page without writing them: the ratio PDF / drawn only is what the file costs.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench_folder.h"
#include "printing/dance_print.h"
#include "printing/print_loop.h"
#include "stage_scene.h"

namespace {

constexpr int32_t kScoreFrames = 1000;

// The score's page function, counting the pages it draws.
int64_t g_pages_drawn = 0;
bool counted_page(int32_t document, int16_t page, const gm_2d_rect_type* page_rect, const gm_2d_rect_type* update) {
    const bool beyond = dp_dance_print_page(document, page, page_rect, update);
    if (!beyond) ++g_pages_drawn;
    return beyond;
}

struct score_scene {
    stage_scene scene{kScoreFrames};
    MyDocData data;

    score_scene() {
        // Keys run to frame 1,000: the dance ends at its last frame, 1,000.
        dn_dance_number_of_frames_set(scene.document, kScoreFrames);
        data.document = scene.document;
        data.page_function = counted_page;
        DT_DATA_HNDL record = dp_print_data_get_f(scene.document).as<DT_DATA_HEADER_TYPE_STRUCT>();
        pt_mac_print_record_create_f(record, &data.format);
        pt_print_rects_for_destination_get(record, "", &data.page, &data.paper);
        data.settings.pdf_path = bench_folder_make("printing") + "/score.pdf";
    }
};

score_scene& scene_get() {
    static score_scene scene;
    return scene;
}

void BM_ScoreToPdf(benchmark::State& state) {
    score_scene& s = scene_get();
    g_pages_drawn = 0;
    for (auto _ : state) {
        PT_PRINT_SESSION_TYPE session;
        PT_PRINT_SETTINGS_TYPE settings = s.data.settings;
        if (MyDoPrintLoop(&session, &s.data.format, &settings, &s.data) != 0) state.SkipWithError("printing failed");
    }
    state.counters["pages"] = double(g_pages_drawn) / double(state.iterations());
    state.counters["pages_per_second"] = benchmark::Counter(double(g_pages_drawn), benchmark::Counter::kIsRate);
}

// The same pages drawn into an image of the paper and dropped.
void BM_ScoreDrawnOnly(benchmark::State& state) {
    score_scene& s = scene_get();
    const int32_t width = s.data.paper.right - s.data.paper.left, height = s.data.paper.bottom - s.data.paper.top;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    int64_t pages = 0;
    for (auto _ : state) {
        for (int16_t page = 0; page < PT_LAST_PAGE_MAX; ++page) {
            std::fill(pixels.begin(), pixels.end(), 0xFF);
            const hg_surface surface{width, height, width * 4, pixels.data()};
            hg_port* port = hg_port_create(&surface, 0, 0);
            hg_current_port_set(port);
            gm_clip_push_set(&s.data.paper);
            const bool last = dp_dance_print_page(s.data.document, page, &s.data.page, &s.data.page);
            gm_clip_pop();
            hg_current_port_set(nullptr);
            hg_port_dispose(port);
            if (last) break;
            ++pages;
        }
    }
    state.counters["pages"] = double(pages) / double(state.iterations());
    state.counters["pages_per_second"] = benchmark::Counter(double(pages), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ScoreToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScoreDrawnOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
