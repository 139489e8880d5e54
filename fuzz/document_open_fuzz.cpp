// Opens arbitrary bytes as a file: the first byte chooses the way (modulo 3: 0 the document
// manager, which takes the kind from the file's header; 1 the animation file reader; 2 a skeleton
// by its file) and whether an opened dance is edited too (its third bit from the top: a snap pass
// and a paste of the first dancer's keys over every dancer); the rest is the file. What opens is
// used a little (every dancer posed at a few frames, the dance's length and last key, every
// joint of a skeleton placed) and closed; refused input must
// leave an error on the stack (a document of another kind asked for as a skeleton file is just
// not one), and nothing may stay allocated between inputs.
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "dance/animation_file_reader.h"
#include "dance/dance.h"
#include "dance/dancer_frame.h"
#include "document_setup.h"
#include "edit_motion/range_edits.h"
#include "snap/snap.h"
#include "skeleton/joint.h"
#include "skeleton/joint_values.h"
#include "skeleton/skeleton.h"

namespace {

std::string folder;

// Closes every skeleton document nobody holds and forgets errors, as between two commands.
void settle() {
    sdc_skeleton_documents_unused_purge();
    em_error_reset();
}


// A snap pass over each dancer's keys, then the first dancer's keys pasted over every dancer.
// Edits may refuse what they cannot do; only their errors are dropped.
void dance_edit(int32_t document) {
    const int32_t last_key = std::min(dn_dance_last_key_frame_get_f(document), 400);
    const int32_t dancers = std::min(dn_dancer_count_get_f(document), 16);
    DT_DATA_HNDL first = dn_dancer_hndl_indexed_get_f(document, 0);
    for (int32_t i = 0; i < dancers; ++i) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, i);
        if (!dancer) continue;
        snp_snap_figure_snap_e(document, dancer, 0, last_key, dc_document_command_stamp_next_get_f(document));
        em_error_reset();
        DT_SELECTION_TYPE target{1, last_key + 1, 1, last_key + 1};
        const DT_SELECTION_TYPE source{0, last_key, 0, last_key};
        if (first)
            ky_key_frame_selection_paste_e(dancer, dc_document_command_stamp_next_get_f(document), &target, first,
                                           &source, nullptr, nullptr);
        em_error_reset();
    }
}

void dance_use(int32_t document) {
    const int32_t frames = dn_dance_number_of_frames_get_f(document);
    const int32_t last_key = dn_dance_last_key_frame_get_f(document);
    dn_dance_last_frame_get_f(document);
    const double times[] = {-1.0,
                            0.0,
                            0.5,
                            1.0,
                            static_cast<double>(last_key),
                            static_cast<double>(last_key) + 0.25,
                            static_cast<double>(frames)};
    const int32_t dancers = dn_dancer_count_get_f(document);
    for (int32_t i = 0; i < dancers && i < 16; ++i) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, i);
        if (!dancer) continue;
        for (double t : times) {
            if (SJV_VALUES_HNDL pose = drf_dance_frame_joints_values_get_include_facing_f(dancer, t))
                sjv_joints_values_dispose(pose);
            float x = 0, z = 0, altitude = 0, turn = 0;
            drf_dancer_frame_location_get(dancer, static_cast<float>(t), &x, &z);
            drf_dancer_frame_altitude_get(dancer, static_cast<float>(t), &altitude);
            drf_dancer_frame_turn_get(dancer, static_cast<float>(t), &turn);
        }
        drf_dancer_frame_next_key_get_f(dancer, 0, DT_DATA_KIND_KEY_BODY_ANGLES);
        char note[DRF_NOTE_SIZE];
        drf_dancer_frame_note_get_f(dancer, 0, note, nullptr);
    }
}

void document_use(int32_t document, bool edit) {
    const int16_t kind = dc_document_kind_get_f(document);
    if (kind == DC_KIND_DANCE || kind == DC_KIND_STANCE_PALETTE) {
        dance_use(document);
        if (edit) {
            dance_edit(document);
            dance_use(document);
        }
    }
    if (kind == DC_KIND_SKELETON) fuzz_skeleton_use(sdc_skeleton_document_skeleton_get_f(document));
}

} // namespace

// Start-up runs here, after every static table of the program is initialised.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folder = fuzz_documents_start();
    // The human skeleton is loaded once, as the program does at start.
    hms_human_skeleton_get_f();
    settle();
    fuzz_live_baseline = hm_live_handle_count();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const int way = data[0] % 3;
    const bool edit = (data[0] & 0x20) != 0;
    static const char* const names[] = {"Input.yqa", "Input Animation.yqa", "Input.zvs"};
    const std::string path = folder + "/" + names[way];
    fuzz_file_write(path, data + 1, size - 1);
    em_error_reset();
    FM_FILE_IDENTIFIER_TYPE file = fuzz_file_identifier(folder, names[way]);

    if (way == 2) {
        SK_SKELETON_HNDL skeleton = sdc_skeleton_get_by_file_identifier_f(&file);
        // A document of another kind is no skeleton file and is put back without an error.
        const bool other_kind = size >= 5 && ((data[3] << 8) | data[4]) != DC_KIND_SKELETON;
        fuzz_check(skeleton || em_error_occurred_f() || other_kind, "a refused skeleton file leaves an error");
        em_error_reset();
        fuzz_skeleton_use(skeleton);
        const int32_t document = dc_document_find_by_file_idenitier_f(&file);
        if (document != DC_NO_DOCUMENT) dc_document_dispose_f(document, false);
    } else {
        const int32_t document =
            way == 0 ? dc_document_read_f(&file, FM_READ_ONLY) : amf_animation_file_read_f(&file, 0, 0);
        if (document == DC_NO_DOCUMENT) {
            fuzz_check(em_error_occurred_f(), "a refused file leaves an error");
        } else {
            fuzz_check(!em_error_occurred_f(), "an opened file leaves no error");
            document_use(document, edit);
            em_error_reset();
            dc_document_dispose_f(document, false);
        }
    }
    settle();
    fuzz_check(dc_document_find_by_file_idenitier_f(&file) == DC_NO_DOCUMENT, "the file's document is closed");
    std::remove(path.c_str());
    fuzz_handles_check();
    return 0;
}
