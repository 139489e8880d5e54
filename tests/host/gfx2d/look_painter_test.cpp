#include "host/gfx2d/look_painter.h"

#include <gtest/gtest.h>

#include "host/gfx2d/gfx2d_fixture.h"
#include "host/screen/screen.h"

namespace {

// Every piece leaves the pen, colours and patterns as it found them.
TEST(LookPainter, PiecesLeaveThePortState) {
    canvas cv(60, 40);
    const hg_pattern grey{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
    hg_pen_pattern_set(cv.port(), grey);
    hg_pen_mode_set(cv.port(), HG_MODE_PAT_XOR);
    hg_pen_size_set(cv.port(), 3, 2);
    hg_fore_color_set(cv.port(), {1, 2, 3});
    hg_pen_location_set(cv.port(), 7, 9);
    const hg_rect r{2, 2, 30, 50};
    hg_look_bevel_button(cv.port(), r, HG_LOOK_PRESSED);
    hg_look_thumb(cv.port(), r, true, true, {0xCCCC, 0xCCCC, 0xCCCC}, {0x4444, 0x4444, 0x4444});
    hg_look_window_header(cv.port(), r, HG_LOOK_ACTIVE);
    EXPECT_EQ(hg_pen_pattern_get(cv.port()).rows[0], 0xAA);
    EXPECT_EQ(hg_pen_mode_get(cv.port()), HG_MODE_PAT_XOR);
    EXPECT_EQ(hg_pen_size_get(cv.port()).h, 3);
    EXPECT_EQ(hg_fore_color_get(cv.port()).blue, 3);
    EXPECT_EQ(hg_pen_location_get(cv.port()).v, 9);
    EXPECT_EQ(cv.at(55, 35), WHITE_PIXEL); // nothing outside the rectangle
}

TEST(LookPainter, ShadowBorderEdges) {
    canvas cv(20, 20);
    const hg_rgb light{0xEEEE, 0xEEEE, 0xEEEE}, dark{0x3333, 0x3333, 0x3333};
    hg_look_shadow_border(cv.port(), {2, 2, 12, 17}, light, dark);
    EXPECT_EQ(cv.at(2, 11), 0xFF333333u); // (left, bottom - 1): the dark edge ends there, over the light
    EXPECT_EQ(cv.at(16, 2), 0xFF333333u); // (right - 1, top) is dark: the dark edge overdraws it
    EXPECT_EQ(cv.at(8, 2), 0xFFEEEEEEu);
    EXPECT_EQ(cv.at(16, 8), 0xFF333333u);
    EXPECT_EQ(cv.at(8, 11), 0xFF333333u);
    EXPECT_EQ(cv.at(8, 8), WHITE_PIXEL);
    EXPECT_EQ(cv.count(WHITE_PIXEL), 400 - (2 * 15 + 2 * 8));
}

// Installed on the host screen, the painter draws frames and leaves the content alone.
TEST(LookPainter, PaintsTheScreensWindowFrames) {
    ASSERT_FALSE(hs_screen_open_e(HS_BACKEND_HEADLESS, 320, 240, "looks"));
    hg_look_window_frames_install();
    const int32_t window = hs_window_create_f({60, 40, 160, 240}, HS_FRAME_DOCUMENT, HS_BOX_CLOSE, HS_WINDOW_VISIBLE);
    ASSERT_GT(window, 0);
    hs_window_title_set(window, "Stage");
    hs_window_hilite_set(window, true);
    const hs_surface* screen = hs_screen_compose_f();
    ASSERT_NE(screen, nullptr);
    auto at = [&](int h, int v) { return reinterpret_cast<const uint32_t*>(screen->pixels + v * screen->stride)[h]; };
    hs_rect whole{};
    hs_window_whole_rect_get(window, &whole);
    EXPECT_EQ(at(whole.left, whole.top + 10), BLACK_PIXEL); // the frame's outline
    EXPECT_EQ(at(whole.left + 100, 100), WHITE_PIXEL);      // the content, untouched
    int dark = 0;                                           // the title's glyphs
    for (int h = whole.left + 80; h < whole.left + 130; ++h)
        for (int v = whole.top + 4; v < whole.top + 18; ++v) dark += (at(h, v) & 0xFF) < 0x40;
    EXPECT_GT(dark, 10);

    // A shadowed window: a one-pixel outline and a half-dark shadow right and below.
    const int32_t shadowed = hs_window_create_f({180, 250, 220, 300}, HS_FRAME_SHADOWED, 0, HS_WINDOW_VISIBLE);
    ASSERT_GT(shadowed, 0);
    hs_window_bring_to_front(shadowed);
    hs_window_hilite_set(shadowed, true);
    screen = hs_screen_compose_f();
    hs_window_whole_rect_get(shadowed, &whole);
    EXPECT_EQ(at(whole.left, whole.top + 5), BLACK_PIXEL);
    EXPECT_EQ(at(whole.right - 3, whole.top + 5), BLACK_PIXEL);
    const uint32_t shadow = at(whole.right - 1, whole.top + 10);
    EXPECT_LT(shadow & 0xFF, 0xC0);
    EXPECT_GT(shadow & 0xFF, 0x00);
    hs_frame_painter_set(nullptr);
    hs_screen_close();
}

} // namespace
