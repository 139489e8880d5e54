/*
 * Builds, combines and applies single-precision rotations held as quaternions, and converts them
 * to and from row-vector matrices. The angle-and-axis constructors end in one double-precision
 * routine, and point rotation runs from qt_xform through qt_xformi to a two-product helper. Swing
 * and twist rest on that path plus qt_align. The batched functions take four items at a time under
 * SSE2 and leave the remainder to the plain functions, so both paths must keep the same operations
 * in the same order. Nothing is stored between calls here; only qt_multmatrix acts on outside
 * state, the float matrix stack.
 */
#include "quaternion/quaternion.h"

#include <cmath>

#include "quaternion/matrix_stack_internal.h"
#include "quaternion/quaternion_lanes.h"

namespace {

bool qt_near_zero(float v) { return std::fabs(v) <= 1e-4f; }

// Rotation of a point by q with its inverse supplied: r = q x (0, p) x qi.
coord3 qt_point_rotate(const quaternion* q, const quaternion* qi, coord3 p) {
    // The point travels as a quaternion with w = 0. For a quarter turn about Z, q = (0.707, 0, 0,
    // 0.707) and p = (1, 0, 0): p x qi is (0, 0.707, 0.707, 0), and q times that is (0, 0, 1, 0),
    // so X lands on Y. Reusing t as output is possible because qt_multiply reads its inputs before
    // writing.
    quaternion t = {0, p};
    qt_multiply(&t, &t, qi);
    qt_multiply(&t, q, &t);
    return t.axis;
}

} // namespace

// The inverse goes into a local, so out may be a or b.
void qt_diff2(quaternion* out, const quaternion* a, const quaternion* b) {
    quaternion ai;
    qt_invert(&ai, a);
    qt_multiply(out, b, &ai);
}

// Row i is the image of axis i. Because f divides by the squared length, q and 2q give the same
// matrix: w = z = 1 has n = 2 and f = 1, making row 0 (0, 1, 0), a quarter turn about Z.
auto qt_to_mx(matrix out, const quaternion* q) -> float (*)[4] {
    const float w = q->w, x = q->axis.x, y = q->axis.y, z = q->axis.z;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[i][j] = i == j ? 1.0f : 0.0f;
    float n = w * w + (x * x + y * y + z * z);
    // A null q keeps the identity written above; going on would divide by zero.
    if (n == 0.0f) return out;
    float f = 2.0f / n;
    out[0][0] = 1 - (y * y * f + z * z * f);
    out[0][1] = x * y * f + w * z * f;
    out[0][2] = x * z * f - w * y * f;
    out[1][0] = x * y * f - w * z * f;
    out[1][1] = 1 - (x * x * f + z * z * f);
    out[1][2] = y * z * f + w * x * f;
    out[2][0] = x * z * f + w * y * f;
    out[2][1] = y * z * f - w * x * f;
    out[2][2] = 1 - (x * x * f + y * y * f);
    return out;
}

// For a rotation matrix the successive t are 4w², 4x², 4y² and 4z², which add up to 4, so at least
// one reaches 1 and passes the 0.5 test. That threshold keeps the chosen component above 0.35, so
// k never divides by something tiny. The other components come from sums or differences of
// mirrored entries, each four times a product with the chosen one.
void mx_to_qt(quaternion* out, const matrix m) {
    float t = 1 + m[0][0] + m[1][1] + m[2][2];
    if (t >= 0.5f) {
        float w = std::sqrt(t) / 2, k = 0.25f / w;
        *out = {w, {(m[1][2] - m[2][1]) * k, (m[2][0] - m[0][2]) * k, (m[0][1] - m[1][0]) * k}};
        return;
    }
    t = 1 + m[0][0] - m[1][1] - m[2][2];
    if (t >= 0.5f) {
        float x = std::sqrt(t) / 2, k = 0.25f / x;
        *out = {(m[1][2] - m[2][1]) * k, {x, (m[0][1] + m[1][0]) * k, (m[2][0] + m[0][2]) * k}};
        return;
    }
    t = 1 - m[0][0] + m[1][1] - m[2][2];
    if (t >= 0.5f) {
        float y = std::sqrt(t) / 2, k = 0.25f / y;
        *out = {(m[2][0] - m[0][2]) * k, {(m[0][1] + m[1][0]) * k, y, (m[1][2] + m[2][1]) * k}};
        return;
    }
    // A half turn about Z, diagonal (-1, -1, 1), gives 0 in the three tests above and 4 here, so z
    // = 1 and w = 0.
    t = 1 - m[0][0] - m[1][1] + m[2][2];
    if (t >= 0.5f) {
        float z = std::sqrt(t) / 2, k = 0.25f / z;
        *out = {(m[0][1] - m[1][0]) * k, {(m[2][0] + m[0][2]) * k, (m[1][2] + m[2][1]) * k, z}};
        return;
    }
    *out = {1, {0, 0, 0}};
}

// The product of the two matrices is the rotation times |q|², bottom right entry included: q = (2,
// 0, 0, 0) makes each twice the identity and the product four times it. They commute, so their
// order does not affect the exact product.
void qt_multmatrix(const quaternion* q) {
    const float w = q->w, x = q->axis.x, y = q->axis.y, z = q->axis.z;
    const matrix m1 = {{w, z, -y, x}, {-z, w, x, y}, {y, -x, w, z}, {-x, -y, -z, w}};
    const matrix m2 = {{w, z, -y, -x}, {-z, w, x, -y}, {y, -x, w, -z}, {x, y, z, w}};
    mx_multiply(m1);
    mx_multiply(m2);
}

quaternion* qt_rotate(quaternion* out, float radians, const coord3* axis) {
    return qta_angle_axis_to_quat(out, axis, radians);
}

quaternion* qt_rotatex(quaternion* out, float radians) {
    const coord3 axis = {1, 0, 0};
    return qt_rotate(out, radians, &axis);
}

quaternion* qt_rotatey(quaternion* out, float radians) {
    const coord3 axis = {0, 1, 0};
    return qt_rotate(out, radians, &axis);
}

quaternion* qt_rotatez(quaternion* out, float radians) {
    const coord3 axis = {0, 0, 1};
    return qt_rotate(out, radians, &axis);
}

quaternion* qt_quickrot(quaternion* out, float sine, float cosine, const coord3* axis) {
    *out = {cosine, {axis->x * sine, axis->y * sine, axis->z * sine}};
    return out;
}

// The axis is used as given, so it must be of unit length for a unit result. Sine and cosine are
// rounded to float only after being taken in double.
quaternion* qta_angle_axis_to_quat(quaternion* out, const coord3* axis, double radians) {
    double half = radians / 2;
    float s = static_cast<float>(std::sin(half));
    *out = {static_cast<float>(std::cos(half)), {axis->x * s, axis->y * s, axis->z * s}};
    return out;
}

coord3* qta_quat_to_angle_axis(coord3* axis, double* radians, const quaternion* q) {
    const float x = q->axis.x, y = q->axis.y, z = q->axis.z;
    float s = std::sqrt(x * x + y * y + z * z);
    // Flipping s negates both angle and axis, which is the same rotation. It also happens at x =
    // 0: a quarter turn about Z comes back as -pi/2 about (0, 0, -1).
    if (x <= 0) s = -s;
    *radians = 2.0 * std::atan2(static_cast<double>(s), static_cast<double>(q->w));
    if (qt_near_zero(s))
        *axis = {1, 0, 0};
    else
        *axis = {x / s, y / s, z / s};
    return axis;
}

// The angle is the full 0 to 2 pi that w encodes, not the shorter arc: w = 0.5 means 120 degrees,
// and a factor of 0.5 leaves 60. The axis is copied first because qt_rotate overwrites q.
void qt_scalar_multiply(quaternion* q, float factor) {
    coord3 axis = q->axis;
    vector_normalize(&axis);
    double angle = 2.0 * std::acos(static_cast<double>(q->w));
    qt_rotate(q, factor * static_cast<float>(angle), &axis);
}

int32_t qt_xform(const quaternion* q, coord3* out, int32_t count, const coord3* in) {
    quaternion qi;
    qt_invert(&qi, q);
    return qt_xformi(q, &qi, out, count, in);
}

// Each point is passed by value, so rotating in place works, but an out that starts partway into
// in would overwrite points not yet read.
int32_t qt_xformi(const quaternion* q, const quaternion* q_inverse, coord3* out, int32_t count, const coord3* in) {
    if (count <= 0 || !out || !in) return 0;
    for (int32_t i = 0; i < count; ++i) out[i] = qt_point_rotate(q, q_inverse, in[i]);
    return count;
}

// The swing is the shortest turn taking the axis to where q takes it, so what remains of q leaves
// the axis fixed and is the twist. If q turns about the axis itself, the swing is the identity and
// the twist is q. The swing is written before q is read again, so swing must not be q.
void qt_twist(quaternion* twist, quaternion* swing, const quaternion* q, const coord3* axis) {
    coord3 carried;
    qt_xform(q, &carried, 1, axis);
    qt_align(swing, axis, &carried);
    quaternion swing_inverse;
    qt_invert(&swing_inverse, swing);
    qt_multiply(twist, &swing_inverse, q);
}

namespace {

// One pair of qt_twists_between, as the plain functions give it.
void twist_between(quaternion* twist, quaternion* swing, const quaternion* q1, const quaternion* q2,
                   const coord3* axis) {
    quaternion difference;
    qt_diff(&difference, q1, q2);
    qt_twist(twist, swing, &difference, axis);
    // Normalising waits until the twist has been derived from the raw swing; the four-lane version
    // keeps this order too.
    qt_normalize(twist);
    qt_normalize(swing);
}

#ifdef __SSE2__
// vector_normalize.
lanes_direction lanes_direction_normalize(const lanes_direction& v) {
    const __m128 length =
        _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(v.x, v.x), _mm_mul_ps(v.y, v.y)), _mm_mul_ps(v.z, v.z)));
    // Lanes no longer than 1e-4 keep their input, and their quotients, possibly divided by zero,
    // are discarded.
    const __m128 scale = _mm_cmpgt_ps(lanes_abs(length), _mm_set1_ps(1e-4f));
    return {lanes_select(scale, _mm_div_ps(v.x, length), v.x), lanes_select(scale, _mm_div_ps(v.y, length), v.y),
            lanes_select(scale, _mm_div_ps(v.z, length), v.z)};
}

// Four pairs; false (nothing written) when a swing meets the opposite direction, which the
// plain function turns about a perpendicular axis instead.
bool twists_between_four(quaternion* twist, quaternion* swing, const quaternion* const* q1, const quaternion* const* q2,
                         const coord3* const* axes) {
    const lanes_quaternion difference = lanes_multiply(lanes_invert(lanes_load(q1)), lanes_load(q2));
    // _mm_set_ps lists the highest lane first, so pair 0 sits in the lowest lane.
    const lanes_direction axis{_mm_set_ps(axes[3]->x, axes[2]->x, axes[1]->x, axes[0]->x),
                               _mm_set_ps(axes[3]->y, axes[2]->y, axes[1]->y, axes[0]->y),
                               _mm_set_ps(axes[3]->z, axes[2]->z, axes[1]->z, axes[0]->z)};
    // The axis carried by the difference (qt_xform): q x (0, p) x inverse(q).
    const lanes_quaternion point{_mm_setzero_ps(), axis.x, axis.y, axis.z};
    const lanes_quaternion carried = lanes_multiply(difference, lanes_multiply(point, lanes_invert(difference)));
    // qt_align of the axis onto where it is carried.
    const lanes_direction half = lanes_direction_normalize(
        {_mm_add_ps(axis.x, carried.x), _mm_add_ps(axis.y, carried.y), _mm_add_ps(axis.z, carried.z)});
    const __m128 w =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(half.x, axis.x), _mm_mul_ps(half.y, axis.y)), _mm_mul_ps(half.z, axis.z));
    // One opposite lane rejects the whole block before any store, and the caller then redoes all
    // four pairs singly.
    if (_mm_movemask_ps(_mm_cmpeq_ps(w, _mm_setzero_ps()))) return false;
    auto m = [](__m128 a, __m128 b) { return _mm_mul_ps(a, b); };
    const lanes_quaternion turn{w, _mm_sub_ps(m(axis.y, half.z), m(half.y, axis.z)),
                                _mm_sub_ps(m(axis.z, half.x), m(half.z, axis.x)),
                                _mm_sub_ps(m(axis.x, half.y), m(half.x, axis.y))};
    lanes_store(twist, lanes_normalize(lanes_multiply(lanes_invert(turn), difference)));
    lanes_store(swing, lanes_normalize(turn));
    return true;
}
#endif

} // namespace

void qt_normalize_each(quaternion* const* q, int32_t count) {
    int32_t i = 0;
#ifdef __SSE2__
    // With a count of 10, two blocks run here and the loop below takes the last two.
    for (; i + 4 <= count; i += 4) lanes_store(q + i, lanes_normalize(lanes_load(q + i)));
#endif
    for (; i < count; ++i) qt_normalize(q[i]);
}

void qt_twists_between(quaternion* twist, quaternion* swing, const quaternion* const* q1, const quaternion* const* q2,
                       const coord3* const* axes, int32_t count) {
    int32_t i = 0;
#ifdef __SSE2__
    for (; i + 4 <= count; i += 4)
        if (!twists_between_four(twist + i, swing + i, q1 + i, q2 + i, axes + i))
            for (int32_t k = i; k < i + 4; ++k) twist_between(&twist[k], &swing[k], q1[k], q2[k], axes[k]);
#endif
    for (; i < count; ++i) twist_between(&twist[i], &swing[i], q1[i], q2[i], axes[i]);
}

// The normalised half vector lies midway between the directions, so its dot and cross products
// with from are the half-angle cosine and the axis times the half-angle sine, with no
// trigonometry. From X to Y, half is (0.707, 0.707, 0), giving w = 0.707 and axis (0, 0, 0.707).
void qt_align(quaternion* out, const coord3* from, const coord3* to) {
    coord3 half = {from->x + to->x, from->y + to->y, from->z + to->z};
    vector_normalize(&half);
    float w = half.x * from->x + half.y * from->y + half.z * from->z;
    coord3 a = *from;
    coord3 axis;
    if (w != 0.0f) {
        vector_cross(&axis, &a, &half);
    } else {
        // Opposite directions cancel in half, so to with its components cycled is crossed instead.
        // From X to -X, turned is (0, -1, 0) and the axis (0, 0, -1); w = 0 makes it a half turn.
        coord3 turned = {to->z, to->x, to->y};
        vector_cross(&axis, &a, &turned);
        vector_normalize(&axis);
    }
    *out = {w, axis};
}

boolean qt_align2(quaternion* out, const coord3 from[3], const coord3 to[3]) {
    auto null_axis = [](const coord3& v) { return qt_near_zero(v.x) && qt_near_zero(v.y) && qt_near_zero(v.z); };
    // The third axis must equal the cross product of the first two: X, Y, Z passes, while X, Y, -Z
    // is off by 2 and fails.
    auto right_handed = [](const coord3 frame[3]) {
        coord3 a = frame[0], b = frame[1], c;
        vector_cross(&c, &a, &b);
        return std::fabs(c.x - frame[2].x) <= 1e-4f && std::fabs(c.y - frame[2].y) <= 1e-4f &&
               std::fabs(c.z - frame[2].z) <= 1e-4f;
    };
    for (int i = 0; i < 3; ++i)
        if (null_axis(from[i]) || null_axis(to[i])) return 0;
    if (!right_handed(from) || !right_handed(to)) return 0;
    // With the axes as rows, each matrix turns the coordinate axes onto its frame. The product
    // below therefore undoes from, then applies to.
    matrix a = {{from[0].x, from[0].y, from[0].z, 0},
                {from[1].x, from[1].y, from[1].z, 0},
                {from[2].x, from[2].y, from[2].z, 0},
                {0, 0, 0, 1}};
    matrix b = {
        {to[0].x, to[0].y, to[0].z, 0}, {to[1].x, to[1].y, to[1].z, 0}, {to[2].x, to[2].y, to[2].z, 0}, {0, 0, 0, 1}};
    quaternion qa, qb;
    mx_to_qt(&qa, a);
    mx_to_qt(&qb, b);
    const quaternion qa_conjugate = {qa.w, {-qa.axis.x, -qa.axis.y, -qa.axis.z}};
    qt_multiply(out, &qb, &qa_conjugate);
    return 1;
}

void angles_to_qt(quaternion* out, const coord3* degrees) {
    matrix m;
    // The digits of 210 stand for Z, Y and X, in the order the rotations are multiplied in.
    mx_euler_matrix_get(m, *degrees, 210);
    mx_to_qt(out, m);
}

void qt_print(const quaternion*) {}

// A NaN fails the comparison and passes through the root as NaN.
double qta_sqrt_f(double x) { return x < 0 ? 0 : std::sqrt(x); }
