#include "platform/graphics_manager.h"

#include "host/screen/screen.h"
#include "skeleton/skeleton_services.h"

#include "platform/graphics_fixture.h"

namespace {

using GraphicsState = GraphicsTest;

// Fills the whole canvas through the clip and answers how many pixels were painted.
int painted_through_clip(canvas& cv) {
    std::fill(cv.pixels().begin(), cv.pixels().end(), WHITE_PIXEL);
    const gm_2d_rect_type all{0, 0, 48, 64};
    gm_2d_rect_fill(&all);
    return cv.count(BLACK_PIXEL);
}

// The clip stack holds 40 rectangles: the 41st push changes neither stack nor clip, and the
// pops stay balanced with the pushes that were taken.
TEST_F(GraphicsState, ClipStackOfFortyIgnoresTheFortyFirstPush) {
    for (int16_t i = 0; i < GM_CLIP_STACK_SIZE; ++i) {
        const gm_2d_rect_type r{0, 0, int16_t(i + 1), 1}; // entry i clips to i + 1 pixels
        gm_clip_push_set(&r);
    }
    EXPECT_EQ(gm_clip_stack_top, 39);
    EXPECT_EQ(painted_through_clip(*cv), 40);
    const gm_2d_rect_type extra{0, 0, 48, 64};
    gm_clip_push_set(&extra);
    EXPECT_EQ(gm_clip_stack_top, 39);
    EXPECT_EQ(painted_through_clip(*cv), 40);
    gm_clip_pop(); // the 39th rectangle is the clip again
    EXPECT_EQ(gm_clip_stack_top, 38);
    EXPECT_EQ(painted_through_clip(*cv), 39);
    for (int i = 0; i < 38; ++i) gm_clip_pop();
    EXPECT_EQ(gm_clip_stack_top, 0);
    EXPECT_EQ(painted_through_clip(*cv), 1);
    gm_clip_pop(); // the last pop leaves the clip as it was
    EXPECT_EQ(gm_clip_stack_top, -1);
    EXPECT_EQ(painted_through_clip(*cv), 1);
    gm_clip_pop(); // an empty stack: nothing
    EXPECT_EQ(gm_clip_stack_top, -1);
}

// A push within the clip on top never widens it: a rectangle reaching past it is narrowed, one
// outside it clips everything away, and a pop gives the clip below back.
TEST_F(GraphicsState, APushWithinTheClipOnTopOnlyNarrowsIt) {
    const gm_2d_rect_type outer{0, 0, 10, 10};
    gm_clip_push_set(&outer);
    struct {
        gm_2d_rect_type rect;
        int painted;
    } cases[] = {{{5, 5, 48, 64}, 25}, {{0, 0, 48, 64}, 100}, {{2, 2, 4, 4}, 4}, {{20, 20, 30, 30}, 0}};
    for (const auto& c : cases) {
        gm_clip_push_within(&c.rect);
        EXPECT_EQ(painted_through_clip(*cv), c.painted) << c.rect.top;
        gm_clip_pop();
        EXPECT_EQ(painted_through_clip(*cv), 100);
    }
    gm_clip_pop();
    gm_clip_push_within(&outer); // an empty stack: the rectangle itself
    EXPECT_EQ(painted_through_clip(*cv), 100);
    gm_clip_pop();
}


TEST_F(GraphicsState, ClipSetReplacesTheTopEntryOnly) {
    const gm_2d_rect_type a{0, 0, 5, 5}, b{0, 0, 2, 2};
    gm_clip_set(&a); // empty stack: only the clip
    EXPECT_EQ(gm_clip_stack_top, -1);
    EXPECT_EQ(painted_through_clip(*cv), 25);
    gm_clip_push_set(&a);
    gm_clip_set(&b);
    EXPECT_EQ(gm_clip_stack_top, 0);
    EXPECT_TRUE(gm_2d_rect_equal_f(&gm_clip_stack[0], &b));
    EXPECT_EQ(painted_through_clip(*cv), 4);
}

TEST_F(GraphicsState, ColourMapByIndex) {
    const int16_t count = gm_color_map_size_get_f();
    ASSERT_GE(count, 2);
    gm_color_type entry{1, 2, 3, 4};
    gm_color_map_get(0, &entry);
    EXPECT_EQ(entry.red, 65535); // 0 white
    gm_color_map_get(1, &entry);
    EXPECT_EQ(entry.red, 0); // 1 black
    gm_color_type untouched{7, 7, 7, 7};
    gm_color_map_get(count, &untouched);
    EXPECT_EQ(untouched.red, 7);

    gm_color_foreground_set(2);
    gm_color_map_get(2, &entry);
    EXPECT_EQ(hg_fore_color_get(cv->port()).red, entry.red);
    gm_color_foreground_set(count); // past the end: unchanged
    EXPECT_EQ(hg_fore_color_get(cv->port()).red, entry.red);

    gm_color_background_set(1);
    EXPECT_EQ(hg_back_color_get(cv->port()).red, 0);
    gm_color_background_set(count); // wraps to entry 0
    EXPECT_EQ(hg_back_color_get(cv->port()).red, 65535);

    const gm_color_type changed{100, 200, 300, 9};
    gm_color_type saved{};
    gm_color_map_get(5, &saved);
    gm_color_map_set(5, &changed);
    gm_color_map_get(5, &entry);
    EXPECT_EQ(entry.green, 200);
    EXPECT_EQ(entry.matte, saved.matte); // only red, green and blue change
    gm_color_map_set(5, &saved);
}

TEST_F(GraphicsState, TheFigureModelSeesTheColourMap) {
    gm_skeleton_services_install();
    gm_color_type lent{}, entry{};
    sk_skeleton_services.get().color_map_get(3, &lent);
    sk_skeleton_services.reset();
    gm_color_map_get(3, &entry);
    EXPECT_EQ(lent.red, entry.red);
    EXPECT_EQ(lent.green, entry.green);
    EXPECT_EQ(lent.blue, entry.blue);
    EXPECT_NE(int(entry.red) + entry.green + entry.blue, 0) << "a colour, not the untouched zero";
}

TEST_F(GraphicsState, BackgroundColourRestoresWhitePatternWhenFlagged) {
    const hg_pattern grey{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
    hg_back_pattern_set(cv->port(), grey);
    gm_background_pattern_changed = 1;
    const gm_color_type red{65535, 0, 0, 0};
    gm_color_rgb_background_set(&red);
    EXPECT_EQ(gm_background_pattern_changed, 0);
    EXPECT_EQ(hg_back_pattern_get(cv->port()).rows[0], 0);
    const gm_2d_rect_type r{0, 0, 4, 4};
    gm_2d_rect_clear(&r);
    EXPECT_EQ(cv->at(1, 1), 0xFFFF0000u);
}

// Aligned patterns keep their phase relative to (h, v).
TEST_F(GraphicsState, AlignedPatternRotatesRowsAndBits) {
    hg_pattern base{}, shifted{};
    ASSERT_TRUE(gm_pattern_aligned_get_f(9, 0, 0, &base)); // the diagonal
    struct {
        int16_t h, v;
    } cases[] = {{0, 0}, {1, 0}, {0, 3}, {5, 7}, {-3, -11}, {8, 16}};
    for (const auto& c : cases) {
        ASSERT_TRUE(gm_pattern_aligned_get_f(9, c.h, c.v, &shifted));
        // The pixel at (h, v) of the shifted pattern is the base pattern's pixel (0, 0), and so on.
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const int sx = ((x + c.h) % 8 + 8) % 8, sy = ((y + c.v) % 8 + 8) % 8;
                const bool got = (shifted.rows[sy] >> (7 - sx)) & 1;
                const bool want = (base.rows[y] >> (7 - x)) & 1;
                ASSERT_EQ(got, want) << c.h << "," << c.v << " at " << x << "," << y;
            }
    }
    EXPECT_FALSE(gm_pattern_aligned_get_f(0, 0, 0, &shifted));
    EXPECT_FALSE(gm_pattern_aligned_get_f(999, 0, 0, &shifted));
    const hg_pattern before = hg_pen_pattern_get(cv->port());
    gm_pattern_and_line_style_set(999); // missing: the pen keeps its pattern
    EXPECT_EQ(hg_pen_pattern_get(cv->port()).rows[3], before.rows[3]);
}

TEST_F(GraphicsState, TextAndPenStateFollowThePortAndNothingWithoutOne) {
    gm_text_font_set(20);
    gm_text_size_set(18);
    gm_text_style_set(1);
    EXPECT_EQ(gm_text_font_get_f(), 20);
    EXPECT_EQ(gm_text_size_get_f(), 18);
    EXPECT_EQ(gm_text_style_get_f(), 1);
    int16_t ascent = 0, descent = 0, leading = 0;
    gm_text_info_get(&ascent, &descent, &leading);
    EXPECT_GT(ascent, 10);
    EXPECT_GT(descent, 0);

    hg_current_port_set(nullptr);
    gm_text_size_set(9);
    const gm_2d_rect_type r{0, 0, 10, 10};
    gm_2d_rect_fill(&r);
    gm_color_foreground_set(2);
    EXPECT_EQ(gm_text_size_get_f(), 0);
    hg_current_port_set(cv->port());
    EXPECT_EQ(gm_text_size_get_f(), 18);
    EXPECT_EQ(cv->count(BLACK_PIXEL), 0);
}

TEST_F(GraphicsState, UpdateQueriesUseTheVisibleRegion) {
    hg_region* visible = hg_region_create();
    hg_region_rect_set(visible, {10, 10, 20, 30});
    hg_visible_region_set(cv->port(), visible);
    const gm_2d_rect_type inside{15, 15, 40, 40}, outside{0, 0, 10, 64};
    EXPECT_TRUE(gm_rect_needs_updating_f(&inside));
    EXPECT_FALSE(gm_rect_needs_updating_f(&outside));
    EXPECT_FALSE(gm_rect_visable_f(&outside));
    gm_2d_rect_type bounds{};
    gm_update_rect_get(&bounds);
    EXPECT_EQ(bounds.left, 10);
    EXPECT_EQ(bounds.right, 30);
    hg_region_dispose(visible);
}

TEST_F(GraphicsState, ColoursAvailableAndCursorMemory) {
    EXPECT_EQ(gm_screen_depth_current_get_f(), 32);
    EXPECT_EQ(gm_colors_available_current_get_f(), 0xFFFFFFFFu);
    hg_current_port_set(nullptr);
    EXPECT_EQ(gm_screen_depth_get_f(), 8);
    EXPECT_EQ(gm_colors_available_get_f(), 256u);
    gm_cursor_set(128, 0, 0);
    EXPECT_EQ(gm_cursor_id_get_f(), 128);
    gm_cursor_set(0, 0, 0);
    EXPECT_EQ(gm_cursor_id_get_f(), 0);
}

// A cursor set by number is shown by the host screen: the desktop's own for the classic
// numbers, the program's own image with its hot spot, nothing new for a missing number.
TEST_F(GraphicsState, NumberedCursorsReachTheHostScreen) {
    ASSERT_FALSE(hs_screen_open_e(HS_BACKEND_HEADLESS, 320, 200, "cursors"));
    struct cursor_case {
        int16_t id;
        hs_cursor_kind kind;
        int32_t size;
        hs_point hot;
    };
    const cursor_case cases[] = {
        {1, HS_CURSOR_IBEAM, 0, {0, 0}},       {4, HS_CURSOR_WATCH, 0, {0, 0}},
        {1700, HS_CURSOR_IMAGE, 16, {15, 11}}, {999, HS_CURSOR_IMAGE, 16, {15, 11}}, // missing: unchanged
        {0, HS_CURSOR_ARROW, 0, {0, 0}},
    };
    for (const cursor_case& c : cases) {
        SCOPED_TRACE(c.id);
        gm_cursor_set(c.id, 0, 0);
        EXPECT_EQ(gm_cursor_id_get_f(), c.id);
        int32_t width = -1, height = -1;
        hs_point hot{-1, -1};
        EXPECT_EQ(hs_cursor_get_f(&width, &height, &hot), c.kind);
        EXPECT_EQ(width, c.size);
        EXPECT_EQ(height, c.size);
        EXPECT_EQ(hot.v, c.hot.v);
        EXPECT_EQ(hot.h, c.hot.h);
    }
    hs_screen_close();
}

} // namespace
