// Switching windows from the keyboard. Shift-Tab (or Alt-Tab where the desktop lets it
// through) opens the switch dialog: the files of the open windows with a live preview of the
// selected one, the next window already selected. More Tabs walk down the list, the grave
// accent walks up, both wrapping; letting go of the modifier switches to the selected window,
// Escape leaves without switching. A quick Shift-Tab switches at once to the window behind.
// Ctrl-Tab instead brings the document windows forward one after another without a dialog;
// the cycle lasts while Ctrl is held. Both keys are looked at before any window sees a key.
#pragma once

#include <cstdint>

#include "view_framework/dialog.h"

class flv_file_list_view_class;
class fpp_file_preview_panel_class;

constexpr int32_t ATD_TEMPLATE = 4200;
constexpr int16_t ATD_WINDOW_STYLE = 1;
constexpr int16_t ATD_COMMAND_TITLE = 254; // its name titles the dialog
constexpr int16_t ATD_ITEM_LIST = 1;
constexpr int16_t ATD_ITEM_PREVIEW = 3;
constexpr int16_t ATD_ROW_HEIGHT = 18;
constexpr int16_t ATD_ROWS_MIN = 10;
constexpr int32_t ATD_QUICK_TICKS = 15; // a modifier let go sooner switches without the dialog

// Characters and key codes the dialog knows.
enum : int32_t {
    ATD_CHAR_ENTER = 3,
    ATD_CHAR_TAB = 9,
    ATD_CHAR_RETURN = 13,
    ATD_CHAR_ESCAPE = 27,
    ATD_KEY_CODE_GRAVE = 50,
    ATD_KEY_CODE_ESCAPE = 53,
};

// Modal results.
enum : int32_t { ATD_RESULT_SWITCH = 1, ATD_RESULT_CANCEL = 2 };

class atd_animation_tab_dialog_class : public dft_dialog_from_template_class {
public:
    // Runs the dialog from *window for the key that opened it: true with the chosen window in
    // *window (-1 when no open window shows the chosen file) when a row was chosen; false
    // after Escape or when the dialog cannot be made.
    static bool do_f(int32_t* window, int32_t character, int32_t modifiers);
    // The dialog made, laid out and filled (the front window's file selected), not yet run;
    // null after an error.
    static atd_animation_tab_dialog_class* create_f();

    // Whether Shift or Alt is held: in the modifier bits of a key's event; on the keyboard now.
    static bool modifier_down_check_f(int32_t modifiers);
    static bool modifier_key_down_f();
    // Tab with Shift or Alt held; the key code and extra are not read.
    static bool is_tabbing_key_f(int32_t character, int32_t key_code, int32_t modifiers, int32_t extra);

    // The list's selected file into the preview.
    void preview();
    // Lists the open windows' files and selects the front window's; the number of rows.
    int32_t windows_add_f();
    // Rows 18 high, at least 10 of them, 40 wider than the template; the preview square beside.
    void list_setup();
    flv_file_list_view_class* list_get_f() const { return list_; }
    fpp_file_preview_panel_class* preview_get_f() const { return preview_; }

    // The template's items, the preview chooser, then the layout. The error state.
    bool create_e() override;
    // Item 1 is the file list.
    bool item_create_f(int16_t n) override;
    // With Shift or Alt held: Escape cancels, Tab and the grave accent move the selection
    // (wrapping) and preview it, other keys reach the list unmodified. Without them, or on
    // Return or Enter, the selected window is taken.
    bool key(int32_t character, int32_t key_code, int32_t modifiers, int32_t time) override;
    // Shows the window, then lays the list out again (a hidden list keeps its old size).
    void show() override;
    // Letting go of the modifier takes the selected window.
    void idle() override;
    // Clicks reach the list without the modifier held for the switch.
    int32_t mouse_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_mid_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    // A message from the list (a double click) takes its window.
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;
    // A new row in the list is previewed.
    void childs_selection_changed(ve_view_class* child, ve_view_class* sender, intptr_t value) override;

private:
    flv_file_list_view_class* list_ = nullptr;
    fpp_file_preview_panel_class* preview_ = nullptr;
};

// Every key-down first: Shift-Tab or Alt-Tab runs the switch dialog from the front document
// window and brings the chosen one forward, Ctrl-Tab takes one cycling step; true when the
// key was one of them. Nothing is taken while a modal dialog is open.
bool atd_animation_tab_dialog_handle_f(int32_t character, int32_t modifiers);
// One Ctrl-Tab step: the next document window comes to the front and the front one goes
// behind the window after it, so that repeated steps bring each window forward in turn.
void adt_window_tab();
// After every event: a cycle ends once Ctrl is no longer held.
void adt_window_tab_reset_check();
// The window the next step brings forward; -1 when no cycle is under way.
int32_t adt_window_tab_next_get_f();

// Installs the switch keys into the event loop.
void atd_animation_tab_dialog_install();
