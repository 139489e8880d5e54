// The screen: its backend, its surface, the menu-bar strip and the compositor.
#include "host/screen/screen.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "host/screen/screen_internal.h"

namespace {

constexpr int32_t SCREEN_SIZE_MIN = 64;
constexpr uint32_t WHITE = 0xffffffff;

bool screen_size_valid(int32_t width, int32_t height) {
    return width >= SCREEN_SIZE_MIN && height >= SCREEN_SIZE_MIN && width <= HS_SIZE_MAX && height <= HS_SIZE_MAX;
}

void image_release(pixman_image_t*& image) {
    if (image) pixman_image_unref(image);
    image = nullptr;
}

// Makes the screen and menu-bar buffers for a size; the bar keeps what it held where it fits.
bool screen_buffers_make(hs_screen_state& s, int32_t width, int32_t height) {
    hs_pixels screen;
    hs_pixels bar;
    if (!screen.allocate(width, height, HS_DESKTOP_COLOR) || !bar.allocate(width, HS_MENU_BAR_HEIGHT, WHITE)) return false;
    pixman_image_t* screen_image = hs_image_make(screen.surface);
    pixman_image_t* bar_image = hs_image_make(bar.surface);
    if (!screen_image || !bar_image) {
        if (screen_image) pixman_image_unref(screen_image);
        if (bar_image) pixman_image_unref(bar_image);
        return false;
    }
    if (!s.bar.words.empty()) {
        int32_t keep = std::min(width, s.bar.surface.width);
        for (int32_t y = 0; y < HS_MENU_BAR_HEIGHT; ++y)
            std::memcpy(bar.surface.pixels + static_cast<size_t>(y) * bar.surface.stride,
                        s.bar.surface.pixels + static_cast<size_t>(y) * s.bar.surface.stride, static_cast<size_t>(keep) * 4);
    }
    image_release(s.screen_image);
    image_release(s.bar_image);
    s.screen = std::move(screen);
    s.bar = std::move(bar);
    s.screen_image = screen_image;
    s.bar_image = bar_image;
    return true;
}

void composite(hs_screen_state& s, pixman_image_t* source, int32_t left, int32_t top, int32_t width, int32_t height) {
    pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, s.screen_image, 0, 0, 0, 0, left, top, width, height);
}

// Paints the frames of visible windows that need it. The painter is outside code: when it
// changed the window list, the walk starts again (painted frames are marked done first).
void frames_paint(hs_screen_state& s) {
    for (size_t i = 0; i < s.order.size(); ++i) {
        hs_window_record& w = *s.order[i];
        if (!w.visible || !w.frame_invalid) continue;
        size_t count = s.order.size();
        int32_t id = w.id;
        hs_window_frame_paint(w);
        if (s.order.size() != count || s.order[i]->id != id) i = static_cast<size_t>(-1);
    }
}

void windows_composite(hs_screen_state& s, bool overlays) {
    for (auto it = s.order.rbegin(); it != s.order.rend(); ++it) {
        const hs_window_record& w = **it;
        if (!w.visible || w.overlay != overlays) continue;
        composite(s, w.image, w.left - w.insets.left, w.top - w.insets.top, w.pixels.surface.width, w.pixels.surface.height);
    }
}

} // namespace

bool hs_pixels::allocate(int32_t width, int32_t height, uint32_t fill) {
    try {
        words.assign(static_cast<size_t>(width) * height, fill);
    } catch (const std::bad_alloc&) {
        return false;
    }
    surface = {width, height, width * 4, reinterpret_cast<uint8_t*>(words.data())};
    return true;
}

pixman_image_t* hs_image_make(const hs_surface& surface) {
    return pixman_image_create_bits(PIXMAN_a8r8g8b8, surface.width, surface.height,
                                    reinterpret_cast<uint32_t*>(surface.pixels), surface.stride);
}

hs_screen_state& hs_state() {
    static hs_screen_state state;
    return state;
}

void hs_error_set(int16_t error, const char* text) {
    hs_state().error = error;
    hs_state().error_text = text;
}

int16_t hs_error_get_f() { return hs_state().error; }

const char* hs_error_text_f() { return hs_state().error_text.c_str(); }

bool hs_screen_open_e(hs_backend_kind backend, int32_t width, int32_t height, const char* title) {
    hs_screen_state& s = hs_state();
    if (s.open || !screen_size_valid(width, height) || (backend != HS_BACKEND_HEADLESS && backend != HS_BACKEND_SDL)) {
        hs_error_set(HS_PARAM_ERR);
        return true;
    }
    if (!screen_buffers_make(s, width, height)) {
        hs_error_set(HS_MEM_FULL_ERR);
        return true;
    }
    s.backend = backend == HS_BACKEND_SDL ? hs_sdl_backend_make() : hs_headless_backend_make();
    std::string error;
    if (!s.backend->open(width, height, title, &error)) {
        s.backend.reset();
        image_release(s.screen_image);
        image_release(s.bar_image);
        s.screen = {};
        s.bar = {};
        hs_error_set(HS_BACKEND_ERR, error.c_str());
        return true;
    }
    s.kind = backend;
    s.open = true;
    s.next_id = 1;
    hs_error_set(HS_NO_ERR);
    return false;
}

void hs_screen_close() {
    hs_screen_state& s = hs_state();
    if (!s.open) return;
    hs_windows_dispose_all();
    s.backend->close();
    s.backend.reset();
    image_release(s.screen_image);
    image_release(s.bar_image);
    s.screen = {};
    s.bar = {};
    s.kind = HS_BACKEND_HEADLESS;
    s.open = false;
}

bool hs_screen_is_open_f() { return hs_state().open; }

hs_backend_kind hs_screen_backend_get_f() { return hs_state().kind; }

void hs_screen_rect_get(hs_rect* out) {
    const hs_screen_state& s = hs_state();
    *out = {};
    if (!s.open) return;
    out->bottom = static_cast<int16_t>(std::min<int32_t>(s.screen.surface.height, INT16_MAX));
    out->right = static_cast<int16_t>(std::min<int32_t>(s.screen.surface.width, INT16_MAX));
}

void hs_screen_available_rect_get(hs_rect* out) {
    hs_screen_rect_get(out);
    if (hs_state().open) out->top = HS_MENU_BAR_HEIGHT;
}

bool hs_screen_resize_e(int32_t width, int32_t height) {
    hs_screen_state& s = hs_state();
    if (!s.open || !screen_size_valid(width, height)) {
        hs_error_set(HS_PARAM_ERR);
        return true;
    }
    if (width == s.screen.surface.width && height == s.screen.surface.height) return false;
    if (!screen_buffers_make(s, width, height)) {
        hs_error_set(HS_MEM_FULL_ERR);
        return true;
    }
    hs_error_set(HS_NO_ERR);
    return false;
}

const hs_surface* hs_screen_compose_f() {
    hs_screen_state& s = hs_state();
    if (!s.open) return nullptr;
    frames_paint(s);
    if (!s.open) return nullptr; // the painter closed the screen
    std::fill(s.screen.words.begin(), s.screen.words.end(), HS_DESKTOP_COLOR);
    windows_composite(s, false);
    composite(s, s.bar_image, 0, 0, s.bar.surface.width, s.bar.surface.height);
    windows_composite(s, true);
    return &s.screen.surface;
}

void hs_screen_present() {
    const hs_surface* screen = hs_screen_compose_f();
    if (screen) hs_state().backend->present(*screen);
}

bool hs_screen_read_back_e(uint8_t* pixels, int32_t stride) {
    hs_screen_state& s = hs_state();
    if (!s.open || !pixels || stride < s.screen.surface.width * 4 ||
        !s.backend->read_back(pixels, stride, s.screen.surface.width, s.screen.surface.height)) {
        hs_error_set(HS_PARAM_ERR);
        return true;
    }
    hs_error_set(HS_NO_ERR);
    return false;
}

bool hs_backend_event_next_f(SDL_Event* out, uint32_t timeout_ticks) {
    hs_screen_state& s = hs_state();
    return s.open && out && s.backend->next_event(out, timeout_ticks);
}

uint32_t hs_ticks_f() {
    hs_screen_state& s = hs_state();
    return s.open ? s.backend->ticks() : 0;
}

void hs_headless_event_push(const SDL_Event& event, uint32_t at_tick) {
    hs_screen_state& s = hs_state();
    if (s.open && s.kind == HS_BACKEND_HEADLESS) hs_headless_backend_push(s.backend.get(), event, at_tick);
}

void hs_headless_ticks_advance(uint32_t ticks) {
    hs_screen_state& s = hs_state();
    if (s.open && s.kind == HS_BACKEND_HEADLESS) hs_headless_backend_advance(s.backend.get(), ticks);
}

const hs_surface* hs_menu_bar_surface_get_f() {
    hs_screen_state& s = hs_state();
    return s.open ? &s.bar.surface : nullptr;
}
