// Key-frame store: a dancer's motion as sparse keys, one ordered undoable child record per kind
// of value (body rotations 11, floor location 'KYLf', height 'KYHf', turn 15, notes 33 and any
// key-frame data record), each element a 16-byte header whose id is the frame, then the value.
// Here: binding a dancer to its skeleton, finding keys, a record's value at any time through an
// interpolation function, making keys, writing poses, one-frame copies, undo and commit. Frames
// count from 0; a live key has an id other than -1 and deleted_stamp 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "dt_data/dt_data.h"
#include "file/file_manager.h"
#include "gen/geometry.h"
#include "quaternion/unit_quaternion.h"
#include "skeleton/joint_selection.h"
#include "skeleton/joint_values.h"

constexpr int32_t KFD_SIGNATURE = fourcc("KFDH");
constexpr int32_t KY_ELEMENT_HEADER_SIZE = 16;

#pragma pack(push, 2)
// What a key-frame data record, and the location and height records, say about their values.
struct KFD_KEY_FRAME_DATA_HEADER_INFO_TYPE {
    int32_t header_size;        // 20
    int32_t signature;          // 'KFDH'
    int32_t element_type_count; // 1
    int32_t element_type;       // value type: 0 char, 1 boolean, 2 short, 3 long, 4 float, 5 double
    int32_t count;              // values per key
};
struct KY_KEY_LOCATION_TYPE {
    DT_ELEMENT_HEADER_TYPE header;
    float x;
    float z;
};
struct KY_KEY_HEIGHT_TYPE {
    DT_ELEMENT_HEADER_TYPE header;
    float y;
};
struct KY_KEY_TURN_TYPE {
    DT_ELEMENT_HEADER_TYPE header;
    uint16_t angle; // 65536 = one full turn
};
struct KY_KEY_FRAME_BODY_ANGLES_TYPE {
    DT_ELEMENT_HEADER_TYPE header;
    uq_quaternion joint_angles[1]; // one per joint of the skeleton
};
struct KY_KEY_LOCATIONS_TYPE {
    DT_DATA_HEADER_TYPE_STRUCT data_header;
    KFD_KEY_FRAME_DATA_HEADER_INFO_TYPE header_info;
    int32_t saved_change_stamp;
    KY_KEY_LOCATION_TYPE location_array[1];
};
struct KY_KEY_HEIGHTS_TYPE {
    DT_DATA_HEADER_TYPE_STRUCT data_header;
    KFD_KEY_FRAME_DATA_HEADER_INFO_TYPE header_info;
    int32_t saved_change_stamp;
    KY_KEY_HEIGHT_TYPE height_array[1];
};
#pragma pack(pop)
static_assert(sizeof(KFD_KEY_FRAME_DATA_HEADER_INFO_TYPE) == 20);
static_assert(sizeof(KY_KEY_LOCATION_TYPE) == 24);
static_assert(sizeof(KY_KEY_HEIGHT_TYPE) == 20);
static_assert(sizeof(KY_KEY_TURN_TYPE) == 18);
static_assert(offsetof(KY_KEY_FRAME_BODY_ANGLES_TYPE, joint_angles) == 16);
static_assert(offsetof(KY_KEY_LOCATIONS_TYPE, header_info) == 84);
static_assert(offsetof(KY_KEY_LOCATIONS_TYPE, saved_change_stamp) == 104);
static_assert(offsetof(KY_KEY_LOCATIONS_TYPE, location_array) == 108);
static_assert(offsetof(KY_KEY_HEIGHTS_TYPE, height_array) == 108);

// Interpolation callbacks. (time, frame of the key before or -1, frame of the key after or -1,
// data of those keys or null, out, user record, second user value) -> 0 default written,
// 1 value written, 2 copy the key before.
using ky_interp_function_type = int16_t (*)(double time, int32_t before, int32_t after, const char* before_data,
                                            const char* after_data, char* out, DT_DATA_HNDL user, int32_t user2);
// Spline callbacks: the frame, the four key frames k0..k3 (-1 without keys), their data, out, user.
using ky_spline_function_type = int16_t (*)(int32_t frame, int32_t k0, int32_t k1, int32_t k2, int32_t k3,
                                            const char* d0, const char* d1, const char* d2, const char* d3, char* out,
                                            DT_DATA_HNDL user);

// Skeleton binding ----------------------------------------------------------------------------
// Attaches a skeleton (null: the built-in human skeleton, not stored; a reference record goes in
// as a reference) and sizes the body keys to its joints. Returns the error state.
bool ky_key_frame_skeleton_set_e(DT_DATA_HNDL dancer, DT_DATA_HNDL skeleton);
// The skeleton to use (cached in the dancer's memory-only field, which owns a reference): the
// named file's figure (else the built-in figure of its name), the stored one, the human one,
// else an unlinked skeleton of the body keys' joint count. Load failures are cleared, and a named
// file not found is noted in the log. Null for a null dancer, and (reported, nothing cached) for
// one whose body keys claim more joints than a figure can hold: a damaged dancer.
DT_DATA_HNDL ky_key_frame_skeleton_get_f(DT_DATA_HNDL dancer);
// Resolves the dancer's figure and reports, naming the dancer, when no figure fits its body keys:
// keys wider than any figure (it is left without one), or keys that no figure it can use has as
// many joints as (it is shown on a stand-in). Whether it reported; then whether the dancer is on a
// stand-in (else without a figure) and the joints its keys are laid out for.
bool ky_key_frame_skeleton_check_e(DT_DATA_HNDL dancer, bool* stand_in, int32_t* joints);
// True and the file when the dancer names a skeleton file (the stored path brought up to date).
bool ky_keyframe_skeleton_file_identifier_get_f(DT_DATA_HNDL dancer, FM_FILE_IDENTIFIER_TYPE* out);
// Brings the dancer's stored skeleton file up to date, looking beside `place` (the file the
// dance is read from) when the stored names do not lead to it; silent, nothing without a path.
void ky_keyframe_skeleton_file_beside_find(DT_DATA_HNDL dancer, const FM_FILE_IDENTIFIER_TYPE* place);
// Records the skeleton file (false unless the file holds a skeleton) or, for null, forgets it;
// both clear the cached skeleton.
bool ky_keyframe_skeleton_file_set_f(DT_DATA_HNDL dancer, const FM_FILE_IDENTIFIER_TYPE* file);
// Joints per body key, (element size - 16) / 8, at most SKJ_JOINT_COUNT_MAX; 0 without a body record.
int16_t ky_key_frame_joint_count_get_f(DT_DATA_HNDL dancer);
// A new pose of the dancer's skeleton (the caller disposes it), or null.
SJV_VALUES_HNDL ky_key_frame_joints_values_create_f(DT_DATA_HNDL dancer);
// A new pose holding the dancer's rotations at the frame by its mode, normalised; null on failure.
SJV_VALUES_HNDL ky_key_frame_joints_values_get_f(DT_DATA_HNDL dancer, int32_t frame);

// Finding keys --------------------------------------------------------------------------------
// Whether a record has the key-frame form (element kind 3, elements of 16 bytes or more).
bool ky_key_frame_record_check_f(DT_DATA_HNDL record);
// Index of the last live key at or before the frame; else the first live key; else 0.
int32_t ky_closest_key_frame_get_f(DT_DATA_HNDL record, int32_t frame);
// Index of the next live key after an index, or -1.
int32_t ky_key_frame_next_get_f(DT_DATA_HNDL record, int32_t index);
// Greatest key frame below / smallest above `frame` over the dancer's key-frame records whose
// kind is active in the array (null: all); -1 when none.
int32_t ky_key_frame_previous_key_id_get_f(DT_DATA_HNDL dancer, int32_t frame, DT_DATA_HNDL active);
int32_t ky_key_frame_next_key_id_get_f(DT_DATA_HNDL dancer, int32_t frame, DT_DATA_HNDL active);
// Greatest key frame over every key-frame record: -1 / 0 when there are none.
int32_t ky_key_frame_last_key_get_f(DT_DATA_HNDL dancer);
int32_t ky_key_frame_last_get_f(DT_DATA_HNDL dancer);
// The greatest live height key, truncated; 0 when none is above 0.
int16_t ky_key_frame_height_max_get_f(DT_DATA_HNDL dancer);

// The keys a question at a time rests on, as element indexes of a locked key record (-1 none).
// Between keys: `before` the last live key at or before the whole frame of the time (else the
// first live key), `after` the next live key unless the time is before's own frame (or there
// is none). Spline, at a whole frame: keys[1] the last live key at or before the frame; unless
// the frame is its own, keys[2] the next, keys[0] the one before keys[1] and keys[3] the one
// after keys[2] (each the interval's own key where there is none).
void ky_key_frame_between_keys_get(DT_DATA_HNDL record, double time, int32_t* before, int32_t* after);
void ky_key_frame_spline_keys_get(DT_DATA_HNDL record, int32_t frame, int32_t keys[4]);
// The 2.14 fraction of the way from the key at frame `before` to the key at `after` at the time,
// as the rotation functions take it: (short)((float)((time - before) / (after - before)) x 16384).
int16_t ky_key_frame_fraction_get_f(double time, int32_t before, int32_t after);

// Value at a time: `out` receives element size - 16 bytes (or what the function writes) ---------
// 2 when the frame is a key, 1 interpolated or held, else the function's answer for no keys.
int16_t ky_key_frame_interp_get_f(DT_DATA_HNDL record, int32_t frame, void* out, ky_interp_function_type function,
                                  DT_DATA_HNDL user);
// The same for a fractional time; the function is called in every case (c = -1 when only one
// key applies); 2 whenever the whole frame is the key before's frame.
int16_t ky_key_frame_interp_between_key_get_f(DT_DATA_HNDL record, double time, void* out,
                                              ky_interp_function_type function, DT_DATA_HNDL user, int32_t user2);
// The same with the keys k0..k3 around the frame.
int16_t ky_key_frame_interp_spline_get_f(DT_DATA_HNDL record, int32_t frame, void* out,
                                         ky_spline_function_type function, DT_DATA_HNDL user);

// Interpolation functions (user: the skeleton for rotations; user2: the joint of the single-joint
// function, negative -j for a one-joint channel of joint j) ------------------------------------
int16_t ky_key_frame_interp_function_height_f(double, int32_t, int32_t, const char*, const char*, char*, DT_DATA_HNDL,
                                              int32_t);
int16_t ky_key_frame_interp_function_location_f(double, int32_t, int32_t, const char*, const char*, char*, DT_DATA_HNDL,
                                                int32_t);
int16_t ky_key_frame_interp_function_turn_f(double, int32_t, int32_t, const char*, const char*, char*, DT_DATA_HNDL,
                                            int32_t);
int16_t ky_key_frame_interp_function_angles_f(double, int32_t, int32_t, const char*, const char*, char*, DT_DATA_HNDL,
                                              int32_t);
int16_t ky_key_frame_interp_function_angles_none_f(double, int32_t, int32_t, const char*, const char*, char*,
                                                   DT_DATA_HNDL, int32_t);
int16_t ky_key_frame_interp_between_function_height_f(double, int32_t, int32_t, const char*, const char*, char*,
                                                      DT_DATA_HNDL, int32_t);
int16_t ky_key_frame_interp_between_function_location_f(double, int32_t, int32_t, const char*, const char*, char*,
                                                        DT_DATA_HNDL, int32_t);
int16_t ky_key_frame_interp_between_function_turn_f(double, int32_t, int32_t, const char*, const char*, char*,
                                                    DT_DATA_HNDL, int32_t);
int16_t ky_key_frame_interp_between_key_function_angles_f(double, int32_t, int32_t, const char*, const char*, char*,
                                                          DT_DATA_HNDL, int32_t);
int16_t ky_key_frame_interp_between_key_function_single_angle_f(double, int32_t, int32_t, const char*, const char*,
                                                                char*, DT_DATA_HNDL, int32_t);
int16_t ky_key_frame_interp_function_angles_spline_f(int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                                                     const char*, const char*, const char*, char*, DT_DATA_HNDL);
// The dancer's pose at a time by its joint-angle mode into the values' orientations: 0 no keys
// (the default pose; also without a body record, values untouched), 2 the whole frame is a key
// (modes 0 and 3: also between keys), 1 otherwise.
int16_t ky_key_frame_interp_angles_get_f(DT_DATA_HNDL dancer, double time, SJV_VALUES_HNDL values);

// Making keys (all undoable under the stamp; return the error state) --------------------------
// Writes into target, when it has no live key at the frame, the value source has there.
bool ky_key_frame_key_frame_element_e(DT_DATA_HNDL dancer, DT_DATA_HNDL source, DT_DATA_HNDL target, int32_t frame,
                                      dt_stamp_type stamp);
// Makes the frame a key in every key-frame record of the kind (-1: all) without changing the motion.
bool ky_key_frame_key_frame_e(DT_DATA_HNDL dancer, int32_t frame, int32_t kind, dt_stamp_type stamp);
// Replaces the body key at the frame by the pose's rotations for the selected joints (null: all);
// unselected joints keep what they showed at that frame.
bool ky_key_frame_angles_assume_e(DT_DATA_HNDL dancer, int32_t frame, dt_stamp_type stamp, SJV_VALUES_HNDL pose,
                                  JTS_SELECTION_HNDL selection);
bool ky_key_frame_assume_e(DT_DATA_HNDL dancer, int32_t frame, dt_stamp_type stamp, SJV_VALUES_HNDL pose,
                           JTS_SELECTION_HNDL selection, const coord3* unused_point);

// One-frame copies (null on failure, nothing left behind) -------------------------------------
// A copy of the dancer without its memory-only children and its undo directory (an edit's undo
// stays with the dancer it belongs to): the skeleton and joint attributes shared, each key-frame
// record handed to `keys_copy` (which puts what it keeps of it into the copy and answers false
// to stop), other children duplicated.
DT_DATA_HNDL ky_key_frame_dancer_copy_f(DT_DATA_HNDL dancer,
                                        const std::function<bool(DT_DATA_HNDL keys, DT_DATA_HNDL copy)>& keys_copy);
// A new dancer holding only the frame: every key-frame record reduced to one key with the value
// the dancer has there; the skeleton and joint attributes shared; other children duplicated.
DT_DATA_HNDL ky_key_frame_duplicate_f(DT_DATA_HNDL dancer, int32_t frame);
// The same, keeping all keys of the records other than the body record; those get a key at the
// frame only when end - start <= 1 and they have none there.
DT_DATA_HNDL ky_key_frame_duplicate_selection_f(DT_DATA_HNDL dancer, int32_t start, int32_t end, int32_t frame);

// Undo over all key-frame records -------------------------------------------------------------
void ky_key_frame_undo(DT_DATA_HNDL dancer, dt_stamp_type stamp);
void ky_key_frame_deletion_commit(DT_DATA_HNDL dancer, dt_stamp_type stamp);
// Does nothing; 0.
int16_t ky_key_frame_first_body_angles_from_scrap_f(DT_DATA_HNDL dancer, int32_t* frame, SJV_VALUES_HNDL pose);
