// How a stage window keeps in step with the other windows of its dance.
#include "stage/stage_window.h"

#include "dance/dance_selection.h"
#include "dance_windows/dance_windows.h"
#include "dance_windows/window_operations.h"
#include "figure_editor/enter_body.h"
#include "stage/stage_view.h"
#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"

namespace {

vic_view_item_class* stage_view_item_of(int32_t window) { return vi_view_item_hndl_get_f(window, SG_ITEM_VIEW); }

void stage_selection_set(int32_t window, DT_DATA_HNDL selection) {
    const DT_DATA_HNDL own = dn_dance_window_selection_get(window);
    if (!dw_dance_window_selection_copy_f(window, selection)) return;
    // Moving a stage window to a frame fits its selection to that frame: the selection is
    // copied once more after the move.
    vi_view_item_touch(stage_view_item_of(window), nullptr);
    dw_dance_window_current_frame_set_all(window, dn_dance_selection_start_get_f(selection));
    dt_data_copy_e(selection, own);
}

// From a stage the figure editors follow even when the windows are not synchronised.
void stage_goto_follow(int32_t window, int32_t frame) {
    dn_dance_enter_body_current_frame_set(vw_view_window_document_id_get_f(window), window, frame);
}

// A stage follows another window's playback frame by frame, drawn at once.
void stage_playing_frame_follow(int32_t window, int32_t frame) {
    sg_stage_current_frame_set(window, frame);
    vw_view_window_draw(window, 0);
}

void stage_frames_changed(int32_t window, int32_t frames) {
    if (dw_dance_window_current_frame_get_f(window) > frames) dw_dance_window_current_frame_set(window, frames);
}

const DW_WINDOW_OPERATIONS_TYPE stage_operations = {
    .selection_get_f = sg_stage_selection_get_f,
    .current_frame_get_f = sg_stage_current_frame_get_f,
    .number_of_frames_get_f = dw_dance_window_dance_frames_get_f,
    .last_key_frame_get_f = dw_dance_window_dance_last_key_frame_get_f,
    .stage_floor_get_f = dw_dance_window_dance_floor_get_f,
    .display_with_attributes_get_f = sg_stage_display_with_attributes_get_f,
    .display_with_attributes_set = sg_stage_display_with_attributes_set,
    .body_type_get_f = [](int32_t window) { return svc_stage_view_body_type_get_f(stage_view_item_of(window)); },
    .frame_number_item = SG_ITEM_FRAME_NUMBER,
    .keeps_data_block = true,
    .current_frame_set = sg_stage_current_frame_set,
    .playing_frame_follow = stage_playing_frame_follow,
    .frame_goto_follow = stage_goto_follow,
    .selection_set = stage_selection_set,
    .selection_synchronize = dw_dance_window_selection_take,
    .selection_show = sg_stage_selection_show,
    .update = [](int32_t window, int32_t, DT_DATA_HNDL, DT_DATA_HNDL, DT_DATA_HNDL) { sg_stage_update(window); },
    .attributes_update = [](int32_t window, DT_DATA_HNDL) { vi_view_item_touch(stage_view_item_of(window), nullptr); },
    .number_of_frames_changed = stage_frames_changed,
    .animate_data_get_f = [](int32_t window) { return svc_stage_view_animate_data_get_f(stage_view_item_of(window)); },
    .animate_start = sg_stage_animate_start,
    .animate_stop = sg_stage_animation_stop,
};

} // namespace

void sg_stage_operations_install() { dw_window_operations_install(VW_WINDOW_KIND_STAGE, &stage_operations); }
