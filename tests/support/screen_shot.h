// Reading the screen back in screenshot tests: the update events drawn first, the pixels
// saved as a PNG in the build's screenshots folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/events/events.h"
#include "host/gfx2d/gfx2d.h"
#include "host/screen/screen.h"
#include "platform/event_loop.h"
#include "support/screenshot_path.h"

// Draws what is invalid through the event loop's update events, at most `turns` of them.
inline void zv_updates_run(int turns = 40) {
    EventRecord event{};
    for (int i = 0; i < turns && he_event_next_wait_f(HE_UPDATE_MASK, &event, 1, nullptr); ++i)
        ev_event_dispatch_f(&event, 0);
}

// The screen's pixels (0xAARRGGBB, `width` a row) after presenting it (or as last presented);
// saved as the PNG `name` when a name is given. A screen that cannot be read back fails the
// test and answers black.
inline std::vector<uint32_t> zv_screen_shot(int32_t width, int32_t height, const char* name = nullptr,
                                            bool present = true) {
    if (present) hs_screen_present();
    std::vector<uint32_t> shot(size_t(width) * size_t(height), 0);
    if (hs_screen_read_back_e(reinterpret_cast<uint8_t*>(shot.data()), width * 4)) {
        ADD_FAILURE() << "no screen to read back";
        return shot;
    }
    if (name) {
        const std::string path = zv_screenshot_path(name);
        hg_surface surface{width, height, width * 4, reinterpret_cast<uint8_t*>(shot.data())};
        EXPECT_TRUE(hg_png_write(path.c_str(), &surface)) << path;
    }
    return shot;
}

// For tests that draw straight into a window: an SDL2 screen (offscreen driver) `width` x
// `height` below the menu bar, one visible borderless window filling it, and a port drawing
// into the window's content, made current. Null when there is no SDL video (the reason in
// hs_error_text_f: skip) or, failing the test, when the window or port cannot be made.
inline hg_port* zv_window_port_open(int width, int height, const char* title) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (hs_screen_open_e(HS_BACKEND_SDL, width, height + HS_MENU_BAR_HEIGHT, title)) return nullptr;
    const int32_t window =
        hs_window_create_f(hs_rect{HS_MENU_BAR_HEIGHT, 0, int16_t(HS_MENU_BAR_HEIGHT + height), int16_t(width)},
                           HS_FRAME_NONE, 0, HS_WINDOW_VISIBLE);
    const hs_surface* content = window ? hs_window_content_surface_get_f(window) : nullptr;
    const hg_surface surface =
        content ? hg_surface{content->width, content->height, content->stride, content->pixels} : hg_surface{};
    hg_port* port = hg_port_create(&surface, 0, 0);
    if (!port) {
        ADD_FAILURE() << "no window to draw into";
        hs_screen_close();
        return nullptr;
    }
    hg_current_port_set(port);
    return port;
}
