// A big dance (20 dancers on the human figure, a body key on every frame) exported as a script
// and the script opened again, in the program brought up headless as the tests start it:
// - writing: the script writer against writing the same bytes to a file;
// - reading: the whole file run as Open runs it (New Dance, the figure lines, every key line,
//   the status window) against reading the same bytes and parsing their numbers with
//   std::from_chars.
// Each run times all four, the program and its floor in alternating order; the counters are
// medians over the runs, with the machine's load average before and after (the machine is
// shared). Aims: read_vs_floor at most 5, write_vs_floor at most 2.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/environment.h"
#include "app/platform_start.h"
#include "app/script_reader.h"
#include "app/startup.h"
#include "bench_runs.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/platform_services.h"
#include "dance/dance.h"
#include "dance/export_options.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "documents/resume_file.h"
#include "file/file_formats.h"
#include "host/resources/resources.h"
#include "platform/dialog.h"
#include "platform/standard_dialogs.h"
#include "platform/window.h"
#include "script/script_writer.h"
#include "tools/big_dance.h"
#include "view_framework/view_windows.h"

namespace {

constexpr int32_t kDancers = 20;
constexpr int32_t kFrames = 1000;

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// The program as its tests start it headless, with its settings and log in a folder of its own.
bool program_start(const std::filesystem::path& folder) {
    for (const char* kind : {"STATE", "CONFIG", "DATA"})
        setenv((std::string("XDG_") + kind + "_HOME").c_str(), (folder / (std::string("xdg_") + kind)).c_str(), 1);
    setenv("ZV_HEADLESS", "1", 1);
    em_error_mgr_initialize_e();
    mm_memory_mgr_initialize();
    aps_platform_start({});
    if (wm_initialize()) return false;
    dm_initialize();
    di_initialize();
    in_startup_services.get().view_windows_initialize();
    en_enviroment_initialize();
    in_startup_services.get().apple_events_initialize_e();
    dm_confirm_with_user_set(1);
    dc_initialize();
    rf_resume_file_document_kind_install();
    pf_preferences_document_kind_install();
    fm_file_kind_formats_register();
    if (pf_preferences_initialize_e()) return false;
    em_error_reset();
    return true;
}

std::string file_read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), {}};
}

// The read floor: the lines split at CR or LF, each line's items at commas, every item after
// the first two parsed as a number where it is one.
int64_t floor_parse(const std::string& text) {
    int64_t numbers = 0;
    double sink = 0;
    const char* at = text.data();
    const char* end = at + text.size();
    while (at < end) {
        const char* line_end = at;
        while (line_end < end && *line_end != '\r' && *line_end != '\n') ++line_end;
        const char* item = at;
        for (int n = 0; item <= line_end; ++n) {
            const char* comma = item;
            while (comma < line_end && *comma != ',') ++comma;
            const char* first = item;
            while (first < comma && *first == ' ') ++first;
            double value = 0;
            if (n >= 2 && std::from_chars(first, comma, value).ec == std::errc()) {
                sink += value;
                ++numbers;
            }
            item = comma + 1;
        }
        at = line_end + 1;
    }
    benchmark::DoNotOptimize(sink);
    return numbers;
}

void BM_ScriptWriteAndOpen(benchmark::State& state) {
    const auto folder = std::filesystem::temp_directory_path() / ("zv-script-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    if (!program_start(folder)) {
        state.SkipWithError("the program did not start");
        return;
    }
    const int32_t source = bd_big_dance_make_f(hr_resources_folder(), kDancers, kFrames, 1);
    if (source < 0) {
        state.SkipWithError("no dance");
        return;
    }
    const auto path = folder / "dance.scp", floor_path = folder / "floor.scp";
    std::ofstream{path};
    FM_FILE_IDENTIFIER_TYPE file{};
    fm_file_identifier_path_set_f(&file, path.c_str());
    DT_DATA_HNDL options = ef_export_file_options_directory_get_f(source);
    (*efo_export_file_options_hndl_get_f(options))->start_frame = 0;
    (*efo_export_file_options_hndl_get_f(options))->end_frame = kFrames - 1;

    const double load_before = bench_load_average();
    std::vector<double> write_s, write_floor_s, read_s, read_floor_s, write_ratio, read_ratio;
    std::string text;
    int32_t run = 0;
    for (auto _ : state) {
        const bool floor_first = run++ % 2 == 1;
        double w = 0, wf = 0, r = 0, rf = 0;
        const auto write_floor = [&] {
            const auto start = clock_type::now();
            FILE* out = std::fopen(floor_path.c_str(), "wb");
            const bool written = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
            if (out) std::fclose(out);
            wf = seconds_since(start);
            return written;
        };
        const auto read_floor = [&] {
            const auto start = clock_type::now();
            benchmark::DoNotOptimize(floor_parse(file_read(path)));
            rf = seconds_since(start);
        };
        if (floor_first && !text.empty() && !write_floor()) break;
        auto start = clock_type::now();
        if (sco_script_output_do_f(options, source, &file) != 0) {
            state.SkipWithError("the script was not written");
            break;
        }
        w = seconds_since(start);
        text = file_read(path);
        if (!floor_first && !write_floor()) break;

        if (floor_first) read_floor();
        start = clock_type::now();
        const int16_t result = scp_script_file_do(&file);
        r = seconds_since(start);
        const int32_t back = dc_top_document_find_layer_f(DC_KIND_DANCE, VW_LAYER_DOCUMENT);
        if (result != 0 || back < 0 || back == source || dn_dancer_count_get_f(back) != kDancers) {
            state.SkipWithError("the script did not read back");
            break;
        }
        dc_document_dispose_f(back, false);
        if (!floor_first) read_floor();

        write_s.push_back(w);
        write_floor_s.push_back(wf);
        read_s.push_back(r);
        read_floor_s.push_back(rf);
        write_ratio.push_back(w / wf);
        read_ratio.push_back(r / rf);
    }
    state.counters["write_ms"] = bench_median(write_s) * 1e3;
    state.counters["write_floor_ms"] = bench_median(write_floor_s) * 1e3;
    state.counters["write_vs_floor"] = bench_median(write_ratio);
    state.counters["read_ms"] = bench_median(read_s) * 1e3;
    state.counters["read_floor_ms"] = bench_median(read_floor_s) * 1e3;
    state.counters["read_vs_floor"] = bench_median(read_ratio);
    state.counters["script_MB"] = double(text.size()) / 1e6;
    state.counters["lines_k"] = double(std::count(text.begin(), text.end(), '\r')) / 1e3;
    state.counters["load_before"] = load_before;
    state.counters["load_after"] = bench_load_average();
    dc_document_dispose_f(source, false);
    em_log_close();
    std::filesystem::remove_all(folder);
}
} // namespace

BENCHMARK(BM_ScriptWriteAndOpen)->Unit(benchmark::kMillisecond)->Iterations(7);
