/*
 * Poses a dancer through the figure editor by joint drags, limb chains, queued mouse events, axis
 * widgets and typed numbers, and checks what reaches the dance, its undo state and the other
 * windows. Two poses are compared throughout: pose_of reads the one held by the dance, and fev()
 * holds the one on view. An edit travels from the view to the dance; after an undo made directly
 * on the document, dn_dance_enter_body_current_frame_update carries the dance's pose back to the
 * view. A dancer is entered and joints are selected before a drag, since both decide what the edit
 * falls on.
 */
#include <cmath>
#include <numbers>
#include <utility>

#include "core/utilities.h"
#include "dance_commands/dance_commands.h"
#include "documents/preferences.h"
#include "edit_motion/edit_bracket.h"
#include "figure_editor/body_commands.h"
#include "platform/event_loop.h"
#include "support/sdl_mouse_event.h"
#include "figure_editor_fixture.h"
#include "host/memory/memory.h"
#include "timeline/time_view.h"
#include "timeline/timeline_window.h"
#include "view_framework/buttons.h"
#include "view_framework/numeric_edits.h"
#include "widgets/angle_widget.h"

namespace {

using FigureEditorPosing = FigureEditorTest;

// The pose is read from the dance before the drag, after it and after a single undo. Had the drag
// been recorded as several steps, one undo would stop at a pose partway and the third reading
// would differ from the first.
TEST_F(FigureEditorPosing, AJointDragIsOneUndoStepNamed75ThatRestoresThePose) {
    DT_DATA_HNDL dancer = dancer_add();
    ASSERT_TRUE(enter(dancer, 0));
    SJV_VALUES_HNDL before = pose_of(dancer, 0);
    select_joints({"Right Hand"});
    drag("Right Hand", -60, 40, 4);
    ASSERT_FALSE(em_error_occurred_f());
    EXPECT_EQ(dc_document_command_get_f(document_), FEW_COMMAND_POSE_DRAG);
    EXPECT_TRUE(drf_dancer_frame_is_key_f(dancer, 0, DT_DATA_KIND_KEY_BODY_ANGLES));
    SJV_VALUES_HNDL dragged = pose_of(dancer, 0);
    EXPECT_FALSE(poses_equal(before, dragged)) << "the drag reached the dance";
    EXPECT_TRUE(poses_equal(dragged, fev()->joints_values_get_f())) << "the key is the pose shown";

    // One undo gives back the pose from before the drag, and the editor shows it again.
    ASSERT_FALSE(de_dance_edit_undo(document_));
    // The dance is read before the editor is refreshed, so this comparison judges the undo alone;
    // the one after the update judges what the view shows.
    SJV_VALUES_HNDL undone = pose_of(dancer, 0);
    EXPECT_TRUE(poses_equal(before, undone));
    dn_dance_enter_body_current_frame_update(document_, editor_);
    EXPECT_TRUE(poses_equal(before, fev()->joints_values_get_f()));
    // The poses from pose_of belong to the caller and are disposed of here; the one from
    // joints_values_get_f is the view's own and is left alone.
    for (SJV_VALUES_HNDL v : {before, dragged, undone}) sjv_joints_values_dispose(v);
}

// Undo in the figure editor takes it to the undone drag's frame; with the windows following each
// other (the preferences' default), the stage and the timeline go there with it.
TEST_F(FigureEditorPosing, UndoInTheEditorTakesEveryWindowToTheUndoneEditsFrame) {
    pf_preferences_document_kind_install();
    int32_t preferences = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_PREFERENCES, &preferences));
    DT_DATA_HNDL dancer = dancer_add();
    // The location at frame 30 lies beyond frames 5 and 10, which the test visits; the frame count
    // is brought up to date after it is set.
    location_set(dancer, 30, 1.0f, 0.0f);
    dn_dance_number_of_frames_update_f(document_);
    // gm_2d_rect_type lists top, left, bottom, right, so this timeline is 800 wide and 140 high.
    const gm_2d_rect_type r{600, 20, 740, 820};
    const int32_t timeline = vw_view_window_create_f(VW_WINDOW_KIND_TIMELINE, document_, &r, 0, "Timeline");
    ASSERT_NE(timeline, -1);
    ASSERT_TRUE(enter(dancer, 5));
    select_joints({"Right Hand"});
    drag("Right Hand", -60, 40, 4);
    ASSERT_TRUE(drf_dancer_frame_is_key_f(dancer, 5, DT_DATA_KIND_KEY_BODY_ANGLES));
    // The windows are first moved away from frame 5. Without this the check after the undo could
    // pass with windows that had not moved.
    dw_dance_window_current_frame_set_all(editor_, 10);
    for (int32_t w : {editor_, window_, timeline}) ASSERT_EQ(dw_dance_window_current_frame_get_f(w), 10) << w;

    // The key at frame 5 came from the drag, so its absence afterwards shows that the undo changed
    // the dance and not just the frame numbers.
    ASSERT_EQ(bc_body_command_function_undo(DNC_COMMAND_UNDO, 0, editor_, CM_PHASE_RUN), 1);
    EXPECT_FALSE(drf_dancer_frame_is_key_f(dancer, 5, DT_DATA_KIND_KEY_BODY_ANGLES));
    for (int32_t w : {editor_, window_, timeline})
        EXPECT_EQ(dw_dance_window_current_frame_get_f(w), 5) << "window " << w << " stands where the editor does";
}

TEST_F(FigureEditorPosing, ALimbsEndFollowsThePointerWhereverItsChainReaches) {
    // Two joints selected, the lower one taken by its end and carried in three mouse events to a
    // point 0.8 of the limb's reach from its top joint at each angle (0: straight down, along
    // the hanging limb); the end must be under the pointer when the mouse stops.
    ASSERT_TRUE(enter(dancer_add()));
    // Joint limits close part of the circle, so the rows with limits on try fewer angles: 6 in
    // place of 12 for the arm, 2 in place of 5 for the leg.
    const struct {
        const char *top, *lower;
        bool limits;
        std::initializer_list<int> angles;
    } cases[] = {
        {"Right Upper Arm", "Right Forearm", false, {-180, -150, -120, -90, -60, -30, 0, 30, 60, 90, 120, 150}},
        {"Right Upper Arm", "Right Forearm", true, {-60, -30, 0, 30, 60, 90}},
        {"Left Thigh", "Left Shin", false, {-60, -30, 0, 30, 60}},
        {"Left Thigh", "Left Shin", true, {-30, 0}},
    };
    for (const auto& c : cases)
        for (int angle : c.angles) {
            // Each angle starts again from the default pose. A limb left bent by the angle before
            // would have a shorter distance from top joint to end, and the target is worked out
            // from that distance.
            SJV_VALUES_HNDL rest = sjv_joints_values_create_f(fev()->skeleton_get_f());
            sjv_joints_values_default_set(rest, nullptr);
            ASSERT_FALSE(fev()->joints_values_change_e(rest, nullptr));
            sjv_joints_values_dispose(rest);
            fev()->enable_joint_limits(c.limits);
            select_joints({c.top, c.lower});
            const int16_t lower = joint(c.lower);
            gm_2d_point_type end{}, top{};
            fev()->joint_extent_point_2d_get(lower, &end);
            fev()->joint_pivot_point_2d_get(joint(c.top), &top);
            fev()->drag_joint_set(lower);
            // The chain is taken exactly at the limb's end, so there is no offset between pointer
            // and end to allow for when the two are compared.
            ASSERT_TRUE(fev()->ik_chain_start_f(&end, lower));
            // Points list v before h, and v grows downwards. With the end 100 pixels below the top
            // joint the reach is 80: angle 0 puts the target 80 straight below the joint, 90 puts
            // it 80 to the left at the joint's height, and -90 puts it 80 to the right. Being
            // nearer than the full length, the target makes the limb bend.
            const double reach = 0.8 * std::hypot(end.h - top.h, end.v - top.v), a = angle * std::numbers::pi / 180.0;
            const gm_2d_point_type target{int16_t(top.v + std::lround(reach * std::cos(a))),
                                          int16_t(top.h - std::lround(reach * std::sin(a)))};
            for (int i = 1; i <= 3; ++i) {
                // Multiplying before dividing keeps the last step exact in integers: over a
                // distance of 50 the moves reach 16, 33 and then 50, the target itself.
                const gm_2d_point_type at{int16_t(end.v + (target.v - end.v) * i / 3),
                                          int16_t(end.h + (target.h - end.h) * i / 3)};
                fev()->ik_chain_step(&at);
            }
            gm_2d_point_type now{};
            fev()->joint_extent_point_2d_get(lower, &now);
            EXPECT_LT(std::hypot(now.h - target.h, now.v - target.v), 5.0)
                << c.lower << " at " << angle << " degrees, limits " << c.limits;
            EXPECT_TRUE(fev()->ik_chain_end_f());
        }
}

TEST_F(FigureEditorPosing, APressHeldOnASelectedLimbDragsThatLimbNotTheFirstSelected) {
    // The right arm from the collar down selected; the forearm taken a third of the way down and
    // carried out to the side through the event loop: the point taken follows the pointer (the
    // collar, the first selected joint, once carried the shoulder there instead).
    ASSERT_TRUE(enter(dancer_add()));
    select_joints({"Right Collar", "Right Upper Arm", "Right Forearm", "Right Hand"});
    const int16_t forearm = joint("Right Forearm");
    gm_2d_point_type end{}, elbow{}, shoulder{};
    fev()->joint_extent_point_2d_get(forearm, &end);
    fev()->joint_pivot_point_2d_get(forearm, &elbow);
    fev()->joint_pivot_point_2d_get(joint("Right Upper Arm"), &shoulder);
    // The point a third of the way from a to b, in whole pixels. It gives the spot to grab before
    // the drag and finds the same spot on the moved forearm afterwards, so the two can be
    // compared.
    const auto third = [](gm_2d_point_type a, gm_2d_point_type b) {
        return gm_2d_point_type{int16_t(a.v + (b.v - a.v) / 3), int16_t(a.h + (b.h - a.h) / 3)};
    };
    const gm_2d_point_type grab = third(elbow, end);
    // The target is level with the shoulder, out to the left, at 0.9 of the grabbed point's
    // present distance from it: with the grab 100 pixels away, 90 pixels out. The arm can
    // therefore bring the grabbed point there without stretching.
    const gm_2d_point_type target{shoulder.v,
                                  int16_t(shoulder.h - 0.9 * std::hypot(grab.h - shoulder.h, grab.v - shoulder.v))};
    // The events below are stamped from hs_ticks_f, so the program's clock reads the same source
    // while they are handled. No ASSERT stands between the install and the reset, as its early
    // return would skip the reset.
    UT_UTILITY_HOOKS clock{};
    clock.ticks_get = [] { return hs_ticks_f(); };
    ut_utility_hooks.install(clock);
    gm_2d_rect_type content{};
    vw_view_window_screen_rect_get(editor_, &content);
    // Mouse events want screen positions as x, y, while the view's points are v, h within the
    // window's content; this adds the content's corner and swaps the order.
    const auto screen = [&](gm_2d_point_type p) { return std::pair{content.left + p.h, content.top + p.v}; };
    const uint32_t now = hs_ticks_f();
    // The whole gesture is queued before the loop runs: the press at now, five moves at now + 31
    // to now + 35 and the release at now + 60, so the stamps rise in the order pushed.
    hs_headless_event_push(sdl_mouse_event(SDL_MOUSEBUTTONDOWN, screen(grab).first, screen(grab).second), now);
    for (int i = 1; i <= 5; ++i) {
        const gm_2d_point_type at{int16_t(grab.v + (target.v - grab.v) * i / 5),
                                  int16_t(grab.h + (target.h - grab.h) * i / 5)};
        hs_headless_event_push(sdl_mouse_event(SDL_MOUSEMOTION, screen(at).first, screen(at).second),
                               now + 30 + uint32_t(i));
    }
    hs_headless_event_push(sdl_mouse_event(SDL_MOUSEBUTTONUP, screen(target).first, screen(target).second), now + 60);
    // Events are dispatched until the wait brings no more, which leaves the release handled before
    // the limb is measured.
    EventRecord event{};
    while (he_event_next_wait_f(HE_EVERY_EVENT, &event, 1, nullptr)) ev_event_dispatch_f(&event, 0);
    ut_utility_hooks.reset();
    fev()->joint_extent_point_2d_get(forearm, &end);
    fev()->joint_pivot_point_2d_get(forearm, &elbow);
    const gm_2d_point_type taken = third(elbow, end);
    EXPECT_LT(std::hypot(taken.h - target.h, taken.v - target.v), 5.0)
        << "taken at (" << taken.h << ", " << taken.v << "), pointer at (" << target.h << ", " << target.v << ")";
}

TEST_F(FigureEditorPosing, RangeEditWithAOneFrameTimelineSelectionKeysOneFrameAndAWiderOneEditsTheRange) {
    DT_DATA_HNDL dancer = dancer_add();
    const gm_2d_rect_type r{400, 20, 700, 700};
    const int32_t timeline = vw_view_window_create_f(VW_WINDOW_KIND_TIMELINE, document_, &r, 0, "");
    ASSERT_NE(timeline, -1);
    vw_view_window_show(timeline);
    const int32_t id = dr_dancer_id_get_f(dancer);
    DT_DATA_HNDL one = dn_dance_window_selection_get(timeline);
    // The end of a selection is exclusive: 5, 6 is frame 5 alone, and 10, 20 further down is
    // frames 10 to 19.
    ASSERT_FALSE(dn_dance_selection_set_e(one, id, 5, 6));
    ASSERT_TRUE(enter(dancer, 5));
    auto* range = child<cbc_check_box_class>(FEW_ITEM_RANGE_EDIT);
    // Setting the value does not stand for a click here, so the message a click would send is
    // handed to the editor as well.
    range->value_set(1);
    editor()->childs_message_f(range, 0, 0);
    // The check box and the range edit are separate states: ticking the box enables the Absolute
    // button, but with one frame selected range_edit_enabled() stays false and a drag is an
    // ordinary pose drag.
    EXPECT_TRUE(child<rdb_radio_button_class>(FEW_ITEM_ABSOLUTE)->enable_get_f());
    EXPECT_FALSE(editor()->range_edit_enabled());
    auto* time_view = dynamic_cast<tv_time_view_class*>(vi_view_item_hndl_get_f(timeline, TL_ITEM_TIME_VIEW));
    ASSERT_NE(time_view, nullptr);
    EXPECT_TRUE(time_view->fade_in_out_edit_is_active_f()) << "the timeline shows fade handles";

    select_joints({"Right Hand"});
    drag("Right Hand", -50, 30);
    EXPECT_TRUE(drf_dancer_frame_is_key_f(dancer, 5, DT_DATA_KIND_KEY_BODY_ANGLES));
    // The frames on either side must stay without keys, which shows that the drag did not spread
    // beyond the selected frame.
    for (int32_t f : {4, 6}) EXPECT_FALSE(drf_dancer_frame_is_key_f(dancer, f, DT_DATA_KIND_KEY_BODY_ANGLES)) << f;
    EXPECT_EQ(dc_document_command_get_f(document_), FEW_COMMAND_POSE_DRAG);

    // Over frames 10..19 the drag is a range edit: its ends keep their poses and it is
    // recorded as the absolute range edit, not as a pose drag.
    ASSERT_FALSE(dn_dance_selection_set_e(dn_dance_window_selection_get(timeline), id, 10, 20));
    // Nothing but the timeline's selection has changed since the check box was ticked; its width
    // alone turns the range edit on.
    EXPECT_TRUE(editor()->range_edit_enabled());
    drag("Right Hand", 40, -20);
    EXPECT_NE(dc_document_command_get_f(document_), FEW_COMMAND_POSE_DRAG);
    EXPECT_TRUE(drf_dancer_frame_is_key_f(dancer, 10, DT_DATA_KIND_KEY_BODY_ANGLES));
    EXPECT_TRUE(drf_dancer_frame_is_key_f(dancer, 19, DT_DATA_KIND_KEY_BODY_ANGLES));
}

TEST_F(FigureEditorPosing, WithTwoJointsSelectedTheWidgetsAndSpheresAreOffAndAxisMessagesDoNothing) {
    ASSERT_TRUE(enter(dancer_add()));
    auto* x = child<aew_axis_edit_widget>(FEW_ITEM_X_AXIS);
    auto* upper = child<sph_sphere_control_class>(FEW_ITEM_UPPER_SPHERE);
    auto* lower = child<sph_sphere_control_class>(FEW_ITEM_LOWER_SPHERE);
    // With one joint selected the controls are live. This is checked first so that their being off
    // below can be put down to the second joint.
    select_joints({"Right Forearm"});
    EXPECT_TRUE(x->dial_get_f()->enable_get_f());
    EXPECT_TRUE(upper->enable_get_f());
    EXPECT_TRUE(lower->enable_get_f());

    select_joints({"Right Forearm", "Left Forearm"});
    EXPECT_FALSE(x->dial_get_f()->enable_get_f());
    EXPECT_FALSE(upper->enable_get_f());
    EXPECT_FALSE(lower->enable_get_f());
    const int16_t forearm = joint("Right Forearm");
    quaternion q0{}, q1{};
    fev()->joint_orientation_float_get(forearm, &q0);
    // Both ways in are tried: the message the widget sends when its value moves, and the handler
    // called directly. Either one would turn the forearm if it were acted on.
    x->float_value_set(45.0f);
    editor()->childs_message_f(x, ANW_MESSAGE_VALUE_MOVE, 0);
    editor()->handle_axis_angles_changed(0, 60.0f);
    fev()->joint_orientation_float_get(forearm, &q1);
    // The bytes are compared, so even a rounding difference from turning the joint and back would
    // fail.
    EXPECT_EQ(std::memcmp(&q0, &q1, sizeof q0), 0);
}

// A quaternion and its negative are the same rotation, and w is the cosine of half the angle. At
// 200 degrees w is cos 100, about -0.17; negating gives a positive w and the same turn read as 200
// - 360 = -160. At 179 degrees w is still positive and the angle is kept.
TEST_F(FigureEditorPosing, TwistAnglesPastOneEightyShowThroughTheNegatedQuaternion) {
    const struct {
        int16_t axis;
        float degrees, shown;
    } cases[] = {
        {0, 90.0f, 90.0f}, {0, 179.0f, 179.0f}, {0, 200.0f, -160.0f}, {1, -200.0f, 160.0f}, {2, 359.0f, -1.0f}};
    const coord3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const auto& c : cases) {
        quaternion q{};
        qt_rotate(&q, float(c.degrees * FEW_RADIANS_PER_DEGREE), &axes[c.axis]);
        float angles[3] = {};
        few_figure_editor_window::twist_angles_get(q, angles);
        EXPECT_NEAR(angles[c.axis], c.shown, 0.05f) << c.degrees;
        // A twist about one axis must leave nothing on the other two.
        for (int16_t a = 0; a < 3; ++a) {
            if (a == c.axis) continue;
            EXPECT_NEAR(angles[a], 0.0f, 0.1f) << c.degrees << " axis " << a;
        }
    }
}

TEST_F(FigureEditorPosing, AnAxisLockedInTheViewLocksItsWidgetAtTheNextRefresh) {
    ASSERT_TRUE(enter(dancer_add()));
    select_joints({"Right Forearm"});
    auto* y = child<aew_axis_edit_widget>(FEW_ITEM_Y_AXIS);
    EXPECT_FALSE(y->locked_get_f());
    // The lock is set on the view, with 1 as the y axis. The widget takes it over at
    // update_axes_edit_widgets, so the refresh has to come before the widget is asked.
    fev()->angle_axis_lock_set(1, true);
    editor()->update_axes_edit_widgets(nullptr);
    EXPECT_TRUE(y->locked_get_f());
    EXPECT_FALSE(child<aew_axis_edit_widget>(FEW_ITEM_X_AXIS)->locked_get_f());
    // The widget's lock click reaches the view.
    editor()->childs_message_f(y, AEW_MESSAGE_LOCK, 0);
    EXPECT_FALSE(fev()->angle_axis_lock_get_f(1));
}

TEST_F(FigureEditorPosing, ANumberTypedInAnAxisFieldIsOneUndoStepBackToThePoseBeforeIt) {
    DT_DATA_HNDL dancer = dancer_add();
    ASSERT_TRUE(enter(dancer, 0));
    const int16_t forearm = joint("Right Forearm"), hand = joint("Right Hand");
    // The angle is read from the joint on view, so after an undo the view must be refreshed before
    // this tells anything about the dance.
    auto x_angle = [&](int16_t j) {
        quaternion q{};
        fev()->joint_orientation_float_get(j, &q);
        float angles[3] = {};
        few_figure_editor_window::twist_angles_get(q, angles);
        return angles[0];
    };
    // Each key reaches the editor as the field's own change, as the user types it.
    auto type_in_x = [&](const char* keys) {
        // The ASSERTs here return from the lambda and not from the test; the angle checks after
        // each call catch a number that was not entered.
        fte_float_edit_view_class* field = child<aew_axis_edit_widget>(FEW_ITEM_X_AXIS)->field_get_f();
        ASSERT_TRUE(field->keyboard_focus_set_f());
        field->string_set_e("");
        for (const char* c = keys; *c; ++c) ASSERT_TRUE(field->key(uint8_t(*c), 0, 0, int32_t(hs_ticks_f())));
    };
    SJV_VALUES_HNDL before = pose_of(dancer, 0);
    select_joints({"Right Forearm"});
    // The 9 already changes the pose and the 0 changes it again. Both must fall into one step, or
    // the undo below would stop at 9 degrees.
    type_in_x("90");
    ASSERT_FALSE(em_error_occurred_f());
    EXPECT_NEAR(x_angle(forearm), 90.0f, 0.2f);
    ASSERT_FALSE(de_dance_edit_undo(document_));
    SJV_VALUES_HNDL undone = pose_of(dancer, 0);
    EXPECT_TRUE(poses_equal(before, undone)) << "not the pose after the first key";
    // A second undo takes back the first, so it serves as redo.
    ASSERT_FALSE(de_dance_edit_undo(document_));
    dn_dance_enter_body_current_frame_update(document_, editor_);
    EXPECT_NEAR(x_angle(forearm), 90.0f, 0.2f) << "redo gives the whole number back";

    // A number typed for another joint, or after an Undo, is a change of its own.
    select_joints({"Right Hand"});
    // If this were merged with the forearm's step, the undo would take the forearm back to its old
    // angle too.
    type_in_x("45");
    EXPECT_NEAR(x_angle(hand), 45.0f, 0.2f);
    ASSERT_FALSE(de_dance_edit_undo(document_));
    dn_dance_enter_body_current_frame_update(document_, editor_);
    EXPECT_NEAR(x_angle(forearm), 90.0f, 0.2f) << "the forearm's number stays";
    EXPECT_NEAR(x_angle(hand), 0.0f, 0.2f);
    // The undone 45 must not be joined by this number: the undo has to return to 0 with the
    // forearm still at 90.
    type_in_x("30");
    ASSERT_FALSE(de_dance_edit_undo(document_));
    dn_dance_enter_body_current_frame_update(document_, editor_);
    EXPECT_NEAR(x_angle(hand), 0.0f, 0.2f);
    EXPECT_NEAR(x_angle(forearm), 90.0f, 0.2f);
    for (SJV_VALUES_HNDL v : {before, undone}) sjv_joints_values_dispose(v);
}

TEST_F(FigureEditorPosing, AnAxisValueTwistsTheJointAndTheWidgetShowsIt) {
    ASSERT_TRUE(enter(dancer_add()));
    select_joints({"Right Forearm"});
    editor()->handle_axis_angles_changed(0, 30.0f);
    quaternion q{};
    fev()->joint_orientation_float_get(joint("Right Forearm"), &q);
    float angles[3] = {};
    few_figure_editor_window::twist_angles_get(q, angles);
    EXPECT_NEAR(angles[0], 30.0f, 0.2f);
    // The 30 went to the handler and not to the widget, so the widget can show it only by reading
    // the joint back at this refresh.
    editor()->update_axes_edit_widgets(nullptr);
    EXPECT_NEAR(child<aew_axis_edit_widget>(FEW_ITEM_X_AXIS)->float_value_get_f(), 30.0f, 0.3f);
}

} // namespace

// A step made in another window that the editor follows (Clear Snap Records in a timeline
// showing another dancer alone, which the editor goes to) with each allocation in turn failing: either the
// step fails whole, or it completes, is recorded and nothing reports failure: memory running
// short as the editor prepares its drags is the editor's, which makes them again at the drag.
TEST_F(FigureEditorPosing, AStepTheEditorFollowsFailsWholeOrCompletesUnreported) {
    // The windows follow each other (the preferences' default).
    pf_preferences_document_kind_install();
    int32_t preferences = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_PREFERENCES, &preferences));
    // Of another figure, so that the editor prepares its drags afresh when it goes there.
    DT_DATA_HNDL shown = dancer_add();
    DT_DATA_HNDL other = dn_dancer_add_by_name_f(document_, "Female");
    ASSERT_TRUE(shown && other);
    location_set(other, 20, 2.0f, 0.0f);
    dn_dance_number_of_frames_update_f(document_);
    ASSERT_TRUE(enter(shown, 0));
    const gm_2d_rect_type r{600, 20, 740, 820};
    const int32_t timeline = vw_view_window_create_f(VW_WINDOW_KIND_TIMELINE, document_, &r, 0, "Timeline");
    ASSERT_NE(timeline, -1);
    DT_DATA_HNDL back = dn_dance_selection_create_f(), range = dn_dance_selection_create_f();
    ASSERT_FALSE(dn_dance_selection_set_e(back, dr_dancer_id_get_f(shown), 0, 1));
    ASSERT_FALSE(dn_dance_selection_set_e(range, dr_dancer_id_get_f(other), 0, 10));
    // The editor back on its dancer, then the step with allocation `fail_at` failing: whether the
    // editor is left without what its drags need.
    const auto clear = [&](int32_t fail_at) {
        // The editor goes back to its first dancer in each round, so that the step has to move it
        // to the other one again. Errors are cleared and the stamp is taken only after both
        // selections are set, so what is seen later comes from the step alone.
        dn_dance_window_selection_set(editor_, back);
        dn_dance_window_selection_set(timeline, range);
        em_error_reset();
        const dt_stamp_type stamp = dc_document_command_stamp_last_get_f(document_);
        hm_allocation_fail_after(fail_at);
        cm_command_do_f(DNC_COMMAND_CLEAR_SNAP_RECORDS, 0, timeline, CM_PHASE_RUN);
        hm_allocation_fail_after(0);
        // Recorded means that a new command stamp was given and that the document can undo. The
        // check below wants exactly one of error and record.
        const bool recorded = dc_document_command_stamp_last_get_f(document_) != stamp &&
                              dc_document_undo_state_get_f(document_) == DC_UNDO_CAN_UNDO;
        EXPECT_NE(em_error_occurred_f(), recorded) << "allocation " << fail_at << ": a step fails or is recorded";
        em_error_reset();
        // True for the case sought: the step went through, yet the editor was left with no
        // skeleton for its drags.
        return recorded && !fev()->ik_skel_get_f()->skeleton;
    };
    int32_t short_at = 0;
    // clear stands before the && so that it runs for each of the 149 positions; with the operands
    // swapped the rounds would stop at the first hit.
    for (int32_t fail_at = 1; fail_at < 150; ++fail_at)
        if (clear(fail_at) && !short_at) short_at = fail_at;
    ASSERT_NE(short_at, 0) << "no allocation of the editor's preparation failed";
    // The later rounds have replaced the state wanted here, so the failing round is repeated to
    // leave the editor on the other dancer without its skeleton.
    ASSERT_TRUE(clear(short_at));
    EXPECT_EQ(editor()->dancer_get_f(), other);
    // The editor makes what its drags need at the drag.
    for (DT_DATA_HNDL s : {back, range}) dn_dance_selection_dispose(s);
    select_joints({"Right Hand"});
    drag("Right Hand", -60, 40, 4);
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_TRUE(drf_dancer_frame_is_key_f(other, 0, DT_DATA_KIND_KEY_BODY_ANGLES));
}
