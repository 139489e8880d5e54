/*
 * Drives dialogs and alerts on the headless screen and checks the item hit, the field texts, the
 * numbers accepted and the layout. A test opens a dialog resource into dialog_, queues keys and
 * clicks, and then calls run(), which works through the queue until an item ends it; with nothing
 * left in the queue the dialog answers Cancel, so input has to be queued first. Alerts, including
 * those raised by the number checks, run their own modal loop inside the call, so their answer
 * also goes into the queue beforehand. Item numbers start at 1.
 */
#include "support/screenshot_path.h"
#include "platform/dialog.h"

#include <fstream>
#include <string>
#include <vector>

#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "host/screen/screen.h"
#include "platform/dialog_internal.h"
#include "platform/dialog_template.h"
#include "window_fixture.h"

namespace {

constexpr int16_t NAME_DIALOG = 613;   // OK, Cancel, edit 3, static 4, 5, edit 6, static 7
constexpr int16_t NUMBER_DIALOG = 608; // OK, Cancel, edit 3, label 4

// Holds one open dialog at a time and gives helpers that speak in item numbers. A test that needs
// a second dialog disposes the first itself, as open() just overwrites dialog_.
class Dialogs : public WindowFixture {
protected:
    void TearDown() override {
        dm_dialog_dispose(dialog_);
        WindowFixture::TearDown();
    }
    dm_dialog_ptr open(int16_t id) {
        dialog_ = dm_centered_dialog_get_f(id);
        EXPECT_NE(dialog_, nullptr);
        dm_dialog_show(dialog_);
        return dialog_;
    }
    // Runs the modal loop until an item other than an edit field is hit.
    int16_t run() {
        int16_t item = 0;
        do {
            // One call returns at the first hit, and a click in an edit field counts as one, so
            // the loop goes on past those. Item 0 stops it before it could be used as an index of
            // -1.
            dm_modal_dialog(nullptr, &item);
        } while (item != 0 && dialog_->items[size_t(item - 1)].type == DGT_EDIT_TEXT);
        return item;
    }
    std::string text(int16_t item) {
        char t[256] = "";
        dm_item_str_get(dialog_, item, t);
        return t;
    }
    // Clicks the middle of an item of the open dialog.
    void click_item(int16_t item) {
        gm_2d_rect_type r{};
        dm_item_rect_get_f(dialog_, item, &r, nullptr);
        // Item rectangles are relative to the dialog's content area, while clicks are given in
        // screen coordinates, so the content's corner is added.
        hs_rect content{};
        hs_window_content_rect_get(dm_dialog_window_get_f(dialog_), &content);
        click(content.left + (r.left + r.right) / 2, content.top + (r.top + r.bottom) / 2);
    }
    dm_dialog_ptr dialog_ = nullptr;
};

TEST_F(Dialogs, ReturnEscapeAndTab) {
    open(NAME_DIALOG);
    type("ab");
    tab_key();
    type("xy");
    tab_key(); // wraps to the first field, all of it selected
    type("c");
    return_key();
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(text(3), "c");
    EXPECT_EQ(text(6), "xy");

    escape_key();
    EXPECT_EQ(run(), 2);

    // Return does nothing while the default item is disabled; Escape still cancels.
    dm_item_control_disable(dialog_, 1);
    return_key();
    escape_key();
    EXPECT_EQ(run(), 2);
}

TEST_F(Dialogs, TypingEditsTheFocusedField) {
    open(NAME_DIALOG);
    dm_item_str_set(dialog_, 3, "Dancer");
    dm_item_select_set(dialog_, 3, 6, 6); // caret at the end
    // "Dancer" loses its last two letters, "ty" makes it "Dancty", Left puts the caret before the
    // y, and the last backspace takes the t: "Dancy" with the caret at 4.
    backspace_key();
    backspace_key();
    type("ty");
    key(SDL_SCANCODE_LEFT, SDLK_LEFT);
    backspace_key();
    return_key();
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(text(3), "Dancy");
    int16_t start = -1, end = -1;
    EXPECT_EQ(dm_dialog_edit_item_get_f(dialog_, &start, &end), 3);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 4);
}

// A double click in a field takes the whole number under it: typing then replaces "0.89".
TEST_F(Dialogs, ADoubleClickInAFieldTakesTheWholeNumber) {
    open(NUMBER_DIALOG);
    dm_item_str_set(dialog_, 3, "0.89");
    gm_2d_rect_type r{};
    dm_item_rect_get_f(dialog_, 3, &r, nullptr);
    hs_rect content{};
    hs_window_content_rect_get(dm_dialog_window_get_f(dialog_), &content);
    // The width of "0.8" less 2 pixels lands on the 8, behind the point. If just the digits after
    // the point were taken, typing 4 would leave "0.4".
    const int h = content.left + r.left + hg_text_measure(dialog_->port, "0.8", 3) - 2; // on the 8
    click(h, content.top + (r.top + r.bottom) / 2);
    click(h, content.top + (r.top + r.bottom) / 2);
    type("4");
    return_key();
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(text(3), "4");
}

TEST_F(Dialogs, MouseHitsEnabledItemsReleasedInside) {
    open(NAME_DIALOG);
    click_item(2);
    EXPECT_EQ(run(), 2);
    // Pressed on OK but released outside: no hit; the Escape that follows cancels.
    gm_2d_rect_type ok{};
    dm_item_rect_get_f(dialog_, 1, &ok, nullptr);
    hs_rect content{};
    hs_window_content_rect_get(dm_dialog_window_get_f(dialog_), &content);
    drag(content.left + ok.left + 5, content.top + ok.top + 5, content.left + 5, content.top + 5);
    escape_key();
    EXPECT_EQ(run(), 2);
    // A click in an edit field gives it the focus.
    click_item(6);
    // run() would go on past an edit field, so the modal call is made directly to see the hit on
    // item 6.
    int16_t item = 0;
    dm_modal_dialog(nullptr, &item);
    EXPECT_EQ(item, 6);
    EXPECT_EQ(dm_dialog_edit_item_get_f(dialog_, nullptr, nullptr), 6);
}

TEST_F(Dialogs, AHeadlessRunWithNoInputLeftCancels) {
    open(NAME_DIALOG);
    EXPECT_EQ(run(), 2);
}

struct long_case {
    const char* typed;
    int16_t result;
    int16_t alert;     // 0: none
    const char* bound; // ^1 of the alert
    int32_t value;
    const char* field_after;
};

TEST_F(Dialogs, ValidatedWholeNumbers) {
    open(NUMBER_DIALOG);
    // The limits are 1 and 100 and the fallback is 7. A text too big for 32 bits counts as above
    // the maximum, and a minus sign makes the text no whole number instead of one below the
    // minimum.
    const long_case cases[] = {
        {"50", DM_NUMBER_VALID, 0, "", 50, "50"},
        {"1", DM_NUMBER_VALID, 0, "", 1, "1"},
        {"100", DM_NUMBER_VALID, 0, "", 100, "100"},
        {"", DM_NUMBER_EMPTY, 0, "", 7, "7"},
        {"-5", DM_NUMBER_INVALID, DM_ALERT_NOT_WHOLE_NUMBER, "", 7, "7"},
        {"1.5", DM_NUMBER_INVALID, DM_ALERT_NOT_WHOLE_NUMBER, "", 7, "7"},
        {"99999999999", DM_NUMBER_INVALID, DM_ALERT_ABOVE_MAXIMUM, "100", 7, "7"},
        {"0", DM_NUMBER_INVALID, DM_ALERT_BELOW_MINIMUM, "1", 7, "7"},
        {"101", DM_NUMBER_INVALID, DM_ALERT_ABOVE_MAXIMUM, "100", 7, "7"},
    };
    for (const long_case& c : cases) {
        SCOPED_TRACE(c.typed);
        dm_item_str_set(dialog_, 3, c.typed);
        dm_alert_last_shown_reset();
        // The alert opens inside the call below, so its answer has to be queued first. Without an
        // alert no key is sent, as it would stay queued for a later case.
        if (c.alert) return_key(); // answers the alert
        int32_t value = -1;
        EXPECT_EQ(dm_item_valid_long_get_f(dialog_, 3, &value, 7, 1, 100, 632, 1), c.result);
        EXPECT_EQ(dm_alert_last_shown_f(), c.alert);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(text(3), c.field_after);
        if (c.alert) {
            EXPECT_EQ(dm_parameters_substituted_f("^0|^1|^2"), std::string("Green|") + c.bound + "|");
        }
        if (c.result != DM_NUMBER_VALID) {
            // After an empty or refused text the fallback is in the field and wholly selected: 0
            // to 1 covers the single 7.
            int16_t start = -1, end = -1;
            EXPECT_EQ(dm_dialog_edit_item_get_f(dialog_, &start, &end), 3);
            EXPECT_EQ(start, 0);
            EXPECT_EQ(end, 1);
        }
    }
}

struct float_case {
    const char* typed;
    int16_t result;
    int16_t alert;
    const char* bound;
};

TEST_F(Dialogs, ValidatedDecimals) {
    open(NUMBER_DIALOG);
    // The limits are 0.001 and 166.67 and the fallback is 2.5. The alert shows the limits
    // shortened, 0.00 for the lower and 167 for the upper, and the fallback is written into the
    // field with two decimals.
    const float_case cases[] = {
        {"12.5", DM_NUMBER_VALID, 0, ""},
        {"1.", DM_NUMBER_VALID, 0, ""},
        {"", DM_NUMBER_EMPTY, 0, ""},
        {"abc", DM_NUMBER_INVALID, DM_ALERT_NOT_DECIMAL, ""},
        {"1.2.3", DM_NUMBER_INVALID, DM_ALERT_NOT_DECIMAL, ""},
        {"0.0001", DM_NUMBER_INVALID, DM_ALERT_BELOW_MINIMUM, "0.00"},
        {"170", DM_NUMBER_INVALID, DM_ALERT_ABOVE_MAXIMUM, "167"},
    };
    for (const float_case& c : cases) {
        SCOPED_TRACE(c.typed);
        dm_item_str_set(dialog_, 3, c.typed);
        dm_alert_last_shown_reset();
        if (c.alert) return_key();
        float value = -1;
        EXPECT_EQ(dm_item_valid_float_get_f(dialog_, 3, &value, 2.5f, 0.001f, 166.67f, 632, 0), c.result);
        EXPECT_EQ(dm_alert_last_shown_f(), c.alert);
        if (c.alert) {
            EXPECT_EQ(dm_parameters_substituted_f("^1"), c.bound);
        }
        if (c.result != DM_NUMBER_VALID) {
            EXPECT_EQ(value, 2.5f);
            EXPECT_EQ(text(3), "2.50");
        }
    }
}

TEST_F(Dialogs, ItemTextsAndNumbers) {
    open(NUMBER_DIALOG);
    dm_dialog_draw(dialog_);
    const int32_t window = dm_dialog_window_get_f(dialog_);
    dm_item_str_set(dialog_, 4, "Label");
    dm_dialog_draw(dialog_);
    dm_item_str_set(dialog_, 4, "Label"); // the same text: the item is not touched
    // The draw before the repeated call made the window valid, so an invalid window here would
    // mean the unchanged text had been set again.
    EXPECT_FALSE(hs_window_invalid_f(window));
    dm_item_str_set(dialog_, 1, "Not text"); // a button is not a text item
    char untouched[256] = "poison";
    dm_item_str_get(dialog_, 1, untouched);
    EXPECT_STREQ(untouched, "poison");
    dm_item_float_set(dialog_, 3, 1.0f / 3.0f, 3);
    EXPECT_EQ(text(3), "0.333");
    dm_item_long_set(dialog_, 3, 42);
    int32_t value = 0;
    EXPECT_EQ(dm_item_long_get_f(dialog_, 3, &value), DM_NUMBER_VALID);
    EXPECT_EQ(value, 42);
    // The formatted text is added to the end of what the field holds: "42" becomes "42+7".
    dm_dialog_item_printf(dialog_, 3, "+%d", 7);
    EXPECT_EQ(text(3), "42+7");
    dm_item_value_set(dialog_, 4, 1); // static text has no value
    EXPECT_EQ(dm_item_value_get_f(dialog_, 4), 0);
    dm_item_value_set(dialog_, 1, 1);
    EXPECT_EQ(dm_item_value_get_f(dialog_, 1), 1);
    dm_item_str_set(dialog_, 99, "x"); // out of range: ignored
    EXPECT_EQ(dm_item_value_get_f(dialog_, 0), 0);
}

TEST_F(Dialogs, HiddenItemsLeaveTheUnionButNotTheGroupFrame) {
    open(NAME_DIALOG);
    gm_2d_rect_type all{}, some{};
    dm_dialog_items_rect_get(dialog_, 3, 7, &all);
    dm_item_group_hide(dialog_, 5, 7);
    EXPECT_FALSE(dm_item_visable_get_f(dialog_, 6));
    dm_dialog_items_rect_get(dialog_, 3, 7, &some);
    gm_2d_rect_type r3{}, r4{};
    dm_item_rect_get_f(dialog_, 3, &r3, nullptr);
    dm_item_rect_get_f(dialog_, 4, &r4, nullptr);
    EXPECT_EQ(some.top, std::min<int16_t>(r3.top - 2, r4.top)); // the edit field grown by 2
    EXPECT_EQ(some.bottom, std::max<int16_t>(r3.bottom + 2, r4.bottom));
    EXPECT_LT(some.bottom, all.bottom);
    gm_2d_rect_type border{};
    dm_item_group_border_rect_get(dialog_, 3, 7, &border);
    // The frame is measured from the items still visible, 3 and 4, with more room above (8) than
    // below (6).
    EXPECT_EQ(border.top, some.top - 8);
    EXPECT_EQ(border.bottom, some.bottom + 6);
    dm_item_group_show(dialog_, 5, 7);
    EXPECT_TRUE(dm_item_visable_get_f(dialog_, 6));
    gm_2d_rect_type again{};
    dm_dialog_items_rect_get(dialog_, 3, 7, &again);
    EXPECT_EQ(again.bottom, all.bottom);
    // Top starts out below bottom, so that a real item would replace both; a caller that gets
    // these values back asked for a range with nothing in it.
    dm_dialog_items_rect_get(dialog_, 20, 30, &again); // no items: the starting values
    EXPECT_EQ(again.top, 32000);
    EXPECT_EQ(again.bottom, -32000);
}

TEST_F(Dialogs, AppendChopAndSizeToFit) {
    open(NUMBER_DIALOG);
    EXPECT_EQ(dm_dialog_item_count_get_f(dialog_), 4);
    hs_rect before{};
    hs_window_content_rect_get(dm_dialog_window_get_f(dialog_), &before);
    // The result is the number of the first item added: 4 items were there, so the 7 new ones
    // become 5 to 11.
    EXPECT_EQ(dm_dialog_append_f(dialog_, NAME_DIALOG), 5);
    EXPECT_EQ(dm_dialog_item_count_get_f(dialog_), 11);
    gm_2d_rect_type appended{};
    dm_item_rect_get_f(dialog_, 5, &appended, nullptr);
    EXPECT_GE(appended.top, before.bottom - before.top); // below what was there
    EXPECT_EQ(dm_dialog_append_f(dialog_, 32123), -1);
    EXPECT_FALSE(em_error_occurred_f());
    // Chopping keeps the first 4 items, and the fitted window is their common rectangle plus 20
    // each way.
    dm_dialog_chop(dialog_, 4);
    EXPECT_EQ(dm_dialog_item_count_get_f(dialog_), 4);
    dm_dialog_size_to_fit(dialog_);
    gm_2d_rect_type all{};
    dm_dialog_items_rect_get(dialog_, 1, 4, &all);
    hs_rect after{};
    hs_window_content_rect_get(dm_dialog_window_get_f(dialog_), &after);
    EXPECT_EQ(after.right - after.left, all.right - all.left + 20);
    EXPECT_EQ(after.bottom - after.top, all.bottom - all.top + 20);
}

TEST_F(Dialogs, TemplatesAreScaledOnceAndCentred) {
    en_dialog_item_scale_x = 1.25f;
    en_dialog_item_scale_y = 1.1f;
    gm_2d_rect_type first{}, second{};
    open(NUMBER_DIALOG);
    dm_item_rect_get_f(dialog_, 3, &first, nullptr);
    dm_dialog_dispose(dialog_);
    open(NUMBER_DIALOG);
    dm_item_rect_get_f(dialog_, 3, &second, nullptr);
    // The stored template, read once with the factors on, is the measure. If the first opening
    // left a scaled template behind for the second one to scale again, the two rectangles would
    // differ.
    Handle raw = dgt_dialog_template_load_f(NUMBER_DIALOG);
    gm_2d_rect_type scaled{};
    dgt_dialog_template_item_get_f(raw, 3, &scaled, nullptr, nullptr); // scaled once on reading
    dgt_dialog_template_unload_f(raw);
    EXPECT_EQ(first.left, scaled.left);
    EXPECT_EQ(first.bottom, scaled.bottom);
    EXPECT_EQ(second.left, first.left);
    EXPECT_EQ(second.bottom, first.bottom);
    hs_rect content{}, available{};
    hs_window_content_rect_get(dm_dialog_window_get_f(dialog_), &content);
    hs_screen_available_rect_get(&available);
    // An odd amount of spare width cannot be halved evenly, so the two sides may differ by one
    // pixel.
    EXPECT_NEAR(content.left - available.left, available.right - content.right, 1);
    EXPECT_FALSE(dm_dialog_template_center_f(32123));
    EXPECT_EQ(dm_centered_dialog_get_f(32123), nullptr);
}

TEST_F(Dialogs, AlertsAnswerTheirItemsAndAMissingOneLeavesNoError) {
    dm_parameter_text_set("Dancer 1", nullptr, nullptr, nullptr);
    escape_key();
    EXPECT_EQ(dm_caution_alert_do_f(611), 1); // Cancel is both the default and the cancel item
    gm_2d_rect_type del{};
    // The alert is not open yet when the click is queued, so the item's place on the screen is
    // worked out from the template.
    ASSERT_TRUE(dm_template_item_global_rect_get_f(611, true, 2, &del));
    click((del.left + del.right) / 2, (del.top + del.bottom) / 2);
    EXPECT_EQ(dm_caution_alert_do_f(611), 2);
    em_error_reset();
    EXPECT_EQ(dm_alert_note_do_f(32123), -1);
    EXPECT_FALSE(em_error_occurred_f());
}

// A program run without a display has nobody to answer: its alerts take their default item at
// once (a start once waited on one for ever) and the log keeps what they said.
TEST_F(Dialogs, UnattendedAlertsAnswerTheirDefaultAndAreLogged) {
    // Switched on just for the alert: no input is queued, and the default answer has to come in
    // under 60 ticks.
    hs_headless_real_time_set(true);
    dm_parameter_text_set("Dancer 1", nullptr, nullptr, nullptr);
    const uint32_t before = hs_ticks_f();
    const int16_t answer = dm_caution_alert_do_f(611);
    const uint32_t waited = hs_ticks_f() - before;
    hs_headless_real_time_set(false);
    EXPECT_EQ(answer, 1);
    EXPECT_LT(waited, 60u);
    std::ifstream log(em_log_path_get_f());
    std::string line, last;
    while (std::getline(log, line)) last = line;
    EXPECT_EQ(last.rfind("Alert 611 answered", 0), 0u) << last;
    EXPECT_NE(last.find("Dancer 1"), std::string::npos) << last;
}

TEST_F(Dialogs, DefaultFilterCopiesAndPastes) {
    open(NAME_DIALOG);
    dm_item_str_set(dialog_, 3, "abc");
    dm_item_select_set(dialog_, 3, 0, 2);
    // The filter is called with hand-made events, not through the modal loop. It turns the
    // shortcut it handled into a null event and returns false, so the letter is not typed as well.
    EventRecord copy{HE_KEY_DOWN, 'c', 0, {}, HE_CMD_KEY};
    int16_t item = 0;
    EXPECT_FALSE(dm_dialog_default_filter(dialog_, &copy, &item));
    EXPECT_EQ(copy.what, HE_NULL_EVENT);
    // Selecting in item 6 also moves the focus there, so the paste goes into that field; the
    // capital V works like a small one.
    dm_item_select_set(dialog_, 6, 0, 0);
    EventRecord paste{HE_KEY_DOWN, 'V', 0, {}, HE_CMD_KEY};
    dm_dialog_default_filter(dialog_, &paste, &item);
    EXPECT_EQ(text(6), "ab");
    dm_item_select_set(dialog_, 3, 1, 3);
    EventRecord cut{HE_KEY_DOWN, 'x', 0, {}, HE_CMD_KEY};
    dm_dialog_default_filter(dialog_, &cut, &item);
    EXPECT_EQ(text(3), "a");
}

TEST_F(Dialogs, NotificationsWhileTheUserCannotBeAsked) {
    EXPECT_FALSE(dm_notify_user_f("shown"));
    // Once the user cannot be asked, the call takes the message, returns true and keeps the text
    // with a heading and two carriage returns in front; before that it declines with false.
    en_interaction_with_user_flag_set(false);
    EXPECT_TRUE(dm_notify_user_f("in the background"));
    EXPECT_EQ(std::string(dm_notification_text_get_f()), "Zelvatrope\r\rin the background");
}

// Dialogs draw their check boxes, radio buttons, edit frames and buttons with the look the
// view framework's controls share; the picture is kept in the build folder for inspection.
TEST_F(Dialogs, ADialogsControlsWearTheSharedLook) {
    dm_dialog_ptr dialog = open(614); // Close Windows: a check box, radio buttons and buttons
    dm_item_value_set(dialog, 3, 1);
    dm_dialog_draw(dialog);
    const hg_surface surface = hg_port_surface_get(dialog->port);
    EXPECT_TRUE(hg_png_write(zv_screenshot_path("dialog_controls_look.png").c_str(), &surface));
    gm_2d_rect_type box{};
    int16_t type = 0;
    for (int16_t n = 1; dm_item_rect_get_f(dialog, n, &box, &type); ++n) {
        if (type != DGT_CHECK_BOX && type != DGT_RADIO_BUTTON) continue;
        // The mark's inside is white, as a control view's.
        const int16_t v = int16_t((box.top + box.bottom) / 2), h = int16_t(box.left + 2);
        // The stride is in bytes, so the row is found on the byte pointer before it is read as
        // 32-bit pixels; the mask leaves the top byte out of the comparison.
        const uint32_t pixel = reinterpret_cast<const uint32_t*>(surface.pixels + v * surface.stride)[h] & 0xFFFFFFu;
        EXPECT_EQ(pixel, 0xFFFFFFu) << "item " << n;
    }
}

} // namespace
