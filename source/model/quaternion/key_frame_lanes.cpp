#include "quaternion/key_frame_lanes.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr uq_quaternion KFL_IDENTITY = {16384, {0, 0, 0}};

// Joint j's place in its group.
int32_t group_of(int32_t j) { return j / KFL_LINEAR_LANES; }
int32_t lane_of(int32_t j) { return j % KFL_LINEAR_LANES; }

uq_quaternion lane_quaternion(const int16_t (&q)[4][KFL_LINEAR_LANES], int32_t lane) {
    return {q[0][lane], {q[1][lane], q[2][lane], q[3][lane]}};
}

// A group's lane as the record element holds it.
UQ_INTERP_DATA_TYPE lane_element(const KFL_LINEAR_GROUP_TYPE& g, int32_t lane) {
    UQ_INTERP_DATA_TYPE e{};
    e.cosine = g.cosine[lane];
    e.hold = g.hold[lane] != 0;
    e.linear = g.blend[lane] != 0;
    e.angle = g.angle[lane];
    e.sine = g.sine[lane];
    e.start = lane_quaternion(g.start, lane);
    e.end = lane_quaternion(g.end, lane);
    return e;
}

// A group joint by joint: the plain path, for groups the lanes leave alone.
void group_prepare_plainly(KFL_LINEAR_GROUP_TYPE* g, int32_t count, const uq_quaternion* start_keys,
                           const uq_quaternion* end_keys) {
    std::memset(g, 0, sizeof *g);
    for (int32_t lane = 0; lane < KFL_LINEAR_LANES; ++lane) {
        UQ_INTERP_DATA_TYPE e{};
        const uq_quaternion& from = lane < count ? start_keys[lane] : KFL_IDENTITY;
        const uq_quaternion& to = lane < count ? end_keys[lane] : KFL_IDENTITY;
        uq_linear_interp_joints_prepare(&e, 1, &from, &to);
        const int16_t start[4] = {e.start.w, e.start.axis.x, e.start.axis.y, e.start.axis.z};
        const int16_t end[4] = {e.end.w, e.end.axis.x, e.end.axis.y, e.end.axis.z};
        for (int c = 0; c < 4; ++c) {
            g->start[c][lane] = start[c];
            g->end[c][lane] = end[c];
        }
        g->cosine[lane] = e.cosine;
        g->hold[lane] = e.hold ? -1 : 0;
        if (e.hold) continue;
        g->angle[lane] = e.angle;
        g->sine[lane] = e.sine;
        g->blend[lane] = e.linear ? -1 : 0;
        const bool slerps = !e.linear;
        g->slerp[lane] = slerps ? -1 : 0;
        if (slerps && (e.angle == 0 || e.sine == 0)) g->odd = 1;
    }
}

void group_get_plainly(const KFL_LINEAR_GROUP_TYPE& g, int32_t count, uq_quaternion* out, int16_t t) {
    for (int32_t lane = 0; lane < count; ++lane) {
        const UQ_INTERP_DATA_TYPE e = lane_element(g, lane);
        uq_linear_interp_joints_get(&e, 1, &out[lane], t);
    }
}

#ifdef __SSE2__

// P(a, b) in every lane: the 32-bit product shifted right by 14, low 16 bits.
inline __m128i p14(__m128i a, __m128i b) {
    return _mm_or_si128(_mm_slli_epi16(_mm_mulhi_epi16(a, b), 2), _mm_srli_epi16(_mm_mullo_epi16(a, b), 14));
}

inline __m128i select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// table[index] in every lane (indexes read unsigned).
inline __m128i gather(const int16_t* table, __m128i index) {
    alignas(16) uint16_t i[KFL_LINEAR_LANES];
    _mm_store_si128(reinterpret_cast<__m128i*>(i), index);
    return _mm_setr_epi16(table[i[0]], table[i[1]], table[i[2]], table[i[3]], table[i[4]], table[i[5]], table[i[6]],
                          table[i[7]]);
}

// Eight joints' rotations, one lane each, component by component.
struct unit_lanes {
    __m128i c[4];
};

inline unit_lanes load_joints(const uq_quaternion* q) {
    const __m128i* p = reinterpret_cast<const __m128i*>(q);
    const __m128i r0 = _mm_loadu_si128(p), r1 = _mm_loadu_si128(p + 1), r2 = _mm_loadu_si128(p + 2),
                  r3 = _mm_loadu_si128(p + 3);
    const __m128i t0 = _mm_unpacklo_epi16(r0, r1), t1 = _mm_unpackhi_epi16(r0, r1);
    const __m128i t2 = _mm_unpacklo_epi16(r2, r3), t3 = _mm_unpackhi_epi16(r2, r3);
    const __m128i u0 = _mm_unpacklo_epi16(t0, t1), u1 = _mm_unpackhi_epi16(t0, t1); // w0-3 x0-3, y0-3 z0-3
    const __m128i u2 = _mm_unpacklo_epi16(t2, t3), u3 = _mm_unpackhi_epi16(t2, t3);
    return {{_mm_unpacklo_epi64(u0, u2), _mm_unpackhi_epi64(u0, u2), _mm_unpacklo_epi64(u1, u3),
             _mm_unpackhi_epi64(u1, u3)}};
}

inline void store_joints(uq_quaternion* out, const unit_lanes& q) {
    const __m128i wx0 = _mm_unpacklo_epi16(q.c[0], q.c[1]), wx1 = _mm_unpackhi_epi16(q.c[0], q.c[1]);
    const __m128i yz0 = _mm_unpacklo_epi16(q.c[2], q.c[3]), yz1 = _mm_unpackhi_epi16(q.c[2], q.c[3]);
    __m128i* p = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(p, _mm_unpacklo_epi32(wx0, yz0));
    _mm_storeu_si128(p + 1, _mm_unpackhi_epi32(wx0, yz0));
    _mm_storeu_si128(p + 2, _mm_unpacklo_epi32(wx1, yz1));
    _mm_storeu_si128(p + 3, _mm_unpackhi_epi32(wx1, yz1));
}

// Groups may live in blocks of any alignment: unaligned loads and stores throughout.
inline __m128i load(const int16_t (&a)[KFL_LINEAR_LANES]) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(a)); }
inline void store(int16_t (&a)[KFL_LINEAR_LANES], __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(a), v); }

// The lanes' 16-bit values widened to 32 bits: lanes 0-3, then 4-7.
inline __m128i widen_low(__m128i v) { return _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16); }
inline __m128i widen_high(__m128i v) { return _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16); }

// x times r, truncated toward zero, for x in four 32-bit lanes and r for lanes 0-1 and 2-3.
// With r = 16384 / d raised by a part in 2^40 this is (x 16384) / d exactly: the product lies
// beyond the quotient by less than a part in 2^39, away from zero, which carries a whole
// quotient past its value and no other past the next whole number (a quotient of integers
// below 2^31 that is not whole lies at least 1 / d from one).
inline __m128i scaled_quotients(__m128i x, __m128d r01, __m128d r23) {
    const __m128d x01 = _mm_cvtepi32_pd(x), x23 = _mm_cvtepi32_pd(_mm_shuffle_epi32(x, _MM_SHUFFLE(1, 0, 3, 2)));
    return _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_mul_pd(x01, r01)), _mm_cvttpd_epi32(_mm_mul_pd(x23, r23)));
}

// 16384 / d raised by a part in 2^40, for d in four 32-bit lanes: lanes 0-1 and 2-3.
inline void raised_reciprocals(__m128i d, __m128d* r01, __m128d* r23) {
    const __m128d top = _mm_set1_pd(16384.0), raise = _mm_set1_pd(1.0 + 0x1p-40);
    *r01 = _mm_mul_pd(_mm_div_pd(top, _mm_cvtepi32_pd(d)), raise);
    *r23 = _mm_mul_pd(_mm_div_pd(top, _mm_cvtepi32_pd(_mm_shuffle_epi32(d, _MM_SHUFFLE(1, 0, 3, 2)))), raise);
}

void group_prepare(KFL_LINEAR_GROUP_TYPE* g, const uq_quaternion* start_keys, const uq_quaternion* end_keys) {
    const unit_lanes q0 = load_joints(start_keys), q1 = load_joints(end_keys);
    __m128i cosine = _mm_setzero_si128();
    for (int c = 0; c < 4; ++c) cosine = _mm_add_epi16(cosine, p14(q0.c[c], q1.c[c]));
    cosine = _mm_min_epi16(_mm_max_epi16(cosine, _mm_set1_epi16(-16384)), _mm_set1_epi16(16384));
    const __m128i negative = _mm_cmplt_epi16(cosine, _mm_setzero_si128());
    auto negated = [negative](__m128i v) { return _mm_sub_epi16(_mm_xor_si128(v, negative), negative); };
    cosine = negated(cosine);
    __m128i hold = _mm_set1_epi16(-1);
    for (int c = 0; c < 4; ++c) {
        store(g->start[c], q0.c[c]);
        store(g->end[c], negated(q1.c[c]));
        const __m128i d = _mm_subs_epi16(q0.c[c], q1.c[c]);
        hold = _mm_and_si128(hold, _mm_and_si128(_mm_cmpgt_epi16(d, _mm_set1_epi16(-2)), _mm_cmplt_epi16(d, _mm_set1_epi16(2))));
    }
    store(g->cosine, cosine);
    store(g->hold, hold);
    const __m128i angle = gather(fr_arccos_table_ptr, _mm_add_epi16(_mm_srai_epi16(cosine, 4), _mm_set1_epi16(1024)));
    const __m128i sine = gather(fr_sin_table_ptr, _mm_srli_epi16(angle, 4));
    const __m128i linear =
        _mm_or_si128(_mm_cmpgt_epi16(_mm_sub_epi16(cosine, _mm_set1_epi16(16384)), _mm_set1_epi16(-101)),
                     _mm_and_si128(_mm_cmpgt_epi16(sine, _mm_set1_epi16(-101)), _mm_cmplt_epi16(sine, _mm_set1_epi16(101))));
    const __m128i slerp = _mm_andnot_si128(_mm_or_si128(hold, linear), _mm_set1_epi16(-1));
    // Angle and sine, as the record keeps them, are written only where the pair does not hold.
    store(g->angle, _mm_andnot_si128(hold, angle));
    store(g->sine, _mm_andnot_si128(hold, sine));
    store(g->blend, _mm_andnot_si128(hold, linear));
    store(g->slerp, slerp);
    const __m128i zero = _mm_or_si128(_mm_cmpeq_epi16(angle, _mm_setzero_si128()), _mm_cmpeq_epi16(sine, _mm_setzero_si128()));
    g->odd = _mm_movemask_epi8(_mm_and_si128(slerp, zero)) != 0;
    // Where there is nothing to divide by (no slerp) the reciprocal is 0.
    const __m128i divisor = select(slerp, sine, _mm_set1_epi16(1));
    __m128d r[4];
    raised_reciprocals(widen_low(divisor), &r[0], &r[1]);
    raised_reciprocals(widen_high(divisor), &r[2], &r[3]);
    const __m128i slerp_low = widen_low(slerp), slerp_high = widen_high(slerp);
    auto kept = [](__m128d v, __m128i mask) { return _mm_and_pd(v, _mm_castsi128_pd(mask)); };
    _mm_storeu_pd(&g->reciprocal[0], kept(r[0], _mm_unpacklo_epi32(slerp_low, slerp_low)));
    _mm_storeu_pd(&g->reciprocal[2], kept(r[1], _mm_unpackhi_epi32(slerp_low, slerp_low)));
    _mm_storeu_pd(&g->reciprocal[4], kept(r[2], _mm_unpacklo_epi32(slerp_high, slerp_high)));
    _mm_storeu_pd(&g->reciprocal[6], kept(r[3], _mm_unpackhi_epi32(slerp_high, slerp_high)));
}

// The slerped lanes: the blend of the keys by the sines of the angle's two parts, divided
// exactly by the angle's sine, then normalised as uq_normalize_quick does but for the last
// division, made in single precision: the lengths are exact, each component within a unit.
// Lanes whose values leave 16 bits are reported in `clip`.
unit_lanes group_slerp(const KFL_LINEAR_GROUP_TYPE& g, __m128i t, __m128i slerp, __m128i* clip) {
    const __m128i angle = load(g.angle);
    const __m128i travelled = p14(t, angle);
    const __m128i wa = gather(fr_sin_table_ptr, _mm_srli_epi16(_mm_sub_epi16(angle, travelled), 4));
    const __m128i wb = gather(fr_sin_table_ptr, _mm_srli_epi16(travelled, 4));
    __m128d r[4];
    for (int k = 0; k < 4; ++k) r[k] = _mm_loadu_pd(&g.reciprocal[2 * k]);
    const __m128i ones = _mm_set1_epi16(1);
    unit_lanes q;
    __m128i wide[4][2]; // the quotients before they are packed to 16 bits: lanes 0-3, 4-7
    __m128i s = _mm_setzero_si128();
    // The largest and smallest values met: a pack clips only to 32767 or -32768.
    __m128i most = _mm_set1_epi16(-32767), least = _mm_set1_epi16(32766);
    for (int c = 0; c < 4; ++c) {
        const __m128i pa = p14(wa, load(g.start[c])), pb = p14(wb, load(g.end[c]));
        // P(wa, a) + P(wb, b) in 32 bits, each product 16 bits; times 16384 over the sine.
        wide[c][0] = scaled_quotients(_mm_madd_epi16(_mm_unpacklo_epi16(pa, pb), ones), r[0], r[1]);
        wide[c][1] = scaled_quotients(_mm_madd_epi16(_mm_unpackhi_epi16(pa, pb), ones), r[2], r[3]);
        q.c[c] = _mm_packs_epi32(wide[c][0], wide[c][1]);
        most = _mm_max_epi16(most, q.c[c]);
        least = _mm_min_epi16(least, q.c[c]);
        s = _mm_add_epi16(s, p14(q.c[c], q.c[c]));
    }
    // Normalised unless the squared length s is at most 1 or within a unit of 16384.
    const __m128i keep = _mm_or_si128(_mm_cmplt_epi16(s, _mm_set1_epi16(2)),
                                      _mm_and_si128(_mm_cmpgt_epi16(s, _mm_set1_epi16(16382)),
                                                    _mm_cmplt_epi16(s, _mm_set1_epi16(16386))));
    const __m128i normalise = _mm_andnot_si128(keep, slerp);
    if (_mm_movemask_epi8(normalise)) {
        // The length floor(sqrt(s x 16384)): the float root rounded down, less one where it
        // rose past a whole number; lanes left as they are divide by 16384 / 16384.
        __m128 scale[2];
        for (int half = 0; half < 2; ++half) {
            const __m128i m = _mm_slli_epi32(half == 0 ? widen_low(s) : widen_high(s), 14);
            __m128i length = _mm_cvttps_epi32(_mm_sqrt_ps(_mm_cvtepi32_ps(m)));
            length = _mm_add_epi32(length, _mm_cmpgt_epi32(_mm_madd_epi16(length, length), m));
            const __m128i used = half == 0 ? widen_low(normalise) : widen_high(normalise);
            length = _mm_or_si128(_mm_and_si128(used, length), _mm_andnot_si128(used, _mm_set1_epi32(16384)));
            scale[half] = _mm_div_ps(_mm_set1_ps(16384.0f), _mm_cvtepi32_ps(length));
        }
        // q 16384 / length within a part in 2^23 (under 0.4 of a unit at the largest), truncated.
        for (int c = 0; c < 4; ++c) {
            q.c[c] = _mm_packs_epi32(_mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(wide[c][0]), scale[0])),
                                     _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(wide[c][1]), scale[1])));
            most = _mm_max_epi16(most, q.c[c]);
            least = _mm_min_epi16(least, q.c[c]);
        }
    }
    *clip = _mm_or_si128(_mm_cmpeq_epi16(most, _mm_set1_epi16(32767)), _mm_cmpeq_epi16(least, _mm_set1_epi16(-32768)));
    return q;
}

// Returns false when a slerped lane left 16 bits (the group then goes joint by joint).
bool group_get(const KFL_LINEAR_GROUP_TYPE& g, uq_quaternion* out, int16_t t) {
    unit_lanes result{{load(g.start[0]), load(g.start[1]), load(g.start[2]), load(g.start[3])}};
    const __m128i blend = load(g.blend), slerp = load(g.slerp);
    const __m128i tv = _mm_set1_epi16(t);
    if (_mm_movemask_epi8(blend)) {
        const __m128i sv = _mm_set1_epi16(static_cast<int16_t>(16384 - t));
        for (int c = 0; c < 4; ++c)
            result.c[c] = select(blend, _mm_add_epi16(p14(sv, result.c[c]), p14(tv, load(g.end[c]))), result.c[c]);
    }
    if (_mm_movemask_epi8(slerp)) {
        __m128i clip = _mm_setzero_si128();
        const unit_lanes q = group_slerp(g, tv, slerp, &clip);
        if (_mm_movemask_epi8(_mm_and_si128(clip, slerp))) return false;
        for (int c = 0; c < 4; ++c) result.c[c] = select(slerp, q.c[c], result.c[c]);
    }
    store_joints(out, result);
    return true;
}

#endif

} // namespace

int32_t kfl_linear_groups_f(int32_t joints) { return joints > 0 ? (joints + KFL_LINEAR_LANES - 1) / KFL_LINEAR_LANES : 0; }

void kfl_linear_prepare(KFL_LINEAR_GROUP_TYPE* groups, int32_t joints, const uq_quaternion* start_keys,
                        const uq_quaternion* end_keys) {
    const bool tables = fr_sin_table_ptr && fr_arccos_table_ptr;
    for (int32_t first = 0; first < joints; first += KFL_LINEAR_LANES) {
        KFL_LINEAR_GROUP_TYPE* g = &groups[group_of(first)];
        const int32_t count = joints - first < KFL_LINEAR_LANES ? joints - first : KFL_LINEAR_LANES;
#ifdef __SSE2__
        if (tables) {
            g->odd = 0;
            if (count == KFL_LINEAR_LANES) {
                group_prepare(g, start_keys + first, end_keys + first);
            } else {
                uq_quaternion from[KFL_LINEAR_LANES], to[KFL_LINEAR_LANES];
                for (int32_t lane = 0; lane < KFL_LINEAR_LANES; ++lane) {
                    from[lane] = lane < count ? start_keys[first + lane] : KFL_IDENTITY;
                    to[lane] = lane < count ? end_keys[first + lane] : KFL_IDENTITY;
                }
                group_prepare(g, from, to);
            }
            continue;
        }
#endif
        group_prepare_plainly(g, count, start_keys + first, end_keys + first);
    }
}

void kfl_linear_get(const KFL_LINEAR_GROUP_TYPE* groups, int32_t joints, uq_quaternion* out, int16_t t) {
    for (int32_t first = 0; first < joints; first += KFL_LINEAR_LANES) {
        const KFL_LINEAR_GROUP_TYPE& g = groups[group_of(first)];
        const int32_t count = joints - first < KFL_LINEAR_LANES ? joints - first : KFL_LINEAR_LANES;
#ifdef __SSE2__
        if (!g.odd) {
            if (count == KFL_LINEAR_LANES) {
                if (group_get(g, out + first, t)) continue;
            } else {
                uq_quaternion result[KFL_LINEAR_LANES];
                if (group_get(g, result, t)) {
                    std::memcpy(out + first, result, sizeof(uq_quaternion) * static_cast<size_t>(count));
                    continue;
                }
            }
        }
#endif
        group_get_plainly(g, count, out + first, t);
    }
}

void kfl_linear_element_get(const KFL_LINEAR_GROUP_TYPE* groups, int32_t j, UQ_INTERP_DATA_TYPE* element) {
    const KFL_LINEAR_GROUP_TYPE& g = groups[group_of(j)];
    const UQ_INTERP_DATA_TYPE e = lane_element(g, lane_of(j));
    if (e.hold) {
        element->cosine = e.cosine;
        element->hold = 1;
        element->start = e.start;
        element->end = e.end;
        return;
    }
    *element = e;
}
