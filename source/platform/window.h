// The program's platform windows: 70 slots, each holding one host-screen window made from a
// content rectangle, a title and a style number, with a drawing port over its content. Every
// operation addresses a window by its slot; a slot outside 0..69 or an empty slot is ignored
// (answering null, 0 or -1). Also the stack of current drawing ports, and the mouse tracking
// of the title bar, grow box, close and zoom boxes that the event loop runs on a click.
// Rectangles are (top, left, bottom, right), global unless a call says local.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/screen/screen.h"
#include "platform/graphics_manager.h"

constexpr int16_t WM_WINDOW_COUNT = 70;
constexpr int16_t WM_WINDOW_STACK_SIZE = 40;
constexpr int16_t WM_TITLE_BAR_HEIGHT = 20; // the strip that must stay on a screen

// Error codes of the window manager (manager 10).
enum : int32_t {
    WM_ERROR_NO_MEMORY = 1,
    WM_ERROR_NO_SLOT = 2,
    WM_ERROR_CREATE = 3,
    WM_ERROR_PALETTE = 4,
};

// Window styles (see wm_window_definition_get_f for the rest).
enum : int16_t {
    WM_STYLE_DOCUMENT_GROW = 0,
    WM_STYLE_MODAL = 1,
    WM_STYLE_PLAIN = 2,
    WM_STYLE_SHADOWED = 3,
    WM_STYLE_DOCUMENT = 4,
    WM_STYLE_MOVABLE_MODAL = 5,
    WM_STYLE_DOCUMENT_ZOOM_GROW = 8,
    WM_STYLE_FLOATING_GROW = 49,
    WM_STYLE_FLOATING = 52,
    WM_STYLE_FLOATING_ZOOM = 56,
};

// A platform window: the host window, the port its content is drawn through, and the zoom
// states. Owned by its slot from creation to disposal.
struct WM_WINDOW_TYPE {
    int32_t host_window; // 0 while the slot is empty
    hg_port* port;       // local (0, 0) is the content's top left
    int16_t style;
    int16_t definition;        // the window definition id the style stands for
    gm_2d_rect_type user_rect; // zoom user state: content, global
    bool zoomed;               // at the standard state
    // Content, global: where the window stood before a smaller screen moved or shrank it, and
    // where that left it; both empty while the screen has not (wa_windows_fit_to_screen).
    gm_2d_rect_type unfitted_rect;
    gm_2d_rect_type fitted_rect;
};
using wm_window_ptr = WM_WINDOW_TYPE*;

// A port-stack entry: a saved port, or a window (slot >= 0) whose current port it stands for.
struct WM_WINDOW_STACK_ENTRY {
    hg_port* port;
    int16_t slot;
};

extern WM_WINDOW_TYPE* wm_window_storage_array; // WM_WINDOW_COUNT entries; null before start
extern WM_WINDOW_STACK_ENTRY wm_window_stack[WM_WINDOW_STACK_SIZE];
extern int16_t wm_window_stack_top; // top level of the port stack, -1 when empty

// Start-up: allocates the 70 slots (error 1 of manager 10 when it cannot) and has the look
// painter draw every window frame. Returns whether an error occurred.
bool wm_initialize();
// Disposes every window and the slot table (end of the program, tests).
void wm_cleanup();

// The window definition id of a style (the table of styles; any other style is its own id).
int16_t wm_window_definition_get_f(int16_t style);
// Makes a window in the first empty slot with that content rectangle (placed so its title
// bar is on screen and it fits the screen), title (Mac Roman, may be null), visibility and
// style, behind all other windows, storing view_window_id with it. Returns the slot, or -1
// with error 2 (no empty slot) or 3 (the host failed) of manager 10. Colours are not used.
int16_t wm_window_create_f(const gm_2d_rect_type* content, const char* title, uint8_t visible, int16_t style,
                           int32_t view_window_id, int16_t palette_colours);
// Disposes the window and empties the slot.
void wm_window_dispose(int16_t slot);
// The platform window of a slot, null when empty.
wm_window_ptr wm_window_ptr_get_f(int16_t slot);
// The view-window id stored with the window; -1 for an empty slot.
int32_t wm_view_window_id_get_f(int16_t slot);
// The slot holding a host window; -1 when none does.
int16_t wm_window_slot_of_host_f(int32_t host_window);
// The next slot window in front-to-back order after `slot` (-1: from the front), hidden ones
// included; -1 at the end or for an empty slot.
int16_t wm_window_next_get_f(int16_t slot);

// Show (only a hidden window), hide, and set the title when it differs (byte-exact); each
// then rebuilds the window menu, also for an empty slot.
void wm_window_show(int16_t slot);
void wm_window_hide(int16_t slot);
void wm_window_title_set(int16_t slot, const char* title);
bool wm_window_visible_f(int16_t slot);

// Places the window directly in front of window `in_front_of` (selecting it when that is the
// front window); -1 sends it behind every window and highlights it. Rebuilds the window menu.
void wm_window_select(int16_t slot, int16_t in_front_of);
// Moves system windows standing in front of the window behind it; the host has none.
void wm_window_das_behind_move(int16_t slot);
// Moves the content's top left to (left, top), not bringing it forward; zoom states kept.
void wm_window_move(int16_t slot, int16_t left, int16_t top);
// Resizes the content (each side at least 1) with the new part to be updated; zoom states kept.
void wm_window_size_set(int16_t slot, int16_t width, int16_t height);
void wm_window_user_rect_set(int16_t slot, const gm_2d_rect_type* rect);
void wm_window_user_rect_get(int16_t slot, gm_2d_rect_type* rect); // untouched for an empty slot
// The port bounds (local: 0, 0, height, width) and the same converted to global.
void wm_window_bounds_rect_get(int16_t slot, gm_2d_rect_type* rect);
void wm_window_screen_rect_get(int16_t slot, gm_2d_rect_type* rect);
// Adds a local rectangle to the update region; removes one (null: the whole port) from it.
void wm_window_touch(int16_t slot, const gm_2d_rect_type* rect);
void wm_window_untouch(int16_t slot, const gm_2d_rect_type* rect);
// Scrolls: moves the window's pixels inside the local rect by (dh, dv), takes the part of the
// update region inside the rect along, and adds the part of the rect the move uncovers to it.
void wm_window_scroll_rect(int16_t slot, const gm_2d_rect_type* rect, int16_t dh, int16_t dv);
// The update region inside the local rect `within`, as rectangles in bands from the top.
std::vector<gm_2d_rect_type> wm_window_update_rects_get_f(int16_t slot, const gm_2d_rect_type* within);
// Runs `draw` as the update of the local rect would: the window's port current and showing
// only that rect (of what it showed) meanwhile.
void wm_window_update_draw(int16_t slot, const gm_2d_rect_type* rect, const std::function<void()>& draw);
// Frame thickness around the content as (top, left, bottom, right); fixed values 22, 6, 7, 7
// when the window has no title bar. Zeroes for an empty slot.
void wm_window_border_thickness_get(int16_t slot, gm_2d_rect_type* rect);
// Highlights or unhighlights the window (layering upkeep); a window that is not floating keeps its
// state while the front window that is not floating is highlighted; always unhighlighted while a
// window outside the slots (a dialog) is in front.
void wm_window_active_set(int16_t slot, bool active);
bool wm_window_active_get_f(int16_t slot);
// Draws the size box into the content's bottom right corner.
void wm_grow_box_draw(int16_t slot);
// Colours of windows are the look painter's: these change nothing.
void wm_window_color_set(int16_t slot, const gm_color_type* colour);
void wm_window_color_title_bar_set(int16_t slot, const gm_color_type* colour);
void wm_window_color_background_set(int16_t slot, const gm_color_type* colour);

// Port stack: push saves the current port and makes the window's port (its off-screen port
// while drawn off screen) current; levels past 40 are counted but change nothing. Pop
// restores; set makes the window current and replaces the top entry. Empty slots: nothing.
void wm_current_window_push_set(int16_t slot);
void wm_current_window_pop();
void wm_current_window_set(int16_t slot);

// ---- mouse in the window frame (the event loop's click handling) ----

// Which slot window and part lie under a global point; *slot is -1 for the desk, the menu
// bar and windows outside the slots.
hs_part wm_window_find_f(hs_point where, int16_t* slot);
// Follows the mouse until release, moving the window with it inside the screen; the user
// state follows. Nothing when the button is already up.
void wm_window_drag(int16_t slot, hs_point start);
// Follows the mouse on the grow box; answers the new size (height << 16 | width), 0 when it
// did not change. Sizes stay inside limits (left min width, top min height, right max width,
// bottom max height).
int32_t wm_window_grow_f(int16_t slot, hs_point start, const gm_2d_rect_type* limits);
// Tracks a click in the close or zoom box: true when released inside it.
bool wm_window_track_box_f(int16_t slot, hs_point start, hs_part part);
// The zoom part a click in the zoom box means: HS_IN_ZOOM_IN when at the standard state.
hs_part wm_window_zoom_part_f(int16_t slot);
// Zooms to the standard state (the screen less the frame) for HS_IN_ZOOM_OUT, back to the
// user state for HS_IN_ZOOM_IN.
void wm_window_zoom(int16_t slot, hs_part part);
