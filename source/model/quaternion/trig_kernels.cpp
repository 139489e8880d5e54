/*
 * Computes arc cosine, arctangent and the angle of a point in double precision: the argument is
 * reduced to a small range, a polynomial is evaluated there, and a constant held as a high and a
 * low part is added back. The pair functions take two SSE2 lanes through the same operations in
 * the same order as the scalar functions and pick results by mask; if either element is a special
 * case, both go through the scalar function. A change to a scalar formula must therefore be
 * mirrored in its lane twin, or the two stop agreeing bit for bit.
 */
#include "quaternion/trig_kernels.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// atan of the reduction points 0.5, 1, 1.5 and infinity, each as a high and a low part.
constexpr double atan_high[4] = {4.63647609000806093515e-01, 7.85398163397448278999e-01, 9.82793723247329054082e-01,
                                 1.57079632679489655800e+00};
// What atan_high loses to rounding. It is added while the other terms are still small, so these
// bits still count.
constexpr double atan_low[4] = {2.26987774529616870924e-17, 3.06161699786838301793e-17, 1.39033110312309984516e-17,
                                6.12323399573676603587e-17};
// Entry i multiplies x^(2i+3), so the signs alternate and the first two lie close to 1/3 and -1/5.
constexpr double atan_terms[11] = {
    3.33333333333329318027e-01, -1.99999999998764832476e-01, 1.42857142725034663711e-01, -1.11111104054623557880e-01,
    9.09088713343650656196e-02, -7.69187620504482999495e-02, 6.66107313738753120669e-02, -5.83357013379057348645e-02,
    4.97687799461593236017e-02, -3.65315727442169155270e-02, 1.62858201153657823623e-02};
constexpr double pi = 3.1415926535897931160e+00;
// The part of pi below the last bit of the double above; pio2_low is half of it.
constexpr double pi_low = 1.2246467991473531772e-16;
constexpr double pio2_low = 6.12323399573676603587e-17;

// (asin x - x) / x^3 as the ratio of two polynomials in z = x^2, for |x| <= 0.5 (and z of the
// half-angle reduction).
double asin_ratio(double z) {
    constexpr double p0 = 1.66666666666666657415e-01, p1 = -3.25565818622400915405e-01, p2 = 2.01212532134862925881e-01,
                     p3 = -4.00555345006794114027e-02, p4 = 7.91534994289814532176e-04, p5 = 3.47933107596021167570e-05;
    constexpr double q1 = -2.40339491173441421878e+00, q2 = 2.02094576023350569471e+00,
                     q3 = -6.88283971605453293030e-01, q4 = 7.70381505559019352791e-02;
    // p already carries a factor z, so the result is (asin x - x) / x and the caller multiplies by
    // x once: asin_ratio(0.25) is about 0.0472, and 0.5 + 0.5 * 0.0472 = 0.5236 is asin 0.5.
    const double p = z * (p0 + z * (p1 + z * (p2 + z * (p3 + z * (p4 + z * p5)))));
    const double q = 1.0 + z * (q1 + z * (q2 + z * (q3 + z * q4)));
    return p / q;
}

// x - x^3/3 + ... for |x| < 7/16, as x minus a polynomial in x^2 split into odd and even terms.
double atan_small(double x) {
    // The result is x - atan x, the amount a caller takes away from x. It is odd in x, so negative
    // arguments need no handling of their own.
    const double z = x * x, w = z * z;
    const double odd =
        z *
        (atan_terms[0] +
         w * (atan_terms[2] + w * (atan_terms[4] + w * (atan_terms[6] + w * (atan_terms[8] + w * atan_terms[10])))));
    const double even =
        w * (atan_terms[1] + w * (atan_terms[3] + w * (atan_terms[5] + w * (atan_terms[7] + w * atan_terms[9]))));
    return x * (odd + even);
}

} // namespace

double tk_atan_f(double x) {
    if (std::isnan(x)) return x;
    const double a = std::fabs(x);
    if (a >= 0x1p66) return std::copysign(atan_high[3], x);
    // Below 2^-27 the cubic term is too small to change x. This branch works on the signed x; the
    // ones below work on a and restore the sign at the end.
    if (a < 0.4375) return a < 0x1p-27 ? x : x - atan_small(x);
    int id;
    double reduced;
    if (a < 1.1875) {
        if (a < 0.6875) {
            // atan a = atan p + atan((a - p) / (1 + p a)), here with p = 0.5 and both halves of
            // the fraction doubled.
            id = 0;
            reduced = (2.0 * a - 1.0) / (2.0 + a);
        } else {
            id = 1;
            reduced = (a - 1.0) / (a + 1.0);
        }
    } else if (a < 2.4375) {
        id = 2;
        reduced = (a - 1.5) / (1.0 + 1.5 * a);
    } else {
        id = 3;
        // The same identity with p at infinity: a = 3 gives -1/3, whose arctangent takes pi/2 down
        // to 1.2490.
        reduced = -1.0 / a;
    }
    // The small terms are combined first and the large constant comes last, so the low part is not
    // rounded away. For a = 2, reduced is 0.5 / 4 = 0.125 and the sum is 0.982794 + 0.124355 =
    // 1.107149.
    const double z = atan_high[id] - ((atan_small(reduced) - atan_low[id]) - reduced);
    return std::copysign(z, x);
}

double tk_acos_f(double x) {
    const double a = std::fabs(x);
    // Negated so that a NaN, which fails every ordering test, lands here too.
    if (!(a < 1.0)) {
        if (x == 1.0) return 0.0;
        if (x == -1.0) return pi;
        return (x - x) / (x - x); // beyond 1, or not a number
    }
    if (a < 0.5) {
        if (a <= 0x1p-57) return atan_high[3] + pio2_low;
        return atan_high[3] - (x - (pio2_low - x * asin_ratio(x * x)));
    }
    if (x < 0) {
        // acos x = pi - 2 asin sqrt((1 + x) / 2): x = -0.5 gives z = 0.25 and s = 0.5, so pi - 2
        // (pi/6) = 2 pi/3.
        const double z = (1.0 + x) * 0.5, s = std::sqrt(z);
        const double w = asin_ratio(z) * s - pio2_low;
        return pi - 2.0 * (s + w);
    }
    // acos x = 2 asin sqrt(z), sqrt(z) split into a high part of 21 bits and the rest.
    const double z = (1.0 - x) * 0.5, s = std::sqrt(z);
    uint64_t bits;
    std::memcpy(&bits, &s, sizeof bits);
    // With the low 32 bits cleared, high is short enough for high * high to be exact, which the
    // subtraction below depends on.
    bits &= 0xffffffff00000000ull;
    double high;
    std::memcpy(&high, &bits, sizeof high);
    // sqrt(z) - high, written as (z - high^2) / (sqrt(z) + high) to recover what rounding took
    // from s. The divisor is positive because x < 1 here.
    const double c = (z - high * high) / (s + high);
    return 2.0 * (high + (asin_ratio(z) * s + c));
}

double tk_atan2_f(double y, double x) {
    if (std::isnan(x) || std::isnan(y)) return x + y;
    if (x == 1.0) return tk_atan_f(y);
    const bool y_negative = std::signbit(y), x_negative = std::signbit(x);
    // Zeros are settled before the division, since 0 / 0 would give a NaN. -0.0 also compares
    // equal to 0.0, so the sign bits were taken beforehand.
    if (y == 0.0) {
        if (!x_negative) return y;    // atan2(+-0, +anything) = +-0
        return y_negative ? -pi : pi; // atan2(+-0, -anything) = +-pi
    }
    if (x == 0.0) return y_negative ? -atan_high[3] : atan_high[3];
    if (std::isinf(x)) {
        if (std::isinf(y)) {
            const double quarter = x_negative ? 3 * pi / 4 : pi / 4;
            return y_negative ? -quarter : quarter;
        }
        const double edge = x_negative ? pi : 0.0;
        return y_negative ? -edge : edge;
    }
    if (std::isinf(y)) return y_negative ? -atan_high[3] : atan_high[3];
    const double ay = std::fabs(y), ax = std::fabs(x);
    // This also keeps ay / ax from overflowing. If ax * 2^64 itself becomes infinite, the test is
    // false and the general path applies.
    if (ay > ax * 0x1p64) return y_negative ? -atan_high[3] : atan_high[3]; // |y/x| beyond 2^64
    // |y/x| below 2^-64 with x < 0 gives pi itself.
    const double z = x_negative && ay * 0x1p64 < ax ? 0.0 : tk_atan_f(ay / ax);
    if (!x_negative) return y_negative ? -z : z;
    // Mirrors the angle into the left half plane: y = 1, x = -1 has z = pi/4 and becomes 3 pi/4.
    const double turned = pi - (z - pi_low);
    return y_negative ? -turned : turned;
}

namespace {

#ifdef __SSE2__
// Each mask lane must be all ones or all zeros, as the compare instructions leave it. Both choices
// are already computed, so nothing is skipped.
__m128d select(__m128d mask, __m128d yes, __m128d no) {
    return _mm_or_pd(_mm_and_pd(mask, yes), _mm_andnot_pd(mask, no));
}
__m128d splat(double v) { return _mm_set1_pd(v); }
// One Horner step, k + z * acc; the chains below run from the highest coefficient down.
__m128d term(__m128d acc, __m128d z, double k) { return _mm_add_pd(splat(k), _mm_mul_pd(z, acc)); }
__m128d magnitude(__m128d v) { return _mm_andnot_pd(splat(-0.0), v); }

// atan_small, both lanes.
__m128d atan_small2(__m128d x) {
    const __m128d z = _mm_mul_pd(x, x), w = _mm_mul_pd(z, z);
    __m128d odd = splat(atan_terms[10]);
    for (int i = 8; i >= 0; i -= 2) odd = term(odd, w, atan_terms[i]);
    __m128d even = splat(atan_terms[9]);
    for (int i = 7; i >= 1; i -= 2) even = term(even, w, atan_terms[i]);
    return _mm_mul_pd(x, _mm_add_pd(_mm_mul_pd(z, odd), _mm_mul_pd(w, even)));
}

// asin_ratio, both lanes.
__m128d asin_ratio2(__m128d z) {
    __m128d p = splat(3.47933107596021167570e-05);
    p = term(p, z, 7.91534994289814532176e-04);
    p = term(p, z, -4.00555345006794114027e-02);
    p = term(p, z, 2.01212532134862925881e-01);
    p = term(p, z, -3.25565818622400915405e-01);
    p = term(p, z, 1.66666666666666657415e-01);
    __m128d q = splat(7.70381505559019352791e-02);
    q = term(q, z, -6.88283971605453293030e-01);
    q = term(q, z, 2.02094576023350569471e+00);
    q = term(q, z, -2.40339491173441421878e+00);
    q = term(q, z, 1.0);
    return _mm_div_pd(_mm_mul_pd(z, p), q);
}
#endif

// Whether tk_atan2_f(y, x) takes its general path (no zero, infinity or not-a-number, the
// ratio neither beyond 2^64 nor, left of the axis, below 2^-64).
bool atan2_ordinary(double y, double x) {
    // A tiny ratio is ordinary when x > 0, because there the subtraction in the lanes rounds back
    // to the ratio itself.
    const double ay = std::fabs(y), ax = std::fabs(x);
    return std::isfinite(y) && std::isfinite(x) && y != 0.0 && x != 0.0 && !(ay > ax * 0x1p64) &&
           !(x < 0.0 && ay * 0x1p64 < ax);
}

} // namespace

void tk_atan2_pair(const double y[2], const double x[2], double out[2]) {
#ifdef __SSE2__
    // One special element sends both through the scalar calls. out may be the same array as y or
    // x, since each element is read before its slot is written.
    if (atan2_ordinary(y[0], x[0]) && atan2_ordinary(y[1], x[1])) {
        const __m128d vy = _mm_loadu_pd(y), vx = _mm_loadu_pd(x);
        const __m128d a = _mm_div_pd(magnitude(vy), magnitude(vx));
        // tk_atan_f's reductions, chosen lane by lane: the reduced argument (c a - d) / (c + d a)
        // with (c, d) = (1, 0) below 7/16, (2, 1), (1, 1), (1, 1.5) up to 2.4375 and (0, 1)
        // beyond, which are its formulas operation for operation.
        const __m128d small = _mm_cmplt_pd(a, splat(0.4375)), below1 = _mm_cmplt_pd(a, splat(0.6875)),
                      below2 = _mm_cmplt_pd(a, splat(1.1875)), below3 = _mm_cmplt_pd(a, splat(2.4375));
        // The thresholds are tested in ascending order and the first match wins: a = 1 fails small
        // and below1, passes below2 and takes r1.
        auto pick = [&](double s, double r0, double r1, double r2, double r3) {
            return select(small, splat(s),
                          select(below1, splat(r0), select(below2, splat(r1), select(below3, splat(r2), splat(r3)))));
        };
        const __m128d c = pick(1.0, 2.0, 1.0, 1.0, 0.0), d = pick(0.0, 1.0, 1.0, 1.5, 1.0);
        const __m128d high = pick(0.0, atan_high[0], atan_high[1], atan_high[2], atan_high[3]);
        const __m128d low = pick(0.0, atan_low[0], atan_low[1], atan_low[2], atan_low[3]);
        const __m128d reduced = _mm_div_pd(_mm_sub_pd(_mm_mul_pd(c, a), d), _mm_add_pd(c, _mm_mul_pd(d, a)));
        const __m128d z = _mm_sub_pd(
            high, _mm_sub_pd(_mm_sub_pd(atan_small2(reduced), low), reduced)); // below 7/16: a - atan_small(a)
        const __m128d turned = _mm_sub_pd(splat(pi), _mm_sub_pd(z, splat(pi_low)));
        const __m128d angle = select(_mm_cmplt_pd(vx, _mm_setzero_pd()), turned, z);
        // angle is not negative here, so flipping in the sign bit of y gives it the sign of y.
        _mm_storeu_pd(out, _mm_xor_pd(angle, _mm_and_pd(vy, splat(-0.0))));
        return;
    }
#endif
    out[0] = tk_atan2_f(y[0], x[0]);
    out[1] = tk_atan2_f(y[1], x[1]);
}

void tk_acos_pair(const double x[2], double out[2]) {
#ifdef __SSE2__
    // Leaves out -1, 1, anything beyond, NaN and magnitudes up to 2^-57, for which tk_acos_f
    // returns early.
    auto ordinary = [](double v) { return std::fabs(v) < 1.0 && std::fabs(v) > 0x1p-57; };
    if (ordinary(x[0]) && ordinary(x[1])) {
        const __m128d v = _mm_loadu_pd(x), a = magnitude(v);
        const __m128d small = _mm_cmplt_pd(a, splat(0.5)), negative = _mm_cmplt_pd(v, _mm_setzero_pd());
        const __m128d half = splat(0.5), one = splat(1.0);
        // Each lane gets the z of its own branch: x = {0.25, -0.5} gives {0.0625, 0.25}. The three
        // results below are then computed for both lanes, and only the one matching the lane's
        // branch is kept.
        const __m128d z =
            select(small, _mm_mul_pd(v, v),
                   select(negative, _mm_mul_pd(_mm_add_pd(one, v), half), _mm_mul_pd(_mm_sub_pd(one, v), half)));
        const __m128d r = asin_ratio2(z);
        const __m128d s = _mm_sqrt_pd(z);
        // Near 0: pi/2 - (x - (pio2_low - x r)).
        const __m128d near_zero =
            _mm_sub_pd(splat(atan_high[3]), _mm_sub_pd(v, _mm_sub_pd(splat(pio2_low), _mm_mul_pd(v, r))));
        // Near -1: pi - 2 (s + (r s - pio2_low)).
        const __m128d near_minus_one =
            _mm_sub_pd(splat(pi), _mm_mul_pd(splat(2.0), _mm_add_pd(s, _mm_sub_pd(_mm_mul_pd(r, s), splat(pio2_low)))));
        // Near 1: 2 (high + (r s + c)), s split into a high part and c.
        const __m128d high =
            _mm_and_pd(s, _mm_castsi128_pd(_mm_set1_epi64x(static_cast<int64_t>(0xffffffff00000000ull))));
        const __m128d c = _mm_div_pd(_mm_sub_pd(z, _mm_mul_pd(high, high)), _mm_add_pd(s, high));
        const __m128d near_one = _mm_mul_pd(splat(2.0), _mm_add_pd(high, _mm_add_pd(_mm_mul_pd(r, s), c)));
        _mm_storeu_pd(out, select(small, near_zero, select(negative, near_minus_one, near_one)));
        return;
    }
#endif
    out[0] = tk_acos_f(x[0]);
    out[1] = tk_acos_f(x[1]);
}
