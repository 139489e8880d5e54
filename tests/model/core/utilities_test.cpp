/*
 * Runs the utility layer against a simulated platform: the fixture installs hooks that answer from
 * the variables below, so clock, events and screens are under the test's control. A test sets
 * those variables, calls a utility, then checks the result and what the hooks recorded. Both the
 * variables and the utilities' own state outlive a single test, so the fixture resets the hooks
 * and errors before and after each one. Later tests cover date conversion, key tables and small
 * helpers that need little or none of this.
 */
#include "core/utilities.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/environment_state.h"
#include "core/error_manager.h"

namespace {

// Time moves only when a test changes this or a delay is requested, so waits can be checked to the
// exact tick.
uint32_t fake_ticks = 0;
uint32_t fake_ticks_get() { return fake_ticks; }
void fake_delay(uint32_t ticks) { fake_ticks += ticks; }

// One waiting event (or none), and the modifiers a null event reports.
bool event_waiting = false;
UT_EVENT_TYPE waiting_event{};
uint16_t null_modifiers = UT_BUTTON_UP;
bool taken = false;

uint16_t mask_of(uint16_t what) { return static_cast<uint16_t>(1u << what); }

// Delivers the waiting event only if the mask includes its kind, and clears it only when take is
// set. With no match it still fills the output with a null event, because the held modifier keys
// are read from there even though the result is false.
bool fake_event_get(uint16_t mask, bool take, UT_EVENT_TYPE* out) {
    if (event_waiting && (mask & mask_of(waiting_event.what))) {
        *out = waiting_event;
        if (take) {
            event_waiting = false;
            taken = true;
        }
        return true;
    }
    *out = {UT_NULL_EVENT, 0, fake_ticks, 0, 0, null_modifiers};
    return false;
}

// Two screens side by side; beginning full screen fails with `begin_error`.
int16_t begin_error = 0;
int16_t began_on = -1;
int16_t screen_count() { return 2; }
// Bounds are in top, left, bottom, right order; screen 1 spans columns 1024 to 2048.
void screen_bounds(int16_t screen, int16_t b[4]) {
    b[0] = 0;
    b[1] = static_cast<int16_t>(screen * 1024);
    b[2] = 768;
    b[3] = static_cast<int16_t>(screen * 1024 + 1024);
}
// Records the screen even when it returns an error, so -1 in began_on proves that no attempt was
// made.
int16_t begin(int16_t screen, int32_t) {
    began_on = screen;
    return begin_error;
}

class Utilities : public ::testing::Test {
protected:
    void SetUp() override {
        em_error_reset();
        ut_utility_hooks.reset();
        fake_ticks = 1000;
        event_waiting = false;
        taken = false;
        null_modifiers = UT_BUTTON_UP;
        begin_error = 0;
        began_on = -1;
        UT_UTILITY_HOOKS hooks{};
        hooks.event_get = fake_event_get;
        hooks.ticks_get = fake_ticks_get;
        hooks.delay = fake_delay;
        hooks.screen_count_get = screen_count;
        hooks.screen_bounds_get = screen_bounds;
        hooks.full_screen_begin = begin;
        ut_utility_hooks.install(hooks);
    }
    void TearDown() override {
        ut_utility_hooks.reset();
        em_error_reset();
    }
};

// Passed by cast as a gm_2d_rect_type, so the order and 16-bit width of these fields must match
// that type.
struct Rect {
    int16_t top, left, bottom, right;
};

TEST_F(Utilities, ModifierChecksReadTheirOwnBitOnly) {
    EXPECT_TRUE(ut_command_key_down_check_f(0x0100));
    EXPECT_TRUE(ut_shift_key_down_check_f(0x0200));
    EXPECT_TRUE(ut_option_key_down_check_f(0x0800));
    EXPECT_TRUE(ut_control_key_down_check_f(0x1000));
    // The neighbouring bits are set while the command bit is clear, which catches a mask that is
    // too wide.
    EXPECT_FALSE(ut_command_key_down_check_f(0x1e00 & ~0x0100));
    EXPECT_FALSE(ut_option_key_down_check_f(0x0400));
    null_modifiers = UT_SHIFT_KEY | UT_BUTTON_UP; // no event waits: the null event says what is held
    EXPECT_TRUE(ut_shift_key_down_f());
    EXPECT_FALSE(ut_command_key_down_f());
}

TEST_F(Utilities, KeyPeeksFillFromTheEventAndTakeOnlyWhenAsked) {
    // The message packs two values: 0x0e65 holds key code 0x0e in the high byte and character
    // 0x65, 'e', in the low byte.
    waiting_event = {UT_KEY_DOWN, 0x0e65, 1234, 0, 0, UT_SHIFT_KEY};
    event_waiting = true;
    char c = 0, code = 0;
    int32_t modifiers = 0, when = 0;
    EXPECT_TRUE(ut_event_available_key_f(&c, &code, &modifiers, &when));
    EXPECT_EQ(c, 'e');
    EXPECT_EQ(code, 0x0e);
    EXPECT_EQ(modifiers, UT_SHIFT_KEY);
    EXPECT_EQ(when, 1234);
    EXPECT_FALSE(taken);
    EXPECT_TRUE(ut_user_event_available_f());
    // Null is accepted for outputs the caller does not want. Unlike the peek above, this call
    // removes the event.
    EXPECT_TRUE(ut_event_get_key_f(&c, nullptr, nullptr, nullptr));
    EXPECT_TRUE(taken);
    EXPECT_FALSE(ut_event_available_f());

    waiting_event.modifiers = UT_COMMAND_KEY; // a command key is a menu shortcut, not a key to stop on
    event_waiting = true;
    EXPECT_FALSE(ut_event_available_key_f(&c, &code, &modifiers, &when));

    waiting_event = {UT_MOUSE_DOWN, 0, 5, 40, 30, 0};
    event_waiting = true;
    int16_t where[2] = {-1, -1};
    EXPECT_FALSE(ut_event_available_key_f(&c, &code, &modifiers, &when));
    EXPECT_TRUE(ut_event_available_mouse_down_f(reinterpret_cast<gm_2d_point_type*>(where)));
    EXPECT_EQ(where[0], 40);
    EXPECT_EQ(where[1], 30);
    EXPECT_TRUE(ut_event_get_mouse_down_f(nullptr));
    EXPECT_FALSE(ut_event_mouse_or_key_available_f());
}

TEST_F(Utilities, DoubleClicks) {
    // A second click earlier than the first does not count. Gaps of 0 to 29 ticks do, and 30 is
    // already too long.
    EXPECT_FALSE(ut_double_click_check_f(100, 90));
    EXPECT_TRUE(ut_double_click_check_f(100, 100));
    EXPECT_TRUE(ut_double_click_check_f(100, 129));
    EXPECT_FALSE(ut_double_click_check_f(100, 130));
}

TEST_F(Utilities, CallsAreKeptApart) {
    // The clock starts at 1000. The second call comes at once and waits the full 10, to 1010; four
    // ticks later only 6 remain, to 1020; after 10 more ticks, at 1030, nothing is left to wait.
    EXPECT_EQ(ut_delay_if_called_too_soon(10), 0);
    EXPECT_EQ(ut_delay_if_called_too_soon(10), 10);
    EXPECT_EQ(fake_ticks, 1010u);
    fake_ticks += 4;
    EXPECT_EQ(ut_delay_if_called_too_soon(10), 6);
    fake_ticks += 10;
    EXPECT_EQ(ut_delay_if_called_too_soon(10), 0);
    // Zero and negative delays must not reach the clock: as an unsigned count, -5 would wrap and
    // set it back to 1025.
    ut_delay(0);
    ut_delay(-5);
    EXPECT_EQ(ut_ticks_get_f(), 1030);
    // A clock gone back (another one, or one started again) does not make the call wait for
    // the difference; calls are kept apart on it from then on.
    fake_ticks -= 500;
    EXPECT_EQ(ut_delay_if_called_too_soon(10), 0);
    EXPECT_EQ(ut_delay_if_called_too_soon(10), 10);
}

TEST_F(Utilities, KeyCharactersAndGlyphs) {
    // The high byte carries modifiers and the low byte the key. Bit 0x0200 shifts letters and
    // digits alike, while 0x0400 makes 'a' a capital but leaves '1' alone. Keys without a
    // character give 0.
    struct Case {
        int32_t key_code, character;
    } cases[] = {
        {0x00, 'a'},  {0x0200, 'A'}, {0x0400, 'A'}, {0x0412, '1'}, {0x0212, '!'},
        {0x2a, '\\'}, {0x7b, 28},    {0x24, 13},    {0x0a, 0},     {0x7f, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ut_key_char_get_f(c.key_code, 99), c.character) << c.key_code;
    EXPECT_EQ(ut_number_of_keys_get_f(), 128);

    struct Glyph {
        int32_t character, glyph;
    } glyphs[] = {{3, 12},  {8, 23},  {127, 23}, {9, 2},   {13, 11},   {27, 28},
                  {28, 24}, {29, 26}, {30, 25},  {31, 16}, {32, -480}, {'a', 'a'}};
    for (const Glyph& g : glyphs) EXPECT_EQ(ut_key_char_glyph_get_f(g.character), g.glyph) << g.character;

    int displayable = 0;
    for (int c = 0; c < 256; ++c) displayable += ut_char_displayable_as_ascii_f(c);
    // Codes 0x21 to 0x7e are 94 characters; leaving out the double quote makes 93.
    EXPECT_EQ(displayable, 93);
    EXPECT_TRUE(ut_char_displayable_as_ascii_f('\\'));
    EXPECT_TRUE(ut_char_displayable_as_ascii_f('a'));
    EXPECT_FALSE(ut_char_displayable_as_ascii_f('"'));
    EXPECT_FALSE(ut_char_displayable_as_ascii_f(' '));
}

TEST_F(Utilities, FullScreenChoosesTheScreenShowingMostOfTheWindowOnce) {
    // The window covers columns 900 to 1300: 124 of them on screen 0 and 276 on screen 1, so
    // screen 1 wins.
    Rect window{100, 900, 300, 1300}, screen{-1, -1, -1, -1};
    EXPECT_TRUE(ut_full_screen_start_f(reinterpret_cast<gm_2d_rect_type*>(&window),
                                       reinterpret_cast<gm_2d_rect_type*>(&screen)));
    EXPECT_EQ(began_on, 1);
    EXPECT_EQ(screen.left, 1024);
    EXPECT_EQ(screen.right, 2048);
    began_on = -1;
    Rect other{-1, -1, -1, -1};
    // Full screen is already active, so a second start fails, leaves the caller's rectangle alone
    // and does not call the hook. Hiding the menu bar shares that state and does nothing more
    // either.
    EXPECT_FALSE(ut_full_screen_start_f(reinterpret_cast<gm_2d_rect_type*>(&window),
                                        reinterpret_cast<gm_2d_rect_type*>(&other)));
    ut_menu_bar_hide();
    EXPECT_EQ(began_on, -1);
    EXPECT_EQ(other.left, -1);
    ut_full_screen_end();
    EXPECT_EQ(ut_restoreState, 0);

    // A window that touches no screen falls back to screen 0.
    Rect nowhere{5000, 5000, 5100, 5100};
    EXPECT_TRUE(ut_full_screen_start_f(reinterpret_cast<gm_2d_rect_type*>(&nowhere),
                                       reinterpret_cast<gm_2d_rect_type*>(&screen)));
    EXPECT_EQ(began_on, 0);
    // Showing the menu bar also ends full screen; otherwise the hide below would not try to begin
    // again and no error would be recorded.
    ut_menu_bar_show();

    begin_error = -50;
    ut_menu_bar_hide();
    EXPECT_EQ(ut_restoreState, 0);
    int32_t code = 0;
    int16_t manager = -1, level = 0;
    ASSERT_TRUE(em_error_first_get(&code, &manager, &level));
    EXPECT_EQ(code, -50);
    EXPECT_EQ(manager, EM_MANAGER_PLATFORM);
}

TEST_F(Utilities, UrlsOpenOnlyWithMovies) {
    static int16_t opened = 0;
    UT_UTILITY_HOOKS hooks{};
    // A lambda that becomes a plain function pointer cannot capture, hence the static counter.
    hooks.url_open = [](const char*) -> int16_t {
        ++opened;
        return -43;
    };
    ut_utility_hooks.install(hooks);
    int32_t saved = en_quick_time_version;
    en_quick_time_version = 0;
    EXPECT_EQ(ut_url_open_f("https://example.org/"), 0);
    EXPECT_EQ(opened, 0);
    en_quick_time_version = 0x0700;
    // Only the low byte of the hook's error comes back: -43 becomes 213.
    EXPECT_EQ(ut_url_open_f("https://example.org/"), -43 & 0xff);
    EXPECT_EQ(opened, 1);
    en_quick_time_version = saved;
}

TEST_F(Utilities, DatesConvertBothWays) {
    // The 77 and the weekday of 0 are ignored on the way to seconds. The way back writes 0 and the
    // computed weekday, and the two dates still compare equal.
    ut_date_time_type date{2004, 1, 5, 13, 7, 9, 77, 0};
    int32_t seconds = 0;
    ut_date_to_secs(&date, &seconds);
    ut_date_time_type back;
    std::memset(&back, 0xde, sizeof back);
    ut_secs_to_date(seconds, &back);
    EXPECT_EQ(back.year, 2004);
    EXPECT_EQ(back.month, 1);
    EXPECT_EQ(back.day, 5);
    EXPECT_EQ(back.hour, 13);
    EXPECT_EQ(back.minute, 7);
    EXPECT_EQ(back.second, 9);
    EXPECT_EQ(back.unused, 0);
    // Weekdays count from Sunday as 1.
    EXPECT_EQ(back.day_of_week, 2); // a Monday
    EXPECT_TRUE(ut_date_equal(&date, &back));

    ut_secs_to_date(0, &back);
    EXPECT_EQ(back.year, 1904);
    EXPECT_EQ(back.day_of_week, 6);                            // 1 January 1904 was a Friday
    // Read as signed, this would be -1, one second before the start of 1904.
    ut_secs_to_date(static_cast<int32_t>(0xffffffffu), &back); // read unsigned: early 2040
    EXPECT_EQ(back.year, 2040);

    ut_date_time_type overflow{2003, 13, 5, 0, 0, 0, 0, 0}; // month 13 carries into the year
    ut_date_time_type jan{2004, 1, 5, 0, 0, 0, 0, 0};
    EXPECT_TRUE(ut_date_equal(&overflow, &jan));

    int32_t untouched = 77;
    ut_date_to_secs(nullptr, &untouched);
    EXPECT_EQ(untouched, 77);
    ut_secs_to_date(5, nullptr);
}

TEST_F(Utilities, DateSumAndDifference) {
    ut_date_time_type a{2004, 3, 1, 0, 0, 0, 0, 0}, b{2004, 2, 29, 0, 0, 0, 0, 0}, out;
    // The difference is one day in seconds, turned back into a date counted from 1904 and then
    // given with 1904 taken off the year. One day therefore reads as year 0, month 1, day 2, not
    // as day 1.
    ut_date_difference(&a, &b, &out);
    EXPECT_EQ(out.year, 0);
    EXPECT_EQ(out.month, 1);
    EXPECT_EQ(out.day, 2);
    // A span to add is written as a date from the start of 1904, so 2 January means one day. Added
    // to 29 February 2004, it gives 1 March.
    ut_date_time_type one_day{1904, 1, 2, 0, 0, 0, 0, 0};
    ut_date_sum(&b, &one_day, &out);
    EXPECT_TRUE(ut_date_equal(&out, &a));
}

TEST_F(Utilities, DateAndTimeTexts) {
    char text[128];
    ut_date_time_type date{2004, 1, 5, 9, 3, 59, 0, 2};
    ut_date2string(&date, text);
    EXPECT_STREQ(text, "Jan 5, 2004");
    date.month = 12;
    date.day = 31;
    ut_date2string(&date, text);
    EXPECT_STREQ(text, "Dec 31, 2004");
    date.month = 13; // no month text: reading past the table is refused
    ut_date2string(&date, text);
    EXPECT_STREQ(text, " 31, 2004");
    // Hours and minutes are padded to two digits and the 59 seconds are dropped, not rounded up.
    // The bad month does not matter here.
    ut_time2string(&date, text);
    EXPECT_STREQ(text, "09:03");
}

TEST_F(Utilities, BytesSortingAndEmptyOperations) {
    EXPECT_TRUE(ut_compare_f("abc", "abd", 2));
    EXPECT_FALSE(ut_compare_f("abc", "abd", 3));
    // A length of zero compares nothing, so different bytes count as equal.
    EXPECT_TRUE(ut_compare_f("x", "y", 0));
    int values[] = {3, 1, 2};
    EXPECT_TRUE(ut_qsort_f(values, 3, sizeof(int), [](const void* a, const void* b) {
        return *static_cast<const int*>(a) - *static_cast<const int*>(b);
    }));
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[2], 3);
    char name[32];
    // The fill leaves no zero byte, so the length checks depend on the call writing its own
    // terminator within 32 bytes.
    std::memset(name, 0xde, sizeof name);
    ut_application_name_get(name);
    EXPECT_GT(std::strlen(name), 0u);
    EXPECT_LT(std::strlen(name), 32u);
    // The lock is refused, and so is loading a segment further down. Any non-null address tried
    // here counts as loaded code, even that of a data array.
    EXPECT_FALSE(wt_wait_lock_set_f(true));
    EXPECT_EQ(ms_function_segment_get(nullptr), -1);
    EXPECT_TRUE(ms_function_loaded_f(values));
    EXPECT_FALSE(ms_function_loaded_f(nullptr));
    EXPECT_FALSE(ms_segment_load(1));
    char bar[] = "bar";
    // Both sides are char pointers, so this compares addresses: the same buffer must come back,
    // not a copy.
    EXPECT_EQ(ut_menu_bar_print(bar), bar);
}

} // namespace
