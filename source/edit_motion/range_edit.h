// Range edits of a posed figure: a change of the selected joints made at one frame is spread
// over the dancer's selected range. The relative edit adds the change to every key of the
// selected joints in the range, weighted down over the fade-in and fade-out ramps.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "quaternion/quaternion.h"
#include "skeleton/joint_selection.h"
#include "skeleton/joint_values.h"

constexpr int32_t REA_COMMAND_ABSOLUTE = 174;
constexpr int32_t RER_COMMAND_RELATIVE = 175;

// The weight of a change at frame k of [start, end) with fade frames fi and fo: rising from 0
// at start to 1 at fi, 1 in between, falling from 1 at fo towards 0 at end.
float rer_range_edit_weight_get_f(int32_t frame, int32_t start, int32_t end, int32_t fade_in, int32_t fade_out);
// key := normalise(change weighted for the frame x key), the weight from the selection's first
// entry's range and the dancer's fade frames; the rotation angle of change is scaled.
void calculateCurrentFrameOrientation(quaternion* key, const quaternion* change, int32_t frame,
                                      DT_DATA_HNDL selection, DT_DATA_HNDL dancer);
// Adds, under the stamp, to every key in the range of the selected joints' channels the change
// that takes each selected joint from its orientation at the current frame to the new pose,
// weighted by calculateCurrentFrameOrientation. False, with the dancer unchanged, when the
// selection holds no range for the dancer, a fade frame is missing or the selected joints have
// no key in the range; false too when an error is pending at the end.
bool addRelativeOffsetsToKeyframes(DT_DATA_HNDL dancer, dt_stamp_type stamp, int32_t current_frame,
                                   DT_DATA_HNDL selection, JTS_SELECTION_HNDL joints, SJV_VALUES_HNDL pose);
