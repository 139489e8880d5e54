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
// ---- the movie controller bar ----
// The bar's height, and its parts from the left: play / stop, the time track, the time label
// (where the bar is wide enough), step back and step forward (each button as wide as the bar
// is high).
constexpr int16_t HG_LOOK_MOVIE_BAR_HEIGHT = 16;
enum : int16_t {
    HG_LOOK_MOVIE_PART_NONE = 0,
    HG_LOOK_MOVIE_PART_PLAY = 1,
    HG_LOOK_MOVIE_PART_TRACK = 2,
    HG_LOOK_MOVIE_PART_STEP_BACK = 3,
    HG_LOOK_MOVIE_PART_STEP_FORWARD = 4,
};
// The part of the bar under a local point (the label is no part).
int16_t hg_look_movie_bar_part_f(const hg_rect& bar, hg_point point);
// The track's rectangle inside the bar (times map linearly onto its inner width), and the
// label's beside it (empty in a bar too narrow for one).
hg_rect hg_look_movie_bar_track_get(const hg_rect& bar);
hg_rect hg_look_movie_bar_label_get(const hg_rect& bar);
// The bar: the play button (a triangle, two stop bars while playing), the track with the
// selection [selection_start, selection_end) shaded and the thumb at position, all of length
// (nothing on the track for length <= 0), the label (Mac Roman; null for none) in small type
// at the right of its room, and the two step buttons; greyed when inactive.
void hg_look_movie_bar(hg_port* port, const hg_rect& bar, bool playing, int32_t position, int32_t length,
                       int32_t selection_start, int32_t selection_end, const char* label, int16_t state);

// ---- controls ----
// Outsets of an edit field's look from its text rectangle: the white field, the frame, and
// the outer edge of the keyboard focus ring drawn just outside the frame.
constexpr int16_t HG_LOOK_EDIT_FIELD_OUTSET = 2;
constexpr int16_t HG_LOOK_EDIT_FRAME_OUTSET = 3;
constexpr int16_t HG_LOOK_FOCUS_RING_OUTSET = 5;
// Check boxes and radio buttons: the mark's side and the gap to the title.
constexpr int16_t HG_LOOK_MARK_SIZE = 12;
constexpr int16_t HG_LOOK_MARK_GAP = 6;
// The default ring of a push button lies this far outside the button.
constexpr int16_t HG_LOOK_DEFAULT_RING_OUTSET = 4;

// A push button: the bevel button with the Mac Roman title centred in the port's font
// (grey when inactive).
void hg_look_push_button(hg_port* port, const hg_rect& rect, const char* title, int16_t state);
// The default ring: a 3-pixel rounded frame HG_LOOK_DEFAULT_RING_OUTSET outside the button.
void hg_look_default_ring(hg_port* port, const hg_rect& button);
// A check box in rect: the mark at the left, centred vertically, crossed for value 1 and
// dashed for 2 (mixed), darker while pressed, grey when inactive; the title after the gap.
void hg_look_check_box(hg_port* port, const hg_rect& rect, const char* title, int16_t value, int16_t state);
// A radio button likewise: a round mark with a dot for a non-zero value.
void hg_look_radio_button(hg_port* port, const hg_rect& rect, const char* title, int16_t value, int16_t state);
// An edit field around its text rectangle: the field erased in white
// HG_LOOK_EDIT_FIELD_OUTSET outside it and a one-pixel frame HG_LOOK_EDIT_FRAME_OUTSET
// outside (grey when inactive). The text is the caller's.
void hg_look_edit_frame(hg_port* port, const hg_rect& text_rect, int16_t state);
// The keyboard focus ring of the edit field with that text rectangle: two accent pixels just
// outside its frame, up to HG_LOOK_FOCUS_RING_OUTSET; erased to the back colour when not shown.
void hg_look_focus_ring(hg_port* port, const hg_rect& text_rect, bool show);
// A pop-up button: the title (width pixels wide, 0 for none) at the left, then a framed,
// shadowed box with the current item's text and a down arrow at its right.
void hg_look_popup_button(hg_port* port, const hg_rect& rect, const char* title, int16_t title_width, const char* item,
                          int16_t state);
// The frame of a list box just outside rect (the cells' area), grey when inactive.
void hg_look_list_frame(hg_port* port, const hg_rect& rect, int16_t state);
// A slider: the groove along the long side of rect, tick marks when ticks > 1, and the thumb.
void hg_look_slider(hg_port* port, const hg_rect& rect, const hg_rect& thumb, int16_t ticks, int16_t state);
// A pair of little arrows (up over down) in rect; pressed_part 1 the up, 2 the down arrow.
void hg_look_little_arrows(hg_port* port, const hg_rect& rect, int16_t pressed_part, int16_t state);
// A progress bar: framed, filled over done / total of its width (nothing for total <= 0).
void hg_look_progress_bar(hg_port* port, const hg_rect& rect, int32_t done, int32_t total, int16_t state);
// A separator: a one-pixel etched line along the long side of rect.
void hg_look_separator(hg_port* port, const hg_rect& rect, int16_t state);
// A group box: a frame on rect with the title (may be null or empty) in the rectangle's top
// band, in a gap of the frame's top edge, which then runs through the title's middle.
void hg_look_group_box(hg_port* port, const hg_rect& rect, const char* title, int16_t state);
// A filled triangle in the square centred in rect pointing up (direction 0), down (1), left
// (2) or right (3).
void hg_look_arrow(hg_port* port, const hg_rect& rect, int16_t direction, hg_rgb colour);

// Window chrome into a window's whole surface: border, and for a title bar (content.top
// above the border width) the bar with the Mac Roman title centred, stripes when active,
// and the close and zoom boxes when given. The content rectangle is left alone.
void hg_look_window_frame(hg_port* port, const hg_rect& whole, const hg_rect& content, const char* title, bool active,
                          const hg_rect* close_box, const hg_rect* zoom_box);
// The grow box: two overlapping framed squares in the rectangle.
void hg_look_grow_box(hg_port* port, const hg_rect& rect, bool active);
// Makes the look painter draw every window frame of the host screen.
void hg_look_window_frames_install();

// The theme's colours: background brushes, text colours and accent parts (13 light, 14 dark
// tinge). False (out untouched) for a number the theme does not have.
bool hg_look_brush_color(int16_t brush, bool active, hg_rgb* out);
bool hg_look_text_color(int16_t text_colour, bool active, hg_rgb* out);
bool hg_look_accent_color(int16_t part, hg_rgb* out);
