/*
 * Carries out the commands of the figure editor: selecting, posing, viewing, and changing a
 * figure's parts and joints. Handlers run in two phases: the enabling pass answers whether the
 * command is available and may set its check mark or text, and the run pass does the work. Pose
 * commands go through the editor or its view, commands that alter a skeleton in place use
 * skeleton_edit, and those that make a new dancer bracket the addition with de_dance_edit_begin_f
 * and de_dance_edit_end_f. bc_body_commands_install must run before the tables can serve a window.
 */
#include "figure_editor/body_commands.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "camera/camera_commands.h"
#include "camera/texture_dialog.h"
#include "dance_commands/clipboard_commands.h"
#include "dance_windows/dance_command_lists.h"
#include "dance_commands/dance_commands.h"
#include "dance_commands/dancer_commands.h"
#include "dance_commands/mirror_dialog.h"
#include "dance_commands/snap_commands.h"
#include "dance_commands/walk_dialog.h"
#include "dance_windows/dance_window.h"
#include "dance_windows/dance_window_commands.h"
#include "dance_windows/dance_window_state.h"
#include "dance_windows/dance_windows.h"
#include "figure_drawing/skeleton_edit_view.h"
#include "figure_editor/enter_body.h"
#include "figure_editor/figure_editor_window.h"
#include "view_framework/drawn_menus.h"
#include "view_framework/text_edit_view.h"
#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/key_frame.h"
#include "dance/stance_palette.h"
#include "documents/document.h"
#include "edit_motion/edit_bracket.h"
#include "edit_motion/edit_primitives.h"
#include "file/file_formats.h"
#include "file/file_manager.h"
#include "platform/file_dialogs.h"
#include "platform/menu.h"
#include "platform/standard_dialogs.h"
#include "platform/text_edit.h"
#include "render/surface_attributes.h"
#include "file/folders.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint.h"
#include "skeleton/joint_data.h"
#include "skeleton/joint_selection.h"
#include "skeleton/joint_values.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_convert.h"
#include "skeleton/skeleton_file.h"
#include "skeleton/skeleton_joint_ranges.h"
#include "skeleton/joint_map_list.h"
#include "movies/movie_backgrounds.h"
#include "skeleton/object_3d.h"
#include "skeleton/skeleton_quick_draw.h"
#include "stage/stage_window.h"

namespace {

// Pairs of command and simple view number, looked up by bc_body_command_function_view; a command
// without a row counts as view 0.
constexpr int16_t kViewCommands[][2] = {{44, 0}, {45, 2}, {46, 1}, {83, 3}, {144, 4}, {143, 5}};
// The style commands are numbered in sequence from here, and kStyles is indexed by the distance:
// command 128 takes kStyles[2], which is 16. The order of kStyles must therefore follow the
// command numbers.
constexpr int16_t kStyleFirst = 126;
constexpr skd_drawing_style_type kStyles[] = {skd_drawing_style_type(8), skd_drawing_style_type(2),
                                              skd_drawing_style_type(16), skd_drawing_style_type(4),
                                              skd_drawing_style_type(1)};
constexpr float kResetAngleX = -10.0f, kResetAngleY = 0.0f;
constexpr int32_t kResetZoom = 3000;
constexpr int32_t kSkeletonType = fourcc("ZVHS");
constexpr int32_t kCreator = fourcc("QRVT");
constexpr char kSaveSkeletonPrompt[] = "Save Skeleton As";
constexpr int32_t kErrorUserCancelled = 4, kErrorManagerFiles = 3;
constexpr int16_t kDanceWindowsUpdateTexture = 15;
// The human skeleton's spine: the joints whose named range starts at the back (35), neck (8)
// or lower back (30); the neck run ends at 8 with 2 as its first inner joint and 1 beyond it,
// the back run ends at 35 with 19 and 8.
constexpr int16_t kNeckEnd = 8, kNeckInner = 2, kNeckBeyond = 1;
constexpr int16_t kBackEnd = 35, kBackInner = 19, kBackBeyond = 8;
constexpr int16_t kSpineStarts[] = {35, 8, 30};
constexpr float kUnit = 16384.0f; // 2.14 fixed point
// The human skeleton's parts recontoured about y: (joint, count). The list repeats (9, 3) where
// 14 is meant: 15 to 18 follow 10 to 13, and 14 follows 9.
constexpr int16_t kHumanContours[][2] = {{0, 4},  {1, 8},  {36, 5}, {40, 5}, {37, 5}, {41, 5}, {9, 3},  {14, 3},
                                         {15, 4}, {10, 4}, {16, 4}, {11, 4}, {17, 3}, {12, 3}, {18, 3}, {13, 3}};
constexpr char kAxisY = 1;

constexpr int16_t kTwistAxisItemSize = 30;

// The twist-axis menu on the menu that carries the axis commands: made on the first enabling
// pass that finds that menu without one, then kept with the menu.
tam_twist_axis_menu_class* twist_axis_menu_get() {
    int16_t menu = 0, item = 0;
    // Without a menu that carries the command the answer is null, and the enabling pass just
    // leaves out the update of the drawn axes.
    if (!cm_command_menu_find_f(BC_COMMAND_TWIST_X, &menu, &item)) return nullptr;
    if (auto* found = dynamic_cast<tam_twist_axis_menu_class*>(mnc_menu_class::menu_object_get_f(menu))) return found;
    // The drawn items take the places of the six text items: axis code = item - 1.
    mn_menu_chop(menu, 0);
    return tam_twist_axis_menu_class::tam_twist_axis_menu_create_f("", kTwistAxisItemSize, kTwistAxisItemSize, menu);
}

// Handlers answer CM_PHASE_NOT_HANDLED for any phase other than these two.
bool phase_valid(char phase) { return phase == CM_PHASE_ENABLE || phase == CM_PHASE_RUN; }

int32_t document_of(int32_t window) { return vw_view_window_document_id_get_f(window); }

// The dancer named by the first entry of the window's dance selection; null without one.
DT_DATA_HNDL window_dancer_get(int32_t window) {
    DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    if (dn_dance_selection_count_get_f(selection) == 0) return nullptr;
    return dn_dancer_hndl_get_f(document_of(window), dn_dance_selection_dancer_id_get_f(selection, 0));
}

// Item `index` (from 0) of a comma-separated command text line, blanks trimmed.
std::string text_item(intptr_t parameter, int index) {
    const char* line = reinterpret_cast<const char*>(parameter);
    if (!line) return {};
    // Callers ask for items 1 and 2. In the line "a, Z ,6" item 1 is "Z" and item 2 is "6". A
    // missing item gives an empty string, which becomes axis y in axis_code_of and 0 in atoi.
    std::string text(line);
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        // Each turn moves start past one more comma, so after `index` turns it stands on the first
        // character of the wanted item.
        start = text.find(',', start);
        if (start == std::string::npos) return {};
        ++start;
    }
    const size_t end = text.find(',', start);
    std::string item = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const size_t first = item.find_first_not_of(" \t");
    const size_t last = item.find_last_not_of(" \t");
    // An item made of blanks alone has no first character to keep and comes back empty.
    return first == std::string::npos ? std::string() : item.substr(first, last - first + 1);
}

// The axis code of a letter X, Y or Z in any case; y (1) for anything else.
char axis_code_of(const std::string& letter) {
    if (letter.size() == 1) {
        switch (letter[0]) {
        case 'x':
        case 'X': return 0;
        case 'z':
        case 'Z': return 2;
        default: break;
        }
    }
    return 1;
}

// Closes an edit of the figure's parts or joint colours, whose undo data is kept: the attribute
// windows are told, the Undo item names command 122 and the step takes the next stamp.
void parts_edit_done(int32_t window) {
    // Call this after the change is made. The undo data must have been handed over before it, as
    // Paste Special does with de_dance_edit_undo_data_set, because this function records no
    // contents itself.
    const int32_t document = document_of(window);
    dw_dance_windows_update_attributes(document, dn_dance_window_selection_get(window));
    dc_document_command_set(document, BC_COMMAND_PARTS_CHANGED);
    dc_document_changed_set(document);
    dc_document_undo_set(document, dc_document_command_stamp_next_get_f(document));
    cm_commands_enable_handle();
}

// The item reads as the name of `name`: command 122 for the commands that change a figure's
// parts; a command that stands beside them under its own name reads so again.
void item_text_set(int16_t command, int16_t name) {
    char text[256];
    cm_command_string_set(command, cm_command_name_get_f(name, text));
}

// The text field that has the figure editor's keys while it edits (a typed angle, a stance
// name): Select All, Copy and Paste act on its text then, else on the pose. Null otherwise,
// also for a field turned off since (no joint selected) that the keys still lead to.
tev_text_edit_view* typing_field_get(int32_t window) {
    tev_text_edit_view* field = vw_view_window_text_field_get_f(window);
    return field && field->keyboard_enabled_f() && field->edit_record_get_f() ? field : nullptr;
}

// A copy of a body part; null when there is none or no memory for it.
O3_OBJECT_3D_HNDL part_duplicate_f(O3_OBJECT_3D_HNDL part) {
    return part ? dt_data_duplicate_f(part.as<DT_DATA_HEADER_TYPE_STRUCT>()).as<O3_OBJECT_3D_TYPE_STRUCT>()
                : O3_OBJECT_3D_HNDL();
}

// The figure editor's selected joints take the pose (disposed here) at its frame, or over the
// range edit; the step is named by the command. 0 without a pose or an editor.
uint8_t selected_joints_pose_take(int32_t window, int16_t command, char phase, SJV_VALUES_HNDL pose) {
    // The pose belongs to this function from the call on. It is disposed in the enabling pass too,
    // where callers make it merely to learn whether there is one, so a caller must not use the
    // handle afterwards.
    few_figure_editor_window* editor = few_figure_editor_get_f(window);
    const uint8_t answer = pose && editor ? 1 : 0;
    // The document takes the command's name only when the editor accepted the pose; a refused pose
    // leaves the previous name standing.
    if (answer && phase == CM_PHASE_RUN && editor->selected_joints_assume_f(pose))
        dc_document_command_set(document_of(window), command);
    if (pose) sjv_joints_values_dispose(pose);
    return answer;
}

// The first dancer of the dance on the clipboard, read in place; null when none.
DT_DATA_HNDL clipboard_dancer_get() {
    // The dancer still belongs to the clipboard, so part replace duplicates each of its parts
    // before scaling them.
    return dt_data_element_hndl_get_f(dt_data_field_hndl_get_f(dnc_dance_clipboard_get_f(), DT_DATA_KIND_DANCERS_ARRAY),
                                      0);
}

// The edit of a figure's skeleton as one Undo step named by `step`: a dancer sharing its figure
// (a file's) gets a copy of its own first, so that no other dancer changes, and the document
// keeps the window's selection and the skeleton's contents as undo data, which Undo trades
// back. The edit answers false to leave everything as it was. Answers whether the edit ran.
template <class F>
bool skeleton_edit(int32_t window, F edit, int16_t step = BC_COMMAND_PARTS_CHANGED) {
    // The steps keep a fixed order: begin, edit, gather, end, and then the windows. `edit`
    // receives the skeleton that begin returned, which can differ from the one the dancer had
    // before, so a callback must work on its argument and not on a handle fetched earlier.
    const int32_t document = document_of(window);
    SK_SKELETON_HNDL skeleton = de_dance_edit_skeleton_edit_begin_f(document, dn_dance_window_selection_get(window));
    // Nothing has been opened or changed yet, so there is no end to call.
    if (!skeleton) return false;
    const bool edited = edit(skeleton);
    // The drawing data is gathered from the joints again before the edit ends, so that it fits
    // what the callback left behind.
    skq_skeleton_info_gather_f(skeleton);
    // Once begin has succeeded, end is called whatever the callback answered; `edited` tells it
    // whether to keep the step.
    if (!de_dance_edit_skeleton_edit_end_f(document, step, edited)) {
        // The skeleton may have been changed and put back, so the windows are redrawn on this path
        // as well.
        dn_dance_windows_update(document, -1, nullptr, nullptr, VW_WINDOW_KIND_ANY);
        return false;
    }
    dn_dance_windows_update(document, -1, nullptr, nullptr, VW_WINDOW_KIND_ANY);
    dw_dance_windows_update_attributes(document, dn_dance_window_selection_get(window));
    cm_commands_enable_handle();
    return true;
}

// Each active joint of the skeleton that the selection holds.
template <class F>
void selected_joints_each(SK_SKELETON_HNDL skeleton, JTS_SELECTION_HNDL selection, F f) {
    // Joint numbers run from 0 up to the skeleton's count, and the selection is asked by number.
    // The callback is therefore called in ascending order, which selected_span relies on.
    const int16_t count = skj_joint_count_get_f(skeleton);
    for (int16_t joint = 0; joint < count; ++joint)
        if (jts_joint_selection_get_f(selection, joint)) f(joint);
}

// The first and last selected joints; false when none is.
bool selected_span(sev_skeleton_edit_view_class* view, int16_t* first, int16_t* last) {
    JTS_SELECTION_HNDL selection = view ? view->joints_selection_get_f() : JTS_SELECTION_HNDL();
    SK_SKELETON_HNDL skeleton = view ? view->skeleton_get_f() : SK_SKELETON_HNDL();
    // On this path *first and *last are not written, so callers set them to -1 beforehand or rely
    // on the answer alone.
    if (!selection || !skeleton) return false;
    *first = *last = -1;
    // Only the two ends are kept. With joints 3, 5 and 9 selected the span is 3 to 9, though the
    // joints between them are not all selected.
    selected_joints_each(skeleton, selection, [&](int16_t joint) {
        if (*first == -1) *first = joint;
        *last = joint;
    });
    return *first != -1;
}

// One handler may stand here under several commands; it gets the command number and tells them
// apart by it, as the drawing styles do. The entry with command -1 ends the list and must stay
// last.
const CM_COMMAND_ENTRY_TYPE body_own[] = {
    {SG_COMMAND_SELECT_ALL, bc_body_command_function_select_all_f, 0, 0},
    {DNC_COMMAND_COPY, bc_body_command_function_copy_f, 1, 0},
    {DW_COMMAND_SELECT, bc_body_command_function_select, 1, 0},
    {DNC_COMMAND_UNDO, bc_body_command_function_undo, 1, 0},
    {SG_COMMAND_VIEW_RESET, bc_body_command_function_reset_view, 0, 0},
    {DW_COMMAND_STYLE_STICKS, bc_body_command_function_drawing_style_f, 1, 0},
    {DW_COMMAND_STYLE_EXTENTS, bc_body_command_function_drawing_style_f, 1, 0},
    {DW_COMMAND_STYLE_OUTLINE, bc_body_command_function_drawing_style_f, 1, 0},
    {DW_COMMAND_STYLE_CONTOURS, bc_body_command_function_drawing_style_f, 1, 0},
    {DW_COMMAND_STYLE_GEOMETRY, bc_body_command_function_drawing_style_f, 1, 0},
    {BC_COMMAND_REVERT_POSE, bc_body_command_function_revert_f, 1, 0},
    {ACC_COMMAND_CAMERA_WINDOW, acc_command_function_animation_camera_window_new, 1, 0},
    {BC_COMMAND_HUMAN_PARTS, bc_body_command_function_make_human_skeleton_f, 1, 0},
    {BC_COMMAND_HUMAN_PROPORTIONS, bc_body_command_function_make_human_skeleton_f, 1, 0},
    {BC_COMMAND_SAVE_SKELETON_FILE, bc_body_command_function_save_skeleton_file_f, 1, 0},
    {-1, nullptr, 0, 0},
};

// The figure editor's handlers that other windows' lists offer too.
constexpr uint16_t kViewLists = DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR;
// The mask before each entry names the command lists that receive it, so a handler is written once
// and offered in several kinds of window.
constexpr DNC_COMMAND_ROW_TYPE kSharedRows[] = {
    // The stage turns its own view for these; the camera and the figure editor turn their 3D view.
    {kViewLists, {SG_COMMAND_VIEW_FRONT, bc_body_command_function_view, 1, 0}},
    {kViewLists, {SG_COMMAND_VIEW_TOP, bc_body_command_function_view, 1, 0}},
    {kViewLists, {SG_COMMAND_VIEW_SIDE, bc_body_command_function_view, 1, 0}},
    {kViewLists, {SG_COMMAND_VIEW_BACK, bc_body_command_function_view, 1, 0}},
    {kViewLists, {SG_COMMAND_VIEW_OTHER_SIDE, bc_body_command_function_view, 1, 0}},
    {kViewLists, {SG_COMMAND_VIEW_BOTTOM, bc_body_command_function_view, 1, 0}},
    {DNC_LIST_STAGE_CONTROL | DNC_LIST_TIMELINE | DNC_LIST_CAMERA_CONTROL,
     {EB_COMMAND_FIGURE_EDITOR, dn_command_function_dance_enter_body, 1, 0}},
    {DNC_LIST_STAGE_CONTROL | DNC_LIST_CAMERA_CONTROL,
     {EB_COMMAND_NEW_FIGURE_EDITOR, dn_command_function_dance_enter_body, 1, 0}},
};

// bc_body_selection_command_table points straight at this array, while body_own is handed over
// through dnc_command_list_install. The entry with command -1 must stay last here too.
CM_COMMAND_ENTRY_TYPE body_selection_entries[] = {
    {BC_COMMAND_RESET_JOINTS, bc_body_command_function_reset_f, 0, 0},
    {MRD_COMMAND_MIRROR, bc_body_command_function_mirror_f, 1, 0},
    {DNC_COMMAND_ASSUME, bc_body_command_function_assume_f, 0, 0},
    {DNC_COMMAND_PASTE, bc_body_command_function_paste_f, 1, 0},
    {DNC_COMMAND_PASTE_SPECIAL, bc_body_command_function_paste_special_f, 1, 0},
    {BC_COMMAND_PART_REPLACE, bc_body_command_function_part_replace_f, 1, 0},
    {BC_COMMAND_MIRROR_JOINTS_SET, bc_body_command_function_mirror_set_f, 1, 0},
    {BC_COMMAND_DEFAULT_POSE, bc_body_command_function_default_set_f, 1, 0},
    {BC_COMMAND_TWIST_AXIS, bc_body_command_function_axis_set_f, 1, 0},
    {BC_COMMAND_TWIST_X, bc_body_command_function_axis_set_f, 1, 0},
    {BC_COMMAND_TWIST_Y, bc_body_command_function_axis_set_f, 1, 0},
    {BC_COMMAND_TWIST_Z, bc_body_command_function_axis_set_f, 1, 0},
    {BC_COMMAND_TWIST_NEGATIVE_X, bc_body_command_function_axis_set_f, 1, 0},
    {BC_COMMAND_TWIST_NEGATIVE_Y, bc_body_command_function_axis_set_f, 1, 0},
    {BC_COMMAND_TWIST_NEGATIVE_Z, bc_body_command_function_axis_set_f, 1, 0},
    {DRC_COMMAND_NAME, bc_command_function_joint_name_set, 1, 0},
    {BC_COMMAND_TEXTURE, bc_command_function_texture_set, 1, 0},
    {BC_COMMAND_RECONTOUR_JOINTS, bc_body_command_function_recontourize_f, 1, 0},
    {BC_COMMAND_DEFORM_JOINT, bc_body_command_function_deform_joint_f, 1, 0},
    {BC_COMMAND_JOINT_RANGE, bc_body_command_function_joint_range_set_f, 1, 0},
    {-1, nullptr, 0, 0},
};

} // namespace

// The entry pointer is null here because the commands of this table are supplied in
// bc_body_commands_install.
CM_COMMAND_TABLE_TYPE bc_body_command_table = {
    0, 0, CM_TARGET_WINDOW, -1, VW_WINDOW_KIND_FIGURE_EDITOR, VW_LAYER_DOCUMENT, 1, 0, {}, nullptr};
CM_COMMAND_TABLE_TYPE bc_body_selection_command_table = {
    0, 0, CM_TARGET_WINDOW, -1, VW_WINDOW_KIND_FIGURE_EDITOR, VW_LAYER_DOCUMENT, 1, 1, {}, body_selection_entries};

void bc_body_commands_install() {
    // Installed active, so that the next enabling pass turns their commands off (several stand
    // on the Edit menu) until a figure editor is in front.
    bc_body_command_table.active = 1;
    bc_body_selection_command_table.active = 1;
    // body_own serves the figure editor's list alone; the shared rows go to whichever lists their
    // masks name.
    dnc_command_list_install(bc_body_command_table, DNC_LIST_FIGURE_EDITOR, body_own);
    dnc_command_rows_install(kSharedRows);
    // Play Selection names the edited dancer.
    dnc_play_choice_install(VW_WINDOW_KIND_FIGURE_EDITOR, [](int32_t, DT_DATA_HNDL) {
        return DNC_PLAY_CHOICE_TYPE{DW_PLAY_FRAMES, DNC_PLAY_TEXT_DANCER};
    });
    ct_command_table_directory_install(CT_BC_BODY_COMMAND_TABLE, &bc_body_command_table);
    ct_command_table_directory_install(CT_BC_BODY_SELECTION_COMMAND_TABLE, &bc_body_selection_command_table);
}

int32_t bc_body_number_of_frames_get_f(int32_t document) {
    // Document kinds other than a dance or a stance palette have no frames and give 0.
    switch (dc_document_kind_get_f(document)) {
    case DC_KIND_DANCE: return dn_dance_number_of_frames_get_f(document);
    case DC_KIND_STANCE_PALETTE: return sn_stance_last_body_id_get_f(document); // one past the last stance
    default: return 0;
    }
}

sev_skeleton_edit_view_class* bc_body_view_get_f(int32_t window) {
    // The kind is tested before item 0 is asked for, so other windows give null. Handlers shared
    // with other windows must expect that null and answer 0 or do without the view.
    if (vw_view_window_kind_get_f(window) != VW_WINDOW_KIND_FIGURE_EDITOR) return nullptr;
    return dynamic_cast<sev_skeleton_edit_view_class*>(vi_view_item_hndl_get_f(window, 0));
}

// General table ------------------------------------------------------------------------------------

uint8_t bc_body_command_function_select_all_f(int16_t, intptr_t, int32_t window, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    // The enabling pass looks at neither field nor view, so Select All stays available whenever
    // this table serves the window.
    if (phase != CM_PHASE_RUN) return 1;
    if (tev_text_edit_view* field = typing_field_get(window)) {
        field->select_default();
        cm_commands_enable_handle();
    } else if (sev_skeleton_edit_view_class* view = bc_body_view_get_f(window))
        view->joints_selection_change_all_e(true);
    return 1;
}

uint8_t bc_body_command_function_copy_f(int16_t command, intptr_t parameter, int32_t window, char phase) {
    tev_text_edit_view* field = typing_field_get(window);
    // Without a field being typed in, the call goes on unchanged to the dance's Copy, phase
    // included; the phase test below covers the text case alone.
    if (!field) return dn_command_function_dance_copy(command, parameter, window, phase);
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    item_text_set(command, command);
    te_text_edit_hndl record = field->edit_record_get_f();
    // With no characters selected there is nothing to copy, and the pose on the clipboard is left
    // alone.
    if (te_text_edit_selection_size_get_f(record) == 0) return 0;
    if (phase == CM_PHASE_RUN) {
        // Should this report an error, the dance clipboard is kept, because its contents have not
        // been replaced by the text.
        te_text_edit_text_copy(record);
        // The clipboard holds the text now: Paste elsewhere finds no pose copied before it.
        if (!em_error_occurred_f()) dnc_dance_clipboard_dispose();
        cm_commands_enable_handle();
    }
    return 1;
}

uint8_t bc_body_command_function_select(int16_t command, intptr_t, int32_t, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    // Both phases do the same: they hang the joints menu under the item. The choice itself is made
    // by the commands on that menu.
    cm_command_submenu_set(command, BC_MENU_JOINTS);
    return 1;
}

uint8_t bc_body_command_function_undo(int16_t command, intptr_t parameter, int32_t window, char phase) {
    // The dance undoes first. View and dancer are looked up after it, since the step may have
    // changed the pose or removed the dancer they would refer to.
    const uint8_t answer = dn_command_function_dance_undo(command, parameter, window, phase);
    if (phase != CM_PHASE_RUN) return answer;
    sev_skeleton_edit_view_class* view = bc_body_view_get_f(window);
    DT_DATA_HNDL dancer = window_dancer_get(window);
    if (view && dancer) {
        // The pose the dance has now is shown, not announced: announced, it would be keyed as
        // an edit of its own, and the next Undo would take that key back instead of redoing.
        if (SJV_VALUES_HNDL values =
                dr_dancer_frame_joints_values_get_f(dancer, dw_dance_window_current_frame_get_f(window))) {
            // The editor is preferred because it updates more than the view; the view is told
            // directly when the window has no editor object.
            if (few_figure_editor_window* editor = few_figure_editor_get_f(window))
                editor->joints_values_update_e(values);
            else
                view->joints_values_change_e(values, view->parent_get_f());
            // The values were fetched for this update and are disposed here once they have been
            // shown.
            sjv_joints_values_dispose(values);
        }
        view->touch(nullptr);
    }
    return answer;
}

uint8_t bc_body_command_function_view(int16_t command, intptr_t, int32_t window, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    // The cast is to the general dance window rather than to the figure editor's view, because the
    // camera window's list offers these commands as well.
    auto* member = dynamic_cast<dwc_dance_window_class*>(vw_view_window_obj_get_f(window));
    if (!member) return 0;
    // Stays 0 when no row matches; the row for command 44 gives 0 too.
    int16_t view = 0;
    for (const auto& row : kViewCommands)
        if (row[0] == command) view = row[1];
    if (phase == CM_PHASE_RUN) {
        member->simple_view_change(view);
        cm_commands_enable_handle();
    } else {
        cm_command_check_set(command, member->simple_view_get_f() == view);
    }
    return 1;
}

uint8_t bc_body_command_function_reset_view(int16_t, intptr_t, int32_t window, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    if (phase == CM_PHASE_RUN) dw_dance_window_window_view_set(window, kResetAngleX, kResetAngleY, kResetZoom, 0, 0);
    return 1;
}

uint8_t bc_body_command_function_drawing_style_f(int16_t command, intptr_t, int32_t window, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    sev_skeleton_edit_view_class* view = bc_body_view_get_f(window);
    // Guards the index into kStyles. With five styles from 126 on, commands 126 to 130 pass and
    // any other answers 0.
    if (!view || command < kStyleFirst || command >= kStyleFirst + int16_t(std::size(kStyles))) return 0;
    const skd_drawing_style_type style = kStyles[command - kStyleFirst];
    if (phase == CM_PHASE_RUN) {
        // Choosing the style already shown neither redraws the window nor changes the view.
        if (view->drawing_style_get_f() != style) {
            vw_view_window_touch(window, nullptr);
            view->drawing_style_change(style);
        }
        cm_commands_enable_handle();
    } else {
        cm_command_check_set(command, view->drawing_style_get_f() == style);
    }
    return 1;
}

uint8_t bc_body_command_function_revert_f(int16_t, intptr_t, int32_t window, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    sev_skeleton_edit_view_class* view = bc_body_view_get_f(window);
    SJV_VALUES_HNDL revert = view ? view->revert_joints_values_get_f() : SJV_VALUES_HNDL();
    SJV_VALUES_HNDL shown = view ? view->joints_values_get_f() : SJV_VALUES_HNDL();
    // Both poses are needed for the comparison below. The tests stand before the phase is looked
    // at, so the run pass also does nothing when there is nothing to revert.
    if (!revert || !shown) return 0;
    // The same rotations on the same skeleton are the same pose, whatever else the records carry.
    if (sjv_skeleton_hndl_get_f(revert) == sjv_skeleton_hndl_get_f(shown) &&
        sjv_joints_values_equal_f(revert, shown, nullptr))
        return 0;
    if (phase == CM_PHASE_RUN) {
        view->revert_e();
        dc_document_command_set(document_of(window), 34);
        cm_commands_enable_handle();
    }
    return 1;
}

uint8_t bc_body_command_function_save_skeleton_file_f(int16_t, intptr_t, int32_t window, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    DT_DATA_HNDL dancer = window_dancer_get(window);
    if (!dancer) return 0;
    if (phase == CM_PHASE_ENABLE) return 1;
    SK_SKELETON_HNDL skeleton = dr_dancer_skeleton_get_f(dancer);
    if (!skeleton) return 0;
    FM_FILE_IDENTIFIER_TYPE from{};
    char base[sizeof from.name] = {};
    // The proposed name starts from the file the figure came from, or from the dancer's name when
    // there is none. The old extension is taken off first so that adding the default one does not
    // leave two.
    if (ky_keyframe_skeleton_file_identifier_get_f(dancer, &from))
        fme_file_extension_remove(from.name, base, int16_t(sizeof base));
    else
        dr_dancer_name_get(dancer, base);
    char extension[10] = {}, name[sizeof from.name] = {};
    ffr_file_format_extension_default_get_f(kSkeletonType, extension);
    fme_file_extension_add(name, int16_t(sizeof name), base, extension);
    // The user's own figures folder, which the figure menus list beside the built-in figures: the
    // built-in folder is the program's and never written.
    DIR_DIRECTORY_IDENTIFIER_TYPE folder{};
    FM_FILE_IDENTIFIER_TYPE place{};
    // Either step may fail, in which case the dialog opens at whatever place it would have used
    // anyway.
    if (hms_user_figures_directory_get_f(&folder, true) &&
        dir_directory_child_file_identifier_get_f(&folder, name, &place))
        fmd_default_location_set_f(&place);
    FM_FILE_IDENTIFIER_TYPE file{};
    // Leaving the dialog without a file counts as handled. It is asked before the document is
    // created, so there is nothing to clean up.
    if (!fmd_save_file_name_get_f(&file, kSaveSkeletonPrompt, name, kSkeletonType)) return 1;
    // A document of the skeleton kind is made just to write the file, and is disposed again below.
    int32_t document = -1;
    if (dc_document_create_e(DC_KIND_SKELETON, &document)) return 0;
    // The document goes on every path; a failed save reports its error and marks no file.
    if (SK_SKELETON_HNDL copy = dt_data_duplicate_keeping_memory_only_f(skeleton)) {
        // The dancer may wear other joint colours than its skeleton holds. They are copied into
        // the duplicate's own table, so the file gets the colours of this dancer and the skeleton
        // in the dance stays as it is.
        DT_DATA_HNDL colours = dr_dancer_joints_color_table_get_f(dancer);
        DT_DATA_HNDL own = skj_skeleton_joints_color_table_get_f(copy);
        if (colours && own) dt_data_copy_e(colours, own);
        sdc_skeleton_document_skeleton_set(document, copy);
        // The _e functions answer nonzero on an error, so this block runs after a successful save.
        // Only then is the file marked, and the figure menus are rebuilt so that they can list it.
        if (!dc_document_save_as_file_e(document, &file)) {
            fm_file_type_and_creator_set_e(&file, kSkeletonType, kCreator);
            drc_model_menus_rebuild();
        }
    }
    dc_document_dispose_f(document, false);
    // Any error reported on the way, including a failed duplicate or save, turns the answer to 0.
    return em_error_occurred_f() ? 0 : 1;
}

// Selection table ------------------------------------------------------------------------------------

uint8_t bc_body_command_function_reset_f(int16_t, intptr_t, int32_t window, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    sev_skeleton_edit_view_class* view = bc_body_view_get_f(window);
    // Without a view the command does nothing, yet it still answers 1 in both phases.
    if (phase == CM_PHASE_RUN && view) {
        view->joints_values_reset_e(true);
        dc_document_command_set(document_of(window), 33);
    }
    return 1;
}

uint8_t bc_body_command_function_mirror_f(int16_t command, intptr_t, int32_t window, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    sev_skeleton_edit_view_class* view = bc_body_view_get_f(window);
    if (!view) return 0;
    // The item text is set anew in the enabling pass; the pose is touched in the run pass alone.
    if (phase == CM_PHASE_ENABLE) {
        char name[256];
        cm_command_string_set(command, cm_command_name_get_f(command, name));
    } else {
        view->mirror_e();
        dc_document_changed_set(document_of(window));
    }
    return 1;
}

uint8_t bc_body_command_function_assume_f(int16_t command, intptr_t parameter, int32_t window, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    // A nonzero parameter is the address of an int32_t that identifies the stance; 0 means the
    // current stance. The values are made for this call, and selected_joints_pose_take disposes
    // them.
    SJV_VALUES_HNDL pose =
        parameter ? sn_stance_joints_values_get_from_document_f(*reinterpret_cast<const int32_t*>(parameter))
                  : sn_current_stance_joints_values_get_f();
    return selected_joints_pose_take(window, command, phase, pose);
}

uint8_t bc_body_command_function_paste_f(int16_t command, intptr_t, int32_t window, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    if (tev_text_edit_view* field = typing_field_get(window)) {
        // While text is being typed, Paste depends on the text scrap alone; a pose on the
        // clipboard does not enable it.
        if (!te_text_edit_scrap_size_get_f()) return 0;
        if (phase == CM_PHASE_RUN) {
            field->text_paste();
            cm_commands_enable_handle();
        }
        return 1;
    }
    // Built in the enabling pass too, since that is how the item learns whether the clipboard
    // holds a pose. The error below is held back for the run pass, so that merely enabling the
    // menu raises no message.
    SJV_VALUES_HNDL pose = de_dance_edit_first_body_angles_from_scrap_f(dnc_dance_clipboard_get_f());
    if (!pose && phase == CM_PHASE_RUN) em_error_report_with_string_resource(BC_STRING_NO_POSE_ON_CLIPBOARD);
    return selected_joints_pose_take(window, command, phase, pose);
}

uint8_t bc_body_command_function_paste_special_f(int16_t command, intptr_t, int32_t window, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    if (phase == CM_PHASE_ENABLE) item_text_set(command, BC_COMMAND_PARTS_CHANGED);
    DT_DATA_HNDL dancer = window_dancer_get(window);
    DT_DATA_HNDL map = dnc_dance_clipboard_joint_colors_get_f();
    // Stays null without a dancer or without copied colours, and the next test then answers 0
    // before anything else is asked of them.
    DT_DATA_HNDL table = dancer && map ? dr_dancer_joints_color_table_get_f(dancer) : DT_DATA_HNDL();
    // The colours are copied joint by joint, so both tables must have the same number of entries.
    // The window must also show attributes and the dancer must use the joint colour scheme, or the
    // item stays off.
    if (!table || dt_data_element_count_get_f(table) != dt_data_element_count_get_f(map) ||
        !dw_dance_window_display_with_attributes_get_f(window) ||
        dr_dancer_color_scheme_get_f(dancer) != BC_SCHEME_JOINTS)
        return 0;
    if (phase == CM_PHASE_ENABLE) return 1;
    sev_skeleton_edit_view_class* view = bc_body_view_get_f(window);
    JTS_SELECTION_HNDL joints = view ? view->joints_selection_get_f() : JTS_SELECTION_HNDL();
    SK_SKELETON_HNDL skeleton = dr_dancer_skeleton_get_f(dancer);
    if (!joints || !skeleton) return 0;
    // The table is saved before its first entry changes, since Undo needs the old colours. If that
    // fails, the command stops with the colours untouched.
    de_dance_edit_undo_data_set(document_of(window), dn_dance_window_selection_get(window), table);
    if (em_error_occurred_f()) return 0;
    selected_joints_each(skeleton, joints, [&](int16_t joint) {
        gm_color_type colour{};
        // A selected joint for which the copied table yields no entry keeps the colour it has.
        if (skj_joint_color_table_entry_get(skeleton, joint, map, &colour))
            skj_joint_color_table_entry_set(skeleton, joint, table, &colour);
    });
    parts_edit_done(window);
    return 1;
}

uint8_t bc_body_command_function_part_replace_f(int16_t command, intptr_t, int32_t window, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    // Its own name, apart from Paste Special's beside it, and so its Undo item's.
    if (phase == CM_PHASE_ENABLE) {
        item_text_set(command, command);
        // Enabling asks just for a clipboard and a dancer. The run pass looks closer and may still
        // answer 0, for example when no dancer is found on the clipboard.
        return dnc_dance_clipboard_get_f() && window_dancer_get(window) ? 1 : 0;
    }
    sev_skeleton_edit_view_class* view = bc_body_view_get_f(window);
    JTS_SELECTION_HNDL joints = view ? view->joints_selection_get_f() : JTS_SELECTION_HNDL();
    SK_SKELETON_HNDL source = dr_dancer_skeleton_get_f(clipboard_dancer_get());
    SK_SKELETON_HNDL target = dr_dancer_skeleton_get_f(window_dancer_get(window));
    if (!joints || !source || !target) return 0;
    const float height = sk_skeleton_default_height_get_f(target);
    // The height is a divisor in the scale below.
    if (height == 0.0f) return 0;
    // The source's parts at the target's size: the heights' ratio, in the target's units.
    const float ratio = sk_skeleton_unitize_scale_factor_get_f(target) / sk_skeleton_unitize_scale_factor_get_f(source);
    const float scale = sk_skeleton_default_height_get_f(source) / height * ratio;
    const coord3 factors{scale, scale, scale};
    return skeleton_edit(
               window,
               [&](SK_SKELETON_HNDL skeleton) {
                   selected_joints_each(skeleton, joints, [&](int16_t joint) {
                       // The two figures may number their joints differently, so each selected
                       // joint is mapped to its counterpart in the source; -1 means it has none.
                       const int16_t mapped = sjm_skeleton_joint_map_f(skeleton, joint, source);
                       O3_OBJECT_3D_HNDL part = part_duplicate_f(
                           mapped == -1 ? O3_OBJECT_3D_HNDL() : skj_joint_object_3d_get_f(source, mapped));
                       // No counterpart, no part there or no memory: this joint keeps its part and
                       // the others go on.
                       if (!part) return;
                       o3_part_object_scale(part, &factors);
                       // The count is compared before and after the call because errors from
                       // earlier joints may already be in it. A new error means the joint did not
                       // take the part, so the copy is disposed here; otherwise it belongs to the
                       // skeleton.
                       const int16_t errors = em_error_count_get_f();
                       skj_joint_object_3d_set_e(skeleton, joint, part);
                       if (em_error_count_get_f() != errors) dt_data_dispose(part.as<DT_DATA_HEADER_TYPE_STRUCT>());
                   });
                   return true;
               },
               command)
               ? 1
               : 0;
}

uint8_t bc_body_command_function_mirror_set_f(int16_t, intptr_t, int32_t window, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    sev_skeleton_edit_view_class* view = bc_body_view_get_f(window);
    // These limits hold in both phases: a view, no more than BC_MIRROR_SET_MAX_JOINTS selected
    // joints and an unlocked skeleton.
    if (!view || view->joints_selected_count_f() > BC_MIRROR_SET_MAX_JOINTS || view->skeleton_lock_get_f()) return 0;
    if (phase == CM_PHASE_RUN) {
        view->skeleton_joints_mirror_set();
        dc_document_changed_set(document_of(window));
    }
    return 1;
}

uint8_t bc_body_command_function_default_set_f(int16_t, intptr_t, int32_t window, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    sev_skeleton_edit_view_class* view = bc_body_view_get_f(window);
    if (!view || view->skeleton_lock_get_f()) return 0;
    if (phase == CM_PHASE_RUN) {
        DT_DATA_HNDL dancer = window_dancer_get(window);
        // Read before the default pose changes, then applied to the new default height further
        // down. With a scale of 2 and a new default height of 90 the dancer's height becomes 180.
        const float scale = dancer ? dr_dancer_scale_get_f(dancer) : 1.0f;
        view->skeleton_joints_default_set();
        dc_document_changed_set(document_of(window));
        // Must follow skeleton_joints_default_set, since the default height is read from the
        // changed skeleton.
        if (dancer) dr_dancer_height_set(dancer, sk_skeleton_default_height_get_f(view->skeleton_get_f()) * scale);
    }
    return 1;
}

uint8_t bc_body_command_function_axis_set_f(int16_t command, intptr_t, int32_t window, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    sev_skeleton_edit_view_class* view = bc_body_view_get_f(window);
    // The axis belongs to one joint, so none or several selected turn the commands off, as does a
    // locked skeleton.
    if (!view || view->joints_selected_count_f() != 1 || view->skeleton_lock_get_f()) return 0;
    // The code is the distance from the X command: X gives 0, as in axis_code_of. The axis
    // commands must keep their numbering for this to hold.
    const auto code = char(command - BC_COMMAND_TWIST_X);
    if (phase == CM_PHASE_RUN) {
        view->axis_change(nullptr, code);
        view->joints_selection_changed();
        dc_document_changed_set(document_of(window));
        cm_commands_enable_handle();
    } else {
        if (tam_twist_axis_menu_class* menu = twist_axis_menu_get()) {
            // Starts as the identity rotation, then takes the view's total joint rotation, by
            // which the menu can turn its drawn axes.
            quaternion orientation{1.0f, {0.0f, 0.0f, 0.0f}};
            view->total_joint_xfms_get(&orientation);
            menu->transforms_set(&orientation);
        }
        // The pop-up shows the axis the joint twists about now.
        if (command != BC_COMMAND_TWIST_AXIS) cm_command_check_set(command, view->axis_get_f() == code);
    }
    return 1;
}

uint8_t bc_body_command_function_recontourize_f(int16_t command, intptr_t parameter, int32_t window, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    if (phase == CM_PHASE_ENABLE) {
        item_text_set(command, BC_COMMAND_PARTS_CHANGED);
        // An empty joint selection does not turn the item off; the run pass then finds no joint to
        // recontour.
        return window_dancer_get(window) ? 1 : 0;
    }
    sev_skeleton_edit_view_class* view = bc_body_view_get_f(window);
    JTS_SELECTION_HNDL selection = view ? view->joints_selection_get_f() : JTS_SELECTION_HNDL();
    if (!selection || !window_dancer_get(window)) return 0;
    // Item 1 is the axis letter and item 2 the count: "a, x, 6" gives axis 0 and count 6. Without
    // a parameter the axis is y and the count 0.
    const char axis = axis_code_of(text_item(parameter, 1));
    const int32_t count = std::atoi(text_item(parameter, 2).c_str());
    return skeleton_edit(window,
                         [&](SK_SKELETON_HNDL skeleton) {
                             selected_joints_each(skeleton, selection, [&](int16_t joint) {
                                 skc_joint_recontourize(skeleton, joint, count, axis);
                             });
                             return true;
                         })
               ? 1
               : 0;
}

uint8_t bc_body_command_function_deform_joint_f(int16_t, intptr_t parameter, int32_t window, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    DT_DATA_HNDL dancer = window_dancer_get(window);
    if (!dancer) return 0;
    if (phase == CM_PHASE_ENABLE) return 1;
    int16_t first = -1, last = -1;
    // Deforming uses the first selected joint; the last is found along with it and not needed.
    if (!selected_span(bc_body_view_get_f(window), &first, &last)) return 0;
    // The work is done on a duplicate that joins the dance as a new dancer, so the selected dancer
    // keeps its figure. The colours are copied over as well, to make the new dancer look like the
    // old one.
    SK_SKELETON_HNDL copy = dt_data_duplicate_keeping_memory_only_f(dr_dancer_skeleton_get_f(dancer));
    if (!copy) return 0;
    if (DT_DATA_HNDL colours = dr_dancer_joints_color_table_get_f(dancer))
        if (DT_DATA_HNDL own = skj_skeleton_joints_color_table_get_f(copy)) dt_data_copy_e(colours, own);
    // Runs before the edit is opened, so the bracket holds nothing but the addition of the
    // finished dancer.
    skc_skeleton_joint_deform(copy, first, std::atoi(text_item(parameter, 1).c_str()));
    const int32_t document = document_of(window);
    // The new dancer is one Undo step, as any dancer the dance gains.
    if (!de_dance_edit_begin_f(document)) {
        // The dance has not received the copy yet, so it must be disposed here.
        dt_data_dispose(copy);
        return 0;
    }
    DT_DATA_HNDL added = dn_dancer_add_f(document, copy);
    // Called whether or not the dancer was added, because a begun edit has to be ended. The count
    // change is announced after it, and only for a dancer that exists.
    de_dance_edit_end_f(document, BC_COMMAND_DEFORM_JOINT);
    if (added) dn_dancer_count_change_handle(document);
    return added ? 1 : 0;
}

uint8_t bc_body_command_function_joint_range_set_f(int16_t, intptr_t, int32_t window, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    int16_t first = -1, last = -1;
    if (!window_dancer_get(window) || !selected_span(bc_body_view_get_f(window), &first, &last)) return 0;
    if (phase == CM_PHASE_ENABLE) return 1;
    return skeleton_edit(window,
                         [&](SK_SKELETON_HNDL skeleton) {
                             JTR_JOINT_RANGE_TYPE range{};
                             // The command works as a switch. With joints 3, 5 and 9 selected, a
                             // range that starts at 3 is deleted; otherwise a range from 3 to 9 is
                             // added. A range that holds joint 3 but starts elsewhere does not
                             // count as its own.
                             if (sjr_skeleton_joint_range_find_f(skeleton, first, &range) && range.start_joint == first)
                                 return sjr_skeleton_joint_range_delete_f(skeleton, first);
                             // The add answers nonzero on an error, so it is turned round to fit
                             // the true for success that skeleton_edit expects.
                             return !sjr_skeleton_joint_range_add_e(skeleton, first, last);
                         })
               ? 1
               : 0;
}

uint8_t bc_command_function_joint_name_set(int16_t, intptr_t, int32_t window, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    const int32_t document = document_of(window);
    if (dc_document_kind_get_f(document) != DC_KIND_DANCE) return 0;
    // Exactly one dancer must be selected, since a single name is asked for.
    if (dn_dance_selection_count_get_f(dn_dance_window_selection_get(window)) != 1) return 0;
    DT_DATA_HNDL dancer = window_dancer_get(window);
    if (!dancer) return 0;
    if (phase == CM_PHASE_ENABLE) return 1;
    SK_SKELETON_HNDL skeleton = dr_dancer_skeleton_get_f(dancer);
    int16_t joint = -1, last = -1;
    // Of several selected joints the first one is named.
    if (!skeleton || !selected_span(bc_body_view_get_f(window), &joint, &last)) return 0;
    char name[256] = {};
    skj_joint_name_get_e(skeleton, joint, name);
    // The buffer goes in with the present name and comes back with the typed one. If the dialog
    // answers false, nothing is changed and the command still counts as handled.
    if (!di_dancer_name_get_f(name, int16_t(sizeof name), nullptr, 0)) return 1;
    skj_joint_name_set_e(skeleton, joint, name);
    dc_document_window_titles_update_f(document);
    dc_document_changed_set(document);
    dn_dance_windows_update(document, -1, nullptr, nullptr, VW_WINDOW_KIND_ANY);
    return 1;
}

uint8_t bc_command_function_texture_set(int16_t command, intptr_t parameter, int32_t window, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    const int32_t document = document_of(window);
    if (dc_document_kind_get_f(document) != DC_KIND_DANCE) return 0;
    DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    const int32_t count = dn_dance_selection_count_get_f(selection);
    sev_skeleton_edit_view_class* view = bc_body_view_get_f(window);
    JTS_SELECTION_HNDL joints = view ? view->joints_selection_get_f() : JTS_SELECTION_HNDL();
    // Parameter 0 opens the dialog, which works on one dancer; a nonzero parameter is the address
    // of a file identifier and serves every selected dancer.
    if (count < 1 || (parameter == 0 && count != 1) || !window_dancer_get(window) || !joints) return 0;
    if (phase == CM_PHASE_ENABLE) return 1;
    // Opened before the dialog appears, so whatever is changed while it is open falls within the
    // same step.
    if (!de_dance_edit_begin_f(document)) return 0;
    if (parameter == 0) {
        char title[256];
        cm_command_name_get_f(command, title);
        if (!ted_texture_dialog_class::do_f(window_dancer_get(window), joints, document, title)) {
            // The dialog may have changed what the windows show, so they are updated after a
            // cancel. The cancel is then reported as an error before the edit is ended below.
            dn_dance_windows_update(document, -1, nullptr, nullptr, kDanceWindowsUpdateTexture);
            em_error_report(kErrorUserCancelled, kErrorManagerFiles);
        }
    } else {
        const auto* file = reinterpret_cast<const FM_FILE_IDENTIFIER_TYPE*>(parameter);
        for (int32_t i = 0; i < count; ++i) {
            DT_DATA_HNDL dancer = dn_dancer_hndl_get_f(document, dn_dance_selection_dancer_id_get_f(selection, i));
            SK_SKELETON_HNDL skeleton = dr_dancer_skeleton_get_f(dancer);
            // A dancer without a skeleton is passed over, and the rest still get the texture.
            if (!skeleton) continue;
            // Taken anew for each dancer: after the first error the remaining joints of this
            // dancer are skipped, while the next dancer is still tried.
            const int16_t errors = em_error_count_get_f();
            // The joint numbers come from the selection in the editor and are applied by number to
            // each selected dancer's own skeleton.
            selected_joints_each(skeleton, joints, [&](int16_t joint) {
                if (em_error_count_get_f() == errors) jot_joint_texture_set_from_file_f(dancer, joint, file);
            });
        }
    }
    // The document is marked as changed and the windows are updated only when the edit was kept.
    if (!de_dance_edit_end_f(document, BC_COMMAND_TEXTURE)) return 0;
    dc_document_changed_set(document);
    dn_dance_windows_update(document, -1, nullptr, nullptr, VW_WINDOW_KIND_ANY);
    return 1;
}

void bc_joints_recontourize(SK_SKELETON_HNDL skeleton, const int16_t (*list)[2], int32_t length, char axis) {
    // Each list row is a joint and its count. The order of the list is kept, and the skeleton is
    // changed in place.
    for (int32_t i = 0; i < length; ++i) skc_joint_recontourize(skeleton, list[i][0], list[i][1], axis);
}

namespace {

bool in_spine(SK_SKELETON_HNDL human, int16_t joint) {
    // What decides is the start of the range a joint lies in, not the joint's own number, so inner
    // joints of the neck and back count as well.
    const int16_t start = sjr_joint_range_start_joint_get_f(human, joint);
    return std::find(std::begin(kSpineStarts), std::end(kSpineStarts), start) != std::end(kSpineStarts);
}

// Sets the joint's offset (model units) and its 2.14 form.
void offset_set(SK_SKELETON_HNDL skeleton, int16_t joint, const coord3& offset) {
    // A joint holds its offset in two forms that must agree, so offsets are changed through this
    // function. In the second form 0.25 becomes 4096 and fractions are cut off; int16_t covers
    // -2.0 to just under 2.0.
    skj_joint_offset_set_e(skeleton, joint, &offset);
    const UN_COORD3 units{int16_t(offset.x * kUnit), int16_t(offset.y * kUnit), int16_t(offset.z * kUnit)};
    skj_joint_offset_units_set_e(skeleton, joint, &units);
}

coord3 scaled(const coord3& c, float k) { return {c.x * k, c.y * k, c.z * k}; }

// The neck or back run of the human skeleton H and of the figure S: its end joint, first inner
// joint and the joint beyond it, and whether the figure's run has any height.
struct spine_run {
    int16_t end, inner, beyond;
};
// The two runs meet at joint 8: it is the end of the neck run and the joint beyond the back run.
constexpr spine_run kNeckRun{kNeckEnd, kNeckInner, kNeckBeyond}, kBackRun{kBackEnd, kBackInner, kBackBeyond};

bool figure_run_has_height(SK_SKELETON_HNDL human, SK_SKELETON_HNDL figure, const spine_run& run) {
    const int16_t end = sjm_skeleton_joint_map_f(human, run.end, figure);
    const int16_t beyond = sjm_skeleton_joint_map_f(human, run.beyond, figure);
    // A figure that lacks either joint is treated like one whose run has no height.
    if (end == -1 || beyond == -1) return false;
    coord3 extent{};
    skj_total_offset_between_joints_get(figure, end, beyond, &extent);
    // Only the y extent counts, and the test is for exactly 0.
    return extent.y != 0.0f;
}

// Steps 2 and 3 of 217 and 218: the figure's parts on the human skeleton. False when 218 meets a
// figure whose neck or back run has no height.
bool human_parts_dress(int16_t command, SK_SKELETON_HNDL human, SK_SKELETON_HNDL figure, float k) {
    const int16_t n = skj_joint_count_get_f(human);
    for (int16_t j = 0; j < n; ++j) {
        const int16_t mapped = sjm_skeleton_joint_map_f(human, j, figure);
        // A human joint without a counterpart, or whose counterpart has no part, keeps the part it
        // came with. The duplicate below is changed freely, since the figure itself must stay as
        // it is.
        O3_OBJECT_3D_HNDL part = mapped == -1 ? O3_OBJECT_3D_HNDL() : skj_joint_object_3d_get_f(figure, mapped);
        O3_OBJECT_3D_HNDL worn = part_duplicate_f(part);
        if (!worn) continue;
        const bool spine = in_spine(human, j);
        const bool run_end = j == kNeckEnd || j == kBackEnd;
        // Other joints get kBackRun here too, but `run` is read for the two end joints alone.
        const spine_run& run = j == kNeckEnd ? kNeckRun : kBackRun;
        const coord3 factors{k, k, k};
        if (command == BC_COMMAND_HUMAN_PARTS) {
            coord3 there{}, here{};
            skj_joint_total_offset_get(figure, mapped, &there);
            skj_joint_total_offset_get(human, j, &here);
            // Places the part where it stood in the figure, in the figure's units because the
            // scaling follows. With k 2, there.x 5 and here.x 4 the move is 5 - 4 / 2 = 3; scaled
            // it is 6, and with the joint's own 4 the part stands at 10, which is 5 times k.
            // Scaling first would need another move.
            const coord3 move{there.x - here.x / k, there.y - here.y / k, there.z - here.z / k};
            o3_part_object_translate(worn, &move);
            o3_part_object_scale(worn, &factors);
            if (spine && run_end) {
                O3_OBJECT_3D_HNDL own = skj_joint_object_3d_get_f(human, j);
                // The end joints of the two runs keep the human part's contour points and
                // geometry, so these are copied over those of the figure's part. They must be
                // taken before the human joint is given the new part.
                for (int32_t child : {int32_t(O3_POSITION_CONTOUR_POINTS), int32_t(O3_POSITION_CONTOUR_GEOMS)}) {
                    DT_DATA_HNDL from =
                        own ? dt_data_element_hndl_get_f(own.as<DT_DATA_HEADER_TYPE_STRUCT>(), child) : DT_DATA_HNDL();
                    DT_DATA_HNDL to = dt_data_element_hndl_get_f(worn.as<DT_DATA_HEADER_TYPE_STRUCT>(), child);
                    if (from && to) dt_data_copy_e(from, to);
                }
            }
        } else {
            o3_part_object_scale(worn, &factors);
            if (spine && j == kBackEnd) {
                coord3 offset{};
                skj_joint_offset_get_e(figure, mapped, &offset);
                offset_set(human, j, scaled(offset, k));
            }
            // The duplicate has not been given to a joint yet, so it is disposed here. The caller
            // disposes the half-dressed human skeleton when it gets false.
            if (spine && run_end && !figure_run_has_height(human, figure, run)) {
                dt_data_dispose(worn.as<DT_DATA_HEADER_TYPE_STRUCT>());
                return false;
            }
            if (!spine) {
                int16_t parent = -1;
                skj_joint_parent_get_e(human, j, &parent);
                // Joints outside the spine take the figure's scaled offset at once. Those hanging
                // directly from the spine wait for human_proportions_take, which works out their
                // place from the spine's final position.
                if (parent == -1 || !in_spine(human, parent)) {
                    coord3 offset{};
                    skj_joint_offset_get_e(figure, mapped, &offset);
                    offset_set(human, j, scaled(offset, k));
                }
            }
        }
        if (spine && !run_end) {
            dt_data_dispose(worn.as<DT_DATA_HEADER_TYPE_STRUCT>()); // the runs' inner joints wear the ends' parts
        } else {
            skj_joint_object_3d_set_e(human, j, worn);
            if (spine) {
                // BC_COMMAND_HUMAN_PARTS makes the contour joint by joint here, while
                // BC_COMMAND_HUMAN_PROPORTIONS converts whole runs at the end of
                // human_proportions_take.
                if (command == BC_COMMAND_HUMAN_PARTS) skc_joint_outine_to_contour(human, j);
                skq_skeleton_draw_transform_setup(human, run.end, run.inner);
            }
        }
        skq_skeleton_info_gather_f(human);
    }
    return true;
}

// Step 4 of 218: the joints hanging from the spine move to the figure's places, and the runs'
// meshes become contours.
void human_proportions_take(SK_SKELETON_HNDL human, SK_SKELETON_HNDL figure, float k) {
    SKQ_QUICK_DRAW_HNDL table = skq_skeleton_quick_draw_hndl_get_or_create_f(human);
    if (!table) return;
    // The joint ids are copied out of the table first, in its order, so the loop that changes
    // offsets keeps no pointer into it.
    std::vector<int16_t> order;
    const int32_t count = dt_data_element_count_get_f(table);
    for (int32_t i = 0; i < count; ++i) {
        SKQ_JOINT_INFO_TYPE_STRUCT info{};
        std::memcpy(&info, dt_data_element_index_ptr_get_f(table, i), sizeof info);
        order.push_back(info.id);
    }
    for (int16_t joint : order) {
        int16_t parent = -1;
        skj_joint_parent_get_e(human, joint, &parent);
        if (parent == -1 || !in_spine(human, parent)) continue;
        // Spine joints keep their places, apart from the neck's end, which is moved like the
        // joints that hang from the spine.
        if (joint != kNeckEnd && in_spine(human, joint)) continue;
        const int16_t mapped = sjm_skeleton_joint_map_f(human, joint, figure);
        if (mapped == -1) continue;
        coord3 there{}, here{};
        skj_total_offset_between_joints_get(figure, 0, mapped, &there);
        // Measured again for each joint, so it includes the offsets set earlier in this loop.
        skj_total_offset_between_joints_get(human, 0, parent, &here);
        const coord3 k_there = scaled(there, k);
        // The joint should end at k times its place in the figure, and its parent already covers
        // `here`. With k 2, there.y 30 and here.y 50 the offset is 60 - 50 = 10.
        offset_set(human, joint, {k_there.x - here.x, k_there.y - here.y, k_there.z - here.z});
    }
    // A missing joint is reported and its run is left unconverted; the command goes on and still
    // adds the dancer.
    if (sjm_skeleton_joint_map_f(human, kBackEnd, figure) != -1)
        skc_skeleton_convert_mesh_to_contours(human, kBackEnd, kBackInner);
    else
        em_error_report_with_string("No Back joint");
    if (sjm_skeleton_joint_map_f(human, kNeckEnd, figure) != -1)
        skc_skeleton_convert_mesh_to_contours(human, kNeckEnd, kNeckInner);
    else
        em_error_report_with_string("No Neck joint");
}

} // namespace

uint8_t bc_body_command_function_make_human_skeleton_f(int16_t command, intptr_t, int32_t window, char phase) {
    // Builds a new dancer on a copy of the human skeleton. BC_COMMAND_HUMAN_PARTS puts the
    // figure's parts on it, and BC_COMMAND_HUMAN_PROPORTIONS also moves its joints to the figure's
    // places. Dressing comes first, then the proportions, then the recontouring, which works on
    // the parts the joints wear by then.
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    DT_DATA_HNDL dancer = window_dancer_get(window);
    if (!dancer) return 0;
    if (phase == CM_PHASE_ENABLE) return 1;
    sev_skeleton_edit_view_class* view = bc_body_view_get_f(window);
    // The selection must exist, but its contents are not used: the whole figure is converted.
    if (!view || !view->joints_selection_get_f()) return 0;
    SK_SKELETON_HNDL figure = dr_dancer_skeleton_get_f(dancer);
    SK_SKELETON_HNDL original = hms_human_skeleton_get_f();
    // The shared human skeleton is duplicated, since everything below changes the copy in place.
    SK_SKELETON_HNDL human = original ? dt_data_duplicate_f(original) : SK_SKELETON_HNDL();
    const float hu = human ? sk_skeleton_unitize_scale_factor_get_f(human) : 0.0f;
    // A scale factor of 0 would be the divisor of k. The duplicate is not in the dance yet, so
    // each early return from here on disposes it.
    if (!figure || !human || hu == 0.0f) {
        if (human) dt_data_dispose(human);
        return 0;
    }
    // Turns lengths in the figure's units into the human skeleton's: with factors 0.5 and 0.25, k
    // is 2 and an offset of 5 becomes 10.
    const float k = sk_skeleton_unitize_scale_factor_get_f(figure) / hu;
    if (!human_parts_dress(command, human, figure, k)) {
        dt_data_dispose(human);
        return 0;
    }
    if (command == BC_COMMAND_HUMAN_PROPORTIONS) human_proportions_take(human, figure, k);
    bc_joints_recontourize(human, kHumanContours, int32_t(std::size(kHumanContours)), kAxisY);
    skq_skeleton_info_gather_f(human);
    // The new dancer is one Undo step, as any dancer the dance gains ("No Back joint" and "No
    // Neck joint" stay reported and do not undo it).
    const int32_t document = document_of(window);
    const int16_t reported = em_error_count_get_f();
    // The edit starts with a count of 0, so errors reported so far do not weigh on it. The old
    // count returns if the edit cannot begin or brings no error of its own: 2 before gives 2
    // after. A new error leaves the new count standing.
    em_error_count_set(0);
    if (!de_dance_edit_begin_f(document)) {
        em_error_count_set(reported);
        dt_data_dispose(human);
        return 0;
    }
    DT_DATA_HNDL added = dn_dancer_add_f(document, human);
    // Named by its own command: the new dancer undoes as a change of the dance's records.
    de_dance_edit_end_f(document, command);
    if (!em_error_occurred_f()) em_error_count_set(reported);
    // The edit is already ended and the error count settled, so nothing is left to close when the
    // dance did not gain the dancer.
    if (!added) return 0;
    dn_dancer_count_change_handle(document);
    dw_dance_windows_update_attributes(document, dn_dance_window_selection_get(window));
    return 1;
}
