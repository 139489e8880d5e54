/*
 * Fills a combo box with a skeleton's joints in display order, followed by a row for no joint, and
 * translates between rows and joints. Rows carry no joint number: both directions go through the
 * joint's display name, which rebuild and joint_selected_set make with the same helper. The
 * exception is none_row_, which is known by its position and is set again by each rebuild.
 */
#include "view_framework/joint_selection_combo_box.h"

#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "documents/preferences.h"
#include "dt_data/dt_data_variables.h"
#include "skeleton/joint.h"
#include "skeleton/joint_data.h"

namespace {

constexpr int16_t kJointRowNameSize = 256;

// The joint-name preference `variable` (1 name form, 2 hide locked joints, 3 colour rows).
bool joint_name_preference_f(int32_t variable) {
    return dtv_data_variable_char_get_f(pf_preferences_hndl_get_f(JSC_PREFERENCES_KIND), variable, 1) != 0;
}

} // namespace

jsc_joint_selection_combo_box_class* jsc_joint_selection_combo_box_class::joint_selection_combo_box_create_f(
    ve_view_class* parent, int16_t item_id, int16_t top, int16_t left, int16_t bottom, int16_t right,
    SK_SKELETON_HNDL skeleton) {
    return ctv_create_f<jsc_joint_selection_combo_box_class>([&](jsc_joint_selection_combo_box_class* combo) {
        combo->skeleton_ = skeleton;
        if (combo->combo_box_init_e(parent, item_id, top, left, bottom, right)) return true;
        // Without a skeleton the rebuild is skipped, so the row for no joint is first added by a
        // later skeleton_change.
        if (skeleton) combo->rebuild();
        return em_error_occurred_f();
    });
}

jsc_joint_selection_combo_box_class*
jsc_joint_selection_combo_box_class::joint_selection_combo_box_create_from_template_f(
    ven_view_enclosure_class* enclosure, int16_t item, SK_SKELETON_HNDL skeleton) {
    gm_2d_rect_type r{};
    char title[256];
    if (!ctv_template_item_get_f(enclosure, item, &r, title)) return nullptr;
    return joint_selection_combo_box_create_f(enclosure, item, r.top, r.left, r.bottom, r.right, skeleton);
}

void jsc_joint_selection_combo_box_class::skeleton_change(SK_SKELETON_HNDL skeleton) {
    skeleton_ = skeleton;
    rebuild();
}

bool jsc_joint_selection_combo_box_class::joint_row_name_get_f(int16_t joint, char* out) {
    return skj_joint_display_name_get_f(skeleton_, joint, out, true, joint_name_preference_f(1));
}

void jsc_joint_selection_combo_box_class::rebuild() {
    const int32_t selected = row_selected_get_f();
    empty_list();
    none_row_ = -1;
    const bool hide_locked = joint_name_preference_f(2);
    const bool coloured = joint_name_preference_f(3);
    const int16_t count = skeleton_ ? skj_joint_count_get_f(skeleton_) : 0;
    for (int16_t position = 0; position < count; ++position) {
        const int16_t joint = skj_joint_get_by_display_order_f(skeleton_, position);
        if (joint < 0) continue;
        // A joint is left out only when all three of its axes are locked; one free axis keeps it
        // in the list.
        if (hide_locked && skj_joint_angle_axis_lock_get_f(skeleton_, joint, 0) &&
            skj_joint_angle_axis_lock_get_f(skeleton_, joint, 1) &&
            skj_joint_angle_axis_lock_get_f(skeleton_, joint, 2))
            continue;
        char name[kJointRowNameSize];
        if (!joint_row_name_get_f(joint, name)) continue;
        // The append returns one more than the new row's index: 3 for the third row, which is row
        // 2.
        const int32_t row = row_append_string_f(name) - 1;
        gm_color_type colour{};
        if (coloured) skj_joint_color_get(skeleton_, joint, &colour);
        row_color_set(row, coloured ? &colour : nullptr);
    }
    char none[kJointRowNameSize];
    st_string_get_f(none, JSC_NONE_STRING);
    // This row comes last, so its index equals the number of joints listed: 20 joints with 2 left
    // out put it at 18.
    none_row_ = row_append_string_f(none) - 1;
    row_selected_set(selected);
}

int16_t jsc_joint_selection_combo_box_class::joint_selected_get_f() {
    const int32_t row = row_selected_get_f();
    // Tested before the name lookup, so the text of the none row is not looked up as a joint name.
    if (row == none_row_ || !skeleton_) return -1;
    char name[kJointRowNameSize];
    if (!row_string_get(row, name, kJointRowNameSize)) return -1;
    return skj_joint_id_get_by_display_name_f(skeleton_, name);
}

int32_t jsc_joint_selection_combo_box_class::joint_selected_set(int16_t joint) {
    if (joint == -1) {
        row_selected_set(none_row_);
        return none_row_;
    }
    char name[kJointRowNameSize];
    if (!skeleton_ || !joint_row_name_get_f(joint, name)) return -1;
    // A joint that rebuild left out has no row to find; a negative result is returned and the
    // selection stays as it was.
    const int32_t row = string_find_f(name);
    if (row >= 0) row_selected_set(row);
    return row;
}
