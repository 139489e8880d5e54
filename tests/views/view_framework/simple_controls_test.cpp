/*
 * Checks simple controls: the placing of a titled border, and what icon views, icon buttons and
 * picture views tell their parent when clicked. Clicks are made by calling click_f directly, and
 * the panel's heard list gives each message as sender id, message and value.
 */
#include "view_framework/simple_controls.h"

#include <gtest/gtest.h>

#include "controls_fixture.h"

namespace {

using SimpleControls = ControlsTest;
using SelfDrawnSimpleControls = SelfDrawnControlsTest;

TEST_F(SimpleControls, ATitledBorderRisesForItsTitleButNotAboveItsParent) {
    struct {
        // The border's top moves up by 11 but stops at 0: 20 becomes 9, while 5 and 8 would become
        // -6 and -3 and so give 0.
        int16_t top, placed;
    } cases[] = {{5, 0}, {8, 0}, {20, 9}};
    int16_t id = 1;
    for (const auto& c : cases) {
        bdv_border_view* border = bdv_border_view::create_border_view_f(panel_, id++, c.top, 10, 100, 200, "Group");
        ASSERT_NE(border, nullptr);
        gm_2d_rect_type r{};
        border->bounds_get(&r);
        EXPECT_EQ(r.top, c.placed) << c.top;
        EXPECT_EQ(panel_->child_get_f(0), border) << "beneath the other items";
        EXPECT_FALSE(border->enable_get_f());
        // The point lies within all three borders, so the failed hit test comes from the border
        // and not from a miss.
        const gm_2d_point_type inside{50, 50};
        EXPECT_FALSE(border->hit_test_f(&inside));
    }
}

TEST_F(SelfDrawnSimpleControls, ASmallIconViewCyclesAndAnIconButtonToggles) {
    auto* icons = siv_small_icon_view::small_icon_view_create_f(panel_, 1, 10, 10, 26, 26, 200, 2, fourcc("cycl"));
    auto* toggle = icb_icon_button_class::icon_button_create_f(panel_, 2, 40, 10, 60, 30, 300, true, true, "",
                                                               ICB_TITLE_NONE, false);
    auto* plain = icb_icon_button_class::icon_button_create_f(panel_, 3, 70, 10, 90, 30, 300, true, false, "",
                                                              ICB_TITLE_NONE, false);
    ASSERT_TRUE(icons && toggle && plain);
    const gm_2d_point_type at{12, 12};
    // The icon view steps through 0, 1, 2 and back to 0, so four clicks report 1, 2, 0, 1. The
    // toggle alternates 1, 0, 1, and the plain button reports 0.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(icons->click_f(&at, 0, 0));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(toggle->click_f(&at, 0, 0));
    EXPECT_TRUE(plain->click_f(&at, 0, 0));
    const std::string code = std::to_string(fourcc("cycl"));
    EXPECT_EQ(panel_->heard, (std::vector<std::string>{"1 " + code + " 1", "1 " + code + " 2", "1 " + code + " 0",
                                                       "1 " + code + " 1", "2 0 1", "2 0 0", "2 0 1", "3 0 0"}));
}

TEST_F(SimpleControls, APictureViewReportsAClickAndLetsItGoOn) {
    auto* picture = ptv_picture_view_class::picture_view_create_f(panel_, 1, 10, 10, 50, 50, 1);
    ASSERT_NE(picture, nullptr);
    const gm_2d_point_type at{20, 20};
    // False means the click was not used up, although the parent has been told of it.
    EXPECT_FALSE(picture->click_f(&at, 0, 0));
    EXPECT_EQ(panel_->heard, std::vector<std::string>{"1 0 0"});
}

} // namespace
