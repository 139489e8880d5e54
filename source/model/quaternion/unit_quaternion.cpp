/*
 * Works on quaternions with 16-bit components in which 16384 stands for 1: array conversion,
 * matrices, inversion, normalization, construction from angle and axis, and rotation of vectors.
 * Inversion, normalization, twist and alignment pass through float quaternions and convert back
 * once at the end, while uq_to_mx and uq_quickrot stay in integers. The only state kept between
 * calls is the quaternion and matrix cached for uq_multmatrix, which must change together.
 */
#include "quaternion/unit_quaternion.h"

#include <cmath>

namespace {

// The one-entry cache of uq_multmatrix: the last quaternion and its 16-bit matrix.
uq_quaternion uq_cached_quaternion = {16384, {0, 0, 0}};
// Starts as the identity to match the quaternion above, so the cache is valid before the first
// call.
int16_t uq_cached_matrix[4][4] = {{16384, 0, 0, 0}, {0, 16384, 0, 0}, {0, 0, 16384, 0}, {0, 0, 0, 16384}};

int16_t fraction_product(int16_t a, int16_t b) { return fr_mult_init(a, b); }

// Sine and cosine of half an angle in radians, in 2.14 truncated toward zero.
void uq_half_angle_get(float radians, int16_t* sine, int16_t* cosine) {
    // Truncation never rounds a component up: for 1 radian the sine 0.4794 becomes 7854 (from
    // 7854.9) and the cosine 0.8776 becomes 14378.
    double half = static_cast<double>(radians / 2.0f);
    *sine = static_cast<int16_t>(std::sin(half) * 16384.0);
    *cosine = static_cast<int16_t>(std::cos(half) * 16384.0);
}

// The length is not corrected, so a vector that is not of unit length reaches qt_twist and
// qt_align as it is.
coord3 uq_direction_to_float(const UN_COORD3* v) { return {v->x / fr_1_float, v->y / fr_1_float, v->z / fr_1_float}; }

} // namespace

// Returns the number of elements converted, which is 0 for a null array or a count that is not
// positive.
int32_t uq_convert_float_to_unit_array(uq_quaternion* out, const quaternion* in, int32_t count) {
    if (count <= 0 || !out || !in) return 0;
    for (int32_t i = 0; i < count; ++i) uq_convert_float_to_unit(&out[i], &in[i]);
    return count;
}

int32_t uq_convert_unit_to_float_array(quaternion* out, const uq_quaternion* in, int32_t count) {
    if (count <= 0 || !out || !in) return 0;
    for (int32_t i = 0; i < count; ++i) uq_convert_unit_to_float(&out[i], &in[i]);
    return count;
}

// Builds the matrix for row vectors: the +zw term sits in m[0][1], so a positive turn about z
// carries x toward y. q should be of unit length, or the diagonal formulas no longer describe a
// rotation. Returns m for chaining.
auto uq_to_mx(int16_t m[4][4], const uq_quaternion* q) -> int16_t (*)[4] {
    const int16_t w = q->w, x = q->axis.x, y = q->axis.y, z = q->axis.z;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = 0;
    // Held in 32 bits so that the sums and the doubling happen before the narrowing to 16. 8192 is
    // one half, making each diagonal entry 1 - 2 (sum of two squares).
    const int32_t e = fraction_product(x, x), f = fraction_product(y, y), g = fraction_product(z, z);
    m[0][0] = static_cast<int16_t>((8192 - f - g) * 2);
    m[1][1] = static_cast<int16_t>((8192 - e - g) * 2);
    m[2][2] = static_cast<int16_t>((8192 - e - f) * 2);
    const int32_t h = fraction_product(z, w), l = fraction_product(x, y);
    m[0][1] = static_cast<int16_t>((l + h) * 2);
    m[1][0] = static_cast<int16_t>((l - h) * 2);
    const int32_t o = fraction_product(x, w), r = fraction_product(y, z);
    m[1][2] = static_cast<int16_t>((r + o) * 2);
    m[2][1] = static_cast<int16_t>((r - o) * 2);
    const int32_t t = fraction_product(y, w), u = fraction_product(x, z);
    m[2][0] = static_cast<int16_t>((u + t) * 2);
    m[0][2] = static_cast<int16_t>((u - t) * 2);
    m[3][3] = 16384;
    return m;
}

uq_quaternion* um_to_qt(uq_quaternion* out, const int16_t m[4][4]) {
    float f[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) f[i][j] = m[i][j] / fr_1_float;
    quaternion q = {0, {0, 0, 0}};
    // For a rotation this is w^2, a quarter of the trace plus one: the identity gives 4 * 0.25 =
    // 1.
    float c = (f[0][0] + 1 + f[1][1] + f[2][2]) * 0.25f;
    if (c > 1e-4f) {
        // The differences of opposite entries equal 4w times an axis component, hence the divisor
        // k. The threshold on c keeps it away from zero.
        q.w = std::sqrt(c);
        float k = 4 * q.w;
        q.axis = {(f[1][2] - f[2][1]) / k, (f[2][0] - f[0][2]) / k, (f[0][1] - f[1][0]) / k};
    } else if (float e = (f[1][1] + f[2][2]) * -0.5f; e > 1e-4f) {
        // w is near zero, a half turn, and e is x^2. Since m[0][1] = 2xy and m[0][2] = 2xz,
        // dividing by 2x gives the rest.
        q.axis.x = std::sqrt(e);
        q.axis.y = f[0][1] / (2 * q.axis.x);
        q.axis.z = f[0][2] / (2 * q.axis.x);
    } else if (float h = (1 - f[2][2]) * 0.5f; h > 1e-4f) {
        // x is near zero as well, so h is y^2. A half turn about y has diagonal (-1, 1, -1): c and
        // e are 0, h is 1 and y comes out as 1.
        q.axis.y = std::sqrt(h);
        q.axis.z = f[1][2] / (2 * q.axis.y);
    } else {
        q.axis.z = 1;
    }
    return uq_convert_float_to_unit(out, &q);
}

uq_quaternion* uq_invert(uq_quaternion* out, const uq_quaternion* q) {
    quaternion f;
    uq_convert_unit_to_float(&f, q);
    const float n = f.w * f.w + (f.axis.x * f.axis.x + f.axis.y * f.axis.y + f.axis.z * f.axis.z);
    if (n == 0.0f) {
        *out = {0, {0, 0, 0}};
        return out;
    }
    const double d = 1.0 / n;
    const quaternion inverse = {
        static_cast<float>(f.w * d),
        {static_cast<float>(-f.axis.x * d), static_cast<float>(-f.axis.y * d), static_cast<float>(-f.axis.z * d)}};
    return uq_convert_float_to_unit(out, &inverse);
}

void uq_normalize(uq_quaternion* q) {
    quaternion f;
    uq_convert_unit_to_float(&f, q);
    const float e = f.w * f.w + (f.axis.x * f.axis.x + f.axis.y * f.axis.y + f.axis.z * f.axis.z);
    // e is the squared length. Near zero there is no direction to scale up, and near one q keeps
    // its exact bits instead of being converted again.
    if (std::fabs(e) <= 1e-4f || std::fabs(e - 1.0f) <= 1e-4f) return;
    const float length = std::sqrt(e);
    f = {f.w / length, {f.axis.x / length, f.axis.y / length, f.axis.z / length}};
    uq_convert_float_to_unit(q, &f);
}

// axis is expected at unit length in 2.14; it is not normalized, so a shorter one shortens the
// quaternion's axis part.
uq_quaternion* uq_rotate(uq_quaternion* out, float radians, const UN_COORD3* axis) {
    int16_t s = 0, w = 0;
    uq_half_angle_get(radians, &s, &w);
    return uq_quickrot(out, s, w, axis);
}

uq_quaternion* uq_rotatex(uq_quaternion* out, float radians) {
    const UN_COORD3 axis = {16384, 0, 0};
    return uq_rotate(out, radians, &axis);
}

uq_quaternion* uq_rotatey(uq_quaternion* out, float radians) {
    const UN_COORD3 axis = {0, 16384, 0};
    return uq_rotate(out, radians, &axis);
}

uq_quaternion* uq_rotatez(uq_quaternion* out, float radians) {
    const UN_COORD3 axis = {0, 0, 16384};
    return uq_rotate(out, radians, &axis);
}

// sine and cosine belong to half the rotation angle, with the sine first.
uq_quaternion* uq_quickrot(uq_quaternion* out, int16_t sine, int16_t cosine, const UN_COORD3* axis) {
    *out = {cosine,
            {fraction_product(axis->x, sine), fraction_product(axis->y, sine), fraction_product(axis->z, sine)}};
    return out;
}

// Inverts q once for the whole array. A caller that already holds the inverse can use uq_xformi
// directly.
void uq_xform(const uq_quaternion* q, UN_COORD3* out, int16_t count, const UN_COORD3* in) {
    uq_quaternion qi;
    uq_invert(&qi, q);
    uq_xformi(q, &qi, out, count, in);
}

void uq_xformi(const uq_quaternion* q, const uq_quaternion* q_inverse, UN_COORD3* out, int16_t count,
               const UN_COORD3* in) {
    if (count <= 0 || !out || !in) return;
    for (int16_t i = 0; i < count; ++i) {
        // The vector becomes a quaternion with w = 0, is multiplied by the inverse and then by q,
        // and its axis part is the result. in[i] is copied before out[i] is written, so out may be
        // in.
        uq_quaternion r = {0, in[i]};
        uq_multiply(&r, &r, q_inverse);
        uq_multiply(&r, q, &r);
        out[i] = r.axis;
    }
}

// Both inputs are converted to float before either output is written, so twist or swing may be q.
void uq_twist(uq_quaternion* twist, uq_quaternion* swing, const uq_quaternion* q, const UN_COORD3* axis) {
    const coord3 a = uq_direction_to_float(axis);
    quaternion qf, swing_f, twist_f;
    uq_convert_unit_to_float(&qf, q);
    qt_twist(&twist_f, &swing_f, &qf, &a);
    uq_convert_float_to_unit(twist, &twist_f);
    uq_convert_float_to_unit(swing, &swing_f);
}

void uq_align(uq_quaternion* out, const UN_COORD3* from, const UN_COORD3* to) {
    const coord3 a = uq_direction_to_float(from), b = uq_direction_to_float(to);
    quaternion f;
    qt_align(&f, &a, &b);
    uq_convert_float_to_unit(out, &f);
}

void uq_multmatrix(const uq_quaternion* q) {
    // Compares components, so the negated quaternion, though the same rotation, rebuilds the
    // matrix.
    if (q->w != uq_cached_quaternion.w || q->axis.x != uq_cached_quaternion.axis.x ||
        q->axis.y != uq_cached_quaternion.axis.y || q->axis.z != uq_cached_quaternion.axis.z) {
        uq_to_mx(uq_cached_matrix, q);
        uq_cached_quaternion = *q;
    }
    // Row 3 of the cached matrix is (0, 0, 0, 16384), so the product keeps the translation row.
    um_multiply(uq_cached_matrix);
}

uq_quaternion* uq_print(uq_quaternion* q) { return q; }
