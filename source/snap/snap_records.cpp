/*
 * Writes, edits and copies the snap records that dancers hold per frame. The figure functions work
 * on one dancer over the frames from start up to but not including end; the animation functions
 * run them for the dancers in a selection. A record is read into a local copy, changed there and
 * stored back, and several operations then run a snap pass over the frames they touched. The error
 * manager's state is shared by all of this: frame loops test it after writing and stop at the
 * first error, leaving the frames already changed as they are.
 */
#include "snap/snap_records.h"

#include "core/error_manager.h"
#include "dance/dance.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "skeleton/joint.h"

namespace {

using figure_operation = bool (*)(int32_t, DT_DATA_HNDL, int32_t, int32_t, bool, dt_stamp_type);

// Runs a one-dancer operation over every selected dancer in dance order; stops on an error.
template <typename Operation>
void for_each_selected(int32_t dance, DT_DATA_HNDL selection, Operation operation) {
    // The error state is tested before each dancer, so an error pending on entry means that no
    // dancer is visited. Dancers for which the selection gives no range are skipped.
    const int32_t dancers = dn_dancer_count_get_f(dance);
    for (int32_t index = 0; index < dancers && !em_error_occurred_f(); ++index) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(dance, index);
        int32_t start = 0;
        int32_t end = 0;
        if (snp_snap_figure_selection_get_f(selection, dancer, &start, &end)) operation(dancer, start, end);
    }
}

void animation_flag_set(int32_t dance, DT_DATA_HNDL selection, bool flag, dt_stamp_type stamp,
                        figure_operation operation) {
    // The operation's bool answer is dropped: a dancer it merely fails for does not stop the walk,
    // while a recorded error does.
    for_each_selected(dance, selection, [&](DT_DATA_HNDL dancer, int32_t start, int32_t end) {
        operation(dance, dancer, start, end, flag, stamp);
    });
}

// The joint reaching lowest in the dancer's pose at the frame (joint origins), -1 without joints.
int16_t lowest_joint_get_f(DT_DATA_HNDL dancer, int32_t frame) {
    const int16_t joints = skj_joint_count_get_f(dr_dancer_skeleton_get_f(dancer));
    int16_t lowest = -1;
    float lowest_y = 0.0f;
    const coord3 origin{};
    for (int16_t joint = 0; joint < joints; ++joint) {
        coord3 at{};
        drf_dancer_frame_joint_position_get(dancer, frame, joint, &origin, &at);
        // The test for lowest < 0 lets the first joint in whatever its height, so a pose entirely
        // above 0 still gets an answer. The strict comparison keeps the lower-numbered joint when
        // two are equally low.
        if (lowest < 0 || at.y < lowest_y) {
            lowest = joint;
            lowest_y = at.y;
        }
    }
    return lowest;
}

} // namespace

bool snp_snap_figure_snap_keys_set_f(DT_DATA_HNDL dancer, int32_t start, int32_t end, const SNP_SNAP_INFO_TYPE* record,
                                     dt_stamp_type stamp) {
    if (!dancer || !record) return false;
    for (int32_t frame = start; frame < end; ++frame) {
        // With keyframes_only, the two end frames get the record whether or not they are
        // keyframes, so the range stays bounded by snaps. For start 10 and end 15, frames 10 and
        // 14 are stored; 11 to 13 are stored where snapable and cleared elsewhere, which removes
        // records left from before.
        if (!record->keyframes_only || frame == start || frame == end - 1 || snp_snapable_keyframe_f(dancer, frame))
            snp_snap_info_set_f(dancer, frame, record, stamp);
        else
            snp_snap_data_clear_f(dancer, frame, frame + 1, record->snap_location_y != 0, stamp);
        if (em_error_occurred_f()) return false;
    }
    return true;
}

bool snp_snap_figure_automatic_snap_keys_set_f(DT_DATA_HNDL dancer, int32_t start, int32_t end, dt_stamp_type stamp,
                                               const SNP_SNAP_INFO_TYPE* record) {
    if (!dancer || !record) return false;
    // A fresh record is used, so only the axis switches and the x and z following flags come from
    // the caller's record; its joint and offset are not taken over.
    SNP_SNAP_INFO_TYPE automatic;
    snp_snap_info_initialize(&automatic);
    automatic.automatic = 1;
    automatic.snap_location_x = record->snap_location_x;
    automatic.snap_location_y = record->snap_location_y;
    automatic.snap_location_z = record->snap_location_z;
    automatic.adjust_following_location_x = record->adjust_following_location_x;
    automatic.adjust_following_location_z = record->adjust_following_location_z;
    automatic.adjust_following_location_y = 0;
    for (int32_t frame = start; frame < end; ++frame) {
        // Unlike the function above, this one leaves skipped frames untouched instead of clearing
        // them, and gives the ends of the range no special treatment.
        if (record->keyframes_only && !snp_snapable_keyframe_f(dancer, frame)) continue;
        // The joint is chosen anew for each frame, so the snap can pass from one foot to the other
        // as the pose changes. A skeleton without joints gives -1 here.
        automatic.joint_id = lowest_joint_get_f(dancer, frame);
        snp_snap_info_set_f(dancer, frame, &automatic, stamp);
        // An error must not pass as a successful snap.
        if (em_error_occurred_f()) return false;
    }
    return true;
}

bool snp_snap_animation_auto_snap_f(int32_t dance, DT_DATA_HNDL selection, const SNP_SNAP_INFO_TYPE* record,
                                    dt_stamp_type stamp) {
    bool done = true;
    for_each_selected(dance, selection, [&](DT_DATA_HNDL dancer, int32_t start, int32_t end) {
        // The walk over the dancers cannot be broken off from here, so once one dancer has failed,
        // done turns the remaining calls into no-ops.
        if (done && !snp_snap_figure_automatic_snap_keys_set_f(dancer, start, end, stamp, record)) done = false;
    });
    return done && !em_error_occurred_f();
}

bool snp_snap_figure_adjust_following_set_f(int32_t, DT_DATA_HNDL dancer, int32_t start, int32_t end, bool flag,
                                            dt_stamp_type stamp) {
    for (int32_t frame = start; frame < end; ++frame) {
        SNP_SNAP_INFO_TYPE record{};
        // Frames without a record are passed over, so this never creates a snap. The y following
        // flag keeps its value.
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

bool snp_snap_figure_keyframes_only_set_f(int32_t dance, DT_DATA_HNDL dancer, int32_t start, int32_t end, bool flag,
                                          dt_stamp_type stamp) {
    // Switching on thins the records out: they stay at the ends of the range and at snapable
    // keyframes and are cleared in between. Switching off fills the gaps again from the records
    // that remain.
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
                snp_snap_data_clear_f(dancer, frame, frame + 1, record.snap_location_y != 0, stamp);
            }
            if (em_error_occurred_f()) return false;
        }
    } else {
        bool carrying = false;
        SNP_SNAP_INFO_TYPE carried{};
        // The walk runs backwards because a record applies to the frames leading up to it. It is
        // carried to earlier frames until another record takes over or a snapable keyframe without
        // one ends it. For frames 0 to 9 with records at 4 and 9 and a bare keyframe at 6, frames
        // 9, 8 and 7 get the record of 9, frames 6 and 5 get nothing, and 4 down to 0 get that of
        // 4, if no other bare keyframe intervenes.
        for (int32_t frame = end - 1; frame >= start; --frame) {
            SNP_SNAP_INFO_TYPE own{};
            const bool has = snp_snap_info_get_f(dancer, frame, &own);
            if (has) {
                carried = own;
                carrying = true;
            } else if (snp_snapable_keyframe_f(dancer, frame)) {
                carrying = false;
            }
            if (!carrying) continue;
            // The carried record is also written back to the frame it came from, so that frame
            // loses its keyframes_only mark too.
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
        // Location is judged by x alone, since x and z are switched together below.
        const bool was = altitude ? record.snap_location_y != 0 : record.snap_location_x != 0;
        // Clearing has to come before the store: the local copy read above survives it and is put
        // back with the new switches. In the other order the clear would follow the record just
        // stored.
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

bool snp_snap_figure_same_as_next_set_f(int32_t dance, DT_DATA_HNDL dancer, int32_t start, int32_t end,
                                        dt_stamp_type stamp) {
    SNP_SNAP_INFO_TYPE record{};
    // The search starts from the last frame of the range, and record receives what is found there.
    // Without a following record nothing is changed.
    const int32_t next = snp_snap_figure_next_get_f(dancer, end - 1, &record);
    if (next < 0) return false;
    // With start 10, end 15 and the next record at 20, a keyframes_only record fills 10 to 14,
    // while any other also closes the gap and fills 10 to 19. Frame 20 itself is not rewritten.
    const int32_t fill_end = record.keyframes_only ? end : next;
    const coord3 point = record.offset;
    coord3 target{};
    // The target is worked out before any record or key is changed, so it rests on the pose as it
    // stood. The same joint and offset are used at both frames.
    snp_snap_figure_frame_snap_position_get(dance, dancer, start, record.joint_id, &point, dancer, next,
                                            record.joint_id, &point, &target);
    // The height is shifted by the difference between the two floors: with the floor at 2 at next
    // and 0.5 at start, a target.y of 3 becomes 4.5.
    target.y += drf_dancer_frame_floor_y_get_f(dancer, next) - drf_dancer_frame_floor_y_get_f(dancer, start);
    record.adjust_following_location_x = record.adjust_following_location_y = record.adjust_following_location_z = 0;
    const bool ok = snp_snap_figure_snap_keys_set_f(dancer, start, fill_end, &record, stamp);
    // The start frame's old location keys go, but it keeps the record just stored there.
    snp_snap_data_clear_f(dancer, start, start + 1, false, stamp);
    if (ok) snp_snap_info_set_f(dancer, start, &record, stamp);
    // Only the axes that the record snaps get a value; the others keep what the start frame has
    // after the clear.
    if (record.snap_location_x) drf_dancer_frame_value_set_without_undo_e(dancer, start, DRF_VALUE_X, target.x);
    if (record.snap_location_y)
        drf_dancer_frame_value_set_without_undo_e(dancer, start, DRF_VALUE_ALTITUDE_ON_FLOOR, target.y);
    if (record.snap_location_z) drf_dancer_frame_value_set_without_undo_e(dancer, start, DRF_VALUE_Z, target.z);
    if (ok) snp_snap_figure_snap_e(dance, dancer, start, fill_end, stamp);
    return ok && !em_error_occurred_f();
}

void snp_snap_animation_same_as_next_e(int32_t dance, DT_DATA_HNDL selection, dt_stamp_type stamp) {
    // The answer is ignored, so a dancer with no following record does not keep the others from
    // being done.
    for_each_selected(dance, selection, [&](DT_DATA_HNDL dancer, int32_t start, int32_t end) {
        snp_snap_figure_same_as_next_set_f(dance, dancer, start, end, stamp);
    });
}

bool snp_snap_figure_same_as_previous_set_f(int32_t dance, DT_DATA_HNDL dancer, int32_t start, int32_t end,
                                            dt_stamp_type stamp) {
    SNP_SNAP_INFO_TYPE record{};
    const int32_t previous = snp_snap_figure_previous_get_f(dancer, start, &record);
    if (previous < 0) return false;
    // With the previous record at 4, start 10 and end 15, a keyframes_only record fills 10 to 14
    // and any other fills 5 to 14. The snap pass below covers 5 to 14 in both cases, so the gap is
    // brought up to date as well.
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
