// Double-precision sine, cosine, arc cosine and arctangent for the interpolation kernels: the C library's
// results within two units in the last place (so a result rounded to float is, but for about
// one case in a hundred million, the float the C library's would give), at a fraction of its
// cost, inline and without a call. Polynomials are the minimax ones of the freely
// distributable fdlibm (Sun Microsystems, 1993). Arguments beyond |x| < 256 (and non-finite
// ones) go to the C library.
#pragma once

#include <cmath>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tk_detail {

// sin and cos of r for |r| <= pi/4 (a little beyond stays within an ulp).
inline double sin_kernel(double r) {
    constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                     S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                     S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
    const double z = r * r;
    return r + z * r * (S1 + z * (S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)))));
}

inline double cos_kernel(double r) {
    constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03, C3 = 2.48015872894767294178e-05,
                     C4 = -2.75573143513906633035e-07, C5 = 2.08757232129817482790e-09,
                     C6 = -1.13596475577881948265e-11;
    const double z = r * r;
    const double tail = z * z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
    const double half = 0.5 * z, w = 1.0 - half;
    return w + (((1.0 - w) - half) + tail);
}

// x = n pi/2 + r with |r| <= pi/4 + a little: n's low two bits, and r.
inline int32_t quadrant(double x, double* r) {
    constexpr double two_over_pi = 6.36619772367581382433e-01;
    constexpr double pio2_1 = 1.57079632673412561417e+00;  // first 33 bits of pi/2
    constexpr double pio2_1t = 6.07710050650619224932e-11; // pi/2 - pio2_1
    constexpr double shifter = 6755399441055744.0;         // 1.5 x 2^52: adding it rounds to a whole number
    const double n = (x * two_over_pi + shifter) - shifter;
    *r = (x - n * pio2_1) - n * pio2_1t;
    return static_cast<int32_t>(n);
}

inline bool in_range(double x) { return x > -256.0 && x < 256.0; }

} // namespace tk_detail

// sin x and cos x at once.
inline void tk_sincos(double x, double* s, double* c) {
    if (!tk_detail::in_range(x)) {
        *s = std::sin(x);
        *c = std::cos(x);
        return;
    }
    double r;
    const int32_t n = tk_detail::quadrant(x, &r);
    const double sr = tk_detail::sin_kernel(r), cr = tk_detail::cos_kernel(r);
    switch (n & 3) {
    case 0: *s = sr, *c = cr; break;
    case 1: *s = cr, *c = -sr; break;
    case 2: *s = -sr, *c = -cr; break;
    default: *s = -cr, *c = sr; break;
    }
}

// The sines and cosines of two arguments at once, each as tk_sincos gives it: both lanes of an
// SSE2 register (the baseline of the build) through the same operations in the same order.
inline void tk_sincos2(double x0, double x1, double s[2], double c[2]) {
#ifdef __SSE2__
    if (tk_detail::in_range(x0) && tk_detail::in_range(x1)) {
        const __m128d x = _mm_set_pd(x1, x0);
        const __m128d shifter = _mm_set1_pd(6755399441055744.0);
        // As tk_detail::quadrant: n in the low bits of the shifted sum, then r.
        const __m128d shifted = _mm_add_pd(_mm_mul_pd(x, _mm_set1_pd(6.36619772367581382433e-01)), shifter);
        const __m128d n = _mm_sub_pd(shifted, shifter);
        const __m128d r = _mm_sub_pd(_mm_sub_pd(x, _mm_mul_pd(n, _mm_set1_pd(1.57079632673412561417e+00))),
                                     _mm_mul_pd(n, _mm_set1_pd(6.07710050650619224932e-11)));
        const __m128d z = _mm_mul_pd(r, r);
        auto term = [](__m128d acc, __m128d zz, double k) { return _mm_add_pd(_mm_set1_pd(k), _mm_mul_pd(zz, acc)); };
        // As tk_detail::sin_kernel.
        __m128d sp = _mm_set1_pd(1.58969099521155010221e-10);
        sp = term(sp, z, -2.50507602534068634195e-08);
        sp = term(sp, z, 2.75573137070700676789e-06);
        sp = term(sp, z, -1.98412698298579493134e-04);
        sp = term(sp, z, 8.33333333332248946124e-03);
        sp = term(sp, z, -1.66666666666666324348e-01);
        const __m128d sr = _mm_add_pd(r, _mm_mul_pd(_mm_mul_pd(z, r), sp));
        // As tk_detail::cos_kernel.
        __m128d cp = _mm_set1_pd(-1.13596475577881948265e-11);
        cp = term(cp, z, 2.08757232129817482790e-09);
        cp = term(cp, z, -2.75573143513906633035e-07);
        cp = term(cp, z, 2.48015872894767294178e-05);
        cp = term(cp, z, -1.38888888888741095749e-03);
        cp = term(cp, z, 4.16666666666666019037e-02);
        const __m128d one = _mm_set1_pd(1.0);
        const __m128d tail = _mm_mul_pd(_mm_mul_pd(z, z), cp);
        const __m128d half = _mm_mul_pd(_mm_set1_pd(0.5), z), w = _mm_sub_pd(one, half);
        const __m128d cr = _mm_add_pd(w, _mm_add_pd(_mm_sub_pd(_mm_sub_pd(one, w), half), tail));
        // The quadrant's low bits: odd ones swap sine and cosine; the sine is negated in
        // quadrants 2 and 3, the cosine in 1 and 2.
        const __m128i bits = _mm_castpd_si128(shifted);
        const __m128i one_bit = _mm_set_epi32(0, 1, 0, 1);
        const __m128d swap = _mm_castsi128_pd(_mm_sub_epi64(_mm_setzero_si128(), _mm_and_si128(bits, one_bit)));
        const __m128i sign = _mm_set_epi32(INT32_MIN, 0, INT32_MIN, 0);
        const __m128d sine_sign = _mm_castsi128_pd(_mm_and_si128(_mm_slli_epi64(bits, 62), sign));
        const __m128d cosine_sign =
            _mm_castsi128_pd(_mm_and_si128(_mm_slli_epi64(_mm_add_epi64(bits, one_bit), 62), sign));
        const __m128d sv = _mm_or_pd(_mm_and_pd(swap, cr), _mm_andnot_pd(swap, sr));
        const __m128d cv = _mm_or_pd(_mm_and_pd(swap, sr), _mm_andnot_pd(swap, cr));
        _mm_storeu_pd(s, _mm_xor_pd(sv, sine_sign));
        _mm_storeu_pd(c, _mm_xor_pd(cv, cosine_sign));
        return;
    }
#endif
    tk_sincos(x0, &s[0], &c[0]);
    tk_sincos(x1, &s[1], &c[1]);
}

inline double tk_sin_f(double x) {
    if (!tk_detail::in_range(x)) return std::sin(x);
    double r;
    const int32_t n = tk_detail::quadrant(x, &r);
    const double v = (n & 1) ? tk_detail::cos_kernel(r) : tk_detail::sin_kernel(r);
    return (n & 2) ? -v : v;
}

inline double tk_cos_f(double x) {
    if (!tk_detail::in_range(x)) return std::cos(x);
    double r;
    const int32_t n = tk_detail::quadrant(x, &r);
    const double v = (n & 1) ? tk_detail::sin_kernel(r) : tk_detail::cos_kernel(r);
    return ((n + 1) & 2) ? -v : v;
}

// The arc cosine of x, in 0 .. pi (not a number beyond -1 .. 1).
double tk_acos_f(double x);
// Two arc cosines at once, each bit for bit as tk_acos_f gives it.
void tk_acos_pair(const double x[2], double out[2]);
// The arctangent of x, in -pi/2 .. pi/2.
double tk_atan_f(double x);
// The angle of the point (x, y), in -pi .. pi, as atan2 gives it (signed zeros and infinities
// included).
double tk_atan2_f(double y, double x);
// Two angles at once, each bit for bit as tk_atan2_f gives it.
void tk_atan2_pair(const double y[2], const double x[2], double out[2]);

// Single-precision kernels for slerps, whose angles lie in 0 .. pi/2: a sine and an arc cosine
// each within a unit or two in a float's last place (their polynomials interpolate at Chebyshev
// points; the approximation itself errs below 3e-9 relative, the rest is the float arithmetic).
// Each comes as one value and as four SSE2 lanes, the lanes the very same operations in the
// same order, so that both give the same bits. An arctangent of the upper half plane for
// quaternion logarithms comes as four lanes alone, within a few units in a float's last place.
namespace tk_detail {
// sin x = x P(x^2) for |x| <= pi/2.
constexpr float kSinTerms[6] = {0.999999999982919f,      -0.16666666616815623f,   0.008333330974208197f,
                                -0.0001984086117931327f, 2.7525269809674547e-06f, -2.388921770354657e-08f};
// atan r = r + r^3 P(r^2) for |r| <= tan(pi/8).
constexpr float kAtanTerms[5] = {-0.3333333134651184f, 0.19999539852142334f, -0.14263956248760223f,
                                 0.10743731260299683f, -0.06451927870512009f};
// acos x = sqrt(1 - x) P(x) for 0 <= x <= 1.
constexpr float kAcosTerms[9] = {1.570796322643815f,    -0.21460116073168148f,   0.08903013693958675f,
                                 -0.05059357388330865f, 0.03257117017129385f,    -0.020727665246364695f,
                                 0.011028380657162828f, -0.0039745776976138954f, 0.0006845318149411556f};
} // namespace tk_detail

// sin x for |x| <= pi/2.
inline float tk_sin_quarter_f(float x) {
    using tk_detail::kSinTerms;
    const float z = x * x;
    float p = kSinTerms[5];
    for (int i = 4; i >= 0; --i) p = kSinTerms[i] + z * p;
    return x * p;
}

// acos x for 0 <= x <= 1 (not a number beyond 1).
inline float tk_acos_unit_f(float x) {
    using tk_detail::kAcosTerms;
    float p = kAcosTerms[8];
    for (int i = 7; i >= 0; --i) p = kAcosTerms[i] + x * p;
    return std::sqrt(1.0f - x) * p;
}

// sin(acos x) for 0 <= x <= 1, as sqrt((1 - x)(1 + x)): 1 - x is exact where x is near 1.
inline float tk_sine_of_cosine_f(float x) { return std::sqrt((1.0f - x) * (1.0f + x)); }

#ifdef __SSE2__
inline __m128 tk_sin_quarter_lanes(__m128 x) {
    using tk_detail::kSinTerms;
    const __m128 z = _mm_mul_ps(x, x);
    __m128 p = _mm_set1_ps(kSinTerms[5]);
    for (int i = 4; i >= 0; --i) p = _mm_add_ps(_mm_set1_ps(kSinTerms[i]), _mm_mul_ps(z, p));
    return _mm_mul_ps(x, p);
}

inline __m128 tk_acos_unit_lanes(__m128 x) {
    using tk_detail::kAcosTerms;
    __m128 p = _mm_set1_ps(kAcosTerms[8]);
    for (int i = 7; i >= 0; --i) p = _mm_add_ps(_mm_set1_ps(kAcosTerms[i]), _mm_mul_ps(x, p));
    return _mm_mul_ps(_mm_sqrt_ps(_mm_sub_ps(_mm_set1_ps(1.0f), x)), p);
}

inline __m128 tk_sine_of_cosine_lanes(__m128 x) {
    const __m128 one = _mm_set1_ps(1.0f);
    return _mm_sqrt_ps(_mm_mul_ps(_mm_sub_ps(one, x), _mm_add_ps(one, x)));
}

// atan2(y, x) for y >= 0, in 0 .. pi ((0, 0) gives 0): the smaller of |x| and y over the larger,
// brought within tan(pi/8) by atan t = pi/4 + atan((t - 1) / (t + 1)), then turned back.
inline __m128 tk_atan2_upper_lanes(__m128 y, __m128 x) {
    using tk_detail::kAtanTerms;
    const __m128 ax = _mm_andnot_ps(_mm_set1_ps(-0.0f), x);
    const __m128 big = _mm_max_ps(y, ax), one = _mm_set1_ps(1.0f);
    const __m128 t = _mm_and_ps(_mm_div_ps(_mm_min_ps(y, ax), big), _mm_cmpgt_ps(big, _mm_setzero_ps()));
    const __m128 reduce = _mm_cmpgt_ps(t, _mm_set1_ps(0.41421356f));
    auto select = [](__m128 mask, __m128 yes, __m128 no) {
        return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
    };
    const __m128 r = select(reduce, _mm_div_ps(_mm_sub_ps(t, one), _mm_add_ps(t, one)), t);
    const __m128 z = _mm_mul_ps(r, r);
    __m128 p = _mm_set1_ps(kAtanTerms[4]);
    for (int i = 3; i >= 0; --i) p = _mm_add_ps(_mm_set1_ps(kAtanTerms[i]), _mm_mul_ps(z, p));
    __m128 a = _mm_add_ps(_mm_and_ps(reduce, _mm_set1_ps(0.78539819f)), _mm_add_ps(r, _mm_mul_ps(_mm_mul_ps(r, z), p)));
    a = select(_mm_cmpgt_ps(y, ax), _mm_sub_ps(_mm_set1_ps(1.57079637f), a), a);
    return select(_mm_cmplt_ps(x, _mm_setzero_ps()), _mm_sub_ps(_mm_set1_ps(3.14159274f), a), a);
}
#endif
