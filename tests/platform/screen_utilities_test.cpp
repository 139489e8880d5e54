#include "platform/screen_utilities.h"

#include <gtest/gtest.h>

#include "support/sdl_mouse_event.h"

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

// The value a mouse position stands for along a bar: past the end arrow, over the bar's length
// less three arrow lengths, from the minimum; clamped one arrow in from each end.
TEST(ScreenUtilities, ThumbValueAtABarsEndsAndMiddle) {
    ASSERT_FALSE(hs_screen_open_e(HS_BACKEND_HEADLESS, 640, 400, "test"));
    he_events_initialize();
    sc_control_type across;
    across.bounds = {100, 50, 116, 366}; // 316 long, 16 thick: usable 268
    across.minimum = 0;
    across.maximum = 100;
    sc_control_type down = across;
    down.bounds = {20, 600, 336, 616};
    down.minimum = 10;
    down.maximum = 20;
    struct Case {
        const sc_control_type* bar;
        int h, v;
        int16_t value;
    };
    const Case cases[] = {
        {&across, 0, 108, 0},     // before the bar: held at one arrow in
        {&across, 66, 108, 0},    // just past the first arrow
        {&across, 200, 108, 50},  // the middle: (200 - 66) x 100 / 268
        {&across, 350, 108, 105}, // past the last arrow: held at one arrow from the end
        {&down, 608, 36, 10},     {&down, 608, 170, 15}, {&down, 608, 399, 20}, // (320 - 36) x 10 / 268, whole numbers
    };
    for (const Case& c : cases) {
        hs_headless_event_push(sdl_mouse_event(SDL_MOUSEMOTION, c.h, c.v), 0);
        EventRecord event{};
        while (he_event_next_wait_f(HE_EVERY_EVENT, &event, 0, nullptr)) {}
        EXPECT_EQ(mu_thumb_value_find_f(c.bar), c.value) << c.h << "," << c.v;
    }
    sc_control_type flat = across;
    flat.bounds = {0, 0, 10, 30}; // as long as three arrows: no usable length
    flat.minimum = 3;
    EXPECT_EQ(mu_thumb_value_find_f(&flat), 3);
    he_events_close();
    hs_screen_close();
}
