/*
 * Builds the entry array behind each dance command table by joining a window's own entries with
 * every shared row whose list bits include that table's list. dnc_command_list_install records a
 * table and fills it, while dnc_command_rows_install records a module's rows and refills every
 * table installed so far. Both end in list_make, so tables and rows can be installed in either
 * order and a table still receives all the rows meant for it. The records sit in one static
 * object, and each table points straight into its record's entries, so a refill also renews that
 * pointer. Nothing here locks, so two installs must not run at the same time.
 */
#include "dance_commands/dance_command_lists.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "dance_commands/clipboard_commands.h"
#include "dance_commands/dance_commands.h"
#include "dance_commands/dancer_commands.h"
#include "dance_commands/mirror_dialog.h"
#include "dance_commands/snap_commands.h"
#include "dance_commands/walk_dialog.h"
#include "dance_windows/dance_window_commands.h"

namespace {

// Short names for the header's list bits. A row ORs together the lists that offer it: kStage |
// kTimeline is 1 | 8 = 9. A window's general, selection and control lists are separate bits, so a
// row marked kStage alone doesn't appear in the stage's selection or control list.
constexpr uint16_t kStage = DNC_LIST_STAGE, kStageSelection = DNC_LIST_STAGE_SELECTION,
                   kStageControl = DNC_LIST_STAGE_CONTROL, kTimeline = DNC_LIST_TIMELINE,
                   kTimelineSelection = DNC_LIST_TIMELINE_SELECTION, kCamera = DNC_LIST_CAMERA,
                   kCameraSelection = DNC_LIST_CAMERA_SELECTION, kCameraControl = DNC_LIST_CAMERA_CONTROL,
                   kEditor = DNC_LIST_FIGURE_EDITOR, kStanceEdit = DNC_LIST_STANCE_EDIT,
                   kStanceEditSelection = DNC_LIST_STANCE_EDIT_SELECTION;

// The older commands' rows, kept as they were; a new command's row is stated beside its handler
// and registered at its module's install (dnc_command_rows_install).
constexpr DNC_COMMAND_ROW_TYPE kSharedRows[] = {
    {kStage | kTimeline | kCamera | kStanceEdit, {DNC_COMMAND_UNDO, dn_command_function_dance_undo, 1, 0}},
    {kStage | kTimeline | kStanceEdit, {DNC_COMMAND_ASSUME, dn_command_function_dance_assume, 1, 0}},
    {kStage | kTimeline | kCamera | kEditor, {DW_COMMAND_GOTO, dw_dance_window_command_function_goto, 0, 0}},
    {kStage | kTimeline, {DW_COMMAND_SELECT_ALL, dw_dance_window_command_function_select_all, 1, 0}},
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
    {kStage | kEditor, {DW_COMMAND_SHOW_STAGE, dw_dance_window_command_stage_show_f, 1, 0}},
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
    {kStage | kTimeline | kCamera | kStanceEdit, {DNC_COMMAND_CUT, dn_command_function_dance_cut, 1, 0}},
    {kStage | kTimeline | kCamera | kStanceEdit, {DNC_COMMAND_COPY, dn_command_function_dance_copy, 1, 0}},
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
    {kStageSelection | kTimelineSelection | kEditor | kStanceEditSelection,
     {DNC_COMMAND_ADD_TO_PALETTE, dn_command_function_add_to_palette, 1, 0}},
    {kStageSelection | kTimelineSelection | kEditor | kStanceEditSelection,
     {DNC_COMMAND_REPLACE_STANCE, dn_command_function_add_to_palette, 1, 0}},
    {kStageSelection | kTimelineSelection | kCameraSelection,
     {DNC_COMMAND_PASTE_SPECIAL, dn_command_function_dance_paste, 1, 0}},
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

// The lists installed and the rows registered; the tables point into `entries`.
struct installed_list {
    // The caller's table, not owned. Its address is also the key by which a repeated install finds
    // this record, so the table must stay at one address for as long as the record exists, which
    // is until the program ends.
    CM_COMMAND_TABLE_TYPE* table;
    // The DNC_LIST_ bit this table stands for. It is tested against each row's mask, so a value
    // with several bits set would take in the rows of all those lists.
    uint16_t list;
    // The window's own entries, ended by a command of -1, or null when it has none. Only the
    // pointer is kept and every rebuild reads it again, so the array must outlive the install
    // call.
    const CM_COMMAND_ENTRY_TYPE* own;
    // The joined list, with its end entry. The table holds a pointer to this vector's storage, so
    // it must be changed only through list_make, which renews the pointer afterwards.
    std::vector<CM_COMMAND_ENTRY_TYPE> entries;
};
// All the state of this module. Nothing is ever taken out of either container, so an install lasts
// until the program ends.
struct command_lists {
    // A deque, because adding at its end leaves the existing records where they are: a reference
    // to one record stays good while others are added, and no entries vector is moved or copied.
    std::deque<installed_list> lists;
    // Views of the modules' row arrays in order of registration, which is also the order their
    // rows take in a list. The arrays themselves aren't copied, so they need static lifetime, as a
    // namespace-scope constexpr array has.
    std::vector<std::span<const DNC_COMMAND_ROW_TYPE>> registered;
};

// The one instance, constructed on the first call. An install made while other static objects are
// still being initialised therefore finds it ready, which a plain global in this file would not
// guarantee.
command_lists& lists_get() {
    static command_lists lists;
    return lists;
}

// Appends the entries of those rows that name the list, in the order of the rows, and leaves what
// is already in `entries` alone. A row marked kStage | kCamera has the mask 1 | 32 = 33: for the
// camera list, 32, the test is nonzero and the entry is added; for the timeline list, 8, it is 0
// and the row is passed over.
void rows_add(std::vector<CM_COMMAND_ENTRY_TYPE>& entries, uint16_t list, std::span<const DNC_COMMAND_ROW_TYPE> rows) {
    for (const DNC_COMMAND_ROW_TYPE& row : rows)
        if (row.lists & list) entries.push_back(row.entry);
}

// Rebuilds one list from nothing: own entries first, then the shared rows, then the registered
// ones, then the end entry. Since it starts over each time, calling it again after a new
// registration doesn't pile up a second copy of the earlier entries. Any pointer into the old
// entries that was kept elsewhere must be taken as stale afterwards.
void list_make(installed_list& installed) {
    std::vector<CM_COMMAND_ENTRY_TYPE>& entries = installed.entries;
    // From here until the last statement the table still has the pointer from the previous build
    // while the vector is being refilled, so the table must not be read in between.
    entries.clear();
    // A null `own` ends the loop at once and gives a list of shared rows only. The end entry is
    // not copied, because a -1 in the middle would hide everything appended after it.
    for (const CM_COMMAND_ENTRY_TYPE* e = installed.own; e && e->command != -1; ++e) entries.push_back(*e);
    rows_add(entries, installed.list, kSharedRows);
    for (std::span<const DNC_COMMAND_ROW_TYPE> rows : lists_get().registered) rows_add(entries, installed.list, rows);
    // Added after the last row so that the list has exactly one end mark; a list that no row names
    // and that has no own entries still gets this one and reads as empty.
    entries.push_back({-1, nullptr, 0, 0});
    // Taken only after the last push_back, since each push_back may move the vector's storage and
    // leave an earlier data() pointer dangling.
    installed.table->entries = entries.data();
}

} // namespace

// Installs a table or, when the same table was installed before, replaces its list and own
// entries. The table has its full set of entries on return, including rows that modules registered
// earlier; rows registered later reach it through dnc_command_rows_install.
void dnc_command_list_install(CM_COMMAND_TABLE_TYPE& table, uint16_t list, const CM_COMMAND_ENTRY_TYPE* own) {
    std::deque<installed_list>& lists = lists_get().lists;
    // Compared by address, not by content. Reusing the record keeps one record to a table; with
    // two, each later rebuild would fill both and the table would end up with whichever came last.
    auto found = std::find_if(lists.begin(), lists.end(), [&](const installed_list& l) { return l.table == &table; });
    installed_list& installed = found != lists.end() ? *found : lists.emplace_back();
    installed.table = &table;
    installed.list = list;
    installed.own = own;
    list_make(installed);
}

// Registers a module's rows and brings every installed table up to date. The span must refer to an
// array that stays alive, because later rebuilds read it again; a local array would leave a
// dangling view behind.
void dnc_command_rows_install(std::span<const DNC_COMMAND_ROW_TYPE> rows) {
    command_lists& lists = lists_get();
    // Registering the same array twice adds it once, so a module's install may be repeated. The
    // test is on address and length: an equal copy of the rows at another address counts as new
    // and would put its entries in the lists a second time.
    const bool known = std::any_of(lists.registered.begin(), lists.registered.end(), [&](auto registered) {
        return registered.data() == rows.data() && registered.size() == rows.size();
    });
    if (!known) lists.registered.push_back(rows);
    // Every list is rebuilt, even those the new rows don't name and even when the rows were known
    // already. The cost is small, as this happens at install and not for each command.
    for (installed_list& installed : lists.lists) list_make(installed);
}
