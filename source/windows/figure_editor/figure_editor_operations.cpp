// How a figure editor keeps in step with the other windows of its dance: its frame and
// selection are the class's; the rest is here.
#include "figure_editor/figure_editor_window.h"

#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance_windows/dance_windows.h"
#include "dance_windows/window_operations.h"
#include "dt_data/dt_data_variables.h"
#include "figure_editor/body_commands.h"
#include "figure_editor/enter_body.h"
#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"

namespace {

// The editor's dancer: the first of its selection; -1 without one.
int32_t editor_dancer_of(int32_t window) {
    return dn_dance_selection_dancer_id_get_f(dn_dance_window_selection_get(window), 0);
}

// With range edit on, the range is the front visible timeline's selection.
int32_t editor_range_window_get_f(int32_t window) {
    few_figure_editor_window* editor = few_figure_editor_get_f(window);
    if (!editor || !editor->range_edit_on_f()) return -1;
    return vw_view_window_find_layer_visable_f(vw_view_window_document_id_get_f(window), VW_WINDOW_KIND_TIMELINE, -2, 1,
                                               VW_LAYER_DOCUMENT);
}

// The editor takes its own copy and stands at its start.
void editor_selection_set(int32_t window, DT_DATA_HNDL selection) {
    few_figure_editor_window* editor = few_figure_editor_get_f(window);
    if (!editor) {
        dw_dance_window_selection_copy_f(window, selection);
        return;
    }
    if (selection == editor->dance_selection_get_f()) return;
    DT_DATA_HNDL copy = dt_data_duplicate_f(selection);
    if (!copy) return;
    editor->frame_set(dn_dance_selection_start_get_f(copy));
    editor->dance_selection_change(copy);
}

// A selection of one dancer moves the editor showing that dancer, or every editor when none does.
void editor_selection_take(int32_t document, int32_t window, DT_DATA_HNDL selection) {
    if (dn_dance_selection_count_get_f(selection) != 1) return;
    const int32_t shown =
        dw_enter_body_view_window_find_f(document, dn_dance_selection_dancer_id_get_f(selection, 0), 0);
    if (shown == -1 || shown == window) dn_dance_window_selection_set(window, selection);
}

void editor_update(int32_t window, int32_t source_window, DT_DATA_HNDL before, DT_DATA_HNDL, DT_DATA_HNDL active) {
    if (window == source_window) return;
    // An edit of other dancers or other channels leaves the editor's pose alone.
    if (!active || !before ||
        (ac_data_active_get_f(active, DW_CHANNEL_BODY_ANGLES) &&
         dr_dancer_selection_get_f(before, editor_dancer_of(window))))
        dn_dance_enter_body_current_frame_update(vw_view_window_document_id_get_f(window), window);
}

void editor_attributes_update(int32_t window, DT_DATA_HNDL dancer_selection) {
    const int32_t dancer = editor_dancer_of(window);
    if (dancer != -1 && dr_dancer_selection_get_f(dancer_selection, dancer))
        vi_view_item_touch(vi_view_item_hndl_get_f(window, 0), nullptr);
}

const DW_WINDOW_OPERATIONS_TYPE figure_editor_operations = {
    .number_of_frames_get_f =
        [](int32_t window) { return bc_body_number_of_frames_get_f(vw_view_window_document_id_get_f(window)); },
    .last_key_frame_get_f = dw_dance_window_dance_last_key_frame_get_f,
    .body_type_get_f = [](int32_t) { return int16_t(1); },
    .range_window_get_f = editor_range_window_get_f,
    .frame_number_item = FEW_ITEM_FRAME_NUMBER,
    .selection_set = editor_selection_set,
    .selection_synchronize = editor_selection_take,
    .update = editor_update,
    .attributes_update = editor_attributes_update,
};

} // namespace

void few_figure_editor_operations_install() {
    dw_window_operations_install(VW_WINDOW_KIND_FIGURE_EDITOR, &figure_editor_operations);
}
