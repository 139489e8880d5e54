/*
 * Checks menus laid out as a grid of equal cells: their size, hit testing, pop-up placement,
 * highlighting and choice by mouse. Each test builds a grid through the fixture's helper,
 * exercises it directly or through the menu manager and the menu definition procedure, and
 * disposes of it itself. Cells are numbered from 1, left to right and then down. Points are
 * written vertical first and rectangles as top, left, bottom, right.
 */
#include "platform/menu_class.h"

#include "host/gfx2d/gfx2d_fixture.h"
#include "platform_fixture.h"

namespace {

// A grid menu whose cells are framed, so drawing shows where each cell lies.
class framed_grid : public mnc_menu_class {
public:
    int drawn = 0;
    // Counts the calls, so a test can tell that drawing reached the cells even where it does not
    // look at pixels.
    void item_draw(const gm_2d_rect_type* rect, int16_t) override {
        ++drawn;
        gm_2d_rect_frame(rect);
    }
};

class MenuClass : public PlatformTest {
protected:
    // The caller owns the grid and ends it with dispose(). With menu_id 0 the object makes its own
    // menu, which goes with it; any other number attaches it to that existing menu, which stays.
    framed_grid* make(int16_t count, int16_t columns, int16_t width, int16_t height, int16_t menu_id = 0) {
        auto* grid = new framed_grid;
        EXPECT_FALSE(grid->menu_class_init_e("Grid", count, columns, width, height, menu_id));
        return grid;
    }
};

TEST_F(MenuClass, TheGridGivesTheMenuItsSizeAndTheCellsTheirPlaces) {
    // 256 cells in 16 columns make 16 rows, so 8-pixel cells give a menu 128 pixels each way.
    framed_grid* colours = make(256, 16, 8, 8);
    const int16_t menu = colours->menu_id_get_f();
    ASSERT_GE(menu, MN_MENU_CREATE_FIRST);
    EXPECT_EQ(mn_menu_item_count_get_f(menu), 256);
    EXPECT_EQ(mnc_menu_class::menu_object_get_f(menu), colours);
    int16_t width = 0, height = 0;
    mn_menu_dimensions_get(menu, &width, &height);
    EXPECT_EQ(width, 128);
    EXPECT_EQ(height, 128);
    const gm_2d_rect_type origin{0, 0, 128, 128};
    gm_2d_rect_type cell{};
    // Item 17 is the first cell of the second row: (17 - 1) / 16 = row 1, column 0, hence top 8
    // and left 0.
    colours->item_rect_get(&origin, &cell, 17);
    EXPECT_EQ(cell.top, 8);
    EXPECT_EQ(cell.left, 0);
    EXPECT_EQ(cell.bottom, 16);
    EXPECT_EQ(cell.right, 8);
    gm_2d_rect_type through_menu{};
    mn_item_rect_get(menu, 17, &through_menu); // the calculate request answers the cell's size
    EXPECT_EQ(through_menu.bottom, 8);
    EXPECT_EQ(through_menu.right, 8);
    EXPECT_EQ(colours->item_hit_test_f(&origin, gm_2d_point_type{9, 1}), 17);
    EXPECT_EQ(colours->item_hit_test_f(&origin, gm_2d_point_type{200, 1}), 0);
    colours->dispose(); // it made its menu, so the menu goes with it
    EXPECT_EQ(mn_menu_ref_get_f(menu), nullptr);

    // A partly filled last row counts as a whole one: 5 items in 4 columns need 2 rows, while no
    // items need none.
    struct {
        int16_t count, columns, rows;
    } shapes[] = {{15, 1, 15}, {5, 4, 2}, {4, 4, 1}, {0, 3, 0}};
    for (auto s : shapes) {
        framed_grid* grid = make(s.count, s.columns, 10, 10);
        EXPECT_EQ(grid->rows_get_f(), s.rows) << s.count << "/" << s.columns;
        grid->dispose();
    }
}

TEST_F(MenuClass, ItemsPast30AreAlwaysEnabledAndAGivenMenuOutlivesTheObject) {
    const int16_t menu = mn_menu_create("Given");
    framed_grid* grid = make(40, 8, 10, 10, menu);
    EXPECT_EQ(grid->menu_id_get_f(), menu);
    for (int16_t item : {int16_t(3), int16_t(30), int16_t(31), int16_t(40)}) mn_item_enable_set(menu, item, false);
    EXPECT_FALSE(grid->item_enabled_get_f(3));
    EXPECT_FALSE(grid->item_enabled_get_f(30));
    EXPECT_TRUE(grid->item_enabled_get_f(31));
    EXPECT_TRUE(grid->item_enabled_get_f(40));
    const gm_2d_rect_type origin{0, 0, 50, 80};
    // Vertical 5 and horizontal 25 fall in row 0, column 2 of the 10-pixel cells, which is item 3.
    EXPECT_EQ(grid->item_hit_test_f(&origin, gm_2d_point_type{5, 25}), 0); // item 3 is disabled
    grid->dispose();
    EXPECT_NE(mn_menu_ref_get_f(menu), nullptr);
    EXPECT_EQ(mnc_menu_object_get_f(mn_menu_ref_get_f(menu)), nullptr); // the link went with it
    // A request for a menu without an object changes nothing.
    gm_2d_rect_type rect{1, 2, 3, 4};
    // Distinct values show up any write: an answered calculate request would put the cell's
    // height, 10, in bottom.
    int16_t which = 5;
    mnc_menu_def(MN_MESSAGE_CALC_ITEM, mn_menu_ref_get_f(menu), &rect, gm_2d_point_type{0, 0}, &which);
    EXPECT_EQ(rect.bottom, 3);
}

TEST_F(MenuClass, PopUpsStayTenPixelsInsideTheScreen) {
    framed_grid* grid = make(256, 16, 8, 8);
    struct {
        gm_2d_point_type wanted; // h: top, v: left
        int16_t item;
        gm_2d_rect_type placed;
    } cases[] = {
        {{100, 50}, 0, {50, 100, 178, 228}},
        {{int16_t(kWidth - 5), 50}, 0, {50, int16_t(kWidth - 10 - 128), 178, int16_t(kWidth - 10)}},
        {{100, int16_t(kHeight - 20)}, 0, {int16_t(kHeight - 10 - 128), 100, int16_t(kHeight - 10), 228}},
        {{100, 50}, 17, {42, 100, 170, 228}}, // item 17's cell (row 1) lands at the wanted top
        {{-40, 0}, 0, {10, 10, 138, 138}},
    };
    // Near the right edge, a left of kWidth - 5 would carry the 128-pixel menu off the screen, so
    // it is moved back until its right side is at kWidth - 10. With item 17 the menu starts one
    // 8-pixel row higher, 50 - 8 = 42.
    for (auto c : cases) {
        gm_2d_rect_type placed{};
        grid->popup_place(&placed, c.wanted, c.item);
        EXPECT_EQ(placed.top, c.placed.top) << c.wanted.v << "," << c.wanted.h;
        EXPECT_EQ(placed.left, c.placed.left) << c.wanted.v << "," << c.wanted.h;
        EXPECT_EQ(placed.bottom, c.placed.bottom);
        EXPECT_EQ(placed.right, c.placed.right);
    }
    grid->dispose();
}

TEST_F(MenuClass, HighlightingMovesFromCellToCell) {
    framed_grid* grid = make(8, 4, 10, 10);
    canvas screen(40, 20);
    hg_current_port_set(screen.port());
    gm_2d_rect_type menu_rect{0, 0, 20, 40};
    // The pair holds the item to turn off and the item to turn on; 0 means none was lit.
    MN_MENU_HILITE_DATA to_three{0, 3};
    mnc_menu_def(MN_MESSAGE_HILITE_ITEM, mn_menu_ref_get_f(grid->menu_id_get_f()), &menu_rect, {0, 0}, &to_three);
    EXPECT_EQ(screen.at(25, 5), BLACK_PIXEL);
    MN_MENU_HILITE_DATA three_to_four{3, 4};
    mnc_menu_def(MN_MESSAGE_HILITE_ITEM, mn_menu_ref_get_f(grid->menu_id_get_f()), &menu_rect, {0, 0}, &three_to_four);
    EXPECT_EQ(screen.at(25, 5), WHITE_PIXEL);
    EXPECT_EQ(screen.at(35, 5), BLACK_PIXEL);
    // Exactly one 10 by 10 cell is dark, so item 3 was restored completely and nothing outside
    // item 4 was touched.
    EXPECT_EQ(screen.count(BLACK_PIXEL), 100);
    // Draw requests reach every cell; the newer form answers -100.
    int16_t answer = 0;
    mnc_menu_def(int16_t(128 + MN_MESSAGE_DRAW), mn_menu_ref_get_f(grid->menu_id_get_f()), &menu_rect, {0, 0}, &answer);
    EXPECT_EQ(grid->drawn, 8);
    EXPECT_EQ(answer, -100);
    // The canvas is local to this test, so its port must stop being the current one before it goes
    // away.
    hg_current_port_set(nullptr);
    grid->dispose();
}

TEST_F(MenuClass, AGridMenuPopsUpAndIsChosenByMouse) {
    framed_grid* grid = make(256, 16, 8, 8);
    hg_current_port_set(nullptr);
    // Popped up with item 1 at (100, 200); released over item 18 (row 1, column 1).
    drag({100, 200}, {{int16_t(100 + 8 + 4 + 1), int16_t(200 + 8 + 4)}});
    EventRecord down{};
    // The press is taken off the queue first, leaving the move and the release for the pop-up's
    // own tracking.
    ASSERT_TRUE(he_event_next_wait_f(HE_M_DOWN_MASK, &down, 60, nullptr));
    // The position is passed horizontal first here, unlike in the points. Row 1, column 1 is item
    // 1 * 16 + 1 + 1 = 18.
    EXPECT_EQ(mn_pop_up_menu_select(grid->menu_id_get_f(), 200, 100, 1), 18);
    EXPECT_GT(grid->drawn, 0);
    grid->dispose();
}

} // namespace
