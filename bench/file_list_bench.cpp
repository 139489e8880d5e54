// The file list view over a folder of 10,000 files (each with its own modification time) on
// the headless screen: listing and sorting it by name and by date, and the look for changes of
// the watched folder when nothing changed. Each is measured beside a plain peer in the same run:
// the folder read with std::filesystem, every file's status taken and the names or times sorted,
// or (for the look for changes) the folder's own status taken. The `vs_plain` counter is the list's
// time over the peer's.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_events.h"
#include "bench_figure.h"
#include "bench_folder.h"
#include "view_framework/file_list_view.h"
#include "view_framework/view_windows.h"
#include "core/environment_state.h"
#include "file/file_formats.h"
#include "file/folders.h"
#include "host/events/events.h"
#include "host/files/files.h"
#include "host/screen/screen.h"
#include "platform/window.h"

namespace {

constexpr int kFiles = 10000;
using bench_clock = std::chrono::steady_clock;

struct FileListBench {
    std::string folder;
    DIR_DIRECTORY_IDENTIFIER_TYPE directory{};
    flv_file_list_view_class* list = nullptr;
};

// The folder, the screen, a window and the list over the folder, made once.
FileListBench& bench_list() {
    static FileListBench bench = [] {
        FileListBench b;
        bench_managers_start();
        b.folder = bench_folder_make("file-list");
        for (int i = 0; i < kFiles; ++i) {
            const std::string path = b.folder + "/dance " + std::to_string((i * 7919) % kFiles) + ".zva";
            std::ofstream(path) << "x";
            const time_t when = 1700000000 + (i * 104729) % 1000003;
            const utimbuf times{when, when};
            utime(path.c_str(), &times);
        }
        hs_screen_open_e(HS_BACKEND_HEADLESS, 800, 600, "bench");
        bench_events_initialize();
        wm_initialize();
        vw_initialize();
        vw_view_framework_install();
        fm_file_kind_formats_register();
        const gm_2d_rect_type rect{60, 40, 560, 440};
        const int32_t window = vw_view_window_create_f(VW_WINDOW_KIND_STAGE, -1, &rect, 0, "files");
        b.list = flv_file_list_view_class::file_list_view_create_f(vw_view_window_obj_get_f(window), 1, 0, 0, 400, 300);
        int16_t volume = 0;
        int32_t id = 0;
        hf_path_to_folder(b.folder, volume, id);
        b.directory = {volume, id};
        return b;
    }();
    return bench;
}

// The plain peer of a listing: every entry's status, then the names or the times sorted.
double plain_listing_seconds(const std::string& folder, bool by_date) {
    const auto start = bench_clock::now();
    std::vector<std::pair<std::string, time_t>> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        struct stat st {};
        stat(entry.path().c_str(), &st);
        entries.emplace_back(entry.path().filename().string(), st.st_mtime);
    }
    if (by_date)
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
    else
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    benchmark::DoNotOptimize(entries.data());
    return std::chrono::duration<double>(bench_clock::now() - start).count();
}

void listing(benchmark::State& state, flv_sort_by_type key, flv_sort_direction_type direction) {
    FileListBench& b = bench_list();
    if (!b.list) {
        state.SkipWithError("the file list could not be made");
        return;
    }
    b.list->directory_change_f(&b.directory);
    double list_seconds = 0, plain_seconds = 0;
    for (auto _ : state) {
        const auto start = bench_clock::now();
        b.list->sort_change_f(key, direction);
        list_seconds += std::chrono::duration<double>(bench_clock::now() - start).count();
        state.PauseTiming();
        plain_seconds += plain_listing_seconds(b.folder, key == FLV_SORT_BY_DATE);
        state.ResumeTiming();
    }
    if (b.list->row_count_get_f() != kFiles) state.SkipWithError("not every file was listed");
    state.counters["rows"] = b.list->row_count_get_f();
    state.counters["vs_plain"] = list_seconds / plain_seconds;
}

void BM_FileListByName(benchmark::State& state) { listing(state, FLV_SORT_BY_NAME, FLV_SORT_INCREASING); }
void BM_FileListByDateDecreasing(benchmark::State& state) { listing(state, FLV_SORT_BY_DATE, FLV_SORT_DECREASING); }

void BM_FileListChangeCheckOfAnUnchangedFolder(benchmark::State& state) {
    FileListBench& b = bench_list();
    if (!b.list) {
        state.SkipWithError("the file list could not be made");
        return;
    }
    b.list->directory_change_f(&b.directory);
    double list_seconds = 0, plain_seconds = 0;
    for (auto _ : state) {
        const auto start = bench_clock::now();
        b.list->file_system_changed();
        const auto idled = bench_clock::now();
        struct stat st {};
        stat(b.folder.c_str(), &st);
        benchmark::DoNotOptimize(st.st_mtime);
        list_seconds += std::chrono::duration<double>(idled - start).count();
        plain_seconds += std::chrono::duration<double>(bench_clock::now() - idled).count();
    }
    state.counters["vs_plain"] = list_seconds / plain_seconds;
}

} // namespace

BENCHMARK(BM_FileListByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileListByDateDecreasing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileListChangeCheckOfAnUnchangedFolder)->Unit(benchmark::kMicrosecond);
