#include "joint_map_window/joint_map_command.h"

#include "core/command_manager.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance_windows/dance_windows.h"
#include "documents/document.h"
#include "joint_map_window/joint_map_controller.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint_map_list.h"
#include "skeleton/skeleton_compare.h"
#include "view_framework/view_windows.h"

namespace {

// The figures the command maps between, and the dancers shown with them (no source dancer for
// the human figure).
struct map_pair {
    DT_DATA_HNDL source_dancer;
    DT_DATA_HNDL destination_dancer;
    SK_SKELETON_HNDL source;
    SK_SKELETON_HNDL destination;
};

// The pair of the dance's front window: false without a selected dancer, or when its figure
// needs no map from the source.
bool map_pair_get_f(int32_t document, map_pair* out) {
    const int32_t window = vw_view_window_find_layer_visable_f(document, -1, -2, 1, VW_LAYER_DOCUMENT);
    DT_DATA_HNDL selection = window != -1 ? dn_dance_window_selection_get(window) : DT_DATA_HNDL();
    const int32_t count = selection ? dn_dance_selection_count_get_f(selection) : 0;
    if (count < 1) return false;
    DT_DATA_HNDL first = dn_dancer_hndl_get_f(document, dn_dance_selection_dancer_id_get_f(selection, 0));
    DT_DATA_HNDL second =
        count > 1 ? dn_dancer_hndl_get_f(document, dn_dance_selection_dancer_id_get_f(selection, 1)) : DT_DATA_HNDL();
    if (second)
        *out = {first, second, dr_dancer_skeleton_get_f(first), dr_dancer_skeleton_get_f(second)};
    else
        *out = {DT_DATA_HNDL(), first, hms_human_skeleton_get_f(), dr_dancer_skeleton_get_f(first)};
    return out->source && out->destination && !skc_skeletons_joint_offsets_equal_f(out->source, out->destination);
}

} // namespace

uint8_t jmw_command_function_joint_map_edit_f(int16_t, intptr_t, int32_t document, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    map_pair pair{};
    const bool mappable = map_pair_get_f(document, &pair);
    if (phase == CM_PHASE_ENABLE) return mappable ? 1 : 0;
    if (!mappable) return 1;
    JTM_JOINTS_MAPS_TYPE map = sjm_skeleton_joint_map_best_duplicate_get_f(pair.source, pair.destination);
    if (!map) return 1;
    const bool confirmed = pair.source_dancer
                               ? jmw_joint_map_editor_dancers_do_f(pair.source_dancer, pair.destination_dancer, map)
                               : jmw_joint_map_editor_do_f(pair.source, pair.destination, map);
    // The modal editor may have seen the dance closed with the program: its figures went with it.
    map_pair after{};
    if (confirmed && map_pair_get_f(document, &after) && after.destination == pair.destination &&
        !sjm_skeletons_joint_map_store_e(pair.source, pair.destination, map))
        dc_document_changed_set(document);
    dt_data_dispose(map);
    return 1;
}
