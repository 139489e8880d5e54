// Dialog item lists: the items of a dialog, alert or template panel, read by resource id.
// A loaded list is a movable block in the classic layout, 16-bit fields in host order:
// the item count minus 1, then per item a 4-byte placeholder, the rectangle (top, left,
// bottom, right), a type byte (bit 7 disabled), a data length byte L and L bytes of data
// padded to even. Text items (button, check box, radio button, static and edit text) hold
// their Mac Roman text; every other type a 16-bit resource id.
//
// The lists come from the resources: "item_lists" by id, else the items of the dialog
// ("dialogs") or alert ("alerts") of that id. Each item is an object with "kind" (user,
// button, check_box, radio_button, control, static_text, edit_text, icon, picture, border),
// "rect" [top, left, bottom, right], "text" or "id", optional "disabled" and "role" ("ok": the
// item Return stands for, "cancel": the item Escape stands for, "ok_cancel": both).
#pragma once

#include <cstdint>

#include "core/types.h"
#include "platform/graphics_manager.h"

// Item types.
enum : int16_t {
    DGT_USER_ITEM = 0,
    DGT_HELP_ITEM = 1,
    DGT_BUTTON = 4,
    DGT_CHECK_BOX = 5,
    DGT_RADIO_BUTTON = 6,
    DGT_CONTROL = 7,
    DGT_STATIC_TEXT = 8,
    DGT_EDIT_TEXT = 16,
    DGT_ICON = 32,
    DGT_PICTURE = 64,
    DGT_BORDER = 67,
};
constexpr uint8_t DGT_DISABLED_BIT = 0x80;
constexpr int16_t DGT_ITEM_HEADER_SIZE = 14;
constexpr int16_t DGT_TEXT_LENGTH_MAX = 255;

// Error codes (manager 0, the platform's): a missing and a damaged item list.
constexpr int16_t DGT_RES_NOT_FOUND = -192;
constexpr int16_t DGT_RES_DAMAGED = -199;

using dgt_dialog_template_hndl = Handle;

// Whether an item type carries text.
bool dgt_item_type_is_text_f(int16_t type);

// Loads item list `id`; null (error -192 of manager 0) when missing, null (-199) when damaged.
dgt_dialog_template_hndl dgt_dialog_template_load_f(int16_t id);
// Releases a loaded list; null is ignored.
void dgt_dialog_template_unload_f(dgt_dialog_template_hndl template_hndl);
// The number of items: stored count + 1; 0 for null.
int16_t dgt_dialog_template_item_count_get_f(dgt_dialog_template_hndl template_hndl);
// Item `item` (from 1): rectangle scaled by the dialog scale factors, text (zero-terminated,
// up to 255 bytes; `text` holds 256) or, for other types, the resource id in its first two
// bytes, and the type without the disabled bit. The text is emptied first whatever happens;
// false (nothing else written) for null, item < 1 or item > count. Any output may be null.
bool dgt_dialog_template_item_get_f(dgt_dialog_template_hndl template_hndl, int16_t item, gm_2d_rect_type* rect,
                                    char* text, int16_t* type);
// Whether item `item` (from 1) is disabled; false when there is no such item.
bool dgt_dialog_template_item_disabled_f(dgt_dialog_template_hndl template_hndl, int16_t item);
// Item ids are their numbers here: changes nothing, returns false (no error).
bool dgt_dialog_template_item_ids_set_e(dgt_dialog_template_hndl template_hndl, int16_t first_id);
// Multiplies every item rectangle of the list by the dialog scale factors (left and right by
// the horizontal one, top and bottom by the vertical one, truncated toward zero); null ignored.
void dgt_dialog_items_scale(dgt_dialog_template_hndl template_hndl);
// One coordinate times a scale factor, truncated toward zero as the lists are scaled.
int16_t dgt_coordinate_scale_f(int16_t value, float factor);
