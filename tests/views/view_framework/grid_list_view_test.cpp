#include "view_framework/grid_list_view.h"

#include <gtest/gtest.h>

#include "views_fixture.h"

namespace {

// Counts its drawings.
class counted_grid : public ltv_list_view_class {
public:
    void draw() override { ++draws; }
    int draws = 0;
};

class GridList : public WindowTest {
protected:
    // Bounds (20, 30, 220, 330) in the window; cells 10 x 16 under a 20-pixel column strip and
    // right of a 40-pixel row strip; scrolled to the first visible column and row given.
    void SetUp() override {
        WindowTest::SetUp();
        grid_ = new counted_grid;
        ASSERT_FALSE(grid_->init_view_item_e(win_, 1, 3, 20, 30, 220, 330, 0, nullptr));
        grid_->cell_width_set(10);
        grid_->cell_height_set(16);
        grid_->margin_left_set(40);
        grid_->margin_top_set(20);
    }
    void scroll_to(int32_t column, int32_t row) {
        ASSERT_FALSE(grid_->scroll_initialize_e(-1, VIC_AXIS_HORIZONTAL, 0, 0, 0, 0, 0, 1000, column, 1));
        ASSERT_FALSE(grid_->scroll_initialize_e(-1, VIC_AXIS_VERTICAL, 0, 0, 0, 0, 0, 1000, row, 1));
    }
    // The row and column hit at (dh, dv) from the top left of the bounds.
    int32_t row_at(int32_t dh, int32_t dv) const {
        const gm_2d_point_type p{int16_t(20 + dv), int16_t(30 + dh)};
        return grid_->row_hit_f(&p);
    }
    int32_t column_at(int32_t dh, int32_t dv) const {
        const gm_2d_point_type p{int16_t(20 + dv), int16_t(30 + dh)};
        return grid_->column_hit_f(&p);
    }
    // The content pixel at (h, v) of the window, as 0xRRGGBB.
    uint32_t pixel(int h, int v) const {
        const hs_surface* s = hs_window_content_surface_get_f(host(w_));
        return reinterpret_cast<const uint32_t*>(s->pixels)[size_t(v) * size_t(s->stride / 4) + size_t(h)] & 0xFFFFFFu;
    }

    counted_grid* grid_ = nullptr;
};

// A list of 8 rows and 12 columns: its first, last and one-past-last row and column, at the
// top left and scrolled, each cell's edges and the points just inside and just past them.
TEST_F(GridList, EdgesAndHitTestsMeetAtTheFirstLastAndOnePastLastCells) {
    struct {
        int32_t first_column, first_row;
    } const scrolls[] = {{0, 0}, {5, 3}};
    for (const auto& s : scrolls) {
        scroll_to(s.first_column, s.first_row);
        for (const int32_t row : {0, 7, 8}) {
            const int32_t top = (row - s.first_row) * 16 + 20;
            EXPECT_EQ(grid_->row_top_get_f(row), top) << row;
            EXPECT_EQ(grid_->row_bottom_get_f(row), top + 16) << row;
            EXPECT_EQ(row_at(45, top), row) << row;
            EXPECT_EQ(row_at(45, top + 15), row) << row;
            EXPECT_EQ(row_at(45, top + 16), row + 1) << row;
        }
        for (const int32_t column : {0, 11, 12}) {
            const int32_t left = (column - s.first_column) * 10 + 40;
            EXPECT_EQ(grid_->column_left_get_f(column), left) << column;
            EXPECT_EQ(grid_->column_right_get_f(column), left + 10) << column;
            EXPECT_EQ(column_at(left, 25), column) << column;
            EXPECT_EQ(column_at(left + 9, 25), column) << column;
            EXPECT_EQ(column_at(left + 10, 25), column + 1) << column;
        }
    }
}

TEST_F(GridList, ZeroSizedCellsHitTheFirstRowAndColumnEverywhere) {
    scroll_to(4, 2);
    grid_->cell_width_set(0);
    grid_->cell_height_set(0);
    for (const int32_t d : {0, 199, -50}) {
        EXPECT_EQ(column_at(d, d), 0) << d;
        EXPECT_EQ(row_at(d, d), 0) << d;
    }
}

TEST_F(GridList, StripsContentAndMinimumSize) {
    gm_2d_rect_type r{};
    grid_->content_rect_get(&r);
    EXPECT_EQ(r, (gm_2d_rect_type{40, 70, 220, 330}));
    grid_->drag_hilite_rect_get(&r);
    EXPECT_EQ(r, (gm_2d_rect_type{40, 70, 220, 330})) << "a drag hilites the cells only";
    grid_->margin_rect_left_get(&r);
    EXPECT_EQ(r, (gm_2d_rect_type{20, 30, 220, 70}));
    grid_->margin_rect_top_get(&r);
    EXPECT_EQ(r, (gm_2d_rect_type{20, 30, 40, 330}));
    int16_t width = 0, height = 0;
    grid_->min_size_get(&width, &height);
    EXPECT_EQ(width, 50);
    EXPECT_EQ(height, 36);
}

TEST_F(GridList, CellRangesAreRowInclusiveColumnExclusiveAndClampedFarAway) {
    scroll_to(2, 1);
    struct {
        int32_t first_row, first_column, last_row, end_column;
        gm_2d_rect_type rect;
    } const cases[] = {
        {1, 2, 1, 3, {20, 40, 36, 50}},           // the first visible cell
        {2, 3, 4, 6, {36, 50, 84, 80}},           // rows 2..4, columns 3..5
        {2, 5, 3, 5, {36, 70, 68, 70}},           // an empty column range
        {0, 0, 0, 100000, {4, 20, 20, 32000}},    // columns far right
        {0, -100000, 0, 1, {4, -32000, 20, 30}},  // columns far left
        {0, 0, 100000, 1, {4, 20, 32000, 30}},    // rows far below: no wrapped edge
        {-100000, 0, 0, 1, {-32000, 20, 20, 30}}, // rows far above
    };
    for (const auto& c : cases) {
        gm_2d_rect_type r{};
        grid_->cell_range_rect_get(c.first_row, c.first_column, c.last_row, c.end_column, &r);
        EXPECT_EQ(r, c.rect) << c.first_row << "," << c.first_column << " " << c.last_row << "," << c.end_column;
    }
    // Hit tests use the same rectangle, in the item's own coordinates.
    struct {
        gm_2d_point_type point;
        bool in;
    } const points[] = {{{36, 50}, true}, {{83, 79}, true}, {{84, 79}, false}, {{83, 80}, false}, {{35, 50}, false}};
    for (const auto& p : points)
        EXPECT_EQ(grid_->cell_selection_hit_test_f(2, 3, 4, 6, &p.point), p.in) << p.point.v << "," << p.point.h;
}

TEST_F(GridList, SelectionFramesAreOnePixelForNarrowCellsOrAnInactiveView) {
    grid_->selection_rect_frame_width_set(3);
    grid_->activate();
    EXPECT_EQ(grid_->selection_rect_frame_width_get_f(), 3);
    grid_->cell_width_set(3);
    EXPECT_EQ(grid_->selection_rect_frame_width_get_f(), 1) << "cells 3 pixels wide";
    grid_->cell_width_set(4);
    grid_->deactivate();
    EXPECT_EQ(grid_->selection_rect_frame_width_get_f(), 1) << "inactive";
    grid_->activate();
    EXPECT_EQ(grid_->selection_rect_frame_width_get_f(), 3);
}

TEST_F(GridList, AnEmptyColumnRangeDrawsOneVerticalLine) {
    const auto draw = [&](int32_t end_column) {
        grid_->current_view_push_set();
        gm_2d_rect_type whole{0, 0, 300, 400};
        gm_2d_rect_clear(&whole);
        gm_color_foreground_set(1);
        grid_->cell_selection_draw(1, 2, 2, end_column); // rows 1..2 are v 36..68, column 2 at h 60
        ve_view_class::current_view_pop();
    };
    const uint32_t white = 0xFFFFFF;
    draw(2);
    EXPECT_NE(pixel(60, 40), white) << "the line at the column's left edge";
    EXPECT_NE(pixel(60, 67), white);
    EXPECT_EQ(pixel(61, 40), white);
    EXPECT_EQ(pixel(65, 36), white) << "no top edge";
    draw(4);
    EXPECT_NE(pixel(60, 50), white) << "a frame's left side";
    EXPECT_NE(pixel(79, 50), white) << "and right side";
    EXPECT_NE(pixel(70, 36), white) << "and top";
    EXPECT_EQ(pixel(70, 50), white) << "framed, not filled";
}

TEST_F(GridList, ACellWidthUpdateRedrawsTheItem) {
    grid_->draws = 0;
    grid_->cell_width_update(24);
    EXPECT_EQ(grid_->draws, 1);
    EXPECT_EQ(grid_->column_left_get_f(1), 64);
}

} // namespace
