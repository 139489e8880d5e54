/*
 * Checks how a stage floor is drawn by reading pixels back and by testing the outline rectangle
 * worked out for it. The fixture opens a headless screen, makes a floor with a red stage colour
 * and puts the view origin at (100, 100), the middle of a 200 by 200 canvas. The drawing tests
 * then set scale, pattern or cell counts before they draw and sample. The last test trades the
 * headless screen for an SDL2 window and saves the three patterns as one picture.
 */
#include "support/screen_shot.h"
#include "figure_drawing/stage_floor_draw.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "figure_drawing_fixture.h"
#include "host/gfx2d/gfx2d.h"
#include "host/screen/screen.h"

namespace {

constexpr uint32_t RED_PIXEL = 0xFFFF0000u;
// The value 1.0 for the sines and cosines handed to the floor: the pair 0, ONE is a turn of 90
// degrees, ONE, 0 is none.
constexpr int16_t ONE = 16384;

std::array<int, 4> sides(const gm_2d_rect_type& r) { return {r.top, r.left, r.bottom, r.right}; }

// Drawn on a colour screen (a headless one), into the fixture's canvas.
class StageFloorDraw : public FigureDrawingTest {
protected:
    // hs_screen_open_e gives zero on success, so the flag is true only when there is a screen for
    // TearDown to close. The depth check stops the test early, as the pixel constants hold 32-bit
    // colours.
    void SetUp() override {
        colour_screen_ = !hs_screen_open_e(HS_BACKEND_HEADLESS, 320, 240, "stage floor");
        FigureDrawingTest::SetUp();
        ASSERT_EQ(gm_screen_depth_get_f(), 32);
        floor_ = sf_stage_floor_create_f();
        ASSERT_TRUE(floor_);
        f().stage_color = {65535, 0, 0, 0};
        f().background_color = {0, 0, 65535, 0};
        gm_3d_view_origin_set(100, 100, 16000);
    }
    void TearDown() override {
        dt_data_dispose(floor_);
        FigureDrawingTest::TearDown();
        if (colour_screen_) hs_screen_close();
    }
    bool colour_screen_ = false;
    SF_STAGE_FLOOR_TYPE_STRUCT& f() { return **floor_.as<SF_STAGE_FLOOR_TYPE_STRUCT>(); }
    SF_STAGE_FLOOR_HNDL floor_;
};

// Seen from straight above (x turned by 90 degrees), grid units land 1:1 on pixels.
TEST_F(StageFloorDraw, TheOutlineFromAboveSpansTheGrid) {
    gm_2d_rect_type r{};
    ASSERT_TRUE(sf_stage_floor_screen_rect_get_f(floor_, &r, 0, ONE, ONE, 0));
    // Eight cells of 132 by 102 units, four on each side of the origin: left 100 - 528 = -428,
    // right 628, top 100 - 408 = -308, bottom 508.
    EXPECT_EQ(sides(r), (std::array<int, 4>{100 - 4 * 102, 100 - 4 * 132, 100 + 4 * 102, 100 + 4 * 132}));
    int16_t width = -1, height = -1;
    sf_stage_floor_screen_dimensions_get(floor_, 0, ONE, ONE, 0, 0, &width, &height);
    EXPECT_EQ(width, 8 * 132);
    EXPECT_EQ(height, 8 * 102);

    // Turned a quarter about y, across becomes back.
    ASSERT_TRUE(sf_stage_floor_screen_rect_get_f(floor_, &r, 0, ONE, 0, ONE));
    EXPECT_EQ(r.right - r.left, 8 * 102);
    EXPECT_EQ(r.bottom - r.top, 8 * 132);

    gm_2d_rect_type untouched{1, 2, 3, 4};
    EXPECT_FALSE(sf_stage_floor_screen_rect_get_f(nullptr, &untouched, 0, ONE, ONE, 0));
    EXPECT_EQ(sides(untouched), (std::array<int, 4>{1, 2, 3, 4}));
}

TEST_F(StageFloorDraw, TheCheckerboardPaintsEveryOtherCellFromTheFirstCorner) {
    gm_3d_scale_x_y_set(8); // cells of 16 x 12 units, the floor from (36, 52) to (164, 148)
    sf_stage_floor_draw_2(floor_, 0, ONE, ONE, 0, 0, 0, 0);
    // The samples lie in the middle of their cells. The first cell spans 36 to 52 across and 52 to
    // 64 down, so its middle is (44, 58); the next is 16 further across or 12 further down.
    EXPECT_EQ(cv->at(44, 58), RED_PIXEL) << "cell (-4, -4)";
    EXPECT_EQ(cv->at(60, 58), WHITE_PIXEL) << "cell (-3, -4)";
    EXPECT_EQ(cv->at(60, 70), RED_PIXEL) << "cell (-3, -3)";
    EXPECT_EQ(cv->at(20, 20), WHITE_PIXEL) << "outside the floor";
    EXPECT_NE(cv->at(100, 100), WHITE_PIXEL) << "the centre mark";

    cv->pixels().assign(cv->pixels().size(), WHITE_PIXEL);
    f().pattern = SF_PATTERN_PLAIN;
    sf_stage_floor_draw_2(floor_, 0, ONE, ONE, 0, 0, 0, 0);
    EXPECT_EQ(cv->at(60, 58), RED_PIXEL) << "a plain floor is filled whole";

    cv->pixels().assign(cv->pixels().size(), WHITE_PIXEL);
    sf_stage_floor_visable_set(floor_, 0);
    sf_stage_floor_draw_2(floor_, 0, ONE, ONE, 0, 0, 0, 0);
    sf_stage_floor_draw(floor_, nullptr);
    EXPECT_EQ(cv->count(WHITE_PIXEL), 200 * 200) << "a hidden floor draws nothing";
}

TEST_F(StageFloorDraw, TheGridDrawsItsLinesAndLeavesTheCellsEmpty) {
    gm_3d_scale_x_y_set(8);
    f().pattern = SF_PATTERN_GRID;
    sf_stage_floor_draw_2(floor_, 0, ONE, ONE, 0, 0, 0, 0);
    EXPECT_EQ(cv->at(44, 58), WHITE_PIXEL) << "inside a cell";
    int lines = 0;
    // Counts the steps from white to another colour along v = 58, midway down the first row of
    // cells, so a line several pixels thick counts once. The scan begins and ends outside the
    // floor's 36 to 164.
    for (int h = 30; h < 170; ++h) lines += cv->at(h, 58) != WHITE_PIXEL && cv->at(h - 1, 58) == WHITE_PIXEL;
    EXPECT_EQ(lines, 8 + 1) << "n + 1 lines across";
}

TEST_F(StageFloorDraw, TheFlatFloorIsCentredInItsRectangle) {
    f().patterns_across = 2;
    f().patterns_back = 2;
    f().stage_width = 1;
    f().stage_depth = 1;
    const gm_2d_rect_type r{0, 0, 200, 200};
    sf_stage_floor_draw(floor_, &r); // cells of 2000 units about the centre
    // The four cells meet at (100, 100), so each sample sits in a quarter of its own. Red falls
    // where the two cell indices add up to an even number: -2 and 0, but not -1.
    EXPECT_EQ(cv->at(50, 50), RED_PIXEL) << "cell (-1, -1)";
    EXPECT_EQ(cv->at(150, 50), WHITE_PIXEL) << "cell (0, -1)";
    EXPECT_EQ(cv->at(150, 150), RED_PIXEL) << "cell (0, 0)";
}

// The floor in each pattern, from above and tilted, in a window of the SDL2 backend
// (offscreen driver), saved as a PNG in the build folder for inspection.
TEST_F(StageFloorDraw, ScreenshotOfEveryPattern) {
    constexpr int16_t PANEL = 240, WIDTH = 3 * PANEL, HEIGHT = 2 * PANEL;
    // The headless screen goes before the window is opened, and the cleared flag keeps TearDown
    // from closing a screen twice, also when the test is skipped.
    hs_screen_close();
    colour_screen_ = false;
    hg_port* port = zv_window_port_open(WIDTH, HEIGHT, "stage floor");
    if (!port) GTEST_SKIP() << "no SDL video: " << hs_error_text_f();
    const gm_2d_rect_type all{0, 0, HEIGHT, WIDTH};
    gm_color_foreground_set(0);
    gm_2d_rect_fill(&all);

    gm_3d_scale_x_y_set(6);
    const int16_t tilt_cos = 9459, tilt_sin = 13377; // 35 degrees about x
    const int16_t turn_cos = 15391, turn_sin = 5604; // 20 degrees about y
    for (int16_t pattern = 0; pattern < 3; ++pattern) {
        f().pattern = static_cast<char>(pattern);
        const int16_t left = static_cast<int16_t>(pattern * PANEL);
        gm_3d_view_origin_set(left + PANEL / 2, PANEL / 2, 16000);
        sf_stage_floor_draw_2(floor_, 0, ONE, ONE, 0, 0, 0, 0);
        gm_3d_view_origin_set(left + PANEL / 2, PANEL + PANEL / 2, 16000);
        sf_stage_floor_draw_2(floor_, tilt_cos, tilt_sin, turn_cos, turn_sin, 0, 0, 0);
    }
    ASSERT_FALSE(em_error_occurred_f());

    hs_screen_present();
    // The picture read back has the menu bar's rows above the port's own, so the buffer is taller
    // by that much and at() below skips those rows.
    std::vector<uint32_t> shot(size_t(WIDTH) * (HEIGHT + HS_MENU_BAR_HEIGHT));
    ASSERT_FALSE(hs_screen_read_back_e(reinterpret_cast<uint8_t*>(shot.data()), WIDTH * 4));
    hg_current_port_set(cv->port());
    hg_port_dispose(port);
    hs_screen_close();
    const std::string path = zv_screenshot_path("stage_floor_patterns.png");
    hg_surface image{WIDTH, HEIGHT + HS_MENU_BAR_HEIGHT, WIDTH * 4, reinterpret_cast<uint8_t*>(shot.data())};
    EXPECT_TRUE(hg_png_write(path.c_str(), &image)) << path;
    auto at = [&](int h, int v) { return shot[size_t(v + HS_MENU_BAR_HEIGHT) * WIDTH + size_t(h)] & 0x00FFFFFFu; };
    // At scale 6 a cell is 22 by 17 pixels, so the floor reaches 88 across and 68 down from the
    // panel's centre. The point 80 and 60 away is just inside its corner.
    EXPECT_EQ(at(PANEL / 2 - 80, PANEL / 2 - 60), 0xFF0000u) << "the plain floor from above";
    EXPECT_EQ(at(5, 5), 0xFFFFFFu) << "beside it";
}

} // namespace
