// Key-frame geometry edits: rotating a dancer's floor path and facing about a vertical axis,
// scaling the path and heights about a centre, and translating them, over a range [start,
// end) of frames. Angles are in degrees; turns are 16-bit units (65536 = one full turn).
// Each edit first registers the records it changes for record-level undo, so inside an edit
// bracket Undo restores them. `_e` functions return whether an error is pending.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"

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
bool kys_key_frame_selection_scale_e(DT_DATA_HNDL dancer, dt_stamp_type stamp, const DT_SELECTION_TYPE* range,
                                     float sx, float sy, float sz, float cx, float cy, float cz);
// Adds dx, dz to the range's location keys and dy to its height keys; nothing for (0, 0, 0)
// or without a location record.
bool kyt_key_frame_selection_translate_e(DT_DATA_HNDL dancer, dt_stamp_type stamp, const DT_SELECTION_TYPE* range,
                                         float dx, float dy, float dz);
