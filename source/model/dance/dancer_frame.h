// A dancer at a frame: where it is, how high, which way it faces and how it is posed at any
// time (a float or double frame number, interpolated between keys; -1 is no motion: the
// default pose, location (0, 0), altitude 0, turn 0), the writing of one value as a key with or
// without undo, key tests, frame notes and the geometry of a posed dancer. Value kinds:
// 0 floor x, 1 floor z, 2 altitude plus floor offset (altitude when writing), 3 altitude,
// 4 turn in degrees. Turns are kept as unsigned 16-bit angles, 65536 = a full turn.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "gen/geometry.h"
#include "quaternion/quaternion.h"
#include "skeleton/joint_values.h"

enum : int32_t {
    DRF_VALUE_X = 0,
    DRF_VALUE_Z = 1,
    DRF_VALUE_ALTITUDE_ON_FLOOR = 2,
    DRF_VALUE_ALTITUDE = 3,
    DRF_VALUE_TURN = 4,
};
constexpr int32_t DRF_NOTE_SIZE = 256;

// Degrees to the 16-bit turn unit (x 182.04443 to the nearest unit, low 16 bits) and back
// (x 0.00549316).
uint16_t drf_degrees_to_turn_f(float degrees);
float drf_turn_to_degrees_f(uint16_t turn);

// Getters ---------------------------------------------------------------------------------------
void drf_dancer_frame_location_get(DT_DATA_HNDL dancer, float time, float* x, float* z);
void drf_dancer_frame_altitude_get(DT_DATA_HNDL dancer, float time, float* altitude);
// Degrees 0..360, the shorter way between keys.
void drf_dancer_frame_turn_get(DT_DATA_HNDL dancer, float time, float* degrees);
// The value of a kind; 0 for an unknown kind.
float drf_dancer_frame_value_get_f(DT_DATA_HNDL dancer, float time, int32_t kind);
// One joint's rotation (linear between its keys whatever the mode); for the root with
// include_facing, turned about y by the turn first.
void drf_dancer_frame_joint_orientation_get(DT_DATA_HNDL dancer, float time, int16_t joint, quaternion* out,
                                            boolean include_facing);
// Fills a pose of the dancer's skeleton at the time by the dancer's mode; returns values.
SJV_VALUES_HNDL drf_dance_frame_joints_values_retrieve_f(DT_DATA_HNDL dancer, double time, SJV_VALUES_HNDL values);
// A new pose at the time (the caller disposes it); null when it cannot be made.
SJV_VALUES_HNDL drf_dance_frame_joints_values_get_f(DT_DATA_HNDL dancer, double time);
// The same with the turn folded into the root joint.
SJV_VALUES_HNDL drf_dance_frame_joints_values_get_include_facing_f(DT_DATA_HNDL dancer, double time);
// Maps from the joint's frame to the figure's under the pose with facing: mode 1 one point,
// mode 2 a box (two corners). Nothing when the pose cannot be made.
void drf_dancer_frame_joint_coord_transform(DT_DATA_HNDL dancer, double time, int16_t joint, const coord3* in,
                                            coord3* out, int32_t mode);
// The joint's accumulated rotation under the pose with facing; false when it cannot be made.
bool drf_dancer_frame_joint_total_xfms_get_f(DT_DATA_HNDL dancer, double time, int16_t joint, quaternion* out);
// World position of a point given in the joint's frame.
void drf_dancer_frame_joint_position_get(DT_DATA_HNDL dancer, double time, int16_t joint, const coord3* local,
                                         coord3* out);
// The joint part's box in the world (min x, y, z, max x, y, z); false (box untouched) without a part.
bool drf_dancer_frame_joint_bounding_box_get_f(DT_DATA_HNDL dancer, double time, int16_t joint, float box[6]);
// The union of all joint boxes, always written (largest float and its negative when none);
// true when some joint had one.
bool drf_dancer_frame_bounding_box_get_f(DT_DATA_HNDL dancer, double time, float box[6]);
// How far a pinned dancer is lifted so its lowest point touches the floor; 0 when not pinned.
float drf_dancer_frame_floor_y_get_f(DT_DATA_HNDL dancer, double time);

// Key tests -------------------------------------------------------------------------------------
// The dancer has the record and a live key at the frame.
bool drf_dancer_frame_is_key_f(DT_DATA_HNDL dancer, int32_t frame, int32_t kind);
// By value kind; kind 2 also counts a body key.
bool drf_dancer_frame_value_is_key_f(DT_DATA_HNDL dancer, int32_t frame, int32_t value_kind);
// Element index of the first key after the frame, -1 when none, 0 without the record.
int32_t drf_dancer_frame_next_key_get_f(DT_DATA_HNDL dancer, int32_t frame, int32_t kind);

// Setters with undo (one key under the stamp; false without the record) -------------------------
bool drf_dancer_frame_location_set(DT_DATA_HNDL dancer, int32_t frame, float x, float z, dt_stamp_type stamp);
bool drf_dancer_frame_altitude_set(DT_DATA_HNDL dancer, int32_t frame, float altitude, dt_stamp_type stamp);
bool drf_dancer_frame_turn_set(DT_DATA_HNDL dancer, int32_t frame, float degrees, dt_stamp_type stamp);
void drf_dancer_frame_value_set(DT_DATA_HNDL dancer, int32_t frame, int32_t kind, float value, dt_stamp_type stamp);
// Makes the frame a body key (or channel key) in which only the joint takes q; the error state.
bool drf_dancer_frame_joint_orientation_set_e(DT_DATA_HNDL dancer, float frame, int16_t joint, const quaternion* q,
                                              dt_stamp_type stamp);
// Writes the note (at most 255 characters) undoably, then its user value; the error state.
bool drf_dancer_frame_note_set_e(DT_DATA_HNDL dancer, int32_t frame, const char* text, int32_t user_value,
                                 dt_stamp_type stamp);

// Setters without undo --------------------------------------------------------------------------
bool drf_dancer_frame_value_set_without_undo_e(DT_DATA_HNDL dancer, int32_t frame, int32_t kind, float value);
// Overwrites the joint in a body key at the frame; without one, makes a key undoably.
bool drf_dancer_frame_joint_orientation_set_without_undo_e(DT_DATA_HNDL dancer, float frame, int16_t joint,
                                                           const quaternion* q, dt_stamp_type stamp);
// Turns the value's in-between value at the frame into a key (no change when it is one).
void drf_dancer_frame_key_frame(DT_DATA_HNDL dancer, int32_t frame, int32_t kind);

// Notes -----------------------------------------------------------------------------------------
// The note keyed exactly at the frame into text (256 bytes of room) and its user value (null
// skipped); false when there is none.
bool drf_dancer_frame_note_get_f(DT_DATA_HNDL dancer, int32_t frame, char* text, int32_t* user_value);
