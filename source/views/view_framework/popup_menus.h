// Controls that choose one item of a menu. The pop-up menu control is a native pop-up
// button bound to a menu of the menu table (its value the chosen item, from 1); the pop-up
// menu view has the same interface but draws itself and pops its menu up on a click; the
// combo box is a pop-up button with a menu of its own whose items are rows counted from 0
// (text, colour, icon, separators). Each tells its parent the choice: the control and the
// view the item number, the combo box the row.
#pragma once

#include <cstdint>

#include "view_framework/control.h"

class pmc_popup_menu_control : public ctl_control_class {
public:
    // The ignored argument carries nothing. Null after an error.
    static pmc_popup_menu_control* popup_menu_control_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                               int16_t left, int16_t bottom, int16_t right,
                                                               const char* title, int16_t menu_id, int16_t ignored,
                                                               intptr_t reference);
    static pmc_popup_menu_control* popup_menu_control_create_with_indexed_str_title_f(
        ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t list,
        int16_t index, int16_t menu_id, int16_t ignored, intptr_t reference);
    static pmc_popup_menu_control* popup_menu_control_create_from_template_f(ven_view_enclosure_class* enclosure,
                                                                             int16_t item, int16_t menu_id,
                                                                             int16_t ignored, intptr_t reference);
    // Attaches the menu (a new one of its own for menu 0: an error when none can be made),
    // puts it in the menu list as a pop-up and makes the native button with the title's
    // width. Returns the error state.
    bool popup_menu_control_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                                   int16_t right, const char* title, int16_t menu_id, int16_t ignored,
                                   intptr_t reference);
    bool owns_menu_get_f() const { return owns_menu_ != 0; }
    // Disposes the menu object bound to the menu, when there is one.
    void menu_object_dispose();

    // Disposes the control, then its own menu.
    void dispose() override;
    // Pops the menu up; a new choice goes to item_choosen_handle; true when a part was hit.
    bool click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;

    // ---- virtual operations added, in slot order ----
    virtual int16_t menu_id_get_f();
    // The parent hears (item, 0).
    virtual void item_choosen_handle(int16_t item);
    // Takes the menu id; for 0 a new menu titled with the title (or "a"), owned. The id.
    virtual int16_t menu_attach(int16_t menu_id, const char* title);
    // After the menu's items changed: redrawn, the maximum the item count.
    virtual void menu_change_handle();

protected:
    void owns_menu_set(bool owns) { owns_menu_ = owns; }

private:
    int16_t menu_id_{};
    uint8_t owns_menu_{};
};

class pmv_popup_menu_view : public pmc_popup_menu_control {
public:
    static pmv_popup_menu_view* popup_menu_view_create_f(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                         int16_t bottom, int16_t right, const char* title,
                                                         int16_t menu_id, int32_t value, intptr_t reference);
    static pmv_popup_menu_view* popup_menu_view_create_from_template_f(ven_view_enclosure_class* enclosure,
                                                                       int16_t item, int16_t menu_id, int32_t value,
                                                                       intptr_t reference);
    // The menu attached, the control view with the initial item as its value (the reference
    // is not used). Returns the error state.
    bool popup_menu_view_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                                int16_t right, const char* title, int16_t menu_id, int32_t value, intptr_t reference);

    // Its own menu disposed (never inserted), then the item.
    void dispose() override;
    void clear(const gm_2d_rect_type* rect) override;
    void update(bool off_screen) override;
    // The current item in the pop-up look.
    void draw() override;
    void hide() override;
    void show() override;
    // Pops the menu up with the current item checked; a choice becomes the value and goes to
    // item_choosen_handle (the parent hears (item, 0)). Whether an item was chosen.
    bool click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    void enable_change(bool enabled) override;
    int32_t value_get_f() override;
    void value_set(int32_t value) override;
    void min_set(int32_t minimum) override;
    void max_set(int32_t maximum) override;
};

class cmb_combo_box_class : public pmc_popup_menu_control {
public:
    // The three extra arguments carry nothing. Null after an error.
    static cmb_combo_box_class* combo_box_create_f(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                   int16_t bottom, int16_t right, int32_t unused_a = 0,
                                                   int32_t unused_b = 0, int32_t unused_c = 0);
    static cmb_combo_box_class* combo_box_create_from_template_f(ven_view_enclosure_class* enclosure, int16_t item,
                                                                 int32_t unused_a = 0, int32_t unused_b = 0,
                                                                 int32_t unused_c = 0);
    // An untitled pop-up with a menu of its own. Returns the error state.
    bool combo_box_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom, int16_t right);

    // The selected row (from 0; -1 for none).
    int32_t value_get_f() override;
    void value_set(int32_t row) override;
    // The selected row's text; empty without rows.
    void string_get(char* buffer, int16_t size) override;
    // The parent hears the row (item - 1, 0).
    void item_choosen_handle(int16_t item) override;

    // ---- virtual operations added, in slot order ----
    // Rows are 16 pixels high; changing it does nothing.
    virtual void cell_height_change(int16_t height);
    virtual int16_t cell_height_get_f();
    virtual int32_t row_selected_get_f();
    // Appends a row; the row count.
    virtual int32_t row_append_string_f(const char* text);
    virtual void empty_list();
    // Appends a separator row; the row count.
    virtual int32_t row_separator_append_f();

    // Selects a row and redraws.
    void row_selected_set(int32_t row);
    int32_t row_count_get_f();
    // A row of one blank.
    int32_t row_append_f();
    // Inserts the text so it becomes that row (no redraw); the row.
    int32_t row_insert_string_f(int32_t row, const char* text);
    int32_t row_insert_f(int32_t row);
    // The row's text (column and size are not used).
    void cell_data_set(int32_t column, int32_t row, const char* text, int32_t size);
    // Rows past the last are refused (ignored, or false).
    void row_color_set(int32_t row, const gm_color_type* colour);
    bool row_icon_set(int32_t row, gm_icon_hndl icon);
    // At most size - 1 bytes of the row's text; false (buffer untouched) past the last row.
    bool row_string_get(int32_t row, char* buffer, int16_t size);
    // The first row whose text equals text exactly; -1 when none.
    int32_t string_find_f(const char* text);
};
