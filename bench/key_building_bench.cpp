// Building motion key by key and keeping it: one dancer given a body key on every one of 10000
// frames, each key its own command (stamp), as keys are made one after another; every kind of
// key a dancer stores added frame by frame under one stamp, 10000 of them against 2500 (linear
// time makes the ratio 4); and a 20-dancer, 10000-frame dance keyed on every frame saved as a
// dance document and opened again, against copying the same file the way a save writes it
// (beside the target, synced, renamed over it) in the same run, with the file's size and the
// memory saving and opening take beyond what the dance holds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_folder.h"
#include "bench_figure.h"
#include "bench_runs.h"
#include "dance/dance.h"
#include "dance/dance_document.h"
#include "dance/dancer.h"
#include "dance/channels.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dance/key_frame_data.h"
#include "dt_data/dt_ordered_array.h"
#include "file/file_manager.h"
#include "host/files/files.h"
#include "skeleton/joint_values.h"
#include "snap/snap_records.h"

namespace {

constexpr int32_t kFrames = 10000;
constexpr int32_t kDancers = 20;
constexpr int16_t kJoints = 46; // as many joints as the built-in human figure

// One pose per frame, each joint turned a little differently.
void pose_fill(std::vector<uq_quaternion>& key, int32_t frame, int32_t seed) {
    for (int16_t j = 0; j < kJoints; ++j) uq_rotatey(&key[j], std::sin(0.01f * (frame + seed * 7 + j)));
}

int32_t dance_make() {
    int32_t document = -1;
    dc_document_create_e(DC_KIND_DANCE, &document);
    dn_dance_number_of_frames_set(document, kFrames);
    return document;
}

void BM_KeyEveryFrame(benchmark::State& state) {
    bench_managers_start();
    bench_figure_build(kJoints, 0.1f, 0.1f);
    dnd_dance_document_initialize();
    std::vector<uq_quaternion> key(kJoints);
    for (auto _ : state) {
        const int32_t document = dance_make();
        DT_DATA_HNDL dancer = dn_dancer_add_f(document, nullptr);
        SJV_VALUES_HNDL pose = ky_key_frame_joints_values_create_f(dancer);
        for (int32_t frame = 0; frame < kFrames; ++frame) {
            pose_fill(key, frame, 0);
            sjv_joints_values_orientation_set(pose, key.data());
            ky_key_frame_angles_assume_e(dancer, frame, frame + 2, pose, nullptr);
        }
        benchmark::DoNotOptimize(dt_data_element_count_get_f(dt_data_field_hndl_get_f(dancer, 11)));
        sjv_joints_values_dispose(pose);
        dc_document_dispose_f(document, false);
    }
    state.counters["keys_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
    bench_figure_dispose();
}

// Keys of one kind on frames 0 .. count - 1, all under one stamp (one edit), on a new dancer
// (whose location key at frame 0 a location key replaces), set forwards, backwards or at random.
enum KeyKind { kBody, kLocation, kHeight, kTurn, kNotes, kData, kChannel, kSnap, kKindCount };
const char* const kKindNames[kKindCount] = {"body", "location", "height", "turn", "notes", "data", "channel", "snap"};

enum KeyOrder { kForwards, kBackwards, kAtRandom, kOrderCount };
const char* const kOrderNames[kOrderCount] = {"forwards", "backwards", "at random"};

// The frames 0 .. count - 1 in the order asked.
std::vector<int32_t> frames_in_order(int order, int32_t count) {
    std::vector<int32_t> frames(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) frames[static_cast<size_t>(i)] = order == kBackwards ? count - 1 - i : i;
    if (order == kAtRandom) std::shuffle(frames.begin(), frames.end(), std::mt19937(17));
    return frames;
}

// This thread's processor seconds: on a shared machine the wall clock adds the waits for a
// processor.
double thread_cpu_now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The processor seconds the keys took (the dance made around them is not counted).
double keys_add(int kind, int order, int32_t count) {
    constexpr dt_stamp_type stamp = 2;
    const int32_t document = dance_make();
    DT_DATA_HNDL dancer = dn_dancer_add_f(document, nullptr);
    SJV_VALUES_HNDL pose = ky_key_frame_joints_values_create_f(dancer);
    std::vector<uq_quaternion> key(kJoints);
    SNP_SNAP_INFO_TYPE snap{};
    snap.joint_id = 1;
    snap.anchor_figure_id = -1;
    if (kind == kChannel) chn_channel_joint_orientation_create_f(dancer, 3);
    const std::vector<int32_t> frames = frames_in_order(order, count);
    const double start = thread_cpu_now();
    for (const int32_t frame : frames) {
        const float v = std::sin(0.01f * static_cast<float>(frame));
        switch (kind) {
        case kBody:
            pose_fill(key, frame, 0);
            sjv_joints_values_orientation_set(pose, key.data());
            ky_key_frame_angles_assume_e(dancer, frame, stamp, pose, nullptr);
            break;
        case kLocation: drf_dancer_frame_location_set(dancer, frame, v, -v, stamp); break;
        case kHeight: drf_dancer_frame_altitude_set(dancer, frame, v, stamp); break;
        case kTurn: drf_dancer_frame_turn_set(dancer, frame, 90 * v, stamp); break;
        case kNotes: drf_dancer_frame_note_set_e(dancer, frame, "a note", frame, stamp); break;
        case kData: kfd_key_frame_float_set_f(dancer, fourcc("bnch"), frame, stamp, v); break;
        case kChannel: {
            quaternion q{std::cos(v), {std::sin(v), 0, 0}};
            chn_channel_joint_orientation_set(dancer, stamp, frame, 3, &q);
            break;
        }
        default: snp_snap_figure_snap_keys_set_f(dancer, frame, frame + 1, &snap, stamp); break;
        }
    }
    const double seconds = thread_cpu_now() - start;
    sjv_joints_values_dispose(pose);
    dc_document_dispose_f(document, false);
    return seconds;
}

// Arguments: the kind of key and the order. Both counts are built in every iteration, in turn;
// `ratio` is the median of the iterations' ratios.
void BM_KeysUnderOneStamp(benchmark::State& state) {
    bench_managers_start();
    bench_figure_build(kJoints, 0.1f, 0.1f);
    dnd_dance_document_initialize();
    const int kind = static_cast<int>(state.range(0)), order = static_cast<int>(state.range(1));
    double small_s = 0, large_s = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        const double small = keys_add(kind, order, 2500), large = keys_add(kind, order, 10000);
        small_s += small;
        large_s += large;
        ratios.push_back(large / small);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ms_2500"] = small_s / n * 1e3;
    state.counters["ms_10000"] = large_s / n * 1e3;
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio"] = ratios[ratios.size() / 2];
    state.counters["load"] = bench_load_average();
    state.SetLabel(std::string(kKindNames[kind]) + ", " + kOrderNames[order]);
    bench_figure_dispose();
}

// The seconds a phase took, added up over its runs: by the wall clock and by this thread's
// processor time.
struct Phase {
    double wall = 0, cpu = 0;
    std::chrono::steady_clock::time_point wall_start;
    double cpu_start = 0;
    void begin() {
        wall_start = std::chrono::steady_clock::now();
        cpu_start = thread_cpu_now();
    }
    void end() {
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
        cpu += thread_cpu_now() - cpu_start;
    }
};

void BM_DanceSaveAndOpen(benchmark::State& state) {
    bench_managers_start();
    bench_figure_build(kJoints, 0.1f, 0.1f);
    dnd_dance_document_initialize();
    const int32_t document = dance_make();
    std::vector<uq_quaternion> key(kJoints);
    std::vector<char> elements;
    for (int32_t d = 0; d < kDancers; ++d) {
        // All of a dancer's keys go in as one insertion, so that building is no part of the measure.
        DT_DATA_HNDL body = dt_data_field_hndl_get_f(dn_dancer_add_f(document, nullptr), DT_DATA_KIND_KEY_BODY_ANGLES);
        const int32_t size = dt_data_element_size_get_f(body);
        elements.assign(static_cast<size_t>(size) * kFrames, 0);
        for (int32_t frame = 0; frame < kFrames; ++frame) {
            pose_fill(key, frame, d);
            char* element = elements.data() + static_cast<size_t>(size) * frame;
            std::memcpy(element, &frame, sizeof frame);
            std::memcpy(element + sizeof(DT_ELEMENT_HEADER_TYPE), key.data(), key.size() * sizeof key[0]);
        }
        DT_SELECTION_TYPE at = {0, 0, 0, 0};
        const DT_SELECTION_TYPE range = {0, kFrames, 0, kFrames};
        dt_data_undoable_insert_e(body, 1, &at, elements.data(), &range, kFrames);
    }
    const std::string folder = bench_folder_make("key-building");
    FM_FILE_IDENTIFIER_TYPE file;
    fmi_file_identifier_null_set(&file);
    int16_t volume = 0;
    int32_t directory = 0;
    hf_path_to_folder(folder, volume, directory);
    file.volume_ref_num = volume;
    file.directory_id = directory;
    fmi_file_identifier_name_set_f(&file, "Big Dance.zva");
    int64_t save_extra_kb = 0, open_extra_kb = 0;
    // The first open of the run is into memory the process never had; later ones may take the
    // blocks the dance opened before gave back.
    double first_open_s = 0, first_copy_s = 0;
    // Wall-clock and processor seconds (this thread, user and system): on a loaded machine the
    // processor time shows the work without the waits for a processor.
    Phase save, open, copy, touch;
    for (auto _ : state) {
        dc_document_changed_set(document);
        int64_t before = bench_resident_kb("VmRSS:");
        bench_peak_reset();
        save.begin();
        if (dc_document_save_to_file_e(document, &file)) state.SkipWithError("the save failed");
        save.end();
        save_extra_kb = std::max<int64_t>(save_extra_kb, bench_resident_kb("VmHWM:") - before);
        before = bench_resident_kb("VmRSS:");
        bench_peak_reset();
        open.begin();
        const int32_t opened = dc_document_read_f(&file, FM_READ_ONLY);
        open.end();
        if (opened < 0) state.SkipWithError("the dance could not be opened");
        open_extra_kb = std::max<int64_t>(open_extra_kb, bench_resident_kb("VmHWM:") - before);
        dc_document_dispose_f(opened, false);
        // The floor: the same file copied the way a save writes it (beside, synced, renamed).
        copy.begin();
        if (hf_file_copy(volume, directory, "Big Dance.zva", volume, directory, "Copied Dance.zva"))
            state.SkipWithError("the file could not be copied");
        copy.end();
        if (first_open_s == 0) {
            first_open_s = open.wall;
            first_copy_s = copy.wall;
        }
        // What merely taking and touching as much new memory as the file's size costs here: an
        // opened dance lives in memory of its own, which a copy never needs.
        touch.begin();
        const size_t file_size = std::filesystem::file_size(folder + "/Big Dance.zva");
        std::vector<char> fresh(file_size, 1);
        benchmark::DoNotOptimize(fresh.data());
        fresh = {};
        touch.end();
    }
    const double n = static_cast<double>(state.iterations());
    const double file_mb = static_cast<double>(std::filesystem::file_size(folder + "/Big Dance.zva")) / 1e6;
    state.counters["save_s"] = save.wall / n;
    state.counters["open_s"] = open.wall / n;
    state.counters["copy_s"] = copy.wall / n;
    state.counters["save_ratio"] = save.wall / copy.wall;
    state.counters["open_ratio"] = open.wall / copy.wall;
    state.counters["first_open_s"] = first_open_s;
    state.counters["first_copy_s"] = first_copy_s;
    state.counters["first_open_ratio"] = first_open_s / first_copy_s;
    state.counters["save_cpu_ratio"] = save.cpu / copy.cpu;
    state.counters["open_cpu_ratio"] = open.cpu / copy.cpu;
    state.counters["touch_s"] = touch.wall / n;
    state.counters["file_MB"] = file_mb;
    state.counters["save_extra_MB"] = static_cast<double>(save_extra_kb) / 1e3;
    state.counters["open_extra_MB"] = static_cast<double>(open_extra_kb) / 1e3;
    state.counters["open_extra_ratio"] = static_cast<double>(open_extra_kb) / 1e3 / file_mb;
    dc_document_dispose_f(document, false);
    std::filesystem::remove_all(folder);
    bench_figure_dispose();
}

} // namespace

BENCHMARK(BM_KeyEveryFrame)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_KeysUnderOneStamp)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kKindCount - 1, 1), {kForwards, kBackwards, kAtRandom}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(7);
BENCHMARK(BM_DanceSaveAndOpen)->Unit(benchmark::kMillisecond)->Iterations(3);
