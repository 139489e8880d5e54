// Named joint ranges of a skeleton: runs of joints that pose and select as one joint. The
// 'SJR ' element lists them, the most recently added first; the 'SJRT' table, built once on
// first demand, maps each joint to the start of the first range holding it.
#pragma once

#include <cstdint>

#include "skeleton/joint_range.h"
#include "skeleton/joint_selection.h"

constexpr int32_t SJR_DATA_KIND_SKELETON_JOINT_RANGES = fourcc("SJR ");
constexpr int32_t SJR_DATA_KIND_START_JOINT_TABLE = fourcc("SJRT");

// Puts the range of a and b (in either order) at the front of the list, creating the list.
// Joints that are not on one branch are not stored. Returns the error state.
bool sjr_skeleton_joint_range_add_e(SK_SKELETON_HNDL skeleton, int16_t a, int16_t b);
// Removes the first range holding the joint; true when one was removed.
bool sjr_skeleton_joint_range_delete_f(SK_SKELETON_HNDL skeleton, int16_t joint);
// True and the first range holding the joint.
bool sjr_skeleton_joint_range_find_f(SK_SKELETON_HNDL skeleton, int16_t joint, JTR_JOINT_RANGE_TYPE* range);
// Calls visit(joint, range, user) for every joint of every named range, ranges in the order
// find_f tries them, so a joint's first call names the range find_f answers for it: one walk
// up each range's branch instead of a search per joint.
void sjr_skeleton_joint_ranges_visit(SK_SKELETON_HNDL skeleton,
                                     void (*visit)(int16_t joint, const JTR_JOINT_RANGE_TYPE* range, void* user),
                                     void* user);
// The start of the joint's named range, or the joint itself (through the start-joint table,
// which is not rebuilt when ranges change later).
int16_t sjr_joint_range_start_joint_get_f(SK_SKELETON_HNDL skeleton, int16_t joint);
// The first selected joint, replaced by the start of its named range; -1 when none.
int16_t sjr_joint_selected_get_f(SK_SKELETON_HNDL skeleton, JTS_SELECTION_HNDL selection);
// Sets the flag of the joint's whole named range (returns its start) or of the joint alone.
int16_t sjr_skeleton_joint_range_select_f(SK_SKELETON_HNDL skeleton, int16_t joint, JTS_SELECTION_HNDL selection,
                                          bool flag);
// Extends every selected joint to its whole named range.
void sjr_skeleton_joint_ranges_selection_gather(SK_SKELETON_HNDL skeleton, JTS_SELECTION_HNDL selection);
// The selected count, or 1 when every selected joint lies in one named range.
int16_t sjr_skeleton_joint_ranges_selected_count_get_f(SK_SKELETON_HNDL skeleton, JTS_SELECTION_HNDL selection);
// Names to show for a range (30 bytes each): the start's name and, for a run, the name of the
// end or of the start of the named range holding the end. True when second is not empty.
bool sjr_skeleton_joint_range_name_get_f(SK_SKELETON_HNDL skeleton, const JTR_JOINT_RANGE_TYPE* range, char* first,
                                         char* second);
// A joint's length for posing: from its geometry without children, along its named range,
// else its longest child offset.
float sjr_joint_length_get_f(SK_SKELETON_HNDL skeleton, int16_t joint);
