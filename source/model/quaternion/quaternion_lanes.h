// Four quaternions at a time, component by component, for the kernels that prepare and evaluate
// many joints at once. Every function is the plain quaternion function's own sequence of
// single-precision operations, lane by lane, so the results are the same bits.
#pragma once

#include "quaternion/quaternion.h"

#ifdef __SSE2__
#include <emmintrin.h>

struct lanes_quaternion {
    __m128 w, x, y, z;
};
struct lanes_direction {
    __m128 x, y, z;
};

inline lanes_quaternion lanes_load(const quaternion* const* q) {
    lanes_quaternion r{_mm_loadu_ps(&q[0]->w), _mm_loadu_ps(&q[1]->w), _mm_loadu_ps(&q[2]->w), _mm_loadu_ps(&q[3]->w)};
    _MM_TRANSPOSE4_PS(r.w, r.x, r.y, r.z);
    return r;
}

inline void lanes_store(quaternion* out, lanes_quaternion q) {
    _MM_TRANSPOSE4_PS(q.w, q.x, q.y, q.z);
    _mm_storeu_ps(&out[0].w, q.w);
    _mm_storeu_ps(&out[1].w, q.x);
    _mm_storeu_ps(&out[2].w, q.y);
    _mm_storeu_ps(&out[3].w, q.z);
}

inline void lanes_store(quaternion* const* out, lanes_quaternion q) {
    _MM_TRANSPOSE4_PS(q.w, q.x, q.y, q.z);
    _mm_storeu_ps(&out[0]->w, q.w);
    _mm_storeu_ps(&out[1]->w, q.x);
    _mm_storeu_ps(&out[2]->w, q.y);
    _mm_storeu_ps(&out[3]->w, q.z);
}

inline __m128 lanes_select(__m128 mask, __m128 yes, __m128 no) {
    return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
}
inline __m128 lanes_abs(__m128 v) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), v); }

// qt_multiply.
inline lanes_quaternion lanes_multiply(const lanes_quaternion& a, const lanes_quaternion& b) {
    auto m = [](__m128 a, __m128 b) { return _mm_mul_ps(a, b); };
    return {_mm_sub_ps(_mm_sub_ps(_mm_sub_ps(m(a.w, b.w), m(a.x, b.x)), m(a.y, b.y)), m(a.z, b.z)),
            _mm_sub_ps(_mm_add_ps(_mm_add_ps(m(a.w, b.x), m(a.x, b.w)), m(a.y, b.z)), m(a.z, b.y)),
            _mm_sub_ps(_mm_add_ps(_mm_add_ps(m(a.w, b.y), m(a.y, b.w)), m(a.z, b.x)), m(a.x, b.z)),
            _mm_sub_ps(_mm_add_ps(_mm_add_ps(m(a.w, b.z), m(a.z, b.w)), m(a.x, b.y)), m(a.y, b.x))};
}

// qt_normalize: the length a double square root rounded to float.
inline lanes_quaternion lanes_normalize(lanes_quaternion q) {
    const __m128 n = _mm_add_ps(
        _mm_mul_ps(q.w, q.w), _mm_add_ps(_mm_add_ps(_mm_mul_ps(q.x, q.x), _mm_mul_ps(q.y, q.y)), _mm_mul_ps(q.z, q.z)));
    const __m128 near = _mm_set1_ps(1e-4f);
    const __m128 scale = _mm_andnot_ps(
        _mm_or_ps(_mm_cmple_ps(lanes_abs(n), near), _mm_cmple_ps(lanes_abs(_mm_sub_ps(n, _mm_set1_ps(1.0f))), near)),
        _mm_castsi128_ps(_mm_set1_epi32(-1)));
    // Products of unit rotations are mostly of unit length already: then no lane divides.
    if (_mm_movemask_ps(scale)) {
        // A float square root is the double one rounded to float: rounding twice cannot differ
        // for a square root when the wider format has more than twice the bits plus two.
        const __m128 length = _mm_sqrt_ps(n);
        q = {lanes_select(scale, _mm_div_ps(q.w, length), q.w), lanes_select(scale, _mm_div_ps(q.x, length), q.x),
             lanes_select(scale, _mm_div_ps(q.y, length), q.y), lanes_select(scale, _mm_div_ps(q.z, length), q.z)};
    }
    const __m128 whole = _mm_or_ps(_mm_cmpge_ps(q.w, _mm_set1_ps(1.0f)), _mm_cmple_ps(q.w, _mm_set1_ps(-1.0f)));
    return {lanes_select(whole, _mm_set1_ps(1.0f), q.w), _mm_andnot_ps(whole, q.x), _mm_andnot_ps(whole, q.y),
            _mm_andnot_ps(whole, q.z)};
}

// qt_invert.
inline lanes_quaternion lanes_invert(const lanes_quaternion& q) {
    const __m128 sign = _mm_set1_ps(-0.0f);
    return lanes_normalize({q.w, _mm_xor_ps(q.x, sign), _mm_xor_ps(q.y, sign), _mm_xor_ps(q.z, sign)});
}

#endif
