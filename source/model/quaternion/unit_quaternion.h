// Unit quaternions in 2.14 fixed point (1.0 = 16384), the form every joint rotation is kept
// in, with their bit-exact integer arithmetic. A product P(a, b) is the 32-bit product shifted
// right arithmetically by 14; sums wrap in 16 bits; a float becomes fixed by multiplying by
// 16384 in single precision and truncating toward zero, keeping the low 16 bits. Outputs come
// first; nothing is reported on the error stack.
#pragma once

#include <cmath>
#include <cstdint>

#include "gen/fraction.h"
#include "quaternion/quaternion.h"

#pragma pack(push, 2)
struct UQ_QUATERNION {
    un_unit_type w;
    UN_COORD3 axis;
};
#pragma pack(pop)
static_assert(sizeof(UQ_QUATERNION) == 8);
static_assert(offsetof(UQ_QUATERNION, axis) == 2);
using uq_quaternion = UQ_QUATERNION;

// Float to 2.14: times 16384 in single precision, truncated toward zero, low 16 bits kept.
// Values beyond 64 bits have no low bits left; they and not-a-number give 0.
inline un_unit_type uq_unit_from_float_f(float value) {
    const float scaled = value * fr_1_float;
    if (!(std::fabs(scaled) < 9.2e18f)) return 0;
    return static_cast<un_unit_type>(static_cast<int64_t>(scaled));
}
// Component-wise conversions (not-a-number and infinite components become 0); each returns out.
// Inline: the interpolations convert every joint of every pose.
inline uq_quaternion* uq_convert_float_to_unit(uq_quaternion* out, const quaternion* in) {
    *out = {uq_unit_from_float_f(in->w),
            {uq_unit_from_float_f(in->axis.x), uq_unit_from_float_f(in->axis.y), uq_unit_from_float_f(in->axis.z)}};
    return out;
}
inline quaternion* uq_convert_unit_to_float(quaternion* out, const uq_quaternion* in) {
    *out = {in->w / fr_1_float, {in->axis.x / fr_1_float, in->axis.y / fr_1_float, in->axis.z / fr_1_float}};
    return out;
}
// Element by element over count quaternions; return count (0 for count <= 0).
int32_t uq_convert_float_to_unit_array(uq_quaternion* out, const quaternion* in, int32_t count);
int32_t uq_convert_unit_to_float_array(quaternion* out, const uq_quaternion* in, int32_t count);
// The 16-bit row-vector rotation matrix of q (rows 0..2 in 2.14, [3][3] = 16384). Returns m.
auto uq_to_mx(int16_t m[4][4], const uq_quaternion* q) -> int16_t (*)[4];
// The unit quaternion of a 16-bit rotation matrix. Returns out.
uq_quaternion* um_to_qt(uq_quaternion* out, const int16_t m[4][4]);

// out = a x b in 2.14 (b acts first); out may be a or b. Returns out. Inline: range gathers
// multiply along every joint of a range.
inline uq_quaternion* uq_multiply(uq_quaternion* out, const uq_quaternion* a, const uq_quaternion* b) {
    const int16_t aw = a->w, ax = a->axis.x, ay = a->axis.y, az = a->axis.z;
    const int16_t bw = b->w, bx = b->axis.x, by = b->axis.y, bz = b->axis.z;
    const int16_t w =
        static_cast<int16_t>(fr_mult_init(aw, bw) - fr_mult_init(ax, bx) - fr_mult_init(ay, by) - fr_mult_init(az, bz));
    const int16_t x =
        static_cast<int16_t>(fr_mult_init(ax, bw) + fr_mult_init(aw, bx) - fr_mult_init(az, by) + fr_mult_init(ay, bz));
    const int16_t y =
        static_cast<int16_t>(fr_mult_init(ay, bw) + fr_mult_init(az, bx) + fr_mult_init(aw, by) - fr_mult_init(ax, bz));
    const int16_t z =
        static_cast<int16_t>(fr_mult_init(az, bw) - fr_mult_init(ay, bx) + fr_mult_init(ax, by) + fr_mult_init(aw, bz));
    *out = {w, {x, y, z}};
    return out;
}
// uq_multiply twice at once: *pa = *pa x a and *pb = *pb x b, each bit for bit; both products
// in one register where the build has SSE2 (range gathers multiply two poses along a range).
inline void uq_multiply_pair(uq_quaternion* pa, const uq_quaternion* a, uq_quaternion* pb, const uq_quaternion* b) {
#ifdef __SSE2__
    // Lanes 0-3 hold pa's w, x, y, z and lanes 4-7 pb's; each 16-bit product P is the low half
    // of the 32-bit product shifted right by 14, its sign bits shifted in from the high half.
    auto load = [](const uq_quaternion* lo, const uq_quaternion* hi) {
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(lo)),
                                  _mm_loadl_epi64(reinterpret_cast<const __m128i*>(hi)));
    };
    auto product = [](__m128i u, __m128i v) {
        return _mm_or_si128(_mm_srli_epi16(_mm_mullo_epi16(u, v), 14), _mm_slli_epi16(_mm_mulhi_epi16(u, v), 2));
    };
    auto negated = [](__m128i v, __m128i mask) { return _mm_sub_epi16(_mm_xor_si128(v, mask), mask); };
    const __m128i p = load(pa, pb), k = load(a, b);
    // The key's w, x, y or z in every lane of its half.
    const __m128i kw = _mm_shufflehi_epi16(_mm_shufflelo_epi16(k, 0x00), 0x00);
    const __m128i kx = _mm_shufflehi_epi16(_mm_shufflelo_epi16(k, 0x55), 0x55);
    const __m128i ky = _mm_shufflehi_epi16(_mm_shufflelo_epi16(k, 0xaa), 0xaa);
    const __m128i kz = _mm_shufflehi_epi16(_mm_shufflelo_epi16(k, 0xff), 0xff);
    // (w, x, y, z) = p.(w, x, y, z) k.w + ±p.(x, w, z, y) k.x + ±p.(y, z, w, x) k.y + ±p.(z, y, x, w) k.z
    const __m128i pxwzy = _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, 0xb1), 0xb1);
    const __m128i pyzwx = _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, 0x4e), 0x4e);
    const __m128i pzyxw = _mm_shufflehi_epi16(_mm_shufflelo_epi16(p, 0x1b), 0x1b);
    const __m128i on_x = _mm_set_epi16(-1, 0, 0, -1, -1, 0, 0, -1);
    const __m128i on_y = _mm_set_epi16(0, 0, -1, -1, 0, 0, -1, -1);
    const __m128i on_z = _mm_set_epi16(0, -1, 0, -1, 0, -1, 0, -1);
    __m128i sum = product(p, kw);
    sum = _mm_add_epi16(sum, negated(product(pxwzy, kx), on_x));
    sum = _mm_add_epi16(sum, negated(product(pyzwx, ky), on_y));
    sum = _mm_add_epi16(sum, negated(product(pzyxw, kz), on_z));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pa), sum);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pb), _mm_unpackhi_epi64(sum, sum));
#else
    uq_multiply(pa, pa, a);
    uq_multiply(pb, pb, b);
#endif
}
// The inverse through floats (the conjugate of a unit q, within one unit); null gives null. Returns out.
uq_quaternion* uq_invert(uq_quaternion* out, const uq_quaternion* q);
// In place through floats; left as is when the squared length is within 1e-4 of 0 or 1.
void uq_normalize(uq_quaternion* q);
// In place in integers; left as is when the 16-bit squared length s is in -1..1 (null) or
// 16383..16385 (unit), or is negative (wrapped). Inline: interpolation normalises every joint.
inline void uq_normalize_quick(uq_quaternion* q) {
    const int16_t s = static_cast<int16_t>(fr_mult_init(q->w, q->w) + fr_mult_init(q->axis.x, q->axis.x) +
                                           fr_mult_init(q->axis.y, q->axis.y) + fr_mult_init(q->axis.z, q->axis.z));
    if (s <= 1 || (s >= 16383 && s <= 16385)) return;
    const int16_t length =
        static_cast<int16_t>(std::sqrt(static_cast<double>(s / fr_1_float)) * static_cast<double>(fr_1_float));
    if (length == 0) return;
    const double reciprocal = 1.0 / length;
    auto scale = [reciprocal](int16_t c) { return static_cast<int16_t>(fr_quotient_f(c * 16384, reciprocal)); };
    *q = {scale(q->w), {scale(q->axis.x), scale(q->axis.y), scale(q->axis.z)}};
}

// The rotation by radians about a 2.14 unit axis. Returns out.
uq_quaternion* uq_rotate(uq_quaternion* out, float radians, const UN_COORD3* axis);
uq_quaternion* uq_rotatex(uq_quaternion* out, float radians);
uq_quaternion* uq_rotatey(uq_quaternion* out, float radians);
uq_quaternion* uq_rotatez(uq_quaternion* out, float radians);
// (cosine, P(axis, sine)) for a half-angle sine and cosine in 2.14. Returns out.
uq_quaternion* uq_quickrot(uq_quaternion* out, int16_t sine, int16_t cosine, const UN_COORD3* axis);

// Rotates count 16-bit points by q; out may equal in.
void uq_xform(const uq_quaternion* q, UN_COORD3* out, int16_t count, const UN_COORD3* in);
// The same with the inverse of q supplied.
void uq_xformi(const uq_quaternion* q, const uq_quaternion* q_inverse, UN_COORD3* out, int16_t count,
               const UN_COORD3* in);
// Splits q into swing x twist, twist a rotation about the 2.14 unit axis.
void uq_twist(uq_quaternion* twist, uq_quaternion* swing, const uq_quaternion* q, const UN_COORD3* axis);
// The shortest rotation carrying one 2.14 unit direction onto another.
void uq_align(uq_quaternion* out, const UN_COORD3* from, const UN_COORD3* to);
// Top of the 16-bit matrix stack = (rotation of q) x top; the translation row is kept.
void uq_multmatrix(const uq_quaternion* q);
// No output; returns q.
uq_quaternion* uq_print(uq_quaternion* q);
