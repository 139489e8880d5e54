// Writes the seed corpora: into <folder>/records streams of a few trees the program makes, into
// <folder>/documents files the program writes (a dance, the built-in figures), each behind the
// byte that chooses how the document fuzzer opens it. Seeds already there are kept unless they
// went stale: a record stream the writer no longer writes so, a document that no longer opens
// (its format moved on); those are written afresh and named. A saved dance carries its save
// time, so a document that still opens is never rewritten.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dance/animation_file_reader.h"
#include "dance/channels.h"
#include "dance/dance.h"
#include "dance/dancer_frame.h"
#include "document_setup.h"
#include "dt_data/dt_data.h"
#include "dt_data/dt_data_file.h"
#include "platform/graphics_manager.h"
#include "quaternion/quaternion.h"
#include "reader_seeds.h"
#include "skeleton/skeleton.h"
#include "snap/snap.h"

namespace {

void save(const std::string& folder, const char* name, DT_DATA_HNDL root, bool references) {
    if (references) dtr_data_reference_storage_setup_f(root);
    const std::vector<uint8_t> bytes = corpus_record_bytes(root);
    if (references) dtr_data_reference_restore_from_storage_f(root, false);
    fuzz_file_write(folder + "/" + name, bytes.data(), bytes.size());
    dt_data_dispose(root);
}

std::vector<char> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file behind each of the ways that opens it.
void seed(const std::string& folder, const std::string& name, const std::vector<char>& bytes,
          std::initializer_list<unsigned char> ways) {
    for (unsigned char way : ways) {
        if (FILE* f = std::fopen((folder + "/" + name + "-" + std::to_string(way)).c_str(), "wb")) {
            std::fputc(way, f);
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
}

// A dance of two dancers, one on the human figure with its rotations in a body record, one on
// the second built-in figure with its rotations in channels, keyed in every kind the timeline
// writes: rotations, locations, altitudes, turns, notes and a snap.
void dance_write(const FM_FILE_IDENTIFIER_TYPE& file) {
    int32_t document = DC_NO_DOCUMENT;
    corpus_need(!dc_document_create_e(DC_KIND_DANCE, &document), "making a dance");
    FM_FILE_IDENTIFIER_TYPE female;
    corpus_need(hms_human_skeleton_file_identifier_get_given_name_f(&female, "Female.zvs"),
                "finding a built-in figure");
    DT_DATA_HNDL dancers[2] = {dn_dancer_add_f(document, nullptr),
                               dn_dancer_add_from_skeleton_file_f(document, &female)};
    dt_stamp_type stamp = 1;
    for (int d = 0; d < 2; ++d) {
        DT_DATA_HNDL dancer = dancers[d];
        corpus_need(dancer != nullptr, "adding a dancer");
        for (int32_t frame : {0, 10, 25}) {
            quaternion q = {0.9f, {0.1f * (d + 1), 0.3f, 0.0f}};
            qt_normalize(&q);
            corpus_need(!drf_dancer_frame_joint_orientation_set_e(dancer, static_cast<float>(frame),
                                                                  static_cast<int16_t>(1 + d), &q, stamp++),
                        "a body key");
            corpus_need(drf_dancer_frame_location_set(dancer, frame, 0.5f * frame, -0.25f * d, stamp++),
                        "a location key");
            corpus_need(drf_dancer_frame_altitude_set(dancer, frame, 0.01f * frame, stamp++), "an altitude key");
            corpus_need(drf_dancer_frame_turn_set(dancer, frame, 15.0f * frame, stamp++), "a turn key");
        }
        corpus_need(!drf_dancer_frame_note_set_e(dancer, 10, "a step", 7, stamp++), "a note");
        SNP_SNAP_INFO_TYPE snap;
        snp_snap_info_initialize(&snap);
        snap.joint_id = 0;
        corpus_need(snp_snap_info_set_f(dancer, 25, &snap, stamp++), "a snap");
    }
    corpus_need(!chn_channels_orientation_separate_e(dancers[1], dancers[1]), "separating channels");
    dn_dance_number_of_frames_update_f(document);
    corpus_need(!dc_document_save_as_file_e(document, &file), "saving the dance");
    dc_document_dispose_f(document, false);
}

// A small dance: one dancer on a figure of its own with three joints, a few keys of each kind.
void small_dance_write(const FM_FILE_IDENTIFIER_TYPE& file) {
    int32_t document = DC_NO_DOCUMENT;
    corpus_need(!dc_document_create_e(DC_KIND_DANCE, &document), "making a dance");
    SK_SKELETON_HNDL figure = sk_skeleton_unlinked_create_f(3);
    corpus_need(figure != nullptr, "making a figure");
    DT_DATA_HNDL dancer = dn_dancer_add_f(document, figure);
    corpus_need(dancer != nullptr, "adding a dancer");
    dt_stamp_type stamp = 1;
    for (int32_t frame : {0, 4}) {
        quaternion q = {0.8f, {0.0f, 0.6f, 0.0f}};
        corpus_need(!drf_dancer_frame_joint_orientation_set_e(dancer, static_cast<float>(frame), 1, &q, stamp++),
                    "a body key");
        corpus_need(drf_dancer_frame_location_set(dancer, frame, 0.25f * frame, 1.0f, stamp++), "a location key");
        corpus_need(drf_dancer_frame_altitude_set(dancer, frame, 0.5f, stamp++), "an altitude key");
        corpus_need(drf_dancer_frame_turn_set(dancer, frame, 90.0f, stamp++), "a turn key");
    }
    corpus_need(!drf_dancer_frame_note_set_e(dancer, 4, "turn", 1, stamp++), "a note");
    dn_dance_number_of_frames_set(document, 8);
    corpus_need(!dc_document_save_as_file_e(document, &file), "saving the dance");
    dc_document_dispose_f(document, false);
}

// Whether the seed file opens the way its first byte chooses, as the document fuzzer opens it:
// a document through the document manager or the animation file reader, or a figure file.
bool seed_opens(const std::string& work, const std::string& path) {
    const std::vector<char> bytes = file_bytes(path);
    if (bytes.empty()) return false;
    const int way = static_cast<unsigned char>(bytes[0]) % 3;
    static const char* const names[] = {"Check.yqa", "Check Animation.yqa", "Check.zvs"};
    if (FILE* f = std::fopen((work + "/" + names[way]).c_str(), "wb")) {
        std::fwrite(bytes.data() + 1, 1, bytes.size() - 1, f);
        std::fclose(f);
    }
    em_error_reset();
    FM_FILE_IDENTIFIER_TYPE file = fuzz_file_identifier(work, names[way]);
    bool opens = false;
    if (way == 2) {
        opens = sdc_skeleton_get_by_file_identifier_f(&file) && !em_error_occurred_f();
    } else {
        const int32_t document =
            way == 0 ? dc_document_read_f(&file, FM_READ_ONLY) : amf_animation_file_read_f(&file, 0, 0);
        opens = document != DC_NO_DOCUMENT && !em_error_occurred_f();
        if (document != DC_NO_DOCUMENT) dc_document_dispose_f(document, false);
    }
    const int32_t figure = dc_document_find_by_file_idenitier_f(&file);
    if (figure != DC_NO_DOCUMENT) dc_document_dispose_f(figure, false);
    sdc_skeleton_documents_unused_purge();
    em_error_reset();
    std::filesystem::remove(work + "/" + names[way]);
    return opens;
}

// Puts each fresh seed in place of a missing or stale one of the corpus folder.
void stale_replace(const std::string& work, const std::string& fresh, const std::string& corpus, bool documents) {
    std::filesystem::create_directories(corpus);
    for (const auto& entry : std::filesystem::directory_iterator(fresh)) {
        const std::string kept = corpus + "/" + entry.path().filename().string();
        const bool stale =
            !std::filesystem::exists(kept) ||
            (documents ? !seed_opens(work, kept) : file_bytes(kept) != file_bytes(entry.path().string()));
        if (!stale) continue;
        std::filesystem::copy_file(entry.path(), kept, std::filesystem::copy_options::overwrite_existing);
        std::printf("make_corpus: wrote %s\n", kept.c_str());
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 1;
    const std::string work = fuzz_documents_start();
    // The program's colour map, as start-up installs it: a new dance takes its floor's and its
    // dancers' colours from it, and without it saves them all black, a stage that opens black.
    gm_skeleton_services_install();
    std::string folder = work + "/fresh/records";
    const std::string documents = work + "/fresh/documents";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(documents);

    save(folder, "empty_directory", dt_data_directory_create_f(DT_DATA_KIND_NULL), false);
    save(folder, "dance", dt_data_create_f(DT_DATA_KIND_DANCE, 1, 0), false);
    save(folder, "skeleton", dt_data_create_f(DT_DATA_KIND_SKELETON, 7, 0), false);

    DT_DATA_HNDL angles = dt_data_create_f(DT_DATA_KIND_KEY_BODY_ANGLES, 0, 3);
    save(folder, "key_body_angles", angles, false);

    DT_DATA_HNDL active = dt_data_create_f(DT_DATA_KIND_DATA_ACTIVE, 0, 2);
    save(folder, "active_array", active, false);

    DT_DATA_HNDL root = dt_data_directory_create_f(DT_DATA_KIND_NULL);
    DT_DATA_HNDL shared = dt_data_create_f(DT_DATA_KIND_SKELETON, 3, 0);
    for (int i = 0; i < 2; ++i) {
        DT_DATA_HNDL dancer = dt_data_directory_create_f(DT_DATA_KIND_DANCER);
        dt_data_element_hndl_insert_e(root, dancer, -1);
        if (i == 0)
            dt_data_element_hndl_insert_e(dancer, shared, -1);
        else
            dt_data_element_reference_insert_f(dancer, shared, -1, DT_REF_KIND_STORE_REFERENCES_ON_DISK);
    }
    save(folder, "shared_by_reference", root, true);

    const std::string figures = std::string(ZV_RESOURCE_DIR) + "/Built-in Figures/";
    for (const char* name : {"Human.zvs", "Female.zvs"}) {
        const std::vector<char> bytes = file_bytes(figures + name);
        seed(documents, name, bytes, {0, 2});
    }
    const FM_FILE_IDENTIFIER_TYPE dance = fuzz_file_identifier(work, "Dance.yqa");
    dance_write(dance);
    // The animation file reader takes native dances; there is no writer of other formats.
    seed(documents, "Dance.yqa", file_bytes(work + "/Dance.yqa"), {0, 1, 0x21, 0x22});
    const FM_FILE_IDENTIFIER_TYPE small = fuzz_file_identifier(work, "Small.yqa");
    small_dance_write(small);
    seed(documents, "Small.yqa", file_bytes(work + "/Small.yqa"), {0, 1, 0x21});
    // A small figure as this program writes it, and marked as the two older versions opening upgrades.
    for (int16_t version : {0, 1, 2}) {
        SK_SKELETON_HNDL figure = sk_skeleton_unlinked_create_f(3);
        corpus_need(figure != nullptr, "making a figure");
        if (version) sk_skeleton_version_set(figure, version);
        const std::string name = version ? "Small-v" + std::to_string(version) + ".zvs" : std::string("Small.zvs");
        const FM_FILE_IDENTIFIER_TYPE figure_file = fuzz_file_identifier(work, name.c_str());
        corpus_need(!sdc_skeleton_file_save_e(figure, &figure_file), "saving a figure");
        sk_skeleton_hndl_dispose(figure);
        if (version)
            seed(documents, name, file_bytes(work + "/" + name), {2});
        else
            seed(documents, name, file_bytes(work + "/" + name), {0, 2});
    }
    stale_replace(work, folder, std::string(argv[1]) + "/record_reader_fuzz", false);
    stale_replace(work, documents, std::string(argv[1]) + "/document_open_fuzz", true);
    reader_seeds_write(work, argv[1], work + "/Dance.yqa");
    std::filesystem::remove_all(work);
    return 0;
}
