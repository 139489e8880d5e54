#include "walk_generator/walk_parameter_relations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "walk_generator/gaitor.h"
#include "walk_group_fixture.h"

namespace {

constexpr float kHeight = 1.69f;
constexpr float kBestStep = 0.528f * kHeight;
constexpr float kFastest = kBestStep * 180; // v max
constexpr float kLongest = 0.6f * kHeight;  // sl max

using WalkRelations = WalkGroupFixture;

TEST_F(WalkRelations, GaitLawBGivesTheFrequencyOfALeadingVelocity) {
    order({PRL_VELOCITY, PRL_STEP_FREQUENCY, PRL_STEP_LENGTH, PRL_DISTANCE, PRL_TIME, PRL_STEP_COUNT});
    const struct {
        float velocity, frequency;
    } cases[] = {
        {100, 121.63f}, // sqrt(100 / 0.00676), below 132
        {150, 168.10f}, // sqrt gives 149 > 132: 150 / (0.528 x 1.69)
    };
    for (const auto& c : cases) {
        relation(PRL_VELOCITY)->user_value_set(c.velocity);
        EXPECT_NEAR(relation(PRL_VELOCITY)->step_frequency_dependent_best_get_f(0), c.frequency, 5e-3f);
        // The frequency that follows the velocity takes it as its value.
        EXPECT_NEAR(group_->parameter_value_get_f(PRL_STEP_FREQUENCY), c.frequency, 5e-3f);
        // And the step length that follows both: velocity / frequency.
        EXPECT_NEAR(group_->parameter_value_get_f(PRL_STEP_LENGTH), c.velocity / c.frequency, 1e-4f);
    }
}

TEST_F(WalkRelations, GaitLawsAAndCTieStepLengthToFrequencyByHeight) {
    order({PRL_STEP_LENGTH, PRL_STEP_FREQUENCY, PRL_DISTANCE, PRL_TIME, PRL_VELOCITY, PRL_STEP_COUNT});
    prl_parameter_relation_class* length = relation(PRL_STEP_LENGTH);
    length->user_value_set(kBestStep); // at its best: best / (0.004 H)
    EXPECT_NEAR(length->step_frequency_dependent_best_get_f(0), 132.0f, 1e-3f);
    length->user_value_set(kLongest); // at its longest: the fastest walk's frequency
    EXPECT_NEAR(length->step_frequency_dependent_best_get_f(0), kFastest / kLongest, 1e-3f);
    EXPECT_NEAR(length->velocity_dependent_best_get_f(0), kFastest, 1e-2f);

    order({PRL_STEP_FREQUENCY, PRL_STEP_LENGTH, PRL_DISTANCE, PRL_TIME, PRL_VELOCITY, PRL_STEP_COUNT});
    prl_parameter_relation_class* frequency = relation(PRL_STEP_FREQUENCY);
    frequency->user_value_set(100);
    EXPECT_NEAR(length->best_get_f(), 0.004f * kHeight * 100, 1e-5f);
    frequency->user_value_set(150); // beyond the best frequency the step stays at its best
    EXPECT_NEAR(length->best_get_f(), kBestStep, 1e-5f);
}

TEST_F(WalkRelations, DistanceAndVelocityFirstFixTheTime) {
    // The initial order: distance, velocity, time ...
    relation(PRL_DISTANCE)->user_value_set(10);
    relation(PRL_VELOCITY)->user_value_set(80);
    prc_parameter_class* time = group_->parameter_get_by_id_f(PRL_TIME);
    EXPECT_FLOAT_EQ(time->min_get_f(), 10.0f / 80);
    EXPECT_FLOAT_EQ(time->max_get_f(), 10.0f / 80);
    EXPECT_TRUE(time->range_empty_f());
    EXPECT_FLOAT_EQ(time->valid_value_get_f(), 10.0f / 80);
    // Then step length at its best for 80 per minute, and the step count from both.
    const float steps = group_->parameter_value_get_f(PRL_STEP_COUNT);
    EXPECT_EQ(steps, std::floor(steps));
    EXPECT_GT(steps, 0);
}

TEST_F(WalkRelations, WithNothingImpliedAParameterHasItsStaticRangeAndBest) {
    order({PRL_DISTANCE, PRL_STEP_FREQUENCY, PRL_TIME, PRL_VELOCITY, PRL_STEP_LENGTH, PRL_STEP_COUNT});
    prc_parameter_class* frequency = group_->parameter_get_by_id_f(PRL_STEP_FREQUENCY);
    EXPECT_FLOAT_EQ(frequency->valid_min_get_f(), 27.777779f);
    EXPECT_FLOAT_EQ(frequency->valid_max_get_f(), 180.0f);
    EXPECT_FLOAT_EQ(frequency->valid_value_get_f(), 132.0f);
}

TEST_F(WalkRelations, ALeadingDistanceWithoutValueWalksOneNormalStep) {
    order({PRL_DISTANCE, PRL_STEP_COUNT, PRL_TIME, PRL_VELOCITY, PRL_STEP_LENGTH, PRL_STEP_FREQUENCY});
    EXPECT_FLOAT_EQ(group_->parameter_value_get_f(PRL_DISTANCE), kBestStep);
    EXPECT_EQ(group_->parameter_value_get_f(PRL_STEP_COUNT), 1.0f);
    // A leading time without value lasts one step at the best frequency.
    order({PRL_TIME, PRL_STEP_COUNT, PRL_DISTANCE, PRL_VELOCITY, PRL_STEP_LENGTH, PRL_STEP_FREQUENCY});
    EXPECT_FLOAT_EQ(group_->parameter_value_get_f(PRL_TIME), 1.0f / 132);
    EXPECT_EQ(group_->parameter_value_get_f(PRL_STEP_COUNT), 1.0f);
}

TEST_F(WalkRelations, ATypedValueInvalidatesItsParameterAndThoseAfterItOnly) {
    order({PRL_VELOCITY, PRL_STEP_FREQUENCY, PRL_STEP_LENGTH, PRL_DISTANCE, PRL_TIME, PRL_STEP_COUNT});
    relation(PRL_VELOCITY)->user_value_set(100);
    const float frequency = group_->parameter_value_get_f(PRL_STEP_FREQUENCY);
    const float length = group_->parameter_value_get_f(PRL_STEP_LENGTH);
    // A new body height does not invalidate: the cached answers stand.
    relation(PRL_VELOCITY)->body_height_set(2.5f);
    EXPECT_EQ(group_->parameter_value_get_f(PRL_STEP_FREQUENCY), frequency);
    // A value typed in the third parameter leaves the first two as they were ...
    relation(PRL_STEP_LENGTH)->user_value_set(length);
    EXPECT_EQ(group_->parameter_value_get_f(PRL_STEP_FREQUENCY), frequency);
    // ... until the head is invalidated.
    relation(PRL_VELOCITY)->force_recalc();
    EXPECT_NEAR(group_->parameter_value_get_f(PRL_STEP_FREQUENCY), std::sqrt(100 / (2.5f * 0.004f)), 1e-3f);
}

// A parameter implying fixed bounds and best for the step count.
class Implying : public prl_parameter_relation_class {
public:
    Implying(float low, float high, float best) : low_(low), high_(high), best_(best) {}
    int32_t id_get_f() override { return 99; }
    float answer_f(int32_t quantity, int32_t kind, uint8_t fallback) override {
        if (quantity != PRL_STEP_COUNT) return prl_parameter_relation_class::answer_f(quantity, kind, fallback);
        return kind == PRL_MIN ? low_ : kind == PRL_MAX ? high_ : best_;
    }

private:
    float low_, high_, best_;
};

TEST(WalkRelationCombining, TheStrongestBoundsAndTheNearestBestWin) {
    const struct {
        float far_low, far_high, far_best, near_low, near_high, near_best;
        float low, high, best;
    } cases[] = {
        {2, 5, 6, 3, 4, 7, 3, 4, 7},
        {3, 4, 6, 2, 5, 7, 3, 4, 7},
        {2, 5, 6, 0, 0, 0, 2, 5, 6}, // the nearest implies nothing: the far one's answers stand
    };
    for (const auto& c : cases) {
        auto* far = new Implying(c.far_low, c.far_high, c.far_best);
        auto* near = new Implying(c.near_low, c.near_high, c.near_best);
        auto* steps = new prc_step_count_relation_class;
        for (prc_parameter_class* p : {static_cast<prc_parameter_class*>(far), static_cast<prc_parameter_class*>(near),
                                       static_cast<prc_parameter_class*>(steps)})
            p->init_param();
        near->insert_after_element_f(nullptr, far);
        steps->insert_after_element_f(nullptr, near);
        far->force_recalc();
        EXPECT_EQ(steps->dependent_min_get_f(), c.low);
        EXPECT_EQ(steps->dependent_max_get_f(), c.high);
        EXPECT_EQ(steps->dependent_best_get_f(), c.best);
        for (prc_parameter_class* p : {static_cast<prc_parameter_class*>(steps),
                                       static_cast<prc_parameter_class*>(near), static_cast<prc_parameter_class*>(far)})
            p->dispose();
    }
}

} // namespace
