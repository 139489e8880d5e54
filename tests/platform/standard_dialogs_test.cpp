#include "platform/standard_dialogs.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/platform_services.h"
#include "dance/dance.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "platform/dialog_internal.h"
#include "platform/menu.h"
#include "dialog_script.h"
#include "host/resources/resources.h"
#include "window_fixture.h"

namespace {

class StandardDialogs : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        di_initialize();
    }
    void TearDown() override {
        di_hooks.reset();
        ps_platform_services.reset();
        en_debug = 0;
        WindowFixture::TearDown();
    }
    // Clicks the middle of item `item` of the dialog or alert that template `id` will show.
    static void click_template_item(int16_t id, bool alert, int16_t item) {
        gm_2d_rect_type r{};
        ASSERT_TRUE(dm_template_item_global_rect_get_f(id, alert, item, &r));
        click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
};

struct answer_case {
    const char* name;
    int16_t id;
    bool alert;
    std::function<int()> run; // the dialog's answer as a number
    int ok_answer;
    int cancel_answer;
};

TEST_F(StandardDialogs, EachAnswersItsOkAndCancelItems) {
    int32_t number = 0;
    char name[60] = "Dancer", second[4] = "D";
    float height = 0;
    uint8_t f[5] = {1, 0, 0, 0, 0};
    int16_t choice = 0, altitude = 0, copy = 0;
    float location_value = 1, altitude_value = 2, value_copy = 0;
    uint8_t a = 0, b = 0, c = 0, d = 0, e = 0;
    gm_color_type colour{};
    const int16_t entries = mn_menu_create(" ");
    mn_item_append(entries, "Bend.zvp");
    int16_t entry = 0;
    const answer_case cases[] = {
        {"whole number", 608, false, [&] { return int(di_long_get_f(&number, 5, 1, 10, "Count", 632, 0)); }, 1, 0},
        {"frame rate", 605, false, [&] { return int(di_dance_frame_rate_get_f(180, &number, 100)); }, 1, 0},
        {"name", 613, false, [&] { return int(di_dancer_name_get_f(name, 60, second, 4)); }, 1, 0},
        {"height", 619, false, [&] { return int(di_dancer_height_get_f(1.8f, &height, 1.8f, 100.0f, "cm", false)); }, 1,
         0},
        {"close all", 614, false, [&] { return int(di_close_all_dialog_f(&a, &b, &c, &d, &e)); }, 1, 0},
        {"menu kind", 615, false, [&] { return int(di_menu_kind_dialog_f(&a, &b, &c)); }, 1, 0},
        {"paste special", 616, false,
         [&] {
             return int(di_paste_special_dialog_f(f, &choice, &altitude, &copy, &location_value, &altitude_value,
                                                  &value_copy, -100, 100));
         },
         1, 0},
        {"colour", 632, false, [&] { return int(di_dialog_color_get_f(&colour, &colour, "Pick")); }, 1, 0},
        {"palette menu entry", 621, false, [&] { return int(di_palette_menu_remove_dialog_f(entries, &entry)); }, 1, 2},
        {"continue", 620, true, [&] { return int(di_continue_alert_do_f("Go on?")); }, 1, 0},
        {"save changes", 602, true, [&] { return int(di_save_changes_alert_do_f("Walk", "dance", true)); }, 1, 2},
        {"edit body", 617, true, [&] { return int(di_edit_body_open_dialog_do_f(3)); }, 1, 2},
        {"close before open", 618, true, [&] { return int(di_close_before_open_dialog_do_f("Walk")); }, 1, 2},
        {"delete dancer (item 2 deletes)", 611, true, [&] { return int(di_dancer_delete_confirm_f("Ann")); }, 0, 1},
    };
    for (const answer_case& k : cases) {
        SCOPED_TRACE(k.name);
        click_template_item(k.id, k.alert, 1);
        EXPECT_EQ(k.run(), k.ok_answer);
        click_template_item(k.id, k.alert, 2);
        EXPECT_EQ(k.run(), k.cancel_answer);
        EXPECT_FALSE(em_error_occurred_f());
    }
    EXPECT_EQ(entry, 1) << "the popup's first entry unless another is chosen";
    mn_menu_dispose(entries);
}

TEST_F(StandardDialogs, SaveChangesWithoutCancelOffersTheOtherThree) {
    for (int16_t item : {int16_t(1), int16_t(3), int16_t(4)}) {
        click_template_item(603, true, item);
        EXPECT_EQ(di_save_changes_alert_do_f("Walk", "dance", false), item);
    }
    click_template_item(603, true, 2); // the message: nothing to hit
    escape_key();                      // and no cancel item
    click_template_item(603, true, 3);
    EXPECT_EQ(di_save_changes_alert_do_f("Walk", "dance", false), 3);
    click_template_item(602, true, 4);
    EXPECT_EQ(di_save_changes_alert_do_f("Walk", "dance", true), 4);
}

TEST_F(StandardDialogs, WholeNumberOutOfRangeAlertsAndKeepsTheDialogOpen) {
    int32_t value = -1;
    type("500");
    return_key(); // OK: 500 is above 10
    return_key(); // answers the alert; the field holds 5 again, all selected
    type("8");
    return_key();
    dm_alert_last_shown_reset();
    EXPECT_TRUE(di_long_get_f(&value, 5, 1, 10, "Count", 632, 0));
    EXPECT_EQ(value, 8);
    EXPECT_EQ(dm_alert_last_shown_f(), DM_ALERT_ABOVE_MAXIMUM);
}

TEST_F(StandardDialogs, FrameRateOfZeroIsRefusedWithTheMinimum) {
    int32_t rate = -1;
    type("0");
    return_key(); // below the minimum of 1: alert 251, the field back to 180
    return_key(); // answers the alert
    escape_key();
    dm_alert_last_shown_reset();
    EXPECT_FALSE(di_dance_frame_rate_get_f(180, &rate, 100));
    EXPECT_EQ(dm_alert_last_shown_f(), DM_ALERT_BELOW_MINIMUM);
    EXPECT_EQ(dm_parameters_substituted_f("^1"), "1");
    EXPECT_EQ(rate, 180); // written after Cancel too
}

TEST_F(StandardDialogs, FrameRateFromFramesPerSecondAndLength) {
    int32_t rate = -1;
    tab_key(); // to frames per second
    type("2");
    return_key();
    EXPECT_TRUE(di_dance_frame_rate_get_f(180, &rate, 100));
    EXPECT_EQ(rate, 120);
    tab_key();
    tab_key(); // to the length in seconds: 100 frames over 10 s is 600 per minute
    type("10");
    return_key();
    EXPECT_TRUE(di_dance_frame_rate_get_f(180, &rate, 100));
    EXPECT_EQ(rate, 600);
}

// Tab out of a field reads it and rewrites the other two, as a click in another field does, and
// the field reached is all selected: 24 frames a second typed and Tab is 1440 a minute even
// when the dialog is then cancelled; 5 s typed there and Shift+Tab back is 1200 a minute.
TEST_F(StandardDialogs, TabReadsTheFieldLeftAndTheOthersFollow) {
    int32_t rate = -1;
    tab_key(); // to frames per second
    type("24");
    tab_key(); // to the length: frames per minute follows now
    escape_key();
    EXPECT_FALSE(di_dance_frame_rate_get_f(1800, &rate, 100));
    EXPECT_EQ(rate, 1440);
    tab_key();
    tab_key(); // the length, all selected
    type("5");
    hs_headless_event_push(sdl_key_event(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT), 0);
    hs_headless_event_push(sdl_key_event(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, SDL_KEYUP), 0);
    escape_key();
    EXPECT_FALSE(di_dance_frame_rate_get_f(1800, &rate, 100));
    EXPECT_EQ(rate, 1200) << "100 frames in 5 s";
    tab_key();
    tab_key();
    type("5");
    hs_headless_event_push(sdl_key_event(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT), 0);
    hs_headless_event_push(sdl_key_event(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, SDL_KEYUP), 0);
    type("30"); // over the frames per second, which Shift+Tab selected whole
    return_key();
    EXPECT_TRUE(di_dance_frame_rate_get_f(1800, &rate, 100));
    EXPECT_EQ(rate, 1800);
}

// A field reached by Tab or a click and left as it was shown is not read at OK: the length the
// typed 24 frames a second made (4.17 s, rounded) would store 1438 a minute. A length typed there
// is still read.
TEST_F(StandardDialogs, AFieldOnlyShownNeverOverridesWhatWasTyped) {
    struct step_case {
        const char* name;
        std::function<void()> keys;
        int32_t rate;
    };
    const step_case cases[] = {
        {"24, Tab, OK", [] { tab_key(), type("24"), tab_key(), return_key(); }, 1440},
        {"24, click the length, OK", [] { tab_key(), type("24"), click_template_item(605, false, 8), return_key(); },
         1440},
        {"24, Tab, Tab, Tab, OK", [] { tab_key(), type("24"), tab_key(), tab_key(), tab_key(), return_key(); }, 1440},
        {"24, Tab, 5 s typed, OK", [] { tab_key(), type("24"), tab_key(), type("5"), return_key(); }, 1200},
    };
    for (const step_case& c : cases) {
        int32_t rate = -1;
        c.keys();
        EXPECT_TRUE(di_dance_frame_rate_get_f(1800, &rate, 100)) << c.name;
        EXPECT_EQ(rate, c.rate) << c.name;
    }
}

// 100 frames in 0.1 s would be 60000 frames a minute, past the 10000 the frames per minute field
// takes: the length is refused with the shortest one allowed, 0.6 s, and nothing is stored.
TEST_F(StandardDialogs, ALengthShorterThanTheHighestRateAllowsIsRefused) {
    int32_t rate = -1;
    tab_key();
    tab_key();
    type("0.1");
    return_key(); // alert 251
    return_key(); // answers the alert
    escape_key();
    dm_alert_last_shown_reset();
    EXPECT_FALSE(di_dance_frame_rate_get_f(180, &rate, 100));
    EXPECT_EQ(dm_alert_last_shown_f(), DM_ALERT_BELOW_MINIMUM);
    EXPECT_EQ(dm_parameters_substituted_f("^1"), "0.60");
    EXPECT_EQ(rate, 180);
    tab_key();
    tab_key();
    type("0.6");
    return_key();
    EXPECT_TRUE(di_dance_frame_rate_get_f(180, &rate, 100));
    EXPECT_EQ(rate, 10000);
}

// Set as Default keeps the rate in the preferences, where new dances find it.
TEST_F(StandardDialogs, SetAsDefaultKeepsTheRateForNewDances) {
    const int32_t preferences = dc_document_allocate_f(DC_KIND_PREFERENCES);
    ASSERT_GE(preferences, 0);
    dc_document_data_hndl_set(preferences, dt_data_directory_create_f(DT_DATA_KIND_PREFERENCES_DIRECTORY));
    int32_t rate = -1;
    type("240");
    click_template_item(605, false, 9);
    return_key();
    EXPECT_TRUE(di_dance_frame_rate_get_f(180, &rate, 100));
    EXPECT_EQ(rate, 240);
    EXPECT_EQ(dn_dance_preferred_frame_rate_get_f(), 240);
    dc_document_dispose_f(preferences, false);
}

// A text too long for its room is refused saying how many letters fit, with a word on letters
// Mac Roman lacks when it holds any; the field stays selected for a shorter one. Letters are
// counted as they show: two Cyrillic letters do not fit a short name's four bytes, one does.
TEST_F(StandardDialogs, ANameTooLongForItsRoomIsRefusedSayingSo) {
    char name[4] = "Ann";
    type("abcdef");
    return_key(); // too long: alert 255
    return_key(); // answers it
    type("xy");   // replaces the selected field
    return_key();
    dm_alert_last_shown_reset();
    EXPECT_TRUE(di_dancer_name_get_f(name, 4, nullptr, 0));
    EXPECT_STREQ(name, "xy");
    EXPECT_EQ(dm_alert_last_shown_f(), DM_ALERT_TOO_LONG);
    EXPECT_EQ(dm_parameters_substituted_f("^0|^1|^2|^3"), "abcdef|The name|3|");

    char dancer[60] = "Anna", short_name[4] = "A";
    tab_key(); // to the short name
    text_type("Ан");
    return_key();
    return_key();
    text_type("Я");
    return_key();
    dm_alert_last_shown_reset();
    EXPECT_TRUE(di_dancer_name_get_f(dancer, 60, short_name, 4));
    EXPECT_EQ(dm_alert_last_shown_f(), DM_ALERT_TOO_LONG);
    EXPECT_EQ(dm_parameters_substituted_f("^0|^1|^2"), hr_utf8_to_mac_roman("Ан") + "|The short name|3");
    EXPECT_NE(dm_parameters_substituted_f("^3"), "");
    EXPECT_EQ(std::string(short_name), hr_utf8_to_mac_roman("Я"));
    EXPECT_STREQ(dancer, "Anna");
    // Cancel after a refusal writes nothing.
    type("abcdef");
    return_key();
    return_key();
    escape_key();
    EXPECT_FALSE(di_dancer_name_get_f(name, 4, nullptr, 0));
    EXPECT_STREQ(name, "xy");
}

TEST_F(StandardDialogs, HeightFromThePercentageAlone) {
    float height = 0;
    type("50"); // the percentage field has the focus
    return_key();
    EXPECT_TRUE(di_dancer_height_get_f(1.8f, &height, 1.8f, 100.0f, "cm", true));
    EXPECT_NEAR(height, 0.9f, 1e-4);
    // Confirming the relative form untouched keeps the height.
    return_key();
    EXPECT_TRUE(di_dancer_height_get_f(1.5f, &height, 1.8f, 100.0f, "cm", true));
    EXPECT_NEAR(height, 1.5f, 1e-4);
}

TEST_F(StandardDialogs, CloseAllWritesItsChoicesOnlyOnOk) {
    uint8_t out[5] = {0xde, 0xde, 0xde, 0xde, 0xde};
    escape_key();
    EXPECT_FALSE(di_close_all_dialog_f(&out[0], &out[1], &out[2], &out[3], &out[4]));
    for (uint8_t v : out) EXPECT_EQ(v, 0xde);
    click_template_item(614, false, 3); // every dance but the front one
    click_template_item(614, false, 5); // floating windows
    click_template_item(614, false, 1);
    EXPECT_TRUE(di_close_all_dialog_f(&out[0], &out[1], &out[2], &out[3], &out[4]));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 1);
    EXPECT_EQ(out[4], 0);
}

TEST_F(StandardDialogs, PasteSpecialNeedsAnOptionAndWritesItsChoices) {
    uint8_t flags[5] = {0, 0, 0, 0, 0};
    int16_t location = 1, altitude = 0, copy = -1;
    float location_value = 2.5f, altitude_value = 0, value_copy = 0;
    return_key(); // OK is disabled while no option is on
    escape_key();
    EXPECT_FALSE(di_paste_special_dialog_f(flags, &location, &altitude, &copy, &location_value, &altitude_value,
                                           &value_copy, -100, 100));
    click_template_item(616, false, 5); // location: its value field shows, location choice 2 being made
    type("7");
    return_key();
    EXPECT_TRUE(di_paste_special_dialog_f(flags, &location, &altitude, &copy, &location_value, &altitude_value,
                                          &value_copy, -100, 100));
    EXPECT_EQ(flags[1], 1);
    EXPECT_EQ(flags[0], 0);
    EXPECT_EQ(location, 1);
    EXPECT_EQ(copy, 1);
    EXPECT_FLOAT_EQ(location_value, 7.0f);
    EXPECT_FLOAT_EQ(value_copy, 7.0f);
}

TEST_F(StandardDialogs, ColourFromItsThreeFields) {
    gm_color_type colour{0, 0, 0, 9};
    type("255");
    tab_key();
    type("128");
    tab_key();
    type("0");
    return_key();
    EXPECT_TRUE(di_dialog_color_get_f(&colour, &colour, "Dancer colour"));
    EXPECT_EQ(colour.red, 65535);
    EXPECT_EQ(colour.green, 128 * 257);
    EXPECT_EQ(colour.blue, 0);
    EXPECT_EQ(colour.matte, 9);
}

TEST_F(StandardDialogs, ConfirmationsAreSkippedWhenTheUserCannotBeAsked) {
    dm_alert_last_shown_reset();
    dm_confirm_with_user_set(0);
    EXPECT_TRUE(di_dancer_delete_confirm_f("Ann"));
    EXPECT_EQ(di_edit_body_open_dialog_do_f(2), 3);
    EXPECT_EQ(di_close_before_open_dialog_do_f("Walk"), 3);
    dm_confirm_with_user_set(1);
    en_interaction_with_user_flag_set(false);
    EXPECT_TRUE(di_dancer_delete_confirm_f("Ann"));
    EXPECT_EQ(di_edit_body_open_dialog_do_f(2), 3);
    EXPECT_EQ(dm_alert_last_shown_f(), 0);
    // An error text becomes a notification, not an alert.
    di_alert_error_message("Disk full");
    EXPECT_EQ(dm_alert_last_shown_f(), 0);
    EXPECT_EQ(std::string(dm_notification_text_get_f()), "Zelvatrope\r\rDisk full");
}

TEST_F(StandardDialogs, DebugAlertQuitsAsTheQuitCommandDoes) {
    static int quits = 0;
    quits = 0;
    di_hooks.install({[] { ++quits; }});
    click_template_item(601, false, 2); // to the log
    di_debug_alert("Something odd");
    EXPECT_EQ(quits, 0);
    click_template_item(601, false, 5);
    di_debug_alert("Something odd");
    EXPECT_EQ(quits, 1);
    en_debug = 1;
    click_template_item(601, false, 4); // no more debug messages
    di_debug_alert("Something odd");
    EXPECT_EQ(en_debug, 0);
}

TEST_F(StandardDialogs, ErrorDisplayShowsTheFirstErrorWithItsAction) {
    EXPECT_EQ(di_error_display_f(), 1); // nothing to show
    em_error_report(WM_ERROR_NO_SLOT, EM_MANAGER_WINDOW);
    em_error_stack[0].show_user = 1;
    dm_alert_last_shown_reset();
    return_key();
    em_error_display();
    EXPECT_EQ(dm_alert_last_shown_f(), DI_ERROR_ALERT);
    EXPECT_EQ(dm_parameters_substituted_f("^0"), std::string(em_error_stack[0].message));
    em_error_action_set(1);
    return_key();
    EXPECT_EQ(di_error_display_f(), 1);
    EXPECT_EQ(dm_alert_last_shown_f(), DI_ERROR_ACTION_ALERT);
    EXPECT_EQ(dm_parameters_substituted_f("^1"), "It happened while saving");
    em_error_action_set(0);
    // In the background the error becomes a notification.
    en_active_set(false);
    dm_alert_last_shown_reset();
    EXPECT_EQ(di_error_display_f(), 1);
    EXPECT_EQ(dm_alert_last_shown_f(), 0);
    EXPECT_EQ(std::string(dm_notification_text_get_f()), std::string("Zelvatrope\r") + em_error_stack[0].message);
    en_active_set(true);
}

// The dialog is on the display while it waits for the user, not only after it is answered.
TEST_F(StandardDialogs, TheAboutBoxReachesTheDisplayedScreen) {
    return_key();
    di_about_dialog();
    gm_2d_rect_type r{};
    ASSERT_TRUE(dm_template_content_rect_get_f(DI_ABOUT_DIALOG, false, &r));
    std::vector<uint32_t> shown(size_t(SCREEN_WIDTH) * SCREEN_HEIGHT);
    ASSERT_FALSE(hs_screen_read_back_e(reinterpret_cast<uint8_t*>(shown.data()), SCREEN_WIDTH * 4));
    int desktop = 0, total = 0;
    for (int v = r.top; v < r.bottom; v += 7)
        for (int h = r.left; h < r.right; h += 7, ++total)
            desktop += shown[size_t(v) * SCREEN_WIDTH + h] == HS_DESKTOP_COLOR;
    EXPECT_EQ(desktop, 0) << "of " << total << " points of the box";
}

// Closing the program's window or SIGTERM cancels the dialog up, and the quit stays asked for.
TEST_F(StandardDialogs, AQuitCancelsTheDialogAndGoesOn) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    int32_t number = 0;
    EXPECT_FALSE(di_long_get_f(&number, 5, 1, 10, "Count", 632, 0));
    EXPECT_TRUE(he_quit_requested_f());
    di_about_dialog(); // returns at once
    EXPECT_TRUE(he_quit_requested_f());
}

TEST_F(StandardDialogs, AboutBoxIsNeverScaled) {
    en_dialog_item_scale_x = 1.25f;
    en_dialog_item_scale_y = 1.1f;
    return_key();
    di_about_dialog();
    gm_2d_rect_type r{};
    ASSERT_TRUE(dm_template_content_rect_get_f(DI_ABOUT_DIALOG, false, &r));
    EXPECT_EQ(r.right - r.left, 360);
    EXPECT_EQ(r.bottom - r.top, 190);
    EXPECT_EQ(en_dialog_item_scale_x, 1.25f); // the factors are put back
    EXPECT_FALSE(em_error_occurred_f());
}

} // namespace
