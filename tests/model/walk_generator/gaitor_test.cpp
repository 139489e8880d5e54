/*
 * Tests the walk generator through a subclass, Recording, which overrides the step function and
 * keeps what passes through it. The Gaitor fixture creates and initialises one generator per test,
 * and replaces the status window with a recorder whose log the tests compare as text. Tests set
 * options such as step count, start and end steps, run the walk, then compare the return code, the
 * recorded steps and the log. Table-driven tests make a new generator for each row, so no row
 * inherits another's state. The error stack is shared by the whole program, so a test that
 * provokes an error must reset it before it ends.
 */
#include "walk_generator/gaitor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/error_manager.h"
#include "core/status_recorder.h"

namespace {

// A walk generator that notes every step it writes: the engine state it starts from, its
// rotation, and the walk records it produced.
class Recording : public gtc_gaitor_class {
public:
    struct written {
        int32_t state;
        float rotation;
    };
    int32_t state_do_f() override {
        // State and rotation are noted before the base call because that call moves the engine on;
        // afterwards the starting values would be gone.
        steps.push_back({engine_.state, rotation_});
        const int32_t result = gtc_gaitor_class::state_do_f();
        // The end pointer is exclusive, so the + 1 makes the record at index frnum_impact part of
        // the copy.
        records.insert(records.end(), engine_.walk, engine_.walk + engine_.frnum_impact + 1);
        return result;
    }
    std::vector<written> steps;
    std::vector<GTC_WALK_DATA_TYPE> records;
};

// A reference, not a copy, so each assertion reads the recorder's current log.
std::vector<std::string>& status = status_recorder::log();

class Gaitor : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears whatever an earlier test left, so the check in TearDown counts only errors of
        // this test.
        em_error_reset();
        status_recorder::install();
        gaitor_ = new Recording;
        ASSERT_EQ(gaitor_->gaitor_init_f(), 0);
    }
    void TearDown() override {
        gaitor_->dispose();
        status_recorder::reset();
        // Checked after dispose(), so an error raised while disposing also fails the test. The
        // reset that follows keeps a failure from spreading to the next test.
        EXPECT_FALSE(em_error_occurred_f()) << "an error was left on the stack";
        em_error_reset();
    }

    Recording* gaitor_ = nullptr;
};

TEST_F(Gaitor, ANewWalkGeneratorStandsWithTheWalkParametersOfItsBody) {
    EXPECT_EQ(gaitor_->height_get_f(), 1.69f);
    EXPECT_EQ(gaitor_->preserve_time_get_f(), 1);
    EXPECT_EQ(gaitor_->preserve_distance_get_f(), 1);
    EXPECT_EQ(gaitor_->current_leg_get_f(), 0); // the left leg swings first
    // Starts at 9 so that a getter which wrote nothing could not pass for one that returned the
    // origin.
    coord3 position{9, 9, 9};
    gaitor_->pose_position_get(&position);
    EXPECT_EQ(position.x, 0.0f);
    const GTC_WALK_STATE_TYPE& e = gaitor_->engine_get_f();
    wpg_walk_param_group_class* group = gaitor_->walk_param_group_get_f();
    ASSERT_TRUE(group);
    // Expected limits follow from the engine's own: the shortest time is the shortest step at top
    // speed, and the longest distance is 100 of the longest steps, matching the step count limit
    // of 100.
    const struct {
        int32_t id;
        float min, max, best;
    } ranges[] = {
        {PRL_VELOCITY, e.v_min, e.v_max, e.sl_norm * 132}, {PRL_STEP_LENGTH, e.sl_min, e.sl_max, e.sl_norm},
        {PRL_STEP_FREQUENCY, 27.777779f, 180, 132},        {PRL_TIME, e.sl_min / e.v_max, 3.6f, 0},
        {PRL_DISTANCE, e.sl_min, e.sl_max * 100, 0},       {PRL_STEP_COUNT, 1, 100, 0},
    };
    for (const auto& r : ranges) {
        prc_parameter_class* p = group->parameter_get_by_id_f(r.id);
        EXPECT_EQ(p->static_min_get_f(), r.min) << r.id;
        EXPECT_EQ(p->static_max_get_f(), r.max) << r.id;
        EXPECT_EQ(p->static_best_get_f(), r.best) << r.id;
    }
    for (int32_t id : {PRL_VELOCITY, PRL_STEP_LENGTH, PRL_STEP_FREQUENCY})
        EXPECT_EQ(dynamic_cast<prl_parameter_relation_class*>(group->parameter_get_by_id_f(id))->body_height_get_f(),
                  1.69f);
    EXPECT_EQ(dynamic_cast<prl_parameter_relation_class*>(group->parameter_get_by_id_f(PRL_TIME))->body_height_get_f(),
              0.0f);

    // A new height scales the body and the ranges, never the proportions twice.
    gaitor_->height_set(1.8f);
    // Setting the same height again must change nothing: the thigh stays 0.2367 * 1.8 = 0.426,
    // where scaling twice would give 0.767.
    gaitor_->height_set(1.8f);
    EXPECT_NEAR(gaitor_->engine_get_f().body.thigh, 0.2367f * 1.8f, 1e-6f);
    EXPECT_NEAR(group->parameter_get_by_id_f(PRL_STEP_LENGTH)->static_max_get_f(), 0.6f * 1.8f, 1e-6f);
}

TEST_F(Gaitor, WhichStepsAWalkTakes) {
    // The start step counts towards the steps asked for and the end step comes on top. The
    // fraction is dropped: 3.9 gives 3, one start step and two steady ones in state 6, then the
    // end step.
    const struct {
        const char* name;
        uint8_t start, end, turn;
        float steps;
        std::vector<int32_t> states; // the engine state each written step begins in
    } cases[] = {
        {"one step with start and end", 1, 1, 0, 1, {GTC_STATE_START, GTC_STATE_END}},
        {"three steps with start and end", 1, 1, 0, 3.9f, {GTC_STATE_START, 6, 6, GTC_STATE_END}},
        {"turning first, no start", 0, 1, 1, 3, {6, 6, 6, GTC_STATE_END}}, // the turn is one of the three
        {"no start, no end", 0, 0, 0, 2, {6, 6}},
        {"nothing", 0, 0, 0, 0, {}},
    };
    for (const auto& c : cases) {
        Recording* g = new Recording;
        g->gaitor_init_f();
        g->include_start_step_set(c.start);
        g->include_end_step_set(c.end);
        g->turn_on_first_step_set(c.turn);
        // Set in all rows, so the rows without a turn show that the angle is ignored unless the
        // turn is switched on.
        g->first_step_rotation_set(0.5f);
        g->step_count_set(c.steps);
        EXPECT_EQ(g->walk_do_f(), 0) << c.name;
        std::vector<int32_t> states;
        for (const auto& s : g->steps) states.push_back(s.state);
        EXPECT_EQ(states, c.states) << c.name;
        for (size_t i = 0; i < g->steps.size(); ++i)
            EXPECT_EQ(g->steps[i].rotation, c.turn && i == 0 ? 0.5f : 0.0f) << c.name << " step " << i;
        // The turn is used up by the first step and must not carry over into a later walk.
        EXPECT_EQ(g->rotation_get_f(), 0.0f);
        g->dispose();
    }
}

TEST_F(Gaitor, AWalkShowsItsProgressInTheStatusWindow) {
    gaitor_->include_start_step_set(1);
    gaitor_->include_end_step_set(1);
    gaitor_->step_count_set(3);
    ASSERT_EQ(gaitor_->walk_do_f(), 0);
    // Of the three steps the start step is one, which leaves a progress range of 1 to 2. The range
    // is cleared before the end step.
    EXPECT_EQ(status, (std::vector<std::string>{"open Generating Walk with Cancel", "action Start step",
                                                "action Walking steps", "range 1 2", "progress 1", "progress 2",
                                                "range 0 0", "action End step", "end"}));
}

TEST_F(Gaitor, CancelStopsTheWalkWithoutItsEndStep) {
    gaitor_->include_start_step_set(1);
    gaitor_->include_end_step_set(1);
    gaitor_->step_count_set(6);
    // Cancels at the second steady step. That step is still written, so the list holds three
    // entries instead of the six steps asked for plus the end step.
    status_recorder::cancel_at() = 2;
    EXPECT_EQ(gaitor_->walk_do_f(), 1);
    EXPECT_TRUE(em_user_cancelled_f());
    // A cancel stays on the error stack like an error, and TearDown would fail on it.
    em_error_reset();
    ASSERT_EQ(gaitor_->steps.size(), 3u); // the start step and two steady steps
    EXPECT_EQ(gaitor_->steps.back().state, 6);
    EXPECT_EQ(status.back(), "end");
    EXPECT_EQ(status[status.size() - 2], "range 0 0");
}

TEST_F(Gaitor, AGaitTheEngineCannotWalkIsRefused) {
    gaitor_->step_count_set(1e9f);
    EXPECT_EQ(gaitor_->walk_do_f(), 1);
    EXPECT_TRUE(em_error_occurred_f());
    em_error_reset();
    gaitor_->step_count_set(2);
    gaitor_->old_parameters_set_f(100, 0, 0);
    EXPECT_EQ(gaitor_->walk_do_f(), 0);
    // Recorded steps add up over both walks, so a size of 2 also proves that the refused walk
    // wrote none.
    EXPECT_TRUE(gaitor_->steps.size() == 2 && status.front().rfind("open", 0) == 0);
}

TEST_F(Gaitor, WalkingTwiceGivesTheSameWalk) {
    gaitor_->include_start_step_set(1);
    gaitor_->include_end_step_set(1);
    gaitor_->step_count_set(3);
    ASSERT_EQ(gaitor_->walk_do_f(), 0);
    // Copied because the second walk fills the same list after it is cleared.
    const std::vector<GTC_WALK_DATA_TYPE> first = gaitor_->records;
    gaitor_->records.clear();
    ASSERT_EQ(gaitor_->walk_do_f(), 0);
    ASSERT_EQ(gaitor_->records.size(), first.size());
    // The clock runs on; everything else repeats.
    for (size_t i = 0; i < first.size(); ++i) {
        GTC_WALK_DATA_TYPE a = first[i], b = gaitor_->records[i];
        a.time = b.time = 0;
        // A bytewise comparison, so values must match exactly and not just within a tolerance.
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << i;
    }
}

TEST_F(Gaitor, ChoosingTheCurrentLeg) {
    gaitor_->current_leg_set(0); // already the left: nothing happens
    EXPECT_EQ(gaitor_->number_of_frames_get_f(), 0);
    EXPECT_EQ(gaitor_->current_leg_get_f(), 0);
    gaitor_->current_leg_set(1); // before the start step the legs only change roles
    EXPECT_EQ(gaitor_->current_leg_get_f(), 1);
    EXPECT_EQ(gaitor_->number_of_frames_get_f(), 0);
    ASSERT_EQ(gaitor_->start_f(), 0); // the start step stands the body anew: left swings
    EXPECT_EQ(gaitor_->current_leg_get_f(), 0);
    gaitor_->current_leg_set(1); // otherwise one more step is computed, not written
    EXPECT_EQ(gaitor_->current_leg_get_f(), 1);
    // The single entry is the start step; the extra step does not pass through the recording
    // override.
    EXPECT_EQ(gaitor_->steps.size(), 1u);
    EXPECT_EQ(gaitor_->number_of_frames_get_f(), 16);
}

TEST_F(Gaitor, ParameterLocks) {
    EXPECT_EQ(gaitor_->parameter_lock_set(GTC_GAITOR_PARAMETER_2, 1), 0);
    EXPECT_EQ(gaitor_->parameter_lock_get_f(GTC_GAITOR_PARAMETER_2), 1);
    // An index of 3 is refused through the return value alone, with no error left on the stack,
    // and reads back as unlocked.
    EXPECT_EQ(gaitor_->parameter_lock_set(3, 1), 4);
    EXPECT_EQ(gaitor_->parameter_lock_get_f(3), 0);
    EXPECT_EQ(gaitor_->parameter_lock_get_f(GTC_GAITOR_PARAMETER_0), 0);
}

TEST_F(Gaitor, TheWalkSolver) {
    const GTC_GAIT_TYPE& g = gaitor_->engine_get_f().gait;
    const float norm = 0.528f * 1.69f;
    // A zero input is an unknown to solve for. Velocity is length times frequency, in metres and
    // minutes: 10 steps in 0.1 minutes make 100 a minute, at the best length unless a distance is
    // given.
    const struct {
        const char* name;
        float d, t, n;
        bool stored;
        float velocity, length, frequency;
        float out_d, out_t, out_n;
    } cases[] = {
        {"distance of three best steps", 3 * norm, 0, 0, true, norm * 132, norm, 132, 3 * norm, 3 / 132.0f, 3},
        // 2.24 steps round up to 3: the distance then sets the step length
        {"distance only", 2, 0, 0, true, 2 / 3.0f * 132, 2 / 3.0f, 132, 2, 2 / (2 / 3.0f * 132), 3},
        {"time and steps", 0, 0.1f, 10, true, norm * 100, norm, 100, norm * 10, 0.1f, 10},
        {"all three", 5, 0.05f, 6, true, 100, 5 / 6.0f, 120, 5, 0.05f, 6},
        // 150 m a minute needs steps longer than the longest: the gait stays as it was
        {"out of range", 150, 1, 0, false, 83, 0.749053f, 110.8066f, 150, 1, 150 / (150 / 132.0f)},
        // a step of 0.1 m is held to 0.25 m keeping the distance: 4 steps
        {"step too short", 1, 0, 10, true, 0.25f * 132, 0.25f, 132, 1, 1 / (0.25f * 132), 4},
    };
    for (const auto& c : cases) {
        Recording* solver = new Recording;
        solver->gaitor_init_f();
        float d = c.d, t = c.t, n = c.n;
        // The result is 2 even for the row out of range, so only the gait values tell whether the
        // solution was taken.
        EXPECT_EQ(solver->parameters_set_f(&d, &t, &n), 2);
        const GTC_GAIT_TYPE& s = solver->engine_get_f().gait;
        EXPECT_NEAR(s.velocity, c.velocity, 1e-2f) << c.name;
        EXPECT_NEAR(s.step_length, c.length, 1e-4f) << c.name;
        EXPECT_NEAR(s.step_frequency, c.frequency, 1e-3f) << c.name;
        EXPECT_NEAR(d, c.out_d, 1e-4f) << c.name;
        EXPECT_NEAR(t, c.out_t, 1e-5f) << c.name;
        EXPECT_NEAR(n, c.out_n, 1e-3f) << c.name;
        // Holds for the refused row too: its distance and step count are kept although the gait is
        // not changed.
        EXPECT_EQ(solver->step_count_get_f(), n) << c.name;
        EXPECT_EQ(solver->distance_get_f(), d) << c.name;
        solver->dispose();
    }
    // Checking stores nothing but its results.
    float d = 2, t = 0, n = 0;
    // Solves the same 2 m as the distance only row and returns 3 steps, yet the velocity stays at
    // 83 and the stored step count at 0.
    gaitor_->parameters_check_f(&d, &t, &n);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(g.velocity, 83.0f);
    EXPECT_EQ(gaitor_->step_count_get_f(), 0.0f);
}

} // namespace
