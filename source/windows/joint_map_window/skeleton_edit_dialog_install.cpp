#include "joint_map_window/skeleton_edit_dialog_install.h"

#include "camera/camera_commands.h"
#include "core/command_manager.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance_windows/dance_windows.h"
#include "figure_editor/body_commands.h"
#include "joint_map_window/skeleton_edit_dialog.h"
#include "stage/stage_window.h"
#include "timeline/timeline_window.h"
#include "view_framework/view_windows.h"

namespace {

// The window's first selected dancer; null when there is none.
DT_DATA_HNDL edit_skeleton_dancer_get_f(int32_t window) {
    DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    const int32_t document = vw_view_window_document_id_get_f(window);
    if (!selection || document < 0 || dn_dance_selection_count_get_f(selection) < 1) return nullptr;
    return dn_dancer_hndl_get_f(document, dn_dance_selection_dancer_id_get_f(selection, 0));
}

void edit_skeleton_row_install(CM_COMMAND_TABLE_TYPE& table) {
    for (CM_COMMAND_ENTRY_TYPE* e = table.entries; e && e->command != -1; ++e)
        if (e->command == SEW_COMMAND) e->handler = drc_command_function_edit_skeleton_f;
}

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

void sed_skeleton_edit_install() {
    edit_skeleton_row_install(tl_time_line_command_table);
    edit_skeleton_row_install(sg_stage_command_table);
    edit_skeleton_row_install(acc_animation_camera_command_table);
    edit_skeleton_row_install(bc_body_command_table);
}
