#include "dance_commands/dance_command_lists.h"

#include "dance_commands/clipboard_commands.h"
#include "dance_commands/dance_commands.h"
#include "dance_commands/dancer_commands.h"
#include "dance_commands/mirror_dialog.h"
#include "dance_commands/snap_commands.h"
#include "dance_commands/snap_to_figure_dialog.h"
#include "dance_commands/walk_dialog.h"
#include "dance_windows/dance_window_commands.h"
#include "figure_editor/body_commands.h"
#include "figure_editor/enter_body.h"
#include "movies/movie_backgrounds.h"
#include "stage/stage_window.h"

namespace {

struct shared_row {
    uint16_t lists; // DNC_LIST_* bits
    CM_COMMAND_ENTRY_TYPE entry;
};

constexpr uint16_t kStage = DNC_LIST_STAGE, kStageSelection = DNC_LIST_STAGE_SELECTION,
                   kStageControl = DNC_LIST_STAGE_CONTROL, kTimeline = DNC_LIST_TIMELINE,
                   kTimelineSelection = DNC_LIST_TIMELINE_SELECTION, kCamera = DNC_LIST_CAMERA,
                   kCameraSelection = DNC_LIST_CAMERA_SELECTION, kCameraControl = DNC_LIST_CAMERA_CONTROL,
                   kEditor = DNC_LIST_FIGURE_EDITOR, kStanceEdit = DNC_LIST_STANCE_EDIT,
                   kStanceEditSelection = DNC_LIST_STANCE_EDIT_SELECTION;

// Rows with a null handler get theirs from the module that owns it, per list, at install.
constexpr shared_row kSharedRows[] = {
    {kStage | kTimeline | kCamera | kStanceEdit, {DNC_COMMAND_UNDO, dn_command_function_dance_undo, 1, 0}},
    {kStage | kTimeline | kStanceEdit, {DNC_COMMAND_ASSUME, dn_command_function_dance_assume, 1, 0}},
    {kStage | kTimeline | kCamera | kEditor, {DW_COMMAND_GOTO, dw_dance_window_command_function_goto, 0, 0}},
    {kStage | kTimeline | kCamera, {DW_COMMAND_SELECT, dw_dance_window_command_function_select, 1, 0}},
    {kStage | kTimeline | kCamera,
     {DW_COMMAND_SELECT_LAST_PASTE, dw_dance_window_command_function_select_last_paste, 1, 0}},
    {kStage | kTimeline | kCamera,
     {DW_COMMAND_SELECT_ALL_FRAMES, dw_dance_window_command_function_select_all_frames, 1, 0}},
    {kStage | kEditor, {DW_COMMAND_DISPLAY_ATTRIBUTES, dw_dance_window_command_function_display_attributes, 1, 0}},
    {kStage | kCamera | kEditor, {DW_COMMAND_STAGE_COLOR, dw_dance_window_command_function_color_set, 0, 0}},
    {kStage | kCamera | kEditor, {DW_COMMAND_BACKGROUND_COLOR, dw_dance_window_command_function_color_set, 0, 0}},
    {kStage | kTimeline | kCamera | kEditor, {DW_COMMAND_ATTRIBUTES, cm_command_function_null, 0, 0}},
    {kStage | kCamera | kEditor, {DW_COMMAND_ZOOM_TO_SELECTION, dw_dance_window_command_function_zoom_to_fit, 1, 0}},
    {kStage | kCamera | kEditor, {DW_COMMAND_ZOOM_TO_FIT, dw_dance_window_command_function_zoom_to_fit, 0, 0}},
    // The stage turns its own view for these; the camera and the figure editor turn their 3D view.
    {kCamera | kEditor, {SG_COMMAND_VIEW_FRONT, bc_body_command_function_view, 1, 0}},
    {kCamera | kEditor, {SG_COMMAND_VIEW_TOP, bc_body_command_function_view, 1, 0}},
    {kCamera | kEditor, {SG_COMMAND_VIEW_SIDE, bc_body_command_function_view, 1, 0}},
    {kCamera | kEditor, {SG_COMMAND_VIEW_BACK, bc_body_command_function_view, 1, 0}},
    {kCamera | kEditor, {SG_COMMAND_VIEW_OTHER_SIDE, bc_body_command_function_view, 1, 0}},
    {kCamera | kEditor, {SG_COMMAND_VIEW_BOTTOM, bc_body_command_function_view, 1, 0}},
    {kStage | kEditor, {DW_COMMAND_SHOW_STAGE, dw_dance_window_command_stage_show_f, 1, 0}},
    {kStage | kTimeline, {DNC_COMMAND_CAMERA_WINDOW, nullptr, 1, 0}},
    {kStage | kTimeline | kCamera | kEditor, {DRC_COMMAND_EDIT_SKELETON, nullptr, 1, 0}},
    {kStage | kTimeline | kCamera | kEditor, {SNPC_COMMAND_RESNAP, snpc_command_function_resnap_f, 1, 0}},
    {kStage | kTimeline | kCamera | kEditor,
     {SNPC_COMMAND_SNAP_TO_PREVIOUS, snpc_command_function_snap_to_previous_f, 1, 0}},
    {kStage | kTimeline | kCamera | kEditor, {SNPC_COMMAND_SNAP_TO_NEXT, snpc_command_function_snap_to_next_f, 1, 0}},
    {kStage | kTimeline | kCamera | kEditor, {SNPC_COMMAND_SNAP, snpc_command_function_snap_f, 1, 0}},
    {kStage | kTimeline | kCamera | kEditor, {SNPC_COMMAND_AUTO_SNAP, snpc_command_function_auto_snap_f, 1, 0}},
    {kStage | kTimeline | kCamera | kEditor, {SNPC_COMMAND_SNAP_ALTITUDE, snpc_command_function_options_f, 1, 0}},
    {kStage | kTimeline | kCamera | kEditor, {SNPC_COMMAND_KEYFRAMES_ONLY, snpc_command_function_options_f, 1, 0}},
    {kStage | kTimeline | kCamera | kEditor, {SNPC_COMMAND_ADJUST_FOLLOWING, snpc_command_function_options_f, 1, 0}},
    {kStage | kTimeline | kCamera | kEditor,
     {SNPC_COMMAND_SNAP_LEFT_TOE_TIP, snpc_command_function_snap_to_human_joint_f, 1, 0}},
    {kStage | kTimeline | kCamera | kEditor,
     {SNPC_COMMAND_SNAP_RIGHT_TOE_TIP, snpc_command_function_snap_to_human_joint_f, 1, 0}},
    {kStage | kTimeline | kCamera | kEditor,
     {SNPC_COMMAND_SNAP_LEFT_TOE, snpc_command_function_snap_to_human_joint_f, 1, 0}},
    {kStage | kTimeline | kCamera | kEditor,
     {SNPC_COMMAND_SNAP_RIGHT_TOE, snpc_command_function_snap_to_human_joint_f, 1, 0}},
    {kStage | kTimeline | kCamera | kEditor,
     {SNPC_COMMAND_SNAP_LEFT_ANKLE, snpc_command_function_snap_to_human_joint_f, 1, 0}},
    {kStage | kTimeline | kCamera | kEditor,
     {SNPC_COMMAND_SNAP_RIGHT_ANKLE, snpc_command_function_snap_to_human_joint_f, 1, 0}},
    {kStage | kTimeline | kCamera | kEditor,
     {SNPC_COMMAND_SNAP_LEFT_HAND, snpc_command_function_snap_to_human_joint_f, 1, 0}},
    {kStage | kTimeline | kCamera | kEditor,
     {SNPC_COMMAND_SNAP_RIGHT_HAND, snpc_command_function_snap_to_human_joint_f, 1, 0}},
    {kStage | kTimeline | kCamera | kEditor, {SNPC_COMMAND_SNAP_LOCATION, snpc_command_function_options_f, 1, 0}},
    {kStage | kTimeline | kCamera, {SNPC_COMMAND_SNAP_TO_FIGURE, snpc_command_function_snap_to_figure_f, 1, 0}},
    {kStage | kTimeline | kCamera | kStanceEdit, {DNC_COMMAND_CUT, dn_command_function_dance_cut, 1, 0}},
    {kStage | kTimeline | kCamera | kEditor | kStanceEdit, {DNC_COMMAND_COPY, dn_command_function_dance_copy, 1, 0}},
    {kStage | kTimeline | kCamera | kStanceEdit, {DNC_COMMAND_PASTE, dn_command_function_dance_paste, 1, 0}},
    {kStage | kTimeline | kCamera | kStanceEdit, {DNC_COMMAND_CLEAR, dn_command_function_dance_clear, 1, 0}},
    {kStage | kTimeline | kCamera | kStanceEdit, {DNC_COMMAND_CLEAR_ALL, dn_command_function_dance_clear, 1, 0}},
    {kStage | kTimeline | kCamera | kStanceEdit, {DNC_COMMAND_CLEAR_BODY, dn_command_function_dance_clear, 1, 0}},
    {kStage | kTimeline | kCamera | kStanceEdit, {DNC_COMMAND_CLEAR_LOCATIONS, dn_command_function_dance_clear, 1, 0}},
    {kStage | kTimeline | kCamera | kStanceEdit, {DNC_COMMAND_CLEAR_TURNS, dn_command_function_dance_clear, 1, 0}},
    {kStage | kTimeline | kCamera | kStanceEdit, {DNC_COMMAND_CLEAR_ALTITUDES, dn_command_function_dance_clear, 1, 0}},
    {kStage | kTimeline | kCamera | kStanceEdit, {DNC_COMMAND_CLEAR_NOTES, dn_command_function_dance_clear, 1, 0}},
    {kStage | kTimeline | kCamera, {DNC_COMMAND_PASTE_FILE, dn_command_function_dance_paste, 1, 0}},
    {kStage | kTimeline | kCamera, {DNC_COMMAND_PASTE_DEFAULT, dn_command_function_dance_paste, 1, 0}},
    {kStage | kTimeline | kCamera, {DNC_COMMAND_PASTE_SPECIAL_REQUEST, dn_command_function_dance_paste, 1, 0}},
    {kStage | kTimeline | kCamera, {DNC_COMMAND_PASTE_BROWSER, dn_command_function_dance_paste, 1, 0}},
    {kStage | kTimeline | kCamera | kEditor | kStanceEdit,
     {DNC_COMMAND_CLEAR_SNAP_RECORDS, dn_command_function_dance_clear, 1, 0}},
    {kStage | kTimeline | kCamera | kEditor | kStanceEdit,
     {DNC_COMMAND_CLEAR_SNAPS, dn_command_function_dance_clear, 1, 0}},
    {kStage | kTimeline | kCamera | kEditor, {DRC_COMMAND_COLOUR, dr_command_function_dancer_color_set, 1, 0}},
    {kStage | kTimeline | kCamera, {DRC_COMMAND_NAME, dr_command_function_dancer_name_set, 1, 0}},
    {kStage | kTimeline | kCamera, {DRC_COMMAND_HEIGHT, dr_command_function_dancer_height_set, 1, 0}},
    {kStage | kTimeline | kCamera | kEditor, {DRC_COMMAND_DELETE, dr_command_function_dancer_delete, 1, 0}},
    {kStage | kEditor, {DRC_COMMAND_SCHEME_DANCER, dr_command_function_dancer_color_scheme_set, 1, 0}},
    {kStage | kEditor, {DRC_COMMAND_SCHEME_JOINTS, dr_command_function_dancer_color_scheme_set, 1, 0}},
    {kStage | kEditor, {DRC_COMMAND_SCHEME_RANGES, dr_command_function_dancer_color_scheme_set, 1, 0}},
    {kStage | kEditor, {DRC_COMMAND_LINE_WIDTH, dr_command_function_dancer_attributes_popup_menu_enable_handle, 1, 0}},
    {kStage | kEditor,
     {DRC_COMMAND_TRANSFER_MODE, dr_command_function_dancer_attributes_popup_menu_enable_handle, 1, 0}},
    {kStage | kCamera | kEditor,
     {DRC_COMMAND_SCHEME, dr_command_function_dancer_attributes_popup_menu_enable_handle, 1, 0}},
    {kStage | kTimeline | kCamera | kEditor, {DRC_COMMAND_PIN, drc_dancer_command_function_pin_to_floor, 1, 0}},
    {kStage | kTimeline | kCamera | kEditor, {DRC_COMMAND_VOICE, drc_command_function_voice, 1, 0}},
    {kStage | kTimeline | kEditor, {DRC_COMMAND_SKELETON_INFO, drc_dancer_command_get_skeleton_info_from_file_f, 1, 0}},
    {kStage | kTimeline | kEditor,
     {DRC_COMMAND_SKELETON_INFO_ALL, drc_dancer_command_get_skeleton_info_from_file_f, 1, 0}},
    {kStage | kTimeline | kEditor,
     {DRC_COMMAND_REST_ORIENTATIONS, drc_dancer_command_get_skeleton_info_from_file_f, 1, 0}},
    {kStage | kTimeline | kEditor, {DRC_COMMAND_AXIS_CODES, drc_dancer_command_get_skeleton_info_from_file_f, 1, 0}},
    {kStage | kTimeline | kEditor, {DRC_COMMAND_MIRROR_TWINS, drc_dancer_command_get_skeleton_info_from_file_f, 1, 0}},
    {kStage | kTimeline | kEditor, {DRC_COMMAND_JOINT_MAPS, drc_dancer_command_get_skeleton_info_from_file_f, 1, 0}},
    {kStage | kTimeline | kEditor, {DRC_COMMAND_JOINT_LIMITS, drc_dancer_command_get_skeleton_info_from_file_f, 1, 0}},
    {kStage | kCamera, {DRC_COMMAND_LOCK, drc_dancer_command_function_lock_f, 1, 0}},
    {kStage | kTimeline | kCamera, {DRC_COMMAND_INTERPOLATION, drc_dancer_command_function_interp_mode_set_f, 1, 0}},
    {kStage | kTimeline | kCamera, {DRC_COMMAND_HOLD, drc_dancer_command_function_interp_mode_set_f, 1, 0}},
    {kStage | kTimeline | kCamera, {DRC_COMMAND_LINEAR, drc_dancer_command_function_interp_mode_set_f, 1, 0}},
    {kStage | kTimeline | kCamera, {DRC_COMMAND_SPLINE, drc_dancer_command_function_interp_mode_set_f, 1, 0}},
    {kStage | kTimeline | kCamera | kEditor,
     {DRC_COMMAND_FIGURE_TYPE, drc_dancer_command_human_model_enable_handle_f, 1, 0}},
    {kStage | kTimeline | kCamera, {DRC_COMMAND_LABAN_LINEAR, drc_dancer_command_function_interp_mode_set_f, 1, 0}},
    {kStage | kTimeline | kCamera | kEditor, {DNC_COMMAND_STAGE_WINDOW, dn_command_function_dance_window_new, 1, 0}},
    {kStage | kTimeline | kCamera | kEditor, {DNC_COMMAND_TIMELINE_WINDOW, dn_command_function_dance_window_new, 1, 0}},
    {kStage | kEditor, {MBG_COMMAND_SHOW, mbg_window_command_show_f, 1, 0}},
    {kStage | kEditor, {MBG_COMMAND_SET, mbg_window_movie_background_set_f, 0, 0}},
    {kStage | kEditor, {MBG_COMMAND_CLEAR, mbg_window_movie_background_clear_f, 1, 0}},
    {kStage | kEditor, {MBG_COMMAND_START_FRAME, mbg_window_movie_background_start_frame_set_f, 1, 0}},
    {kStage | kEditor, {MBG_COMMAND_VIDEO_WINDOW, mbg_command_video_window_f, 1, 0}},
    {kStage | kEditor, {MBG_COMMAND_BACKGROUND_LIST, mbg_command_function_background_list_f, 1, 0}},
    {kStageSelection | kTimelineSelection | kEditor | kStanceEditSelection,
     {DNC_COMMAND_ADD_TO_PALETTE, dn_command_function_add_to_palette, 1, 0}},
    {kStageSelection | kTimelineSelection | kEditor | kStanceEditSelection,
     {DNC_COMMAND_REPLACE_STANCE, dn_command_function_add_to_palette, 1, 0}},
    {kStageSelection | kTimelineSelection | kCameraSelection,
     {DNC_COMMAND_PASTE_SPECIAL, dn_command_function_dance_paste, 1, 0}},
    {kStageControl | kTimeline | kCameraControl,
     {EB_COMMAND_FIGURE_EDITOR, dn_command_function_dance_enter_body, 1, 0}},
    {kStageControl | kCameraControl, {EB_COMMAND_NEW_FIGURE_EDITOR, dn_command_function_dance_enter_body, 1, 0}},
    {kStageControl | kTimeline | kCameraControl | kEditor,
     {DW_COMMAND_NEXT_FRAME, dw_dance_window_command_function_frame_change, 1, 0}},
    {kStageControl | kTimeline | kCameraControl | kEditor,
     {DW_COMMAND_PREVIOUS_FRAME, dw_dance_window_command_function_frame_change, 1, 0}},
    {kStageControl | kTimeline | kCameraControl | kEditor,
     {DW_COMMAND_FIRST_FRAME, dw_dance_window_command_function_frame_change, 1, 0}},
    {kStageControl | kTimeline | kCameraControl | kEditor,
     {DW_COMMAND_LAST_KEY_FRAME, dw_dance_window_command_function_frame_change, 1, 0}},
    {kStageControl | kTimelineSelection | kCameraSelection | kEditor,
     {DNC_COMMAND_KEY_FRAME, de_command_function_dance_key_frame, 0, 0}},
    {kStageControl | kTimelineSelection | kCameraSelection | kEditor,
     {DNC_COMMAND_KEY_FRAME_ALL, de_command_function_dance_key_frame, 0, 0}},
    {kStageControl | kTimelineSelection | kCameraSelection | kEditor,
     {DNC_COMMAND_KEY_FRAME_BODY, de_command_function_dance_key_frame, 0, 0}},
    {kStageControl | kTimelineSelection | kCameraSelection | kEditor,
     {DNC_COMMAND_KEY_FRAME_LOCATION, de_command_function_dance_key_frame, 0, 0}},
    {kStageControl | kTimelineSelection | kCameraSelection | kEditor,
     {DNC_COMMAND_KEY_FRAME_HEIGHT, de_command_function_dance_key_frame, 0, 0}},
    {kStageControl | kTimelineSelection | kCameraSelection | kEditor,
     {DNC_COMMAND_KEY_FRAME_TURN, de_command_function_dance_key_frame, 0, 0}},
    {kStageControl | kTimelineSelection | kCameraControl,
     {MRD_COMMAND_MIRROR, de_command_function_dance_edit_mirror, 1, 0}},
    {kStageControl | kTimeline | kCameraControl | kEditor,
     {GTD_COMMAND_WALK, de_dance_edit_command_function_walk, 1, 0}},
};

} // namespace

std::vector<CM_COMMAND_ENTRY_TYPE> dnc_command_list_make(uint16_t list, const CM_COMMAND_ENTRY_TYPE* own) {
    std::vector<CM_COMMAND_ENTRY_TYPE> entries;
    for (const CM_COMMAND_ENTRY_TYPE* e = own; e && e->command != -1; ++e) entries.push_back(*e);
    for (const shared_row& row : kSharedRows)
        if (row.lists & list) entries.push_back(row.entry);
    entries.push_back({-1, nullptr, 0, 0});
    return entries;
}
