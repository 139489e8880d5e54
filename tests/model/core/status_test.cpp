/*
 * Runs the status functions against status_recorder, whose hooks log what a window would be asked
 * to do and can press Cancel during an event turn. The mode decides the path: with windows
 * allowed, calls reach the hooks, while the quiet mode and the cancel-on-events mode open no
 * window. Progress calls answer the error state, so 1 means that the caller should stop, whether
 * the error is new or was already there. The error stack, the mode and the installed hooks are
 * global, and the fixture resets them after each test.
 */
#include "core/status.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/status_recorder.h"

namespace {

class Status : public ::testing::Test {
protected:
    void SetUp() override {
        em_error_reset();
        // Also empties the recorder's log and counters, which are static and would otherwise carry
        // over from the previous test.
        status_recorder::install();
    }
    void TearDown() override {
        status_recorder::reset();
        em_error_reset();
    }
    static const std::vector<std::string>& log() { return status_recorder::log(); }
};

// Every call that answers the error state, by name.
const std::vector<std::pair<const char*, std::function<uint8_t()>>> kProgressCalls = {
    {"range", [] { return stw_status_range_change_e(0, 10); }},
    {"maximum", [] { return stw_status_max_increment_e(5); }},
    {"increment", [] { return stw_status_progress_increment_e(1); }},
    {"update", [] { return stw_status_progress_update_e(3); }},
    {"job type", [] { return stw_status_job_type_name_set_e("Export:"); }},
    {"job object", [] { return stw_status_job_object_name_set_e("walk.mov"); }},
    {"action", [] { return stw_status_action_name_set_e("Writing"); }},
    {"action object", [] { return stw_status_action_object_name_set_e("Dancer 1"); }},
};

TEST_F(Status, ModeZeroShowsNothingAndAnswersTheErrorState) {
    stw_status_mode_set(STW_MODE_QUIET);
    // An answer of 1 means that no window was opened. It isn't an error here, as the stack stays
    // empty and the calls below answer 0.
    EXPECT_EQ(stw_status_initialize_e("Export", 1), 1);
    EXPECT_EQ(stw_status_window_obj, nullptr);
    for (const auto& [name, call] : kProgressCalls) EXPECT_EQ(call(), 0) << name;
    em_error_report(EM_ERROR_USER_CANCELLED, EM_MANAGER_ERROR);
    for (const auto& [name, call] : kProgressCalls) EXPECT_EQ(call(), 1) << name << " with an error on the stack";
    em_error_reset();
    stw_status_end();
    EXPECT_TRUE(log().empty()) << "no window was opened, changed or closed";
    EXPECT_EQ(status_recorder::turns(), 0);
}

TEST_F(Status, ModeTwoTurnsAWaitingEventIntoACancel) {
    stw_status_mode_set(STW_MODE_CANCEL_ON_USER_EVENTS);
    EXPECT_EQ(stw_status_initialize_e("Preview", 0), 1) << "no window in mode 2";
    // Run first with nothing waiting, to show that the cancels below come from the event and not
    // from the mode itself.
    for (const auto& [name, call] : kProgressCalls) EXPECT_EQ(call(), 0) << name << " with nothing waiting";
    status_recorder::user_event_waiting() = true;
    for (const auto& [name, call] : kProgressCalls) {
        EXPECT_EQ(call(), 1) << name;
        EXPECT_TRUE(em_user_cancelled_f()) << name;
        // Needed on each round: a leftover cancel would make the next call answer 1 without having
        // noticed the event itself.
        em_error_reset();
    }
    EXPECT_TRUE(log().empty());
}

TEST_F(Status, AWindowShowsTheCallsAndOnlyProgressHandsOutTurns) {
    ASSERT_EQ(stw_status_initialize_e("Export", 1), 0);
    ASSERT_NE(stw_status_window_obj, nullptr);
    for (const auto& [name, call] : kProgressCalls) EXPECT_EQ(call(), 0) << name;
    EXPECT_EQ(stw_status_action_object_name_set_e(nullptr), 0) << "a null text changes nothing";
    EXPECT_EQ(log(), (std::vector<std::string>{"open Export with Cancel", "range 0 10", "maximum 5", "increment 1",
                                               "progress 3", "text 5 Export:", "text 6 walk.mov", "action Writing",
                                               "text 2 Dancer 1"}));
    // Changing the range or the maximum hands out no turn, and neither does the null text, so the
    // count is 1 + 1 + 4.
    EXPECT_EQ(status_recorder::turns(), 6) << "the increment, the update and the four texts";
    // After an error the texts no longer reach the window; the bar still does.
    em_error_report(EM_ERROR_USER_CANCELLED, EM_MANAGER_ERROR);
    EXPECT_EQ(stw_status_action_name_set_e("Later"), 1);
    EXPECT_EQ(stw_status_progress_update_e(7), 1);
    EXPECT_EQ(log().back(), "progress 7");
    em_error_reset();
    stw_status_end();
    EXPECT_EQ(stw_status_window_obj, nullptr);
    EXPECT_EQ(stw_status_initialize_e("Again", 0), 0);
    em_error_report(EM_ERROR_USER_CANCELLED, EM_MANAGER_ERROR);
    EXPECT_EQ(stw_status_initialize_e("Nested", 1), 1) << "no window opens over an error";
    em_error_reset();
    stw_status_end();
}

TEST_F(Status, CancelIsNoticedByTheCallThatHandsOutTheTurn) {
    ASSERT_EQ(stw_status_initialize_e("Walk", 1), 0);
    // The recorder cancels in the turn where the bar shows 2. The second update can answer 1 only
    // because it moves the bar first, then hands out the turn, and reads the error state last.
    status_recorder::cancel_at() = 2;
    EXPECT_EQ(stw_status_progress_update_e(1), 0);
    EXPECT_EQ(stw_status_progress_update_e(2), 1);
    EXPECT_TRUE(em_user_cancelled_f());
    em_error_reset();
    stw_status_end();
}

TEST_F(Status, EndClosesTheWindowItsInitialisationOpenedWhateverTheModeIsNow) {
    ASSERT_EQ(stw_status_initialize_e("Convert", 1), 0);
    // Kept only to compare addresses. It points to a recorder placeholder and must not be used as
    // a window.
    stw_status_window_class* convert = stw_status_window_obj;
    // A part of the work that quiets the status windows and opens none of its own.
    stw_status_mode_set(STW_MODE_QUIET);
    // Opens nothing but still counts as a start, so the next end belongs to it. Were it not
    // counted, that end would close the Convert window while its work was still going on.
    EXPECT_EQ(stw_status_initialize_e("Reading", 1), 1);
    stw_status_end();
    EXPECT_EQ(stw_status_window_obj, convert) << "the end paired with an initialisation that opened nothing";
    // The mode is left quiet: the operation's own end still closes its window.
    stw_status_end();
    EXPECT_EQ(stw_status_window_obj, nullptr);
    EXPECT_EQ(log(), (std::vector<std::string>{"open Convert with Cancel", "end"}));
    stw_status_end();
    EXPECT_EQ(log().size(), 2u) << "an end without a window does nothing";
}

TEST_F(Status, CommandsRunThroughTheWindowWhenOneIsUp) {
    // Static because the handler below has to convert to a plain function pointer and so can't
    // capture a local. It therefore outlives the test body and is cleared first.
    static std::vector<std::string> ran;
    ran.clear();
    const cm_command_function_type handler = [](int16_t command, intptr_t parameter, int32_t, char phase) -> uint8_t {
        // The handler is also called for phases other than running, and those must not add entries
        // to the list.
        if (phase != CM_PHASE_RUN) return 1;
        const char* text = reinterpret_cast<const char*>(parameter);
        ran.push_back(std::to_string(command) + " " + (text ? text : ""));
        return 7;
    };
    ASSERT_TRUE(ct_command_table_handler_set_f(111, handler));
    cm_commands_enable_handle();
    char line[] = "New, 2";
    EXPECT_EQ(stw_status_command_execute_e(111), 7) << "without a window the command manager's answer";
    EXPECT_EQ(stw_status_command_execute_with_command_line_e(111, line), 7);
    EXPECT_EQ(ran, (std::vector<std::string>{"111 ", "111 New, 2"}));
    ASSERT_EQ(stw_status_initialize_e("Script", 1), 0);
    // The recorder's hook answers 9, yet the caller gets 0, so the command's own answer is not
    // passed on while a window is up.
    EXPECT_EQ(stw_status_command_execute_with_command_line_e(111, line), 0) << "0 with a window up";
    EXPECT_EQ(log().back(), "command 111 New, 2");
    stw_status_end();
    // The command table is shared by the whole program, so the handler is taken out again before
    // later tests use command 111.
    ct_command_table_handler_set_f(111, nullptr);
}

} // namespace
