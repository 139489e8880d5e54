/*
 * Ties a scroll bar control to a scroll info record and, separately, moves an item's pixels in the
 * window and repaints what the move uncovers. The bar and the record point at each other: create_e
 * makes that link, and dispose or scroll_info_forget undoes it from either side. View state such
 * as visible, active and bounds is copied into the control as it changes, while clicks and wheel
 * turns go to the scrolling functions with the record.
 */
#include "view_framework/scroll_bar_item.h"

#include <algorithm>
#include <vector>

#include "core/error_manager.h"
#include "platform/window.h"

namespace {

constexpr int16_t kItemKind = 0;
// Rectangles that fill this share of the rectangle around them are drawn as that one.
constexpr int32_t kWholeShare = 3; // of 4

int32_t area_of(const gm_2d_rect_type& r) { return int32_t(r.bottom - r.top) * int32_t(r.right - r.left); }

// What to draw of the update rectangles (in bands from the top): the pieces of one column
// joined, and all of them as the rectangle around them when they fill most of it.
std::vector<gm_2d_rect_type> parts_to_draw(std::vector<gm_2d_rect_type> rects) {
    // Edges are half-open, so a piece continues a part when its top equals that part's bottom and
    // both sides match: rows 0 to 10 and 10 to 25 of one column become 0 to 25. This relies on the
    // rectangles coming in order from the top.
    std::vector<gm_2d_rect_type> parts;
    for (const gm_2d_rect_type& r : rects) {
        auto above = std::find_if(parts.begin(), parts.end(), [&](const gm_2d_rect_type& p) {
            return p.bottom == r.top && p.left == r.left && p.right == r.right;
        });
        if (above != parts.end())
            above->bottom = r.bottom;
        else
            parts.push_back(r);
    }
    if (parts.size() < 2) return parts;
    // With two parts 100 wide and 10 high, a gap of 5 gives 2000 covered of 2500, and 8000 >= 7500
    // draws them as one. A gap of 10 gives 2000 of 3000, and 8000 < 9000 keeps them apart.
    gm_2d_rect_type around = parts.front();
    int32_t covered = 0;
    for (const gm_2d_rect_type& p : parts) {
        gm_2d_rect_union(&around, &p, &around);
        covered += area_of(p);
    }
    if (covered * 4 >= area_of(around) * kWholeShare) return {around};
    return parts;
}

} // namespace

sc_scroll_bar_class* sc_scroll_bar_class::scroll_bar_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                              int16_t left, int16_t bottom, int16_t right,
                                                              vic_scroll_info_type* info) {
    auto* bar = new sc_scroll_bar_class;
    if (!bar) return nullptr;
    // Stored before the item is initialised, because create_e makes no control while info_ is
    // null.
    bar->info_ = info;
    if (bar->init_view_item_e(parent, id, kItemKind, top, left, bottom, right, 0, nullptr)) {
        bar->dispose();
        return nullptr;
    }
    return bar;
}

bool sc_scroll_bar_class::create_e() {
    // Without a record or a window no control is made, and control_ stays null; that alone is not
    // an error. The record learns of the bar only once the control exists.
    if (!info_ || window_id_find_f() == -1) return em_error_occurred_f();
    gm_2d_rect_type bounds{};
    bounds_get(&bounds);
    control_ = sc_scroll_bar_control_create_f(info_, &bounds);
    if (!control_) return em_error_occurred_f();
    info_->scroll_bar_item = this;
    control_->active = active_get_f();
    control_->visible = visable_get_f();
    return em_error_occurred_f();
}

void sc_scroll_bar_class::scroll_info_forget() {
    // The control has its own pointer to the record, so both pointers must be cleared.
    if (control_) control_->info = nullptr;
    info_ = nullptr;
}

void sc_scroll_bar_class::dispose() {
    // The record's link is cleared only if it still names this bar, so a different bar bound to
    // the same record keeps its link.
    if (info_ && info_->scroll_bar_item == this) info_->scroll_bar_item = nullptr;
    sc_scroll_bar_control_dispose(control_);
    control_ = nullptr;
    info_ = nullptr;
    vic_view_item_class::dispose();
}

void sc_scroll_bar_class::draw() { sc_control_draw(control_); }

void sc_scroll_bar_class::update(bool) {
    if (!visable_f() || !root_get_f()->draw_flag_get_f()) return;
    current_view_push_set();
    color_setup();
    draw();
    untouch(nullptr);
    current_view_pop();
}

void sc_scroll_bar_class::resize() {
    vic_view_item_class::resize();
    if (!control_) return;
    gm_2d_rect_type bounds{};
    bounds_get(&bounds);
    gm_2d_rect_type port{};
    root_get_f()->bounds_get(&port);
    // Only the control's copy of the bounds moves, not the view's: with the root's top at 0, a bar
    // at top 0 gets a control starting at -1.
    if (bounds.top == port.top) --bounds.top;
    if (bounds.left == port.left) --bounds.left;
    control_->bounds = bounds;
}

void sc_scroll_bar_class::hide() {
    vic_view_item_class::hide();
    if (control_) control_->visible = false;
}

void sc_scroll_bar_class::show() {
    vic_view_item_class::show();
    if (control_) control_->visible = true;
}

void sc_scroll_bar_class::activate() {
    vic_view_item_class::activate();
    if (control_) control_->active = true;
    touch(nullptr);
}

void sc_scroll_bar_class::deactivate() {
    vic_view_item_class::deactivate();
    if (control_) control_->active = false;
    touch(nullptr);
}

int32_t sc_scroll_bar_class::mouse_down_f(const gm_2d_point_type* point, int32_t, int32_t) {
    if (!info_ || !control_) return VE_MOUSE_NOT_HANDLED;
    sc_scroll_click(info_, *point);
    return VE_MOUSE_HANDLED;
}

int32_t sc_scroll_bar_class::mouse_wheel_move_f(const gm_2d_point_type*, int32_t, int32_t, int16_t lines, bool) {
    if (!info_ || !control_) return VE_MOUSE_NOT_HANDLED;
    sc_scroll_lines(info_, lines);
    return VE_MOUSE_HANDLED;
}

void sc_view_item_scroll(vic_view_item_class* item, int16_t dh, int16_t dv) {
    if (!item) return;
    const int32_t window = item->window_id_find_f();
    // The window number is checked before it is narrowed to a 16-bit slot.
    if (window < 0 || window >= WM_WINDOW_COUNT) return;
    const int16_t slot = int16_t(window);
    vi_current_item_push_set(item);
    // scroll_setup must run before the clip is read below, since it sets the clip of what moves.
    // The pixels go against the origin: dv = 10 shifts them by -10. With an empty clip stack the
    // item's whole bounds are used.
    item->scroll_setup(dh, dv);
    gm_2d_rect_type bounds{}, moved{};
    item->bounds_get(&bounds);
    const gm_2d_rect_type clip = gm_clip_stack_top >= 0 ? gm_clip_stack[gm_clip_stack_top] : bounds;
    if (gm_2d_rect_intersect(&clip, &bounds, &moved)) wm_window_scroll_rect(slot, &moved, int16_t(-dh), int16_t(-dv));
    // What waits inside the item is drawn now, a rectangle at a time, as an update draws it: on
    // a cleared ground, straight into the window (its pixels are shown when the turn ends).
    ve_view_class* parent = item->parent_get_f();
    if (!parent || parent->draw_flag_get_f()) {
        for (const gm_2d_rect_type& part : parts_to_draw(wm_window_update_rects_get_f(slot, &bounds))) {
            // The callback holds the part by reference, so it is valid only during this loop. Each
            // part sets the item's clip again before clearing and drawing.
            wm_window_update_draw(slot, &part, [item, &part] {
                item->clip_set();
                item->clear(&part);
                item->update(false);
            });
        }
    }
    // Replaces the clip left by scroll_setup before the previous current item returns.
    item->clip_set();
    vi_current_item_pop();
}
