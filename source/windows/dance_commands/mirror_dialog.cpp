/*
 * Runs the mirror command: a modal dialog edits the mirror settings, and after OK the selection is
 * mirrored inside an undoable edit. item_values_set_e fills the items from the settings record;
 * changes then pass through items_enable_handle, which writes the items back, so that
 * preview_setup_f mirrors with the current choices. Choosing an around kind fetches a value from
 * the dance, and editing a value turns the kind to a plain number. A group row selects joints in
 * the joint view, and a joint change there sets the group box.
 */
#include "dance_commands/mirror_dialog.h"

#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "core/utilities.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance_commands/edit_dialogs.h"
#include "dance_windows/dance_windows.h"
#include "edit_motion/edit_bracket.h"
#include "edit_motion/mirror.h"
#include "figure_drawing/joint_selection_view.h"
#include "skeleton/joint_groups.h"
#include "skeleton/joint_selection.h"
#include "view_framework/numeric_edits.h"
#include "view_framework/popup_menus.h"
#include "view_framework/up_down_and_slider.h"
#include "view_framework/view_windows.h"
#include "widgets/view_controls.h"
#include "dance_windows/dance_command_lists.h"

namespace {

constexpr int16_t kMirrorDialogFont = 0;
constexpr int16_t kMirrorDigits = 3;
constexpr int16_t kMirrorAroundKinds = 6;
constexpr int16_t kMirrorArrowsOffset = 1000;
// Row 13: row 0 is none and rows 1 to 12 are the groups.
constexpr int16_t kMirrorGroupChosenRow = MRD_GROUP_ROWS - 1;

// One axis of the settings: its element in the record's arrays, its check box (the label,
// kind box and value field follow it) and the value kind the dance model reads it by.
struct mirror_axis_type {
    int16_t element;
    int16_t check;
    int16_t value_kind;
    int16_t combo() const { return int16_t(check + 2); }
    int16_t field() const { return int16_t(check + 3); }
};
// The items run X, Z, height, but height is element 1 of the record's arrays and value kind 2.
// Index the arrays by element, not by the position in this table.
constexpr mirror_axis_type kMirrorAxes[] = {{0, MRD_ITEM_X, 0}, {2, MRD_ITEM_Z, 1}, {1, MRD_ITEM_HEIGHT, 2}};

// Finds the axis from its kind box or value field; a check box or label gives null. Item 9, for
// example, is the combo of the axis whose check box is 7, so it yields Z.
const mirror_axis_type* mirror_axis_of_item(int16_t item) {
    for (const mirror_axis_type& axis : kMirrorAxes)
        if (item == axis.combo() || item == axis.field()) return &axis;
    return nullptr;
}

MIR_MIRROW_INFO_ARRAY_TYPE* mirror_info(DT_DATA_HNDL settings) {
    DT_DATA_HNDL info = mir_mirror_info_hndl_get_f(settings);
    // The handle leads to a pointer to the record, so one dereference gives the record itself.
    // Callers must expect null.
    return info ? *info.as<MIR_MIRROW_INFO_ARRAY_TYPE>() : nullptr;
}

// The stored group of a combo row: none for the first and the last (chosen joints) row.
uint8_t mirror_group_of_row(int32_t row) {
    // Row 1 becomes group 0 and row 12 group 11; item_values_set_e adds the 1 back. Row 13 must
    // not become group 12, as no such group exists.
    return row >= 1 && row < kMirrorGroupChosenRow ? uint8_t(row - 1) : MIR_GROUP_NONE;
}

} // namespace

// The handles are kept as given and no record is copied, so what the dialog stores lands in the
// caller's settings.
mrd_mirror_dialog_class::mrd_mirror_dialog_class(int32_t document, DT_DATA_HNDL dancer, DT_DATA_HNDL selection,
                                                 DT_DATA_HNDL settings, int32_t frame)
    : pvd_preview_dialog_class(document, selection, MRD_ITEM_PREVIEW),
      document_(document),
      dancer_(dancer),
      selection_(selection),
      settings_(settings),
      frame_(frame) {}

mrd_mirror_dialog_class* mrd_mirror_dialog_class::create_f(int32_t document, DT_DATA_HNDL dancer,
                                                           DT_DATA_HNDL selection, DT_DATA_HNDL settings,
                                                           int32_t frame) {
    // A settings handle without a mirror record inside is refused here, before a dialog exists
    // that would need disposing.
    if (!settings || !mir_mirror_info_hndl_get_f(settings) || !selection) return nullptr;
    auto* dialog = new mrd_mirror_dialog_class(document, dancer, selection, settings, frame);
    // On failure the opening has already disposed the dialog, so the pointer must not be used or
    // deleted here.
    if (!dnc_modal_data_dialog_open_f(dialog, MRD_COMMAND_MIRROR, MRD_WINDOW_KIND, MRD_TEMPLATE, settings))
        return nullptr;
    return dialog;
}

bool mrd_mirror_dialog_class::do_f(int32_t document, DT_DATA_HNDL dancer, DT_DATA_HNDL selection, DT_DATA_HNDL settings,
                                   int32_t frame) {
    mrd_mirror_dialog_class* dialog = create_f(document, dancer, selection, settings, frame);
    // A dialog that could not open gives false just like a Cancel; the caller cannot tell them
    // apart.
    return dialog && dialog->modal_run_ok_f();
}

bool mrd_mirror_dialog_class::preview_setup_f() {
    // Reads settings_ directly, which items_enable_handle has brought up to date after the last
    // change. Success is judged by the pending error, as the mirror call's own result is not used.
    mir_mirror_dance_e(document_, selection_, frame_, settings_, false);
    return !em_error_occurred_f();
}

bool mrd_mirror_dialog_class::skeleton_set_f() {
    if (!joint_view_ || dn_dance_selection_count_get_f(selection_) < 1) return false;
    DT_DATA_HNDL dancer = dn_dancer_hndl_get_f(document_, dn_dance_selection_dancer_id_get_f(selection_, 0));
    DT_DATA_HNDL skeleton = dr_dancer_skeleton_get_f(dancer);
    // skeleton_set_e returns true on error, hence the failure on a true result.
    if (!skeleton || joint_view_->skeleton_set_e(skeleton)) return false;
    joint_view_->size_to_fit();
    // Done after the view has taken the skeleton, so the joints kept in the settings belong to the
    // figure being shown.
    mir_mirror_joints_selected_skeleton_set_e(settings_, skeleton);
    return !em_error_occurred_f();
}

bool mrd_mirror_dialog_class::create_e() {
    text_font_set(kMirrorDialogFont);
    return pvd_preview_dialog_class::create_e();
}

bool mrd_mirror_dialog_class::item_create_f(int16_t n) {
    if (const mirror_axis_type* axis = mirror_axis_of_item(n)) {
        if (n == axis->combo())
            return dnc_combo_box_create_f(this, n, MRD_LIST_AROUND_KINDS, nullptr, kMirrorAroundKinds);
        fte_float_edit_view_class* field = fte_float_edit_view_class::float_edit_view_create_from_template_f(this, n);
        // The arrows get the field's number plus 1000, so field 6 has arrows 1006, clear of the
        // template's own items. An axis item fails to be created if either the field or its arrows
        // fail.
        return field && udc_up_down_control_class::up_down_control_create_and_attach_f(
                            this, int16_t(n + kMirrorArrowsOffset), field, true);
    }
    if (n == MRD_ITEM_GROUP) {
        // The box starts with the single row for none; group names and the chosen row are appended
        // below it.
        const int32_t none = MRD_STRING_GROUP_NONE;
        group_ = dnc_combo_box_create_f(this, n, 0, &none, 1);
        if (!group_) return false;
        char name[256];
        // Rows are matched to groups by position, id + 1. That holds while each id yields a name:
        // a skipped one would shift the later rows, and the chosen row would no longer be row 13.
        for (int16_t id = 0; id < grs_group_selection_count_get_f(); ++id)
            if (grs_group_selection_name_get_f(id, name)) group_->row_append_string_f(name);
        char chosen[256] = "";
        group_->row_append_string_f(st_string_get_f(chosen, MRD_STRING_GROUP_CHOSEN));
        group_->row_selected_set(0);
        return true;
    }
    if (n == MRD_ITEM_JOINT_VIEW) {
        gm_2d_rect_type r{};
        if (!template_item_bounds_get_f(n, &r)) return false;
        joint_view_ = jsv_joint_selection_view::create_joint_selection_view_f(this, n, JSV_ITEM_KIND, r.top, r.left,
                                                                              r.bottom, r.right, "");
        if (!joint_view_) return false;
        const int16_t c = MRD_ITEM_JOINT_CONTROLS;
        skv_joint_select_view_controls_add_f(joint_view_, c, int16_t(c + 1), int16_t(c + 2), int16_t(c + 3),
                                             int16_t(c + 4), -1);
        // The result is ignored on purpose of the flow: without a usable skeleton the item still
        // counts as created and the dialog can open.
        skeleton_set_f();
        return true;
    }
    return pvd_preview_dialog_class::item_create_f(n);
}

bool mrd_mirror_dialog_class::item_values_set_e() {
    const MIR_MIRROW_INFO_ARRAY_TYPE* info = mirror_info(settings_);
    if (!info) return em_error_occurred_f();
    // The three items of an axis are found from its check box, their values from its element: for
    // height, items 11, 13 and 14 show element 1.
    for (const mirror_axis_type& axis : kMirrorAxes) {
        item_value_set_e(axis.check, info->mirror_location[axis.element]);
        item_value_set_e(axis.combo(), info->around_kind[axis.element]);
        item_float_set_e(axis.field(), info->around[axis.element], kMirrorDigits);
    }
    item_value_set_e(MRD_ITEM_FACING, info->mirror_facing);
    item_value_set_e(MRD_ITEM_SNAP, info->mirror_snap);
    item_value_set_e(MRD_ITEM_JOINTS, info->mirror_joints);
    item_value_set_e(MRD_ITEM_SELECTED_JOINTS, info->selected_joints_only);
    // Worked out before the joint view is touched: a selection change reported from there would
    // store the group box over info->group_selection. Group 4 gives row 5.
    const int32_t row = info->group_selection == MIR_GROUP_NONE ? 0 : info->group_selection + 1;
    if (joint_view_) {
        JTS_SELECTION_HNDL stored = mir_mirror_joints_selected_get_f(settings_);
        // The stored joints are shown only when their count equals the view's, as a selection made
        // for a skeleton with another number of joints would not fit this one.
        JTS_SELECTION_HNDL shown = joint_view_->joints_selection_get_f();
        if (stored && shown && dt_data_element_count_get_f(stored) == dt_data_element_count_get_f(shown))
            joint_view_->joints_selection_set_e(stored);
    }
    if (group_) group_->row_selected_set(row);
    group_select(row);
    // Must come last. It stores all items back into the settings, so an item not yet filled would
    // overwrite its setting.
    items_enable_handle();
    return em_error_occurred_f();
}

// Stores what it can and reports whether all three value fields held a number. A field that does
// not parse leaves its old value in the record, while the rest is still written. The fields are
// read whether or not their axis is checked.
bool mrd_mirror_dialog_class::item_values_store_f() {
    MIR_MIRROW_INFO_ARRAY_TYPE* info = mirror_info(settings_);
    if (!info) return false;
    bool valid = true;
    for (const mirror_axis_type& axis : kMirrorAxes) {
        info->mirror_location[axis.element] = item_value_get_f(axis.check) ? 1 : 0;
        info->around_kind[axis.element] = char(item_value_get_f(axis.combo()));
        float value = 0;
        if (item_float_get_f(axis.field(), &value))
            info->around[axis.element] = value;
        else
            valid = false;
    }
    info->mirror_joints = item_value_get_f(MRD_ITEM_JOINTS) ? 1 : 0;
    info->mirror_snap = item_value_get_f(MRD_ITEM_SNAP) ? 1 : 0;
    info->mirror_facing = item_value_get_f(MRD_ITEM_FACING) ? 1 : 0;
    info->selected_joints_only = item_value_get_f(MRD_ITEM_SELECTED_JOINTS) ? 1 : 0;
    info->group_selection = mirror_group_of_row(group_ ? group_->value_get_f() : 0);
    // The joints are written even when the mirror is not limited to them, so the choice survives
    // switching that box off and on.
    if (joint_view_)
        if (JTS_SELECTION_HNDL joints = joint_view_->joints_selection_get_f())
            mir_mirror_joints_selected_set_e(settings_, joints);
    return valid;
}

// Stores before enabling, because OK depends on the validity that storing finds. This also makes
// it the step that keeps the settings current for the preview, so handlers must end with it.
void mrd_mirror_dialog_class::items_enable_handle() {
    const bool valid = item_values_store_f();
    item_enable_change(item_id_ok_get_f(), valid);
    // From the label to the value field: for X, items 4 to 6 follow check box 3.
    for (const mirror_axis_type& axis : kMirrorAxes)
        item_group_enable_change(int16_t(axis.check + 1), axis.field(), item_value_get_f(axis.check) != 0);
    const bool joints = item_value_get_f(MRD_ITEM_JOINTS) != 0;
    item_enable_change(MRD_ITEM_SELECTED_JOINTS, joints);
    // The view and the group box need both check boxes on. A checked but disabled selected-joints
    // box does not count once the joints box is off.
    const bool chosen = joints && item_value_get_f(MRD_ITEM_SELECTED_JOINTS) != 0;
    item_enable_change(MRD_ITEM_JOINT_VIEW, chosen);
    item_enable_change(MRD_ITEM_GROUP, chosen);
}

// Rows 0 and 13 name no group and leave the joints as they are. The state of the shift key goes
// along with the group, so it is read at the moment of the choice.
void mrd_mirror_dialog_class::group_select(int32_t row) {
    const uint8_t group = mirror_group_of_row(row);
    if (!joint_view_ || group == MIR_GROUP_NONE) return;
    joint_view_->joints_selection_group_set_e(int16_t(group), ut_shift_key_down_f());
}

// Puts the value that belongs to the chosen around kind into the axis's field. The dance model
// gets the frame range of the dancer, the dialog's frame and the number now in the field.
void mrd_mirror_dialog_class::around_suggest(int16_t combo) {
    const mirror_axis_type* axis = mirror_axis_of_item(combo);
    int32_t start = 0, end = 0;
    if (!axis || !dancer_ || !dn_dance_selection_get_f(selection_, dr_dancer_id_get_f(dancer_), &start, &end)) {
        // The dancer the values come from may lie outside the selection: its first range then.
        start = dn_dance_selection_start_get_f(selection_);
        end = dn_dance_selection_end_get_f(selection_);
    }
    // Checked only here because a missing axis also enters the fallback above, which does not use
    // it.
    if (!axis) return;
    // Stays 0 unless the field provides a number to start from.
    float current = 0;
    item_float_get_f(axis->field(), &current);
    const float value = mir_mirror_dancer_around_value_get_f(dancer_, start, end, frame_, axis->value_kind,
                                                             char(item_value_get_f(combo)), current);
    item_float_set_e(axis->field(), value, kMirrorDigits);
}

int32_t mrd_mirror_dialog_class::childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) {
    // Answered before the base class sees it, and without storing the items.
    if (message == PVD_MESSAGE_SIZE) return 0;
    if (const int32_t answer = pvd_preview_dialog_class::childs_message_f(sender, message, value)) return answer;
    const int16_t item = sender ? int16_t(sender->id_get_f()) : -1;
    // A new kind replaces the number, while an edited number replaces the kind. Otherwise a typed
    // value would stay labelled as one taken from the dance.
    if (const mirror_axis_type* axis = mirror_axis_of_item(item)) {
        if (item == axis->combo())
            around_suggest(item);
        else
            item_value_set_e(axis->combo(), MIR_AROUND_NUMBER);
    } else if (item == MRD_ITEM_GROUP && group_) {
        group_select(group_->value_get_f());
    }
    items_enable_handle();
    return 1;
}

// Keeps the group box honest after the joints change: row 13 when at least one joint is selected,
// row 0 when none is. Both rows are stored as no group, so the joints themselves carry the choice.
void mrd_mirror_dialog_class::childs_selection_changed(ve_view_class* child, ve_view_class* sender, intptr_t value) {
    pvd_preview_dialog_class::childs_selection_changed(child, sender, value);
    if (child == joint_view_ && group_) {
        JTS_SELECTION_HNDL joints = joint_view_->joints_selection_get_f();
        group_->row_selected_set(joints && jts_joint_selected_any_get_f(joints) ? kMirrorGroupChosenRow : 0);
    }
    items_enable_handle();
}

// Enabling and running share the test for a selected dancer. Running edits the default mirror
// settings in place, so the choices confirmed with OK are the start of the next run.
uint8_t de_command_function_dance_edit_mirror(int16_t command, intptr_t, int32_t window, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    if (dn_dance_selection_count_get_f(selection) < 1) return 0;
    if (phase == CM_PHASE_ENABLE) {
        char text[256] = "";
        cm_command_string_set(command, st_string_get_f(text, MRD_STRING_ITEM_TEXT));
        return 1;
    }
    DT_DATA_HNDL settings = mir_mirror_default_get_f();
    if (!settings) return 0;
    const int32_t document = vw_view_window_document_id_get_f(window);
    const int32_t frame = dw_dance_window_current_frame_get_f(window);
    // The suggested values come from the document's first dancer, who need not be selected;
    // around_suggest covers that case.
    DT_DATA_HNDL first = dn_dancer_hndl_indexed_get_f(document, 0);
    if (!mrd_mirror_dialog_class::do_f(document, first, selection, settings, frame)) return 1;
    // The dialog may have let the window go.
    selection = dn_dance_window_selection_get(window);
    // The window must still show the same document, since the frame and the edit below belong to
    // that one.
    if (vw_view_window_document_id_get_f(window) != document || !selection) return 0;
    if (!de_dance_edit_begin_f(document)) return 0;
    // The undo data is set between begin and the mirror, while the dance is still unchanged. The
    // mirror here repeats what the preview tried, now inside the bracket that makes it one undo
    // step.
    de_dance_edit_undo_data_set(document, selection, nullptr);
    mir_mirror_dance_e(document, selection, frame, settings, false);
    if (!de_dance_edit_end_f(document, command)) return 0;
    dn_dance_windows_update(document, window, nullptr, nullptr, -1);
    cm_commands_enable_handle();
    return 1;
}

namespace {

// Mirror…'s row, with the lists whose windows offer it.
constexpr DNC_COMMAND_ROW_TYPE kMirrorRows[] = {
    {DNC_LIST_STAGE_CONTROL | DNC_LIST_TIMELINE_SELECTION | DNC_LIST_CAMERA_CONTROL,
     {MRD_COMMAND_MIRROR, de_command_function_dance_edit_mirror, 1, 0}},
};

} // namespace

void dnc_mirror_command_rows_install() { dnc_command_rows_install(kMirrorRows); }
