/*
 * Works out a bar's rectangles in vertical terms, so the code that places arrows and thumbs needs
 * no horizontal case. Callers compute in the flipped frame and pass each result through the unflip
 * function.
 */
#include "widgets/bars_internal.h"

wg_bar_frame_type wg_bar_frame_calculate(gm_2d_rect_type bounds) {
    wg_bar_frame_type f{};
    f.orientation = (bounds.right - bounds.left) < (bounds.bottom - bounds.top) ? 0 : 1;
    if (f.orientation == 1) gm_2d_rect_flip(&bounds);
    f.bounds = bounds;
    f.length = int16_t(bounds.bottom - bounds.top);
    f.thickness = int16_t(bounds.right - bounds.left);
    const int16_t w = f.thickness;
    f.bar = bounds;
    f.first = {bounds.top, bounds.left, int16_t(bounds.top + w), bounds.right};
    f.second = {int16_t(bounds.bottom - w), bounds.left, bounds.bottom, bounds.right};
    // The track overlaps each arrow by one pixel so that neighbouring frames share a line: bounds
    // from 0 to 100 with thickness 16 give a track from 15 to 85.
    f.track = {int16_t(bounds.top + w - 1), bounds.left, int16_t(bounds.bottom - w + 1), bounds.right};
    return f;
}

gm_2d_rect_type wg_bar_rect_unflip(gm_2d_rect_type rect, int16_t orientation) {
    if (orientation == 1) gm_2d_rect_flip(&rect);
    return rect;
}

int16_t wg_bar_arrow_part_f(gm_2d_point_type point, const gm_2d_rect_type& first, const gm_2d_rect_type& second) {
    if (gm_2d_point_in_rect(point, &first)) return 3;
    if (gm_2d_point_in_rect(point, &second)) return 4;
    return 0;
}

void wg_item_redraw_now(ve_view_class* item) {
    if (!item) return;
    item->touch(nullptr);
    item->update(true);
}
