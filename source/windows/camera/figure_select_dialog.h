// The figure select dialog (template 4450, window kind 28): a 3D view of a document's dance in
// which the user picks a dancer and one of its body parts, for commands that take something
// from a figure of another document. OK hands the view's selections to the caller's records;
// Cancel leaves them as they were.
#pragma once

#include <cstdint>

#include "camera/animation_view.h"
#include "skeleton/joint_selection.h"
#include "view_framework/dialog.h"

constexpr int32_t FSD_TEMPLATE = 4450;
constexpr int16_t FSD_WINDOW_KIND = 28;
enum : int16_t { FSD_ITEM_VIEW = 3, FSD_ITEM_CONTROLS_FIRST = 9 }; // 9..13: the view's bars

class fsd_figure_select_dialog_class : public dtd_data_dialog_class {
public:
    // Runs the dialog over the document; true when OK ended it, the chosen dancers and joints
    // then in the caller's records.
    static bool do_f(int32_t document, DT_DATA_HNDL dance_selection, JTS_SELECTION_HNDL joint_selection,
                     const char* title);
    // The dialog made and shown, not yet run; null after an error.
    static fsd_figure_select_dialog_class* create_f(int32_t document, DT_DATA_HNDL dance_selection,
                                                    JTS_SELECTION_HNDL joint_selection, const char* title);

    // 3: the view with its bars, zoomed to fit; the template's others.
    bool item_create_f(int16_t n) override;
    bool item_values_set_e() override { return false; }
    // The view's selections into the caller's records; true.
    bool item_values_store_f() override;
    amv_animation_view_class* view_get_f() const { return view_; }

private:
    int32_t document_ = -1;
    DT_DATA_HNDL dance_selection_{};
    JTS_SELECTION_HNDL joint_selection_{};
    amv_animation_view_class* view_ = nullptr;
};
