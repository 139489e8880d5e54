/*
 * Runs the modal dialog in which joints of a source and a destination skeleton are matched, posed
 * and tested. The radio items hold the current mode, and the mode decides which view can be
 * dragged, where the axis widgets stand and what undo covers. Messages from child items arrive in
 * one dispatcher, which updates the dialog's own state and then passes the change to the
 * controller; selection changes take a separate path that keeps views, list and widgets in step.
 * The view touched last is remembered, and the axis widgets read and turn the single joint
 * selected in it. Two file-wide flags mute selection notices that the viewer causes itself, so
 * they must be set around each such change.
 */
#include "joint_map_window/joint_map_viewer.h"

#include <algorithm>
#include <cmath>

#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "figure_drawing/joint_selection_view.h"
#include "joint_map_window/joint_map_controller.h"
#include "joint_map_window/joint_map_list_view.h"
#include "quaternion/quaternion.h"
#include "skeleton/joint_data.h"
#include "view_framework/numeric_edits.h"
#include "view_framework/simple_controls.h"
#include "view_framework/up_down_and_slider.h"
#include "widgets/angle_widget.h"
#include "widgets/axis_edit_widget.h"
#include "widgets/view_controls.h"

namespace {

constexpr const char* kViewerAxisTitles[JMW_AXIS_WIDGETS] = {"x", "y", "z"};
constexpr gm_color_type kViewerAxisColours[JMW_AXIS_WIDGETS] = {{65535, 0, 0, 0}, {0, 65535, 0, 0}, {0, 0, 65535, 0}};
constexpr coord3 kViewerAxes[JMW_AXIS_WIDGETS] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
// The view controls of the two skeleton views: vertical and horizontal scroll, vertical and
// horizontal rotate, zoom, side strip.
constexpr int16_t kViewerSourceControls[6] = {3003, 3004, 3001, 3002, 3005, JMW_SOURCE_ORTHOGONAL};
constexpr int16_t kViewerDestControls[6] = {3009, 3010, 3007, 3008, 3011, JMW_DEST_ORTHOGONAL};
constexpr int16_t kViewerFrameItems[] = {JMW_ITEM_FRAME_FIELD, JMW_ITEM_FRAME_SLIDER, JMW_ITEM_FRAME_ARROWS,
                                         JMW_ITEM_FRAME_LABEL};
constexpr int16_t kViewerMapButtons[] = {JMW_ITEM_REVERT, JMW_ITEM_GUESS, JMW_ITEM_CLEAR};
// Degrees per radian, 180 / pi: multiply to get degrees, divide to get radians.
constexpr float kViewerDegrees = 57.29577951f;
// Half a turn each way, the same range that jmw_twist_angle_f returns.
constexpr float kViewerNoLimit = 180.0f;

// Guards against the selection notices of one view while the viewer clears it in answer to the other.
bool viewer_src_reset = false;
bool viewer_dst_reset = false;

// Gives null both when there is no child with this id and when the child is of another class, so
// callers test the result before use.
template <class T>
T* viewer_item_f(ven_view_enclosure_class* dialog, int16_t id) {
    return dynamic_cast<T*>(dialog->child_find_f(id));
}

} // namespace

// Splits the rotation into a twist about the axis and a remaining swing, and returns the twist's
// angle in degrees from -180 to 180. The axis should have unit length, as the three viewer axes
// do.
float jmw_twist_angle_f(const quaternion& orientation, const coord3& axis) {
    quaternion q = orientation, twist{}, swing{};
    qt_normalize(&q);
    qt_twist(&twist, &swing, &q, &axis);
    qt_normalize(&twist);
    float s = std::sqrt(twist.axis.x * twist.axis.x + twist.axis.y * twist.axis.y + twist.axis.z * twist.axis.z);
    // The square root gives an unsigned length, so the direction is taken from the dot product: a
    // twist axis pointing against the given axis makes the angle negative.
    if (axis.x * twist.axis.x + axis.y * twist.axis.y + axis.z * twist.axis.z < 0.0f) s = -s;
    // A quaternion stores half the angle, hence the factor 2. For x = 0.7071 and w = 0.7071, atan2
    // gives 45 degrees and the result is 90. For x = 0.7071 and w = -0.7071 it gives 135, doubled
    // to 270, which the wrap below turns into -90.
    float degrees = 2.0f * std::atan2(s, twist.w) * kViewerDegrees;
    if (degrees > 180.0f) degrees -= 360.0f;
    if (degrees < -180.0f) degrees += 360.0f;
    return degrees;
}

// Moves a widget sideways to a left edge given relative to its parent, keeping its size and height
// in the dialog. The widget is hidden before the move and stays hidden, so the caller has to show
// it again, as mode_set does.
void axis_edit_widget_position(aew_axis_edit_widget* widget, int16_t left) {
    if (!widget) return;
    widget->hide();
    gm_2d_rect_type b{}, parent{};
    widget->bounds_get(&b);
    widget->parent_bounds_get_f(&parent);
    const int16_t width = int16_t(b.right - b.left);
    // The bounds and the parent's bounds share one coordinate system, while the change call takes
    // offsets from the parent: a top of 120 in a parent starting at 20 is passed as 100.
    widget->bound_relative_change(int16_t(b.top - parent.top), left, int16_t(b.bottom - parent.top),
                                  int16_t(left + width));
}

// Building --------------------------------------------------------------------------------------------

bool jmw_joint_map_viewer::create_presentation_layer() {
    char title[256] = {}, frame[256] = {};
    st_string_get_f(title, JMW_STRING_TITLE);
    if (dialog_dialog_from_template_init_e(VW_WINDOW_KIND_JOINT_MAP_VIEWER, DIC_STYLE_MOVABLE_MODAL, title,
                                           JMW_TEMPLATE) == -1)
        return false;
    // From here on the template's items exist, so the source view can become the current one and
    // the Map layout can be applied to the items.
    created_ = 1;
    current_view_ = source_view_;
    set_mode_map();
    axis_widgets_enable(false);
    item_string_set_e(JMW_ITEM_FRAME_LABEL, st_string_get_f(frame, JMW_STRING_FRAME));
    return true;
}

// True only when the modal loop ended on the OK item; any other way out counts as a cancel.
bool jmw_joint_map_viewer::initiate() { return modal_handle_f() == item_id_ok_get_f(); }

jsv_joint_selection_view* jmw_joint_map_viewer::view_make_f(int16_t n, const int16_t controls[6]) {
    gm_2d_rect_type r{};
    if (!template_item_bounds_get_f(n, &r)) return nullptr;
    // Room for the bars right and below and for the side strip above.
    r.right = int16_t(r.right - JMW_VIEW_SHRINK);
    r.bottom = int16_t(r.bottom - JMW_VIEW_SHRINK);
    // The strip's room is a third of the width that is left after shrinking, so the right edge
    // must be reduced first. With left 10 and right 310 the top moves down by 100.
    r.top = int16_t(r.top + (r.right - r.left) / 3);
    jsv_joint_selection_view* view = jsv_joint_selection_view::create_joint_selection_view_f(
        this, n, JSV_ITEM_KIND, r.top, r.left, r.bottom, r.right, "");
    if (!view) return nullptr;
    if (!skv_joint_select_view_controls_add_f(view, controls[0], controls[1], controls[2], controls[3], controls[4],
                                              controls[5]))
        return nullptr;
    view->drag_enable(false);
    return view;
}

// Builds the items that need a class of their own and leaves the rest to the base class. False
// reports a failed item. The list is the exception: its failure is accepted, which is why the code
// elsewhere tests list_ before using it.
bool jmw_joint_map_viewer::item_create_f(int16_t n) {
    switch (n) {
    case JMW_ITEM_LIST: {
        gm_2d_rect_type r{};
        if (!template_item_bounds_get_f(n, &r)) return false;
        list_ = jlv_joint_map_list_view::joint_map_list_view_create_f(this, n, r.top, r.left, r.bottom, r.right);
        // The dialog goes on without its entry list.
        if (!list_) em_error_reset();
        return true;
    }
    case JMW_ITEM_SOURCE_VIEW: return (source_view_ = view_make_f(n, kViewerSourceControls)) != nullptr;
    case JMW_ITEM_DEST_VIEW: return (dest_view_ = view_make_f(n, kViewerDestControls)) != nullptr;
    case JMW_ITEM_FRAME_FIELD:
        return lge_long_edit_view_class::long_edit_view_create_from_template_f(this, n) != nullptr;
    case JMW_ITEM_FRAME_SLIDER: return slv_slider_view_class::slider_view_create_from_template_f(this, n) != nullptr;
    case JMW_ITEM_FRAME_ARROWS:
        return udc_up_down_control_class::up_down_control_create_from_template_f(this, n) != nullptr;
    case JMW_ITEM_BORDER: return bdv_border_view::border_view_create_from_template_f(this, n) != nullptr;
    default: break;
    }
    if (n >= JMW_ITEM_AXIS_X && n <= JMW_ITEM_AXIS_Z) {
        const int16_t axis = int16_t(n - JMW_ITEM_AXIS_X);
        gm_2d_rect_type r{};
        if (!template_item_bounds_get_f(n, &r)) return false;
        // The widgets get ids of their own, multiples of JMW_WIDGET_X, and not their template item
        // numbers. Their messages are therefore matched by pointer in childs_message_f.
        widgets_[axis] = aew_axis_edit_widget::aew_axis_edit_widget_create_f(
            this, int16_t(JMW_WIDGET_X * (axis + 1)), r.top, r.left, r.bottom, r.right, kViewerAxisTitles[axis],
            kViewerAxisColours[axis], axis);
        return widgets_[axis] != nullptr;
    }
    return dft_dialog_from_template_class::item_create_f(n);
}

void jmw_joint_map_viewer::dispose() {
    // The saved poses are the viewer's own duplicates made by update_undo(), so they are released
    // here and cleared before the base class tears down the dialog.
    sjv_joints_values_dispose(saved_source_);
    sjv_joints_values_dispose(saved_dest_);
    saved_source_ = saved_dest_ = {};
    dft_dialog_from_template_class::dispose();
}

// Skeletons, poses and selections ------------------------------------------------------------------------

void jmw_joint_map_viewer::src_skeleton_set(SK_SKELETON_HNDL skeleton) {
    if (!source_view_) return;
    source_view_->skeleton_set_e(skeleton);
    source_view_->size_to_fit();
    // The list takes both skeletons together, so the unchanged one is read back from the other
    // view. While either is null, the list clears its cells and draws no text.
    if (list_) list_->skeletons_set_e(skeleton, dst_skeleton());
}

void jmw_joint_map_viewer::dst_skeleton_set(SK_SKELETON_HNDL skeleton) {
    if (!dest_view_) return;
    dest_view_->skeleton_set_e(skeleton);
    dest_view_->size_to_fit();
    if (list_) list_->skeletons_set_e(src_skeleton(), skeleton);
}

SK_SKELETON_HNDL jmw_joint_map_viewer::src_skeleton() {
    return source_view_ ? source_view_->skeleton_get_f() : nullptr;
}
SK_SKELETON_HNDL jmw_joint_map_viewer::dst_skeleton() { return dest_view_ ? dest_view_->skeleton_get_f() : nullptr; }
SJV_VALUES_HNDL jmw_joint_map_viewer::src_pose() {
    return source_view_ ? source_view_->joints_values_get_f() : nullptr;
}
SJV_VALUES_HNDL jmw_joint_map_viewer::dst_pose() { return dest_view_ ? dest_view_->joints_values_get_f() : nullptr; }

void jmw_joint_map_viewer::src_pose_set(SJV_VALUES_HNDL values) {
    // A null pose is ignored and the view keeps the one it has; src_default_pose_set() is the way
    // back to the default.
    if (source_view_ && values) source_view_->joints_values_change_e(values, nullptr);
}

void jmw_joint_map_viewer::dst_pose_set(SJV_VALUES_HNDL values) {
    if (dest_view_ && values) dest_view_->joints_values_change_e(values, nullptr);
}

void jmw_joint_map_viewer::src_default_pose_set() {
    if (source_view_) source_view_->joints_values_reset_e(false);
}

void jmw_joint_map_viewer::dst_default_pose_set() {
    if (dest_view_) dest_view_->joints_values_reset_e(false);
}

JTS_SELECTION_HNDL jmw_joint_map_viewer::src_selection() {
    return source_view_ ? source_view_->joints_selection_get_f() : nullptr;
}

JTS_SELECTION_HNDL jmw_joint_map_viewer::dst_selection() {
    return dest_view_ ? dest_view_->joints_selection_get_f() : nullptr;
}

void jmw_joint_map_viewer::src_selection_set(JTS_SELECTION_HNDL selection) {
    if (source_view_) source_view_->joints_selection_change_e(selection);
}

void jmw_joint_map_viewer::dst_selection_set(JTS_SELECTION_HNDL selection) {
    if (dest_view_) dest_view_->joints_selection_change_e(selection);
}

// Map, labels and frames ------------------------------------------------------------------------------------

JTM_JOINTS_MAPS_TYPE jmw_joint_map_viewer::joint_map() { return list_ ? list_->joints_maps_get_f() : nullptr; }

void jmw_joint_map_viewer::joint_map_set(JTM_JOINTS_MAPS_TYPE map) {
    if (list_) list_->joints_maps_set(map);
    // Both check boxes follow the flags stored in the map, so they are set again whenever another
    // map is shown, even if there is no list.
    item_value_set_e(JMW_ITEM_MIRROR, jtm_joint_map_auto_map_mirrors_get_f(map));
    item_value_set_e(JMW_ITEM_SHOW_EDITOR, jtm_joint_map_show_editor_get_f(map));
}

void jmw_joint_map_viewer::src_name_set(const char* text) { item_string_set_e(JMW_ITEM_SOURCE_NAME, text); }
void jmw_joint_map_viewer::dst_name_set(const char* text) { item_string_set_e(JMW_ITEM_DEST_NAME, text); }

int32_t jmw_joint_map_viewer::frame_number() {
    int32_t n = 0;
    // A field that cannot be read as a number counts as frame 0.
    return item_long_get_f(JMW_ITEM_FRAME_FIELD, &n) ? n : 0;
}

void jmw_joint_map_viewer::frame_number_set(int32_t frame) {
    auto* slider = viewer_item_f<slv_slider_view_class>(this, JMW_ITEM_FRAME_SLIDER);
    // The slider's limits hold for the field as well: with a range of 0 to 99, 120 becomes 99 and
    // -5 becomes 0. Without a slider the number goes into the field as given.
    if (slider) frame = std::max(slider->min_get_f(), std::min(frame, slider->max_get_f()));
    item_long_set_e(JMW_ITEM_FRAME_FIELD, frame);
    if (slider) slider->value_set(frame);
}

void jmw_joint_map_viewer::frame_range_set(int32_t first, int32_t last) {
    if (auto* field = viewer_item_f<lge_long_edit_view_class>(this, JMW_ITEM_FRAME_FIELD))
        field->range_set(first, last);
    if (auto* slider = viewer_item_f<slv_slider_view_class>(this, JMW_ITEM_FRAME_SLIDER)) {
        slider->min_set(first);
        slider->max_set(last);
    }
    // Must come after the new slider limits. With an old range of 0 to 10 and a new one of 50 to
    // 80, setting 50 too early would clamp it to 10.
    frame_number_set(first);
}

void jmw_joint_map_viewer::frame_change_enable() {
    for (int16_t id : kViewerFrameItems) item_enable(id);
}

void jmw_joint_map_viewer::frame_change_disable() {
    for (int16_t id : kViewerFrameItems) item_disable(id);
}

// Modes --------------------------------------------------------------------------------------------------

bool jmw_joint_map_viewer::is_map_mode() { return item_value_get_f(JMW_ITEM_MAP) != 0; }
// No separate mode field exists: these tests read the radio items, which mode_set() keeps
// exclusive.
bool jmw_joint_map_viewer::is_pose_mode() { return item_value_get_f(JMW_ITEM_POSE) != 0; }
bool jmw_joint_map_viewer::is_test_mode() { return item_value_get_f(JMW_ITEM_TEST) != 0; }
bool jmw_joint_map_viewer::is_mirror_mode() { return item_value_get_f(JMW_ITEM_MIRROR) != 0; }

void jmw_joint_map_viewer::enable_joint_dragging() {
    if (source_view_) source_view_->drag_enable(true);
    if (dest_view_) dest_view_->drag_enable(true);
}

void jmw_joint_map_viewer::disable_joint_dragging() {
    if (source_view_) source_view_->drag_enable(false);
    if (dest_view_) dest_view_->drag_enable(false);
}

void jmw_joint_map_viewer::set_mode_map() { mode_set(JMW_ITEM_MAP); }
void jmw_joint_map_viewer::set_mode_pose() { mode_set(JMW_ITEM_POSE); }
void jmw_joint_map_viewer::set_mode_test() { mode_set(JMW_ITEM_TEST); }

// Applies one of the three modes to the whole dialog. Map shows the list and the map buttons, Pose
// puts the widgets beside the destination view and lets it be dragged, and Test does the same for
// the source view and adds the frame items. Reset is offered in Pose and Test only.
void jmw_joint_map_viewer::mode_set(int16_t mode) {
    for (int16_t id : {JMW_ITEM_MAP, JMW_ITEM_POSE, JMW_ITEM_TEST}) {
        // The radio items are set before the rest because the is_..._mode() tests read them, so
        // any handler that runs during the switch already sees the new mode.
        item_value_set_e(id, id == mode);
        if (ve_view_class* radio = child_find_f(id)) radio->touch(nullptr);
    }
    const bool map = mode == JMW_ITEM_MAP, test = mode == JMW_ITEM_TEST;
    if (map)
        item_show(JMW_ITEM_LIST);
    else
        item_hide(JMW_ITEM_LIST);
    for (aew_axis_edit_widget* widget : widgets_) {
        if (!widget) continue;
        if (map) {
            widget->hide();
            continue;
        }
        gm_2d_rect_type view{}, b{}, parent{};
        widget->bounds_get(&b);
        parent_bounds_get_f(&parent);
        // The widgets stand beside the view whose joints they turn: the source view in Test, the
        // destination view in Pose.
        if (jsv_joint_selection_view* beside = test ? source_view_ : dest_view_) beside->bounds_get(&view);
        const int16_t width = int16_t(b.right - b.left);
        // In Test the left edge is measured from the view's right side: a view ending at 300 in a
        // parent starting at 100 gives 200 plus the offset. In Pose the widget's own width is
        // taken off too: a view starting at 500 and a widget 60 wide give 500 - 100 - 60 = 340,
        // less the gap.
        axis_edit_widget_position(widget, test ? int16_t(view.right - parent.left + JMW_WIDGET_OFFSET)
                                               : int16_t(view.left - parent.left - width - JMW_WIDGET_GAP));
        // Needed after each move, since positioning leaves the widget hidden.
        widget->show();
    }
    for (int16_t id : kViewerFrameItems) {
        if (test)
            item_show(id);
        else
            item_hide(id);
    }
    if (map)
        item_hide(JMW_ITEM_RESET);
    else
        item_show(JMW_ITEM_RESET);
    for (int16_t id : kViewerMapButtons) {
        if (map)
            item_show(id);
        else
            item_hide(id);
    }
    if (source_view_) source_view_->drag_enable(test);
    if (dest_view_) dest_view_->drag_enable(mode == JMW_ITEM_POSE);
    if (mode == JMW_ITEM_POSE) {
        // Only the destination is edited in Pose, so the source gives up its selection and goes
        // back to its default pose. The guarded clear keeps this from being handled as a choice by
        // the user.
        view_selection_clear(source_view_, true);
        src_default_pose_set();
    } else if (test) {
        view_selection_clear(dest_view_, false);
    }
    // The controller hears of the switch last, when layout, dragging and selections already fit
    // the new mode. A viewer without a controller can still change mode.
    if (controller_) controller_->handle_mode_changed();
}

void jmw_joint_map_viewer::refresh_views() {
    for (jsv_joint_selection_view* view : {source_view_, dest_view_})
        if (view) view->touch(nullptr);
    orthogonal_redraw(JMW_SOURCE_ORTHOGONAL);
    orthogonal_redraw(JMW_DEST_ORTHOGONAL);
    if (list_) list_->touch(nullptr);
}

void jmw_joint_map_viewer::orthogonal_redraw(int16_t id) {
    if (ve_view_class* strip = child_find_f(id)) strip->touch(nullptr);
}

// Undo ---------------------------------------------------------------------------------------------------

void jmw_joint_map_viewer::update_undo() {
    // Map edits and pose edits have separate undo copies. Which one is saved or restored depends
    // on the mode at the time of each call, so a pose saved in Test is not touched by an undo()
    // made in Map mode.
    if (is_map_mode()) {
        if (list_) list_->update_undo();
        return;
    }
    // The saved handle is passed by reference so that the first duplicate lands in the member;
    // later saves copy into it. A missing pose leaves the earlier copy as it was.
    const auto save = [](SJV_VALUES_HNDL pose, SJV_VALUES_HNDL& saved) {
        if (!pose) return;
        if (saved)
            dt_data_copy_e(pose, saved);
        else
            saved = sjv_joints_values_duplicate_f(pose);
    };
    save(src_pose(), saved_source_);
    save(dst_pose(), saved_dest_);
}

void jmw_joint_map_viewer::undo() {
    if (is_map_mode()) {
        if (list_) list_->undo();
        return;
    }
    // There is one level of undo: the saved poses are kept, so a second call restores the same
    // state again. A side that was never saved goes back to its default pose.
    if (saved_source_)
        src_pose_set(saved_source_);
    else
        src_default_pose_set();
    if (saved_dest_)
        dst_pose_set(saved_dest_);
    else
        dst_default_pose_set();
}

// Axis widgets -------------------------------------------------------------------------------------------

void jmw_joint_map_viewer::axis_widgets_enable(bool enabled) {
    for (aew_axis_edit_widget* widget : widgets_)
        if (widget) widget->enable_change(enabled);
}

// Loads the three widgets from the one joint selected in the current view. With no joint or
// several selected there is no single angle to show, and the widgets are disabled. All three
// widgets must exist, because the code below uses them without further tests.
void jmw_joint_map_viewer::update_axes_edit_widgets() {
    if (!widgets_[0] || !widgets_[1] || !widgets_[2]) return;
    if (!current_view_ || current_view_->joints_selected_count_f() != 1) {
        axis_widgets_enable(false);
        return;
    }
    const int16_t joint = current_view_->joint_selected_get_f();
    SK_SKELETON_HNDL skeleton = current_view_->skeleton_get_f();
    // Set when a widget drag has just ended. The angles the user dragged to then stand for one
    // refresh instead of being worked out again from the joint's quaternion; only the transforms
    // below are renewed.
    if (!axis_edit_) {
        axis_widgets_enable(true);
        coord3 reference{};
        current_view_->reference_axis_float_get(&reference);
        gm_color_type colour{};
        current_view_->joint_color_get(joint, &colour);
        quaternion q{};
        current_view_->joint_orientation_float_get(joint, &q);
        for (int16_t a = 0; a < JMW_AXIS_WIDGETS; ++a) {
            aew_axis_edit_widget* widget = widgets_[a];
            if (current_view_->angle_axis_lock_get_f(a))
                widget->lock();
            else
                widget->unlock();
            widget->reference_axis_set(reference);
            widget->axis_colour_set(colour);
            float maximum = kViewerNoLimit, minimum = -kViewerNoLimit;
            // A figure without limits turns freely rather than being held at 0.
            if (!skj_joint_limits_get_f(skeleton, joint, char(a), &maximum, &minimum)) {
                // Set again so that the range does not depend on what the failed call left in the
                // two variables.
                maximum = kViewerNoLimit;
                minimum = -kViewerNoLimit;
            }
            // The limits go in before the value, so this joint's angle is not held against the
            // range of the joint shown before it.
            widget->float_max_set(maximum);
            widget->float_min_set(minimum);
            widget->float_value_set(jmw_twist_angle_f(q, kViewerAxes[a]));
        }
    }
    quaternion total{};
    current_view_->total_joint_xfms_get(&total);
    for (aew_axis_edit_widget* widget : widgets_) widget->axis_transforms_set(total);
    // The skip lasts for one completed refresh. The early returns above do not reset it.
    axis_edit_ = 0;
}

// Changes the selected joint's rotation about one axis only. The orientation is split into swing
// and twist, the twist is turned, and the untouched swing is put back in front of it. An axis
// outside 0 to 2, or a selection that is not exactly one joint, changes nothing.
void jmw_joint_map_viewer::handle_axis_angles_changed(int16_t axis, float degrees) {
    if (!current_view_ || current_view_->joints_selected_count_f() != 1 || axis < 0 || axis >= JMW_AXIS_WIDGETS) return;
    const int16_t joint = current_view_->joint_selected_get_f();
    quaternion q{}, twist{}, swing{};
    current_view_->joint_orientation_float_get(joint, &q);
    qt_twist(&twist, &swing, &q, &kViewerAxes[axis]);
    // The angle arrives in degrees and is turned into radians: 90 / 57.2958 is about 1.5708.
    qt_rotate(&twist, degrees / kViewerDegrees, &kViewerAxes[axis]);
    qt_normalize(&twist);
    qt_multiply(&q, &swing, &twist);
    current_view_->joint_orientation_float_set(joint, &q);
    current_view_->touch(nullptr);
}

// Messages -----------------------------------------------------------------------------------------------

void jmw_joint_map_viewer::skeleton_view_message(jsv_joint_selection_view* view, int32_t message) {
    // Called from childs_message_f only when there is a controller, so the controller is used here
    // without a test.
    const bool source = view == source_view_;
    // Set before the switch because update_axes_edit_widgets() reads the joint from the current
    // view.
    current_view_ = view;
    switch (message) {
    case 0:
        // The poses are saved before the frame is reset, so undo() returns to what was shown
        // before this edit.
        update_undo();
        // The number is clamped to the slider, so a range of 5 to 80 ends up at 5. The controller
        // gets no frame notice from this call.
        frame_number_set(0);
        update_axes_edit_widgets();
        break;
    case 1:
        // The controller is told of a source pose on message 1 and of a destination pose on
        // message 2; the side strip is redrawn on message 1 for either view.
        if (source) controller_->handle_src_pose_changed();
        orthogonal_redraw(source ? JMW_SOURCE_ORTHOGONAL : JMW_DEST_ORTHOGONAL);
        update_axes_edit_widgets();
        break;
    case 2:
        if (!source) controller_->handle_dst_pose_changed();
        update_axes_edit_widgets();
        break;
    default: break;
    }
}

void jmw_joint_map_viewer::axis_widget_message(aew_axis_edit_widget* widget, int32_t message) {
    switch (message) {
    case ANW_MESSAGE_VALUE_BEGIN:
        // Saved once at the start of a drag and not on each move, so a single undo() takes back
        // the whole drag.
        update_undo();
        frame_number_set(0);
        break;
    case ANW_MESSAGE_VALUE_MOVE: handle_axis_angles_changed(widget->axis(), widget->float_value_get_f()); break;
    case ANW_MESSAGE_VALUE_END:
        // Raised before the controller is told, so that a widget refresh set off by its handler
        // already keeps the dragged angles.
        axis_edit_ = 1;
        if (current_view_ == source_view_)
            controller_->handle_src_pose_changed();
        else
            controller_->handle_dst_pose_changed();
        break;
    default: break;
    }
}

// Sorts messages by the sender's id, then by widget pointer, and hands the rest to the base class.
// Without a sender or a controller everything goes to the base class, so the handlers below can
// rely on both. Messages handled here return 0.
int32_t jmw_joint_map_viewer::childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) {
    if (!sender || !controller_) return dft_dialog_from_template_class::childs_message_f(sender, message, value);
    const int32_t id = sender->id_get_f();
    switch (id) {
    case JMW_ITEM_SOURCE_VIEW:
    case JMW_ITEM_DEST_VIEW:
        skeleton_view_message(id == JMW_ITEM_SOURCE_VIEW ? source_view_ : dest_view_, message);
        return 0;
    case JMW_ITEM_FRAME_FIELD: {
        int32_t n = 0;
        if (item_long_get_f(JMW_ITEM_FRAME_FIELD, &n)) {
            // Writes the clamped number back into the field and moves the slider: 500 typed into a
            // range of 0 to 99 becomes 99 before the controller reads it.
            frame_number_set(n);
            controller_->handle_frame_number_changed();
        }
        return 0;
    }
    case JMW_ITEM_FRAME_SLIDER:
        frame_number_set(item_value_get_f(JMW_ITEM_FRAME_SLIDER));
        controller_->handle_frame_number_changed();
        return 0;
    case JMW_ITEM_FRAME_ARROWS:
        // The value is a signed step added to the current frame. A step of 0 is ignored; at the
        // end of the range the frame stays put, but the controller is still told.
        if (value != 0) {
            frame_number_set(frame_number() + int32_t(value));
            controller_->handle_frame_number_changed();
        }
        return 0;
    case JMW_ITEM_RESET: controller_->handle_reset(); return 0;
    case JMW_ITEM_UNDO: controller_->handle_undo(); return 0;
    case JMW_ITEM_LOAD: controller_->handle_load_map(); return 0;
    case JMW_ITEM_SAVE: controller_->handle_save_map(); return 0;
    case JMW_ITEM_REVERT: controller_->handle_revert(); return 0;
    case JMW_ITEM_CLEAR: controller_->handle_clear(); return 0;
    case JMW_ITEM_GUESS: controller_->handle_guess(); return 0;
    // The mode buttons do not call the controller here, since mode_set() tells it at the end.
    case JMW_ITEM_MAP: set_mode_map(); return 0;
    case JMW_ITEM_POSE: set_mode_pose(); return 0;
    case JMW_ITEM_TEST: set_mode_test(); return 0;
    case JMW_ITEM_MIRROR: controller_->handle_map_mirrors(item_value_get_f(JMW_ITEM_MIRROR) != 0); return 0;
    case JMW_ITEM_SHOW_EDITOR:
        controller_->handle_always_show_editor(item_value_get_f(JMW_ITEM_SHOW_EDITOR) != 0);
        return 0;
    default: break;
    }
    for (aew_axis_edit_widget* widget : widgets_)
        if (widget && widget == sender) {
            axis_widget_message(widget, message);
            return 0;
        }
    return dft_dialog_from_template_class::childs_message_f(sender, message, value);
}

void jmw_joint_map_viewer::view_selection_clear(jsv_joint_selection_view* view, bool source) {
    if (!view) return;
    // The flag must belong to the view passed in, because childs_selection_changed tests it by the
    // view's id. A wrong pair would let the clear come back as a user's selection.
    bool& guard = source ? viewer_src_reset : viewer_dst_reset;
    // The flag covers only notices that arrive while the call below is running.
    guard = true;
    view->joints_selection_change_all_e(false);
    guard = false;
}

// Reacts to a new selection in a view or in the list. In Pose and Test it keeps joints selected in
// one view at a time and only in the view that may be edited. In Map it turns view selections into
// map edits, and a chosen row into selections in both views.
void jmw_joint_map_viewer::childs_selection_changed(ve_view_class* child, ve_view_class* sender, intptr_t value) {
    if (!controller_ || !child) {
        dft_dialog_from_template_class::childs_selection_changed(child, sender, value);
        return;
    }
    const int32_t id = child->id_get_f();
    const bool map = is_map_mode();
    // A notice caused by the viewer itself is dropped entirely, without reaching the base class or
    // the controller.
    if ((id == JMW_ITEM_SOURCE_VIEW && viewer_src_reset) || (id == JMW_ITEM_DEST_VIEW && viewer_dst_reset)) return;
    if (id == JMW_ITEM_DEST_VIEW && !map) {
        view_selection_clear(source_view_, true);
        current_view_ = dest_view_;
        if (is_pose_mode()) {
            // Enabled first, then checked: the update disables the widgets again unless exactly
            // one joint is selected, for example when two are.
            axis_widgets_enable(true);
            update_axes_edit_widgets();
        } else if (is_test_mode()) {
            // The destination cannot be edited in Test, so a selection made there is taken back at
            // once. An empty selection needs no second clear.
            if (jts_joint_selected_any_get_f(dst_selection())) view_selection_clear(dest_view_, false);
            axis_widgets_enable(false);
        }
        return;
    }
    // The same rules with the views exchanged: Test accepts a source selection, and Pose takes it
    // back.
    if (id == JMW_ITEM_SOURCE_VIEW && !map) {
        view_selection_clear(dest_view_, false);
        current_view_ = source_view_;
        if (is_test_mode()) {
            axis_widgets_enable(true);
            update_axes_edit_widgets();
        } else if (is_pose_mode()) {
            if (jts_joint_selected_any_get_f(src_selection())) view_selection_clear(source_view_, true);
            axis_widgets_enable(false);
        }
        return;
    }
    // In Map only the two views and the list are handled here. In the other modes a change in the
    // list also ends up in the base class.
    if (!map || (id != JMW_ITEM_DEST_VIEW && id != JMW_ITEM_SOURCE_VIEW && id != JMW_ITEM_LIST)) {
        dft_dialog_from_template_class::childs_selection_changed(child, sender, value);
        return;
    }
    if (list_) {
        if (id == JMW_ITEM_DEST_VIEW) {
            list_->dest_selection_handle(dst_selection());
        } else if (id == JMW_ITEM_SOURCE_VIEW) {
            list_->source_selection_handle(src_selection());
        } else {
            // The entry's ranges shown in the views, without taking them back as edits.
            viewer_src_reset = viewer_dst_reset = true;
            if (source_view_ && src_selection()) {
                // The list writes straight into the view's own selection handle, so the view has
                // to be told afterwards that its selection changed.
                list_->source_selection_get(src_selection());
                source_view_->joints_selection_changed();
            }
            if (dest_view_ && dst_selection()) {
                list_->dest_selection_get(dst_selection());
                dest_view_->joints_selection_changed();
            }
            viewer_src_reset = viewer_dst_reset = false;
        }
    }
    // Called after the list has taken the change, so the controller finds the map up to date. It
    // also runs when only another row was chosen.
    controller_->handle_joint_mapping_changed();
}

void jmw_joint_map_viewer::childs_view_changed(ve_view_class* item, ve_view_class* sender, intptr_t value) {
    dft_dialog_from_template_class::childs_view_changed(item, sender, value);
    // The widgets take their reference axis and transforms from the current view, so they are
    // refreshed when that view changes. In Map they are hidden, and a change in the other view
    // does not concern them.
    if (controller_ && item && item == current_view_ && !is_map_mode()) update_axes_edit_widgets();
}
