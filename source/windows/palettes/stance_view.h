// The stance grid: the cells of a palette's stances (one per live stance, by ordinal, in rows
// of the info record's columns), their figures drawn in the palette's view and style with the
// names below, the selection mark, hit tests, the fitting of a palette window to its stances,
// and the stance view class, a grid that fills its own bounds (the palette preview panel's).
// Texts are drawn at size 9; cells are the stance size + 6 wide and, with names, a text line
// higher. Drawing goes into the current port.
#pragma once

#include <cstdint>

#include "view_framework/view_item.h"
#include "dance/stance_palette.h"

constexpr int16_t SN_TEXT_SIZE = 9;
constexpr int16_t SN_CELL_MARGIN = 6; // a cell is this much wider and taller than its stance
constexpr int16_t SN_NAME_INSET = 7;  // a name is fitted into the cell's width less this
constexpr int16_t SN_SCREEN_MARGIN = 20;

// A grid's shape: columns and rows, and the size it takes in pixels.
struct SN_GRID_LAYOUT_TYPE {
    int16_t columns;
    int16_t rows;
    int32_t width;
    int32_t height;
};

// The text line of size 9 (ascent + descent + leading) in the current port; 0 without one.
int16_t sn_stance_line_height_get_f();
// The palette window's grid for `count` stances of the info's size, as high as `available`
// pixels allow, in 32-bit arithmetic: at least two columns and one row, never more columns than
// stances beyond two; a line of `line` pixels for names.
SN_GRID_LAYOUT_TYPE sn_stance_palette_layout_get_f(const SN_STANCE_PALETTE_INFO_TYPE* info, int32_t count, int16_t line,
                                                   int32_t available);
// Fits the document's palette window to its stances: the layout stored in its info record and
// the window sized to the grid below item 0's top. Nothing without the window or its item 0.
void sn_stance_palette_size_set(int32_t document);
// Lays a stance view of width x height out on the info record: the column count giving the
// largest square cells (ties keep fewer columns; one stance takes min(width, height)), the rows,
// a stance size of that less 6 (less a line with names, never below 10 then), style outline.
void sn_stance_view_size_calc(SN_INFO_HNDL info, int32_t count, int16_t width, int16_t height, int16_t line);

// The cell of an ordinal with the grid's top left at (h, v): cells share their border lines,
// the last row and column are one pixel larger. The rectangle is untouched without an info
// record; the column count is taken as at least 1.
void sn_stance_rect_get(DT_DATA_HNDL palette, int32_t ordinal, int16_t h, int16_t v, gm_2d_rect_type* rect);
// The first ordinal whose cell holds the point; -1 when none.
int32_t sn_stance_hit_get_f(DT_DATA_HNDL palette, int16_t h, int16_t v, gm_2d_point_type point);
// Draws every stance whose cell meets the update rectangle: the figure (unless names only),
// framed, and its name fitted to the cell's width - 7 when names are shown. Stops at the next
// stance when the window's redraw is interrupted. Nothing without skeleton, keys or names. The
// second and fifth arguments are not used.
void sn_stance_draw(DT_DATA_HNDL palette, int32_t unused, int16_t h, int16_t v, bool active,
                    const gm_2d_rect_type* update);
// Draws (or, erasing, takes away) the selected stance's mark: inverted in the names-only view,
// else a 2-pixel frame when active and a pressed bevel when not.
void sn_stance_selection_draw(DT_DATA_HNDL palette, int16_t h, int16_t v, bool active, bool erase);
// The mark moves from the cell of `old` (-1 none) to that of `now` after a click.
void sn_stance_selection_move_draw(DT_DATA_HNDL palette, int16_t h, int16_t v, int32_t old, int32_t now);

class sn_stance_view_class : public vic_view_item_class {
public:
    // A new stance view in the parent (user data 0, no title) showing the document (-1 none);
    // null, the half-made view disposed, after an error.
    static sn_stance_view_class* stance_view_create_f(ve_view_class* parent, int16_t id, int16_t kind, int16_t top,
                                                      int16_t left, int16_t bottom, int16_t right, int32_t document);
    // When visible: laid out on the document's settings for the drawing only, the stances and
    // the selection mark drawn; the document's settings stay as they were.
    void draw() override;
    // F, R and T show the stances from the front, the right and the top; false for other keys
    // or without data.
    bool key(int32_t character, int32_t key_code, int32_t modifiers, int32_t time) override;
    // Selects the stance under the point and applies it (command 19 with the document); true
    // when a stance was hit.
    bool click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;

    virtual int32_t document_id_get_f() const { return document_; }
    void document_id_set(int32_t document) { document_ = document; }
    // Lays the grid out on the document's info record for the view's bounds.
    void size_calc(SN_INFO_HNDL info);

private:
    int32_t document_{-1};
};
