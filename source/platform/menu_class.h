// Grid menus: a menu of the menu table whose items the program draws itself as a grid of
// equal cells, row by row, `columns` per row (the colour, line-width and axis menus derive
// from it and draw their cells). The menu's definition procedure mnc_menu_def answers the
// menu layer's requests by calling the object's virtual operations.
#pragma once

#include <cstdint>

#include "core/object_class.h"
#include "platform/menu.h"

class mnc_menu_class : public obc_object_class {
public:
    // Binds the object to menu `menu_id` (0: makes a menu with the title; without a free
    // number it stops with no menu and no error), appends `item_count` blank enabled items,
    // links the menu to the object and installs mnc_menu_def. Returns the error state.
    bool menu_class_init_e(const char* title, int16_t item_count, int16_t columns, int16_t item_width,
                           int16_t item_height, int16_t menu_id);
    // Disposes the menu when the object made it and drops the menu's link, then the object.
    void dispose() override;

    int16_t menu_id_get_f() const { return menu_id_; }
    virtual int16_t columns_get_f() { return columns_; }
    virtual void columns_set(int16_t columns) { columns_ = columns; }
    // (item count + columns - 1) / columns; 0 without columns.
    virtual int16_t rows_get_f();
    // Width = item 1's width x columns, height = item 1's height x rows.
    virtual void dimensions_calc(int16_t* width, int16_t* height);
    // Draws every item from 1 to the count into its cell of the menu rectangle.
    virtual void draw(const gm_2d_rect_type* menu_rect);
    virtual int16_t item_width_get_f(int16_t item);
    virtual int16_t item_height_get_f(int16_t item);
    virtual int16_t item_count_get_f() { return item_count_; }
    virtual void item_count_set(int16_t count) { item_count_ = count; }
    // Items 1..30 follow the menu's enable flags; items above 30 are always enabled.
    virtual bool item_enabled_get_f(int16_t item);
    // Draws the check mark of a marked item at (left + 2, bottom - 4).
    virtual void item_check_draw(const gm_2d_rect_type* rect, int16_t item);
    // Draws nothing here; subclasses draw their cells.
    virtual void item_draw(const gm_2d_rect_type* rect, int16_t item);
    // The cell of an item (from 1) inside the menu rectangle.
    virtual void item_rect_get(const gm_2d_rect_type* menu_rect, gm_2d_rect_type* item_rect, int16_t item);
    // The first enabled item whose cell holds the point; 0 when none.
    virtual int16_t item_hit_test_f(const gm_2d_rect_type* menu_rect, gm_2d_point_type point);
    // Inverts the cell; a second call takes the highlight off.
    virtual void item_hilite_f(const gm_2d_rect_type* rect, int16_t item);
    // The item's text (at most 255 bytes and a NUL).
    virtual void item_string_get(int16_t item, char* out);
    // Places a pop-up (global) with `item`'s cell at the wanted top, kept 10 pixels inside the
    // screen; hit.h is the wanted top, hit.v the wanted left.
    virtual void popup_place(gm_2d_rect_type* menu_rect, gm_2d_point_type hit, int16_t item);

    void item_width_set(int16_t width) { item_width_ = width; }
    void item_height_set(int16_t height) { item_height_ = height; }
    // The menu's size as the menu table holds it.
    void dimensions_set(int16_t width, int16_t height);
    int16_t width_get_f();
    int16_t height_get_f();
    // Writes the link from the menu to this object.
    void menu_object_set(int16_t menu_id);
    // The object linked to a menu id; null when none.
    static mnc_menu_class* menu_object_get_f(int16_t menu_id);

private:
    int16_t menu_id_ = 0;
    int16_t columns_ = 1;
    int16_t item_count_ = 0;
    int16_t item_width_ = 0;
    int16_t item_height_ = 0;
    int16_t given_menu_id_ = 0;
    uint32_t link_ = 0; // the 4-byte number the menu's link property holds
};

// The object linked to a menu; null for a null menu or one without an object.
mnc_menu_class* mnc_menu_object_get_f(MenuRef menu);
// The definition procedure of grid menus (messages 0, 2, 3, 5, 10, 11, 12; 128 added marks
// the newer form of a request).
void mnc_menu_def(int16_t message, MenuRef menu, gm_2d_rect_type* rect, gm_2d_point_type hit, void* item);
