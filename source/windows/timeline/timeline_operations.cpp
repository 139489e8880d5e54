// How a timeline keeps in step with the other windows of its dance.
#include "timeline/timeline_window.h"

#include "dance_windows/dance_windows.h"
#include "dance_windows/window_operations.h"
#include "view_framework/view_item_functions.h"

namespace {

// The selection is stored before it is shown, because showing works from what the window holds.
void timeline_selection_take(int32_t, int32_t window, DT_DATA_HNDL selection) {
    dn_dance_window_selection_set(window, selection);
    dn_dance_window_selection_show(window);
}

// The small update needs the selections from before and after the edit to compare them. If either
// is missing, the whole time view is touched instead.
void timeline_update(int32_t window, int32_t source_window, DT_DATA_HNDL before, DT_DATA_HNDL after,
                     DT_DATA_HNDL active) {
    if (before && after)
        tl_time_line_update_minimal(window, before, after, active);
    else
        vi_view_item_touch(vi_view_item_hndl_get_f(window, TL_ITEM_TIME_VIEW), nullptr);
    // Only the timeline in which the edit was made brings the selection into view; the others keep
    // their scroll position.
    if (window == source_window) vi_view_item_send(window, TL_ITEM_TIME_VIEW, VI_MESSAGE_SHOW_SELECTION, nullptr);
}

// Setting the current frame and following playback share one function, so playing scrolls the view
// in the same way. The last entry drops the new frame count, as the scroll ranges are set from the
// window alone.
const DW_WINDOW_OPERATIONS_TYPE timeline_operations = {
    .selection_get_f = tl_time_line_selection_get_f,
    .current_frame_get_f = tl_time_line_current_frame_get_f,
    .number_of_frames_get_f = dw_dance_window_dance_frames_get_f,
    .last_key_frame_get_f = dw_dance_window_dance_last_key_frame_get_f,
    .frame_number_item = TL_ITEM_FRAME_NUMBER,
    .keeps_data_block = true,
    .current_frame_set = tl_time_line_current_frame_set,
    .playing_frame_follow = tl_time_line_current_frame_set,
    .selection_synchronize = timeline_selection_take,
    .selection_show = tl_time_line_selection_show,
    .update = timeline_update,
    .dancer_count_changed = tl_time_line_scroll_ranges_set,
    .number_of_frames_changed = [](int32_t window, int32_t) { tl_time_line_scroll_ranges_set(window); },
};

} // namespace

void tl_time_line_operations_install() { dw_window_operations_install(VW_WINDOW_KIND_TIMELINE, &timeline_operations); }
