// Writing a 20-dancer dance keyed on 1,000 frames as a script and reading it back line by line
// into a dance of 20 new dancers, against a floor that only splits the same text into lines
// and items and parses their numbers, in one run: the ratios say what the writer and the
// reader cost beyond handling the text itself.
#include <benchmark/benchmark.h>

#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "app/script_reader.h"
#include "bench_figure.h"
#include "dance/dance_document.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/export_options.h"
#include "dance/key_frame.h"
#include "script/script_format.h"
#include "script/script_writer.h"
#include "skeleton/joint_data.h"

namespace {

constexpr int32_t kFrames = 1000;
constexpr int32_t kDancers = 20;
constexpr int16_t kJoints = 20;

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

int32_t dance_with_dancers() {
    int32_t document = -1;
    dc_document_create_e(DC_KIND_DANCE, &document);
    dn_dance_number_of_frames_set(document, kFrames);
    for (int32_t d = 0; d < kDancers; ++d) dn_dancer_add_f(document, nullptr);
    return document;
}

// Every dancer keyed on every frame: location, height, turn and a body key.
void keys_fill(int32_t document) {
    for (int32_t d = 0; d < kDancers; ++d) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, d);
        SJV_VALUES_HNDL pose = ky_key_frame_joints_values_create_f(dancer);
        for (int32_t f = 0; f < kFrames; ++f) {
            drf_dancer_frame_location_set(dancer, f, 0.01f * float(f), 0.02f * float(d), 1);
            drf_dancer_frame_altitude_set(dancer, f, 0.001f * float(f % 100), 1);
            drf_dancer_frame_turn_set(dancer, f, float((f * 7 + d) % 360), 1);
            for (int16_t j = 0; j < kJoints; ++j) {
                uq_quaternion q;
                uq_rotatey(&q, std::sin(0.01f * float(f + d * 7 + j)));
                sjv_joint_orientation_set(pose, j, &q);
            }
            ky_key_frame_angles_assume_e(dancer, f, 1, pose, nullptr);
        }
        sjv_joints_values_dispose(pose);
    }
}

// The floor: the lines split at CR or LF, each line's items at commas, every item after the
// first two parsed as a number where it is one.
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

void BM_ScriptWriteAndReadBack(benchmark::State& state) {
    bench_managers_start();
    bench_figure_build(kJoints, 0.1f, 0.1f);
    for (int16_t j = 0; j < kJoints; ++j)
        skj_joint_internal_name_set_e(bench_figure(), j, ("joint_" + std::to_string(j)).c_str());
    dnd_dance_document_initialize();
    const auto folder = std::filesystem::temp_directory_path() / ("zv-script-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const auto path = folder / "dance.scp";
    std::ofstream{path};
    FM_FILE_IDENTIFIER_TYPE file{};
    fm_file_identifier_path_set_f(&file, path.c_str());
    const int32_t source = dance_with_dancers();
    keys_fill(source);
    DT_DATA_HNDL options = ef_export_file_options_directory_get_f(source);
    (*efo_export_file_options_hndl_get_f(options))->start_frame = 0;
    (*efo_export_file_options_hndl_get_f(options))->end_frame = kFrames - 1;

    double write_seconds = 0, read_seconds = 0, floor_seconds = 0;
    int64_t lines = 0, bytes = 0;
    for (auto _ : state) {
        auto start = clock_type::now();
        sco_script_output_do_f(options, source, &file);
        write_seconds += seconds_since(start);

        const int32_t target = dance_with_dancers();
        start = clock_type::now();
        std::ifstream in(path, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        char line[SCF_ITEM_SIZE];
        // The command, rate and figure lines make the dance; the key lines go into the dancers.
        int32_t at = 0;
        for (int32_t skipped = 0; skipped < 2 + kDancers; ++skipped) {
            bool too_long = false;
            at = scf_line_next_f(text.data(), int32_t(text.size()), at, line, &too_long);
        }
        while (at < int32_t(text.size())) {
            bool too_long = false;
            at = scf_line_next_f(text.data(), int32_t(text.size()), at, line, &too_long);
            scp_line_do_f(target, line);
            ++lines;
        }
        read_seconds += seconds_since(start);
        dc_document_dispose_f(target, false);

        start = clock_type::now();
        std::ifstream again(path, std::ios::binary);
        const std::string floor_text{std::istreambuf_iterator<char>(again), {}};
        benchmark::DoNotOptimize(floor_parse(floor_text));
        floor_seconds += seconds_since(start);
        bytes += int64_t(text.size());
    }
    state.counters["write_vs_floor"] = write_seconds / floor_seconds;
    state.counters["read_vs_floor"] = read_seconds / floor_seconds;
    state.counters["key_lines"] = double(lines) / double(state.iterations());
    state.counters["script_MB"] = double(bytes) / double(state.iterations()) / 1e6;
    dc_document_dispose_f(source, false);
    std::filesystem::remove_all(folder);
    bench_figure_dispose();
}
} // namespace

BENCHMARK(BM_ScriptWriteAndReadBack)->Unit(benchmark::kMillisecond)->Iterations(1);
