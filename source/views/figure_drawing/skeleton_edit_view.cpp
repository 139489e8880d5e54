/*
 * Poses one figure with the mouse and draws it over a stage floor. drag_f picks a root drag, a
 * forward drag or an IK drag from the joint selection, while a control-press with exactly one
 * joint selected starts an axis drag that lasts until the button is released. A non-null tracker_
 * is what sends later move and release events to the axis drag, so a press first ends any tracker
 * left over. ik_ is the working skeleton behind the forward steps and is rebuilt whenever the pose
 * or skeleton is set. Forward and axis drags report to the parent view with step and end messages.
 */
#include "figure_drawing/skeleton_edit_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/utilities.h"
#include "dance/dancer.h"
#include "figure_drawing/figure_edit_view_track.h"
#include "figure_drawing/stage_floor_draw.h"
#include "playback/stage_drag.h"
#include "quaternion/unit_quaternion.h"
#include "skeleton/joint.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_joint_ranges.h"
#include "view_framework/handle_view.h"

namespace {

// Indexed by axis number 0 to 2; the functions that use it check that range before they read it.
constexpr coord3 kAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

// A 2.14 sine or cosine of an angle in degrees, truncated.
int16_t fixed_trig(double degrees, bool sine) {
    const double radians = degrees * SEV_RADIANS_PER_DEGREE;
    // 1.0 becomes 16384, so the sine of 45 degrees gives 11585. The cast drops the fraction toward
    // zero, so -45 degrees gives -11585, not -11586.
    return int16_t((sine ? std::sin(radians) : std::cos(radians)) * 16384.0);
}

} // namespace

intptr_t sev_point_value_f(const gm_2d_point_type* point) {
    // v goes into the high 16 bits and h into the low 16. The uint16_t cast keeps a negative h
    // from spreading its sign bits over v: h = -1, v = 2 gives 0x0002FFFF.
    return intptr_t(int32_t(uint32_t(uint16_t(point->v)) << 16 | uint16_t(point->h)));
}

bool sev_skeleton_edit_view_class::init_skeleton_edit_view_e(ve_view_class* parent, int16_t item_id, int16_t kind,
                                                             int16_t top, int16_t left, int16_t bottom, int16_t right,
                                                             const char* title) {
    if (init_skeleton_view_e(parent, item_id, kind, top, left, bottom, right, title)) return true;
    // Allocated only once the base view is up, so a failed base init returns with no IK skeleton
    // made. A failed allocation is reported through the error state, not by a check of the
    // pointer.
    ik_ = reinterpret_cast<IK_SKEL*>(mm_pointer_create_clear_f(int32_t(sizeof(IK_SKEL))));
    return em_error_occurred_f();
}

void sev_skeleton_edit_view_class::dispose() {
    // The tracker goes first because it was created on this view and its selection. The contents
    // of ik_ are released before its block, and the base class is disposed last.
    end_joint_tracker();
    if (ik_) {
        root_handles_release();
        skel_empty(ik_);
        mm_pointer_dispose(reinterpret_cast<char*>(ik_));
        ik_ = nullptr;
    }
    sjv_joints_values_dispose(revert_);
    revert_ = nullptr;
    dt_data_dispose(floor_);
    floor_ = nullptr;
    skv_skeleton_view::dispose();
}

// ---- pose and editing ----

bool sev_skeleton_edit_view_class::joints_values_set_e(SJV_VALUES_HNDL values) {
    skv_skeleton_view::joints_values_set_e(values);
    // The IK skeleton is built from the view's state, so it must be rebuilt after the base has
    // taken the new pose; otherwise drags would start from the old one. skeleton_set_e keeps the
    // same order.
    ik_build_skel();
    return em_error_occurred_f();
}

bool sev_skeleton_edit_view_class::skeleton_set_e(SK_SKELETON_HNDL skeleton) {
    skv_skeleton_view::skeleton_set_e(skeleton);
    ik_build_skel();
    return em_error_occurred_f();
}

bool sev_skeleton_edit_view_class::edit_begin_e(SJV_VALUES_HNDL values, ve_view_class* caller) {
    joints_values_change_e(values, caller);
    sjv_joints_values_dispose(revert_);
    // The copy is taken after the new values are in place, so revert_e returns to the pose as it
    // stood when this edit began. Each new edit replaces the earlier copy.
    revert_ = joints_values_get_duplicate_f();
    return em_error_occurred_f();
}

SJV_VALUES_HNDL sev_skeleton_edit_view_class::revert_e() {
    // The returned handle still belongs to the view, which disposes it at the next edit_begin_e or
    // in dispose. It is null when no edit has begun or the copy failed, and then the pose stays as
    // it is.
    if (revert_) joints_values_change_e(revert_, nullptr);
    return revert_;
}

bool sev_skeleton_edit_view_class::mirror_e() {
    // Mirroring works on a duplicate, so the shown pose changes only through
    // joints_values_change_e. Without a selection nothing changes, and the duplicate is freed
    // either way.
    SJV_VALUES_HNDL mirrored = joints_values_get_duplicate_f();
    if (!mirrored) return em_error_occurred_f();
    if (JTS_SELECTION_HNDL selection = joints_selection_get_f()) {
        sjv_joints_values_mirror(mirrored, selection);
        joints_values_change_e(mirrored, nullptr);
    }
    sjv_joints_values_dispose(mirrored);
    return em_error_occurred_f();
}

void sev_skeleton_edit_view_class::stage_floor_set(SF_STAGE_FLOOR_HNDL floor) {
    // The view owns the floor it is given. Without this test, setting the same handle again would
    // dispose the floor and then keep the dead handle.
    if (floor == floor_) return;
    dt_data_dispose(floor_);
    floor_ = floor;
}

void sev_skeleton_edit_view_class::enable_joint_limits(bool on) {
    // The flag steers drag_f and joint_limits_clamp in this class, while the IK skeleton has to be
    // told separately.
    limits_enabled_ = on;
    skel_limits(ik_, on);
}

void sev_skeleton_edit_view_class::angle_axis_lock_set(int16_t axis, bool locked) {
    const int16_t joint = joint_selected_get_f();
    // The lock is stored on the skeleton's joint, not in the view, so it outlasts a change of
    // selection. With no joint selected nothing is set, and the getter answers unlocked.
    if (joint >= 0) skj_joint_angle_axis_lock_set(skeleton_get_f(), joint, char(axis), locked);
}

bool sev_skeleton_edit_view_class::angle_axis_lock_get_f(int16_t axis) {
    const int16_t joint = joint_selected_get_f();
    return joint >= 0 && skj_joint_angle_axis_lock_get_f(skeleton_get_f(), joint, char(axis));
}

// Gives the selected joint's limb as a direction, with no pivot added: the reference axis is
// turned by the joint's orientation, then by its parent's, then by the body's. out is left
// untouched when no joint is selected.
void sev_skeleton_edit_view_class::limb_line_get(coord3* out) {
    const int16_t joint = joint_selected_get_f();
    if (joint < 0) return;
    // Both refreshes come before the transforms are read, as in sphere_step.
    world_xfms_maintain();
    parent_xfms_maintain();
    quaternion parent{}, orientation{}, body{}, body_inverse{}, turn{};
    parent_xfms_get(&parent, nullptr);
    joint_orientation_float_get(joint, &orientation);
    qt_multiply(&turn, &parent, &orientation);
    coord3 axis{};
    reference_axis_float_get(&axis);
    qt_xform(&turn, &axis, 1, &axis);
    body_xfms_get(&body, &body_inverse);
    qt_xformi(&body, &body_inverse, out, 1, &axis);
}

void sev_skeleton_edit_view_class::skeleton_joints_default_set() {
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    SJV_VALUES_HNDL values = joints_values_get_f();
    if (!skeleton || !values) return;
    const float before = sk_skeleton_default_height_get_f(skeleton);
    // Keeps the figure's height in proportion to the skeleton's default height, which is read
    // again after the reset. A height of 1.8 on a default of 2.0 gives k = 0.9; if the default is
    // then 1.5, the height becomes 1.35. A default of 0 gives k = 1 and avoids the division.
    const float k = before != 0.0f ? skeleton_height_get_f() / before : 1.0f;
    sjv_skeleton_joints_values_default_set(values, joints_selection_get_f());
    skeleton_height_set(k * sk_skeleton_default_height_get_f(skeleton));
}

void sev_skeleton_edit_view_class::skeleton_joints_mirror_set() {
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    JTS_SELECTION_HNDL selection = joints_selection_get_f();
    const int16_t a = selection ? jts_joint_selected_get_f(selection) : int16_t{-1};
    if (!skeleton || a < 0) return;
    // The first two selected joints form the pair, and further ones are ignored. A single selected
    // joint is paired with itself.
    const int16_t next = jts_joint_selected_next_get_f(selection, a);
    skj_joint_mirror_set_e(skeleton, a, next >= 0 ? next : a);
}

void sev_skeleton_edit_view_class::joint_orientation_twist(float radians) {
    const int16_t joint = joint_selected_get_f();
    if (joint < 0) return;
    coord3 axis{};
    reference_axis_float_get(&axis);
    quaternion twist{}, notwist{}, turned{};
    qt_rotate(&twist, radians, &axis);
    qt_normalize(&twist);
    // The angle replaces the joint's present twist and is not added to it: the twist-free part is
    // fetched, then multiplied by the new twist. Calling this twice with the same angle therefore
    // leaves the same pose.
    twist_get(nullptr, &notwist);
    twist_set(&twist);
    qt_multiply(&turned, &notwist, &twist);
    qt_normalize(&turned);
    joint_orientation_float_set(joint, &turned);
}

// ---- display attributes ----

int16_t sev_skeleton_edit_view_class::color_scheme_get_f() {
    // The dancer's own attributes count only when a dancer is set and the display flag is on;
    // otherwise the base view answers. The colour, colour table, line width and transfer mode
    // below follow the same rule.
    DT_DATA_HNDL dancer = dancer_get_f();
    return dancer && display_with_attributes_get_f() ? dr_dancer_color_scheme_get_f(dancer)
                                                     : skv_skeleton_view::color_scheme_get_f();
}

void sev_skeleton_edit_view_class::skeleton_color_get(gm_color_type* out) {
    DT_DATA_HNDL dancer = dancer_get_f();
    if (dancer && display_with_attributes_get_f())
        dr_dancer_color_get(dancer, out);
    else
        skv_skeleton_view::skeleton_color_get(out);
}

DT_DATA_HNDL sev_skeleton_edit_view_class::joint_color_table_get_f() {
    DT_DATA_HNDL dancer = dancer_get_f();
    return dancer && display_with_attributes_get_f() ? dr_dancer_joints_color_table_get_f(dancer)
                                                     : skv_skeleton_view::joint_color_table_get_f();
}

int16_t sev_skeleton_edit_view_class::line_width_get_f() {
    DT_DATA_HNDL dancer = dancer_get_f();
    if (!dancer || !display_with_attributes_get_f()) return skv_skeleton_view::line_width_get_f();
    int16_t width = 1, unused = 1;
    dr_dancer_line_width_get(dancer, &width, &unused);
    return width;
}

int16_t sev_skeleton_edit_view_class::transfer_mode_get_f() {
    DT_DATA_HNDL dancer = dancer_get_f();
    return dancer && display_with_attributes_get_f() ? dr_dancer_transfer_mode_get_f(dancer)
                                                     : skv_skeleton_view::transfer_mode_get_f();
}

// ---- drawing ----

void sev_skeleton_edit_view_class::stage_floor_draw() {
    // Drawing writes the grid pattern into the floor record itself, so the record keeps it
    // afterwards.
    if (!floor_) return;
    (*floor_.as<SF_STAGE_FLOOR_TYPE>())->pattern = SF_PATTERN_GRID;
    int16_t h = 0, v = 0;
    origin_get(&h, &v);
    // Only the rotations about axes 0 and 1 are passed, each as a 2.14 cosine and sine. The offset
    // h, v shifts the first two origin values and leaves the depth alone.
    sf_stage_floor_draw_2(floor_, fixed_trig(rotate_get_f(0), false), fixed_trig(rotate_get_f(0), true),
                          fixed_trig(rotate_get_f(1), false), fixed_trig(rotate_get_f(1), true),
                          int16_t(origin_get_f(0) + h), int16_t(origin_get_f(1) + v), int16_t(origin_get_f(2)));
}

void sev_skeleton_edit_view_class::draw() {
    // The children (movie backgrounds) lie behind the floor and the figure.
    v3c_view_3d_class::draw();
    // The push and pop bracket the floor alone and must stay paired; partial_draw runs after the
    // previous view is back.
    current_view_push_set();
    stage_floor_draw();
    current_view_pop();
    gm_2d_rect_type drawn{};
    partial_draw(nullptr, joints_selection_get_f(), &drawn);
}

// ---- the joint tracker ----

bool sev_skeleton_edit_view_class::start_joint_tracker() {
    // Ending the old tracker first keeps at most one alive and stops its pointer from being
    // overwritten. The new one covers the view's bounds and the selection as it is now. On false,
    // tracker_ is null.
    end_joint_tracker();
    gm_2d_rect_type bounds{};
    bounds_get(&bounds);
    tracker_ = fvt_figure_edit_view_track::figure_edit_view_track_create_f(this, 1, &bounds, joints_selection_get_f());
    if (!tracker_) return false;
    tracker_->begin_f();
    return true;
}

void sev_skeleton_edit_view_class::joint_track() {
    if (tracker_) tracker_->do_f();
}

void sev_skeleton_edit_view_class::end_joint_tracker() {
    if (!tracker_) return;
    tracker_->end();
    tracker_->dispose();
    // Clearing the pointer makes a repeated call harmless and returns the mouse handlers to their
    // ordinary routes.
    tracker_ = nullptr;
}

// ---- mouse ----

bool sev_skeleton_edit_view_class::axis_drag_condition_f(int32_t modifiers) {
    return axis_drag_enabled_ && (modifiers & UT_CONTROL_KEY) && joints_selected_count_f() == 1;
}

bool sev_skeleton_edit_view_class::axis_drag_press_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    ve_view_class::mouse_down_f(point, modifiers, time);
    if (!start_joint_tracker()) return false;
    // Dragging the full height of the view makes one whole turn: in a view 400 pixels high, 100
    // pixels turn the joint by a quarter. The max keeps a view of zero height from dividing by
    // zero.
    axis_drag_scale_ = float(2.0 * std::numbers::pi / std::max(1, int32_t(height_get_f())));
    return true;
}

int32_t sev_skeleton_edit_view_class::axis_drag_move_f(int16_t axis, const gm_2d_point_type* point, int32_t modifiers,
                                                       int32_t time) {
    // The previous position is read before the base handles this move. If the base ran first, the
    // previous position could already be this point, and the step would see no movement.
    gm_2d_point_type previous{};
    mouse_previous_position_get(&previous);
    axis_drag_step(axis, point, &previous);
    joint_track();
    parent_message_send_f(SEV_MESSAGE_STEP, sev_point_value_f(point));
    ve_view_class::mouse_move_f(point, modifiers, time);
    return VE_MOUSE_CAPTURED;
}

int32_t sev_skeleton_edit_view_class::axis_drag_release_f() {
    end_joint_tracker();
    parent_message_send_f(SEV_MESSAGE_END, 0);
    return VE_MOUSE_HANDLED;
}

int32_t sev_skeleton_edit_view_class::mouse_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    end_joint_tracker();
    // The control test is made only at the press, so letting go of the key during an axis drag
    // does not stop it. If no tracker can be made, the press counts as handled but the mouse is
    // not captured.
    if (!axis_drag_condition_f(modifiers)) return skv_skeleton_view::mouse_down_f(point, modifiers, time);
    return axis_drag_press_f(point, modifiers, time) ? VE_MOUSE_CAPTURED : VE_MOUSE_HANDLED;
}

int32_t sev_skeleton_edit_view_class::mouse_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    // The left button turns about axis 0, the middle one about axis 1 and the right one about axis
    // 2.
    if (tracker_) return axis_drag_move_f(0, point, modifiers, time);
    return ven_view_enclosure_class::mouse_move_f(point, modifiers, time);
}

int32_t sev_skeleton_edit_view_class::mouse_up_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    if (tracker_) return axis_drag_release_f();
    return skv_skeleton_view::mouse_up_f(point, modifiers, time);
}

int32_t sev_skeleton_edit_view_class::mouse_right_down_f(const gm_2d_point_type* point, int32_t modifiers,
                                                         int32_t time) {
    end_joint_tracker();
    if (!axis_drag_condition_f(modifiers)) return skv_skeleton_view::mouse_right_down_f(point, modifiers, time);
    return axis_drag_press_f(point, modifiers, time) ? VE_MOUSE_CAPTURED : VE_MOUSE_HANDLED;
}

int32_t sev_skeleton_edit_view_class::mouse_right_move_f(const gm_2d_point_type* point, int32_t modifiers,
                                                         int32_t time) {
    if (tracker_) return axis_drag_move_f(2, point, modifiers, time);
    return skv_skeleton_view::mouse_right_move_f(point, modifiers, time);
}

int32_t sev_skeleton_edit_view_class::mouse_right_up_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    if (tracker_) return axis_drag_release_f();
    return skv_skeleton_view::mouse_right_up_f(point, modifiers, time);
}

int32_t sev_skeleton_edit_view_class::mouse_mid_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    end_joint_tracker();
    if (!axis_drag_condition_f(modifiers)) return skv_skeleton_view::mouse_mid_down_f(point, modifiers, time);
    if (!axis_drag_press_f(point, modifiers, time)) return VE_MOUSE_HANDLED;
    parent_message_send_f(SEV_MESSAGE_BEGIN, 0);
    return VE_MOUSE_CAPTURED;
}

int32_t sev_skeleton_edit_view_class::mouse_mid_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    if (tracker_) return axis_drag_move_f(1, point, modifiers, time);
    return skv_skeleton_view::mouse_mid_move_f(point, modifiers, time);
}

int32_t sev_skeleton_edit_view_class::mouse_mid_up_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    if (tracker_) return axis_drag_release_f();
    return skv_skeleton_view::mouse_mid_up_f(point, modifiers, time);
}

bool sev_skeleton_edit_view_class::non_skeleton_click_f(const gm_2d_point_type* point) {
    // The click is offered in turn to a child item, the floor drag, the enclosure and last the
    // base view; the first to take it ends the search. The children share one time stamp with the
    // enclosure, and modifiers are passed as 0.
    const int32_t now = ut_ticks_get_f();
    if (hdv_child_item_mouse_down_f(this, point, 0, now) == 1) return true;
    if (floor_ && dw_dance_window_stage_drag_f(this, point, floor_, fixed_trig(rotate_get_f(0), false),
                                               fixed_trig(rotate_get_f(0), true), fixed_trig(rotate_get_f(1), false),
                                               fixed_trig(rotate_get_f(1), true), int16_t(origin_get_f(2)),
                                               int16_t(origin_get_f(0)), int16_t(origin_get_f(1)),
                                               int16_t(scroll_increment_get_f(VIC_AXIS_VERTICAL))))
        return true;
    hdv_child_item_select_f(this, point, 0, now);
    if (ven_view_enclosure_class::mouse_down_f(point, 0, now) == VE_MOUSE_NOT_HANDLED)
        return skv_skeleton_view::non_skeleton_click_f(point);
    return true;
}

// ---- the choice of drag ----

bool sev_skeleton_edit_view_class::drag_f(const gm_2d_point_type* point, int32_t, int32_t) {
    // With dragging disabled the press still counts as done, hence true; false means that no drag
    // could be made.
    if (!drag_enabled_) return true;
    if (!start_joint_tracker()) return false;
    const int16_t n = joints_selected_count_f();
    if (n == 0) {
        end_joint_tracker();
        return false;
    }
    const int16_t joint = joint_selected_get_f();
    JTR_JOINT_RANGE_TYPE range{};
    bool dragged = false;
    // The root moves the whole figure only when other joints are selected with it. A root selected
    // alone falls through to the tests for a single joint.
    if (root_drag_enabled_ && joint == skel_get_root(ik_) && n > 1) {
        root_drag_ = true;
        // A single joint is turned directly when limits are off or a range is found for it. With
        // limits on and no range found, it goes to the IK drag, as does a selection of several
        // joints that is not a root drag.
        dragged = ik_root_drag_f(point);
    } else if (n == 1 && (!limits_enabled_ || sjr_skeleton_joint_range_find_f(skeleton_get_f(), joint, &range))) {
        // Not a root drag either: an owner must not move the figure by an earlier root drag's move.
        root_drag_ = false;
        dragged = forward_drag_f(point);
    } else {
        root_drag_ = false;
        dragged = ik_drag_f(point);
    }
    end_joint_tracker();
    return dragged;
}

// ---- forward kinematics ----

bool sev_skeleton_edit_view_class::forward_drag_f(const gm_2d_point_type* point) {
    // The radius is measured once, at the grab, and held for the whole drag so that the scale does
    // not change under the mouse. The pivot is read afresh at each step.
    sphere_radius_ = sphere_radius_calc_f(point);
    parent_message_send_f(SEV_MESSAGE_BEGIN, 0);
    mouse_follow(*point, [this](const gm_2d_point_type* at) {
        forward_step(at);
        parent_message_send_f(SEV_MESSAGE_STEP, sev_point_value_f(at));
    });
    parent_message_send_f(SEV_MESSAGE_END, 0);
    return true;
}

void sev_skeleton_edit_view_class::sphere_point_get(double x, double y, bool side, coord3* out) {
    // Maps a point in units of the radius onto the unit sphere. Inside the circle z completes the
    // length to 1, so (0.6, 0) with side false gives z = -0.8. Outside, the point is pulled to the
    // rim: (3, 4) becomes (0.6, 0.8, 0).
    const double d = x * x + y * y;
    if (d > 1.0) {
        const double r = std::sqrt(d);
        *out = {float(x / r), float(y / r), 0.0f};
        return;
    }
    const double z = std::sqrt(1.0 - d);
    *out = {float(x), float(y), float(side ? z : -z)};
}

float sev_skeleton_edit_view_class::sphere_radius_calc_f(const gm_2d_point_type* point) {
    const int16_t joint = joint_selected_get_f();
    if (joint < 0 || !ik_->skeleton) return SEV_SPHERE_RADIUS_END_ON;
    quaternion view{}, inverse{};
    ik_view_rotation_get(&view);
    qt_invert(&inverse, &view);
    // The line of sight is turned back by the inverse view rotation, so it can be compared with
    // the limb in the skeleton's own space.
    coord3 d{0.0f, 0.0f, -1.0f};
    qt_xform(&inverse, &d, 1, &d);
    coord3 p0{}, p1{};
    reference_axis_float_get(&p1);
    // p0 is still zero here and stands for the joint's own origin, while p1 is the tip of its
    // reference axis. Both are located in place, and their difference is the limb.
    skel_locate(ik_, joint, &p0);
    skel_locate(ik_, joint, &p1);
    const coord3 l{p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    const double dot = double(l.x) * d.x + double(l.y) * d.y + double(l.z) * d.z;
    const double ll = double(l.x) * l.x + double(l.y) * l.y + double(l.z) * l.z;
    const double dd = double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z;
    // c is the squared cosine of the angle between the limb and the line of sight: 30 degrees
    // gives 0.75. A limb of zero length is given 1 and so takes the end-on return below.
    const double c = ll * dd > 0.0 ? dot * dot / (ll * dd) : 1.0;
    // A limb within about 0.6 degrees of the line of sight, pointing either way, gets the fixed
    // radius. This also keeps 1 - c away from zero in the division further down.
    if (std::fabs(c - 1.0) <= 0.0001) return SEV_SPHERE_RADIUS_END_ON;
    gm_2d_point_type pivot{};
    joint_pivot_point_2d_get(joint, &pivot);
    const double dh = point->h - pivot.h, dv = point->v - pivot.v;
    // A grab on the pivot itself would give no sphere at all: one pixel keeps the drag defined.
    return float(std::max(1.0, std::sqrt(dh * dh + dv * dv / (1.0 - c))));
}

void sev_skeleton_edit_view_class::forward_step(const gm_2d_point_type* point) {
    const int16_t joint = joint_selected_get_f();
    if (joint < 0) return;
    gm_2d_point_type pivot{};
    joint_pivot_point_2d_get(joint, &pivot);
    coord3 s{};
    // Screen v grows downward, so the vertical difference is reversed to make y point up. With a
    // radius of 100, a mouse 30 pixels right of the pivot and 40 above it gives (0.3, 0.4) and z
    // of about -0.87.
    sphere_point_get(double(point->h - pivot.h) / sphere_radius_, double(pivot.v - point->v) / sphere_radius_, false,
                     &s);
    sphere_step(&s);
}

// Points the joint's reference axis at the sphere point s while keeping the joint's twist. The old
// swing is replaced rather than added to, so errors do not build up over the steps of a drag.
void sev_skeleton_edit_view_class::sphere_step(const coord3* s) {
    const int16_t joint = joint_selected_get_f();
    if (joint < 0 || !ik_->skeleton) return;
    world_xfms_maintain();
    parent_xfms_maintain();
    quaternion all{}, all_inverse{};
    all_xfms_get(&all, &all_inverse);
    coord3 to{};
    // The inverse is passed first, which turns s back from view space into the space where the
    // joint's value is held. limb_line_get passes its pair the other way round to go outward.
    qt_xformi(&all_inverse, &all, &to, 1, s);
    vector_normalize(&to);
    coord3 r{};
    reference_axis_float_get(&r);
    quaternion value{}, twist{}, swing{}, aligned{};
    skel_get_value(ik_, joint, &value);
    qt_twist(&twist, &swing, &value, &r);
    // A half-turn swing leaves no twist to measure: none is kept.
    if (twist.w * twist.w + twist.axis.x * twist.axis.x + twist.axis.y * twist.axis.y + twist.axis.z * twist.axis.z <
        1e-6f)
        twist = quaternion{1.0f, {0.0f, 0.0f, 0.0f}};
    qt_align(&aligned, &r, &to);
    qt_normalize(&aligned);
    // The twist is about r and leaves r where it is; the aligning turn then carries r to the
    // target. In the opposite order the twist would move the limb off the target.
    qt_multiply(&value, &aligned, &twist);
    skel_set_value(ik_, joint, &value);
}

void sev_skeleton_edit_view_class::axis_drag_step(int16_t axis, const gm_2d_point_type* point,
                                                  const gm_2d_point_type* previous) {
    const int16_t joint = joint_selected_get_f();
    // Only vertical mouse movement turns the joint. A purely sideways move, a locked axis or a
    // missing joint leaves the pose alone.
    const int32_t dv = point->v - previous->v;
    if (joint < 0 || dv == 0 || axis < 0 || axis > 2 || angle_axis_lock_get_f(axis)) return;
    quaternion q{}, turn{};
    joint_orientation_float_get(joint, &q);
    qt_rotate(&turn, float(dv) * axis_drag_scale_, &kAxes[axis]);
    // The turn is multiplied on the right, so it is about the joint's own axis as already posed,
    // not about a fixed axis of its parent.
    qt_multiply(&q, &q, &turn);
    joint_limits_clamp(joint, &q, axis);
    joint_orientation_float_set(joint, &q);
}

void sev_skeleton_edit_view_class::joint_limits_clamp(int16_t joint, quaternion* q, int16_t axis) {
    if (!limits_enabled_ || axis < 0 || axis > 2) return;
    float max = 0.0f, min = 0.0f;
    // The limits are in degrees, and the maximum comes before the minimum in the argument list.
    skj_joint_limits_get_f(skeleton_get_f(), joint, char(axis), &max, &min);
    const coord3& a = kAxes[axis];
    quaternion twist{}, swing{};
    qt_twist(&twist, &swing, q, &a);
    const coord3& t = twist.axis;
    // The vector part of the twist has the length of the sine of half its angle, which has no
    // sign; the test below takes the sign from whether it points along the axis or against it. A
    // quarter turn about x gives s = 0.707 and w = 0.707, hence 90 degrees, and a maximum of 45
    // cuts it to 45.
    double s = std::sqrt(double(t.x) * t.x + double(t.y) * t.y + double(t.z) * t.z);
    if (t.x * a.x + t.y * a.y + t.z * a.z < 0.0f) s = -s;
    const double angle = 2.0 * std::atan2(s, double(twist.w)) / SEV_RADIANS_PER_DEGREE;
    if (angle > max)
        qt_rotate(&twist, float(max * SEV_RADIANS_PER_DEGREE), &a);
    else if (angle < min)
        qt_rotate(&twist, float(min * SEV_RADIANS_PER_DEGREE), &a);
    else
        return;
    qt_normalize(&twist);
    // Only the twist about the dragged axis is cut back; the swing is put back as it was. Within
    // the limits the function has already returned, and q is untouched.
    qt_multiply(q, &swing, &twist);
}
