// How a stance palette window follows its document's edits and selections.
#include "palettes/stance_palette_window.h"

#include "dance_windows/dance_windows.h"
#include "dance_windows/window_operations.h"
#include "view_framework/view_windows.h"

namespace {

// The window is resized before it is touched, so the redraw works on its new size. The three data
// handles are ignored: whatever the edit was, the whole palette is refitted and redrawn rather
// than single cells.
void palette_update(int32_t window, int32_t, DT_DATA_HNDL, DT_DATA_HNDL, DT_DATA_HNDL) {
    vw_view_window_resize(window);
    vw_view_window_touch(window, nullptr);
}

const DW_WINDOW_OPERATIONS_TYPE stance_palette_operations = {
    .selection_synchronize = dw_dance_window_selection_take,
    .update = palette_update,
};

} // namespace

void sn_stance_palette_operations_install() {
    dw_window_operations_install(VW_WINDOW_KIND_STANCE_PALETTE, &stance_palette_operations);
}
