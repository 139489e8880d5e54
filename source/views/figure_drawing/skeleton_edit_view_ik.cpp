// The inverse-kinematics half of the posing view: the IK skeleton over the view's own pose, and
// the chain, root and sphere drags on it, the chain solved to rest at every mouse event.
#include <algorithm>
#include <cmath>

#include "core/error_manager.h"
#include "figure_drawing/skeleton_draw.h"
#include "figure_drawing/skeleton_edit_view.h"
#include "ik_skel/ik_handle.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_joint_ranges.h"

namespace {

coord3 ik_scaled_by(const coord3& v, double k) { return {float(v.x * k), float(v.y * k), float(v.z * k)}; }

// c x 16384 as a 16-bit whole number: far origins stop at the edge instead of wrapping round.
int16_t ik_origin_saturated(float c) {
    // Truncation drops the fraction towards zero, and the clamp keeps the range symmetric. So 1.5
    // gives 24576, while 2.0 would be 32768 and is held at 32767, as is anything larger.
    const double fixed = std::trunc(double(c) * 16384.0);
    return int16_t(std::clamp(fixed, -32767.0, 32767.0));
}

} // namespace

bool sev_drag_plane_goal_f(const coord3* a, const coord3* b, const coord3* plane_point, const coord3* normal,
                           coord3* goal) {
    coord3 hit{};
    // The hit goes into a local first, so a miss leaves the caller's goal as it was. The chain and
    // root steps depend on this to keep the last place when the mouse line gives none.
    if (!ray_intersect_plane(&hit, a, b, plane_point, normal)) return false;
    *goal = hit;
    return true;
}

// ---- the IK skeleton and IK space ----

void sev_skeleton_edit_view_class::ik_build_skel() {
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    SJV_VALUES_HNDL values = joints_values_get_f();
    // Handles are compared by identity, so new values written into the same pose record do not
    // cause a refill.
    if (!ik_ || (ik_->skeleton == skeleton && ik_->joints_values == values)) return;
    // The held root offset belongs to the skeleton still in the IK record, so it must go back
    // before skel_fill puts another one there. The handle ids kept by the view belong to the old
    // fill too and are forgotten with it.
    ik_location_release();
    root_handles_.clear();
    handle_id_ = -1;
    handle_joint_ = -1;
    skel_fill(ik_, skeleton, values, limits_enabled_);
}

// Without a skeleton the answer is 1, which keeps the divisions by the scale in
// skeleton_float_origin_set and ik_world_to_screen defined. The view is pushed only after that
// early return, so push and pop stay paired.
int32_t sev_skeleton_edit_view_class::body_scale_f() {
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    if (!skeleton) return 1;
    current_view_push_set();
    const int32_t s = skd_body_scale_get_f(skeleton, skeleton_height_get_f());
    current_view_pop();
    return s;
}

void sev_skeleton_edit_view_class::skeleton_float_origin_get(coord3* out) {
    coord3 origin{};
    skeleton_origin_get(&origin);
    *out = ik_scaled_by(origin, 100.0 / 16384.0 * body_scale_f());
}

// Inverse of skeleton_float_origin_get, apart from the rounding and the limit. With a body scale
// of 100, a component of 1.0 becomes 16384 / 100 / 100 = 1.6384 metres, and 3.0 stops at 32767,
// which is 3.2767 metres.
void sev_skeleton_edit_view_class::skeleton_float_origin_set(const coord3* p) {
    const double s = body_scale_f();
    const coord3 origin{float(ik_origin_saturated(p->x) / s / 100.0), float(ik_origin_saturated(p->y) / s / 100.0),
                        float(ik_origin_saturated(p->z) / s / 100.0)};
    skeleton_origin_set(&origin);
}

void sev_skeleton_edit_view_class::skeleton_origin_set(const coord3* origin) {
    skv_skeleton_view::skeleton_origin_set(origin);
    // The IK location is written only while a drag holds the root offset. At other times that
    // field contains the figure's own value, which must not be overwritten.
    if (root_offset_held_) view_origin_in_ik_set();
}

void sev_skeleton_edit_view_class::view_origin_in_ik_set() {
    if (!ik_ || !ik_->skeleton) return;
    coord3 location{};
    skeleton_float_origin_get(&location);
    skel_set_location(ik_, &location);
}

void sev_skeleton_edit_view_class::ik_location_hold() {
    if (!ik_->skeleton) return;
    // The solver's limit switch is shared by every IK skeleton: a drag takes this view's.
    skel_limits(ik_, limits_enabled_);
    // The figure's own offset is read on the first hold only. A second hold without a release
    // would otherwise save the view's origin in its place, and the release would then write that
    // into the figure.
    if (!root_offset_held_) skel_get_location(ik_, &root_offset_);
    root_offset_held_ = true;
    view_origin_in_ik_set();
    skel_dof_xforms(ik_, 0);
}

// Does nothing unless an offset is held, so failure paths, drag ends and rebuilds can all call it
// without checking first.
void sev_skeleton_edit_view_class::ik_location_release() {
    if (!root_offset_held_) return;
    root_offset_held_ = false;
    if (ik_->skeleton) skel_set_location(ik_, &root_offset_);
}

void sev_skeleton_edit_view_class::ik_view_rotation_get(quaternion* out) { view_xfms_get(out); }

void sev_skeleton_edit_view_class::ik_world_to_screen(const coord3* world, gm_2d_point_type* out) {
    quaternion view{};
    ik_view_rotation_get(&view);
    coord3 v{};
    qt_xform(&view, &v, 1, world);
    // The drawing's space: screen units, y down, z towards the viewer.
    const double k = 16384.0 / body_scale_f();
    // The scale k undoes the IK unit scaling, and y and z change sign between the two spaces. With
    // a body scale of 8192, k is 2, so a rotated point (3, 4, 5) becomes (6, -8, -10) before
    // projection.
    const gm_3d_point_type p{int32_t(std::lround(v.x * k)), int32_t(std::lround(-v.y * k)),
                             int32_t(std::lround(-v.z * k))};
    current_view_push_set();
    gm_3d_project_one(out, &p);
    current_view_pop();
}

// Unprojects the same screen point at two depths, which gives two points of the line under the
// mouse, then undoes the signs, scale and rotation of ik_world_to_screen. With a body scale of
// 8192, k is 0.5, so (40, 20) at depth 100 becomes (20, -10, -50) before the inverse rotation.
void sev_skeleton_edit_view_class::ik_mouse_line_get(const gm_2d_point_type* point, coord3* a, coord3* b) {
    quaternion view{}, inverse{};
    ik_view_rotation_get(&view);
    qt_invert(&inverse, &view);
    const double k = body_scale_f() / 16384.0;
    coord3* ends[2] = {a, b};
    current_view_push_set();
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t depth = i * 100;
        gm_3d_point_type p{0, 0, depth};
        gm_3d_inverse_project_one(&p, point);
        const coord3 v{float(p.x * k), float(-p.y * k), float(-depth * k)};
        qt_xform(&inverse, ends[i], 1, &v);
    }
    current_view_pop();
}

// ---- the chain drag ----

void sev_skeleton_edit_view_class::chain_anchor_set(int16_t joint) {
    // The anchor is the upper end of the chain that may bend. A single selected joint is anchored
    // at its parent. With several, a selected root is the anchor; otherwise it is the parent of
    // the highest selected joint on the way up from the dragged one. If none on that path is
    // selected, the phantom stays the anchor.
    const int16_t phantom = skel_get_phantom(ik_);
    const int16_t root = skel_get_root(ik_);
    JTS_SELECTION_HNDL selection = joints_selection_get_f();
    int16_t anchor = phantom;
    if (joints_selected_count_f() == 1) {
        anchor = skel_get_parent(ik_, joint);
    } else if (jts_joint_selection_get_f(selection, root)) {
        anchor = root;
    } else {
        int16_t highest = -1;
        // The walk goes on past the first selected joint and the last one found wins. In a line
        // root, A, B, C with A and C selected, dragging C finds C, then A, and the anchor becomes
        // A's parent, the root.
        for (int16_t j = joint; j >= 0 && j != phantom; j = skel_get_parent(ik_, j))
            if (jts_joint_selection_get_f(selection, j)) highest = j;
        if (highest >= 0) anchor = skel_get_parent(ik_, highest);
    }
    skel_set_anchor(ik_, anchor);
}

int16_t sev_skeleton_edit_view_class::drag_handle_make_f(const gm_2d_point_type* point, int16_t joint) {
    const int16_t phantom = skel_get_phantom(ik_);
    // Constrained joints cannot carry the handle, so the climb goes on to the first ancestor that
    // can. The joint returned, also kept in handle_joint_, may therefore lie above the one asked
    // for.
    int16_t j = joint;
    while (j >= 0 && j != phantom && skel_is_constrained(ik_, j)) j = skel_get_parent(ik_, j);
    handle_joint_ = j;
    coord3 offset{};
    skel_get_twist_axis(ik_, j, &offset);
    vector_normalize(&offset);
    const float length = skel_get_length(ik_, j);
    // A limb without length gives the solver no end point to pull, so no handle is made and
    // ik_chain_start_f reports failure.
    if (length == 0.0f) {
        handle_joint_ = -1;
        return -1;
    }
    offset = ik_scaled_by(offset, length);
    // A single joint keeps the effector at the limb's end, because sphere_goal_get places its goal
    // a full limb length from the joint. The sphere drag passes no point and also uses the end.
    if (point && joints_selected_count_f() > 1) {
        // The effector sits where the limb was taken hold of, never beyond its end.
        gm_2d_point_type pivot{}, end{};
        joint_pivot_point_2d_get(j, &pivot);
        joint_extent_point_2d_get(j, &end);
        const double grabbed = std::pow(point->h - pivot.h, 2.0) + std::pow(point->v - pivot.v, 2.0);
        const double limb = std::pow(end.h - pivot.h, 2.0) + std::pow(end.v - pivot.v, 2.0);
        // Both distances are squared, hence the root. With the pivot at (100, 100), the limb's end
        // at (100, 140) and a grab at (100, 110), the ratio is sqrt(100 / 1600) = 0.25, a quarter
        // of the way along. A limb seen end on has no length on screen and takes 1, which avoids
        // dividing by zero.
        const double ratio = limb > 0.0 ? std::sqrt(grabbed / limb) : 1.0;
        if (ratio < 1.0) offset = ik_scaled_by(offset, ratio);
    }
    handle_id_ = skel_make_handle(ik_, IK_HANDLE_CCD, j, &offset);
    return handle_id_ < 0 ? int16_t{-1} : j;
}

bool sev_skeleton_edit_view_class::ik_chain_start_f(const gm_2d_point_type* point, int16_t joint) {
    if (joint < 0) return false;
    // Made whenever the view takes a pose; a pose taken while memory ran short left it unmade.
    ik_build_skel();
    if (!ik_->skeleton) return false;
    // The location must be in place before the handle is made and located, so that the positions
    // below match the figure as the view shows it. Each failure after this point has to release it
    // again.
    ik_location_hold();
    if (joints_selected_count_f() == 1 && point) sphere_radius_ = sphere_radius_calc_f(point);
    chain_anchor_set(joint);
    const IK_HANDLE* handle = drag_handle_make_f(point, joint) >= 0 ? skel_find_handle(ik_, handle_id_) : nullptr;
    bitmask_type mask{};
    if (handle) skel_get_handle_mask(ik_, handle_id_, mask);
    // A handle with an empty mask is refused like a missing one: it is deleted, the location is
    // given back, and the parent receives no begin message, so it expects no end either.
    if (!handle || BM_NULL(mask)) {
        if (handle_id_ >= 0) skel_delete_handle(ik_, handle_id_);
        handle_id_ = -1;
        ik_location_release();
        return false;
    }
    // The handle's point is relative to its joint, and skel_locate turns it into a world position
    // in place. It stays fixed for the whole drag as the point that the drag plane passes through.
    effector_start_ = handle->pod.point;
    skel_locate(ik_, handle->joint, &effector_start_);
    parent_message_send_f(SEV_MESSAGE_BEGIN, 0);
    return true;
}

void sev_skeleton_edit_view_class::sphere_goal_get(const coord3* s, coord3* goal) {
    if (handle_joint_ < 0 || !skel_find_handle(ik_, handle_id_)) return;
    quaternion view{}, inverse{};
    ik_view_rotation_get(&view);
    qt_invert(&inverse, &view);
    coord3 direction{};
    qt_xform(&inverse, &direction, 1, s);
    // The direction is now in world space and is stretched to the limb's length, so the goal lies
    // on the sphere that the limb's end can reach. With no view rotation and a length of 12, the
    // direction (0, 0, -1) gives a goal 12 units from the joint along -z.
    direction = ik_scaled_by(direction, skel_get_length(ik_, handle_joint_));
    coord3 origin{};
    skel_locate(ik_, handle_joint_, &origin);
    *goal = {origin.x + direction.x, origin.y + direction.y, origin.z + direction.z};
}

void sev_skeleton_edit_view_class::single_joint_goal_get(const gm_2d_point_type* point, coord3* goal) {
    gm_2d_point_type pivot{};
    joint_pivot_point_2d_get(joint_selected_get_f(), &pivot);
    coord3 s{};
    // Screen v grows downwards, so its difference is taken the other way round. With a radius of
    // 50, the pivot at (100, 100) and the mouse at (130, 100), x is 0.6 and y is 0, which gives
    // (0.6, 0, -0.8) on the near half.
    sphere_point_get(double(point->h - pivot.h) / sphere_radius_, double(pivot.v - point->v) / sphere_radius_, false,
                     &s);
    sphere_goal_get(&s, goal);
}

bool sev_skeleton_edit_view_class::chain_goal_get_f(const gm_2d_point_type* point, coord3* goal) {
    quaternion view{}, inverse{};
    ik_view_rotation_get(&view);
    qt_invert(&inverse, &view);
    coord3 normal{0.0f, 0.0f, 1.0f};
    qt_xform(&inverse, &normal, 1, &normal);
    coord3 a{}, b{};
    ik_mouse_line_get(point, &a, &b);
    // The plane faces the viewer and passes through the effector's starting place, not its present
    // one, so the goal keeps its depth during the drag even when the chain falls short of the
    // mouse.
    return sev_drag_plane_goal_f(&a, &b, &effector_start_, &normal, goal);
}

void sev_skeleton_edit_view_class::handle_goal_solve(const coord3* goal) {
    IK_HANDLE* handle = skel_find_handle(ik_, handle_id_);
    if (!handle) return;
    skel_set_handle_goal(ik_, handle_id_, goal, nullptr, nullptr, nullptr);
    // The pose may have changed since the last event, so the handle's stored position and
    // orientation are refreshed before the error is computed and the solve begins.
    SKEL_POD now{};
    skel_eval_handle(ik_, handle_id_, &now);
    handle->pod.position = now.position;
    mx_copy(handle->pod.orientation, now.orientation);
    if (handle->kind == IK_HANDLE_CCD) skel_ccd_error(ik_, handle_id_);
    // Solved to rest at every event: one sweep per event left the end trailing the pointer by
    // the sweeps it had not had once the mouse stopped.
    skel_ccd_reach_f(ik_, handle_id_);
}

void sev_skeleton_edit_view_class::ik_chain_step(const gm_2d_point_type* point) {
    IK_HANDLE* handle = skel_find_handle(ik_, handle_id_);
    coord3 goal = handle ? handle->pod.goal_position : coord3{};
    bool aimed = true;
    if (joints_selected_count_f() == 1)
        single_joint_goal_get(point, &goal);
    else
        aimed = chain_goal_get_f(point, &goal);
    // A mouse line along the drag plane gives no goal: the last one stays and nothing moves.
    if (aimed && handle) handle_goal_solve(&goal);
    // Sent even when the step moved nothing, so the parent gets a message for every mouse event.
    parent_message_send_f(SEV_MESSAGE_STEP, sev_point_value_f(point));
}

bool sev_skeleton_edit_view_class::ik_chain_end_f() {
    const bool had = handle_id_ >= 0 && skel_find_handle(ik_, handle_id_);
    const bool deleted = had && skel_delete_handle(ik_, handle_id_);
    handle_id_ = -1;
    handle_joint_ = -1;
    // Given back whether or not a handle was found, and before the end message, so the parent
    // finds the figure's own root offset in place when it reacts.
    ik_location_release();
    if (!deleted) return false;
    const coord3 all_axes{1.0f, 1.0f, 1.0f};
    // This call takes no skeleton, so the setting is not kept per view. All three axes are put
    // back for whichever drag comes next.
    skel_set_ccd_axis(&all_axes);
    delta_origin_ = {0.0f, 0.0f, 0.0f};
    parent_message_send_f(SEV_MESSAGE_END, 0);
    return true;
}

bool sev_skeleton_edit_view_class::ik_drag_f(const gm_2d_point_type* point) {
    const int16_t joint = drag_joint_get_f() >= 0 ? drag_joint_get_f() : joint_selected_get_f();
    if (!ik_chain_start_f(point, joint)) return false;
    // mouse_follow steps once before it first waits, so a press without any movement still solves
    // for the pressed point.
    mouse_follow(*point, [this](const gm_2d_point_type* at) { ik_chain_step(at); });
    return ik_chain_end_f();
}

// ---- the root drag ----

void sev_skeleton_edit_view_class::pivots_toggle() {
    // Calling this twice with the same selection restores the pivots. The root drag relies on
    // that, once at its start and once at its end or on failure, so the selection must not change
    // in between.
    JTS_SELECTION_HNDL selection = joints_selection_get_f();
    const int16_t root = skel_get_root(ik_);
    for (int16_t j = jts_joint_selected_get_f(selection); j >= 0; j = jts_joint_selected_next_get_f(selection, j)) {
        bitmask_type ui{};
        skel_get_ui(ik_, j, ui);
        if (j != root && !(ui[0] & (1u << IK_UI_RANGE_INTERIOR))) skel_toggle_pivot(ik_, j);
    }
}

void sev_skeleton_edit_view_class::root_handles_release() {
    for (int16_t id : root_handles_) skel_delete_handle(ik_, id);
    root_handles_.clear();
}

bool sev_skeleton_edit_view_class::ik_root_start_f() {
    ik_build_skel();
    if (!ik_->skeleton || joints_selected_count_f() > SEV_ROOT_DRAG_MAX_JOINTS) return false;
    // Until the drag ends, this field holds the starting origin; ik_root_end_f then turns it into
    // the distance moved. It is read before any step can move the figure.
    skeleton_origin_get(&delta_origin_);
    ik_location_hold();
    // With the root as anchor, the chain of each planted joint bends only below the root, whose
    // place is set by the mouse and the pivot alignment.
    skel_set_anchor(ik_, skel_get_root(ik_));
    pivots_toggle();
    root_handles_.reserve(size_t(std::max<int16_t>(skel_num_pivots(ik_), 1)));
    for (int16_t i = 0; i < skel_num_pivots(ik_); ++i) {
        const int16_t joint = skel_pivot_joint(ik_, i);
        coord3 offset{};
        skel_get_twist_axis(ik_, joint, &offset);
        vector_normalize(&offset);
        offset = ik_scaled_by(offset, skel_get_length(ik_, joint));
        const int16_t id = skel_make_handle(ik_, IK_HANDLE_CCD, joint, &offset);
        if (id < 0) {
            // Nothing of a start that failed is left for the next root drag.
            root_handles_release();
            pivots_toggle();
            ik_location_release();
            return false;
        }
        skel_lock(ik_, id, 1.0f, 1.0f, nullptr);
        root_handles_.push_back(id);
    }
    skel_update_pivots(ik_);
    parent_message_send_f(SEV_MESSAGE_BEGIN, 0);
    return true;
}

void sev_skeleton_edit_view_class::ik_root_step(const gm_2d_point_type* point) {
    quaternion view{}, inverse{};
    ik_view_rotation_get(&view);
    qt_invert(&inverse, &view);
    coord3 normal{0.0f, 0.0f, 1.0f};
    qt_xform(&inverse, &normal, 1, &normal);
    coord3 a{}, b{}, origin{}, moved{};
    ik_mouse_line_get(point, &a, &b);
    // The plane passes through the present origin, read again at each step. The origin goes to the
    // point under the mouse itself; no offset from the place of the press is kept.
    skeleton_float_origin_get(&origin);
    // A mouse line along the drag plane gives no new place: the figure stays where it is.
    if (sev_drag_plane_goal_f(&a, &b, &origin, &normal, &moved)) skeleton_float_origin_set(&moved);
    if (skel_num_pivots(ik_) > 0) {
        // The handles are pulled and solved one after another, so each chain starts from the pose
        // left by those before it.
        for (int16_t id : root_handles_) {
            skel_pull_handle(ik_, id, nullptr);
            skel_ccd_solve(ik_);
        }
        skel_align_pivots(ik_, rotate_with_root_drag_);
        // The view follows where the planted joints put the root.
        coord3 location{};
        skel_get_location(ik_, &location);
        // Going through the setter applies the 16-bit limit and, as the offset is held during the
        // drag, writes the limited place back to the IK, so both agree before the next step.
        skeleton_float_origin_set(&location);
    }
    parent_message_send_f(SEV_MESSAGE_STEP, sev_point_value_f(point));
}

bool sev_skeleton_edit_view_class::ik_root_end_f() {
    root_handles_release();
    pivots_toggle();
    ik_location_release();
    coord3 now{};
    skeleton_origin_get(&now);
    // The result is the end minus the start: a drag from (0, 1, 0) to (0.5, 1, 0) leaves (0.5, 0,
    // 0). It must be ready before the end message, as the parent may ask for it then.
    delta_origin_ = {now.x - delta_origin_.x, now.y - delta_origin_.y, now.z - delta_origin_.z};
    parent_message_send_f(SEV_MESSAGE_END, 0);
    return true;
}

bool sev_skeleton_edit_view_class::ik_root_drag_f(const gm_2d_point_type* point) {
    if (!ik_root_start_f()) return false;
    mouse_follow(*point, [this](const gm_2d_point_type* at) { ik_root_step(at); });
    return ik_root_end_f();
}

// ---- the sphere drag ----

bool sev_skeleton_edit_view_class::ik_start_sphere_drag() {
    const int16_t joint = joint_selected_get_f();
    JTR_JOINT_RANGE_TYPE range{};
    // The choice is made once here, and the step and end follow the stored flag. The forward way
    // makes no handle and holds no location, so its end has nothing to release.
    sphere_forward_ = joint >= 0 && sjr_skeleton_joint_range_find_f(skeleton_get_f(), joint, &range);
    if (!sphere_forward_) return ik_chain_start_f(nullptr, joint);
    parent_message_send_f(SEV_MESSAGE_BEGIN, 0);
    return true;
}

void sev_skeleton_edit_view_class::ik_do_sphere_drag(const coord3* direction) {
    if (sphere_forward_) {
        sphere_step(direction);
    } else if (IK_HANDLE* handle = skel_find_handle(ik_, handle_id_)) {
        // Starts from the last goal because sphere_goal_get may leave its output untouched.
        coord3 goal = handle->pod.goal_position;
        sphere_goal_get(direction, &goal);
        handle_goal_solve(&goal);
    }
    parent_message_send_f(SEV_MESSAGE_STEP, 0);
}

bool sev_skeleton_edit_view_class::ik_end_sphere_drag() {
    if (!sphere_forward_) return ik_chain_end_f();
    parent_message_send_f(SEV_MESSAGE_END, 0);
    return true;
}
