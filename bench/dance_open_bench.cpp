// Opening a dance beside a peer opened in turns with it in the same run, each open reading the
// file and giving every dancer its figure, as drawing the dance first does:
// - a dance sent from another machine, whose figure paths name folders of that machine, beside
//   the same dance saved here in an earlier run (the goal is 1.5 at most);
// - a dance whose dancers' figure file is found nowhere (they fall back on the copies they keep)
//   beside the same dance whose figure file is here (the goal is 1.5 at most);
// - a damaged dance whose dancer's keys are laid out for 800 joints that no figure fits (a
//   stand-in figure of 800 joints is made) beside the same dance whose dancer holds a figure of
//   800 joints of its own (the goal is 2 at most);
// - the same damaged dance with keys for 32,767 joints, the most a figure holds, beside the one
//   for 800: the stand-in is made in time linear in its joints when the time per joint of the
//   widest is within 2 of the narrow one's (`wide_over_narrow_per_joint`).
// `<dance>_over_<peer>` is the median of the dance's opens over the median of its peer's. The
// first open of each is timed apart (the figure files are read cold then), beside the folders
// each open read and the peak memory it added.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_folder.h"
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

// The private folder the dances are saved in; its identifier for a file named `name`.
FM_FILE_IDENTIFIER_TYPE bench_dance_file(const std::string& folder, const char* name) {
    FM_FILE_IDENTIFIER_TYPE file{};
    int16_t volume = 0;
    int32_t directory = 0;
    hf_path_to_folder(folder, volume, directory);
    fmi_file_identifier_null_set(&file);
    file.volume_ref_num = volume;
    file.directory_id = directory;
    fmi_file_identifier_name_set_f(&file, name);
    return file;
}

// Makes the peer and the dance (named `peer` and `dance`) in a private folder with `make`, then
// opens them in turns and reports both, the dance's medians over the peer's as `<dance>_over_<peer>`
// and, where the dance is `size` times the peer, that ratio over `size` as `..._per_joint`.
void peer_opens(benchmark::State& state, const char* peer, const char* dance,
                bool (*make)(const std::string& folder, const FM_FILE_IDENTIFIER_TYPE& peer,
                             const FM_FILE_IDENTIFIER_TYPE& dance),
                double size = 1) {
    bench_managers_start();
    bench_human_figure_load();
    dnd_dance_document_initialize();
    const std::string folder = bench_folder_make("dance-open");
    const FM_FILE_IDENTIFIER_TYPE peer_file = bench_dance_file(folder, "Peer.yqa"),
                                  dance_file = bench_dance_file(folder, "Dance.yqa");
    if (!make(folder, peer_file, dance_file)) {
        state.SkipWithError("the dances could not be made");
        return;
    }
    ++fp_time_stamp; // both were saved in an earlier run
    sdc_skeleton_documents_unused_purge();
    const TravelOpen first_dance = travel_open(dance_file), first_peer = travel_open(peer_file);
    std::vector<double> peer_s, dance_s;
    TravelOpen last_peer, last_dance;
    for (auto _ : state) {
        last_peer = travel_open(peer_file);
        last_dance = travel_open(dance_file);
        if (last_peer.seconds < 0 || last_dance.seconds < 0) {
            state.SkipWithError("a dance did not open");
            break;
        }
        peer_s.push_back(last_peer.seconds);
        dance_s.push_back(last_dance.seconds);
        state.SetIterationTime(last_peer.seconds + last_dance.seconds);
    }
    const double peer_median = bench_median(peer_s), dance_median = bench_median(dance_s);
    const std::string p = peer, d = dance;
    state.counters[p + "_ms"] = peer_median * 1e3;
    state.counters[d + "_ms"] = dance_median * 1e3;
    state.counters[d + "_over_" + p] = peer_median > 0 ? dance_median / peer_median : 0;
    if (size != 1)
        state.counters[d + "_over_" + p + "_per_joint"] = peer_median > 0 ? dance_median / peer_median / size : 0;
    state.counters["first_" + p + "_ms"] = first_peer.seconds * 1e3;
    state.counters["first_" + d + "_ms"] = first_dance.seconds * 1e3;
    state.counters["folders_read_" + p] = double(last_peer.folders);
    state.counters["folders_read_" + d] = double(last_dance.folders);
    state.counters["first_folders_read_" + d] = double(first_dance.folders);
    state.counters["peak_extra_MB_" + p] = double(last_peer.peak_extra_kb) / 1e3;
    state.counters["peak_extra_MB_" + d] = double(last_dance.peak_extra_kb) / 1e3;
    state.counters["first_peak_extra_MB_" + p] = double(first_peer.peak_extra_kb) / 1e3;
    state.counters["first_peak_extra_MB_" + d] = double(first_dance.peak_extra_kb) / 1e3;
    state.counters["load"] = bench_load_average();
    std::filesystem::remove_all(folder);
}

bool travel_make(const std::string&, const FM_FILE_IDENTIFIER_TYPE& here, const FM_FILE_IDENTIFIER_TYPE& sent) {
    return travel_dances_make(here, sent);
}

void BM_TravelledDanceOpen(benchmark::State& state) { peer_opens(state, "here", "sent", travel_make); }
BENCHMARK(BM_TravelledDanceOpen)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

// Dancers on a figure file of the dance's own (no built-in figure's like), beside it as `here`;
// then the same dance, its figure file gone, as `nowhere`.
bool nowhere_make(const std::string& folder, const FM_FILE_IDENTIFIER_TYPE& here,
                  const FM_FILE_IDENTIFIER_TYPE& nowhere) {
    bool made = true;
    for (const auto& [name, file] : {std::pair{"Mine.zvs", &here}, std::pair{"Gone.zvs", &nowhere}}) {
        const FM_FILE_IDENTIFIER_TYPE figure = bench_dance_file(folder, name);
        SK_SKELETON_HNDL own = sk_skeleton_unlinked_create_f(30);
        made = made && own && !sdc_skeleton_file_save_e(own, &figure);
        if (own) sk_skeleton_hndl_dispose(own);
        int32_t document = -1;
        made = made && !dc_document_create_e(DC_KIND_DANCE, &document);
        for (int32_t d = 0; d < kTravelDancers && made; ++d)
            made = dn_dancer_add_from_skeleton_file_f(document, &figure) != nullptr;
        made = made && !dc_document_save_as_file_e(document, file);
        dc_document_dispose_f(document, false);
    }
    sdc_skeleton_documents_unused_purge();
    std::filesystem::remove(folder + "/Gone.zvs");
    em_error_reset();
    return made;
}

void BM_FigureNowhereDanceOpen(benchmark::State& state) { peer_opens(state, "here", "nowhere", nowhere_make); }
BENCHMARK(BM_FigureNowhereDanceOpen)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

constexpr int16_t kDamagedJoints = 800;

// One dancer on a figure of `joints` joints of its own, keyed, saved as `fitting` (when given);
// then the same dance with the figure taken out, its keys fitting none, as `damaged`.
bool damaged_dance_make(int16_t joints, const FM_FILE_IDENTIFIER_TYPE* fitting,
                        const FM_FILE_IDENTIFIER_TYPE& damaged) {
    int32_t document = -1;
    if (dc_document_create_e(DC_KIND_DANCE, &document)) return false;
    DT_DATA_HNDL dancer = dn_dancer_add_f(document, sk_skeleton_unlinked_create_f(joints));
    bool made = dancer && ky_key_frame_joint_count_get_f(dancer) == joints;
    for (int32_t frame = 0; frame < 30 && made; frame += 10) {
        const quaternion q{0.96f, {0.28f, 0, 0}};
        made = !drf_dancer_frame_joint_orientation_set_e(dancer, float(frame), int16_t(frame), &q, frame + 1);
    }
    made = made && (!fitting || !dc_document_save_as_file_e(document, fitting));
    if (made) dt_data_element_data_hndl_delete(dancer, dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_SKELETON));
    made = made && !dc_document_save_as_file_e(document, &damaged);
    dc_document_dispose_f(document, false);
    em_error_reset();
    return made;
}

bool damaged_make(const std::string&, const FM_FILE_IDENTIFIER_TYPE& fitting, const FM_FILE_IDENTIFIER_TYPE& damaged) {
    return damaged_dance_make(kDamagedJoints, &fitting, damaged);
}

void BM_DamagedDanceOpen(benchmark::State& state) { peer_opens(state, "fitting", "damaged", damaged_make); }
BENCHMARK(BM_DamagedDanceOpen)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

bool widest_make(const std::string&, const FM_FILE_IDENTIFIER_TYPE& narrow, const FM_FILE_IDENTIFIER_TYPE& wide) {
    return damaged_dance_make(kDamagedJoints, nullptr, narrow) &&
           damaged_dance_make(SKJ_JOINT_COUNT_MAX, nullptr, wide);
}

void BM_WidestDamagedDanceOpen(benchmark::State& state) {
    peer_opens(state, "narrow", "wide", widest_make, double(SKJ_JOINT_COUNT_MAX) / kDamagedJoints);
}
BENCHMARK(BM_WidestDamagedDanceOpen)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
