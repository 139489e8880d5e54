/*
 * Runs the paste special dialog over a directory of paste parameters. item_values_set_e shows the
 * record, the list of active data kinds and the joint selection, and item_values_store_f writes
 * the same three back. Messages end in items_enable_handle, which works out what is enabled, shown
 * or checked from the other items. Channel boxes and joint view are tied together: while the paste
 * is limited to selected joints, turns, location and height follow the root joint. preview_setup_f
 * performs the real paste with copies of the clipboard data, then gives the clipboard document its
 * own data back.
 */
#include "dance_commands/paste_special_dialog.h"

#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "core/utilities.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance_commands/clipboard_commands.h"
#include "dance_commands/edit_dialogs.h"
#include "dance_windows/dance_windows.h"
#include "documents/document.h"
#include "dt_data/dt_data_variables.h"
#include "edit_motion/edit_bracket.h"
#include "edit_motion/edit_primitives.h"
#include "figure_drawing/joint_selection_view.h"
#include "paste_engine/paste_engine.h"
#include "paste_engine/paste_params.h"
#include "platform/clipboard.h"
#include "skeleton/joint_groups.h"
#include "skeleton/joint_selection.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_compare.h"
#include "snap/snap.h"
#include "view_framework/buttons.h"
#include "view_framework/numeric_edits.h"
#include "view_framework/popup_menus.h"
#include "view_framework/simple_controls.h"
#include "widgets/view_controls.h"

namespace {

constexpr int16_t kPasteDialogFont = 0;
constexpr int16_t kPasteFactorDigits = 2;
constexpr int16_t kPasteSkeletonsDiffer = 6; // skc_skeleton_compare_f: different figures
constexpr int32_t kPasteScaleKinds[] = {17001, 17002, 17003};
// Shared by two boxes: facing offers all three rows, location the first two, where row 1 means
// absolute.
constexpr int32_t kPasteModes[] = {17009, 17008, 17040};
// The five boxes that the All box sets and sums up; OK needs at least one of them.
constexpr int16_t kPasteChannelItems[] = {PSD_ITEM_NOTES, PSD_ITEM_FACING, PSD_ITEM_LOCATION, PSD_ITEM_ALTITUDE,
                                          PSD_ITEM_SHAPE};
// The root-following channel boxes: turns, location, height.
constexpr int16_t kPasteRootItems[] = {PSD_ITEM_FACING, PSD_ITEM_LOCATION, PSD_ITEM_ALTITUDE};

// Null both when the directory has no record and when the handle is empty, so callers test the
// pointer once.
PSP_PASTE_PARAM_TYPE_STRUCT* paste_record(DT_DATA_HNDL directory) {
    DT_DATA_HNDL record = psp_paste_params_get_f(directory);
    return record ? *record.as<PSP_PASTE_PARAM_TYPE_STRUCT>() : nullptr;
}

// Kind 0 and the given kind are their own rows; a different kind is shown in the third row, 2, so
// the box cannot be sent to a row it does not have.
int32_t paste_kind_row(int16_t kind) { return kind == 0 || kind == PSD_SCALE_GIVEN ? kind : 2; }

} // namespace

// The base class gets no selection to preview yet. The frames are known only after a trial paste,
// and preview_setup_f hands them over then.
psd_paste_special_dialog_class::psd_paste_special_dialog_class(int32_t target, DT_DATA_HNDL target_selection,
                                                               int32_t source, DT_DATA_HNDL source_selection,
                                                               DT_DATA_HNDL source_root)
    : pvd_preview_dialog_class(target, nullptr, PSD_ITEM_PREVIEW),
      target_(target),
      target_selection_(target_selection),
      source_(source),
      source_selection_(source_selection),
      source_root_(source_root) {}

psd_paste_special_dialog_class* psd_paste_special_dialog_class::create_f(int32_t target, DT_DATA_HNDL target_selection,
                                                                         int32_t source, DT_DATA_HNDL source_selection,
                                                                         DT_DATA_HNDL parameters,
                                                                         DT_DATA_HNDL source_root) {
    // The record and the active array are both required, since item_values_store_f writes nothing
    // without them. The joint selection may be absent; storing adds it.
    if (!parameters || !paste_record(parameters) || !psp_data_active_array_get_f(parameters)) return nullptr;
    auto* dialog = new psd_paste_special_dialog_class(target, target_selection, source, source_selection, source_root);
    // After a failed opening the dialog is already disposed, so only null may go back.
    if (!dnc_modal_data_dialog_open_f(dialog, PSD_COMMAND_PASTE_SPECIAL, PSD_WINDOW_KIND, PSD_TEMPLATE, parameters))
        return nullptr;
    return dialog;
}

bool psd_paste_special_dialog_class::do_f(int32_t target, DT_DATA_HNDL target_selection, int32_t source,
                                          DT_DATA_HNDL source_selection, DT_DATA_HNDL parameters,
                                          DT_DATA_HNDL source_root) {
    psd_paste_special_dialog_class* dialog =
        create_f(target, target_selection, source, source_selection, parameters, source_root);
    return dialog && dialog->modal_run_ok_f();
}

// This getter and the two below search the dialog's working data at each call instead of keeping a
// handle. A joint selection inserted by item_values_store_f is therefore found by the next call.
DT_DATA_HNDL psd_paste_special_dialog_class::paste_params_get_f() const {
    return psp_paste_params_get_f(data_modified_get_f());
}
DT_DATA_HNDL psd_paste_special_dialog_class::data_active_array_get_f() const {
    return psp_data_active_array_get_f(data_modified_get_f());
}
DT_DATA_HNDL psd_paste_special_dialog_class::joints_selection_get_f() const {
    return psp_joints_selection_get_f(data_modified_get_f());
}

// Without a joint view no joints can be left out, so the root counts as selected. With a view but
// no selection it does not.
bool psd_paste_special_dialog_class::root_joint_is_selected() {
    if (!joint_view_) return true;
    JTS_SELECTION_HNDL joints = joint_view_->joints_selection_get_f();
    return joints && jts_joint_selection_get_f(joints, sk_skeleton_root_joint_get_f(skeleton_));
}

// Frees the selection that preview_setup_f makes once and reuses for later trials. The member is
// cleared before the base class disposes the rest, so no stale handle is left in it.
void psd_paste_special_dialog_class::dispose() {
    dn_dance_selection_dispose(preview_selection_);
    preview_selection_ = DT_DATA_HNDL();
    pvd_preview_dialog_class::dispose();
}

bool psd_paste_special_dialog_class::create_e() {
    text_font_set(kPasteDialogFont);
    return pvd_preview_dialog_class::create_e();
}

bool psd_paste_special_dialog_class::joint_view_create_f(int16_t n) {
    // Without the clipboard the item stays empty and the joint boxes hide.
    if (!source_root_ || dn_dancer_count_get_f(source_) < 1) return true;
    // The first dancer's skeleton stands for the whole clipboard. The loop compares the others
    // with it, and one different figure is enough to report an error and fail the item, as a
    // single joint view cannot serve two figures.
    skeleton_ = dr_dancer_skeleton_get_f(dn_dancer_hndl_indexed_get_f(source_, 0));
    for (int32_t i = 1; i < dn_dancer_count_get_f(source_); ++i)
        if (skc_skeleton_compare_f(skeleton_, dr_dancer_skeleton_get_f(dn_dancer_hndl_indexed_get_f(source_, i))) ==
            kPasteSkeletonsDiffer) {
            em_error_report_with_string_resource(PSD_STRING_SKELETONS_DIFFER);
            return false;
        }
    gm_2d_rect_type r{};
    // Not an error: joint_view_ stays null, and the methods that use it test for that.
    if (!skeleton_ || !template_item_bounds_get_f(n, &r)) return true;
    joint_view_ = jsv_joint_selection_view::create_joint_selection_view_f(this, n, JSV_ITEM_KIND, r.top, r.left,
                                                                          r.bottom, r.right, "");
    if (!joint_view_) return false;
    const int16_t c = PSD_ITEM_JOINT_CONTROLS;
    skv_joint_select_view_controls_add_f(joint_view_, c, int16_t(c + 1), int16_t(c + 2), int16_t(c + 3), int16_t(c + 4),
                                         -1);
    // True means an error here, unlike the creation calls above. The size is fitted afterwards,
    // once the view has a figure.
    if (joint_view_->skeleton_set_e(skeleton_)) return false;
    joint_view_->size_to_fit();
    return true;
}

bool psd_paste_special_dialog_class::item_create_f(int16_t n) {
    switch (n) {
    case PSD_ITEM_SCALE_XZ_KIND:
    case PSD_ITEM_SCALE_Y_KIND: return dnc_combo_box_create_f(this, n, 0, kPasteScaleKinds, 3) != nullptr;
    case PSD_ITEM_FACING_MODE: return dnc_combo_box_create_f(this, n, 0, kPasteModes, 3) != nullptr;
    case PSD_ITEM_LOCATION_MODE: return dnc_combo_box_create_f(this, n, 0, kPasteModes, 2) != nullptr;
    case PSD_ITEM_SCALE_XZ:
    case PSD_ITEM_SCALE_Y: {
        fte_float_edit_view_class* field = fte_float_edit_view_class::float_edit_view_create_from_template_f(this, n);
        // The allowed range of the factor comes from the record itself. The field is still created
        // when there is no record, just without a range.
        const PSP_PASTE_PARAM_TYPE_STRUCT* p = paste_record(data_modified_get_f());
        if (field && p) field->range_set(p->scale_min, p->scale_max);
        return field != nullptr;
    }
    case PSD_ITEM_BORDER_SCALE:
    case PSD_ITEM_BORDER_PLACE: return bdv_border_view::border_view_create_from_template_f(this, n) != nullptr;
    case PSD_ITEM_GROUP: {
        // Row 0 is none and group id sits in row id + 1, with no row for chosen joints as in the
        // mirror dialog. The match by position needs a name for each id.
        const int32_t none = PSD_STRING_GROUP_NONE;
        group_ = dnc_combo_box_create_f(this, n, 0, &none, 1);
        if (!group_) return false;
        char name[256];
        for (int16_t id = 0; id < grs_group_selection_count_get_f(); ++id)
            if (grs_group_selection_name_get_f(id, name)) group_->row_append_string_f(name);
        group_->row_selected_set(0);
        return true;
    }
    case PSD_ITEM_JOINT_VIEW: return joint_view_create_f(n);
    default: return pvd_preview_dialog_class::item_create_f(n);
    }
}

bool psd_paste_special_dialog_class::item_values_set_e() {
    const PSP_PASTE_PARAM_TYPE_STRUCT* p = paste_record(data_modified_get_f());
    if (!p) return em_error_occurred_f();
    item_value_set_e(PSD_ITEM_NOTES, p->notes);
    item_value_set_e(PSD_ITEM_FACING, p->facing);
    item_value_set_e(PSD_ITEM_LOCATION, p->location);
    item_value_set_e(PSD_ITEM_ALTITUDE, p->altitude);
    item_value_set_e(PSD_ITEM_SHAPE, p->shape);
    // x and z share one kind and one factor in the dialog; the x values are shown for both.
    item_value_set_e(PSD_ITEM_SCALE_XZ_KIND, paste_kind_row(p->scale_x_kind));
    item_float_set_e(PSD_ITEM_SCALE_XZ, p->scale_x, kPasteFactorDigits);
    item_value_set_e(PSD_ITEM_SCALE_Y_KIND, paste_kind_row(p->scale_y_kind));
    item_float_set_e(PSD_ITEM_SCALE_Y, p->scale_y, kPasteFactorDigits);
    item_value_set_e(PSD_ITEM_FACING_MODE, p->facing_mode);
    item_value_set_e(PSD_ITEM_LOCATION_MODE, p->location_absolute ? 1 : 0);
    item_value_set_e(PSD_ITEM_SELECTED_JOINTS, p->selected_joints_only);
    item_value_set_e(PSD_ITEM_ADJUST_TIMING, p->adjust_timing);
    // The two convert boxes show one flag from opposite sides, so exactly one is checked.
    item_value_set_e(PSD_ITEM_CONVERT_CLIPBOARD, p->adjust_clipboard);
    item_value_set_e(PSD_ITEM_CONVERT_DANCE, !p->adjust_clipboard);
    // The snaps box has no field in the record; its state lives only in the active array.
    item_value_set_e(PSD_ITEM_SNAPS, ac_data_active_get_f(data_active_array_get_f(), SNP_DATA_KIND_SNAP));
    item_value_set_e(PSD_ITEM_JOINT_MAPS, p->always_show_joint_maps ? 1 : 0);
    item_group_disable(PSD_ITEM_SCALE_XZ_KIND, PSD_ITEM_SCALE_XZ);
    item_group_disable(PSD_ITEM_SCALE_Y_KIND, PSD_ITEM_SCALE_Y);
    if (joint_view_) {
        JTS_SELECTION_HNDL stored = joints_selection_get_f();
        // A stored selection with a different number of elements, say 20 against 24 shown, belongs
        // to another skeleton and is not applied. The view then keeps the selection it has.
        JTS_SELECTION_HNDL shown = joint_view_->joints_selection_get_f();
        if (stored && shown && dt_data_element_count_get_f(stored) == dt_data_element_count_get_f(shown))
            joint_view_->joints_selection_set_e(stored);
    }
    // Stored group 3 selects row 4; no group selects row 0.
    if (group_) group_->row_selected_set(p->group_selection == PSP_GROUP_NONE ? 0 : p->group_selection + 1);
    // Comes after the items are filled, because it decides from their values what to enable, show
    // and check.
    items_enable_handle();
    return em_error_occurred_f();
}

// Writes the items into the working data. Returns false without storing when the record or active
// array is missing, and also, with the rest stored, when a needed scale factor is not a number.
bool psd_paste_special_dialog_class::item_values_store_f() {
    DT_DATA_HNDL directory = data_modified_get_f();
    PSP_PASTE_PARAM_TYPE_STRUCT* p = paste_record(directory);
    DT_DATA_HNDL active = data_active_array_get_f();
    if (!p || !active) return false;
    p->notes = item_value_get_f(PSD_ITEM_NOTES) ? 1 : 0;
    p->facing = item_value_get_f(PSD_ITEM_FACING) ? 1 : 0;
    p->location = item_value_get_f(PSD_ITEM_LOCATION) ? 1 : 0;
    p->altitude = item_value_get_f(PSD_ITEM_ALTITUDE) ? 1 : 0;
    p->shape = item_value_get_f(PSD_ITEM_SHAPE) ? 1 : 0;
    // One box sets both horizontal kinds, so x and z cannot drift apart.
    p->scale_x_kind = p->scale_z_kind = int16_t(item_value_get_f(PSD_ITEM_SCALE_XZ_KIND));
    p->scale_y_kind = int16_t(item_value_get_f(PSD_ITEM_SCALE_Y_KIND));
    p->facing_mode = char(item_value_get_f(PSD_ITEM_FACING_MODE));
    p->location_absolute = item_value_get_f(PSD_ITEM_LOCATION_MODE) ? 1 : 0;
    p->selected_joints_only = item_value_get_f(PSD_ITEM_SELECTED_JOINTS) ? 1 : 0;
    p->adjust_timing = item_value_get_f(PSD_ITEM_ADJUST_TIMING) ? 1 : 0;
    p->adjust_clipboard = item_value_get_f(PSD_ITEM_CONVERT_CLIPBOARD) ? 1 : 0;
    bool valid = true;
    float factor = 0;
    // The factor counts only while its channel is on and its kind is the given one. Otherwise the
    // field is hidden or disabled, its text must not make the dialog invalid, and the record keeps
    // the old factor.
    if (p->location && p->scale_x_kind == PSD_SCALE_GIVEN) {
        if (item_float_get_f(PSD_ITEM_SCALE_XZ, &factor))
            p->scale_x = p->scale_z = factor;
        else
            valid = false;
    }
    if (p->altitude && p->scale_y_kind == PSD_SCALE_GIVEN) {
        if (item_float_get_f(PSD_ITEM_SCALE_Y, &factor))
            p->scale_y = factor;
        else
            valid = false;
    }
    // The five channels are kept twice, as flags in the record and as active data kinds. Both are
    // written here from the same values; a new channel needs both places.
    ac_data_active_set_e(active, DT_DATA_KIND_KEY_BODY_ANGLES, p->shape);
    ac_data_active_set_e(active, DT_DATA_KIND_KEY_LOCATIONS, p->location);
    ac_data_active_set_e(active, DT_DATA_KIND_KEY_HEIGHTS, p->altitude);
    ac_data_active_set_e(active, DT_DATA_KIND_KEY_TURNS, p->facing);
    ac_data_active_set_e(active, DT_DATA_KIND_DANCER_NOTES, p->notes);
    ac_data_active_set_e(active, SNP_DATA_KIND_SNAP, item_value_get_f(PSD_ITEM_SNAPS) ? 1 : 0);
    p->always_show_joint_maps = boolean(item_value_get_f(PSD_ITEM_JOINT_MAPS));
    // Row 0 means no group, and row 3 is stored as group 2.
    const int32_t row = group_ ? group_->value_get_f() : 0;
    p->group_selection = row > 0 ? uint8_t(row - 1) : PSP_GROUP_NONE;
    // An existing joint selection is overwritten in place. Otherwise a copy is inserted into the
    // directory, which then holds it; only when the insertion reports an error is the copy
    // disposed here.
    if (JTS_SELECTION_HNDL joints = joint_view_ ? joint_view_->joints_selection_get_f() : JTS_SELECTION_HNDL()) {
        if (DT_DATA_HNDL stored = joints_selection_get_f())
            dt_data_copy_e(joints, stored);
        else if (DT_DATA_HNDL copy = dt_data_duplicate_f(joints);
                 copy && dt_data_element_hndl_insert_e(directory, copy, -1))
            dt_data_dispose(copy);
    }
    return valid;
}

// Derives the state of dependent items from the check boxes and kinds. It does not store anything,
// unlike its namesake in the mirror dialog, so it may run while the items are being filled.
void psd_paste_special_dialog_class::items_enable_handle() {
    // A box counts only when it is both enabled and checked.
    const auto on = [&](int16_t item) { return item_is_enabled_f(item) && item_value_get_f(item) != 0; };
    const bool location = on(PSD_ITEM_LOCATION), altitude = on(PSD_ITEM_ALTITUDE);
    item_group_enable_change(PSD_ITEM_SCALE_XZ_KIND, PSD_ITEM_SCALE_XZ, location);
    item_enable_change(PSD_ITEM_LOCATION_MODE, location);
    // The factor field is shown for the given kind alone. Enabling follows the channel and showing
    // follows the kind, so a visible field can still be disabled.
    if (item_value_get_f(PSD_ITEM_SCALE_XZ_KIND) == PSD_SCALE_GIVEN)
        item_show(PSD_ITEM_SCALE_XZ);
    else
        item_hide(PSD_ITEM_SCALE_XZ);
    item_group_enable_change(PSD_ITEM_SCALE_Y_KIND, PSD_ITEM_SCALE_Y, altitude);
    if (item_value_get_f(PSD_ITEM_SCALE_Y_KIND) == PSD_SCALE_GIVEN)
        item_show(PSD_ITEM_SCALE_Y);
    else
        item_hide(PSD_ITEM_SCALE_Y);
    item_enable_change(PSD_ITEM_FACING_MODE, on(PSD_ITEM_FACING));
    const bool shape = item_value_get_f(PSD_ITEM_SHAPE) != 0;
    item_enable_change(PSD_ITEM_SELECTED_JOINTS, shape);
    const bool joints = shape && item_value_get_f(PSD_ITEM_SELECTED_JOINTS) != 0;
    // With no joint view there is nothing to choose from, so the box that would limit the paste to
    // chosen joints is hidden.
    if (joint_view_)
        item_enable_change(PSD_ITEM_JOINT_VIEW, joints);
    else
        item_hide(PSD_ITEM_SELECTED_JOINTS);
    item_enable_change(PSD_ITEM_GROUP, joints);
    const bool timing = item_value_get_f(PSD_ITEM_ADJUST_TIMING) != 0;
    item_enable_change(PSD_ITEM_CONVERT_CLIPBOARD, timing);
    item_enable_change(PSD_ITEM_CONVERT_DANCE, timing);
    // One pass gives both results: with three of five channels checked, all is false and any is
    // true, so the All box is cleared and OK stays enabled.
    bool all = true, any = false;
    for (int16_t item : kPasteChannelItems) {
        const bool checked = item_value_get_f(item) != 0;
        all = all && checked;
        any = any || checked;
    }
    item_value_set_e(PSD_ITEM_ALL, all ? 1 : 0);
    item_enable_change(item_id_ok_get_f(), any);
}

// Turns, location and height move the figure as a whole, so they go on with the root joint and off
// without it, whatever was checked before. Notes and shape are left alone.
void psd_paste_special_dialog_class::channels_follow_root() {
    const bool root = root_joint_is_selected();
    for (int16_t item : kPasteRootItems) item_value_set_e(item, root ? 1 : 0);
}

// Applies the direct effect of the item used, then lets items_enable_handle settle the rest. A
// message the base class answers stops there, and one without a sender matches no case.
int32_t psd_paste_special_dialog_class::childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) {
    if (const int32_t answer = pvd_preview_dialog_class::childs_message_f(sender, message, value)) return answer;
    const int16_t item = sender ? int16_t(sender->id_get_f()) : -1;
    switch (item) {
    case PSD_ITEM_ALL:
        // All only switches on. Clicking it when it is checked leaves the five on, and
        // items_enable_handle checks it again.
        for (int16_t channel : kPasteChannelItems) item_value_set_e(channel, 1);
        break;
    case PSD_ITEM_SCALE_XZ_KIND:
    case PSD_ITEM_SCALE_Y_KIND:
        if (item_value_get_f(item) == PSD_SCALE_GIVEN) {
            // The factor field's number is the kind box's plus 2. It is shown right here, before
            // items_enable_handle would do so, because it is to take the keyboard focus at once.
            const int16_t field = int16_t(item + 2);
            item_show(field);
            if (ve_view_class* view = item_get_f(field)) view->keyboard_focus_set_f();
        }
        break;
    case PSD_ITEM_SELECTED_JOINTS:
    case PSD_ITEM_JOINT_VIEW:
        // Both cases matter only while the paste is limited to selected joints; otherwise the
        // channels keep what the user set.
        if (item_value_get_f(PSD_ITEM_SELECTED_JOINTS)) channels_follow_root();
        break;
    case PSD_ITEM_CONVERT_CLIPBOARD:
    case PSD_ITEM_CONVERT_DANCE:
        // Makes the two boxes work as a pair: the one clicked goes on, even if it was on already,
        // and the other goes off.
        item_value_set_e(PSD_ITEM_CONVERT_CLIPBOARD, item == PSD_ITEM_CONVERT_CLIPBOARD);
        item_value_set_e(PSD_ITEM_CONVERT_DANCE, item == PSD_ITEM_CONVERT_DANCE);
        break;
    case PSD_ITEM_GROUP:
        if (joint_view_ && group_) {
            const int32_t row = group_->value_get_f();
            // Shift adds the group to the joints already selected; without it they are cleared
            // first. Row 3 then leaves just group 2 selected, and row 0 leaves none.
            const bool add = ut_shift_key_down_f();
            // Choosing a group is no hand selection: the group stays shown and the channels stay.
            group_choosing_ = true;
            if (!add) joint_view_->joints_selection_change_all_e(false);
            if (row > 0) joint_view_->joints_selection_group_set_e(int16_t(row - 1), true);
            // The flag covers just the two calls above, so childs_selection_changed ignores the
            // changes they report while running.
            group_choosing_ = false;
        }
        break;
    default: break;
    }
    items_enable_handle();
    return 1;
}

// Handles a selection made by hand in the joint view. It no longer stands for a group, so the
// group box returns to none, and the channels follow the root if shape is pasted for selected
// joints.
void psd_paste_special_dialog_class::childs_selection_changed(ve_view_class* child, ve_view_class* sender,
                                                              intptr_t value) {
    pvd_preview_dialog_class::childs_selection_changed(child, sender, value);
    if (child != joint_view_ || group_choosing_) return;
    if (group_) group_->row_selected_set(0);
    if (item_value_get_f(PSD_ITEM_SHAPE) && item_value_get_f(PSD_ITEM_SELECTED_JOINTS)) channels_follow_root();
    items_enable_handle();
}

// Makes one trial paste into the target and tells the preview which frames to show. Returns false,
// with nothing pasted, when there is no clipboard document or when preparing fails.
bool psd_paste_special_dialog_class::preview_setup_f() {
    if (source_ == -1) return false;
    DT_DATA_HNDL directory = data_modified_get_f();
    // Set up before anything is pasted, so the trial can be taken back from the target.
    if (!dep_paste_undo_setup_f(target_, target_selection_, directory)) return false;
    // Made once and kept in the member, since the preview goes on using it after this call; the
    // copies below are disposed at the end.
    if (!preview_selection_) preview_selection_ = dn_dance_selection_create_f();
    DT_DATA_HNDL own_root = dc_document_data_hndl_get_f(source_);
    // Every trial starts from the untouched clipboard: the paste changes its source.
    DT_DATA_HNDL root = dt_data_duplicate_f(own_root);
    DT_DATA_HNDL target = dt_data_duplicate_f(target_selection_);
    // This selection is a field inside the copied root and is not a copy of its own. It must not
    // be disposed separately, which is why the list at the end leaves it out.
    DT_DATA_HNDL source = root ? dt_data_field_hndl_get_f(root, DT_DATA_KIND_DANCE_SELECTION) : DT_DATA_HNDL();
    DT_DATA_HNDL parameters = dt_data_duplicate_f(directory);
    bool pasted = false;
    if (root && target && source && parameters && preview_selection_) {
        // The paste functions take the source as a document number, so the document itself must
        // hold the copy for the time of the trial. From here each path has to reach the line that
        // puts own_root back.
        dc_document_data_hndl_set(source_, root);
        dep_paste_params_fix(parameters);
        PSP_PASTE_PARAM_TYPE_STRUCT settings{};
        // The first trial asks for the joint maps in any case, later ones only if the setting says
        // so. The settings are read only when it is not the first.
        const bool maps =
            first_preview_ || (psp_paste_params_read_f(parameters, &settings) && settings.always_show_joint_maps);
        if (dnc_paste_prepare_f(target_, target, source_, source, parameters, true, maps)) {
            // Cleared only after the preparation succeeded, so a trial that was given up there
            // asks for the maps again next time.
            if (maps) first_preview_ = false;
            pasted = dep_dance_edit_paste_f(target_, target, source_, source, parameters);
        }
        if (pasted) {
            // The frames as the paste timed them: the clipboard at the dance's rate, ending where
            // the paste left the caret (a dance converted to the clipboard's rate moved it).
            dn_dance_selection_move(target, -dn_dance_selection_size_get_f(source));
            dep_frames_pasted_selection_get(target, source, preview_selection_);
            preview_seletion_set(preview_selection_);
        }
        // Must precede the disposal below, or the document would be left holding a root that no
        // longer exists.
        dc_document_data_hndl_set(source_, own_root);
    }
    for (DT_DATA_HNDL copy : {root, target, parameters}) dt_data_dispose(copy);
    return pasted;
}
