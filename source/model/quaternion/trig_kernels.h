// Double-precision sine, cosine and arctangent for the interpolation kernels: the C library's
// results within two units in the last place (so a result rounded to float is, but for about
// one case in a hundred million, the float the C library's would give), at a fraction of its
// cost, inline and without a call. Polynomials are the minimax ones of the freely
// distributable fdlibm (Sun Microsystems, 1993). Arguments beyond |x| < 256 (and non-finite
// ones) go to the C library.
#pragma once

#include <cmath>
#include <cstdint>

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
    constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                     C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                     C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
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

// The arctangent of x, in -pi/2 .. pi/2.
double tk_atan_f(double x);
// The angle of the point (x, y), in -pi .. pi, as atan2 gives it (signed zeros and infinities
// included).
double tk_atan2_f(double y, double x);
