#include "quaternion/key_frame_lanes.h"

#include <cstring>

#include "quaternion/quaternion_lanes.h"
#include "quaternion/trig_kernels.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr uq_quaternion KFL_IDENTITY = {16384, {0, 0, 0}};

// A group's worth of identity rotations.
void identity_fill(uq_quaternion (&q)[KFL_LINEAR_LANES]) {
    for (uq_quaternion& e : q) e = KFL_IDENTITY;
}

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
inline __m128i load(const int16_t (&a)[KFL_LINEAR_LANES]) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
}
inline void store(int16_t (&a)[KFL_LINEAR_LANES], __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(a), v); }

// The lanes' 16-bit values widened to 32 bits: lanes 0-3, then 4-7.
inline __m128i widen_low(__m128i v) { return _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16); }
inline __m128i widen_high(__m128i v) { return _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16); }

// x times r, truncated toward zero and packed, for x in eight 32-bit lanes (0-3, 4-7) and r
// 16384 / d rounded up to a float: (x 16384) / d or, past 16 bits, clipped as a pack clips.
// The product lies at or beyond the quotient, away from zero, by less than a part in 2^22:
// its truncation is the quotient's or one past it.
inline __m128i scaled_quotients(__m128i x_low, __m128i x_high, __m128 r_low, __m128 r_high) {
    return _mm_packs_epi32(_mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(x_low), r_low)),
                           _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(x_high), r_high)));
}

// Those quotients q of x = pa + pb (the two 16-bit products it sums) by d, 1 to 16384, made
// exact where they are not clipped: one past the quotient, the remainder x 16384 - q d (between
// -d and d, so that its low 16 bits are all of it) has the other sign than q, and q steps back
// toward zero.
inline __m128i exact_quotients(__m128i q, __m128i pa, __m128i pb, __m128i d) {
    const __m128i remainder = _mm_sub_epi16(_mm_slli_epi16(_mm_add_epi16(pa, pb), 14), _mm_mullo_epi16(q, d));
    const __m128i past = _mm_srai_epi16(_mm_mulhi_epi16(remainder, q), 15);
    const __m128i negative = _mm_srai_epi16(q, 15);
    return _mm_add_epi16(q, _mm_sub_epi16(_mm_xor_si128(past, negative), negative)); // past: q -1 or q +1
}

// 16384 / d rounded up to a float, for d in four 32-bit lanes from 1 to 32767: the quotient
// rounded to the nearest float lies within half a step of it, the next float up beyond it.
inline __m128 raised_reciprocals(__m128i d) {
    const __m128 nearest = _mm_div_ps(_mm_set1_ps(16384.0f), _mm_cvtepi32_ps(d));
    return _mm_castsi128_ps(_mm_add_epi32(_mm_castps_si128(nearest), _mm_set1_epi32(1)));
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
        hold = _mm_and_si128(
            hold, _mm_and_si128(_mm_cmpgt_epi16(d, _mm_set1_epi16(-2)), _mm_cmplt_epi16(d, _mm_set1_epi16(2))));
    }
    store(g->cosine, cosine);
    store(g->hold, hold);
    const __m128i angle = gather(fr_arccos_table_ptr, _mm_add_epi16(_mm_srai_epi16(cosine, 4), _mm_set1_epi16(1024)));
    const __m128i sine = gather(fr_sin_table_ptr, _mm_srli_epi16(angle, 4));
    const __m128i linear = _mm_or_si128(
        _mm_cmpgt_epi16(_mm_sub_epi16(cosine, _mm_set1_epi16(16384)), _mm_set1_epi16(-101)),
        _mm_and_si128(_mm_cmpgt_epi16(sine, _mm_set1_epi16(-101)), _mm_cmplt_epi16(sine, _mm_set1_epi16(101))));
    const __m128i slerp = _mm_andnot_si128(_mm_or_si128(hold, linear), _mm_set1_epi16(-1));
    // Angle and sine, as the record keeps them, are written only where the pair does not hold.
    store(g->angle, _mm_andnot_si128(hold, angle));
    store(g->sine, _mm_andnot_si128(hold, sine));
    store(g->blend, _mm_andnot_si128(hold, linear));
    store(g->slerp, slerp);
    const __m128i zero =
        _mm_or_si128(_mm_cmpeq_epi16(angle, _mm_setzero_si128()), _mm_cmpeq_epi16(sine, _mm_setzero_si128()));
    g->odd = _mm_movemask_epi8(_mm_and_si128(slerp, zero)) != 0;
    // Where there is nothing to divide by (no slerp) the reciprocal is 0.
    const __m128i divisor = select(slerp, sine, _mm_set1_epi16(1));
    auto kept = [](__m128 v, __m128i mask) { return _mm_and_ps(v, _mm_castsi128_ps(mask)); };
    _mm_storeu_ps(&g->reciprocal[0], kept(raised_reciprocals(widen_low(divisor)), widen_low(slerp)));
    _mm_storeu_ps(&g->reciprocal[4], kept(raised_reciprocals(widen_high(divisor)), widen_high(slerp)));
}

// A group between its stages: its values (slerped ones not yet normalised), the slerped lanes,
// their squared lengths, the largest and smallest slerped values met, the lanes to normalise
// and their scales (lanes 0-3, 4-7).
struct group_stage {
    unit_lanes q;
    __m128i slerp, s, most, least, normalise;
    __m128 scale[2];
};

// The slerped lanes before normalising: the blend of the keys by the sines of the angle's two
// parts, divided exactly by the angle's sine.
void group_slerp(const KFL_LINEAR_GROUP_TYPE& g, __m128i t, group_stage* st) {
    const __m128i angle = load(g.angle);
    const __m128i travelled = p14(t, angle);
    const __m128i wa = gather(fr_sin_table_ptr, _mm_srli_epi16(_mm_sub_epi16(angle, travelled), 4));
    const __m128i wb = gather(fr_sin_table_ptr, _mm_srli_epi16(travelled, 4));
    const __m128 r_low = _mm_loadu_ps(&g.reciprocal[0]), r_high = _mm_loadu_ps(&g.reciprocal[4]);
    const __m128i sine = load(g.sine);
    const __m128i ones = _mm_set1_epi16(1);
    for (int c = 0; c < 4; ++c) {
        const __m128i pa = p14(wa, load(g.start[c])), pb = p14(wb, load(g.end[c]));
        // P(wa, a) + P(wb, b) in 32 bits, each product 16 bits; times 16384 over the sine.
        const __m128i truncated = scaled_quotients(_mm_madd_epi16(_mm_unpacklo_epi16(pa, pb), ones),
                                                   _mm_madd_epi16(_mm_unpackhi_epi16(pa, pb), ones), r_low, r_high);
        // A clipped quotient marks its group before a step back could hide it.
        st->most = _mm_max_epi16(st->most, truncated);
        st->least = _mm_min_epi16(st->least, truncated);
        const __m128i q = exact_quotients(truncated, pa, pb, sine);
        st->s = _mm_add_epi16(st->s, p14(q, q));
        st->q.c[c] = select(st->slerp, q, st->q.c[c]);
    }
}

// The first stage: the start key where a pair holds, blends, and slerps before normalising.
void group_begin(const KFL_LINEAR_GROUP_TYPE& g, int16_t t, group_stage* st) {
    const __m128i tv = _mm_set1_epi16(t);
    for (int c = 0; c < 4; ++c) st->q.c[c] = load(g.start[c]);
    const __m128i blend = load(g.blend);
    st->slerp = load(g.slerp);
    st->s = _mm_setzero_si128();
    // The largest and smallest values met: a pack clips only to 32767 or -32768.
    st->most = _mm_set1_epi16(-32767);
    st->least = _mm_set1_epi16(32766);
    if (_mm_movemask_epi8(blend)) {
        const __m128i sv = _mm_set1_epi16(static_cast<int16_t>(16384 - t));
        for (int c = 0; c < 4; ++c)
            st->q.c[c] = select(blend, _mm_add_epi16(p14(sv, st->q.c[c]), p14(tv, load(g.end[c]))), st->q.c[c]);
    }
    if (_mm_movemask_epi8(st->slerp)) group_slerp(g, tv, st);
}

// The second stage: where the slerped lanes' squared lengths ask for it, 16384 over their
// lengths, the lengths exact.
void group_scale(group_stage& st) {
    // Normalised unless the squared length s is at most 1 or within a unit of 16384.
    const __m128i keep = _mm_or_si128(
        _mm_cmplt_epi16(st.s, _mm_set1_epi16(2)),
        _mm_and_si128(_mm_cmpgt_epi16(st.s, _mm_set1_epi16(16382)), _mm_cmplt_epi16(st.s, _mm_set1_epi16(16386))));
    st.normalise = _mm_andnot_si128(keep, st.slerp);
    if (_mm_movemask_epi8(st.normalise)) {
        // The length floor(sqrt(s x 16384)): the float root rounded down, less one where it
        // rose past a whole number; lanes left as they are divide by 16384 / 16384.
        for (int half = 0; half < 2; ++half) {
            const __m128i m = _mm_slli_epi32(half == 0 ? widen_low(st.s) : widen_high(st.s), 14);
            __m128i length = _mm_cvttps_epi32(_mm_sqrt_ps(_mm_cvtepi32_ps(m)));
            length = _mm_add_epi32(length, _mm_cmpgt_epi32(_mm_madd_epi16(length, length), m));
            const __m128i used = half == 0 ? widen_low(st.normalise) : widen_high(st.normalise);
            length = _mm_or_si128(_mm_and_si128(used, length), _mm_andnot_si128(used, _mm_set1_epi32(16384)));
            st.scale[half] = _mm_div_ps(_mm_set1_ps(16384.0f), _mm_cvtepi32_ps(length));
        }
    }
}

// The last stage: the slerped lanes normalised as uq_normalize_quick does but for the last
// division, made in single precision (each component within a unit), and the group written.
// Returns false when a slerped lane left 16 bits (the group then goes joint by joint).
bool group_end(group_stage& st, uq_quaternion* out) {
    if (_mm_movemask_epi8(st.normalise)) {
        // q 16384 / length within a part in 2^23 (under 0.4 of a unit at the largest), truncated.
        // A quotient a pack clipped has already marked its group for the joint-by-joint way.
        for (int c = 0; c < 4; ++c) {
            const __m128i q =
                _mm_packs_epi32(_mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(widen_low(st.q.c[c])), st.scale[0])),
                                _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(widen_high(st.q.c[c])), st.scale[1])));
            st.most = _mm_max_epi16(st.most, q);
            st.least = _mm_min_epi16(st.least, q);
            st.q.c[c] = select(st.slerp, q, st.q.c[c]);
        }
    }
    const __m128i clip = _mm_or_si128(_mm_cmpeq_epi16(st.most, _mm_set1_epi16(32767)),
                                      _mm_cmpeq_epi16(st.least, _mm_set1_epi16(-32768)));
    if (_mm_movemask_epi8(_mm_and_si128(clip, st.slerp))) return false;
    store_joints(out, st.q);
    return true;
}

#endif

} // namespace

int32_t kfl_linear_groups_f(int32_t joints) {
    return joints > 0 ? (joints + KFL_LINEAR_LANES - 1) / KFL_LINEAR_LANES : 0;
}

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
                identity_fill(from);
                identity_fill(to);
                std::memcpy(from, start_keys + first, sizeof(uq_quaternion) * static_cast<size_t>(count));
                std::memcpy(to, end_keys + first, sizeof(uq_quaternion) * static_cast<size_t>(count));
                group_prepare(g, from, to);
            }
            continue;
        }
#endif
        group_prepare_plainly(g, count, start_keys + first, end_keys + first);
    }
}

void kfl_linear_get(const KFL_LINEAR_GROUP_TYPE* groups, int32_t joints, uq_quaternion* out, int16_t t) {
#ifdef __SSE2__
    // A run of groups taken a stage at a time (blended and slerped, then their lengths, then
    // normalised): one group's square roots and divisions overlap the next group's work rather
    // than holding it back.
    constexpr int32_t kStaged = 8;
    group_stage stages[kStaged];
    for (int32_t run = 0; run < joints; run += kStaged * KFL_LINEAR_LANES) {
        const int32_t end = joints - run < kStaged * KFL_LINEAR_LANES ? joints : run + kStaged * KFL_LINEAR_LANES;
        for (int32_t first = run; first < end; first += KFL_LINEAR_LANES) {
            const KFL_LINEAR_GROUP_TYPE& g = groups[group_of(first)];
            if (!g.odd) group_begin(g, t, &stages[group_of(first - run)]);
        }
        for (int32_t first = run; first < end; first += KFL_LINEAR_LANES)
            if (!groups[group_of(first)].odd) group_scale(stages[group_of(first - run)]);
        for (int32_t first = run; first < end; first += KFL_LINEAR_LANES) {
            const KFL_LINEAR_GROUP_TYPE& g = groups[group_of(first)];
            group_stage& st = stages[group_of(first - run)];
            const int32_t count = end - first < KFL_LINEAR_LANES ? end - first : KFL_LINEAR_LANES;
            if (!g.odd) {
                if (count == KFL_LINEAR_LANES) {
                    if (group_end(st, out + first)) continue;
                } else {
                    uq_quaternion result[KFL_LINEAR_LANES];
                    if (group_end(st, result)) {
                        std::memcpy(out + first, result, sizeof(uq_quaternion) * static_cast<size_t>(count));
                        continue;
                    }
                }
            }
            group_get_plainly(g, count, out + first, t);
        }
    }
#else
    for (int32_t first = 0; first < joints; first += KFL_LINEAR_LANES) {
        const int32_t count = joints - first < KFL_LINEAR_LANES ? joints - first : KFL_LINEAR_LANES;
        group_get_plainly(groups[group_of(first)], count, out + first, t);
    }
#endif
}

void kfl_linear_elements_get(const KFL_LINEAR_GROUP_TYPE* groups, int32_t joints, UQ_INTERP_DATA_TYPE* elements) {
    for (int32_t j = 0; j < joints; ++j) {
        const KFL_LINEAR_GROUP_TYPE& g = groups[group_of(j)];
        const int32_t lane = lane_of(j);
        UQ_INTERP_DATA_TYPE& e = elements[j];
        e.cosine = g.cosine[lane];
        e.hold = g.hold[lane] != 0;
        e.start = lane_quaternion(g.start, lane);
        e.end = lane_quaternion(g.end, lane);
        if (e.hold) continue;
        e.linear = g.blend[lane] != 0;
        e.angle = g.angle[lane];
        e.sine = g.sine[lane];
    }
}

// Spline ------------------------------------------------------------------------------------

namespace {

int32_t spline_groups_f(int32_t joints) { return joints > 0 ? (joints + KFL_SPLINE_LANES - 1) / KFL_SPLINE_LANES : 1; }

bool spline_counts_valid(const int32_t* counts) { return counts[0] >= 0 && counts[1] >= 1 && counts[2] >= 0; }

// Lane k's value the joint-by-joint way: the element prepared from its keys when first needed.
uq_quaternion spline_lane_plainly(const KFL_SPLINE_TYPE& spline, KFL_SPLINE_GROUP_TYPE& g, int32_t lane, int32_t step) {
    QTS_INTERP_DATA_TYPE& element = g.element[lane];
    if (!(g.ready & (1 << lane))) {
        quaternion q[4];
        for (int k = 0; k < 4; ++k) uq_convert_unit_to_float(&q[k], &g.keys[k][lane]);
        qts_interp_init_joints(&element, 1, &q[0], &q[1], &q[2], &q[3], spline.counts);
        g.ready |= 1 << lane;
    }
    quaternion f;
    qts_interpolate(&element, &f, step);
    qt_normalize(&f);
    uq_quaternion u;
    uq_convert_float_to_unit(&u, &f);
    return u;
}

#ifdef __SSE2__

constexpr float kPi = 3.14159274f;
constexpr float kHalfPi = 1.57079637f;

inline __m128 lanes_load(const float (&a)[KFL_SPLINE_LANES]) { return _mm_loadu_ps(a); }
inline void lanes_put(float (&a)[KFL_SPLINE_LANES], __m128 v) { _mm_storeu_ps(a, v); }
inline __m128 mask_load(const int32_t (&a)[KFL_SPLINE_LANES]) {
    return _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)));
}
inline void mask_put(int32_t (&a)[KFL_SPLINE_LANES], __m128 m) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(a), _mm_castps_si128(m));
}
inline lanes_quaternion quaternion_load(const float (&q)[4][KFL_SPLINE_LANES]) {
    return {lanes_load(q[0]), lanes_load(q[1]), lanes_load(q[2]), lanes_load(q[3])};
}
inline void quaternion_put(float (&q)[4][KFL_SPLINE_LANES], const lanes_quaternion& v) {
    lanes_put(q[0], v.w), lanes_put(q[1], v.x), lanes_put(q[2], v.y), lanes_put(q[3], v.z);
}

// Four joints' 2.14 keys as floats (each component / 16384).
lanes_quaternion unit_keys_load(const uq_quaternion* q) {
    const __m128i r0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i r1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 2));
    const __m128i t0 = _mm_unpacklo_epi16(r0, r1), t1 = _mm_unpackhi_epi16(r0, r1);
    const __m128i wx = _mm_unpacklo_epi16(t0, t1), yz = _mm_unpackhi_epi16(t0, t1); // w0-3 x0-3, y0-3 z0-3
    const __m128 unit = _mm_set1_ps(1.0f / 16384.0f);
    auto f = [unit](__m128i v) { return _mm_mul_ps(_mm_cvtepi32_ps(v), unit); };
    return {f(widen_low(wx)), f(widen_high(wx)), f(widen_low(yz)), f(widen_high(yz))};
}

// Four joints' float rotations into 2.14, stored joint after joint (each component times 16384, truncated).
void unit_lanes_store(uq_quaternion* out, const lanes_quaternion& q) {
    const __m128 scale = _mm_set1_ps(16384.0f);
    auto unit = [scale](__m128 a, __m128 b) {
        return _mm_packs_epi32(_mm_cvttps_epi32(_mm_mul_ps(a, scale)), _mm_cvttps_epi32(_mm_mul_ps(b, scale)));
    };
    const __m128i wx = unit(q.w, q.x), yz = unit(q.y, q.z);
    const __m128i wy = _mm_unpacklo_epi16(wx, yz), xz = _mm_unpackhi_epi16(wx, yz);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(wy, xz));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2), _mm_unpackhi_epi16(wy, xz));
}

// qt_dot, lane by lane.
inline __m128 dot(const lanes_quaternion& a, const lanes_quaternion& b) {
    return _mm_add_ps(_mm_mul_ps(a.w, b.w),
                      _mm_add_ps(_mm_add_ps(_mm_mul_ps(a.x, b.x), _mm_mul_ps(a.y, b.y)), _mm_mul_ps(a.z, b.z)));
}

inline lanes_quaternion scaled(const lanes_quaternion& q, __m128 k) {
    return {_mm_mul_ps(q.w, k), _mm_mul_ps(q.x, k), _mm_mul_ps(q.y, k), _mm_mul_ps(q.z, k)};
}

inline lanes_quaternion summed(const lanes_quaternion& a, const lanes_quaternion& b) {
    return {_mm_add_ps(a.w, b.w), _mm_add_ps(a.x, b.x), _mm_add_ps(a.y, b.y), _mm_add_ps(a.z, b.z)};
}

inline lanes_quaternion chosen(__m128 mask, const lanes_quaternion& yes, const lanes_quaternion& no) {
    return {lanes_select(mask, yes.w, no.w), lanes_select(mask, yes.x, no.x), lanes_select(mask, yes.y, no.y),
            lanes_select(mask, yes.z, no.z)};
}

// qt_neighbour: b negated where its dot product with a is negative.
inline lanes_quaternion neighboured(const lanes_quaternion& a, const lanes_quaternion& b) {
    const __m128 sign = _mm_and_ps(_mm_cmplt_ps(dot(a, b), _mm_setzero_ps()), _mm_set1_ps(-0.0f));
    return {_mm_xor_ps(b.w, sign), _mm_xor_ps(b.x, sign), _mm_xor_ps(b.y, sign), _mm_xor_ps(b.z, sign)};
}

inline __m128 vector_length(const lanes_quaternion& q) {
    return _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(q.x, q.x), _mm_mul_ps(q.y, q.y)), _mm_mul_ps(q.z, q.z)));
}

// sin x for 0 <= x <= pi.
inline __m128 sin_half_turn(__m128 x) { return tk_sin_quarter_lanes(_mm_min_ps(x, _mm_sub_ps(_mm_set1_ps(kPi), x))); }

// acos c for -1 <= c <= 1.
inline __m128 acos_signed(__m128 c) {
    const __m128 a = tk_acos_unit_lanes(lanes_abs(c));
    return lanes_select(_mm_cmplt_ps(c, _mm_setzero_ps()), _mm_sub_ps(_mm_set1_ps(kPi), a), a);
}

// qt_log: (0, v atan2(|v|, w) / |v|), 0 for a null vector.
inline lanes_quaternion logarithm(const lanes_quaternion& q) {
    const __m128 s = vector_length(q);
    const __m128 k = _mm_and_ps(_mm_div_ps(tk_atan2_upper_lanes(s, q.w), s), _mm_cmpgt_ps(s, _mm_setzero_ps()));
    return {_mm_setzero_ps(), _mm_mul_ps(q.x, k), _mm_mul_ps(q.y, k), _mm_mul_ps(q.z, k)};
}

// qt_exp of the vector part; lanes whose angle passes pi (beyond the kernels) are marked.
inline lanes_quaternion exponential(const lanes_quaternion& v, __m128* beyond) {
    const __m128 a = vector_length(v);
    *beyond = _mm_or_ps(*beyond, _mm_cmpgt_ps(a, _mm_set1_ps(kPi)));
    const __m128 cosine = tk_sin_quarter_lanes(_mm_sub_ps(_mm_set1_ps(kHalfPi), a));
    const __m128 k =
        lanes_select(_mm_cmple_ps(a, _mm_set1_ps(1e-4f)), _mm_set1_ps(1.0f), _mm_div_ps(sin_half_turn(a), a));
    return {cosine, _mm_mul_ps(v.x, k), _mm_mul_ps(v.y, k), _mm_mul_ps(v.z, k)};
}

// qt_bias: 1 - 2 la / (la + lb), 0 where both vanish.
inline __m128 bias(__m128 la, __m128 lb) {
    const __m128 sum = _mm_add_ps(la, lb);
    const __m128 b = _mm_sub_ps(_mm_set1_ps(1.0f), _mm_div_ps(_mm_mul_ps(_mm_set1_ps(2.0f), la), sum));
    return _mm_andnot_ps(_mm_cmple_ps(lanes_abs(sum), _mm_set1_ps(1e-4f)), b);
}

// (u g + v h) x -0.25, the four components alike.
inline lanes_quaternion control_sum(const lanes_quaternion& u, __m128 g, const lanes_quaternion& v, __m128 h) {
    return scaled(summed(scaled(u, g), scaled(v, h)), _mm_set1_ps(-0.25f));
}

// The lanes whose ends are nearly equal (blended) and nearly opposite, as a run sees them.
inline __m128 near_ends(__m128 c) {
    const __m128 d = _mm_sub_ps(c, _mm_set1_ps(1.0f));
    return _mm_and_ps(_mm_cmpgt_ps(d, _mm_set1_ps(-0.001f)), _mm_cmplt_ps(d, _mm_set1_ps(0.001f)));
}
inline __m128 opposite_ends(__m128 c) {
    const __m128 d = _mm_add_ps(c, _mm_set1_ps(1.0f));
    return _mm_and_ps(_mm_cmpgt_ps(d, _mm_set1_ps(-0.001f)), _mm_cmplt_ps(d, _mm_set1_ps(0.001f)));
}

// A slerp run of values at t = dt, 2 dt, ... from p to q: blended ends where they are near, else
// the angle and both ends divided by its sine. Lanes with opposite ends are marked.
void run_prepare(float (&ends)[2][4][KFL_SPLINE_LANES], float (&theta)[KFL_SPLINE_LANES],
                 float (&step)[KFL_SPLINE_LANES], float (&at)[KFL_SPLINE_LANES], int32_t (&blends)[KFL_SPLINE_LANES],
                 const lanes_quaternion& p, const lanes_quaternion& q, __m128 dt, __m128* opposite) {
    const __m128 c = dot(p, q);
    const __m128 near = near_ends(c), other = opposite_ends(c);
    *opposite = _mm_or_ps(*opposite, other);
    const __m128 general = _mm_andnot_ps(_mm_or_ps(near, other), _mm_castsi128_ps(_mm_set1_epi32(-1)));
    const __m128 inverse = _mm_div_ps(_mm_set1_ps(1.0f), tk_sine_of_cosine_lanes(lanes_abs(c)));
    quaternion_put(ends[0], chosen(general, scaled(p, inverse), p));
    quaternion_put(ends[1], chosen(general, scaled(q, inverse), q));
    const __m128 angle = _mm_and_ps(general, acos_signed(c));
    lanes_put(theta, angle);
    lanes_put(step, _mm_mul_ps(dt, angle));
    lanes_put(at, _mm_mul_ps(dt, angle));
    mask_put(blends, near);
}

// Value j of a run: its ends by the sines of the angle's two parts, or blended by t_j = dt + j dt.
// Inline: returned through memory, the lanes would make a round trip per call.
inline lanes_quaternion run_value(const float (&ends)[2][4][KFL_SPLINE_LANES], const float (&theta)[KFL_SPLINE_LANES],
                                  const float (&at)[KFL_SPLINE_LANES], const int32_t (&blends)[KFL_SPLINE_LANES],
                                  __m128 tj) {
    const __m128 a = lanes_load(at), near = mask_load(blends);
    const __m128 wp =
        lanes_select(near, _mm_sub_ps(_mm_set1_ps(1.0f), tj), sin_half_turn(_mm_sub_ps(lanes_load(theta), a)));
    const __m128 wq = lanes_select(near, tj, sin_half_turn(a));
    return summed(scaled(quaternion_load(ends[0]), wp), scaled(quaternion_load(ends[1]), wq));
}

void spline_group_prepare(const KFL_SPLINE_TYPE& spline, KFL_SPLINE_GROUP_TYPE* g, __m128 f1, __m128 f2) {
    const lanes_quaternion q0 = unit_keys_load(g->keys[0]), q1 = unit_keys_load(g->keys[1]);
    const lanes_quaternion q2 = unit_keys_load(g->keys[2]), q3 = unit_keys_load(g->keys[3]);
    const lanes_quaternion k2 = neighboured(q1, q2);
    const lanes_quaternion near0 = neighboured(q1, q0), near3 = neighboured(k2, q3);
    quaternion_put(g->start, q1);
    quaternion_put(g->end, k2);
    const lanes_quaternion inverse1 = lanes_invert(q1), inverse2 = lanes_invert(k2);
    const lanes_quaternion ta = logarithm(lanes_multiply(inverse1, near0));
    const lanes_quaternion tb = logarithm(lanes_multiply(inverse1, k2));
    const lanes_quaternion td = logarithm(lanes_multiply(inverse2, near3));
    const __m128 la = vector_length(ta), lb = vector_length(tb), ld = vector_length(td);
    const __m128 bias1 = bias(la, lb), bias2 = bias(lb, ld);
    const __m128 one = _mm_set1_ps(1.0f), two = _mm_set1_ps(2.0f);
    // Holds where the middle tangent is at most 1e-4; lanes too near that edge go joint by joint.
    const __m128 limit = _mm_set1_ps(1e-4f);
    mask_put(g->hold, _mm_cmple_ps(lb, limit));
    __m128 plain = _mm_cmplt_ps(lanes_abs(_mm_sub_ps(lb, limit)), _mm_set1_ps(1e-7f));
    const lanes_quaternion tc = {ta.w, _mm_xor_ps(tb.x, _mm_set1_ps(-0.0f)), _mm_xor_ps(tb.y, _mm_set1_ps(-0.0f)),
                                 _mm_xor_ps(tb.z, _mm_set1_ps(-0.0f))};
    const lanes_quaternion sum_a = control_sum(ta, _mm_mul_ps(_mm_add_ps(bias1, one), f1), tb,
                                               _mm_sub_ps(two, _mm_mul_ps(_mm_sub_ps(one, bias1), f1)));
    const lanes_quaternion sum_b = control_sum(tc, _mm_sub_ps(two, _mm_mul_ps(_mm_add_ps(bias2, one), f2)), td,
                                               _mm_mul_ps(_mm_sub_ps(one, bias2), f2));
    const lanes_quaternion a = lanes_multiply(q1, exponential(sum_a, &plain));
    const lanes_quaternion b = lanes_multiply(k2, exponential(sum_b, &plain));
    const __m128 dt = _mm_set1_ps(spline.dt);
    run_prepare(g->curve, g->curve_theta, g->curve_step, g->curve_at, g->curve_blends, q1, k2, dt, &plain);
    run_prepare(g->control, g->control_theta, g->control_step, g->control_at, g->control_blends, a, b, dt, &plain);
    mask_put(g->plain, _mm_andnot_ps(mask_load(g->hold), plain));
}

// The group's values at step 1 .. n - 1 (runs advanced to value step - 1), before normalising;
// lanes whose blend has opposite ends are marked.
lanes_quaternion spline_group_between(const KFL_SPLINE_TYPE& spline, KFL_SPLINE_GROUP_TYPE* g, int32_t step,
                                      __m128* opposite) {
    const int32_t j = step - 1;
    // The angles advance by adding one step per value, as a run computes them.
    if (j < g->cursor) {
        g->cursor = 0;
        lanes_put(g->curve_at, _mm_mul_ps(_mm_set1_ps(spline.dt), lanes_load(g->curve_theta)));
        lanes_put(g->control_at, _mm_mul_ps(_mm_set1_ps(spline.dt), lanes_load(g->control_theta)));
    }
    if (j > g->cursor) {
        __m128 curve_at = lanes_load(g->curve_at), control_at = lanes_load(g->control_at);
        const __m128 curve_step = lanes_load(g->curve_step), control_step = lanes_load(g->control_step);
        for (; g->cursor < j; ++g->cursor) {
            curve_at = _mm_add_ps(curve_at, curve_step);
            control_at = _mm_add_ps(control_at, control_step);
        }
        lanes_put(g->curve_at, curve_at);
        lanes_put(g->control_at, control_at);
    }
    const __m128 tj = _mm_set1_ps(spline.dt + static_cast<float>(j) * spline.dt);
    const lanes_quaternion on_curve = run_value(g->curve, g->curve_theta, g->curve_at, g->curve_blends, tj);
    const lanes_quaternion on_control = run_value(g->control, g->control_theta, g->control_at, g->control_blends, tj);
    // One slerp value at the blend from the point on the keys' run to the one on the control run.
    const __m128 c = dot(on_curve, on_control);
    const __m128 near = near_ends(c);
    *opposite = opposite_ends(c);
    const __m128 blend = _mm_set1_ps(spline.blend);
    const __m128 theta = acos_signed(c), travelled = _mm_mul_ps(blend, theta);
    // Near lanes are blended by the same sums with 1 for the sine's inverse (a product by 1 is
    // exact) and the blend's weights for the sines, so that only the weights are chosen.
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 inverse = lanes_select(near, one, _mm_div_ps(one, tk_sine_of_cosine_lanes(lanes_abs(c))));
    const __m128 wp = lanes_select(near, _mm_sub_ps(one, blend), sin_half_turn(_mm_sub_ps(theta, travelled)));
    const __m128 wq = lanes_select(near, blend, sin_half_turn(travelled));
    return summed(scaled(scaled(on_curve, inverse), wp), scaled(scaled(on_control, inverse), wq));
}

// Writes the group's lanes (count of them) at the step; lanes the lanes leave alone go joint by joint.
void spline_group_get(const KFL_SPLINE_TYPE& spline, KFL_SPLINE_GROUP_TYPE* g, int32_t count, uq_quaternion* out,
                      int32_t step) {
    const __m128 hold = mask_load(g->hold);
    __m128 plain = mask_load(g->plain);
    lanes_quaternion q = quaternion_load(g->start);
    const bool between = step > 0 && step < spline.counts[1];
    if (step >= spline.counts[1]) {
        q = chosen(hold, q, quaternion_load(g->end));
    } else if (between) {
        __m128 opposite;
        q = chosen(hold, q, spline_group_between(spline, g, step, &opposite));
        plain = _mm_or_ps(plain, _mm_andnot_ps(hold, opposite));
    }
    q = lanes_normalize(q);
    // Keys come through bit for bit as the float path has them. A value computed in between
    // that lies next to the identity goes joint by joint: the normalisation's last step (a w
    // of 1 or more becomes the identity) hangs on its last bit. So does anything beyond 2.
    if (between) plain = _mm_or_ps(plain, _mm_andnot_ps(hold, _mm_cmpge_ps(lanes_abs(q.w), _mm_set1_ps(0.999999f))));
    const __m128 two = _mm_set1_ps(2.0f);
    const __m128 usual = _mm_and_ps(_mm_and_ps(_mm_cmple_ps(lanes_abs(q.w), two), _mm_cmple_ps(lanes_abs(q.x), two)),
                                    _mm_and_ps(_mm_cmple_ps(lanes_abs(q.y), two), _mm_cmple_ps(lanes_abs(q.z), two)));
    plain = _mm_or_ps(plain, _mm_andnot_ps(usual, _mm_castsi128_ps(_mm_set1_epi32(-1))));
    const int32_t plain_lanes = _mm_movemask_ps(plain) & ((1 << count) - 1);
    if (!plain_lanes && count == KFL_SPLINE_LANES) {
        unit_lanes_store(out, q);
        return;
    }
    uq_quaternion result[KFL_SPLINE_LANES];
    unit_lanes_store(result, q);
    for (int32_t lane = 0; lane < count; ++lane)
        out[lane] = plain_lanes & (1 << lane) ? spline_lane_plainly(spline, *g, lane, step) : result[lane];
}

#endif

} // namespace

int32_t kfl_spline_size_f(int32_t joints) {
    return static_cast<int32_t>(offsetof(KFL_SPLINE_TYPE, groups) +
                                sizeof(KFL_SPLINE_GROUP_TYPE) * spline_groups_f(joints));
}

void kfl_spline_prepare(KFL_SPLINE_TYPE* spline, int32_t joints, const uq_quaternion* previous_keys,
                        const uq_quaternion* start_keys, const uq_quaternion* end_keys, const uq_quaternion* next_keys,
                        const int32_t* step_counts) {
    for (int k = 0; k < 3; ++k) spline->counts[k] = step_counts[k];
    spline->valid = spline_counts_valid(step_counts);
    const int32_t n = spline->valid ? step_counts[1] : 1;
    spline->dt = 1.0f / static_cast<float>(n);
    spline->blend = (spline->dt - spline->dt * spline->dt) * 2;
    const uq_quaternion* keys[4] = {previous_keys, start_keys, end_keys, next_keys};
    for (int32_t first = 0; first < joints; first += KFL_SPLINE_LANES) {
        KFL_SPLINE_GROUP_TYPE* g = &spline->groups[first / KFL_SPLINE_LANES];
        const int32_t count = joints - first < KFL_SPLINE_LANES ? joints - first : KFL_SPLINE_LANES;
        for (int k = 0; k < 4; ++k)
            for (int32_t lane = 0; lane < KFL_SPLINE_LANES; ++lane)
                g->keys[k][lane] = lane < count ? keys[k][first + lane] : KFL_IDENTITY;
        g->cursor = 0;
        g->ready = 0;
#ifdef __SSE2__
        if (spline->valid) {
            const int64_t wide = n; // keys may be billions of frames apart
            const float f1 = static_cast<float>(2 * wide) / static_cast<float>(wide + step_counts[0]);
            const float f2 = static_cast<float>(2 * wide) / static_cast<float>(step_counts[2] + wide);
            spline_group_prepare(*spline, g, _mm_set1_ps(f1), _mm_set1_ps(f2));
        } else {
            // Counts no interval has: every joint holds its start key.
            const lanes_quaternion start = unit_keys_load(g->keys[1]);
            quaternion_put(g->start, start);
            quaternion_put(g->end, start);
            mask_put(g->hold, _mm_castsi128_ps(_mm_set1_epi32(-1)));
            mask_put(g->plain, _mm_setzero_ps());
        }
#endif
    }
}

void kfl_spline_get(KFL_SPLINE_TYPE* spline, int32_t joints, uq_quaternion* out, int32_t step) {
    for (int32_t first = 0; first < joints; first += KFL_SPLINE_LANES) {
        KFL_SPLINE_GROUP_TYPE* g = &spline->groups[first / KFL_SPLINE_LANES];
        const int32_t count = joints - first < KFL_SPLINE_LANES ? joints - first : KFL_SPLINE_LANES;
#ifdef __SSE2__
        spline_group_get(*spline, g, count, out + first, step);
#else
        for (int32_t lane = 0; lane < count; ++lane) out[first + lane] = spline_lane_plainly(*spline, *g, lane, step);
#endif
    }
}
