/*
 * Checks the walk parameter group through its public calls: lookup by id and name, order, ranges,
 * typed values and rounding. Most tests follow one path: set the order, type values into the
 * leading parameters, then read the valid range and value of one that follows. Answers are cached
 * along the order, so a changed static range shows only after a value is typed or a recalculation
 * forced at or before the parameter being read. The last test does without the fixture, because it
 * makes the groups itself while allocations are made to fail.
 */
#include "walk_generator/walk_parameters.h"

#include <gtest/gtest.h>

#include <string>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "walk_generator/gaitor.h"
#include "walk_group_fixture.h"

namespace {

using WalkParameters = WalkGroupFixture;

TEST_F(WalkParameters, TheWalkGroupHoldsSixParametersByIdWithNamesUnitsAndOrder) {
    ASSERT_EQ(group_->element_count_get_f(), 6);
    const struct {
        int32_t id;
        const char* name;
        // Factor from the value held to the value shown. Times are held in minutes and velocities
        // per minute, so 0.1 minute shows as 6 seconds and 60 metres a minute as 1 metre a second.
        double units;
        int16_t digits;
        bool whole;
    } rows[] = {
        {PRL_DISTANCE, "Distance", 1.0, 2, false},       {PRL_TIME, "Time", 60.0, 2, false},
        {PRL_STEP_COUNT, "Steps", 1.0, 0, true},         {PRL_VELOCITY, "Velocity", 1.0 / 60, 2, false},
        {PRL_STEP_LENGTH, "Step Length", 1.0, 2, false}, {PRL_STEP_FREQUENCY, "Step Frequency", 1.0 / 60, 2, false}};
    for (const auto& r : rows) {
        // The argument is an id, not a place in the order: 1 gives the time, although velocity
        // stands second.
        prc_parameter_class* p = group_->parameter_get_f(r.id);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->id_get_f(), r.id);
        char name[PRC_NAME_SIZE];
        p->name_get(name);
        EXPECT_STREQ(name, r.name);
        EXPECT_EQ(group_->parameter_get_by_name_f(r.name), p);
        EXPECT_DOUBLE_EQ(p->units_get_f(), r.units) << r.name;
        EXPECT_EQ(p->digits_get_f(), r.digits) << r.name;
        EXPECT_EQ(p->whole_number_get_f(), r.whole) << r.name;
    }
    char units[PRC_NAME_SIZE];
    parameter(PRL_VELOCITY)->units_name_get(units);
    EXPECT_STREQ(units, "Metres per Second");
    parameter(PRL_STEP_LENGTH)->units_name_get(units);
    EXPECT_STREQ(units, "Metres");

    int32_t ids[6] = {};
    group_->parameter_positions_get(ids, 6);
    // The numbers are ids in order of precedence: distance 0, velocity 3, time 1, step length 4,
    // step count 2, step frequency 5.
    EXPECT_EQ(std::vector<int32_t>(ids, ids + 6), (std::vector<int32_t>{0, 3, 1, 4, 2, 5}));
    // Lookups that find nothing.
    EXPECT_EQ(group_->parameter_get_by_id_f(6), nullptr);
    EXPECT_EQ(group_->parameter_get_f(-1), nullptr);
    EXPECT_EQ(group_->parameter_get_by_name_f("distance"), nullptr); // case counts
    EXPECT_EQ(group_->parameter_value_get_f(9), 0.0f);
    group_->parameter_value_set(9, 3); // ignored
    // An unknown id must leave the order untouched, which the second reading of the positions
    // confirms.
    group_->parameter_first_set(9);
    group_->parameter_positions_get(ids, 6);
    EXPECT_EQ(std::vector<int32_t>(ids, ids + 6), (std::vector<int32_t>{0, 3, 1, 4, 2, 5}));
}

TEST_F(WalkParameters, MovingAParameterFirstKeepsTheOthersInOrder) {
    group_->parameter_first_set(PRL_STEP_COUNT);
    int32_t ids[6] = {};
    group_->parameter_positions_get(ids, 6);
    EXPECT_EQ(std::vector<int32_t>(ids, ids + 6), (std::vector<int32_t>{2, 0, 3, 1, 4, 5}));
    // Repeating the call for the parameter already in front must not duplicate it or shift the
    // rest. Only the three leading ids are asked for this time.
    group_->parameter_first_set(PRL_STEP_COUNT); // already the head
    group_->parameter_positions_get(ids, 3);
    EXPECT_EQ(std::vector<int32_t>(ids, ids + 3), (std::vector<int32_t>{2, 0, 3}));
}

TEST_F(WalkParameters, TheHeadHasItsStaticRangeAndBest) {
    order({PRL_STEP_LENGTH, PRL_DISTANCE, PRL_TIME, PRL_VELOCITY, PRL_STEP_COUNT, PRL_STEP_FREQUENCY});
    prc_parameter_class* head = parameter(PRL_STEP_LENGTH);
    // With no parameter before it, nothing narrows the head's range. The upper limit is 0.6 x 1.69
    // = 1.014 and the best value 0.528 x 1.69 = 0.89232, both from the body height.
    EXPECT_EQ(head->min_get_f(), 0.25f);
    EXPECT_EQ(head->max_get_f(), 1.014f);
    EXPECT_FLOAT_EQ(head->best_get_f(), 0.89232f);
    EXPECT_FLOAT_EQ(head->valid_value_get_f(), 0.89232f);
    EXPECT_FALSE(head->range_empty_f());
}

TEST_F(WalkParameters, WholeNumbersRoundInwardsAndAnEmptyRangeSitsAtTheRoundedMidpoint) {
    // Time first (0.1 minute), the step count second: what time allows for the step count is
    // 0.1 x the step frequency's static range.
    order({PRL_TIME, PRL_STEP_COUNT, PRL_DISTANCE, PRL_VELOCITY, PRL_STEP_LENGTH, PRL_STEP_FREQUENCY});
    parameter(PRL_TIME)->user_value_set(0.1f);
    prc_parameter_class* steps = parameter(PRL_STEP_COUNT);
    const struct {
        float frequency_min, frequency_max;
        float valid_min, valid_max;
        float typed, value;
    } cases[] = {
        {23, 78, 3, 7, 5.9f, 5}, // bounds 2.3 .. 7.8
        {23, 78, 3, 7, 9, 7},    // pinned to the range
        {23, 78, 3, 7, 1, 3},
        {42, 48, 5, 5, 9, 5}, // bounds 4.2 .. 4.8: 5 .. 4 cross, 4.5 taken up to 5
    };
    // The range has to be set before the value is typed: typing drops the step count's cached
    // answer, so the new frequency limits are taken up. In the first case 0.1 x 23 = 2.3 goes up
    // to 3 and 0.1 x 78 = 7.8 down to 7, and the typed 5.9 is cut to 5, not rounded to 6.
    for (const auto& c : cases) {
        group_->parameter_range_set(PRL_STEP_FREQUENCY, c.frequency_min, c.frequency_max, 40);
        steps->user_value_set(c.typed);
        EXPECT_EQ(steps->valid_min_get_f(), c.valid_min) << c.frequency_min;
        EXPECT_EQ(steps->valid_max_get_f(), c.valid_max) << c.frequency_min;
        // A range counts as empty once its bounds have collapsed to one value; there is still a
        // valid value to read, here 5.
        EXPECT_EQ(steps->range_empty_f(), c.valid_min == c.valid_max);
        EXPECT_EQ(steps->valid_value_get_f(), c.value) << c.typed;
        EXPECT_EQ(steps->user_value_get_f(), c.typed); // pinning never changes what was typed
    }
}

TEST_F(WalkParameters, ATypedValueOutsideTheRangeShowsThroughWhenTheRangeWidens) {
    // Distance 2 m first: at most 2 / 0.25 = 8 steps.
    order({PRL_DISTANCE, PRL_STEP_COUNT, PRL_VELOCITY, PRL_TIME, PRL_STEP_LENGTH, PRL_STEP_FREQUENCY});
    parameter(PRL_DISTANCE)->user_value_set(2);
    prc_parameter_class* steps = parameter(PRL_STEP_COUNT);
    EXPECT_FALSE(steps->user_value_has_been_set_f());
    EXPECT_EQ(steps->valid_min_get_f(), 2); // 2 / 1.014, taken up
    EXPECT_EQ(steps->valid_max_get_f(), 8);
    steps->user_value_set(12);
    EXPECT_TRUE(steps->user_value_has_been_set_f());
    EXPECT_EQ(steps->valid_value_get_f(), 8);
    // The step count follows the distance, so this invalidates it as well. The limit becomes 4 /
    // 0.25 = 16 and the 12 typed earlier fits without being typed again.
    parameter(PRL_DISTANCE)->user_value_set(4);
    EXPECT_EQ(steps->valid_value_get_f(), 12);
}

TEST_F(WalkParameters, CrossingBoundsOfAFractionalParameterMeetAtTheirMidpoint) {
    // 10 m in 40 steps: the steps want at least 40 / (the highest frequency) minutes, the
    // distance at most 10 / (the lowest velocity).
    order({PRL_DISTANCE, PRL_STEP_COUNT, PRL_TIME, PRL_VELOCITY, PRL_STEP_LENGTH, PRL_STEP_FREQUENCY});
    parameter(PRL_DISTANCE)->user_value_set(10);
    parameter(PRL_STEP_COUNT)->user_value_set(40);
    prc_parameter_class* time = parameter(PRL_TIME);
    const struct {
        float velocity_min, frequency_max;
        float value;
    } cases[] = {
        {100, 180, 0.1f + (40.0f / 180 - 0.1f) / 2}, // 0.222 .. 0.1 meet between
        {16.666666f, 5, 3.6f},                       // 8 .. 0.6 meet at 4.3, held to the static 3.6
    };
    // The typed 10 m and 40 steps stay in force for both cases. The strongest bounds decide: in
    // the first, 40 / 180 = 0.222 outweighs the distance's lower bound of 10 / 160 = 0.0625, and
    // 10 / 100 = 0.1 outweighs the steps' upper bound of 40 / 27.78 = 1.44.
    for (const auto& c : cases) {
        group_->parameter_range_set(PRL_VELOCITY, c.velocity_min, 160, 100);
        group_->parameter_range_set(PRL_STEP_FREQUENCY, 27.777779f, c.frequency_max, 132);
        parameter(PRL_DISTANCE)->force_recalc(); // static ranges do not invalidate by themselves
        EXPECT_FLOAT_EQ(time->valid_min_get_f(), c.value) << c.velocity_min;
        EXPECT_FLOAT_EQ(time->valid_max_get_f(), c.value) << c.velocity_min;
        EXPECT_TRUE(time->range_empty_f());
        EXPECT_FLOAT_EQ(time->valid_value_get_f(), c.value);
    }
}

TEST_F(WalkParameters, NamesAreCutAt255Characters) {
    prc_parameter_class* p = parameter(PRL_DISTANCE);
    const std::string long_name(300, 'x');
    p->name_set(long_name.c_str());
    // The buffer has to take 255 characters and the closing zero.
    char out[PRC_NAME_SIZE];
    p->name_get(out);
    EXPECT_EQ(std::string(out), long_name.substr(0, 255));
    // A null name is accepted and reads back as an empty string.
    p->units_name_set(nullptr);
    p->units_name_get(out);
    EXPECT_STREQ(out, "");
    // Division by zero answers 0 instead of infinity.
    EXPECT_EQ(prc_parameter_class::DIV_F(3, 0), 0.0f);
    EXPECT_EQ(prc_parameter_class::DIV_F(3, 2), 1.5f);
}

// Every allocation of making the group fails in turn: the group is either whole or null with
// the error on the stack and nothing left behind (the sanitizer sees leaked objects), also
// when the error stack is already full and cannot count the failure (where the records refuse
// to grow, so no group is whole), and a walk generator without its group still initialises.
TEST(WalkParameterGroup, AFailedAllocationLeavesNoGroupAndNothingBehind) {
    // Baseline for the leak check: each round has to come back to this count, whether the group
    // was made and disposed of or never came about.
    const int32_t live = hm_live_handle_count();
    for (const int16_t pending : {int16_t(0), EM_STACK_SIZE}) {
        bool made = false;
        // Failing a later allocation each round reaches every stage of the construction, until n
        // lies beyond the last one and the group is whole. The limit of 200 ends the pass with the
        // full error stack, where no group is ever made.
        for (int32_t n = 1; n <= 200 && !made; ++n) {
            em_error_reset();
            // The stack is filled before the failure is armed, so the countdown covers only the
            // making of the group.
            for (int16_t e = 0; e < pending; ++e) em_error_report(EM_ERROR_USER_CANCELLED, EM_MANAGER_ERROR);
            hm_allocation_fail_after(n);
            wpg_walk_param_group_class* group = wpg_walk_param_group_class::walk_param_group_create_f();
            // Zero switches the failure off again before the checks and the disposal run.
            hm_allocation_fail_after(0);
            if (group) {
                made = true;
                EXPECT_EQ(group->element_count_get_f(), 6) << n << ", " << pending << " errors pending";
                group->dispose();
            } else {
                EXPECT_TRUE(em_error_occurred_f()) << n;
            }
            EXPECT_EQ(hm_live_handle_count(), live) << n;
        }
        EXPECT_EQ(made, pending == 0);
    }
    em_error_reset();

    auto* gaitor = new gtc_gaitor_class;
    ASSERT_TRUE(gaitor);
    // Armed only after the generator object exists, so the failure falls inside its
    // initialisation. That still returns 0, so a caller learns of the missing group only from the
    // null pointer.
    hm_allocation_fail_after(1);
    EXPECT_EQ(gaitor->gaitor_init_f(), 0);
    hm_allocation_fail_after(0);
    EXPECT_EQ(gaitor->walk_param_group_get_f(), nullptr);
    gaitor->dispose();
    // Clears the reported failure so that it does not carry over into the next test.
    em_error_reset();
}

} // namespace
