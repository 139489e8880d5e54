// Joint channels: a dancer's rotation keys kept per joint, one key-frame data record of shorts
// (4 per key: one unit quaternion) per joint, of kind 'CH' followed by the joint as a 16-bit
// number. A dancer whose rotations are in channels has no body record (kind 11). Separating
// moves body keys into channels and uniting joins them back, keeping stamps for undo.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "quaternion/quaternion.h"
#include "quaternion/unit_quaternion.h"
#include "skeleton/joint_selection.h"
#include "skeleton/joint_values.h"

constexpr int32_t CHN_KIND_BASE = fourcc("CH\0\0");

// 0x43480000 + the joint's low 16 bits.
int32_t chn_channel_kind_get_f(int16_t joint);
// The joint's channel, or null.
DT_DATA_HNDL chn_channel_orientation_hndl_get_f(DT_DATA_HNDL dancer, int16_t joint);
// The joint's channel, made when missing; null on failure.
DT_DATA_HNDL chn_channel_joint_orientation_create_f(DT_DATA_HNDL dancer, int16_t joint);
// The body record, made when missing as a 'KFDH' record of 4 shorts per joint of the skeleton.
DT_DATA_HNDL chn_channel_body_angles_create_f(DT_DATA_HNDL dancer);
// True when a dancer has no body record.
bool chn_channels_orientation_separate_check_f(DT_DATA_HNDL dancer);
// Moves the source's body keys into the target's channels (deleted keys keep their stamps) and
// removes the target's body record; nothing without a body record. The error state.
bool chn_channels_orientation_separate_e(DT_DATA_HNDL source, DT_DATA_HNDL target);
// Joins the source's channels into a new body record of the target with a key wherever any
// joint had one (joints without a key there interpolated), then removes the target's channels.
bool chn_channels_orientation_unite_e(DT_DATA_HNDL source, DT_DATA_HNDL target);
// Writes a float rotation as the joint's channel key at the frame, undoably; false without the channel.
bool chn_channel_joint_orientation_set(DT_DATA_HNDL dancer, dt_stamp_type stamp, int32_t frame, int16_t joint,
                                       const quaternion* q);
// Writes the selected joints (null: all) of the pose as channel keys at the whole time; false at
// the first joint without a channel.
bool chn_channel_joint_values_set(DT_DATA_HNDL dancer, dt_stamp_type stamp, double time, SJV_VALUES_HNDL pose,
                                  JTS_SELECTION_HNDL selection);
// Fills every joint of the pose from its channel at the time.
void chn_channel_joint_values_get(DT_DATA_HNDL dancer, double time, SJV_VALUES_HNDL pose);
// One joint's rotation at the time from its channel, as floats.
void chn_channel_joint_orientation_get(DT_DATA_HNDL dancer, double time, int16_t joint, quaternion* out);
// The same in 2.14 (Laban linear when the dancer's mode is 3, else linear); the between-keys answer.
int16_t chn_channel_joint_unit_orientation_get(DT_DATA_HNDL dancer, double time, int16_t joint, uq_quaternion* out);
// The joint's channel has a live key at the frame / any channel has.
bool chn_channel_joint_orientation_is_key_f(DT_DATA_HNDL dancer, int32_t frame, int16_t joint);
bool chn_channels_orientation_is_key_f(DT_DATA_HNDL dancer, int32_t frame);
// A new data-active array listing every child kind of the dancer as inactive, or null.
DT_DATA_HNDL chn_channels_data_active_create_f(DT_DATA_HNDL dancer);
// Sets every child kind of the dancer / every joint's channel kind to the flag; the error state.
bool chn_channel_data_active_set_all_e(DT_DATA_HNDL dancer, DT_DATA_HNDL active, boolean flag);
bool chn_channel_orientation_data_active_set_all_e(DT_DATA_HNDL dancer, DT_DATA_HNDL active, boolean flag);
