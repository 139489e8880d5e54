// The figure editor's menu commands that change the body under edit: the joints' selection,
// the view, the pose and the skeleton (mirror joints, default pose, twist axes, joint ranges,
// contours) and the skeleton file. Two tables bind them to the figure editor (window kind 1):
// the general one and one whose commands need selected joints; the editor's install puts them
// in their places. The handlers find the window's dancer through its dance selection and its
// figure edit view as child 0. Every handler has the command form (command, parameter,
// window, phase): phase 0 asks whether enabled, 1 runs, any other answers 255.
#pragma once

#include <cstdint>

#include "core/command_manager.h"
#include "skeleton/joint.h"

class sev_skeleton_edit_view_class;

constexpr int16_t BC_COMMAND_PARTS_CHANGED = 122; // names every edit of a figure's parts for Undo
constexpr int16_t BC_COMMAND_PART_REPLACE = 215;
enum : int16_t {
    BC_COMMAND_RESET_JOINTS = 33,
    BC_COMMAND_REVERT_POSE = 34,
    BC_COMMAND_MIRROR_JOINTS_SET = 135,
    BC_COMMAND_DEFAULT_POSE = 136,
    BC_COMMAND_TWIST_AXIS = 145, // no axis; 146..151 the axis codes 0..5
    BC_COMMAND_TWIST_X = 146,
    BC_COMMAND_TWIST_Y = 147,
    BC_COMMAND_TWIST_Z = 148,
    BC_COMMAND_TWIST_NEGATIVE_X = 149,
    BC_COMMAND_TWIST_NEGATIVE_Y = 150,
    BC_COMMAND_TWIST_NEGATIVE_Z = 151,
    BC_COMMAND_TEXTURE = 180,
    BC_COMMAND_SAVE_SKELETON_FILE = 216,
    BC_COMMAND_HUMAN_PARTS = 217,
    BC_COMMAND_HUMAN_PROPORTIONS = 218,
    BC_COMMAND_RECONTOUR_JOINTS = 228,
    BC_COMMAND_DEFORM_JOINT = 265,
    BC_COMMAND_JOINT_RANGE = 266,
};
constexpr int16_t BC_SCHEME_JOINTS = 1; // the dancer colour scheme that colours each joint
// "The clipboard holds no body pose…": Paste in a figure editor without a body key copied.
constexpr int32_t BC_STRING_NO_POSE_ON_CLIPBOARD = 17056;
constexpr int16_t BC_MIRROR_SET_MAX_JOINTS = 2;
constexpr int16_t BC_MENU_JOINTS = 10; // the joint-selection menu, Select's submenu in a figure editor

// The frames a figure editor of the document steps through: the dance's number of frames,
// in a stance palette the last stance id + 1; 0 for other documents.
int32_t bc_body_number_of_frames_get_f(int32_t document);
// The figure edit view of a figure editor (its child 0); null for other windows.
sev_skeleton_edit_view_class* bc_body_view_get_f(int32_t window);

// ---- handlers of the general table ----
// 17: selects every joint, or all the text of the text field that has the keys while it edits.
uint8_t bc_body_command_function_select_all_f(int16_t command, intptr_t parameter, int32_t window, char phase);
// 14: copies the dancer at the frame as the dance windows do (a pose), or the selected text of
// the text field that has the keys while it edits (off without a selection), leaving no pose
// on the clipboard.
uint8_t bc_body_command_function_copy_f(int16_t command, intptr_t parameter, int32_t window, char phase);
// 113: the joint-selection menu (10) becomes the Select item's submenu.
uint8_t bc_body_command_function_select(int16_t command, intptr_t parameter, int32_t window, char phase);
// 12: the dance's undo (or redo), then the editor shows the dancer's pose again, writing no key.
uint8_t bc_body_command_function_undo(int16_t command, intptr_t parameter, int32_t window, char phase);
// 44, 45, 46, 83, 144, 143: simple views 0, 2, 1, 3, 4, 5; checked for the current one.
uint8_t bc_body_command_function_view(int16_t command, intptr_t parameter, int32_t window, char phase);
// 81: rotations -10 and 0 degrees, zoom 3000, no scroll.
uint8_t bc_body_command_function_reset_view(int16_t command, intptr_t parameter, int32_t window, char phase);
// 126..130: sticks, extents, outline, contours, geometry; checked for the view's style.
uint8_t bc_body_command_function_drawing_style_f(int16_t command, intptr_t parameter, int32_t window, char phase);
// 34: back to the pose the edit began with; enabled while the pose differs from it.
uint8_t bc_body_command_function_revert_f(int16_t command, intptr_t parameter, int32_t window, char phase);
// 216: saves the dancer's skeleton (with its joint colours) as a skeleton file the user names.
uint8_t bc_body_command_function_save_skeleton_file_f(int16_t command, intptr_t parameter, int32_t window, char phase);

// ---- handlers of the selection table ----
// 33: the selected joints go back to their rest orientation.
uint8_t bc_body_command_function_reset_f(int16_t command, intptr_t parameter, int32_t window, char phase);
// 35: mirrors the pose.
uint8_t bc_body_command_function_mirror_f(int16_t command, intptr_t parameter, int32_t window, char phase);
// 19: the selected joints take the stance of the stance document the parameter points to (the
// id of a clicked palette), else the palettes' current stance; off without one.
uint8_t bc_body_command_function_assume_f(int16_t command, intptr_t parameter, int32_t window, char phase);
// 15: the selected joints take the pose of the clipboard's first body key; off without one,
// and run without one it reports so and changes nothing. While a text field has the keys and
// edits, the clipboard's text replaces its selection instead (off without text).
uint8_t bc_body_command_function_paste_f(int16_t command, intptr_t parameter, int32_t window, char phase);
// 100: the selected joints take their colours from the joint colours copied with the clipboard
// (as many joints, the window showing attributes, the dancer coloured by joint); one Undo step.
uint8_t bc_body_command_function_paste_special_f(int16_t command, intptr_t parameter, int32_t window, char phase);
// 215: the selected joints wear copies of the parts that the clipboard's first dancer's figure
// has on the joints mapped to them, scaled to this figure; one Undo step under its own name.
uint8_t bc_body_command_function_part_replace_f(int16_t command, intptr_t parameter, int32_t window, char phase);
// 135: the selected joints become mirror twins; off with 3 or more selected or a locked skeleton.
uint8_t bc_body_command_function_mirror_set_f(int16_t command, intptr_t parameter, int32_t window, char phase);
// 136: the pose becomes the skeleton's rest pose; the dancer keeps its scale.
uint8_t bc_body_command_function_default_set_f(int16_t command, intptr_t parameter, int32_t window, char phase);
// 145..151: the selected joint's twist axis (-1, then the codes 0..5); one joint, unlocked.
uint8_t bc_body_command_function_axis_set_f(int16_t command, intptr_t parameter, int32_t window, char phase);
// 228: recontours the selected joints (text line "name, axis letter, count"); one Undo step.
uint8_t bc_body_command_function_recontourize_f(int16_t command, intptr_t parameter, int32_t window, char phase);
// 265: a new dancer on a copy of the skeleton whose first selected joint is deformed (text
// line "name, amount"); one Undo step.
uint8_t bc_body_command_function_deform_joint_f(int16_t command, intptr_t parameter, int32_t window, char phase);
// 48: renames the selected joint (one dancer selected, dance documents).
uint8_t bc_command_function_joint_name_set(int16_t command, intptr_t parameter, int32_t window, char phase);
// 180: the texture dialog on the selected joints (parameter 0, one dancer), or the texture file
// the parameter names on the selected joints of every selected dancer; one Undo step.
uint8_t bc_command_function_texture_set(int16_t command, intptr_t parameter, int32_t window, char phase);
// 217 / 218: a new dancer on the built-in human skeleton wearing this figure's parts, placed on
// the human proportions (217) or giving the skeleton the figure's proportions (218); one Undo
// step. 218 stops, adding nothing, when the figure's neck or back run has no height.
uint8_t bc_body_command_function_make_human_skeleton_f(int16_t command, intptr_t parameter, int32_t window, char phase);
// Recontours the joints of the list, count contours each, about the axis code.
void bc_joints_recontourize(SK_SKELETON_HNDL skeleton, const int16_t (*list)[2], int32_t length, char axis);
// 266: removes the named range starting at the first selected joint, else names the range from
// the first to the last selected joint; one Undo step.
uint8_t bc_body_command_function_joint_range_set_f(int16_t command, intptr_t parameter, int32_t window, char phase);

extern CM_COMMAND_TABLE_TYPE bc_body_command_table;
extern CM_COMMAND_TABLE_TYPE bc_body_selection_command_table;
// Puts both tables in their places (CT_BC_BODY_COMMAND_TABLE, CT_BC_BODY_SELECTION_COMMAND_TABLE).
void bc_body_commands_install();
