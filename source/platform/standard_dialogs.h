// The program's fixed dialogs and alerts: each puts up its template, fills it, runs the modal
// loop, validates and answers. Item 1 is OK and item 2 Cancel unless a function says
// otherwise; a dialog that cannot be made answers false (or the value a function names) and
// writes no output. Texts are Mac Roman.
#pragma once

#include <cstdint>

#include "core/hook_table.h"
#include "platform/graphics_manager.h"

// Templates by id.
enum : int16_t {
    DI_DEBUG_DIALOG = 601,
    DI_SAVE_CHANGES_ALERT = 602,
    DI_SAVE_CHANGES_NO_CANCEL_ALERT = 603,
    DI_FRAME_RATE_DIALOG = 605,
    DI_ERROR_ALERT = 606,
    DI_LONG_DIALOG = 608,
    DI_ERROR_ACTION_ALERT = 610,
    DI_DANCER_DELETE_ALERT = 611,
    DI_NAME_DIALOG = 613,
    DI_CLOSE_ALL_DIALOG = 614,
    DI_MENU_KIND_DIALOG = 615,
    DI_PASTE_SPECIAL_DIALOG = 616,
    DI_EDIT_BODY_ALERT = 617,
    DI_CLOSE_BEFORE_OPEN_ALERT = 618,
    DI_HEIGHT_DIALOG = 619,
    DI_CONTINUE_ALERT = 620,
    DI_PALETTE_MENU_REMOVE_DIALOG = 621,
    DI_ABOUT_DIALOG = 631,
    DI_COLOR_DIALOG = 632,
};
constexpr int16_t DI_ERROR_ACTION_LIST = 162;
constexpr int16_t DI_PASTE_SPECIAL_MENU = 36;

// Popup choices kept between runs (1-based menu items).
extern int16_t di_paste_special_location_menu_item;
extern int16_t di_paste_special_altitude_menu_item;

// What the dialogs ask of the layers above. The default acts for a program with no
// documents: quitting exits at once.
struct DI_HOOKS {
    // Quits as the File menu's Quit does: closes every document, asking the user about unsaved
    // changes, then ends the program; returns only when the user cancelled.
    void (*quit)();
};
extern hk_hook_table<DI_HOOKS> di_hooks;

// Start-up: installs the error display, the error alert, the debug alert and the alert
// preparation as the services the lower layers call (core/platform_services.h).
void di_initialize();

// The about box with the version text; waits for a click or a key. Never scaled.
void di_about_dialog();
// di_save_changes_alert_do_f (core/platform_services.h) puts up alert 602 when the user may
// cancel, else 603 (no Cancel item), with (document name, file kind name): 1 save, 2 cancel,
// 3 discard, 4 save under a new name.
// The error text of item `index` of string list `list` as an error alert.
void di_alert_error_message_indexed_string(int16_t list, int16_t index);
// Shows nothing; 0.
int16_t di_skip_alert_do_f(const char* text);
// Shows the first error of the error stack when it is marked for the user (alert 606, or 610
// with its action); a notification instead while the program is in the background. The item
// hit, 1 when nothing was shown.
int16_t di_error_display_f();
// True at once when confirmations are off or interaction is not allowed; else alert 611 and
// true exactly when its Delete item (2) was hit.
bool di_dancer_delete_confirm_f(const char* dancer_name);
// 3 at once when confirmations are off or interaction is not allowed; else note alert 617
// (617 with the count, 618 with the name) and the item hit.
int16_t di_edit_body_open_dialog_do_f(int32_t count);
int16_t di_close_before_open_dialog_do_f(const char* document_name);
// Note alert 620 with the text; true for item 1.
bool di_continue_alert_do_f(const char* text);

// Dialog 608: a whole number in min..max, labelled, validated on OK with the field named by
// item `index` of string list `list`. True with *value for a valid OK.
bool di_long_get_f(int32_t* value, int32_t initial, int32_t min, int32_t max, const char* label, int16_t list,
                   int16_t index);
// Dialog 605: the frame rate as frames per minute (1..10000), per second or as the dance's
// length in seconds for `frames` frames. *out gets the rate shown last, after Cancel too;
// *by_length (when given) whether the length typed last made it.
bool di_dance_frame_rate_get_f(int32_t frames_per_minute, int32_t* out, int32_t frames, bool* by_length = nullptr);
// Dialog 613: a name (room for name_size bytes with the zero) and a second text (none when
// second_size is 0: its items hidden). Both are written on OK only; OK with a text too long
// for its room says so (alert 255) and keeps the dialog up.
bool di_dancer_name_get_f(char* name, int16_t name_size, char* second, int16_t second_size);
// Dialog 619: a height in metres shown in display units (units per metre, named
// units_name) and as a percentage of the reference; relative_only leaves only the
// percentage. *out in metres on OK.
bool di_dancer_height_get_f(float height, float* out, float reference, float units, const char* units_name,
                            bool relative_only);
// Dialog 614: on OK writes close every dance, every dance but the front one, stance palettes,
// floating windows, palette menus.
bool di_close_all_dialog_f(uint8_t* all_dances, uint8_t* dances_but_front, uint8_t* palettes, uint8_t* floating,
                           uint8_t* palette_menus);
// Dialog 615: on OK writes its two radio buttons and its check box.
bool di_menu_kind_dialog_f(uint8_t* first_kind, uint8_t* second_kind, uint8_t* in_menu_bar);
// Dialog 616: five flags (check boxes 4..8), the location and altitude choices (0-based items
// of popup menu 36) and their values, validated in min..max on OK.
bool di_paste_special_dialog_f(uint8_t flags[5], int16_t* location_choice, int16_t* altitude_choice,
                               int16_t* location_choice_copy, float* location_value, float* altitude_value,
                               float* location_value_copy, float min, float max);
// Dialog 621: a popup of the menu (user item 3, starting at its item 1) to choose an entry;
// ends on any other item, writing the chosen menu item; answers the item hit, 2 (cancel)
// when the dialog cannot be made.
int16_t di_palette_menu_remove_dialog_f(int16_t menu, int16_t* item);
// Dialog 632, the colour picker: red, green and blue 0..255 each; *out on OK.
bool di_dialog_color_get_f(gm_color_type* out, const gm_color_type* initial, const char* prompt);
