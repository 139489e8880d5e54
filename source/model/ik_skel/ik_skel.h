// The IK skeleton: one skeleton and one pose seen by inverse kinematics through a fixed-size
// working record, with per-joint IK settings (joint data 'IKNF', memory-only), masks of the
// joints the solver may turn, cached world matrices, the chain anchor, the handles
// (ik_handle.h) and pivots (joints held in place while the whole figure is dragged).
// A phantom joint 9999 stands above the root. Figures of at most 672 joints are taken.
// Limits are degrees; values are float quaternions, read from and written to the pose's 2.14 ones.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/types.h"
#include "gen/bitmask.h"
#include "gen/geometry.h"
#include "gen/pointer_array.h"
#include "quaternion/matrix_stack.h"
#include "quaternion/quaternion.h"
#include "skeleton/joint_values.h"
#include "skeleton/skeleton.h"

constexpr int16_t IK_SLOTS = 676;               // per-joint slots of the record
constexpr int16_t IK_MAX_JOINTS = BM_BIT_COUNT; // joints a mask can hold: 672
constexpr int16_t IK_PHANTOM = 9999;
constexpr int16_t IK_MAX_JOINT_HANDLES = 9; // handles that may turn one joint
constexpr int16_t IK_UI_RANGE_INTERIOR = 8; // ui_mask bit: inside a named range, not its start
constexpr int32_t IK_DATA_KIND_JOINT_INFO = fourcc("IKNF");

#pragma pack(push, 2)
struct IK_JOINT_INFO {
    int16_t path_count;   // handles on this joint or below it
    int16_t handle_count; // handles that may turn this joint, 0..9
    int16_t handle_ids[10];
    int16_t constraint_count;
    float weight; // 1.0 when made; nothing reads it
    bitmask_type ui_mask;
};

struct SKELPIVOT {
    int16_t joint;
    coord3 position;        // world position of the joint's origin when stored
    quaternion orientation; // the joint's world orientation when stored
};
#pragma pack(pop)
static_assert(sizeof(IK_JOINT_INFO) == 114);
static_assert(offsetof(IK_JOINT_INFO, handle_ids) == 4);
static_assert(offsetof(IK_JOINT_INFO, constraint_count) == 24);
static_assert(offsetof(IK_JOINT_INFO, weight) == 26);
static_assert(offsetof(IK_JOINT_INFO, ui_mask) == 30);
static_assert(sizeof(SKELPIVOT) == 30);
static_assert(offsetof(SKELPIVOT, position) == 2);
static_assert(offsetof(SKELPIVOT, orientation) == 14);

// One joint's value.
using SKELDOF = quaternion;

struct IK_HANDLE;
struct dfm_physobj;

// A working record in memory only (it holds pointers and is never stored).
struct IK_SKEL {
    SK_SKELETON_HNDL skeleton;
    SJV_VALUES_HNDL joints_values; // every value the IK reads or writes
    dfm_physobj* physobj;          // for the constraint solver; nothing makes one
    boolean in_world;
    bitmask_type active_mask; // joints holding at least one handle
    bitmask_type drag_mask;   // joints the solver may turn
    int16_t var_index[IK_SLOTS];
    int16_t handle_count;
    IK_HANDLE* handles; // newest first
    matrix xforms[IK_SLOTS];
    boolean xforms_valid;
    int16_t anchor; // handle chains stop below it
    eptr* pivots;   // of SKELPIVOT
};

// Walk events: 0 a joint; 1 and 2 (joint -1) open and close the whole walk and each child's
// subtree of a joint with several children.
enum : int16_t { IK_EVENT_JOINT = 0, IK_EVENT_PUSH = 1, IK_EVENT_POP = 2 };
using skel_traverse_function = void (*)(int16_t event, IK_SKEL* skel, int16_t joint, void* args);

// Filling ------------------------------------------------------------------------------------
// Fills a record (zeroed once before its first fill) for the skeleton and pose: default
// settings on every joint, named-range interiors left out of the drag mask, every other joint
// in it, no handles, an empty pivot list, the joint-limit switch set to limits. What the record
// held before is released first. False, with an empty record, when either is missing, the
// skeleton is damaged or has more than 672 joints (reported), or settings cannot be stored.
bool skel_fill(IK_SKEL* skel, SK_SKELETON_HNDL skeleton, SJV_VALUES_HNDL values, boolean limits);
// Frees the handles and the pivot list and leaves an empty record; the skeleton is not touched.
void skel_empty(IK_SKEL* skel);

// Walk -----------------------------------------------------------------------------------------
// Calls callback(event, skel, joint, args) for the whole skeleton: event 1, the root's subtree
// (each joint before its children, or after them when post_order is set), event 2.
void skel_traverse(IK_SKEL* skel, skel_traverse_function callback, int16_t post_order, void* args);

// Joints and values ------------------------------------------------------------------------------
// 9999.
int16_t skel_get_phantom(const IK_SKEL* skel);
int16_t skel_get_root(const IK_SKEL* skel);
// The phantom for the root, -1 for the phantom and for a joint outside the skeleton.
int16_t skel_get_parent(const IK_SKEL* skel, int16_t joint);
int16_t skel_get_num_joints(const IK_SKEL* skel);
// The internal name in a buffer the next call overwrites.
const char* skel_joint_name(const IK_SKEL* skel, int16_t joint);
// The joint's offset from its parent (the root's is the figure's location); setting marks the
// world matrices stale.
void skel_get_offset(const IK_SKEL* skel, int16_t joint, coord3* out);
void skel_set_offset(IK_SKEL* skel, int16_t joint, const coord3* offset);
void skel_get_location(const IK_SKEL* skel, coord3* out);
void skel_set_location(IK_SKEL* skel, const coord3* location);
// The joint's length for posing.
float skel_get_length(const IK_SKEL* skel, int16_t joint);
// The unit vector of the joint's axis code (zero for a code outside 0..5); returns the code.
int16_t skel_get_twist_axis(const IK_SKEL* skel, int16_t joint, coord3* out);
// The joint's value; for a joint in a named range, the whole range's rotation. Identity
// outside the pose.
void skel_get_value(const IK_SKEL* skel, int16_t joint, quaternion* out);
// Normalises value in place and stores it, spread over the joint's named range; marks the
// world matrices stale.
void skel_set_value(IK_SKEL* skel, int16_t joint, quaternion* value);
// The joint's world orientation: its own and its ancestors' values, root leftmost (identity
// for the phantom).
void skel_orientation(const IK_SKEL* skel, int16_t joint, quaternion* out);
// The same, normalised after each step.
void skel_accumulate_rots(const IK_SKEL* skel, int16_t joint, quaternion* out);

// World matrices (row vectors; row 3 the joint's origin, rows 0..2 its axes, in world) ------------
// The per-joint world matrices, refreshed first when stale. Every joint's matrix is stored,
// so a partial refresh serves every reader.
matrix* skel_dof_xforms(IK_SKEL* skel, boolean partial);
// point, in the joint's frame, to world coordinates (the phantom's frame is the world).
void skel_locate(IK_SKEL* skel, int16_t joint, coord3* point);
// The joint's world matrix multiplied up from the root on the matrix stack.
void skel_accumulate_xforms(const IK_SKEL* skel, int16_t joint, matrix out);

// Degrees of freedom and masks -----------------------------------------------------------------
// The joint's free axes (0 X, 1 Y, 2 Z) with their limits in degrees, the twist axis last when
// all three are free; returns their count, 0..3.
int16_t skel_get_dofs(const IK_SKEL* skel, int16_t joint, int16_t axes[3], float mins[3], float maxs[3]);
// mask = the joint and its ancestors up to the root, without those whose ui_mask has bit flag
// (flag 0: none left out). Empty for the phantom.
void skel_get_ancestors(const IK_SKEL* skel, int16_t joint, uint32_t* mask, int16_t flag);
// The joint-limit switch shared by every record (on at start); skel is not used.
void skel_limits(IK_SKEL* skel, boolean on);
boolean skel_is_limited();

// Settings --------------------------------------------------------------------------------------
// True with the joint's settings copied out when it has them.
bool skel_get_joint(const IK_SKEL* skel, int16_t joint, IK_JOINT_INFO* out);
// Stores the settings (memory-only); false when they could not be stored.
bool skel_set_joint(IK_SKEL* skel, int16_t joint, const IK_JOINT_INFO* info);
void skel_get_ui(const IK_SKEL* skel, int16_t joint, uint32_t* mask);
void skel_set_ui(IK_SKEL* skel, int16_t joint, const uint32_t* mask);
// The joint, or one of its children up to the first child without settings, holds a constraint.
bool skel_is_constrained(const IK_SKEL* skel, int16_t joint);

// Pivots (numbered by their place in the list, from 0) ------------------------------------------
// Creates the empty list; false when memory fails.
bool skel_init_pivots(IK_SKEL* skel);
void skel_free_pivots(IK_SKEL* skel);
// Adds a pivot at the joint's current place, or removes the joint's pivot; false when none
// could be added (no list, no such joint, or memory).
bool skel_toggle_pivot(IK_SKEL* skel, int16_t joint);
int16_t skel_num_pivots(const IK_SKEL* skel);
// The pivot's joint; -1 for an index outside the list.
int16_t skel_pivot_joint(const IK_SKEL* skel, int16_t index);
// Copies the pivot; false for an index outside the list.
bool skel_get_pivot_data(const IK_SKEL* skel, int16_t index, SKELPIVOT* out);
bool skel_joint_is_pivot(const IK_SKEL* skel, int16_t joint);
// Stores each pivot's current place again.
void skel_update_pivots(IK_SKEL* skel);
// Moves (and with rotate, turns) the root so that each pivot in turn returns to its stored place.
void skel_align_pivots(IK_SKEL* skel, boolean rotate);
