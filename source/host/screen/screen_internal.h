// The screen's state shared by its source files, and the thin backend interface.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/screen/screen.h"

// A display backend: everything else (windows, compositing, regions) is shared above it.
class hs_backend {
public:
    virtual ~hs_backend() = default;
    // Starts the backend with a screen of *width x *height at `place` on the desktop (null:
    // centred), fitted to the desktop; the size it got goes back into *width and *height.
    // False with *error set on failure.
    virtual bool open(int32_t* width, int32_t* height, const hs_rect* place, const char* title, std::string* error) = 0;
    // The next input event, waiting up to timeout_ticks; false when none came.
    virtual bool next_event(SDL_Event* out, uint32_t timeout_ticks) = 0;
    // Shows the composed screen: whole when `whole` (the display lost what it showed: a new
    // size, an uncovering), else it may send only what differs from what it showed last, which
    // lies in the rows from changed_top to changed_bottom (those composed since).
    virtual void present(const hs_surface& screen, bool whole, int32_t changed_top, int32_t changed_bottom) = 0;
    // Copies what was last shown (width x height, BGRA) into pixels; false when nothing was shown.
    virtual bool read_back(uint8_t* pixels, int32_t stride, int32_t width, int32_t height) = 0;
    virtual uint32_t ticks() = 0;
    virtual void close() = 0;
    // Shows a desktop cursor, or the image with its hot spot for HS_CURSOR_IMAGE.
    virtual void cursor_set(hs_cursor_kind kind, const hs_surface* image, hs_point hot) = 0;
    // Full screen on or off; false when refused. The new size arrives as a resize.
    virtual bool full_screen_set(bool full_screen) = 0;
    // The window's content on the desktop; false when there is none.
    virtual bool placement_get(hs_rect* out) = 0;
    // The smallest size the desktop may give the window (a smaller window grows to it).
    virtual void minimum_size_set(int32_t width, int32_t height) = 0;
    // The busy watch: armed to show the watch when its clock reaches `at_tick` (armed again:
    // a later moment), or disarmed, which takes a shown watch away again.
    virtual void busy_watch(bool armed, uint32_t at_tick) = 0;
    // Whether the watch shows.
    virtual bool busy_shown() = 0;
};

// The watch shown over the screen's X window by a thread of its own, through a display
// connection of its own: while the program's one thread is busy it cannot, and SDL's calls
// belong to that thread. Open answers null when the window is not on an X display; the
// connection is made when the watch first shows.
struct SDL_Window;
struct hs_busy_x11;
hs_busy_x11* hs_busy_x11_open_f(SDL_Window* window);
void hs_busy_x11_close(hs_busy_x11* watch); // null is ignored
// Shows the watch at that moment, unless armed again (a later moment) or disarmed before.
void hs_busy_x11_arm(hs_busy_x11* watch, std::chrono::steady_clock::time_point at);
// No watch any more; whether it had shown (the caller then puts its own cursor back).
bool hs_busy_x11_disarm_f(hs_busy_x11* watch);
bool hs_busy_x11_shown_f(const hs_busy_x11* watch);

std::unique_ptr<hs_backend> hs_headless_backend_make();
std::unique_ptr<hs_backend> hs_sdl_backend_make();
// The headless backend's script and clock (the backend must be the headless one).
void hs_headless_backend_push(hs_backend* backend, const SDL_Event& event, uint32_t at_tick);
void hs_headless_backend_advance(hs_backend* backend, uint32_t ticks);
void hs_headless_backend_real_time_set(hs_backend* backend, bool real_time);
bool hs_headless_backend_real_time_get_f(hs_backend* backend);

// A pixel buffer with its surface description.
struct hs_pixels {
    std::unique_ptr<uint32_t[]> words;
    hs_surface surface;
    size_t count() const { return static_cast<size_t>(surface.width) * static_cast<size_t>(surface.height); }
    // False when out of memory. The pixels are left for the caller to write, every one of them.
    bool allocate(int32_t width, int32_t height);
    bool allocate_filled(int32_t width, int32_t height, uint32_t fill);
};

struct hs_window_record {
    hs_window_record();
    ~hs_window_record();
    hs_window_record(const hs_window_record&) = delete;
    hs_window_record& operator=(const hs_window_record&) = delete;

    int32_t id = 0;
    int32_t left = 0, top = 0, width = 0, height = 0; // content, global
    hs_rect insets;
    hs_frame_kind frame = HS_FRAME_NONE;
    uint16_t boxes = 0;
    bool visible = false;
    bool overlay = false;
    bool hilited = false;
    bool frame_invalid = true;
    int32_t refcon = 0;
    std::string title;
    hs_pixels pixels;                // the whole window, frame included
    hs_surface content;              // view of the content inside `pixels`
    pixman_image_t* image = nullptr; // over `pixels`, for compositing
    pixman_region32_t invalid;       // content-local
    // Whether the content was all opaque when last looked at; `unchecked` is what was written
    // in it since (content-local), looked at again at the next compose.
    bool opaque = false;
    pixman_region32_t unchecked;
};

struct hs_screen_state {
    hs_screen_state();
    ~hs_screen_state();
    hs_screen_state(const hs_screen_state&) = delete;
    hs_screen_state& operator=(const hs_screen_state&) = delete;

    bool open = false;
    hs_backend_kind kind = HS_BACKEND_HEADLESS;
    std::unique_ptr<hs_backend> backend;
    hs_pixels screen;
    pixman_image_t* screen_image = nullptr;
    hs_pixels bar;
    pixman_image_t* bar_image = nullptr;
    bool bar_opaque = false;   // the strip was all opaque when last looked at
    bool bar_unchecked = true; // and was written since
    // What changed on the screen since the last compose, which composes only that: pixels
    // written in windows and the bar, and where windows came, went, moved or changed order.
    pixman_region32_t damage;
    // Front to back: the overlays first, then the plain windows.
    std::vector<std::unique_ptr<hs_window_record>> order;
    int32_t next_id = 1;
    hs_frame_painter painter = nullptr;
    hs_menu_bar_painter bar_painter = nullptr;
    bool bar_unpainted = false; // the strip was remade at another size, or invalidated, and not painted since
    bool stale = false;         // resized or uncovered since the last present
    bool presented = false;     // presented at least once since open
    int32_t composed_top = 0, composed_bottom = 0; // the rows composed since the last present
    uint32_t presented_at = 0;                     // ticks of the last present
    bool full_screen = false;
    bool placement_requested = false;
    hs_rect placement; // asked for the next open
    hs_cursor_kind cursor = HS_CURSOR_ARROW;
    std::vector<uint32_t> cursor_pixels;
    int32_t cursor_width = 0, cursor_height = 0;
    hs_point cursor_hot;
    int16_t error = HS_NO_ERR;
    std::string error_text;
    bool busy = false;          // between hs_busy_begin and hs_busy_end
    bool video_started = false; // SDL's video started ahead by hs_screen_display_prepare, not yet opened
};

hs_screen_state& hs_state();
void hs_error_set(int16_t error, const char* text = "");
// The window with that id, or null.
hs_window_record* hs_window_find_record(int32_t window);
// A pixman image over a surface's pixels (null when out of memory).
pixman_image_t* hs_image_make(const hs_surface& surface);
// Adds a screen rectangle (cut to the screen) to what the next compose composes.
void hs_damage_add(int32_t left, int32_t top, int32_t right, int32_t bottom);
// The whole window, when it shows.
void hs_window_damage(const hs_window_record& record);
// Paints a frame that the installed painter (or the default one) has not painted yet.
void hs_window_frame_paint(hs_window_record& record);
// Drops every window (closing the screen).
void hs_windows_dispose_all();
