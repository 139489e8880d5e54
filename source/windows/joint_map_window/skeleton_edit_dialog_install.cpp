#include "joint_map_window/skeleton_edit_dialog_install.h"

#include "core/command_manager.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance_windows/dance_command_lists.h"
#include "dance_windows/dance_windows.h"
#include "joint_map_window/skeleton_edit_dialog.h"
#include "view_framework/view_windows.h"

namespace {

// The window's first selected dancer; null when there is none.
DT_DATA_HNDL edit_skeleton_dancer_get_f(int32_t window) {
    DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    const int32_t document = vw_view_window_document_id_get_f(window);
    if (!selection || document < 0 || dn_dance_selection_count_get_f(selection) < 1) return nullptr;
    return dn_dancer_hndl_get_f(document, dn_dance_selection_dancer_id_get_f(selection, 0));
}

// Edit Skeleton stands in the stage's, the timeline's, the camera's and the figure editor's lists.
constexpr DNC_COMMAND_ROW_TYPE kSharedRows[] = {
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {SEW_COMMAND, drc_command_function_edit_skeleton_f, 1, 0}},
};

} // namespace

uint8_t drc_command_function_edit_skeleton_f(int16_t, intptr_t, int32_t window, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    DT_DATA_HNDL dancer = edit_skeleton_dancer_get_f(window);
    if (!dancer) return 0;
    if (phase == CM_PHASE_ENABLE) return 1;
    const int32_t document = vw_view_window_document_id_get_f(window);
    // OK recalculates the dancer's height and updates the dance's windows.
    if (sew_skeleton_edit_window_class::do_f(document, dancer, dw_dance_window_joints_selected_get_f(window)))
        cm_commands_enable_handle();
    return 1;
}

void sed_skeleton_edit_install() { dnc_command_rows_install(kSharedRows); }
