#include "dance/laban_linear.h"

#include <cstdlib>
#include <cstring>

#include "quaternion/quaternion_interpolation.h"
#include "skeleton/joint.h"
#include "skeleton/joint_values.h"
#include "skeleton/skeleton_joint_ranges.h"

namespace {

LLI_INTERP_DATA_TYPE* element(DT_DATA_HNDL data, int32_t n) {
    return reinterpret_cast<LLI_INTERP_DATA_TYPE*>(dt_data_element_index_ptr_get_f(data, n));
}

bool within_one_unit(const uq_quaternion& a, const uq_quaternion& b) {
    return std::abs(a.w - b.w) <= 1 && std::abs(a.axis.x - b.axis.x) <= 1 && std::abs(a.axis.y - b.axis.y) <= 1 &&
           std::abs(a.axis.z - b.axis.z) <= 1;
}

// Prepares one element for the joint from its two rotations (hold when they barely differ).
void element_prepare(LLI_INTERP_DATA_TYPE* e, const uq_quaternion& from, const uq_quaternion& to) {
    if (!e->in_range && within_one_unit(from, to)) {
        e->hold_value = from;
        e->hold = 1;
        return;
    }
    uq_convert_unit_to_float(&e->start, &from);
    uq_convert_unit_to_float(&e->end, &to);
}

// Interpolates elements 0..count-1 standing for joints first_joint.. at t into out (indexed by joint).
void elements_interp(DT_DATA_HNDL skeleton, DT_DATA_HNDL data, uq_quaternion* out, int16_t fraction, int16_t first_joint) {
    const float t = static_cast<float>(fraction) / 16384.0f;
    const int32_t count = dt_data_element_count_get_f(data);
    dt_data_lock(data);
    for (int32_t n = 0; n < count; ++n) {
        const LLI_INTERP_DATA_TYPE* e = element(data, n);
        const auto joint = static_cast<int16_t>(first_joint + n);
        if (e->hold) {
            out[n] = e->hold_value;
            continue;
        }
        if (e->in_range && !e->first_of_range) continue;
        coord3 axis;
        skj_joint_twist_axis_float_get(skeleton, joint, &axis);
        quaternion q;
        qt_twist_independant_interp(&e->start, &e->end, &axis, t, &q);
        uq_convert_float_to_unit(&out[n], &q);
        if (e->in_range) {
            uq_quaternion range_rotation = out[n];
            sjv_joint_range_orientation_spread(skeleton, out, &e->range, &range_rotation);
        }
    }
    dt_data_unlock(data);
}

} // namespace

DT_DATA_HNDL lli_laban_linear_interp_data_create_f(int32_t count) {
    if (count < 0) return nullptr;
    DT_DATA_HNDL data = dt_data_create_without_template_f(LLI_DATA_KIND, DT_DATA_HEADER_SIZE,
                                                          sizeof(LLI_INTERP_DATA_TYPE), DT_ELEMENT_KIND_GENERIC);
    if (!data) return nullptr;
    dt_data_memory_only_set(data, 1);
    if (dt_data_element_count_set_e(data, count)) {
        dt_data_dispose(data);
        return nullptr;
    }
    return data;
}

void lli_laban_linear_interp_initialize(DT_DATA_HNDL data, const uq_quaternion* from, const uq_quaternion* to,
                                        DT_DATA_HNDL skeleton) {
    if (!data || !from || !to) return;
    const int32_t count = dt_data_element_count_get_f(data);
    for (int32_t j = 0; j < count; ++j) {
        LLI_INTERP_DATA_TYPE* e = element(data, j);
        std::memset(e, 0, sizeof *e);
        JTR_JOINT_RANGE_TYPE range{-1, -1};
        if (count > 1 && sjr_skeleton_joint_range_find_f(skeleton, static_cast<int16_t>(j), &range)) {
            e->in_range = 1;
            e->range = range;
        }
        element_prepare(e, from[j], to[j]);
        if (e->hold) continue;
        if (e->in_range) {
            e->first_of_range = j == range.start_joint;
            if (e->first_of_range) {
                sjv_joint_range_float_orientations_gather(skeleton, from, &range, &e->start);
                sjv_joint_range_float_orientations_gather(skeleton, to, &range, &e->end);
            }
        }
        qt_normalize(&e->start);
        qt_normalize(&e->end);
    }
}

void lli_laban_linear_interp(DT_DATA_HNDL skeleton, DT_DATA_HNDL data, uq_quaternion* out, int16_t fraction) {
    if (data && out) elements_interp(skeleton, data, out, fraction, 0);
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
    const auto fraction = static_cast<int16_t>(static_cast<int32_t>((time - before) / (after - before) * 16384.0));
    lli_laban_linear_interp(skeleton, data, orientations, fraction);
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
    DT_DATA_HNDL data = lli_laban_linear_interp_data_create_f(1);
    if (!data) {
        std::memcpy(out, before_data + offset, 8);
        return 1;
    }
    uq_quaternion from, to;
    std::memcpy(&from, before_data + offset, 8);
    std::memcpy(&to, after_data + offset, 8);
    LLI_INTERP_DATA_TYPE* e = element(data, 0);
    std::memset(e, 0, sizeof *e);
    element_prepare(e, from, to);
    if (!e->hold) {
        qt_normalize(&e->start);
        qt_normalize(&e->end);
    }
    const auto fraction = static_cast<int16_t>(static_cast<int32_t>((time - before) / (after - before) * 16384.0));
    elements_interp(skeleton, data, orientation, fraction, j);
    dt_data_dispose(data);
    return 1;
}
