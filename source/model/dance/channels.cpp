/*
 * Keeps a dancer's rotation keys in one record per joint instead of one body record that holds the
 * joints side by side, and converts between the two layouts. A joint's channel is found among the
 * dancer's children by its kind alone. Reading goes through
 * chn_channel_joint_unit_orientation_get, which interpolates within the channel or gives the
 * skeleton's default rotation without one; writing needs a channel made beforehand and fails
 * otherwise. Each conversion removes the layout it replaces only after the new one is complete, so
 * a failure midway leaves the old keys in place.
 */
#include "dance/channels.h"

#include <cstring>

#include "core/error_manager.h"
#include "dance/dancer.h"
#include "dance/key_frame.h"
#include "dance/key_frame_data.h"
#include "dance/laban_linear.h"
#include "dt_data/dt_data_variables.h"
#include "dt_data/dt_ordered_array.h"
#include "dt_data/dt_sparse_array.h"
#include "skeleton/joint.h"

namespace {

constexpr int32_t channel_values = 4; // one unit quaternion as shorts

// The upper half of the kind marks a channel and the lower half is the joint, so 0x43480005 passes
// as joint 5 and 0x43490000 does not.
bool is_channel_kind(int32_t kind) {
    return (static_cast<uint32_t>(kind) & 0xffff0000u) == static_cast<uint32_t>(CHN_KIND_BASE);
}

int16_t joints_of(DT_DATA_HNDL dancer) {
    return skj_joints_orientation_active_count_get_f(ky_key_frame_skeleton_get_f(dancer));
}

// The element kind is tested first because only a container of handles may have its elements read
// as children; empty slots are passed over.
template <class F>
void for_each_child(DT_DATA_HNDL dancer, F&& f) {
    if (dt_data_element_kind_get_f(dancer) != DT_ELEMENT_KIND_DATA_HNDL) return;
    for (int32_t i = 0; i < dt_data_element_count_get_f(dancer); ++i)
        if (DT_DATA_HNDL child = dt_data_element_hndl_get_f(dancer, i)) f(child);
}

// Copies every element header and joint j's rotation of the body record into the channel.
bool channel_fill_e(DT_DATA_HNDL body, DT_DATA_HNDL channel, int16_t joint) {
    // True means failure. The channel is resized before any element pointer is taken, because
    // resizing may move its data.
    const int32_t n = dt_data_element_count_get_f(body);
    if (dt_data_element_count_set_e(channel, n)) return true;
    dt_data_lock(body);
    for (int32_t k = 0; k < n; ++k) {
        const char* from = dt_data_element_index_ptr_get_f(body, k);
        char* to = dt_data_element_index_ptr_get_f(channel, k);
        // The header goes over byte for byte, so each channel keeps the body key's frame and
        // stamps. A rotation takes 8 bytes, so joint 3 is read 24 bytes past the header, while in
        // the channel it always comes directly after the header.
        std::memcpy(to, from, KY_ELEMENT_HEADER_SIZE);
        std::memcpy(to + KY_ELEMENT_HEADER_SIZE, from + KY_ELEMENT_HEADER_SIZE + 8 * joint, 8);
    }
    dt_data_unlock(body);
    return false;
}

} // namespace

// The cast to 16 unsigned bits keeps a negative joint from changing the upper half by sign
// extension: -1 gives 0x4348FFFF, still a channel kind.
int32_t chn_channel_kind_get_f(int16_t joint) { return CHN_KIND_BASE + static_cast<uint16_t>(joint); }

DT_DATA_HNDL chn_channel_orientation_hndl_get_f(DT_DATA_HNDL dancer, int16_t joint) {
    return dt_data_field_hndl_get_f(dancer, chn_channel_kind_get_f(joint));
}

DT_DATA_HNDL chn_channel_joint_orientation_create_f(DT_DATA_HNDL dancer, int16_t joint) {
    return kfd_key_frame_data_hndl_add_if_not_found_f(dancer, chn_channel_kind_get_f(joint), DTV_TYPE_SHORT,
                                                      channel_values);
}

// The element size follows the dancer's own skeleton: 20 joints make 80 shorts, or 160 bytes of
// rotations a key.
DT_DATA_HNDL chn_channel_body_angles_create_f(DT_DATA_HNDL dancer) {
    return kfd_key_frame_data_hndl_add_if_not_found_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES, DTV_TYPE_SHORT,
                                                      channel_values * joints_of(dancer));
}

// A dancer with neither a body record nor any channel also answers true; a null dancer answers
// false.
bool chn_channels_orientation_separate_check_f(DT_DATA_HNDL dancer) {
    return dancer && !dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
}

bool chn_channels_orientation_separate_e(DT_DATA_HNDL source, DT_DATA_HNDL target) {
    DT_DATA_HNDL body = dt_data_field_hndl_get_f(source, DT_DATA_KIND_KEY_BODY_ANGLES);
    if (!ky_key_frame_record_check_f(body) || !target) return em_error_occurred_f();
    if (dt_data_deletion_commit_e(body, 0)) return true;
    int16_t joints = joints_of(source);
    // The smaller of the skeleton's and the key data's joint counts is used, so that
    // channel_fill_e does not read past the end of a body element.
    if (joints > ky_key_frame_joint_count_get_f(source)) joints = ky_key_frame_joint_count_get_f(source);
    for (int16_t j = 0; j < joints; ++j) {
        DT_DATA_HNDL channel = chn_channel_joint_orientation_create_f(target, j);
        if (!channel || channel_fill_e(body, channel, j)) return true;
    }
    // Source and target may be the same dancer, and then this is the very record the channels were
    // filled from; it must not go before the loop has ended.
    dt_data_element_data_hndl_delete(target, dt_data_field_hndl_get_f(target, DT_DATA_KIND_KEY_BODY_ANGLES));
    return em_error_occurred_f();
}

bool chn_channels_orientation_unite_e(DT_DATA_HNDL source, DT_DATA_HNDL target) {
    if (!source || !target) return em_error_occurred_f();
    ky_key_frame_deletion_commit(source, 1);
    // An existing body record would be found and reused by the create call, old keys included, so
    // it is removed first.
    dt_data_element_data_hndl_delete(target, dt_data_field_hndl_get_f(target, DT_DATA_KIND_KEY_BODY_ANGLES));
    DT_DATA_HNDL body = chn_channel_body_angles_create_f(target);
    if (!body) return true;
    // The list is built after the body record, so when source and target are the same dancer that
    // record is listed too, as inactive. Then only the joint channels are switched on, and the
    // walk below stops at their keys and not at those of other data.
    DT_DATA_HNDL active = chn_channels_data_active_create_f(source);
    SJV_VALUES_HNDL pose = sjv_joints_values_create_f(ky_key_frame_skeleton_get_f(source));
    bool failed = !active || !pose || chn_channel_orientation_data_active_set_all_e(source, active, 1) ||
                  sjv_joints_values_orientation_count_get_f(pose) != ky_key_frame_joint_count_get_f(target);
    // Visits the union of the channels' key frames: with joint 0 keyed at 0 and 10 and joint 1 at
    // 5, body keys arise at 0, 5 and 10, and joint 0 is interpolated at 5. A failed setup starts
    // at -1 and skips the loop. The pose's rotations are stored as a whole element, hence the
    // earlier test that its count equals the target's.
    for (int32_t frame = failed ? -1 : ky_key_frame_next_key_id_get_f(source, -1, active); frame >= 0;
         frame = ky_key_frame_next_key_id_get_f(source, frame, active)) {
        chn_channel_joint_values_get(source, frame, pose);
        sjv_joints_values_lock(pose);
        failed = sdt_sparse_data_element_set_f(body, frame, sjv_joints_values_orientation_ptr_get_f(pose)) < 0;
        sjv_joints_values_unlock(pose);
        if (failed) break;
    }
    if (!failed) {
        const int16_t joints = joints_of(target);
        for (int16_t j = 0; j < joints; ++j)
            dt_data_element_data_hndl_delete(target, chn_channel_orientation_hndl_get_f(target, j));
    }
    dt_data_dispose(active);
    sjv_joints_values_dispose(pose);
    return failed || em_error_occurred_f();
}

bool chn_channel_joint_orientation_set(DT_DATA_HNDL dancer, dt_stamp_type stamp, int32_t frame, int16_t joint,
                                       const quaternion* q) {
    DT_DATA_HNDL channel = chn_channel_orientation_hndl_get_f(dancer, joint);
    if (!ky_key_frame_record_check_f(channel) || !q ||
        dt_data_element_size_get_f(channel) != KY_ELEMENT_HEADER_SIZE + 8)
        return false;
    // The element size was checked to be a header and 8 bytes because exactly one unit quaternion
    // is written over the key's data.
    uq_quaternion unit;
    uq_convert_float_to_unit(&unit, q);
    return !dt_data_undoable_element_replace_data_e(channel, stamp, &unit, frame);
}

bool chn_channel_joint_values_set(DT_DATA_HNDL dancer, dt_stamp_type stamp, double time, SJV_VALUES_HNDL pose,
                                  JTS_SELECTION_HNDL selection) {
    // The fraction of the time is cut off: 12.9 writes at frame 12. Joints written before one that
    // fails keep their new keys.
    const auto frame = static_cast<int32_t>(time);
    const int16_t joints = joints_of(dancer);
    for (int16_t j = 0; j < joints; ++j) {
        if (!jts_joint_selection_get_f(selection, j)) continue;
        quaternion q;
        sjv_joint_orientation_float_get(pose, j, &q);
        if (!chn_channel_joint_orientation_set(dancer, stamp, frame, j, &q)) return false;
    }
    return true;
}

void chn_channel_joint_values_get(DT_DATA_HNDL dancer, double time, SJV_VALUES_HNDL pose) {
    // The pose decides how many joints are filled, not the dancer. It stays locked while the raw
    // pointer into it is in use.
    const int16_t count = sjv_joints_values_orientation_count_get_f(pose);
    sjv_joints_values_lock(pose);
    uq_quaternion* out = sjv_joints_values_orientation_ptr_get_f(pose);
    for (int16_t j = 0; out && j < count; ++j) chn_channel_joint_unit_orientation_get(dancer, time, j, &out[j]);
    sjv_joints_values_unlock(pose);
}

void chn_channel_joint_orientation_get(DT_DATA_HNDL dancer, double time, int16_t joint, quaternion* out) {
    if (!out) return;
    // 16384 is 1.0 in 2.14, so this is the rotation that turns nothing; it gives the conversion a
    // defined value to start from.
    uq_quaternion unit{16384, {0, 0, 0}};
    chn_channel_joint_unit_orientation_get(dancer, time, joint, &unit);
    uq_convert_unit_to_float(out, &unit);
}

int16_t chn_channel_joint_unit_orientation_get(DT_DATA_HNDL dancer, double time, int16_t joint, uq_quaternion* out) {
    if (!out) return 0;
    DT_DATA_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
    DT_DATA_HNDL channel = chn_channel_orientation_hndl_get_f(dancer, joint);
    // A missing channel, or one whose elements are not a single quaternion, gives the skeleton's
    // default rotation and the answer 0.
    if (!ky_key_frame_record_check_f(channel) || dt_data_element_size_get_f(channel) != KY_ELEMENT_HEADER_SIZE + 8) {
        skj_joint_orientation_default_get_e(skeleton, joint, out);
        return 0;
    }
    const ky_interp_function_type function = dr_dancer_joint_angles_interp_mode_get_f(dancer) == 3
                                                 ? lli_laban_linear_interp_function_single_angle_f
                                                 : ky_key_frame_interp_between_key_function_single_angle_f;
    return ky_key_frame_interp_between_key_get_f(channel, time, out, function, skeleton, -joint);
}

bool chn_channel_joint_orientation_is_key_f(DT_DATA_HNDL dancer, int32_t frame, int16_t joint) {
    DT_DATA_HNDL channel = chn_channel_orientation_hndl_get_f(dancer, joint);
    return ky_key_frame_record_check_f(channel) && dt_data_element_index_equal_get_f(channel, frame) >= 0;
}

bool chn_channels_orientation_is_key_f(DT_DATA_HNDL dancer, int32_t frame) {
    bool found = false;
    // Only channel kinds are asked, so a key at this frame in some other data of the dancer does
    // not count. The walk has no early exit; the flag makes the remaining children cost nothing.
    for_each_child(dancer, [&](DT_DATA_HNDL child) {
        if (!found && is_channel_kind(dt_data_kind_get_f(child)) && ky_key_frame_record_check_f(child))
            found = dt_data_element_index_equal_get_f(child, frame) >= 0;
    });
    return found;
}

DT_DATA_HNDL chn_channels_data_active_create_f(DT_DATA_HNDL dancer) {
    DT_DATA_HNDL active = ac_data_active_create_f();
    // A partly filled list is disposed, so the caller gets either a complete one or null.
    if (active && chn_channel_data_active_set_all_e(dancer, active, 0)) {
        dt_data_dispose(active);
        return nullptr;
    }
    return active;
}

bool chn_channel_data_active_set_all_e(DT_DATA_HNDL dancer, DT_DATA_HNDL active, boolean flag) {
    bool failed = false;
    for_each_child(dancer, [&](DT_DATA_HNDL child) {
        if (!failed) failed = ac_data_active_set_e(active, dt_data_kind_get_f(child), flag);
    });
    return failed;
}

bool chn_channel_orientation_data_active_set_all_e(DT_DATA_HNDL dancer, DT_DATA_HNDL active, boolean flag) {
    // Goes by joint number and not by the children present, so kinds of joints without a channel
    // are set as well.
    const int16_t joints = joints_of(dancer);
    for (int16_t j = 0; j < joints; ++j)
        if (ac_data_active_set_e(active, chn_channel_kind_get_f(j), flag)) return true;
    return false;
}
