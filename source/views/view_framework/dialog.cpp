/*
 * Builds dialog windows, sizes them around their items and ends their modal run when the OK or
 * Cancel item sends a message. Subclasses supply behaviour through virtual hooks that fill, check
 * and store the item values and name the special items. The template dialog makes its items from a
 * loaded template. The data dialog lets a record be edited in place and keeps a duplicate, which
 * is copied back when the run ends in Cancel.
 */
#include "view_framework/dialog.h"

#include <algorithm>

#include "view_framework/buttons.h"
#include "view_framework/view_windows.h"
#include "core/error_manager.h"
#include "platform/dialog_template.h"
#include "platform/graphics_manager.h"
#include "platform/interface_colors.h"

namespace {

constexpr gm_2d_rect_type kDialogRect{40, 20, 100, 100};
constexpr int16_t kDialogLayer = VW_LAYER_MODAL;
constexpr int16_t kDialogSystemFont = 0;
constexpr int16_t kDialogMargin = 6;
constexpr int16_t kDialogForeground = 1;
constexpr int16_t kDialogBackgroundActive = 25;
constexpr int16_t kDialogBackgroundInactive = 26;

} // namespace

// ---- dic_dialog_class ----

int32_t dic_dialog_class::dialog_init_e(int16_t kind, int16_t style, const char* title) {
    // The rectangle is only a starting size; size_calc replaces it once the items exist.
    const int32_t id = init_view_window(kind, -1, &kDialogRect, 0, title, false, false, style, kDialogLayer);
    if (id == -1) return -1;
    center_on_screen();
    // The hook runs after the window has been made, so an override can reach the window and its
    // items.
    item_values_set_e();
    return id;
}

// The kind passed in is ignored; the no-show dialog kind takes its place.
int32_t dic_dialog_class::dialog_init_noshow_e(int16_t, int16_t style, const char* title) {
    return dialog_init_e(VW_WINDOW_KIND_DIALOG_NO_SHOW, style, title);
}

void dic_dialog_class::color_setup() {
    gm_color_foreground_set(kDialogForeground);
    clr_window_background_set(active_get_f() ? kDialogBackgroundActive : kDialogBackgroundInactive);
}

// Returns 1 only when the message ended the modal run. A message from another item gives 0, so an
// override can call this first and handle what is left.
int32_t dic_dialog_class::childs_message_f(ve_view_class* sender, int32_t, intptr_t) {
    if (!sender) return 0;
    const int32_t item = sender->id_get_f();
    if (item == item_id_ok_get_f()) {
        // Validation and storing report their own errors; the dialog stays open.
        if (!item_values_validate_f() || !item_values_store_f()) return 0;
        modal_end(item);
        return 1;
    }
    if (item == item_id_cancel_get_f()) {
        modal_end(item);
        return 1;
    }
    return 0;
}

bool dic_dialog_class::create_e() {
    text_font_set(kDialogSystemFont);
    // Measuring is skipped after an error, when the items may be incomplete.
    if (!em_error_occurred_f()) size_calc();
    return em_error_occurred_f();
}

bool dic_dialog_class::item_values_set_e() { return false; }

// The default hooks accept everything, so a dialog that overrides neither closes on its first OK.
bool dic_dialog_class::item_values_store_f() { return true; }

bool dic_dialog_class::item_values_validate_f() { return true; }

int16_t dic_dialog_class::item_id_cancel_get_f() { return DIC_ITEM_CANCEL; }

int16_t dic_dialog_class::item_id_default_get_f() { return DIC_ITEM_OK; }

int16_t dic_dialog_class::item_id_ok_get_f() { return DIC_ITEM_OK; }

bool dic_dialog_class::modal_run_ok_f() {
    // The id is fetched before the run, so the dialog is not called again after it, when it may
    // already be gone.
    const int16_t ok = item_id_ok_get_f();
    return modal_run_f() == ok;
}

// Only the right and bottom edges count, so the items keep their positions. Items reaching 200
// across and 120 down give a window of 206 by 126.
void dic_dialog_class::size_calc() {
    gm_2d_rect_type r{};
    childrens_bounds_get(&r);
    size_set(int16_t(r.right + kDialogMargin), int16_t(r.bottom + kDialogMargin));
}

// ---- dft_dialog_from_template_class ----

namespace {

// Loads the template; a missing one is no error (the dialog has no items).
void template_load(ven_view_enclosure_class* dialog, int32_t template_id) {
    // The error count is saved so that only errors added by a failed load are dropped; earlier
    // ones stay reported.
    const int16_t errors = em_error_count_get_f();
    if (!dialog->template_set_f(template_id)) em_error_count_set(errors);
}

} // namespace

int32_t dft_dialog_from_template_class::dialog_dialog_from_template_init_e(int16_t kind, int16_t style,
                                                                           const char* title, int32_t template_id) {
    // The template must be in place before the items are made, because item_create_f looks up
    // their types in it.
    template_load(this, template_id);
    return dialog_init_e(kind, style, title);
}

int32_t dft_dialog_from_template_class::dialog_dialog_from_template_noshow_init_e(int16_t kind, int16_t style,
                                                                                  const char* title,
                                                                                  int32_t template_id) {
    template_load(this, template_id);
    return dialog_init_noshow_e(kind, style, title);
}

bool dft_dialog_from_template_class::item_create_f(int16_t n) {
    if (template_item_type_get_f(n) != DGT_BUTTON) return ven_view_enclosure_class::item_create_f(n);
    // The default role is tested first, so a button that is both default and cancel becomes the
    // default one. Item numbers are compared with item ids, so a template has to place OK and
    // Cancel at the numbers the hooks return.
    const uint8_t role = n == item_id_default_get_f()  ? BTN_KIND_DEFAULT
                         : n == item_id_cancel_get_f() ? BTN_KIND_CANCEL
                                                       : BTN_KIND_PLAIN;
    return btn_button_class::button_create_from_template_f(this, n, role, false) != nullptr;
}

bool dft_dialog_from_template_class::create_e() {
    text_font_set(kDialogSystemFont);
    // The items have to exist before size_calc, which measures their bounds.
    if (template_items_create_e()) return true;
    size_calc();
    text_font_set(kDialogSystemFont);
    return em_error_occurred_f();
}

// ---- dtd_data_dialog_class ----

int32_t dtd_data_dialog_class::data_dialog_init_e(int16_t kind, int16_t style, const char* title, int32_t template_id,
                                                  DT_DATA_HNDL record) {
    // Cancel copies it back into the record: what the record keeps out of files stays out.
    original_ = dt_data_duplicate_keeping_memory_only_f(record);
    // The caller's record itself is edited, not a copy, so changes reach it while the dialog is
    // open. It must outlive the dialog, which does not free it.
    modified_ = record;
    // A null record is allowed and has no duplicate; a missing duplicate counts as failure only
    // when there was a record to copy.
    if (em_error_occurred_f() || (record && !original_)) {
        // Without the duplicate Cancel could not restore the record: no dialog.
        dispose();
        return -1;
    }
    return dialog_dialog_from_template_init_e(kind, style, title, template_id);
}

bool dtd_data_dialog_class::modal_data_dialog_init_f(int16_t kind, const char* title, int32_t template_id,
                                                     DT_DATA_HNDL record) {
    if (data_dialog_init_e(kind, DIC_STYLE_MOVABLE_MODAL, title, template_id, record) == -1) return false;
    // A window id alone is not enough: errors raised while the items were being made or filled
    // also cancel the dialog, which is disposed here.
    if (em_error_occurred_f()) {
        dispose();
        return false;
    }
    return true;
}

void dtd_data_dialog_class::dispose() {
    dt_data_dispose(original_);
    // Clearing the handle keeps a later call from freeing the same duplicate again.
    original_ = DT_DATA_HNDL();
    dft_dialog_from_template_class::dispose();
}

int32_t dtd_data_dialog_class::modal_handle_f() {
    // The id is read first because handling the message may dispose this dialog, after which no
    // member may be touched.
    const int32_t id = id_get_f();
    const int32_t result = dft_dialog_from_template_class::modal_handle_f();
    // A window closed meanwhile took its duplicate with it.
    if (vw_view_window_obj_get_f(id) != this) return result;
    // The contents are copied into the caller's existing record, so the handle it holds remains
    // valid. Any other result leaves the edits in place.
    if (result == item_id_cancel_get_f()) dt_data_copy_keeping_memory_only_e(original_, modified_);
    return result;
}
