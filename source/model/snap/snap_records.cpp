/*
 * Stores, changes and removes dancers' snap records and, for some changes, re-plants the dancer
 * afterwards. The selection-wide functions go through for_each_selected, which hands each selected
 * dancer and its [start, end) range to the work for one dancer. That work reads a record into a
 * local copy, edits it and stores it back, or clears the frame's snap data. Filling, automatic
 * snapping, snapping to a human joint and the carry-on switch only store records, while the
 * location, altitude and keyframes_only switches and the two same-as functions end in a snap pass.
 * snp_snap_undo_setup_f has to come before any of these steps, since it registers the data as it
 * stands when called.
 */
#include "snap/snap_records.h"

#include "core/error_manager.h"
#include "dance/dance.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dance/key_frame_data.h"
#include "dt_data/dt_undo.h"
#include "quaternion/quaternion.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint.h"
#include "skeleton/joint_map_list.h"
#include "skeleton/skeleton_quick_draw.h"

namespace {

using figure_operation = bool (*)(int32_t, DT_DATA_HNDL, int32_t, int32_t, bool, dt_stamp_type);

// Runs a one-dancer operation over every selected dancer in dance order; stops on an error.
template <typename Operation>
void for_each_selected(int32_t dance, DT_DATA_HNDL selection, Operation operation) {
    // The pending-error test comes before each dancer, so an error left over from earlier means
    // that no dancer is touched. The operation returns nothing here: a failure that reports no
    // error does not stop the walk.
    const int32_t dancers = dn_dancer_count_get_f(dance);
    for (int32_t index = 0; index < dancers && !em_error_occurred_f(); ++index) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(dance, index);
        int32_t start = 0;
        int32_t end = 0;
        if (snp_snap_figure_selection_get_f(selection, dancer, &start, &end)) operation(dancer, start, end);
    }
}

// Fits the one-dancer switches that share the figure_operation signature to a selection. Their
// bool result is dropped, so callers learn of a failure only from the error stack.
void animation_flag_set(int32_t dance, DT_DATA_HNDL selection, bool flag, dt_stamp_type stamp,
                        figure_operation operation) {
    for_each_selected(dance, selection, [&](DT_DATA_HNDL dancer, int32_t start, int32_t end) {
        operation(dance, dancer, start, end, flag, stamp);
    });
}

// The joint whose part reaches lowest when the dancer takes the pose at the frame (read into
// `values`, a pose of the dancer's skeleton); -1 when no part qualifies.
int16_t lowest_joint_get_f(DT_DATA_HNDL dancer, int32_t frame, SJV_VALUES_HNDL values) {
    drf_dance_frame_joints_values_retrieve_f(dancer, frame, values);
    int16_t joint = -1;
    // The orientation pointer is taken and used between lock and unlock; it must not be kept after
    // the unlock. Only the joint output is of interest here, so the floor height the call works
    // out is ignored.
    sjv_joints_values_lock(values);
    skq_skeleton_pin_to_floor_y_get_f(ky_key_frame_skeleton_get_f(dancer),
                                      sjv_joints_values_orientation_ptr_get_f(values), SKQ_STYLE_GEOMETRY, &joint);
    sjv_joints_values_unlock(values);
    return joint;
}

} // namespace

// Stores the same record over [start, end) without running a pass. With keyframes_only, records go
// to the first frame, the last frame and the frames with a body-angle or turn key; the others are
// cleared. For start 10, end 20 and a turn key at 14, frames 10, 14 and 19 get the record, while
// 11-13 and 15-18 lose their snap data. An empty range changes nothing and gives true.
bool snp_snap_figure_snap_keys_set_f(DT_DATA_HNDL dancer, int32_t start, int32_t end, const SNP_SNAP_INFO_TYPE* record,
                                     dt_stamp_type stamp) {
    if (!dancer || !record) return false;
    for (int32_t frame = start; frame < end; ++frame) {
        if (!record->keyframes_only || frame == start || frame == end - 1 || snp_snapable_keyframe_f(dancer, frame))
            snp_snap_info_set_f(dancer, frame, record, stamp);
        else
            snp_snap_data_clear_f(dancer, frame, frame + 1, record->snap_location_y != 0, stamp);
        // Checked after each frame because the results of the store and the clear are not looked
        // at. Frames already done keep their changes when this stops the loop.
        if (em_error_occurred_f()) return false;
    }
    return true;
}

// Gives each frame its own record, planted on the joint that reaches lowest in that frame's pose.
// Here keyframes_only is just a filter: skipped frames are left as they are, and the ends of the
// range get no special treatment. For [10, 20) with its one turn key at 14, only frame 14 is
// written. The stored records themselves keep keyframes_only off, as the defaults set it.
bool snp_snap_figure_automatic_snap_keys_set_f(DT_DATA_HNDL dancer, int32_t start, int32_t end, dt_stamp_type stamp,
                                               const SNP_SNAP_INFO_TYPE* record) {
    if (!dancer || !record) return false;
    SNP_SNAP_INFO_TYPE automatic;
    snp_snap_info_initialize(&automatic);
    automatic.automatic = 1;
    automatic.snap_location_x = record->snap_location_x;
    automatic.snap_location_y = record->snap_location_y;
    automatic.snap_location_z = record->snap_location_z;
    automatic.adjust_following_location_x = record->adjust_following_location_x;
    automatic.adjust_following_location_z = record->adjust_following_location_z;
    // Altitude shifts are not carried on to later keys, whatever the caller's record says, whereas
    // x and z follow the caller's flags.
    automatic.adjust_following_location_y = 0;
    // One pose serves all frames, as each retrieval overwrites it. It is owned here, so the loop
    // ends through `done` rather than by returning, and the dispose below is always reached.
    SJV_VALUES_HNDL values = ky_key_frame_joints_values_create_f(dancer);
    if (!values) return false;
    bool done = true;
    for (int32_t frame = start; frame < end && done; ++frame) {
        if (record->keyframes_only && !snp_snapable_keyframe_f(dancer, frame)) continue;
        // When no part qualifies this is -1 and the record is still stored; it then marks a frame
        // that a pass does not snap.
        automatic.joint_id = lowest_joint_get_f(dancer, frame, values);
        snp_snap_info_set_f(dancer, frame, &automatic, stamp);
        // An error must not pass as a successful snap.
        done = !em_error_occurred_f();
    }
    sjv_joints_values_dispose(values);
    return done;
}

bool snp_snap_animation_auto_snap_f(int32_t dance, DT_DATA_HNDL selection, const SNP_SNAP_INFO_TYPE* record,
                                    dt_stamp_type stamp) {
    bool done = true;
    for_each_selected(dance, selection, [&](DT_DATA_HNDL dancer, int32_t start, int32_t end) {
        // A dancer can fail without a pending error, for example when its pose cannot be created.
        // for_each_selected would then go on, so `done` makes the remaining dancers be skipped and
        // keeps the failure for the result.
        if (done && !snp_snap_figure_automatic_snap_keys_set_f(dancer, start, end, stamp, record)) done = false;
    });
    return done && !em_error_occurred_f();
}

// Only frames that already have a record change, and the altitude flag adjust_following_location_y
// stays as it was. No pass is run, so the keys stay put until the next one. The unnamed dance
// parameter is there to match figure_operation.
bool snp_snap_figure_adjust_following_set_f(int32_t, DT_DATA_HNDL dancer, int32_t start, int32_t end, bool flag,
                                            dt_stamp_type stamp) {
    for (int32_t frame = start; frame < end; ++frame) {
        SNP_SNAP_INFO_TYPE record{};
        if (!snp_snap_info_get_f(dancer, frame, &record)) continue;
        record.adjust_following_location_x = record.adjust_following_location_z = flag;
        snp_snap_info_set_f(dancer, frame, &record, stamp);
        if (em_error_occurred_f()) return false;
    }
    return true;
}

void snp_snap_animation_adjust_following_set_e(int32_t dance, DT_DATA_HNDL selection, bool flag, dt_stamp_type stamp) {
    animation_flag_set(dance, selection, flag, stamp, snp_snap_figure_adjust_following_set_f);
}

// Switching on thins the records out to the range ends and the key frames; switching off fills the
// frames between them again. Both ways end in a pass, since the set of snapped frames has changed.
bool snp_snap_figure_keyframes_only_set_f(int32_t dance, DT_DATA_HNDL dancer, int32_t start, int32_t end, bool flag,
                                          dt_stamp_type stamp) {
    if (flag) {
        for (int32_t frame = start; frame < end; ++frame) {
            SNP_SNAP_INFO_TYPE record{};
            const bool has = snp_snap_info_get_f(dancer, frame, &record);
            if (frame == start || frame == end - 1 || snp_snapable_keyframe_f(dancer, frame)) {
                if (has) {
                    record.keyframes_only = 1;
                    snp_snap_info_set_f(dancer, frame, &record, stamp);
                }
            } else if (has) {
                // Clearing is limited to frames that had a record, so location keys on frames that
                // were never snapped survive. Altitude keys go only if the record snapped
                // altitude.
                snp_snap_data_clear_f(dancer, frame, frame + 1, record.snap_location_y != 0, stamp);
            }
            if (em_error_occurred_f()) return false;
        }
    } else {
        bool carrying = false;
        SNP_SNAP_INFO_TYPE carried{};
        // Walks backwards so that each gap takes the record of the next recorded frame after it.
        // With records at 0, 4 and 9 in [0, 10) and no other key frames, frames 8-5 get a copy of
        // 9's record and 3-1 a copy of 4's. Frames after the last record in the range stay empty.
        for (int32_t frame = end - 1; frame >= start; --frame) {
            SNP_SNAP_INFO_TYPE own{};
            const bool has = snp_snap_info_get_f(dancer, frame, &own);
            if (has) {
                carried = own;
                carrying = true;
            } else if (snp_snapable_keyframe_f(dancer, frame)) {
                // A key frame without a record was left unsnapped, so it ends the carry: neither
                // it nor the frames before it are filled until an earlier record is met.
                carrying = false;
            }
            if (!carrying) continue;
            carried.keyframes_only = 0;
            snp_snap_info_set_f(dancer, frame, &carried, stamp);
            if (em_error_occurred_f()) return false;
        }
    }
    snp_snap_figure_snap_e(dance, dancer, start, end, stamp);
    return !em_error_occurred_f();
}

void snp_snap_animation_keyframes_only_set_e(int32_t dance, DT_DATA_HNDL selection, bool flag, dt_stamp_type stamp) {
    animation_flag_set(dance, selection, flag, stamp, snp_snap_figure_keyframes_only_set_f);
}

namespace {

// Location (x and z) or altitude snapping switched over a range, then a pass.
bool snapped_values_set_f(int32_t dance, DT_DATA_HNDL dancer, int32_t start, int32_t end, bool flag,
                          dt_stamp_type stamp, bool altitude) {
    for (int32_t frame = start; frame < end; ++frame) {
        SNP_SNAP_INFO_TYPE record{};
        if (!snp_snap_info_get_f(dancer, frame, &record)) continue;
        // The x flag stands for both x and z here, as this function sets the two together.
        const bool was = altitude ? record.snap_location_y != 0 : record.snap_location_x != 0;
        // The clear also removes the snap record, so it must come before the store below, which
        // puts the edited copy back. It takes the frame's location and altitude keys together,
        // whichever of the two is being switched off; the pass at the end works from the records
        // that remain.
        if (was && !flag) snp_snap_data_clear_f(dancer, frame, frame + 1, true, stamp);
        if (altitude)
            record.snap_location_y = flag;
        else
            record.snap_location_x = record.snap_location_z = flag;
        snp_snap_info_set_f(dancer, frame, &record, stamp);
        if (em_error_occurred_f()) return false;
    }
    snp_snap_figure_snap_e(dance, dancer, start, end, stamp);
    return true;
}

} // namespace

bool snp_snap_figure_location_set_f(int32_t dance, DT_DATA_HNDL dancer, int32_t start, int32_t end, bool flag,
                                    dt_stamp_type stamp) {
    return snapped_values_set_f(dance, dancer, start, end, flag, stamp, false);
}

void snp_snap_animation_location_set_e(int32_t dance, DT_DATA_HNDL selection, bool flag, dt_stamp_type stamp) {
    animation_flag_set(dance, selection, flag, stamp, snp_snap_figure_location_set_f);
}

bool snp_snap_figure_altitude_set_f(int32_t dance, DT_DATA_HNDL dancer, int32_t start, int32_t end, bool flag,
                                    dt_stamp_type stamp) {
    return snapped_values_set_f(dance, dancer, start, end, flag, stamp, true);
}

void snp_snap_animation_altitude_set_e(int32_t dance, DT_DATA_HNDL selection, bool flag, dt_stamp_type stamp) {
    animation_flag_set(dance, selection, flag, stamp, snp_snap_figure_altitude_set_f);
}

// Plants the range on the place where the next snapped point lies. The search starts after end -
// 1, so a record exactly at `end` counts; with none, the result is false and nothing has changed.
// For start 10, end 15 and the next record at 20, the fill covers 10-19, or stays within 10-14
// when that record is keyframes_only.
bool snp_snap_figure_same_as_next_set_f(int32_t dance, DT_DATA_HNDL dancer, int32_t start, int32_t end,
                                        dt_stamp_type stamp) {
    SNP_SNAP_INFO_TYPE record{};
    const int32_t next = snp_snap_figure_next_get_f(dancer, end - 1, &record);
    if (next < 0) return false;
    const int32_t fill_end = record.keyframes_only ? end : next;
    const coord3 point = record.offset;
    coord3 target{};
    // Worked out before any key is touched, because the calls below rewrite the start frame's
    // location keys, on which the position depends. Dancer and anchor are the same dancer at two
    // frames: the point at `start` is to land where it is at `next`.
    snp_snap_figure_frame_snap_position_get(dance, dancer, start, record.joint_id, &point, dancer, next,
                                            record.joint_id, &point, &target);
    // Positions hold altitude above the floor, so the difference in floor height is added to keep
    // the point at the same absolute height. If the floor is at 5 at `next` and at 2 at `start`,
    // the target rises by 3.
    target.y += drf_dancer_frame_floor_y_get_f(dancer, next) - drf_dancer_frame_floor_y_get_f(dancer, start);
    // Cleared in the copy before it is stored, so that the filled frames do not pass their shift
    // on to later keys, such as those at `next`.
    record.adjust_following_location_x = record.adjust_following_location_y = record.adjust_following_location_z = 0;
    const bool ok = snp_snap_figure_snap_keys_set_f(dancer, start, fill_end, &record, stamp);
    // The start frame's old location keys go, but it keeps the record just stored there.
    snp_snap_data_clear_f(dancer, start, start + 1, false, stamp);
    if (ok) snp_snap_info_set_f(dancer, start, &record, stamp);
    // Only the axes the record snaps are written. The clear above was told to leave altitude keys
    // alone, so a record without snap_location_y keeps the start frame's old altitude. These
    // values have to be in place before the pass, which plants the following frames on the ones
    // before them.
    if (record.snap_location_x) drf_dancer_frame_value_set_without_undo_e(dancer, start, DRF_VALUE_X, target.x);
    if (record.snap_location_y)
        drf_dancer_frame_value_set_without_undo_e(dancer, start, DRF_VALUE_ALTITUDE_ON_FLOOR, target.y);
    if (record.snap_location_z) drf_dancer_frame_value_set_without_undo_e(dancer, start, DRF_VALUE_Z, target.z);
    if (ok) snp_snap_figure_snap_e(dance, dancer, start, fill_end, stamp);
    return ok && !em_error_occurred_f();
}

void snp_snap_animation_same_as_next_e(int32_t dance, DT_DATA_HNDL selection, dt_stamp_type stamp) {
    for_each_selected(dance, selection, [&](DT_DATA_HNDL dancer, int32_t start, int32_t end) {
        // The result is ignored on purpose of the walk: a dancer with no later record is passed
        // over and the others are still handled.
        snp_snap_figure_same_as_next_set_f(dance, dancer, start, end, stamp);
    });
}

// Extends the last record before `start` over the range. With that record at 5, start 10 and end
// 15, frames 6-14 are filled, or only frames within 10-14 when it is keyframes_only. No target is
// computed as in the same-as-next case, because a forward pass already works from earlier frames
// to later ones. Without an earlier record the result is false and nothing changes.
bool snp_snap_figure_same_as_previous_set_f(int32_t dance, DT_DATA_HNDL dancer, int32_t start, int32_t end,
                                            dt_stamp_type stamp) {
    SNP_SNAP_INFO_TYPE record{};
    const int32_t previous = snp_snap_figure_previous_get_f(dancer, start, &record);
    if (previous < 0) return false;
    const int32_t fill_start = record.keyframes_only ? start : previous + 1;
    const bool ok = snp_snap_figure_snap_keys_set_f(dancer, fill_start, end, &record, stamp);
    if (ok) snp_snap_figure_snap_e(dance, dancer, previous + 1, end, stamp);
    return ok && !em_error_occurred_f();
}

void snp_snap_animation_same_as_previous_e(int32_t dance, DT_DATA_HNDL selection, dt_stamp_type stamp) {
    for_each_selected(dance, selection, [&](DT_DATA_HNDL dancer, int32_t start, int32_t end) {
        snp_snap_figure_same_as_previous_set_f(dance, dancer, start, end, stamp);
    });
}

namespace {

// Snap records are key-frame data of variable type 0, bytes.
constexpr int32_t SNAP_VALUE_TYPE_BYTES = 0;

// Human joints tried through a neighbour when they cannot be mapped themselves.
struct human_neighbour_type {
    int16_t joint;
    int16_t neighbour;
};
constexpr human_neighbour_type HUMAN_NEIGHBOURS[] = {{13, 12}, {18, 17}, {39, 38}, {43, 42}};

// The joint of `skeleton` the human joint maps onto; -1 when none or outside the skeleton.
int16_t human_joint_mapped_f(SK_SKELETON_HNDL human, int16_t joint, SK_SKELETON_HNDL skeleton) {
    const int16_t mapped = sjm_skeleton_joint_map_f(human, joint, skeleton);
    return skj_joint_valid_f(skeleton, mapped) ? mapped : int16_t{-1};
}

// Registers the dancer's record of the kind for record-level undo; reports a copy that cannot
// be kept, so that the step does not go on without its undo.
void snap_undo_register(DT_DATA_HNDL dancer, DT_DATA_HNDL record) {
    // Reports only when the failed call left no error of its own, so that a more exact one is not
    // covered by this text.
    if (!dtu_data_undo_add_f(dancer, record) && !em_error_occurred_f())
        em_error_report_with_string("snp_snap_undo_setup_f - the undo copy cannot be made");
}

} // namespace

// Tries the joint itself first, then its entry in HUMAN_NEIGHBOURS. The neighbour's match counts
// only if it has no child in this skeleton, that is, if the limb ends there. If human joint 13 has
// no match and 12 maps onto joint 7, the result is 7 when 7 is a leaf and -1 otherwise.
int16_t snp_snap_human_joint_map_f(SK_SKELETON_HNDL skeleton, int16_t human_joint) {
    SK_SKELETON_HNDL human = hms_human_skeleton_get_f();
    if (!human || !skeleton) return -1;
    const int16_t mapped = human_joint_mapped_f(human, human_joint, skeleton);
    if (mapped >= 0) return mapped;
    for (const human_neighbour_type& n : HUMAN_NEIGHBOURS) {
        if (n.joint != human_joint) continue;
        const int16_t near = human_joint_mapped_f(human, n.neighbour, skeleton);
        return near >= 0 && skj_first_child_get_f(skeleton, near) < 0 ? near : int16_t{-1};
    }
    return -1;
}

void snp_snap_animation_snap_to_human_joint_e(int32_t dance, DT_DATA_HNDL selection, const SNP_SNAP_INFO_TYPE* record,
                                              int16_t human_joint, dt_stamp_type stamp) {
    if (!record) return;
    for_each_selected(dance, selection, [&](DT_DATA_HNDL dancer, int32_t start, int32_t end) {
        const int16_t joint = snp_snap_human_joint_map_f(dr_dancer_skeleton_get_f(dancer), human_joint);
        // Leaves only the lambda: a dancer whose skeleton has no matching joint keeps its records,
        // and the walk goes on.
        if (joint < 0) return;
        // Copied for each dancer, because the mapped joint differs between skeletons and the
        // caller's record must stay unchanged.
        SNP_SNAP_INFO_TYPE planted = *record;
        planted.joint_id = joint;
        snp_snap_figure_snap_keys_set_f(dancer, start, end, &planted, stamp);
    });
}

// Finds where the dancer must stand for its point to meet the anchor's, then turns that position
// into the frame of the joint's parent. A joint without a parent gets it unturned. `result` is
// written only on success, so it keeps its old value when false is returned.
bool snp_snap_figure_frame_local_offset_get(int32_t dance, DT_DATA_HNDL dancer, double frame, int16_t joint,
                                            const coord3* point, DT_DATA_HNDL anchor, double anchor_frame,
                                            int16_t anchor_joint, const coord3* anchor_point, coord3* result) {
    SK_SKELETON_HNDL skeleton = dr_dancer_skeleton_get_f(dancer);
    if (!result || !point || !anchor_point || !anchor || !skj_joint_valid_f(skeleton, joint)) return false;
    int16_t parent = -1;
    skj_joint_parent_get_e(skeleton, joint, &parent);
    quaternion turn{};
    if (parent >= 0 && !drf_dancer_frame_joint_total_xfms_get_f(dancer, frame, parent, &turn)) return false;
    coord3 target{};
    snp_snap_figure_frame_snap_position_get(dance, dancer, frame, joint, point, anchor, anchor_frame, anchor_joint,
                                            anchor_point, &target);
    if (parent >= 0) {
        // q^-1 v q: the target seen from the parent's frame.
        quaternion back{};
        qt_invert(&back, &turn);
        qt_xform(&back, &target, 1, &target);
    }
    *result = target;
    return true;
}

// Must run before the keys or records change, as what it registers is the state that undo returns
// to. Location and height keys are registered for each dancer, body angles and turns only if the
// record rotates; a null record counts as rotating.
bool snp_snap_undo_setup_f(int32_t dance, DT_DATA_HNDL selection, const SNP_SNAP_INFO_TYPE* record) {
    const bool rotating = !record || record->snap_rotate_x || record->snap_rotate_y || record->snap_rotate_z;
    for_each_selected(dance, selection, [&](DT_DATA_HNDL dancer, int32_t, int32_t) {
        constexpr int32_t kinds[] = {DT_DATA_KIND_KEY_LOCATIONS, DT_DATA_KIND_KEY_HEIGHTS, DT_DATA_KIND_KEY_BODY_ANGLES,
                                     DT_DATA_KIND_KEY_TURNS};
        // Depends on the order of `kinds`: the two location kinds come first, so stopping at 2
        // leaves out body angles and turns.
        for (int32_t i = 0; i < (rotating ? 4 : 2) && !em_error_occurred_f(); ++i)
            snap_undo_register(dancer, dt_data_field_hndl_get_f(dancer, kinds[i]));
        if (em_error_occurred_f()) return;
        // Made before the step, so that undoing it takes away the records the snap stores; one
        // made here is taken away with them.
        const bool made = !dt_data_field_hndl_get_f(dancer, SNP_DATA_KIND_SNAP);
        DT_DATA_HNDL snaps = kfd_key_frame_data_hndl_add_if_not_found_f(
            dancer, SNP_DATA_KIND_SNAP, SNAP_VALUE_TYPE_BYTES, sizeof(SNP_SNAP_INFO_TYPE));
        if (!snaps) {
            if (!em_error_occurred_f())
                em_error_report_with_string("snp_snap_undo_setup_f - the snap data cannot be made");
            return;
        }
        // Data that has just been made is registered as an insertion, so undo removes it whole;
        // data that was there before is registered as a copy, so undo brings its old records back.
        if (made) {
            if (!dtu_data_undo_insert_or_remove_f(dancer, snaps) && !em_error_occurred_f())
                em_error_report_with_string("snp_snap_undo_setup_f - the undo copy cannot be made");
        } else {
            snap_undo_register(dancer, snaps);
        }
        kye_key_frame_kind_destructive_compressable_set(dancer, SNP_DATA_KIND_SNAP);
    });
    return !em_error_occurred_f();
}
