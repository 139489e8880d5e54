/*
 * Spreads a pose change made at one frame over the keys of a dancer's selected range. For each
 * selected joint it finds the rotation that leads from the present orientation to the wanted one,
 * then applies a weighted part of it to each keyed frame. The joint channels are separated before
 * the keys are read and united again afterwards.
 */
#include "edit_motion/range_edit.h"

#include <set>

#include "core/error_manager.h"
#include "dance/channels.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dt_data/dt_ordered_array.h"
#include "quaternion/unit_quaternion.h"
#include "skeleton/joint.h"

namespace {

// The frames in [start, end) keyed in any selected joint's channel.
std::set<int32_t> selected_keys_get(DT_DATA_HNDL dancer, JTS_SELECTION_HNDL joints, int16_t count, int32_t start,
                                    int32_t end) {
    // A set, so a frame keyed in several joints is listed once.
    std::set<int32_t> frames;
    for (int16_t joint = 0; joint < count; ++joint) {
        if (!jts_joint_selection_get_f(joints, joint)) continue;
        DT_DATA_HNDL channel = chn_channel_orientation_hndl_get_f(dancer, joint);
        // Starts at the first key at or after start; a missing channel or no such key gives -1 and
        // skips the joint.
        for (int32_t i = channel ? dt_data_element_index_equal_or_greater_get_f(channel, start) : -1; i >= 0;
             i = dt_data_element_next_get_f(channel, i)) {
            DT_ELEMENT_HEADER_TYPE header{};
            dt_data_element_get_partial_f(channel, &header, i, sizeof header, 0);
            // Keys come in rising frame order, so the first one at or past end finishes this
            // joint.
            if (header.id >= end) break;
            frames.insert(header.id);
        }
    }
    return frames;
}

} // namespace

// With start 10, fade in 20, fade out 40 and end 50, frame 15 weighs 0.5, frame 30 weighs 1 and
// frame 45 weighs 0.5. The last frame in the range, 49, still weighs 0.1.
float rer_range_edit_weight_get_f(int32_t frame, int32_t start, int32_t end, int32_t fade_in, int32_t fade_out) {
    // A fade-in equal to start means no ramp: the test avoids a division by zero and gives start
    // the full weight. Where the ramps overlap, the rising one wins.
    if (start <= frame && frame <= fade_in && fade_in != start)
        return static_cast<float>(frame - start) / static_cast<float>(fade_in - start);
    if (fade_out <= frame && frame <= end && fade_out != end)
        return 1.0f - static_cast<float>(frame - fade_out) / static_cast<float>(end - fade_out);
    return 1.0f;
}

void calculateCurrentFrameOrientation(quaternion* key, const quaternion* change, int32_t frame,
                                      DT_DATA_HNDL selection, DT_DATA_HNDL dancer) {
    if (!key || !change) return;
    const int32_t id = dr_dancer_id_get_f(dancer);
    const float weight = rer_range_edit_weight_get_f(frame, dn_dance_selection_start_get_f(selection),
                                                     dn_dance_selection_end_get_f(selection),
                                                     dn_dance_selection_fade_in_get_f(selection, id),
                                                     dn_dance_selection_fade_out_get_f(selection, id));
    // Works on a copy, because the caller applies the same change to further frames.
    quaternion normalised = *change;
    qt_normalize(&normalised);
    coord3 axis{};
    double radians = 0.0;
    qta_quat_to_angle_axis(&axis, &radians, &normalised);
    quaternion weighted{};
    // Scaling the angle about a fixed axis gives an even share of the turn: a change of 90 degrees
    // at weight 0.5 turns the key by 45.
    qta_angle_axis_to_quat(&weighted, &axis, radians * weight);
    quaternion turned{};
    // The change goes on the left, matching how the caller built it: at full weight, a key equal
    // to the present orientation becomes exactly the wanted one.
    qt_multiply(&turned, &weighted, key);
    qt_normalize(&turned);
    *key = turned;
}

bool addRelativeOffsetsToKeyframes(DT_DATA_HNDL dancer, dt_stamp_type stamp, int32_t current_frame,
                                   DT_DATA_HNDL selection, JTS_SELECTION_HNDL joints, SJV_VALUES_HNDL pose) {
    int32_t start = 0;
    int32_t end = 0;
    if (!dancer || !pose || !dn_dance_selection_get_f(selection, dr_dancer_id_get_f(dancer), &start, &end) ||
        start == end)
        return false;
    const int32_t id = dr_dancer_id_get_f(dancer);
    // A negative fade frame means there is none for this dancer.
    if (dn_dance_selection_fade_in_get_f(selection, id) < 0 || dn_dance_selection_fade_out_get_f(selection, id) < 0)
        return false;
    const int16_t count = skj_joint_count_get_f(dr_dancer_skeleton_get_f(dancer));
    if (chn_channels_orientation_separate_e(dancer, dancer)) return false;
    // The frames of all selected joints are pooled, so a joint is also written at frames where
    // only another selected joint had a key.
    const std::set<int32_t> keys = selected_keys_get(dancer, joints, count, start, end);
    // Having no keys is a failure, but it must not return here: the channels are separated by now
    // and have to be united below.
    bool ok = !keys.empty();
    for (int16_t joint = 0; ok && joint < count; ++joint) {
        if (!jts_joint_selection_get_f(joints, joint)) continue;
        uq_quaternion wanted_unit{};
        sjv_joint_orientation_get(pose, joint, &wanted_unit);
        quaternion wanted{};
        uq_convert_unit_to_float(&wanted, &wanted_unit);
        // Read before this joint's keys are written, since a write at or near the current frame
        // would alter what is measured here.
        quaternion now{};
        chn_channel_joint_orientation_get(dancer, current_frame, joint, &now);
        quaternion now_inverse{};
        qt_invert(&now_inverse, &now);
        quaternion change{};
        qt_multiply(&change, &wanted, &now_inverse); // change x now = wanted
        for (int32_t frame : keys) {
            quaternion key{};
            chn_channel_joint_orientation_get(dancer, frame, joint, &key);
            calculateCurrentFrameOrientation(&key, &change, frame, selection, dancer);
            if (!chn_channel_joint_orientation_set(dancer, stamp, frame, joint, &key)) {
                ok = false;
                break;
            }
        }
    }
    chn_channels_orientation_unite_e(dancer, dancer);
    return ok && !em_error_occurred_f();
}
