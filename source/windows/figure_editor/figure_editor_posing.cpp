// How the figure editor's controls pose its dancer and how the pose becomes key frames.
#include <cmath>

#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "core/utilities.h"
#include "dance/dance_selection.h"
#include "dance_windows/dance_windows.h"
#include "figure_editor/enter_body.h"
#include "dance_windows/frame_number_view.h"
#include "documents/document.h"
#include "edit_motion/edit_bracket.h"
#include "edit_motion/edit_primitives.h"
#include "edit_motion/geometry_edits.h"
#include "edit_motion/range_edit.h"
#include "figure_editor/figure_edit_view.h"
#include "figure_editor/figure_editor_window.h"
#include "palettes/stance_edit_window.h"
#include "platform/graphics_manager.h"
#include "skeleton/joint_data.h"
#include "view_framework/buttons.h"
#include "figure_drawing/orthogonal_view.h"
#include "view_framework/sphere_control.h"
#include "view_framework/text_edit_view.h"
#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"
#include "widgets/angle_widget.h"
#include "widgets/axis_edit_widget.h"
#include "widgets/reference_axes_view.h"

namespace {

// Shared by all figure editors, which cannot be dragged at once: the time of the last timed
// refresh of the joint controls and whether a sphere drag drives the pose.
int32_t few_last_update_time = 0;
// Set by the press message of a sphere and read by its drag and release messages, so the three
// have to arrive in that order.
bool few_do_drag = false;

// The buffer in childs_message_f has one char more than this, for the terminating zero.
constexpr int16_t kFewStanceNameMax = 256;
// Unit vectors indexed by axis number: 0 is x, 1 is y, 2 is z. The axis widgets, the joint limits
// and the angle locks use the same numbering.
constexpr coord3 kFewAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// The frontmost visible timeline of the document; -1 when none.
int32_t few_timeline_f(int32_t document) {
    return vw_view_window_find_layer_visable_f(document, VW_WINDOW_KIND_TIMELINE, -2, 1, VW_LAYER_DOCUMENT);
}

// Unpacks a point carried in one message value: the upper 16 bits become the first member and the
// lower 16 the second, both signed. 0x000A0014 gives {10, 20} and 0xFFFB0003 gives {-5, 3}.
gm_2d_point_type few_point_of(intptr_t value) {
    return {int16_t(uint32_t(value) >> 16), int16_t(uint32_t(value) & 0xffff)};
}

} // namespace

// Range edit -----------------------------------------------------------------------------------------

bool few_figure_editor_window::range_edit_on_f() {
    // The box is created only for a dance document, so in a stance palette range edit counts as
    // off.
    return range_edit_check_box_ && range_edit_check_box_->value_get_f() != 0;
}

// Chooses between the two range edits in track_end and selected_joints_assume_f. Without the radio
// button the answer is relative, which has no effect there because range edit is then off as well.
bool few_figure_editor_window::range_edit_is_absolute() {
    return absolute_radio_ && absolute_radio_->value_get_f() != 0;
}

// Decides whether a pose goes into a key at the editor's frame or into a range. The checked box is
// not enough: the front timeline must also hold a selection larger than 1. The answer is worked
// out afresh at each call, so it follows the timeline's selection.
bool few_figure_editor_window::range_edit_enabled() {
    if (!range_edit_on_f()) return false;
    const int32_t timeline = few_timeline_f(document_id_get_f());
    DT_DATA_HNDL selection = timeline == -1 ? DT_DATA_HNDL() : dn_dance_window_selection_get(timeline);
    return selection && dn_dance_selection_size_get_f(selection) > 1;
}

// Key frames ------------------------------------------------------------------------------------------

bool few_figure_editor_window::pose_key_write_e() {
    // True means that no key was written, either through an error or because there is no pose or
    // no dancer. The gesture methods store the negated result in gesture_keyed_, so a gesture
    // without a dancer has nothing to undo later.
    SJV_VALUES_HNDL pose = joints_values_get_f();
    DT_DATA_HNDL selection = dance_selection_get_f();
    if (!pose || dancer_id_get_f() == -1) return true;
    return dn_dance_frame_assume_from_enter_body_e(document_id_get_f(), vw_id_get_f(this), pose, selection);
}

// Opens a gesture, which then runs through track and closes in track_end. The first key is written
// at once, and gesture_keyed_ records whether that worked. With a range in force nothing is
// written until the gesture ends.
void few_figure_editor_window::track_start(ve_view_class*) {
    gesture_keyed_ = false;
    if (range_edit_enabled()) return;
    gesture_keyed_ = !pose_key_write_e();
}

// Replaces the key written earlier in the gesture by one of the present pose. Undoing first keeps
// a long drag down to one undo step instead of one for each refresh.
void few_figure_editor_window::update_keyframes() {
    // Only the gesture's own key is undone: a gesture whose first key failed undoes nothing.
    if (range_edit_enabled() || !gesture_keyed_) return;
    // A true result means the undo failed. Writing another key on top would leave two steps for
    // one gesture, so the gesture gives up its key and later calls return at the test above.
    if (de_dance_edit_undo(document_id_get_f())) {
        gesture_keyed_ = false;
        return;
    }
    // A failed write clears the flag, so the next refresh cannot undo a step that belongs to an
    // earlier command.
    gesture_keyed_ = !pose_key_write_e();
}

// One step of a gesture. A null point asks for the refresh limited by time, a real one for the
// refresh that waits on the mouse. The axes view and the spheres are brought up to date on either
// path, even when the slower refresh was skipped.
void few_figure_editor_window::track(ve_view_class* child, const gm_2d_point_type* point) {
    ancillary_views_update(child, point);
    update_axes_view();
    update_spheres();
}

// Closes a gesture. Without a range the final pose is keyed here once more, because the last
// refresh may have been skipped or cut short. With a range the whole change is applied here in one
// go to the frames of the timeline's selection.
void few_figure_editor_window::track_end(ve_view_class* child) {
    const int32_t document = document_id_get_f();
    const int32_t id = vw_id_get_f(this);
    if (!range_edit_enabled()) {
        update_keyframes();
        if (gesture_keyed_) {
            // Names the undo step. typed_change_get_f looks for this same command to tell whether
            // a typed number may be carried on, so it has to be set before that method is asked.
            dc_document_command_set(document, FEW_COMMAND_POSE_DRAG);
            DT_DATA_HNDL selection = dance_selection_get_f();
            dn_dance_windows_update_minimal_data_kind(document, id, selection, selection, VW_WINDOW_KIND_ANY,
                                                      DW_CHANNEL_BODY_ANGLES);
        }
    } else {
        // The range comes from the timeline, not from the editor's own selection, which frame_set
        // keeps to a single frame while no range is in force.
        const int32_t timeline = few_timeline_f(document);
        DT_DATA_HNDL range = timeline == -1 ? DT_DATA_HNDL() : dn_dance_window_selection_get(timeline);
        SJV_VALUES_HNDL pose = joints_values_get_f();
        JTS_SELECTION_HNDL joints = joints_selection_get_f();
        if (range && pose) {
            // The absolute edit takes the pose alone. The relative edit also needs the editor's
            // frame, the one at which the pose was made.
            if (range_edit_is_absolute())
                rea_range_edit_absolute_joint_values(id, range, dancer_id_get_f(), joints, pose);
            else
                rer_range_edit_relative_joint_values(id, range, frame_get_f(), dancer_id_get_f(), joints, pose);
        }
    }
    // The gesture is over: a later update_keyframes must not undo its finished key.
    gesture_keyed_ = false;
    cm_commands_enable_handle();
    update_axes_edit_widgets(child);
    item_draw(orthogonal_view_);
}

// Puts a pose on the selected joints in one step, outside the begin, step and end of a gesture.
// gesture_keyed_ is neither read nor changed. The result is true when this call added no error.
bool few_figure_editor_window::selected_joints_assume_f(SJV_VALUES_HNDL pose) {
    const int32_t document = document_id_get_f();
    const int32_t id = vw_id_get_f(this);
    DT_DATA_HNDL selection = dance_selection_get_f();
    JTS_SELECTION_HNDL joints = joints_selection_get_f();
    // Counting before and after keeps an error that was already recorded from making this call
    // look failed.
    const int16_t errors = em_error_count_get_f();
    if (!range_edit_enabled())
        dn_dance_frame_assume_e(document, frame_get_f(), selection, true, pose, joints, nullptr);
    else if (range_edit_is_absolute())
        rea_range_edit_absolute_joint_values(id, selection, dancer_id_get_f(), joints, pose);
    else
        rer_range_edit_relative_joint_values(id, selection, frame_get_f(), dancer_id_get_f(), joints, pose);
    // The source is -1 instead of this window's id. editor_update skips the window that equals the
    // source, so with -1 this editor is not skipped and reloads its pose from the dance.
    dn_dance_windows_update_minimal_data_kind(document, -1, selection, selection, VW_WINDOW_KIND_ANY,
                                              DW_CHANNEL_BODY_ANGLES);
    de_dance_edit_number_of_frames_update_f(document);
    update_axes_edit_widgets(nullptr);
    return em_error_count_get_f() == errors;
}

// Handles a change of the figure made inside the figure view. Changes in other children go to the
// base class and stop at the test below, so they write no key here.
void few_figure_editor_window::childs_contents_changed(ve_view_class* child, ve_view_class* origin, intptr_t code) {
    dwc_dance_window_class::childs_contents_changed(child, origin, code);
    if (!child || child != figure_edit_view_) return;
    pose_key_write_e();
    // The origin is passed on so that a change started by an axis widget does not overwrite the
    // number in that widget.
    update_axes_edit_widgets(origin);
    update_axes_view();
    update_spheres();
    cm_commands_enable_handle();
}

// Loading poses --------------------------------------------------------------------------------------

bool few_figure_editor_window::edit_begin_e(SJV_VALUES_HNDL pose) {
    // Nothing is loaded without a view or a pose, and the result is the error state as it stands.
    if (!figure_edit_view_ || !pose) return em_error_occurred_f();
    SJV_VALUES_HNDL shown = figure_edit_view_->joints_values_get_f();
    // Must be worked out before the view takes the new pose, since afterwards there is no old one
    // to compare with. A different skeleton handle counts as a change even if the joint values are
    // equal.
    const bool changed = !shown || sjv_skeleton_hndl_get_f(shown) != sjv_skeleton_hndl_get_f(pose) ||
                         !sjv_joints_values_equal_f(shown, pose, nullptr);
    figure_edit_view_->edit_begin_e(pose, this);
    // An unchanged pose needs no new figure, spheres or axes. Just the frame number is redrawn, as
    // the same pose may stand at another frame.
    if (changed)
        joints_values_changed();
    else
        item_draw(frame_number_view_);
    return em_error_occurred_f();
}

// Loads a pose and goes on through edit_begin_e, which also serves the case without a view or
// pose.
bool few_figure_editor_window::joints_values_update_e(SJV_VALUES_HNDL pose) {
    if (!figure_edit_view_ || !pose) return edit_begin_e(pose);
    // A pose on another copy of the figure (the dancer given a skeleton of its own, or that
    // taken back) keeps the joints selected, which the view drops for another figure.
    SJV_VALUES_HNDL shown = figure_edit_view_->joints_values_get_f();
    // Stays empty when the skeleton is the same or the orientation counts differ. A selection from
    // a figure with another number of joints could name joints that the new one lacks.
    JTS_SELECTION_HNDL kept{};
    if (shown && sjv_skeleton_hndl_get_f(shown) != sjv_skeleton_hndl_get_f(pose) &&
        sjv_joints_values_orientation_count_get_f(shown) == sjv_joints_values_orientation_count_get_f(pose))
        kept = jts_joint_selection_duplicate_f(figure_edit_view_->joints_selection_get_f());
    // The selection had to be duplicated before this call and can be put back only after it,
    // because the change of figure is what drops it.
    figure_edit_view_->joints_values_change_e(pose, this);
    if (kept) {
        figure_edit_view_->joints_selection_change_e(kept);
        // The duplicate belongs to this method, so it is disposed here once the view has been
        // given it.
        jts_joint_selection_dispose(kept);
    }
    return edit_begin_e(pose);
}

// Brings the joint controls in line with the selected joints. The null origin makes
// update_axes_edit_widgets rewrite the angles as well, since no widget is being worked with.
void few_figure_editor_window::joints_selection_changed() {
    update_axes_edit_widgets(nullptr);
    update_axes_view();
    update_spheres();
    cm_command_selection_change_handle();
}

// An active window draws its views at once. An inactive one is merely touched and left for a later
// redraw, which keeps editors in the background from slowing the one in use.
void few_figure_editor_window::joints_values_changed() {
    joints_selection_changed();
    if (!active_get_f()) {
        touch(nullptr);
        return;
    }
    item_draw(figure_edit_view_);
    item_draw(orthogonal_view_);
    item_draw(frame_number_view_);
}

// Marks the item and draws it immediately instead of waiting for the next update. Null is
// accepted, so callers can pass views that exist in one kind of document only, such as the frame
// number.
void few_figure_editor_window::item_draw(ve_view_class* item) {
    if (!item) return;
    item->touch(nullptr);
    item->update(true);
}

// Child messages ------------------------------------------------------------------------------------------

int32_t few_figure_editor_window::childs_message_f(ve_view_class* child, int32_t message, intptr_t value) {
    // The child's id picks the handler, and each group of children packs its value differently:
    // the figure view sends a point inside the integer, the spheres send a pointer to one.
    if (!child) return 0;
    const int32_t id = child->id_get_f();
    switch (id) {
    case FEW_ITEM_VIEW: {
        // During a sphere drag sphere_message calls track_start, track and track_end itself.
        // Taking the view's own messages too would run the gesture twice and disturb its key.
        if (sphere_tracking_) break;
        if (message == SEV_MESSAGE_BEGIN) {
            track_start(child);
        } else if (message == SEV_MESSAGE_STEP) {
            // A value of 0 means no point and leads to the timed refresh in
            // ancillary_views_update.
            const gm_2d_point_type point = few_point_of(value);
            track(child, value ? &point : nullptr);
        } else if (message == SEV_MESSAGE_END) {
            track_end(child);
        }
        break;
    }
    case FEW_ITEM_LOWER_SPHERE:
    case FEW_ITEM_UPPER_SPHERE:
        sphere_message(static_cast<sph_sphere_control_class*>(child), message,
                       reinterpret_cast<const gm_2d_point_type*>(value));
        break;
    case FEW_ITEM_FRAME_NUMBER:
        // The frame number view of a dance and the name field of a stance palette share this id.
        // Only the name field has something to store here.
        if (stance_name_view_ && child == stance_name_view_) {
            char name[kFewStanceNameMax + 1] = {};
            stance_name_view_->string_get(name, kFewStanceNameMax + 1);
            se_stance_edit_name_set_e(document_id_get_f(), vw_id_get_f(this), frame_get_f(), name);
        }
        break;
    case FEW_ITEM_X_AXIS:
    case FEW_ITEM_Y_AXIS:
    case FEW_ITEM_Z_AXIS: axis_message(static_cast<aew_axis_edit_widget*>(child), message, value); break;
    case FEW_ITEM_RANGE_EDIT:
    case FEW_ITEM_ABSOLUTE:
    case FEW_ITEM_RELATIVE:
    case FEW_ITEM_ROOT_DRAG:
    case FEW_ITEM_ROOT_ROTATE:
    case FEW_ITEM_LIMITS_EDIT:
    case FEW_ITEM_LIMITS_ON: check_box_message(int16_t(id)); break;
    default: break;
    }
    return 0;
}

// Carries a changed box over to what depends on it. The boxes are tested for null because the
// range edit controls are missing in a stance palette.
void few_figure_editor_window::check_box_message(int16_t id) {
    const auto on = [](ctl_control_class* box) { return box && box->value_get_f() != 0; };
    switch (id) {
    case FEW_ITEM_RANGE_EDIT: {
        const bool range = on(range_edit_check_box_);
        if (absolute_radio_) absolute_radio_->enable_change(range);
        if (relative_radio_) relative_radio_->enable_change(range);
        item_draw(frame_number_view_);
        // Timelines are told because editor_range_window_get_f names one as the range window only
        // while this box is checked.
        dn_dance_windows_update(document_id_get_f(), vw_id_get_f(this), nullptr, nullptr, VW_WINDOW_KIND_TIMELINE);
        break;
    }
    case FEW_ITEM_ABSOLUTE:
        // The two buttons are kept opposite by hand: turning this one on puts the other to 0,
        // turning it off puts the other to 1.
        if (relative_radio_) relative_radio_->value_change(on(absolute_radio_) ? 0 : 1);
        break;
    case FEW_ITEM_RELATIVE:
        if (absolute_radio_) absolute_radio_->value_change(on(relative_radio_) ? 0 : 1);
        break;
    case FEW_ITEM_ROOT_DRAG:
        if (figure_edit_view_) figure_edit_view_->enable_root_drag(on(root_drag_check_box_));
        // Rotating the root is an addition to dragging it, so its box can be used only while root
        // drag is on.
        if (root_rotate_check_box_) root_rotate_check_box_->enable_change(on(root_drag_check_box_));
        break;
    case FEW_ITEM_ROOT_ROTATE:
        if (figure_edit_view_) figure_edit_view_->enable_root_drag_and_rotate(on(root_rotate_check_box_));
        break;
    case FEW_ITEM_LIMITS_EDIT:
        for (int16_t axis = 0; axis < 3; ++axis)
            if (aew_axis_edit_widget* widget = axis_widget_f(axis))
                on(limits_edit_check_box_) ? widget->enable_limits() : widget->disable_limits();
        break;
    case FEW_ITEM_LIMITS_ON:
        if (figure_edit_view_) figure_edit_view_->enable_joint_limits(on(limits_on_check_box_));
        break;
    default: break;
    }
}

// Turns messages of an angle widget into changes of the selected joint. Moving a limit mark poses
// the joint at that limit as a preview; releasing it stores the limits and returns the joint to
// the widget's value.
void few_figure_editor_window::axis_message(aew_axis_edit_widget* widget, int32_t message, intptr_t value) {
    const int16_t axis = widget->axis();
    // Without a view the joint is -1, so the tests for joint >= 0 below also guard the uses of the
    // view.
    const int16_t joint = figure_edit_view_ ? figure_edit_view_->joint_selected_get_f() : -1;
    switch (message) {
    case ANW_MESSAGE_LOWER_MOVE: handle_axis_angles_changed(axis, widget->float_min_get_f()); break;
    case ANW_MESSAGE_UPPER_MOVE: handle_axis_angles_changed(axis, widget->float_max_get_f()); break;
    case ANW_MESSAGE_LOWER_END:
    case ANW_MESSAGE_UPPER_END:
        if (joint >= 0) {
            // Both limits are stored whichever mark was moved, the maximum before the minimum.
            skj_joint_limits_set(skeleton_get_f(), joint, char(axis), widget->float_max_get_f(),
                                 widget->float_min_get_f());
            handle_axis_angles_changed(axis, widget->float_value_get_f());
        }
        break;
    case ANW_MESSAGE_VALUE_BEGIN: {
        // Each key typed in the field is a gesture of its own; a number's later keys carry on
        // its first key's change, so that Undo gives back the pose from before the number.
        const few_typed_change_type now = typed_change_get_f(widget);
        // Taking over the flag makes update_keyframes undo the previous key stroke's step before
        // writing its own. Typing 45 first keys a pose at 4 degrees; the 5 undoes that and keys
        // 45, so one undo returns to the pose before the 4.
        if (now.widget && now == typed_change_ && !range_edit_enabled())
            gesture_keyed_ = true;
        else
            track_start(widget);
        break;
    }
    case ANW_MESSAGE_VALUE_MOVE:
        // The joint has to be turned before track runs, because track may key the pose the view
        // holds at that moment.
        handle_axis_angles_changed(axis, widget->float_value_get_f());
        track(widget, reinterpret_cast<const gm_2d_point_type*>(value));
        break;
    case ANW_MESSAGE_VALUE_END:
        track_end(widget);
        // Remembered after track_end, which sets the command this looks for. The next key stroke
        // compares itself with this value.
        typed_change_ = typed_change_get_f(widget);
        break;
    case AEW_MESSAGE_LOCK:
        if (joint >= 0) figure_edit_view_->angle_axis_lock_set(axis, value != 0);
        break;
    default: break;
    }
}

// Describes the last typed change so that two can be compared. An empty result has no widget,
// which is how axis_message knows there is nothing to carry on.
few_figure_editor_window::few_typed_change_type few_figure_editor_window::typed_change_get_f(
    const aew_axis_edit_widget* widget) {
    const int32_t document = document_id_get_f();
    // Only a pose change that is the document's last step, not undone, can be carried on.
    if (!widget->value_typed_f() || !figure_edit_view_ || dc_document_undo_state_get_f(document) != DC_UNDO_CAN_UNDO ||
        dc_document_command_get_f(document) != FEW_COMMAND_POSE_DRAG)
        return {};
    // A different joint, dancer, frame or command stamp makes the comparison fail, and the next
    // key stroke then starts a gesture of its own.
    return {widget, figure_edit_view_->joint_selected_get_f(), dancer_id_get_f(), frame_get_f(),
            dc_document_command_stamp_last_get_f(document)};
}

// Steers the selected joint by dragging a sphere's direction. The press starts the joint tracker
// and the limb drag, each drag message moves the limb, and the release ends both. With no joint or
// several selected the spheres do nothing.
void few_figure_editor_window::sphere_message(sph_sphere_control_class* sphere, int32_t message,
                                              const gm_2d_point_type* point) {
    if (!figure_edit_view_ || figure_edit_view_->joints_selected_count_f() != 1) return;
    fev_figure_edit_view_class* view = figure_edit_view_;
    switch (message) {
    case SPH_MESSAGE_PRESS:
        // Set before the view is touched, so that messages it sends from here on are ignored by
        // childs_message_f.
        sphere_tracking_ = 1;
        view->start_joint_tracker();
        view->drag_joint_set(view->joint_selected_get_f());
        // When the drag cannot start, the later steps leave the limb alone and no key is written,
        // but the tracker still has to be ended on release.
        few_do_drag = view->ik_start_sphere_drag();
        if (few_do_drag) track_start(sphere);
        break;
    case SPH_MESSAGE_DRAG: {
        // The sphere under the mouse becomes the active one. update_spheres keeps that choice
        // during the drag instead of choosing again by the sign of z.
        sph_sphere_control_class* other = sphere == upper_sphere_ ? lower_sphere_ : upper_sphere_;
        sphere->set_as_active_sphere(true);
        if (other) other->set_as_active_sphere(false);
        coord3 direction{};
        sphere->vector_get(&direction);
        if (sphere == upper_sphere_) direction.z = -direction.z;
        if (few_do_drag) {
            view->ik_do_sphere_drag(&direction);
            view->joint_track();
            update_spheres();
        }
        track(sphere, point);
        break;
    }
    case SPH_MESSAGE_RELEASE:
        if (few_do_drag) view->ik_end_sphere_drag();
        view->end_joint_tracker();
        if (few_do_drag) track_end(sphere);
        // Cleared last, so that the view's messages during the closing steps are still ignored.
        sphere_tracking_ = 0;
        break;
    default: break;
    }
}

// The joint controls ---------------------------------------------------------------------------------------

void few_figure_editor_window::ancillary_views_redraw() {
    // Redraws what else shows the pose: the orthogonal view, then item 0 of each stage window of
    // the document. The interrupt is tested before each stage, so a moving mouse does not have to
    // wait for all of them.
    item_draw(orthogonal_view_);
    const int32_t document = document_id_get_f();
    for (int32_t w = vw_view_window_find_f(document, VW_WINDOW_KIND_STAGE, -2, 1); w != -1;
         w = vw_view_window_find_f(document, VW_WINDOW_KIND_STAGE, w, 1)) {
        if (vw_view_window_interupt_redraw()) break;
        item_draw(vi_view_item_hndl_get_f(w, 0));
    }
}

// Does the costly part of a gesture step: the key, the other views and the angle widgets. How
// often it runs depends on whether a mouse point is given.
void few_figure_editor_window::ancillary_views_update(ve_view_class* child, const gm_2d_point_type* point) {
    if (!point) {
        // Returns until more than FEW_VALUE_REFRESH_TICKS have passed since the last refresh; an
        // equal count still returns. A skipped key is made good by track_end.
        if (ut_ticks_get_f() - few_last_update_time <= FEW_VALUE_REFRESH_TICKS) return;
        update_keyframes();
        ancillary_views_redraw();
        update_axes_edit_widgets(child);
        // Read again after the work, so the pause is counted from the end of a refresh and a slow
        // redraw cannot take up all the time.
        few_last_update_time = ut_ticks_get_f();
        return;
    }
    few_last_update_time = ut_ticks_get_f();
    // The refresh waits for the mouse to rest or move, and gives way as soon as it moves on.
    gm_2d_point_type global = *point;
    // The point is local to this view, so the view has to be current both for the conversion and
    // for the wait. The global copy is what the interrupt function compares the mouse with later.
    current_view_push_set();
    gm_2d_point_local_to_global(&global);
    gm_2d_point_type end{};
    gm_mouse_still_down_and_not_moved_and_not_too_much_time_f(*point, &end, 0, 0, FEW_DRAG_REST_TICKS);
    current_view_pop();
    vw_view_window_interupt_redraw_function_mouse_moved_start_point_set(&global);
    vw_view_window_interupt_redraw_function_set(vw_view_window_interupt_redraw_function_mouse_moved_f);
    // The interrupt is tested anew before each step. The key comes first because the stage windows
    // redrawn after it show the dance, not the editor's view.
    if (!vw_view_window_interupt_redraw()) update_keyframes();
    if (!vw_view_window_interupt_redraw()) ancillary_views_redraw();
    if (!vw_view_window_interupt_redraw()) update_axes_edit_widgets(child);
    // Taken out again so that later redraws are not cut short by a drag that is over.
    vw_view_window_interupt_redraw_function_set(nullptr);
}

aew_axis_edit_widget* few_figure_editor_window::axis_widget_f(int16_t axis) {
    switch (axis) {
    case 0: return x_axis_widget_;
    case 1: return y_axis_widget_;
    case 2: return z_axis_widget_;
    default: return nullptr;
    }
}

// Gives the turn about x, y and z in degrees, each taken as the twist of the whole rotation about
// that axis. The three are separate readings, not a sequence of turns that would rebuild the
// rotation.
void few_figure_editor_window::twist_angles_get(const quaternion& q, float out[3]) {
    quaternion n = q;
    qt_normalize(&n);
    for (int pass = 0; pass < 2; ++pass) {
        bool outside = false;
        for (int16_t a = 0; a < 3; ++a) {
            quaternion twist{}, swing{};
            qt_twist(&twist, &swing, &n, &kFewAxes[a]);
            qt_normalize(&twist);
            // Rounding can leave w slightly beyond 1, such as 1.0000001, for which acos gives no
            // number. The clamp turns that into an angle of 0.
            const double w = std::fmax(-1.0, std::fmin(1.0, double(twist.w)));
            float angle = float(2.0 * std::acos(w) / FEW_RADIANS_PER_DEGREE);
            const coord3& axis = kFewAxes[a];
            // Twice the acos lies between 0 and 360, so the direction has to come from the twist's
            // axis: one pointing against the unit axis makes the angle negative.
            if (twist.axis.x * axis.x + twist.axis.y * axis.y + twist.axis.z * axis.z < 0.0f) angle = -angle;
            out[a] = angle;
            outside = outside || angle < -180.0f || angle > 180.0f;
        }
        if (!outside) return;
        // A quaternion and its negative are the same rotation. A twist w of -0.5 gives 240
        // degrees; negated, w is 0.5 and the axis is reversed, which gives -120. The second pass
        // is the last, whatever it finds.
        n = {-n.w, {-n.axis.x, -n.axis.y, -n.axis.z}};
    }
}

// Shows the selected joint's limits, angles and locks in the three widgets. With no joint or
// several there is no single angle to show, so the widgets are disabled.
void few_figure_editor_window::update_axes_edit_widgets(ve_view_class* origin) {
    if (!figure_edit_view_ || !x_axis_widget_ || !y_axis_widget_ || !z_axis_widget_) return;
    if (figure_edit_view_->joints_selected_count_f() != 1) {
        for (int16_t a = 0; a < 3; ++a) axis_widget_f(a)->enable_change(false);
        return;
    }
    const int16_t joint = figure_edit_view_->joint_selected_get_f();
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    for (int16_t a = 0; a < 3; ++a) {
        float maximum = 0.0f, minimum = 0.0f;
        skj_joint_limits_get_f(skeleton, joint, char(a), &maximum, &minimum);
        axis_widget_f(a)->float_max_set(maximum);
        axis_widget_f(a)->float_min_set(minimum);
    }
    quaternion q{};
    figure_edit_view_->joint_orientation_float_get(joint, &q);
    float angles[3] = {};
    twist_angles_get(q, angles);
    // Work in one of the widgets refreshes the limits but not the angles. Writing them back would
    // replace a number while it is being typed or dragged.
    if (origin && (origin == x_axis_widget_ || origin == y_axis_widget_ || origin == z_axis_widget_)) return;
    coord3 reference{};
    figure_edit_view_->reference_axis_float_get(&reference);
    gm_color_type colour{};
    figure_edit_view_->joint_color_get(joint, &colour);
    for (int16_t a = 0; a < 3; ++a) {
        aew_axis_edit_widget* widget = axis_widget_f(a);
        widget->float_value_set(angles[a]);
        widget->reference_axis_set(reference);
        widget->axis_colour_set(colour);
    }
    set_locks();
}

// The view holds the locks and the widgets only mirror them, so this runs after the joint shown
// has changed.
void few_figure_editor_window::set_locks() {
    if (!figure_edit_view_) return;
    for (int16_t a = 0; a < 3; ++a)
        if (aew_axis_edit_widget* widget = axis_widget_f(a))
            figure_edit_view_->angle_axis_lock_get_f(a) ? widget->lock() : widget->unlock();
}

// With one joint selected the axes show that joint's total transform, name and colour. Otherwise
// they show the rotation of the view itself under a general title.
void few_figure_editor_window::update_axes_view() {
    if (!reference_axes_view_ || !figure_edit_view_) return;
    if (figure_edit_view_->joints_selected_count_f() == 1) {
        const int16_t joint = figure_edit_view_->joint_selected_get_f();
        quaternion q{};
        figure_edit_view_->total_joint_xfms_get(&q);
        coord3 reference{};
        figure_edit_view_->reference_axis_float_get(&reference);
        char name[256] = {};
        figure_edit_view_->joint_name_get(joint, name);
        gm_color_type colour{};
        figure_edit_view_->joint_color_get(joint, &colour);
        reference_axes_view_->transform_set(q);
        reference_axes_view_->reference_axis_set(reference);
        reference_axes_view_->title_set(name);
        reference_axes_view_->title_colour_set(colour);
        reference_axes_view_->reference_axis_colour_set(colour);
        // The axis widgets get the same transform as the axes view, so both show the joint's axes
        // alike.
        for (int16_t a = 0; a < 3; ++a)
            if (aew_axis_edit_widget* widget = axis_widget_f(a)) widget->axis_transforms_set(q);
    } else {
        quaternion q{};
        figure_edit_view_->view_xfms_get(&q);
        char title[256] = {};
        st_string_get_f(title, FEW_STRING_AXES_TITLE);
        reference_axes_view_->transform_set(q);
        reference_axes_view_->reference_axis_set({0.0f, 0.0f, 0.0f});
        reference_axes_view_->title_set(title);
        reference_axes_view_->title_colour_set({0, 0, 0, 0});
    }
    item_draw(reference_axes_view_);
}

// Shows the direction of the selected joint's limb on the spheres, each of which covers one half
// of the directions.
void few_figure_editor_window::update_spheres() {
    if (!lower_sphere_ || !upper_sphere_ || !figure_edit_view_) return;
    if (figure_edit_view_->joints_selected_count_f() != 1) {
        lower_sphere_->enable_change(false);
        upper_sphere_->enable_change(false);
        return;
    }
    lower_sphere_->enable_change(true);
    upper_sphere_->enable_change(true);
    coord3 direction{};
    figure_edit_view_->limb_line_get(&direction);
    // Outside a drag the sign of z chooses the sphere: 0 and above the upper, below 0 the lower.
    // During a drag the choice made by sphere_message stands, even if the limb crosses over.
    if (!sphere_tracking_) {
        upper_sphere_->set_as_active_sphere(direction.z >= 0.0f);
        lower_sphere_->set_as_active_sphere(direction.z < 0.0f);
    }
    sph_sphere_control_class* active = upper_sphere_->is_active_sphere() ? upper_sphere_ : lower_sphere_;
    gm_color_type colour{};
    figure_edit_view_->joint_color_get(figure_edit_view_->joint_selected_get_f(), &colour);
    active->vector_set(&direction);
    active->vector_color_set(&colour);
    item_draw(lower_sphere_);
    item_draw(upper_sphere_);
}

// Sets the joint's turn about one axis to the given degrees. The rotation is split into a twist
// about the axis and the swing that remains; the twist is replaced and the two are multiplied
// again, so the swing is kept. The range test on axis also guards the index into kFewAxes.
void few_figure_editor_window::handle_axis_angles_changed(int16_t axis, float degrees) {
    if (!figure_edit_view_ || figure_edit_view_->joints_selected_count_f() != 1 || axis < 0 || axis > 2) return;
    const int16_t joint = figure_edit_view_->joint_selected_get_f();
    quaternion q{}, twist{}, swing{};
    figure_edit_view_->joint_orientation_float_get(joint, &q);
    qt_twist(&twist, &swing, &q, &kFewAxes[axis]);
    qt_rotate(&twist, float(double(degrees) * FEW_RADIANS_PER_DEGREE), &kFewAxes[axis]);
    qt_normalize(&twist);
    // The swing stands on the left, and the order matters because quaternion products do not
    // commute.
    qt_multiply(&q, &swing, &twist);
    figure_edit_view_->joint_orientation_float_set(joint, &q);
    item_draw(figure_edit_view_);
}

// Commands on the pose -------------------------------------------------------------------------------------

bool few_figure_editor_window::mirror_e() { return figure_edit_view_ ? figure_edit_view_->mirror_e() : false; }

bool few_figure_editor_window::reset_e() {
    // The view does the work; without one nothing happens and false is returned.
    return figure_edit_view_ ? figure_edit_view_->joints_values_reset_e(true) : false;
}

bool few_figure_editor_window::revert_e() {
    // The view's own result is not used: the caller gets the general error state, also when there
    // is no view.
    if (figure_edit_view_) figure_edit_view_->revert_e();
    return em_error_occurred_f();
}

bool few_figure_editor_window::select_all_e() {
    return figure_edit_view_ ? figure_edit_view_->joints_selection_change_all_e(true) : false;
}
