// The joint combo box: a pop-up list of a skeleton's joints in display order, ending with a
// "none" row, shaped by the joint-name preferences ('jsmd' character variables: 1 indents
// names by depth, 2 leaves out joints locked about all three axes, 3 colours each row with
// its joint's colour; each on when absent). Choosing a row sends the parent the row.
#pragma once

#include <cstdint>

#include "view_framework/popup_menus.h"
#include "skeleton/skeleton.h"

constexpr int32_t JSC_PREFERENCES_KIND = fourcc("jsmd");
constexpr int32_t JSC_NONE_STRING = 17077;

class jsc_joint_selection_combo_box_class : public cmb_combo_box_class {
public:
    // The combo box for the skeleton (null: no rows until one is given); null after an error.
    static jsc_joint_selection_combo_box_class* joint_selection_combo_box_create_f(ve_view_class* parent,
                                                                                   int16_t item_id, int16_t top,
                                                                                   int16_t left, int16_t bottom,
                                                                                   int16_t right,
                                                                                   SK_SKELETON_HNDL skeleton);
    // The same in the template item's bounds; null without its bounds or title.
    static jsc_joint_selection_combo_box_class* joint_selection_combo_box_create_from_template_f(
        ven_view_enclosure_class* enclosure, int16_t item, SK_SKELETON_HNDL skeleton);

    // Lists another skeleton's joints.
    void skeleton_change(SK_SKELETON_HNDL skeleton);
    // Lists the joints again as the preferences say, keeping the selected row.
    void rebuild();
    // The selected joint; -1 for the none row, or when no joint bears the row's name.
    int16_t joint_selected_get_f();
    // Selects the joint's row (-1: the none row); the row, or -1 (selection unchanged) when
    // the joint is not listed or there is no skeleton.
    int32_t joint_selected_set(int16_t joint);
    int32_t none_row_get_f() const { return none_row_; }

private:
    SK_SKELETON_HNDL skeleton_{};
    int32_t none_row_ = -1; // no none row before the first rebuild

    // The joint's name as the list shows it; false when it has none.
    bool joint_row_name_get_f(int16_t joint, char* out);
};
