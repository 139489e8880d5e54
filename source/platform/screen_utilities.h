// Small screen helpers: the screen under a point or the mouse, and centring a window or a
// rectangle the way dialogs and alerts sit (across the middle, a third of the way down).
#pragma once

#include <cstdint>

#include "host/events/events.h"
#include "host/screen/screen.h"
#include "platform/scroll_bar.h"

bool mu_color_port_f(); // true
void mu_transfer();     // nothing
// Waits up to `sleep` ticks for an event of the mask (see he_event_next_wait_f).
bool mu_event_next_wait_f(int16_t mask, EventRecord* event, int32_t sleep, const hs_rect* mouse_rect);
// The bounds of the screen showing the point, the main screen's when none does (empty
// without a screen).
void mu_point_screen_rect_get(hs_point point, hs_rect* out);
void mu_mouse_screen_rect_get(hs_rect* out);
// Where the rectangle sits centred across and a third of the way down the free height below
// the menu bar of the screen under the mouse.
void mu_find_left_top_for_centered_rect(const hs_rect* rect, int16_t* left, int16_t* top);
// Moves the host window (not to the front) / offsets the rectangle to that place.
void mu_window_center(int32_t window);
void mu_rect_center(hs_rect* rect);
// The value the mouse (local to the current port) stands for along the scroll bar: its
// position past the bar's end arrow, as a share of the bar's length less three arrow lengths,
// scaled to the control's range from its minimum; the minimum for a bar with no such length.
int16_t mu_thumb_value_find_f(const sc_control_type* control);
