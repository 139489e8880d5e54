// Single-precision quaternions: products, inverse, normalisation, rotation matrices, angle
// and axis, rotating points, swing and twist, and aligning directions and frames. A rotation
// by a about the unit axis n is (cos a/2, n sin a/2); in a product a x b, b acts on points
// first. Outputs come first; nothing is reported on the error stack.
#pragma once

#include <cmath>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/types.h"
#include "gen/geometry.h"
#include "quaternion/matrix_stack.h"

#pragma pack(push, 2)
struct quaternion {
    float w;
    coord3 axis;
};
#pragma pack(pop)
static_assert(sizeof(quaternion) == 16);
static_assert(offsetof(quaternion, axis) == 4);

// out = a x b (b acts first); out may be a or b. Returns out.
inline quaternion* qt_multiply(quaternion* out, const quaternion* a, const quaternion* b) {
    const float aw = a->w, ax = a->axis.x, ay = a->axis.y, az = a->axis.z;
    const float bw = b->w, bx = b->axis.x, by = b->axis.y, bz = b->axis.z;
    out->w = aw * bw - ax * bx - ay * by - az * bz;
    out->axis.x = aw * bx + ax * bw + ay * bz - az * by;
    out->axis.y = aw * by + ay * bw + az * bx - ax * bz;
    out->axis.z = aw * bz + az * bw + ax * by - ay * bx;
    return out;
}
// Scales q to unit length unless its squared length is within 1e-4 of 0 or 1; then a
// quaternion with |w| >= 1 becomes exactly (1, 0, 0, 0).
inline void qt_normalize(quaternion* q) {
    auto near_zero = [](float v) { return std::fabs(v) <= 1e-4f; };
    const float x = q->axis.x, y = q->axis.y, z = q->axis.z;
    const float n = q->w * q->w + ((x * x + y * y) + z * z);
    if (!near_zero(n) && !near_zero(n - 1.0f)) {
        const auto length = static_cast<float>(std::sqrt(static_cast<double>(n)));
#ifdef __SSE2__
        // The four quotients in one division (each correctly rounded, as one at a time).
        _mm_storeu_ps(&q->w, _mm_div_ps(_mm_loadu_ps(&q->w), _mm_set1_ps(length)));
#else
        q->w /= length;
        q->axis.x /= length;
        q->axis.y /= length;
        q->axis.z /= length;
#endif
    }
    if (q->w >= 1.0f || q->w <= -1.0f) *q = {1, {0, 0, 0}};
}
// qt_normalize of two quaternions, their square roots taken in one instruction where the
// build has SSE2 (each as qt_normalize gives it).
inline void qt_normalize_pair(quaternion* a, quaternion* b) {
    quaternion* q[2] = {a, b};
    float squares[2];
    for (int i = 0; i < 2; ++i) {
        const float x = q[i]->axis.x, y = q[i]->axis.y, z = q[i]->axis.z;
        squares[i] = q[i]->w * q[i]->w + ((x * x + y * y) + z * z);
    }
    bool scale[2];
    for (int i = 0; i < 2; ++i)
        scale[i] = !(std::fabs(squares[i]) <= 1e-4f) && !(std::fabs(squares[i] - 1.0f) <= 1e-4f);
    double roots[2] = {};
    if (scale[0] || scale[1]) {
#ifdef __SSE2__
        _mm_storeu_pd(roots, _mm_sqrt_pd(_mm_set_pd(squares[1], squares[0])));
#else
        roots[0] = std::sqrt(static_cast<double>(squares[0]));
        roots[1] = std::sqrt(static_cast<double>(squares[1]));
#endif
    }
    for (int i = 0; i < 2; ++i) {
        if (scale[i]) {
            const auto length = static_cast<float>(roots[i]);
#ifdef __SSE2__
            _mm_storeu_ps(&q[i]->w, _mm_div_ps(_mm_loadu_ps(&q[i]->w), _mm_set1_ps(length)));
#else
            q[i]->w /= length;
            q[i]->axis.x /= length;
            q[i]->axis.y /= length;
            q[i]->axis.z /= length;
#endif
        }
        if (q[i]->w >= 1.0f || q[i]->w <= -1.0f) *q[i] = {1, {0, 0, 0}};
    }
}
// qt_normalize of each of `count` quaternions, four at a time where the build has SSE2 (each
// bit for bit as alone).
void qt_normalize_each(quaternion* const* q, int32_t count);
// out = (w, -x, -y, -z) normalised; out may be q. Returns out.
inline quaternion* qt_invert(quaternion* out, const quaternion* q) {
    *out = {q->w, {-q->axis.x, -q->axis.y, -q->axis.z}};
    qt_normalize(out);
    return out;
}
// out = inverse(a) x b, the rotation from a to b.
inline void qt_diff(quaternion* out, const quaternion* a, const quaternion* b) {
    quaternion ai;
    qt_invert(&ai, a);
    qt_multiply(out, &ai, b);
}
// out = b x inverse(a): the rotation that, applied after a, gives b.
void qt_diff2(quaternion* out, const quaternion* a, const quaternion* b);
// The row-vector rotation matrix of q scaled by 2 / |q|^2 (a null q gives the identity). Returns out.
auto qt_to_mx(matrix out, const quaternion* q) -> float (*)[4];
// The quaternion of the rotation part of m, not normalised.
void mx_to_qt(quaternion* out, const matrix m);
// Top of the float matrix stack = (rotation of q, scaled by |q|^2) x top.
void qt_multmatrix(const quaternion* q);
// The rotation by radians about a unit axis. Returns out.
quaternion* qt_rotate(quaternion* out, float radians, const coord3* axis);
quaternion* qt_rotatex(quaternion* out, float radians);
quaternion* qt_rotatey(quaternion* out, float radians);
quaternion* qt_rotatez(quaternion* out, float radians);
// (cosine, axis x sine) for a half-angle sine and cosine. Returns out.
quaternion* qt_quickrot(quaternion* out, float sine, float cosine, const coord3* axis);
// As qt_rotate with the angle in double precision. Returns out.
quaternion* qta_angle_axis_to_quat(quaternion* out, const coord3* axis, double radians);
// The angle (radians, carrying the sign) and unit axis of q; the axis has x >= 0, and is
// (1, 0, 0) for a rotation within 1e-4 of none. Returns axis.
coord3* qta_quat_to_angle_axis(coord3* axis, double* radians, const quaternion* q);
// In place: the same axis, the angle times factor (q of unit length).
void qt_scalar_multiply(quaternion* q, float factor);
// Rotates count points by q (q p q^-1); out may equal in. Returns count (0 for count <= 0).
int32_t qt_xform(const quaternion* q, coord3* out, int32_t count, const coord3* in);
// The same with the inverse of q supplied.
int32_t qt_xformi(const quaternion* q, const quaternion* q_inverse, coord3* out, int32_t count, const coord3* in);
// Splits q into swing x twist, twist a rotation about the unit axis.
void qt_twist(quaternion* twist, quaternion* swing, const quaternion* q, const coord3* axis);
// For i < count: twist[i] and swing[i] of the rotation from q1[i] to q2[i] about the unit axes[i],
// each normalised: bit for bit qt_diff, qt_twist and qt_normalize one at a time, four at a time
// where the build has SSE2.
void qt_twists_between(quaternion* twist, quaternion* swing, const quaternion* const* q1, const quaternion* const* q2,
                       const coord3* const* axes, int32_t count);
// The shortest rotation carrying unit direction from onto unit direction to (a half turn
// about a perpendicular axis when they are opposite).
void qt_align(quaternion* out, const coord3* from, const coord3* to);
// The rotation carrying each axis of the right-handed frame from[0..3) onto to[i]; false with
// out untouched when an axis is null or a frame is not right-handed within 1e-4.
boolean qt_align2(quaternion* out, const coord3 from[3], const coord3 to[3]);
// Euler construction of degrees in order Z, Y, X through the float stack, not normalised.
void angles_to_qt(quaternion* out, const coord3* degrees);
// No output.
void qt_print(const quaternion* q);
// The square root of x, 0 for negative x.
double qta_sqrt_f(double x);
