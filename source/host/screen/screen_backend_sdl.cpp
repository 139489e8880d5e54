// The SDL2 backend: the composed screen is shown in one resizable SDL window through its
// window surface (no GL needed, so the offscreen driver works without X), input is SDL's
// event queue and ticks come from SDL's millisecond clock. The window is fitted to the
// desktop's usable area; the cursor is one of SDL's system cursors or a colour cursor.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "host/screen/screen_internal.h"

namespace {

// Whether a desktop can be reached at all: a video driver asked for by name, or an X or
// Wayland display. Without one SDL falls back on drivers that show nothing.
bool display_present() {
    for (const char* variable : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return true;
    }
    return false;
}

// The displays the environment names, for a user told that none could be reached.
std::string displays_named() {
    std::string named;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        named += named.empty() ? "" : " or ";
        named += std::string(variable) + "=" + value;
    }
    return named;
}

// SDL's video start, with the hints the screen needs; false with *error set. Unless a driver is
// asked for by name, only one that shows windows on a desktop will do: where the display named
// cannot be reached SDL would fall back on one that shows nothing to anybody.
bool video_start(std::string* error) {
    // SIGTERM is the event layer's to report as a quit request.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The screen is composed in memory: the driver's own framebuffer shows it, with no
    // OpenGL renderer loaded behind the window for the copy.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        *error = SDL_GetError();
        return false;
    }
    const char* named = std::getenv("SDL_VIDEODRIVER");
    const char* driver = SDL_GetCurrentVideoDriver();
    if ((named && *named) || (driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0)))
        return true;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    *error = "no display answers at " + displays_named();
    return false;
}

SDL_SystemCursor system_cursor(hs_cursor_kind kind) {
    switch (kind) {
    case HS_CURSOR_IBEAM: return SDL_SYSTEM_CURSOR_IBEAM;
    case HS_CURSOR_CROSS: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case HS_CURSOR_WATCH: return SDL_SYSTEM_CURSOR_WAIT;
    case HS_CURSOR_HAND: return SDL_SYSTEM_CURSOR_HAND;
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

class sdl_backend final : public hs_backend {
public:
    ~sdl_backend() override { surface_warmed(); }

    bool open(int32_t* width, int32_t* height, const hs_rect* place, const char* title, std::string* error) override {
        if (!display_present()) {
            *error = "no X or Wayland display is set";
            return false;
        }
        // A video start made ahead (hs_screen_display_prepare) is this backend's to close.
        if (!std::exchange(hs_state().video_started, false) && !video_start(error)) return false;
        window_ = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, *width,
                                   *height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
        if (!window_) {
            *error = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return false;
        }
        fit(width, height, place);
        SDL_ShowWindow(window_);
        // Most desktops tell the frame only once the window is shown: fitted again with it.
        fit(width, height, place);
        SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
        SDL_EventState(SDL_DROPBEGIN, SDL_ENABLE);
        SDL_EventState(SDL_DROPCOMPLETE, SDL_ENABLE);
        presented_ = false;
        surface_warm();
        return true;
    }

    bool next_event(SDL_Event* out, uint32_t timeout_ticks) override {
        if (timeout_ticks == 0) return SDL_PollEvent(out) == 1;
        uint64_t ms = static_cast<uint64_t>(timeout_ticks) * 1000 / 60;
        return SDL_WaitEventTimeout(out, static_cast<int>(ms > 0x7fffffff ? 0x7fffffff : ms)) == 1;
    }

    void present(const hs_surface& screen, bool whole, int32_t changed_top, int32_t changed_bottom) override {
        surface_warmed();
        // The rows changed since the last present that reached the display.
        if (changed_top < changed_bottom) {
            const bool none = pending_top_ == pending_bottom_;
            pending_top_ = none ? changed_top : std::min(pending_top_, changed_top);
            pending_bottom_ = none ? changed_bottom : std::max(pending_bottom_, changed_bottom);
        }
        SDL_Surface* target = SDL_GetWindowSurface(window_);
        if (!target) return;
        int width = screen.width < target->w ? screen.width : target->w;
        int height = screen.height < target->h ? screen.height : target->h;
        if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
        // Where the window's surface keeps 32-bit pixels in the screen's order (its alpha byte
        // unused or opaque), rows are copied as they are and only the band of rows that changed
        // since it was last shown is sent; other formats are converted whole.
        int top = 0, bottom = height;
        const uint32_t format = target->format->format;
        const bool same_order = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
        auto source_row = [&](int y) { return screen.pixels + static_cast<size_t>(y) * screen.stride; };
        auto target_row = [&](int y) {
            return static_cast<uint8_t*>(target->pixels) + static_cast<size_t>(y) * target->pitch;
        };
        const size_t row_bytes = static_cast<size_t>(width) * 4;
        if (!whole && presented_ && same_order) {
            top = std::max(top, pending_top_);
            bottom = std::max(top, std::min(bottom, pending_bottom_));
            auto row_same = [&](int y) { return std::memcmp(source_row(y), target_row(y), row_bytes) == 0; };
            while (top < bottom && row_same(top)) ++top;
            while (bottom > top && row_same(bottom - 1)) --bottom;
        }
        int failed = 0;
        if (same_order)
            for (int y = top; y < bottom; ++y) std::memcpy(target_row(y), source_row(y), row_bytes);
        else
            failed = SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, screen.pixels, screen.stride, format,
                                       target->pixels, target->pitch);
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
        if (failed != 0) return;
        const SDL_Rect band{0, top, width, bottom - top};
        if (top == bottom || SDL_UpdateWindowSurfaceRects(window_, &band, 1) == 0) {
            presented_ = true;
            pending_top_ = pending_bottom_ = 0;
        }
    }

    bool read_back(uint8_t* pixels, int32_t stride, int32_t width, int32_t height) override {
        surface_warmed();
        SDL_Surface* shown = presented_ ? SDL_GetWindowSurface(window_) : nullptr;
        if (!shown || shown->w < width || shown->h < height) return false;
        if (SDL_MUSTLOCK(shown) && SDL_LockSurface(shown) != 0) return false;
        int failed = SDL_ConvertPixels(width, height, shown->format->format, shown->pixels, shown->pitch,
                                       SDL_PIXELFORMAT_ARGB8888, pixels, stride);
        if (SDL_MUSTLOCK(shown)) SDL_UnlockSurface(shown);
        return failed == 0;
    }

    uint32_t ticks() override { return static_cast<uint32_t>(SDL_GetTicks64() * 60 / 1000); }

    void close() override {
        surface_warmed();
        hs_busy_x11_close(busy_);
        busy_ = nullptr;
        busy_tried_ = false;
        cursor_release();
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
        // Only video: audio may be running on its own.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void cursor_set(hs_cursor_kind kind, const hs_surface* image, hs_point hot) override {
        SDL_Cursor* made = nullptr;
        if (kind == HS_CURSOR_IMAGE && image) {
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(image->pixels, image->width, image->height, 32,
                                                                      image->stride, SDL_PIXELFORMAT_ARGB8888);
            if (surface) {
                made = SDL_CreateColorCursor(surface, hot.h, hot.v);
                SDL_FreeSurface(surface);
            }
        } else {
            made = SDL_CreateSystemCursor(system_cursor(kind));
        }
        if (!made) return; // the desktop keeps the cursor it shows
        SDL_SetCursor(made);
        cursor_release();
        cursor_ = made;
    }

    void busy_watch(bool armed, uint32_t at_tick) override {
        if (!armed) {
            // The watch goes: the cursor the program set comes back.
            if (hs_busy_x11_disarm_f(busy_)) SDL_SetCursor(cursor_);
            return;
        }
        if (!busy_tried_) {
            busy_tried_ = true;
            busy_ = hs_busy_x11_open_f(window_);
        }
        const int32_t wait = std::max<int32_t>(static_cast<int32_t>(at_tick - ticks()), 0);
        hs_busy_x11_arm(busy_, std::chrono::steady_clock::now() + std::chrono::milliseconds(int64_t(wait) * 1000 / 60));
    }

    bool busy_shown() override { return hs_busy_x11_shown_f(busy_); }

    bool full_screen_set(bool full_screen) override {
        surface_warmed();
        return SDL_SetWindowFullscreen(window_, full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
    }

    void minimum_size_set(int32_t width, int32_t height) override {
        surface_warmed();
        SDL_SetWindowMinimumSize(window_, width, height);
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        if (w < width || h < height) SDL_SetWindowSize(window_, std::max(w, width), std::max(h, height));
    }

    bool placement_get(hs_rect* out) override {
        int x = 0, y = 0, w = 0, h = 0;
        SDL_GetWindowPosition(window_, &x, &y);
        SDL_GetWindowSize(window_, &w, &h);
        *out = {static_cast<int16_t>(y), static_cast<int16_t>(x), static_cast<int16_t>(y + h),
                static_cast<int16_t>(x + w)};
        return true;
    }

private:
    // Sizes and places the window inside the usable area of the display it is on, less the
    // frame the desktop draws around it (when it tells it).
    void fit(int32_t* width, int32_t* height, const hs_rect* place) {
        const int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(display, &usable) != 0 && SDL_GetDisplayBounds(display, &usable) != 0) return;
        int top = 0, left = 0, bottom = 0, right = 0;
        if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
        const hs_rect area{static_cast<int16_t>(usable.y), static_cast<int16_t>(usable.x),
                           static_cast<int16_t>(usable.y + usable.h), static_cast<int16_t>(usable.x + usable.w)};
        const hs_rect frame{static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(bottom),
                            static_cast<int16_t>(right)};
        const hs_rect wanted =
            place ? *place : hs_rect{0, 0, static_cast<int16_t>(*height), static_cast<int16_t>(*width)};
        const hs_rect got = hs_screen_window_fit_f(area, frame, wanted, place != nullptr);
        *width = got.right - got.left;
        *height = got.bottom - got.top;
        SDL_SetWindowSize(window_, *width, *height);
        SDL_SetWindowPosition(window_, got.left, got.top);
    }

    // The window's surface is made now and its pages written once on a thread of their own:
    // the first present then copies into pages already met while the start goes on, where it
    // would otherwise meet each one fresh (a fault each, in a virtual machine a costly one).
    // Nothing shows until that present, which sends the whole screen.
    void surface_warm() {
        SDL_Surface* target = SDL_GetWindowSurface(window_);
        if (!target || !target->pixels || SDL_MUSTLOCK(target)) return;
        uint8_t* pixels = static_cast<uint8_t*>(target->pixels);
        const size_t bytes = static_cast<size_t>(target->h) * static_cast<size_t>(target->pitch);
        try {
            warming_ = std::thread([pixels, bytes] { std::memset(pixels, 0, bytes); });
        } catch (const std::system_error&) {
            // No thread: the first present meets the pages itself.
        }
    }

    // Waits for the warming before anything may use, remake or free the surface.
    void surface_warmed() {
        if (warming_.joinable()) warming_.join();
    }

    void cursor_release() {
        if (cursor_) SDL_FreeCursor(cursor_);
        cursor_ = nullptr;
    }

    SDL_Window* window_ = nullptr;
    SDL_Cursor* cursor_ = nullptr;
    bool presented_ = false;
    int pending_top_ = 0, pending_bottom_ = 0;
    hs_busy_x11* busy_ = nullptr; // null until first wanted, and where there is no X display
    bool busy_tried_ = false;
    std::thread warming_; // writing the new surface's pages, until joined
};

} // namespace

std::unique_ptr<hs_backend> hs_sdl_backend_make() { return std::make_unique<sdl_backend>(); }

void hs_screen_display_prepare() {
    hs_screen_state& s = hs_state();
    std::string error; // left for the open to report
    if (!s.open && !s.video_started && display_present()) s.video_started = video_start(&error);
}
