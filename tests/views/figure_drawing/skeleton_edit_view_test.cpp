#include "figure_drawing/skeleton_edit_view.h"

#include <cmath>
#include <numbers>

#include "figure_drawing/figure_edit_view_track.h"
#include "posing_view_fixture.h"
#include "skeleton/skeleton_joint_ranges.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The angle (radians) of the rotation that takes a to b.
float turn_between(const quaternion& a, const quaternion& b) {
    const float dot = std::fabs(a.w * b.w + a.axis.x * b.axis.x + a.axis.y * b.axis.y + a.axis.z * b.axis.z);
    return 2.0f * std::acos(std::min(1.0f, dot));
}

TEST_F(PosingViewTest, IkWorldAndTheDrawingAgree) {
    view_->rotate_set(-30.0f, 1);
    view_->rotate_set(20.0f, 0);
    view_->view_changed(nullptr, V3C_CHANGE_ROTATION);
    const coord3 moved{0.4f, 0.1f, -0.3f};
    view_->skeleton_origin_set(&moved);
    select({"Right Hand"});
    ASSERT_TRUE(view_->ik_chain_start_f(nullptr, joint("Right Hand"))) << "holds the IK location for the drag";
    for (const char* name : {"Pelvis", "Right Hand", "Left Foot", "Head"}) {
        gm_2d_point_type drawn = pivot(joint(name)), mapped{};
        const coord3 w = world(joint(name));
        view_->ik_world_to_screen(&w, &mapped);
        // The 2.14 drawing and the float IK differ by a few pixels at most.
        EXPECT_NEAR(mapped.h, drawn.h, 4) << name;
        EXPECT_NEAR(mapped.v, drawn.v, 4) << name;
        // The mouse line through the mapped point passes the joint (within two pixels).
        coord3 a{}, b{};
        view_->ik_mouse_line_get(&mapped, &a, &b);
        const coord3 d{b.x - a.x, b.y - a.y, b.z - a.z}, to{w.x - a.x, w.y - a.y, w.z - a.z};
        const float t = (to.x * d.x + to.y * d.y + to.z * d.z) / (d.x * d.x + d.y * d.y + d.z * d.z);
        const coord3 off{to.x - t * d.x, to.y - t * d.y, to.z - t * d.z};
        EXPECT_LT(vector_length(&off), 0.005f) << name;
    }
    EXPECT_TRUE(view_->ik_chain_end_f());
}

TEST_F(PosingViewTest, SpherePointsOutsideTheSphereLieOnItsRim) {
    const struct {
        double x, y;
        bool side;
        coord3 expected;
    } cases[] = {{3.0, 4.0, false, {0.6f, 0.8f, 0.0f}},
                 {0.6, 0.0, false, {0.6f, 0.0f, -0.8f}},
                 {0.6, 0.0, true, {0.6f, 0.0f, 0.8f}},
                 {0.0, 0.0, false, {0.0f, 0.0f, -1.0f}},
                 {1.0, 0.0, false, {1.0f, 0.0f, 0.0f}}};
    for (const auto& c : cases) {
        coord3 s{};
        sev_skeleton_edit_view_class::sphere_point_get(c.x, c.y, c.side, &s);
        EXPECT_NEAR(s.x, c.expected.x, 1e-6f) << c.x << "," << c.y;
        EXPECT_NEAR(s.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(s.z, c.expected.z, 1e-6f);
    }
}

TEST_F(PosingViewTest, ALimbSwungAtTheViewerHasASphereOfTenPixels) {
    view_->rotate_set(25.0f, 1);
    view_->view_changed(nullptr, V3C_CHANGE_ROTATION);
    select({"Right Forearm"});
    const gm_2d_point_type grab = at(pivot(joint("Right Forearm")).v + 30, pivot(joint("Right Forearm")).h + 40);
    EXPECT_GT(view_->sphere_radius_calc_f(&grab), 40.0f) << "a limb across the view";
    const coord3 at_viewer{0.0f, 0.0f, -1.0f};
    view_->sphere_step(&at_viewer);
    EXPECT_FLOAT_EQ(view_->sphere_radius_calc_f(&grab), SEV_SPHERE_RADIUS_END_ON);
}

TEST_F(PosingViewTest, AForwardStepSwingsTheLimbTowardsTheMouse) {
    view_->enable_joint_limits(false);
    select({"Right Forearm"});
    const int16_t forearm = joint("Right Forearm");
    const gm_2d_point_type p = pivot(forearm);
    for (const auto& target : {at(p.v, p.h + 200), at(p.v - 200, p.h), at(p.v + 120, p.h - 120)}) {
        view_->sphere_radius_calc_f(&target);
        view_->forward_step(&target);
        const gm_2d_point_type e = extent(forearm), q = pivot(forearm);
        const double want = std::atan2(target.v - q.v, target.h - q.h), got = std::atan2(e.v - q.v, e.h - q.h);
        EXPECT_NEAR(std::remainder(got - want, 2 * std::numbers::pi), 0.0, 0.1) << target.h << "," << target.v;
    }
}

TEST_F(PosingViewTest, AnAxisDragTurnsByTheViewsHeightAndStopsAtTheLimit) {
    select({"Right Forearm"});
    const int16_t forearm = joint("Right Forearm");
    skj_joint_limits_set(human_, forearm, 1, 30.0f, -30.0f);
    const int16_t height = view_->height_get_f();
    quaternion rest{}, now{};
    view_->joint_orientation_float_get(forearm, &rest);
    auto stroke = [&](int dv, int dh, int32_t modifiers = UT_CONTROL_KEY) {
        const gm_2d_point_type from = at(100, 300), to = at(100 + dv, 300 + dh);
        const int32_t answer = view_->mouse_mid_down_f(&from, modifiers, 0);
        view_->mouse_mid_move_f(&to, modifiers, 1);
        view_->mouse_mid_up_f(&to, modifiers, 2);
        view_->joint_orientation_float_get(forearm, &now);
        return answer;
    };
    view_->enable_joint_limits(false);
    EXPECT_EQ(stroke(height / 2, 0), VE_MOUSE_CAPTURED);
    EXPECT_NEAR(turn_between(rest, now), kPi, 0.01f) << "half the height: half a turn";
    stroke(height / 2, 0);
    EXPECT_NEAR(turn_between(rest, now), 0.0f, 0.02f) << "the whole height: a full turn";
    stroke(0, 150);
    EXPECT_NEAR(turn_between(rest, now), 0.0f, 0.02f) << "across: nothing";
    stroke(height / 4, 0);
    EXPECT_NEAR(turn_between(rest, now), kPi / 2, 0.01f) << "limits off: past the maximum";
    view_->joint_orientation_float_set(forearm, &rest);
    view_->enable_joint_limits(true);
    stroke(height / 4, 0);
    EXPECT_NEAR(turn_between(rest, now), 30.0f * kPi / 180.0f, 0.01f) << "limits on: stops at the maximum";
    EXPECT_EQ(win_->messages, (std::vector<int32_t>{0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2}));

    // With two joints selected a control press is no axis drag: it goes on to the click.
    select({"Right Forearm", "Right Hand"});
    const gm_2d_point_type press = at(100, 300);
    EXPECT_EQ(view_->mouse_down_f(&press, UT_CONTROL_KEY, 0), VE_MOUSE_CLICK);
    EXPECT_EQ(view_->joint_tracker_get_f(), nullptr);
}

} // namespace
