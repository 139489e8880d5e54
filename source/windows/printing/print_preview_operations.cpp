// How a print preview follows its dance: its floor, and its scroll range as dancers or frames change.
#include "printing/print_preview.h"

#include "dance_windows/dance_windows.h"
#include "dance_windows/window_operations.h"
#include "view_framework/view_item_functions.h"

namespace {

void preview_scroll_max_set(int32_t window) {
    pp_print_preview_scroll_max_set(vi_view_item_hndl_get_f(window, PP_ITEM_PREVIEW));
}

const DW_WINDOW_OPERATIONS_TYPE print_preview_operations = {
    .stage_floor_get_f = dw_dance_window_dance_floor_get_f,
    .dancer_count_changed = preview_scroll_max_set,
    .number_of_frames_changed = [](int32_t window, int32_t) { preview_scroll_max_set(window); },
};

} // namespace

void pp_print_preview_operations_install() {
    dw_window_operations_install(VW_WINDOW_KIND_PRINT_PREVIEW, &print_preview_operations);
}
