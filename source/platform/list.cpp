/*
 * Runs a scrolling grid of text cells with a selection and two scroll bars. Texts and selection
 * flags sit in two parallel vectors, row by row, which must grow and shrink together because
 * lst_index serves both. View, cell size, first row and first column decide what shows; once they
 * change, lst_bars_follow has to bring the bars into line. A click goes to a bar or a cell, and a
 * tracking callback then scrolls or selects. Scrolling and selecting redraw at once if drawing is
 * on and a port is current, while adding, deleting and resizing leave that to the caller.
 */
#include "platform/list.h"

#include <algorithm>
#include <new>

#include "core/utilities.h"
#include "platform/native_control.h"

namespace {

constexpr int32_t kShortMax = 32767;
// Stays below the 16-bit limit so that small additions to a clamped edge, such as the text indent,
// still fit.
constexpr int32_t kCoordinateLimit = 32000;
constexpr int16_t kTextIndent = 4;

int16_t lst_clamp16(int64_t v) { return int16_t(std::clamp<int64_t>(v, -kCoordinateLimit, kCoordinateLimit)); }

int32_t lst_visible_columns(const lst_list_type* l) {
    const int32_t width = l->view.right - l->view.left;
    // Rounds up so that a partly shown column counts: width 100 with cells of 30 gives 129 / 30,
    // which is 4.
    return l->cell_width > 0 ? std::max<int32_t>(1, (width + l->cell_width - 1) / l->cell_width) : 1;
}

// The first visible row and column at which the last row and column show whole.
int32_t lst_top_row_max(const lst_list_type* l) {
    // Only whole rows count here: 10 rows in a view of 100 with cells of 30 show 3 whole, so the
    // last first row is 7. At least one is assumed, which keeps the last row reachable when a cell
    // is taller than the view.
    const int32_t whole = l->cell_height > 0 ? (l->view.bottom - l->view.top) / l->cell_height : l->rows;
    return std::max<int32_t>(0, l->rows - std::max<int32_t>(whole, 1));
}
int32_t lst_left_column_max(const lst_list_type* l) {
    const int32_t whole = l->cell_width > 0 ? (l->view.right - l->view.left) / l->cell_width : l->columns;
    return std::max<int32_t>(0, l->columns - std::max<int32_t>(whole, 1));
}

// The bars just outside the view; their 16-bit values stand for the first visible row and
// column divided by the scale.
void lst_bars_follow(lst_list_type* l) {
    const gm_2d_rect_type& v = l->view;
    l->vertical.bounds = {int16_t(v.top - 1), v.right, int16_t(v.bottom + 1), int16_t(v.right + LST_SCROLL_BAR_WIDTH)};
    l->horizontal.bounds = {v.bottom, int16_t(v.left - 1), int16_t(v.bottom + LST_SCROLL_BAR_WIDTH),
                            int16_t(v.right + 1)};
    const int32_t rows_max = lst_top_row_max(l), columns_max = lst_left_column_max(l);
    // Keeps the bar's maximum within 16 bits: a furthest row of 100000 gives scale 3 + 1 = 4 and a
    // maximum of 25000. Short lists get scale 1.
    l->vertical_scale = rows_max / kShortMax + 1;
    l->horizontal_scale = columns_max / kShortMax + 1;
    l->vertical.minimum = l->horizontal.minimum = 0;
    l->vertical.maximum = int16_t(rows_max / l->vertical_scale);
    l->horizontal.maximum = int16_t(columns_max / l->horizontal_scale);
    // Reads top_row as it stands, so callers must bring it into range first.
    l->vertical.value = int16_t(l->top_row / l->vertical_scale);
    l->horizontal.value = int16_t(l->left_column / l->horizontal_scale);
    // Turning drawing off hides the bars too, although the list still remembers that it has them.
    l->vertical.visible = l->has_vertical && l->drawing;
    l->horizontal.visible = l->has_horizontal && l->drawing;
    l->vertical.active = l->horizontal.active = l->active;
}

bool lst_cell_inside(const lst_list_type* l, int32_t column, int32_t row) {
    return column >= 0 && row >= 0 && column < l->columns && row < l->rows;
}

size_t lst_index(const lst_list_type* l, int32_t column, int32_t row) {
    // With 5 columns, row 2 and column 3 give 13. Widening before the product keeps a long list
    // from overflowing 32 bits. The cell must be inside the list, as nothing is checked here.
    return size_t(row) * size_t(l->columns) + size_t(column);
}

void lst_draw_one(lst_list_type* l, int32_t column, int32_t row) {
    gm_2d_rect_type rect{};
    // A cell wholly outside the view is not drawn.
    if (!lst_cell_rect_get_f(l, column, row, &rect)) return;
    gm_2d_rect_type clipped{};
    // A cell only partly in view must not paint past the view's edge, so the clip is its overlap
    // with the view. The push is matched by the pop after the definition has drawn.
    gm_2d_rect_intersect(&rect, &l->view, &clipped);
    gm_clip_push_set(&clipped);
    // The flag survives deactivation, but the cell is drawn as selected only while the list is
    // active.
    const bool selected = l->selected[lst_index(l, column, row)] != 0;
    (l->definition ? l->definition : lst_text_definition)(LST_MESSAGE_DRAW, selected && l->active, &rect, column, row,
                                                          l);
    gm_clip_pop();
}

// Scrolls to a first visible row and column (kept within the list); whether they changed.
bool lst_scroll_to(lst_list_type* l, int32_t column, int32_t row) {
    // Limits the target first, so scrolling past an end stops there, and a scroll that moves
    // nothing costs no redraw.
    column = std::clamp<int32_t>(column, 0, lst_left_column_max(l));
    row = std::clamp<int32_t>(row, 0, lst_top_row_max(l));
    if (column == l->left_column && row == l->top_row) return false;
    l->left_column = column;
    l->top_row = row;
    // The bars are brought up to date before lst_update, which draws them along with the cells.
    lst_bars_follow(l);
    if (l->drawing && hg_current_port_get()) lst_update(l);
    return true;
}

// What the tracking callback needs between calls. The part is the one first pressed, and step is
// the signed count of rows or columns for an arrow or page press.
struct lst_bar_drag {
    lst_list_type* list;
    sc_control_type* bar;
    int16_t part;
    int16_t grab; // the mouse from the thumb's leading edge
    int32_t step;
};

bool lst_bar_vertical(const lst_bar_drag* d) { return d->bar == &d->list->vertical; }

void lst_bar_follow(gm_2d_point_type at, bool timed, void* data) {
    auto* d = static_cast<lst_bar_drag*>(data);
    lst_list_type* l = d->list;
    const bool vertical = lst_bar_vertical(d);
    if (d->part == SC_PART_THUMB) {
        // The thumb moves only with the mouse, so timed calls have nothing to do.
        if (timed) return;
        // Taking off the grab distance keeps the thumb at the same place under the mouse instead
        // of jumping its edge there.
        const int32_t value = sc_control_value_at_f(d->bar, (vertical ? at.v : at.h) - d->grab);
        const int32_t scale = vertical ? l->vertical_scale : l->horizontal_scale;
        // Turns the bar's value back into a row or column: value 25 at scale 4 is row 100. The
        // other direction keeps its place.
        lst_scroll_to(l, vertical ? l->left_column : value * scale, vertical ? value * scale : l->top_row);
        return;
    }
    // Arrows and page areas act only while the mouse is over the part first pressed; moving off it
    // pauses the scrolling.
    if (sc_control_part_find_f(d->bar, at) != d->part) return;
    lst_scroll(l, vertical ? 0 : d->step, vertical ? d->step : 0);
}

void lst_bar_click(lst_list_type* l, sc_control_type* bar, gm_2d_point_type point) {
    const int16_t part = sc_control_part_find_f(bar, point);
    if (part == SC_PART_NONE) return;
    const bool vertical = bar == &l->vertical;
    // A page is one less than the visible count, so a row or column stays in sight as a link: 4
    // visible rows move by 3. It is never below 1.
    const int32_t page = std::max<int32_t>(1, (vertical ? lst_visible_rows_f(l) : lst_visible_columns(l)) - 1);
    gm_2d_rect_type thumb{};
    sc_control_thumb_rect_get(bar, &thumb);
    lst_bar_drag d{l, bar, part, int16_t(vertical ? point.v - thumb.top : point.h - thumb.left),
                   part == SC_PART_UP        ? -1
                   : part == SC_PART_DOWN    ? 1
                   : part == SC_PART_PAGE_UP ? -page
                                             : page};
    bar->hilited_part = part;
    // The first step is taken at once, before tracking starts. The thumb is left out because it
    // has not moved yet.
    if (part != SC_PART_THUMB) lst_bar_follow(point, true, &d);
    nc_mouse_track_f(point, part != SC_PART_THUMB, lst_bar_follow, &d);
    // The hilite lasts for the tracking only, and the redraw below shows the bar without it.
    bar->hilited_part = SC_PART_NONE;
    if (l->drawing && hg_current_port_get()) sc_control_draw(bar);
}

struct lst_cell_drag {
    lst_list_type* list;
};

void lst_cell_follow(gm_2d_point_type at, bool, void* data) {
    lst_list_type* l = static_cast<lst_cell_drag*>(data)->list;
    int32_t column = 0, row = 0;
    // Dragging adds the cell under the mouse and never takes one away. Cells already selected are
    // passed over, so resting on one does no work.
    if (lst_cell_at_f(l, at, &column, &row) && !lst_selected_f(l, column, row)) {
        lst_select(l, true, column, row);
        lst_auto_scroll(l);
    }
}

} // namespace

lst_list_ref lst_list_create_f(const gm_2d_rect_type* view, int32_t rows, int32_t columns, int16_t cell_width,
                               int16_t cell_height, lst_definition_proc definition, bool horizontal_bar,
                               bool vertical_bar) {
    if (!view) return nullptr;
    // Gives null when memory runs out. The caller owns the result and hands it to
    // lst_list_dispose.
    auto* l = new (std::nothrow) lst_list_type;
    if (!l) return nullptr;
    l->view = *view;
    // Set before any rows are added, because the column count decides how many cells each row
    // takes.
    l->columns = std::max<int32_t>(columns, 0);
    l->definition = definition;
    l->has_horizontal = horizontal_bar;
    l->has_vertical = vertical_bar;
    int16_t ascent = 0, descent = 0, leading = 0;
    gm_text_info_get(&ascent, &descent, &leading);
    l->cell_width = cell_width > 0 ? cell_width : int16_t(std::max(1, view->right - view->left));
    // A height of zero or less takes one text line in the port's present font: ascent 9, descent 2
    // and leading 2 give 13. Without a port the metrics are 0 and the height becomes 1, so later
    // divisions hold.
    l->cell_height = cell_height > 0 ? cell_height : int16_t(std::max(1, ascent + descent + leading));
    // Rows go in through the normal path so that the row count and both vectors agree. If that
    // fails the half-made list is freed.
    if (rows > 0 && lst_row_add_f(l, rows, 0) < 0) {
        delete l;
        return nullptr;
    }
    lst_bars_follow(l);
    return l;
}

void lst_list_dispose(lst_list_ref list) { delete list; }

int32_t lst_row_add_f(lst_list_ref l, int32_t count, int32_t row) {
    // Subtracting from the limit avoids the overflow that adding count to the rows could cause.
    if (!l || count < 1 || count > LST_ROW_LIMIT - l->rows) return -1;
    // A place past the end means append: row 50 in a list of 10 inserts at 10, and 10 is returned.
    row = std::clamp<int32_t>(row, 0, l->rows);
    const size_t at = lst_index(l, 0, row), n = size_t(count) * size_t(l->columns);
    try {
        l->cells.insert(l->cells.begin() + std::ptrdiff_t(at), n, std::string());
        l->selected.insert(l->selected.begin() + std::ptrdiff_t(at), n, uint8_t(0));
    } catch (const std::bad_alloc&) {
        l->cells.resize(lst_index(l, 0, l->rows));
        l->selected.resize(l->cells.size());
        return -1;
    }
    // Counted only after both vectors have grown, so the row count never runs ahead of the cells.
    l->rows += count;
    lst_bars_follow(l);
    return row;
}

void lst_row_delete(lst_list_ref l, int32_t count, int32_t row) {
    if (!l) return;
    // A count of 0 empties the whole list, whatever row was given.
    if (count == 0) {
        row = 0;
        count = l->rows;
    }
    if (row < 0 || row >= l->rows || count < 1) return;
    // Trims a count that runs past the end: 5 rows from row 8 of 10 removes 2.
    count = std::min(count, l->rows - row);
    const auto from = std::ptrdiff_t(lst_index(l, 0, row)), to = std::ptrdiff_t(lst_index(l, 0, row + count));
    l->cells.erase(l->cells.begin() + from, l->cells.begin() + to);
    l->selected.erase(l->selected.begin() + from, l->selected.begin() + to);
    l->rows -= count;
    // A shorter list may no longer reach the old first row, so it is pulled back before the bars
    // take their values from it.
    l->top_row = std::clamp<int32_t>(l->top_row, 0, lst_top_row_max(l));
    lst_bars_follow(l);
}

void lst_cell_set(lst_list_ref l, int32_t column, int32_t row, const void* data, int32_t length) {
    if (!l || !lst_cell_inside(l, column, row)) return;
    // Takes bytes by length, so zero bytes within the text are kept. Null data or a negative
    // length empties the cell. Nothing is redrawn; lst_cell_draw does that.
    l->cells[lst_index(l, column, row)].assign(static_cast<const char*>(data), data ? size_t(std::max(length, 0)) : 0);
}

bool lst_cell_get_f(lst_list_ref l, int32_t column, int32_t row, std::string* out) {
    if (!l || !out || !lst_cell_inside(l, column, row)) return false;
    *out = l->cells[lst_index(l, column, row)];
    return true;
}

void lst_select(lst_list_ref l, bool select, int32_t column, int32_t row) {
    if (!l || !lst_cell_inside(l, column, row)) return;
    const bool draw = l->drawing && hg_current_port_get();
    if (select && (l->selection_flags & LST_ONLY_ONE)) {
        int32_t c = 0, r = 0;
        // Each pass clears the first selected cell found, so the next pass finds the one after it.
        // Stopping at the wanted cell saves clearing and redrawing it.
        while (lst_selection_get_f(l, &c, &r) && (c != column || r != row)) {
            l->selected[lst_index(l, c, r)] = 0;
            if (draw) lst_draw_one(l, c, r);
        }
    }
    uint8_t& flag = l->selected[lst_index(l, column, row)];
    // No change means no redraw, so selecting a selected cell costs nothing visible.
    if (flag == uint8_t(select)) return;
    // Stored as exactly 0 or 1, since lst_selection_get_f searches for the value 1.
    flag = uint8_t(select);
    if (draw) lst_draw_one(l, column, row);
}

bool lst_selected_f(lst_list_ref l, int32_t column, int32_t row) {
    return l && lst_cell_inside(l, column, row) && l->selected[lst_index(l, column, row)];
}

bool lst_selection_get_f(lst_list_ref l, int32_t* column, int32_t* row) {
    // Guards the division by the column count below.
    if (!l || l->columns <= 0) return false;
    const auto it = std::find(l->selected.begin(), l->selected.end(), uint8_t(1));
    if (it == l->selected.end()) return false;
    const size_t index = size_t(it - l->selected.begin());
    // Undoes lst_index: index 13 with 5 columns is column 3, row 2. The first selected cell in row
    // order is the one reported, and either pointer may be null.
    if (column) *column = int32_t(index % size_t(l->columns));
    if (row) *row = int32_t(index / size_t(l->columns));
    return true;
}

void lst_auto_scroll(lst_list_ref l) {
    int32_t column = 0, row = 0;
    if (!lst_selection_get_f(l, &column, &row)) return;
    const int32_t whole_rows =
        std::max<int32_t>(1, l->cell_height > 0 ? (l->view.bottom - l->view.top) / l->cell_height : 1);
    const int32_t whole_columns =
        std::max<int32_t>(1, l->cell_width > 0 ? (l->view.right - l->view.left) / l->cell_width : 1);
    int32_t top = l->top_row, left = l->left_column;
    // Scrolls no further than needed: with first row 0 and 3 whole rows, row 5 gives first row 3,
    // so that it shows last. A row already in view changes nothing.
    if (row < top)
        top = row;
    else if (row >= top + whole_rows)
        top = row - whole_rows + 1;
    if (column < left)
        left = column;
    else if (column >= left + whole_columns)
        left = column - whole_columns + 1;
    lst_scroll_to(l, left, top);
}

void lst_scroll(lst_list_ref l, int32_t columns, int32_t rows) {
    // Counts relative to the present place; lst_scroll_to stops it at the ends.
    if (l) lst_scroll_to(l, l->left_column + columns, l->top_row + rows);
}

bool lst_cell_rect_get_f(lst_list_ref l, int32_t column, int32_t row, gm_2d_rect_type* rect) {
    if (!l || !rect) return false;
    // Worked out in 64 bits because a far row times the cell height can pass 32 bits. With the
    // view's top at 100, first row 5 and height 20, row 7 starts at 140.
    const int64_t top = l->view.top + int64_t(row - l->top_row) * l->cell_height;
    const int64_t left = l->view.left + int64_t(column - l->left_column) * l->cell_width;
    *rect = {lst_clamp16(top), lst_clamp16(left), lst_clamp16(top + l->cell_height), lst_clamp16(left + l->cell_width)};
    // Compares the unclamped edges, and a partly visible cell counts. rect is filled in even when
    // the result is false.
    return top < l->view.bottom && top + l->cell_height > l->view.top && left < l->view.right &&
           left + l->cell_width > l->view.left;
}

bool lst_cell_at_f(lst_list_ref l, gm_2d_point_type point, int32_t* column, int32_t* row) {
    // Once the point is known to be inside the view the differences below can't be negative, and
    // the size checks prevent division by zero.
    if (!l || !gm_2d_point_in_rect(point, &l->view) || l->cell_height <= 0 || l->cell_width <= 0) return false;
    const int32_t r = l->top_row + (point.v - l->view.top) / l->cell_height;
    const int32_t c = l->left_column + (point.h - l->view.left) / l->cell_width;
    // The view may reach past the last row or column, and a point there hits no cell.
    if (!lst_cell_inside(l, c, r)) return false;
    if (column) *column = c;
    if (row) *row = r;
    return true;
}

int32_t lst_visible_rows_f(lst_list_ref l) {
    // Gives 0 for a cell without height, where the column count gives 1.
    if (!l || l->cell_height <= 0) return 0;
    return (l->view.bottom - l->view.top + l->cell_height - 1) / l->cell_height;
}

void lst_update(lst_list_ref l) {
    if (!l || !l->drawing || !hg_current_port_get()) return;
    // Clears the whole view first, so space past the last row or column is left blank.
    gm_2d_rect_clear(&l->view);
    const int32_t last_row = std::min(l->rows, l->top_row + lst_visible_rows_f(l));
    const int32_t last_column = std::min(l->columns, l->left_column + lst_visible_columns(l));
    for (int32_t row = l->top_row; row < last_row; ++row)
        for (int32_t column = l->left_column; column < last_column; ++column) lst_draw_one(l, column, row);
    if (l->vertical.visible) sc_control_draw(&l->vertical);
    if (l->horizontal.visible) sc_control_draw(&l->horizontal);
}

void lst_cell_draw(lst_list_ref l, int32_t column, int32_t row) {
    // Makes the checks that lst_draw_one leaves to its callers.
    if (l && l->drawing && hg_current_port_get() && lst_cell_inside(l, column, row)) lst_draw_one(l, column, row);
}

void lst_activate(lst_list_ref l, bool active) {
    if (!l) return;
    l->active = active;
    // Passes the new state to the bars but draws nothing; the cells show it at the next update.
    lst_bars_follow(l);
}

void lst_drawing_mode_set(lst_list_ref l, bool drawing) {
    if (!l) return;
    // With drawing off, changes are recorded without being shown, so a batch can be made and then
    // shown by one lst_update once drawing is back on.
    l->drawing = drawing;
    lst_bars_follow(l);
}

void lst_size(lst_list_ref l, int16_t width, int16_t height) {
    if (!l) return;
    l->view.right = int16_t(l->view.left + std::max<int16_t>(width, 0));
    l->view.bottom = int16_t(l->view.top + std::max<int16_t>(height, 0));
    // The limits depend on the view, so the clamping comes after the new edges are set.
    l->top_row = std::clamp<int32_t>(l->top_row, 0, lst_top_row_max(l));
    l->left_column = std::clamp<int32_t>(l->left_column, 0, lst_left_column_max(l));
    lst_bars_follow(l);
}

void lst_cell_size_set(lst_list_ref l, int16_t width, int16_t height) {
    if (!l) return;
    l->cell_width = std::max<int16_t>(width, 1);
    l->cell_height = std::max<int16_t>(height, 1);
    // Passing the present size back through lst_size fits the first row and column to the new
    // cells.
    lst_size(l, int16_t(l->view.right - l->view.left), int16_t(l->view.bottom - l->view.top));
}

void lst_view_bounds_set(lst_list_ref l, const gm_2d_rect_type* view) {
    if (!l || !view) return;
    // Only the corner is set here; lst_size works out the other two edges from it.
    l->view.top = view->top;
    l->view.left = view->left;
    lst_size(l, int16_t(view->right - view->left), int16_t(view->bottom - view->top));
}

int16_t lst_scroll_bar_part_at_f(lst_list_ref l, gm_2d_point_type point) {
    if (!l) return SC_PART_NONE;
    const int16_t part = sc_control_part_find_f(&l->vertical, point);
    return part != SC_PART_NONE ? part : sc_control_part_find_f(&l->horizontal, point);
}

bool lst_click_f(lst_list_ref l, gm_2d_point_type point, int32_t, uint32_t when) {
    if (!l) return false;
    // The bars lie outside the view, so they are tried before the cells. A click on one never
    // counts as a double click.
    for (sc_control_type* bar : {&l->vertical, &l->horizontal}) {
        if (sc_control_part_find_f(bar, point) != SC_PART_NONE) {
            lst_bar_click(l, bar, point);
            return false;
        }
    }
    int32_t column = 0, row = 0;
    if (!lst_cell_at_f(l, point, &column, &row)) {
        // No cell has column or row -1, so a click on empty space breaks up a double click.
        l->last_column = l->last_row = -1;
        return false;
    }
    // Must be worked out before the remembered cell and time are overwritten below.
    const bool twice = column == l->last_column && row == l->last_row &&
                       ut_double_click_check_f(int32_t(l->last_click_time), int32_t(when));
    lst_select(l, true, column, row);
    lst_cell_drag d{l};
    nc_mouse_track_f(point, false, lst_cell_follow, &d);
    // Read after tracking, because a drag can change the selection. With LST_ONLY_ONE this is the
    // cell the drag ended on.
    lst_selection_get_f(l, &l->last_column, &l->last_row);
    l->last_click_time = when;
    return twice;
}

void lst_text_definition(int16_t message, bool selected, const gm_2d_rect_type* rect, int32_t column, int32_t row,
                         lst_list_ref list) {
    if (message != LST_MESSAGE_DRAW && message != LST_MESSAGE_HILITE) return;
    gm_2d_rect_clear(rect);
    std::string text;
    // Outside the list the text stays empty and only the background is cleared.
    lst_cell_get_f(list, column, row, &text);
    int16_t ascent = 0, descent = 0, leading = 0;
    gm_text_info_get(&ascent, &descent, &leading);
    // Centres the text between top and bottom: a rectangle from 0 to 20 with ascent 9 and descent
    // 3 puts the baseline at 13, so the text spans 4 to 16.
    gm_2d_move_to(int16_t(rect->left + kTextIndent), int16_t((rect->top + rect->bottom + ascent - descent) / 2));
    gm_2d_text_draw(text.data(), int16_t(std::min<size_t>(text.size(), size_t(kShortMax))));
    // Comes last so that the hilite covers the text and background already drawn.
    if (selected) gm_2d_rect_hilite(rect);
}
