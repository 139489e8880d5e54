/*
 * Fits copied key frames to the place where they are pasted. A span of keys can be scaled by the
 * ratio of two dancers' heights, shifted to start where a reference dancer stands, or turned to
 * face the way that dancer faces; other functions work out the pasted selection and register
 * records for undo. Location and height edits go through keys_rewrite_e, which returns true on
 * failure, while the selection functions return true on success, including when there is nothing
 * to do.
 */
#include "paste_special_dialog/paste_engine.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/error_manager.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dt_data/dt_ordered_array.h"
#include "dt_data/dt_undo.h"
#include "quaternion/quaternion.h"
#include "snap/snap.h"

namespace {

constexpr int32_t NOTES_KIND = 33;

// Rewrites every live key of [start, end) of a float record undoably; `change` edits the
// key's values (count floats) in place.
template <typename Change>
bool keys_rewrite_e(DT_DATA_HNDL record, dt_stamp_type stamp, int32_t start, int32_t end, int32_t count,
                    Change change) {
    // Returns true on failure; a missing record counts as nothing to rewrite. The change may use
    // two floats at most, the size of the buffer below.
    if (!record) return false;
    std::vector<int32_t> frames;
    for (int32_t i = dt_data_element_index_equal_or_greater_get_f(record, start); i >= 0;
         i = dt_data_element_next_get_f(record, i)) {
        DT_ELEMENT_HEADER_TYPE header{};
        dt_data_element_get_partial_f(record, &header, i, sizeof header, 0);
        // The end is exclusive: with start 10 and end 20, keys at 10 and 15 are taken and one at
        // 20 is not.
        if (header.id >= end) break;
        frames.push_back(header.id);
    }
    for (int32_t frame : frames) {
        // Frames are gathered before any edit and the index is looked up afresh, so the loop does
        // not depend on indexes staying put while elements are replaced.
        const int32_t index = dt_data_element_index_equal_get_f(record, frame);
        float values[2] = {0.0f, 0.0f};
        dt_data_element_get_partial_f(record, values, index, static_cast<int16_t>(count * sizeof(float)),
                                      KY_ELEMENT_HEADER_SIZE);
        change(values);
        if (dt_data_undoable_element_replace_data_e(record, stamp, values, frame)) return true;
    }
    return em_error_occurred_f();
}

// Kind 0 takes the height ratio and kind 1 the given factor; any other kind leaves the axis
// unscaled.
float factor_for(int16_t kind, float given, float match) {
    if (kind == 0) return match;
    if (kind == 1) return given;
    return 1.0f;
}

} // namespace

// Pairs the nth source dancer with the nth target dancer and drops the surplus of the longer
// selection. Since out is cleared before the others are read, it must be neither of them.
void dep_frames_pasted_selection_get(DT_DATA_HNDL target, DT_DATA_HNDL source, DT_DATA_HNDL out) {
    if (!target || !source || !out) return;
    dn_dance_selection_clear(out);
    // One shift serves all dancers, which keeps their offsets from each other: with a target start
    // of 100 and a source start of 40, a source range of 45 to 70 becomes 105 to 130.
    const int32_t shift = dn_dance_selection_start_get_f(target) - dn_dance_selection_start_get_f(source);
    const int32_t source_count = dn_dance_selection_count_get_f(source);
    const int32_t target_count = dn_dance_selection_count_get_f(target);
    const int32_t count = source_count < target_count ? source_count : target_count;
    // Entries are added at the front: walk backwards to keep the source order.
    for (int32_t n = count - 1; n >= 0; --n) {
        int32_t start = 0;
        int32_t end = 0;
        dn_dance_selection_get_f(source, dn_dance_selection_dancer_id_get_f(source, n), &start, &end);
        if (dn_dance_selection_insert_e(out, dn_dance_selection_dancer_id_get_f(target, n), start + shift, end + shift))
            return;
    }
}

bool dep_paste_undo_setup_f(int32_t document, DT_DATA_HNDL selection, DT_DATA_HNDL) {
    const int32_t dancers = dn_dancer_count_get_f(document);
    // An error already on the stack ends the loop before its first dancer, and the function
    // returns false.
    for (int32_t index = 0; index < dancers && !em_error_occurred_f(); ++index) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, index);
        // The range is not needed, only whether the dancer is in the selection.
        if (!dn_dance_selection_get_f(selection, dr_dancer_id_get_f(dancer), nullptr, nullptr)) continue;
        for (int32_t kind : {DT_DATA_KIND_KEY_LOCATIONS, DT_DATA_KIND_KEY_HEIGHTS, int32_t(DT_DATA_KIND_KEY_BODY_ANGLES),
                             int32_t(DT_DATA_KIND_KEY_TURNS), NOTES_KIND, SNP_DATA_KIND_SNAP})
            if (DT_DATA_HNDL record = dt_data_field_hndl_get_f(dancer, kind)) dtu_data_undo_add_f(dancer, record);
    }
    return !em_error_occurred_f();
}

// Rewrites the source's own keys; the target supplies its height and must have a location record.
// Without locations on both sides the heights are not scaled either.
bool selection_scale_to_match_f(dt_stamp_type stamp, const PSP_PASTE_PARAM_TYPE_STRUCT* params, DT_DATA_HNDL target,
                                int32_t, DT_DATA_HNDL source, int32_t source_start, int32_t source_end) {
    if (!params) return false;
    DT_DATA_HNDL locations = dt_data_field_hndl_get_f(source, DT_DATA_KIND_KEY_LOCATIONS);
    const int16_t kinds[3] = {params->scale_x_kind, params->scale_y_kind, params->scale_z_kind};
    const bool wanted = kinds[0] == 0 || kinds[0] == 1 || kinds[1] == 0 || kinds[1] == 1 || kinds[2] == 0 || kinds[2] == 1;
    if (!locations || !dt_data_field_hndl_get_f(target, DT_DATA_KIND_KEY_LOCATIONS) || !wanted) return true;
    const float target_height = dr_dancer_height_get_f(target);
    const float source_height = dr_dancer_height_get_f(source);
    // Checked before the division, and even when only given factors are wanted.
    if (target_height == 0.0f || source_height == 0.0f) return false;
    // A target of height 1.5 and a source of height 2 give 0.75.
    const float match = target_height / source_height;
    const float fx = factor_for(kinds[0], params->scale_x, match);
    const float fy = factor_for(kinds[1], params->scale_y, match);
    const float fz = factor_for(kinds[2], params->scale_z, match);
    if (fx == 1.0f && fy == 1.0f && fz == 1.0f) return true;
    if (keys_rewrite_e(locations, stamp, source_start, source_end, 2, [&](float* v) {
            // A location key holds x and z, so the y factor goes to the height record below.
            // Scaling is about the origin: a factor of 0.75 moves a key from x = 4 to x = 3.
            v[0] *= fx;
            v[1] *= fz;
        }))
        return false;
    if (DT_DATA_HNDL heights = dt_data_field_hndl_get_f(source, DT_DATA_KIND_KEY_HEIGHTS))
        if (keys_rewrite_e(heights, stamp, source_start, source_end, 1, [&](float* v) { v[0] *= fy; })) return false;
    return true;
}

bool selection_translate_to_match_f(dt_stamp_type stamp, DT_DATA_HNDL reference, int32_t reference_frame,
                                    DT_DATA_HNDL moved, int32_t start, int32_t end) {
    float rx = 0.0f, rz = 0.0f, mx = 0.0f, mz = 0.0f;
    drf_dancer_frame_location_get(reference, static_cast<float>(reference_frame), &rx, &rz);
    drf_dancer_frame_location_get(moved, static_cast<float>(start), &mx, &mz);
    // Measured once, before any key changes, so the whole span moves by one offset and keeps its
    // shape. A reference at (5, 2) and a span starting at (1, 1) give (4, 1).
    const float dx = rx - mx;
    const float dz = rz - mz;
    if (dx == 0.0f && dz == 0.0f) return true;
    DT_DATA_HNDL locations = dt_data_field_hndl_get_f(moved, DT_DATA_KIND_KEY_LOCATIONS);
    if (!locations) return true;
    if (DT_DATA_HNDL own = dt_data_field_hndl_get_f(reference, DT_DATA_KIND_KEY_LOCATIONS))
        if (!dtu_data_undo_add_f(reference, own)) return false;
    return !keys_rewrite_e(locations, stamp, start, end, 2, [&](float* v) {
        v[0] += dx;
        v[1] += dz;
    });
}

// Turns the forward axis by the orientation of joint 0 and measures its direction on the floor in
// degrees: 0 along +z, 90 along +x, within -180 to 180. Any tilt up or down is dropped.
float dep_root_facing_get_f(DT_DATA_HNDL dancer, float frame) {
    quaternion root{};
    drf_dancer_frame_joint_orientation_get(dancer, frame, 0, &root, 1);
    const coord3 forward{0.0f, 0.0f, 1.0f};
    coord3 facing{};
    qt_xform(&root, &facing, 1, &forward);
    return std::atan2(facing.x, facing.z) * 57.29578f;
}

bool selection_rotate_to_match_f(dt_stamp_type stamp, DT_DATA_HNDL reference, int32_t reference_frame,
                                 DT_DATA_HNDL turned, int32_t start, int32_t end, char) {
    DT_DATA_HNDL locations = dt_data_field_hndl_get_f(turned, DT_DATA_KIND_KEY_LOCATIONS);
    if (!locations || !dt_data_field_hndl_get_f(reference, DT_DATA_KIND_KEY_LOCATIONS)) return true;
    // The difference is not wrapped: facings of 170 and -170 give 340. That turns the path just as
    // -20 would, and the turn keys all rise by the same 340.
    const float degrees = dep_root_facing_get_f(reference, static_cast<float>(reference_frame)) -
                          dep_root_facing_get_f(turned, static_cast<float>(start));
    if (degrees == 0.0f) return true;
    for (int32_t kind : {DT_DATA_KIND_KEY_LOCATIONS, int32_t(DT_DATA_KIND_KEY_TURNS)})
        if (DT_DATA_HNDL own = dt_data_field_hndl_get_f(reference, kind))
            if (!dtu_data_undo_add_f(reference, own)) return false;
    float px = 0.0f, pz = 0.0f;
    drf_dancer_frame_location_get(reference, static_cast<float>(reference_frame), &px, &pz);
    quaternion rotation{};
    qt_rotatey(&rotation, degrees * 0.017453292f);
    // Turn keys first: they are read from the turn record, not from the moved path.
    std::vector<int32_t> frames;
    // Frames are listed before the first turn is set, so writing keys cannot affect which ones are
    // found.
    for (int32_t frame = start; frame < end; ++frame)
        if (drf_dancer_frame_is_key_f(turned, frame, DT_DATA_KIND_KEY_TURNS)) frames.push_back(frame);
    for (int32_t frame : frames) {
        float turn = 0.0f;
        drf_dancer_frame_turn_get(turned, static_cast<float>(frame), &turn);
        if (!drf_dancer_frame_turn_set(turned, frame, turn + degrees, stamp)) return false;
    }
    // The path turns about the reference's location at the paste point.
    return !keys_rewrite_e(locations, stamp, start, end, 2, [&](float* v) {
        // Only the offset from the pivot is rotated, then the pivot is added back. With a pivot of
        // (2, 3) and 180 degrees, a key at (2, 5) has the offset (0, 2), which becomes (0, -2),
        // and lands at (2, 1).
        const coord3 offset{v[0] - px, 0.0f, v[1] - pz};
        coord3 moved{};
        qt_xform(&rotation, &moved, 1, &offset);
        v[0] = px + moved.x;
        v[1] = pz + moved.z;
    });
}
