/*
 * Drives joint drags and animation tasks against a real window and judges them by the pixels that
 * reach it. A tracker started from a joint selection collects the joints that must move. Each step
 * then copies a region to the window, and its size is read back through copied_area_get_f. The
 * tests compare that size and the window's pixels with what the step should have changed. The
 * later tests cover control-key axis drags, picking a floor seen edge-on, and the frame of a joint
 * selection view.
 */
#include "figure_drawing/figure_edit_view_track.h"

#include <utility>
#include <vector>

#include "figure_drawing/joint_selection_view.h"
#include "figure_drawing/stage_floor_draw.h"
#include "playback/stage_drag.h"
#include "posing_view_fixture.h"

namespace {

// A task that paints one black square at a place the test chooses and answers what it is told.
class square_task : public ant_animation_task {
public:
    // Paints the square in the task's foreground and reports the painted rectangle as entry 0 of
    // the list. The returned answer decides whether the step is shown, so a test can draw at a new
    // place and still answer ANT_NOTHING.
    int16_t draw_foreground_f(arc_array_class* rects) override {
        gm_color_foreground_set(1);
        gm_2d_rect_fill(&square);
        *rect_get_f(rects, 0) = square;
        return answer;
    }
    gm_2d_rect_type square{};
    int16_t answer = ANT_SHOW;
};

// Adds window read-back to the posing view fixture, so that assertions look at what is on screen
// rather than at an intermediate drawing buffer.
class TrackerTest : public PosingViewTest {
protected:
    // The window's pixels, content-local, v rows of the surface.
    uint32_t pixel(int v, int h) {
        // The surface is looked up from the window id on every call, so no pointer to it is kept
        // between drawing steps.
        const hs_surface* s =
            hs_window_content_surface_get_f(wm_window_ptr_get_f(int16_t(win_->window_id_get_f()))->host_window);
        // The stride counts bytes, so the row offset is applied before the cast and h then indexes
        // 32-bit pixels. The mask drops the top byte, which leaves 0xFFFFFF for white and 0 for
        // black.
        return reinterpret_cast<const uint32_t*>(s->pixels + size_t(v) * size_t(s->stride))[h] & 0xFFFFFFu;
    }
    // Copies the pixels row by row, with bottom and right excluded. Two snapshots of the same
    // rectangle are equal exactly when no pixel in it changed.
    std::vector<uint32_t> area(const gm_2d_rect_type& r) {
        std::vector<uint32_t> out;
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h) out.push_back(pixel(v, h));
        return out;
    }
};

TEST_F(TrackerTest, ADragStepCopiesOnlyTheMovingJoints) {
    view_->enable_joint_limits(false);
    select({"Right Forearm"});
    ASSERT_TRUE(view_->start_joint_tracker());
    fvt_figure_edit_view_track* tracker = view_->joint_tracker_get_f();
    std::vector<int16_t> moving;
    // Walks the selection in its own order until a negative joint number ends it; the expected
    // list therefore also fixes that order, from forearm to fingers.
    for (int16_t j = jts_joint_selected_get_f(tracker->moving_joints_get_f()); j >= 0;
         j = jts_joint_selected_next_get_f(tracker->moving_joints_get_f(), j))
        moving.push_back(j);
    EXPECT_EQ(moving, (std::vector<int16_t>{joint("Right Forearm"), joint("Right Hand"), joint("Right Fingers")}));
    gm_2d_rect_type bounds{};
    view_->bounds_get(&bounds);
    const int32_t whole = (bounds.bottom - bounds.top) * (bounds.right - bounds.left);
    view_->joint_track();
    EXPECT_EQ(tracker->copied_area_get_f(), whole) << "the first step shows everything";
    const gm_2d_point_type elbow = pivot(joint("Right Forearm"));
    // The pointer stays 40 pixels below the elbow's first position and moves 30, 60, then 90
    // pixels to its left, so each step turns the forearm further.
    for (int step = 0; step < 3; ++step) {
        const gm_2d_point_type to = at(elbow.v + 40, elbow.h - 30 - 30 * step);
        view_->sphere_radius_calc_f(&to);
        view_->forward_step(&to);
        view_->joint_track();
        EXPECT_GT(tracker->copied_area_get_f(), 0);
        // A step must copy something, but less than a twentieth of the view. Falling back to
        // copying the whole view would fail here.
        EXPECT_LT(tracker->copied_area_get_f(), whole / 20) << "step " << step;
    }
    // What shows is the dragged arm: ink where the forearm now is.
    const gm_2d_point_type e = extent(joint("Right Forearm")), p = pivot(joint("Right Forearm"));
    // Samples nine points at tenths of the way from the joint's pivot to its extent. At least six
    // must be inked, which leaves room for rounding in the integer interpolation.
    int ink = 0;
    for (int t = 1; t < 10; ++t)
        ink += pixel((p.v * (10 - t) + e.v * t) / 10, (p.h * (10 - t) + e.h * t) / 10) != 0xFFFFFFu;
    EXPECT_GT(ink, 5);
    view_->end_joint_tracker();
}

TEST_F(TrackerTest, InTheGeometryStyleADeformedPartsBaseJointMovesToo) {
    const int16_t base = joint("Right Collar");
    // Names the right collar as the deform base of the right hand. The collar lies above the hand
    // in the arm, so it would not move merely as a descendant of the selected joint.
    ASSERT_TRUE(skj_skeleton_joint_data_set_e(human_, joint("Right Hand"), SKJ_SKELETON_DATA_KIND_DEFORM_BASE_JOINT,
                                              int32_t(sizeof base), &base));
    select({"Right Hand"});
    for (const auto& [style, moves] : {std::pair{SKD_STYLE_OUTLINE, false}, std::pair{SKD_STYLE_GEOMETRY, true}}) {
        // The style is set before the tracker starts, because the set of moving joints is expected
        // to depend on the style in force at that moment.
        view_->drawing_style_set(style);
        ASSERT_TRUE(view_->start_joint_tracker());
        JTS_SELECTION_HNDL moving = view_->joint_tracker_get_f()->moving_joints_get_f();
        EXPECT_EQ(jts_joint_selection_get_f(moving, base), moves) << style;
        EXPECT_EQ(jts_joint_selection_get_f(moving, joint("Right Upper Arm")), moves) << "with its descendants";
        EXPECT_TRUE(jts_joint_selection_get_f(moving, joint("Right Fingers")));
        EXPECT_FALSE(jts_joint_selection_get_f(moving, joint("Left Hand")));
        view_->end_joint_tracker();
    }
}

TEST_F(TrackerTest, AForegroundAnswerOfFourLeavesTheScreenAlone) {
    auto* task = new square_task;
    gm_2d_rect_type bounds{};
    view_->bounds_get(&bounds);
    ASSERT_FALSE(task->animation_task_init_e(view_, 1, &bounds));
    // The rectangle is given as top, left, bottom, right, so this is a 20 by 20 square whose
    // centre is at v 110, h 110.
    task->square = {100, 100, 120, 120};
    EXPECT_EQ(task->begin_f(), ANT_SHOW);
    EXPECT_EQ(task->do_f(), ANT_SHOW);
    EXPECT_EQ(pixel(110, 110), 0u);
    const uint32_t background = pixel(bounds.top + 2, bounds.left + 2);
    // Moving 10 pixels right leaves the old and new squares overlapping. Their union spans h 100
    // to 130 and v 100 to 120, hence the expected 20 * 30 = 600 pixels.
    task->square = {100, 110, 120, 130};
    EXPECT_EQ(task->do_f(), ANT_SHOW);
    EXPECT_EQ(task->copied_area_get_f(), 20 * 30) << "old and new place overlap: one copy of both";
    const std::vector<uint32_t> before = area(bounds);
    // This position is drawn but not shown. The next shown step must therefore erase the square at
    // h 110 to 130, which is still on screen, and copy two separate areas of 400 pixels each.
    task->square = {300, 300, 320, 320};
    task->answer = ANT_NOTHING;
    EXPECT_EQ(task->do_f(), ANT_NOTHING);
    EXPECT_EQ(area(bounds), before) << "nothing new on screen";
    task->answer = ANT_SHOW;
    EXPECT_EQ(task->do_f(), ANT_SHOW);
    EXPECT_EQ(task->copied_area_get_f(), 2 * 20 * 20) << "apart: the old place erased from the last shown step";
    EXPECT_EQ(pixel(110, 125), background) << "erased";
    EXPECT_EQ(pixel(310, 310), 0u);
    task->end();
    task->dispose();
}

TEST_F(TrackerTest, MovesOfAnAxisDragReachTheTrackerNotTheView) {
    select({"Right Forearm"});
    const int32_t zoom = view_->origin_get_f(2);
    const float turned = view_->rotate_get_f(1);
    quaternion rest{}, now{};
    view_->joint_orientation_float_get(joint("Right Forearm"), &rest);
    // The drag runs 60 pixels down and 60 right. The same two points serve all three drags, so
    // only the button and the control key differ.
    const gm_2d_point_type from = at(100, 300), to = at(160, 360);
    ASSERT_EQ(view_->mouse_right_down_f(&from, UT_CONTROL_KEY, 0), VE_MOUSE_CAPTURED);
    ASSERT_NE(view_->joint_tracker_get_f(), nullptr);
    view_->mouse_right_move_f(&to, UT_CONTROL_KEY, 1);
    EXPECT_EQ(view_->origin_get_f(2), zoom) << "no zoom";
    view_->mouse_right_up_f(&to, UT_CONTROL_KEY, 2);
    EXPECT_EQ(view_->joint_tracker_get_f(), nullptr);
    view_->joint_orientation_float_get(joint("Right Forearm"), &now);
    EXPECT_GT(std::fabs(now.axis.z - rest.axis.z), 0.05f) << "turned about z";
    EXPECT_EQ(win_->messages, (std::vector<int32_t>{1, 2})) << "the right button sends no begin";
    // The middle button would otherwise rotate the view; the rotation about axis 1 saved at the
    // start shows that the control key diverts the drag.
    ASSERT_EQ(view_->mouse_mid_down_f(&from, UT_CONTROL_KEY, 0), VE_MOUSE_CAPTURED);
    view_->mouse_mid_move_f(&to, UT_CONTROL_KEY, 1);
    view_->mouse_mid_up_f(&to, UT_CONTROL_KEY, 2);
    EXPECT_FLOAT_EQ(view_->rotate_get_f(1), turned) << "no view rotation";
    // Without the control key the right button zooms the view as ever.
    view_->mouse_right_down_f(&from, 0, 0);
    view_->mouse_right_move_f(&to, 0, 1);
    view_->mouse_right_up_f(&to, 0, 2);
    EXPECT_NE(view_->origin_get_f(2), zoom);
}

TEST_F(TrackerTest, AnEdgeOnFloorIsTakenWithinSixPixels) {
    SF_STAGE_FLOOR_HNDL floor = sf_stage_floor_create_f();
    ASSERT_TRUE(floor);
    view_->stage_floor_set(floor);
    view_->current_view_push_set();
    gm_2d_rect_type outline{};
    ASSERT_TRUE(sf_stage_floor_screen_rect_get_f(floor, &outline, 16384, 0, 16384, 0));
    EXPECT_LT(outline.bottom - outline.top, 4) << "seen edge-on";
    const int16_t middle = int16_t((outline.left + outline.right) / 2);
    // Offsets count from the outline's top row. Six pixels above is still taken and seven is not;
    // below, five is taken and seven is not, while six is left unchecked.
    const struct {
        int dv;
        bool taken;
    } cases[] = {{0, true}, {-6, true}, {5, true}, {-7, false}, {7, false}};
    for (const auto& c : cases) {
        const gm_2d_point_type press = at(outline.top + c.dv, middle);
        EXPECT_EQ(dw_dance_window_stage_drag_f(view_, &press, floor, 16384, 0, 16384, 0, 0, 0, 0, 0), c.taken) << c.dv;
    }
    // On the floor's own row but 8 pixels beyond its right end, so the tolerance is limited
    // sideways too. The same press with a null floor is also refused.
    const gm_2d_point_type beside = at(outline.top, outline.right + 8);
    EXPECT_FALSE(dw_dance_window_stage_drag_f(view_, &beside, floor, 16384, 0, 16384, 0, 0, 0, 0, 0));
    EXPECT_FALSE(dw_dance_window_stage_drag_f(view_, &beside, nullptr, 16384, 0, 16384, 0, 0, 0, 0, 0));
    ve_view_class::current_view_pop();
}

TEST_F(TrackerTest, AJointSelectionViewDrawsItsFrameAfterEveryPartialRedraw) {
    jsv_joint_selection_view* jsv =
        jsv_joint_selection_view::create_joint_selection_view_f(win_, 2, JSV_ITEM_KIND, 300, 20, 460, 220, nullptr);
    ASSERT_NE(jsv, nullptr);
    ASSERT_FALSE(jsv->skeleton_set_e(human_));
    gm_2d_rect_type bounds{};
    jsv->bounds_get(&bounds);
    // One point on each side of the frame. Bottom and right lie outside the rectangle, so the last
    // row and column are one less.
    const gm_2d_point_type edges[] = {at(bounds.top, (bounds.left + bounds.right) / 2),
                                      at((bounds.top + bounds.bottom) / 2, bounds.left),
                                      at(bounds.bottom - 1, bounds.left + 10), at(bounds.top + 10, bounds.right - 1)};
    for (int round = 0; round < 2; ++round) {
        jsv->current_view_push_set();
        // Wiping the frame first, and asserting that it is gone, ensures that the black pixels
        // found later come from the redraw under test.
        gm_2d_rect_clear(&bounds);
        ve_view_class::current_view_pop();
        for (const auto& e : edges) ASSERT_NE(pixel(e.v, e.h), 0u) << "cleared";
        JTS_SELECTION_HNDL s = jsv->joints_selection_get_f();
        gm_2d_rect_type drawn{};
        if (round == 0)
            jsv->partial_draw(s, s, &drawn);
        else
            jsv->twist_axis_draw();
        for (const auto& e : edges) EXPECT_EQ(pixel(e.v, e.h), 0u) << "frame at " << e.h << "," << e.v;
    }
    EXPECT_EQ(jsv->drawing_style_get_f(), SKD_STYLE_OUTLINE) << "the style put back";
}

} // namespace
