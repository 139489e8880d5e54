/*
 * Checks the environment state's starting values, then how its active and interaction results
 * depend on two flags and two installed hooks. The hooks are plain functions that answer from
 * file-level variables, which the table-driven test rewrites for each row before querying. The
 * fixture puts the shared global state back after each test.
 */
#include "core/environment_state.h"

#include <gtest/gtest.h>

namespace {

int16_t front_kind = 0;
bool has_front = false;
bool event_allows = true;

// Stores the kind even when it returns false, so a caller must check the result first.
bool front_window_kind(int16_t* kind) {
    *kind = front_kind;
    return has_front;
}
bool apple_event_allows() { return event_allows; }

class EnvironmentState : public ::testing::Test {
protected:
    // Restores the active and interaction values that StartValues expects, so test order does not
    // matter for them.
    void TearDown() override {
        en_environment_hooks.install({nullptr, nullptr});
        en_active_set(true);
        en_interaction_with_user_flag_set(false);
    }
};

TEST_F(EnvironmentState, StartValues) {
    EXPECT_EQ(en_user_level, 2);
    EXPECT_TRUE(en_active);
    EXPECT_FALSE(en_interaction_with_user_flag_get_f());
    FM_FILE_IDENTIFIER_TYPE application;
    en_application_file_identifier_get(&application);
    EXPECT_TRUE(fmi_file_identifier_not_real_file_f(&application));
    // Unary plus yields a promoted temporary, so EXPECT_EQ binds no reference to the field itself.
    EXPECT_EQ(+en_resume_file_identifier.file_kind, 6);
}

TEST_F(EnvironmentState, ActiveAndInteractionFollowTheFrontWindowAndTheEvent) {
    struct Case {
        bool front;
        int16_t kind;
        bool active, flag, event;
        bool active_result, allowed;
    } cases[] = {
        {false, 0, true, true, true, true, true},    // no front window: the flag alone
        {false, 0, false, true, true, false, false}, // in the background
        {true, 3, true, true, true, true, true},     // an ordinary front window
        {true, -1, true, true, true, false, false},  // a front window of negative kind
        {true, 3, true, false, true, true, false},   // interaction not allowed
        {true, 3, true, true, false, true, false},   // the Apple event refuses interaction
    };
    en_environment_hooks.install({front_window_kind, apple_event_allows});
    for (const Case& c : cases) {
        has_front = c.front;
        front_kind = c.kind;
        event_allows = c.event;
        en_active_set(c.active);
        en_interaction_with_user_flag_set(c.flag);
        // On failure the inputs print unseparated: kind -1 with active true shows as "-11".
        EXPECT_EQ(en_active_get_f(), c.active_result) << c.kind << c.active;
        EXPECT_EQ(en_interaction_with_user_allowed_f(), c.allowed) << c.kind << c.active << c.flag << c.event;
    }
}

} // namespace
