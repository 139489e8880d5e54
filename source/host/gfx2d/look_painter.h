// The look painter: every piece of window chrome, bevel and control look is drawn here, so
// the program's look lives in one place. Each call draws into the port with a 1 x 1 copy pen
// and leaves the port's pen, colours and pattern as it found them. Rectangles are local.
#pragma once

#include <cstdint>

#include "host/gfx2d/gfx2d.h"

// Drawing states of the theme pieces.
enum : int16_t {
    HG_LOOK_INACTIVE = 0,
    HG_LOOK_ACTIVE = 1,
    HG_LOOK_PRESSED = 2,
};

// The light edge from (left, bottom - 1) up to (left, top) and across to (right - 1, top), then
// the dark edge down to (right - 1, bottom - 1) and back to (left, bottom - 1). Empty rect: nothing.
void hg_look_shadow_border(hg_port* port, const hg_rect& rect, hg_rgb light, hg_rgb dark);
// The plain placard: a border inside rect (light 0xEEEE / dark 0x8C05; swapped when pressed)
// and a black frame on rect.
void hg_look_placard(hg_port* port, const hg_rect& rect, int16_t state);
// The theme window header (a placard-like band): filled, bevelled and framed by state.
void hg_look_window_header(hg_port* port, const hg_rect& rect, int16_t state);
// The theme bevel button with no label: filled, bevelled (sunken when pressed) and framed;
// the inactive state is drawn flat and grey.
void hg_look_bevel_button(hg_port* port, const hg_rect& rect, int16_t state);
// The theme list-view header background: filled by state (no frame).
void hg_look_list_header(hg_port* port, const hg_rect& rect, int16_t state);
// The box behind an arrow: with three_d a white / 0x5555 border inside rect on the control
// background, else erased; framed in black in both cases.
void hg_look_arrow_box(hg_port* port, const hg_rect& rect, bool three_d);
// The border of a pressed (dark / white) or released (white / dark) arrow box, inside rect by one.
void hg_look_arrow_box_hilite(hg_port* port, const hg_rect& rect, bool pressed);
// A slider thumb: a shadowed body in the light and dark tinge with a 20000-grey leading edge and,
// with grip, alternating light and dark grip lines; a thumb taller than wide is vertical.
// Without three_d: erased and framed.
void hg_look_thumb(hg_port* port, const hg_rect& rect, bool grip, bool three_d, hg_rgb light, hg_rgb dark);
// Window chrome into a window's whole surface: border, and for a title bar (content.top
// above the border width) the bar with the Mac Roman title centred, stripes when active,
// and the close and zoom boxes when given. The content rectangle is left alone.
void hg_look_window_frame(hg_port* port, const hg_rect& whole, const hg_rect& content, const char* title,
                          bool active, const hg_rect* close_box, const hg_rect* zoom_box);
// The grow box: two overlapping framed squares in the rectangle.
void hg_look_grow_box(hg_port* port, const hg_rect& rect, bool active);
// Makes the look painter draw every window frame of the host screen.
void hg_look_window_frames_install();

// The theme's colours: background brushes, text colours and accent parts (13 light, 14 dark
// tinge). False (out untouched) for a number the theme does not have.
bool hg_look_brush_color(int16_t brush, bool active, hg_rgb* out);
bool hg_look_text_color(int16_t text_colour, bool active, hg_rgb* out);
bool hg_look_accent_color(int16_t part, hg_rgb* out);
