/*
 * Moves a dancer so that a chosen joint stays where it was at the previous keyframe, or sits on a
 * joint of another dancer, and carries the resulting shift over to later keys. A run for one
 * dancer saves the position of each frame in the range, then snaps frames in ascending order, then
 * shifts the keys after the range. The delta and last record passed from frame to frame carry the
 * shift forward. Saved positions live on the dancer as temporary key data and are deleted when the
 * run ends. Other functions find, clear and renumber the snap records.
 */
#include "snap/snap.h"

#include <cmath>
#include <initializer_list>

#include "core/error_manager.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dance/key_frame_data.h"
#include "dt_data/dt_ordered_array.h"
#include "dt_data/dt_undo.h"
#include "skeleton/joint.h"
#include "skeleton/joint_map.h"
#include "skeleton/joint_map_list.h"

namespace {

// The size passed with a type counts elements of that type: sizeof the record for bytes, 3 for the
// floats of a position.
constexpr int32_t SNP_VALUE_TYPE_BYTES = 0;
constexpr int32_t SNP_POSITION_TYPE_FLOAT = 4;

// The frame of the n-th element of a key-frame record.
int32_t element_frame(DT_DATA_HNDL record, int32_t index) {
    // Only the element header is read, since its id is the frame; the key's own data is not
    // needed.
    DT_ELEMENT_HEADER_TYPE header{};
    dt_data_element_get_partial_f(record, &header, index, sizeof header, 0);
    return header.id;
}

bool zero(const coord3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// Adds `by` to the float at `offset` of every live key of the record from frame `from` on.
void keys_shift(DT_DATA_HNDL record, int32_t from, int16_t offset, float by) {
    // A zero shift returns early, so untouched axes cost no walk over the record and rewrite no
    // keys.
    if (!record || by == 0.0f) return;
    for (int32_t i = dt_data_element_index_equal_or_greater_get_f(record, from); i >= 0;
         i = dt_data_element_next_get_f(record, i)) {
        float value = 0.0f;
        dt_data_element_get_partial_f(record, &value, i, sizeof value, offset);
        value += by;
        dt_data_element_set_partial_f(record, &value, i, sizeof value, offset);
    }
}

} // namespace

// Sets x and z to be snapped and carried on to later keys, leaving y alone. The ids start at -1
// because 0 is a valid joint and a valid figure; w = 1 makes the orientation the identity.
void snp_snap_info_initialize(SNP_SNAP_INFO_TYPE* record) {
    if (!record) return;
    *record = SNP_SNAP_INFO_TYPE{};
    record->snap_location_x = 1;
    record->snap_location_z = 1;
    record->adjust_following_location_x = 1;
    record->adjust_following_location_z = 1;
    record->joint_id = -1;
    record->orientation.w = 1.0f;
    record->anchor_figure_id = -1;
    record->anchor_joint_id = -1;
}

// Reads into a local first, so the caller's record stays unchanged when the frame has no snap
// data. A null record turns the call into a plain existence test.
bool snp_snap_info_get_f(DT_DATA_HNDL dancer, int32_t frame, SNP_SNAP_INFO_TYPE* record) {
    SNP_SNAP_INFO_TYPE found{};
    if (kfd_key_frame_data_get_f(dancer, SNP_DATA_KIND_SNAP, frame, &found, SNP_VALUE_TYPE_BYTES, sizeof found) !=
        KFD_OK)
        return false;
    if (record) *record = found;
    return true;
}

// Keeps anchor ids in step with the dancer numbering after a deletion. With dancer 2 deleted,
// anchor 1 stays, anchor 2 is dropped and anchor 3 becomes 2. An anchor of -1 is below every valid
// id and is skipped.
void snp_snap_anchors_dancer_deleted(int32_t dance, int32_t deleted) {
    const int32_t count = dn_dancer_count_get_f(dance);
    for (int32_t i = 0; i < count && !em_error_occurred_f(); ++i) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(dance, i);
        SNP_SNAP_INFO_TYPE record{};
        for (int32_t frame = snp_snap_figure_next_get_f(dancer, -1, &record); frame >= 0;
             frame = snp_snap_figure_next_get_f(dancer, frame, &record)) {
            const int32_t anchor = record.anchor_figure_id;
            if (anchor < deleted) continue;
            if (anchor == deleted) {
                // The joint must be cleared along with the anchor: a record with a joint but no
                // anchor figure means snapping to the dancer's own previous keyframe.
                record.joint_id = -1;
                record.anchor_figure_id = -1;
            } else {
                record.anchor_figure_id = anchor - 1;
            }
            if (!snp_snap_info_set_f(dancer, frame, &record, 0)) return;
        }
    }
}

bool snp_snap_info_set_f(DT_DATA_HNDL dancer, int32_t frame, const SNP_SNAP_INFO_TYPE* record, dt_stamp_type) {
    if (!dancer || !record) return false;
    // Has to be tested before the store, which may create the field; afterwards new and existing
    // snap data look the same.
    const bool made = !dt_data_field_hndl_get_f(dancer, SNP_DATA_KIND_SNAP);
    const bool stored = kfd_key_frame_data_set_without_undo_f(dancer, SNP_DATA_KIND_SNAP, frame, record,
                                                              SNP_VALUE_TYPE_BYTES, sizeof *record) == KFD_OK;
    // Snap data made here inside an edit goes with the step's undo.
    DT_DATA_HNDL snaps = made ? dt_data_field_hndl_get_f(dancer, SNP_DATA_KIND_SNAP) : DT_DATA_HNDL();
    if (snaps && !dtu_data_undo_insert_or_remove_f(dancer, snaps)) return false;
    return stored;
}

// Searches strictly after `frame`, so passing -1 starts at frame 0 and passing each result back
// walks all records. INT32_MAX is refused because frame + 1 would overflow. Returns -1 at the end,
// with the record untouched.
int32_t snp_snap_figure_next_get_f(DT_DATA_HNDL dancer, int32_t frame, SNP_SNAP_INFO_TYPE* record) {
    DT_DATA_HNDL snaps = dt_data_field_hndl_get_f(dancer, SNP_DATA_KIND_SNAP);
    if (!snaps || frame == INT32_MAX) return -1;
    const int32_t index = dt_data_element_index_equal_or_greater_get_f(snaps, frame + 1);
    if (index < 0) return -1;
    const int32_t found = element_frame(snaps, index);
    snp_snap_info_get_f(dancer, found, record);
    return found;
}

// Mirror of the forward search, strictly before `frame`; nothing can precede frame 0, so it
// returns -1 there.
int32_t snp_snap_figure_previous_get_f(DT_DATA_HNDL dancer, int32_t frame, SNP_SNAP_INFO_TYPE* record) {
    DT_DATA_HNDL snaps = dt_data_field_hndl_get_f(dancer, SNP_DATA_KIND_SNAP);
    if (!snaps || frame <= 0) return -1;
    const int32_t index = dt_data_element_index_equal_or_less_get_f(snaps, frame - 1);
    if (index < 0) return -1;
    const int32_t found = element_frame(snaps, index);
    snp_snap_info_get_f(dancer, found, record);
    return found;
}

// The range is half-open. An empty selection, such as 12 to 12, is widened to 12 to 13 so that a
// bare insertion point still covers one frame.
bool snp_snap_figure_selection_get_f(DT_DATA_HNDL selection, DT_DATA_HNDL dancer, int32_t* start, int32_t* end) {
    int32_t s = 0;
    int32_t e = 0;
    if (!dancer || !dn_dance_selection_get_f(selection, dr_dancer_id_get_f(dancer), &s, &e)) return false;
    if (e == s) e = s + 1;
    if (start) *start = s;
    if (end) *end = e;
    return true;
}

// The first selected dancer in index order decides the result: if its start frame has no snap
// record the answer is false, and later dancers are not tried.
bool snp_snap_animation_snap_info_get_f(int32_t dance, DT_DATA_HNDL selection, SNP_SNAP_INFO_TYPE* record) {
    const int32_t dancers = dn_dancer_count_get_f(dance);
    for (int32_t index = 0; index < dancers; ++index) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(dance, index);
        int32_t start = 0;
        if (snp_snap_figure_selection_get_f(selection, dancer, &start, nullptr))
            return snp_snap_info_get_f(dancer, start, record);
    }
    return false;
}

bool snp_snapable_keyframe_f(DT_DATA_HNDL dancer, int32_t frame) {
    return drf_dancer_frame_is_key_f(dancer, frame, DT_DATA_KIND_KEY_BODY_ANGLES) ||
           drf_dancer_frame_is_key_f(dancer, frame, DT_DATA_KIND_KEY_TURNS);
}

// Looks at location keys alone, unlike the backward search, which also considers body angles and
// turns.
int32_t snp_snap_next_keyframe_get_f(DT_DATA_HNDL dancer, int32_t frame, bool) {
    DT_DATA_HNDL locations = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_LOCATIONS);
    if (!locations || frame == INT32_MAX) return -1;
    const int32_t index = dt_data_element_index_equal_or_greater_get_f(locations, frame + 1);
    return index < 0 ? -1 : element_frame(locations, index);
}

// Takes the latest key before `frame` over three kinds. With angles at 4, locations at 7 and turns
// at 2, frame 9 gives 7. Returns -1 when none of them has an earlier key.
int32_t snp_snap_previous_keyframe_get_f(DT_DATA_HNDL dancer, int32_t frame, bool) {
    int32_t best = -1;
    for (int32_t kind :
         {int32_t(DT_DATA_KIND_KEY_BODY_ANGLES), DT_DATA_KIND_KEY_LOCATIONS, int32_t(DT_DATA_KIND_KEY_TURNS)}) {
        DT_DATA_HNDL record = dt_data_field_hndl_get_f(dancer, kind);
        if (!record || frame <= 0) continue;
        const int32_t index = dt_data_element_index_equal_or_less_get_f(record, frame - 1);
        if (index >= 0 && element_frame(record, index) > best) best = element_frame(record, index);
    }
    return best;
}

bool snp_snap_data_clear_f(DT_DATA_HNDL dancer, int32_t start, int32_t end, bool altitude, dt_stamp_type stamp) {
    for (int32_t kind :
         {DT_DATA_KIND_KEY_LOCATIONS, DT_DATA_KIND_KEY_HEIGHTS, SNP_DATA_KIND_POSITIONS, SNP_DATA_KIND_SNAP}) {
        // Height keys survive unless the caller asks for altitude, so clearing a snap can leave
        // the vertical motion intact.
        if (kind == DT_DATA_KIND_KEY_HEIGHTS && !altitude) continue;
        DT_SELECTION_TYPE range{start, end, 0, 0};
        if (DT_DATA_HNDL record = dt_data_field_hndl_get_f(dancer, kind))
            dt_data_undoable_clear_e(record, stamp, &range);
    }
    return true;
}

coord3 snp_snap_figure_position_get_f(DT_DATA_HNDL dancer, double frame) {
    const auto time = static_cast<float>(frame);
    return {drf_dancer_frame_value_get_f(dancer, time, DRF_VALUE_X),
            drf_dancer_frame_value_get_f(dancer, time, DRF_VALUE_ALTITUDE),
            drf_dancer_frame_value_get_f(dancer, time, DRF_VALUE_Z)};
}

// Finds where the figure must stand for its joint point to meet the anchor point, without moving
// it. The joint's distance from the figure's place is subtracted from the anchor point: with the
// anchor at x 10, the joint at 3 and the figure at 1, the distance is 2 and the result is 8.
void snp_snap_figure_frame_snap_position_get(int32_t, DT_DATA_HNDL dancer, double frame, int16_t joint,
                                             const coord3* point, DT_DATA_HNDL anchor, double anchor_frame,
                                             int16_t anchor_joint, const coord3* anchor_point, coord3* result) {
    coord3 a{};
    coord3 b{};
    drf_dancer_frame_joint_position_get(anchor, anchor_frame, anchor_joint, anchor_point, &a);
    drf_dancer_frame_joint_position_get(dancer, frame, joint, point, &b);
    const coord3 p = snp_snap_figure_position_get_f(dancer, std::trunc(frame));
    *result = {a.x - (b.x - p.x), a.y - (b.y - p.y), a.z - (b.z - p.z)};
}

// Uses the dancer itself as the anchor, at its previous keyframe, so the joint keeps its place
// between the two. Because frames are snapped in ascending order, an earlier frame in the range
// has already been placed when it is read here. Without an earlier key, frame 0 serves; frame 0
// itself keeps its position.
bool snp_snap_figure_frame_snap_to_joint_position_get_f(int32_t dance, DT_DATA_HNDL dancer, int32_t frame,
                                                        dt_stamp_type, coord3& result,
                                                        const SNP_SNAP_INFO_TYPE& record) {
    int32_t previous = snp_snap_previous_keyframe_get_f(dancer, frame, false);
    if (previous < 0) previous = 0;
    if (frame <= 0) {
        result = snp_snap_figure_position_get_f(dancer, frame);
        return true;
    }
    coord3 point = record.offset;
    // A nonzero axis position replaces the stored offset with a fraction of the joint's axis: 0.5
    // on the axis (0, -0.4, 0) gives (0, -0.2, 0).
    if (record.position_on_joint_axis != 0.0f) {
        coord3 axis{};
        skj_joint_offset_from_geometry_get(dr_dancer_skeleton_get_f(dancer), record.joint_id, &axis);
        point = {axis.x * record.position_on_joint_axis, axis.y * record.position_on_joint_axis,
                 axis.z * record.position_on_joint_axis};
    }
    snp_snap_figure_frame_snap_position_get(dance, dancer, frame, record.joint_id, &point, dancer, previous,
                                            record.joint_id, &point, &result);
    // Compensates for a different floor height at the two frames: floors of 0.5 before and 0.25
    // now add 0.25 to y.
    result.y += drf_dancer_frame_floor_y_get_f(dancer, previous) - drf_dancer_frame_floor_y_get_f(dancer, frame);
    return true;
}

// Both dancers are read at the same frame. Every check that can fail comes before the first write,
// so a false return leaves the dancer and the result unchanged.
bool snp_snap_figure_frame_snap_to_figure_position_get_f(int32_t dance, DT_DATA_HNDL dancer, int32_t frame,
                                                         dt_stamp_type stamp, coord3& result,
                                                         const SNP_SNAP_INFO_TYPE& record) {
    DT_DATA_HNDL anchor = dn_dancer_hndl_get_f(dance, record.anchor_figure_id);
    if (!anchor) return false;
    if (record.anchor_joint_id < 0 || record.anchor_joint_id >= skj_joint_count_get_f(dr_dancer_skeleton_get_f(anchor)))
        return false;
    if (record.snap_rotate_x || record.snap_rotate_y || record.snap_rotate_z) {
        quaternion own{};
        quaternion anchor_total{};
        if (!drf_dancer_frame_joint_total_xfms_get_f(dancer, frame, record.joint_id, &own) ||
            !drf_dancer_frame_joint_total_xfms_get_f(anchor, frame, record.anchor_joint_id, &anchor_total))
            return false;
        // The turn is zeroed before the root gets its combined orientation, so that it does not
        // add to it. This must precede the position calculation below, since rotating the root
        // moves the joint.
        drf_dancer_frame_value_set(dancer, frame, DRF_VALUE_TURN, 0.0f, stamp);
        const quaternion orientation = record.orientation; // the packed field is not aligned
        quaternion root{};
        qt_multiply(&root, &orientation, &anchor_total);
        drf_dancer_frame_joint_orientation_set_e(dancer, static_cast<float>(frame), 0, &root, stamp);
    }
    const coord3 point = record.offset;
    const coord3 anchor_point = record.anchor_offset;
    snp_snap_figure_frame_snap_position_get(dance, dancer, frame, record.joint_id, &point, anchor, frame,
                                            record.anchor_joint_id, &anchor_point, &result);
    result.y += drf_dancer_frame_floor_y_get_f(anchor, frame) - drf_dancer_frame_floor_y_get_f(dancer, frame);
    return true;
}

void snp_snap_figure_position_save_e(int32_t, DT_DATA_HNDL dancer, int32_t frame, dt_stamp_type) {
    const coord3 position = snp_snap_figure_position_get_f(dancer, frame);
    if (kfd_key_frame_data_set_without_undo_f(dancer, SNP_DATA_KIND_POSITIONS, frame, &position,
                                              SNP_POSITION_TYPE_FLOAT, 3) != KFD_OK &&
        !em_error_occurred_f())
        em_error_report_with_string("snp_snap_figure_position_save_e - the position cannot be stored");
}

// Carries the last snap's shift to a frame that has no snap of its own. Only values keyed at this
// frame are moved, so no new keys appear between existing ones. The position is read once before
// the writes: x 5 with a delta of 2 becomes 7.
void snp_snap_figure_adjust_frame_e(int32_t, DT_DATA_HNDL dancer, int32_t frame, dt_stamp_type, coord3* delta,
                                    SNP_SNAP_INFO_TYPE* last) {
    if (!delta || zero(*delta) || !last) return;
    const coord3 position = snp_snap_figure_position_get_f(dancer, frame);
    if (last->adjust_following_location_x && drf_dancer_frame_value_is_key_f(dancer, frame, DRF_VALUE_X))
        drf_dancer_frame_value_set_without_undo_e(dancer, frame, DRF_VALUE_X, position.x + delta->x);
    if (last->adjust_following_location_y &&
        drf_dancer_frame_value_is_key_f(dancer, frame, DRF_VALUE_ALTITUDE_ON_FLOOR))
        drf_dancer_frame_value_set_without_undo_e(dancer, frame, DRF_VALUE_ALTITUDE_ON_FLOOR, position.y + delta->y);
    if (last->adjust_following_location_z && drf_dancer_frame_value_is_key_f(dancer, frame, DRF_VALUE_Z))
        drf_dancer_frame_value_set_without_undo_e(dancer, frame, DRF_VALUE_Z, position.z + delta->z);
}

void snp_snap_figure_frame_snap_e(int32_t dance, DT_DATA_HNDL dancer, int32_t frame, dt_stamp_type stamp, coord3* delta,
                                  SNP_SNAP_INFO_TYPE* last) {
    SNP_SNAP_INFO_TYPE record{};
    // A record with joint -1 snaps nothing, so its frame follows the last snap like a frame
    // without a record.
    if (!snp_snap_info_get_f(dancer, frame, &record) || record.joint_id == -1) {
        snp_snap_figure_adjust_frame_e(dance, dancer, frame, stamp, delta, last);
        return;
    }
    *last = record;
    coord3 target{};
    bool found = true;
    if (record.anchor_figure_id == -1) {
        // The target is computed before the previous frame is keyed. That frame may hold only
        // angles or turns, so its location is keyed to keep a new key at this frame from shifting
        // it through interpolation.
        snp_snap_figure_frame_snap_to_joint_position_get_f(dance, dancer, frame, stamp, target, record);
        const int32_t previous = snp_snap_previous_keyframe_get_f(dancer, frame, false);
        if (previous != -1) {
            if (record.snap_location_x) drf_dancer_frame_key_frame(dancer, previous, DRF_VALUE_X);
            if (record.snap_location_y) drf_dancer_frame_key_frame(dancer, previous, DRF_VALUE_ALTITUDE);
            if (record.snap_location_z) drf_dancer_frame_key_frame(dancer, previous, DRF_VALUE_Z);
        }
    } else {
        found = snp_snap_figure_frame_snap_to_figure_position_get_f(dance, dancer, frame, stamp, target, record);
    }
    if (found) {
        if (record.snap_location_x) drf_dancer_frame_value_set_without_undo_e(dancer, frame, DRF_VALUE_X, target.x);
        if (record.snap_location_y)
            drf_dancer_frame_value_set_without_undo_e(dancer, frame, DRF_VALUE_ALTITUDE_ON_FLOOR, target.y);
        if (record.snap_location_z) drf_dancer_frame_value_set_without_undo_e(dancer, frame, DRF_VALUE_Z, target.z);
    }
    coord3 saved{};
    // Without a saved position the shift cannot be measured, so it is reset and later frames stay
    // where they are.
    if (kfd_key_frame_data_get_f(dancer, SNP_DATA_KIND_POSITIONS, frame, &saved, SNP_POSITION_TYPE_FLOAT, 3) !=
        KFD_OK) {
        *delta = {0.0f, 0.0f, 0.0f};
        return;
    }
    // The delta replaces the old one instead of adding to it, because the saved position predates
    // the whole run and the difference is already the total shift. Saved x 5 and current x 8 give
    // 3, and a later key at 10 moves to 13.
    const coord3 now = snp_snap_figure_position_get_f(dancer, frame);
    *delta = {now.x - saved.x, now.y - saved.y, now.z - saved.z};
}

void snp_snap_figure_snap_e(int32_t dance, DT_DATA_HNDL dancer, int32_t start, int32_t end, dt_stamp_type stamp) {
    if (!dancer) return;
    // All positions are saved before any frame is snapped: a key written at one frame can change
    // the interpolated positions of later ones, which would spoil the deltas.
    for (int32_t frame = start; frame < end && !em_error_occurred_f(); ++frame)
        snp_snap_figure_position_save_e(dance, dancer, frame, stamp);
    coord3 delta{};
    SNP_SNAP_INFO_TYPE last{};
    snp_snap_info_initialize(&last);
    for (int32_t frame = start; frame < end && !em_error_occurred_f(); ++frame)
        snp_snap_figure_frame_snap_e(dance, dancer, frame, stamp, &delta, &last);
    // Frames inside the range were adjusted one by one; keys from `end` on are shifted here by the
    // final delta, on the axes the last snap record lets follow.
    if (!em_error_occurred_f() && !zero(delta)) {
        if (!last.adjust_following_location_x) delta.x = 0.0f;
        if (!last.adjust_following_location_y) delta.y = 0.0f;
        if (!last.adjust_following_location_z) delta.z = 0.0f;
        DT_DATA_HNDL locations = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_LOCATIONS);
        keys_shift(locations, end, offsetof(KY_KEY_LOCATION_TYPE, x), delta.x);
        keys_shift(locations, end, offsetof(KY_KEY_LOCATION_TYPE, z), delta.z);
        keys_shift(dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_HEIGHTS), end, offsetof(KY_KEY_HEIGHT_TYPE, y),
                   delta.y);
    }
    // Runs after an error too, so the temporary positions do not remain on the dancer.
    if (DT_DATA_HNDL positions = dt_data_field_hndl_get_f(dancer, SNP_DATA_KIND_POSITIONS))
        dt_data_element_data_hndl_delete(dancer, positions);
}

// Dancers are snapped in index order, so an anchor with a lower index is read after its own snap.
void snp_snap_animation_snap_e(int32_t dance, DT_DATA_HNDL selection, dt_stamp_type stamp) {
    const int32_t dancers = dn_dancer_count_get_f(dance);
    for (int32_t index = 0; index < dancers && !em_error_occurred_f(); ++index) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(dance, index);
        int32_t start = 0;
        int32_t end = 0;
        if (snp_snap_figure_selection_get_f(selection, dancer, &start, &end))
            snp_snap_figure_snap_e(dance, dancer, start, end, stamp);
    }
}

// Rewrites snap records already on the destination dancer, whose joint and anchor ids still refer
// to the source side. Records are stored back only when an id was translated.
void snp_figure_snaps_map_e(int32_t source_dance, DT_DATA_HNDL source_dancer, int32_t destination_dance,
                            DT_DATA_HNDL destination_dancer, int32_t start, int32_t end, dt_stamp_type stamp,
                            DT_DATA_HNDL source_selection, DT_DATA_HNDL destination_selection) {
    if (!source_dancer || !destination_dancer) return;
    SK_SKELETON_HNDL source_skeleton = dr_dancer_skeleton_get_f(source_dancer);
    SK_SKELETON_HNDL destination_skeleton = dr_dancer_skeleton_get_f(destination_dancer);
    // Stays null when the skeletons need no mapping; joint ids are then kept as they are.
    JTM_JOINTS_MAPS_TYPE map = nullptr;
    if (jtm_joint_mapping_needed_f(source_skeleton, destination_skeleton))
        map = sjm_skeleton_joint_map_best_duplicate_get_f(source_skeleton, destination_skeleton);
    const bool many = dn_dance_selection_count_get_f(source_selection) > 1 &&
                      dn_dance_selection_count_get_f(destination_selection) > 1;
    const int32_t own_id = dr_dancer_id_get_f(destination_dancer);
    for (int32_t frame = start; frame < end && !em_error_occurred_f(); ++frame) {
        SNP_SNAP_INFO_TYPE record{};
        if (!snp_snap_info_get_f(destination_dancer, frame, &record)) continue;
        bool changed = false;
        int16_t mapped = record.joint_id;
        // A record that snaps no joint has nothing to map; clearing it would lose the frame's keys.
        if (map && mapped != -1) {
            mapped = jtm_joint_map_dest_start_joint_get_f(map, source_skeleton, record.joint_id);
            // The joint has no counterpart on the destination skeleton, so the frame's snap and
            // location keys are removed; height keys stay.
            if (mapped == -1) {
                snp_snap_data_clear_f(destination_dancer, frame, frame + 1, false, stamp);
                continue;
            }
            record.joint_id = mapped;
            changed = true;
        }
        if (record.anchor_figure_id != -1 && mapped != -1) {
            int32_t anchor = -1;
            // Anchors are matched by place in the two selections: with source dancers 2 and 5 and
            // destination dancers 0 and 1, anchor 5 is at index 1 and becomes 1. When either side
            // has a single dancer, the stored anchor is kept.
            if (many) {
                const int32_t at = dn_dance_selection_index_get_f(source_selection, record.anchor_figure_id);
                anchor = dn_dance_selection_dancer_id_get_f(destination_selection, at);
            }
            DT_DATA_HNDL old_anchor = dn_dancer_hndl_get_f(source_dance, record.anchor_figure_id);
            DT_DATA_HNDL new_anchor = anchor >= 0 ? dn_dancer_hndl_get_f(destination_dance, anchor) : nullptr;
            // A dancer may not become its own anchor, and both anchors must exist because their
            // skeletons are compared next.
            if (anchor != own_id && anchor >= 0 && anchor < dn_dancer_count_get_f(destination_dance) && old_anchor &&
                new_anchor) {
                SK_SKELETON_HNDL from = dr_dancer_skeleton_get_f(old_anchor);
                SK_SKELETON_HNDL to = dr_dancer_skeleton_get_f(new_anchor);
                if (jtm_joint_mapping_needed_f(from, to))
                    record.anchor_joint_id = sjm_skeleton_joint_map_f(from, record.anchor_joint_id, to);
                record.anchor_figure_id = anchor;
                changed = true;
            }
        }
        if (changed) snp_snap_info_set_f(destination_dancer, frame, &record, stamp);
    }
    // The map is a duplicate owned by this function; the loop leaves frames with `continue`, not
    // `return`, so this line is reached.
    dt_data_dispose(map);
}
