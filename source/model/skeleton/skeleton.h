// Skeletons: a 'SKEL' directory whose elements 0..3 are the info record (51), the joint array
// (52), the part-object directory (53) and the joint limits ('SKJL'); further elements are
// found by kind. Also the depth-first joint walk, skeleton lists, the soundness check, the
// edit bracket that derives extents, mirrors, unit offsets and axes, the copies a skeleton
// keeps inside itself, and whole-skeleton copies.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dt_data/dt_data.h"
#include "skeleton/joint.h"

constexpr int32_t SK_DATA_KIND_JOINT_LIMITS = fourcc("SKJL");
constexpr int32_t SK_DATA_KIND_SKELETON_LIST = fourcc("SKSL");
constexpr int32_t SK_SKELETON_ID_BOUNDING_BOX = fourcc("SKBB");
constexpr int32_t SK_SKELETON_ID_UNDEFORMED = fourcc("UDSK");
constexpr int32_t SK_MODEL_CREATOR_HUMAN = fourcc("MALE");
constexpr int16_t SK_SKELETON_VERSION = 3;

#pragma pack(push, 2)
struct SK_SKELETON_INFO_TYPE {
    DT_DATA_SMALL_HEADER_TYPE data_header;
    char name[30];
    int32_t unused_time_created;
    int32_t unused_time_last_updated;
    boolean editing;
    boolean locked;
    float reset_height;
    float reset_width;
    float reset_depth;
    float max_height;
    float max_width;
    float max_depth;
    int32_t model_creator;
    float units_per_meter;
    int16_t version;
    float unitize_scale_factor;
    float rotate_y;
    coord3 default_location;
    sk_joint_id_type root_joint_id;
    int16_t unused_s;
    int32_t unused[5];
};
#pragma pack(pop)
static_assert(sizeof(SK_SKELETON_INFO_TYPE) == 162);
static_assert(offsetof(SK_SKELETON_INFO_TYPE, name) == 44);
static_assert(offsetof(SK_SKELETON_INFO_TYPE, editing) == 82);
static_assert(offsetof(SK_SKELETON_INFO_TYPE, reset_height) == 84);
static_assert(offsetof(SK_SKELETON_INFO_TYPE, max_height) == 96);
static_assert(offsetof(SK_SKELETON_INFO_TYPE, model_creator) == 108);
static_assert(offsetof(SK_SKELETON_INFO_TYPE, version) == 116);
static_assert(offsetof(SK_SKELETON_INFO_TYPE, unitize_scale_factor) == 118);
static_assert(offsetof(SK_SKELETON_INFO_TYPE, rotate_y) == 122);
static_assert(offsetof(SK_SKELETON_INFO_TYPE, default_location) == 126);
static_assert(offsetof(SK_SKELETON_INFO_TYPE, root_joint_id) == 138);

// Walk phases: 0 visits a joint; 1 and 2 come before and after the subtree of each child of a
// joint with several children, and of the start joint of the two full walks.
enum : int16_t { SK_PHASE_VISIT = 0, SK_PHASE_PUSH = 1, SK_PHASE_POP = 2 };
// A walk callback: returns true to stop. `data` is the caller's pointer, passed through.
using sk_traverse_function_type = boolean (*)(int16_t phase, SK_SKELETON_HNDL skeleton, int16_t joint, void* data);
using slt_skeleton_function_type = boolean (*)(SK_SKELETON_HNDL skeleton, int32_t user);

// Creation and disposal -----------------------------------------------------------------------
// A new skeleton without joints (version 3, unlocked), or null.
SK_SKELETON_HNDL sk_skeleton_hndl_create_f();
void sk_skeleton_hndl_dispose(SK_SKELETON_HNDL skeleton);
// count placeholder joints "Joint n" under joint 0, each with a small box; null on failure.
SK_SKELETON_HNDL sk_skeleton_unlinked_create_f(int16_t count);

// Info accessors (a skeleton without an info record reads 0 and ignores writes) ----------------
void sk_skeleton_version_set(SK_SKELETON_HNDL skeleton, int16_t version);
int16_t sk_skeleton_version_get_f(SK_SKELETON_HNDL skeleton);
void sk_skeleton_units_per_meter_set(SK_SKELETON_HNDL skeleton, float units);
// 1.0 when the stored value lies within +-0.0001.
float sk_skeleton_units_per_meter_get_f(SK_SKELETON_HNDL skeleton);
// 1.0 when the stored value is 0.
float sk_skeleton_unitize_scale_factor_get_f(SK_SKELETON_HNDL skeleton);
// Whether a unitize scale factor is stored: offsets and unit points are in units of it.
bool sk_skeleton_unitized_f(SK_SKELETON_HNDL skeleton);
float sk_skeleton_max_height_depth_width_get_f(SK_SKELETON_HNDL skeleton);
float sk_skeleton_default_height_get_f(SK_SKELETON_HNDL skeleton);
float sk_skeleton_default_width_get_f(SK_SKELETON_HNDL skeleton);
float sk_skeleton_default_depth_get_f(SK_SKELETON_HNDL skeleton);
// Degrees; a stored value that is not finite (a damaged file) reads 0.
void sk_skeleton_rotate_y_set(SK_SKELETON_HNDL skeleton, float degrees);
float sk_skeleton_rotate_y_get_f(SK_SKELETON_HNDL skeleton);
void sk_skeleton_root_joint_set(SK_SKELETON_HNDL skeleton, int16_t joint);
int16_t sk_skeleton_root_joint_get_f(SK_SKELETON_HNDL skeleton);
void sk_skeleton_default_location_set(SK_SKELETON_HNDL skeleton, float x, float y, float z);
void sk_skeleton_default_location_get(SK_SKELETON_HNDL skeleton, float* x, float* y, float* z);
void sk_skeleton_model_creator_set(SK_SKELETON_HNDL skeleton, int32_t creator);
int32_t sk_skeleton_model_creator_get_f(SK_SKELETON_HNDL skeleton);
void sk_skeleton_lock_set(SK_SKELETON_HNDL skeleton, boolean locked);
boolean sk_skeleton_lock_get_f(SK_SKELETON_HNDL skeleton);

// Names and checks ----------------------------------------------------------------------------
// The root joint's name (30 bytes of room).
void sk_skeleton_name_get(SK_SKELETON_HNDL skeleton, char* out);
// True for a record of kind 'SKEL'; otherwise a debug line and false.
bool sk_skeleton_validate_f(DT_DATA_HNDL handle);
// 0 when every joint is reached exactly once from the root through valid links (a skeleton
// without joints included) and its parts pass sk_skeleton_parts_check_f, -1 otherwise. Records
// no error.
int16_t sk_skeleton_verify_e(SK_SKELETON_HNDL skeleton);
// False when some joint is reached twice from the root through child and sibling links (a
// damaged file: walks of such a figure would follow exponentially many paths); true otherwise,
// also without joints or root. Records no error.
bool sk_skeleton_tree_check_f(SK_SKELETON_HNDL skeleton);
// False when the skeleton's part array is not a directory of handles or a part object has geoms
// outside their points (a damaged file: o3_object_geoms_valid_f); true otherwise, also without
// parts. Records no error.
bool sk_skeleton_parts_check_f(SK_SKELETON_HNDL skeleton);
// More than one joint and a root with neither first child nor next sibling.
bool sk_skeleton_unlinked_get_f(SK_SKELETON_HNDL skeleton);

// Skeleton lists ------------------------------------------------------------------------------
DT_DATA_HNDL sk_skeleton_list_create_f();
// Appends the skeleton (the list takes it over); returns the error state.
bool sk_skeleton_list_add_e(DT_DATA_HNDL list, SK_SKELETON_HNDL skeleton);
int32_t sk_skeleton_list_skeleton_count_get_f(DT_DATA_HNDL list);
// Element index with a reference resolved; null outside 0..count-1.
SK_SKELETON_HNDL sk_skeleton_list_skeleton_get_f(DT_DATA_HNDL list, int32_t index);
// Calls function for each skeleton in order; true as soon as one returns true.
bool slt_skeleton_list_traverse_f(DT_DATA_HNDL list, slt_skeleton_function_type function, int32_t user);

// Traversal: true when a callback stopped the walk or a bound was met. An id outside the joint
// array or a sibling chain that runs back on itself ends the walk with "The skeleton is
// damaged" (manager 13, code 1); a chain deeper than the joint count (a joint below itself)
// ends it without an error.
bool sk_skeleton_traverse(SK_SKELETON_HNDL skeleton, sk_traverse_function_type callback, void* data);
bool sk_node_traverse(SK_SKELETON_HNDL skeleton, int16_t joint, sk_traverse_function_type callback, void* data);
// The joint's subtree without the phase 1 and 2 calls for the joint itself.
bool sk_skeleton_joint_traverse_f(SK_SKELETON_HNDL skeleton, int16_t joint, sk_traverse_function_type callback,
                                  void* data);

// Edit bracket --------------------------------------------------------------------------------
// Sets editing; returns its previous value.
boolean sk_skeleton_hndl_edit_begin_f(SK_SKELETON_HNDL skeleton);
// Derives geometry, extents, mirrors, unit offsets, point counts and axes; clears editing and
// returns its previous value, or 0 (editing left set) when an error stopped it. A unitized
// skeleton whose height has not changed keeps its extents, offsets and parts as they were;
// one whose height changed is unitized again by the ratio.
boolean sk_skeleton_hndl_edit_end_f(SK_SKELETON_HNDL skeleton);

// Derived copies ------------------------------------------------------------------------------
// A new copy without parts, names, colours, joint maps or attributes; the caller owns it.
SK_SKELETON_HNDL sk_skeleton_hierarchy_duplicate_f(SK_SKELETON_HNDL skeleton);
// The pre-edit copy ('SKEL' id 0) kept inside the skeleton, made on first use; null on failure.
SK_SKELETON_HNDL sk_skeleton_unmodified_get_or_create_f(SK_SKELETON_HNDL skeleton);
// The memory-only view without deform joints ('UDSK'), or the skeleton itself when joint 0
// has no deform base joint; null on failure.
SK_SKELETON_HNDL sk_skeleton_undeformed_get_f(SK_SKELETON_HNDL skeleton);
// The box-geometry copy ('SKBB') kept inside the skeleton, with one reference added for the
// caller (who disposes it); null on failure.
SK_SKELETON_HNDL sk_skeleton_bounding_box_duplicate_f(SK_SKELETON_HNDL skeleton);

// Copies between skeletons: false without change for the same skeleton or different joint counts.
bool sk_skeleton_joint_limits_copy_f(SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination);
bool sk_skeleton_joint_orientation_default_copy_f(SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination);
bool sk_skeleton_joint_mirror_copy_f(SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination);
bool sk_skeleton_joint_axis_copy_f(SK_SKELETON_HNDL source, SK_SKELETON_HNDL destination);
// Equal skeletons whose joints all have the same axis.
bool sk_skeleton_joint_axis_equal_f(SK_SKELETON_HNDL a, SK_SKELETON_HNDL b);

// Part geometry over all joints with a part --------------------------------------------------
// Stop at the first error; return the error state.
bool sk_skeleton_contours_add_e(SK_SKELETON_HNDL skeleton);
bool sk_skeleton_outlines_add_e(SK_SKELETON_HNDL skeleton);
void sk_skeleton_floating_point_objects_remove(SK_SKELETON_HNDL skeleton);
void sk_skeleton_geom_point_count_set(SK_SKELETON_HNDL skeleton);

// out = turn about y by angle degrees (and by rotate_y unless it is the human skeleton) x orientation.
void sk_skeleton_root_orientation_calc(SK_SKELETON_HNDL skeleton, const uq_quaternion* orientation, float angle,
                                       uq_quaternion* out);
