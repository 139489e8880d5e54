// Figure frame functions offered to plug-ins: a figure's (a dancer record's) floor location,
// altitude, turn, joint orientations, key tests and notes at a frame, by plug-in channel
// number: 1 floor x, 2 altitude plus the floor under the figure, 3 floor z, 1000000 turn in
// degrees, 1000001 stored altitude, 200 notes (key test only). Writes go without undo.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "gen/geometry.h"
#include "quaternion/quaternion.h"

constexpr int32_t FGF_CHANNEL_X = 1;
constexpr int32_t FGF_CHANNEL_ALTITUDE_ON_FLOOR = 2;
constexpr int32_t FGF_CHANNEL_Z = 3;
constexpr int32_t FGF_CHANNEL_NOTES = 200;
constexpr int32_t FGF_CHANNEL_TURN = 1000000;
constexpr int32_t FGF_CHANNEL_ALTITUDE = 1000001;

// The dancer value kind of a channel (1, 2, 3, 1000000, 1000001); -1 for any other number.
int32_t fgf_channel_id_to_dancer_frame_value_id(int32_t channel);
// The interpolated value of the channel at the frame; 0 for another number.
float fgf_frame_value_get_f(DT_DATA_HNDL figure, int32_t frame, int32_t channel);
// Writes the value as a key at the frame; the channel, or -1 (nothing written) for another number.
int32_t fgf_frame_value_set_f(DT_DATA_HNDL figure, int32_t frame, int32_t channel, float value);
// Whether the frame is a key of the channel (200: carries a note); false for another number.
bool fgf_frame_value_key_f(DT_DATA_HNDL figure, int32_t frame, int32_t channel);
// (floor x, stored altitude, floor z) at the frame.
void fgf_frame_position_get(DT_DATA_HNDL figure, int32_t frame, coord3* out);
// The joint's orientation at the frame (-1: the rest orientation); for the root joint with
// with_facing the turn is included.
void fgf_frame_joint_orientation_get(DT_DATA_HNDL figure, int32_t frame, int16_t joint, quaternion* out,
                                     unsigned char with_facing);
// Sets the joint's orientation at the frame (a body key made when missing).
void fgf_frame_joint_orientation_set(DT_DATA_HNDL figure, int32_t frame, int16_t joint, const quaternion* q);
// The same for frames[0..count) and orientations[0..count); nothing for a count below 1.
void fgf_frame_joint_orientations_set(DT_DATA_HNDL figure, int16_t joint, int32_t count, const int32_t* frames,
                                      const quaternion* orientations);
// Writes one orientation per joint slot of the figure's skeleton as the body key of the frame
// truncated toward zero; the array must hold one per slot.
void fgf_frame_all_joints_orientation_set(DT_DATA_HNDL figure, float frame, const quaternion* orientations);
// Whether the frame holds a body key or, with with_turn, a turn key. The joint is not used.
bool fgf_frame_joint_orientation_key_f(DT_DATA_HNDL figure, int32_t frame, int16_t joint, unsigned char with_turn);
// Stores the note (at most 255 characters of the 256 bytes) and its user value at the frame.
void fgf_frame_note_set(DT_DATA_HNDL figure, int32_t frame, const char* text, int32_t user_value);
// True with the note's 256 bytes and (when asked) its user value when the frame has a note.
bool fgf_frame_note_get_f(DT_DATA_HNDL figure, int32_t frame, char* out, int32_t* user_value);
