#include "walk_generator/gait_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "walk_generator/gait_engine_internal.h"

namespace {

constexpr float kRadians = 3.1415926f / 180;

// An engine standing as a new walk generator leaves it: the default 1.69 m body.
std::unique_ptr<GTC_WALK_STATE_TYPE> standing() {
    auto s = std::make_unique<GTC_WALK_STATE_TYPE>();
    init_anatomy(s.get());
    init_attributes(s.get());
    init_angles(s.get());
    init_limits(s.get());
    assign_angles(s.get(), 0);
    return s;
}

// The next step of the walk: steady, or the end step when asked.
int32_t step(GTC_WALK_STATE_TYPE* s, bool end = false) {
    if (end) s->state = GTC_STATE_END;
    return states(s);
}

bool records_equal(const GTC_WALK_STATE_TYPE& a, const GTC_WALK_STATE_TYPE& b, int32_t count) {
    return std::memcmp(a.walk, b.walk, sizeof(GTC_WALK_DATA_TYPE) * count) == 0;
}

TEST(GaitEngine, TheDefaultBodyAndGaitAtHeight169) {
    auto s = standing();
    EXPECT_NEAR(s->body.leg_length, 0.815087f, 1e-6f);
    EXPECT_NEAR(s->walk[0].pelvis.y, 0.87998f, 1e-5f); // standing, the legs leaning in to the stride
    EXPECT_NEAR(s->sl_min, 0.25f, 1e-6f);
    EXPECT_NEAR(s->v_min, 16.666666f, 1e-5f);
    EXPECT_NEAR(s->sl_max, 1.014f, 1e-6f);
    EXPECT_NEAR(s->sl_norm, 0.89232f, 1e-6f);
    EXPECT_NEAR(s->v_max, 160.6176f, 1e-4f);
    EXPECT_NEAR(s->gait.velocity, 83.0f, 0);
    EXPECT_NEAR(s->gait.step_frequency, 110.807f, 1e-3f);
    EXPECT_NEAR(s->gait.step_length, 0.74905f, 1e-5f);
    EXPECT_EQ(s->state, GTC_STATE_START);
    EXPECT_EQ(s->gaitor_left_leg, 1);
}

TEST(GaitEngine, FrameMarksOfStartSteadyAndEndSteps) {
    const struct {
        float frequency;
        int32_t state;
        int32_t endds, endsw1, endsw2, impact;
    } cases[] = {
        {110.807f, GTC_STATE_START, 0, 6, 10, 12}, // no double support, frames from 1
        {110.807f, GTC_STATE_SINGLE, 4, 10, 14, 16},
        {110.807f, GTC_STATE_END, 4, 12, -7, 16}, // the end step keeps the step before's endsw2
        {132, GTC_STATE_SINGLE, 2, 7, 11, 14},
        {180, GTC_STATE_SINGLE, 2, 6, 9, 12}, // double support rounds to none, raised to one pair
    };
    for (const auto& c : cases) {
        auto s = standing();
        s->gait.step_frequency = c.frequency;
        s->state = c.state;
        s->frnum_endsw2 = -7;
        init_step(s.get());
        const std::string at = std::to_string(c.frequency) + " state " + std::to_string(c.state);
        EXPECT_EQ(s->frnum_endds, c.endds) << at;
        EXPECT_EQ(s->frnum_endsw1, c.endsw1) << at;
        EXPECT_EQ(s->frnum_endsw2, c.endsw2) << at;
        EXPECT_EQ(s->frnum_impact, c.impact) << at;
    }
}

TEST(GaitEngine, ThePelvisTurnsAgainstEachStepBySteplength) {
    auto s = standing();
    EXPECT_EQ(step(s.get()), 13);
    // 13 degrees at the longest step: 13 x 0.74905 / 1.014.
    EXPECT_NEAR(s->walk[s->frnum_impact].pelvic_rotation, -9.6032f, 1e-3f);
    step(s.get());
    EXPECT_NEAR(s->walk[s->frnum_impact].pelvic_rotation, 9.6032f, 1e-3f);
}

TEST(GaitEngine, RecordsOfAWalkFromStandingBackToStanding) {
    auto s = standing();
    float time = 0;
    // Every frame a step computes follows the last by one frame time, except a step's frame 0,
    // which is the heel strike the step before ended with; double support is state 7 (as is the
    // heel strike), single support and the whole start step 6, the closing record 8.
    auto expect_step = [&](const char* name) {
        const bool start = s->fr_num == 1, end = s->state == GTC_STATE_END;
        for (int32_t k = s->fr_num; k <= s->frnum_impact; ++k) {
            const GTC_WALK_DATA_TYPE& w = s->walk[k];
            if (k > 0) time += GTC_FRAME_TIME;
            EXPECT_NEAR(w.time, time, 1e-4f) << name << " " << k;
            const int32_t expected = k == s->frnum_impact          ? (end ? GTC_STATE_END : GTC_STATE_DOUBLE)
                                     : start || k > s->frnum_endds ? GTC_STATE_SINGLE
                                                                   : GTC_STATE_DOUBLE;
            EXPECT_EQ(w.state, expected) << name << " " << k;
        }
    };
    step(s.get());
    EXPECT_EQ(s->walk[0].state, GTC_STATE_START);
    EXPECT_EQ(s->walk[0].time, 0.0f);
    expect_step("start");
    // The right leg stands, the left swings; it lands at the heel-strike angle.
    EXPECT_EQ(s->walk[1].right_phase, GTC_PHASE_HEEL_ROTATION);
    EXPECT_EQ(s->walk[1].left_phase, GTC_PHASE_SWING_INITIAL);
    EXPECT_NEAR(s->walk[s->frnum_impact].left_hip.x, s->theta3_des / kRadians, 1e-3f);
    EXPECT_NEAR(s->walk[s->frnum_impact].left_knee, 5.0f, 1e-4f);
    EXPECT_NEAR(s->walk[s->frnum_impact].left_ankle.x, -90.0f, 1e-4f);
    step(s.get());
    expect_step("steady");
    EXPECT_EQ(s->walk[0].right_phase, GTC_PHASE_PUSH_OFF); // the legs changed roles
    EXPECT_EQ(s->walk[0].left_phase, GTC_PHASE_HEEL_ROTATION);

    step(s.get(), true);
    expect_step("end");
    // Swinging back beside the other leg, the foot stays level and the hip comes to vertical.
    const GTC_LEG_DATA_TYPE* swing = s->swleg;
    for (int32_t k = s->frnum_endsw1 + 1; k < s->frnum_impact; ++k) {
        const GTC_LEG_FRAME_TYPE& f = swing->frame[k];
        EXPECT_NEAR(f.hip_angle + f.knee_angle + f.ankle_angle, -3.1415926f / 2, 1e-4f) << k;
        EXPECT_LT(std::fabs(f.hip_angle), std::fabs(swing->frame[k - 1].hip_angle)) << k;
    }
    // The closing record stands: state 8, legs straight, spine and pelvis at rest.
    const GTC_WALK_DATA_TYPE& last = s->walk[s->frnum_impact];
    EXPECT_EQ(last.state, GTC_STATE_END);
    EXPECT_NEAR(last.pelvis.y, 0.87998f, 1e-5f);
    for (float v : {last.right_hip.x, last.left_hip.x, last.right_knee, last.left_knee, last.pelvic_rotation,
                    last.pelvic_list, last.lumbar_x[0], last.thorax_y[11]})
        EXPECT_EQ(v, 0.0f);
    EXPECT_NEAR(last.right_ankle.x, -90.0f, 1e-5f);
    EXPECT_NEAR(last.left_elbow, 5.0f, 1e-4f);
    // It stands over the foot it stood on, so that foot does not move.
    EXPECT_NEAR(last.pelvis.x, s->body.pelvis_x_offset + s->st[s->frnum_impact - 1].ankle_x, 1e-6f);

    // Walking again from standing repeats the walk exactly: the end step leaves the gait as it was.
    auto again = standing();
    EXPECT_EQ(again->gait.strike_knee, s->gait.strike_knee);
}

TEST(GaitEngine, EachStepBeginsAtTheHeelStrikeTheStepBeforeEndedWith) {
    // The start step from standing, steady steps, the end step: every step's frame 0 is the
    // moment the one before ended with, both legs and the pelvis where they were, so no frame of
    // the walk is skipped and nothing jumps when the legs change roles.
    auto s = standing();
    step(s.get());
    EXPECT_NEAR(s->walk[1].pelvis.x - s->walk[0].pelvis.x, 0, 0.02f); // the first frame leaves from standing
    for (int i = 0; i < 3; ++i) {
        const int32_t strike = s->frnum_impact;
        const GTC_WALK_DATA_TYPE before = s->walk[strike];
        const GTC_LEG_FRAME_TYPE right = s->leg1.frame[strike], left = s->leg2.frame[strike];
        step(s.get(), i == 2);
        const GTC_WALK_DATA_TYPE& now = s->walk[0];
        EXPECT_EQ(now.time, before.time) << i;
        for (float coord3::*axis : {&coord3::x, &coord3::y, &coord3::z})
            EXPECT_NEAR(now.pelvis.*axis, before.pelvis.*axis, 1e-4f) << i;
        EXPECT_NEAR(now.pelvic_rotation, before.pelvic_rotation, 1e-3f) << i;
        for (auto [was, is] : {std::pair{&right, &s->leg1.frame[0]}, std::pair{&left, &s->leg2.frame[0]}}) {
            EXPECT_NEAR(is->hip_x, was->hip_x, 1e-4f) << i;
            EXPECT_NEAR(is->hip_y, was->hip_y, 2e-3f) << i;
            EXPECT_NEAR(is->hip_angle, was->hip_angle, 0.5f * kRadians) << i;
            EXPECT_NEAR(is->knee_angle, was->knee_angle, 0.5f * kRadians) << i;
            EXPECT_NEAR(is->ankle_angle, was->ankle_angle, 0.5f * kRadians) << i;
            EXPECT_NEAR(is->toe_angle, was->toe_angle, 0.5f * kRadians) << i;
        }
    }
}

TEST(GaitEngine, TwoWalksInterleavedStepByStepEqualOneWalkAlone) {
    auto alone = standing();
    auto a = standing();
    auto b = standing();
    b->gait.step_frequency = 132;
    b->gait.step_length = 0.89232f;
    for (int i = 0; i < 4; ++i) {
        const bool end = i == 3;
        const int32_t n = step(alone.get(), end);
        step(b.get(), end);
        EXPECT_EQ(step(a.get(), end), n);
        EXPECT_TRUE(records_equal(*a, *alone, n)) << "step " << i;
    }
}

TEST(GaitEngine, WalksStayFiniteOverTheParameterRanges) {
    for (float frequency = 27.777779f; frequency <= 180; frequency += 19)
        for (float length = 0.25f; length <= 1.014f; length += 0.15f) {
            auto s = standing();
            s->gait.step_frequency = frequency;
            s->gait.step_length = length;
            for (int i = 0; i < 4; ++i) {
                const int32_t n = step(s.get(), i == 3);
                ASSERT_LT(n, GTC_FRAME_LIMIT);
                for (int32_t k = 0; k < n; ++k) {
                    const float* values = &s->walk[k].pelvis.x;
                    const size_t count =
                        (sizeof(GTC_WALK_DATA_TYPE) - offsetof(GTC_WALK_DATA_TYPE, pelvis)) / sizeof(float);
                    for (size_t v = 0; v < count; ++v)
                        ASSERT_TRUE(std::isfinite(values[v]))
                            << frequency << " " << length << " step " << i << " frame " << k;
                }
            }
        }
}

TEST(GaitEngine, ARejectedStanceFrameStillGetsItsTimeStateAndTheFrameBeforesAngles) {
    auto s = standing();
    step(s.get());
    // Set up the next step's stance side by hand with its hip path run through the heel at
    // frame 1, where the foot cannot be placed.
    switch_legs(s.get());
    s->fr_num = 0;
    init_step(s.get());
    s->state = GTC_STATE_DOUBLE;
    ctb_create_hip(s.get(), s->stleg);
    const float time = s->tcur;
    s->stleg->frame[1].hip_x = s->x_heel;
    s->stleg->frame[1].hip_y = s->y_heel;
    gait_determinants(s.get(), s->stleg, s->swleg);
    EXPECT_EQ(gtc_gaitor_error_get_f(s.get()), GTC_ERROR_CIRCLE_INTERSECT);
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(s->walk[k].time, time + k * GTC_FRAME_TIME, 1e-4f) << k;
        EXPECT_EQ(s->walk[k].state, GTC_STATE_DOUBLE) << k;
    }
    EXPECT_EQ(s->stleg->frame[1].hip_angle, s->stleg->frame[0].hip_angle);
    EXPECT_EQ(s->stleg->frame[1].knee_angle, s->stleg->frame[0].knee_angle);
    EXPECT_EQ(s->stleg->frame[2].leg_phase, s->stleg->frame[1].leg_phase); // the phase passed on
    // The hip path was lowered for the rest of the step: the hip is back below the heel's reach.
    EXPECT_GT(s->stleg->frame[1].hip_y, s->y_heel + 0.5f);
}

TEST(GaitEngine, CircleIntersections) {
    const struct {
        coord2 c1;
        float r1;
        coord2 c2;
        float r2;
        int32_t result;
        coord2 p0, p1;
    } cases[] = {
        {{0, 0}, 1, {0, 0}, 2, GTC_CIRCLES_INSIDE, {}, {}},         // same centre
        {{0, 0}, 3, {1, 0}, 1, GTC_CIRCLES_INSIDE, {}, {}},         // one inside the other
        {{0, 0}, 1, {3, 0}, 1, GTC_CIRCLES_APART, {}, {}},          // too far apart
        {{0, 2}, 1, {0, 0}, 1, GTC_CIRCLES_TOUCH, {0, 1}, {}},      // touching, one above the other
        {{0, 0}, 1, {2, 0}, 1, GTC_CIRCLES_TOUCH, {1, 0}, {}},      // touching side by side
        {{0, 0}, 5, {8, 0}, 5, GTC_CIRCLES_CROSS, {4, 3}, {4, -3}}, // same height: x = e / a
        {{0, 0}, 5, {0, 8}, 5, GTC_CIRCLES_CROSS, {3, 4}, {-3, 4}}, // first point with the larger x
    };
    for (const auto& c : cases) {
        coord2 points[2] = {{-99, -99}, {-99, -99}};
        EXPECT_EQ(circle_intersect(c.c1, c.r1, c.c2, c.r2, points), c.result) << c.c2.x << "," << c.c2.y;
        if (c.result >= GTC_CIRCLES_TOUCH) {
            EXPECT_NEAR(points[0].x, c.p0.x, 1e-5f);
            EXPECT_NEAR(points[0].y, c.p0.y, 1e-5f);
        }
        if (c.result == GTC_CIRCLES_CROSS) {
            EXPECT_NEAR(points[1].x, c.p1.x, 1e-5f);
            EXPECT_NEAR(points[1].y, c.p1.y, 1e-5f);
        }
    }
}

TEST(GaitEngine, TheSwingAnklePathPassesItsKnotsLevelAtApexAndEnd) {
    for (float d : {0.6f, -0.4f, 1.1f}) {
        GTC_ANKLE_PLAN_TYPE plan{};
        plan.start_y = 0.12f;
        ankle_path_fit(&plan, d, 0.2f, 0.09f);
        auto y = [&](float x) { return (((plan.c4 * x + plan.c3) * x + plan.c2) * x + plan.c1) * x + plan.c0; };
        auto slope = [&](float x) { return ((4 * plan.c4 * x + 3 * plan.c3) * x + 2 * plan.c2) * x + plan.c1; };
        EXPECT_NEAR(y(0), 0.12f, 1e-5f) << d;
        EXPECT_NEAR(y(0.2f * d), 0.2f, 1e-4f) << d;
        EXPECT_NEAR(slope(0.2f * d), 0, 1e-3f) << d;
        EXPECT_NEAR(y(d), 0.09f, 1e-4f) << d;
        EXPECT_NEAR(slope(d), 0, 1e-3f) << d;
    }
    GTC_ANKLE_PLAN_TYPE flat{};
    flat.start_y = 0.1f;
    ankle_path_fit(&flat, 0, 0.2f, 0.3f);
    EXPECT_EQ(flat.c1, 0.0f);
    EXPECT_EQ(flat.c4, 0.0f);
    EXPECT_EQ(flat.c0, 0.1f);
}

TEST(GaitEngine, TheDirectGaitSetter) {
    const struct {
        float v, sl, sf;
        float velocity, length, frequency;
    } cases[] = {
        {100, 0, 0, 100, 100 / 121.6261f, 121.6261f},       // frequency by the walking law
        {150, 0, 0, 150, 0.89232f, 150 / 0.89232f},         // above 132 the step stays 0.528 H
        {0, 0.5f, 0, 0.5f * 73.9645f, 0.5f, 73.9645f},      // 0.5 / (0.004 H)
        {0, 0.95f, 0, 0.95f * 144.5144f, 0.95f, 144.5144f}, // rising to v max / sl max
        {0, 0, 100, 100 * 0.676f, 0.676f, 100},             // 0.004 H x 100
        {0, 0, 150, 150 * 0.89232f, 0.89232f, 150},
        {120, 0.8f, 0, 120, 0.8f, 150}, // two given: the third follows
        {0, 0.8f, 120, 96, 0.8f, 120},
        {300, 0, 0, 83, 0.749053f, 110.8066f},    // beyond v max: unchanged
        {0, 0.8f, 200, 83, 0.749053f, 110.8066f}, // beyond 180: unchanged
        {0, 0, 0, 83, 0.749053f, 110.8066f},      // nothing given
    };
    for (const auto& c : cases) {
        auto s = standing();
        loco_set_gait_parameters(s.get(), c.v, c.sl, c.sf);
        EXPECT_NEAR(s->gait.velocity, c.velocity, 1e-2f) << c.v << " " << c.sl << " " << c.sf;
        EXPECT_NEAR(s->gait.step_length, c.length, 1e-4f) << c.v << " " << c.sl << " " << c.sf;
        EXPECT_NEAR(s->gait.step_frequency, c.frequency, 1e-3f) << c.v << " " << c.sl << " " << c.sf;
    }
}

TEST(GaitEngine, SafeMathAndErrorTexts) {
    EXPECT_EQ(m_sqrtf(-1), 0.0f);
    EXPECT_EQ(m_sqrtf(4), 2.0f);
    EXPECT_EQ(m_acosf(1.2f), 0.0f);
    EXPECT_NEAR(m_asinf(-3), -3.1415926f / 2, 1e-6f);
    EXPECT_STREQ(gtc_gaitor_error_text_get_f(GTC_ERROR_CIRCLE_INTERSECT), "Error: GTC_ERROR_CIRCLE_INTERSECT");
    EXPECT_STREQ(gtc_gaitor_error_text_get_f(9), "Error: UNKNOWN");
    EXPECT_STREQ(gtc_gaitor_error_text_get_f(-1), "Error: UNKNOWN");

    auto s = standing();
    gtc_gaitor_error_set(s.get(), 9);
    EXPECT_EQ(gtc_gaitor_error_get_f(s.get()), 9);
}

} // namespace
