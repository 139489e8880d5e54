/*
 * Does the geometry of a scrolled grid of equal cells: cell numbers to pixel edges, points to cell
 * numbers, and the rectangles built from them. Scroll values count whole cells, so the scrolled
 * row or column starts right at the margin. Edges are worked out in 32 bits or wider and narrowed
 * only when a rectangle is filled, which keeps distant cells from wrapping onto the screen.
 */
#include "view_framework/grid_list_view.h"

#include <algorithm>

#include "platform/graphics_manager.h"

namespace {

int16_t clip_coord(int32_t value) { return int16_t(std::clamp(value, -LTV_COORD_LIMIT, LTV_COORD_LIMIT)); }

// Rounded down, so points above or left of the cell area fall in the rows and columns there.
int32_t cell_index(int32_t offset, int16_t cell_size) { return offset / cell_size - (offset % cell_size < 0 ? 1 : 0); }

// A cell's edge in pixels. A column a billion frames from the scrolled one lies further away
// than an int holds: it is kept this far off, where no screen reaches and sums of a few cell
// sizes still fit.
constexpr int64_t kFarEdge = int64_t(1) << 24;

int32_t cell_edge(int32_t index, int32_t scrolled, int16_t cell_size, int16_t margin) {
    // Column 5 with 3 scrolled, cells 18 wide and a margin of 10 starts at 2 * 18 + 10 = 46. The
    // product is taken in 64 bits, so it is clamped before it can overflow.
    return int32_t(std::clamp<int64_t>((int64_t(index) - scrolled) * cell_size, -kFarEdge, kFarEdge) + margin);
}

} // namespace

void ltv_list_view_class::cell_width_update(int16_t width) {
    cell_width_ = width;
    update(true);
}

int16_t ltv_list_view_class::selection_rect_frame_width_get_f() {
    // Cells 3 pixels wide or less get the thin frame even in an active view.
    return cell_width_ > 3 && active_get_f() ? selection_frame_width_ : 1;
}

int32_t ltv_list_view_class::column_left_get_f(int32_t column) const {
    return cell_edge(column, scroll_value_get_f(VIC_AXIS_HORIZONTAL), cell_width_, margin_left_);
}

int32_t ltv_list_view_class::column_right_get_f(int32_t column) const {
    return column_left_get_f(column) + cell_width_;
}

int32_t ltv_list_view_class::row_top_get_f(int32_t row) const {
    return cell_edge(row, scroll_value_get_f(VIC_AXIS_VERTICAL), cell_height_, margin_top_);
}

int32_t ltv_list_view_class::row_bottom_get_f(int32_t row) const { return row_top_get_f(row) + cell_height_; }

int32_t ltv_list_view_class::row_hit_f(const gm_2d_point_type* point) {
    // Avoids a division by zero before the cells have a height.
    if (cell_height_ == 0) return 0;
    gm_2d_rect_type b{};
    bounds_get(&b);
    // The result is not limited to existing rows. With the bounds at 0, a margin of 10, 18-pixel
    // cells and row 3 scrolled to the top, v = 50 gives row 5 and v = 5 gives row 2.
    return cell_index(point->v - margin_top_ - b.top, cell_height_) + scroll_value_get_f(VIC_AXIS_VERTICAL);
}

int32_t ltv_list_view_class::column_hit_f(const gm_2d_point_type* point) {
    if (cell_width_ == 0) return 0;
    gm_2d_rect_type b{};
    bounds_get(&b);
    return cell_index(point->h - margin_left_ - b.left, cell_width_) + scroll_value_get_f(VIC_AXIS_HORIZONTAL);
}

void ltv_list_view_class::content_rect_get(gm_2d_rect_type* rect) {
    bounds_get(rect);
    rect->top = int16_t(rect->top + margin_top_);
    rect->left = int16_t(rect->left + margin_left_);
}

void ltv_list_view_class::margin_rect_left_get(gm_2d_rect_type* rect) {
    bounds_get(rect);
    // Takes the full height of the bounds, so the top left corner belongs to both this rectangle
    // and the top margin's.
    rect->right = int16_t(rect->left + margin_left_);
}

void ltv_list_view_class::margin_rect_top_get(gm_2d_rect_type* rect) {
    bounds_get(rect);
    rect->bottom = int16_t(rect->top + margin_top_);
}

void ltv_list_view_class::content_clip_set() {
    gm_2d_rect_type content{};
    content_rect_get(&content);
    gm_clip_set(&content);
}

void ltv_list_view_class::cell_range_rect_get(int32_t first_row, int32_t first_column, int32_t last_row,
                                              int32_t end_column, gm_2d_rect_type* rect) const {
    // Far rows are clamped like far columns: a wrapped 16-bit edge would land on screen.
    rect->top = clip_coord(row_top_get_f(first_row));
    rect->left = clip_coord(column_left_get_f(first_column));
    rect->bottom = clip_coord(row_bottom_get_f(last_row));
    // The last row is included but the end column is not. Equal first and end columns therefore
    // give a right edge equal to the left one, a rectangle of no width.
    rect->right = clip_coord(column_right_get_f(end_column - 1));
}

bool ltv_list_view_class::cell_selection_hit_test_f(int32_t first_row, int32_t first_column, int32_t last_row,
                                                    int32_t end_column, const gm_2d_point_type* point) const {
    gm_2d_rect_type r{};
    cell_range_rect_get(first_row, first_column, last_row, end_column, &r);
    return gm_2d_point_in_rect(*point, &r);
}

void ltv_list_view_class::cell_selection_draw(int32_t first_row, int32_t first_column, int32_t last_row,
                                              int32_t end_column) const {
    gm_2d_rect_type r{};
    cell_range_rect_get(first_row, first_column, last_row, end_column, &r);
    // An empty column range is a position between cells, drawn as a vertical line at the column's
    // left edge.
    if (first_column != end_column) {
        gm_2d_rect_frame(&r);
        return;
    }
    gm_2d_move_to(r.left, r.top);
    gm_2d_line_to(r.left, r.bottom);
}

void ltv_list_view_class::drag_hilite_rect_get(gm_2d_rect_type* rect) { content_rect_get(rect); }

void ltv_list_view_class::min_size_get(int16_t* width, int16_t* height) {
    *width = int16_t(cell_width_ + margin_left_);
    *height = int16_t(cell_height_ + margin_top_);
}
