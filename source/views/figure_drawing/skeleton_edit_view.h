// The posing view: a skeleton view in which the figure is posed by dragging its joints. One
// selected joint swings on a virtual sphere under the mouse (forward kinematics) when limits are
// off or it heads a named range; otherwise a chain above the dragged joint follows it, solved by
// CCD sweeps at every mouse event within the joint limits; with root drag on, the whole figure moves with
// the root while the other selected joints stay planted. A control-key press turns the one
// selected joint about its own x (left button), y (middle) or z (right) axis. During every drag a
// joint tracker redraws only the moving joints. The view never writes into a dance: it changes
// its own pose and tells its parent by messages 0 (begin), 1 (step, the mouse point or 0) and 2
// (end). It may draw a stage floor under the figure and drag the view by it.
#pragma once

#include <cstdint>
#include <vector>

#include "dance/stage_floor.h"
#include "figure_drawing/skeleton_view.h"
#include "ik_skel/ik_skel.h"
#include "platform/graphics_manager.h"

class fvt_figure_edit_view_track;

// Messages a posing view sends its parent.
enum : int32_t {
    SEV_MESSAGE_BEGIN = 0,
    SEV_MESSAGE_STEP = 1,
    SEV_MESSAGE_END = 2,
};
// The sphere radius (pixels) of a limb pointing along the view.
constexpr float SEV_SPHERE_RADIUS_END_ON = 10.0f;
// A root drag takes at most this many selected joints.
constexpr int16_t SEV_ROOT_DRAG_MAX_JOINTS = 5;
constexpr double SEV_RADIANS_PER_DEGREE = 0.01745329252;

// A mouse point as the value of a step message: v in the high 16 bits, h in the low ones.
intptr_t sev_point_value_f(const gm_2d_point_type* point);
// Where the line through a and b meets the plane through plane_point with the normal; false,
// goal untouched, when the line runs parallel to the plane.
bool sev_drag_plane_goal_f(const coord3* a, const coord3* b, const coord3* plane_point, const coord3* normal,
                           coord3* goal);

class sev_skeleton_edit_view_class : public skv_skeleton_view {
public:
    // The skeleton view, then the posing state: drags, axis drags and limits on, root drag off,
    // an empty IK skeleton. Returns the error state (the caller disposes the view after one).
    bool init_skeleton_edit_view_e(ve_view_class* parent, int16_t item_id, int16_t kind, int16_t top, int16_t left,
                                   int16_t bottom, int16_t right, const char* title);

    // ---- editing ----
    // Shows the values (as from caller) and keeps a copy of them as the revert pose.
    bool edit_begin_e(SJV_VALUES_HNDL values, ve_view_class* caller);
    // The revert pose (owned by the view); null before edit_begin_e.
    SJV_VALUES_HNDL revert_joints_values_get_f() const { return revert_; }
    // Replaces the revert pose without disposing the old one.
    void revert_joints_values_set(SJV_VALUES_HNDL values) { revert_ = values; }
    // The floor drawn under the figure; null for none.
    SF_STAGE_FLOOR_HNDL stage_floor_get_f() const { return floor_; }
    // Takes the floor drawn under the figure (the view disposes it); null for none.
    void stage_floor_set(SF_STAGE_FLOOR_HNDL floor);
    // Joint drags (off: every drag does nothing) and control-key axis drags.
    void drag_enable(bool on) { drag_enabled_ = on; }
    void axis_drag_enable(bool on) { axis_drag_enabled_ = on; }
    // Limit clamping of axis drags and of the solver.
    void enable_joint_limits(bool on);
    // Root drags for several selected joints with the root, and the root turned to keep the
    // planted joints' orientations.
    void enable_root_drag(bool on) { root_drag_enabled_ = on; }
    void enable_root_drag_and_rotate(bool on) { rotate_with_root_drag_ = on; }
    // Whether the last joint drag was a root drag.
    bool is_root_drag() const { return root_drag_; }
    // The origin's move (metres) of the last root drag; zero after a chain drag.
    void skeleton_delta_origin_get(coord3* out) const { *out = delta_origin_; }
    // A tracker over the view for the selected joints, begun; false (nothing changed) when it
    // cannot be made.
    bool start_joint_tracker();
    // One redraw step of the tracker; nothing without one.
    void joint_track();
    // Ends, disposes and forgets the tracker; nothing without one.
    void end_joint_tracker();
    // The tracker of the drag in progress; null between drags.
    fvt_figure_edit_view_track* joint_tracker_get_f() const { return tracker_; }
    // Locks or reads turning of the current joint about axis 0..2.
    void angle_axis_lock_set(int16_t axis, bool locked);
    bool angle_axis_lock_get_f(int16_t axis);
    // The current joint's limb direction in the view's frame; untouched without one.
    void limb_line_get(coord3* out);
    // The selected joints' present pose becomes the skeleton's rest pose; the figure keeps its size.
    void skeleton_joints_default_set();
    // The first two selected joints become mirror twins (one alone: its own twin).
    void skeleton_joints_mirror_set();
    // Turns the current joint to `radians` about its reference axis, keeping its swing.
    void joint_orientation_twist(float radians);

    // ---- forward kinematics ----
    // The point of the unit sphere under (x, y): on the rim (z 0) outside it, else on the near
    // (-z, side false) or far (+z, side true) half.
    static void sphere_point_get(double x, double y, bool side, coord3* out);
    // The sphere radius (pixels) for a drag of the current joint grabbed at point.
    float sphere_radius_calc_f(const gm_2d_point_type* point);
    // The radius (pixels) the present drag uses.
    float sphere_radius_get_f() const { return sphere_radius_; }
    // Swings the current joint's limb onto the view-frame direction s, keeping its twist.
    void sphere_step(const coord3* s);
    // The forward drag's step for a mouse point (after the drag's start set the radius).
    void forward_step(const gm_2d_point_type* point);
    // Turns the current joint by (point.v - previous.v) x the axis drag scale about axis 0..2,
    // clamped to its limits while they are on; nothing for no vertical move or a locked axis.
    void axis_drag_step(int16_t axis, const gm_2d_point_type* point, const gm_2d_point_type* previous);
    // Radians per pixel of the present axis drag: 2 pi over the view's height.
    float axis_drag_scale_get_f() const { return axis_drag_scale_; }
    // q with its twist about axis 0..2 kept within the joint's limits (degrees) when limits are on.
    void joint_limits_clamp(int16_t joint, quaternion* q, int16_t axis);

    // ---- inverse kinematics ----
    // The IK skeleton over the view's skeleton and pose (owned by the view).
    IK_SKEL* ik_skel_get_f() const { return ik_; }
    // Refills the IK skeleton when the view's skeleton or pose record changed, or a fill failed.
    void ik_build_skel();
    // The chain drag, until the mouse is released; false when it cannot start.
    bool ik_drag_f(const gm_2d_point_type* point);
    // The root drag, until the mouse is released; false when it cannot start.
    bool ik_root_drag_f(const gm_2d_point_type* point);
    // Its three parts, each drag sending its messages.
    bool ik_chain_start_f(const gm_2d_point_type* point, int16_t joint);
    void ik_chain_step(const gm_2d_point_type* point);
    bool ik_chain_end_f();
    bool ik_root_start_f();
    void ik_root_step(const gm_2d_point_type* point);
    bool ik_root_end_f();
    // A sphere drag of the current joint driven by a direction (unit, view frame): forward in a
    // named range, else by the solver. Start answers whether it started.
    bool ik_start_sphere_drag();
    void ik_do_sphere_drag(const coord3* direction);
    bool ik_end_sphere_drag();
    // The handle of the chain or sphere drag in progress and its joint; -1 for none.
    int16_t ik_handle_id_get_f() const { return handle_id_; }
    int16_t handle_joint_get_f() const { return handle_joint_; }
    // The view's origin in IK units (metres x 100 / 16384 x the body scale); setting saturates
    // each component at the 16-bit range before the view takes it.
    void skeleton_float_origin_get(coord3* out);
    void skeleton_float_origin_set(const coord3* p);
    // IK world <-> view: the view's rotation applied to a world direction, and the world point
    // under a screen point at the drawing depth 0 (A) and 100 (B).
    void ik_view_rotation_get(quaternion* out);
    void ik_mouse_line_get(const gm_2d_point_type* point, coord3* a, coord3* b);
    // The screen point of an IK world point.
    void ik_world_to_screen(const coord3* world, gm_2d_point_type* out);

    // ---- virtual operations added, in slot order ----
    // Whether drawing takes the dancer's display attributes; false here.
    virtual bool display_with_attributes_get_f() { return false; }
    // Mirrors the selected joints of the pose.
    virtual bool mirror_e();
    // Back to the revert pose; answers it (null when none).
    virtual SJV_VALUES_HNDL revert_e();
    // The floor under the figure; nothing without one.
    virtual void stage_floor_draw();
    // The dancer whose attributes may be used; null here.
    virtual DT_DATA_HNDL dancer_get_f() { return nullptr; }

    // ---- replaced operations ----
    void dispose() override;
    void draw() override;
    int32_t mouse_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_up_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_right_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_right_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_right_up_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_mid_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_mid_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    int32_t mouse_mid_up_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    // Chooses and runs the drag: root, forward or chain (answers 1 when dragging is off).
    bool drag_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    // Handle children first, then the floor drag, then the skeleton view's press on empty space.
    bool non_skeleton_click_f(const gm_2d_point_type* point) override;
    int16_t color_scheme_get_f() override;
    void skeleton_color_get(gm_color_type* out) override;
    DT_DATA_HNDL joint_color_table_get_f() override;
    int16_t line_width_get_f() override;
    int16_t transfer_mode_get_f() override;
    // The skeleton view's, then the IK skeleton rebuilt.
    bool joints_values_set_e(SJV_VALUES_HNDL values) override;
    bool skeleton_set_e(SK_SKELETON_HNDL skeleton) override;
    // The skeleton view's origin, then the IK location to match.
    void skeleton_origin_set(const coord3* origin) override;

private:
    fvt_figure_edit_view_track* tracker_{};
    SJV_VALUES_HNDL revert_{};
    IK_SKEL* ik_{};
    int16_t handle_id_ = -1;
    int16_t handle_joint_ = -1;
    coord3 effector_start_{};
    coord3 delta_origin_{};
    bool drag_enabled_ = true;
    bool root_drag_enabled_ = false;
    bool limits_enabled_ = true;
    bool root_drag_ = false;
    bool rotate_with_root_drag_ = false;
    bool sphere_forward_ = false;
    bool axis_drag_enabled_ = true;
    std::vector<int16_t> root_handles_;
    float sphere_radius_ = SEV_SPHERE_RADIUS_END_ON;
    float axis_drag_scale_ = 0.0f;
    SF_STAGE_FLOOR_HNDL floor_{};

    // Whether a press with these modifiers is an axis drag.
    bool axis_drag_condition_f(int32_t modifiers);
    // The press of an axis drag: tracker started (false when it cannot be), scale set.
    bool axis_drag_press_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time);
    // A move or release while an axis drag runs.
    int32_t axis_drag_move_f(int16_t axis, const gm_2d_point_type* point, int32_t modifiers, int32_t time);
    int32_t axis_drag_release_f();
    // The forward drag, until the mouse is released.
    bool forward_drag_f(const gm_2d_point_type* point);
    // Follows the mouse from `from` until it is released, calling step at every move.
    template <class Step>
    void mouse_follow(gm_2d_point_type from, Step step);
    // IK helpers.
    int32_t body_scale_f();
    void chain_anchor_set(int16_t joint);
    int16_t drag_handle_make_f(const gm_2d_point_type* point, int16_t joint);
    void single_joint_goal_get(const gm_2d_point_type* point, coord3* goal);
    void sphere_goal_get(const coord3* s, coord3* goal);
    bool chain_goal_get_f(const gm_2d_point_type* point, coord3* goal);
    void handle_goal_solve(const coord3* goal);
    void root_handles_release();
    void pivots_toggle();
    // The IK location lives in the skeleton's root offset, a stored field: a drag holds the
    // figure's own value and gives it back at its end, so posing never changes a saved figure.
    void ik_location_hold();
    void ik_location_release();
    void view_origin_in_ik_set();
    coord3 root_offset_{};
    bool root_offset_held_ = false;
};

template <class Step>
void sev_skeleton_edit_view_class::mouse_follow(gm_2d_point_type from, Step step) {
    gm_2d_point_type at = from;
    do {
        step(&at);
        joint_track();
    } while (gm_mouse_still_down_f() && gm_mouse_change_wait(at, &at));
}
