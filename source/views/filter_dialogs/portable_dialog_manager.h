// The portable dialog manager: how a filter reads and changes the items of its panel without
// knowing the view classes behind them. The built-in filters call these functions; plug-ins
// find them in the callback table by their names. The panel is the opaque pointer the filter
// was handed (the view enclosure holding the items); an item is numbered as in the filter's
// own template, from 1, wherever the panel stands. None keeps state or records errors.
//
// A missing item, or one of another kind than a function works on, changes nothing: the
// getters then answer 0, false, -1 for the row count or an empty text.
#pragma once

#include <cstdint>

// Control items (check box, radio button, pop-up, slider): sets the value, redrawn when it
// changes; the value (0).
void pdm_item_value_set(void* panel, int16_t item, int32_t value);
int32_t pdm_item_value_get_f(void* panel, int16_t item);
// A text item's text; the text (at most 256 bytes with its terminator; empty when none).
void pdm_item_str_set(void* panel, int16_t item, const char* text);
void pdm_item_str_get(void* panel, int16_t item, char* buffer);
// Shows the number as decimal text in a text item.
void pdm_item_long_set(void* panel, int16_t item, int32_t value);
// A number edit item's text as a long into *value (stored even out of range): true when it is a
// whole number within the item's minimum and maximum.
uint8_t pdm_item_long_get_f(void* panel, int16_t item, int32_t* value);
// Shows the number with that many decimals.
void pdm_item_float_set(void* panel, int16_t item, float value, int16_t decimals);
// A text item's text as a decimal number into *value (single precision): true when the text
// begins with a number, which is read as far as it goes; otherwise 0 and false.
uint8_t pdm_item_float_get_f(void* panel, int16_t item, float* value);
void pdm_item_show(void* panel, int16_t item);
void pdm_item_hide(void* panel, int16_t item);
// Items first to last, both included (nothing when last is before first).
void pdm_item_group_show(void* panel, int16_t first, int16_t last);
void pdm_item_group_hide(void* panel, int16_t first, int16_t last);
// Enables (non-zero) or disables the item.
void pdm_item_enable_change(void* panel, int16_t item, uint8_t enabled);
// Gives the item the keyboard focus; the two shorts are not used.
void pdm_item_select_set(void* panel, int16_t item, int16_t unused_a, int16_t unused_b);
// Empties the combo box of that number, or makes one (a pop-up menu) at the template item's
// place when there is none; the further arguments are not used.
void pdm_item_combo_box_create(void* panel, int16_t item, int32_t unused_long, uint8_t unused_a, uint8_t unused_b);
// Appends a row to the combo box; the row count, -1 when the item is no combo box.
int32_t pdm_item_string_append(void* panel, int16_t item, const char* text);
// A border with view id border_id around the existing items first to last, titled with item
// `index` of string list `string_list`, the panel grown to hold it; the border view, or null
// when the first item is missing.
void* pdm_item_group_border_create_f(void* panel, int16_t border_id, int16_t first, int16_t last, int16_t string_list,
                                     int16_t index);
