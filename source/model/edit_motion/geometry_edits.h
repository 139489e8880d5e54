// Key-frame geometry edits: rotating a dancer's floor path and facing about a vertical axis,
// scaling the path and heights about a centre, and translating them, over a range [start,
// end) of frames. Angles are in degrees; turns are 16-bit units (65536 = one full turn).
// Each edit first registers the records it changes for record-level undo, so inside an edit
// bracket Undo restores them. `_e` functions return whether an error is pending.
#pragma once

#include <cstdint>

#include "core/hook_table.h"
#include "dt_data/dt_data.h"
#include "gen/geometry.h"
#include "skeleton/joint_map.h"
#include "skeleton/joint_selection.h"
#include "skeleton/joint_values.h"

// Makes turn keys at start and end - 1 (under the stamp), adds the angle to the turn keys of
// the range and rotates its location keys about the vertical axis through (cx, cz); nothing
// for an angle of 0. cy is not used.
bool kyr_key_frame_selection_rotate_e(DT_DATA_HNDL dancer, dt_stamp_type stamp, const DT_SELECTION_TYPE* range,
                                      float angle, float cx, float cy, float cz);
// One step: every selected dancer's range is rotated about the dancer's own place at the
// frame, undoably (the range's keys made new under the step's stamp first).
bool der_dance_edit_rotate_e(int32_t document, DT_DATA_HNDL selection, float angle, int32_t frame);
// Scales the range's location keys about (cx, cz) when sx or sz is not 1, and its height keys
// about cy when |sy| > 0.0001: v := c + (v - c) x s.
bool kys_key_frame_selection_scale_e(DT_DATA_HNDL dancer, dt_stamp_type stamp, const DT_SELECTION_TYPE* range, float sx,
                                     float sy, float sz, float cx, float cy, float cz);
// The range's location keys: x := cx + (x - cx) x sx, z := cz + (z - cz) x sz. The error state.
bool kys_key_frame_selection_locations_scale_e(DT_DATA_HNDL dancer, const DT_SELECTION_TYPE* range, float sx, float sz,
                                               float cx, float cz);
// The range's height keys: h := cy + (h - cy) x sy. The error state.
bool kys_key_frame_selection_altitude_scale_e(DT_DATA_HNDL dancer, const DT_SELECTION_TYPE* range, float sy, float cy);
// The floor offset in metres (root down to the lowest point) of the dancer's skeleton in its
// pose at the frame for a figure of that height; 1 when the dancer has no pose there.
float kys_key_frame_floor_y_get_f(DT_DATA_HNDL dancer, int32_t frame, float height);
// The factor that matches the source's path to the target's figure: the ratio of the two
// figures' floor offsets in the source's pose at its first body key at or after the source
// range start, carried to the target through the best stored joint map (without a map the
// target's offset counts as 1). 1 when the source has no pose there; the height ratio when
// either offset is not a positive measure. The target range is not used.
float kys_key_frame_scale_get_f(DT_DATA_HNDL source, DT_DATA_HNDL target, const DT_SELECTION_TYPE* source_range,
                                const DT_SELECTION_TYPE* target_range, float source_height, float target_height);
// Adds dx, dz to the range's location keys and dy to its height keys; nothing for (0, 0, 0)
// or without a location record.
bool kyt_key_frame_selection_translate_e(DT_DATA_HNDL dancer, dt_stamp_type stamp, const DT_SELECTION_TYPE* range,
                                         float dx, float dy, float dz);

// Pose assume ----------------------------------------------------------------------------------

// Answers of the joint-map editor hook.
enum : int16_t { DE_JOINT_MAP_EDIT_CANCELLED = 0, DE_JOINT_MAP_EDIT_CONFIRMED = 1, DE_JOINT_MAP_EDIT_NONE = 2 };
// The skeleton editor that a pose assume asks for.
struct DE_ASSUME_HOOKS_TYPE {
    // Shows the joint-map editor on the map (changed in place). Default: DE_JOINT_MAP_EDIT_NONE.
    int16_t (*joint_map_edit)(JTM_JOINTS_MAPS_TYPE map, SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination);
};
extern hk_hook_table<DE_ASSUME_HOOKS_TYPE> de_assume_hooks;

// Makes the pose a body key at the frame for the selected joints (null: all) under the stamp;
// a pose of another skeleton is carried over through the best stored joint map, the editor
// shown first when shift is down or the map asks for it (cancelled: nothing changes, no error).
bool dr_dancer_key_frame_assume_e(DT_DATA_HNDL dancer, int32_t frame, dt_stamp_type stamp, SJV_VALUES_HNDL pose,
                                  JTS_SELECTION_HNDL joints, const coord3* point);
// One step: the pose at every selected dancer's range start; for a caret a blank frame is
// opened first and the caret then moves one frame on. The frame is not used.
bool dn_dance_frame_assume_e(int32_t document, int32_t frame, DT_DATA_HNDL selection, bool use_selection,
                             SJV_VALUES_HNDL pose, JTS_SELECTION_HNDL joints, const coord3* point);