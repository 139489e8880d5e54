/*
 * Checks that the core utility calls for time, mouse events and full screen are answered by the
 * host layer, and that the URL opener refuses what is not a URL. The fixture installs the hooks,
 * then opens a headless 640 by 480 screen and starts events on it. Tests drive the host side
 * directly and read the result through the core calls.
 */
#include "app/host_utilities.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include "core/error_manager.h"
#include "core/utilities.h"
#include "host/events/events.h"
#include "host/screen/screen.h"

namespace {

class HostUtilities : public ::testing::Test {
protected:
    void SetUp() override {
        em_error_reset();
        hu_host_utilities_install();
        ASSERT_FALSE(hs_screen_open_e(HS_BACKEND_HEADLESS, 640, 480, "test"));
        he_events_initialize();
    }
    void TearDown() override {
        he_events_close();
        hs_screen_close();
        // The hooks are shared by the whole process, so they are taken out again after each test.
        ut_utility_hooks.reset();
        em_error_reset();
    }
};

TEST_F(HostUtilities, TicksAndWaitsFollowTheHostClock) {
    // The clock's start is read, not assumed to be zero; 30 ticks and then 12 make the 42 expected
    // below.
    int32_t start = ut_ticks_get_f();
    hs_headless_ticks_advance(30);
    EXPECT_EQ(ut_ticks_get_f(), start + 30);
    ut_delay(12); // headless: the virtual clock moves, nothing sleeps
    EXPECT_EQ(ut_ticks_get_f(), start + 42);
}

TEST_F(HostUtilities, AMouseDownIsPeekedThenTaken) {
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.state = SDL_PRESSED;
    press.button.x = 100;
    press.button.y = 50;
    hs_headless_event_push(press, static_cast<uint32_t>(ut_ticks_get_f()));
    // The point is read as two numbers, vertical first: the press at x 100, y 50 arrives as 50,
    // 100.
    int16_t where[2] = {0, 0};
    EXPECT_TRUE(ut_event_available_mouse_down_f(reinterpret_cast<gm_2d_point_type*>(where)));
    EXPECT_EQ(where[0], 50);
    EXPECT_EQ(where[1], 100);
    EXPECT_TRUE(ut_user_event_available_f());
    EXPECT_FALSE(ut_event_available_key_f(nullptr, nullptr, nullptr, nullptr));
    // Peeking above left the press in the queue; this call removes it, so the next peek finds
    // none.
    EXPECT_TRUE(ut_event_get_mouse_down_f(nullptr));
    EXPECT_FALSE(ut_event_available_mouse_down_f(nullptr));
}

TEST_F(HostUtilities, FullScreenTakesTheHostScreen) {
    // Rectangles run top, left, bottom, right, so the height is at index 2 and the width at 3.
    int16_t window[4] = {10, 10, 100, 100}, screen[4] = {0, 0, 0, 0};
    EXPECT_TRUE(
        ut_full_screen_start_f(reinterpret_cast<gm_2d_rect_type*>(window), reinterpret_cast<gm_2d_rect_type*>(screen)));
    EXPECT_EQ(screen[2], 480);
    EXPECT_EQ(screen[3], 640);
    EXPECT_TRUE(hs_screen_full_screen_f()); // the screen window fills the display
    ut_full_screen_end();
    EXPECT_FALSE(hs_screen_full_screen_f());
}

TEST_F(HostUtilities, OnlyUrlsAreHandedToTheOpener) {
    // A scheme cannot begin with a digit, and "mailto:" has nothing after its scheme.
    for (const char* text : {"", "-e", "--help", "no scheme", "1http://x", "mailto:"})
        EXPECT_EQ(hu_url_open_f(text), -50) << text;
}

} // namespace
