// Snap record operations: which frames of a dancer carry which snap record, and where said a
// snap pass over the range: one record over a range, automatic snapping of the lowest joint,
// copying the neighbouring record, planting a joint of the human figure, and switching the
// snap options over a range; also measuring an existing offset and preparing undo. Ranges are
// [start, end); the selection-wide variants visit the dance's dancers in dance order, take each
// one the selection holds with its range, and stop at the first pending error. Errors go to
// the error stack.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "gen/geometry.h"
#include "skeleton/joint.h"
#include "snap/snap.h"

// Stores the record at every frame of the range; with keyframes_only only at start, end - 1
// and snapable key frames, the other frames being cleared (altitude too when the record snaps
// altitude). False at the first pending error.
bool snp_snap_figure_snap_keys_set_f(DT_DATA_HNDL dancer, int32_t start, int32_t end, const SNP_SNAP_INFO_TYPE* record,
                                     dt_stamp_type stamp);
// Plants, at every frame of the range (key frames only with the given record's keyframes_only),
// the dancer's lowest joint, with the given record's location flags. False on a pending error.
bool snp_snap_figure_automatic_snap_keys_set_f(DT_DATA_HNDL dancer, int32_t start, int32_t end, dt_stamp_type stamp,
                                               const SNP_SNAP_INFO_TYPE* record);
// Automatic snapping of every selected dancer; false at the first one that fails.
bool snp_snap_animation_auto_snap_f(int32_t dance, DT_DATA_HNDL selection, const SNP_SNAP_INFO_TYPE* record,
                                    dt_stamp_type stamp);
// Sets the x and z carry-on flags of every record of the range; no pass. False on an error.
bool snp_snap_figure_adjust_following_set_f(int32_t dance, DT_DATA_HNDL dancer, int32_t start, int32_t end, bool flag,
                                            dt_stamp_type stamp);
void snp_snap_animation_adjust_following_set_e(int32_t dance, DT_DATA_HNDL selection, bool flag, dt_stamp_type stamp);
// Switches keyframes_only over the range (on: in-between frames lose their records; off: they
// receive the record of the next key frame that has one), then a pass. False on an error.
bool snp_snap_figure_keyframes_only_set_f(int32_t dance, DT_DATA_HNDL dancer, int32_t start, int32_t end, bool flag,
                                          dt_stamp_type stamp);
void snp_snap_animation_keyframes_only_set_e(int32_t dance, DT_DATA_HNDL selection, bool flag, dt_stamp_type stamp);
// Switches location (x and z) / altitude snapping of every record of the range, clearing the
// frame's keys when a snapped value is turned off, then a pass. False on an error.
bool snp_snap_figure_location_set_f(int32_t dance, DT_DATA_HNDL dancer, int32_t start, int32_t end, bool flag,
                                    dt_stamp_type stamp);
void snp_snap_animation_location_set_e(int32_t dance, DT_DATA_HNDL selection, bool flag, dt_stamp_type stamp);
bool snp_snap_figure_altitude_set_f(int32_t dance, DT_DATA_HNDL dancer, int32_t start, int32_t end, bool flag,
                                    dt_stamp_type stamp);
void snp_snap_animation_altitude_set_e(int32_t dance, DT_DATA_HNDL selection, bool flag, dt_stamp_type stamp);
// Copies the next snap record after the range over it (its carry-on flags off), places the
// range start where that record's point will be, and runs a pass; false (nothing changed)
// without a later record.
bool snp_snap_figure_same_as_next_set_f(int32_t dance, DT_DATA_HNDL dancer, int32_t start, int32_t end,
                                        dt_stamp_type stamp);
void snp_snap_animation_same_as_next_e(int32_t dance, DT_DATA_HNDL selection, dt_stamp_type stamp);
// Copies the last snap record before the range over it and runs a pass from the frame after
// that record; false (nothing changed) without an earlier record.
bool snp_snap_figure_same_as_previous_set_f(int32_t dance, DT_DATA_HNDL dancer, int32_t start, int32_t end,
                                            dt_stamp_type stamp);
void snp_snap_animation_same_as_previous_e(int32_t dance, DT_DATA_HNDL selection, dt_stamp_type stamp);

// Human figure joints -------------------------------------------------------------------------
// The joint of `skeleton` that joint `human_joint` of the built-in human skeleton maps onto;
// failing that, for human joints 13, 18, 39 and 43, the joint their neighbour (12, 17, 38, 42)
// maps onto when that is an end joint there. -1 without the human skeleton, a skeleton or a mapping.
int16_t snp_snap_human_joint_map_f(SK_SKELETON_HNDL skeleton, int16_t human_joint);
// Writes the record, its joint replaced by the human joint's mapped joint, over every selected
// dancer's range (no pass); dancers whose skeleton cannot take the joint are left alone.
void snp_snap_animation_snap_to_human_joint_e(int32_t dance, DT_DATA_HNDL selection, const SNP_SNAP_INFO_TYPE* record,
                                              int16_t human_joint, dt_stamp_type stamp);

// Measuring and undo --------------------------------------------------------------------------
// The snap target of the point on `joint` against the anchor's point (as
// snp_snap_figure_frame_snap_position_get), turned into the frame of the joint's parent by the
// inverse of the parent's total rotation at `frame`; unturned for a root joint. False (result
// untouched) for a joint outside the skeleton or when the parent's rotation cannot be made.
bool snp_snap_figure_frame_local_offset_get(int32_t dance, DT_DATA_HNDL dancer, double frame, int16_t joint,
                                            const coord3* point, DT_DATA_HNDL anchor, double anchor_frame,
                                            int16_t anchor_joint, const coord3* anchor_point, coord3* result);
// Before a snap of the selected dancers: registers each one's location, altitude and 'SNap'
// records (the last made when missing and marked destructively compressible), and its body
// angles and turns too when the record is null or rotates, for record-level undo. True when no
// error is pending at the end; stops at the first one.
bool snp_snap_undo_setup_f(int32_t dance, DT_DATA_HNDL selection, const SNP_SNAP_INFO_TYPE* record);
