// Selection handles: small handles on the edges and corners of a view that move and resize it
// when dragged. The handles of one view stand in a handle panel (id 18500) that is a child of
// that view and fills it; showing a view's panel selects it, one child of a parent at a time.
// A view moved by handles keeps its place in its bounds origin and its size in its relative
// bottom and right.
#pragma once

#include <cstdint>

#include "view_framework/panel.h"
#include "view_framework/view_item.h"

constexpr int16_t HDV_PANEL_ID = 18500;
constexpr int16_t HDV_PANEL_KIND = 1002;
constexpr int16_t HDV_ITEM_KIND = 1000;

// Where a handle stands on each axis.
enum hdv_handle_position_x_type : int16_t {
    HDV_SPAN_X = 0, // spans the parent
    HDV_LEFT = 1,
    HDV_CENTRE_X = 2,
    HDV_RIGHT = 3,
};
enum hdv_handle_position_y_type : int16_t {
    HDV_SPAN_Y = 0,
    HDV_TOP = 1,
    HDV_CENTRE_Y = 2,
    HDV_BOTTOM = 3,
};

class hdv_handle_view_class : public vic_view_item_class {
public:
    // A handle of `size` pixels at (h, v) in the panel that drags `target` and redraws `redraw`
    // after every step; a spanning axis takes the given bounds (0, 0: the whole parent). Null
    // (the half-made one disposed) after an error.
    static hdv_handle_view_class* handle_view_create_f(ve_view_class* panel, int16_t id, ve_view_class* target,
                                                       ve_view_class* redraw, hdv_handle_position_x_type h,
                                                       hdv_handle_position_y_type v, int16_t size, bool clip,
                                                       bool second);
    static hdv_handle_view_class* handle_view_create_more_power_f(ve_view_class* panel, int16_t id, int16_t top,
                                                                  int16_t left, int16_t bottom, int16_t right,
                                                                  ve_view_class* target, ve_view_class* redraw,
                                                                  hdv_handle_position_x_type h,
                                                                  hdv_handle_position_y_type v, int16_t size, bool clip,
                                                                  bool second);
    // The item (kind 1000, no title) laid out by its positions. The error state.
    bool handle_view_init_e(ve_view_class* panel, int16_t id, int16_t top, int16_t left, int16_t bottom, int16_t right,
                            ve_view_class* target, ve_view_class* redraw, hdv_handle_position_x_type h,
                            hdv_handle_position_y_type v, int16_t size, bool clip, bool second);

    hdv_handle_position_x_type position_x_get_f() const { return position_x_; }
    hdv_handle_position_y_type position_y_get_f() const { return position_y_; }
    int16_t size_get_f() const { return size_; }
    ve_view_class* target_get_f() const { return target_; }

    // Centred handles are placed again from the parent's present size.
    void bounds_calc() override;
    // With the clip flag the parent's clip rectangle (false without a parent), else its bounds.
    bool parent_bounds_get_f(gm_2d_rect_type* rect) override;
    // While active: a sunken grey square in a black frame (an edge on the window border hidden).
    void draw() override;
    void activate() override;
    // Captures the mouse (1) for the drag.
    int32_t mouse_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    // One drag step: a corner or centre handle resizes the target on its axes (at least twice
    // the handle size), an edge handle moves it; the redraw view is redrawn. 1.
    int32_t mouse_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;

private:
    hdv_handle_position_x_type position_x_{};
    hdv_handle_position_y_type position_y_{};
    int16_t size_{};
    bool clip_{};
    bool second_{}; // kept for the callers; nothing reads it
    ve_view_class* target_{};
    ve_view_class* redraw_{};

    // The relative bounds for the positions within a parent of that size.
    void relative_bounds_calc(int16_t width, int16_t height, gm_2d_rect_type* offsets) const;
};

class hdv_handle_enclosure_view_class : public pnl_panel_class {
public:
    // A handle panel filling `parent`, with the four corner handles and the four spanning edges
    // (and the four edge centres with `middle`), all with `handle_id`: corners and centres
    // `size` pixels, edges half that; activated. Null (nothing left behind) after an error.
    static hdv_handle_enclosure_view_class* handles_add_f(ve_view_class* parent, int16_t handle_id,
                                                          ve_view_class* target, ve_view_class* redraw, bool middle,
                                                          bool unused_1, bool unused_2, int16_t size, bool clip,
                                                          bool second);
};

// Hides the handle panel of every child of the view.
void hdv_child_items_unselect(ve_view_class* view);
// The first child of the view whose handle panel is visible; null when none.
ve_view_class* hdv_child_item_selected_get_f(ve_view_class* view);
// Selects the child under the point: every child's handles hidden, then its own shown; the
// child, or null (nothing changed) when none is there.
ve_view_class* hdv_child_item_select_f(ven_view_enclosure_class* enclosure, const gm_2d_point_type* point,
                                       int32_t modifiers, int32_t time);
// 1 when the press lies in the selected child and the item's routing takes it; otherwise every
// handle is hidden and 0.
int32_t hdv_child_item_mouse_down_f(vic_view_item_class* item, const gm_2d_point_type* point, int32_t modifiers,
                                    int32_t time);
