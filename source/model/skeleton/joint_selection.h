// Joint selections: a 'JTS ' record with a name and one flag byte per joint. A null
// selection stands for every joint selected wherever a selection is read through
// jts_joint_selection_get_f; results are always written into real selections.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dt_data/dt_data.h"
#include "skeleton/joint_range.h"

constexpr int32_t JTS_DATA_KIND_JOINTS_SELECTION = fourcc("JTS ");
constexpr int16_t JTS_NAME_SIZE = 40;

#pragma pack(push, 2)
struct JTS_JOINTS_SELECTION_TYPE_STRUCT {
    DT_DATA_HEADER_TYPE_STRUCT header;
    char name[JTS_NAME_SIZE];
    uint8_t selected[1];
};
#pragma pack(pop)
static_assert(offsetof(JTS_JOINTS_SELECTION_TYPE_STRUCT, name) == 84);
static_assert(offsetof(JTS_JOINTS_SELECTION_TYPE_STRUCT, selected) == 124);
constexpr int32_t JTS_FIXED_SIZE = 124;

using JTS_SELECTION_HNDL = DT_DATA_HNDL;

// Records -------------------------------------------------------------------------------------
// A cleared selection with one flag per joint of the skeleton, or null.
JTS_SELECTION_HNDL jts_joint_selection_create_f(SK_SKELETON_HNDL skeleton);
JTS_SELECTION_HNDL jts_joint_selection_duplicate_f(JTS_SELECTION_HNDL selection);
void jts_joint_selection_dispose(JTS_SELECTION_HNDL selection);

// Flags ---------------------------------------------------------------------------------------
// True for a null selection; false for a joint outside the selection.
bool jts_joint_selection_get_f(JTS_SELECTION_HNDL selection, int16_t joint);
// Nothing for a null selection or a joint outside it.
void jts_joint_selection_set(JTS_SELECTION_HNDL selection, int16_t joint, bool flag);
void jts_joints_selection_set_all(JTS_SELECTION_HNDL selection, bool flag);
void jts_joints_selection_invert(JTS_SELECTION_HNDL selection);
int16_t jts_joints_selected_count_get_f(JTS_SELECTION_HNDL selection);
// The first selected joint, or -1 (also for a null selection).
int16_t jts_joint_selected_get_f(JTS_SELECTION_HNDL selection);
// The first selected joint after `joint`, or -1.
int16_t jts_joint_selected_next_get_f(JTS_SELECTION_HNDL selection, int16_t joint);
// Every flag set (true for a null selection, which has no flags to test).
bool jts_joint_selected_all_get_f(JTS_SELECTION_HNDL selection);
// Some flag set (false for a null selection).
bool jts_joint_selected_any_get_f(JTS_SELECTION_HNDL selection);
// Both exist, same count and same flags.
bool jts_joint_selections_equal_f(JTS_SELECTION_HNDL a, JTS_SELECTION_HNDL b);
// Same count and every joint selected in b is selected in a.
bool jts_joint_selection_subset_f(JTS_SELECTION_HNDL a, JTS_SELECTION_HNDL b);
// out[j] = a[j] op b[j] for every joint of a (a real selection; b may be null = all).
void jts_joints_selections_xor(JTS_SELECTION_HNDL a, JTS_SELECTION_HNDL b, JTS_SELECTION_HNDL out);
void jts_joints_selections_or(JTS_SELECTION_HNDL a, JTS_SELECTION_HNDL b, JTS_SELECTION_HNDL out);
void jts_joints_selections_and(JTS_SELECTION_HNDL a, JTS_SELECTION_HNDL b, JTS_SELECTION_HNDL out);
// At most 39 characters in; at most 255 out.
void jts_joint_selection_name_set(JTS_SELECTION_HNDL selection, const char* text);
void jts_joint_selection_name_get(JTS_SELECTION_HNDL selection, char* out);

// With the skeleton ---------------------------------------------------------------------------
// Sets the active flag of channel 'CH' + joint to whether each joint is selected, adding
// the channels that are missing.
void jts_joint_selection_to_data_active_array(JTS_SELECTION_HNDL selection, SK_SKELETON_HNDL skeleton,
                                              DT_DATA_HNDL active);
// Replaces the selection by the deform base joint of its first selected joint, when it has one.
void jts_joint_selection_deformed_gather(SK_SKELETON_HNDL skeleton, JTS_SELECTION_HNDL selection);
// The range the selected joints span along one branch; false when they do not lie on one
// (or nothing is selected: both ends -1).
bool jts_joints_selections_range_get_f(SK_SKELETON_HNDL skeleton, JTR_JOINT_RANGE_TYPE* range,
                                       JTS_SELECTION_HNDL selection);
// Sets the flag of every joint of the range; false for an empty range.
bool jts_joint_range_select_f(SK_SKELETON_HNDL skeleton, const JTR_JOINT_RANGE_TYPE* range,
                              JTS_SELECTION_HNDL selection, bool flag);
// Add the relatives of the selected joints to out; true when any selected joint had one.
bool jts_joints_parents_select_f(SK_SKELETON_HNDL skeleton, JTS_SELECTION_HNDL selection, JTS_SELECTION_HNDL out);
bool jts_joints_ancestors_select_f(SK_SKELETON_HNDL skeleton, JTS_SELECTION_HNDL selection, JTS_SELECTION_HNDL out);
// The next sibling, wrapping to the parent's first child after the last.
bool jts_joints_next_sibling_select_f(SK_SKELETON_HNDL skeleton, JTS_SELECTION_HNDL selection, JTS_SELECTION_HNDL out);
bool jts_joints_first_child_select_f(SK_SKELETON_HNDL skeleton, JTS_SELECTION_HNDL selection, JTS_SELECTION_HNDL out);
bool jts_joints_mirror_select_f(SK_SKELETON_HNDL skeleton, JTS_SELECTION_HNDL selection, JTS_SELECTION_HNDL out);
// Sets the joint and all its descendants; true when the joint has children.
bool jts_joint_decendents_selection_set_f(SK_SKELETON_HNDL skeleton, int16_t joint, JTS_SELECTION_HNDL selection,
                                          bool flag);
// The same for every selected joint, into out; true when any had children.
bool jts_selection_decendents_set_f(SK_SKELETON_HNDL skeleton, JTS_SELECTION_HNDL selection, JTS_SELECTION_HNDL out,
                                    bool flag);
