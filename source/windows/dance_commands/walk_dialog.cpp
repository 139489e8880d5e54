#include "dance_commands/walk_dialog.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance_commands/dance_commands.h"
#include "dance_windows/dance_windows.h"
#include "documents/document.h"
#include "dt_data/dt_undo.h"
#include "edit_motion/edit_bracket.h"
#include "edit_motion/edit_primitives.h"
#include "edit_motion/geometry_edits.h"
#include "platform/dialog.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint_map.h"
#include "skeleton/joint_map_list.h"
#include "view_framework/dialog_preview.h"
#include "view_framework/numeric_edits.h"
#include "view_framework/popup_menus.h"
#include "view_framework/text_view.h"
#include "view_framework/up_down_and_slider.h"
#include "view_framework/view_windows.h"
#include "walk_generator/gaitor_dancer.h"
#include "dance_windows/dance_command_lists.h"

namespace {

constexpr int16_t kWalkDialogFont = 0;
constexpr int16_t kWalkRowGap = 2;
constexpr int16_t kWalkRightJustified = -1;
constexpr int16_t kWalkAlertRaise = 1;
constexpr int16_t kWalkAlertCancel = 2;
constexpr double kWalkDegreesPerRadian = 180 / 3.14159265358979;
// Degrees the preview looks down on the walk.
constexpr float kWalkPreviewTilt = -12;

// The dancer's own range in the selection, or the selection's first when it has none.
void walk_range_get(DT_DATA_HNDL selection, int32_t dancer_id, int32_t* start, int32_t* end) {
    if (dn_dance_selection_get_f(selection, dancer_id, start, end)) return;
    *start = dn_dance_selection_start_get_f(selection);
    *end = dn_dance_selection_end_get_f(selection);
}

// Puts a record (the dancer, the selection) back as it was while an error is pending: the copy
// runs on a clear error stack (it copies nothing under a pending error), the errors come back
// after it.
void record_restore(DT_DATA_HNDL original, DT_DATA_HNDL record) {
    EM_ERROR_STACK_TYPE kept[EM_STACK_SIZE];
    std::copy(std::begin(em_error_stack), std::end(em_error_stack), kept);
    const int16_t count = em_error_count_get_f();
    em_error_count_set(0);
    dt_data_copy_keeping_memory_only_e(original, record);
    std::copy(std::begin(kept), std::end(kept), em_error_stack);
    em_error_count_set(count);
}

} // namespace

// The parameter row -------------------------------------------------------------------------

gpp_gaitor_param_pnl_class* gpp_gaitor_param_pnl_class::param_panel_create_f(gtd_gaitor_dialog_class* parent,
                                                                             int16_t id, int16_t top, int16_t left,
                                                                             int16_t bottom, int16_t right,
                                                                             prc_parameter_class* parameter) {
    auto* row = new gpp_gaitor_param_pnl_class;
    row->dialog_ = parent;
    if (row->panel_from_template_init_e(parent, id, GTD_ROW_KIND, top, left, bottom, right, "", GTD_ROW_TEMPLATE) ||
        em_error_occurred_f() || !row->menu_ || !row->field_ || !row->slider_) {
        row->dispose();
        return nullptr;
    }
    row->current_parameter_set(parameter);
    return row;
}

void gpp_gaitor_param_pnl_class::current_parameter_set(prc_parameter_class* parameter) {
    if (!parameter) return;
    if (parameter != parameter_) {
        parameter_ = parameter;
        menu_set_up();
    }
    item_values_set_e();
}

void gpp_gaitor_param_pnl_class::menu_set_up() {
    if (!menu_) return;
    menu_->empty_list();
    char name[PRC_NAME_SIZE];
    for (prc_parameter_class* p = parameter_; p; p = p->next_get_f()) {
        p->name_get(name);
        menu_->row_append_string_f(name);
    }
    menu_->row_selected_set(0);
}

bool gpp_gaitor_param_pnl_class::item_create_f(int16_t n) {
    switch (n) {
    case GPP_ITEM_MENU:
        menu_ = cmb_combo_box_class::combo_box_create_from_template_f(this, n);
        if (!menu_) return false;
        for (int32_t i = 0; i < GTD_PARAMETER_COUNT; ++i) menu_->row_append_f();
        return true;
    case GPP_ITEM_VALUE:
        field_ = fte_float_edit_view_class::float_edit_view_create_from_template_f(this, n);
        return field_ != nullptr;
    case GPP_ITEM_SLIDER:
        slider_ = slv_slider_view_class::slider_view_create_from_template_f(this, n);
        if (!slider_) return false;
        slider_->min_set(0);
        slider_->max_set(slider_->width_get_f());
        return true;
    default: return pnl_panel_class::item_create_f(n);
    }
}

bool gpp_gaitor_param_pnl_class::item_values_set_e() {
    if (!parameter_ || !field_ || !slider_) return em_error_occurred_f();
    prc_parameter_class* p = parameter_;
    const float low = p->valid_min_get_f(), high = p->valid_max_get_f(), value = p->valid_value_get_f();
    const int16_t digits = p->digits_get_f();
    const double units = p->units_get_f();
    const bool has_range = high > low;
    char units_name[PRC_NAME_SIZE];
    p->units_name_get(units_name);

    item_enable_change(GPP_ITEM_VALUE, has_range);
    field_->units_set(units);
    field_->range_set(low, high);
    field_->float_set(value, digits);
    if (has_range) {
        item_hide(GPP_ITEM_UNITS_ALONE);
        item_string_set_e(GPP_ITEM_UNITS, units_name);
        item_show(GPP_ITEM_UNITS);
        for (const auto& [item, limit] : {std::pair{GPP_ITEM_MINIMUM, low}, std::pair{GPP_ITEM_MAXIMUM, high}}) {
            item_float_set_e(item, float(limit * units), digits);
            if (auto* text = dynamic_cast<txv_text_view*>(child_find_f(item)))
                text->justification_set(kWalkRightJustified);
            item_show(item);
        }
        slider_->show();
        slider_->float_min_set(low);
        slider_->float_max_set(high);
        slider_->float_value_set(value);
        // The thumb's old place is drawn over whole.
        slider_->touch(nullptr);
    } else {
        slider_->hide();
        for (int16_t item : {GPP_ITEM_MINIMUM, GPP_ITEM_MAXIMUM, GPP_ITEM_UNITS}) item_hide(item);
        item_string_set_e(GPP_ITEM_UNITS_ALONE, units_name);
        item_show(GPP_ITEM_UNITS_ALONE);
    }
    return em_error_occurred_f();
}

int32_t gpp_gaitor_param_pnl_class::childs_message_f(ve_view_class* sender, int32_t, intptr_t) {
    if (!sender || !parameter_) return 1;
    if (sender == menu_) {
        char name[PRC_NAME_SIZE] = "";
        menu_->string_get(name, sizeof name);
        prc_parameter_class* chosen = dialog_ ? dialog_->parameter_get_by_name_f(name) : nullptr;
        if (!chosen) return 1;
        return parent_message_send_f(GPP_MESSAGE_PARAMETER, chosen->id_get_f());
    }
    if (sender == slider_) {
        parameter_->user_value_set(slider_->float_value_get_f());
        field_->float_set(parameter_->valid_value_get_f(), parameter_->digits_get_f());
        return parent_message_send_f(GPP_MESSAGE_VALUE, 0);
    }
    if (sender == field_) {
        float typed = 0;
        // Text that does not parse or lies outside the range waits for more typing.
        if (!field_->float_get_f(&typed)) return 0;
        parameter_->user_value_set(typed);
        slider_->float_value_set(parameter_->valid_value_get_f());
        slider_->touch(nullptr);
        return parent_message_send_f(GPP_MESSAGE_VALUE, 0);
    }
    return 1;
}

void gpp_gaitor_param_pnl_class::keyboard_child_left(ve_view_class* child) {
    // "4" typed reads "4.00" once left.
    if (child == field_) item_values_set_e();
}

// The dialog --------------------------------------------------------------------------------

gtd_gaitor_dialog_class::gtd_gaitor_dialog_class(int32_t document, DT_DATA_HNDL selection,
                                                 gdc_gaitor_dancer_class* gaitor)
    : gaitor_(gaitor), selection_(selection), document_(document) {}

gtd_gaitor_dialog_class* gtd_gaitor_dialog_class::create_f(int32_t document, DT_DATA_HNDL dancer,
                                                           DT_DATA_HNDL selection, gdc_gaitor_dancer_class* gaitor) {
    if (!dancer || !selection || !gaitor) return nullptr;
    char format[256] = "", name[DR_DANCER_NAME_SIZE] = "", title[256] = "";
    st_indexed_str_get_f(GTD_STRING_LIST_TITLE, 0, format);
    dr_dancer_name_get(dancer, name);
    st_nprintf_f(title, sizeof title, format, name);
    auto* dialog = new gtd_gaitor_dialog_class(document, selection, gaitor);
    if (!dialog->modal_data_dialog_init_f(VW_WINDOW_KIND_WALK_GENERATOR, title, GTD_TEMPLATE, dancer)) return nullptr;
    return dialog;
}

bool gtd_gaitor_dialog_class::do_f(int32_t document, DT_DATA_HNDL dancer, DT_DATA_HNDL selection,
                                   int32_t first_parameter, int32_t stamp) {
    if (!dancer) return false;
    auto* gaitor = new gdc_gaitor_dancer_class;
    if (!gaitor) return false;
    int32_t start = 0, end = 0;
    walk_range_get(selection, dr_dancer_id_get_f(dancer), &start, &end);
    const float frames_per_second = float(dn_dance_frame_rate_get_f(document)) / 60;
    if (gaitor->gaitor_dancer_setup_f(document, dancer, start, end, stamp, frames_per_second, first_parameter) != 0) {
        gaitor->dispose();
        return false;
    }
    gtd_gaitor_dialog_class* dialog = create_f(document, dancer, selection, gaitor);
    const bool accepted = dialog && dialog->modal_run_ok_f();
    gaitor->dispose();
    return accepted;
}

prc_parameter_class* gtd_gaitor_dialog_class::parameter_get_by_name_f(const char* name) {
    wpg_walk_param_group_class* group = gaitor_ ? gaitor_->walk_param_group_get_f() : nullptr;
    return group ? group->parameter_get_by_name_f(name) : nullptr;
}

prc_parameter_class* gtd_gaitor_dialog_class::parameter_get_by_id_f(int32_t id) {
    wpg_walk_param_group_class* group = gaitor_ ? gaitor_->walk_param_group_get_f() : nullptr;
    return group ? group->parameter_get_by_id_f(id) : nullptr;
}

prc_parameter_class* gtd_gaitor_dialog_class::parameter_get_by_index_f(int16_t index) {
    wpg_walk_param_group_class* group = gaitor_ ? gaitor_->walk_param_group_get_f() : nullptr;
    prc_parameter_class* first = group ? group->parameter_get_f(0) : nullptr;
    prc_parameter_class* p = first ? first->head_get_f() : nullptr;
    for (int16_t i = 0; p && i < index; ++i) p = p->next_get_f();
    return p;
}

gpp_gaitor_param_pnl_class* gtd_gaitor_dialog_class::row_get_f(int32_t index) const {
    return index >= 0 && index < GTD_PARAMETER_COUNT ? rows_[index] : nullptr;
}

bool gtd_gaitor_dialog_class::create_e() {
    text_font_set(kWalkDialogFont);
    // The panel plays this dancer's walk alone, from the selection's start.
    preview_selection_ = dt_data_duplicate_f(selection_);
    DT_DATA_HNDL dancer = data_modified_get_f();
    if (preview_selection_ && dancer) {
        int32_t start = 0, end = 0;
        walk_range_get(selection_, dr_dancer_id_get_f(dancer), &start, &end);
        dn_dance_selection_set_e(preview_selection_, dr_dancer_id_get_f(dancer), start, end);
    }
    if (dtd_data_dialog_class::create_e()) return true;
    gm_2d_rect_type r{};
    if (!template_item_bounds_get_f(GTD_ITEM_ROW_PLACE, &r)) return em_error_occurred_f();
    for (int16_t i = 0; i < parameter_count_get_f(); ++i) {
        rows_[i] = gpp_gaitor_param_pnl_class::param_panel_create_f(
            this, int16_t(GTD_ITEM_ROW_FIRST + i), r.top, r.left, r.bottom, r.right, parameter_get_by_index_f(i));
        // The error is on the stack.
        if (!rows_[i]) break;
        gm_2d_rect_type made{};
        rows_[i]->bounds_get(&made);
        const int16_t step = int16_t(made.bottom - made.top + kWalkRowGap);
        r.top = int16_t(r.top + step);
        r.bottom = int16_t(r.bottom + step);
    }
    size_calc();
    return em_error_occurred_f();
}

bool gtd_gaitor_dialog_class::item_create_f(int16_t n) {
    if (n == GTD_ITEM_ROW_PLACE) return true; // only its bounds serve
    if (n != GTD_ITEM_PREVIEW) return dtd_data_dialog_class::item_create_f(n);
    panel_ = pvd_preview_panel_create_f(this, n, false);
    if (panel_) {
        pvd_preview_panel_selection_set(panel_, preview_selection_);
        pvd_preview_panel_document_change(panel_, document_);
        pvd_preview_panel_animate_stop(panel_);
    }
    // A dialog without its preview still walks.
    return true;
}

bool gtd_gaitor_dialog_class::item_values_set_e() {
    if (!gaitor_) return em_error_occurred_f();
    item_value_set_e(GTD_ITEM_IMPORTANT_ONLY, gaitor_->important_frames_only_get_f() ? 1 : 0);
    item_value_set_e(GTD_ITEM_START_LEG, gaitor_->start_leg_get_f() == 1 ? 1 : 0);
    item_value_set_e(GTD_ITEM_TURN_FIRST_STEP, gaitor_->turn_on_first_step_get_f() ? 1 : 0);
    item_value_set_e(GTD_ITEM_START_STEP, gaitor_->include_start_step_get_f() ? 1 : 0);
    item_value_set_e(GTD_ITEM_END_STEP, gaitor_->include_end_step_get_f() ? 1 : 0);
    return em_error_occurred_f();
}

bool gtd_gaitor_dialog_class::item_values_store_f() {
    if (!gaitor_) return false;
    gaitor_->important_frames_only_set(item_value_get_f(GTD_ITEM_IMPORTANT_ONLY) ? 1 : 0);
    gaitor_->start_leg_set(item_value_get_f(GTD_ITEM_START_LEG) ? 1 : 0);
    gaitor_->include_start_step_set(item_value_get_f(GTD_ITEM_START_STEP) ? 1 : 0);
    gaitor_->include_end_step_set(item_value_get_f(GTD_ITEM_END_STEP) ? 1 : 0);
    gaitor_->turn_on_first_step_set(item_value_get_f(GTD_ITEM_TURN_FIRST_STEP) ? 1 : 0);
    gaitor_->walk_parameters_changed_f();
    return true;
}

bool gtd_gaitor_dialog_class::walk_generate_f() {
    if (!parameters_changed_) return walk_ready_;
    walk_ready_ = false;
    if (!gaitor_ || !item_values_store_f()) return false;
    DT_DATA_HNDL dancer = data_modified_get_f();
    DT_DATA_HNDL original = data_original_get_f();
    // Every walk starts from the dancer as the dialog found it.
    if (dt_data_copy_keeping_memory_only_e(original, dancer)) return false;
    gaitor_->start_pose_setup_f();
    bool failed = gaitor_->walk_do_f() != 0;
    const int32_t frames = gaitor_->walk_frame_count_get_f();
    if (!failed && gaitor_->walk_paste_e()) {
        // A half-pasted walk is not left in the dancer.
        record_restore(original, dancer);
        failed = true;
    }
    dn_dance_windows_update(document_, -1, nullptr, nullptr, -1);
    if (failed) return false;
    walk_ready_ = true;
    parameters_changed_ = false;
    if (preview_selection_) {
        dn_dance_selection_size_set(preview_selection_, frames);
        if (panel_) {
            pvd_preview_panel_selection_set(panel_, preview_selection_);
            preview_frame(dancer, frames);
        }
    }
    return true;
}

void gtd_gaitor_dialog_class::preview_frame(DT_DATA_HNDL dancer, int32_t frames) {
    // From the side, a little above, the walk running left to right across the view and framed
    // whole from its first frame to its last: seen along its way the walker came straight at the
    // camera, out of the view.
    int32_t start = 0, end = 0;
    walk_range_get(selection_, dr_dancer_id_get_f(dancer), &start, &end);
    float x0 = 0, z0 = 0, x1 = 0, z1 = 0;
    drf_dancer_frame_location_get(dancer, float(start), &x0, &z0);
    drf_dancer_frame_location_get(dancer, float(start + frames - 1), &x1, &z1);
    const float turn = x1 == x0 && z1 == z0 ? 0.0f : float(std::atan2(z1 - z0, x1 - x0) * kWalkDegreesPerRadian);
    pvd_preview_panel_seen_from_set(panel_, turn, kWalkPreviewTilt);
}

void gtd_gaitor_dialog_class::preview_stop() {
    if (panel_) pvd_preview_panel_animate_stop(panel_);
}

void gtd_gaitor_dialog_class::rows_refresh(int32_t first) {
    for (int32_t i = std::max(first, 0); i < GTD_PARAMETER_COUNT; ++i)
        if (rows_[i]) rows_[i]->item_values_set_e();
}

void gtd_gaitor_dialog_class::parameter_move(prc_parameter_class* parameter, int32_t place) {
    wpg_walk_param_group_class* group = gaitor_ ? gaitor_->walk_param_group_get_f() : nullptr;
    if (!group || !parameter) return;
    if (parameter_get_by_index_f(int16_t(place)) == parameter) return;
    // The order as array indexes, the parameter taken out and put back at its new place.
    std::vector<int32_t> order;
    for (int16_t i = 0; i < parameter_count_get_f(); ++i) {
        prc_parameter_class* p = parameter_get_by_index_f(i);
        if (!p || p == parameter) continue;
        for (int32_t index = 0; index < group->element_count_get_f(); ++index)
            if (group->parameter_get_f(index) == p) order.push_back(index);
    }
    for (int32_t index = 0; index < group->element_count_get_f(); ++index)
        if (group->parameter_get_f(index) == parameter)
            order.insert(order.begin() + std::min<int32_t>(place, int32_t(order.size())), index);
    if (int32_t(order.size()) != group->element_count_get_f()) return;
    group->parameter_positions_set(order.data());
    if (prc_parameter_class* head = parameter_get_by_index_f(0)) head->force_recalc();
    for (int16_t i = 0; i < parameter_count_get_f(); ++i)
        if (rows_[i]) rows_[i]->current_parameter_set(parameter_get_by_index_f(i));
}

bool gtd_gaitor_dialog_class::accept_f() {
    // A field still being typed in is left first, and shows its value as read. One holding no
    // number within its range keeps the focus: the walk would take the last value typed that
    // was, not the one shown, so the dialog stays open and says which field to mend.
    auto* row = dynamic_cast<gpp_gaitor_param_pnl_class*>(keyboard_child_get_f());
    if (!keyboard_child_clear_f(false)) {
        char name[PRC_NAME_SIZE] = "";
        if (row && row->current_parameter_get_f()) row->current_parameter_get_f()->name_get(name);
        em_error_report_with_indexed_string(GTD_ERROR_TYPED_OUT_OF_RANGE, GTC_STRING_LIST_ERRORS, name);
        return false;
    }
    if (!walk_generate_f()) return false;
    // The dancer's selection becomes the caret just after the walk.
    DT_DATA_HNDL dancer = data_modified_get_f();
    if (selection_ && dancer) {
        const int32_t id = dr_dancer_id_get_f(dancer);
        int32_t start = 0, end = 0;
        walk_range_get(selection_, id, &start, &end);
        const int32_t after = start + (gaitor_ ? gaitor_->walk_frame_count_get_f() : 0);
        dn_dance_selection_insert_e(selection_, id, after, after);
    }
    return true;
}

int32_t gtd_gaitor_dialog_class::childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) {
    if (!sender) return dtd_data_dialog_class::childs_message_f(sender, message, value);
    if (sender == panel_) {
        if (message != PVD_MESSAGE_PLAY_REQUEST) return 0;
        return walk_generate_f() ? 0 : PVD_PREVIEW_REFUSED;
    }
    for (int32_t k = 0; k < GTD_PARAMETER_COUNT; ++k) {
        if (sender != rows_[k]) continue;
        if (message == GPP_MESSAGE_VALUE) rows_refresh(k + 1);
        if (message == GPP_MESSAGE_PARAMETER) parameter_move(parameter_get_by_id_f(int32_t(value)), k);
        parameters_changed_ = true;
        preview_stop();
        return 0;
    }
    preview_stop();
    if (sender->id_get_f() == item_id_ok_get_f()) {
        if (!accept_f()) return 0;
        return dtd_data_dialog_class::childs_message_f(sender, message, value);
    }
    parameters_changed_ = true;
    return dtd_data_dialog_class::childs_message_f(sender, message, value);
}

void gtd_gaitor_dialog_class::dispose() {
    preview_stop();
    panel_ = nullptr;
    for (auto& row : rows_) row = nullptr;
    if (preview_selection_) dn_dance_selection_dispose(preview_selection_);
    preview_selection_ = DT_DATA_HNDL();
    dtd_data_dialog_class::dispose();
}

// The command -------------------------------------------------------------------------------

namespace {

// Takes back what the walk pasted into the dancers under the stamp, records and keys, as a
// failed step is taken back: nothing is left to undo. Within the open step of a raised rate the
// save is that step's, and its cancel takes the walk back with the rate.
void walk_take_back(int32_t document, int32_t stamp) {
    if (dtu_data_undo_save_begin_f(stamp)) de_dance_edit_cancel(document);
}

// One selected dancer's walk under the stamp, the joint map from the human figure confirmed
// first when its figure needs one; whether the user kept a walk. False in `go_on` when the whole
// walk stops here: the dancer or its map is missing, or the map is not confirmed (an editor that
// answers neither OK nor Cancel has not confirmed it).
bool dancer_walk_e(int32_t document, int32_t id, DT_DATA_HNDL selection, bool from_timeline, int32_t stamp,
                   bool* go_on) {
    *go_on = false;
    DT_DATA_HNDL dancer = dn_dancer_hndl_get_f(document, id);
    if (!dancer) return false;
    SK_SKELETON_HNDL human = hms_human_skeleton_get_f();
    SK_SKELETON_HNDL skeleton = dr_dancer_skeleton_get_f(dancer);
    if (human && skeleton && jtm_joint_mapping_needed_f(human, skeleton)) {
        JTM_JOINTS_MAPS_TYPE map = sjm_skeleton_joint_map_best_duplicate_get_f(human, skeleton);
        if (!map) return false;
        const int16_t answer = de_assume_hooks.get().joint_map_edit(map, human, skeleton);
        if (answer == DE_JOINT_MAP_EDIT_CONFIRMED) sjm_skeletons_joint_map_store_e(human, skeleton, map);
        dt_data_dispose(map);
        if (answer != DE_JOINT_MAP_EDIT_CONFIRMED) return false;
    }
    *go_on = true;
    return gtd_gaitor_dialog_class::do_f(document, dancer, selection, from_timeline ? 1 : 0, stamp);
}

// Walks the selected dancers under the document's next stamp, telling whether they walked. All
// or none: a dancer that stops the walk or fails takes back the dancers walked before it.
bool dancers_walk_e(int32_t document, DT_DATA_HNDL selection, bool from_timeline, bool* walked) {
    *walked = false;
    const int32_t stamp = dc_document_command_stamp_next_get_f(document);
    const int32_t dancers = dn_dancer_count_get_f(document);
    bool go_on = true;
    for (int32_t id = 0; id < dancers && go_on && !em_error_occurred_f(); ++id)
        if (dr_dancer_selection_get_f(selection, id) &&
            dancer_walk_e(document, id, selection, from_timeline, stamp, &go_on))
            *walked = true;
    if (*walked && (!go_on || em_error_occurred_f())) {
        walk_take_back(document, stamp);
        *walked = false;
    }
    return em_error_occurred_f();
}

// The walk as a step of its own, telling whether the dancers walked.
bool walk_step(int32_t document, DT_DATA_HNDL selection, bool from_timeline, bool* walked) {
    const int32_t stamp = dc_document_command_stamp_next_get_f(document);
    dancers_walk_e(document, selection, from_timeline, walked);
    if (*walked) {
        dc_document_undo_set(document, stamp);
        dc_document_changed_set(document);
    }
    return em_error_occurred_f();
}

} // namespace

bool de_dance_edit_walk(int32_t document, DT_DATA_HNDL selection, bool from_timeline) {
    bool walked = false;
    return walk_step(document, selection, from_timeline, &walked);
}

uint8_t de_dance_edit_command_function_walk(int16_t command, intptr_t, int32_t window, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    if (dn_dance_selection_count_get_f(selection) < 1) return 0;
    if (phase == CM_PHASE_ENABLE) return 1;
    const int32_t document = vw_view_window_document_id_get_f(window);
    // The selection the walk starts from, before a raised rate moves it.
    DT_DATA_HNDL before = dt_data_duplicate_f(selection);
    if (!before) return 0;
    // A rate raised for the walk is one step with it: Undo gives the rate back with the walk, and
    // a walk that does not happen (refused, cancelled, failed) leaves the rate as it was.
    bool raised = false;
    if (dn_dance_frame_rate_get_f(document) < GTD_WALK_FRAME_RATE) {
        const int16_t answer = dm_alert_note_do_f(GTD_ALERT_FRAME_RATE);
        if (answer == kWalkAlertCancel || (answer == kWalkAlertRaise && !de_dance_edit_begin_f(document))) {
            dt_data_dispose(before);
            return 0;
        }
        raised = answer == kWalkAlertRaise;
        if (raised) de_dance_edit_frame_rate_change_e(document, selection, GTD_WALK_FRAME_RATE);
    }
    dn_command_function_dance_animate_stop(DNC_COMMAND_STOP, 0, window, CM_PHASE_RUN);
    bool walked = false;
    const bool from_timeline = vw_view_window_kind_get_f(window) == VW_WINDOW_KIND_TIMELINE;
    bool failed = em_error_occurred_f();
    if (!failed)
        failed = raised ? dancers_walk_e(document, selection, from_timeline, &walked)
                        : walk_step(document, selection, from_timeline, &walked);
    if (raised && walked && !failed) {
        de_dance_edit_end_f(document, command);
    } else if (raised) {
        de_dance_edit_cancel(document);
    }
    // Dancers taken back leave the selection as the walk found it, not at the carets of their walks.
    if (!walked || failed) record_restore(before, selection);
    if (walked && !failed) {
        // Undo gives the window back the selection the walk started from.
        de_dance_edit_undo_data_set(document, before, nullptr);
        dc_document_command_set(document, command);
    }
    // The dance grows to hold the walk.
    de_dance_edit_number_of_frames_update_f(document);
    // A selection neither walked nor moved by a raised rate is not handed on: a stage holds its
    // frame as a one-frame range, and a Cancel there would turn the timeline's caret into one.
    const bool moved = !dn_dance_selection_equal_f(before, selection);
    dn_dance_windows_update(document, window, before, moved ? selection : nullptr, -1);
    dt_data_dispose(before);
    cm_commands_enable_handle();
    return 1;
}

namespace {

// Walk…'s row, with the lists whose windows offer it.
constexpr DNC_COMMAND_ROW_TYPE kWalkRows[] = {
    {DNC_LIST_STAGE_CONTROL | DNC_LIST_TIMELINE | DNC_LIST_CAMERA_CONTROL | DNC_LIST_FIGURE_EDITOR,
     {GTD_COMMAND_WALK, de_dance_edit_command_function_walk, 1, 0}},
};

} // namespace

void dnc_walk_command_rows_install() { dnc_command_rows_install(kWalkRows); }
