// The program's own native controls, standing in for the platform's control set that the
// control classes of the view framework wrap: push, bevel, check box and radio buttons,
// sliders, progress bars, little arrows, separators, group boxes, edit and static texts and
// pop-up buttons. A control lives in a window slot, has a definition id (its family in
// id / 16, a variant in the low bits; variant 8 of the text families draws in the window's
// font), a 16-bit value range, a title, a reference (the view that owns it), visibility,
// activity and a highlight. It is drawn by the look painter into the current port; clicks
// are tracked here with the mouse until release. Rectangles and points are local to the
// window's port. A null control is ignored (reads answer 0 or empty).
#pragma once

#include <cstdint>
#include <string>

#include "platform/graphics_manager.h"
#include "platform/text_edit.h"

// Definition ids (add NC_DEF_WINDOW_FONT for the window-font variant of the text ones).
enum : int16_t {
    NC_DEF_PUSH_BUTTON = 0,
    NC_DEF_CHECK_BOX = 1,
    NC_DEF_RADIO_BUTTON = 2,
    NC_DEF_WINDOW_FONT = 8,
    NC_DEF_BEVEL_BUTTON_SMALL = 32,
    NC_DEF_BEVEL_BUTTON_LARGE = 34,
    NC_DEF_SLIDER = 48,
    NC_DEF_PROGRESS_BAR = 80,
    NC_DEF_LITTLE_ARROWS = 96,
    NC_DEF_SEPARATOR = 144,
    NC_DEF_GROUP_BOX = 160,
    NC_DEF_EDIT_TEXT = 272,
    NC_DEF_STATIC_TEXT = 288,
    NC_DEF_POPUP_BUTTON = 1008,
};
// Slider variants, added to NC_DEF_SLIDER.
enum : int16_t {
    NC_SLIDER_LIVE_FEEDBACK = 1,
    NC_SLIDER_TICK_MARKS = 2,
    NC_SLIDER_REVERSE = 4,
    NC_SLIDER_NON_DIRECTIONAL = 8,
};
// Bevel button content and behaviour, in the minimum at creation (the maximum holds the icon id).
enum : int16_t {
    NC_BEVEL_CONTENT_ICON = 2,
    NC_BEVEL_TOGGLES = 256,
};
// Parts.
enum : int16_t {
    NC_PART_NONE = 0,
    NC_PART_MENU = 2,
    NC_PART_EDIT_TEXT = 5,
    NC_PART_BUTTON = 10,
    NC_PART_CHECK_BOX = 11, // check boxes and radio buttons
    NC_PART_UP = 20,
    NC_PART_DOWN = 21,
    NC_PART_INDICATOR = 129,
    NC_HILITE_INACTIVE = 255,
};
// Kinds, as four-character codes.
constexpr int32_t NC_KIND_PUSH_BUTTON = fourcc("push");
constexpr int32_t NC_KIND_BEVEL_BUTTON = fourcc("bevl");
constexpr int32_t NC_KIND_CHECK_BOX = fourcc("cbox");
constexpr int32_t NC_KIND_RADIO_BUTTON = fourcc("rdio");
constexpr int32_t NC_KIND_SLIDER = fourcc("sldr");
constexpr int32_t NC_KIND_PROGRESS_BAR = fourcc("prgb");
constexpr int32_t NC_KIND_LITTLE_ARROWS = fourcc("larr");
constexpr int32_t NC_KIND_SEPARATOR = fourcc("sepa");
constexpr int32_t NC_KIND_GROUP_BOX = fourcc("grpb");
constexpr int32_t NC_KIND_EDIT_TEXT = fourcc("etxt");
constexpr int32_t NC_KIND_STATIC_TEXT = fourcc("stxt");
constexpr int32_t NC_KIND_POPUP_BUTTON = fourcc("popb");
constexpr int32_t NC_KIND_SCROLL_BAR = fourcc("sbar");

constexpr int16_t NC_SLIDER_THUMB_SIZE = 12;
constexpr int32_t NC_TITLE_MAX = 255;
// Ticks between the repetitions of a held arrow.
constexpr uint32_t NC_REPEAT_TICKS = 10;

struct nc_control_type;
using nc_control_ref = nc_control_type*;
// Called while a control is held: with the part under the mouse (arrows, a repeating
// button) or NC_PART_INDICATOR each time a dragged slider's value changes.
using nc_action_proc = void (*)(nc_control_ref control, int16_t part);

struct nc_control_type {
    int16_t window = -1; // platform window slot
    int16_t definition = 0;
    gm_2d_rect_type rect{};
    std::string title;
    int16_t value = 0, minimum = 0, maximum = 0;
    void* reference = nullptr;
    bool visible = true;
    bool active = true;
    int16_t hilite = NC_PART_NONE; // the part drawn pressed, NC_HILITE_INACTIVE dimmed
    bool default_button = false;
    int16_t ticks = 0;      // a slider's tick marks
    int16_t bevel_icon = 0; // a bevel button's icon id
    bool bevel_toggles = false;
    int16_t popup_menu = 0; // a pop-up button's menu id
    int16_t popup_title_width = 0;
    te_text_edit_hndl edit{};                        // an edit text's editing record
    bool focused = false;                            // an edit text holding the window's keyboard focus
    int16_t font = 0, size = 0, style = 0, just = 0; // text controls: the font style set
    bool font_style_set = false;
};

// A control in the window of platform slot `window` (null when the slot holds no window or
// out of memory; nothing is reported). Slider definitions take the tick-mark count from the
// value; bevel buttons their content from the minimum and their icon from the maximum (then
// range 0..1); pop-up buttons their menu from the minimum and the title's width from the
// maximum (then range 0..0). The value is kept within the range.
nc_control_ref nc_control_create_f(int16_t window, const gm_2d_rect_type* rect, const char* title, bool visible,
                                   int16_t value, int16_t minimum, int16_t maximum, int16_t definition,
                                   void* reference);
void nc_control_dispose(nc_control_ref control);
int32_t nc_control_kind_get_f(nc_control_ref control);
// Draws the control into the current port when it is visible.
void nc_control_draw(nc_control_ref control);

void nc_control_reference_set(nc_control_ref control, void* reference);
void* nc_control_reference_get_f(nc_control_ref control);
void nc_control_visibility_set(nc_control_ref control, bool visible);
bool nc_control_visible_f(nc_control_ref control);
void nc_control_activate(nc_control_ref control);
void nc_control_deactivate(nc_control_ref control);
// Active and not highlighted inactive.
bool nc_control_active_f(nc_control_ref control);
// 0 normal, a part drawn pressed, 255 dimmed.
void nc_control_hilite(nc_control_ref control, int16_t hilite);
int16_t nc_control_hilite_get_f(nc_control_ref control);

// The value is kept within minimum .. maximum; a new range moves it inside.
void nc_control_value_set(nc_control_ref control, int16_t value);
int16_t nc_control_value_get_f(nc_control_ref control);
void nc_control_minimum_set(nc_control_ref control, int16_t minimum);
int16_t nc_control_minimum_get_f(nc_control_ref control);
void nc_control_maximum_set(nc_control_ref control, int16_t maximum);
int16_t nc_control_maximum_get_f(nc_control_ref control);
// The title, at most NC_TITLE_MAX bytes; the getter fills a 256-byte buffer.
void nc_control_title_set(nc_control_ref control, const char* title);
void nc_control_title_get(nc_control_ref control, char* buffer);
void nc_control_move(nc_control_ref control, int16_t h, int16_t v);
void nc_control_size(nc_control_ref control, int16_t width, int16_t height);
void nc_control_rect_get(nc_control_ref control, gm_2d_rect_type* rect);
// A push button drawn as the default one (with the ring).
void nc_push_button_default_set(nc_control_ref control, bool is_default);
// Font, size, style and justification of a text control's text.
void nc_control_font_style_set(nc_control_ref control, int16_t font, int16_t size, int16_t style, int16_t just);

// The part of the control under the point: NC_PART_NONE outside, or for a hidden, inactive or
// passive control (separators, group boxes, static texts and progress bars have no parts).
int16_t nc_control_part_at_f(nc_control_ref control, gm_2d_point_type point);
// The visible control of a window under the point, the last made first (null when none);
// part gets its part there (0 when inactive) unless null.
nc_control_ref nc_control_find_f(int16_t window, gm_2d_point_type point, int16_t* part);
// Tracks a click that went down at the point until the button is released and answers the
// part it ended in (NC_PART_NONE when released outside or nothing was chosen): buttons are
// drawn pressed while the mouse is inside them (a toggling bevel button flips its value),
// arrows call the action at once and every NC_REPEAT_TICKS while held in an arrow, a slider's
// thumb follows the mouse (the action hears every change), a pop-up button pops its menu up
// (its value becomes the chosen item), an edit text places its caret or selection.
int16_t nc_control_handle_click_f(nc_control_ref control, gm_2d_point_type point, int32_t modifiers,
                                  nc_action_proc action);
// The same when the button is still down; once it is up, the part at the point at once.
int16_t nc_control_track_f(nc_control_ref control, gm_2d_point_type point, nc_action_proc action);

// Follows the mouse from a local point of the current port until the button is released:
// follow(point, timed, data) on every move and, with repeat, every NC_REPEAT_TICKS while it is
// held still. Answers the last local point (at once the start when the button is up).
gm_2d_point_type nc_mouse_track_f(gm_2d_point_type start, bool repeat,
                                  void (*follow)(gm_2d_point_type at, bool timed, void* data), void* data);

// ---- edit texts ----
// The text (at most TE_MAX_LENGTH bytes); the getter copies at most size - 1 bytes and ends them.
void nc_edit_text_set(nc_control_ref control, const char* text);
void nc_edit_text_get(nc_control_ref control, char* buffer, int32_t size);
void nc_edit_text_selection_set(nc_control_ref control, int32_t start, int32_t end);
// The editing record (null for other kinds).
te_text_edit_hndl nc_edit_text_record_get_f(nc_control_ref control);
// Gives the edit text the window's keyboard focus (caret shown) or takes it away.
void nc_control_keyboard_focus_set(nc_control_ref control, bool focused);
// A key for the focused edit text (typing, deleting, arrows; with Ctrl only Ctrl+A, which selects
// it all); the part (0 when not taken).
int16_t nc_control_key_f(nc_control_ref control, int16_t key_code, uint8_t character, int32_t modifiers);
// Blinks the caret of the window's focused edit text.
void nc_window_controls_idle(int16_t window);
