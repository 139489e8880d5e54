// The standard controls around a 3D view item of a dialog or window: a side-view strip above it,
// a rotate bar for x, a zoom bar and a vertical scroll bar down its right side, and a rotate bar
// for y and a horizontal scroll bar along its bottom. Each control is attached to the item; an
// id of -1 leaves that control out. Bars are 16 pixels thick.
#pragma once

#include <cstdint>

#include "view_framework/view_item.h"

constexpr int16_t SKV_CONTROL_THICKNESS = 16;
constexpr int16_t SKV_CONTROL_BAR_MAX = 100;

// Settings of the second form.
struct SKV_VIEW_CONTROLS_SETTINGS_TYPE {
    int32_t zoom_value, zoom_min, zoom_max, zoom_step;
    int32_t scroll_value, scroll_min, scroll_max, scroll_step;
    float horizontal_rotate_start, vertical_rotate_start;
    int16_t vertical_shift, horizontal_shift;
};

// The controls from the item's bounds (top T, left L, bottom B, right R, W = R - L, H = B - T):
// the strip (T - W/3 .. T), the x rotate bar and the zoom bar each b = H/3 (at most 100) long
// from T down the right side, the scroll bar below them, the y rotate bar W/3 long and the
// horizontal scroll bar along the bottom; zoom 5000 in 400..40000 step 400, scrolls -2000..2000.
// False at the first control that cannot be made (those before it stay).
bool skv_joint_select_view_controls_add_f(vic_view_item_class* item, int16_t vertical_scroll_id,
                                          int16_t horizontal_scroll_id, int16_t vertical_rotate_id,
                                          int16_t horizontal_rotate_id, int16_t zoom_id, int16_t orthogonal_view_id);
// The same with the caller's settings, the bounds shifted; the right column shares its height
// (from the strip's top) between its bars, the bottom row its width.
bool skv_view_controls_add_init_f(vic_view_item_class* item, int16_t vertical_scroll_id, int16_t horizontal_scroll_id,
                                  int16_t vertical_rotate_id, int16_t horizontal_rotate_id, int16_t zoom_id,
                                  int16_t orthogonal_view_id, const SKV_VIEW_CONTROLS_SETTINGS_TYPE* settings);
