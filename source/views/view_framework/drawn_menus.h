// Menus whose items the program draws as pictures in a grid: the twist-axis menu (the six
// axis directions of a joint, each a short line pointing the way that axis points under the
// joint's orientation), the control-axis menu (three of them with a sign), the colour menu
// (256 swatches) and the line menu (15 line widths). Each is a menu object bound to a menu of
// the menu table; choosing goes through the menu's own selection.
#pragma once

#include <cstdint>

#include "platform/menu_class.h"
#include "quaternion/quaternion.h"

// Axis codes: 0, 1, 2 are +x, +y, +z; 3, 4, 5 are -x, -y, -z.
constexpr int16_t TAM_ITEM_COUNT = 6;
constexpr int16_t CAM_ITEM_COUNT = 3;
constexpr int16_t CMC_ITEM_COUNT = 256;
constexpr int16_t CMC_COLUMNS = 16;
constexpr int16_t CMC_ITEM_SIZE = 8;
constexpr int16_t LMC_ITEM_COUNT = 15;

class tam_twist_axis_menu_class : public mnc_menu_class {
public:
    // Six items in one column of the given size on menu `menu_id` (0: a new menu with the
    // title); the identity orientation, show plane off. Null after an error.
    static tam_twist_axis_menu_class* tam_twist_axis_menu_create_f(const char* title, int16_t item_width,
                                                                   int16_t item_height, int16_t menu_id);

    // Stores the orientation the axes are drawn in, and its inverse.
    void transforms_set(const quaternion* transforms);
    void transforms_get(quaternion* out) const { *out = transforms_; }
    void inverse_transforms_get(quaternion* out) const { *out = inverse_; }
    // Whether an item also draws the twist circle about its axis.
    void show_plane_set(bool show) { show_plane_ = show; }

    // The item's axis as a dot and a line from it (a 2 x 2 pen when the item is marked; grey
    // and no line when disabled), the twist circle when shown, and the item's text right of
    // the picture when the item is wider than high.
    void item_draw(const gm_2d_rect_type* rect, int16_t item) override;

    // ---- virtual operations added, in slot order ----
    // The axis code item `item` (from 1) draws: item - 1 here.
    virtual int16_t item_axis_get_f(int16_t item);

protected:
    // Binds the object as a menu of `items` items in one column; the error state.
    bool axis_menu_init_e(const char* title, int16_t items, int16_t item_width, int16_t item_height, int16_t menu_id);

private:
    quaternion transforms_{1.0f, {0.0f, 0.0f, 0.0f}};
    quaternion inverse_{1.0f, {0.0f, 0.0f, 0.0f}};
    uint8_t show_plane_{};
};

class cam_control_axis_menu_class : public tam_twist_axis_menu_class {
public:
    // Three items in one column, sign 1; null after an error.
    static cam_control_axis_menu_class* cam_control_axis_menu_create_f(const char* title, int16_t item_width,
                                                                       int16_t item_height, int16_t menu_id);
    int16_t sign_get_f() const { return sign_; }
    void sign_set(int16_t sign) { sign_ = sign; }
    // Item n (1..3) is axis n - 1 with sign 1, else the opposite axis n + 2.
    int16_t item_axis_get_f(int16_t item) override;

private:
    int16_t sign_ = 1;
};

class cmc_color_menu_class : public mnc_menu_class {
public:
    // Keeps only the first item of an existing menu, then 256 items of 8 x 8 pixels in 16
    // columns; null after an error.
    static cmc_color_menu_class* color_menu_create_f(const char* title, int16_t menu_id);
    // The colour of item `item` (from 1): on a one-bit port white for item 1 and black for the
    // others, on any other port entry item - 1 of the menu's fixed table of 256 colours. True.
    bool item_color_get_f(int16_t item, gm_color_type* out);
    // The swatch: the cell filled in the item's colour, inset by one pixel.
    void item_draw(const gm_2d_rect_type* rect, int16_t item) override;
    // An inverted frame around the cell (a second call takes it off).
    void item_hilite_f(const gm_2d_rect_type* rect, int16_t item) override;
};

// The colour of an item of the colour menu bound to menu_id; false (out untouched) when that
// menu has no colour menu object.
bool menu_item_color_get_f(int16_t menu_id, int16_t item, gm_color_type* out);

// Entry `index` (0..255, clamped) of the colour menus' fixed table: a 6 x 6 x 6 colour cube
// from white to black, then ten steps each of red, green, blue and grey, black last.
gm_color_type cmc_color_table_entry_get_f(int16_t index);

class lmc_line_menu_class : public mnc_menu_class {
public:
    // Keeps only the first item of an existing menu, then 15 items in one column of the given
    // size; null after an error.
    static lmc_line_menu_class* line_menu_create_f(const char* title, int16_t item_width, int16_t item_height,
                                                   int16_t menu_id);
    // Item n: a horizontal line n pixels thick, centred in the cell, from 15 pixels in from the
    // left to 3 from the right (grey when disabled), and the item's check mark.
    void item_draw(const gm_2d_rect_type* rect, int16_t item) override;
};
