#include "quaternion/trig_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace {

// Units in the last place between two doubles of one sign (a large number across zero).
int64_t ulps_apart(double a, double b) {
    if (a == b) return 0;
    if (std::signbit(a) != std::signbit(b)) return INT64_MAX;
    int64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x > y ? x - y : y - x;
}

// Sines, cosines and arctangents over the arguments the interpolations meet, and up to the
// edge of the kernels' range: within two units in the last place of the C library, so that
// rounded to float they are the C library's results.
TEST(TrigKernels, AgreeWithTheCLibraryToTheLastBits) {
    std::mt19937_64 random(17);
    for (double range : {1e-3, 1.0, 3.2, 40.0, 255.0}) {
        std::uniform_real_distribution<double> draw(-range, range);
        int32_t floats_differ = 0;
        for (int i = 0; i < 20000; ++i) {
            const double x = draw(random), y = draw(random);
            double s, c;
            tk_sincos(x, &s, &c);
            EXPECT_LE(ulps_apart(s, std::sin(x)), 2) << x;
            EXPECT_LE(ulps_apart(c, std::cos(x)), 2) << x;
            EXPECT_EQ(tk_sin_f(x), s);
            EXPECT_EQ(tk_cos_f(x), c);
            EXPECT_LE(ulps_apart(tk_atan_f(x), std::atan(x)), 2) << x;
            EXPECT_LE(ulps_apart(tk_atan2_f(y, x), std::atan2(y, x)), 2) << y << ", " << x;
            floats_differ += static_cast<float>(s) != static_cast<float>(std::sin(x));
        }
        EXPECT_EQ(floats_differ, 0) << range;
    }
}

// Two sines and cosines at once are, bit for bit, those of one at a time: in every quadrant,
// at zeros of either sign, and where one argument lies beyond the kernels' range.
TEST(TrigKernels, PairsAreTheSinglesBitForBit) {
    std::mt19937_64 random(29);
    std::uniform_real_distribution<double> draw(-255.0, 255.0), small(-4.0, 4.0);
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    auto check = [&](double x0, double x1) {
        double s[2], c[2], s0, c0, s1, c1;
        tk_sincos2(x0, x1, s, c);
        tk_sincos(x0, &s0, &c0);
        tk_sincos(x1, &s1, &c1);
        EXPECT_TRUE(same(s[0], s0) && same(c[0], c0)) << x0;
        EXPECT_TRUE(same(s[1], s1) && same(c[1], c1)) << x1;
    };
    for (int i = 0; i < 50000; ++i) {
        check(draw(random), draw(random));
        check(small(random), small(random));
    }
    for (double x : {0.0, -0.0, 1.5707963267948966, -3.141592653589793, 1e-300, 300.0, -1e9})
        for (double y : {0.0, -0.0, 0.7853981633974483, 2.356194490192345}) check(x, y), check(y, x);
}

// Two arctangents and two arc cosines at once are, bit for bit, those of one at a time: over
// every reduction interval, on both sides of the axes, and at the edges that go one at a time.
TEST(TrigKernels, ArcPairsAreTheSinglesBitForBit) {
    std::mt19937_64 random(31);
    std::uniform_real_distribution<double> unit(-1.0, 1.0), exponent(-70.0, 70.0);
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    auto check = [&](double y0, double x0, double y1, double x1) {
        const double y[2] = {y0, y1}, x[2] = {x0, x1};
        double out[2];
        tk_atan2_pair(y, x, out);
        EXPECT_TRUE(same(out[0], tk_atan2_f(y0, x0))) << y0 << ", " << x0;
        EXPECT_TRUE(same(out[1], tk_atan2_f(y1, x1))) << y1 << ", " << x1;
        double c[2];
        tk_acos_pair(x, c);
        EXPECT_TRUE(same(c[0], tk_acos_f(x0)) || (std::isnan(c[0]) && std::isnan(tk_acos_f(x0)))) << x0;
        EXPECT_TRUE(same(c[1], tk_acos_f(x1)) || (std::isnan(c[1]) && std::isnan(tk_acos_f(x1)))) << x1;
    };
    auto draw = [&] { return unit(random) * std::exp2(exponent(random) * (random() % 4 == 0)); };
    for (int i = 0; i < 200000; ++i) check(draw(), draw(), draw(), draw());
    const double inf = std::numeric_limits<double>::infinity();
    const double edges[] = {0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 0x1p-60, 1e-300, -1e300, 0x1p64, inf, -inf, std::nan("")};
    for (double a : edges)
        for (double b : edges) check(a, b, 0.3, 0.7), check(0.3, -0.7, a, b);
}

// Beyond the kernels' range, and for arguments that are not finite, the C library answers.
TEST(TrigKernels, LargeAndNonFiniteArgumentsGoToTheCLibrary) {
    for (double x : {256.0, -1e6, 1e300}) {
        EXPECT_EQ(tk_sin_f(x), std::sin(x));
        EXPECT_EQ(tk_cos_f(x), std::cos(x));
    }
    EXPECT_TRUE(std::isnan(tk_sin_f(std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(std::isnan(tk_cos_f(std::nan(""))));
}

// Arc cosines over the whole of -1 .. 1, near its ends and at them.
TEST(TrigKernels, ArcCosinesAgreeWithTheCLibraryToTheLastBits) {
    std::mt19937_64 random(23);
    std::uniform_real_distribution<double> draw(-1.0, 1.0);
    std::uniform_real_distribution<double> near_end(0.0, 1e-6);
    for (int i = 0; i < 100000; ++i) {
        const double x = draw(random), e = near_end(random);
        EXPECT_LE(ulps_apart(tk_acos_f(x), std::acos(x)), 2) << x;
        EXPECT_LE(ulps_apart(tk_acos_f(1.0 - e), std::acos(1.0 - e)), 2) << e;
        EXPECT_LE(ulps_apart(tk_acos_f(e - 1.0), std::acos(e - 1.0)), 2) << e;
        const auto f = static_cast<float>(x); // the interpolations ask for the arc cosines of floats
        EXPECT_EQ(static_cast<float>(tk_acos_f(f)), static_cast<float>(std::acos(static_cast<double>(f)))) << f;
    }
    for (double x : {-1.0, -0.5, -0.0, 0.0, 1e-300, 0.5, 1.0})
        EXPECT_LE(ulps_apart(tk_acos_f(x), std::acos(x)), 1) << x;
    EXPECT_TRUE(std::isnan(tk_acos_f(1.0000001)));
    EXPECT_TRUE(std::isnan(tk_acos_f(std::nan(""))));
}

// The edges of atan2: signed zeros, infinities, not-a-number and ratios beyond 2^64.
TEST(TrigKernels, ArctangentEdgesAreThoseOfTheCLibrary) {
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {0.0, -0.0, 1.0, -1.0, 1e-300, -1e300, 1e300, inf, -inf};
    for (double y : values)
        for (double x : values) {
            const double a = tk_atan2_f(y, x), b = std::atan2(y, x);
            EXPECT_LE(ulps_apart(a, b), 2) << y << ", " << x;
            EXPECT_EQ(std::signbit(a), std::signbit(b)) << y << ", " << x;
        }
    EXPECT_TRUE(std::isnan(tk_atan2_f(std::nan(""), 1.0)));
    EXPECT_TRUE(std::isnan(tk_atan_f(std::nan(""))));
    EXPECT_EQ(tk_atan_f(1e-30), 1e-30);
}

// The single-precision kernels of the identity slerps, over 0 .. pi/2 and 0 .. 1 (densely, and
// close to 1 where the arc cosine is steepest): within 4e-7 of the true values, relatively,
// and four at a time the singles bit for bit.
TEST(TrigKernels, SinglePrecisionKernelsStayWithinAFewUnitsOfAFloat) {
    std::mt19937 random(37);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto relative = [](double a, double b) { return b == 0 ? std::fabs(a) : std::fabs(a / b - 1); };
    double worst_sine = 0, worst_arc = 0, worst_root = 0;
    for (int i = 0; i < 400000; ++i) {
        const float x = i % 2 ? 1.5707964f * unit(random) : 1.5707964f * static_cast<float>(i) / 400000.0f;
        const float c = i % 2 ? 1.0f - 1e-3f * unit(random) : static_cast<float>(i) / 400000.0f;
        worst_sine = std::max(worst_sine, relative(tk_sin_quarter_f(x), std::sin(static_cast<double>(x))));
        worst_arc = std::max(worst_arc, relative(tk_acos_unit_f(c), std::acos(static_cast<double>(c))));
        worst_root =
            std::max(worst_root, relative(tk_sine_of_cosine_f(c), std::sqrt(1.0 - static_cast<double>(c) * c)));
    }
    EXPECT_LT(worst_sine, 4e-7);
    EXPECT_LT(worst_arc, 4e-7);
    EXPECT_LT(worst_root, 4e-7);
    EXPECT_EQ(tk_sin_quarter_f(0.0f), 0.0f);
    EXPECT_EQ(tk_acos_unit_f(1.0f), 0.0f);
    EXPECT_TRUE(std::isnan(tk_acos_unit_f(1.0001f)));
#ifdef __SSE2__
    for (int i = 0; i < 10000; ++i) {
        alignas(16) float x[4], c[4], s[4], a[4], r[4];
        for (int k = 0; k < 4; ++k) x[k] = 1.5707964f * unit(random), c[k] = unit(random);
        _mm_store_ps(s, tk_sin_quarter_lanes(_mm_load_ps(x)));
        _mm_store_ps(a, tk_acos_unit_lanes(_mm_load_ps(c)));
        _mm_store_ps(r, tk_sine_of_cosine_lanes(_mm_load_ps(c)));
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(s[k], tk_sin_quarter_f(x[k])) << x[k];
            EXPECT_EQ(a[k], tk_acos_unit_f(c[k])) << c[k];
            EXPECT_EQ(r[k], tk_sine_of_cosine_f(c[k])) << c[k];
        }
    }
#endif
}

} // namespace
