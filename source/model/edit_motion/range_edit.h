// Range edits of a posed figure: a change of the selected joints made at one frame is spread
// over the dancer's selected range. The absolute edit makes the selected joints hold the new
// pose from the fade-in to the fade-out frame, ramping from and back to the motion around the
// range; the relative edit adds the change to every key of the selected joints in the range,
// weighted down over the fade-in and fade-out ramps. Both change a copy of the range and paste
// it back as one undoable step.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "quaternion/quaternion.h"
#include "skeleton/joint_selection.h"
#include "skeleton/joint_values.h"

constexpr int16_t REA_COMMAND_ABSOLUTE = 174;
constexpr int16_t RER_COMMAND_RELATIVE = 175;

// The absolute edit of the dancer (by id) of the window's document, under the document's next
// stamp. An empty selection first gets one frame. Over the dancer's range [start, end) the
// selected joints (null: all) keep what they showed at start and end - 1, hold the pose from
// the fade-in frame to the frame before the fade-out, and lose their other keys; the step is
// then recorded (command 174), as it is without any change when the dancer has no entry. False,
// with nothing changed or recorded, for a window without a document, an empty range or a
// failed channel edit; a missing dancer is reported. A pending error at the end rolls back.
bool rea_range_edit_absolute_joint_values(int32_t window, DT_DATA_HNDL selection, int32_t dancer_id,
                                          JTS_SELECTION_HNDL joints, SJV_VALUES_HNDL pose);
// The relative edit of the dancer (by id) of the window's document: addRelativeOffsetsToKeyframes
// on a copy of its range with the change made at the current frame, pasted back and recorded
// (command 175) like the absolute edit; the same failures answer false.
bool rer_range_edit_relative_joint_values(int32_t window, DT_DATA_HNDL selection, int32_t current_frame,
                                          int32_t dancer_id, JTS_SELECTION_HNDL joints, SJV_VALUES_HNDL pose);
// In a range copy under the stamp: splits the rotations into channels, clears the selected
// joints' (null: all) keys of frames start + 1 .. end - 2 of the dancer's range, keys the pose
// of those joints at the fade-in frame and at fade-out - 1, and unites the channels. False,
// with the copy untouched, when the selection holds no range or fades for the dancer or the
// pose is null; false too when a key cannot be written or an error is pending at the end.
bool setJointChannelsForDancer(DT_DATA_HNDL dancer, dt_stamp_type stamp, DT_DATA_HNDL selection,
                               JTS_SELECTION_HNDL joints, SJV_VALUES_HNDL pose);

// The weight of a change at frame k of [start, end) with fade frames fi and fo: rising from 0
// at start to 1 at fi, 1 in between, falling from 1 at fo towards 0 at end.
float rer_range_edit_weight_get_f(int32_t frame, int32_t start, int32_t end, int32_t fade_in, int32_t fade_out);
// key := normalise(change weighted for the frame x key), the weight from the dancer's range
// (the selection's first entry's when it has none) and fade frames; the change's angle is scaled.
void calculateCurrentFrameOrientation(quaternion* key, const quaternion* change, int32_t frame, DT_DATA_HNDL selection,
                                      DT_DATA_HNDL dancer);
// Adds, under the stamp, to every key in the range of the selected joints' channels the change
// that takes each selected joint from its orientation at the current frame to the new pose,
// weighted by calculateCurrentFrameOrientation. False, with the dancer unchanged, when the
// selection holds no range for the dancer, a fade frame is missing or the selected joints have
// no key in the range; false too when an error is pending at the end.
bool addRelativeOffsetsToKeyframes(DT_DATA_HNDL dancer, dt_stamp_type stamp, int32_t current_frame,
                                   DT_DATA_HNDL selection, JTS_SELECTION_HNDL joints, SJV_VALUES_HNDL pose);
