/*
 * Builds the handles that frame a view, lays each one out from its position on the two axes, and
 * turns mouse drags into changes of the target's origin and size. handles_add_f creates the panel
 * and its handles; layout then goes through bounds_calc, and a drag step in mouse_move_f edits the
 * target, lays it out again and redraws. The functions at the end keep no selection variable: a
 * child counts as selected while its handle panel is visible, so they work by finding, showing and
 * hiding those panels. The target and redraw views are borrowed; nothing here disposes them.
 */
#include "view_framework/handle_view.h"

#include <algorithm>

#include "core/error_manager.h"
#include "platform/control_looks.h"
#include "platform/graphics_manager.h"

namespace {

constexpr gm_color_type kShadowGrey{35845, 35845, 35845, 0};
constexpr gm_color_type kLightGrey{61166, 61166, 61166, 0};
// Both position enums run from 0 to 3 and handles_add_f casts its loop counters straight to them,
// so this count has to follow the enums.
constexpr int16_t kPositions = 4;

// One axis of the layout: where a handle of size s starts and ends in a parent of that extent.
void axis_place(int16_t position, int16_t s, int16_t extent, int16_t* start, int16_t* end) {
    // A far-edge handle gets -s to 0, counted from the parent's far edge, so it follows a resized
    // parent without being placed again. Centring needs the extent: s 8 in extent 100 gives 46 to
    // 54.
    switch (position) {
    case 1:
        *start = 0;
        *end = s;
        break;
    case 2:
        *start = int16_t((extent - s) / 2);
        *end = int16_t(*start + s);
        break;
    case 3:
        *start = int16_t(-s);
        *end = 0;
        break;
    default: break; // spanning: as given
    }
}

// Accepts null so that the loops over children can pass child_get_f's result straight in.
ve_view_class* handle_panel_get_f(ve_view_class* view) { return view ? view->child_find_f(HDV_PANEL_ID) : nullptr; }

} // namespace

// ---- hdv_handle_view_class ----

hdv_handle_view_class* hdv_handle_view_class::handle_view_create_f(ve_view_class* panel, int16_t id,
                                                                   ve_view_class* target, ve_view_class* redraw,
                                                                   hdv_handle_position_x_type h,
                                                                   hdv_handle_position_y_type v, int16_t size,
                                                                   bool clip, bool second) {
    // The zero offsets matter on a spanning axis alone, where they mean the whole parent;
    // axis_place overwrites them for the other positions.
    return handle_view_create_more_power_f(panel, id, 0, 0, 0, 0, target, redraw, h, v, size, clip, second);
}

hdv_handle_view_class* hdv_handle_view_class::handle_view_create_more_power_f(
    ve_view_class* panel, int16_t id, int16_t top, int16_t left, int16_t bottom, int16_t right, ve_view_class* target,
    ve_view_class* redraw, hdv_handle_position_x_type h, hdv_handle_position_y_type v, int16_t size, bool clip,
    bool second) {
    auto* handle = new hdv_handle_view_class;
    if (!handle) return nullptr;
    if (handle->handle_view_init_e(panel, id, top, left, bottom, right, target, redraw, h, v, size, clip, second)) {
        handle->dispose();
        return nullptr;
    }
    return handle;
}

// On a spanning axis the values already in offsets survive, so the caller must fill the rectangle
// first.
void hdv_handle_view_class::relative_bounds_calc(int16_t width, int16_t height, gm_2d_rect_type* offsets) const {
    axis_place(position_x_, size_, width, &offsets->left, &offsets->right);
    axis_place(position_y_, size_, height, &offsets->top, &offsets->bottom);
}

bool hdv_handle_view_class::handle_view_init_e(ve_view_class* panel, int16_t id, int16_t top, int16_t left,
                                               int16_t bottom, int16_t right, ve_view_class* target,
                                               ve_view_class* redraw, hdv_handle_position_x_type h,
                                               hdv_handle_position_y_type v, int16_t size, bool clip, bool second) {
    // The positions and the size must be stored before relative_bounds_calc below, which reads
    // them from the fields.
    position_x_ = h;
    position_y_ = v;
    size_ = size;
    clip_ = clip;
    second_ = second;
    target_ = target;
    redraw_ = redraw;
    gm_2d_rect_type offsets{top, left, bottom, right};
    gm_2d_rect_type parent{};
    // The parent's size is needed only by centred handles, which bounds_calc places again.
    if (panel) panel->bounds_get(&parent);
    relative_bounds_calc(int16_t(parent.right - parent.left), int16_t(parent.bottom - parent.top), &offsets);
    return init_view_item_e(panel, id, HDV_ITEM_KIND, offsets.top, offsets.left, offsets.bottom, offsets.right, 0,
                            nullptr);
}

bool hdv_handle_view_class::parent_bounds_get_f(gm_2d_rect_type* rect) {
    if (!clip_) return vic_view_item_class::parent_bounds_get_f(rect);
    ve_view_class* parent = parent_get_f();
    if (!parent) return false;
    // bounds_calc centres within this rectangle, so with the clip flag a centred handle stands in
    // the middle of the parent's clip rectangle.
    parent->clip_rect_get(rect);
    return true;
}

void hdv_handle_view_class::bounds_calc() {
    if (position_x_ == HDV_CENTRE_X || position_y_ == HDV_CENTRE_Y) {
        gm_2d_rect_type parent{}, offsets{};
        if (parent_bounds_get_f(&parent)) {
            // The present offsets are read first because a spanning axis keeps what it finds in
            // them. Anchored axes get the same values again, so only a centred axis really
            // changes.
            bound_relative_get(&offsets);
            relative_bounds_calc(int16_t(parent.right - parent.left), int16_t(parent.bottom - parent.top), &offsets);
            bound_relative_set(offsets.top, offsets.left, offsets.bottom, offsets.right);
        }
    }
    vic_view_item_class::bounds_calc();
}

void hdv_handle_view_class::draw() {
    if (!active_get_f()) return;
    gm_2d_rect_type r{};
    bounds_get(&r);
    // Only the local copy is changed, so the handle's real bounds stay as they are. With top 0 the
    // black frame falls at -1 and the inset grey square starts at 0.
    if (r.top == 0) r.top = -1;
    if (r.left == 0) r.left = -1;
    gm_2d_rect_type inner = r;
    gm_2d_rect_inset(&inner, 1, 1);
    cl_shadow_rect_border_draw(&inner, &kShadowGrey, &kLightGrey);
    gm_color_foreground_set(1);
    gm_2d_rect_frame(&r);
}

void hdv_handle_view_class::activate() {
    // draw shows nothing until the handle is active, so the change of state needs a redraw; a
    // repeated call returns before causing another.
    if (active_get_f()) return;
    vic_view_item_class::activate();
    update(true);
}

int32_t hdv_handle_view_class::mouse_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    // Calls ve_view_class directly, past the item class, and ignores the result: the handle takes
    // the mouse whatever it returns.
    ve_view_class::mouse_down_f(point, modifiers, time);
    return VE_MOUSE_CAPTURED;
}

int32_t hdv_handle_view_class::mouse_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    if (!parent_get_f() || !target_) return VE_MOUSE_CAPTURED;
    // The drag is incremental: each step adds the distance from the previous position to the
    // target's present geometry.
    gm_2d_point_type previous{};
    mouse_previous_position_get(&previous);
    const int16_t dh = int16_t(point->h - previous.h), dv = int16_t(point->v - previous.v);
    gm_2d_rect_type r{};
    target_->bound_relative_get(&r);
    int16_t origin_h = 0, origin_v = 0;
    target_->bounds_origin_get(&origin_h, &origin_v);
    // Twice the handle size, so a target dragged by 8 pixel handles keeps at least 16 pixels on
    // the axis being resized.
    const int16_t least = int16_t(2 * size_);
    if (position_x_ != HDV_SPAN_X && position_y_ != HDV_SPAN_Y) {
        // An anchored far edge takes the present size the first time.
        if (position_x_ == HDV_LEFT || position_x_ == HDV_RIGHT) {
            if (r.right <= 0) r.right = target_->width_get_f();
            // The left handle trades size for origin so that the right edge stays put: right 200
            // and dh 10 give right 190 and an origin 10 further on. The right handle changes the
            // size alone, 200 to 210.
            r.right = int16_t(position_x_ == HDV_LEFT ? r.right - dh : r.right + dh);
            if (position_x_ == HDV_LEFT) origin_h = int16_t(origin_h + dh);
            r.right = std::max(r.right, least);
        }
        // The same rule vertically. A centred axis matches neither test, so a handle at the middle
        // of an edge resizes the other axis only.
        if (position_y_ == HDV_TOP || position_y_ == HDV_BOTTOM) {
            if (r.bottom <= 0) r.bottom = target_->height_get_f();
            r.bottom = int16_t(position_y_ == HDV_TOP ? r.bottom - dv : r.bottom + dv);
            if (position_y_ == HDV_TOP) origin_v = int16_t(origin_v + dv);
            r.bottom = std::max(r.bottom, least);
        }
    } else {
        // A handle that spans an axis moves the target in both directions, whichever edge it lies
        // on.
        origin_h = int16_t(origin_h + dh);
        origin_v = int16_t(origin_v + dv);
    }
    target_->bounds_origin_set(origin_h, origin_v);
    target_->bound_relative_set(r.top, r.left, r.bottom, r.right);
    // The flag is off for this one resize and then gets its old value back, so a drag step does
    // not clear the target's items.
    const bool clearing = target_->clear_items_on_resize_get_f();
    target_->clear_items_on_resize_set(false);
    target_->resize();
    target_->clear_items_on_resize_set(clearing);
    if (redraw_) redraw_->update(true);
    vic_view_item_class::mouse_move_f(point, modifiers, time);
    return VE_MOUSE_CAPTURED;
}

// ---- hdv_handle_enclosure_view_class ----

hdv_handle_enclosure_view_class* hdv_handle_enclosure_view_class::handles_add_f(
    ve_view_class* parent, int16_t handle_id, ve_view_class* target, ve_view_class* redraw, bool middle, bool, bool,
    int16_t size, bool clip, bool second) {
    auto* panel = new hdv_handle_enclosure_view_class;
    if (!panel) return nullptr;
    // A failed panel init leaves both loops unentered and goes straight to the cleanup below.
    bool failed = panel->init_panel_e(parent, HDV_PANEL_ID, HDV_PANEL_KIND, 0, 0, 0, 0, nullptr);
    for (int16_t h = 0; h < kPositions && !failed; ++h) {
        for (int16_t v = 0; v < kPositions && !failed; ++v) {
            // Of the 16 combinations, the four with no anchored axis are skipped, leaving 12;
            // without `middle` the four edge centres go too, leaving 8.
            const bool off_axis_h = h == HDV_SPAN_X || h == HDV_CENTRE_X;
            const bool off_axis_v = v == HDV_SPAN_Y || v == HDV_CENTRE_Y;
            if (off_axis_h && off_axis_v) continue;
            if (!middle && (h == HDV_CENTRE_X || v == HDV_CENTRE_Y)) continue;
            // Edges are half as thick as corners: size 8 gives edge strips of 4.
            const bool edge = h == HDV_SPAN_X || v == HDV_SPAN_Y;
            failed = !hdv_handle_view_class::handle_view_create_f(
                panel, handle_id, target, redraw, hdv_handle_position_x_type(h), hdv_handle_position_y_type(v),
                edge ? int16_t(size / 2) : size, clip, second);
        }
    }
    if (failed || em_error_occurred_f()) {
        panel->dispose();
        return nullptr;
    }
    panel->activate();
    return panel;
}

// ---- selecting children ----

void hdv_child_items_unselect(ve_view_class* view) {
    for (int32_t i = 0; i < view->child_count_get_f(); ++i)
        if (ve_view_class* panel = handle_panel_get_f(view->child_get_f(i))) panel->hide();
}

ve_view_class* hdv_child_item_selected_get_f(ve_view_class* view) {
    for (int32_t i = 0; i < view->child_count_get_f(); ++i) {
        ve_view_class* child = view->child_get_f(i);
        if (ve_view_class* panel = handle_panel_get_f(child); panel && panel->visable_get_f()) return child;
    }
    return nullptr;
}

ve_view_class* hdv_child_item_select_f(ven_view_enclosure_class* enclosure, const gm_2d_point_type* point, int32_t,
                                       int32_t) {
    // The hit is found before anything is hidden, so a press on empty space leaves the present
    // selection alone.
    ve_view_class* hit = enclosure->child_hit_get_f(point);
    if (!hit) return nullptr;
    // Hiding every panel before showing one keeps two children from being selected together.
    hdv_child_items_unselect(enclosure);
    if (ve_view_class* panel = hit->child_get_f(0)) panel->show();
    return hit;
}

int32_t hdv_child_item_mouse_down_f(vic_view_item_class* item, const gm_2d_point_type* point, int32_t modifiers,
                                    int32_t time) {
    // The call below names ven_view_enclosure_class, which bypasses virtual dispatch, so an item's
    // own mouse_down_f can call this function without recursing.
    ve_view_class* selected = hdv_child_item_selected_get_f(item);
    if (selected && selected->hit_test_f(point) &&
        item->ven_view_enclosure_class::mouse_down_f(point, modifiers, time) != VE_MOUSE_NOT_HANDLED)
        return 1;
    hdv_child_items_unselect(item);
    return 0;
}
