// The scroll bar item: a view item (kind 0) in the scrolled item's parent that shows one
// scroll axis of the item with the program's scroll bar control, maps the axis's 32-bit range
// onto the control's 16-bit one, and scrolls the item when clicked or dragged. The bar and
// the scrolled item may be disposed in either order: the one left behind lets go of the other.
#pragma once

#include <cstdint>

#include "view_framework/view_item.h"
#include "platform/scroll_bar.h"

class sc_scroll_bar_class : public vic_view_item_class {
public:
    // A bar with that id and relative bounds in `parent`, bound to the scroll info (which then
    // holds the bar); null after an error (error 2 of manager 12 when no control was made).
    static sc_scroll_bar_class* scroll_bar_create_f(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                    int16_t bottom, int16_t right, vic_scroll_info_type* info);
    // The scroll info shown; null once the scrolled item let go of it.
    vic_scroll_info_type* scroll_info_get_f() const { return info_; }
    // The scrolled item is going: the bar keeps no hold on its record.
    void scroll_info_forget();

    void dispose() override;
    // Makes the control over the item's bounds; the error state.
    bool create_e() override;
    // The control, in the bar's bounds.
    void draw() override;
    // Always redraws the whole bar.
    void update(bool off_screen) override;
    // The control follows the bounds; an edge on the window's top or left edge moves out one
    // pixel so the bar's border lies on the window's.
    void resize() override;
    void hide() override;
    void show() override;
    void activate() override;
    void deactivate() override;
    // A press on the bar scrolls the item (arrows, track, thumb) until the button is released.
    int32_t mouse_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    // A wheel turn over the bar steps it by lines.
    int32_t mouse_wheel_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time, int16_t lines,
                               bool horizontal) override;

private:
    vic_scroll_info_type* info_{};
    sc_control_type* control_{};
};

// Scrolls the item's contents by (dh, dv) pixels: the item moves its own origin and sets the
// clip of what moves (scroll_setup), those pixels move, and what that uncovered (with whatever
// else of the item waits to be drawn) is drawn at once, when its parent may draw.
void sc_view_item_scroll(vic_view_item_class* item, int16_t dh, int16_t dv);
