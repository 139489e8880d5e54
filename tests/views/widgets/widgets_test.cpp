// The bars and widgets that steer 3D views: the rotate bar's angle units and arrow step, the
// zoom bar's step, the angle dial's limits, the axis edit widget's bounded step, the reference
// axes' length and the standard view controls' layout.
#include <gtest/gtest.h>

#include <cmath>

#include "core/error_manager.h"
#include "host/memory/memory.h"
#include "view_framework/views_fixture.h"
#include "view_framework/view_3d.h"
#include "view_framework/up_down_and_slider.h"
#include "view_framework/view_item_functions.h"
#include "widgets/angle_widget.h"
#include "widgets/axis_edit_widget.h"
#include "widgets/reference_axes_view.h"
#include "widgets/rotate_bar.h"
#include "widgets/view_controls.h"
#include "widgets/widgets_install.h"
#include "widgets/zoom_bar.h"

namespace {

// A bare 3D view to attach bars to.
class widget_test_view : public v3c_view_3d_class {
public:
    // The tests never delete the returned view. It is handed to its parent in the init call, which
    // takes the sides in the order top, left, bottom, right.
    static widget_test_view* make(ve_view_class* parent, int16_t id, gm_2d_rect_type r) {
        auto* view = new widget_test_view;
        view->init_view_3d(parent, id, 1000, r.top, r.left, r.bottom, r.right, nullptr);
        return view;
    }
};

class Widgets : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        wg_widgets_install();
    }
};

TEST_F(Widgets, ARotateBarKeepsSixteenBitAnglesAndStepsTwoDegreesPerArrow) {
    widget_test_view* view = widget_test_view::make(win_, 1, {0, 0, 200, 200});
    view->rotate_set(-10.0f, 0);
    // The sides are top 0, left 200, bottom 150 and right 216, so the bar is 16 wide and 150 tall,
    // which makes it a vertical one.
    rb_rotate_bar_class* bar = rb_rotate_bar_class::rotate_bar_create_f(win_, 2, 0, 200, 150, 216, 0, -10.0f);
    ASSERT_NE(bar, nullptr);
    ASSERT_FALSE(view->control_add_e(bar));
    // A full turn is 65536 units, so 10 degrees is about 1820 units and -10 is stored as 65536 -
    // 1820 = 63716, the same angle as 350 degrees.
    EXPECT_EQ((*bar->record_get_f())->angle, 63716);
    EXPECT_NEAR(rb_units_to_degrees_f(63716), 350.0f, 0.01f);
    EXPECT_EQ((*bar->record_get_f())->orientation, 0) << "taller than wide: vertical";
    // One press on the first arrow, released at once.
    const gm_2d_rect_type first = (*bar->record_get_f())->first_rect;
    // Points are written vertical first, then horizontal. The middle of the arrow's rectangle
    // keeps the press inside it whatever its size.
    const gm_2d_point_type press{int16_t((first.top + first.bottom) / 2), int16_t((first.left + first.right) / 2)};
    bar->click_f(&press, 0, 0);
    EXPECT_EQ((*bar->record_get_f())->angle, 63716 + RB_STEP);
    // The view was set to -10 but now reads 352 and not -8, because it takes over the bar's angle,
    // which runs from 0 up to a full turn.
    EXPECT_NEAR(view->rotate_get_f(0), 352.0f, 0.01f) << "the view follows the bar";
}

TEST(RotateBarUnits, RoundTripWithoutDrift) {
    // One unit is about 0.0055 degrees, so the trip is compared in units and not in degrees.
    // 359.99 lies just under the wrap, at about 65534.
    for (float degrees : {-10.0f, 0.0f, 45.0f, 90.0f, 179.9f, 350.0f, 359.99f}) {
        const uint16_t units = rb_degrees_to_units_f(degrees);
        EXPECT_EQ(rb_degrees_to_units_f(rb_units_to_degrees_f(units)), units) << degrees;
    }
    EXPECT_EQ(rb_degrees_to_units_f(-10.0f), 63716);
    // 360 degrees would be 65536, one more than 16 bits can hold, so it comes out as 0.
    EXPECT_EQ(rb_degrees_to_units_f(360.0f), 0) << "a full turn wraps";
}

TEST(ZoomBarStep, GrowsWithTheSquareOfTheDistanceAboveAFloor) {
    // The arguments are the current value, the two ends of the range and the base step. Near the
    // lower end the floor decides: five per cent of 400 is 20. At the upper end the step is 16
    // times the base, 6400.
    EXPECT_EQ(zb_zoom_bar_step_get_f(15000, 400, 500000, 400), 20) << "the five per cent floor";
    EXPECT_NEAR(zb_zoom_bar_step_get_f(500000, 400, 500000, 400), 6400, 20);
    // The value is about halfway up its range, yet a base of 1 is not scaled.
    EXPECT_EQ(zb_zoom_bar_step_get_f(50, 1, 100, 1), 1) << "a base step of 1 stays 1";
    // Five per cent of a base of 10 is 0.5, so here the lower bound of 1 has to hold.
    EXPECT_GE(zb_zoom_bar_step_get_f(400, 400, 500000, 10), 1) << "never below 1";
}

TEST_F(Widgets, TheDialsUpperLimitIsReducedIntoAHalfTurnAboveTheLower) {
    anw_angle_widget* dial = anw_angle_widget::angle_widget_create_f(win_, 1, 10, 10, 110, 110);
    ASSERT_NE(dial, nullptr);
    dial->float_min_set(-90.0f);
    // 200 is past a half turn and is held at 180, while 400 is more than a full turn and loses 360
    // first, leaving 40. On the negative side -200 is likewise held at -180.
    dial->float_max_set(200.0f);
    EXPECT_FLOAT_EQ(dial->float_max_get_f(), 180.0f);
    dial->float_max_set(400.0f);
    EXPECT_FLOAT_EQ(dial->float_max_get_f(), 40.0f);
    EXPECT_FLOAT_EQ(anw_limit_reduce_f(-200.0f), -180.0f);
    // The upper limit is still 40 from the last call, so 100 is cut to it.
    dial->float_value_set(100.0f);
    EXPECT_FLOAT_EQ(dial->float_value_get_f(), 40.0f) << "values stay within the limits";
}

// Each mouse position of a drag: the angle follows within three radii of the centre and goes
// back to where the drag began farther away; a limit dragged across the value carries it and
// lets it return when the limit goes back.
TEST_F(Widgets, TheDialsDragStepsFollowTheMouseWithinReach) {
    anw_angle_widget* dial = anw_angle_widget::angle_widget_create_f(win_, 1, 10, 10, 110, 110);
    ASSERT_NE(dial, nullptr);
    const gm_2d_point_type c = dial->centre_get_f();
    // The point at `degrees` (0 down, 90 right) and `distance` from the centre.
    const auto at = [&](float degrees, float distance) {
        // With 0 pointing down, the cosine moves the point vertically and the sine horizontally.
        // Rounding to whole pixels at a distance of 30 can turn the angle by a little over one
        // degree, hence the tolerance of 1.5 below.
        const double a = degrees * ANW_RADIANS_PER_DEGREE;
        return gm_2d_point_type{int16_t(c.v + std::lround(distance * std::cos(a))),
                                int16_t(c.h + std::lround(distance * std::sin(a)))};
    };
    // The drags stay 5 pixels to either side of this distance, so pixel rounding cannot carry a
    // point across the border.
    const float reach = float(ANW_DRAG_REACH * dial->radius_get_f());
    dial->float_value_set(10.0f);
    // The start call returns the value at that moment, 10, which is also what a drag beyond reach
    // falls back to.
    EXPECT_FLOAT_EQ(dial->angle_bar_start_drag_f(), 10.0f);
    dial->angle_bar_do_drag(at(60.0f, 30.0f));
    EXPECT_NEAR(dial->float_value_get_f(), 60.0f, 1.5f);
    dial->angle_bar_do_drag(at(60.0f, reach + 5.0f));
    EXPECT_FLOAT_EQ(dial->float_value_get_f(), 10.0f) << "beyond reach: back to the start";
    dial->angle_bar_do_drag(at(-45.0f, reach - 5.0f));
    EXPECT_NEAR(dial->float_value_get_f(), -45.0f, 1.5f) << "coming back resumes";
    dial->angle_bar_do_drag(c);
    EXPECT_FLOAT_EQ(dial->angle_bar_end_drag_f(), 0.0f) << "the centre is 0";

    dial->enable_limits();
    // The value must be set before the limit drag starts, because -30 is what it returns to once
    // the limit no longer pushes it.
    dial->float_value_set(-30.0f);
    EXPECT_FLOAT_EQ(dial->lower_limit_handle_start_drag_f(), -90.0f);
    dial->lower_limit_handle_do_drag(at(0.0f, 30.0f));
    EXPECT_NEAR(dial->float_min_get_f(), 0.0f, 1.5f);
    EXPECT_NEAR(dial->float_value_get_f(), 0.0f, 1.5f) << "carried by the limit";
    // The limit moves from 0 to -60, which is below -30. The value goes back to its own start and
    // does not stay at 0, where the limit had carried it.
    dial->lower_limit_handle_do_drag(at(-60.0f, 30.0f));
    EXPECT_NEAR(dial->float_min_get_f(), -60.0f, 1.5f);
    EXPECT_FLOAT_EQ(dial->float_value_get_f(), -30.0f) << "back where the drag began";
    dial->lower_limit_handle_do_drag(at(0.0f, reach + 5.0f));
    EXPECT_FLOAT_EQ(dial->float_min_get_f(), -90.0f);
    EXPECT_FLOAT_EQ(dial->lower_limit_handle_end_drag_f(), -90.0f);
    EXPECT_FLOAT_EQ(dial->float_value_get_f(), -30.0f);
}

TEST_F(Widgets, AnArrowStepOfTheAxisWidgetStopsAtItsBound) {
    aew_axis_edit_widget* widget =
        aew_axis_edit_widget::aew_axis_edit_widget_create_f(win_, 10, 10, 10, 110, 250, "x", {65535, 0, 0, 0}, 0);
    ASSERT_NE(widget, nullptr);
    widget->enable_limits();
    widget->float_min_set(-45.0f);
    widget->float_max_set(45.0f);
    widget->float_value_set(44.9f);
    ve_view_class* arrows = nullptr;
    // The parts are told apart by their id relative to the widget, since their full ids depend on
    // the id the widget was made with.
    for (int32_t i = 0; i < widget->child_count_get_f(); ++i)
        if (widget->child_relative_id_get_f(widget->child_get_f(i)->id_get_f()) == AEW_PART_ARROWS)
            arrows = widget->child_get_f(i);
    ASSERT_NE(arrows, nullptr);
    // A step is 0.25 and the last argument gives its direction: 44.9 + 0.25 would be 45.15, so it
    // stops at 45. The step down then starts from the bound itself and gives 44.75.
    widget->childs_message_f(arrows, UDC_MESSAGE_STEP, 1);
    EXPECT_FLOAT_EQ(widget->float_value_get_f(), 45.0f);
    widget->childs_message_f(arrows, UDC_MESSAGE_STEP, 0);
    EXPECT_FLOAT_EQ(widget->float_value_get_f(), 44.75f);
}

TEST_F(Widgets, ReferenceAxesTakeNearlyHalfTheShorterSide) {
    // The view is 80 high and 120 wide, and 0.45 of the shorter side is 36. The centre is the
    // middle of the rectangle: (10 + 130) / 2 = 70 across and (10 + 90) / 2 = 50 down.
    rav_reference_axes_view* axes = rav_reference_axes_view::reference_axes_view_create_f(win_, 1, 10, 10, 90, 130);
    ASSERT_NE(axes, nullptr);
    EXPECT_EQ(axes->axes_length_get_f(), 36);
    EXPECT_EQ(axes->centre_get_f().h, 70);
    EXPECT_EQ(axes->centre_get_f().v, 50);
}

TEST_F(Widgets, StandardViewControlsAreAThirdOfTheViewLongAtMostAHundred) {
    struct row {
        int16_t height, bar;
    };
    // A third of 240 is 80, below the cap, while a third of 450 would be 150 and is cut to 100.
    // Both sides of the rule are covered.
    for (const row& r : {row{240, 80}, row{450, 100}}) {
        const int32_t w = window(VW_WINDOW_KIND_STAGE, -1, {20, 20, int16_t(20 + r.height + 120), 500});
        widget_test_view* view = widget_test_view::make(obj(w), 1, {40, 16, int16_t(40 + r.height), 316});
        ASSERT_TRUE(skv_joint_select_view_controls_add_f(view, 2, 3, 4, 5, 6, -1));
        gm_2d_rect_type rotate{}, zoom{};
        vi_view_item_hndl_get_f(w, 4)->bounds_get(&rotate);
        vi_view_item_hndl_get_f(w, 6)->bounds_get(&zoom);
        EXPECT_EQ(rotate.bottom - rotate.top, r.bar) << r.height;
        EXPECT_EQ(zoom.bottom - zoom.top, r.bar) << r.height;
        EXPECT_EQ(rotate.right - rotate.left, SKV_CONTROL_THICKNESS);
        EXPECT_EQ(view->origin_get_f(2), 5000);
        vw_view_window_dispose(w);
    }
}

// The controls made while memory runs short, each allocation failing in turn: they are refused
// with the error reported, never half made.
TEST_F(Widgets, StandardViewControlsMadeAsMemoryRunsShortAreRefusedWithAnError) {
    bool made = false;
    // Each round lets a later allocation fail, until the controls need fewer than fail_at and are
    // made. The bound of 100 only keeps the loop from running on without end.
    for (int32_t fail_at = 1; fail_at < 100 && !made; ++fail_at) {
        const int32_t w = window(VW_WINDOW_KIND_STAGE, -1, {20, 20, 380, 500});
        widget_test_view* view = widget_test_view::make(obj(w), 1, {40, 16, 280, 316});
        // Armed only after the window and view exist and switched off straight after the call, so
        // the failure can hit nothing but the making of the controls.
        hm_allocation_fail_after(fail_at);
        made = skv_joint_select_view_controls_add_f(view, 2, 3, 4, 5, 6, -1);
        hm_allocation_fail_after(0);
        // Exactly one of the two must be true: controls made without an error, or refused with
        // one. The reset afterwards keeps one round's error out of the next round's check.
        EXPECT_NE(made, em_error_occurred_f()) << "allocation " << fail_at;
        em_error_reset();
        vw_view_window_dispose(w);
    }
    // Without this the test would also pass if every round up to the bound had been refused.
    EXPECT_TRUE(made);
}

} // namespace
