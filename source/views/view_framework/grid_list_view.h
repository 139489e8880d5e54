// The grid list: the geometry of a list that draws its own cells (the timeline's time view,
// the data browser's displays). Equal cells in rows and columns from 0, a left margin strip
// (row labels) and a top margin strip (column labels), scrolled by the item's own scroll
// axes: the first visible column is the horizontal scroll value, the first visible row the
// vertical one. It keeps no rows and draws nothing itself. Cell edges are measured from the
// top left of the item's bounds and computed in 32 bits; the hit tests take points in the
// window's coordinates and subtract the bounds' top and left.
#pragma once

#include <cstdint>

#include "view_framework/view_item.h"

// Rectangle edges are kept within this distance of 0.
constexpr int32_t LTV_COORD_LIMIT = 32000;

class ltv_list_view_class : public vic_view_item_class {
public:
    int16_t cell_width_get_f() const { return cell_width_; }
    void cell_width_set(int16_t width) { cell_width_ = width; }
    // Sets the cell width and redraws the item.
    void cell_width_update(int16_t width);
    int16_t cell_height_get_f() const { return cell_height_; }
    void cell_height_set(int16_t height) { cell_height_ = height; }
    int16_t margin_left_get_f() const { return margin_left_; }
    void margin_left_set(int16_t width) { margin_left_ = width; }
    int16_t margin_top_get_f() const { return margin_top_; }
    void margin_top_set(int16_t height) { margin_top_ = height; }
    void selection_rect_frame_width_set(int16_t width) { selection_frame_width_ = width; }
    // The pen width of selection frames: the one set while cells are wider than 3 pixels and
    // the view is active, else 1.
    int16_t selection_rect_frame_width_get_f();

    // Edges of columns and rows (right and bottom exclusive).
    int32_t column_left_get_f(int32_t column) const;
    int32_t column_right_get_f(int32_t column) const;
    int32_t row_top_get_f(int32_t row) const;
    int32_t row_bottom_get_f(int32_t row) const;
    // The row / column under a point, counting on past the cell area's edges in both
    // directions; 0 while the cell height / width is 0.
    int32_t row_hit_f(const gm_2d_point_type* point);
    int32_t column_hit_f(const gm_2d_point_type* point);
    // The bounds less the margins (the cell area).
    void content_rect_get(gm_2d_rect_type* rect);
    // The margin strips, each with the top left corner.
    void margin_rect_left_get(gm_2d_rect_type* rect);
    void margin_rect_top_get(gm_2d_rect_type* rect);
    // Clips drawing to the cell area.
    void content_clip_set();
    // The cells of rows first..last (inclusive) and columns first..end (exclusive); every edge
    // within +-32000.
    void cell_range_rect_get(int32_t first_row, int32_t first_column, int32_t last_row, int32_t end_column,
                             gm_2d_rect_type* rect) const;
    // Whether the point lies in those cells' rectangle.
    bool cell_selection_hit_test_f(int32_t first_row, int32_t first_column, int32_t last_row, int32_t end_column,
                                   const gm_2d_point_type* point) const;
    // Frames those cells with the current pen; an empty column range (an insertion point) is a
    // vertical line at its left edge.
    void cell_selection_draw(int32_t first_row, int32_t first_column, int32_t last_row, int32_t end_column) const;

    // A drag hilites the cell area only.
    void drag_hilite_rect_get(gm_2d_rect_type* rect) override;
    // One cell and the margins.
    void min_size_get(int16_t* width, int16_t* height) override;

private:
    int16_t cell_width_{};
    int16_t cell_height_{};
    int16_t margin_left_{};
    int16_t margin_top_{};
    int16_t selection_frame_width_{};
};
