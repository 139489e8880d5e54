// Dialogs and alerts: windows made from a template of the resources ("dialogs" or "alerts"
// by id, their item lists read as in dialog_template.h), centred and scaled, run modally with
// the mouse and the keyboard (Return the default item, Escape the cancel item, Tab the next
// edit field), and a flat set of operations on their items by (dialog, item number from 1).
// An item number outside the dialog is ignored (reads answer 0 or leave outputs untouched).
// Texts are Mac Roman; item rectangles are local to the dialog's content.
#pragma once

#include <cstdint>

#include "host/events/events.h"
#include "platform/graphics_manager.h"

struct dm_dialog_type;
using dm_dialog_ptr = dm_dialog_type*;
// Draws a user item in the dialog's port.
using dm_user_item_proc = void (*)(dm_dialog_ptr dialog, int16_t item);
// A modal filter: sees each event first; true with *item set ends the step with that item.
using dm_modal_filter = bool (*)(dm_dialog_ptr dialog, EventRecord* event, int16_t* item);

constexpr int16_t DM_ITEM_HIDDEN_OFFSET = 16384; // hidden items are moved this far right
constexpr int16_t DM_ITEM_VISIBLE_LIMIT = 8192;
constexpr int16_t DM_PRINTF_BUFFER = 1000;
constexpr int16_t DM_EDIT_TEXT_MAX = 32000;
constexpr int16_t DM_SELECT_ALL_END = 32000;
constexpr int16_t DM_NOTIFY_TEXT_MAX = 256;
constexpr int16_t DM_HILITE_DISABLED = 255;

// Error code of the dialog manager (manager 7): a dialog could not be made (with its id).
constexpr int32_t DM_ERROR_CREATE = 1;

// The note alert 255 adds for a text holding letters Mac Roman lacks (item 0).
constexpr int16_t DM_STRING_LIST_TEXT = 255;

// The alerts of the validated reads.
enum : int16_t {
    DM_ALERT_ABOVE_MAXIMUM = 250,
    DM_ALERT_BELOW_MINIMUM = 251,
    DM_ALERT_NOT_DECIMAL = 252,
    DM_ALERT_NOT_WHOLE_NUMBER = 253,
    DM_ALERT_TOO_LONG = 255,
};

// Results of number reads.
enum : int16_t {
    DM_NUMBER_INVALID = -1,
    DM_NUMBER_EMPTY = 0,
    DM_NUMBER_VALID = 1,
};

// While 0, confirmations are skipped (scripted runs clear it).
extern uint8_t dm_confirm_with_user;

// Start-up: installs the error display, error alert, debug alert and alert preparation as
// the services the lower layers call. Needs the window slots (wm_initialize).
void dm_initialize();
// Disposes every dialog and loaded template (end of the program, tests).
void dm_cleanup();

// ---- items ----

void dm_item_value_set(dm_dialog_ptr dialog, int16_t item, int16_t value); // control items only
int16_t dm_item_value_get_f(dm_dialog_ptr dialog, int16_t item);           // 0 for others
void dm_item_hilite_set(dm_dialog_ptr dialog, int16_t item, int16_t hilite);
int16_t dm_item_hilite_get_f(dm_dialog_ptr dialog, int16_t item);
// Control items only: hilite 0 (enabled) or 255 (disabled), changed only when it differs.
void dm_item_control_enable(dm_dialog_ptr dialog, int16_t item);
void dm_item_control_disable(dm_dialog_ptr dialog, int16_t item);
void dm_item_control_enable_change(dm_dialog_ptr dialog, int16_t item, bool enabled);
// Static or edit text: copies the text out (256 bytes of room, longer texts cut); others
// leave the buffer untouched.
void dm_item_str_get(dm_dialog_ptr dialog, int16_t item, char* text);
// Static or edit text: sets the text (up to 255 bytes) only when it differs.
void dm_item_str_set(dm_dialog_ptr dialog, int16_t item, const char* text);
void dm_item_long_set(dm_dialog_ptr dialog, int16_t item, int32_t value);
// 0 for an empty text, -1 when any character is not a digit (signs included) or the number
// does not fit, else 1 and the number in *value.
int16_t dm_item_long_get_f(dm_dialog_ptr dialog, int16_t item, int32_t* value);
// The number in fixed notation with `decimals` digits after the point.
void dm_item_float_set(dm_dialog_ptr dialog, int16_t item, float value, int16_t decimals);
// 0 for an empty text; else the number read into *value and 1 when the text is a decimal
// number or the beginning of one, -1 otherwise.
int16_t dm_item_float_get_f(dm_dialog_ptr dialog, int16_t item, float* value);
// Validated reads: the field's number in min..max gives 1 and *value; an empty field 0, an
// out-of-range number (alert 251 below, 250 above) or a text that is no number (alert 253
// whole, 252 decimal) -1, each storing the default, writing it back and selecting it. The
// alerts name the field by item `index` of string list `list`.
int16_t dm_item_valid_long_get_f(dm_dialog_ptr dialog, int16_t item, int32_t* value, int32_t default_value, int32_t min,
                                 int32_t max, int16_t list, int16_t index);
int16_t dm_item_valid_float_get_f(dm_dialog_ptr dialog, int16_t item, float* value, float default_value, float min,
                                  float max, int16_t list, int16_t index);
// The item's text into out when it fits `size` bytes with its zero (true). Otherwise alert 255
// says how many letters the field named by (list, index) has room for, and that letters Mac
// Roman lacks take more room each when the text holds any; the field is selected, out untouched
// and the answer false.
bool dm_item_valid_text_get_f(dm_dialog_ptr dialog, int16_t item, char* out, int16_t size, int16_t list, int16_t index);
// Selects bytes start..end (end exclusive, clamped) of an edit field and makes it the focus.
void dm_item_select_set(dm_dialog_ptr dialog, int16_t item, int16_t start, int16_t end);
// Appends formatted text (up to 1000 bytes) at the end of an edit field.
void dm_dialog_item_printf(dm_dialog_ptr dialog, int16_t item, const char* format, ...);
void dm_item_show(dm_dialog_ptr dialog, int16_t item);
void dm_item_hide(dm_dialog_ptr dialog, int16_t item);
void dm_item_group_show(dm_dialog_ptr dialog, int16_t first, int16_t last); // first..last inclusive
void dm_item_group_hide(dm_dialog_ptr dialog, int16_t first, int16_t last);
// Visible: right and bottom both below 8192.
bool dm_item_visable_get_f(dm_dialog_ptr dialog, int16_t item);
void dm_user_item_proc_set(dm_dialog_ptr dialog, int16_t item, dm_user_item_proc proc);
dm_user_item_proc dm_user_item_proc_get_f(dm_dialog_ptr dialog, int16_t item);
// The item's rectangle and type (outputs may be null); false when there is no such item.
bool dm_item_rect_get_f(dm_dialog_ptr dialog, int16_t item, gm_2d_rect_type* rect, int16_t* type);
// Invalidates the item's rectangle inset by 1.
void dm_item_touch(dm_dialog_ptr dialog, int16_t item);
// Union of the visible items first..last (edit fields grown by 2); (32000, 32000, -32000,
// -32000) when none is visible.
void dm_dialog_items_rect_get(dm_dialog_ptr dialog, int16_t first, int16_t last, gm_2d_rect_type* rect);
// Titled group frames around items first..last.
void dm_item_group_border_rect_get(dm_dialog_ptr dialog, int16_t first, int16_t last, gm_2d_rect_type* rect);
void dm_item_group_border_draw(dm_dialog_ptr dialog, int16_t first, int16_t last, const char* title);
void dm_item_group_border_draw_str_id(dm_dialog_ptr dialog, int16_t first, int16_t last, int16_t list, int16_t index);
void dm_item_group_touch(dm_dialog_ptr dialog, int16_t first, int16_t last);
void dm_item_group_title_touch(dm_dialog_ptr dialog, int16_t first, int16_t last);
// A popup of menu `menu` with `current` shown, drawn in a user item; running it answers the
// item chosen (0 for none).
void dm_dialog_popup_menu_draw(dm_dialog_ptr dialog, int16_t item, int16_t menu, int16_t current);
int16_t dm_dialog_popup_menu_select(dm_dialog_ptr dialog, int16_t item, int16_t menu, int16_t current);
// Draws the default-button ring around the item (and again whenever the dialog is drawn).
void dm_dialog_default_item_outline(dm_dialog_ptr dialog, int16_t item);

// ---- a dialog with one pop-up menu ----

// A modal dialog whose user item shows a pop-up menu, while it runs: the menu (the run's own,
// filled by the caller) and its item chosen, from 1. One runs at a time.
struct dm_popup_dialog_type {
    dm_dialog_ptr dialog = nullptr;
    int16_t item = 0;
    int16_t menu = 0;
    int16_t current = 1;
};
// Makes an empty menu and the centred dialog `id` whose user item `item` shows it; false, with
// nothing left made, when either cannot be made.
bool dm_popup_dialog_open_f(dm_popup_dialog_type* popup, int16_t id, int16_t item);
// A hit on the pop-up's item: runs its menu, keeps the item chosen and redraws the item.
void dm_popup_dialog_choose(dm_popup_dialog_type* popup);
// Disposes the dialog and the menu; `current` keeps the item chosen.
void dm_popup_dialog_close(dm_popup_dialog_type* popup);

// ---- whole dialogs ----

// Loads (and on the first load scales) dialog template `id` and centres it on the screen;
// false (error -192 of manager 0) when there is none.
bool dm_dialog_template_center_f(int16_t id);
// Centres the template and makes the dialog in front of every window, visible when the
// template says so; null with error 1 of manager 7 (and the id) when it cannot be made.
dm_dialog_ptr dm_centered_dialog_get_f(int16_t id);
// Run alert `id` (centred, with its caution, stop or note icon) until an item is hit; the
// item hit. A missing alert answers 1 after withdrawing the lookup's error.
int16_t dm_caution_alert_do_f(int16_t id);
int16_t dm_alert_stop_do_f(int16_t id);
int16_t dm_alert_note_do_f(int16_t id);
// The texts alerts and static texts show for ^0 .. ^3 (null: empty).
void dm_parameter_text_set(const char* p0, const char* p1, const char* p2, const char* p3);
// One step of the modal loop of the front dialog: draws it when needed and waits for the
// user's next hit on an enabled item, which goes to *item (0 when no dialog is open). A quit
// asked for meanwhile (the window closed, SIGTERM), or the end of a headless script, answers
// the cancel item (else the OK item, else 1).
void dm_modal_dialog(dm_modal_filter filter, int16_t* item);
// Command-C, V and X copy, paste and cut the focused edit field's text through the
// clipboard and become null events; answers false.
bool dm_dialog_default_filter(dm_dialog_ptr dialog, EventRecord* event, int16_t* item);
int16_t dm_dialog_item_count_get_f(dm_dialog_ptr dialog); // 0 for null
void dm_dialog_chop(dm_dialog_ptr dialog, int16_t last);  // removes every item after last
// Appends item list `id` below the dialog's content, growing the window; the number of the
// first appended item, -1 when there is no such list.
int16_t dm_dialog_append_f(dm_dialog_ptr dialog, int16_t id);
// Sizes the window to the items' union grown by 10.
void dm_dialog_size_to_fit(dm_dialog_ptr dialog);
void dm_dialog_dispose(dm_dialog_ptr dialog);  // null is ignored
void dm_set_dialog_port(dm_dialog_ptr dialog); // makes the dialog's port current
// Shows the dialog's window, brings it to the front and draws it.
void dm_dialog_show(dm_dialog_ptr dialog);
void dm_dialog_draw(dm_dialog_ptr dialog);
// The dialog's window title (Mac Roman; "" for null).
const char* dm_dialog_title_get_f(dm_dialog_ptr dialog);
// The host window showing the dialog (0 for null).
int32_t dm_dialog_window_get_f(dm_dialog_ptr dialog);
// The edit field with the keyboard focus, 0 when none; its selection (outputs may be null).
int16_t dm_dialog_edit_item_get_f(dm_dialog_ptr dialog, int16_t* start, int16_t* end);
void dm_confirm_with_user_set(uint8_t flag);
uint8_t dm_confirm_with_user_get_f();
// Whether the program may put up a dialog now.
bool dm_interaction_with_user_allowed_f();
// When the program may not interact now, posts the text as a notification and answers true
// (the caller must not show its dialog); else false.
bool dm_notify_user_f(const char* text);
// The last notification posted ("" when none).
const char* dm_notification_text_get_f();
void dm_could_alert(int16_t id);
