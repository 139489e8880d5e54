/*
 * Implements the Snap menu's commands: each handler finds the window's dance selection, answers
 * whether its command can run, and on the run phase changes the snaps as one undoable step. The
 * changing part goes through snap_step, which opens an edit, passes the next command stamp to the
 * engine call, and closes the edit under the command number. Snap settings travel in an
 * SNP_SNAP_INFO_TYPE record, filled first from the preferences and then from the selection, before
 * a handler adjusts it. Toggling an option also writes the record back as the new default. A table
 * at the end ties command numbers to handlers and to the window lists that offer them.
 */
#include "dance_commands/snap_commands.h"

#include <algorithm>
#include <cstring>

#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/strings.h"
#include "core/utilities.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance_windows/dance_windows.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "edit_motion/edit_bracket.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint_data.h"
#include "skeleton/joint_map.h"
#include "skeleton/joint_map_list.h"
#include "skeleton/joint_selection.h"
#include "skeleton/skeleton_services.h"
#include "snap/snap_records.h"
#include "view_framework/view_windows.h"
#include "dance_windows/dance_command_lists.h"

namespace {

constexpr int16_t kSnapAnyKind = -1;

// The handlers act on these two phases alone and answer any other with CM_PHASE_NOT_HANDLED,
// before they look at the window.
bool snap_phase_handled(char phase) { return phase == CM_PHASE_ENABLE || phase == CM_PHASE_RUN; }

// Looks at entry 0 of the selection only, however many dancers are selected. Null means an empty
// selection, an id the document has no dancer for, or no range for that dancer; start and end are
// to be used only when a dancer comes back.
DT_DATA_HNDL snap_first_dancer(int32_t document, DT_DATA_HNDL selection, int32_t* start, int32_t* end) {
    if (dn_dance_selection_count_get_f(selection) < 1) return nullptr;
    const int32_t id = dn_dance_selection_dancer_id_get_f(selection, 0);
    DT_DATA_HNDL dancer = dn_dancer_hndl_get_f(document, id);
    if (dancer && !dn_dance_selection_get_f(selection, id, start, end)) return nullptr;
    return dancer;
}

// The common run: one step under the next stamp around the engine's operation.
template <typename Operation>
uint8_t snap_step(int32_t document, DT_DATA_HNDL selection, int16_t command, Operation operation) {
    // When begin fails it has already closed its own edit, so nothing is ended here and the
    // operation never runs.
    if (!snpc_snap_command_begin_f(document, selection)) return 0;
    // The stamp is fetched after the edit has opened and is the one every change in this step
    // carries. The operation returns nothing, so the result of the step is what the end call
    // reports.
    operation(dt_stamp_type(dc_document_command_stamp_next_get_f(document)));
    return snpc_snap_command_end_f(document, selection, command) ? 1 : 0;
}

// The joint a figure editor of the document shows selected on the command's one dancer; -1
// when there is no such editor or joint.
int16_t snap_figure_editor_joint(int32_t document, DT_DATA_HNDL selection) {
    // Exactly one dancer is required, because a single joint number has a meaning only on one
    // figure.
    if (dn_dance_selection_count_get_f(selection) != 1) return -1;
    const int32_t editor = vw_view_window_find_f(document, VW_WINDOW_KIND_FIGURE_EDITOR, -2, 1);
    if (editor == -1) return -1;
    DT_DATA_HNDL shown = dn_dance_window_selection_get(editor);
    // The editor must be showing the same dancer as the command's selection. Otherwise its joint
    // number would be applied to a different figure, where it could stand for another joint.
    if (dn_dance_selection_count_get_f(shown) < 1 ||
        dn_dance_selection_dancer_id_get_f(shown, 0) != dn_dance_selection_dancer_id_get_f(selection, 0))
        return -1;
    JTS_SELECTION_HNDL joints = dw_dance_window_joints_selected_get_f(editor);
    return joints ? jts_joint_selected_get_f(joints) : int16_t{-1};
}

// Returns a pointer into the shared snpc_human_joints table, not a copy, or null when the command
// has no entry there.
const SNPC_HUMAN_JOINT_TYPE* snap_human_joint_of(int16_t command) {
    for (const SNPC_HUMAN_JOINT_TYPE& entry : snpc_human_joints)
        if (entry.command == command) return &entry;
    return nullptr;
}

// The flag an option command shows by its check mark.
boolean snap_option_flag(const SNP_SNAP_INFO_TYPE& record, int16_t command) {
    // x stands for the x and z pair in both the location and the following options. The default
    // case serves SNPC_COMMAND_ADJUST_FOLLOWING, the one other command that the rows below route
    // to the options handler.
    switch (command) {
    case SNPC_COMMAND_SNAP_ALTITUDE: return record.snap_location_y;
    case SNPC_COMMAND_SNAP_LOCATION: return record.snap_location_x;
    case SNPC_COMMAND_KEYFRAMES_ONLY: return record.keyframes_only;
    default: return record.adjust_following_location_x;
    }
}

// Flips the option in the record and applies the new value over the selection under the stamp.
void snap_option_apply(int32_t document, DT_DATA_HNDL selection, int16_t command, SNP_SNAP_INFO_TYPE& record,
                       dt_stamp_type stamp) {
    // The record must arrive holding the selection's current settings, since the new value is the
    // opposite of what it holds. A flag of 1 becomes 0, and that 0 is applied to the whole
    // selection, so dancers with mixed settings end up alike.
    switch (command) {
    case SNPC_COMMAND_SNAP_ALTITUDE:
        record.snap_location_y = !record.snap_location_y;
        snp_snap_animation_altitude_set_e(document, selection, record.snap_location_y, stamp);
        break;
    case SNPC_COMMAND_SNAP_LOCATION:
        // x and z are flipped separately, but only x is handed to the engine and shown by the
        // check mark, so the two have to agree beforehand.
        record.snap_location_x = !record.snap_location_x;
        record.snap_location_z = !record.snap_location_z;
        snp_snap_animation_location_set_e(document, selection, record.snap_location_x, stamp);
        break;
    case SNPC_COMMAND_KEYFRAMES_ONLY:
        record.keyframes_only = !record.keyframes_only;
        snp_snap_animation_keyframes_only_set_e(document, selection, record.keyframes_only, stamp);
        break;
    // Another option command routed to this handler needs its own case here and in
    // snap_option_flag, or it would toggle the adjust-following flags instead.
    default:
        record.adjust_following_location_x = !record.adjust_following_location_x;
        record.adjust_following_location_z = !record.adjust_following_location_z;
        snp_snap_animation_adjust_following_set_e(document, selection, record.adjust_following_location_x, stamp);
        break;
    }
}

} // namespace

// Step and defaults -----------------------------------------------------------------------------

bool snpc_snap_command_begin_f(int32_t document, DT_DATA_HNDL selection) {
    // The edit has to be open before the undo data is gathered. That data is then attached whether
    // or not the setup succeeded, and a true result obliges the caller to finish with
    // snpc_snap_command_end_f.
    if (!de_dance_edit_begin_f(document)) return false;
    const bool prepared = snp_snap_undo_setup_f(document, selection, nullptr);
    de_dance_edit_undo_data_set(document, selection, nullptr);
    if (prepared) return true;
    // The failure is pending: closing rolls the step back.
    de_dance_edit_end_f(document, 0);
    return false;
}

// Windows and command states are refreshed only after the edit has closed successfully. On false
// the caller must treat the command as not done.
bool snpc_snap_command_end_f(int32_t document, DT_DATA_HNDL, int16_t command) {
    if (!de_dance_edit_end_f(document, command)) return false;
    dn_dance_windows_update(document, -1, nullptr, nullptr, kSnapAnyKind);
    cm_commands_enable_handle();
    return true;
}

// Takes only the flags from the stored preference; the joints, offset and other fields keep their
// initial values. A missing preference is not an error, so the result is true either way.
bool snpc_snap_info_default_get_f(SNP_SNAP_INFO_TYPE* record) {
    SNP_SNAP_INFO_TYPE stored{};
    // Anything shorter than the present record counts as nothing stored, so a partly filled record
    // is never used. The cast keeps the comparison signed, which lets a negative result count as
    // too short as well.
    if (pf_preferences_data_get_f(SNPC_DATA_KIND_DEFAULTS, &stored, sizeof stored) < int32_t(sizeof stored)) {
        snp_snap_info_initialize(record);
        return true;
    }
    snp_snap_info_initialize(record);
    // The copy runs through eleven neighbouring members starting at snap_location_x. It depends on
    // their being adjacent and of one type, so adding, removing or reordering flags in the record
    // means revisiting this count.
    std::copy_n(&stored.snap_location_x, 11, &record->snap_location_x); // the eleven flags
    // Cleared after the copy so that a stored value cannot bring it back.
    record->automatic = 0;
    return true;
}

// Success is judged by reading the preference back, not by the write call: the size must match and
// every byte must be equal.
bool snpc_snap_info_default_set_f(const SNP_SNAP_INFO_TYPE* record) {
    pf_preferences_data_set_f(SNPC_DATA_KIND_DEFAULTS, record, sizeof *record);
    // Stored when the preference now reads back as the record.
    SNP_SNAP_INFO_TYPE stored{};
    return pf_preferences_data_get_f(SNPC_DATA_KIND_DEFAULTS, &stored, sizeof stored) == int32_t(sizeof stored) &&
           std::memcmp(&stored, record, sizeof stored) == 0;
}

bool snpc_snap_info_animation_default_get_f(int32_t document, DT_DATA_HNDL selection, SNP_SNAP_INFO_TYPE* record) {
    // The defaults go in first so the record is completely filled before the selection's own
    // settings are laid over it.
    snpc_snap_info_default_get_f(record);
    snp_snap_animation_snap_info_get_f(document, selection, record);
    // Set last, so an anchor figure coming from the selection's snaps is not carried into a new
    // one.
    record->anchor_figure_id = -1;
    return true;
}

// Unlike the general defaults, this takes the whole stored record, including the joint and the
// anchor joint, and then resets the fields that belong to one particular snap.
bool snpc_snap_to_figure_info_default_get_f(SNP_SNAP_INFO_TYPE* record) {
    SNP_SNAP_INFO_TYPE stored{};
    snp_snap_info_initialize(record);
    if (pf_preferences_data_get_f(SNPC_DATA_KIND_FIGURE_DEFAULTS, &stored, sizeof stored) < int32_t(sizeof stored)) {
        // With nothing stored, both joints start at 0 and altitude snapping is on.
        record->joint_id = 0;
        record->anchor_joint_id = 0;
        record->snap_location_y = 1;
        return true;
    }
    *record = stored;
    record->automatic = 0;
    record->position_on_joint_axis = 0;
    record->offset = {};
    // A scalar part of 1 with a zero vector is the quaternion for no rotation, matching the zero
    // offset above.
    record->orientation = {1, {0, 0, 0}};
    record->anchor_figure_id = -1;
    return true;
}

// Makes sure the selected dancers' skeletons can be related to the human skeleton, asking the user
// where needed. False means there is no human skeleton or the user refused a map, and the command
// should stop. Maps accepted before a refusal stay stored.
bool sncp_snap_joint_maps_get_f(int32_t document, DT_DATA_HNDL selection, int16_t human_joint) {
    const SK_SKELETON_SERVICES_TYPE& services = sk_skeleton_services.get();
    DT_DATA_HNDL human = hms_human_skeleton_get_f();
    if (!human) return false;
    // Read once before the loop, so releasing Shift while an editor is open does not change how
    // the remaining dancers are treated.
    const bool shift = ut_shift_key_down_f();
    const int32_t dancers = dn_dancer_count_get_f(document);
    for (int32_t index = 0; index < dancers; ++index) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, index);
        int32_t start = 0, end = 0;
        // The loop goes through all the document's dancers, and this test leaves only those in the
        // selection.
        if (!dn_dance_selection_get_f(selection, dr_dancer_id_get_f(dancer), &start, &end)) continue;
        DT_DATA_HNDL skeleton = dr_dancer_skeleton_get_f(dancer);
        if (!jtm_joint_mapping_needed_f(human, skeleton)) continue;
        // A skeleton that already has a match for this joint is passed over without asking.
        // Holding Shift brings up the editor anyway, which is how an existing map can be changed.
        if (!shift && snp_snap_human_joint_map_f(skeleton, human_joint) != -1) continue;
        JTM_JOINTS_MAPS_TYPE map = sjm_skeleton_joint_map_best_duplicate_get_f(human, skeleton);
        // Without a map to start from, the dancer is skipped and the command still goes on for the
        // others.
        if (!map) continue;
        const bool accepted = services.joint_map_editor_do(human, skeleton, map);
        if (accepted) sjm_skeletons_joint_map_store_e(human, skeleton, map);
        // The duplicate belongs to this function and is released on both outcomes, after the store
        // and before the early return.
        dt_data_dispose(map);
        if (!accepted) return false;
    }
    return true;
}

// Handlers ----------------------------------------------------------------------------------------

uint8_t snpc_command_function_resnap_f(int16_t command, intptr_t, int32_t window, char phase) {
    if (!snap_phase_handled(phase)) return CM_PHASE_NOT_HANDLED;
    // Takes the window's range selection, where the other handlers take its plain dance selection.
    DT_DATA_HNDL selection = dw_dance_window_range_selection_get_f(window);
    if (dn_dance_selection_count_get_f(selection) < 1) return 0;
    if (phase == CM_PHASE_ENABLE) return 1;
    const int32_t document = vw_view_window_document_id_get_f(window);
    return snap_step(document, selection, command,
                     [&](dt_stamp_type stamp) { snp_snap_animation_snap_e(document, selection, stamp); });
}

// Available when the first selected dancer has a snap before the start of its range. Only that
// dancer is tested, though the operation is given the whole selection.
uint8_t snpc_command_function_snap_to_previous_f(int16_t command, intptr_t, int32_t window, char phase) {
    if (!snap_phase_handled(phase)) return CM_PHASE_NOT_HANDLED;
    const int32_t document = vw_view_window_document_id_get_f(window);
    DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    int32_t start = 0, end = 0;
    DT_DATA_HNDL dancer = snap_first_dancer(document, selection, &start, &end);
    if (!dancer || snp_snap_figure_previous_get_f(dancer, start, nullptr) == -1) return 0;
    if (phase == CM_PHASE_ENABLE) return 1;
    return snap_step(document, selection, command,
                     [&](dt_stamp_type stamp) { snp_snap_animation_same_as_previous_e(document, selection, stamp); });
}

// Unlike the previous-snap command, this one requires exactly one selected dancer.
uint8_t snpc_command_function_snap_to_next_f(int16_t command, intptr_t, int32_t window, char phase) {
    if (!snap_phase_handled(phase)) return CM_PHASE_NOT_HANDLED;
    const int32_t document = vw_view_window_document_id_get_f(window);
    DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    if (dn_dance_selection_count_get_f(selection) != 1) return 0;
    int32_t start = 0, end = 0;
    // The range end is exclusive, so the search for a following snap starts from the last frame
    // inside it. A range of 40 to 50 gives max(50, 41) - 1 = 49; a single frame stored as 40 to 40
    // gives max(40, 41) - 1 = 40, where plain end - 1 would give 39, before the range.
    DT_DATA_HNDL dancer = snap_first_dancer(document, selection, &start, &end);
    // A one-frame range may be stored with its end at its start.
    if (!dancer || snp_snap_figure_next_get_f(dancer, std::max(end, start + 1) - 1, nullptr) == -1) return 0;
    if (phase == CM_PHASE_ENABLE) return 1;
    return snap_step(document, selection, command,
                     [&](dt_stamp_type stamp) { snp_snap_animation_same_as_next_e(document, selection, stamp); });
}

// Snaps the joint selected in a figure editor of the same document, whichever of its windows the
// command came from. No such joint makes the command unavailable.
uint8_t snpc_command_function_snap_f(int16_t command, intptr_t, int32_t window, char phase) {
    if (!snap_phase_handled(phase)) return CM_PHASE_NOT_HANDLED;
    const int32_t document = vw_view_window_document_id_get_f(window);
    DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    const int16_t joint = snap_figure_editor_joint(document, selection);
    int32_t start = 0, end = 0;
    DT_DATA_HNDL dancer = snap_first_dancer(document, selection, &start, &end);
    if (joint < 0 || !dancer) return 0;
    // This phase also rewrites the command's text as its name, a space and the joint's name, so
    // the menu tells which joint would be snapped.
    if (phase == CM_PHASE_ENABLE) {
        char name[256] = "", joint_name[256] = "", text[256] = "";
        cm_command_name_get_f(command, name);
        skj_joint_name_get_e(dr_dancer_skeleton_get_f(dancer), joint, joint_name);
        st_nprintf_f(text, sizeof text, "%s %s", name, joint_name);
        cm_command_string_set(command, text);
        return 1;
    }
    return snap_step(document, selection, command, [&](dt_stamp_type stamp) {
        // The selection's current settings are kept and only the joint is replaced. The keys must
        // be set before the snap call, which is skipped if setting them fails.
        SNP_SNAP_INFO_TYPE record{};
        snpc_snap_info_animation_default_get_f(document, selection, &record);
        record.joint_id = joint;
        if (snp_snap_figure_snap_keys_set_f(dancer, start, end, &record, stamp))
            snp_snap_animation_snap_e(document, selection, stamp);
    });
}

uint8_t snpc_command_function_auto_snap_f(int16_t command, intptr_t, int32_t window, char phase) {
    if (!snap_phase_handled(phase)) return CM_PHASE_NOT_HANDLED;
    DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    if (dn_dance_selection_count_get_f(selection) < 1) return 0;
    if (phase == CM_PHASE_ENABLE) return 1;
    const int32_t document = vw_view_window_document_id_get_f(window);
    // As in the single-joint command, the snaps are placed first and the motion is snapped only if
    // that succeeded.
    return snap_step(document, selection, command, [&](dt_stamp_type stamp) {
        SNP_SNAP_INFO_TYPE record{};
        snpc_snap_info_animation_default_get_f(document, selection, &record);
        if (snp_snap_animation_auto_snap_f(document, selection, &record, stamp))
            snp_snap_animation_snap_e(document, selection, stamp);
    });
}

uint8_t snpc_command_function_options_f(int16_t command, intptr_t, int32_t window, char phase) {
    if (!snap_phase_handled(phase)) return CM_PHASE_NOT_HANDLED;
    DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    if (dn_dance_selection_count_get_f(selection) < 1) return 0;
    const int32_t document = vw_view_window_document_id_get_f(window);
    SNP_SNAP_INFO_TYPE record{};
    // Read in both phases: the enable phase needs it for the check mark, the run phase as the
    // starting point for the flip.
    snpc_snap_info_animation_default_get_f(document, selection, &record);
    if (phase == CM_PHASE_RUN) {
        if (!snpc_snap_command_begin_f(document, selection)) return 0;
        snap_option_apply(document, selection, command, record,
                          dt_stamp_type(dc_document_command_stamp_next_get_f(document)));
        // Saves the whole record, of which snpc_snap_info_default_get_f later uses only the flags.
        // Snaps made afterwards therefore start from the options last chosen.
        snpc_snap_info_default_set_f(&record);
        if (!snpc_snap_command_end_f(document, selection, command)) return 0;
    }
    // Reached by both phases. After a run the record already holds the flipped flag, so the mark
    // shows the new state at once.
    cm_command_check_set(command, snap_option_flag(record, command) != 0);
    return 1;
}

// One handler serves all the human joint commands; the table entry found by command number
// supplies the joint and whether the position lies on the joint's axis.
uint8_t snpc_command_function_snap_to_human_joint_f(int16_t command, intptr_t, int32_t window, char phase) {
    if (!snap_phase_handled(phase)) return CM_PHASE_NOT_HANDLED;
    const SNPC_HUMAN_JOINT_TYPE* human = snap_human_joint_of(command);
    DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    if (!human || dn_dance_selection_count_get_f(selection) < 1) return 0;
    // Missing joint maps do not disable the command, because asking for them may open an editor
    // and that belongs to the run phase.
    if (phase == CM_PHASE_ENABLE) return 1;
    const int32_t document = vw_view_window_document_id_get_f(window);
    // Done before the step opens, so a cancelled map editor leaves no edit to close or undo.
    if (!sncp_snap_joint_maps_get_f(document, selection, human->joint)) return 0;
    return snap_step(document, selection, command, [&](dt_stamp_type stamp) {
        SNP_SNAP_INFO_TYPE record{};
        snpc_snap_info_animation_default_get_f(document, selection, &record);
        // Overrides the value from the defaults or the selection, since it is fixed by the chosen
        // command.
        record.position_on_joint_axis = human->position_on_joint_axis;
        // The joint is given in the human skeleton's numbering, which is why the maps had to be in
        // place first.
        snp_snap_animation_snap_to_human_joint_e(document, selection, &record, human->joint, stamp);
        snp_snap_animation_snap_e(document, selection, stamp);
    });
}

namespace {

// The Snap menu's rows, each with the lists whose windows offer it.
constexpr DNC_COMMAND_ROW_TYPE kSnapRows[] = {
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {SNPC_COMMAND_RESNAP, snpc_command_function_resnap_f, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {SNPC_COMMAND_SNAP_TO_PREVIOUS, snpc_command_function_snap_to_previous_f, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {SNPC_COMMAND_SNAP_TO_NEXT, snpc_command_function_snap_to_next_f, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {SNPC_COMMAND_SNAP, snpc_command_function_snap_f, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {SNPC_COMMAND_AUTO_SNAP, snpc_command_function_auto_snap_f, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {SNPC_COMMAND_SNAP_ALTITUDE, snpc_command_function_options_f, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {SNPC_COMMAND_KEYFRAMES_ONLY, snpc_command_function_options_f, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {SNPC_COMMAND_ADJUST_FOLLOWING, snpc_command_function_options_f, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {SNPC_COMMAND_SNAP_LEFT_TOE_TIP, snpc_command_function_snap_to_human_joint_f, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {SNPC_COMMAND_SNAP_RIGHT_TOE_TIP, snpc_command_function_snap_to_human_joint_f, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {SNPC_COMMAND_SNAP_LEFT_TOE, snpc_command_function_snap_to_human_joint_f, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {SNPC_COMMAND_SNAP_RIGHT_TOE, snpc_command_function_snap_to_human_joint_f, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {SNPC_COMMAND_SNAP_LEFT_ANKLE, snpc_command_function_snap_to_human_joint_f, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {SNPC_COMMAND_SNAP_RIGHT_ANKLE, snpc_command_function_snap_to_human_joint_f, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {SNPC_COMMAND_SNAP_LEFT_HAND, snpc_command_function_snap_to_human_joint_f, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {SNPC_COMMAND_SNAP_RIGHT_HAND, snpc_command_function_snap_to_human_joint_f, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {SNPC_COMMAND_SNAP_LOCATION, snpc_command_function_options_f, 1, 0}},
};

} // namespace

// A command is offered only through its row in kSnapRows, so a new handler needs a row there too.
// The table has static storage and stays valid after this call returns.
void dnc_snap_command_rows_install() { dnc_command_rows_install(kSnapRows); }
