// List views: a scrolling list of cells (one selected at a time) with arrow-key, Home and
// End navigation, type-select, and a parent message (column, row) when a cell is opened with
// Return, Enter or a double click; and the custom list, whose rows the subclasses draw
// themselves through cell_draw. Rows are 32-bit, so very long lists place and hit-test every
// row. A list that cannot be made is error -41 (manager 0).
#pragma once

#include <cstdint>

#include "view_framework/view_item.h"
#include "platform/list.h"

constexpr int32_t LVC_ERROR_NO_LIST = -41;
constexpr int16_t LVC_ITEM_KIND = 100;
constexpr int16_t LVC_TYPE_SELECT_SIZE = 256;
// Keys after which a typed character starts a new search.
constexpr int32_t LVC_TYPE_SELECT_TICKS = 30;

class lvc_list_view_class : public vic_view_item_class {
public:
    // The item and its list inside the bounds (15 pixels kept for each scroll bar asked
    // for); a definition of null draws the cells as text. Returns the error state.
    bool list_view_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom, int16_t right,
                          int32_t rows, int32_t columns, bool horizontal_bar, bool vertical_bar,
                          lst_definition_proc definition = nullptr);
    lst_list_ref list_get_f() const { return list_; }
    int32_t row_count_get_f() const;
    // The first selected cell's row and column; -1 when none.
    int32_t row_selected_get_f() const;
    int32_t column_selected_get_f() const;
    // Selects a row of column 0 (one past the last: the last) and scrolls it into view;
    // nothing without rows.
    void row_selected_set(int32_t row);
    // Adds a row before `row` (past the end: at the end), its number stored as column 1's
    // data; the row added (-1 when none could be).
    int32_t row_insert_f(int32_t row);
    int32_t row_append_f();
    void cell_data_set(int32_t column, int32_t row, const void* data, int32_t length);
    void cell_str_set(int32_t column, int32_t row, const char* text);
    void cell_update(int32_t column, int32_t row);
    // The list's view onto the bounds (less the bars' room), redrawn when visible.
    void view_adjust();
    // The keyboard focus ring around the list, shown or erased.
    void focus_rect_draw(bool show);

    void dispose() override;
    void clear(const gm_2d_rect_type* rect) override;
    void update(bool off_screen) override;
    void draw() override;
    void hide() override;
    void show() override;
    // Return and Enter open, arrows, Home and End move, other keys type-select.
    bool key(int32_t character, int32_t key_code, int32_t modifiers, int32_t time) override;
    // White behind the cells.
    void color_setup() override;
    void activate() override;
    void deactivate() override;
    // Takes the focus and the click (selection, scrolling; a double click opens); true.
    bool click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    void resize() override;
    bool keyboard_enabled_f() override;
    bool keyboard_focus_set_f() override;
    bool keyboard_focus_clear_f(bool force) override;

    // ---- virtual operations added, in slot order ----
    // The cell height from the font of the view.
    virtual void text_attributes_changed();
    // A click or key changed the selection: the owner hears selection_changed.
    virtual void cell_selected(int32_t new_column, int32_t new_row, int32_t old_column, int32_t old_row);
    virtual void cell_height_change(int16_t height);
    virtual int16_t cell_height_get_f();
    virtual int16_t cell_width_get_f();
    // Every row deleted, then count empty rows. Returns the error state.
    virtual bool row_count_set_e(int32_t count);
    // At most size - 1 bytes of the row's column-0 cell; false when there is no such row.
    virtual bool row_string_get(int32_t row, char* buffer, int16_t size);

protected:
    // Runs work with the view current and its colours set up.
    template <class F>
    void in_list_port(F work);
    // The list's view rectangle for the bounds.
    void list_view_rect_get(gm_2d_rect_type* rect);

private:
    lst_list_ref list_{};
    int32_t last_click_time_{};
    char type_select_[LVC_TYPE_SELECT_SIZE + 1]{};
    int16_t type_select_index_{};
    int32_t type_select_time_{};

    // A type-select key: the working row when a row's text begins with the keys typed.
    bool type_select_f(int32_t character, int32_t time, int32_t* row);
};

class clv_custom_list_view : public lvc_list_view_class {
public:
    // The list with the program's definition, which hands every cell to cell_draw.
    bool custom_list_view_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                                 int16_t right, int32_t rows, int32_t columns, bool horizontal_bar, bool vertical_bar);
    void resize() override;

    // ---- virtual operations added, in slot order ----
    // One cell into its rectangle; nothing here.
    virtual void cell_draw(int32_t column, int32_t row, const gm_2d_rect_type* rect, bool selected);
    // Highlights the rectangle (subclasses call it for a selected cell).
    virtual void cell_hilite(int32_t column, int32_t row, const gm_2d_rect_type* rect, bool selected);
};
