// Joint values: a pose of a skeleton, one 2.14 unit quaternion per joint giving its rotation
// relative to its parent. Also the selection-based operations on orientation arrays (copy,
// rest pose, equality, normalising, mirroring), pose evaluation on the float matrix stack,
// spreading a rotation over a joint range and gathering it back, and swing and twist.
// Joints outside the pose are skipped; a pose without a valid skeleton is left alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dt_data/dt_data.h"
#include "quaternion/quaternion.h"
#include "quaternion/unit_quaternion.h"
#include "skeleton/joint_range.h"
#include "skeleton/joint_selection.h"

constexpr int32_t SJV_DATA_KIND_JOINTS_VALUES = fourcc("SJV ");
constexpr int32_t SJV_DATA_KIND_ORIENTATIONS = fourcc("SJV0");

#pragma pack(push, 2)
struct SJV_JOINTS_VALUES_TYPE_STRUCT {
    DT_DATA_HEADER_TYPE_STRUCT header;
    DT_DATA_HNDL skeleton; // not a counted reference
    DT_DATA_HNDL data[1];
};
#pragma pack(pop)
static_assert(offsetof(SJV_JOINTS_VALUES_TYPE_STRUCT, skeleton) == 84);
constexpr int32_t SJV_FIXED_SIZE = 88;

using SJV_VALUES_HNDL = DT_DATA_HNDL;

// Records -------------------------------------------------------------------------------------
// A pose with one orientation per joint of the skeleton (all identity), or null.
SJV_VALUES_HNDL sjv_joints_values_create_f(SK_SKELETON_HNDL skeleton);
void sjv_joints_values_dispose(SJV_VALUES_HNDL values);
// A copy referring to the same skeleton, or null.
SJV_VALUES_HNDL sjv_joints_values_duplicate_f(SJV_VALUES_HNDL values);
// The skeleton, resolved and validated; null for null values or a record that is not a skeleton.
SK_SKELETON_HNDL sjv_skeleton_hndl_get_f(SJV_VALUES_HNDL values);
// Appends a copy of the skeleton to the pose and makes the pose refer to it; the copy or null.
SK_SKELETON_HNDL sjv_skeleton_copy_insert_f(SJV_VALUES_HNDL values);
DT_DATA_HNDL sjv_joints_values_orientation_hndl_get_f(SJV_VALUES_HNDL values);
int16_t sjv_joints_values_orientation_count_get_f(SJV_VALUES_HNDL values);
// The first orientation; valid while locked (null without an orientation array).
uq_quaternion* sjv_joints_values_orientation_ptr_get_f(SJV_VALUES_HNDL values);
void sjv_joints_values_lock(SJV_VALUES_HNDL values);
void sjv_joints_values_unlock(SJV_VALUES_HNDL values);
// Copies count orientations in from array.
void sjv_joints_values_orientation_set(SJV_VALUES_HNDL values, const uq_quaternion* array);
void sjv_joint_orientation_set(SJV_VALUES_HNDL values, int16_t joint, const uq_quaternion* q);
// Identity for a joint outside the pose.
void sjv_joint_orientation_get(SJV_VALUES_HNDL values, int16_t joint, uq_quaternion* out);
void sjv_joint_orientation_float_set(SJV_VALUES_HNDL values, int16_t joint, const quaternion* q);
void sjv_joint_orientation_float_get(SJV_VALUES_HNDL values, int16_t joint, quaternion* out);

// Arrays indexed by joint (the skeleton's joint count long), selections null = all ---------------
// destination[j] = source[j] for every joint selected in both; nothing when any is null.
void skv_joints_orientation_copy(SK_SKELETON_HNDL skeleton, const uq_quaternion* source,
                                 JTS_SELECTION_HNDL source_selection, uq_quaternion* destination,
                                 JTS_SELECTION_HNDL destination_selection);
void sjv_joints_values_orientation_get(SJV_VALUES_HNDL values, uq_quaternion* out, JTS_SELECTION_HNDL selection);
// The selected joints' rest orientations.
void sjv_joints_orientation_default_get(SK_SKELETON_HNDL skeleton, uq_quaternion* out, JTS_SELECTION_HNDL selection);
// The selected joints of a pose back to the rest pose.
void sjv_joints_values_default_set(SJV_VALUES_HNDL values, JTS_SELECTION_HNDL selection);
// array[j] becomes the rest orientation of each selected joint; the extents are recomputed.
void sjv_skeleton_orientation_default_set(SK_SKELETON_HNDL skeleton, const uq_quaternion* array,
                                          JTS_SELECTION_HNDL selection);
void sjv_skeleton_joints_values_default_set(SJV_VALUES_HNDL values, JTS_SELECTION_HNDL selection);
// Same count and identical selected orientations.
bool sjv_joints_values_equal_f(SJV_VALUES_HNDL a, SJV_VALUES_HNDL b, JTS_SELECTION_HNDL selection);
void sjv_joints_orientation_normalize(uq_quaternion* array, int16_t count);
void sjv_joints_values_orientation_normalize(SJV_VALUES_HNDL values);
// Reflects the selected joints across the x = 0 plane, twins taking each other's values.
void sjv_joints_orientation_mirror(SK_SKELETON_HNDL skeleton, uq_quaternion* array, JTS_SELECTION_HNDL selection);
void sjv_joints_values_mirror(SJV_VALUES_HNDL values, JTS_SELECTION_HNDL selection);

// Pose evaluation (the root's offset is never applied) ------------------------------------------
// Top of the float matrix stack = (the joint's transform under the pose) x top.
void sjv_joint_transform_matrix_setup(SJV_VALUES_HNDL values, int16_t joint);
// Points in the joint's frame to the skeleton frame (root at the origin); out may equal in.
void sjv_joint_coord_transform(SJV_VALUES_HNDL values, int16_t joint, const coord3* in, coord3* out, int32_t count);
// q_root x ... x q_parent x q_joint as a float quaternion (the two are the same).
void sjv_joint_total_xfms_get(SJV_VALUES_HNDL values, int16_t joint, quaternion* out);
void sjv_joint_orientation_xfms_get(SJV_VALUES_HNDL values, int16_t joint, quaternion* out);
// The product of the joint's ancestors below the root; identity for the root.
void sjv_joint_orientation_parent_xfms_get(SJV_VALUES_HNDL values, int16_t joint, quaternion* out);
// The joint's offset, and its part's two float bound corners, turned by q_root x parent product.
void sjv_joint_transformed_offset_get(SJV_VALUES_HNDL values, int16_t joint, coord3* out);
void sjv_joint_transformed_bounds_get(SJV_VALUES_HNDL values, int16_t joint, coord3 out[2]);

// Ranges --------------------------------------------------------------------------------------
// The n-th part of q (same axis, angle / n); q's w is clamped to -16384..16384 in place.
void sjv_orientation_spread(uq_quaternion* out, uq_quaternion* q, int16_t n);
// Gives every joint of the range the same 1/n of q (a single joint gets q).
void sjv_joint_range_orientation_spread(SK_SKELETON_HNDL skeleton, uq_quaternion* array,
                                        const JTR_JOINT_RANGE_TYPE* range, uq_quaternion* q);
// The same from a float rotation, negated first when its w is negative.
void sjv_joint_range_float_orientation_spread(SK_SKELETON_HNDL skeleton, uq_quaternion* array,
                                              const JTR_JOINT_RANGE_TYPE* range, quaternion* q);
// a[end] x ... x a[start]; out unchanged for an empty range.
void sjv_joint_range_orientations_gather(SK_SKELETON_HNDL skeleton, const uq_quaternion* array,
                                         const JTR_JOINT_RANGE_TYPE* range, uq_quaternion* out);
void sjv_joint_range_float_orientations_gather(SK_SKELETON_HNDL skeleton, const uq_quaternion* array,
                                               const JTR_JOINT_RANGE_TYPE* range, quaternion* out);
// The float gathers of two poses at once (one walk of the range, the two products side by side).
void sjv_joint_range_float_orientations_gather_pair(SK_SKELETON_HNDL skeleton, const uq_quaternion* a,
                                                    const uq_quaternion* b, const JTR_JOINT_RANGE_TYPE* range,
                                                    quaternion* out_a, quaternion* out_b);
// The joints a range of more than one joint gathers and spreads over, in that order (its end
// joint first, up through parents to its start): how many were written; 0 for an empty or
// single-joint range, -1 when they are more than `capacity`.
int16_t sjv_joint_range_walk_get(SK_SKELETON_HNDL skeleton, const JTR_JOINT_RANGE_TYPE* range, int16_t* joints,
                                 int16_t capacity);
void sjv_skeleton_joints_values_range_orientation_spread(SJV_VALUES_HNDL values, const JTR_JOINT_RANGE_TYPE* range,
                                                         uq_quaternion* q);
void sjv_skeleton_joints_values_range_orientations_gather(SJV_VALUES_HNDL values, const JTR_JOINT_RANGE_TYPE* range,
                                                          uq_quaternion* out);
// Sets a joint's rotation, spread over its named range when it lies in one.
void sjv_skeleton_joints_values_orientation_spread(SJV_VALUES_HNDL values, int16_t joint, uq_quaternion* q);
// Reads a joint's rotation, gathered over its named range when it lies in one.
void sjv_skeleton_joints_values_orientations_gather(SJV_VALUES_HNDL values, int16_t joint, uq_quaternion* out);
// The range's combined rotation turned by all ancestors of its start joint.
void sjv_skeleton_joints_values_range_xfms_get(SJV_VALUES_HNDL values, const JTR_JOINT_RANGE_TYPE* range,
                                               quaternion* out);

// Swing and twist: q = swing x twist, twist about the axis; a twist within 1e-4 of none is
// exactly the identity ---------------------------------------------------------------------------
// The range-aware rotation about the joint's own axis.
void sjv_joint_orientation_decompose(SJV_VALUES_HNDL values, int16_t joint, quaternion* twist, quaternion* swing);
// The joint's own value about an axis code.
void sjv_joint_orientation_decompose_axis(SJV_VALUES_HNDL values, int16_t joint, quaternion* twist, quaternion* swing,
                                          char axis);
// The range-aware rotation about an axis code.
void sjv_joint_range_orientation_gather_decompose_axis(SJV_VALUES_HNDL values, int16_t joint, quaternion* twist,
                                                       quaternion* swing, char axis);
