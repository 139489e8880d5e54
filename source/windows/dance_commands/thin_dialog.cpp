/*
 * Asks for a block length in a modal dialog, then thins the keys of the window's selection by it.
 * The length travels from the command into the dialog's own copy, from there into the number
 * field, and back the same way once the user accepts. Only after that does the command look up the
 * document and selection and run the thinning, which either becomes one undoable step or is rolled
 * back.
 */
#include "dance_commands/thin_dialog.h"

#include <climits>

#include "core/command_manager.h"
#include "core/error_manager.h"
#include "dance_commands/edit_dialogs.h"
#include "dance_windows/dance_windows.h"
#include "documents/document.h"
#include "edit_motion/edit_bracket.h"
#include "edit_motion/thin.h"
#include "view_framework/numeric_edits.h"
#include "view_framework/view_windows.h"

namespace {

constexpr int16_t kThinDialogFont = 0;

} // namespace

tkd_thin_keyframes_dialog_class* tkd_thin_keyframes_dialog_class::create_f(int32_t block) {
    auto* dialog = new tkd_thin_keyframes_dialog_class;
    dialog->block_ = block;
    char title[256];
    dnc_dialog_title_get(TKD_COMMAND_THIN, title);
    if (dialog->dialog_dialog_from_template_init_e(TKD_WINDOW_KIND, DIC_STYLE_MOVABLE_MODAL, title, TKD_TEMPLATE) == -1)
        return nullptr;
    // The field stays null when its item could not be made, and a dialog without it has nothing to
    // ask.
    if (em_error_occurred_f() || !dialog->field_) {
        dialog->dispose();
        return nullptr;
    }
    return dialog;
}

bool tkd_thin_keyframes_dialog_class::do_f(int32_t* block) {
    if (!block) return false;
    tkd_thin_keyframes_dialog_class* dialog = create_f(*block);
    if (!dialog) return false;
    const int32_t id = dialog->id_get_f();
    const bool ok = dialog->modal_handle_f() == dialog->item_id_ok_get_f();
    // A dialog no longer found under its id is neither read nor disposed of here, and the caller
    // sees the same answer as for Cancel.
    if (vw_view_window_obj_get_f(id) != dialog) return false;
    if (ok) *block = dialog->block_;
    dialog->dispose();
    return ok;
}

bool tkd_thin_keyframes_dialog_class::create_e() {
    text_font_set(kThinDialogFont);
    return dft_dialog_from_template_class::create_e();
}

bool tkd_thin_keyframes_dialog_class::item_create_f(int16_t n) {
    if (n != TKD_ITEM_BLOCK) return dft_dialog_from_template_class::item_create_f(n);
    field_ = lge_long_edit_view_class::long_edit_view_create_from_template_f(this, n);
    if (!field_) return false;
    // The lower limit of 1 rules out blocks of no frames.
    field_->range_set(1, INT32_MAX);
    return true;
}

bool tkd_thin_keyframes_dialog_class::item_values_set_e() {
    if (field_) {
        field_->value_set(block_);
        // The length is what the user comes to type: it is selected, ready to be typed over.
        field_->keyboard_focus_set_f();
        field_->select_default();
    }
    // True means an error here, as in the other methods ending in _e, while validating and storing
    // answer true for success.
    return em_error_occurred_f();
}

bool tkd_thin_keyframes_dialog_class::item_values_validate_f() {
    // The null pointer asks only whether the text is valid; the number itself is read when it is
    // stored.
    if (field_ && field_->long_get_f(nullptr)) return true;
    em_error_report_with_string_resource(TKD_STRING_BLOCK_REFUSED);
    return false;
}

bool tkd_thin_keyframes_dialog_class::item_values_store_f() {
    int32_t block = 0;
    // The text goes into a local first, so a failed read leaves the old length in place.
    if (!field_ || !field_->long_get_f(&block)) return false;
    block_ = block;
    return true;
}

uint8_t kft_command_function_keyframe_thin_f(int16_t command, intptr_t, int32_t window, char phase) {
    if (phase == CM_PHASE_ENABLE) return 1;
    if (phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    // Each run starts again from 1, a length at which every frame opens its own block and so every
    // key stays.
    int32_t block = 1;
    if (!tkd_thin_keyframes_dialog_class::do_f(&block)) return 0;
    // The dialog may have let the window go.
    const int32_t document = vw_view_window_document_id_get_f(window);
    DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    if (document == -1 || !selection) return 0;
    // True means the thinning failed. With a length of 4 and a range starting at 10, the blocks
    // open at frames 10, 14, 18 and so on, and keys between those are dropped.
    if (thinKeyframes(document, selection, block)) {
        de_dance_edit_rollback(document);
        dc_document_undo_clear(document);
        return 0;
    }
    dc_document_undo_set(document, dc_document_command_stamp_next_get_f(document));
    dc_document_command_set(document, command);
    dc_document_changed_set(document);
    de_dance_edit_undo_data_set(document, selection, nullptr);
    // Thinning leaves the ranges alone, so the same selection is passed as old and new.
    dn_dance_windows_update_minimal(document, window, selection, selection, -1, nullptr);
    cm_commands_enable_handle();
    return 1;
}
