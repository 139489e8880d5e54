// Scrolling lists of cells: the stand-in for the platform's list records that the list views
// of the view framework wrap. A list has rows and columns of cells (each a run of bytes),
// equal cell sizes, a view rectangle (local to its window's port) showing the cells from a
// first visible row and column, optional scroll bars just outside the view (right and
// bottom, 16 pixels), a selection, and a definition that draws and highlights one cell. Rows
// and columns are 32-bit and cell rectangles are computed in 32 bits, so lists far longer
// than a 16-bit coordinate reaches place and hit-test every row. A null list is ignored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics_manager.h"
#include "platform/scroll_bar.h"

// Definition messages.
enum : int16_t {
    LST_MESSAGE_DRAW = 1,
    LST_MESSAGE_HILITE = 2,
};
// Selection flags: only one cell selected at a time.
constexpr uint8_t LST_ONLY_ONE = 128;
// List flags: drawing is off (the list is hidden).
constexpr int16_t LST_FLAG_DRAWING_OFF = 8;
constexpr int16_t LST_SCROLL_BAR_WIDTH = 16;
// The most rows a list holds.
constexpr int32_t LST_ROW_LIMIT = 10000000;
// Where row_add_f puts rows at the end.
constexpr int32_t LST_ROW_END = 32000;

struct lst_list_type;
using lst_list_ref = lst_list_type*;
// Draws (LST_MESSAGE_DRAW) or highlights (LST_MESSAGE_HILITE) one cell in the current port.
using lst_definition_proc = void (*)(int16_t message, bool selected, const gm_2d_rect_type* rect, int32_t column,
                                     int32_t row, lst_list_ref list);

struct lst_list_type {
    gm_2d_rect_type view{}; // the cells' area
    int32_t rows = 0, columns = 0;
    int16_t cell_width = 0, cell_height = 0;
    int32_t top_row = 0, left_column = 0; // the first visible cell
    std::vector<std::string> cells;       // row by row, columns per row
    std::vector<uint8_t> selected;
    uint8_t selection_flags = 0;
    int16_t flags = 0;
    bool active = true;
    bool drawing = true;
    bool has_horizontal = false, has_vertical = false;
    sc_control_type horizontal{}, vertical{};
    int32_t horizontal_scale = 1, vertical_scale = 1; // 32-bit positions onto the bars' 16 bits
    lst_definition_proc definition = nullptr;         // null: text cells
    void* user = nullptr;
    int32_t last_column = -1, last_row = -1; // the cell of the last click
    uint32_t last_click_time = 0;
};

// A list over view with that many rows and columns; a cell size of 0 takes the view's width
// and the current port's line height. Null when out of memory.
lst_list_ref lst_list_create_f(const gm_2d_rect_type* view, int32_t rows, int32_t columns, int16_t cell_width,
                               int16_t cell_height, lst_definition_proc definition, bool horizontal_bar,
                               bool vertical_bar);
void lst_list_dispose(lst_list_ref list);
// Adds count empty rows before `row` (past the end: at the end); answers the first row added,
// -1 when none could be (count below 1, out of memory or past LST_ROW_LIMIT rows).
int32_t lst_row_add_f(lst_list_ref list, int32_t count, int32_t row);
// Deletes count rows from `row` (count 0: every row).
void lst_row_delete(lst_list_ref list, int32_t count, int32_t row);
// A cell's bytes; a cell outside the list is ignored (the getter answers false).
void lst_cell_set(lst_list_ref list, int32_t column, int32_t row, const void* data, int32_t length);
bool lst_cell_get_f(lst_list_ref list, int32_t column, int32_t row, std::string* out);
// Selects or deselects a cell (with only-one selection, selecting deselects the others).
void lst_select(lst_list_ref list, bool select, int32_t column, int32_t row);
bool lst_selected_f(lst_list_ref list, int32_t column, int32_t row);
// The first selected cell row by row from (0, 0); false (outputs untouched) when none.
bool lst_selection_get_f(lst_list_ref list, int32_t* column, int32_t* row);
// Scrolls so the first selected cell is in view.
void lst_auto_scroll(lst_list_ref list);
// Scrolls by whole cells (kept within the list) and redraws when drawing is on.
void lst_scroll(lst_list_ref list, int32_t columns, int32_t rows);
// The cell's rectangle, clamped to 16-bit coordinates; whether any of it lies in the view.
bool lst_cell_rect_get_f(lst_list_ref list, int32_t column, int32_t row, gm_2d_rect_type* rect);
// The cell under a point of the view; false outside the view or past the last row or column.
bool lst_cell_at_f(lst_list_ref list, gm_2d_point_type point, int32_t* column, int32_t* row);
// How many rows (whole or cut) the view shows.
int32_t lst_visible_rows_f(lst_list_ref list);
// Draws every visible cell and the scroll bars into the current port (drawing on).
void lst_update(lst_list_ref list);
void lst_cell_draw(lst_list_ref list, int32_t column, int32_t row);
void lst_activate(lst_list_ref list, bool active);
void lst_drawing_mode_set(lst_list_ref list, bool drawing);
// The view's size (the scroll bars follow); the cell size; the view rectangle.
void lst_size(lst_list_ref list, int16_t width, int16_t height);
void lst_cell_size_set(lst_list_ref list, int16_t width, int16_t height);
void lst_view_bounds_set(lst_list_ref list, const gm_2d_rect_type* view);
// A mouse-down at a local point: on a scroll bar it scrolls (tracking the mouse); on a cell
// it selects it (following the mouse while held); answers true for the second click on one
// cell within the double-click time.
bool lst_click_f(lst_list_ref list, gm_2d_point_type point, int32_t modifiers, uint32_t when);
// The scroll bar part under a point (SC_PART_NONE when none).
int16_t lst_scroll_bar_part_at_f(lst_list_ref list, gm_2d_point_type point);
// The text list's definition: the cell's bytes at the left, highlighted when selected.
void lst_text_definition(int16_t message, bool selected, const gm_2d_rect_type* rect, int32_t column, int32_t row,
                         lst_list_ref list);
