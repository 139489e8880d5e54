#include "dance/laban_linear.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "skeleton/joint.h"
#include "skeleton/joint_values.h"
#include "skeleton/skeleton_joint_ranges.h"

namespace {

LLI_INTERP_DATA_TYPE* elements_of(DT_DATA_HNDL data) {
    return reinterpret_cast<LLI_INTERP_DATA_TYPE*>(dt_data_element_index_ptr_get_f(data, 0));
}

LLI_MOTION_TYPE* motions_of(DT_DATA_HNDL data) {
    return reinterpret_cast<LLI_MOTION_TYPE*>(dtm_data_memory_only_field_ptr_get_f(data));
}

// The data's block: its motions, then its twist axes, each 16-aligned.
size_t motions_size(int32_t count) {
    return (sizeof(LLI_MOTION_TYPE) * static_cast<size_t>(count > 0 ? count : 1) + 15) & ~size_t{15};
}
size_t motions_and_axes_size(int32_t count) {
    return motions_size(count) + ((sizeof(coord3) * static_cast<size_t>(count > 0 ? count : 1) + 15) & ~size_t{15});
}
coord3* axes_of(DT_DATA_HNDL data, int32_t count) {
    return reinterpret_cast<coord3*>(reinterpret_cast<char*>(motions_of(data)) + motions_size(count));
}

bool within_one_unit(const uq_quaternion& a, const uq_quaternion& b) {
    return std::abs(a.w - b.w) <= 1 && std::abs(a.axis.x - b.axis.x) <= 1 && std::abs(a.axis.y - b.axis.y) <= 1 &&
           std::abs(a.axis.z - b.axis.z) <= 1;
}

// Joints prepared and evaluated together: a whole figure in one go, but for the largest.
constexpr int32_t kLabanBlock = 64;

// Whether the element turns about its own axis (not holding, not a later joint of a range).
bool moves(const LLI_INTERP_DATA_TYPE& e) { return !e.hold && (!e.in_range || e.first_of_range); }

int16_t fraction_between(double time, int32_t before, int32_t after) {
    return static_cast<int16_t>(static_cast<int32_t>((time - before) / (after - before) * 16384.0));
}

// The elements standing for joints first..first + count, for marking the ranges they lie in.
struct range_marks {
    LLI_INTERP_DATA_TYPE* elements;
    int32_t count;
    int16_t first;
};

void range_mark(int16_t joint, const JTR_JOINT_RANGE_TYPE* range, void* user) {
    auto* marks = static_cast<range_marks*>(user);
    const int32_t n = joint - marks->first;
    if (n < 0 || n >= marks->count || marks->elements[n].in_range) return; // the first range holding it wins
    marks->elements[n].in_range = 1;
    marks->elements[n].range = *range;
}

// Keeps the walk of the range whose first joint element n stands for, as links between the
// motions of its elements, when every joint walked is an element of that range and none comes
// twice; otherwise the skeleton walks the range each time.
void range_walk_keep(const LLI_INTERP_DATA_TYPE* elements, LLI_MOTION_TYPE* motions, int32_t count, int16_t first,
                     int32_t n, DT_DATA_HNDL skeleton) {
    const JTR_JOINT_RANGE_TYPE& range = elements[n].range;
    motions[n].range_walk = -1;
    std::vector<int16_t> walk(static_cast<size_t>(count));
    const int16_t walked = sjv_joint_range_walk_get(skeleton, &range, walk.data(), static_cast<int16_t>(count));
    if (walked <= 0) return;
    std::vector<bool> seen(static_cast<size_t>(count));
    for (int16_t i = 0; i < walked; ++i) {
        const int32_t k = walk[static_cast<size_t>(i)] - first;
        if (k < 0 || k >= count || seen[static_cast<size_t>(k)] || !elements[k].in_range ||
            elements[k].range.start_joint != range.start_joint || elements[k].range.end_joint != range.end_joint)
            return;
        seen[static_cast<size_t>(k)] = true;
        walk[static_cast<size_t>(i)] = static_cast<int16_t>(k);
    }
    for (int16_t i = 0; i < walked; ++i)
        motions[walk[static_cast<size_t>(i)]].range_next =
            i + 1 < walked ? walk[static_cast<size_t>(i) + 1] : int16_t{-1};
    motions[n].range_walk = walk[0];
    motions[n].range_count = jtr_joint_range_joint_count_get_f(skeleton, &range);
}

// Behind a data's motions and axes in its block: the skeleton its elements' skeleton half was prepared
// for (0: none yet) and the size of that skeleton's facts, which follow.
struct kept_skeleton_type {
    uint32_t skeleton;
    int32_t facts_size;
};

// The data's kept skeleton with room for facts of `facts_size` bytes, its block grown (the
// motions and axes kept, nothing known of a skeleton) when short; null when it cannot grow, the error
// stack then as it was.
kept_skeleton_type* kept_skeleton_of(DT_DATA_HNDL data, int32_t count, int32_t facts_size) {
    char* block = dtm_data_memory_only_field_ptr_get_f(data);
    const size_t at = motions_and_axes_size(count);
    const auto needed = static_cast<int32_t>(at + sizeof(kept_skeleton_type) + static_cast<size_t>(facts_size));
    if (hm_pointer_size(block) < needed) {
        const int16_t errors = em_error_count_get_f();
        char* grown = mm_pointer_create_clear_f(needed);
        if (!grown) {
            em_error_count_set(errors);
            return nullptr;
        }
        std::memcpy(grown, block, at);
        if (!dtm_data_memory_only_field_ptr_set_f(data, grown)) {
            mm_pointer_dispose(grown);
            em_error_count_set(errors);
            return nullptr;
        }
        block = grown;
    }
    return reinterpret_cast<kept_skeleton_type*>(block + at);
}

} // namespace

LLI_SKELETON_FACTS lli_skeleton_facts_get(DT_DATA_HNDL skeleton) {
    LLI_SKELETON_FACTS f;
    // Read from the header at once: every pose question asks.
    auto elements = [](DT_DATA_HNDL record, const char** at, int32_t* size) {
        const DT_DATA_HEADER_TYPE_STRUCT* h = record ? *record : nullptr;
        if (!h || h->element_count <= 0) return;
        *at = reinterpret_cast<const char*>(h) + h->fixed_size;
        *size = h->element_count * h->element_size;
    };
    elements(dt_data_field_hndl_get_f(skeleton, DT_DATA_KIND_JOINT_ARRAY), &f.joints, &f.joints_size);
    elements(dt_data_field_hndl_get_f(skeleton, SJR_DATA_KIND_SKELETON_JOINT_RANGES), &f.ranges, &f.ranges_size);
    return f;
}

bool lli_skeleton_facts_keep(char* kept, const LLI_SKELETON_FACTS& facts) {
    auto equal = [](const char* a, const char* b, int32_t size) {
        return size <= 0 || std::memcmp(a, b, static_cast<size_t>(size)) == 0;
    };
    if (equal(kept, facts.joints, facts.joints_size) &&
        equal(kept + facts.joints_size, facts.ranges, facts.ranges_size))
        return true;
    if (facts.joints_size > 0) std::memcpy(kept, facts.joints, static_cast<size_t>(facts.joints_size));
    if (facts.ranges_size > 0)
        std::memcpy(kept + facts.joints_size, facts.ranges, static_cast<size_t>(facts.ranges_size));
    return false;
}

void lli_laban_linear_interp_skeleton_prepare(LLI_INTERP_DATA_TYPE* elements, LLI_MOTION_TYPE* motions, coord3* axes,
                                              int32_t count, int16_t first_joint, DT_DATA_HNDL skeleton) {
    if (count <= 0) return;
    std::memset(elements, 0, sizeof *elements * static_cast<size_t>(count));
    if (count > 1) {
        range_marks marks{elements, count, first_joint};
        sjr_skeleton_joint_ranges_visit(skeleton, range_mark, &marks);
    }
    for (int32_t n = 0; n < count; ++n) {
        LLI_INTERP_DATA_TYPE* e = &elements[n];
        const auto joint = static_cast<int16_t>(first_joint + n);
        e->first_of_range = e->in_range && joint == e->range.start_joint;
        if (moves(*e)) skj_joint_twist_axis_float_get(skeleton, joint, &axes[n]);
        if (e->first_of_range) range_walk_keep(elements, motions, count, first_joint, n, skeleton);
    }
}

namespace {

// The range's rotations at both keys into the start and end of its first element n.
void range_gather(LLI_INTERP_DATA_TYPE* elements, const LLI_MOTION_TYPE* motions, int32_t n, const uq_quaternion* from,
                  const uq_quaternion* to, DT_DATA_HNDL skeleton) {
    LLI_INTERP_DATA_TYPE* e = &elements[n];
    if (motions[n].range_walk < 0) {
        sjv_joint_range_float_orientations_gather_pair(skeleton, from, to, &e->range, &e->start, &e->end);
        return;
    }
    uq_quaternion a{16384, {0, 0, 0}}, b = a;
    for (int32_t k = motions[n].range_walk; k >= 0; k = motions[k].range_next)
        uq_multiply_pair(&a, &from[k], &b, &to[k]);
    uq_convert_unit_to_float(&e->start, &a);
    uq_convert_unit_to_float(&e->end, &b);
}

// The range's rotation, held by its first element n, spread over its joints.
void range_spread(const LLI_INTERP_DATA_TYPE* elements, const LLI_MOTION_TYPE* motions, int32_t n, uq_quaternion* out,
                  DT_DATA_HNDL skeleton) {
    uq_quaternion rotation = out[n];
    if (motions[n].range_walk < 0) {
        sjv_joint_range_orientation_spread(skeleton, out, &elements[n].range, &rotation);
        return;
    }
    uq_quaternion part;
    sjv_orientation_spread(&part, &rotation, motions[n].range_count);
    for (int32_t k = motions[n].range_walk; k >= 0; k = motions[k].range_next) out[k] = part;
}

// uq_convert_float_to_unit of each turned[k] into out[joints[k]], two joints a register: the
// same products and truncations, the low 16 bits kept. A pair with a component past 32 bits
// (or not a number) goes one by one.
void units_scatter(const quaternion* turned, const int32_t* joints, int32_t count, uq_quaternion* out) {
    int32_t k = 0;
#ifdef __SSE2__
    const __m128 scale = _mm_set1_ps(fr_1_float);
    const __m128i beyond = _mm_set1_epi32(INT32_MIN);
    auto low_bits = [](__m128i v) { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); };
    for (; k + 2 <= count; k += 2) {
        const __m128i a = _mm_cvttps_epi32(_mm_mul_ps(_mm_loadu_ps(&turned[k].w), scale));
        const __m128i b = _mm_cvttps_epi32(_mm_mul_ps(_mm_loadu_ps(&turned[k + 1].w), scale));
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi32(a, beyond), _mm_cmpeq_epi32(b, beyond)))) {
            uq_convert_float_to_unit(&out[joints[k]], &turned[k]);
            uq_convert_float_to_unit(&out[joints[k + 1]], &turned[k + 1]);
            continue;
        }
        const __m128i units = _mm_packs_epi32(low_bits(a), low_bits(b));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&out[joints[k]]), units);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&out[joints[k + 1]]), _mm_unpackhi_epi64(units, units));
    }
#endif
    for (; k < count; ++k) uq_convert_float_to_unit(&out[joints[k]], &turned[k]);
}

} // namespace

void lli_laban_linear_interp_keys_prepare(LLI_INTERP_DATA_TYPE* elements, LLI_MOTION_TYPE* motions, const coord3* axes,
                                          int32_t count, const uq_quaternion* from, const uq_quaternion* to,
                                          DT_DATA_HNDL skeleton) {
    // The moving joints of a block gathered, then their swings and twists prepared together,
    // four at a time: the last one repeated up to a multiple of four (it gets the same values
    // again), so that no joint takes the one-at-a-time path.
    for (int32_t first = 0; first < count; first += kLabanBlock) {
        const int32_t size = count - first < kLabanBlock ? count - first : kLabanBlock;
        QT_TWIST_INTERP_TYPE* parts[kLabanBlock + 3];
        const quaternion* starts[kLabanBlock + 3];
        const quaternion* ends[kLabanBlock + 3];
        const coord3* axes_moving[kLabanBlock + 3];
        quaternion* unnormalised[2 * kLabanBlock + 6]; // the starts and ends, normalised together
        int32_t moving = 0;
        for (int32_t n = first; n < first + size; ++n) {
            LLI_INTERP_DATA_TYPE* e = &elements[n];
            e->hold = 0;
            if (!e->in_range && within_one_unit(from[n], to[n])) {
                e->hold_value = from[n];
                e->hold = 1;
                continue;
            }
            if (!moves(*e)) continue; // a later joint of a range: its range's first joint moves it
            uq_convert_unit_to_float(&e->start, &from[n]);
            uq_convert_unit_to_float(&e->end, &to[n]);
            if (e->first_of_range) range_gather(elements, motions, n, from, to, skeleton);
            unnormalised[2 * moving] = &e->start;
            unnormalised[2 * moving + 1] = &e->end;
            parts[moving] = &motions[n].parts;
            starts[moving] = &e->start;
            ends[moving] = &e->end;
            axes_moving[moving++] = &axes[n];
        }
        if (moving == 0) continue;
        for (; moving % 4 != 0; ++moving) {
            unnormalised[2 * moving] = unnormalised[2 * moving - 2];
            unnormalised[2 * moving + 1] = unnormalised[2 * moving - 1];
            parts[moving] = parts[moving - 1];
            starts[moving] = starts[moving - 1];
            ends[moving] = ends[moving - 1];
            axes_moving[moving] = axes_moving[moving - 1];
        }
        // A repeated joint is normalised again, which leaves a normalised rotation as it is.
        qt_normalize_each(unnormalised, 2 * moving);
        qt_twist_independant_interps_prepare(parts, starts, ends, axes_moving, moving);
    }
}

void lli_laban_linear_interp_joints_prepare(LLI_INTERP_DATA_TYPE* elements, LLI_MOTION_TYPE* motions, coord3* axes,
                                            int32_t count, int16_t first_joint, const uq_quaternion* from,
                                            const uq_quaternion* to, DT_DATA_HNDL skeleton) {
    lli_laban_linear_interp_skeleton_prepare(elements, motions, axes, count, first_joint, skeleton);
    lli_laban_linear_interp_keys_prepare(elements, motions, axes, count, from, to, skeleton);
}

void lli_laban_linear_interp_joints_get(DT_DATA_HNDL skeleton, const LLI_INTERP_DATA_TYPE* elements,
                                        const LLI_MOTION_TYPE* motions, int32_t count, uq_quaternion* out,
                                        int16_t fraction) {
    const float t = static_cast<float>(fraction) / 16384.0f;
    // The joints that move, a block at a time, are evaluated together, four at a time (the
    // last one repeated up to a multiple of four); each range's first joint then spreads its
    // range's rotation over the range (whose other joints neither move nor hold).
    for (int32_t first = 0; first < count; first += kLabanBlock) {
        const int32_t size = count - first < kLabanBlock ? count - first : kLabanBlock;
        const QT_TWIST_INTERP_TYPE* parts[kLabanBlock + 3];
        const quaternion* starts[kLabanBlock + 3];
        const quaternion* ends[kLabanBlock + 3];
        int32_t joints[kLabanBlock + 3];
        int32_t moving = 0;
        for (int32_t n = first; n < first + size; ++n) {
            const LLI_INTERP_DATA_TYPE& e = elements[n];
            if (e.hold) {
                out[n] = e.hold_value;
            } else if (moves(e)) {
                parts[moving] = &motions[n].parts;
                starts[moving] = &e.start;
                ends[moving] = &e.end;
                joints[moving++] = n;
            }
        }
        if (moving == 0) continue;
        for (; moving % 4 != 0; ++moving) {
            parts[moving] = parts[moving - 1];
            starts[moving] = starts[moving - 1];
            ends[moving] = ends[moving - 1];
            joints[moving] = joints[moving - 1];
        }
        quaternion turned[kLabanBlock + 3];
        qt_twist_independant_interps_get(parts, starts, ends, t, turned, moving);
        units_scatter(turned, joints, moving, out);
        for (int32_t k = 0; k < moving; ++k)
            if (elements[joints[k]].in_range && (k == 0 || joints[k] != joints[k - 1]))
                range_spread(elements, motions, joints[k], out, skeleton);
    }
}

DT_DATA_HNDL lli_laban_linear_interp_data_create_f(int32_t count) {
    if (count < 0) return nullptr;
    DT_DATA_HNDL data = dt_data_create_without_template_f(LLI_DATA_KIND, DT_DATA_HEADER_SIZE,
                                                          sizeof(LLI_INTERP_DATA_TYPE), DT_ELEMENT_KIND_GENERIC);
    if (!data) return nullptr;
    dt_data_memory_only_set(data, 1);
    char* motions = mm_pointer_create_clear_f(static_cast<int32_t>(motions_and_axes_size(count)));
    if (!motions || !dtm_data_memory_only_field_ptr_set_f(data, motions) || dt_data_element_count_set_e(data, count)) {
        if (motions && motions_of(data) != reinterpret_cast<LLI_MOTION_TYPE*>(motions)) mm_pointer_dispose(motions);
        dt_data_dispose(data);
        return nullptr;
    }
    return data;
}

void lli_laban_linear_interp_initialize(DT_DATA_HNDL data, const uq_quaternion* from, const uq_quaternion* to,
                                        DT_DATA_HNDL skeleton) {
    if (!data || !from || !to || !motions_of(data)) return;
    const int32_t count = dt_data_element_count_get_f(data);
    const LLI_SKELETON_FACTS facts = lli_skeleton_facts_get(skeleton);
    kept_skeleton_type* kept = kept_skeleton_of(data, count, facts.size());
    bool same = false;
    if (kept) {
        same = kept->skeleton == skeleton.number() && kept->facts_size == facts.size();
        same = lli_skeleton_facts_keep(reinterpret_cast<char*>(kept + 1), facts) && same;
        kept->skeleton = skeleton.number();
        kept->facts_size = facts.size();
    }
    dt_data_lock(data);
    if (!same)
        lli_laban_linear_interp_skeleton_prepare(elements_of(data), motions_of(data), axes_of(data, count), count, 0,
                                                 skeleton);
    lli_laban_linear_interp_keys_prepare(elements_of(data), motions_of(data), axes_of(data, count), count, from, to,
                                         skeleton);
    dt_data_unlock(data);
}

void lli_laban_linear_interp(DT_DATA_HNDL skeleton, DT_DATA_HNDL data, uq_quaternion* out, int16_t fraction) {
    if (!data || !out || !motions_of(data)) return;
    dt_data_lock(data);
    lli_laban_linear_interp_joints_get(skeleton, elements_of(data), motions_of(data), dt_data_element_count_get_f(data),
                                       out, fraction);
    dt_data_unlock(data);
}

int16_t lli_laban_linear_interp_between_key_function_angles_f(double time, int32_t before, int32_t after,
                                                              const char* before_data, const char* after_data,
                                                              char* out, DT_DATA_HNDL skeleton, int32_t) {
    auto* orientations = reinterpret_cast<uq_quaternion*>(out);
    if (before == -1) {
        sjv_joints_orientation_default_get(skeleton, orientations, nullptr);
        return 0;
    }
    if (after == -1) return 2;
    DT_DATA_HNDL data = lli_laban_linear_interp_data_create_f(skj_joints_orientation_active_count_get_f(skeleton));
    if (!data) return 2;
    lli_laban_linear_interp_initialize(data, reinterpret_cast<const uq_quaternion*>(before_data),
                                       reinterpret_cast<const uq_quaternion*>(after_data), skeleton);
    lli_laban_linear_interp(skeleton, data, orientations, fraction_between(time, before, after));
    dt_data_dispose(data);
    return 1;
}

int16_t lli_laban_linear_interp_function_single_angle_f(double time, int32_t before, int32_t after,
                                                        const char* before_data, const char* after_data, char* out,
                                                        DT_DATA_HNDL skeleton, int32_t joint) {
    const auto j = static_cast<int16_t>(joint < 0 ? -joint : joint);
    const int32_t offset = joint < 0 ? 0 : 8 * joint;
    auto* orientation = reinterpret_cast<uq_quaternion*>(out);
    if (before == -1) {
        skj_joint_orientation_default_get_e(skeleton, j, orientation);
        return 0;
    }
    if (after == -1) {
        std::memcpy(out, before_data + offset, 8);
        return 1;
    }
    uq_quaternion from, to;
    std::memcpy(&from, before_data + offset, 8);
    std::memcpy(&to, after_data + offset, 8);
    LLI_INTERP_DATA_TYPE element;
    LLI_MOTION_TYPE motion;
    coord3 axis{};
    lli_laban_linear_interp_joints_prepare(&element, &motion, &axis, 1, j, &from, &to, skeleton);
    lli_laban_linear_interp_joints_get(skeleton, &element, &motion, 1, orientation,
                                       fraction_between(time, before, after));
    return 1;
}
