/*
 * Poses a human figure through the edit view and checks the results against geometry worked out by
 * hand: inverse kinematics mapping, the drag sphere, axis drags, revert, mirroring, the rest pose
 * and twist. Tests drive the view by direct calls, then read back a limb's drawn points, direction
 * or quaternion. Changes within a test add up, so later checks start from the pose that earlier
 * steps left unless it is restored. Points are given v first, then h.
 */
#include "figure_drawing/skeleton_edit_view.h"

#include <cmath>
#include <numbers>

#include "dance/dancer.h"
#include "figure_drawing/figure_edit_view_track.h"
#include "posing_view_fixture.h"
#include "skeleton/skeleton_joint_ranges.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The angle (radians) of the rotation that takes a to b.
float turn_between(const quaternion& a, const quaternion& b) {
    // The sign is dropped because q and -q are the same rotation, so the result lies between 0 and
    // pi and says nothing of direction. Both arguments must have unit length.
    const float dot = std::fabs(a.w * b.w + a.axis.x * b.axis.x + a.axis.y * b.axis.y + a.axis.z * b.axis.z);
    // Rounding can push the dot product just above 1, where acos gives NaN, hence the cap. A half
    // turn has a dot of 0, so acos gives pi/2 and the result is pi.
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
        // t is where the joint projects onto the line, in units of d, so d needs no normalising;
        // off is what remains at right angles, and its length is the distance from joint to line.
        const float t = (to.x * d.x + to.y * d.y + to.z * d.z) / (d.x * d.x + d.y * d.y + d.z * d.z);
        const coord3 off{to.x - t * d.x, to.y - t * d.y, to.z - t * d.z};
        EXPECT_LT(vector_length(&off), 0.005f) << name;
    }
    EXPECT_TRUE(view_->ik_chain_end_f());
}

TEST_F(PosingViewTest, SpherePointsOutsideTheSphereLieOnItsRim) {
    // Points outside the unit circle are scaled back onto it: (3, 4) has length 5 and becomes
    // (0.6, 0.8) with z 0. Inside, z is the root of 1 - x² - y², so (0.6, 0) gives 0.8, negative
    // unless side is true.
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
    // Pointed along negative z the limb has almost no drawn length, so the grab point that gave a
    // radius above 40 now gives the fixed end-on one.
    view_->sphere_step(&at_viewer);
    EXPECT_FLOAT_EQ(view_->sphere_radius_calc_f(&grab), SEV_SPHERE_RADIUS_END_ON);
}

TEST_F(PosingViewTest, AForwardStepSwingsTheLimbTowardsTheMouse) {
    view_->enable_joint_limits(false);
    select({"Right Forearm"});
    const int16_t forearm = joint("Right Forearm");
    const gm_2d_point_type p = pivot(forearm);
    // The targets lie right of, above, and down and left of the pivot, as v grows downwards. The
    // pose isn't reset between them, so each step starts where the last one left the forearm.
    for (const auto& target : {at(p.v, p.h + 200), at(p.v - 200, p.h), at(p.v + 120, p.h - 120)}) {
        view_->sphere_radius_calc_f(&target);
        view_->forward_step(&target);
        const gm_2d_point_type e = extent(forearm), q = pivot(forearm);
        const double want = std::atan2(target.v - q.v, target.h - q.h), got = std::atan2(e.v - q.v, e.h - q.h);
        // The two angles may lie on either side of the jump at pi: 3.1 against -3.1 differ by 6.2,
        // which remainder brings to about -0.08.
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
    // Plays a whole press, move and release from one fixed point, leaves the resulting orientation
    // in now and returns the answer to the press. The last arguments, 0, 1 and 2, turn up later in
    // the window's messages.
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
    // Strokes add up: this second half turn makes 360 degrees, which turn_between can't tell from
    // rest.
    stroke(height / 2, 0);
    EXPECT_NEAR(turn_between(rest, now), 0.0f, 0.02f) << "the whole height: a full turn";
    stroke(0, 150);
    EXPECT_NEAR(turn_between(rest, now), 0.0f, 0.02f) << "across: nothing";
    stroke(height / 4, 0);
    EXPECT_NEAR(turn_between(rest, now), kPi / 2, 0.01f) << "limits off: past the maximum";
    // The last stroke left the forearm at 90 degrees; back at rest, the next angle comes from one
    // stroke alone.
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

namespace {

// A posing view that takes its look from a dancer when asked to.
class dancer_posing_view : public sev_skeleton_edit_view_class {
public:
    DT_DATA_HNDL dancer_get_f() override { return dancer; }
    bool display_with_attributes_get_f() override { return with_attributes; }
    DT_DATA_HNDL dancer{};
    bool with_attributes = false;
};

TEST_F(PosingViewTest, RevertMirrorTwinsAndTheRestPose) {
    SJV_VALUES_HNDL pose = FigureFilesFixture::arms_out_knee_raised(human_);
    ASSERT_FALSE(view_->edit_begin_e(pose, nullptr));
    select({"Right Upper Arm"});
    const coord3 up{0.0f, 1.0f, 0.0f};
    view_->sphere_step(&up);
    EXPECT_FALSE(sjv_joints_values_equal_f(view_->joints_values_get_f(), pose, nullptr));
    EXPECT_EQ(view_->revert_e(), view_->revert_joints_values_get_f());
    EXPECT_TRUE(sjv_joints_values_equal_f(view_->joints_values_get_f(), pose, nullptr)) << "back to what was passed";

    // Mirroring the right arm gives it the left arm's pose reflected.
    select({"Right Upper Arm", "Left Upper Arm"});
    ASSERT_FALSE(view_->mirror_e());
    uq_quaternion right{}, left{};
    view_->joint_orientation_get(joint("Right Upper Arm"), &right);
    // pose still holds the left arm from before the mirroring, so it serves as the reference. Only
    // the size of z is compared, since a reflection may flip its sign.
    sjv_joint_orientation_get(pose, joint("Left Upper Arm"), &left);
    EXPECT_NEAR(std::abs(right.axis.z), std::abs(left.axis.z), 2) << "the twins swapped, reflected";
    sjv_joints_values_dispose(pose);

    select({"Right Hand"});
    view_->skeleton_joints_mirror_set();
    EXPECT_EQ(skj_joint_mirror_get_f(human_, joint("Right Hand")), joint("Right Hand")) << "one joint: its own twin";
    select({"Right Hand", "Left Hand"});
    view_->skeleton_joints_mirror_set();
    EXPECT_EQ(skj_joint_mirror_get_f(human_, joint("Right Hand")), joint("Left Hand"));

    // The pose of the selected arm becomes the figure's rest pose; the figure keeps its size.
    select({"Right Forearm"});
    view_->sphere_step(&up);
    // Read before the call below rewrites the figure's rest pose, as the check needs the earlier
    // height.
    const float height = view_->skeleton_height_get_f();
    view_->skeleton_joints_default_set();
    uq_quaternion rest[64]{};
    sjv_joints_orientation_default_get(human_, rest, nullptr);
    uq_quaternion posed{};
    view_->joint_orientation_get(joint("Right Forearm"), &posed);
    EXPECT_NEAR(rest[joint("Right Forearm")].w, posed.w, 2);
    EXPECT_NEAR(view_->skeleton_height_get_f(), height, height * 0.01f);
}

TEST_F(PosingViewTest, TheLookComesFromTheDancerOnlyWithAttributesOn) {
    auto* view = new dancer_posing_view;
    ASSERT_FALSE(view->init_skeleton_edit_view_e(win_, 2, 20, 10, 10, 200, 200, nullptr));
    view->dancer = dr_dancer_create_f(1, 'A', human_);
    ASSERT_TRUE(view->dancer);
    dr_dancer_line_width_set(view->dancer, 3, 1);
    dr_dancer_transfer_mode_set(view->dancer, 10);
    // The dancer already holds 3 and 10, yet the view answers 1 and 8 while attributes are off.
    // The switch is read at each call, so flipping it needs no other update.
    EXPECT_EQ(view->line_width_get_f(), 1);
    EXPECT_EQ(view->transfer_mode_get_f(), 8);
    EXPECT_EQ(view->color_scheme_get_f(), SKV_COLOR_SCHEME_DEFAULT);
    view->with_attributes = true;
    EXPECT_EQ(view->line_width_get_f(), 3);
    EXPECT_EQ(view->transfer_mode_get_f(), 10);
    EXPECT_EQ(view->color_scheme_get_f(), dr_dancer_color_scheme_get_f(view->dancer));
    // The view still exists here, so its handle is cleared at once and can't lead to the disposed
    // dancer.
    dt_data_dispose(view->dancer);
    view->dancer = nullptr;
}

TEST_F(PosingViewTest, TwistTurnsAboutTheReferenceAxisKeepingTheSwing) {
    select({"Right Forearm"});
    const coord3 out{-1.0f, 0.0f, 0.0f};
    view_->sphere_step(&out);
    coord3 limb{};
    view_->limb_line_get(&limb);
    EXPECT_NEAR(limb.x, -1.0f, 0.02f) << "the limb in the view's frame";
    // The split into swing and twist has to follow the step above, since that is the swing the
    // twist must keep.
    view_->twist_decompose();
    view_->joint_orientation_twist(1.0f);
    coord3 after{};
    view_->limb_line_get(&after);
    EXPECT_NEAR(after.x, limb.x, 0.02f) << "a twist leaves the limb where it points";
    EXPECT_NEAR(after.y, limb.y, 0.02f);
    quaternion twist{};
    view_->twist_get(&twist, nullptr);
    // A unit quaternion's w is the cosine of half its angle: 1 radian gives about 0.878, and twice
    // its acos gives 1 again.
    EXPECT_NEAR(2.0f * std::acos(twist.w), 1.0f, 1e-3f);
}

} // namespace
