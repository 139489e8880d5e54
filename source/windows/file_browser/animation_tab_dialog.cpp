/*
 * Switches between open document windows in two ways. Tab with Option or Shift opens a modal
 * chooser with a file list and a preview, which ends when the modifier is let go; Tab with Ctrl
 * alone steps through the windows directly. Keys come in through the installed services to
 * atd_animation_tab_dialog_handle_f, which runs do_f and window_choose for the chooser or
 * adt_window_tab for the cycle. The cycle keeps its place in tab_next_window, which the reset
 * check clears once Ctrl is up.
 */
#include "file_browser/animation_tab_dialog.h"

#include <algorithm>

#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/ui_types.h"
#include "core/utilities.h"
#include "documents/document.h"
#include "file_browser/file_panel.h"
#include "host/events/events.h"
#include "platform/event_loop.h"
#include "view_framework/file_list_view.h"
#include "view_framework/view_windows.h"

namespace {

constexpr int16_t kListWider = 40;
constexpr int16_t kListFrame = 2;
constexpr int16_t kPreviewGap = 5;
constexpr int16_t kPreviewOffScreen = -2000; // where the chooser waits until the layout
constexpr uint16_t kSwitchModifiers = HE_OPTION_KEY | HE_SHIFT_KEY;
constexpr uint16_t kCycleModifier = HE_CMD_KEY; // Ctrl

// The window the next Ctrl-Tab brings forward; -1 when no cycle is under way.
int32_t tab_next_window = -1;

// The front document window that is the front window of its own document, or of none.
int32_t first_document_window() {
    return vw_view_window_find_first_document_window_only_f(-1, VW_WINDOW_KIND_ANY, -2, 1, VW_LAYER_DOCUMENT, 0);
}

// Passing -2 gives the front window, as adt_window_tab does; -1 comes back when no window follows.
int32_t document_window_after(int32_t window) {
    return vw_view_window_find_layer_visable_f(-1, VW_WINDOW_KIND_ANY, window, 1, VW_LAYER_DOCUMENT);
}

// A window of no document comes forward alone; one of a document brings its document's windows.
void window_choose(int32_t window) {
    // The id comes from a search by file and may not belong to a window; then nothing changes.
    if (!vw_view_window_obj_get_f(window)) return;
    const int32_t document = vw_view_window_document_id_get_f(window);
    if (document == -1)
        vw_view_window_select(window);
    else
        dc_document_hooks.get().document_select(document);
    vw_view_window_layer_maintain();
}

bool tab_dialog_key_f(uint8_t character, uint16_t modifiers) {
    return atd_animation_tab_dialog_handle_f(character, modifiers);
}

} // namespace

// ---- the dialog ----

atd_animation_tab_dialog_class* atd_animation_tab_dialog_class::create_f() {
    auto* dialog = new atd_animation_tab_dialog_class;
    char title[256];
    cm_command_name_get_f(ATD_COMMAND_TITLE, title);
    if (dialog->dialog_dialog_from_template_init_e(VW_WINDOW_KIND_WINDOW_SWITCH, ATD_WINDOW_STYLE, title,
                                                   ATD_TEMPLATE) == -1)
        return nullptr;
    // A dialog without its list would have nothing to choose from, so it counts as failed even
    // when no error was reported.
    if (em_error_occurred_f() || !dialog->list_) {
        dialog->dispose();
        return nullptr;
    }
    return dialog;
}

// Returns true with *window set only when a file was chosen; otherwise *window keeps the caller's
// value.
bool atd_animation_tab_dialog_class::do_f(int32_t* window, int32_t character, int32_t modifiers) {
    ut_delay_if_called_too_soon(0);
    atd_animation_tab_dialog_class* dialog = create_f();
    if (!dialog) return false;
    // Taken now because the dialog may be gone after its modal loop. The id is looked up below and
    // compared with the pointer before the pointer is used again.
    const int32_t id = dialog->id_get_f();
    // The key that opened the chooser also makes the first step. The list starts on the front
    // window's file, so with that file in row 0 of 3 a quick tap switches to row 1.
    dialog->key(character, character, modifiers, 0);
    // A modifier let go at once switches without the dialog ever showing.
    if (modifier_key_down_f()) ut_delay_if_called_too_soon(ATD_QUICK_TICKS);
    // Stands when the modal loop is skipped, so a quick tap switches to the row the first key
    // selected.
    int32_t result = ATD_RESULT_SWITCH;
    if (modifier_key_down_f()) result = dialog->modal_handle_f();
    if (vw_view_window_obj_get_f(id) != dialog) return false;
    bool chosen = false;
    FM_FILE_IDENTIFIER_TYPE file;
    // The file is read before the dispose below, since the list belongs to the dialog.
    if (result == ATD_RESULT_SWITCH && dialog->list_->file_selected_get_f(&file)) {
        chosen = true;
        *window = vw_view_window_find_file_f(VW_WINDOW_KIND_ANY, &file);
    }
    dialog->dispose();
    return chosen;
}

bool atd_animation_tab_dialog_class::modifier_down_check_f(int32_t modifiers) {
    return (modifiers & kSwitchModifiers) != 0;
}

// Reads the keyboard's present state, unlike modifier_down_check_f, which judges the modifiers
// that came with an event.
bool atd_animation_tab_dialog_class::modifier_key_down_f() { return modifier_down_check_f(he_modifiers_get_f()); }

bool atd_animation_tab_dialog_class::is_tabbing_key_f(int32_t character, int32_t, int32_t modifiers, int32_t) {
    return character == ATD_CHAR_TAB && modifier_down_check_f(modifiers);
}

void atd_animation_tab_dialog_class::preview() {
    FM_FILE_IDENTIFIER_TYPE file;
    if (preview_ && list_ && list_->file_selected_get_f(&file)) preview_->preview_open_f(&file);
}

// Selects the front document window's file, so that the first Tab moves on from it. If that window
// has no file identifier nothing is selected, and key begins at one end of the list.
int32_t atd_animation_tab_dialog_class::windows_add_f() {
    list_->open_files_display_f();
    const int32_t front = first_document_window();
    FM_FILE_IDENTIFIER_TYPE file;
    if (front != -1 && vw_view_window_obj_get_f(front)->file_identifier_get_f(&file)) {
        list_->file_select_f(&file);
        preview();
    }
    return list_->row_count_get_f();
}

void atd_animation_tab_dialog_class::list_setup() {
    if (!list_) return;
    list_->idle_flag_set(true);
    idle_change();
    list_->cell_height_change(ATD_ROW_HEIGHT);
    // The list is filled before the layout because its number of rows decides its height.
    const int32_t rows = windows_add_f();
    gm_2d_rect_type r{};
    list_->bound_relative_get(&r);
    r.right = int16_t(r.right + kListWider);
    // A short list still gets the height of ATD_ROWS_MIN rows, which also keeps the preview from
    // becoming too small.
    r.bottom = int16_t(r.top + std::max<int32_t>(rows, ATD_ROWS_MIN) * ATD_ROW_HEIGHT + kListFrame);
    list_->bound_relative_change(r.top, r.left, r.bottom, r.right);
    // The preview takes the list's height and nearly the same width: for a list 202 high it is 202
    // high and, less the gap of 5, 197 wide.
    if (preview_)
        preview_->bound_relative_change(r.top, int16_t(r.right + kPreviewGap), r.bottom,
                                        int16_t(r.right + (r.bottom - r.top)));
    size_calc();
}

bool atd_animation_tab_dialog_class::create_e() {
    if (dft_dialog_from_template_class::create_e()) return true;
    preview_ = fpp_file_preview_panel_class::file_preview_panel_create_f(
        this, ATD_ITEM_PREVIEW, FPP_VIEW_KIND, kPreviewOffScreen, kPreviewOffScreen, kPreviewOffScreen + 100,
        kPreviewOffScreen + 100);
    list_setup();
    return em_error_occurred_f();
}

// Only the list is made specially; its pointer is kept for the whole dialog, and failing to make
// it fails the item.
bool atd_animation_tab_dialog_class::item_create_f(int16_t n) {
    if (n != ATD_ITEM_LIST) return dft_dialog_from_template_class::item_create_f(n);
    list_ = flv_file_list_view_class::file_list_view_create_from_template_f(this, n);
    return list_ != nullptr;
}

bool atd_animation_tab_dialog_class::key(int32_t character, int32_t key_code, int32_t modifiers, int32_t time) {
    const bool enter = character == ATD_CHAR_RETURN || character == ATD_CHAR_ENTER;
    // A key that arrives without the modifier shows that it was let go, so the key ends the dialog
    // with a switch, whichever key it is.
    if (!modifier_down_check_f(modifiers) || enter) {
        modal_end(ATD_RESULT_SWITCH);
        return true;
    }
    // Escape leaves; it goes no further (in a window it would stop the playback behind).
    if (key_code == ATD_KEY_CODE_ESCAPE || character == ATD_CHAR_ESCAPE) {
        modal_end(ATD_RESULT_CANCEL);
        return true;
    }
    const bool up = key_code == ATD_KEY_CODE_GRAVE;
    if (character == ATD_CHAR_TAB || up) {
        const int32_t rows = list_ ? list_->row_count_get_f() : 0;
        if (rows > 0) {
            const int32_t current = list_->row_selected_get_f();
            // The step wraps at both ends. With 5 rows, forward from row 4 gives (4 + 1) % 5 = 0
            // and back from row 0 gives (0 + 4) % 5 = 4; adding rows - 1 instead of subtracting 1
            // avoids a negative remainder. With nothing selected, forward takes the first row and
            // back the last.
            list_->row_selected_set(current < 0 ? (up ? rows - 1 : 0) : (current + (up ? rows - 1 : 1)) % rows);
            preview();
        }
        return true;
    }
    // The switching modifier is held all the time the dialog is up, so it is taken off and the
    // base class sees a plain key. The mouse methods below do the same.
    return dft_dialog_from_template_class::key(character, key_code, 0, time);
}

void atd_animation_tab_dialog_class::show() {
    dft_dialog_from_template_class::show();
    if (list_) list_->resize();
}

// Catches a modifier let go without any key event reaching key.
void atd_animation_tab_dialog_class::idle() {
    if (!modifier_key_down_f()) modal_end(ATD_RESULT_SWITCH);
    dft_dialog_from_template_class::idle();
}

int32_t atd_animation_tab_dialog_class::mouse_down_f(const gm_2d_point_type* point, int32_t, int32_t time) {
    return dft_dialog_from_template_class::mouse_down_f(point, 0, time);
}

// The middle button acts as the main one.
int32_t atd_animation_tab_dialog_class::mouse_mid_down_f(const gm_2d_point_type* point, int32_t, int32_t time) {
    return dft_dialog_from_template_class::mouse_down_f(point, 0, time);
}

// Whatever message the list sends ends the dialog with a switch. A mere change of selection comes
// through childs_selection_changed instead and only renews the preview.
int32_t atd_animation_tab_dialog_class::childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) {
    if (sender && sender == list_) {
        modal_end(ATD_RESULT_SWITCH);
        return 1;
    }
    return dft_dialog_from_template_class::childs_message_f(sender, message, value);
}

void atd_animation_tab_dialog_class::childs_selection_changed(ve_view_class* child, ve_view_class* sender,
                                                              intptr_t value) {
    if (child && child == list_)
        preview();
    else
        dft_dialog_from_template_class::childs_selection_changed(child, sender, value);
}

// ---- the keys ----

bool atd_animation_tab_dialog_handle_f(int32_t character, int32_t modifiers) {
    // While a modal window is up neither way of switching starts, and the key is left to others.
    if (vw_view_window_find_layer_f(-1, VW_WINDOW_KIND_ANY, -2, 1, VW_LAYER_MODAL) != -1) return false;
    // Tested before the Ctrl case, so Ctrl-Shift-Tab opens the chooser rather than stepping the
    // cycle.
    if (atd_animation_tab_dialog_class::is_tabbing_key_f(character, character, modifiers, 0)) {
        int32_t window = first_document_window();
        // The key counts as handled even when there is no window or the user cancelled, so Tab
        // does not reach the window behind.
        if (window != -1 && atd_animation_tab_dialog_class::do_f(&window, character, modifiers)) window_choose(window);
        return true;
    }
    if (character == ATD_CHAR_TAB && (modifiers & kCycleModifier)) {
        adt_window_tab();
        return true;
    }
    return false;
}

// Steps once through the visible document windows. From A, B, C, front to back, B comes forward
// and A goes behind C, giving B, C, A with C remembered; the next step gives C, A, B. With one
// window or none nothing happens.
void adt_window_tab() {
    const int32_t front = document_window_after(-2);
    if (front == -1) return;
    int32_t next = tab_next_window;
    // The remembered window may have been closed or brought to the front since the last step; then
    // the cycle starts anew from the window behind the front one.
    if (next == -1 || !vw_view_window_obj_get_f(next) || next == front) next = document_window_after(front);
    if (next == -1) return;
    const int32_t behind = document_window_after(next);
    vw_view_window_select(next);
    // The front window goes behind the one after the next, so the next step brings that one.
    vw_view_window_send_behind(front, behind == -1 ? -1 : vw_view_window_find_f(-1, VW_WINDOW_KIND_ANY, behind, 1));
    vw_view_window_layer_maintain();
    // With only two windows this is -1, and the next step simply finds the other window again.
    tab_next_window = behind;
}

void adt_window_tab_reset_check() {
    // Letting go of Ctrl ends the cycle, so the next Ctrl-Tab starts from the order the windows
    // have then.
    if (tab_next_window != -1 && !(he_modifiers_get_f() & kCycleModifier)) tab_next_window = -1;
}

int32_t adt_window_tab_next_get_f() { return tab_next_window; }

void atd_animation_tab_dialog_install() {
    EV_VIEW_WINDOW_SERVICES services{};
    // Only the two services set below are supplied; the rest of the table stays value-initialised.
    services.tab_dialog_key_f = tab_dialog_key_f;
    services.tab_reset_check = adt_window_tab_reset_check;
    ev_view_window_services.install(services);
}
