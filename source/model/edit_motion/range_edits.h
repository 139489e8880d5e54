// Key-frame range edits: one operation applied to every key-frame record of a dancer over a
// range [start, end) of frames, so all its channels stay in step. A data-active array (kind
// 19; null or an unlisted kind counts as active) chooses the records. Changes are undoable
// under the stamp through the ordered records' marks, except reversing and mirroring, which
// change keys in place (callers make the range undoable first). `_e` functions return whether
// an error is pending; they stop at the first one.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "skeleton/joint_values.h"

// Marks the range's keys deleted and moves later keys back by its length.
void ky_key_frame_selection_delete(DT_DATA_HNDL dancer, dt_stamp_type stamp, DT_SELECTION_TYPE* range,
                                   DT_DATA_HNDL active);
// Marks the range's keys deleted; later keys stay.
void ky_key_frame_selection_clear(DT_DATA_HNDL dancer, dt_stamp_type stamp, DT_SELECTION_TYPE* range,
                                  DT_DATA_HNDL active);
// Opens a gap of `length` frames at the range start (keys at or after it move forward);
// every record then records the range as its selection before.
bool ky_key_frame_selection_insert_e(DT_DATA_HNDL dancer, dt_stamp_type stamp, DT_SELECTION_TYPE* range, int32_t length,
                                     DT_DATA_HNDL active);
// Inserts into one record the source's elements of source_range at target's start (source
// null: only a gap of the source range's length); body keys go through the joint maps when
// given. Later keys move forward by the source range's length.
bool ky_key_frame_undoable_insert_e(DT_DATA_HNDL record, dt_stamp_type stamp, DT_SELECTION_TYPE* target,
                                    DT_DATA_HNDL source, const DT_SELECTION_TYPE* source_range, DT_DATA_HNDL joint_maps,
                                    DT_DATA_HNDL source_skeleton, DT_DATA_HNDL target_skeleton);
// Replaces the dancer's keys of the target range by the source dancer's of the source range,
// record by record (inactive records only keep in step).
bool ky_key_frame_selection_paste_e(DT_DATA_HNDL dancer, dt_stamp_type stamp, DT_SELECTION_TYPE* target,
                                    DT_DATA_HNDL source, const DT_SELECTION_TYPE* source_range, DT_DATA_HNDL active,
                                    DT_DATA_HNDL joint_maps);
// For one kind: the target range replaced by the source's keys of the source range.
bool ky_key_frame_selection_set_e(DT_DATA_HNDL dancer, dt_stamp_type stamp, DT_DATA_HNDL source, int32_t kind,
                                  const DT_SELECTION_TYPE* source_range, const DT_SELECTION_TYPE* target);
// For one kind: the key at the frame replaced by the source record's first element.
bool ky_key_frame_set_e(DT_DATA_HNDL dancer, dt_stamp_type stamp, int32_t frame, DT_DATA_HNDL source, int32_t kind);
// Reverses the range's keys in time (frame f -> start + end - 1 - f), in place.
bool ky_key_frame_selection_retrograde_e(DT_DATA_HNDL dancer, dt_stamp_type stamp, const DT_SELECTION_TYPE* range,
                                         DT_DATA_HNDL active);
// Mirrors every body key of [start, end) left for right in place, for the selected joints (null:
// all). With key_first and no body key at the start, the pose shown there first becomes a key
// under the stamp, so the motion before the range stays as it was.
bool ky_key_frame_selection_mirror_e(DT_DATA_HNDL dancer, dt_stamp_type stamp, const DT_SELECTION_TYPE* range,
                                     bool key_first, JTS_SELECTION_HNDL joints = {});
// A new dancer record (own fields, skeleton and joint attributes shared) whose key-frame
// records hold the live keys of the range, frames unchanged; null on failure.
DT_DATA_HNDL ky_key_frame_selection_duplicate_f(DT_DATA_HNDL dancer, dt_stamp_type stamp,
                                                const DT_SELECTION_TYPE* range);
// Appends the dancer's own bytes, then each child's image of the range, to the handle.
bool ky_key_frame_selection_copy_e(DT_DATA_HNDL dancer, dt_stamp_type stamp, DT_SELECTION_TYPE* range, Handle handle,
                                   DT_DATA_HNDL active);
