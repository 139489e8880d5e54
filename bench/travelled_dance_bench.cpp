// Opening a dance sent from another machine, whose dancers' figure paths name folders of that
// machine, beside opening the same dance saved here in an earlier run: each open reads the file
// and gives every dancer its figure, as drawing the dance first does. The two are opened in
// turns in one run; `sent_over_here` is the median of the sent dance's opens over the median of
// the local one's (the goal is 1.5 at most). The first open of each is timed apart (the figure
// files are read cold then), beside the folders each open read and the peak memory it added.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_figure.h"
#include "bench_runs.h"
#include "dance/dance_document.h"
#include "file/file_paths.h"

namespace {

constexpr int32_t kTravelDancers = 8;
constexpr const char* kTravelElsewhere = ":home:someone-elsewhere:Figures";

// What another machine keeps in a stored path: its own folders, and a folder id from its run.
void travel_path_make_foreign(FP_FILE_PATH_TYPE record) {
    if (!record || dt_data_element_count_set_e(record, int32_t(std::strlen(kTravelElsewhere) + 1))) return;
    auto* f = reinterpret_cast<FP_FILE_PATH_TYPE_STRUCT*>(*record);
    if (!f) return;
    std::strcpy(f->volume_name, "/");
    std::strcpy(f->directory_path, kTravelElsewhere);
    f->directory_id = 0x7ffffff0;
}

// A dance of dancers on the built-in figures, saved as `here`, then with every figure path made
// another machine's, as `sent`.
bool travel_dances_make(const FM_FILE_IDENTIFIER_TYPE& here, const FM_FILE_IDENTIFIER_TYPE& sent) {
    int32_t document = -1;
    if (dc_document_create_e(DC_KIND_DANCE, &document)) return false;
    FM_FILE_IDENTIFIER_TYPE figures[2];
    hms_human_skeleton_file_identifier_get_given_name_f(&figures[0], "Female.zvs");
    hms_human_skeleton_file_identifier_get_given_name_f(&figures[1], "Human.zvs");
    bool made = true;
    for (int32_t d = 0; d < kTravelDancers && made; ++d)
        made = dn_dancer_add_from_skeleton_file_f(document, &figures[d % 2]) != nullptr;
    made = made && !dc_document_save_as_file_e(document, &here);
    for (int32_t d = 0; d < kTravelDancers && made; ++d)
        travel_path_make_foreign(
            dt_data_field_hndl_get_f(dn_dancer_hndl_indexed_get_f(document, d), DT_DATA_KIND_FILE_PATH));
    made = made && !dc_document_save_as_file_e(document, &sent);
    dc_document_dispose_f(document, false);
    em_error_reset();
    return made;
}

struct TravelOpen {
    double seconds = -1;
    uint64_t folders = 0;
    int64_t peak_extra_kb = 0;
};

// Opens the dance and gives every dancer its figure, then closes it (and the figures nobody holds).
TravelOpen travel_open(const FM_FILE_IDENTIFIER_TYPE& file) {
    TravelOpen out;
    const int64_t before = bench_resident_kb("VmRSS:");
    bench_peak_reset();
    const uint64_t reads = hf_folder_reads_f();
    const auto start = std::chrono::steady_clock::now();
    const int32_t document = dc_document_read_f(&file, FM_READ_ONLY);
    if (document == DC_NO_DOCUMENT) return out;
    for (int32_t d = 0; d < dn_dancer_count_get_f(document); ++d)
        benchmark::DoNotOptimize(ky_key_frame_skeleton_get_f(dn_dancer_hndl_indexed_get_f(document, d)));
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out.folders = hf_folder_reads_f() - reads;
    out.peak_extra_kb = bench_resident_kb("VmHWM:") - before;
    dc_document_dispose_f(document, false);
    em_error_reset();
    return out;
}

void BM_TravelledDanceOpen(benchmark::State& state) {
    bench_managers_start();
    bench_human_figure_load();
    dnd_dance_document_initialize();
    char pattern[] = "/tmp/zv-travel-bench-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    FM_FILE_IDENTIFIER_TYPE here{}, sent{};
    int16_t volume = 0;
    int32_t directory = 0;
    hf_path_to_folder(folder, volume, directory);
    for (auto [file, name] : {std::pair{&here, "Here.yqa"}, std::pair{&sent, "Sent.yqa"}}) {
        fmi_file_identifier_null_set(file);
        file->volume_ref_num = volume;
        file->directory_id = directory;
        fmi_file_identifier_name_set_f(file, name);
    }
    if (!travel_dances_make(here, sent)) {
        state.SkipWithError("the dances could not be made");
        return;
    }
    ++fp_time_stamp; // both were saved in an earlier run
    sdc_skeleton_documents_unused_purge();
    const TravelOpen first_sent = travel_open(sent), first_here = travel_open(here);
    std::vector<double> here_s, sent_s;
    TravelOpen last_here, last_sent;
    for (auto _ : state) {
        last_here = travel_open(here);
        last_sent = travel_open(sent);
        if (last_here.seconds < 0 || last_sent.seconds < 0) {
            state.SkipWithError("a dance did not open");
            break;
        }
        here_s.push_back(last_here.seconds);
        sent_s.push_back(last_sent.seconds);
        state.SetIterationTime(last_here.seconds + last_sent.seconds);
    }
    const double here_median = bench_median(here_s), sent_median = bench_median(sent_s);
    state.counters["here_ms"] = here_median * 1e3;
    state.counters["sent_ms"] = sent_median * 1e3;
    state.counters["sent_over_here"] = here_median > 0 ? sent_median / here_median : 0;
    state.counters["first_here_ms"] = first_here.seconds * 1e3;
    state.counters["first_sent_ms"] = first_sent.seconds * 1e3;
    state.counters["folders_read_here"] = double(last_here.folders);
    state.counters["folders_read_sent"] = double(last_sent.folders);
    state.counters["first_folders_read_sent"] = double(first_sent.folders);
    state.counters["peak_extra_MB_here"] = double(last_here.peak_extra_kb) / 1e3;
    state.counters["peak_extra_MB_sent"] = double(last_sent.peak_extra_kb) / 1e3;
    state.counters["load"] = bench_load_average();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_TravelledDanceOpen)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

} // namespace
