/*
 * Runs a modal dialog that edits one dancer's skeleton as a single step of the dance. do_f opens
 * the dance edit through create_f, runs the modal loop and has close end the edit, kept or
 * cancelled. Meanwhile child messages change the skeleton, with undo_setup keeping a copy for
 * Undo. The skeleton view holds the current joint and the pose: joint_change carries a new joint
 * to the other items, pose_changed carries the pose to the preview. create_e, item_values_set_e
 * and selection_items_setup_e return true on failure, while item_create_f returns true on success.
 */
#include "joint_map_window/skeleton_edit_dialog.h"

#include <cmath>
#include <iterator>
#include <cstring>

#include "camera/camera_window.h"
#include "core/command_manager.h"
#include "dance_commands/edit_dialogs.h"
#include "core/platform_services.h"
#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/key_frame.h"
#include "dance_windows/dance_windows.h"
#include "documents/document.h"
#include "edit_motion/edit_bracket.h"
#include "dt_data/dt_undo.h"
#include "figure_drawing/joint_selection_view.h"
#include "joint_map_window/skeleton_edit_figure_view.h"
#include "platform/graphics_manager.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton_quick_draw.h"
#include "view_framework/joint_selection_combo_box.h"
#include "view_framework/numeric_edits.h"
#include "view_framework/simple_controls.h"
#include "view_framework/up_down_and_slider.h"
#include "view_framework/view_windows.h"
#include "widgets/axis_edit_widget.h"
#include "widgets/reference_axes_view.h"
#include "widgets/view_controls.h"

namespace {

constexpr int16_t kSewViewMinHeight = 100, kSewViewMaxHeight = 600;
constexpr skd_drawing_style_type kSewStyle =
    static_cast<skd_drawing_style_type>(SKD_STYLE_PIVOT_POINTS | SKD_STYLE_GEOMETRY);
// The scale limits go to the sliders as they stand; the move range is first multiplied by
// scale_get_f().
constexpr float kSewScaleMin = 0.01f, kSewScaleMax = 3.0f, kSewMoveRange = 0.3f;
// Degrees in one radian: widget angles are divided by it before a rotation is built, and the
// result of atan2 is multiplied by it.
constexpr float kSewDegrees = 57.29577951f;

// The group borders, in the order of their titles.
constexpr int16_t kSewGroups[] = {SEW_ITEM_JOINT_GROUP, 15, 36, 46, SEW_ITEM_MESH_GROUP};
constexpr const char* kSewAxisTitles[] = {"x", "y", "z"};
// Indexed by axis like the titles. These are only the starting colours: axes_update gives the
// widgets the selected joint's colour.
constexpr gm_color_type kSewAxisColours[] = {{65535, 0, 0, 0}, {0, 65535, 0, 0}, {0, 0, 65535, 0}};
// The fields with up/down arrows.
constexpr int16_t kSewFloatFields[] = {13, 17, 20, 23, 26, 38, 41, 44, 48, 51, 54, 62, 64, 66};
// Each slider and the field it follows.
constexpr int16_t kSewSliders[] = {14, 18, 21, 24, 27, 39, 42, 45, 49, 52, 55};

bool sew_is_float_field(int16_t n) {
    for (int16_t f : kSewFloatFields)
        if (f == n) return true;
    return false;
}
bool sew_is_slider(int16_t n) {
    for (int16_t s : kSewSliders)
        if (s == n) return true;
    return false;
}

} // namespace

// Running -------------------------------------------------------------------------------------------

sew_skeleton_edit_window_class* sew_skeleton_edit_window_class::create_f(int32_t document, DT_DATA_HNDL dancer,
                                                                         JTS_SELECTION_HNDL joints) {
    if (!dancer || !dr_dancer_skeleton_get_f(dancer)) return nullptr;
    // The caller's selection may belong to a window that follows the dancer's figure, which
    // drops it when the dancer gets its own copy below: the dialog starts from a copy of it.
    JTS_SELECTION_HNDL selection = joints ? jts_joint_selection_duplicate_f(joints) : JTS_SELECTION_HNDL();
    // A null copy is a failure only if the caller passed a selection; without one the dialog
    // simply opens with no joint chosen.
    if (joints && !selection) return nullptr;
    // The whole dialog is one step of the dance: a dancer sharing its figure first gets a copy of
    // its own, and Undo gives back the figure as the dialog found it (Cancel at once).
    DT_DATA_HNDL edited = dn_dance_selection_create_f();
    // The edit below takes a selection of dancers, not a dancer, so a temporary one holding just
    // this dancer is built. It is disposed of as soon as the edit has begun.
    if (!edited || dn_dance_selection_set_e(edited, dr_dancer_id_get_f(dancer), 0, 0)) {
        dn_dance_selection_dispose(edited);
        jts_joint_selection_dispose(selection);
        return nullptr;
    }
    // From here on the dance has an open edit. Each later way out must reach
    // de_dance_edit_skeleton_edit_end_f, either at the bottom of this function or in close.
    DT_DATA_HNDL skeleton = de_dance_edit_skeleton_edit_begin_f(document, edited);
    dn_dance_selection_dispose(edited);
    if (!skeleton) {
        jts_joint_selection_dispose(selection);
        return nullptr;
    }
    dn_dance_windows_update(document, -1, nullptr, nullptr, -1);
    auto* dialog = new sew_skeleton_edit_window_class;
    dialog->dancer_ = dancer;
    dialog->document_ = document;
    dialog->initial_selection_ = selection;
    char title[256];
    dnc_dialog_title_get(SEW_COMMAND, title);
    // The fields set just above must be in place before this call, because building the items
    // reads the dancer, the document and the initial selection.
    const bool failed =
        dialog->data_dialog_init_e(SEW_WINDOW_KIND, DIC_STYLE_MOVABLE_MODAL, title, SEW_TEMPLATE, skeleton) == -1;
    // The items have taken the selection.
    if (!failed) dialog->initial_selection_ = nullptr;
    // The local handle owns the copy and is released on success and failure alike. The dialog's
    // pointer to it was cleared first, so no later code can follow it to freed data.
    jts_joint_selection_dispose(selection);
    if (!failed && !em_error_occurred_f()) return dialog;
    // The dialog can be built and still leave an error pending. Only then is it disposed of here;
    // after a failed init the pointer is not touched again.
    if (!failed) dialog->dispose();
    if (!em_error_occurred_f()) em_error_report(1, EM_MANAGER_UNIX);
    // Ends the edit as cancelled, so that a failed opening leaves no step behind, and the windows
    // are then updated to show the figure as it was.
    de_dance_edit_skeleton_edit_end_f(document, SEW_COMMAND, false);
    dn_dance_windows_update(document, -1, nullptr, nullptr, -1);
    return nullptr;
}

// Ends the dialog and the dance edit together. The document and dancer are copied to locals first,
// since the members can't be read once dispose has run.
void sew_skeleton_edit_window_class::close(bool ok) {
    const int32_t document = document_;
    DT_DATA_HNDL dancer = dancer_;
    // Disposes only if the window table still maps this id to this object, which guards against
    // disposing twice.
    if (vw_view_window_obj_get_f(id_get_f()) == this) dispose();
    // Done for OK and Cancel alike: both can leave the figure different from what the camera
    // windows last drew, since Cancel puts the old one back.
    acw_animation_camera_windows_retained_objects_clear(document);
    // Changed lengths and scales can alter the dancer's height, so it is worked out again when the
    // changes are kept, while the edit is still open.
    if (ok) dr_dancer_height_recalculate(dancer);
    de_dance_edit_skeleton_edit_end_f(document, SEW_COMMAND, ok);
    dn_dance_windows_update(document, -1, nullptr, nullptr, -1);
}

bool sew_skeleton_edit_window_class::do_f(int32_t document, DT_DATA_HNDL dancer, JTS_SELECTION_HNDL joints) {
    sew_skeleton_edit_window_class* dialog = create_f(document, dancer, joints);
    if (!dialog) return false;
    // The id is read before the modal loop so that the window table can be asked afterwards
    // whether it still names this dialog; close is called only if it does.
    const int32_t id = dialog->id_get_f();
    const bool ok = dialog->modal_handle_f() == dialog->item_id_ok_get_f();
    if (vw_view_window_obj_get_f(id) == dialog) dialog->close(ok);
    return ok;
}

// Frees the two skeleton copies the dialog owns, then hands over to the base class. The base call
// stays last because the members are still needed before it.
void sew_skeleton_edit_window_class::dispose() {
    dt_data_dispose(undo_copy_);
    undo_copy_ = nullptr;
    dt_data_dispose(opening_copy_);
    opening_copy_ = nullptr;
    dtd_data_dialog_class::dispose();
}


// Items ---------------------------------------------------------------------------------------------

bool sew_skeleton_edit_window_class::create_e() {
    // Taken before any item exists and so before any edit: this copy is what Revert returns to. If
    // it can't be made the dialog doesn't open, and an error is reported if none is pending.
    opening_copy_ = dt_data_duplicate_keeping_memory_only_f(data_modified_get_f());
    if (!opening_copy_) {
        if (!em_error_occurred_f()) em_error_report(1, EM_MANAGER_UNIX);
        return true;
    }
    return dtd_data_dialog_class::create_e();
}

// Makes the item for one template number and returns false if that fails. Numbers not handled
// here, and all numbers while there is no skeleton, go to the base class.
bool sew_skeleton_edit_window_class::item_create_f(int16_t n) {
    SK_SKELETON_HNDL skeleton = data_modified_get_f();
    if (!skeleton) return dtd_data_dialog_class::item_create_f(n);
    gm_2d_rect_type r{};
    switch (n) {
    case SEW_ITEM_SKELETON_VIEW: {
        if (!template_item_bounds_fit_to_screen_get_f(n, &r, kSewViewMinHeight, kSewViewMaxHeight)) return false;
        skeleton_view_ = jsv_joint_selection_view::create_joint_selection_view_f(this, n, JSV_ITEM_KIND, r.top, r.left,
                                                                                 r.bottom, r.right, "");
        if (!skeleton_view_) return false;
        const int16_t c = SEW_ITEM_SKELETON_CONTROLS;
        // The view's controls take five consecutive ids starting at c; the sixth place is passed
        // as -1.
        if (!skv_joint_select_view_controls_add_f(skeleton_view_, c, int16_t(c + 1), int16_t(c + 2), int16_t(c + 3),
                                                  int16_t(c + 4), -1))
            return false;
        skeleton_view_->skeleton_set_e(skeleton);
        skeleton_view_->drawing_style_set(kSewStyle);
        skeleton_view_->gather_ranges_set(false);
        skeleton_view_->size_to_fit();
        // This view takes the whole selection, while the preview and the joint list below take
        // only its first joint. Later code asks this view which joint is current.
        if (initial_selection_) skeleton_view_->joints_selection_set_e(initial_selection_);
        return !em_error_occurred_f();
    }
    case SEW_ITEM_PREVIEW: {
        preview_ =
            sew_figure_joint_selection_view_class::sew_joint_selection_create_from_template_f(this, n, document_);
        if (!preview_) return false;
        const int16_t c = SEW_ITEM_PREVIEW_CONTROLS;
        if (!skv_joint_select_view_controls_add_f(preview_, c, int16_t(c + 1), int16_t(c + 2), int16_t(c + 3),
                                                  int16_t(c + 4), -1))
            return false;
        preview_->dancer_display(dancer_);
        preview_->zoom_to_fit_f(AMV_CONTENTS_DISPLAYED);
        if (initial_selection_) preview_->joint_select(jts_joint_selected_get_f(initial_selection_));
        return true;
    }
    case SEW_ITEM_JOINT_LIST:
    case SEW_ITEM_PARENT: {
        auto* list =
            jsc_joint_selection_combo_box_class::joint_selection_combo_box_create_from_template_f(this, n, skeleton);
        if (!list) return false;
        if (n == SEW_ITEM_PARENT) {
            parent_list_ = list;
        } else {
            joint_list_ = list;
            list->joint_selected_set(initial_selection_ ? jts_joint_selected_get_f(initial_selection_) : -1);
        }
        return true;
    }
    case SEW_ITEM_AXES:
        if (!template_item_bounds_get_f(n, &r)) return false;
        axes_ = rav_reference_axes_view::reference_axes_view_create_f(this, n, r.top, r.left, r.bottom, r.right);
        return axes_ != nullptr;
    case SEW_ITEM_AXIS_X:
    case SEW_ITEM_AXIS_X + 1:
    case SEW_ITEM_AXIS_Z: {
        // The three widget items are consecutive, so the distance from the first gives the axis: 0
        // for x, 1 for y and 2 for z. The same index picks title, colour and array slot.
        const int16_t axis = int16_t(n - SEW_ITEM_AXIS_X);
        if (!template_item_bounds_get_f(n, &r)) return false;
        axis_widgets_[axis] = aew_axis_edit_widget::aew_axis_edit_widget_create_f(
            this, n, r.top, r.left, r.bottom, r.right, kSewAxisTitles[axis], kSewAxisColours[axis], axis);
        return axis_widgets_[axis] != nullptr;
    }
    default: break;
    }
    // The place in kSewGroups also chooses the title. Item 36 is at index 2, so it gets string
    // SEW_TEXT_JOINT_GROUP + 2; reordering the array would swap the titles.
    for (int16_t g = 0; g < int16_t(std::size(kSewGroups)); ++g) {
        if (kSewGroups[g] != n) continue;
        char title[256] = {};
        st_indexed_str_get_f(SEW_STRING_LIST, int16_t(SEW_TEXT_JOINT_GROUP + g), title);
        return template_item_bounds_get_f(n, &r) &&
               bdv_border_view::create_border_view_f(this, n, r.top, r.left, r.bottom, r.right, title) != nullptr;
    }
    if (sew_is_float_field(n)) {
        auto* field = fte_float_edit_view_class::float_edit_view_create_from_template_f(this, n);
        if (!field) return false;
        // A field's arrows get the id SEW_ARROWS plus the field's number, so field 17 has arrows
        // SEW_ARROWS + 17. items_enabled_handle relies on this to switch them as one range.
        return udc_up_down_control_class::up_down_control_create_and_attach_f(this, int16_t(SEW_ARROWS + n), field,
                                                                              true) != nullptr;
    }
    if (sew_is_slider(n)) {
        auto* slider = slv_slider_view_class::slider_view_create_from_template_f(this, n);
        if (!slider) return false;
        // A starting range of one step per unit of the slider's width. Ten of the eleven sliders
        // get their real ranges in item_values_set_e; slider 14 is not among those.
        slider->min_set(0);
        slider->max_set(slider->width_get_f());
        return true;
    }
    return dtd_data_dialog_class::item_create_f(n);
}

// Fills the dialog once its items exist. The order matters: the sliders get their ranges before
// joint_change fills in the joint's values, and the preview gets the pose last.
bool sew_skeleton_edit_window_class::item_values_set_e() {
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    if (!skeleton || !original_skeleton_get_f()) {
        if (!em_error_occurred_f()) em_error_report(1, EM_MANAGER_UNIX);
        return true;
    }
    item_value_set_e(SEW_ITEM_SCALE_CHILDREN, 1);
    item_value_set_e(SEW_ITEM_ZERO_DESCENDANTS, 1);
    // The internal name is shown only for a human skeleton; for others both its label and its
    // field are hidden.
    if (!hms_human_skeleton_check_f(skeleton)) {
        item_hide(SEW_ITEM_INTERNAL_LABEL);
        item_hide(SEW_ITEM_INTERNAL_NAME);
    }
    const float s = scale_get_f();
    // Offsets and pivots move in proportion to the figure's size. With a scale of 2 these six
    // sliders run from -0.6 to 0.6; the four scale sliders below don't depend on size.
    for (int16_t slider : {39, 42, 45, 49, 52, 55}) slider_range_set(slider, -kSewMoveRange * s, kSewMoveRange * s);
    for (int16_t slider : {18, 21, 24, 27}) slider_range_set(slider, kSewScaleMin, kSewScaleMax);
    // Both views fit the figure at their laid-out size.
    if (skeleton_view_) skeleton_view_->size_to_fit();
    if (preview_) preview_->zoom_to_fit_f(AMV_CONTENTS_DISPLAYED);
    joint_change(joint_selected_get_f(), nullptr);
    rendered_view_joints_values_update();
    return em_error_occurred_f();
}

void sew_skeleton_edit_window_class::items_enabled_handle() {
    // Without a selected joint there is nothing to edit, so whole ranges of items are switched off
    // by number. A new item numbered inside these ranges is switched along with them.
    const bool joint = joint_selected_get_f() != -1;
    item_group_enable_change(7, 66, joint);
    item_group_enable_change(SEW_ARROWS, SEW_ARROWS + 74, joint);
    item_group_enable_change(70, 73, joint);
    // The group and the joint list stay usable even with no joint, since the list is a way to
    // choose one. These calls must follow the range calls, which would otherwise undo them.
    item_enable(SEW_ITEM_JOINT_GROUP);
    item_enable(SEW_ITEM_JOINT_LIST);
    // Last, so that the mesh items' own rules are applied on top of the general switching above.
    mesh_items_setup();
}

// Accessors -----------------------------------------------------------------------------------------

SK_SKELETON_HNDL sew_skeleton_edit_window_class::skeleton_get_f() const { return data_modified_get_f(); }

// The unmodified skeleton that Reset copies from. It differs from opening_copy_, which holds the
// figure as the dialog found it, possibly with earlier edits.
SK_SKELETON_HNDL sew_skeleton_edit_window_class::original_skeleton_get_f() const {
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    return skeleton ? sk_skeleton_unmodified_get_or_create_f(skeleton) : SK_SKELETON_HNDL();
}

// The skeleton view is the one source for the current joint; -1 means none, or that the view
// hasn't been made yet.
int16_t sew_skeleton_edit_window_class::joint_selected_get_f() {
    return skeleton_view_ ? skeleton_view_->joint_selected_get_f() : -1;
}

int16_t sew_skeleton_edit_window_class::joints_selected_count_get_f() {
    return skeleton_view_ ? skeleton_view_->joints_selected_count_f() : 0;
}

bool sew_skeleton_edit_window_class::is_mirror_mode() { return item_value_get_f(SEW_ITEM_MIRROR) != 0; }

// The dancer's own scale times the skeleton's unitizing factor: 1.5 and 2 give 3, which makes the
// move sliders run from -0.9 to 0.9.
float sew_skeleton_edit_window_class::scale_get_f() const {
    return dr_dancer_scale_get_f(dancer_) * sk_skeleton_unitize_scale_factor_get_f(skeleton_get_f());
}

// Writes to a field or a slider, whichever has this id, so callers needn't know the kind. An id
// with no child, or with a child of another kind, is ignored.
void sew_skeleton_edit_window_class::float_item_set(int16_t item, float value) {
    if (ve_view_class* view = child_find_f(item)) {
        if (auto* field = dynamic_cast<fte_float_edit_view_class*>(view))
            field->float_set(value, SEW_DIGITS);
        else if (auto* slider = dynamic_cast<ctv_control_view*>(view))
            slider->float_value_change(value);
    }
}

// Returns false without touching *value when the item is missing or isn't a float field.
bool sew_skeleton_edit_window_class::float_item_get_f(int16_t item, float* value) {
    auto* field = dynamic_cast<fte_float_edit_view_class*>(child_find_f(item));
    return field && field->float_get_f(value);
}

void sew_skeleton_edit_window_class::slider_range_set(int16_t slider, float minimum, float maximum) {
    if (auto* control = dynamic_cast<ctv_control_view*>(child_find_f(slider))) {
        control->float_min_set(minimum);
        control->float_max_set(maximum);
    }
}

// Copies a slider's value into its field, relying on each slider being numbered one above its
// field: slider 18 writes field 17, slider 39 writes field 38. The edit functions are called after
// it.
bool sew_skeleton_edit_window_class::field_from_slider_f(int16_t slider) {
    auto* control = dynamic_cast<ctv_control_view*>(child_find_f(slider));
    if (!control) return false;
    float_item_set(int16_t(slider - 1), control->float_value_get_f());
    return true;
}

// Joints and views ----------------------------------------------------------------------------------

void sew_skeleton_edit_window_class::joint_change(int16_t joint, ve_view_class* source) {
    // Brings every view to the joint chosen in one of them. The view named as source already shows
    // it and is skipped, which also avoids setting a selection from within its own change message.
    // Null as source updates all of them.
    if (joint != -1) {
        // The skeleton view comes first because everything below asks it for the current joint.
        // With -1 both views are left alone and only the list is set.
        if (skeleton_view_ && source != skeleton_view_) skeleton_view_->joint_selected_set(joint);
        if (preview_ && source != preview_) {
            preview_->joint_select(joint);
            preview_->touch(nullptr);
        }
        joint_item_limits_set_e();
    }
    if (joint_list_ && source != joint_list_) joint_list_->joint_selected_set(joint);
    items_enabled_handle();
    selection_items_setup_e();
}

// Refills the fields from the skeleton after a change of joint, an undo or a restore. They are
// filled only when exactly one joint is selected; otherwise they keep their contents and only the
// axes are brought up to date.
bool sew_skeleton_edit_window_class::selection_items_setup_e() {
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    const int16_t j = joint_selected_get_f();
    if (skeleton && j != -1 && joints_selected_count_get_f() == 1) {
        char name[256] = {};
        skj_joint_internal_name_get_e(skeleton, j, name);
        item_string_set_e(SEW_ITEM_INTERNAL_NAME, name);
        skj_joint_name_get_e(skeleton, j, name);
        item_string_set_e(SEW_ITEM_NAME, name);
        item_long_set_e(SEW_ITEM_NUMBER, j);
        length_items_setup(-1);
        pivot_point_items_setup(-1);
        scale_items_setup(-1);
        uniform_scale_items_setup(-1);
        offset_items_setup(-1);
        // Starts at -1, the value for no joint, so the parent list shows none unless the call
        // supplies a parent.
        int16_t parent = -1;
        skj_joint_parent_get_e(skeleton, j, &parent);
        if (parent_list_) parent_list_->joint_selected_set(parent);
    }
    axes_update();
    return em_error_occurred_f();
}

// Call after the skeleton's shape has changed. The drawing information is gathered again before
// the views are touched, and the preview drops its retained objects so that it doesn't redraw the
// old figure.
void sew_skeleton_edit_window_class::update_skeleton_views() {
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    if (skeleton) skq_skeleton_info_gather_f(skeleton);
    if (skeleton_view_) skeleton_view_->touch(nullptr);
    if (preview_ && preview_->renderer_get_f()) {
        preview_->retained_objects_clear();
        preview_->touch(nullptr);
    }
}

void sew_skeleton_edit_window_class::rendered_view_joints_values_update() {
    if (preview_ && skeleton_view_) preview_->joints_values_change(skeleton_view_->joints_values_get_f());
}

// Call when a turn of a joint is finished. In mirror mode the selected joints' twins are found and
// the pose is mirrored for them first, so that the preview receives both sides at once.
void sew_skeleton_edit_window_class::pose_changed() {
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    if (is_mirror_mode() && skeleton_view_ && skeleton) {
        JTS_SELECTION_HNDL twins = jts_joint_selection_create_f(skeleton);
        if (twins && jts_joints_mirror_select_f(skeleton, skeleton_view_->joints_selection_get_f(), twins) &&
            jts_joint_selected_any_get_f(twins))
            sjv_joints_values_mirror(skeleton_view_->joints_values_get_f(), twins);
        jts_joint_selection_dispose(twins);
    }
    rendered_view_joints_values_update();
}

// Gives the signed angle of q's turn about one unit axis, in -180..180 degrees. q is split into a
// twist about the axis and a remaining swing, and the twist's vector length and w are the sine and
// cosine of half the angle. A quarter turn about x has x = w = 0.7071: atan2 gives 45 degrees,
// doubled to 90.
float sew_twist_angle_get_f(const quaternion& q, const coord3& axis) {
    quaternion n = q, twist, swing;
    qt_normalize(&n);
    qt_twist(&twist, &swing, &n, &axis);
    qt_normalize(&twist);
    float s = std::sqrt(twist.axis.x * twist.axis.x + twist.axis.y * twist.axis.y + twist.axis.z * twist.axis.z);
    // The square root loses the sign; a twist vector pointing against the axis means a negative
    // angle.
    if (twist.axis.x * axis.x + twist.axis.y * axis.y + twist.axis.z * axis.z < 0) s = -s;
    float degrees = 2.0f * std::atan2(s, twist.w) * kSewDegrees;
    // q and -q are the same turn but can come out 360 degrees apart. With x = 0.7071 and w =
    // -0.7071, atan2 gives 135, doubled to 270, which is brought back to -90.
    if (degrees > 180.0f) degrees -= 360.0f;
    if (degrees < -180.0f) degrees += 360.0f;
    return degrees;
}

// Brings the reference axes and the three widgets in line with the skeleton view. It only reads
// the view's state, so it can be called after any change of joint, pose or view.
void sew_skeleton_edit_window_class::axes_update() {
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    if (!skeleton_view_ || !skeleton) return;
    const int16_t j = joint_selected_get_f();
    const bool one = j != -1 && joints_selected_count_get_f() == 1;
    quaternion view{};
    skeleton_view_->view_xfms_get(&view);
    if (axes_) {
        if (one) {
            // The parent transforms are brought up to date before being read. The axes then show
            // the parent's frame as seen in the view, which is why view and parent are multiplied;
            // with no single joint the view's rotation is used alone.
            skeleton_view_->parent_xfms_maintain();
            quaternion parent{}, both{};
            skeleton_view_->parent_xfms_get(&parent, nullptr);
            qt_multiply(&both, &view, &parent);
            axes_->transform_set(both);
            char name[256] = {};
            skeleton_view_->joint_name_get(j, name);
            axes_->title_set(name);
            gm_color_type colour{};
            skeleton_view_->joint_color_get(j, &colour);
            axes_->reference_axis_colour_set(colour);
            axes_->title_colour_set(colour);
        } else {
            axes_->transform_set(view);
            char title[256] = {};
            st_indexed_str_get_f(SEW_STRING_LIST, SEW_TEXT_NO_JOINT, title);
            axes_->title_set(title);
        }
        axes_->reference_axis_set(coord3{0, 0, 0});
        axes_->touch(nullptr);
    }
    if (!axis_widgets_[0] || !axis_widgets_[1] || !axis_widgets_[2]) return;
    for (int16_t a = 0; a < 3; ++a) {
        aew_axis_edit_widget* w = axis_widgets_[a];
        // A widget stands for one joint's angle, so with none or several selected it is disabled
        // and the rest of its setup is skipped.
        w->enable_change(one);
        if (!one) continue;
        // The lock state is kept by the skeleton view; a widget that disagrees is switched to
        // match it.
        if (skeleton_view_->angle_axis_lock_get_f(a) != w->locked_get_f()) {
            if (w->locked_get_f())
                w->unlock();
            else
                w->lock();
        }
        coord3 reference{};
        skeleton_view_->reference_axis_float_get(&reference);
        w->reference_axis_set(reference);
        gm_color_type colour{};
        skeleton_view_->joint_color_get(j, &colour);
        w->axis_colour_set(colour);
        // A full turn is the fallback should the joint supply no limits of its own. The limits are
        // set before the angle that has to lie between them.
        float maximum = 180.0f, minimum = -180.0f;
        skj_joint_limits_get_f(skeleton, j, char(a), &maximum, &minimum);
        w->float_max_set(maximum);
        w->float_min_set(minimum);
        quaternion q{};
        skeleton_view_->joint_orientation_float_get(j, &q);
        const coord3 axis{a == 0 ? 1.0f : 0.0f, a == 1 ? 1.0f : 0.0f, a == 2 ? 1.0f : 0.0f};
        w->float_value_set(sew_twist_angle_get_f(q, axis));
        quaternion total{};
        skeleton_view_->total_joint_xfms_get(&total);
        w->axis_transforms_set(total);
    }
}

// Turns the selected joint to a widget's angle about one axis and leaves the rest of its
// orientation as it was. The inverse of the reading in axes_update; does nothing unless exactly
// one joint is selected.
void sew_skeleton_edit_window_class::axis_angle_set(const aew_axis_edit_widget* widget) {
    const int16_t j = joint_selected_get_f();
    if (!skeleton_view_ || j == -1 || joints_selected_count_get_f() != 1) return;
    const int16_t a = widget->axis();
    const coord3 axis{a == 0 ? 1.0f : 0.0f, a == 1 ? 1.0f : 0.0f, a == 2 ? 1.0f : 0.0f};
    quaternion q{}, twist{}, swing{}, turn{};
    skeleton_view_->joint_orientation_float_get(j, &q);
    qt_normalize(&q);
    // Splits the orientation into twist and swing, drops the old twist and puts the widget's angle
    // in its place. The product is swing then turn, in that order, as quaternion multiplication
    // doesn't commute. If the joint stands at 30 degrees about x and the widget says 50, the
    // result has 50, not 80.
    qt_twist(&twist, &swing, &q, &axis);
    qt_rotate(&turn, const_cast<aew_axis_edit_widget*>(widget)->float_value_get_f() / kSewDegrees, &axis);
    qt_normalize(&turn);
    qt_multiply(&q, &swing, &turn);
    skeleton_view_->joint_orientation_float_set(j, &q);
    skeleton_view_->touch(nullptr);
}

// Messages ------------------------------------------------------------------------------------------

int32_t sew_skeleton_edit_window_class::childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) {
    // Sends each child's message to its edit and returns 1 when handled. The base class looks
    // first, and what it takes is not seen here. For the editing items undo_setup must run before
    // the skeleton changes, or Undo would hold the changed figure.
    if (dtd_data_dialog_class::childs_message_f(sender, message, value)) return 1;
    if (!sender || !skeleton_get_f()) return 0;
    const int16_t id = int16_t(sender->id_get_f());
    switch (id) {
    case SEW_ITEM_SKELETON_VIEW:
        // While a joint is being turned in the view the axes follow each message, but mirroring
        // and the preview wait for the end message.
        if (message < SEV_MESSAGE_BEGIN || message > SEV_MESSAGE_END) return 0;
        axes_update();
        if (message == SEV_MESSAGE_END) pose_changed();
        break;
    case SEW_ITEM_PREVIEW:
        if (preview_) joint_change(preview_->joint_selected_get_f(), preview_);
        break;
    case SEW_ITEM_JOINT_LIST:
        if (joint_list_) joint_change(joint_list_->joint_selected_get_f(), joint_list_);
        break;
    case SEW_ITEM_NAME:
        undo_setup(id);
        external_name_set();
        break;
    case SEW_ITEM_INTERNAL_NAME:
        undo_setup(id);
        internal_name_set();
        break;
    case SEW_ITEM_GEOMETRY:
        undo_setup(id);
        joint_geometry_change();
        break;
    case SEW_ITEM_LENGTH:
        undo_setup(id);
        length_change_f(id);
        break;
    case SEW_ITEM_LENGTH_SLIDER:
        undo_setup(id);
        // The edit is the same for slider and field, so the slider's value is first put into the
        // field.
        field_from_slider_f(id);
        length_change_f(id);
        break;
    case 17:
    case 20:
    case 23:
    case 26:
        undo_setup(id);
        scale(id);
        break;
    case 18:
    case 21:
    case 24:
    case 27:
        undo_setup(id);
        field_from_slider_f(id);
        scale(id);
        break;
    case SEW_ITEM_ZERO:
        undo_setup(id);
        zero_orientation();
        break;
    case SEW_ITEM_AXIS_X:
    case SEW_ITEM_AXIS_X + 1:
    case SEW_ITEM_AXIS_Z:
        // Message 7 turns the joint in the skeleton view alone; message 8 passes the pose on, with
        // mirroring, to the preview.
        if (message == 7) axis_angle_set(static_cast<aew_axis_edit_widget*>(sender));
        if (message == 8) pose_changed();
        mesh_origin_change();
        break;
    case 38:
    case 41:
    case 44:
        undo_setup(id);
        pivot_point(id);
        break;
    case 39:
    case 42:
    case 45:
        field_from_slider_f(id);
        undo_setup(id);
        pivot_point(id);
        break;
    case 48:
    case 51:
    case 54:
        undo_setup(id);
        offset(id);
        break;
    case 49:
    case 52:
    case 55:
        undo_setup(id);
        field_from_slider_f(id);
        offset(id);
        break;
    case SEW_ITEM_MESH_CHOOSE:
        undo_setup(id);
        mesh_choose();
        break;
    case SEW_ITEM_MESH_REMOVE:
        undo_setup(id);
        mesh_remove();
        break;
    case SEW_ITEM_MESH_SHOW: mesh_show(); break;
    case SEW_ITEM_MESH_X:
    case SEW_ITEM_MESH_HEIGHT:
    case SEW_ITEM_MESH_Z: mesh_origin_change(); break;
    case SEW_ITEM_UNDO: undo(); break;
    case SEW_ITEM_REVERT:
        undo_setup(id);
        // Revert and Reset differ only in where the selected joints are copied from: the figure as
        // the dialog found it, or the unmodified skeleton. Both can be undone, as undo_setup ran
        // first.
        joints_restore(opening_copy_);
        break;
    case SEW_ITEM_RESET:
        undo_setup(id);
        joints_restore(original_skeleton_get_f());
        acw_animation_camera_windows_retained_objects_clear(document_);
        break;
    case SEW_ITEM_PARENT:
        undo_setup(id);
        parent_change_e();
        break;
    default: return 0;
    }
    return 1;
}

void sew_skeleton_edit_window_class::childs_selection_changed(ve_view_class* child, ve_view_class* sender,
                                                              intptr_t value) {
    if (child && child == skeleton_view_) {
        // Passing the view as source keeps joint_change from setting the selection on the view
        // that has just reported it.
        joint_change(skeleton_view_->joint_selected_get_f(), skeleton_view_);
        return;
    }
    dtd_data_dialog_class::childs_selection_changed(child, sender, value);
}

void sew_skeleton_edit_window_class::childs_view_changed(ve_view_class* item, ve_view_class* sender, intptr_t value) {
    dtd_data_dialog_class::childs_view_changed(item, sender, value);
    // The axes are drawn in the view's rotation, so they are worked out again whenever a child's
    // view changes.
    axes_update();
}

// Undo, revert and reset ----------------------------------------------------------------------------

void sew_skeleton_edit_window_class::undo_setup(int16_t item) {
    const int16_t joint = joint_selected_get_f();
    // Repeated changes from one item on one joint count as a single step. Dragging slider 18 keeps
    // the copy made at its first message, so Undo returns to the start of the drag; another item
    // or another joint replaces the copy.
    if (undo_copy_ && item == undo_item_ && joint == undo_joint_) return;
    dt_data_dispose(undo_copy_);
    // The figure gets the copy back on Undo: what it keeps out of files stays out.
    undo_copy_ = dt_data_duplicate_keeping_memory_only_f(skeleton_get_f());
    undo_item_ = item;
    undo_joint_ = joint;
}

// Exchanges the skeleton with the kept copy, so that a second Undo brings the change back. There
// is one level only.
void sew_skeleton_edit_window_class::undo() {
    if (!undo_copy_) return;
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    SK_SKELETON_HNDL redo = dt_data_duplicate_keeping_memory_only_f(skeleton);
    // The present state is copied before it is overwritten. The old state is then copied into the
    // same skeleton handle, which the views go on using. On failure the new copy is freed, the
    // error is shown and cleared, and undo_copy_ stays.
    if (!redo || dt_data_copy_keeping_memory_only_e(undo_copy_, skeleton)) {
        dt_data_dispose(redo);
        em_error_display();
        em_error_reset();
        return;
    }
    dt_data_dispose(undo_copy_);
    undo_copy_ = redo;
    selection_items_setup_e();
    update_skeleton_views();
}

// Puts the selected joints back to their state in source, for Revert and Reset. Geometry, offset
// and scales are copied; names and parents are not, and joints outside the selection keep their
// edits. Does nothing if the skeleton, source or selection is missing.
void sew_skeleton_edit_window_class::joints_restore(SK_SKELETON_HNDL source) {
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    JTS_SELECTION_HNDL selection = skeleton_view_ ? skeleton_view_->joints_selection_get_f() : JTS_SELECTION_HNDL();
    if (!skeleton || !source || !selection) return;
    const quaternion identity{1.0f, {0, 0, 0}};
    for (int16_t j = jts_joint_selected_get_f(selection); j != -1; j = jts_joint_selected_next_get_f(selection, j)) {
        // The part is duplicated so that source keeps its own and can be restored from again. A
        // joint without a part in source, or one whose copy can't be made, keeps its present part.
        if (O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(source, j))
            if (DT_DATA_HNDL copy = dt_data_duplicate_keeping_memory_only_f(part.as<DT_DATA_HEADER_TYPE_STRUCT>()))
                skj_joint_object_3d_set_e(skeleton, j, copy.as<O3_OBJECT_3D_TYPE_STRUCT>());
        coord3 offset{};
        UN_COORD3 units{};
        skj_joint_offset_get_e(source, j, &offset);
        // The offset is stored both as coordinates and in units; both are copied so that the two
        // stay in step.
        skj_joint_offset_units_get_e(source, j, &units);
        skj_joint_offset_set_e(skeleton, j, &offset);
        skj_joint_offset_units_set_e(skeleton, j, &units);
        quaternion zero{};
        if (skj_joint_zero_orientation_get_f(skeleton, j, &zero))
            skj_joint_zero_orientation_set_e(skeleton, j, &identity);
        coord3 scale{};
        // A scale is written only where the edited skeleton reports one for the joint, and the
        // uniform scale below follows the same rule.
        if (skj_joint_scale_get_f(skeleton, j, &scale)) {
            skj_joint_scale_get_f(source, j, &scale);
            skj_joint_scale_set_e(skeleton, j, &scale);
        }
        float uniform = 1.0f;
        if (skj_joint_uniform_scale_get_f(skeleton, j, &uniform)) {
            skj_joint_uniform_scale_get_f(source, j, &uniform);
            skj_joint_uniform_scale_set_e(skeleton, j, uniform);
        }
    }
    // The fields are refilled and the views redrawn once, after all joints are done.
    selection_items_setup_e();
    update_skeleton_views();
}
