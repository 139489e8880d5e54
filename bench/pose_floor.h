// The floor the pose benches measure against: what a fast animation runtime does with the same
// keys. Float keys stored structure of arrays, four joints a lane (SSE2), slerped along the
// shorter arc with polynomial arc cosines and sines, the results written into 2.14 rotations;
// the key pair found by the frame alone. Linear is one slerp per joint, spline three (two
// between keys, one between their results).
#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "quaternion/quaternion.h"
#include "quaternion/trig_kernels.h"
#include "quaternion/unit_quaternion.h"

// Four joints' rotations at one key, component by component.
struct alignas(16) floor_lanes_key {
    float w[4], x[4], y[4], z[4];
};

struct floor_keys {
    int32_t groups = 0;              // four joints each
    int32_t key_every = 1;           // frames from key to key
    std::vector<floor_lanes_key> at; // key after key, group after group
    const floor_lanes_key* key(int32_t k) const { return &at[static_cast<size_t>(k) * groups]; }
};

// `keys` keys a `key_every` frames apart, joint j of key k being rotation(k, j), as float
// quaternions padded with three copies of the last key.
template <class Rotation>
floor_keys floor_keys_make(int16_t joints, int32_t keys, int32_t key_every, Rotation rotation) {
    floor_keys out;
    out.groups = (joints + 3) / 4;
    out.key_every = key_every;
    out.at.resize(static_cast<size_t>(keys + 3) * out.groups);
    for (int32_t k = 0; k < keys + 3; ++k)
        for (int16_t j = 0; j < out.groups * 4; ++j) {
            quaternion q{1, {0, 0, 0}};
            if (j < joints) {
                const uq_quaternion u = rotation(std::min(k, keys - 1), j);
                uq_convert_unit_to_float(&q, &u);
            }
            floor_lanes_key& g = out.at[static_cast<size_t>(k) * out.groups + j / 4];
            g.w[j % 4] = q.w, g.x[j % 4] = q.axis.x, g.y[j % 4] = q.axis.y, g.z[j % 4] = q.axis.z;
        }
    return out;
}

struct floor_lanes {
    __m128 w, x, y, z;
};

inline floor_lanes floor_lanes_of(const floor_lanes_key& k) {
    return {_mm_load_ps(k.w), _mm_load_ps(k.x), _mm_load_ps(k.y), _mm_load_ps(k.z)};
}

// Four slerps at one t along the shorter arc; nearly equal rotations blended.
inline floor_lanes floor_slerp(const floor_lanes& p, floor_lanes q, __m128 t) {
    __m128 c = _mm_add_ps(_mm_add_ps(_mm_mul_ps(p.w, q.w), _mm_mul_ps(p.x, q.x)),
                          _mm_add_ps(_mm_mul_ps(p.y, q.y), _mm_mul_ps(p.z, q.z)));
    const __m128 side = _mm_and_ps(c, _mm_set1_ps(-0.0f));
    q = {_mm_xor_ps(q.w, side), _mm_xor_ps(q.x, side), _mm_xor_ps(q.y, side), _mm_xor_ps(q.z, side)};
    c = _mm_xor_ps(c, side);
    const __m128 one = _mm_set1_ps(1.0f), rest = _mm_sub_ps(one, t);
    const __m128 theta = tk_acos_unit_lanes(_mm_min_ps(c, one));
    const __m128 inverse = _mm_div_ps(one, tk_sine_of_cosine_lanes(_mm_min_ps(c, one)));
    const __m128 near = _mm_cmpgt_ps(c, _mm_set1_ps(0.9995f));
    auto pick = [near](__m128 yes, __m128 no) { return _mm_or_ps(_mm_and_ps(near, yes), _mm_andnot_ps(near, no)); };
    const __m128 wp = pick(rest, _mm_mul_ps(tk_sin_quarter_lanes(_mm_mul_ps(rest, theta)), inverse));
    const __m128 wq = pick(t, _mm_mul_ps(tk_sin_quarter_lanes(_mm_mul_ps(t, theta)), inverse));
    auto blend = [wp, wq](__m128 a, __m128 b) { return _mm_add_ps(_mm_mul_ps(a, wp), _mm_mul_ps(b, wq)); };
    return {blend(p.w, q.w), blend(p.x, q.x), blend(p.y, q.y), blend(p.z, q.z)};
}

// Four rotations into 2.14, joint after joint.
inline void floor_store_unit(const floor_lanes& q, uq_quaternion* out) {
    const __m128 scale = _mm_set1_ps(16384.0f);
    auto unit = [scale](__m128 a, __m128 b) {
        return _mm_packs_epi32(_mm_cvttps_epi32(_mm_mul_ps(a, scale)), _mm_cvttps_epi32(_mm_mul_ps(b, scale)));
    };
    const __m128i wx = unit(q.w, q.x), yz = unit(q.y, q.z);                         // w0..w3 x0..x3, y0..y3 z0..z3
    const __m128i wy = _mm_unpacklo_epi16(wx, yz), xz = _mm_unpackhi_epi16(wx, yz); // w0 y0 w1 y1 .., x0 z0 ..
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(wy, xz));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2), _mm_unpackhi_epi16(wy, xz));
}

// The floor's pose at a frame: linear between the keys around it, or the spline through the
// four keys from the one before them.
inline void floor_pose(const floor_keys& keys, int16_t joints, int32_t frame, bool spline, uq_quaternion* out) {
    const floor_lanes_key* k0 = keys.key(frame / keys.key_every);
    const floor_lanes_key *k1 = k0 + keys.groups, *k2 = k1 + keys.groups, *k3 = k2 + keys.groups;
    const float f = static_cast<float>(frame % keys.key_every) / static_cast<float>(keys.key_every);
    const __m128 t = _mm_set1_ps(f), weight = _mm_set1_ps(2 * f * (1 - f));
    for (int32_t g = 0; g * 4 < joints; ++g) {
        if (!spline) {
            floor_store_unit(floor_slerp(floor_lanes_of(k0[g]), floor_lanes_of(k1[g]), t), out + 4 * g);
            continue;
        }
        const floor_lanes curve = floor_slerp(floor_lanes_of(k1[g]), floor_lanes_of(k2[g]), t);
        const floor_lanes control = floor_slerp(floor_lanes_of(k0[g]), floor_lanes_of(k3[g]), t);
        floor_store_unit(floor_slerp(curve, control, weight), out + 4 * g);
    }
}
