/*
 * Drives the step arrows and the slider directly, calling click_f with a point and reading back
 * what the parent panel heard. The self-drawn fixture covers the arrows' place beside an owner,
 * their repeat while held and the slider thumb's geometry, and the other fixture covers the native
 * controls. Messages land as strings in panel_->heard, so a test clears that list before it checks
 * a second click. Points list v before h, and rectangles run top, left, bottom, right.
 */
#include "view_framework/up_down_and_slider.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "view_framework/numeric_edits.h"
#include "controls_fixture.h"

namespace {

using ValueControls = ControlsTest;
using SelfDrawnValueControls = SelfDrawnControlsTest;

TEST_F(SelfDrawnValueControls, ArrowsSitRightOfTheirOwnerCentredOnItsHeight) {
    auto* field = fte_float_edit_view_class::float_edit_view_create_f(win_, 1, 40, 20, 56, 100, "0.5", false);
    ASSERT_NE(field, nullptr);
    auto* arrows = udc_up_down_control_class::up_down_control_create_and_attach_f(win_, 1001, field, true);
    ASSERT_NE(arrows, nullptr);
    gm_2d_rect_type r{};
    arrows->bounds_get(&r);
    // The field ends at h 100, so the arrows start 5 pixels further right at 105; they are 13 wide
    // and 23 high.
    EXPECT_EQ(r, (gm_2d_rect_type{43, 105, 66, 118}));
    EXPECT_EQ(arrows->owner_item_get_f(), field);
}

TEST_F(SelfDrawnValueControls, WithTheOwnerFlagAndNoOwnerMessagesGoNowhere) {
    auto* arrows = udc_up_down_control_class::up_down_control_create_f(panel_, 1, 10, 10, 33, 23);
    ASSERT_NE(arrows, nullptr);
    arrows->send_messages_to_control_owner_set(true);
    EXPECT_EQ(arrows->parent_message_send_f(UDC_MESSAGE_STEP, 1), 0);
    EXPECT_TRUE(panel_->heard.empty());
}

TEST_F(SelfDrawnValueControls, HoldingTheUpArrowStepsSixTimesASecond) {
    auto* arrows = udc_up_down_control_class::up_down_control_create_f(panel_, 1, 10, 10, 33, 23);
    ASSERT_NE(arrows, nullptr);
    press(15, 14, 60);
    const gm_2d_point_type up{14, 15};
    EXPECT_TRUE(arrows->click_f(&up, 0, 0));
    ASSERT_GE(panel_->heard.size(), 3u);
    EXPECT_EQ(panel_->heard.front(), "1 0 0");
    EXPECT_EQ(panel_->heard.back(), "1 1 0");
    const auto steps = std::count(panel_->heard.begin(), panel_->heard.end(), "1 3 1");
    EXPECT_GE(steps, 5);
    EXPECT_LE(steps, 7);
    // The count leaves room for just the opening and closing messages around the steps, so nothing
    // else may be sent while the button is held. The range of 5 to 7 above allows for timing.
    EXPECT_EQ(size_t(steps) + 2, panel_->heard.size());

    panel_->heard.clear();
    const gm_2d_point_type down{30, 15};
    EXPECT_TRUE(arrows->click_f(&down, 0, 0)) << "a quick click still steps once";
    EXPECT_EQ(panel_->heard, (std::vector<std::string>{"1 0 0", "1 3 -1", "1 1 0"}));
}

TEST_F(ValueControls, NativeArrowsStepAtOnceAndReportTheirPart) {
    auto* arrows = udc_up_down_control_class::up_down_control_create_f(panel_, 1, 10, 10, 33, 23);
    ASSERT_NE(arrows, nullptr);
    ASSERT_NE(arrows->control_get_f(), nullptr);
    // The arrows span v 10 to 33, so v 30 falls on the lower one; h 100 is far past their right
    // edge at 23, and click_f must refuse it.
    const gm_2d_point_type down{30, 15}, beside{30, 100};
    EXPECT_TRUE(arrows->click_f(&down, 0, 0));
    EXPECT_EQ(panel_->heard, (std::vector<std::string>{"1 0 0", "1 3 -1", "1 1 0"}));
    panel_->heard.clear();
    EXPECT_FALSE(arrows->click_f(&beside, 0, 0));
}

TEST_F(SelfDrawnValueControls, ASliderThumbStandsAtItsValue) {
    auto* slider = slv_slider_view_class::slider_view_create_f(panel_, 1, 10, 10, 24, 210, "");
    ASSERT_NE(slider, nullptr);
    slider->max_set(100);
    slider->value_set(50);
    gm_2d_rect_type thumb{};
    slider->thumb_rect_get(&thumb, 50);
    // The slider is 200 wide (10 to 210). Less 1 pixel of margin and the 12-pixel thumb, 187 are
    // left to travel: value 50 puts the left edge at 11 + 93 = 104, and value 100 puts the right
    // edge at 210, the slider's own.
    const int travel = 200 - 1 - 12;
    EXPECT_EQ(thumb.left, 10 + 1 + travel / 2) << "the middle of its travel";
    EXPECT_EQ(thumb.right - thumb.left, 12);
    slider->thumb_rect_get(&thumb, 100);
    EXPECT_EQ(thumb.right, 10 + 1 + travel + 12);

    // Lowering the maximum to 0 leaves the value at 50, and the click is taken without changing it
    // or telling the panel.
    slider->max_set(0);
    const gm_2d_point_type at{15, 100};
    EXPECT_TRUE(slider->click_f(&at, 0, 0)) << "an empty range ignores clicks";
    EXPECT_EQ(slider->value_get_f(), 50);
    EXPECT_TRUE(panel_->heard.empty());
}

TEST_F(ValueControls, ANativeSliderReportsItsNewValue) {
    auto* slider = slv_slider_view_class::slider_view_create_f(panel_, 1, 10, 10, 30, 210, "");
    ASSERT_NE(slider, nullptr);
    slider->max_set(100);
    const gm_2d_point_type right_end{20, 209};
    EXPECT_TRUE(slider->click_f(&right_end, 0, 0));
    EXPECT_EQ(slider->value_get_f(), 100);
    EXPECT_EQ(panel_->heard.back(), "1 100 0");
}

} // namespace
