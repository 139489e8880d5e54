// Joint records and the joint tree of a skeleton. A joint is its index in the skeleton's
// joint array (element 1); its children are its first child and that child's chain of next
// siblings. Ids are signed 16-bit, -1 meaning none. An id outside the array reads as a
// joint with no links and zero values, and writes to it are ignored.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dt_data/dt_data.h"
#include "gen/fraction.h"
#include "gen/geometry.h"
#include "quaternion/unit_quaternion.h"
#include "skeleton/object_3d.h"

using sk_joint_id_type = int16_t;
using sk_joint_axis_type = char;
using SK_SKELETON_HNDL = DT_DATA_HNDL;
constexpr sk_joint_id_type SKJ_NONE = -1;          // no joint
constexpr int16_t SKJ_JOINT_COUNT_MAX = INT16_MAX; // joints a figure can hold, every id signed 16-bit

enum sk_joint_axis_enum_type : int8_t {
    SK_JOINT_AXIS_POS_X = 0,
    SK_JOINT_AXIS_POS_Y = 1,
    SK_JOINT_AXIS_POS_Z = 2,
    SK_JOINT_AXIS_NEG_X = 3,
    SK_JOINT_AXIS_NEG_Y = 4,
    SK_JOINT_AXIS_NEG_Z = 5,
    SK_JOINT_AXIS_COUNT = 6,
};

#pragma pack(push, 2)
struct SK_JOINT_TYPE {
    sk_joint_id_type id;
    sk_joint_id_type parent_id;
    sk_joint_id_type first_child_id;
    sk_joint_id_type next_sibling_id;
    uq_quaternion default_orientation;
    int16_t object_id;
    UN_COORD3 offset_units;
    coord3 offset_float;
    sk_joint_id_type mirror;
    sk_joint_axis_type axis;
    char spare;
};
#pragma pack(pop)
static_assert(sizeof(SK_JOINT_TYPE) == 40);
static_assert(offsetof(SK_JOINT_TYPE, default_orientation) == 8);
static_assert(offsetof(SK_JOINT_TYPE, object_id) == 16);
static_assert(offsetof(SK_JOINT_TYPE, offset_units) == 18);
static_assert(offsetof(SK_JOINT_TYPE, offset_float) == 24);
static_assert(offsetof(SK_JOINT_TYPE, mirror) == 36);
static_assert(offsetof(SK_JOINT_TYPE, axis) == 38);

// Validity and counts -----------------------------------------------------------------------
// 0 <= joint < joint count.
bool skj_skeleton_joint_valid_f(SK_SKELETON_HNDL skeleton, int16_t joint);
bool skj_joint_valid_f(SK_SKELETON_HNDL skeleton, int16_t joint);
// Element count of the joint array (0 without one).
int16_t skj_joint_count_get_f(SK_SKELETON_HNDL skeleton);
// Orientations a pose of the skeleton holds: the joint count.
int16_t skj_joints_orientation_active_count_get_f(SK_SKELETON_HNDL skeleton);

// Fields of one joint; the _e forms return 0 ------------------------------------------------
int16_t skj_joint_parent_get_e(SK_SKELETON_HNDL skeleton, int16_t joint, int16_t* parent);
int16_t skj_first_child_get_f(SK_SKELETON_HNDL skeleton, int16_t joint);
void skj_first_child_set(SK_SKELETON_HNDL skeleton, int16_t joint, int16_t child);
int16_t skj_next_sibling_get_f(SK_SKELETON_HNDL skeleton, int16_t joint);
int16_t skj_joint_orientation_default_get_e(SK_SKELETON_HNDL skeleton, int16_t joint, uq_quaternion* out);
int16_t skj_joint_orientation_default_set_e(SK_SKELETON_HNDL skeleton, int16_t joint, const uq_quaternion* q);
int16_t skj_joint_offset_units_get_e(SK_SKELETON_HNDL skeleton, int16_t joint, UN_COORD3* out);
int16_t skj_joint_offset_units_set_e(SK_SKELETON_HNDL skeleton, int16_t joint, const UN_COORD3* offset);
// The float offset from the parent (for the root, the figure's location), model units.
int16_t skj_joint_offset_get_e(SK_SKELETON_HNDL skeleton, int16_t joint, coord3* out);
int16_t skj_joint_offset_set_e(SK_SKELETON_HNDL skeleton, int16_t joint, const coord3* offset);
// The twin (the joint itself on the centre line).
int16_t skj_joint_mirror_get_f(SK_SKELETON_HNDL skeleton, int16_t joint);
// Axis code 0..5 (+X, +Y, +Z, -X, -Y, -Z).
sk_joint_axis_type skj_joint_axis_get_f(SK_SKELETON_HNDL skeleton, int16_t joint);
int16_t skj_joint_axis_set_e(SK_SKELETON_HNDL skeleton, int16_t joint, sk_joint_axis_type axis);
// The joint's part object, or null (also for a record of another layout than a part's).
O3_OBJECT_3D_HNDL skj_joint_object_3d_get_f(SK_SKELETON_HNDL skeleton, int16_t joint);

// Tree operations -----------------------------------------------------------------------------
// Appends an unlinked joint (its own twin, axis +Y, identity rest, default limits, empty name);
// its id, or -1 when an error was pending or reported.
int16_t skj_joint_create_f(SK_SKELETON_HNDL skeleton);
// Appends `n` joints (n >= 1) as skj_joint_create_f makes each, every record sized once; the
// first new id, or -1 when an error was pending or reported.
int16_t skj_joints_create_f(SK_SKELETON_HNDL skeleton, int16_t n);
// A new joint between the joint and all its children (sibling order kept); its id or -1.
int16_t skj_joint_insert_f(SK_SKELETON_HNDL skeleton, int16_t joint);
// Sets the parent; a parent other than -1 gets the joint at the head of its child list.
int16_t skj_joint_parent_set_e(SK_SKELETON_HNDL skeleton, int16_t joint, int16_t parent);
// Moves a joint under another parent keeping its rest position. The caller ensures the new
// parent is not the joint or one of its descendants.
int16_t skj_joint_parent_change_e(SK_SKELETON_HNDL skeleton, int16_t joint, int16_t parent);
// Takes a joint with a parent out of the tree; its children take its place and absorb its offset.
int16_t skj_joint_remove_from_hierarchy_e(SK_SKELETON_HNDL skeleton, int16_t joint);
// Makes the two joints each other's twin.
int16_t skj_joint_mirror_set_e(SK_SKELETON_HNDL skeleton, int16_t joint, int16_t twin);
// Gives a valid joint its part (the skeleton takes it over), disposing the previous one.
int16_t skj_joint_object_3d_set_e(SK_SKELETON_HNDL skeleton, int16_t joint, O3_OBJECT_3D_HNDL part);

// Queries -------------------------------------------------------------------------------------
int16_t skj_joint_num_children_get_f(SK_SKELETON_HNDL skeleton, int16_t joint);
// Parent steps from joint up to ancestor (1 for the parent); 0 when it is not a proper ancestor.
int16_t skj_joint_ancestor_check_f(SK_SKELETON_HNDL skeleton, int16_t joint, int16_t ancestor);
// Sum of the float offsets of the joint and all its ancestors, root included.
void skj_joint_total_offset_get(SK_SKELETON_HNDL skeleton, int16_t joint, coord3* out);
// Total offset of `to` minus total offset of `from`.
void skj_total_offset_between_joints_get(SK_SKELETON_HNDL skeleton, int16_t from, int16_t to, coord3* out);
float skj_joint_offset_length_get_f(SK_SKELETON_HNDL skeleton, int16_t joint);
// The float offset times the skeleton's unitize scale factor.
int16_t skj_joint_offset_model_get_e(SK_SKELETON_HNDL skeleton, int16_t joint, coord3* out);
bool skj_joint_axis_equal_f(int16_t joint_a, int16_t joint_b, SK_SKELETON_HNDL skeleton_a, SK_SKELETON_HNDL skeleton_b);

// Axis vectors --------------------------------------------------------------------------------
// Unit vector of an axis code; codes outside 0..5 give zero.
void skj_reference_axis_get(sk_joint_axis_type axis, coord3* out);
void skj_joint_axis_reference_float_get(SK_SKELETON_HNDL skeleton, int16_t joint, coord3* out);
// The same in 2.14 (one component +-16384); codes above 5 give zero.
void skj_joint_axis_reference_get(SK_SKELETON_HNDL skeleton, int16_t joint, UN_COORD3* out);
// The twist vector of an axis code; codes outside 0..5 give zero.
void skj_axis_twist_get(sk_joint_axis_type axis, coord3* out);
// Horizontal and vertical axis codes of the joint's axis; other codes leave both untouched.
void skj_joint_axes_h_and_v_get(SK_SKELETON_HNDL skeleton, int16_t joint, sk_joint_axis_type* h, sk_joint_axis_type* v);
// The first child's offset normalised when some component exceeds 1e-4, else the reference axis.
void skj_joint_twist_axis_float_get(SK_SKELETON_HNDL skeleton, int16_t joint, coord3* out);
void skj_joint_twist_axis_get(SK_SKELETON_HNDL skeleton, int16_t joint, UN_COORD3* out);
// Axis code from the part's unit bounds; a joint without a part keeps its own axis.
sk_joint_axis_type skj_joint_axis_guess_f(SK_SKELETON_HNDL skeleton, int16_t joint);

// Geometry ------------------------------------------------------------------------------------
// Two 2.14 points: to the only child, else the centre line of the part along the main axis.
void skj_joint_sticks_get(SK_SKELETON_HNDL skeleton, int16_t joint, UN_COORD3 out[2]);
// Along the main axis, the bound of the part farthest in that direction (zero without a part).
void skj_joint_offset_from_geometry_get(SK_SKELETON_HNDL skeleton, int16_t joint, coord3* out);
float skj_joint_length_from_geometry_get_f(SK_SKELETON_HNDL skeleton, int16_t joint);
// Centre of the part's float bounds, (0, 0, 0) without a part; always true.
bool skj_pivot_point_get_f(SK_SKELETON_HNDL skeleton, int16_t joint, coord3* out);
// Moves the part so that its centre lies at pivot; with move_joint the joint's origin follows
// while the part and the children keep their places. Nothing for a joint without a part.
void skj_joint_pivot_point_set(SK_SKELETON_HNDL skeleton, int16_t joint, const coord3* pivot, bool move_joint);

// Sides ---------------------------------------------------------------------------------------
// -1, 0 or 1 from the signs of the joint's and its twin's offsets (x and z flipped by rotate_y).
int16_t joint_side_get_f(SK_SKELETON_HNDL skeleton, int16_t joint);
// The first joint down from the root towards the joint that is not its own twin; -1 for a
// centre joint or none.
int16_t skj_joint_start_of_main_branch_get_f(SK_SKELETON_HNDL skeleton, int16_t joint);
// The side of the joint's limb: -1, 0 or 1.
int16_t skj_joint_side_guess_f(SK_SKELETON_HNDL skeleton, int16_t joint);
