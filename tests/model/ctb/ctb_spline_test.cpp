/*
 * Checks the spline routines from the smallest up: the automatic bias, the cubic's coefficients,
 * one point, the in-betweens of one segment, then a run of keys. A segment goes from p[1] to p[2];
 * p[0] and p[3] only shape its tangents, and frames holds the in-between counts of the three gaps.
 * Later tests compare the larger routines with the smaller ones, so a change to the coefficients
 * reaches several of them.
 */
#include "ctb/ctb_spline.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Fills output buffers before a call, so a slot still holding exactly this value was not written.
constexpr float kPoison = -12345.0f;

float cubic(const float* c, float x) { return ((c[0] * x + c[1]) * x + c[2]) * x + c[3]; }
// The slope of the cubic at x = 1: the incoming tangent at p2.
float end_slope(const float* c) { return 3 * c[0] + 2 * c[1] + c[2]; }

TEST(CtbSpline, AutomaticBias) {
    struct Case {
        float p[3];
        float bias;
    };
    // With a the step into the middle value and b the step out of it, the expected bias agrees
    // with (b - a) / (a + b): 0, 1, 4 gives (3 - 1) / 4 = 0.5. Three equal values would make that
    // 0 / 0, and the answer is 0.
    const Case cases[] = {
        {{0, 1, 2}, 0}, {{0, 0, 2}, 1}, {{0, 2, 2}, -1}, {{2, 2, 2}, 0}, {{0, 1, 4}, 0.5f}, {{4, 1, 0}, -0.5f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(ctb_bias(c.p), c.bias) << c.p[0] << ", " << c.p[1] << ", " << c.p[2];
}

TEST(CtbSpline, TangentsFollowSpacingAndShape) {
    struct Case {
        const char* name;
        float p[4];
        int32_t frames[3];
        float continuity1, continuity2, tension1, tension2, bias1, bias2;
        float t1, t2;
    };
    // Bias 1 takes the step into each key, here 1 and 4; continuity -1 makes both tangents the
    // segment's own step, 4. In the last case u + n is 0, so the scale at p1 would be 0 / 0 and
    // the tangent must still be 0.
    const Case cases[] = {
        // Equal spacing, zero parameters: the Catmull-Rom tangents (p2 - p0) / 2 and (p3 - p1) / 2.
        {"catmull-rom", {1, 2, 5, 4}, {3, 3, 3}, 0, 0, 0, 0, 0, 0, 2.0f, 1.0f},
        // Uneven spacing scales each tangent by 2n / (u + n) and 2n / (n + v).
        {"uneven frames", {0, 1, 2, 3}, {1, 3, 5}, 0, 0, 0, 0, 0, 0, 1.5f, 0.75f},
        {"full tension", {1, 2, 5, 4}, {3, 3, 3}, 0, 0, 1, 1, 0, 0, 0.0f, 0.0f},
        {"bias toward the step before", {0, 1, 5, 4}, {2, 2, 2}, 0, 0, 0, 0, 1, 1, 1.0f, 4.0f},
        {"continuity -1 at both ends", {0, 1, 5, 4}, {2, 2, 2}, -1, -1, 0, 0, 0, 0, 4.0f, 4.0f},
        {"no frames around p1", {0, 1, 2, 3}, {0, 0, 2}, 0, 0, 0, 0, 0, 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        float coef[4] = {kPoison, kPoison, kPoison, kPoison};
        EXPECT_EQ(ctb_hermite_coef(coef, c.p, c.frames, c.continuity1, c.continuity2, c.tension1, c.tension2, c.bias1,
                                   c.bias2),
                  coef);
        // Coefficients run from the cube down to the constant, so coef[2] is the slope at x = 0,
        // the outgoing tangent at p1.
        EXPECT_FLOAT_EQ(coef[2], c.t1) << c.name;
        EXPECT_NEAR(end_slope(coef), c.t2, 1e-5f) << c.name;
        EXPECT_FLOAT_EQ(cubic(coef, 0), c.p[1]) << c.name;
        EXPECT_NEAR(cubic(coef, 1), c.p[2], 1e-5f) << c.name;
    }
}

TEST(CtbSpline, EvalMeetsTheKeysAndKeepsFlatSegmentsFlat) {
    struct Case {
        float p[4];
        int32_t frames[3];
    };
    const Case cases[] = {{{0, 1, 3, 4}, {1, 1, 1}}, {{5, 2, -1, 0}, {10, 3, 7}}, {{0, 0, 2, 2}, {4, 8, 2}}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(ctb_eval(c.p, c.frames, 0), c.p[1]);
        EXPECT_NEAR(ctb_eval(c.p, c.frames, 1), c.p[2], 1e-5f);
    }
    // The middle values differ by 0.00005 and must count as equal: the result is exactly 7 even at
    // x = 1, and the outer values add no bulge.
    const float flat[4] = {3, 7, 7.00005f, -2};
    const float zero[4] = {0, 0, 0, 0};
    const int32_t frames[3] = {2, 2, 2};
    for (float x : {0.0f, 0.3f, 1.0f}) {
        EXPECT_EQ(ctb_eval(flat, frames, x), 7.0f);
        EXPECT_EQ(ctb_eval(zero, frames, x), 0.0f);
    }
    // Steps 1 then 2 then 1: the bias at p1 is 1/3 and at p2 -1/3, leaning toward the smaller steps.
    const float p[4] = {0, 1, 3, 4};
    const int32_t even[3] = {1, 1, 1};
    float coef[4];
    ctb_hermite_coef(coef, p, even, 0, 0, 0, 0, 1.0f / 3, -1.0f / 3);
    // ctb_eval takes no biases and works them out itself: both tangents come to 4/3, where zero
    // bias would give 1.5.
    EXPECT_FLOAT_EQ(ctb_eval(p, even, 0.4f), cubic(coef, 0.4f));
}

TEST(CtbSpline, InBetweensSkipTheKeys) {
    const float p[4] = {0, 1, 3, 4};
    const int32_t frames[3] = {3, 3, 3};
    float coef[4];
    ctb_hermite_coef(coef, p, frames, 0, 0, 0, 0, 0, 0);
    float out[5] = {kPoison, kPoison, kPoison, kPoison, kPoison};
    // Three in-betweens cut the segment into four parts, hence x = 1/4, 2/4 and 3/4.
    EXPECT_EQ(ctb(out, p, frames, 0, 0, 0, 0, 0, 0), 3);
    EXPECT_FLOAT_EQ(out[0], cubic(coef, 0.25f));
    EXPECT_FLOAT_EQ(out[1], cubic(coef, 0.5f));
    EXPECT_FLOAT_EQ(out[2], cubic(coef, 0.75f));
    EXPECT_EQ(out[3], kPoison);

    const int32_t none[3] = {3, 0, 3};
    EXPECT_EQ(ctb(out + 4, p, none, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_EQ(out[4], kPoison);
}

TEST(CtbSpline, RunThroughFlatAndRisingSegments) {
    // Segment 1 (1 -> 1) is flat; segment 2 (1 -> 3) then leaves with a zero tangent (bias 1)
    // and arrives with bias -1/3 (steps 2 then 1): the cubic 1 + 4.4x^2 - 2.4x^3.
    const float values[5] = {0, 1, 1, 3, 4};
    const int32_t frames[4] = {2, 2, 3, 2};
    std::vector<float> out(10, kPoison);
    // Answers the number of keys written, not of floats: key, 2 in-betweens, key, 3 in-betweens,
    // key make 8 floats. The last tangent is 4/3 x 6/5 = 1.6, the cubic's slope 8.8 - 7.2 at x =
    // 1.
    EXPECT_EQ(ctb_interpolate(out.data(), values, 5, frames), 3);
    const float expected[8] = {1, 1, 1, 1, 1.2375f, 1.8f, 2.4625f, 3};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(out[i], expected[i], 1e-5f) << "value " << i;
    EXPECT_EQ(out[8], kPoison);
}

TEST(CtbSpline, RunStartsWithTheAutomaticBias) {
    const float values[4] = {0, 1, 3, 4};
    const int32_t frames[3] = {1, 3, 1};
    float direct[3];
    ctb(direct, values, frames, 0, 0, 0, 0, ctb_bias(values), ctb_bias(values + 1));
    std::vector<float> out(7, kPoison);
    EXPECT_EQ(ctb_interpolate(out.data(), values, 4, frames), 2);
    EXPECT_EQ(out[0], 1.0f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(out[1 + i], direct[i]);
    EXPECT_EQ(out[4], 3.0f);
    EXPECT_EQ(out[5], kPoison);
}

TEST(CtbSpline, ShortRuns) {
    const float values[2] = {5, 6};
    const int32_t frames[1] = {4};
    float out[2] = {kPoison, kPoison};
    // With two values no segment has neighbours on both sides, and just the last value is written.
    // A single value also answers 1 but writes nothing, so the count alone does not show whether
    // out was filled.
    EXPECT_EQ(ctb_interpolate(out, values, 2, frames), 1);
    EXPECT_EQ(out[0], 6.0f);
    EXPECT_EQ(out[1], kPoison);
    out[0] = kPoison;
    EXPECT_EQ(ctb_interpolate(out, values, 1, frames), 1);
    EXPECT_EQ(out[0], kPoison);
}

} // namespace
