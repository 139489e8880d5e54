#include "platform/screen_utilities.h"

#include <gtest/gtest.h>

TEST(ScreenUtilities, CentringUnderTheMenuBar) {
    ASSERT_FALSE(hs_screen_open_e(HS_BACKEND_HEADLESS, 1024, 768, "test"));
    hs_rect rect{0, 0, 100, 200};
    int16_t left = 0, top = 0;
    mu_find_left_top_for_centered_rect(&rect, &left, &top);
    EXPECT_EQ(left, 412);
    EXPECT_EQ(top, (768 - 100 - HS_MENU_BAR_HEIGHT) / 3 + HS_MENU_BAR_HEIGHT);
    hs_rect moved{50, 60, 150, 260};
    mu_rect_center(&moved);
    EXPECT_EQ(moved.left, 412);
    EXPECT_EQ(moved.right, 612);
    EXPECT_EQ(moved.bottom - moved.top, 100);
    hs_screen_close();
}
