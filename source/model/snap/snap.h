// Snap engine: snap records keep one point of a dancer's body planted, on the place where the
// same point was at the previous key frame or on a point of another dancer. A snap pass walks
// a dancer's frames in order, sets the location (x, z) and altitude of every frame with a snap
// record so that its point lands on its target, and carries the shift on to the keys after.
// Records are key-frame data 'SNap' (64 bytes per frame); 'SNPP' holds the positions saved at
// the start of a pass and is removed at its end. Ranges are [start, end); a selection range
// whose start equals its end is one frame. Snapping changes keys without undo: callers
// prepare undo first. Errors go to the error stack; loops stop at the first pending one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dt_data/dt_data.h"
#include "gen/geometry.h"
#include "quaternion/quaternion.h"

constexpr int32_t SNP_DATA_KIND_SNAP = fourcc("SNap");
constexpr int32_t SNP_DATA_KIND_POSITIONS = fourcc("SNPP");

#pragma pack(push, 2)
struct SNP_SNAP_INFO_TYPE {
    boolean snap_location_x;
    boolean snap_location_y;
    boolean snap_location_z;
    boolean snap_rotate_x;
    boolean snap_rotate_y;
    boolean snap_rotate_z;
    boolean adjust_following_location_x;
    boolean adjust_following_location_y;
    boolean adjust_following_location_z;
    boolean automatic;
    boolean keyframes_only;
    char pad;
    int16_t joint_id; // -1: no snap joint, the frame is not snapped
    COORD3 offset;    // the snapped point in the joint's frame, figure units
    quaternion orientation;
    float position_on_joint_axis;
    int32_t anchor_figure_id; // -1: the dancer's own previous key frame
    int16_t anchor_joint_id;
    COORD3 anchor_offset;
};
#pragma pack(pop)
static_assert(sizeof(SNP_SNAP_INFO_TYPE) == 64);
static_assert(offsetof(SNP_SNAP_INFO_TYPE, keyframes_only) == 10);
static_assert(offsetof(SNP_SNAP_INFO_TYPE, joint_id) == 12);
static_assert(offsetof(SNP_SNAP_INFO_TYPE, offset) == 14);
static_assert(offsetof(SNP_SNAP_INFO_TYPE, orientation) == 26);
static_assert(offsetof(SNP_SNAP_INFO_TYPE, position_on_joint_axis) == 42);
static_assert(offsetof(SNP_SNAP_INFO_TYPE, anchor_figure_id) == 46);
static_assert(offsetof(SNP_SNAP_INFO_TYPE, anchor_joint_id) == 50);
static_assert(offsetof(SNP_SNAP_INFO_TYPE, anchor_offset) == 52);

// Records and frames ------------------------------------------------------------------------
// Fills the record with the defaults: x and z snapped and carried on, no rotation, no joint,
// no anchor, identity orientation, keyframes_only off.
void snp_snap_info_initialize(SNP_SNAP_INFO_TYPE* record);
// True and the record copied out when the dancer has a snap record exactly at the frame.
bool snp_snap_info_get_f(DT_DATA_HNDL dancer, int32_t frame, SNP_SNAP_INFO_TYPE* record);
// Stores the record at the frame without undo (the 'SNap' data made when missing, and then
// registered as inserted for an open edit's undo; the stamp is not used); false when it cannot
// be stored (error pending).
bool snp_snap_info_set_f(DT_DATA_HNDL dancer, int32_t frame, const SNP_SNAP_INFO_TYPE* record, dt_stamp_type stamp);
// The first frame strictly after / the last strictly before `frame` with a snap record (copied
// into record, null skipped); -1 when none.
int32_t snp_snap_figure_next_get_f(DT_DATA_HNDL dancer, int32_t frame, SNP_SNAP_INFO_TYPE* record);
int32_t snp_snap_figure_previous_get_f(DT_DATA_HNDL dancer, int32_t frame, SNP_SNAP_INFO_TYPE* record);
// For the first dancer of the dance the selection holds: its record at its range start.
bool snp_snap_animation_snap_info_get_f(int32_t dance, DT_DATA_HNDL selection, SNP_SNAP_INFO_TYPE* record);
// True with the dancer's range when the selection holds it; start = end gives one frame.
bool snp_snap_figure_selection_get_f(DT_DATA_HNDL selection, DT_DATA_HNDL dancer, int32_t* start, int32_t* end);
// A frame with a body-angle or turn key.
bool snp_snapable_keyframe_f(DT_DATA_HNDL dancer, int32_t frame);
// The first location key after the frame; -1 when none. The flag is not used.
int32_t snp_snap_next_keyframe_get_f(DT_DATA_HNDL dancer, int32_t frame, bool flag);
// The last frame before `frame` with a body-angle, location or turn key; -1 when none.
int32_t snp_snap_previous_keyframe_get_f(DT_DATA_HNDL dancer, int32_t frame, bool flag);
// Removes over [start, end), under the stamp, location keys, altitude keys (with the flag),
// saved positions and snap records; true.
bool snp_snap_data_clear_f(DT_DATA_HNDL dancer, int32_t start, int32_t end, bool altitude, dt_stamp_type stamp);
// The dancer's position at the frame: location x, stored altitude (no floor height), location z.
coord3 snp_snap_figure_position_get_f(DT_DATA_HNDL dancer, double frame);

// Snapping ----------------------------------------------------------------------------------
// Where dancer must stand at `frame` for its point (joint, figure units) to land on the anchor
// dancer's point at anchor_frame: a - (b - P) with P the dancer's position at the whole frame.
void snp_snap_figure_frame_snap_position_get(int32_t dance, DT_DATA_HNDL dancer, double frame, int16_t joint,
                                             const coord3* point, DT_DATA_HNDL anchor, double anchor_frame,
                                             int16_t anchor_joint, const coord3* anchor_point, coord3* result);
// Target for snapping to the dancer's own previous key frame; true. At frame 0 or before, the
// dancer's own position.
bool snp_snap_figure_frame_snap_to_joint_position_get_f(int32_t dance, DT_DATA_HNDL dancer, int32_t frame,
                                                        dt_stamp_type stamp, coord3& result,
                                                        const SNP_SNAP_INFO_TYPE& record);
// Target for snapping to the anchor dancer; false (nothing changed) without that dancer, with
// an anchor joint outside its skeleton or when a rotation cannot be made.
bool snp_snap_figure_frame_snap_to_figure_position_get_f(int32_t dance, DT_DATA_HNDL dancer, int32_t frame,
                                                         dt_stamp_type stamp, coord3& result,
                                                         const SNP_SNAP_INFO_TYPE& record);
// Saves the dancer's position at the frame as its 'SNPP' entry, without undo.
void snp_snap_figure_position_save_e(int32_t dance, DT_DATA_HNDL dancer, int32_t frame, dt_stamp_type stamp);
// Moves the frame's own location and altitude keys by delta, as last's carry-on flags allow.
void snp_snap_figure_adjust_frame_e(int32_t dance, DT_DATA_HNDL dancer, int32_t frame, dt_stamp_type stamp,
                                    coord3* delta, SNP_SNAP_INFO_TYPE* last);
// Snaps one frame; delta becomes the shift the frame received, last its record.
void snp_snap_figure_frame_snap_e(int32_t dance, DT_DATA_HNDL dancer, int32_t frame, dt_stamp_type stamp, coord3* delta,
                                  SNP_SNAP_INFO_TYPE* last);
// One snap pass over [start, end); later location and altitude keys follow the last shift.
void snp_snap_figure_snap_e(int32_t dance, DT_DATA_HNDL dancer, int32_t start, int32_t end, dt_stamp_type stamp);
// A pass over every dancer the selection holds, in dance order; stops at the first error.
void snp_snap_animation_snap_e(int32_t dance, DT_DATA_HNDL selection, dt_stamp_type stamp);
// The dancer `deleted` left the dance and the ids after it moved down by one: the other
// dancers' snap records follow their anchors, and one anchored to the dancer that left snaps
// to nothing any more (no joint, no anchor), so that no other dancer takes its place.
void snp_snap_anchors_dancer_deleted(int32_t dance, int32_t deleted);
// Carries the snap records of pasted frames [start, end) of the destination dancer over to its
// skeleton: joints through the best stored joint map (a record whose joint cannot be mapped is
// removed with the frame's location keys), anchors to the destination dancer standing where
// the source selection held the old anchor when both selections hold more than one dancer.
void snp_figure_snaps_map_e(int32_t source_dance, DT_DATA_HNDL source_dancer, int32_t destination_dance,
                            DT_DATA_HNDL destination_dancer, int32_t start, int32_t end, dt_stamp_type stamp,
                            DT_DATA_HNDL source_selection, DT_DATA_HNDL destination_selection);
