/*
 * Builds and tests runs of joints on one branch by asking the skeleton how far one joint lies
 * above another. Building puts the upper joint first, the order that counting and containment rely
 * on.
 */
#include "skeleton/joint_range.h"

namespace {
bool single(const JTR_JOINT_RANGE_TYPE* r) { return r->end_joint == r->start_joint || r->end_joint < 0; }
bool empty(const JTR_JOINT_RANGE_TYPE* r) { return r->start_joint < 0 && r->end_joint < 0; }
} // namespace

bool jtr_joint_range_set_f(SK_SKELETON_HNDL skeleton, JTR_JOINT_RANGE_TYPE* range, int16_t a, int16_t b) {
    // A positive check means that a is above b, so the ends are already in order.
    if (a == b || skj_joint_ancestor_check_f(skeleton, b, a) > 0) {
        *range = {a, b};
        return true;
    }
    if (skj_joint_ancestor_check_f(skeleton, a, b) > 0) {
        *range = {b, a};
        return true;
    }
    return false;
}

int16_t jtr_joint_range_joint_count_get_f(SK_SKELETON_HNDL skeleton, const JTR_JOINT_RANGE_TYPE* range) {
    if (empty(range)) return 0;
    if (single(range)) return 1;
    // The ancestor check gives the steps from the end up to the start: three steps make four
    // joints.
    return static_cast<int16_t>(skj_joint_ancestor_check_f(skeleton, range->end_joint, range->start_joint) + 1);
}

bool jtr_joint_range_contains_joint_f(SK_SKELETON_HNDL skeleton, const JTR_JOINT_RANGE_TYPE* range, int16_t joint) {
    if (empty(range) || joint < 0) return false;
    if (joint == range->start_joint || joint == range->end_joint) return true;
    if (single(range)) return false;
    return skj_joint_ancestor_check_f(skeleton, joint, range->start_joint) > 0 &&
           skj_joint_ancestor_check_f(skeleton, range->end_joint, joint) > 0;
}
