/*
 * Turns key frames into one unit rotation per joint, either by a fixed-point slerp between two
 * keys or by a float spline through four. Each kind is used in the same order: create a record for
 * a joint count, initialise it with keys, then evaluate it as often as wanted. Creation also tries
 * to hang a lanes block on the record. Initialising and evaluating both ask whether that block is
 * large enough for the record's count, and otherwise work on the record's own elements one joint
 * at a time. The two calls must get the same answer, because evaluation reads only the side it
 * picks.
 */
#include "quaternion/key_frame_interpolation.h"

#include <cstring>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "quaternion/key_frame_lanes.h"

namespace {

constexpr int32_t KF_PARAMETER_ERROR = -50; // the platform's error in a parameter

int16_t fraction_mult(int16_t a, int16_t b) { return fr_mult_init(a, b); }

// The slerp needs both tables: the arccosine for the angle between the keys, the sine for the
// weights.
bool kf_fraction_tables_ready_f() { return fr_sin_table_ptr && fr_arccos_table_ptr; }

// A record of `kind` with `header_size` bytes of header and joint_count cleared elements.
DT_DATA_HNDL kf_record_create_f(int32_t kind, int32_t header_size, int32_t element_size, int32_t joint_count) {
    if (joint_count < 0) {
        em_error_report(KF_PARAMETER_ERROR, EM_MANAGER_PLATFORM);
        return nullptr;
    }
    DT_DATA_HNDL record = dt_data_create_without_template_f(kind, header_size, element_size, DT_ELEMENT_KIND_GENERIC);
    if (!record) return nullptr;
    // The outcome of the resize is judged by two signs, a changed error count or a count that
    // reads back different. Either one disposes the record, so a caller gets a complete record or
    // null.
    int16_t errors = em_error_count_get_f();
    dt_data_element_count_set_e(record, joint_count);
    if (em_error_count_get_f() != errors || dt_data_element_count_get_f(record) != joint_count) {
        dt_data_dispose(record);
        return nullptr;
    }
    // An empty record is valid but has no element 0 to take the address of.
    if (joint_count > 0)
        std::memset(dt_data_element_index_ptr_get_f(record, 0), 0, static_cast<size_t>(joint_count) * element_size);
    return record;
}

// The interpolation also in lanes: a block of `bytes` hung on the record's memory-only field
// (released with it). Without it the record works joint by joint; its absence is no error.
void lanes_hang(DT_DATA_HNDL record, int32_t bytes) {
    // The count is put back at the end, so a failed allocation here leaves no trace for callers
    // that compare error counts.
    const int16_t errors = em_error_count_get_f();
    char* lanes = mm_pointer_create_clear_f(bytes);
    // A block that was allocated but could not be hung still belongs to this function and is
    // released here.
    if (!lanes || !dtm_data_memory_only_field_ptr_set_f(record, lanes)) mm_pointer_dispose(lanes);
    em_error_count_set(errors);
}

// The record's lanes block when it holds at least `bytes`, else null.
char* lanes_of(DT_DATA_HNDL record, int32_t bytes) {
    // The field can hold things other than a pointer, so its kind is tested before it is read as
    // one.
    if (dtm_data_memory_only_field_kind_get_f(record) != DT_MEMORY_ONLY_FIELD_KIND_PTR) return nullptr;
    char* lanes = dtm_data_memory_only_field_ptr_get_f(record);
    // The size test refuses a block made for fewer joints than are now asked for, which would
    // otherwise be overrun.
    return lanes && hm_pointer_size(lanes) >= bytes ? lanes : nullptr;
}

// The elements of a locked record, of the record's element type.
template <class T>
T* kf_elements(DT_DATA_HNDL record) {
    // This is a raw address into the record's block, so callers lock the record before asking for
    // it and unlock it only after the last use.
    return reinterpret_cast<T*>(*record.as<char>() + (*record)->fixed_size);
}

// True when every component of a and b differs by at most one unit.
bool kf_within_one_unit_f(const uq_quaternion& a, const uq_quaternion& b) {
    // The subtraction is done in int, so components at opposite ends of the 16-bit range cannot
    // wrap round and seem close.
    auto close = [](int16_t u, int16_t v) { return u - v >= -1 && u - v <= 1; };
    return close(a.w, b.w) && close(a.axis.x, b.axis.x) && close(a.axis.y, b.axis.y) && close(a.axis.z, b.axis.z);
}

// A quaternion and its negative are the same rotation, so negating a key changes the path taken to
// it but not the pose reached.
uq_quaternion kf_negated(const uq_quaternion& q) {
    return {static_cast<int16_t>(-q.w),
            {static_cast<int16_t>(-q.axis.x), static_cast<int16_t>(-q.axis.y), static_cast<int16_t>(-q.axis.z)}};
}

void linear_joint_prepare(UQ_INTERP_DATA_TYPE* e, const uq_quaternion* start, const uq_quaternion* end, bool tables) {
    // The keys are copied before anything is written, so they may lie inside the element itself.
    const uq_quaternion q0 = *start, q1 = *end;
    int16_t cosine = static_cast<int16_t>(fraction_mult(q0.w, q1.w) + fraction_mult(q0.axis.x, q1.axis.x) +
                                          fraction_mult(q0.axis.y, q1.axis.y) + fraction_mult(q0.axis.z, q1.axis.z));
    // Rounded products of unit keys can sum to slightly more than 1, which has no arccosine.
    if (cosine > 16384) cosine = 16384;
    if (cosine < -16384) cosine = -16384;
    e->start = q0;
    e->end = q1;
    // Example: a dot product of -8192 (120 degrees apart in 4D) becomes 8192 with the end negated,
    // leaving 60 degrees to travel. The clamp above ensures the negated value fits.
    if (cosine < 0) {
        cosine = static_cast<int16_t>(-cosine);
        e->end = kf_negated(q1);
    }
    e->cosine = cosine;
    // The end key is compared as given, before any negation. Keys q and -q therefore do not hold;
    // their cosine comes out near 16384 and they are blended, with the end already turned to match
    // the start.
    e->hold = kf_within_one_unit_f(q0, q1) || !tables;
    if (e->hold) return;
    e->angle = fr_arccos_lookup_f(cosine);
    e->sine = fr_sin_lookup_f(e->angle);
    // A cosine of 16284 or more means at most about 6.3 degrees between the keys. There a straight
    // blend stays close to the arc, while dividing by a small sine would magnify rounding errors.
    e->linear = (cosine - 16384 >= -100 && cosine - 16384 <= 100) || (e->sine >= -100 && e->sine <= 100);
}

// Whether the joint's pairs are slerped (and the result normalised).
bool linear_joint_slerps(const UQ_INTERP_DATA_TYPE* e) {
    // These conditions must match the path on which linear_joint_get reaches its sine weights.
    // Blended joints are left out: at the widest blended angle the midpoint is only about 0.15
    // percent short of unit length.
    return !e->hold && !e->linear && e->angle != 0 && e->sine != 0;
}

// Writes the joint's rotation at t, not yet normalised.
void linear_joint_get(const UQ_INTERP_DATA_TYPE* e, uq_quaternion* out, int16_t t) {
    const uq_quaternion& a = e->start;
    const uq_quaternion& b = e->end;
    // Tested first, because preparation leaves linear, angle and sine unwritten for a holding
    // pair.
    if (e->hold) {
        *out = a;
        return;
    }
    // A linear pair blends even when its angle came from the arccosine of exactly 1 (0), so
    // keys that differ are never frozen on the start key.
    if (e->linear) {
        // The two weights add up to exactly 16384, which is 1 in 2.14.
        const int16_t s = static_cast<int16_t>(16384 - t);
        auto blend = [s, t](int16_t u, int16_t v) {
            return static_cast<int16_t>(fraction_mult(s, u) + fraction_mult(t, v));
        };
        *out = {blend(a.w, b.w), {blend(a.axis.x, b.axis.x), blend(a.axis.y, b.axis.y), blend(a.axis.z, b.axis.z)}};
        return;
    }
    if (e->angle == 0) {
        *out = a;
        return;
    }
    if (e->sine == 0) return;
    // The cosine is never negative, so the angle is at most a quarter turn (16384) and fits the
    // signed multiply. Example: keys 60 degrees apart at t = 4096 have travelled 15 degrees, so
    // the weights are sin 45 / sin 60 = 0.816 for the start and sin 15 / sin 60 = 0.299 for the
    // end.
    const int16_t travelled = fraction_mult(t, e->angle);
    const int16_t wa = fr_sin_lookup_f(static_cast<fr_angle_type>(e->angle - travelled));
    const int16_t wb = fr_sin_lookup_f(travelled);
    // One division serves all four components.
    const double reciprocal = 1.0 / e->sine;
    auto blend = [wa, wb, reciprocal](int16_t u, int16_t v) {
        // Dividing one 2.14 value by another cancels the scale, so the sum is first multiplied by
        // 16384. That needs 32 bits: two products of up to 16384 each reach 2^29.
        return static_cast<int16_t>(
            fr_quotient_f((static_cast<int32_t>(fraction_mult(wa, u)) + fraction_mult(wb, v)) * 16384, reciprocal));
    };
    *out = {blend(a.w, b.w), {blend(a.axis.x, b.axis.x), blend(a.axis.y, b.axis.y), blend(a.axis.z, b.axis.z)}};
}

} // namespace

void uq_linear_interp_joints_prepare(UQ_INTERP_DATA_TYPE* elements, int32_t count, const uq_quaternion* start_keys,
                                     const uq_quaternion* end_keys) {
    const bool tables = kf_fraction_tables_ready_f();
    for (int32_t j = 0; j < count; ++j) linear_joint_prepare(&elements[j], &start_keys[j], &end_keys[j], tables);
}

// The elements are only read, so times may be asked for in any order and repeated.
void uq_linear_interp_joints_get(const UQ_INTERP_DATA_TYPE* elements, int32_t count, uq_quaternion* out, int16_t t) {
    // Every joint blended first, then the slerped ones normalised: the joints' divisions and
    // square roots, each waiting on the one before within a joint, overlap across joints.
    for (int32_t j = 0; j < count; ++j) linear_joint_get(&elements[j], &out[j], t);
    for (int32_t j = 0; j < count; ++j)
        if (linear_joint_slerps(&elements[j])) uq_normalize_quick(&out[j]);
}

UQ_INTERP_DATA_ARRAY_HNDL uq_linear_interp_data_create_f(int32_t joint_count) {
    DT_DATA_HNDL record =
        kf_record_create_f(UQ_INTERP_DATA_KIND, DT_DATA_HEADER_SIZE, sizeof(UQ_INTERP_DATA_TYPE), joint_count);
    if (record)
        lanes_hang(record, static_cast<int32_t>(sizeof(KFL_LINEAR_GROUP_TYPE)) * kfl_linear_groups_f(joint_count));
    return record.as<UQ_INTERP_DATA_ARRAY_TYPE>();
}

namespace {

// The record's pairs in lanes, when it has them for all its elements.
KFL_LINEAR_GROUP_TYPE* linear_lanes_get(DT_DATA_HNDL record) {
    // The size follows the record's present count, by the same sum as at creation: 20 joints need
    // 3 groups of 8 lanes.
    const int32_t needed =
        static_cast<int32_t>(sizeof(KFL_LINEAR_GROUP_TYPE)) * kfl_linear_groups_f((*record)->element_count);
    return reinterpret_cast<KFL_LINEAR_GROUP_TYPE*>(lanes_of(record, needed));
}

} // namespace

void uq_linear_interp_initialize(UQ_INTERP_DATA_ARRAY_HNDL data, const uq_quaternion* start_keys,
                                 const uq_quaternion* end_keys) {
    const DT_DATA_HNDL record = data.as<DT_DATA_HEADER_TYPE_STRUCT>();
    if (!record || !start_keys || !end_keys) return;
    dt_data_lock(record);
    const int32_t count = (*record)->element_count;
    UQ_INTERP_DATA_TYPE* elements = kf_elements<UQ_INTERP_DATA_TYPE>(record);
    if (KFL_LINEAR_GROUP_TYPE* lanes = linear_lanes_get(record)) {
        kfl_linear_prepare(lanes, count, start_keys, end_keys);
        // The elements are filled from the lanes too, so code that reads the record directly finds
        // the prepared pairs, although uq_linear_interp then uses the lanes alone.
        kfl_linear_elements_get(lanes, count, elements);
    } else {
        uq_linear_interp_joints_prepare(elements, count, start_keys, end_keys);
    }
    dt_data_unlock(record);
}

// The record must have been initialised, and out needs room for one rotation per element.
void uq_linear_interp(UQ_INTERP_DATA_ARRAY_HNDL data, uq_quaternion* out, int16_t t) {
    const DT_DATA_HNDL record = data.as<DT_DATA_HEADER_TYPE_STRUCT>();
    if (!record || !out) return;
    dt_data_lock(record);
    if (const KFL_LINEAR_GROUP_TYPE* lanes = linear_lanes_get(record))
        kfl_linear_get(lanes, (*record)->element_count, out, t);
    else
        uq_linear_interp_joints_get(kf_elements<UQ_INTERP_DATA_TYPE>(record), (*record)->element_count, out, t);
    dt_data_unlock(record);
}

UQ_SPLINE_INTERP_DATA_ARRAY_HNDL uq_spline_interp_data_create_f(int32_t joint_count) {
    DT_DATA_HNDL record = kf_record_create_f(UQ_SPLINE_INTERP_DATA_KIND, DT_DATA_SMALL_HEADER_SIZE,
                                             sizeof(QTS_INTERP_DATA_TYPE), joint_count);
    if (record) lanes_hang(record, kfl_spline_size_f(joint_count));
    return record.as<UQ_SPLINE_INTERP_DATA_ARRAY_TYPE>();
}

void uq_spline_interp_joints_prepare(QTS_INTERP_DATA_TYPE* elements, int32_t count, const uq_quaternion* previous_keys,
                                     const uq_quaternion* start_keys, const uq_quaternion* end_keys,
                                     const uq_quaternion* next_keys, const int32_t* step_counts) {
    // The keys as floats a block of joints at a time, each block prepared at once.
    constexpr int32_t block = 32;
    // A fixed block keeps the stack use the same for any joint count: 70 joints are taken as 32,
    // 32 and 6.
    quaternion q[4][block];
    for (int32_t first = 0; first < count; first += block) {
        const int32_t size = count - first < block ? count - first : block;
        for (int32_t j = 0; j < size; ++j) {
            uq_convert_unit_to_float(&q[0][j], &previous_keys[first + j]);
            uq_convert_unit_to_float(&q[1][j], &start_keys[first + j]);
            uq_convert_unit_to_float(&q[2][j], &end_keys[first + j]);
            uq_convert_unit_to_float(&q[3][j], &next_keys[first + j]);
        }
        // The elements move on with each block, but the three step counts are shared by every
        // joint and are passed unchanged.
        qts_interp_init_joints(elements + first, size, q[0], q[1], q[2], q[3], step_counts);
    }
}

void uq_spline_interp_joints_get(QTS_INTERP_DATA_TYPE* elements, int32_t count, uq_quaternion* out, int32_t step) {
    constexpr int32_t block = 32;
    quaternion q[block];
    for (int32_t first = 0; first < count; first += block) {
        const int32_t size = count - first < block ? count - first : block;
        qts_interpolate_joints(elements + first, size, q, step);
        for (int32_t j = 0; j < size; ++j) {
            // Weighted sums of rotations need not have unit length, so each is normalised while
            // still in float, before the conversion to 2.14 cuts its precision.
            qt_normalize(&q[j]);
            uq_convert_float_to_unit(&out[first + j], &q[j]);
        }
    }
}

void uq_spline_interp_initialize(UQ_SPLINE_INTERP_DATA_ARRAY_HNDL data, const uq_quaternion* previous_keys,
                                 const uq_quaternion* start_keys, const uq_quaternion* end_keys,
                                 const uq_quaternion* next_keys, const int32_t* step_counts) {
    const DT_DATA_HNDL record = data.as<DT_DATA_HEADER_TYPE_STRUCT>();
    // Every pointer is checked before the lock, so this early return leaves nothing to unlock.
    if (!record || !previous_keys || !start_keys || !end_keys || !next_keys || !step_counts) return;
    dt_data_lock(record);
    const int32_t count = (*record)->element_count;
    // With lanes the record's own elements stay as they are: the lanes alone are evaluated.
    if (auto* lanes = reinterpret_cast<KFL_SPLINE_TYPE*>(lanes_of(record, kfl_spline_size_f(count))))
        kfl_spline_prepare(lanes, count, previous_keys, start_keys, end_keys, next_keys, step_counts);
    else
        uq_spline_interp_joints_prepare(kf_elements<QTS_INTERP_DATA_TYPE>(record), count, previous_keys, start_keys,
                                        end_keys, next_keys, step_counts);
    dt_data_unlock(record);
}

// Evaluation changes the prepared data: the lanes keep a cursor and running angles that move
// forward with the step, and a step behind the cursor restarts them. One record therefore cannot
// serve two evaluations at the same time.
void uq_spline_interp(UQ_SPLINE_INTERP_DATA_ARRAY_HNDL data, uq_quaternion* out, int32_t step) {
    const DT_DATA_HNDL record = data.as<DT_DATA_HEADER_TYPE_STRUCT>();
    if (!record || !out) return;
    dt_data_lock(record);
    const int32_t count = (*record)->element_count;
    if (auto* lanes = reinterpret_cast<KFL_SPLINE_TYPE*>(lanes_of(record, kfl_spline_size_f(count))))
        kfl_spline_get(lanes, count, out, step);
    else
        uq_spline_interp_joints_get(kf_elements<QTS_INTERP_DATA_TYPE>(record), count, out, step);
    dt_data_unlock(record);
}

void uq_spline_interp_data_dispose(DT_DATA_HNDL data) { dt_data_dispose(data); }
