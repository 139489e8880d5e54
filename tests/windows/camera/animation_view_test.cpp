/*
 * Drives the 3D animation view and the joint selection view with mouse handlers, drag calls and
 * zoom requests, and checks what comes out. Each view draws on a recording renderer, which keeps
 * the calls it gets and answers hit tests from a queue of picks filled beforehand. Results are
 * then read from the dancers' keys, the document's current command, the view's own state and the
 * messages caught by the probe that is the view's parent. Times are passed in by hand, so clicks,
 * double clicks and drags differ only in the numbers given.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/joint_selection_view.h"
#include "camera_fixture.h"
#include "figure_editor/figure_editor_window.h"
#include "skeleton/joint_data.h"

namespace {

using texts = std::vector<std::string>;

class AnimationView : public CameraViewTest {
protected:
    void SetUp() override {
        CameraViewTest::SetUp();
        view_ = view_make();
    }
    // Encodes dancer and joint as one selection value, the form the recording renderer hands back
    // for a hit. Queue it before the press that should find the figure; a press with nothing
    // queued lands on empty space.
    static int32_t pick(DT_DATA_HNDL dancer, int16_t joint) {
        return sksb_skeleton_submit_class::figure_selection_encode(dr_dancer_id_get_f(dancer), joint);
    }
    // Calls any of the mouse handlers through a member pointer, with 0 as the middle argument.
    // Points are written {v, h}, so the second number is the horizontal one: {100, 100} to {100,
    // 140} is 40 pixels to the right.
    int32_t press(int32_t (amv_animation_view_class::*handler)(const gm_2d_point_type*, int32_t, int32_t),
                  gm_2d_point_type p, int32_t time) {
        return (view_->*handler)(&p, 0, time);
    }

    amv_animation_view_class* view_ = nullptr;
};

TEST_F(AnimationView, ANewViewSendsTheCameraThenTheFiveLightsInOrder) {
    EXPECT_EQ(renderer_.texts({"camera_translate_f", "camera_rotate_f"}),
              (texts{"camera_translate_f(2, -7.5)", "camera_rotate_f(0, -0)", "camera_rotate_f(1, -0)",
                     "camera_translate_f(0, 0)", "camera_translate_f(1, -1)"}));
    const texts lights = renderer_.texts({"ambient_light_create_f", "dir_light_create_f", "point_light_create_f"});
    ASSERT_EQ(lights.size(), 5u);
    // rfind from position 0 can match only at the start, so each light is compared by its leading
    // arguments and the rest may vary. The long decimals are floats in nine digits: 0.8f prints as
    // 0.800000012.
    EXPECT_EQ(lights[0].rfind("ambient_light_create_f(0.5, 1, 1, 1, 1", 0), 0u) << lights[0];
    EXPECT_EQ(lights[1].rfind("dir_light_create_f(0.800000012, 0.5, 0.400000006, 0.400000006, 1, 0, 1, 0", 0), 0u)
        << lights[1];
    EXPECT_EQ(lights[2].rfind("point_light_create_f(0.699999988, 1, 1, 1, 1, 0, 10, 20", 0), 0u) << lights[2];
    EXPECT_EQ(lights[3].rfind("point_light_create_f(0.300000012, 1, 1, 1, 1, 0, 10, 0", 0), 0u) << lights[3];
    EXPECT_EQ(lights[4].rfind("point_light_create_f(0.300000012, 1, 1, 1, 1, 20, 10, 0", 0), 0u) << lights[4];
    EXPECT_EQ(renderer_.texts({"parameter_set_f"}), texts{"parameter_set_f(12, 1)"});
}

TEST_F(AnimationView, ZoomToFitEnlargesABoxTallerThanOneAndAHalfWidths) {
    struct box_case {
        coord3 min, max;
        int32_t distance;
        const char* pan_y;
    };
    // d = cot(1) x the larger side; origin = (cz - sz / 2 - d + 9.8) x 2000.
    const box_case cases[] = {
        {{-0.5f, 0, -0.5f}, {0.5f, 2.0f, 0.5f}, 15262, "-1"},    // 2 > 1.5: fitted at 2.6
        {{-0.5f, 0, -0.5f}, {0.5f, 1.5f, 0.5f}, 16673, "-0.75"}, // 1.5 is not taller: fitted at 1.5
    };
    for (const box_case& c : cases) {
        // Tilted first, so that the 0 read back below shows the zoom itself levels the camera.
        view_->rotate_set(30.0f, 0);
        renderer_.calls.clear();
        // Worked for the tall box: its height 2 counts as 2 x 1.3 = 2.6, cot(1) is about 0.642, so
        // d is about 1.669 and the origin (0 - 0.5 - 1.669 + 9.8) x 2000, about 15261. The pan is
        // minus the box's middle height, -1 here and -0.75 for the other box.
        view_->zoom_to_box(c.min, c.max);
        EXPECT_NEAR(view_->origin_get_f(2), c.distance, 2);
        EXPECT_EQ(view_->rotate_get_f(0), 0.0f);
        const texts camera = renderer_.texts({"camera_translate_f"});
        // Guards back() below; the last translate recorded is expected to be the vertical pan.
        ASSERT_GE(camera.size(), 3u);
        EXPECT_EQ(camera.back(), std::string("camera_translate_f(1, ") + c.pan_y + ")") << "the pan centres the box";
    }
    // Nothing displayed: nothing changes, and the answer is still true.
    const int32_t before = view_->origin_get_f(2);
    EXPECT_TRUE(view_->zoom_to_fit_f(AMV_CONTENTS_DISPLAYED));
    EXPECT_EQ(view_->origin_get_f(2), before);
}

TEST_F(AnimationView, AQuickClickSelectsTheDancerAndJointWritesNoKeyAndEndsAnEditUnderSixtyNine) {
    DT_DATA_HNDL dancer = dancer_add(1.0f, 2.0f);
    renderer_.picks.push_back(pick(dancer, 3));
    EXPECT_EQ(press(&amv_animation_view_class::mouse_down_f, {100, 100}, 1000), VE_MOUSE_CAPTURED);
    EXPECT_EQ(view_->drag_mode_get_f(), AMV_DRAG_MOVE);
    // A move at exactly AMV_CLICK_TICKS after the press still belongs to the click, so 40 pixels
    // leave the dancer at (1, 2). The right button's move handler carries the step because the
    // left one ends the drag when the button is not held, as a later test shows.
    EXPECT_EQ(press(&amv_animation_view_class::mouse_right_move_f, {100, 140}, 1000 + AMV_CLICK_TICKS),
              VE_MOUSE_CAPTURED);
    EXPECT_EQ(press(&amv_animation_view_class::mouse_up_f, {100, 140}, 1010), VE_MOUSE_HANDLED);
    EXPECT_EQ(view_->dancer_get_f(), dancer);
    EXPECT_EQ(view_->joint_selected_get_f(), 3);
    EXPECT_FLOAT_EQ(x_of(dancer), 1.0f);
    EXPECT_FLOAT_EQ(z_of(dancer), 2.0f);
    // The release closes an edit under the move command even though the position did not change.
    EXPECT_EQ(dc_document_command_get_f(document_), AMV_COMMAND_MOVE);
    EXPECT_EQ(view_->drag_mode_get_f(), AMV_DRAG_NONE);
}

TEST_F(AnimationView, DragsMoveInXAndZRaiseNeverBelowTheFloorAndTurnByPixels) {
    DT_DATA_HNDL dancer = dancer_add(0.0f, 0.0f);
    // At the nearest zoom f = 1: 0.5 x |f|^3 per pixel.
    view_->origin_set(view_->min_zoom_get_f(), 2);
    coord3 out{};
    // The drag writes the dancer's key as well as filling out, so each call below starts from
    // where the last one left the figure.
    view_->figure_drag_f(dancer, AMV_DRAG_MOVE, 10, -4, &out);
    EXPECT_FLOAT_EQ(out.x, 15.0f); // right (1, 0, 0) x 3 x 0.5 x 10
    EXPECT_FLOAT_EQ(out.z, 6.0f);  // forward (0, 0, 1) x -3 x 0.5 x -4
    EXPECT_FLOAT_EQ(out.y, 0.0f);
    EXPECT_FLOAT_EQ(x_of(dancer), 15.0f);
    // Up the screen is negative: -6 pixels x 0.5 raises by 3, without the factor 3 of the floor
    // moves. The 20 pixels down that follow would give 3 - 10 = -7, which is held at 0.
    view_->figure_drag_f(dancer, AMV_DRAG_HEIGHT, 0, -6, &out);
    EXPECT_FLOAT_EQ(out.y, 3.0f);
    view_->figure_drag_f(dancer, AMV_DRAG_HEIGHT, 0, 20, &out);
    EXPECT_FLOAT_EQ(out.y, 0.0f) << "never below the floor";
    // Halfway down the zoom range the step is 0.5 x 0.5^3.
    view_->origin_set((view_->min_zoom_get_f() + view_->max_zoom_get_f()) / 2, 2);
    // 0.5 x 0.5^3 = 0.0625 a pixel, so 8 pixels add 3 x 0.0625 x 8 = 1.5 to the 15 already
    // reached.
    view_->figure_drag_f(dancer, AMV_DRAG_MOVE, 8, 0, &out);
    EXPECT_FLOAT_EQ(out.x, 15.0f + 3.0f * 0.0625f * 8.0f);

    // A middle drag 10 pixels right turns the figure -10 degrees, one edit under 70.
    renderer_.picks.push_back(pick(dancer, 0));
    ASSERT_EQ(press(&amv_animation_view_class::mouse_mid_down_f, {100, 100}, 2000), VE_MOUSE_CAPTURED);
    press(&amv_animation_view_class::mouse_mid_move_f, {100, 110}, 2100);
    press(&amv_animation_view_class::mouse_mid_up_f, {100, 110}, 2110);
    // Turns are kept within a full circle, so -10 degrees reads back as 350.
    EXPECT_NEAR(drf_dancer_frame_value_get_f(dancer, 0, DRF_VALUE_TURN), 350.0f, 0.01f);
    EXPECT_EQ(dc_document_command_get_f(document_), AMV_COMMAND_TURN);
}

// A plane drag keeps the figure in the plane through where it stands: the floor's level
// (mode 2) or facing the camera's z (mode 1); mouse steps either way move it either way, and
// the point reached is keyed at the current frame.
TEST_F(AnimationView, APlaneDragKeepsTheFigureInItsPlane) {
    DT_DATA_HNDL dancer = dancer_add(1.0f, 2.0f);
    // Raised off the floor so that the level plane lies at 0.5; a drag that dropped the figure to
    // height 0 would fail.
    ASSERT_TRUE(drf_dancer_frame_altitude_set(dancer, 0, 0.5f, 1));
    for (const int32_t mode : {AMV_DRAG_HEIGHT, AMV_DRAG_MOVE}) {
        coord3 left{}, still{}, right{};
        view_->figure_drag_plane_f(dancer, mode, 0, 0, &still);
        view_->figure_drag_plane_f(dancer, mode, -20, 0, &left);
        // Made last on purpose: every one of these calls keys the dancer, so the location and
        // altitude read back below must be those of this step.
        view_->figure_drag_plane_f(dancer, mode, 20, 0, &right);
        for (const coord3& p : {left, still, right}) {
            if (mode == AMV_DRAG_HEIGHT)
                EXPECT_NEAR(p.y, 0.5f, 1e-3f) << "on the floor's level";
            else
                EXPECT_NEAR(p.z, 2.0f, 1e-3f) << "facing the camera";
        }
        // The product is negative only when left and right lie on opposite sides of still. A step
        // that moves nothing gives 0 and fails too, while either direction is accepted.
        EXPECT_LT((left.x - still.x) * (right.x - still.x), 0.0f) << mode << ": the steps move it either way";
        float x = 0, z = 0, y = 0;
        drf_dancer_frame_location_get(dancer, 0, &x, &z);
        drf_dancer_frame_altitude_get(dancer, 0, &y);
        EXPECT_FLOAT_EQ(x, right.x);
        EXPECT_FLOAT_EQ(z, right.z);
        EXPECT_FLOAT_EQ(y, right.y);
        // Back where the mode's plane was laid for the next mode.
        ASSERT_TRUE(drf_dancer_frame_location_set(dancer, 0, 1.0f, 2.0f, 1));
        ASSERT_TRUE(drf_dancer_frame_altitude_set(dancer, 0, 0.5f, 1));
    }
}

TEST_F(AnimationView, ALeftMoveWithTheButtonUpEndsTheDragOnce) {
    DT_DATA_HNDL dancer = dancer_add();
    renderer_.picks.push_back(pick(dancer, 0));
    ASSERT_EQ(press(&amv_animation_view_class::mouse_down_f, {100, 100}, 3000), VE_MOUSE_CAPTURED);
    // Cleared so that the move command seen after the next call can only come from that call
    // ending the edit. It is cleared again before the second move, which must leave it at 0.
    dc_document_command_set(document_, 0);
    EXPECT_EQ(press(&amv_animation_view_class::mouse_move_f, {100, 130}, 3100), VE_MOUSE_HANDLED);
    EXPECT_EQ(view_->drag_mode_get_f(), AMV_DRAG_NONE);
    EXPECT_EQ(dc_document_command_get_f(document_), AMV_COMMAND_MOVE);
    dc_document_command_set(document_, 0);
    press(&amv_animation_view_class::mouse_move_f, {100, 160}, 3200);
    EXPECT_EQ(dc_document_command_get_f(document_), 0) << "the edit ends once";
    // The move that finds the button up ends the drag without applying its own 30 pixels.
    EXPECT_FLOAT_EQ(x_of(dancer), 0.0f);
}

TEST_F(AnimationView, ADoubleClickOnEmptySpaceAsksToPlayOrToStop) {
    dancer_add();
    press(&amv_animation_view_class::mouse_down_f, {10, 10}, 4000);
    press(&amv_animation_view_class::mouse_up_f, {10, 10}, 4003);
    // The second press, 10 ticks after the first, makes the double click. The view only sends its
    // parent the start message; the probe records it and nothing plays.
    press(&amv_animation_view_class::mouse_down_f, {10, 10}, 4010);
    ASSERT_FALSE(probe()->messages.empty());
    EXPECT_EQ(probe()->messages.back().first, AMV_MESSAGE_START);
    EXPECT_EQ(dn_dance_selection_count_get_f(view_->dance_selection_get_f()), 0);
}

TEST_F(AnimationView, ADoubleClickOnAFigureOpensItsFigureEditorWithThePickedJoint) {
    DT_DATA_HNDL dancer = dancer_add();
    DT_DATA_HNDL skeleton = dr_dancer_skeleton_get_f(dancer);
    const int16_t hand = skj_joint_id_get_by_name_f(skeleton, "Right Hand");
    // One pick for each of the two presses, since both must hit the same hand.
    for (int i = 0; i < 2; ++i) renderer_.picks.push_back(pick(dancer, hand));
    press(&amv_animation_view_class::mouse_down_f, {100, 100}, 5000);
    press(&amv_animation_view_class::mouse_up_f, {100, 100}, 5003);
    ASSERT_EQ(vw_view_window_find_f(document_, VW_WINDOW_KIND_FIGURE_EDITOR, -2, 1), -1) << "one click selects only";
    char message[256] = {};
    em_error_message_get(message, sizeof message);
    // Checked between the clicks, so an error left by the first one is not mistaken for a failure
    // to open the editor.
    ASSERT_FALSE(em_error_occurred_f()) << message;
    press(&amv_animation_view_class::mouse_down_f, {100, 100}, 5010);
    few_figure_editor_window* editor =
        few_figure_editor_get_f(vw_view_window_find_f(document_, VW_WINDOW_KIND_FIGURE_EDITOR, -2, 1));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->dancer_id_get_f(), dr_dancer_id_get_f(dancer));
    JTS_SELECTION_HNDL joints = editor->joints_selection_get_f();
    ASSERT_TRUE(joints);
    EXPECT_TRUE(jts_joint_selection_get_f(joints, hand));
}

TEST_F(AnimationView, WithoutASelectedJointTheHitPointStaysAndNoPointIsFound) {
    dancer_add();
    view_->hit_point_set({1, 2, 3});
    view_->hit_point_local_set({5, 5, 5});
    coord3 point{};
    view_->hit_point_get(&point);
    EXPECT_FLOAT_EQ(point.x, 1.0f);
    // The point set by hand is kept, but finding a point on a joint needs a selected joint and so
    // answers false.
    EXPECT_FALSE(view_->point_on_joint_get_f(10, 10, &point));
}

// Makes no view in its set-up: each test creates a joint selection view in the probe and must
// rebind it before use to record its calls.
class JointSelectionView : public CameraViewTest {};

TEST_F(JointSelectionView, WithoutADancerOnlyTheBackgroundIsDrawn) {
    auto* view = fjs_figure_joint_selection_view_class::joint_selection_create_f(probe(), 2, 0, 0, 200, 200, document_);
    rebind(view);
    dancer_add(); // in the dance but not shown
    renderer_.calls.clear();
    EXPECT_TRUE(view->submit_f());
    std::vector<std::string> operations;
    for (const recording_renderer::call& c : renderer_.calls) operations.push_back(c.operation);
    // The whole list is compared, so any call that drew the unshown dancer would fail here.
    EXPECT_EQ(operations, (texts{"color_background_set", "rendering_start_f", "rendering_stop_f"}));
    coord3 min{}, max{};
    EXPECT_FALSE(view->contents_bounds_3d_get_f(AMV_CONTENTS_DISPLAYED, &min, &max));
}

TEST_F(JointSelectionView, TheParentHearsEachDragStepAndTheRelease) {
    auto* view = fjs_figure_joint_selection_view_class::joint_selection_create_f(probe(), 2, 0, 0, 200, 200, document_);
    rebind(view);
    gm_2d_point_type p{50, 50};
    EXPECT_EQ(view->mouse_down_f(&p, 0, 100), VE_MOUSE_CAPTURED);
    // Drops whatever the press itself sent, leaving only the moves and the release to count.
    probe()->messages.clear();
    for (gm_2d_point_type q : {gm_2d_point_type{52, 55}, gm_2d_point_type{49, 61}}) view->mouse_move_f(&q, 0, 110);
    view->mouse_up_f(&p, 0, 120);
    ASSERT_EQ(probe()->steps.size(), 2u);
    EXPECT_EQ(probe()->steps[0].v, 2);
    EXPECT_EQ(probe()->steps[0].h, 5);
    // Steps run from the previous point, not from the press: 49 - 52 = -3 and 61 - 55 = 6.
    // Measured from {50, 50} they would be -1 and 11.
    EXPECT_EQ(probe()->steps[1].v, -3);
    EXPECT_EQ(probe()->steps[1].h, 6);
    // Two steps and one release: letting go at {50, 50}, away from the last point, adds no further
    // step.
    ASSERT_EQ(probe()->messages.size(), 3u);
    EXPECT_EQ(probe()->messages[0].first, FJS_MESSAGE_DRAG_STEP);
    EXPECT_EQ(probe()->messages[1].first, FJS_MESSAGE_DRAG_STEP);
    EXPECT_EQ(probe()->messages[2].first, FJS_MESSAGE_RELEASE);
}

} // namespace
