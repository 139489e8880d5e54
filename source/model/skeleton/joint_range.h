// Joint ranges: a run of joints down one branch, from start_joint to end_joint. A range is one
// joint when end_joint equals start_joint or is negative, and empty when both are negative.
#pragma once

#include <cstddef>
#include <cstdint>

#include "skeleton/joint.h"

#pragma pack(push, 2)
struct JTR_JOINT_RANGE_TYPE {
    sk_joint_id_type start_joint;
    sk_joint_id_type end_joint;
};
#pragma pack(pop)
static_assert(sizeof(JTR_JOINT_RANGE_TYPE) == 4);
static_assert(offsetof(JTR_JOINT_RANGE_TYPE, end_joint) == 2);

// The range of two joints in either order; false (range unchanged) when neither is an
// ancestor of the other.
bool jtr_joint_range_set_f(SK_SKELETON_HNDL skeleton, JTR_JOINT_RANGE_TYPE* range, int16_t a, int16_t b);
// Joints from start to end inclusive: 1 for a single joint (or an end not below the start), 0
// for an empty range.
int16_t jtr_joint_range_joint_count_get_f(SK_SKELETON_HNDL skeleton, const JTR_JOINT_RANGE_TYPE* range);
// The joint is start_joint, end_joint, or strictly between them on the branch.
bool jtr_joint_range_contains_joint_f(SK_SKELETON_HNDL skeleton, const JTR_JOINT_RANGE_TYPE* range, int16_t joint);
