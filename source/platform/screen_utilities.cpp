/*
 * Places windows and rectangles on the host's single screen and turns a mouse position on a scroll
 * bar into a control value. Both centring calls get their corner from one shared calculation,
 * which asks for the screen under the mouse, and then move a window or shift a rectangle there.
 */
#include "platform/screen_utilities.h"

#include <algorithm>
#include <cstdlib>

#include "platform/graphics_manager.h"

bool mu_color_port_f() { return true; }

void mu_transfer() {}

bool mu_event_next_wait_f(int16_t mask, EventRecord* event, int32_t sleep, const hs_rect* mouse_rect) {
    // A negative sleep is raised to 0, since the unsigned cast would turn it into an enormous
    // wait.
    return he_event_next_wait_f(static_cast<uint16_t>(mask), event, static_cast<uint32_t>(std::max(sleep, 0)),
                                mouse_rect);
}

// The host has one screen: it is the main screen and the one under every point.
void mu_point_screen_rect_get(hs_point, hs_rect* out) { hs_screen_rect_get(out); }

void mu_mouse_screen_rect_get(hs_rect* out) {
    hs_point mouse;
    he_mouse_get(&mouse);
    mu_point_screen_rect_get(mouse, out);
}

// On a 1000 x 620 screen at (0, 0) with a menu bar of 20, a 400 x 300 rectangle gets left (1000 -
// 400) / 2 = 300 and top (620 - 300 - 20) / 3 + 20 = 120.
void mu_find_left_top_for_centered_rect(const hs_rect* rect, int16_t* left, int16_t* top) {
    hs_rect screen;
    mu_mouse_screen_rect_get(&screen);
    const int32_t menu_bar = HS_MENU_BAR_HEIGHT;
    *left = static_cast<int16_t>(screen.left + ((screen.right - screen.left) + (rect->left - rect->right)) / 2);
    *top = static_cast<int16_t>(screen.top +
                                ((screen.bottom - screen.top) + (rect->top - rect->bottom) - menu_bar) / 3 + menu_bar);
}

void mu_window_center(int32_t window) {
    hs_rect content;
    hs_window_content_rect_get(window, &content);
    int16_t left = 0, top = 0;
    mu_find_left_top_for_centered_rect(&content, &left, &top);
    hs_window_move(window, left, top);
}

void mu_rect_center(hs_rect* rect) {
    int16_t left = 0, top = 0;
    mu_find_left_top_for_centered_rect(rect, &left, &top);
    // Both edges of a pair move by the same amount, which keeps the size.
    int16_t dh = static_cast<int16_t>(left - rect->left), dv = static_cast<int16_t>(top - rect->top);
    rect->left = static_cast<int16_t>(rect->left + dh);
    rect->right = static_cast<int16_t>(rect->right + dh);
    rect->top = static_cast<int16_t>(rect->top + dv);
    rect->bottom = static_cast<int16_t>(rect->bottom + dv);
}

int16_t mu_thumb_value_find_f(const sc_control_type* control) {
    gm_2d_point_type mouse{};
    gm_mouse_get(&mouse);
    const gm_2d_rect_type& b = control->bounds;
    const int32_t height = std::abs(b.bottom - b.top), width = std::abs(b.right - b.left);
    const bool horizontal = height < width;
    const int32_t thickness = horizontal ? height : width, length = horizontal ? width : height;
    const int32_t start = horizontal ? b.left : b.top, end = horizontal ? b.right : b.bottom;
    const int32_t coordinate =
        std::max<int32_t>(std::min<int32_t>(horizontal ? mouse.h : mouse.v, end - thickness), start + thickness);
    // On a vertical bar from 0 to 148, 16 thick, usable is 148 - 48 = 100; a mouse at 66 is 50
    // along, so a range of 0 to 10 gives 5.
    const int32_t position = coordinate - (start + thickness);
    const int32_t usable = std::abs(length - 3 * thickness);
    if (usable == 0) return control->minimum;
    return int16_t(int64_t(std::abs(position)) * (control->maximum - control->minimum) / usable + control->minimum);
}
