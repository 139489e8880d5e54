/*
 * Gives plug-ins frame access to a dancer by turning channel numbers into dancer value kinds and
 * passing the work to the dancer-frame and key-frame functions. Scalar reads, writes and key tests
 * go through one channel mapping, whose -1 makes each of them refuse an unknown channel. Joint
 * orientations go one at a time through the dancer-frame layer, or for the whole skeleton as one
 * packed body key. Nothing is kept between calls.
 */
#include "api/figure_frame.h"

#include <vector>

#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dance/key_frame_data.h"
#include "quaternion/unit_quaternion.h"
#include "skeleton/joint_values.h"

int32_t fgf_channel_id_to_dancer_frame_value_id(int32_t channel) {
    switch (channel) {
    case FGF_CHANNEL_X: return DRF_VALUE_X;
    case FGF_CHANNEL_ALTITUDE_ON_FLOOR: return DRF_VALUE_ALTITUDE_ON_FLOOR;
    case FGF_CHANNEL_Z: return DRF_VALUE_Z;
    case FGF_CHANNEL_TURN: return DRF_VALUE_TURN;
    case FGF_CHANNEL_ALTITUDE: return DRF_VALUE_ALTITUDE;
    default: return -1;
    }
}

float fgf_frame_value_get_f(DT_DATA_HNDL figure, int32_t frame, int32_t channel) {
    const int32_t kind = fgf_channel_id_to_dancer_frame_value_id(channel);
    return kind < 0 ? 0.0f : drf_dancer_frame_value_get_f(figure, static_cast<float>(frame), kind);
}

int32_t fgf_frame_value_set_f(DT_DATA_HNDL figure, int32_t frame, int32_t channel, float value) {
    const int32_t kind = fgf_channel_id_to_dancer_frame_value_id(channel);
    if (kind < 0) return -1;
    drf_dancer_frame_value_set_without_undo_e(figure, frame, kind, value);
    return channel;
}

bool fgf_frame_value_key_f(DT_DATA_HNDL figure, int32_t frame, int32_t channel) {
    // Notes must be tested before the mapping, which has no value kind for channel 200 and would
    // answer -1, so false.
    if (channel == FGF_CHANNEL_NOTES) return drf_dancer_frame_is_key_f(figure, frame, DT_DATA_KIND_DANCER_NOTES);
    const int32_t kind = fgf_channel_id_to_dancer_frame_value_id(channel);
    return kind >= 0 && drf_dancer_frame_value_is_key_f(figure, frame, kind);
}

void fgf_frame_position_get(DT_DATA_HNDL figure, int32_t frame, coord3* out) {
    if (!out) return;
    // Two calls fill the one point: the floor location gives x and z, the altitude gives y.
    drf_dancer_frame_location_get(figure, static_cast<float>(frame), &out->x, &out->z);
    drf_dancer_frame_altitude_get(figure, static_cast<float>(frame), &out->y);
}

void fgf_frame_joint_orientation_get(DT_DATA_HNDL figure, int32_t frame, int16_t joint, quaternion* out,
                                     unsigned char with_facing) {
    if (out) drf_dancer_frame_joint_orientation_get(figure, static_cast<float>(frame), joint, out, with_facing);
}

void fgf_frame_joint_orientation_set(DT_DATA_HNDL figure, int32_t frame, int16_t joint, const quaternion* q) {
    if (q) drf_dancer_frame_joint_orientation_set_without_undo_e(figure, static_cast<float>(frame), joint, q, 1);
}

void fgf_frame_joint_orientations_set(DT_DATA_HNDL figure, int16_t joint, int32_t count, const int32_t* frames,
                                      const quaternion* orientations) {
    if (!frames || !orientations) return;
    for (int32_t i = 0; i < count; ++i) fgf_frame_joint_orientation_set(figure, frames[i], joint, &orientations[i]);
}

void fgf_frame_all_joints_orientation_set(DT_DATA_HNDL figure, float frame, const quaternion* orientations) {
    if (!orientations) return;
    // The values record is made only to learn how many joint slots the skeleton has, and is
    // disposed of before the key is built.
    SJV_VALUES_HNDL values = ky_key_frame_joints_values_create_f(figure);
    if (!values) return;
    const int32_t n = sjv_joints_values_orientation_count_get_f(values);
    sjv_joints_values_dispose(values);
    std::vector<uq_quaternion> key(static_cast<size_t>(n > 0 ? n : 0));
    // Without slots nothing is written, so an empty array never reaches the conversion or the key.
    if (key.empty()) return;
    uq_convert_float_to_unit_array(key.data(), orientations, n);
    // The range starts at 0 and takes 8 per slot, so 20 slots give 160 and the whole body key is
    // replaced. Frame 12.9 writes to key 12.
    kfd_key_frame_data_set_without_undo_f(figure, DT_DATA_KIND_KEY_BODY_ANGLES, static_cast<int32_t>(frame), key.data(),
                                          0, 8 * n);
}

bool fgf_frame_joint_orientation_key_f(DT_DATA_HNDL figure, int32_t frame, int16_t, unsigned char with_turn) {
    // A body key holds the angles of all joints together, so the answer is the same for every
    // joint.
    return drf_dancer_frame_is_key_f(figure, frame, DT_DATA_KIND_KEY_BODY_ANGLES) ||
           (with_turn && drf_dancer_frame_is_key_f(figure, frame, DT_DATA_KIND_KEY_TURNS));
}

void fgf_frame_note_set(DT_DATA_HNDL figure, int32_t frame, const char* text, int32_t user_value) {
    drf_dancer_frame_note_set_e(figure, frame, text, user_value, 0);
}

bool fgf_frame_note_get_f(DT_DATA_HNDL figure, int32_t frame, char* out, int32_t* user_value) {
    return out && drf_dancer_frame_note_get_f(figure, frame, out, user_value);
}
