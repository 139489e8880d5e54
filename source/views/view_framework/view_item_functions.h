// The flat function interface to view items, for old-style window and item code and for code
// that holds an item without knowing its class. An item is found by (window id, item id);
// nearly every function forwards to one operation of the item. A null item does nothing and
// answers 0 (false, -1 for an index, an empty title), so a closed window's items answer "none".
// The command and current-item functions are declared with the item class (view_item.h).
#pragma once

#include <cstdint>

#include "view_framework/view_item.h"

struct VW_FUNCTION_PARAMETER_TYPE;

// ---- finding and naming ----
// The item with that id anywhere in the window's tree (depth first); null without the window
// or such an item.
vic_view_item_class* vi_view_item_hndl_get_f(int32_t window, int32_t item);
int16_t vi_view_item_id_get_f(vic_view_item_class* item);
// Its index among its parent's children; -1 for a null item or one without a parent.
int32_t vi_view_item_index_get_f(vic_view_item_class* item);
int16_t vi_view_item_kind_get_f(vic_view_item_class* item);
// The registry id of the window the item is in; -1 when none.
int32_t vi_view_item_owner_window_id_get_f(vic_view_item_class* item);
// The document of the item's window; -1 when none.
int32_t vi_view_item_document_id_get_f(vic_view_item_class* item);
// An old-style item of the kind in the window, at the relative bounds, with the user data and
// title (the two shorts and three flags are not used); null without the window or after an error.
vic_view_item_class* vi_view_item_create_f(int32_t window, int16_t item, int16_t kind, int16_t top, int16_t left,
                                           int16_t bottom, int16_t right, int16_t unused_1, int16_t unused_2,
                                           uint8_t unused_3, uint8_t unused_4, uint8_t unused_5, int32_t user_data,
                                           const char* title);
// Message 0 redraws the item (the block's off-screen flag; none: 0) and answers 1; any other
// message calls the item kind's function with the item current and answers its result. 0
// without the item or the function.
int32_t vi_view_item_send(int32_t window, int32_t item, int16_t message, VW_FUNCTION_PARAMETER_TYPE* parameters);
// The long the kind's value-get function writes; 0 without item or function.
int32_t vi_view_item_value_get_f(vic_view_item_class* item);
// The kind's value-set function's answer; 0 without item or function.
int32_t vi_view_item_value_set(vic_view_item_class* item, int32_t value);

// ---- forwarders to one operation ----
void vi_view_item_activate(vic_view_item_class* item);
void vi_view_item_deactivate(vic_view_item_class* item);
void vi_view_item_bounds_calc(vic_view_item_class* item);
// The bounds; an empty rectangle for a null item.
void vi_view_item_bounds_get(vic_view_item_class* item, gm_2d_rect_type* rect);
// Null rectangle: the whole item.
void vi_view_item_clear(vic_view_item_class* item, const gm_2d_rect_type* rect);
bool vi_view_item_click(vic_view_item_class* item, const gm_2d_point_type* point, int32_t modifiers, int32_t time);
void vi_view_item_color_set(vic_view_item_class* item);
void vi_view_item_cursor_set(vic_view_item_class* item, const gm_2d_point_type* point, int32_t modifiers, int32_t time);
void vi_view_item_dispose(vic_view_item_class* item);
void vi_view_item_draw(vic_view_item_class* item, bool off_screen);
void vi_view_item_enable_set(vic_view_item_class* item, bool enabled);
void vi_view_item_hide(vic_view_item_class* item);
void vi_view_item_show(vic_view_item_class* item);
void vi_view_item_idle(vic_view_item_class* item);
// The character goes as both character and key code.
bool vi_view_item_key(vic_view_item_class* item, int32_t character, int32_t modifiers, int32_t time);
// The drawing origin; (0, 0) for a null item.
void vi_view_item_origin_get(vic_view_item_class* item, int16_t* h, int16_t* v);
void vi_view_item_resize(vic_view_item_class* item);
void vi_view_item_scroll(vic_view_item_class* item);
void vi_view_item_touch(vic_view_item_class* item, const gm_2d_rect_type* rect);
void vi_view_item_untouch(vic_view_item_class* item, const gm_2d_rect_type* rect);
void vi_view_item_track(vic_view_item_class* item, const gm_2d_point_type* point);
// Into buffer (256 bytes).
void vi_view_item_title_get(vic_view_item_class* item, char* buffer);
bool vi_view_item_visable_get_f(vic_view_item_class* item);
bool vi_view_item_enabled_get_f(vic_view_item_class* item);
bool vi_view_item_active_get_f(vic_view_item_class* item);
void vi_view_item_active_set(vic_view_item_class* item, bool active);
void vi_view_item_user_data_set(vic_view_item_class* item, int32_t value);
int32_t vi_view_item_user_data_get_f(vic_view_item_class* item);
int32_t vi_item_scroll_value_get_f(vic_view_item_class* item, int16_t axis);
// 1 changed, 0 unchanged, 2 the axis does not scroll (also for a null item).
int32_t vi_item_scroll_value_add_f(vic_view_item_class* item, int16_t axis, int32_t delta);
int32_t vi_item_scroll_value_set_f(vic_view_item_class* item, int16_t axis, int32_t value);
void vi_item_scroll_min_set(vic_view_item_class* item, int16_t axis, int32_t minimum);
void vi_item_scroll_max_set(vic_view_item_class* item, int16_t axis, int32_t maximum);
void vi_item_scroll_increment_set(vic_view_item_class* item, int16_t axis, int32_t increment);

// ---- plain fields ----
void vi_view_item_data_set(vic_view_item_class* item, int32_t value);
int32_t vi_view_item_data_get_f(vic_view_item_class* item);
void vi_view_item_machine_data_set(vic_view_item_class* item, int32_t value);
int32_t vi_view_item_machine_data_get_f(vic_view_item_class* item);
void vi_view_item_owner_item_set(vic_view_item_class* item, int16_t owner);
// -1 for none.
int16_t vi_view_item_owner_item_get_f(vic_view_item_class* item);
void vi_view_item_action_set(vic_view_item_class* item, vic_action_function action);

// ---- functions that do more ----
// The action's answer; 0 without an action.
int32_t vi_view_item_action_do(vic_view_item_class* item);
// Stores the maximum size, then moves the item to the relative bounds (redrawn where it was
// and where it goes).
void vi_view_item_bounds_set(vic_view_item_class* item, int16_t top, int16_t left, int16_t bottom, int16_t right,
                             int16_t max_width, int16_t max_height);
// Sets the idle flag and then the idle time (ticks); the parents and the window recompute theirs.
void vi_view_item_idle_set(vic_view_item_class* item, int32_t time);
// Clears the idle flag; the item's window recomputes its own.
void vi_view_item_idle_clear(vic_view_item_class* item);
// The item's scroll_initialize_e with bar id, axis, bar bounds (the first six shorts) and
// minimum, maximum, value, increment (the first four longs); the rest are not used. The error state.
bool vi_view_item_scroll_initialize_e(vic_view_item_class* item, int16_t bar_id, int16_t axis, int16_t top,
                                      int16_t left, int16_t bottom, int16_t right, int16_t unused_1, int16_t unused_2,
                                      int32_t minimum, int32_t maximum, int32_t value, int32_t increment,
                                      int32_t unused_3);
// A pen pattern aligned to the current view's drawing origin; nothing without a current view.
void vi_current_item_pattern_set(int16_t pattern);
