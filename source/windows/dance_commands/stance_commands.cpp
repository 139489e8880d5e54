// The stance commands of the dance windows: assuming a stance (19) and adding a pose to a
// palette (54, 79).
#include "dance_commands/dance_commands.h"

#include "view_framework/view_windows.h"
#include "core/error_manager.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/key_frame.h"
#include "dance/stance_palette.h"
#include "dance_windows/dance_windows.h"
#include "documents/document.h"
#include "edit_motion/edit_primitives.h"
#include "edit_motion/geometry_edits.h"
#include "dance_windows/dance_command_lists.h"

namespace {

// Stands in for a window kind in the refresh calls below, so that the refresh is not limited to
// one kind.
constexpr int16_t kAnyKind = -1;

// A stage window's edits act at its current frame: a copy of the selection with every entry
// narrowed to that frame; null elsewhere or without memory.
DT_DATA_HNDL stage_frame_selection_f(int32_t window, DT_DATA_HNDL selection) {
    // Null tells the callers to work on the selection itself, with its full ranges.
    if (vw_view_window_kind_get_f(window) != VW_WINDOW_KIND_STAGE) return DT_DATA_HNDL();
    DT_DATA_HNDL narrowed = dt_data_duplicate_f(selection);
    const int32_t frame = dw_dance_window_current_frame_get_f(window);
    // The end of a range is exclusive: with the stage at frame 12 every entry becomes 12 to 13,
    // one frame long.
    if (narrowed && dn_dance_selection_set_all_e(narrowed, frame, frame + 1)) {
        dn_dance_selection_dispose(narrowed);
        return DT_DATA_HNDL();
    }
    // The copy belongs to the caller, who disposes of it after the edit; the window's own
    // selection keeps its ranges.
    return narrowed;
}

} // namespace

// Puts a stance on the selected dancers: over one frame from a stage, over the selected ranges
// from other windows. The pose is fetched first and belongs to this function until it is disposed
// of after the edit.
uint8_t dn_command_function_dance_assume(int16_t command, intptr_t parameter, int32_t window, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    if (dn_dance_selection_count_get_f(selection) == 0) return 0;
    if (phase == CM_PHASE_ENABLE) return 1;
    // A nonzero parameter is the address of a document id, and the pose is read from that
    // document; with zero the current stance is used.
    SJV_VALUES_HNDL pose =
        parameter ? sn_stance_joints_values_get_from_document_f(*reinterpret_cast<const int32_t*>(parameter))
                  : sn_current_stance_joints_values_get_f();
    // Without a pose the command still counts as handled, but no dancer is touched and no command
    // is recorded.
    if (!pose) return 1;
    const int32_t document = vw_view_window_document_id_get_f(window);
    if (DT_DATA_HNDL at_frame = stage_frame_selection_f(window, selection)) {
        dn_dance_frame_assume_e(document, 0, at_frame, true, pose, nullptr, nullptr);
        // The window's selection has not moved, so the one-frame copy serves as both the old and
        // the new selection, and the refresh is narrowed to body angle keys.
        dn_dance_windows_update_minimal_data_kind(document, window, at_frame, at_frame, kAnyKind,
                                                  DT_DATA_KIND_KEY_BODY_ANGLES);
        dn_dance_selection_dispose(at_frame);
    } else if (DT_DATA_HNDL before = dt_data_duplicate_f(selection)) {
        dn_dance_frame_assume_e(document, 0, selection, true, pose, nullptr, nullptr);
        // Here the edit was given the window's own selection, so the copy made beforehand stands
        // for the old state.
        dn_dance_windows_update_minimal(document, window, before, selection, kAnyKind, nullptr);
        dn_dance_selection_dispose(before);
    }
    sjv_joints_values_dispose(pose);
    de_dance_edit_number_of_frames_update_f(document);
    // The command is recorded on the document only when no error is pending; the answer is 1
    // either way.
    if (!em_error_occurred_f()) dc_document_command_set(document, command);
    cm_commands_enable_handle();
    return 1;
}

// Serves both the add and the replace command; the command number alone decides between them, and
// it may change on the way.
uint8_t dn_command_function_add_to_palette(int16_t command, intptr_t, int32_t window, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    const int32_t document = vw_view_window_document_id_get_f(window);
    DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    // A palette cannot be the source of a pose for a palette, and this test comes before the
    // phases part, so it holds for running as well as enabling.
    if (dc_document_kind_get_f(document) == DC_KIND_STANCE_PALETTE || dn_dance_selection_count_get_f(selection) == 0)
        return 0;
    if (phase == CM_PHASE_ENABLE) return 1;
    DT_DATA_HNDL dancer = dn_dancer_hndl_get_f(document, dn_dance_selection_dancer_id_get_f(selection, 0));
    // The skeleton of the first selected dancer alone picks the palette, even when several dancers
    // are selected.
    int32_t palette = sn_stance_skeleton_document_find_f(ky_key_frame_skeleton_get_f(dancer));
    if (palette == -1) {
        // A palette of the figure is made and shown; what it gets is a new stance.
        palette = sn_stance_create_from_dancer_f(dancer);
        if (palette == -1) return 0;
        // A new palette has no stance to replace, so a replace turns into an add here. The edit,
        // the editor step and the recorded command below all follow the changed number.
        command = DNC_COMMAND_ADD_TO_PALETTE;
        sn_stance_palette_document_function_windows_open_f(palette);
    }
    DT_DATA_HNDL at_frame = stage_frame_selection_f(window, selection);
    de_dance_edit_add_to_palette(document, palette, at_frame ? at_frame : selection,
                                 command == DNC_COMMAND_REPLACE_STANCE);
    dn_dance_selection_dispose(at_frame);
    // On an error the palette gets no recorded command and its windows are not refreshed, though
    // the command still answers 1.
    if (em_error_occurred_f()) return 1;
    if (command != DNC_COMMAND_REPLACE_STANCE) {
        const int32_t editor = vw_view_window_find_f(palette, VW_WINDOW_KIND_FIGURE_EDITOR, -2, 1);
        // After an add, a figure editor that is active on the palette is sent to the last key
        // frame; a replace leaves it where it is.
        if (editor != -1 && vw_view_window_active_get_f(editor))
            cm_command_do_f(DNC_COMMAND_LAST_KEY_FRAME, 0, editor, CM_PHASE_RUN);
    }
    const int32_t shown = vw_view_window_document_find_f(palette, VW_WINDOW_KIND_STANCE_PALETTE, -2, 1);
    if (shown != -1) vw_view_window_select(shown);
    // The command is recorded on the palette, the document that received the stance, not on the
    // dance it came from.
    dc_document_command_set(palette, command);
    dn_dance_windows_update(palette, -1, nullptr, nullptr, kAnyKind);
    cm_commands_enable_handle();
    return 1;
}

namespace {

// The stance commands' rows, each with the lists whose windows offer it.
constexpr DNC_COMMAND_ROW_TYPE kStanceRows[] = {
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_STANCE_EDIT,
     {DNC_COMMAND_ASSUME, dn_command_function_dance_assume, 1, 0}},
    {DNC_LIST_STAGE_SELECTION | DNC_LIST_TIMELINE_SELECTION | DNC_LIST_FIGURE_EDITOR | DNC_LIST_STANCE_EDIT_SELECTION,
     {DNC_COMMAND_ADD_TO_PALETTE, dn_command_function_add_to_palette, 1, 0}},
    {DNC_LIST_STAGE_SELECTION | DNC_LIST_TIMELINE_SELECTION | DNC_LIST_FIGURE_EDITOR | DNC_LIST_STANCE_EDIT_SELECTION,
     {DNC_COMMAND_REPLACE_STANCE, dn_command_function_add_to_palette, 1, 0}},
};

} // namespace

// Add and replace are separate rows with the same handler, which tells them apart by the command
// number passed to it.
void dnc_stance_command_rows_install() { dnc_command_rows_install(kStanceRows); }
