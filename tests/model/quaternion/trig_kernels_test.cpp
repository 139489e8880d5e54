#include "quaternion/trig_kernels.h"

#include <gtest/gtest.h>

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

// Beyond the kernels' range, and for arguments that are not finite, the C library answers.
TEST(TrigKernels, LargeAndNonFiniteArgumentsGoToTheCLibrary) {
    for (double x : {256.0, -1e6, 1e300}) {
        EXPECT_EQ(tk_sin_f(x), std::sin(x));
        EXPECT_EQ(tk_cos_f(x), std::cos(x));
    }
    EXPECT_TRUE(std::isnan(tk_sin_f(std::numeric_limits<double>::infinity())));
    EXPECT_TRUE(std::isnan(tk_cos_f(std::nan(""))));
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

} // namespace
