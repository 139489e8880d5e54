/*
 * Checks how a screen is chosen for a window, which sizes the host screen reports, and how icons
 * are loaded and drawn. The choice is tested on a made-up pair of screens, so it needs no open
 * screen, while the size test opens a headless one and closes it again. Icon drawing goes through
 * the fixture's canvas and the globally loaded resources, so the drawing test switches the
 * resource folder and puts the earlier one back at the end.
 */
#include "platform/graphics_manager.h"

#include "host/resources/resources.h"
#include "host/screen/screen.h"
#include "platform/graphics_fixture.h"
#include "platform/graphics_manager_internal.h"

namespace {

using GraphicsScreens = GraphicsTest;

TEST_F(GraphicsScreens, ScreenChoiceForAWindow) {
    // Each entry holds the full bounds and then the window bounds; on the main screen the latter
    // start 20 lower.
    const gm_screen_description two[] = {
        {{0, 0, 600, 800}, {20, 0, 600, 800}},
        {{0, 800, 600, 1600}, {0, 800, 600, 1600}},
    };
    gm_2d_rect_type out{};
    // Two thirds on the main screen, one third on the second: spanning gives the union.
    const gm_2d_rect_type shared{100, 600, 400, 900};
    // The window covers h 600 to 900, 200 columns on the main screen and 100 on the second. The
    // union is built from the full bounds, so its top is 0, not 20.
    EXPECT_TRUE(gm_screen_rect_largest_among_f(two, 2, &out, &shared, true));
    EXPECT_TRUE((out.left == 0 && out.right == 1600 && out.top == 0));
    // Without spanning: the main screen's window bounds.
    EXPECT_TRUE(gm_screen_rect_largest_among_f(two, 2, &out, &shared, false));
    EXPECT_TRUE((out.top == 20 && out.right == 800));
    // Mostly on the second screen: that one, and false.
    const gm_2d_rect_type right{100, 790, 400, 1200};
    // Only 10 of the window's 410 columns are on the main screen. The return value tells whether
    // the main screen was chosen.
    EXPECT_FALSE(gm_screen_rect_largest_among_f(two, 2, &out, &right, false));
    EXPECT_EQ(out.left, 800);
    // On no screen: the main screen's bounds and true.
    const gm_2d_rect_type away{700, 2000, 800, 2100};
    EXPECT_TRUE(gm_screen_rect_largest_among_f(two, 2, &out, &away, true));
    EXPECT_TRUE((out.top == 0 && out.right == 800));
}

TEST_F(GraphicsScreens, SizesComeFromTheHostScreen) {
    ASSERT_FALSE(hs_screen_open_e(HS_BACKEND_HEADLESS, 640, 480, "screens"));
    int16_t w = 0, h = 0;
    gm_screen_size_whole_get(&w, &h);
    EXPECT_TRUE((w == 640 && h == 480));
    gm_screen_size_get(&w, &h);
    // The usable height leaves out the menu bar, and the screen rectangle starts below it.
    EXPECT_EQ(h, 480 - HS_MENU_BAR_HEIGHT);
    gm_2d_rect_type r{};
    gm_screen_rect_get(&r);
    EXPECT_TRUE((r.top == HS_MENU_BAR_HEIGHT && r.bottom == 480 && r.right == 640));
    const gm_2d_rect_type window{100, 100, 200, 200};
    EXPECT_TRUE(gm_screen_rect_largest_get_f(&r, &window, true));
    EXPECT_EQ(r.top, HS_MENU_BAR_HEIGHT);
    EXPECT_EQ(gm_screen_depth_get_f(), 32);
    EXPECT_TRUE(cv->port() != nullptr);
    hs_screen_close();
    // With no screen open the depth falls back to 1.
    EXPECT_EQ(gm_screen_depth_get_f(), 1);
}

TEST_F(GraphicsScreens, IconsFromResourcesAndMissingOnes) {
    const gm_2d_rect_type r{0, 0, 16, 16};
    gm_small_icon_plot(30000, &r);
    EXPECT_TRUE(em_error_occurred_f()); // no such icon
    int32_t code = 0;
    int16_t manager = -1, level = 0;
    em_error_first_get(&code, &manager, &level);
    EXPECT_EQ(code, -192);
    // A missing icon gives a null handle, and the id lookup and the dispose call both have to
    // accept one.
    EXPECT_EQ(gm_icon_get_f(30000), gm_icon_hndl());
    EXPECT_EQ(gm_icon_id_get_f(gm_icon_hndl()), 0);
    gm_icon_dispose(gm_icon_hndl());
}

// Colour icons are PNG files, small icons 16 rows of 16 bits; both are drawn scaled.
TEST_F(GraphicsScreens, IconsDrawScaled) {
    const std::string saved = hr_resources_folder();
    ASSERT_TRUE(hr_resources_load(std::string(ZV_TEST_DATA_DIR) + "/gfx2d/resources"));
    // Accepts an opaque pixel with no green or blue and red above 0xF0, so the red need not be
    // exact.
    auto red = [](uint32_t p) { return (p & 0xFF00FFFFu) == 0xFF000000u && ((p >> 16) & 0xFF) > 0xF0; };
    const gm_2d_rect_type big{0, 0, 8, 8};
    gm_small_icon_plot(128, &big);
    EXPECT_TRUE(red(cv->at(7, 7)));
    // The right and bottom sides are exclusive: an 8 by 8 rectangle ends at pixel 7.
    EXPECT_EQ(cv->at(8, 8), WHITE_PIXEL);
    const gm_2d_rect_type outline{10, 10, 42, 42}; // the small icon doubled: a 2-pixel box outline
    const gm_color_type pink{65535, 40000, 40000, 0};
    gm_color_rgb_background_set(&pink);
    const gm_2d_rect_type black_square{10, 10, 42, 42};
    // The area is filled with black first, so a back colour found inside the box proves that 0
    // bits are painted and not skipped.
    gm_2d_rect_fill(&black_square);
    gm_small_icon_plot(129, &outline);
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_EQ(cv->at(10, 10), BLACK_PIXEL);
    EXPECT_EQ(cv->at(11, 30), BLACK_PIXEL);
    // Column 12 is the first inside the doubled outline. The top byte of 40000 is 0x9C, which
    // gives the green and blue here.
    EXPECT_EQ(cv->at(12, 30), 0xFFFF9C9Cu); // 0 bits: the back colour
    EXPECT_EQ(cv->at(41, 41), BLACK_PIXEL);

    gm_icon_hndl icon = gm_icon_get_f(128);
    ASSERT_TRUE(icon);
    EXPECT_EQ(gm_icon_id_get_f(icon), 128);
    EXPECT_EQ((*icon)->icon_type, fourcc("TEMP") + 128);
    EXPECT_TRUE(gm_icon_data_hndle_get_f(icon));
    const gm_2d_rect_type elsewhere{0, 50, 2, 52};
    gm_icon_draw(icon, &elsewhere);
    EXPECT_TRUE(red(cv->at(51, 1)));
    gm_icon_dispose(icon);
    hr_resources_load(saved);
}

} // namespace
