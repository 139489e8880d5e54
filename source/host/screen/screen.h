// The host screen: one surface holding the menu bar and every window, composited back to
// front from per-window BGRA surfaces, shown by a backend (an SDL2 window, or none at all
// for tests). Windows keep their own pixels, so moving or covering a window never loses
// what was drawn in it; only invalidation asks for a redraw. Coordinates are global screen
// pixels (origin at the top left of the menu bar) unless a call says content-local.
#pragma once

#include <cstdint>

#include <pixman.h>

union SDL_Event;

// Error numbers hs_error_get_f() answers with.
constexpr int16_t HS_NO_ERR = 0;
constexpr int16_t HS_PARAM_ERR = -50;     // a bad size, rectangle, window or state
constexpr int16_t HS_MEM_FULL_ERR = -108; // a surface could not be allocated
constexpr int16_t HS_BACKEND_ERR = -1;    // the display backend failed (see hs_error_text_f)

constexpr int16_t HS_MENU_BAR_HEIGHT = 20;        // the menu-bar strip at the top of the screen
constexpr int32_t HS_SIZE_MAX = 16384;            // largest screen or window side in pixels
constexpr uint32_t HS_DESKTOP_COLOR = 0xff5a6e82; // the desktop behind all windows, as a pixel

// 32-bit premultiplied pixels, bytes B, G, R, A in memory (a little-endian 0xAARRGGBB word).
// `stride` is the distance between rows in bytes; a window's content surface is a view into
// its whole surface and shares its pixels and stride.
struct hs_surface {
    int32_t width = 0;
    int32_t height = 0;
    int32_t stride = 0;
    uint8_t* pixels = nullptr;
};

// Rectangles have exclusive bottom and right edges; points are (v, h).
struct hs_rect {
    int16_t top = 0;
    int16_t left = 0;
    int16_t bottom = 0;
    int16_t right = 0;
};
struct hs_point {
    int16_t v = 0;
    int16_t h = 0;
};

enum hs_backend_kind : int16_t {
    HS_BACKEND_HEADLESS = 0, // no display; scripted input and a virtual tick clock
    HS_BACKEND_SDL = 1,      // one resizable SDL2 window; real input and clock
};

// Window frames: the border and title bar drawn around a window's content.
enum hs_frame_kind : int16_t {
    HS_FRAME_NONE = 0,          // content only (pop-up menus, drag feedback)
    HS_FRAME_DOCUMENT = 1,      // title bar and a thin border
    HS_FRAME_MODAL = 2,         // a thick border, no title bar
    HS_FRAME_PLAIN = 3,         // a one-pixel border
    HS_FRAME_SHADOWED = 4,      // a one-pixel border with a shadow right and below
    HS_FRAME_MOVABLE_MODAL = 5, // title bar and a thin border, as a dialog
    HS_FRAME_FLOATING = 6,      // a narrow title bar and a thin border
    HS_FRAME_KIND_COUNT = 7,
};
// Boxes a framed window may carry (the frame must have a title bar for close and zoom).
constexpr uint16_t HS_BOX_CLOSE = 0x0001;
constexpr uint16_t HS_BOX_ZOOM = 0x0002;
constexpr uint16_t HS_BOX_GROW = 0x0004; // 15 x 15 at the bottom right of the content
constexpr int16_t HS_GROW_BOX_SIZE = 15;

// Window creation flags.
constexpr uint16_t HS_WINDOW_VISIBLE = 0x0001;
constexpr uint16_t HS_WINDOW_OVERLAY = 0x0002; // above the menu bar and all plain windows; never active

// Where a point falls (the classic part codes).
enum hs_part : int16_t {
    HS_IN_DESK = 0,
    HS_IN_MENU_BAR = 1,
    HS_IN_SYS_WINDOW = 2,
    HS_IN_CONTENT = 3,
    HS_IN_DRAG = 4,
    HS_IN_GROW = 5,
    HS_IN_GO_AWAY = 6,
    HS_IN_ZOOM_IN = 7,
    HS_IN_ZOOM_OUT = 8,
};

// Draws a window's frame (title bar, border, boxes) into its whole surface; the content
// area of that surface must be left alone. Installed by the 2D layer's painter.
using hs_frame_painter = void (*)(int32_t window, const hs_surface* whole);

// ---- screen and backend ----

// Opens the screen at width x height (each 64..HS_SIZE_MAX) on a backend; true on error
// (HS_PARAM_ERR when a screen is open or the size is out of range, HS_BACKEND_ERR).
bool hs_screen_open_e(hs_backend_kind backend, int32_t width, int32_t height, const char* title);
// Reaches the desktop ahead of hs_screen_open_e(HS_BACKEND_SDL, ...): SDL's video start, the
// longest part of opening, which that open then takes over, so the caller can have other work
// go on meanwhile. Nothing without a display or with a screen open; a failure is left for the
// open to report.
void hs_screen_display_prepare();
// Disposes every window and the menu bar and closes the backend; nothing when closed.
void hs_screen_close();
// Whether a screen is open.
bool hs_screen_is_open_f();
// The open screen's backend (HS_BACKEND_HEADLESS when closed).
hs_backend_kind hs_screen_backend_get_f();
// The whole screen (0, 0, height, width), menu bar included; empty when closed.
void hs_screen_rect_get(hs_rect* out);
// The screen below the menu bar, where windows are placed; empty when closed.
void hs_screen_available_rect_get(hs_rect* out);
// Gives the screen a new size (the backend window was resized); windows keep their places
// and pixels, the menu bar keeps its pixels and the new part of it is white. True on error.
bool hs_screen_resize_e(int32_t width, int32_t height);
// Paints invalid frames, then composites desktop, visible windows back to front, the menu
// bar and the visible overlays where anything changed since the last compose; returns the
// screen surface (null when closed).
const hs_surface* hs_screen_compose_f();
// Tells the compositor that pixels of a window's surface or of the menu-bar strip were written:
// width x height pixels from `first`, rows `stride` bytes apart (pixels of other memory are
// ignored). A compose composes only what changed since the last one, so code that writes those
// pixels other than through host/gfx2d (which tells it) must call this.
void hs_pixels_changed(const uint8_t* first, int32_t stride, int32_t width, int32_t height);
// Composes and hands the screen to the backend to show; nothing when closed.
void hs_screen_present();
// Copies what the backend last showed into `pixels` (height rows of `stride` bytes, BGRA);
// true on error (closed, stride below width x 4, nothing presented yet).
bool hs_screen_read_back_e(uint8_t* pixels, int32_t stride);

// Presents what was drawn when it may not have reached the display yet: always when `idle`
// (the caller is about to wait for the user), otherwise only when a tick has passed since the
// last present, so that a stream of events shows its drawing without composing for each one.
// Nothing when closed.
void hs_screen_refresh(bool idle);
// Whether the screen changed size or was uncovered since it was last presented.
bool hs_screen_stale_f();
// Marks the screen as needing a present (the backend's window was uncovered).
void hs_screen_stale_set();

// Where the screen window goes on the desktop: `wanted` (its content, desktop coordinates;
// centred in the usable area when `placed` is false) cut to the usable area (desktop panels
// excluded) less the frame the desktop draws around it (thicknesses top, left, bottom,
// right), then moved until it lies inside.
hs_rect hs_screen_window_fit_f(const hs_rect& usable, const hs_rect& frame, const hs_rect& wanted, bool placed);
// The place asked for the next hs_screen_open_e on a desktop (content rectangle, desktop
// coordinates; null: the size given to the open, centred). The backend fits it to the usable
// area, and the screen takes the size it got.
void hs_screen_placement_request(const hs_rect* place);
// The screen window's content rectangle on the desktop while windowed; false when closed,
// headless or full screen.
bool hs_screen_placement_get_f(hs_rect* out);
// The smallest size the desktop may give the screen window (each side clamped to
// 64..HS_SIZE_MAX); a smaller window grows to it. Nothing when closed or headless.
void hs_screen_minimum_size_set(int32_t width, int32_t height);
// Fills the whole display with the screen (true) or gives it its window back; the screen
// takes the new size. True on error (closed, or the backend refused).
bool hs_screen_full_screen_set_e(bool full_screen);
bool hs_screen_full_screen_f();

// ---- cursor ----

enum hs_cursor_kind : int16_t {
    HS_CURSOR_ARROW = 0,
    HS_CURSOR_IBEAM = 1,
    HS_CURSOR_CROSS = 2,
    HS_CURSOR_WATCH = 3,
    HS_CURSOR_HAND = 4,
    HS_CURSOR_IMAGE = 5, // an image with a hot spot (hs_cursor_image_set_e)
};
// Shows one of the desktop's own cursors (not HS_CURSOR_IMAGE); nothing when closed.
void hs_cursor_set(hs_cursor_kind kind);
// Shows a cursor image (premultiplied BGRA, 1..HS_CURSOR_SIZE_MAX each side) whose point `hot`
// (v, h from its top left, inside the image) is the mouse position. True on error.
constexpr int32_t HS_CURSOR_SIZE_MAX = 64;
bool hs_cursor_image_set_e(const hs_surface& image, hs_point hot);
// The cursor shown: its kind and, for an image, its size and hot spot (outputs may be null).
hs_cursor_kind hs_cursor_get_f(int32_t* width, int32_t* height, hs_point* hot);

// ---- busy cursor ----

// While the program works on what the user asked for without looking at the input, the desktop
// shows the watch once HS_BUSY_DELAY_TICKS have passed, and the cursor shown before comes back
// when the program next waits for input. The event layer marks the work: begin when it hands an
// event (or idle time) over, poke whenever the input is looked at meanwhile (the watch waits
// again), end when it waits for the user. Shown from a thread of the SDL backend's own, over an
// X display (elsewhere it is only counted); the headless backend's virtual clock decides there.
constexpr uint32_t HS_BUSY_DELAY_TICKS = 15; // a quarter of a second
void hs_busy_begin();
void hs_busy_poke();
void hs_busy_end();
// Whether the watch shows for the work going on.
bool hs_busy_shown_f();

// The next input event of the backend, waiting up to `timeout_ticks` (1/60 s); false when
// none came. The headless backend advances its virtual clock instead of waiting, unless it
// keeps real time.
bool hs_backend_event_next_f(SDL_Event* out, uint32_t timeout_ticks);
// Ticks (1/60 s): the virtual clock when headless, the real clock since start otherwise;
// 0 when closed.
uint32_t hs_ticks_f();
// Headless: queue a scripted input event that arrives when the virtual clock reaches
// `at_tick` (no earlier than the events queued before it). A drop event's file name is
// copied. Ignored for other backends or when closed.
void hs_headless_event_push(const SDL_Event& event, uint32_t at_tick);
// Headless: moves the virtual clock forward.
void hs_headless_ticks_advance(uint32_t ticks);
// Headless: the clock follows real time and a wait with no scripted event sleeps (a program
// running without a display); off, the virtual clock of the tests (the default at open).
void hs_headless_real_time_set(bool real_time);
// Headless and keeping real time: a program run without a display, whose questions nobody
// can answer.
bool hs_headless_unattended_f();

// The last error number of this layer (HS_NO_ERR after a success) and, for
// HS_BACKEND_ERR, the backend's own text ("" otherwise).
int16_t hs_error_get_f();
const char* hs_error_text_f();

// ---- menu bar ----

// Paints the menu-bar strip whole (its titles across the current width).
using hs_menu_bar_painter = void (*)();
// Installs the painter the compositor calls when the strip was remade at a new size or
// invalidated (null: none, the strip keeps what fitted and is white beyond).
void hs_menu_bar_painter_set(hs_menu_bar_painter painter);
// Has the painter paint the strip at the next compose: however often the bar changes in a
// turn, it is painted once. Nothing when closed.
void hs_menu_bar_invalidate();
// The menu-bar strip's surface (screen width x HS_MENU_BAR_HEIGHT), white when made; null
// when closed. The pointer stays valid until the screen is resized or closed.
const hs_surface* hs_menu_bar_surface_get_f();

// ---- windows ----

// Insets of a frame around the content: top is the title bar (0 when none).
void hs_frame_insets_get(hs_frame_kind frame, hs_rect* out);
// Installs the frame painter; null puts back the default (a plain dark border, grey title bar).
void hs_frame_painter_set(hs_frame_painter painter);

// Makes a window with the given content rectangle (global; each side 1..HS_SIZE_MAX),
// behind all other windows of its layer, its content white and wholly invalid. Returns its
// id (> 0, never reused while the screen is open), 0 on error (closed, bad size or kind).
int32_t hs_window_create_f(const hs_rect& content, hs_frame_kind frame, uint16_t boxes, uint16_t flags);
// Disposes the window and its surface; unknown ids are ignored.
void hs_window_dispose(int32_t window);
// Whether the id names a window of the open screen.
bool hs_window_exists_f(int32_t window);

// Moves the content's top left to (left, top) global; size, pixels and order kept.
void hs_window_move(int32_t window, int16_t left, int16_t top);
// Resizes the content (1..HS_SIZE_MAX each side) keeping the top left and the pixels that
// still fit; the newly uncovered content is white and invalid. True on error.
bool hs_window_size_set_e(int32_t window, int32_t width, int32_t height);
// Shows or hides the window (its order is kept).
void hs_window_show(int32_t window);
void hs_window_hide(int32_t window);
bool hs_window_visible_f(int32_t window);

// Brings the window to the front of its layer.
void hs_window_bring_to_front(int32_t window);
// Places the window directly behind `behind` (0: behind every window of its layer); a
// `behind` of the other layer or unknown is treated as 0.
void hs_window_send_behind(int32_t window, int32_t behind);
// The next window after `window` in front-to-back order, overlays first, hidden windows
// included (0 starts at the front); 0 at the end or for an unknown id.
int32_t hs_window_next_f(int32_t window);
// The frontmost visible plain (not overlay) window, 0 when none: the active one.
int32_t hs_window_front_f();
// Whether the window is an overlay.
bool hs_window_overlay_f(int32_t window);

// The content rectangle and the whole (frame included) rectangle, global; empty for an
// unknown window.
void hs_window_content_rect_get(int32_t window, hs_rect* out);
// The rectangle of the whole window (content and frame), global.
void hs_window_whole_rect_get(int32_t window, hs_rect* out);
// The window's whole surface and the view of it that is the content; null for an unknown
// window. Valid until the window is resized or disposed.
const hs_surface* hs_window_surface_get_f(int32_t window);
const hs_surface* hs_window_content_surface_get_f(int32_t window);

// The part of the content that shows on screen (not under windows in front, the menu bar
// or off screen) in content-local coordinates, into `out` (an initialised region, whose
// old contents are replaced); empty for a hidden or unknown window.
void hs_window_visible_region_get(int32_t window, pixman_region32_t* out);

// Adds a content-local rectangle (null: the whole content) to the window's invalid area,
// clipped to the content; unknown windows are ignored.
void hs_window_invalidate(int32_t window, const hs_rect* rect);
// Removes a content-local rectangle (null: everything) from the invalid area.
void hs_window_validate(int32_t window, const hs_rect* rect);
// The accumulated invalid area, content-local, into `out` (replaced); empty when unknown.
void hs_window_invalid_region_get(int32_t window, pixman_region32_t* out);
// Whether the window has an invalid area.
bool hs_window_invalid_f(int32_t window);

// Highlight (active look), title (bytes as given, up to 255) and the caller's reference
// value (0 at creation); changing highlight or title repaints the frame at the next compose.
void hs_window_hilite_set(int32_t window, bool hilited);
bool hs_window_hilited_f(int32_t window);
void hs_window_title_set(int32_t window, const char* title);
// The title; "" for an unknown window.
const char* hs_window_title_get_f(int32_t window);
void hs_window_refcon_set(int32_t window, int32_t refcon);
int32_t hs_window_refcon_get_f(int32_t window);
// The window's frame kind and boxes (HS_FRAME_NONE and 0 for an unknown window).
hs_frame_kind hs_window_frame_get_f(int32_t window);
uint16_t hs_window_boxes_get_f(int32_t window);
// Asks for the frame to be painted again at the next compose.
void hs_window_frame_invalidate(int32_t window);

// The global rectangle of a part of the window (HS_IN_CONTENT, HS_IN_DRAG: the title bar,
// HS_IN_GO_AWAY, HS_IN_ZOOM_OUT, HS_IN_GROW); false when the window has no such part.
bool hs_window_part_rect_get_f(int32_t window, hs_part part, hs_rect* out);
// Which window and part lie under a global point; *window is 0 for the desk and menu bar.
// Hidden windows are passed over; overlays answer HS_IN_CONTENT.
hs_part hs_window_find_f(hs_point where, int32_t* window);
