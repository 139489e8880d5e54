/*
 * Follows status windows through whole operations: opening, naming, progress, nesting, cancelling
 * and ending. The operation in progress is reached through the global stw_status_window_obj, which
 * an inner operation replaces and its end restores. Cancels arrive through the progress calls,
 * which hand out a turn for events once enough ticks have passed, so the tests queue input,
 * advance the headless clock and then read the next call's answer. Since the mode, the hooks and
 * the appearance version are shared by the whole process, TearDown puts them back.
 */
#include "filter_dialogs/status_window.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "view_framework/buttons.h"
#include "view_framework/simple_controls.h"
#include "core/command_manager.h"
#include "core/environment_state.h"
#include "platform/dialog_script.h"
#include "view_framework/views_fixture.h"

namespace {

// A document window that counts its idle calls.
class idle_counting_window : public vwc_view_window_class {
public:
    // Replaces the window's idle work with a count, so a test can tell whether vw_view_window_idle
    // reached it.
    void idle() override { ++idles; }
    int32_t idles = 0;
};

class StatusWindow : public ViewsTest {
protected:
    void SetUp() override {
        saved_appearance_ = en_appearance_version;
        en_appearance_version = 0x0110;
        ViewsTest::SetUp();
        stw_status_window_install();
    }
    void TearDown() override {
        while (stw_status_window_obj) stw_status_end();
        stw_status_window_hooks.reset();
        // The mode is set apart from any operation, so ending the windows is not relied on to
        // clear it for the next test.
        stw_status_mode_reset();
        ViewsTest::TearDown();
        en_appearance_version = saved_appearance_;
    }
    static idle_counting_window* counting_window(gm_2d_rect_type r) {
        auto* w = new idle_counting_window;
        // An ASSERT can't be used here, since it returns without a value and this function has one
        // to return.
        EXPECT_NE(w->init_view_window(VW_WINDOW_KIND_STAGE, -1, &r, 0, "idle", true, true, 0, VW_LAYER_DOCUMENT), -1);
        return w;
    }
    // Lets more than 20 ticks pass, so the next progress call hands out a turn.
    static void later() { hs_headless_ticks_advance(STW_TURN_TICKS + 1); }
    // Reads from the innermost operation's window, so one must be open.
    static std::string text_of(int16_t item) {
        char text[256] = "";
        stw_status_window_obj->item_string_get(item, text, sizeof text);
        return text;
    }
    int32_t saved_appearance_ = 0;
};

TEST_F(StatusWindow, AWindowShowsTheOperationAndNestedOnesHideIt) {
    ASSERT_EQ(stw_status_initialize_e("Export", 1), 0);
    stw_status_window_class* outer = stw_status_window_obj;
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->kind_get_f(), VW_WINDOW_KIND_STATUS);
    EXPECT_EQ(outer->window_layer_get_f(), VW_LAYER_MODAL);
    EXPECT_TRUE(outer->visable_get_f());
    EXPECT_NE(dynamic_cast<btn_button_class*>(outer->child_find_f(STW_ITEM_CANCEL)), nullptr);
    EXPECT_NE(dynamic_cast<inb_indicator_bar_class*>(outer->child_find_f(STW_ITEM_PROGRESS)), nullptr);
    gm_2d_rect_type items{}, bounds{};
    outer->childrens_bounds_get(&items);
    outer->bounds_get(&bounds);
    // The right edge is exclusive: with items ending at 200 and a margin of 5, the bounds end at
    // 206.
    EXPECT_EQ(bounds.right - 1, items.right + STW_RESIZE_MARGIN) << "sized to its items and 5 pixels";
    EXPECT_EQ(bounds.bottom - 1, items.bottom + STW_RESIZE_MARGIN);

    EXPECT_EQ(stw_status_job_type_name_set_e("Export:"), 0);
    EXPECT_EQ(stw_status_job_object_name_set_e("Walk.mov"), 0);
    EXPECT_EQ(stw_status_action_name_set_e("Frame"), 0);
    EXPECT_EQ(stw_status_action_object_name_set_e("12"), 0);
    EXPECT_EQ(text_of(STW_ITEM_JOB_TYPE_NAME), "Export:");
    EXPECT_EQ(text_of(STW_ITEM_JOB_OBJECT_NAME), "Walk.mov");
    EXPECT_EQ(text_of(STW_ITEM_ACTION_NAME), "Frame");
    EXPECT_EQ(text_of(STW_ITEM_ACTION_OBJECT_NAME), "12");
    stw_status_range_change_e(0, 40);
    stw_status_progress_update_e(12);
    stw_status_max_increment_e(10);
    // Increments add to what was set: 12 + 3 makes 15, and the maximum goes from 40 to 50.
    stw_status_progress_increment_e(3);
    auto* bar = dynamic_cast<inb_indicator_bar_class*>(outer->child_find_f(STW_ITEM_PROGRESS));
    EXPECT_EQ(bar->value_get_f(), 15);
    EXPECT_EQ(bar->max_get_f(), 50);

    idle_counting_window* other = counting_window({300, 300, 400, 400});
    ASSERT_EQ(stw_status_initialize_e("Reading", 0), 0);
    stw_status_window_class* inner = stw_status_window_obj;
    EXPECT_NE(inner, outer);
    EXPECT_EQ(inner->child_find_f(STW_ITEM_CANCEL), nullptr) << "no Cancel where none is allowed";
    EXPECT_FALSE(outer->visable_get_f()) << "the inner window hides the outer";
    EXPECT_TRUE(inner->visable_get_f());
    // Ends the innermost operation only; the global then points at the outer window again.
    stw_status_end();
    EXPECT_EQ(stw_status_window_obj, outer);
    EXPECT_TRUE(outer->visable_get_f()) << "shown again";
    // One operation is still open, so idle work stays paused; only the second end lets the count
    // reach 1.
    vw_view_window_idle();
    EXPECT_EQ(other->idles, 0) << "the outer window still pauses idle work";
    stw_status_end();
    EXPECT_EQ(stw_status_window_obj, nullptr);
    vw_view_window_idle();
    EXPECT_EQ(other->idles, 1) << "idle resumes once both ended";
}

TEST_F(StatusWindow, ModeTwoCancelsOnAWaitingKeyAndLeavesItQueued) {
    stw_status_mode_set(STW_MODE_CANCEL_ON_USER_EVENTS);
    // In this mode the answer is 1 although no window opens, unlike the 0 of the windowed
    // operations.
    EXPECT_EQ(stw_status_initialize_e("Preview", 1), 1);
    EXPECT_EQ(stw_status_progress_increment_e(1), 0) << "nothing waits";
    key(SDL_SCANCODE_A, SDLK_a);
    // No ticks are advanced before this call, so noticing a waiting key doesn't depend on a turn
    // being due.
    EXPECT_EQ(stw_status_progress_increment_e(1), 1);
    EXPECT_TRUE(em_user_cancelled_f());
    EXPECT_EQ(stw_status_window_obj, nullptr) << "mode 2 shows no window";
    EventRecord waiting{};
    EXPECT_TRUE(he_event_avail_f(HE_KEY_DOWN_MASK, &waiting)) << "the key stays queued";
}

TEST_F(StatusWindow, ACancelPressIsNoticedByTheNextIncrementNotByARangeChange) {
    ASSERT_EQ(stw_status_initialize_e("Export", 1), 0);
    stw_status_range_change_e(0, 100);
    // The operation's first turn brings the window forward as the active one.
    later();
    EXPECT_EQ(stw_status_progress_increment_e(1), 0);
    EXPECT_TRUE(stw_status_window_obj->active_get_f());
    gm_2d_rect_type content{}, button{};
    stw_status_window_obj->screen_rect_get(&content);
    stw_status_window_obj->child_find_f(STW_ITEM_CANCEL)->bounds_get(&button);
    // The button's bounds are local to the window, so the content corner is added to aim at its
    // middle on the screen.
    const int h = content.left + (button.left + button.right) / 2, v = content.top + (button.top + button.bottom) / 2;
    const uint32_t now = hs_ticks_f();
    hs_headless_event_push(sdl_mouse_event(SDL_MOUSEBUTTONDOWN, h, v), now);
    hs_headless_event_push(sdl_mouse_event(SDL_MOUSEBUTTONUP, h, v), now);
    later();
    // A turn is already due here and the press is queued, so the two answers of 0 come from these
    // calls not looking.
    EXPECT_EQ(stw_status_range_change_e(0, 100), 0) << "a range change hands out no turn";
    EXPECT_EQ(stw_status_max_increment_e(10), 0);
    EXPECT_EQ(stw_status_progress_increment_e(1), 1) << "the increment's turn takes the press";
    EXPECT_TRUE(em_user_cancelled_f());
    // Clears the recorded cancel, so the next answer can't merely repeat it.
    em_error_reset();
    EXPECT_EQ(stw_status_progress_increment_e(1), 0) << "turns come at most every 21 ticks";
}

TEST_F(StatusWindow, AQuitDuringAnOperationIsItsCancelAndWaitsForItToEnd) {
    ASSERT_EQ(stw_status_initialize_e("Convert", 1), 0);
    // The signal is taken in as a quit request instead of ending the process.
    std::raise(SIGTERM);
    later();
    EXPECT_EQ(stw_status_progress_update_e(5), 1);
    EXPECT_TRUE(em_user_cancelled_f()) << "the quit reads as the user's cancel";
    EXPECT_TRUE(he_quit_requested_f()) << "the quit waits for the main loop";
    // Only the cancel is cleared here; the quit request must outlast both this and the operation's
    // end.
    em_error_reset();
    stw_status_end();
    EXPECT_TRUE(he_quit_requested_f());
    EventRecord waiting{};
    EXPECT_TRUE(he_event_avail_f(HE_HIGH_LEVEL_EVENT_MASK, &waiting)) << "still queued for the main loop";
}

TEST_F(StatusWindow, ARecordingWindowPlaysOnUnderAStatusWindow) {
    idle_counting_window* recording = counting_window({100, 100, 200, 200});
    idle_counting_window* other = counting_window({100, 300, 200, 400});
    static int32_t recording_id = -1;
    // Assigned apart from the declaration because a static's initializer runs once only. It is
    // static so that the hook, a lambda without captures, can read it.
    recording_id = recording->id_get_f();
    DND_DANCE_DOCUMENT_HOOKS hooks{};
    hooks.window_recording_f = [](int32_t window) { return window == recording_id; };
    dnd_dance_document_hooks.install(hooks);
    ASSERT_EQ(stw_status_initialize_e("Export", 1), 0);
    vw_view_window_idle();
    EXPECT_EQ(recording->idles, 1) << "the export's frames keep coming";
    EXPECT_EQ(other->idles, 0);
    stw_status_end();
    vw_view_window_idle();
    EXPECT_EQ(recording->idles, 2);
    EXPECT_EQ(other->idles, 1);
}

TEST_F(StatusWindow, ACommandRunsWithTheWindowOutOfItsWay) {
    static int16_t layer_seen = -2;
    // Starts at a value neither check expects, so a handler that never ran would fail the test.
    layer_seen = -2;
    ct_command_table_handler_set_f(111, [](int16_t, intptr_t, int32_t, char phase) -> uint8_t {
        // The handler is called with a phase, and only the run phase tells where the window stands
        // while the command works.
        if (phase == CM_PHASE_RUN) layer_seen = stw_status_window_obj->window_layer_get_f();
        return 1;
    });
    cm_commands_enable_handle();
    ASSERT_EQ(stw_status_initialize_e("Script", 1), 0);
    // Starts inactive so that a command run leaving the program active would show.
    en_active_set(false);
    EXPECT_EQ(stw_status_command_execute_e(111), 0);
    EXPECT_EQ(layer_seen, 0) << "behind every window while the command runs";
    EXPECT_EQ(stw_status_window_obj->window_layer_get_f(), VW_LAYER_MODAL);
    EXPECT_FALSE(en_active_get_f()) << "the active state put back";
    // The command table outlives this test, so the handler is taken out again.
    ct_command_table_handler_set_f(111, nullptr);
}

} // namespace
