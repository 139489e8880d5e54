#include "reader_seeds.h"

#include <climits>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "dance/dance.h"
#include "dance/dancer_frame.h"
#include "dance/export_options.h"
#include "dance/key_frame.h"
#include "dance/stance_palette.h"
#include "document_setup.h"
#include "documents/preferences.h"
#include "dt_data/dt_data_file.h"
#include "dt_data/dt_ordered_array.h"
#include "external_code_interface/job_document.h"
#include "host/movie/movie.h"
#include "script/script_writer.h"
#include "sound/soundtrack_choice.h"
#include "support/apple_double.h"
#include "timers/timer_quicktime_movie.h"

namespace {

using bytes_type = std::vector<uint8_t>;

bytes_type bytes_read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bytes_type text(const char* lines) { return bytes_type(lines, lines + std::strlen(lines)); }

bytes_type prefixed(uint8_t first, bytes_type bytes) {
    bytes.insert(bytes.begin(), first);
    return bytes;
}

// The seed, unless the corpus holds one of that name.
void seed_put(const std::string& corpus, const char* fuzzer, const std::string& name, const bytes_type& bytes) {
    const std::string folder = corpus + "/" + fuzzer;
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + name;
    if (std::filesystem::exists(path)) return;
    fuzz_file_write(path, bytes.data(), bytes.size());
    std::printf("make_corpus: wrote %s\n", path.c_str());
}

// ---- scripts ----

// A script the script writer makes of a dance of two dancers keyed in every kind it writes.
bytes_type script_written(const std::string& work) {
    int32_t dance = DC_NO_DOCUMENT;
    corpus_need(!dc_document_create_e(DC_KIND_DANCE, &dance), "making a dance");
    corpus_need(dn_dancer_add_f(dance, nullptr) && dn_dancer_add_by_name_f(dance, "Female"), "adding dancers");
    DT_DATA_HNDL a = dn_dancer_hndl_indexed_get_f(dance, 0), b = dn_dancer_hndl_indexed_get_f(dance, 1);
    for (int32_t frame : {0, 3, 7}) {
        drf_dancer_frame_location_set(b, frame, 0.5f * float(frame), -2.5f, 1);
        drf_dancer_frame_altitude_set(a, frame, 0.125f * float(frame), 1);
        drf_dancer_frame_turn_set(a, frame, 30.0f * float(frame), 1);
        const quaternion q{std::cos(0.1f * float(frame + 1)), {std::sin(0.1f * float(frame + 1)), 0, 0}};
        drf_dancer_frame_joint_orientation_set_e(b, float(frame), 2, &q, 1);
    }
    DT_DATA_HNDL options = ef_export_file_options_directory_get_f(dance);
    (*efo_export_file_options_hndl_get_f(options))->start_frame = 0;
    (*efo_export_file_options_hndl_get_f(options))->end_frame = 7;
    const FM_FILE_IDENTIFIER_TYPE file = fuzz_input_write(work, "written.scp", nullptr, 0);
    corpus_need(sco_script_output_do_f(options, dance, &file) == 0, "writing a script");
    dc_document_dispose_f(dance, false);
    return bytes_read(work + "/written.scp");
}

void scripts(const std::string& work, const std::string& corpus) {
    seed_put(corpus, "script_fuzz", "written.scp", script_written(work));
    seed_put(corpus, "script_fuzz", "keywords.scp",
             text("# Every keyword of a script\r"
                  "Frame Rate, 24\rDancer\rFigure, Female\r"
                  "Select, 0, None\rSelect, 0, Head\rSelect, 0, Descendants\rSelect, 0, Mirrors\rSelect, 0, All\r"
                  "Location, 0, 1, 0.5, -1\rLocation, 1, 12, 1.5, 2\rAltitude, 0, 6, 0.25\rFacing, 1, 6, 90\r"
                  "Orientation, 0, 6, head, 0.1, 0.2, 0, 0.97\rAngles, 1, 12, right elbow, XYZ, 10, 20, 30\r"
                  "Rotate, 45\rShape, 0, 8, Palette, Stance\rOpen, Missing.scp\rNew\r"));
    // Menu commands by their English names, in Mac Roman as script files hold them (0xC9 "…").
    seed_put(corpus, "script_fuzz", "commands.scp",
             text("New Dancer\rSelect All\rKey Frame\rMirror\xC9\rUndo\rRedo\rInsert Frames\rDelete Dancer\r"
                  "Number of Frames\xC9, 40\rRetrograde\rThin Key Frames\xC9\r"));
    // A key at the last frame a 32-bit frame number holds (it once overflowed the dance's length).
    seed_put(corpus, "script_fuzz", "frame_past_a_dance.scp",
             text("Dancer\rLocation, 0, 2147483647, 0, 0\rAltitude, 0, 1073741825, 1\rFacing, 0, 2, 10\r"));
}

// ---- model files, the model importer and resource forks ----

// One object record of a model file's resources: the fields the importer reads, identity
// rotations, a polygon list when given.
bytes_type swivel_object(int16_t id, int16_t parent, const char* name, const bytes_type& polygons) {
    bytes_type r(1008, 0);
    zv_test_put16(r, 4, 132);
    std::memcpy(r.data() + 10, name, std::strlen(name));
    for (size_t k = 0; k < 4; ++k) zv_test_put16(r, 36 + 2 * k, uint16_t(1000 * (k + 1)));
    zv_test_put32(r, 708, uint32_t(73728 * (id % 3)));
    for (size_t angle : {828u, 836u, 844u}) zv_test_put32(r, angle, 65536);
    zv_test_put32(r, 894, 65536);
    zv_test_put16(r, 898, uint16_t(parent));
    if (!polygons.empty()) zv_test_put16(r, 1006, 127);
    r.insert(r.end(), polygons.begin(), polygons.end());
    return r;
}

// A model of a body with a triangle and a head above it, in its resource fork.
bytes_type swivel_fork() {
    bytes_type triangle;
    zv_test_put16(triangle, 0, 3);
    const int32_t corners[3][3] = {{0, 0, 0}, {73728, 0, 0}, {0, 73728, 0}};
    for (const auto& corner : corners)
        for (int32_t v : corner) zv_test_put32(triangle, triangle.size(), uint32_t(v));
    zv_test_put16(triangle, triangle.size(), 0);
    return zv_test_resource_fork({{fourcc("TEXT"), 128, {1, 2}},
                                  {SW_RESOURCE_TYPE, 11, swivel_object(11, 2, "Body", triangle)},
                                  {SW_RESOURCE_TYPE, 12, swivel_object(12, 11, "Head", {})}});
}

// A damaged fork whose map names one 256 KiB resource 16,384 times: 4 GiB to copy (a reader
// bounded by nothing once asked for it all).
bytes_type fork_asking_4_gib() {
    constexpr size_t kReferences = 16384, kLength = 256 * 1024;
    std::vector<ZV_TEST_RESOURCE> resources(kReferences, {SW_RESOURCE_TYPE, 0, {}});
    resources[0].data.assign(kLength, 0x11);
    bytes_type fork = zv_test_resource_fork(resources);
    const size_t map = fork.size() - (30 + 8 + 12 * kReferences);
    for (size_t r = 0; r < kReferences; ++r) {
        zv_test_put16(fork, map + 38 + 12 * r, uint16_t(r));
        zv_test_put32(fork, map + 38 + 12 * r + 4, 0); // every reference at the first resource's data
    }
    return fork;
}

// The companion "._name" that carries a fork (or only the Finder information).
bytes_type companion(const std::string& work, const bytes_type* fork) {
    const std::string path = work + "/model";
    fuzz_file_write(path, nullptr, 0);
    zv_test_companion_write(path, SW_FILE_TYPE, SW_RESOURCE_TYPE, fork);
    return bytes_read(work + "/._model");
}

void models(const std::string& work, const std::string& corpus, const std::string& dance) {
    const std::string figures = std::string(ZV_RESOURCE_DIR) + "/Built-in Figures/";
    const bytes_type human = bytes_read(figures + "Human.zvs"), dance_bytes = bytes_read(dance);
    // The first byte: the file's name (0 a dance, 1 a figure, 2 skeleton information, 3 an
    // animation), geometry (8), animations (16), a dance made of it (32).
    seed_put(corpus, "model_file_fuzz", "Human.zvs-1", prefixed(0x01, human));
    seed_put(corpus, "model_file_fuzz", "Human.zvs-9", prefixed(0x09, human));
    seed_put(corpus, "model_file_fuzz", "Human.zvs-33", prefixed(0x21, human));
    seed_put(corpus, "model_file_fuzz", "Dance.yqa-0", prefixed(0x00, dance_bytes));
    seed_put(corpus, "model_file_fuzz", "Dance.yqa-19", prefixed(0x13, dance_bytes));
    seed_put(corpus, "model_file_fuzz", "Joint Maps.zvi-2", prefixed(0x02, bytes_read(figures + "Joint Maps.zvi")));

    const bytes_type fork = swivel_fork(), damaged = fork_asking_4_gib();
    seed_put(corpus, "model_import_fuzz", "body_and_head-0", prefixed(0, fork));
    seed_put(corpus, "model_import_fuzz", "body_and_head-1", prefixed(1, fork));
    seed_put(corpus, "model_import_fuzz", "map_asking_4_gib", prefixed(1, damaged));
    seed_put(corpus, "resource_fork_fuzz", "body_and_head", companion(work, &fork));
    seed_put(corpus, "resource_fork_fuzz", "finder_information_only", companion(work, nullptr));
    seed_put(corpus, "resource_fork_fuzz", "map_asking_4_gib", companion(work, &damaged));
}

// ---- sound, movies and CD labels ----

void sounds(const std::string& work, const std::string& corpus) {
    // A format-0 file at 480 ticks a quarter: a tempo, a note a second long, another tempo.
    const bytes_type track = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0x90, 60,   100,  0x87, 0x40, 0x80,
                              60,   0,    0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x83, 0x60, 0xFF, 0x2F, 0x00};
    bytes_type midi = {'M', 'T',  'h',  'd', 0,   0,   0,   6, 0, 0, 0,
                       1,   0x01, 0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, uint8_t(track.size())};
    midi.insert(midi.end(), track.begin(), track.end());
    const std::string data = std::string(ZV_RESOURCE_DIR) + "/../tests/data/";
    // The first byte's low bit: the synthesiser made.
    for (uint8_t audible : {0, 1}) {
        const std::string way = "-" + std::to_string(audible);
        seed_put(corpus, "midi_fuzz", "tempo_and_note" + way, prefixed(audible, midi));
        for (const char* name : {"ends_in_status.mid", "slowest_longest_note.mid"})
            seed_put(corpus, "midi_fuzz", name + way, prefixed(audible, bytes_read(data + "midi/" + name)));
    }
    for (const char* name : {"damaged_picture.avi", "damaged_sound.mp3"})
        seed_put(corpus, "movie_open_fuzz", name, bytes_read(data + "movie/" + name));
    // A small movie of three pictures with a sound, as the movie writer writes it.
    HMV_MOVIE_SETTINGS settings;
    settings.codec_type = fourcc("png ");
    settings.width = 16;
    settings.height = 12;
    settings.rate_numerator = 10;
    HMV_MOVIE* movie = nullptr;
    corpus_need(hmv_movie_create(work + "/written.mov", settings, &movie) == 0 && hmv_movie_live_sound_add(movie) == 0,
                "starting a movie");
    std::vector<uint32_t> pixels(16 * 12);
    std::vector<int16_t> sound(HMV_SOUND_RATE / 10 * 2, 1000);
    for (uint32_t frame = 0; frame < 3; ++frame) {
        std::fill(pixels.begin(), pixels.end(), 0xFF000000u | (frame * 0x402010u));
        corpus_need(hmv_movie_sound_samples_add(movie, sound.data(), HMV_SOUND_RATE / 10) == 0 &&
                        hmv_movie_frame_add(movie, pixels.data(), 16 * 4, false) == 0,
                    "writing a movie");
    }
    corpus_need(hmv_movie_close(movie, true) == 0, "finishing a movie");
    seed_put(corpus, "movie_open_fuzz", "written.mov", bytes_read(work + "/written.mov"));

    // A soundtrack record of an audio CD track, its labels in either record version, and one
    // without labels.
    for (int version : {0, 1, 2}) {
        DT_DATA_HNDL record = tqm_timer_quicktime_movie_param_hndl_create_f();
        const FM_FILE_IDENTIFIER_TYPE track = fuzz_input_write(work, "track1.cdda", nullptr, 0);
        corpus_need(tqm_timer_quicktime_movie_file_path_set_f(record, &track), "a soundtrack");
        if (version > 0) {
            const int32_t size = version == 2 ? int32_t(sizeof(MDC_CD_LABEL_TYPE)) : MDC_LABEL_OLD_SIZE;
            dt_data_element_add_without_template_f(record, -1, MDC_LABEL_KIND, size, 0, DT_ELEMENT_KIND_NULL);
            DT_DATA_HNDL label = dt_data_field_hndl_get_f(record, MDC_LABEL_KIND);
            char* at = reinterpret_cast<char*>(*label);
            if (version == 2) {
                (*label)->version = MDC_LABEL_VERSION;
                std::strcpy(at + offsetof(MDC_CD_LABEL_TYPE, label_1), "Bolero");
                std::strcpy(at + offsetof(MDC_CD_LABEL_TYPE, label_2), "Ravel");
            } else {
                std::strcpy(at + MDC_LABEL_OLD_FIRST, "Old Title");
                std::strcpy(at + MDC_LABEL_OLD_SECOND, "Old Artist");
            }
        }
        static const char* const names[] = {"unlabelled", "old_labels", "labels"};
        seed_put(corpus, "cd_label_fuzz", names[version], corpus_record_bytes(record));
        dt_data_dispose(record);
    }
}

// ---- documents the program keeps: jobs, palettes, preferences, joint maps ----

void jobs(const std::string& work, const std::string& corpus) {
    job_document_initialize();
    for (const bool failed : {false, true}) {
        const int32_t job = job_job_create_f();
        corpus_need(job >= 0, "making a job");
        const FM_FILE_IDENTIFIER_TYPE source = fuzz_input_write(work, "source.zva", nullptr, 0),
                                      destination = fuzz_input_write(work, "destination.mov", nullptr, 0),
                                      log = fuzz_input_write(work, "job.log", nullptr, 0);
        job_job_source_file_add_f(job, &source, 0);
        job_job_destination_file_add_f(job, &destination, 0);
        job_job_file_add_f(job, &log, JOB_FILE_LOG, -1);
        job_job_format_set_f(job, fourcc("MooV"));
        job_job_property_long_set_f(job, JOB_PROPERTY_STATUS, 0, failed ? JOB_ERROR : JOB_STARTED);
        job_job_property_long_set_f(job, JOB_PROPERTY_RANGE_START, 0, 0);
        job_job_property_long_set_f(job, JOB_PROPERTY_RANGE_END, 0, 120);
        job_job_property_long_set_f(job, JOB_PROPERTY_PROGRESS, 0, 45);
        if (failed) job_job_property_string_set_f(job, JOB_PROPERTY_ERROR_TEXT, 0, "The disk is full.");
        const char* name = failed ? "failed.zvjob" : "started.zvjob";
        const FM_FILE_IDENTIFIER_TYPE file = fuzz_input_write(work, name, nullptr, 0);
        corpus_need(job_job_save_as_f(job, &file), "saving a job");
        job_job_dispose(job);
        seed_put(corpus, "job_fuzz", name, bytes_read(work + "/" + name));
    }
}

// A palette of three named stances on the human figure, saved; with `frame` the first stance's
// key moved to that frame (a damaged file's).
bytes_type palette(const std::string& work, const int32_t* frame) {
    const int32_t document = sn_stance_create_from_skeleton_f(hms_human_skeleton_get_f());
    corpus_need(document >= 0, "making a palette");
    DT_DATA_HNDL pseudo = sn_stance_key_frames_hndl_get_f(document);
    for (int32_t stance = 0; stance < 3; ++stance) {
        const quaternion q{std::cos(0.2f * float(stance + 1)), {0, std::sin(0.2f * float(stance + 1)), 0}};
        corpus_need(!drf_dancer_frame_joint_orientation_set_e(pseudo, float(stance), 3, &q, 1), "a stance");
        const char* names[] = {"Reach", "Bow", "Turn"};
        corpus_need(!sn_stance_name_set_e(dc_document_data_hndl_get_f(document), stance, names[stance], 1), "a name");
    }
    if (frame) {
        DT_DATA_HNDL keys = dt_data_field_hndl_get_f(pseudo, DT_DATA_KIND_KEY_BODY_ANGLES);
        corpus_need(keys && dt_data_element_count_get_f(keys) == 3, "the stances' keys");
        reinterpret_cast<DT_ELEMENT_HEADER_TYPE*>(dt_data_element_index_ptr_get_f(keys, 0))->id = *frame;
    }
    const FM_FILE_IDENTIFIER_TYPE file = fuzz_input_write(work, "Palette.zvp", nullptr, 0);
    corpus_need(!dc_document_save_as_file_e(document, &file), "saving a palette");
    dc_document_dispose_f(document, false);
    return bytes_read(work + "/Palette.zvp");
}

// The preferences as a session leaves them: a stored record and three recent places.
bytes_type preferences(const std::string& work) {
    const std::string folder = fuzz_preferences_start();
    corpus_need(!pf_preferences_initialize_e(), "opening the preferences");
    pf_preferences_data_set_f(fourcc("WPLC"), "placement", 9);
    for (const char* place : {"One", "Two", "Three"}) {
        const FM_FILE_IDENTIFIER_TYPE file = fuzz_input_write(work, place, nullptr, 0);
        corpus_need(pf_preferences_recent_place_add_f(&file) != nullptr, "a recent place");
    }
    dc_document_dispose_f(dc_document_find_f(DC_FIND_FROM_START, DC_KIND_PREFERENCES), true);
    char name[256];
    st_string_get_f(name, PF_STRING_FILE_NAME);
    return bytes_read(folder + "/" + name);
}

// The same bytes with the element kind of the record whose kind is `kind` (the first on-disk
// header holding it) made -1, as one damaged byte pair does.
bytes_type element_kind_damaged(bytes_type bytes, int32_t kind) {
    for (size_t at = 12; at + 4 <= bytes.size(); ++at)
        if (int32_t(uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
                    bytes[at + 3]) == kind) {
            bytes[at - 2] = bytes[at - 1] = 0xFF; // the element kind, just before the kind
            return bytes;
        }
    corpus_need(false, "finding a record by its kind");
    return bytes;
}

// A dance of one dancer on the human figure whose body keys are laid out for `joints` joints, as
// a damaged file's may be: no figure fits them, and a stand-in figure of as many is made. Of 800,
// finishing it once took minutes. Wider stand-ins are the model's tests: a seed runs in well
// under a second, and one of thousands of joints takes many at -O0.
bytes_type keys_for_joints(const std::string& work, int32_t joints) {
    int32_t document = DC_NO_DOCUMENT;
    corpus_need(!dc_document_create_e(DC_KIND_DANCE, &document), "making a dance");
    DT_DATA_HNDL dancer = dn_dancer_add_f(document, nullptr);
    corpus_need(dancer != nullptr, "adding a dancer");
    DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    corpus_need(body && !dt_data_element_count_set_e(body, 0), "emptying the body keys");
    dt_data_element_size_set(body, KY_ELEMENT_HEADER_SIZE + 8 * joints);
    const std::vector<uq_quaternion> key(size_t(joints), uq_quaternion{16384, {0, 0, 0}});
    corpus_need(!dt_data_undoable_element_replace_data_e(body, 1, key.data(), 0), "a body key");
    const FM_FILE_IDENTIFIER_TYPE file = fuzz_input_write(work, "Wide Keys.yqa", nullptr, 0);
    corpus_need(!dc_document_save_as_file_e(document, &file), "saving the dance");
    dc_document_dispose_f(document, false);
    return bytes_read(work + "/Wide Keys.yqa");
}

void documents(const std::string& work, const std::string& corpus, const std::string& dance) {
    jobs(work, corpus);
    seed_put(corpus, "document_open_fuzz", "keys_for_800_joints.yqa-0", prefixed(0x00, keys_for_joints(work, 800)));
    seed_put(corpus, "palette_fuzz", "three_stances.zvp", palette(work, nullptr));
    // A stance at the first frame a 32-bit frame number holds (it once overflowed interpolation).
    const int32_t first = INT32_MIN;
    seed_put(corpus, "palette_fuzz", "stance_at_frame_-2^31.zvp", palette(work, &first));
    const bytes_type kept = preferences(work);
    seed_put(corpus, "preferences_fuzz", "places", kept);
    // Damaged: the recent places list no directory (it once leaked two records a place added).
    seed_put(corpus, "preferences_fuzz", "places_kind_damaged", element_kind_damaged(kept, PF_DATA_KIND_RECENT_PLACES));
    const std::string figures = std::string(ZV_RESOURCE_DIR) + "/Built-in Figures/";
    seed_put(corpus, "joint_map_fuzz", "Joint Maps.zvi", bytes_read(figures + "Joint Maps.zvi"));
    // The first half of a dance file in the joint-map file's place (it once closed the human figure).
    bytes_type half = bytes_read(dance);
    half.resize(half.size() / 2);
    seed_put(corpus, "joint_map_fuzz", "dance_cut_short.zvi", half);
}

} // namespace

void corpus_need(bool ok, const char* step) {
    if (ok && !em_error_occurred_f()) return;
    char message[512] = {};
    em_error_message_get(message, sizeof message);
    std::fprintf(stderr, "make_corpus: %s failed: %s\n", step, message);
    std::exit(1);
}

std::vector<uint8_t> corpus_record_bytes(DT_DATA_HNDL root) {
    Handle h = mm_handle_create_f(0);
    dt_data_handle_write_e(root, h);
    const uint8_t* at = reinterpret_cast<const uint8_t*>(*h);
    std::vector<uint8_t> bytes(at, at + mm_handle_size_get_f(h));
    mm_handle_dispose(h);
    return bytes;
}

void reader_seeds_write(const std::string& work, const std::string& corpus, const std::string& dance) {
    scripts(work, corpus);
    models(work, corpus, dance);
    sounds(work, corpus);
    documents(work, corpus, dance);
}
