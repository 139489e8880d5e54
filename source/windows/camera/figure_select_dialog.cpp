/*
 * Shows a document's dance in an animation view and copies what was picked there into records
 * owned by the caller. do_f builds the dialog through create_f and runs it; item_create_f makes
 * the view during setup, and item_values_store_f does the copying. The caller's records must
 * outlive the dialog, which keeps only their handles.
 */
#include "camera/figure_select_dialog.h"

#include "core/error_manager.h"
#include "widgets/view_controls.h"

fsd_figure_select_dialog_class* fsd_figure_select_dialog_class::create_f(int32_t document, DT_DATA_HNDL dance_selection,
                                                                         JTS_SELECTION_HNDL joint_selection,
                                                                         const char* title) {
    // The dance selection is required, as it is also the record the dialog is initialised with;
    // the joint selection may be null.
    if (!dance_selection) return nullptr;
    auto* dialog = new fsd_figure_select_dialog_class;
    dialog->document_ = document;
    dialog->dance_selection_ = dance_selection;
    dialog->joint_selection_ = joint_selection;
    if (!dialog->modal_data_dialog_init_f(FSD_WINDOW_KIND, title, FSD_TEMPLATE, dance_selection)) return nullptr;
    return dialog;
}

bool fsd_figure_select_dialog_class::do_f(int32_t document, DT_DATA_HNDL dance_selection,
                                          JTS_SELECTION_HNDL joint_selection, const char* title) {
    fsd_figure_select_dialog_class* dialog = create_f(document, dance_selection, joint_selection, title);
    // A dialog that could not be made gives the same false as one not ended by OK.
    return dialog && dialog->modal_run_ok_f();
}

bool fsd_figure_select_dialog_class::item_create_f(int16_t n) {
    if (n != FSD_ITEM_VIEW) return dtd_data_dialog_class::item_create_f(n);
    gm_2d_rect_type r{};
    if (!template_item_bounds_get_f(n, &r)) return false;
    view_ = amv_animation_view_class::create_animation_view_f(this, n, r.top, r.left, r.bottom, r.right, document_);
    // Without the view the dialog still runs; OK then takes nothing.
    if (!view_) {
        em_error_reset();
        return true;
    }
    const int16_t c = FSD_ITEM_CONTROLS_FIRST;
    // The bars take the five consecutive ids 9 to 13. If they cannot be added, the error is
    // cleared and the view is used without them.
    if (!skv_joint_select_view_controls_add_f(view_, c, int16_t(c + 1), int16_t(c + 2), int16_t(c + 3), int16_t(c + 4),
                                              -1))
        em_error_reset();
    view_->zoom_to_fit_f(AMV_CONTENTS_DISPLAYED);
    return true;
}

bool fsd_figure_select_dialog_class::item_values_store_f() {
    if (!view_) return true;
    // Copies the contents into the existing record, so the caller's handle stays valid and the
    // view keeps its own selection. Joints are copied only if the caller passed a record for them.
    if (DT_DATA_HNDL chosen = view_->dance_selection_get_f()) dt_data_copy_e(chosen, dance_selection_);
    if (JTS_SELECTION_HNDL joints = view_->joints_selection_get_f(); joints && joint_selection_)
        dt_data_copy_e(joints, joint_selection_);
    return true;
}
