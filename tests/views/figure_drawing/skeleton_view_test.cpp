/*
 * Drives a skeleton view of a three-joint chain with keys, scripted presses and direct calls, then
 * reads back its style, selection, drags and joint frames. Mouse tests mostly use press(), which
 * plays its events through the event loop on a virtual clock and by default lets the double-click
 * time pass, so one press can't pair with the next. How long a press is held and how far it moves
 * decide between click, drag and menu. Tests that give the view a skeleton of their own dispose
 * the view before that skeleton.
 */
#include "figure_drawing/skeleton_view.h"

#include <cmath>

#include "figure_drawing/orthogonal_view.h"
#include "view_framework/twist_axis_control.h"
#include "figure_drawing/joint_selection_menu.h"
#include "platform/menu.h"
#include "skeleton/joint.h"
#include "skeleton/skeleton_joint_ranges.h"
#include "skeleton_view_fixture.h"

namespace {

const std::vector<int16_t> kAll{0, 1, 2}, kNone{};

TEST_F(SkeletonViewTest, StyleLettersChooseTheStyleAndKeepPivotPoints) {
    // Letters work in either case, while 'q' stands for no style and leaves the previous row's
    // sticks in place. The rows share one view, so their order matters for that last one.
    const struct {
        int32_t key;
        skd_drawing_style_type style;
    } cases[] = {{'I', SKD_STYLE_CONTOURS}, {'o', SKD_STYLE_OUTLINE}, {'P', SKD_STYLE_GEOMETRY},
                 {'u', SKD_STYLE_EXTENTS},  {'Y', SKD_STYLE_STICKS},  {'q', SKD_STYLE_STICKS}};
    for (const auto& c : cases) {
        EXPECT_FALSE(view_->key(c.key, 0, 0, 0)) << "the base's answer";
        EXPECT_EQ(view_->drawing_style_get_f(), c.style) << char(c.key);
    }
    view_->drawing_style_set(SKD_STYLE_PIVOT_POINTS | SKD_STYLE_STICKS);
    view_->key('O', 0, 0, 0);
    EXPECT_EQ(view_->drawing_style_get_f(), SKD_STYLE_PIVOT_POINTS | SKD_STYLE_OUTLINE) << "pivot points stay on";
}

TEST_F(SkeletonViewTest, AQuickClickSelectsTheJointAloneAndEmptySpaceNothing) {
    ASSERT_FALSE(view_->joints_selection_change_all_e(true));
    press(stick_middle(1));
    EXPECT_EQ(selected(), std::vector<int16_t>{1});
    press({150, 50}); // v, h: beside the figure
    EXPECT_EQ(selected(), kNone);
    EXPECT_EQ(mn_menu_item_count_get_f(JSM_MENU_ID), 0) << "released at once: no joint menu";
}

TEST_F(SkeletonViewTest, ADoubleClickWithinFivePixelsSelectsEveryJoint) {
    const gm_2d_point_type empty{150, 50}; // v, h: beside the figure
    // The distance is the sum of both offsets: 4 and 2 make 6 and fail, though the straight line
    // is only about 4.5 pixels.
    const struct {
        gm_2d_point_type first;
        int16_t dh, dv;
        std::vector<int16_t> selection;
    } cases[] = {{stick_middle(1), 0, 0, kAll},
                 {empty, 5, 0, kAll},
                 {empty, 0, -5, kAll},
                 {empty, 6, 0, kNone},
                 {empty, 4, 2, kNone}};
    for (const auto& c : cases) {
        // This press doesn't advance the clock afterwards, so the second falls within the
        // double-click time; the second one does, which keeps the rows apart.
        press(c.first, 2, {-1, -1}, 0, true);
        press({int16_t(c.first.v + c.dv), int16_t(c.first.h + c.dh)});
        EXPECT_EQ(selected(), c.selection) << c.first.h << ": " << c.dh << "," << c.dv;
    }
    press(empty);
    press(empty); // the same spot after the double-click time
    EXPECT_EQ(selected(), kNone);
}

TEST_F(SkeletonViewTest, AHeldPressDragsTheJointOnlyPastFivePixels) {
    const gm_2d_point_type on = stick_middle(0);
    // The move comes at tick 25, with the button down until tick 40. Offsets add up here too: 5
    // along h is no drag, while the 3 and 3 of the second press make 6 and start one.
    press(on, 40, {on.v, int16_t(on.h + 5)}, 25);
    EXPECT_TRUE(view_->drags.empty());
    EXPECT_EQ(selected(), std::vector<int16_t>{0});
    press(on, 40, {int16_t(on.v + 3), int16_t(on.h + 3)}, 25);
    ASSERT_FALSE(view_->drags.empty());
    EXPECT_EQ(view_->drags.back().h, on.h) << "the drag starts where the joint was taken";
    EXPECT_EQ(view_->drags.back().v, on.v);
    EXPECT_EQ(view_->drag_joint_get_f(), 0);
}

TEST_F(SkeletonViewTest, HoldingAJointOfALargerSelectionKeepsIt) {
    ASSERT_FALSE(view_->joints_selection_change_all_e(true));
    // A quick click here would leave only joint 1; the longer hold without movement leaves the
    // selection as it was.
    press(stick_middle(1), 30);
    EXPECT_EQ(selected(), kAll);
}

TEST_F(SkeletonViewTest, HoldingOnEmptySpaceOffersTheJointMenu) {
    mn_menu_load(JSM_MENU_ID);
    press({150, 50}, 10);
    EXPECT_EQ(mn_menu_item_count_get_f(JSM_MENU_ID), JSM_FIXED_ITEMS) << "released before 40 ticks";
    press({150, 50}, 50);
    EXPECT_EQ(mn_menu_item_count_get_f(JSM_MENU_ID), JSM_FIXED_ITEMS + 1 + 3) << "the menu was built and shown";
    mn_menu_dispose(JSM_MENU_ID);
}

TEST_F(SkeletonViewTest, ClicksOnOverlappingJointsCycleThroughThem) {
    // Three joints in one place: their boxes cover one another.
    SK_SKELETON_HNDL stack = FigureDrawingTest::chain(3);
    // The offset and its units are both zeroed, so joints 1 and 2 sit on their parent's pivot.
    for (int16_t j = 1; j < 3; ++j) {
        const coord3 none{};
        const UN_COORD3 no_units{};
        skj_joint_offset_set_e(stack, j, &none);
        skj_joint_offset_units_set_e(stack, j, &no_units);
    }
    view_->drawing_style_set(SKD_STYLE_EXTENTS);
    ASSERT_FALSE(view_->skeleton_set_e(stack));
    const gm_2d_point_type on = stick_middle(0);
    for (int16_t expected : {0, 1, 2, 0}) {
        press(on);
        EXPECT_EQ(selected(), std::vector<int16_t>{expected});
    }
    view_->dispose();
    sk_skeleton_hndl_dispose(stack);
}

// A press held still on three stacked joints pops the Select Joint menu (released over its
// first item, joint 0): a joint chosen that is in the selection keeps the whole selection, as a
// chain set up for a drag; one outside it is selected alone.
TEST_F(SkeletonViewTest, AJointChosenFromTheSelectJointMenuKeepsTheSelectionItIsIn) {
    SK_SKELETON_HNDL stack = FigureDrawingTest::chain(3);
    for (int16_t j = 1; j < 3; ++j) {
        const coord3 none{};
        const UN_COORD3 no_units{};
        skj_joint_offset_set_e(stack, j, &none);
        skj_joint_offset_units_set_e(stack, j, &no_units);
    }
    for (int16_t j = 0; j < 3; ++j) ASSERT_EQ(skj_joint_name_set_e(stack, j, std::string(1, char('a' + j)).c_str()), 0);
    view_->drawing_style_set(SKD_STYLE_EXTENTS);
    ASSERT_FALSE(view_->skeleton_set_e(stack));
    const gm_2d_point_type on = stick_middle(0);
    // Joint 0 is the one chosen in each row. It belongs to the first two selections, which stay,
    // but not to {1, 2}, which gives way to {0}.
    const struct { std::vector<int16_t> before, after; } cases[] = {{kAll, kAll}, {{0, 1}, {0, 1}}, {{1, 2}, {0}}};
    for (const auto& c : cases) {
        JTS_SELECTION_HNDL selection = jts_joint_selection_create_f(stack);
        for (int16_t j : c.before) jts_joint_selection_set(selection, j, true);
        ASSERT_FALSE(view_->joints_selection_change_e(selection));
        jts_joint_selection_dispose(selection);
        // Held still past the hold time, then onto the menu's first item and let go there.
        const uint32_t now = hs_ticks_f();
        const gm_2d_point_type g = global(on);
        hs_headless_event_push(sdl_mouse_event(SDL_MOUSEBUTTONDOWN, g.h, g.v), now);
        // The move onto the item comes 2 ticks after the hold time and the release one tick later,
        // so the hold has run out before the pointer moves.
        hs_headless_event_push(sdl_mouse_event(SDL_MOUSEMOTION, g.h + 20, g.v + 2), now + SKV_HOLD_TICKS + 2);
        hs_headless_event_push(sdl_mouse_event(SDL_MOUSEBUTTONUP, g.h + 20, g.v + 2), now + SKV_HOLD_TICKS + 3);
        EventRecord event{};
        while (he_event_next_wait_f(HE_EVERY_EVENT, &event, 1, nullptr)) ev_event_dispatch_f(&event, 0);
        // Without this the next row's press on the same spot could count as a double click and
        // select every joint.
        hs_headless_ticks_advance(60);
        EXPECT_EQ(selected(), c.after) << c.before.size() << " selected from " << c.before.front();
    }
    view_->dispose();
    sk_skeleton_hndl_dispose(stack);
}

TEST_F(SkeletonViewTest, AClickGathersTheNamedRangeWhichCountsOnce) {
    ASSERT_FALSE(sjr_skeleton_joint_range_add_e(figure_, 0, 1));
    press(stick_middle(1));
    EXPECT_EQ(selected(), (std::vector<int16_t>{0, 1}));
    EXPECT_EQ(view_->joints_selected_count_f(), 1);
    EXPECT_EQ(view_->joint_selected_get_f(), 0) << "the range's start is the current joint";
    view_->gather_ranges_set(false);
    press(stick_middle(1));
    EXPECT_EQ(selected(), std::vector<int16_t>{1});
}

TEST_F(SkeletonViewTest, APoseOfAnotherSkeletonClearsTheSelectionAndRePins) {
    view_->joint_selected_set(2);
    SJV_VALUES_HNDL pose = view_->joints_values_get_duplicate_f();
    ASSERT_TRUE(pose);
    uq_quaternion upside_down{};
    // Half a turn about z leaves the chain hanging from its root, so the origin has to rise for
    // the lowest point to meet the floor.
    uq_rotatez(&upside_down, 3.14159265f);
    sjv_joint_orientation_set(pose, 0, &upside_down);
    ASSERT_FALSE(view_->joints_values_change_e(pose, nullptr));
    EXPECT_EQ(selected(), std::vector<int16_t>{2}) << "the same skeleton keeps the selection";
    coord3 origin{};
    view_->skeleton_origin_get(&origin);
    EXPECT_GT(origin.y, 1.0f) << "the hanging figure is lifted onto the floor";
    sjv_joints_values_dispose(pose);

    SK_SKELETON_HNDL other = FigureDrawingTest::chain(2);
    ASSERT_FALSE(view_->skeleton_set_e(other));
    EXPECT_EQ(selected(), kNone);
    view_->skeleton_origin_get(&origin);
    EXPECT_NEAR(origin.y, 0.0f, 1e-3f) << "standing at rest";
    ASSERT_FALSE(view_->joints_values_reset_e(false));
    view_->dispose();
    sk_skeleton_hndl_dispose(other);
}


bool near(const quaternion& a, const quaternion& b) {
    // Compares rotations, so q and -q count as equal. The dot product of unit quaternions is the
    // cosine of half the angle between them, so the tolerance of 1e-3 lets through differences of
    // up to about 5 degrees.
    const float same = a.w * b.w + a.axis.x * b.axis.x + a.axis.y * b.axis.y + a.axis.z * b.axis.z;
    return std::fabs(std::fabs(same) - 1.0f) < 1e-3f;
}

TEST_F(SkeletonViewTest, TheCurrentJointsFramesFollowTheViewAndThePose) {
    SJV_VALUES_HNDL pose = view_->joints_values_get_duplicate_f();
    ASSERT_TRUE(pose);
    quaternion turns[3];
    // The axes and angles all differ: rotations about different axes don't commute, so a product
    // taken in the wrong order wouldn't match.
    qt_rotatex(&turns[0], 0.3f);
    qt_rotatez(&turns[1], 0.5f);
    qt_rotatey(&turns[2], 0.7f);
    for (int16_t j = 0; j < 3; ++j) sjv_joint_orientation_float_set(pose, j, &turns[j]);
    ASSERT_FALSE(view_->joints_values_change_e(pose, nullptr));
    sjv_joints_values_dispose(pose);
    view_->rotate_set(30.0f, 1);
    view_->joint_selected_set(2);
    view_->selection_changed(nullptr, 0);

    quaternion view{}, body{}, parent{}, all{}, all_inverse{}, total{}, expected{};
    view_->view_xfms_get(&view);
    quaternion turned{};
    qt_rotatey(&turned, 30.0f * 0.017453292f);
    // Either direction of the 30 degree turn is accepted; qt_invert overwrites turned, and runs
    // only when the first comparison fails.
    EXPECT_TRUE(near(view, turned) || near(view, *qt_invert(&turned, &turned))) << "the view's turn about y";
    view_->body_xfms_get(&body, nullptr);
    EXPECT_TRUE(near(body, *qt_multiply(&expected, &view, &turns[0]))) << "the view with the root's orientation";
    view_->parent_xfms_get(&parent, nullptr);
    // Joint 1 is the only one between root 0 and the current joint 2; the root's own turn belongs
    // to body.
    EXPECT_TRUE(near(parent, turns[1])) << "the ancestors below the root";
    view_->all_xfms_get(&all, &all_inverse);
    EXPECT_TRUE(near(all, *qt_multiply(&expected, &body, &parent)));
    quaternion identity{};
    EXPECT_TRUE(near(*qt_multiply(&identity, &all, &all_inverse), quaternion{1.0f, {}}));
    view_->total_joint_xfms_get(&total);
    // Written out, this is the view, turns[0], turns[1] and turns[2] multiplied in that order.
    EXPECT_TRUE(near(total, *qt_multiply(&expected, &all, &turns[2])));

    view_->joint_selected_set(0);
    view_->selection_changed(nullptr, 0);
    view_->body_xfms_get(&body, nullptr);
    // With the root itself current, its own orientation is left out of the frame.
    EXPECT_TRUE(near(body, view)) << "the root's frame is the view's";
}

TEST_F(SkeletonViewTest, JointAnglesReadBackWhatWasWrittenForEachAxis) {
    view_->joint_selected_set(1);
    // The same three angles go through each axis setting, so reading has to take the orientation
    // apart in the way that writing put it together; the slack is 0.2 degrees.
    for (char axis : {0, 1, 2, 4}) {
        skj_joint_axis_set_e(figure_, 1, axis);
        const coord3 written{10.0f, -20.0f, 30.0f};
        view_->joint_angles_set(&written);
        coord3 read{};
        view_->joint_angles_get(&read);
        EXPECT_NEAR(read.x, written.x, 0.2f) << int(axis);
        EXPECT_NEAR(read.y, written.y, 0.2f) << int(axis);
        EXPECT_NEAR(read.z, written.z, 0.2f) << int(axis);
    }
    uq_quaternion other{};
    view_->joint_orientation_get(0, &other);
    EXPECT_EQ(other.w, 16384) << "other joints stay at rest";
}

TEST_F(SkeletonViewTest, TheSideViewStripAndTheTwistAxisControlSteerTheView) {
    orv_orthogonal_view* strip =
        orv_orthogonal_view::create_orthogonal_view_f(win_, 2, ORV_ITEM_KIND, 5, 10, 35, 130, "");
    ASSERT_NE(strip, nullptr);
    ASSERT_FALSE(view_->control_add_e(strip));
    // The strip runs from h 10 to 130, so three equal buttons are 40 wide and the middle one spans
    // 50 to 90, with 70 at its centre.
    const gm_2d_point_type middle{20, 70}; // v, h: the middle of three buttons
    EXPECT_TRUE(strip->click_f(&middle, 0, 0));
    EXPECT_FLOAT_EQ(view_->rotate_get_f(1), 90.0f) << "the right view";

    tac_twist_axis_control* twist =
        tac_twist_axis_control::twist_axis_control_create_f(win_, 3, 250, 330, 281, 370, "Twist", "Axis", view_);
    ASSERT_NE(twist, nullptr);
    view_->joint_selected_set(1);
    // The axis is kept on the figure, so the check reads figure_ and not the view.
    twist->item_choosen_handle(4);
    EXPECT_EQ(skj_joint_axis_get_f(figure_, 1), 3) << "item 4 is the current joint's axis 3";
}

} // namespace
