/*
 * Puts controls in a real window and checks how values are scaled, which messages reach the
 * parent, when a native control is active, and how titles are kept. Each test makes its controls
 * in the fixture's panel, whose record of "sender message value" strings shows what a click or key
 * sent. Calls ending in _e return false on success, hence the ASSERT_FALSE around set-up. Points
 * are written vertical first, {v, h}, while the fixture's press takes h first.
 */
#include "view_framework/control.h"

#include <gtest/gtest.h>

#include "view_framework/buttons.h"
#include "view_framework/text_edit_view.h"
#include "view_framework/text_view.h"
#include "controls_fixture.h"

namespace {

using Controls = ControlsTest;

// The float value is the integer value's share of its maximum, times the float maximum. Value 5 of
// 10, with the float maximum still at 1, gives 5 / 10 * 1 = 0.5.
TEST_F(Controls, TheFloatViewFollowsTheValueOverItsRange) {
    auto* control = new ctv_control_view;
    ASSERT_FALSE(control->control_view_init_e(panel_, 1, 10, 10, 30, 30, nullptr, 7));
    // No maximum has been set yet, so the share would have a zero divisor; the answer must be 0.
    EXPECT_EQ(control->float_value_get_f(), 0.0f) << "maximum 0";
    control->max_set(10);
    control->value_set(5);
    EXPECT_FLOAT_EQ(control->float_value_get_f(), 0.5f);
    // 2.0 is above the float maximum of 1, so that maximum grows to 2 instead of the value being
    // clipped, and the integer value lands on its own maximum.
    control->float_value_set(2.0f);
    EXPECT_FLOAT_EQ(control->float_max_get_f(), 2.0f) << "widened";
    EXPECT_EQ(control->value_get_f(), 10) << "at the maximum";
    // The integer value stays at 10, so the float value shrinks with its range: 10 / 10 * 1 = 1.
    control->float_max_set(1.0f);
    EXPECT_FLOAT_EQ(control->float_value_get_f(), 1.0f);
    EXPECT_EQ(control->value_get_f(), 10);
}

TEST_F(Controls, ValuesRoundTripThroughTheSixteenBitScaling) {
    auto* control = new ctl_control_class;
    ASSERT_FALSE(control->control_init_e(panel_, 1, 10, 10, 30, 200, nullptr, NC_DEF_SLIDER, 0, 0, 1, nullptr));
    ASSERT_NE(control->control_get_f(), nullptr);
    // A maximum too large for sixteen bits is divided by a whole scale. 100000 / 3 = 33333 is
    // still above 32767, so the scale is 4 and the native maximum 25000.
    control->max_set(100000);
    EXPECT_EQ(control->value_scale_get_f(), 4);
    EXPECT_EQ(nc_control_maximum_get_f(control->control_get_f()), 25000);
    for (int32_t value : {0, 100000}) {
        control->value_set(value);
        EXPECT_EQ(control->value_get_f(), value);
    }
    control->max_set(32767);
    EXPECT_EQ(control->value_scale_get_f(), 1);
    control->max_set(32768);
    // The scale is now 2, which an odd value cannot survive: 32767 / 2 is cut to 16383 and reads
    // back as 32766.
    control->value_set(32767);
    EXPECT_EQ(nc_control_value_get_f(control->control_get_f()), 16383);
    EXPECT_EQ(control->value_get_f(), 32766);
}

TEST_F(Controls, ReturnAndEscapePressTheDefaultAndCancelButtons) {
    auto* ok = btn_button_class::button_create_f(panel_, 1, 200, 200, 220, 270, "OK", BTN_KIND_DEFAULT, false);
    auto* cancel = btn_button_class::button_create_f(panel_, 2, 200, 100, 220, 170, "Cancel", BTN_KIND_CANCEL, false);
    auto* plain = btn_button_class::button_create_f(panel_, 3, 200, 10, 220, 80, "Other", BTN_KIND_PLAIN, false);
    ASSERT_TRUE(ok && cancel && plain);
    // `heard` is the one message the key must cause; null means key() must report it as not
    // handled. A full stop cancels only with the command key down.
    struct {
        int32_t character, modifiers;
        const char* heard;
    } keys[] = {{13, 0, "1 0 0"},           {3, 0, "1 0 0"},   {27, 0, "2 0 0"},
                {'.', HE_CMD_KEY, "2 0 0"}, {'.', 0, nullptr}, {'a', 0, nullptr}};
    for (const auto& k : keys) {
        panel_->heard.clear();
        EXPECT_EQ(win_->key(k.character, 0, k.modifiers, 0), k.heard != nullptr) << k.character;
        EXPECT_EQ(panel_->heard, k.heard ? std::vector<std::string>{k.heard} : std::vector<std::string>{})
            << k.character;
    }
    // The bounds grow past the rectangle given at creation by 3 above and 4 on the other three
    // sides.
    gm_2d_rect_type ring{};
    ok->bounds_get(&ring);
    EXPECT_EQ(ring, (gm_2d_rect_type{197, 196, 224, 274})) << "the default ring widens the bounds";
}

TEST_F(Controls, ClicksOnButtonsCheckBoxesAndRadioButtonsSendTheirMessages) {
    auto* button = btn_button_class::button_create_f(panel_, 1, 10, 10, 30, 80, "Press", BTN_KIND_PLAIN, false);
    auto* box = cbc_check_box_class::check_box_create_f(panel_, 2, 40, 10, 58, 120, "Check", false);
    auto* radio = rdb_radio_button_class::radio_button_create_f(panel_, 3, 60, 10, 78, 120, "Radio", false);
    ASSERT_TRUE(button && box && radio);
    const gm_2d_point_type on_button{20, 20}, on_box{49, 15}, on_radio{69, 15};
    // With the button already up each click is released where it went down.
    EXPECT_TRUE(button->click_f(&on_button, 0, 0));
    EXPECT_TRUE(box->click_f(&on_box, 0, 0));
    EXPECT_TRUE(box->click_f(&on_box, 0, 0));
    EXPECT_TRUE(radio->click_f(&on_radio, 0, 0));
    EXPECT_TRUE(radio->click_f(&on_radio, 0, 0)) << "already on";
    // Five clicks give four messages. The check box sends its new value, 1 then 0, while the
    // second click on the radio button is accepted but silent.
    EXPECT_EQ(panel_->heard, (std::vector<std::string>{"1 0 0", "2 1 0", "2 0 0", "3 1 0"}));
    EXPECT_EQ(radio->value_get_f(), 1);
    button->enable_change(false);
    EXPECT_FALSE(button->click_f(&on_button, 0, 0)) << "disabled";
    const gm_2d_point_type beside{20, 200};
    EXPECT_FALSE(box->click_f(&beside, 0, 0));
}

TEST_F(Controls, TheEventLoopHandsAClickOnANativeControlToItsView) {
    auto* box = cbc_check_box_class::check_box_create_f(panel_, 2, 40, 10, 58, 120, "Check", false);
    ASSERT_NE(box, nullptr);
    win_->deactivate(); // items made after the window became active are made active with it
    win_->activate();
    // press waits for the mouse-down itself, so what remains queued is the release, due 2 ticks
    // later, which ends the click.
    press(15, 49, 2);
    EXPECT_TRUE(ev_view_window_services.get().control_click_f(w_, {49, 15}, 0, hs_ticks_f()));
    EXPECT_EQ(panel_->heard, std::vector<std::string>{"2 1 0"});
    EXPECT_FALSE(ev_view_window_services.get().control_click_f(w_, {150, 150}, 0, hs_ticks_f())) << "no control there";
    box->enable_change(false);
    EXPECT_FALSE(ev_view_window_services.get().control_click_f(w_, {49, 15}, 0, hs_ticks_f()));
}

// The window goes inactive under a modal dialog, and the enabling passes run while it is: in
// whatever order activity and enabling come back, the control takes clicks again exactly when
// both have.
TEST_F(Controls, AControlTakesClicksAgainOnceItsWindowIsActiveAndItIsEnabled) {
    auto* box = cbc_check_box_class::check_box_create_f(panel_, 2, 40, 10, 58, 120, "Check", false);
    ASSERT_NE(box, nullptr);
    enum step { off, on, disable, enable, hide, show };
    struct {
        const char* name;
        std::vector<step> steps;
    } cases[] = {
        {"disabled while inactive, enabled after", {off, disable, on, enable}},
        {"disabled while inactive, enabled before", {off, disable, enable, on}},
        {"disabled before, enabled while inactive", {disable, off, enable, on}},
        {"hidden while inactive", {off, hide, on, show}},
        {"hidden and disabled while inactive", {off, hide, disable, on, show, enable}},
    };
    // One box serves every case. Each list of steps ends with the window active and the box
    // enabled and shown, so the next case starts from the same state.
    for (const auto& c : cases) {
        win_->deactivate(); // items made after the window became active are made active with it
        win_->activate();
        for (step s : c.steps) {
            switch (s) {
            case off: win_->deactivate(); break;
            case on: win_->activate(); break;
            case disable: box->enable_change(false); break;
            case enable: box->enable_change(true); break;
            case hide: box->hide(); break;
            case show: box->show(); break;
            }
        }
        EXPECT_TRUE(nc_control_active_f(box->control_get_f())) << c.name;
        // Only the number of messages is compared below, since the box keeps its value between
        // cases: the first click turns it on, the second off.
        panel_->heard.clear();
        press(15, 49, 2);
        EXPECT_TRUE(ev_view_window_services.get().control_click_f(w_, {49, 15}, 0, hs_ticks_f())) << c.name;
        EXPECT_EQ(panel_->heard.size(), 1u) << c.name;
    }
}

TEST_F(Controls, AControlWithoutANativeControlHasNoTitle) {
    auto* control = new ctl_control_class;
    // control_view_init_e sets up the view alone, without the native control that control_init_e
    // makes, so the "title" given here cannot be read back.
    ASSERT_FALSE(control->control_view_init_e(panel_, 1, 10, 10, 30, 30, "title", 0));
    // The buffer starts filled so that an empty result proves string_get wrote the terminator
    // itself.
    char text[256] = "poison";
    control->string_get(text, sizeof text);
    EXPECT_STREQ(text, "");
    EXPECT_FALSE(control->string_set_e("new"));
    control->string_get(text, sizeof text);
    EXPECT_STREQ(text, "");
}

TEST_F(Controls, ANewTitleReachesTheNativeControl) {
    auto* control = new ctl_control_class;
    ASSERT_FALSE(control->control_init_e(panel_, 1, 10, 10, 60, 200, "Grid Lines", NC_DEF_GROUP_BOX, 0, 0, 1, nullptr));
    ASSERT_NE(control->control_get_f(), nullptr);
    control->title_set("Squares");
    char text[256];
    control->string_get(text, sizeof text);
    EXPECT_STREQ(text, "Squares");
    control->title_get(text);
    EXPECT_STREQ(text, "Squares");
}

TEST_F(SelfDrawnControlsTest, TextSetWhileAnErrorIsPendingIsTheTextShown) {
    ctl_control_class* views[] = {
        txv_text_view::text_view_create_non_control_f(panel_, 1, 10, 10, 30, 200, "a"),
        tev_text_edit_view::text_edit_view_create_f(panel_, 2, 40, 10, 60, 200, "a", true),
    };
    // Raised only after the views exist, so that their creation runs without it and just the text
    // setting is tried with an error pending.
    em_error_report_with_string("an older error");
    for (ctl_control_class* view : views) {
        ASSERT_NE(view, nullptr);
        // The shorter text comes second so that a leftover tail of the longer one would show.
        for (const char* text : {"a longer text", "short"}) {
            view->string_set_e(text);
            char shown[256] = "";
            view->string_get(shown, sizeof shown);
            EXPECT_STREQ(shown, text) << "view " << view->id_get_f();
        }
    }
    em_error_reset();
}

TEST_F(Controls, ADisabledControlShownAgainStaysInactive) {
    auto* control = new ctl_control_class;
    ASSERT_FALSE(control->control_init_e(panel_, 1, 10, 10, 60, 200, "Group", NC_DEF_GROUP_BOX, 0, 0, 1, nullptr));
    ASSERT_NE(control->control_get_f(), nullptr);
    win_->deactivate(); // items made after the window became active are made active with it
    win_->activate();
    ASSERT_TRUE(nc_control_active_f(control->control_get_f()));
    control->enable_change(false);
    EXPECT_FALSE(nc_control_active_f(control->control_get_f()));
    // Showing must not undo the enable_change(false) above: the control stays inactive until it is
    // enabled again.
    control->hide();
    control->show();
    EXPECT_FALSE(nc_control_active_f(control->control_get_f()));
    control->enable_change(true);
    EXPECT_TRUE(nc_control_active_f(control->control_get_f()));
}

} // namespace
