// Pieces of the graphics manager shared between its files and reachable by the tests.
#pragma once

#include "platform/graphics_manager.h"

// One screen: its bitmap bounds and its window-positioning bounds (below the menu bar), global.
struct gm_screen_description {
    gm_2d_rect_type bounds;
    gm_2d_rect_type available;
};

// The screen choice of gm_screen_rect_largest_get_f over a list of screens; screens[0] is the main one.
bool gm_screen_rect_largest_among_f(const gm_screen_description* screens, int16_t count, gm_2d_rect_type* out,
                                    const gm_2d_rect_type* window_rect, bool allow_span);
