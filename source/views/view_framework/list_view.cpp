/*
 * Joins a view item to a platform list: the view supplies bounds, focus and visibility, while the
 * list holds the cells, the selection and the scroll bars. Keys and clicks act on the list first;
 * the selection before and after is then compared, a difference goes to cell_selected, and opening
 * a row sends the parent a message. Layout runs from the bounds through list_view_rect_get into
 * the list, and view_adjust repeats it after a change of bounds or cell height. A custom list
 * draws through its own definition procedure, which finds the view by the list's user pointer, so
 * that pointer must be set before cells can appear.
 */
#include "view_framework/list_view.h"

#include <algorithm>
#include <cstring>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "core/utilities.h"
#include "host/gfx2d/look_painter.h"

namespace {

constexpr int32_t kListReturn = 13, kListEnter = 3, kListUp = 30, kListDown = 31;
// Home and End are key codes, unlike the character codes above; key tests its two arguments
// separately.
constexpr int32_t kListKeyHome = 0x73, kListKeyEnd = 0x77;
// Both list_view_init_e and list_view_rect_get subtract this room for a bar, and they must agree
// or the cells would jump at the first view_adjust.
constexpr int16_t kListBarRoom = 15;
// The cells lie inside the frame and the focus ring around them.
constexpr int16_t kListCellsInset = HG_LOOK_FOCUS_RING_OUTSET - HG_LOOK_EDIT_FIELD_OUTSET;
constexpr gm_color_type kListWhite{65535, 65535, 65535, 0};

// The program's list definition: every cell to the custom list's cell_draw.
void list_view_definition(int16_t message, bool selected, const gm_2d_rect_type* rect, int32_t column, int32_t row,
                          lst_list_ref list) {
    // A highlight message redraws the whole cell with its selected state, so cell_draw has to
    // handle both looks.
    if (message != LST_MESSAGE_DRAW && message != LST_MESSAGE_HILITE) return;
    // With a null user pointer nothing is drawn. The cast is right only because
    // custom_list_view_init_e stores the pointer as a clv_custom_list_view; another type stored
    // there would break it.
    if (auto* view = static_cast<clv_custom_list_view*>(list->user)) view->cell_draw(column, row, rect, selected);
}

} // namespace

// The template's body is here and not in the header, so only code in this file can instantiate it.
template <class F>
void lvc_list_view_class::in_list_port(F work) {
    vi_in_view_port(this, work);
}

// The order matters: the bars' room comes off the full bounds first, then the inset applies to all
// four edges. Without a list only the inset is taken.
void lvc_list_view_class::list_view_rect_get(gm_2d_rect_type* rect) {
    bounds_get(rect);
    if (list_ && list_->has_vertical) rect->right = int16_t(rect->right - kListBarRoom);
    if (list_ && list_->has_horizontal) rect->bottom = int16_t(rect->bottom - kListBarRoom);
    gm_2d_rect_inset(rect, kListCellsInset, kListCellsInset);
}

bool lvc_list_view_class::list_view_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                                           int16_t right, int32_t rows, int32_t columns, bool horizontal_bar,
                                           bool vertical_bar, lst_definition_proc definition) {
    if (init_view_item_e(parent, id, LVC_ITEM_KIND, top, left, bottom, right, 0, nullptr)) return true;
    bounds_calc();
    gm_2d_rect_type view{};
    bounds_get(&view);
    // There is no list yet to ask for its bars, so list_view_rect_get would leave no room for
    // them; the arguments decide instead.
    if (vertical_bar) view.right = int16_t(view.right - kListBarRoom);
    if (horizontal_bar) view.bottom = int16_t(view.bottom - kListBarRoom);
    gm_2d_rect_inset(&view, kListCellsInset, kListCellsInset);
    in_list_port(
        [&] { list_ = lst_list_create_f(&view, rows, columns, 0, 0, definition, horizontal_bar, vertical_bar); });
    if (!list_) {
        em_error_report(LVC_ERROR_NO_LIST, EM_MANAGER_PLATFORM);
        return true;
    }
    // One cell at most may be selected, which row_selected_get_f and column_selected_get_f count
    // on when they report the first selected cell as the selection.
    list_->selection_flags = LST_ONLY_ONE;
    return em_error_occurred_f();
}

void lvc_list_view_class::dispose() {
    // The list goes before the base class is disposed of, and the pointer is cleared so that the
    // null tests in the other methods hold afterwards.
    lst_list_dispose(list_);
    list_ = nullptr;
    vic_view_item_class::dispose();
}

int32_t lvc_list_view_class::row_count_get_f() const { return list_ ? list_->rows : 0; }

int32_t lvc_list_view_class::row_selected_get_f() const {
    int32_t column = 0, row = 0;
    return lst_selection_get_f(list_, &column, &row) ? row : -1;
}

int32_t lvc_list_view_class::column_selected_get_f() const {
    int32_t column = 0, row = 0;
    return lst_selection_get_f(list_, &column, &row) ? column : -1;
}

// Selecting here does not call cell_selected; key does that itself after comparing the selection.
// A row past the end is clamped: row 12 of 10 becomes row 9. Choosing the row already selected
// returns early, so it does not scroll that row into view.
void lvc_list_view_class::row_selected_set(int32_t row) {
    if (row_count_get_f() == 0 || row < 0) return;
    row = std::min(row, row_count_get_f() - 1);
    const int32_t old = row_selected_get_f();
    if (row == old) return;
    in_list_port([&] {
        // The old row is deselected first, since this call changes one cell at a time and the list
        // should end with a single selection.
        if (old >= 0) lst_select(list_, false, 0, old);
        lst_select(list_, true, 0, row);
        lst_auto_scroll(list_);
    });
}

void lvc_list_view_class::cell_selected(int32_t, int32_t, int32_t, int32_t) { selection_changed(this, 0); }

bool lvc_list_view_class::row_count_set_e(int32_t count) {
    if (!list_) return em_error_occurred_f();
    in_list_port([&] {
        // A count of 0 asks the list to delete all its rows, so the new ones start out empty and
        // the old selection goes with its row.
        lst_row_delete(list_, 0, 0);
        if (count > 0 && lst_row_add_f(list_, count, 0) < 0) em_error_report(LVC_ERROR_NO_LIST, EM_MANAGER_PLATFORM);
    });
    return em_error_occurred_f();
}

int32_t lvc_list_view_class::row_insert_f(int32_t row) {
    const int32_t added = lst_row_add_f(list_, 1, row);
    // The stored number is the row's position at the time of insertion. It is not renumbered when
    // later rows are inserted above it, so it can differ from the current row.
    if (added >= 0 && list_->columns > 1) lst_cell_set(list_, 1, added, &added, int32_t(sizeof added));
    return added;
}

int32_t lvc_list_view_class::row_append_f() { return row_insert_f(row_count_get_f()); }

void lvc_list_view_class::cell_data_set(int32_t column, int32_t row, const void* data, int32_t length) {
    lst_cell_set(list_, column, row, data, length);
}

// The bytes are stored without their terminator, and null text makes an empty cell; row_string_get
// adds a terminator when it reads the cell back.
void lvc_list_view_class::cell_str_set(int32_t column, int32_t row, const char* text) {
    lst_cell_set(list_, column, row, text, text ? int32_t(std::strlen(text)) : 0);
}

bool lvc_list_view_class::row_string_get(int32_t row, char* buffer, int16_t size) {
    std::string text;
    if (!buffer || size <= 0 || !lst_cell_get_f(list_, 0, row, &text)) return false;
    // One byte is kept for the terminator: with size 10, a 12-byte cell gives its first 9 bytes.
    // type_select_f uses this cut to compare beginnings.
    const size_t length = std::min<size_t>(text.size(), size_t(size - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = 0;
    return true;
}

void lvc_list_view_class::cell_update(int32_t column, int32_t row) {
    in_list_port([&] { lst_cell_draw(list_, column, row); });
}

int16_t lvc_list_view_class::cell_height_get_f() { return list_ ? list_->cell_height : 0; }
int16_t lvc_list_view_class::cell_width_get_f() { return list_ ? list_->cell_width : 0; }

void lvc_list_view_class::cell_height_change(int16_t height) {
    lst_cell_size_set(list_, cell_width_get_f(), height);
    view_adjust();
}

// The font is measured with the view current, since the metrics belong to the current port. An
// ascent of 9, a descent of 2 and a leading of 1 give cells 12 pixels high.
void lvc_list_view_class::text_attributes_changed() {
    int16_t ascent = 0, descent = 0, leading = 0;
    in_list_port([&] { gm_text_info_get(&ascent, &descent, &leading); });
    cell_height_change(int16_t(ascent + descent + leading));
}

void lvc_list_view_class::view_adjust() {
    if (!list_) return;
    // The cells follow the bounds while hidden too: a list moved then, and shown before the
    // views around it are, would draw where it stood.
    gm_2d_rect_type view{};
    list_view_rect_get(&view);
    lst_view_bounds_set(list_, &view);
    if (visable_f()) touch(nullptr);
}

void lvc_list_view_class::focus_rect_draw(bool show) {
    gm_2d_rect_type view{};
    list_view_rect_get(&view);
    hg_port* saved = hg_current_port_get();
    current_view_push_set();
    // The ring lies outside the cells, on the parent's ground, so the parent's colours are set up
    // before it is drawn or erased.
    if (ve_view_class* parent = parent_get_f()) parent->color_setup();
    gm_2d_rect_type all = view;
    // The view rectangle stops short of the bars, so it is widened again for the ring to enclose
    // them too.
    if (list_ && list_->has_vertical) all.right = int16_t(all.right + LST_SCROLL_BAR_WIDTH - 1);
    if (list_ && list_->has_horizontal) all.bottom = int16_t(all.bottom + LST_SCROLL_BAR_WIDTH - 1);
    gm_2d_rect_inset(&all, HG_LOOK_EDIT_FIELD_OUTSET, HG_LOOK_EDIT_FIELD_OUTSET);
    hg_look_focus_ring(hg_current_port_get(), gm_rect_to_hg(all), show);
    current_view_pop();
    hg_current_port_set(saved);
}

// ---- drawing ----

void lvc_list_view_class::draw() {
    if (!list_ || !visable_f()) return;
    color_setup();
    // The base class is named because this class's own clear does nothing; a plain call would
    // leave the old contents under the cells.
    vic_view_item_class::clear(nullptr);
    color_setup();
    lst_update(list_);
    gm_2d_rect_type view{};
    list_view_rect_get(&view);
    if (en_appearance_version > 0)
        hg_look_list_frame(hg_current_port_get(), gm_rect_to_hg(view),
                           active_get_f() ? HG_LOOK_ACTIVE : HG_LOOK_INACTIVE);
    else
        frame();
    const ve_view_class* parent = parent_get_f();
    if (parent && parent->keyboard_child_get_f() == this) focus_rect_draw(true);
}

// Erasing is left to draw, so a clear from elsewhere does not wipe the cells.
void lvc_list_view_class::clear(const gm_2d_rect_type*) {}
void lvc_list_view_class::update(bool) { vic_view_item_class::update(false); }

void lvc_list_view_class::color_setup() {
    vic_view_item_class::color_setup();
    if (en_appearance_version > 0) gm_color_rgb_background_set(&kListWhite);
}

void lvc_list_view_class::activate() {
    vic_view_item_class::activate();
    // A hidden list is not activated here; show calls activate again once the view is visible.
    if (!visable_f()) return;
    lst_activate(list_, true);
    touch(nullptr);
}

void lvc_list_view_class::deactivate() {
    vic_view_item_class::deactivate();
    if (visable_f()) lst_activate(list_, false);
}

void lvc_list_view_class::hide() {
    if (list_) {
        // Drawing is switched off before the base class hides the view, so changes to the list's
        // cells meanwhile do not paint over what takes its place.
        list_->flags |= LST_FLAG_DRAWING_OFF;
        lst_drawing_mode_set(list_, false);
    }
    vic_view_item_class::hide();
}

void lvc_list_view_class::show() {
    if (list_) {
        list_->flags &= int16_t(~LST_FLAG_DRAWING_OFF);
        lst_drawing_mode_set(list_, true);
    }
    vic_view_item_class::show();
    // The size is applied after the base class has shown the view, because bounds may have changed
    // while it was hidden; activate follows, as it skips hidden views.
    resize();
    activate();
}

void lvc_list_view_class::resize() {
    if (!list_) return;
    if (visable_f()) vic_view_item_class::resize();
    gm_2d_rect_type view{};
    list_view_rect_get(&view);
    // Each cell becomes as wide as the view, so a single column fills it; the height stays as set
    // by cell_height_change.
    lst_cell_size_set(list_, int16_t(view.right - view.left), list_->cell_height);
    lst_size(list_, int16_t(view.right - view.left), int16_t(view.bottom - view.top));
    view_adjust();
}

// ---- keys, clicks and focus ----

bool lvc_list_view_class::keyboard_enabled_f() { return enable_get_f() && visable_f(); }

bool lvc_list_view_class::keyboard_focus_set_f() {
    if (!vic_view_item_class::keyboard_focus_set_f()) return false;
    touch(nullptr);
    return true;
}

bool lvc_list_view_class::keyboard_focus_clear_f(bool force) {
    if (!vic_view_item_class::keyboard_focus_clear_f(force)) return false;
    touch(nullptr);
    return true;
}

bool lvc_list_view_class::type_select_f(int32_t character, int32_t time, int32_t* row) {
    // A time of 0 means no search is running. With the last key at 100, a key at 129 extends the
    // text, while one at 130 starts a new one.
    const bool continuing = type_select_time_ != 0 && time - type_select_time_ < LVC_TYPE_SELECT_TICKS;
    type_select_index_ = continuing ? int16_t(type_select_index_ + 1) : int16_t(0);
    if (type_select_index_ >= LVC_TYPE_SELECT_SIZE) type_select_index_ = 0;
    type_select_[type_select_index_] = char(character);
    type_select_[type_select_index_ + 1] = 0;
    // Cleared in advance so that a key without a match ends the search, and the next key begins
    // again at the first character.
    type_select_time_ = 0;
    char text[LVC_TYPE_SELECT_SIZE + 1];
    for (int32_t r = 0; r < row_count_get_f(); ++r) {
        // Reads just as many characters as were typed, which turns the equality test into a test
        // of the row's beginning. After "ab" the index is 1, the size 3, and two characters are
        // read.
        if (!row_string_get(r, text, int16_t(type_select_index_ + 2))) continue;
        if (!st_str_equal_ignore_case_f(text, type_select_)) continue;
        *row = r;
        type_select_time_ = time;
        return true;
    }
    return false;
}

bool lvc_list_view_class::key(int32_t character, int32_t key_code, int32_t, int32_t time) {
    const int32_t old_column = column_selected_get_f(), old_row = row_selected_get_f();
    int32_t row = old_row;
    const int32_t last = row_count_get_f() - 1;
    bool used = true;
    if (character == kListReturn || character == kListEnter) {
        // This is sent even with nothing selected, in which case the parent receives -1 for both
        // column and row.
        parent_message_send_f(old_column, old_row);
        return true;
    }
    if (character == kListDown) {
        // With nothing selected the row is -1, so Down picks row 0, while Up leaves it unselected.
        // In an empty list last is -1 and row_selected_set ignores the request.
        if (row < last) ++row;
    } else if (character == kListUp) {
        if (row > 0) --row;
    } else if (key_code == kListKeyEnd) {
        row = last;
    } else if (key_code == kListKeyHome) {
        row = 0;
    } else {
        used = type_select_f(character, time, &row);
    }
    if (!used) return false;
    row_selected_set(row);
    if (column_selected_get_f() != old_column || row_selected_get_f() != old_row)
        cell_selected(column_selected_get_f(), row_selected_get_f(), old_column, old_row);
    return true;
}

bool lvc_list_view_class::click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    keyboard_focus_set_f();
    // Taken before the list handles the click, as the old selection cannot be recovered
    // afterwards.
    const int32_t old_column = column_selected_get_f(), old_row = row_selected_get_f();
    bool on_bar = false;
    in_list_port([&] {
        // Clicks on a scroll bar are noted so that quick repeated scrolling is not taken for a
        // double click on the selected row.
        on_bar = lst_scroll_bar_part_at_f(list_, *point) != SC_PART_NONE;
        lst_click_f(list_, *point, modifiers, uint32_t(time));
    });
    const int32_t column = column_selected_get_f(), row = row_selected_get_f();
    // A click that changes the selection cannot also open the row. The first click of a pair
    // selects; the second, at exactly the same point and soon enough, finds the selection
    // unchanged and opens.
    if (column != old_column || row != old_row) {
        cell_selected(column, row, old_column, old_row);
    } else if (!on_bar && row >= 0 && list_ && list_->last_column >= 0) {
        gm_2d_point_type previous{};
        mouse_previous_position_get(&previous);
        if (gm_points_equal_f(previous, *point) && ut_double_click_check_f(last_click_time_, time))
            parent_message_send_f(column, row);
    }
    vic_view_item_class::mouse_down_f(point, modifiers, time);
    // Updated only after the double-click test, which needs the time of the previous click.
    last_click_time_ = time;
    return true;
}

// ---- custom lists ----

bool clv_custom_list_view::custom_list_view_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                   int16_t bottom, int16_t right, int32_t rows, int32_t columns,
                                                   bool horizontal_bar, bool vertical_bar) {
    if (list_view_init_e(parent, id, top, left, bottom, right, rows, columns, horizontal_bar, vertical_bar,
                         list_view_definition))
        return true;
    // list_view_definition reads this pointer, so it is set before drawing is switched on.
    list_get_f()->user = this;
    lst_drawing_mode_set(list_get_f(), true);
    return false;
}

void clv_custom_list_view::resize() {
    // Touched before the base class resizes, so the old area is redrawn as well as the new one
    // that view_adjust touches.
    if (visable_f()) touch(nullptr);
    lvc_list_view_class::resize();
    ve_view_class::bounds_calc();
    view_adjust();
}

void clv_custom_list_view::cell_draw(int32_t, int32_t, const gm_2d_rect_type*, bool) {}

void clv_custom_list_view::cell_hilite(int32_t, int32_t, const gm_2d_rect_type* rect, bool) { gm_2d_rect_hilite(rect); }
