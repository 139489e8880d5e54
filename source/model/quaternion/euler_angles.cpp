#include "quaternion/euler_angles.h"

#include <cmath>

#include "quaternion/matrix_stack_internal.h"
#include "quaternion/trig_kernels.h"

namespace {

constexpr double EULER_DEGREES_TO_RADIANS = 0.01745329252133956;
constexpr int16_t EULER_ORDER_CODES[6] = {12, 21, 102, 120, 201, 210};

// angle[axis] = atan2(sign * m[ni][nj], m[di][dj]).
struct euler_term {
    int axis;
    float sign;
    int ni, nj, di, dj;
};

// One code's extraction: the sine of the middle angle is sign * m[i][j]; two outer terms when
// the middle cosine exceeds 1e-4, otherwise the gimbal term and an outer angle set to 0.
struct euler_extraction {
    int middle_axis;
    float middle_sign;
    int mi, mj;
    euler_term first, second, gimbal;
    int gimbal_zero_axis;
};

constexpr euler_extraction EULER_XYZ = {1, -1, 0, 2, {0, 1, 1, 2, 2, 2}, {2, 1, 0, 1, 0, 0}, {0, -1, 2, 1, 1, 1}, 2};
constexpr euler_extraction EULER_XZY = {2, 1, 0, 1, {0, -1, 2, 1, 1, 1}, {1, -1, 0, 2, 0, 0}, {0, 1, 1, 2, 2, 2}, 1};
constexpr euler_extraction EULER_YXZ = {0, 1, 1, 2, {1, -1, 0, 2, 2, 2}, {2, -1, 1, 0, 1, 1}, {1, 1, 2, 0, 0, 0}, 2};
constexpr euler_extraction EULER_YZX = {2, -1, 1, 0, {1, 1, 2, 0, 0, 0}, {0, 1, 1, 2, 1, 1}, {1, -1, 0, 2, 2, 2}, 0};
constexpr euler_extraction EULER_ZXY = {0, -1, 2, 1, {2, 1, 0, 1, 1, 1}, {1, 1, 2, 0, 2, 2}, {2, -1, 1, 0, 0, 0}, 1};
constexpr euler_extraction EULER_ZYX = {1, 1, 2, 0, {2, -1, 1, 0, 0, 0}, {0, -1, 2, 1, 2, 2}, {0, 1, 1, 2, 1, 1}, 2};

float euler_degrees(double radians) { return static_cast<float>(radians / EULER_DEGREES_TO_RADIANS); }

void euler_extract(coord3* degrees, const quaternion* q, const euler_extraction& e, double (*root)(double)) {
    matrix m;
    qt_to_mx(m, q);
    float angles[3] = {degrees->x, degrees->y, degrees->z};
    auto term = [&m](const euler_term& t) {
        return euler_degrees(
            std::atan2(static_cast<double>(t.sign * m[t.ni][t.nj]), static_cast<double>(m[t.di][t.dj])));
    };
    const float s = e.middle_sign * m[e.mi][e.mj];
    const double c = root(1.0 - static_cast<double>(s) * s);
    angles[e.middle_axis] = euler_degrees(std::atan2(static_cast<double>(s), c));
    // At the lock the float matrix rarely gives |s| = 1 exactly, so c from s alone can stay
    // above 1e-4 while the first outer term's entries (each c times a cosine or sine) are
    // rounding noise; their length is c measured robustly and decides the lock as well.
    const double outer_length =
        std::hypot(static_cast<double>(m[e.first.ni][e.first.nj]), static_cast<double>(m[e.first.di][e.first.dj]));
    if (c > 1e-4 && outer_length > 1e-4) {
        angles[e.first.axis] = term(e.first);
        angles[e.second.axis] = term(e.second);
    } else {
        angles[e.gimbal.axis] = term(e.gimbal);
        angles[e.gimbal_zero_axis] = 0;
    }
    *degrees = {angles[0], angles[1], angles[2]};
}

double euler_plain_sqrt(double x) { return std::sqrt(x); }

struct quad {
    double w, x, y, z;
};

// q times the turn about an axis (0 X, 1 Y, 2 Z) whose half angle has cosine c and sine s.
quad turned(const quad& q, int axis, double c, double s) {
    switch (axis) {
    case 0: return {q.w * c - q.x * s, q.x * c + q.w * s, q.y * c + q.z * s, q.z * c - q.y * s};
    case 1: return {q.w * c - q.y * s, q.x * c - q.z * s, q.y * c + q.w * s, q.z * c + q.x * s};
    default: return {q.w * c - q.z * s, q.x * c + q.y * s, q.y * c - q.x * s, q.z * c + q.w * s};
    }
}

// The sines and cosines of half of three finite angles in degrees. Within two turns, in float
// lanes: a stored unit quaternion keeps 14 bits, far fewer than a float's.
void half_sines_cosines(const double degrees[3], double s[3], double c[3]) {
    constexpr double kHalfDegree = EULER_DEGREES_TO_RADIANS / 2;
#ifdef __SSE2__
    if (std::fabs(degrees[0]) <= 720 && std::fabs(degrees[1]) <= 720 && std::fabs(degrees[2]) <= 720) {
        // h = n pi + r with |r| <= pi/2: sin h = (-1)^n sin r, cos h = (-1)^n sin(pi/2 - |r|).
        const __m128 h = _mm_mul_ps(_mm_set_ps(0, static_cast<float>(degrees[2]), static_cast<float>(degrees[1]),
                                               static_cast<float>(degrees[0])),
                                    _mm_set1_ps(static_cast<float>(kHalfDegree)));
        const __m128i n = _mm_cvtps_epi32(_mm_mul_ps(h, _mm_set1_ps(0.31830988618f)));
        const __m128 nf = _mm_cvtepi32_ps(n);
        const __m128 r = _mm_sub_ps(_mm_sub_ps(h, _mm_mul_ps(nf, _mm_set1_ps(3.14159274f))),
                                    _mm_mul_ps(nf, _mm_set1_ps(-8.74227766e-08f))); // pi in two floats
        const __m128 rest = _mm_sub_ps(_mm_set1_ps(1.57079637f), _mm_andnot_ps(_mm_set1_ps(-0.0f), r));
        const __m128 odd = _mm_castsi128_ps(_mm_slli_epi32(n, 31));
        float sines[4], cosines[4];
        _mm_storeu_ps(sines, _mm_xor_ps(tk_sin_quarter_lanes(r), odd));
        _mm_storeu_ps(cosines, _mm_xor_ps(tk_sin_quarter_lanes(rest), odd));
        for (int k = 0; k < 3; ++k) s[k] = sines[k], c[k] = cosines[k];
        return;
    }
#endif
    tk_sincos2(degrees[0] * kHalfDegree, degrees[1] * kHalfDegree, s, c);
    tk_sincos(degrees[2] * kHalfDegree, &s[2], &c[2]);
}

} // namespace

void qt_angles_to_quat(quaternion* out, const coord3* degrees, int16_t code) {
    matrix m;
    mx_euler_matrix_get(m, *degrees, code);
    mx_to_qt(out, m);
    qt_normalize(out);
}

void uq_angles_to_quat(uq_quaternion* out, const coord3* degrees, int16_t code) {
    quaternion q;
    qt_angles_to_quat(&q, degrees, code);
    uq_convert_float_to_unit(out, &q);
}

void uq_angles_to_quat_quick(uq_quaternion* out, const coord3* degrees, int16_t code) {
    int axes[3];
    switch (code) {
    case 12: axes[0] = 0, axes[1] = 1, axes[2] = 2; break;
    case 21: axes[0] = 0, axes[1] = 2, axes[2] = 1; break;
    case 102: axes[0] = 1, axes[1] = 0, axes[2] = 2; break;
    case 120: axes[0] = 1, axes[1] = 2, axes[2] = 0; break;
    case 201: axes[0] = 2, axes[1] = 0, axes[2] = 1; break;
    case 210: axes[0] = 2, axes[1] = 1, axes[2] = 0; break;
    default: uq_angles_to_quat(out, degrees, code); return;
    }
    const double angle[3] = {degrees->x, degrees->y, degrees->z};
    // No turn at all, as the plain conversion gives it: the joints a walk leaves alone.
    if (angle[0] == 0 && angle[1] == 0 && angle[2] == 0) {
        *out = {uq_unit_from_float_f(1), {0, 0, 0}};
        return;
    }
    if (!std::isfinite(angle[0]) || !std::isfinite(angle[1]) || !std::isfinite(angle[2])) {
        uq_angles_to_quat(out, degrees, code);
        return;
    }
    double s[3], c[3];
    half_sines_cosines(angle, s, c);
    // The first axis's turn times the second's times the third's (the last acts first).
    quad q{1, 0, 0, 0};
    for (const int a : axes) q = turned(q, a, c[a], s[a]);
    // The plain conversion keeps w positive where w^2 >= 1/8, else the first of x, y, z that
    // reaches it; near those edges its float rounding decides, so it decides. It also makes a
    // turn whose float w rounds to 1 none at all, which within a band of float rounding of 1
    // (turns below about a tenth of a degree; this w is good to about 1e-7) it decides too.
    constexpr double kEdge = 0.125, kMargin = 1e-5, kNoTurnBand = 1e-6;
    if (1 - std::fabs(q.w) < kNoTurnBand) {
        uq_angles_to_quat(out, degrees, code);
        return;
    }
    const double v[4] = {q.w, q.x, q.y, q.z};
    int kept = -1;
    for (int k = 0; k < 4 && kept < 0; ++k) {
        const double square = v[k] * v[k];
        if (std::fabs(square - kEdge) < kMargin) {
            uq_angles_to_quat(out, degrees, code);
            return;
        }
        if (square > kEdge) kept = k;
    }
    const double sign = kept >= 0 && v[kept] < 0 ? -1 : 1;
    auto unit = [sign](double value) { return uq_unit_from_float_f(static_cast<float>(sign * value)); };
    *out = {unit(q.w), {unit(q.x), unit(q.y), unit(q.z)}};
}

void uq_to_angles(coord3* degrees, const uq_quaternion* q, int16_t code) {
    quaternion f;
    uq_convert_unit_to_float(&f, q);
    qta_quat_to_angles(degrees, &f, code);
}

void qta_quat_to_angles(coord3* degrees, quaternion* q, int16_t code) {
    qt_normalize(q);
    switch (code) {
    case 12: qt_to_angles_xyz(degrees, q); break;
    case 21: qt_to_angles_xzy(degrees, q); break;
    case 102: qt_to_angles_yxz(degrees, q); break;
    case 120: qt_to_angles_yzx(degrees, q); break;
    case 201: qt_to_angles_zxy(degrees, q); break;
    case 210: qt_to_angles_zyx(degrees, q); break;
    default: break;
    }
}

void qt_to_angles_xyz(coord3* degrees, const quaternion* q) { euler_extract(degrees, q, EULER_XYZ, qta_sqrt_f); }
void qt_to_angles_xzy(coord3* degrees, const quaternion* q) { euler_extract(degrees, q, EULER_XZY, qta_sqrt_f); }
void qt_to_angles_yxz(coord3* degrees, const quaternion* q) { euler_extract(degrees, q, EULER_YXZ, qta_sqrt_f); }
void qt_to_angles_yzx(coord3* degrees, const quaternion* q) { euler_extract(degrees, q, EULER_YZX, qta_sqrt_f); }
void qt_to_angles_zxy(coord3* degrees, const quaternion* q) { euler_extract(degrees, q, EULER_ZXY, qta_sqrt_f); }
void qt_to_angles_zyx(coord3* degrees, const quaternion* q) { euler_extract(degrees, q, EULER_ZYX, qta_sqrt_f); }
void qt_to_angles(coord3* degrees, const quaternion* q) { euler_extract(degrees, q, EULER_XYZ, euler_plain_sqrt); }

void uq_angles_to_qt(uq_quaternion* out, const UN_COORD3* whole_degrees) {
    um_identity();
    um_rotate(whole_degrees->z, 2);
    um_rotate(whole_degrees->y, 1);
    um_rotate(whole_degrees->x, 0);
    int16_t m[4][4];
    um_get(m);
    um_to_qt(out, m);
}

int16_t uq_axis_index_to_order_f(int16_t index) {
    const uint16_t i = static_cast<uint16_t>(index);
    return i < 6 ? EULER_ORDER_CODES[i] : 0;
}

int16_t uq_axis_order_to_index_f(int16_t code) {
    for (int16_t i = 0; i < 6; ++i)
        if (EULER_ORDER_CODES[i] == code) return i;
    return 0;
}
