// The started program's menu bar with its File menu pulled down on the SDL2 backend (offscreen
// driver), saved as a PNG in the build folder for inspection.
#include "support/screenshot_path.h"
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <vector>

#include "app/platform_start.h"
#include "view_framework/view_framework_reset.h"
#include "core/command_manager.h"
#include "core/error_manager.h"
#include "documents/document.h"
#include "host/events/events.h"
#include "host/gfx2d/gfx2d.h"
#include "host/screen/screen.h"
#include "platform/apple_events.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/menu_internal.h"
#include "platform/window.h"
#include "support/sdl_mouse_event.h"
#include "program_teardown.h"

namespace {

constexpr int16_t kFileMenu = 2;

std::vector<uint32_t>& shot() {
    static std::vector<uint32_t> pixels;
    return pixels;
}
hs_rect& screen() {
    static hs_rect rect{};
    return rect;
}
// A point inside the open menu, below its title.
gm_2d_point_type& probe() {
    static gm_2d_point_type point{};
    return point;
}

// Keeps the first screen that shows the menu pulled down (the probe point off the desktop).
void capture() {
    const int width = screen().right - screen().left, height = screen().bottom - screen().top;
    auto desktop_at_probe = [&] {
        return (shot()[size_t(probe().v) * size_t(width) + size_t(probe().h)] & 0x00FFFFFFu) ==
               (HS_DESKTOP_COLOR & 0x00FFFFFFu);
    };
    if (!shot().empty() && !desktop_at_probe()) return;
    shot().assign(size_t(width) * size_t(height), 0);
    if (hs_screen_read_back_e(reinterpret_cast<uint8_t*>(shot().data()), width * 4)) shot().clear();
}

void sdl_mouse(uint32_t type, int h, int v) {
    SDL_Event e = sdl_mouse_event(type, h, v);
    SDL_PushEvent(&e);
}

// Starts the program's platform on the SDL backend, pulls the File menu down and checks and
// saves what the screen showed.
void screenshot_take() {
    em_error_reset();
    unsetenv("ZV_HEADLESS");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    aps_platform_start({});
    if (hs_screen_backend_get_f() != HS_BACKEND_SDL) {
        he_events_close();
        hs_screen_close();
        std::fprintf(stderr, "no SDL video: no screenshot\n");
        return;
    }
    mni_menus_initialize(); // the installed start-up service that builds the bar
    hs_screen_rect_get(&screen());
    mn_menu_track_observer_set(capture);

    gm_2d_rect_type title{};
    ASSERT_TRUE(mn_menu_title_rect_get_f(kFileMenu, &title));
    gm_2d_rect_type first{};
    mn_item_rect_get(kFileMenu, 1, &first);
    const int h = (title.left + title.right) / 2;
    const int item_v = HS_MENU_BAR_HEIGHT + (first.top + first.bottom) / 2;
    probe() = gm_2d_point_type{int16_t(item_v), int16_t(title.left + 4)};
    // A click on the title opens the menu; a click far from it closes it without running a command.
    sdl_mouse(SDL_MOUSEBUTTONDOWN, h, 10);
    sdl_mouse(SDL_MOUSEBUTTONUP, h, 10);
    sdl_mouse(SDL_MOUSEBUTTONDOWN, screen().right - 20, screen().bottom / 2);
    sdl_mouse(SDL_MOUSEBUTTONUP, screen().right - 20, screen().bottom / 2);
    EventRecord down{};
    bool found = false;
    for (int i = 0; i < 100 && !found; ++i) found = he_event_next_wait_f(HE_M_DOWN_MASK, &down, 1, nullptr);
    ASSERT_TRUE(found);
    mn_menu_select_mouse(gm_2d_point_type{down.where.v, down.where.h});
    mn_menu_track_observer_set(nullptr);

    documents_dispose_all();
    program_teardown();
    unsetenv("SDL_VIDEODRIVER");

    const int width = screen().right - screen().left, height = screen().bottom - screen().top;
    ASSERT_EQ(shot().size(), size_t(width) * size_t(height));
    const std::string path = zv_screenshot_path("app_menu_bar_file_menu_open.png");
    hg_surface surface{width, height, width * 4, reinterpret_cast<uint8_t*>(shot().data())};
    EXPECT_TRUE(hg_png_write(path.c_str(), &surface)) << path;
    auto at = [&](int x, int y) { return shot()[size_t(y) * size_t(width) + size_t(x)] & 0x00FFFFFFu; };
    // The File title is inverted while the menu is open, the bar's right end is not; the menu
    // covers the desktop below its title, and the desktop shows far from it.
    EXPECT_EQ(at(title.left + 2, 3), 0x000000u);
    EXPECT_EQ(at(width - 4, 3), 0xFFFFFFu);
    EXPECT_NE(at(title.left + 4, item_v), HS_DESKTOP_COLOR & 0x00FFFFFFu);
    EXPECT_EQ(at(width - 20, height / 2), HS_DESKTOP_COLOR & 0x00FFFFFFu);
}

// In a child process: the SDL video driver keeps memory to the end of the process, which
// would count as leaks in the later tests' children.
TEST(ProgramScreenshot, TheMenuBarWithTheFileMenuOpen) {
    EXPECT_EXIT(
        {
            screenshot_take();
            std::fflush(nullptr);
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
