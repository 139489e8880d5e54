// The menu bar with a pulled-down menu over a dialog on the SDL2 backend (offscreen driver), saved as a PNG
// in the build folder for inspection.
#include "support/screenshot_path.h"
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/command_manager.h"
#include "core/error_manager.h"
#include "host/events/events.h"
#include "host/gfx2d/gfx2d.h"
#include "host/screen/screen.h"
#include "platform/dialog.h"
#include "platform/menu.h"
#include "platform/menu_internal.h"
#include "support/sdl_mouse_event.h"

namespace {

constexpr int kWidth = 640, kHeight = 540;

std::vector<uint32_t>& shot() {
    static std::vector<uint32_t> pixels;
    return pixels;
}

// Keeps what the screen showed while at least `least` windows were up.
template <int least>
void capture() {
    int windows = 0;
    for (int32_t w = hs_window_next_f(0); w != 0; w = hs_window_next_f(w)) ++windows;
    if (windows < least) return;
    shot().assign(size_t(kWidth) * kHeight, 0xdededede);
    if (hs_screen_read_back_e(reinterpret_cast<uint8_t*>(shot().data()), kWidth * 4)) shot().clear();
}

void sdl_mouse(uint32_t type, int h, int v) {
    SDL_Event e = sdl_mouse_event(type, h, v);
    SDL_PushEvent(&e);
}

// The press queued first, as the event loop takes it.
gm_2d_point_type press_taken() {
    EventRecord down{};
    bool found = false;
    for (int i = 0; i < 100 && !found; ++i) found = he_event_next_wait_f(HE_M_DOWN_MASK, &down, 1, nullptr);
    EXPECT_TRUE(found);
    return {down.where.v, down.where.h};
}

// The SDL screen (offscreen driver) with the events and the menus up; false without SDL video.
bool screen_open() {
    em_error_reset();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (hs_screen_open_e(HS_BACKEND_SDL, kWidth, kHeight, "menus")) return false;
    he_events_initialize();
    mni_menus_initialize();
    return true;
}

void screen_close() {
    mn_menu_track_observer_set(nullptr);
    mni_menus_dispose_all();
    he_events_close();
    hs_screen_close();
}

// Saves what was captured as the named PNG; false when nothing was.
bool shot_saved(const char* name) {
    if (shot().size() != size_t(kWidth) * kHeight) return false;
    const std::string path = zv_screenshot_path(name);
    hg_surface surface{kWidth, kHeight, kWidth * 4, reinterpret_cast<uint8_t*>(shot().data())};
    EXPECT_TRUE(hg_png_write(path.c_str(), &surface)) << path;
    return true;
}

TEST(MenuScreenshot, TheBarWithAnOpenMenuAndADialogOnTheSdlBackend) {
    if (!screen_open()) GTEST_SKIP() << "no SDL video: " << hs_error_text_f();
    mn_menu_track_observer_set(capture<2>);               // the menu over the dialog
    dm_dialog_ptr dialog = dm_centered_dialog_get_f(601); // a dialog behind the open menu
    ASSERT_TRUE(dialog);
    dm_dialog_show(dialog);
    dm_dialog_draw(dialog);

    gm_2d_rect_type title{};
    ASSERT_TRUE(mn_menu_title_rect_get_f(3, &title));
    int16_t edit = 0, copy_item = 0;
    ASSERT_TRUE(cm_command_menu_find_f(14, &edit, &copy_item)); // Copy
    gm_2d_rect_type copy{};
    mn_item_rect_get(edit, copy_item, &copy);
    const int h = (title.left + title.right) / 2;
    sdl_mouse(SDL_MOUSEBUTTONDOWN, h, 10);
    sdl_mouse(SDL_MOUSEMOTION, title.left + 30, HS_MENU_BAR_HEIGHT + (copy.top + copy.bottom) / 2);
    sdl_mouse(SDL_MOUSEBUTTONUP, title.left + 30, HS_MENU_BAR_HEIGHT + (copy.top + copy.bottom) / 2);
    mn_menu_select_mouse(press_taken());
    dm_dialog_dispose(dialog);
    screen_close();

    ASSERT_TRUE(shot_saved("platform_menu_bar_open_menu.png"));
    auto at = [](int x, int y) { return shot()[size_t(y) * kWidth + size_t(x)] & 0x00FFFFFFu; };
    // The Edit title is inverted, a title beside it is not; the menu covers the desktop below
    // the title and its Copy item is highlighted in a dark colour.
    EXPECT_EQ(at(title.left + 2, 3), 0x000000u);
    EXPECT_EQ(at(2, 3), 0xFFFFFFu);
    EXPECT_NE(at(title.left + 4, HS_MENU_BAR_HEIGHT + copy.top - 10), HS_DESKTOP_COLOR & 0x00FFFFFFu);
    const uint32_t highlighted = at(title.left + 4, HS_MENU_BAR_HEIGHT + copy.top + 2);
    EXPECT_LT((highlighted & 0xFF) + ((highlighted >> 8) & 0xFF) + ((highlighted >> 16) & 0xFF), 3u * 0xC0);
    EXPECT_EQ(at(kWidth - 20, kHeight / 2), HS_DESKTOP_COLOR & 0x00FFFFFFu);
}

// A pop-up of 60 items, taller than the screen, scrolled by the wheel: both arrow strips show
// black (it can go either way) around the items it has reached.
TEST(MenuScreenshot, ALongMenuScrolledBetweenItsArrows) {
    if (!screen_open()) GTEST_SKIP() << "no SDL video: " << hs_error_text_f();
    const int16_t menu = mn_menu_create("Joints");
    for (int i = 1; i <= 60; ++i) mn_item_append(menu, ("Joint " + std::to_string(i)).c_str());
    shot().clear();
    mn_menu_track_observer_set(capture<1>);
    sdl_mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -12;
    wheel.wheel.mouseX = 100;
    wheel.wheel.mouseY = 100;
    SDL_PushEvent(&wheel);
    sdl_mouse(SDL_MOUSEBUTTONUP, 500, 100); // outside the menu: nothing chosen
    press_taken();
    hg_port* saved = hg_current_port_get();
    hg_current_port_set(nullptr);
    EXPECT_EQ(mn_pop_up_menu_select(menu, 100, 100, 1), 0);
    hg_current_port_set(saved);
    int16_t width = 0, height = 0;
    mn_menu_dimensions_get(menu, &width, &height);
    screen_close();

    ASSERT_TRUE(shot_saved("platform_menu_scrolled_long_menu.png"));
    auto at = [](int x, int y) { return shot()[size_t(y) * kWidth + size_t(x)] & 0x00FFFFFFu; };
    // The menu reaches from 16 pixels above the mouse to 4 above the screen's bottom; its
    // arrows are black in the middle of each strip; an item's white shows between them.
    const int middle = 100 + width / 2;
    EXPECT_EQ(at(middle, 100 - 16 + 8), 0x000000u);
    EXPECT_EQ(at(middle, kHeight - 4 - 8), 0x000000u);
    EXPECT_EQ(at(middle + 20, 200), 0xFFFFFFu);
    EXPECT_EQ(at(middle, 40), HS_DESKTOP_COLOR & 0x00FFFFFFu);
}

} // namespace
