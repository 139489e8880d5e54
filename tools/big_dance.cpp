#include "tools/big_dance.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "dance/dance.h"
#include "dance/dancer.h"
#include "dance/key_frame.h"
#include "documents/document.h"
#include "dt_data/dt_ordered_array.h"
#include "file/folders.h"
#include "host/files/files.h"

namespace {

constexpr double kSwingDegrees = 18.0;
constexpr double kPeriodFrames = 48.0;
constexpr int32_t kOtherKeysEvery = 10;

// The body key of a dancer at a frame: every joint turned about its own x and z axes by a
// swing whose period and phase depend on the joint and the dancer, so that a pose never comes
// back exactly (no two cells of the timeline show the same body).
void pose_at(int32_t dancer, int32_t frame, std::vector<uq_quaternion>* key) {
    for (size_t j = 0; j < key->size(); ++j) {
        const double period = kPeriodFrames + 5.3 * double(j) + 1.7 * dancer;
        const double phase = 2.0 * std::numbers::pi * (frame / period + 0.13 * double(j) + 0.31 * dancer);
        const double half = kSwingDegrees * std::sin(phase) * std::numbers::pi / 360.0;
        const double lean = 0.5 * half * std::cos(phase * 0.5);
        const double length = std::sqrt(std::cos(half) * std::cos(half) + std::sin(half) * std::sin(half) +
                                        std::sin(lean) * std::sin(lean));
        (*key)[j] = uq_quaternion{int16_t(std::lround(std::cos(half) / length * 16384)),
                                  {int16_t(std::lround(std::sin(half) / length * 16384)), 0,
                                   int16_t(std::lround(std::sin(lean) / length * 16384))}};
    }
}

bool dancer_keys_write(int32_t document, int32_t index, int32_t frames, int32_t key_step, dt_stamp_type stamp) {
    DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, index);
    DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    DT_DATA_HNDL locations = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_LOCATIONS);
    DT_DATA_HNDL turns = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_TURNS);
    const int16_t joints = ky_key_frame_joint_count_get_f(dancer);
    if (!body || !locations || !turns || joints <= 0) return em_error_occurred_f();
    std::vector<uq_quaternion> key(static_cast<size_t>(joints));
    int32_t written = 0;
    for (int32_t frame = 0; frame < frames && !em_error_occurred_f(); frame += key_step, ++written) {
        pose_at(index, frame, &key);
        dt_data_undoable_element_replace_data_e(body, stamp, key.data(), frame);
        if (written % kOtherKeysEvery != 0) continue;
        const double angle = 2.0 * std::numbers::pi * frame / (kPeriodFrames * 8);
        const float place[2] = {float(index % 5) + 0.5f * float(std::sin(angle)),
                                float(index / 5) + 0.5f * float(std::cos(angle))};
        dt_data_undoable_element_replace_data_e(locations, stamp, place, frame);
        const uint16_t turn = uint16_t(frame * 97 % 65536);
        dt_data_undoable_element_replace_data_e(turns, stamp, &turn, frame);
    }
    return em_error_occurred_f();
}

} // namespace

int32_t bd_big_dance_make_f(const std::string& resources, int32_t dancers, int32_t frames, int32_t key_step) {
    if (dancers < 1 || frames < 1 || key_step < 1) return -1;
    // The built-in figures stand beside the program: the program is taken to live in resources.
    int16_t volume = 0;
    int32_t folder = 0;
    if (hf_path_to_folder(resources, volume, folder) != 0) return -1;
    const DIR_DIRECTORY_IDENTIFIER_TYPE place{volume, folder};
    dir_directory_child_file_identifier_get_f(&place, "zelvatrope", &en_application_file_identifier);
    int32_t document = -1;
    if (dc_document_create_e(DC_KIND_DANCE, &document)) return -1;
    dn_dance_number_of_frames_set(document, frames);
    const dt_stamp_type stamp = dc_document_command_stamp_next_get_f(document);
    for (int32_t i = 0; i < dancers && !em_error_occurred_f(); ++i) {
        if (!dn_dancer_add_from_skeleton_file_f(document, nullptr)) break;
        dancer_keys_write(document, i, frames, key_step, stamp);
    }
    if (em_error_occurred_f()) {
        dc_document_dispose_f(document, false);
        return -1;
    }
    // The keys are the dance as it is, not an edit the user could undo: later commands take
    // later stamps.
    dc_document_undo_set(document, stamp);
    dc_document_undo_clear(document);
    dn_dance_number_of_frames_set(document, frames);
    return document;
}
