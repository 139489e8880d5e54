/*
 * Checks the menus that draw their own items: colour swatches, line widths and axes. Choosing is
 * tested through a pop-up menu fed with queued mouse events, and drawing by sending the draw
 * message for a range of items and reading pixels back from a canvas. Points and rectangles put
 * the vertical coordinate first, while a canvas is sized and read horizontal first, so the cell at
 * row 3, column 5 of the colour grid holds the point {28, 44} but the pixel (44, 28).
 */
#include "view_framework/drawn_menus.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/gfx2d/gfx2d_fixture.h"
#include "views_fixture.h"

namespace {

class DrawnMenus : public ViewsTest {
protected:
    void TearDown() override {
        // draw_items leaves the current port on a canvas local to the test body, which is gone by
        // now, so the port is cleared before the base class tears down.
        hg_current_port_set(nullptr);
        ViewsTest::TearDown();
    }
    // Pops the menu up with item 1's cell at (200, 100) global and releases at `release`
    // (relative to that corner); the chosen item.
    static int16_t choose(int16_t menu_id, gm_2d_point_type release) {
        constexpr int16_t left = 200, top = 100;
        // Each event is stamped two ticks after the one before it, so the press, the drag and the
        // release are queued in that order.
        uint32_t tick = hs_ticks_f();
        const auto mouse = [&](uint32_t type, int h, int v) {
            hs_headless_event_push(sdl_mouse_event(type, h, v), tick += 2);
        };
        mouse(SDL_MOUSEBUTTONDOWN, left + 2, top + 2);
        mouse(SDL_MOUSEMOTION, left + release.h, top + release.v);
        mouse(SDL_MOUSEBUTTONUP, left + release.h, top + release.v);
        // The press is taken off the queue before the menu pops up; the menu then tracks the drag
        // and the release that are still waiting.
        EventRecord down{};
        EXPECT_TRUE(he_event_next_wait_f(HE_M_DOWN_MASK, &down, 60, nullptr));
        return mn_pop_up_menu_select(menu_id, left, top, 1);
    }
    // Draws items first..last of the menu into the canvas as the menu layer asks.
    static void draw_items(mnc_menu_class* menu, canvas& where, int16_t first, int16_t last) {
        hg_current_port_set(where.port());
        // Top, left, bottom, right: the rectangle covers the whole canvas and does not shrink to
        // the range, so item 54 drawn alone still lands in its own cell and not at the corner.
        gm_2d_rect_type menu_rect{0, 0, int16_t(where.height()), int16_t(where.width())};
        MN_MENU_DRAW_ITEMS_DATA range{first, last};
        mnc_menu_def(MN_MESSAGE_DRAW_ITEMS, mn_menu_ref_get_f(menu->menu_id_get_f()), &menu_rect, {0, 0}, &range);
    }
    static uint32_t bgra(const gm_color_type& c) {
        // The colour channels hold 16 bits and the canvas 8, so the top byte of each is kept: a
        // red of 0xFFFF becomes 0xFF in bits 16 to 23. Full alpha lets the result be compared with
        // a canvas pixel directly.
        return 0xFF000000u | uint32_t(c.red >> 8) << 16 | uint32_t(c.green >> 8) << 8 | uint32_t(c.blue >> 8);
    }
};

TEST_F(DrawnMenus, TheColourMenuChoosesItsSwatchByPositionAndNamesItsColour) {
    cmc_color_menu_class* colours = cmc_color_menu_class::color_menu_create_f("Colour", 0);
    ASSERT_NE(colours, nullptr);
    const int16_t menu = colours->menu_id_get_f();
    int16_t width = 0, height = 0;
    mn_menu_dimensions_get(menu, &width, &height);
    EXPECT_EQ(width, 16 * 8);
    EXPECT_EQ(height, 16 * 8);
    // Row r, column c holds item 16 r + c + 1.
    struct {
        // Vertical first: {28, 44} is row 28 / 8 = 3 and column 44 / 8 = 5, hence item 54.
        gm_2d_point_type at;
        int16_t item;
    } picks[] = {{{4, 4}, 1}, {{4, 124}, 16}, {{12, 4}, 17}, {{28, 44}, 3 * 16 + 5 + 1}, {{124, 124}, 256}};
    for (auto p : picks) EXPECT_EQ(choose(menu, p.at), p.item) << p.at.v << "," << p.at.h;
    // The grid is 128 pixels high, so v = 300 is below it, and a release there gives 0 for no
    // item.
    EXPECT_EQ(choose(menu, {300, 4}), 0) << "outside the grid";

    gm_color_type c{};
    ASSERT_TRUE(menu_item_color_get_f(menu, 1, &c));
    EXPECT_EQ(bgra(c), WHITE_PIXEL) << "entry 0 is white";
    ASSERT_TRUE(menu_item_color_get_f(menu, 256, &c));
    EXPECT_EQ(bgra(c), BLACK_PIXEL) << "entry 255 is black";
    // Item n takes table entry n - 1. Comparing each item with those before it makes 32640 pairs,
    // and no two may look the same once cut to 8 bits a channel.
    for (int16_t item = 1; item <= 256; ++item) {
        ASSERT_TRUE(colours->item_color_get_f(item, &c));
        const gm_color_type entry = cmc_color_table_entry_get_f(int16_t(item - 1));
        EXPECT_EQ(bgra(c), bgra(entry)) << item;
        for (int16_t other = 1; other < item; ++other) {
            gm_color_type before{};
            colours->item_color_get_f(other, &before);
            ASSERT_NE(bgra(before), bgra(c)) << "items " << other << " and " << item << " share a colour";
        }
    }

    // Item 54's swatch fills its cell but for a one-pixel border.
    canvas where(128, 128);
    draw_items(colours, where, 54, 54);
    colours->item_color_get_f(54, &c);
    // Item 54 is 53 = 3 * 16 + 5 places after the first, so its cell starts at (40, 24). The
    // swatch covers 41 to 46 across and 25 to 30 down, which is 6 * 6 = 36 pixels.
    EXPECT_EQ(where.at(40 + 1, 24 + 1), bgra(c));
    EXPECT_EQ(where.at(40 + 6, 24 + 6), bgra(c));
    EXPECT_EQ(where.at(40, 24), WHITE_PIXEL);
    EXPECT_EQ(where.count(bgra(c)), 36);

    // A menu without a colour menu object names no colour.
    const int16_t plain = mn_menu_create("Plain");
    // The starting values would show a write: red must still be 1 after the failed lookup.
    gm_color_type untouched{1, 2, 3, 4};
    EXPECT_FALSE(menu_item_color_get_f(plain, 1, &untouched));
    EXPECT_EQ(untouched.red, 1);
    mn_menu_dispose(plain);
    colours->dispose();
}

TEST_F(DrawnMenus, AnExistingMenuKeepsOnlyItsFirstItemBeforeTheSwatchesAndLines) {
    const int16_t menu = mn_menu_create("Window colours");
    // "Old 1" and "Old 2" are there to be dropped: the count below is 1 + 256 and not 3 + 256.
    for (const char* text : {"Default", "Old 1", "Old 2"}) mn_item_append(menu, text);
    cmc_color_menu_class* colours = cmc_color_menu_class::color_menu_create_f(nullptr, menu);
    ASSERT_NE(colours, nullptr);
    EXPECT_EQ(mn_menu_item_count_get_f(menu), 1 + 256);
    char first[256];
    mn_item_string_get(menu, 1, first);
    EXPECT_STREQ(first, "Default");
    colours->dispose();
    EXPECT_NE(mn_menu_ref_get_f(menu), nullptr) << "a given menu outlives its object";
    // The menu still exists with its 257 items, so a count of 16 shows that the swatches were
    // removed before the 15 lines went in.
    lmc_line_menu_class* lines = lmc_line_menu_class::line_menu_create_f(nullptr, 90, 19, menu);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(mn_menu_item_count_get_f(menu), 1 + 15);
    lines->dispose();
    mn_menu_dispose(menu);
}

TEST_F(DrawnMenus, TheLineMenuChoosesByPositionAndItemNDrawsALineNPixelsThick) {
    lmc_line_menu_class* lines = lmc_line_menu_class::line_menu_create_f("Line Width", 90, 19, 0);
    ASSERT_NE(lines, nullptr);
    const int16_t menu = lines->menu_id_get_f();
    // Items are 19 pixels high and the release falls in the middle row: for item 7, v = 6 * 19 + 9
    // = 123.
    for (int16_t item : {int16_t(1), int16_t(7), int16_t(15)})
        EXPECT_EQ(choose(menu, {int16_t((item - 1) * 19 + 9), 45}), item) << item;
    EXPECT_EQ(choose(menu, {int16_t(15 * 19 + 5), 45}), 0) << "below the last line";

    canvas where(90, 15 * 19);
    draw_items(lines, where, 1, 15);
    for (int16_t item = 1; item <= 15; ++item) {
        const int top = (item - 1) * 19;
        int thick = 0;
        // Column 45 crosses the line of each item, so the black pixels in the item's 19 rows add
        // up to its thickness. Row top + 9 serves for the end checks because even the one-pixel
        // line of item 1 covers it.
        for (int v = top; v < top + 19; ++v) thick += where.at(45, v) == BLACK_PIXEL;
        EXPECT_EQ(thick, item) << "item " << item;
        EXPECT_EQ(where.at(14, top + 9), WHITE_PIXEL) << "the line starts 15 pixels in";
        EXPECT_EQ(where.at(15, top + 9), BLACK_PIXEL);
        EXPECT_EQ(where.at(90 - 3, top + 9), BLACK_PIXEL) << "and ends at 3 from the right";
        EXPECT_EQ(where.at(90 - 2, top + 9), WHITE_PIXEL);
    }

    // A disabled width is grey and a checked one shows its check mark.
    mn_item_enable_set(menu, 3, false);
    mn_item_check(menu, 5, true);
    // A fresh canvas keeps the pixels of the first drawing out of these checks.
    canvas again(90, 15 * 19);
    draw_items(lines, again, 1, 15);
    EXPECT_EQ(again.at(45, 2 * 19 + 9), 0xFF9C9C9Cu);
    // Columns 0 to 13 lie left of the line, which starts at 15, so what is found in rows 76 to 94
    // is not part of the line itself.
    int marked = 0;
    for (int v = 4 * 19; v < 5 * 19; ++v)
        for (int h = 0; h < 14; ++h) marked += again.at(h, v) != WHITE_PIXEL;
    EXPECT_GT(marked, 0) << "the check mark of item 5";
    EXPECT_EQ(again.at(45, 3 * 19 + 9), BLACK_PIXEL) << "the pen is black again after the grey item";
    lines->dispose();
}

TEST_F(DrawnMenus, AxisMenusNameTheirItemsAxesAndDrawThemTurnedByTheJoint) {
    tam_twist_axis_menu_class* twist = tam_twist_axis_menu_class::tam_twist_axis_menu_create_f("Twist", 30, 30, 0);
    cam_control_axis_menu_class* control =
        cam_control_axis_menu_class::cam_control_axis_menu_create_f("Axis", 30, 30, 0);
    ASSERT_NE(twist, nullptr);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(twist->item_count_get_f(), 6);
    EXPECT_EQ(control->item_count_get_f(), 3);
    for (int16_t item = 1; item <= 6; ++item) EXPECT_EQ(twist->item_axis_get_f(item), item - 1);
    EXPECT_EQ(control->sign_get_f(), 1);
    // The two signs of an axis are three numbers apart: item 2 is axis 1 with sign 1 and axis 4
    // with sign -1, the numbers the twist menu gives to its items 2 and 5.
    const int16_t plus[] = {0, 1, 2}, minus[] = {3, 4, 5};
    for (int16_t item = 1; item <= 3; ++item) EXPECT_EQ(control->item_axis_get_f(item), plus[item - 1]);
    control->sign_set(-1);
    for (int16_t item = 1; item <= 3; ++item) EXPECT_EQ(control->item_axis_get_f(item), minus[item - 1]);

    // With no turn, +x (item 1) points right of the dot at (15, 14) and -x (item 4) left of
    // item 4's dot; +y (item 2) points up.
    canvas where(30, 6 * 30);
    draw_items(twist, where, 1, 6);
    // Cells are 30 pixels high, so item 4 starts at v = 90 with its dot at (15, 104). Testing 10
    // pixels to both sides of the dot shows which way the line points, not merely that there is
    // one.
    EXPECT_EQ(where.at(15 + 10, 14), BLACK_PIXEL);
    EXPECT_EQ(where.at(15 - 10, 14), WHITE_PIXEL);
    EXPECT_EQ(where.at(15 - 10, 3 * 30 + 14), BLACK_PIXEL);
    EXPECT_EQ(where.at(15 + 10, 3 * 30 + 14), WHITE_PIXEL);
    EXPECT_EQ(where.at(15, 30 + 14 - 10), BLACK_PIXEL);

    // Turned a quarter about z, +x points up.
    quaternion quarter{};
    qt_rotatez(&quarter, float(M_PI / 2));
    twist->transforms_set(&quarter);
    quaternion inverse{};
    twist->inverse_transforms_get(&inverse);
    // The inverse of a unit quaternion has its vector part negated, so the two z components are
    // opposite.
    EXPECT_NEAR(inverse.axis.z, -quarter.axis.z, 1e-6);
    canvas turned(30, 30);
    draw_items(twist, turned, 1, 1);
    EXPECT_EQ(turned.at(15, 14 - 10), BLACK_PIXEL);
    EXPECT_EQ(turned.at(15 + 10, 14), WHITE_PIXEL);

    // A disabled item shows its dot in grey and no line.
    mn_item_enable_set(twist->menu_id_get_f(), 1, false);
    // The quarter turn is still in force, so the pixel 10 above the dot, black in the last
    // drawing, is where the line would show.
    canvas dimmed(30, 30);
    draw_items(twist, dimmed, 1, 1);
    EXPECT_EQ(dimmed.at(15, 14), 0xFF9C9C9Cu);
    EXPECT_EQ(dimmed.at(15, 14 - 10), WHITE_PIXEL);
    twist->dispose();
    control->dispose();
}

TEST_F(DrawnMenus, AWideAxisItemShowsItsTextAndASquareOneDoesNot) {
    for (int16_t width : {int16_t(30), int16_t(90)}) {
        tam_twist_axis_menu_class* twist = tam_twist_axis_menu_class::tam_twist_axis_menu_create_f("", width, 30, 0);
        ASSERT_NE(twist, nullptr);
        mn_item_string_set(twist->menu_id_get_f(), 1, "Twist about x");
        canvas where(width, 30);
        draw_items(twist, where, 1, 1);
        // In the wide item this counts columns 31 to 89, beyond the 30-pixel picture, so the dot
        // and the line add nothing to it.
        int text = 0;
        for (int v = 0; v < 30; ++v)
            for (int h = 31; h < width; ++h) text += where.at(h, v) != WHITE_PIXEL;
        if (width == 30) {
            EXPECT_EQ(text, 0);
        } else {
            EXPECT_GT(text, 20) << "the text stands right of the picture";
        }
        twist->dispose();
    }
}

TEST_F(DrawnMenus, TheTwistCircleGoesRoundTheItemsAxis) {
    tam_twist_axis_menu_class* twist = tam_twist_axis_menu_class::tam_twist_axis_menu_create_f("", 30, 30, 0);
    ASSERT_NE(twist, nullptr);
    // Drawn before the plane is switched on, to serve as the reference without a circle.
    canvas plain(30, 90);
    draw_items(twist, plain, 3, 3);
    twist->show_plane_set(true);
    canvas circled(30, 90);
    draw_items(twist, circled, 3, 3);
    // Item 3 (the third cell, from v = 60) is +z: seen end on, its twist circle is a ring of
    // radius 12 about (14, 60 + 14).
    EXPECT_GT(circled.count(BLACK_PIXEL), plain.count(BLACK_PIXEL) + 40);
    // Looks at the 3 by 3 block about a point, since rounding may put the ring one pixel off its
    // exact radius.
    const auto ring_near = [](const canvas& c, int h, int v) {
        int black = 0;
        for (int dv = -1; dv <= 1; ++dv)
            for (int dh = -1; dh <= 1; ++dh) black += c.at(h + dh, v + dv) == BLACK_PIXEL;
        return black > 0;
    };
    // These are the ends of the ring's level and upright diameters. The plain drawing must have
    // nothing black near them, so the axis itself cannot pass for the ring.
    for (auto [h, v] : {std::pair{14 + 12, 74}, {14 - 12, 74}, {14, 74 - 12}, {14, 74 + 12}}) {
        EXPECT_TRUE(ring_near(circled, h, v)) << h << "," << v;
        EXPECT_FALSE(ring_near(plain, h, v)) << h << "," << v;
    }
    twist->dispose();
}

} // namespace
