/*
 * Places a set of controls around a 3D view item, working from the item's bounds in its parent's
 * coordinates. Both entry functions go through the same small helpers, which make one control each
 * and turn the framework's error results into true for success. The first function uses fixed
 * ranges and lengths, the second the caller's settings and an equal split of the space. Down the
 * right side each bar starts where the one before it ended, so the order of the calls sets the
 * layout, and the first failure ends the work.
 */
#include "widgets/view_controls.h"

#include <algorithm>

#include "core/error_manager.h"
#include "figure_drawing/orthogonal_view.h"
#include "widgets/rotate_bar.h"
#include "widgets/zoom_bar.h"

namespace {

constexpr int32_t kControlsZoomValue = 5000, kControlsZoomMin = 400, kControlsZoomMax = 40000, kControlsZoomStep = 400;
constexpr int32_t kControlsScrollMin = -2000, kControlsScrollMax = 2000;
constexpr int32_t kControlsVerticalIncrement = 6, kControlsHorizontalIncrement = 1;
constexpr int16_t kAxisX = 0, kAxisY = 1;

// The item's bounds relative to its parent's top left.
gm_2d_rect_type relative_bounds(vic_view_item_class* item) {
    // Controls are created in the parent, so their places count from its top left corner. Without
    // a parent the zeroed rectangle leaves the bounds unchanged.
    gm_2d_rect_type b{}, parent{};
    item->bounds_get(&b);
    if (ve_view_class* p = item->parent_get_f()) p->bounds_get(&parent);
    gm_2d_rect_offset(&b, int16_t(-parent.left), int16_t(-parent.top));
    return b;
}

// Makes a control in the item's parent and attaches it; false when it cannot be made.
template <class Make>
bool attached_f(vic_view_item_class* item, Make make) {
    // A null control stops the test before control_add_e is called. That call returns true on
    // error, hence the negation; a control that was made but could not be attached is not disposed
    // here.
    vic_view_item_class* control = make(item->parent_get_f());
    return control && !item->control_add_e(control);
}

bool strip_f(vic_view_item_class* item, int16_t id, gm_2d_rect_type r) {
    return attached_f(item, [&](ve_view_class* parent) {
        return orv_orthogonal_view::create_orthogonal_view_f(parent, id, ORV_ITEM_KIND, r.top, r.left, r.bottom,
                                                             r.right, "");
    });
}

bool rotate_f(vic_view_item_class* item, int16_t id, gm_2d_rect_type r, int16_t axis, float start) {
    return attached_f(item, [&](ve_view_class* parent) {
        return rb_rotate_bar_class::rotate_bar_create_f(parent, id, r.top, r.left, r.bottom, r.right, axis, start);
    });
}

bool zoom_f(vic_view_item_class* item, int16_t id, gm_2d_rect_type r, int32_t value, int32_t min, int32_t max,
            int32_t step) {
    return attached_f(item, [&](ve_view_class* parent) {
        return zb_zoom_bar_class::zoom_bar_create_f(parent, id, r.top, r.left, r.bottom, r.right, value, min, max,
                                                    step);
    });
}

// The item sets up its own scroll bars, so attached_f is not used. The order is min, max, value,
// while zoom_f takes the value first; all are int32_t, so the compiler cannot catch a swap.
bool scroll_f(vic_view_item_class* item, int16_t id, int16_t axis, gm_2d_rect_type r, int32_t min, int32_t max,
              int32_t value, int32_t increment) {
    return !item->scroll_initialize_e(id, axis, r.top, r.left, r.bottom, r.right, min, max, value, increment);
}

} // namespace

bool skv_joint_select_view_controls_add_f(vic_view_item_class* item, int16_t vertical_scroll_id,
                                          int16_t horizontal_scroll_id, int16_t vertical_rotate_id,
                                          int16_t horizontal_rotate_id, int16_t zoom_id, int16_t orthogonal_view_id) {
    if (!item) return false;
    const gm_2d_rect_type b = relative_bounds(item);
    const int16_t t = b.top, l = b.left, bottom = b.bottom, r = b.right;
    const int16_t w = int16_t(r - l), h = int16_t(bottom - t);
    // For an item at top 120, left 10, bottom 420, right 310, w and h are 300 and bar is 100. The
    // strip spans 20 to 120, the x rotate bar 120 to 220, the zoom bar 220 to 320 and the vertical
    // scroll bar 320 to 420; along the bottom the y rotate bar runs from 10 to 110 and the scroll
    // bar from 110 to 310.
    const int16_t bar = std::min<int16_t>(int16_t(h / 3), SKV_CONTROL_BAR_MAX);
    const int16_t k = SKV_CONTROL_THICKNESS;
    // Moves down only past bars that are present, so the scroll bar takes over the room of an
    // omitted rotate or zoom bar.
    int16_t next = t;
    if (orthogonal_view_id != -1 && !strip_f(item, orthogonal_view_id, {int16_t(t - w / 3), l, t, int16_t(r + 1)}))
        return false;
    if (vertical_rotate_id != -1) {
        if (!rotate_f(item, vertical_rotate_id, {t, r, int16_t(t + bar), int16_t(r + k)}, kAxisX, 0.0f)) return false;
        next = int16_t(t + bar);
    }
    if (horizontal_rotate_id != -1 &&
        !rotate_f(item, horizontal_rotate_id, {bottom, l, int16_t(bottom + k), int16_t(l + w / 3)}, kAxisY, 0.0f))
        return false;
    if (zoom_id != -1) {
        if (!zoom_f(item, zoom_id, {next, r, int16_t(next + bar), int16_t(r + k)}, kControlsZoomValue, kControlsZoomMin,
                    kControlsZoomMax, kControlsZoomStep))
            return false;
        next = int16_t(next + bar);
    }
    if (vertical_scroll_id != -1 &&
        !scroll_f(item, vertical_scroll_id, VIC_AXIS_VERTICAL, {next, r, bottom, int16_t(r + k)}, kControlsScrollMin,
                  kControlsScrollMax, 0, kControlsVerticalIncrement))
        return false;
    // The left edge stays at l + w / 3 even when the y rotate bar is left out.
    if (horizontal_scroll_id != -1 &&
        !scroll_f(item, horizontal_scroll_id, VIC_AXIS_HORIZONTAL, {bottom, int16_t(l + w / 3), int16_t(bottom + k), r},
                  kControlsScrollMin, kControlsScrollMax, 0, kControlsHorizontalIncrement))
        return false;
    // An error on record also gives false, even if each call above succeeded.
    return !em_error_occurred_f();
}

bool skv_view_controls_add_init_f(vic_view_item_class* item, int16_t vertical_scroll_id, int16_t horizontal_scroll_id,
                                  int16_t vertical_rotate_id, int16_t horizontal_rotate_id, int16_t zoom_id,
                                  int16_t orthogonal_view_id, const SKV_VIEW_CONTROLS_SETTINGS_TYPE* settings) {
    if (!item || !settings) return false;
    gm_2d_rect_type b = relative_bounds(item);
    gm_2d_rect_offset(&b, settings->horizontal_shift, settings->vertical_shift);
    const int16_t t = b.top, l = b.left, w = int16_t(b.right - b.left), k = SKV_CONTROL_THICKNESS;
    int16_t column_top = t;
    if (orthogonal_view_id != -1) {
        // The strip is cut to the room above the item so that it does not start above the parent's
        // top: with t = 60 and w = 300 it is 60 high, not 100.
        const int16_t e = std::min<int16_t>(int16_t(w / 3), t);
        if (!strip_f(item, orthogonal_view_id, {int16_t(t - e), l, t, b.right})) return false;
        column_top = int16_t(t - e);
    }
    // One pixel in from the right and bottom edges, so the bars overlap the item's last column and
    // row.
    const int16_t r = int16_t(b.right - 1), bottom = int16_t(b.bottom - 1);
    const int16_t h = int16_t(bottom - column_top);
    // Counts the controls present on each side; the tests for zero below keep the divisions valid
    // when a side has none.
    const int16_t n = int16_t((vertical_rotate_id != -1) + (zoom_id != -1) + (vertical_scroll_id != -1));
    const int16_t m = int16_t((horizontal_rotate_id != -1) + (horizontal_scroll_id != -1));
    // The division drops its remainder, and the scroll bar makes it up by running to bottom: h =
    // 299 with three bars gives cells of 99 and a scroll bar of 101.
    const int16_t cell = n > 0 ? int16_t(h / n) : h;
    const int16_t across = m > 0 ? int16_t(w / m) : w;
    int16_t next = column_top;
    if (vertical_rotate_id != -1) {
        if (!rotate_f(item, vertical_rotate_id, {next, r, int16_t(next + cell), int16_t(r + k)}, kAxisX,
                      settings->vertical_rotate_start))
            return false;
        next = int16_t(next + cell);
    }
    if (zoom_id != -1) {
        if (!zoom_f(item, zoom_id, {next, r, int16_t(next + cell), int16_t(r + k)}, settings->zoom_value,
                    settings->zoom_min, settings->zoom_max, settings->zoom_step))
            return false;
        next = int16_t(next + cell);
    }
    if (vertical_scroll_id != -1 &&
        !scroll_f(item, vertical_scroll_id, VIC_AXIS_VERTICAL, {next, r, bottom, int16_t(r + k)}, settings->scroll_min,
                  settings->scroll_max, settings->scroll_value, settings->scroll_step))
        return false;
    int16_t left = l;
    if (horizontal_rotate_id != -1) {
        if (!rotate_f(item, horizontal_rotate_id, {bottom, left, int16_t(bottom + k), int16_t(left + across)}, kAxisY,
                      settings->horizontal_rotate_start))
            return false;
        left = int16_t(left + across);
    }
    if (horizontal_scroll_id != -1 &&
        !scroll_f(item, horizontal_scroll_id, VIC_AXIS_HORIZONTAL, {bottom, left, int16_t(bottom + k), r},
                  settings->scroll_min, settings->scroll_max, settings->scroll_value, settings->scroll_step))
        return false;
    return !em_error_occurred_f();
}
