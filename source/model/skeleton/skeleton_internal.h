// Checked access to a skeleton's fixed elements, shared by the skeleton modules. Each answers
// null when the element is missing or is not what its position should hold, so a damaged or
// partial skeleton is never read out of bounds.
#pragma once

#include <vector>

#include "skeleton/skeleton.h"

// The info record (element 0), or null when missing or too short.
SK_SKELETON_INFO_TYPE* sk_info_get_f(SK_SKELETON_HNDL skeleton);
// The joint array (element 1, kind 52, 40-byte elements), or null.
DT_DATA_HNDL sk_joint_array_get_f(SK_SKELETON_HNDL skeleton);
// The part-object directory (element 2, kind 53), or null.
DT_DATA_HNDL sk_object_directory_get_f(SK_SKELETON_HNDL skeleton);
// Joint `joint`'s record, or null outside the array. Valid until the array is resized.
SK_JOINT_TYPE* sk_joint_get_f(SK_SKELETON_HNDL skeleton, int16_t joint);
// Appends `n` joints' default limits to the 'SKJL' record, sized once; nothing without one.
bool skj_joint_limits_append_e(SK_SKELETON_HNDL skeleton, int32_t n);
// Records "The skeleton is damaged" (manager 13, code 1).
void sk_skeleton_damaged_report();
// The slicing spacings of the skeleton's parts: its reset width, height and depth in 2.14 of
// its maximum height (0 where that height gives none).
void sk_skeleton_spacings_get(SK_SKELETON_HNDL skeleton, int16_t s[3]);

// The low 16 bits of value truncated toward zero, as the 2.14 arithmetic keeps them; 0 for a
// value no 32-bit integer holds.
int16_t sk_fixed_truncate_f(double value);
// Each component times 16384 in single precision, truncated to 16 bits.
UN_COORD3 sk_units_from_float_f(const coord3& v);
// Writes a joint's float offset and its 2.14 form.
void sk_joint_offset_both_set(SK_SKELETON_HNDL skeleton, int16_t joint, const coord3& offset);
// The joint's parent; -1 for none and for an id outside the array.
int16_t sk_joint_parent_f(SK_SKELETON_HNDL skeleton, int16_t joint);
// A skeleton's joint records taken once, for walks that look up many parents: what
// skj_joint_valid_f and sk_joint_parent_f answer, without finding the array for each joint.
// Valid until the joint array is resized.
class sk_joint_records {
public:
    explicit sk_joint_records(SK_SKELETON_HNDL skeleton) {
        DT_DATA_HNDL joints = sk_joint_array_get_f(skeleton);
        const int32_t n = dt_data_element_count_get_f(joints);
        count_ = static_cast<int16_t>(n > INT16_MAX ? INT16_MAX : n);
        records_ =
            count_ > 0 ? reinterpret_cast<const SK_JOINT_TYPE*>(dt_data_element_index_ptr_get_f(joints, 0)) : nullptr;
    }
    int16_t count() const { return count_; }
    bool valid(int16_t joint) const { return joint >= 0 && joint < count_; }
    int16_t parent(int16_t joint) const {
        if (!valid(joint)) return -1;
        const int16_t p = records_[joint].parent_id;
        return valid(p) ? p : int16_t{-1};
    }

private:
    const SK_JOINT_TYPE* records_ = nullptr;
    int16_t count_ = 0;
};

// The joint's children in list order, the list cut at the joint count so a damaged chain ends.
std::vector<int16_t> sk_joint_children_get_f(SK_SKELETON_HNDL skeleton, int16_t joint);
