/*
 * Lets the user choose how one dancer is snapped to a joint of another, with a preview, and then
 * carries out the snap. The dialog has two sides, dancer and anchor, each with a figure view, a
 * close-up, a joint pop-up and three offset fields; side_show brings all of a side's controls to
 * one joint and point. record_ holds the settings: the constructor loads it, item_values_set_e
 * shows it and item_values_store_f reads the controls back. Messages from a control update its own
 * side, then OK is enabled or disabled again. The command at the end runs the dialog and repeats
 * the accepted snap on the document, between the begin and end calls of the snap command.
 */
#include "camera/snap_to_figure_dialog.h"

#include "camera/joint_selection_view.h"
#include "camera/texture_dialog.h"
#include "core/command_manager.h"
#include "core/error_manager.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance_commands/edit_dialogs.h"
#include "dance_commands/snap_commands.h"
#include "dance_windows/dance_windows.h"
#include "skeleton/joint.h"
#include "skeleton/joint_data.h"
#include "skeleton/joint_selection.h"
#include "skeleton/skeleton.h"
#include "snap/snap_records.h"
#include "view_framework/joint_selection_combo_box.h"
#include "view_framework/numeric_edits.h"
#include "view_framework/popup_menus.h"
#include "view_framework/simple_controls.h"
#include "view_framework/up_down_and_slider.h"
#include "view_framework/view_windows.h"
#include "widgets/view_controls.h"

namespace {

constexpr int16_t kSnapFigureFont = 0;
constexpr int16_t kSnapFigureDigits = 3;
constexpr int16_t kSnapFigurePresets = 4;
// Added to an offset field's item number to number its arrows: field n gets control n + 1000.
constexpr int16_t kSnapFigureArrows = 1000;
constexpr int16_t kSnapFigureViewControls = 32; // 32..36 for item 4, 38..42 for item 7
constexpr int16_t kSnapFigureAnchorControls = 38;
// The stamp given when the snap keys are set is passed again when the snap is carried out, so both
// calls must use the same value.
constexpr dt_stamp_type kSnapFigureStamp = 1;
constexpr int16_t kSnapFigureBorders[] = {25, 27, 28, 31};

// The first other dancer of the dance: the anchor proposed for the dancer.
int32_t snap_figure_other_dancer(int32_t dancer) { return dancer == 0 ? 1 : 0; }

// A close-up is made with no joints and draws only those it displays: it is given the chosen
// one, on a selection of the dancer's own skeleton since the anchor may change.
void close_up_joint_show(tdv_texture_dialog_view_class* close_up, DT_DATA_HNDL dancer, int16_t joint) {
    // This selection belongs to the function: it is disposed once both setters have been given it.
    JTS_SELECTION_HNDL joints = jts_joint_selection_create_f(dr_dancer_skeleton_get_f(dancer));
    if (!joints) return;
    jts_joint_selection_set(joints, joint, true);
    close_up->joints_selection_set_e(joints);
    close_up->joints_display_hndl_set(joints);
    jts_joint_selection_dispose(joints);
}

} // namespace

snf_snap_to_figure_dialog_class::snf_snap_to_figure_dialog_class(int32_t document, DT_DATA_HNDL dancer,
                                                                 DT_DATA_HNDL selection)
    : pvd_preview_dialog_class(document, selection, SNF_ITEM_PREVIEW),
      document_(document),
      dancer_(dancer),
      selection_(selection) {
    const int32_t id = dr_dancer_id_get_f(dancer);
    dn_dance_selection_get_f(selection, id, &start_, &end_);
    // An empty or reversed range is widened to one frame: start 40 and end 40 become 40 to 41.
    if (end_ <= start_) end_ = start_ + 1;
    // The settings kept for the start frame come first; defaults are taken only when the dancer
    // has none there.
    if (!snp_snap_info_get_f(dancer, start_, &record_)) snpc_snap_to_figure_info_default_get_f(&record_);
    // A dancer cannot be its own anchor. A missing anchor or the dancer itself is replaced by
    // dancer 0, or by 1 when the dancer is 0; create_f has made sure that there are two.
    if (record_.anchor_figure_id < 0 || record_.anchor_figure_id == id)
        record_.anchor_figure_id = snap_figure_other_dancer(id);
    // With no joint recorded both sides start on joint 0, so the views and pop-ups have one to
    // show.
    if (record_.joint_id == -1) record_.joint_id = 0;
    if (record_.anchor_joint_id == -1) record_.anchor_joint_id = 0;
}

snf_snap_to_figure_dialog_class* snf_snap_to_figure_dialog_class::create_f(int32_t document, DT_DATA_HNDL dancer,
                                                                           DT_DATA_HNDL selection) {
    // Checked before the constructor runs, because its anchor proposal and the anchor menu need a
    // second dancer.
    if (dn_dancer_count_get_f(document) < 2) {
        em_error_report_with_string_resource(SNF_STRING_ONE_DANCER);
        return nullptr;
    }
    if (!dancer || !selection) return nullptr;
    auto* dialog = new snf_snap_to_figure_dialog_class(document, dancer, selection);
    if (!dnc_modal_data_dialog_open_f(dialog, SNF_COMMAND, SNF_WINDOW_KIND, SNF_TEMPLATE, selection)) return nullptr;
    return dialog;
}

bool snf_snap_to_figure_dialog_class::do_f(int32_t document, DT_DATA_HNDL dancer, DT_DATA_HNDL selection,
                                           SNP_SNAP_INFO_TYPE* record) {
    snf_snap_to_figure_dialog_class* dialog = create_f(document, dancer, selection);
    if (!dialog) return false;
    // The window's id is taken before the modal loop. Afterwards it shows whether the window still
    // belongs to this dialog; if not, the pointer must not be used, neither for the record nor for
    // dispose.
    const int32_t id = dialog->id_get_f();
    const bool ok = dialog->modal_handle_f() == dialog->item_id_ok_get_f();
    if (vw_view_window_obj_get_f(id) != dialog) return false;
    // The record is copied out whichever item ended the dialog, so the caller must go by the
    // return value before using it.
    if (record) dialog->snap_info_get(record);
    dialog->dispose();
    return ok;
}

void snf_snap_to_figure_dialog_class::dispose() {
    dn_dance_selection_dispose(preview_selection_);
    // The handle is cleared along with the selection, since preview_setup_f takes a set handle as
    // one it can use again.
    preview_selection_ = DT_DATA_HNDL();
    pvd_preview_dialog_class::dispose();
}

void snf_snap_to_figure_dialog_class::activate() {
    pvd_preview_dialog_class::activate();
    // The casts give the list a single element type. Any of the four views may be null, because
    // the dialog goes on when one cannot be created.
    for (vic_view_item_class* view :
         {static_cast<vic_view_item_class*>(view_), static_cast<vic_view_item_class*>(anchor_view_),
          static_cast<vic_view_item_class*>(close_up_), static_cast<vic_view_item_class*>(anchor_close_up_)})
        if (view) view->touch(nullptr);
}

bool snf_snap_to_figure_dialog_class::create_e() {
    text_font_set(kSnapFigureFont);
    return pvd_preview_dialog_class::create_e();
}

fjs_figure_joint_selection_view_class* snf_snap_to_figure_dialog_class::figure_view_create_f(int16_t n,
                                                                                             int16_t controls) {
    fjs_figure_joint_selection_view_class* view =
        fjs_figure_joint_selection_view_class::joint_selection_create_from_template_f(this, n, document_);
    // Without a renderer the dialog still runs on its pop-ups and fields.
    if (!view) {
        em_error_reset();
        return nullptr;
    }
    // Five consecutive control numbers are used from the first one given, which is why the two
    // figure views start at 32 and 38.
    skv_joint_select_view_controls_add_f(view, controls, int16_t(controls + 1), int16_t(controls + 2),
                                         int16_t(controls + 3), int16_t(controls + 4), -1);
    view->hit_point_enable_set(1);
    view->frame_set(start_);
    return view;
}

tdv_texture_dialog_view_class* snf_snap_to_figure_dialog_class::close_up_create_f(int16_t n) {
    gm_2d_rect_type r{};
    if (!template_item_bounds_get_f(n, &r)) return nullptr;
    tdv_texture_dialog_view_class* view = tdv_texture_dialog_view_class::create_texture_dialog_view_view_f(
        this, n, r.top, r.left, r.bottom, r.right, document_, nullptr, nullptr, "dsfdsfdsafdas");
    if (!view) {
        em_error_reset();
        return nullptr;
    }
    // Ten numbers per item keep the close-ups' controls apart: an item 5 would use 2051 to 2055
    // and an item 6 2061 to 2065.
    const int16_t c = int16_t(10 * n + 2001);
    skv_joint_select_view_controls_add_f(view, c, int16_t(c + 1), int16_t(c + 2), int16_t(c + 3), int16_t(c + 4), -1);
    view->hit_point_enable_set(1);
    return view;
}

// The four view items answer true even when their view is null, so the dialog opens without them.
// The menus, fields and borders answer false when they cannot be made.
bool snf_snap_to_figure_dialog_class::item_create_f(int16_t n) {
    switch (n) {
    case SNF_ITEM_VIEW: view_ = figure_view_create_f(n, kSnapFigureViewControls); return true;
    case SNF_ITEM_ANCHOR_VIEW: anchor_view_ = figure_view_create_f(n, kSnapFigureAnchorControls); return true;
    case SNF_ITEM_CLOSE_UP: close_up_ = close_up_create_f(n); return true;
    case SNF_ITEM_ANCHOR_CLOSE_UP: anchor_close_up_ = close_up_create_f(n); return true;
    case SNF_ITEM_ANCHOR: {
        anchor_ = cmb_combo_box_class::combo_box_create_from_template_f(this, n);
        if (!anchor_) return false;
        const int32_t self = dr_dancer_id_get_f(dancer_);
        char name[DR_DANCER_NAME_SIZE];
        for (int32_t i = 0; i < dn_dancer_count_get_f(document_); ++i) {
            DT_DATA_HNDL other = dn_dancer_hndl_indexed_get_f(document_, i);
            // The dancer itself gets no row, so the rows after it stand one below the dancer ids.
            // With dancer 1 of three, row 0 is dancer 0 and row 1 is dancer 2; item_values_set_e
            // and childs_message_f convert between the two.
            if (dr_dancer_id_get_f(other) == self) continue;
            name[0] = 0;
            dr_dancer_name_get(other, name);
            anchor_->row_append_string_f(name);
        }
        return true;
    }
    case SNF_ITEM_PRESET:
        preset_ = dnc_combo_box_create_f(this, n, SNF_LIST_PRESETS, nullptr, kSnapFigurePresets);
        return preset_ != nullptr;
    case SNF_ITEM_JOINT:
        joint_ = jsc_joint_selection_combo_box_class::joint_selection_combo_box_create_from_template_f(
            this, n, dr_dancer_skeleton_get_f(dancer_));
        return joint_ != nullptr;
    case SNF_ITEM_ANCHOR_JOINT:
        // Made without a skeleton because the anchor can change; anchor_change supplies the
        // current anchor's joints.
        anchor_joint_ =
            jsc_joint_selection_combo_box_class::joint_selection_combo_box_create_from_template_f(this, n, nullptr);
        return anchor_joint_ != nullptr;
    default: break;
    }
    const bool offset = n >= SNF_ITEM_OFFSET && n < SNF_ITEM_OFFSET + 3;
    const bool anchor_offset = n >= SNF_ITEM_ANCHOR_OFFSET && n < SNF_ITEM_ANCHOR_OFFSET + 3;
    if (offset || anchor_offset) {
        fte_float_edit_view_class* field = fte_float_edit_view_class::float_edit_view_create_from_template_f(this, n);
        return field && udc_up_down_control_class::up_down_control_create_and_attach_f(
                            this, int16_t(n + kSnapFigureArrows), field, true);
    }
    for (int16_t border : kSnapFigureBorders)
        if (n == border) return bdv_border_view::border_view_create_from_template_f(this, n) != nullptr;
    return pvd_preview_dialog_class::item_create_f(n);
}

// Looked up from the record on each call, so it follows a newly chosen anchor; callers must allow
// for a null handle.
DT_DATA_HNDL snf_snap_to_figure_dialog_class::anchor_dancer_get_f() const {
    return dn_dancer_hndl_get_f(document_, record_.anchor_figure_id);
}

// Brings one side's views, pop-up and fields to the given joint and point, at the start frame. It
// writes to the controls only, not to record_; callers that need the record changed do so
// themselves, and item_values_store_f reads the controls back later. With fit set both views are
// zoomed again, otherwise only a close-up whose joint changes.
void snf_snap_to_figure_dialog_class::side_show(bool anchor, int16_t joint, const coord3& point, bool fit) {
    DT_DATA_HNDL dancer = anchor ? anchor_dancer_get_f() : dancer_;
    if (!dancer) return;
    fjs_figure_joint_selection_view_class* view = anchor ? anchor_view_ : view_;
    tdv_texture_dialog_view_class* close_up = anchor ? anchor_close_up_ : close_up_;
    const int32_t id = dr_dancer_id_get_f(dancer);
    for (amv_animation_view_class* v :
         {static_cast<amv_animation_view_class*>(view), static_cast<amv_animation_view_class*>(close_up)}) {
        if (!v) continue;
        DT_DATA_HNDL shown = dn_dance_selection_create_f();
        // The _e call answers true on an error. The selection covers the start frame alone; it
        // goes to the view when filled and is disposed here only when it could not be.
        if (shown && !dn_dance_selection_set_e(shown, id, start_, start_ + 1))
            v->dance_display_hndl_set(shown);
        else
            dn_dance_selection_dispose(shown);
        // A close-up looks at one part: it turns to a newly chosen joint, wherever it was picked.
        const bool refit = fit || (v == close_up && v->joint_selected_get_f() != joint);
        // The refit test above has to come before this step, because it compares the new joint
        // with the one the view still has selected.
        if (v == close_up)
            close_up_joint_show(close_up, dancer, joint);
        else
            v->joint_select(joint);
        v->hit_point_local_set(point);
        // Zooming waits until the joint is set, since the fit is to the displayed contents and a
        // close-up displays just its chosen joint.
        if (refit) v->zoom_to_fit_f(AMV_CONTENTS_DISPLAYED);
        v->touch(nullptr);
    }
    // The pop-up and the fields are updated outside the loop, so they follow even when the side
    // has no view.
    jsc_joint_selection_combo_box_class* popup = anchor ? anchor_joint_ : joint_;
    if (popup) popup->joint_selected_set(joint);
    const int16_t first = anchor ? SNF_ITEM_ANCHOR_OFFSET : SNF_ITEM_OFFSET;
    item_float_set_e(first, point.x, kSnapFigureDigits);
    item_float_set_e(int16_t(first + 1), point.y, kSnapFigureDigits);
    item_float_set_e(int16_t(first + 2), point.z, kSnapFigureDigits);
}

void snf_snap_to_figure_dialog_class::anchor_change() {
    DT_DATA_HNDL anchor = anchor_dancer_get_f();
    if (!anchor) return;
    SK_SKELETON_HNDL skeleton = dr_dancer_skeleton_get_f(anchor);
    // A joint number kept from the former anchor may not exist in this skeleton; the root joint
    // then takes its place.
    if (!skj_joint_valid_f(skeleton, record_.anchor_joint_id))
        record_.anchor_joint_id = sk_skeleton_root_joint_get_f(skeleton);
    // The pop-up must have the new skeleton's rows before side_show selects a joint in it.
    if (anchor_joint_) anchor_joint_->skeleton_change(skeleton);
    side_show(true, record_.anchor_joint_id, record_.anchor_offset, true);
}

// Derives the preset row from the four check boxes: all four give 0, the three positions without
// rotation 1, X and Z alone 2, and any other mix 3. X, Z and rotation without altitude, for
// example, give 3.
void snf_snap_to_figure_dialog_class::preset_follow() {
    const bool y = item_value_get_f(SNF_ITEM_ALTITUDE) != 0, x = item_value_get_f(SNF_ITEM_X) != 0,
               z = item_value_get_f(SNF_ITEM_Z) != 0, r = item_value_get_f(SNF_ITEM_ROTATION) != 0;
    int32_t preset = 3;
    if (y && x && z && r)
        preset = 0;
    else if (y && x && z)
        preset = 1;
    else if (!y && x && z && !r)
        preset = 2;
    if (preset_) preset_->row_selected_set(preset);
}

// Sets the boxes for a chosen row, the reverse of preset_follow for rows 0 to 2: row 0 turns all
// four on, row 1 leaves rotation off, and row 2 leaves rotation and altitude off.
void snf_snap_to_figure_dialog_class::preset_apply(int32_t preset) {
    item_value_set_e(SNF_ITEM_ROTATION, preset == 0);
    item_value_set_e(SNF_ITEM_ALTITUDE, preset != 2);
    item_value_set_e(SNF_ITEM_X, 1);
    item_value_set_e(SNF_ITEM_Z, 1);
}

bool snf_snap_to_figure_dialog_class::item_values_set_e() {
    char name[DR_DANCER_NAME_SIZE] = "";
    dr_dancer_name_get(dancer_, name);
    item_string_set_e(SNF_ITEM_NAME, name);
    item_value_set_e(SNF_ITEM_ALTITUDE, record_.snap_location_y);
    item_value_set_e(SNF_ITEM_X, record_.snap_location_x);
    item_value_set_e(SNF_ITEM_Z, record_.snap_location_z);
    // One box stands for three rotation flags, and the carry-on box below for three location
    // flags. The x flag is the one shown; storing writes the box to all three.
    item_value_set_e(SNF_ITEM_ROTATION, record_.snap_rotate_x);
    // Comes after the four boxes are set, because the row is worked out from them and not from the
    // record.
    preset_follow();
    item_value_set_e(SNF_ITEM_KEYFRAMES_ONLY, record_.keyframes_only);
    item_value_set_e(SNF_ITEM_CARRY_ON, record_.adjust_following_location_x);
    item_hide(SNF_ITEM_DISTANCE);
    const int32_t self = dr_dancer_id_get_f(dancer_);
    // Turns the anchor's id into its row, skipping the dancer's own place: for dancer 1, anchor 3
    // is row 2 and anchor 0 is row 0.
    if (anchor_)
        anchor_->row_selected_set(record_.anchor_figure_id > self ? record_.anchor_figure_id - 1
                                                                  : record_.anchor_figure_id);
    anchor_change();
    side_show(false, record_.joint_id, record_.offset, true);
    ok_enable();
    // True means an error here, the opposite of item_values_store_f, whose true means the values
    // are usable.
    return em_error_occurred_f();
}

// Reads the controls into record_ and answers whether both sides have a joint. The anchor dancer
// is not read here: childs_message_f puts it in the record as soon as it is chosen.
bool snf_snap_to_figure_dialog_class::item_values_store_f() {
    record_.snap_location_y = item_value_get_f(SNF_ITEM_ALTITUDE) ? 1 : 0;
    record_.snap_location_x = item_value_get_f(SNF_ITEM_X) ? 1 : 0;
    record_.snap_location_z = item_value_get_f(SNF_ITEM_Z) ? 1 : 0;
    record_.snap_rotate_x = record_.snap_rotate_y = record_.snap_rotate_z = item_value_get_f(SNF_ITEM_ROTATION) ? 1 : 0;
    record_.keyframes_only = item_value_get_f(SNF_ITEM_KEYFRAMES_ONLY) ? 1 : 0;
    record_.adjust_following_location_x = record_.adjust_following_location_y = record_.adjust_following_location_z =
        item_value_get_f(SNF_ITEM_CARRY_ON) ? 1 : 0;
    // The figure view's joint takes precedence. The pop-up is asked only when the view is missing
    // or has nothing selected, and -1 is left when neither can tell.
    const int16_t from_view = view_ ? view_->joint_selected_get_f() : int16_t{-1};
    record_.joint_id = from_view >= 0 ? from_view : joint_ ? joint_->joint_selected_get_f() : int16_t{-1};
    const int16_t from_anchor = anchor_view_ ? anchor_view_->joint_selected_get_f() : int16_t{-1};
    record_.anchor_joint_id = from_anchor >= 0 ? from_anchor
                              : anchor_joint_  ? anchor_joint_->joint_selected_get_f()
                                               : int16_t{-1};
    points_read(false);
    points_read(true);
    return record_.joint_id != -1 && record_.anchor_joint_id != -1;
}

void snf_snap_to_figure_dialog_class::points_read(bool anchor) {
    const int16_t first = anchor ? SNF_ITEM_ANCHOR_OFFSET : SNF_ITEM_OFFSET;
    // The record is packed: its points are read into an aligned copy.
    coord3 point = anchor ? record_.anchor_offset : record_.offset;
    float values[3] = {point.x, point.y, point.z};
    // A field that cannot be read keeps the coordinate already recorded. With (1, 2, 3) on record
    // and fields reading 5, nothing usable and 7, the point becomes (5, 2, 7).
    for (int16_t i = 0; i < 3; ++i)
        if (float v = values[i]; item_float_get_f(int16_t(first + i), &v)) values[i] = v;
    point = {values[0], values[1], values[2]};
    (anchor ? record_.anchor_offset : record_.offset) = point;
}

void snf_snap_to_figure_dialog_class::ok_enable() { item_enable_change(item_id_ok_get_f(), ok_allowed_f()); }

void snf_snap_to_figure_dialog_class::distance_take() {
    // The controls are stored first so that the offset is worked out for the joints now chosen,
    // not for those last recorded.
    item_values_store_f();
    const coord3 zero{0, 0, 0};
    coord3 offset{};
    // Both points are zero, so the offset is taken between the joints themselves at the start
    // frame. It is shown on the dancer's side without zooming the figure view; if none can be
    // found the fields stay as they are.
    if (snp_snap_figure_frame_local_offset_get(document_, dancer_, start_, record_.joint_id, &zero,
                                               anchor_dancer_get_f(), start_, record_.anchor_joint_id, &zero, &offset))
        side_show(false, record_.joint_id, offset, false);
}

int32_t snf_snap_to_figure_dialog_class::childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) {
    if (message == fourcc("TDVT")) return 0;
    // The base dialog sees the message first. A nonzero answer from it ends the handling, and the
    // controls here are not updated.
    if (const int32_t answer = pvd_preview_dialog_class::childs_message_f(sender, message, value)) return answer;
    const int16_t item = sender ? int16_t(sender->id_get_f()) : -1;
    // Which side an item belongs to is settled once, so the cases below can serve both sides with
    // the same code.
    const bool anchor_side = item == SNF_ITEM_ANCHOR_VIEW || item == SNF_ITEM_ANCHOR_CLOSE_UP ||
                             item == SNF_ITEM_ANCHOR_JOINT ||
                             (item >= SNF_ITEM_ANCHOR_OFFSET && item < SNF_ITEM_ANCHOR_OFFSET + 3);
    fjs_figure_joint_selection_view_class* view = anchor_side ? anchor_view_ : view_;
    tdv_texture_dialog_view_class* close_up = anchor_side ? anchor_close_up_ : close_up_;
    coord3 point{};
    switch (item) {
    case SNF_ITEM_VIEW:
    case SNF_ITEM_ANCHOR_VIEW:
        if (view) {
            // Joint and point are both read from the view that was clicked and then shown on the
            // whole side, so its close-up, pop-up and fields follow.
            view->hit_point_local_get(&point);
            side_show(anchor_side, view->joint_selected_get_f(), point, false);
        }
        break;
    case SNF_ITEM_CLOSE_UP:
    case SNF_ITEM_ANCHOR_CLOSE_UP:
        if (close_up) {
            // The same path in the other direction: a pick in the close-up moves the figure view
            // to that joint and point.
            close_up->hit_point_local_get(&point);
            side_show(anchor_side, close_up->joint_selected_get_f(), point, false);
        }
        break;
    case SNF_ITEM_ALTITUDE:
    case SNF_ITEM_X:
    case SNF_ITEM_Z:
    case SNF_ITEM_ROTATION: preset_follow(); break;
    case SNF_ITEM_PRESET:
        if (preset_) preset_apply(preset_->value_get_f());
        break;
    case SNF_ITEM_DISTANCE: distance_take(); break;
    case SNF_ITEM_JOINT:
    case SNF_ITEM_ANCHOR_JOINT: {
        jsc_joint_selection_combo_box_class* popup = anchor_side ? anchor_joint_ : joint_;
        // An offset belongs to the joint it was set on, so a newly chosen joint starts again from
        // zero and both views are zoomed to fit.
        const int16_t joint = popup ? popup->joint_selected_get_f() : int16_t{-1};
        (anchor_side ? record_.anchor_joint_id : record_.joint_id) = joint;
        (anchor_side ? record_.anchor_offset : record_.offset) = coord3{0, 0, 0};
        side_show(anchor_side, joint, coord3{0, 0, 0}, true);
        break;
    }
    case SNF_ITEM_ANCHOR:
        if (anchor_) {
            const int32_t v = anchor_->value_get_f();
            // Turns a row back into a dancer id, stepping over the dancer itself: for dancer 1,
            // row 0 is dancer 0 and row 1 is dancer 2.
            const int32_t id = v >= dr_dancer_id_get_f(dancer_) ? v + 1 : v;
            // Choosing the same anchor again leaves its joint, offset and zoom alone.
            if (id != record_.anchor_figure_id) {
                record_.anchor_figure_id = id;
                anchor_change();
            }
        }
        break;
    default:
        if (item >= SNF_ITEM_OFFSET && item < SNF_ITEM_OFFSET + 3) {
            points_read(false);
            side_show(false, record_.joint_id, record_.offset, false);
        } else if (anchor_side) {
            // The anchor's view, close-up and pop-up have cases of their own, so only its three
            // offset fields arrive here.
            points_read(true);
            side_show(true, record_.anchor_joint_id, record_.anchor_offset, false);
        }
        break;
    }
    ok_enable();
    return 1;
}

void snf_snap_to_figure_dialog_class::childs_selection_changed(ve_view_class* child, ve_view_class* sender,
                                                               intptr_t value) {
    pvd_preview_dialog_class::childs_selection_changed(child, sender, value);
    // Selection changes do not pass through childs_message_f, so the OK button is brought up to
    // date here as well.
    ok_enable();
}

bool snf_snap_to_figure_dialog_class::preview_setup_f() {
    // The undo setup comes before the keys are set and the snap changes the dance; if it fails,
    // nothing further is done.
    if (!snp_snap_undo_setup_f(document_, selection_, &record_)) return false;
    if (!preview_selection_) preview_selection_ = dn_dance_selection_create_f();
    if (!preview_selection_) return false;
    // One selection serves every preview and is freed in dispose. It is emptied each time because
    // the anchor may have changed since the last one.
    dn_dance_selection_clear(preview_selection_);
    // Both dancers go into the selection over the same frames, so the preview shows the anchor
    // along with the dancer snapped to it.
    dn_dance_selection_insert_e(preview_selection_, record_.anchor_figure_id, start_, end_);
    dn_dance_selection_insert_e(preview_selection_, dr_dancer_id_get_f(dancer_), start_, end_);
    preview_seletion_set(preview_selection_);
    if (!snp_snap_figure_snap_keys_set_f(dancer_, start_, end_, &record_, kSnapFigureStamp)) return false;
    snp_snap_animation_snap_e(document_, selection_, kSnapFigureStamp);
    return true;
}

uint8_t snpc_command_function_snap_to_figure_f(int16_t command, intptr_t, int32_t window, char phase) {
    // Phases other than enable and run are answered as not handled, which differs from the 0 given
    // below when nothing is selected.
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    if (dn_dance_selection_count_get_f(selection) < 1) return 0;
    if (phase == CM_PHASE_ENABLE) return 1;
    const int32_t document = vw_view_window_document_id_get_f(window);
    // Only the first dancer of the selection is edited, even when several are selected.
    DT_DATA_HNDL dancer = dn_dancer_hndl_get_f(document, dn_dance_selection_dancer_id_get_f(selection, 0));
    SNP_SNAP_INFO_TYPE record{};
    // A dialog that was cancelled or could not be opened still counts as handled, and the document
    // is not snapped.
    if (!snf_snap_to_figure_dialog_class::do_f(document, dancer, selection, &record)) return 1;
    // The dialog may have let the window go.
    selection = dn_dance_window_selection_get(window);
    int32_t start = 0, end = 0;
    // The window must still show the same document and its selection must still include the
    // dancer. The range is read again here, so the snap uses the frames selected now, not those
    // from before the dialog.
    if (vw_view_window_document_id_get_f(window) != document || !dancer ||
        !dn_dance_selection_get_f(selection, dr_dancer_id_get_f(dancer), &start, &end))
        return 0;
    if (!snpc_snap_command_begin_f(document, selection)) return 0;
    if (snp_snap_figure_snap_keys_set_f(dancer, start, end, &record, kSnapFigureStamp))
        snp_snap_animation_snap_e(document, selection, kSnapFigureStamp);
    // Once begun, the command is ended even when the keys could not be set, so the begin call is
    // not left without its end.
    return snpc_snap_command_end_f(document, selection, command) ? 1 : 0;
}
