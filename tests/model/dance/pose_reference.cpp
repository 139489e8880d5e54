/*
 * Computes a dancer's pose by a second route, with its own arithmetic for linear, spline and Laban
 * interpolation, so that results can be compared with those of the functions under test. pose_get
 * picks a key search by the dancer's mode and hands it a callback; for those three modes the
 * callback runs linear_get, spline_get or laban_get on the joints. afresh_get makes the same
 * searches with the ky_ and lli_ callbacks. The linear part works in 16-bit fixed point where
 * 16384 is 1.0, while the other two convert to float and back. Hold mode uses the same callback on
 * both routes.
 */
#include "dance/pose_reference.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dance/dancer.h"
#include "dance/interp_modes.h"
#include "dance/key_frame.h"
#include "dance/laban_linear.h"
#include "gen/fraction.h"
#include "skeleton/joint.h"
#include "skeleton/joint_values.h"
#include "skeleton/skeleton_joint_ranges.h"

namespace pose_reference {
namespace {

// Linear: the fixed-point slerp ---------------------------------------------------------------

struct linear_pair {
    int16_t cosine = 0;
    bool linear = false;
    bool hold = false;
    int16_t angle = 0;
    uq_quaternion start{}, end{};
    int16_t sine = 0;
};

// Multiplies two values with 14 fraction bits: 8192 * 8192 >> 14 = 4096, which is 0.5 * 0.5 =
// 0.25. The product needs 32 bits before the shift, and the shift rounds down, so -1 times 1 gives
// -1.
int16_t p14(int16_t a, int16_t b) { return static_cast<int16_t>((int32_t{a} * b) >> 14); }

bool within_one_unit(const uq_quaternion& a, const uq_quaternion& b) {
    return std::abs(a.w - b.w) <= 1 && std::abs(a.axis.x - b.axis.x) <= 1 && std::abs(a.axis.y - b.axis.y) <= 1 &&
           std::abs(a.axis.z - b.axis.z) <= 1;
}

linear_pair linear_prepare(const uq_quaternion& q0, const uq_quaternion& q1) {
    linear_pair e;
    int16_t cosine = static_cast<int16_t>(p14(q0.w, q1.w) + p14(q0.axis.x, q1.axis.x) + p14(q0.axis.y, q1.axis.y) +
                                          p14(q0.axis.z, q1.axis.z));
    if (cosine > 16384) cosine = 16384;
    if (cosine < -16384) cosine = -16384;
    e.start = q0;
    e.end = q1;
    // q and -q are the same rotation, so a negative cosine is turned positive by negating the end;
    // without it the blend would go the long way round.
    if (cosine < 0) {
        cosine = static_cast<int16_t>(-cosine);
        e.end = {
            static_cast<int16_t>(-q1.w),
            {static_cast<int16_t>(-q1.axis.x), static_cast<int16_t>(-q1.axis.y), static_cast<int16_t>(-q1.axis.z)}};
    }
    e.cosine = cosine;
    // The test uses q1 as given, so a pair of opposite signs is not held even for equal rotations.
    // When either table pointer is null the start is held as well, and the return comes before the
    // lookups that need the tables.
    e.hold = within_one_unit(q0, q1) || !fr_sin_table_ptr || !fr_arccos_table_ptr;
    if (e.hold) return e;
    e.angle = fr_arccos_lookup_f(cosine);
    e.sine = fr_sin_lookup_f(e.angle);
    // Close to 1.0 the sine is small and dividing by it would magnify rounding. A cosine of 16284
    // or more, an angle up to about 6 degrees, therefore takes the plain blend.
    e.linear = (cosine - 16384 >= -100 && cosine - 16384 <= 100) || (e.sine >= -100 && e.sine <= 100);
    return e;
}

void normalize_quick(uq_quaternion* q) {
    const int16_t s = static_cast<int16_t>(p14(q->w, q->w) + p14(q->axis.x, q->axis.x) + p14(q->axis.y, q->axis.y) +
                                           p14(q->axis.z, q->axis.z));
    if (s <= 1 || (s >= 16383 && s <= 16385)) return;
    // s is the squared length, so s = 4096 (0.25) gives a length of 8192 (0.5) and each component
    // is doubled.
    const auto length = static_cast<int16_t>(std::sqrt(static_cast<double>(s / 16384.0f)) * 16384.0);
    if (length == 0) return;
    auto scale = [length](int16_t c) { return static_cast<int16_t>((int32_t{c} * 16384) / length); };
    *q = {scale(q->w), {scale(q->axis.x), scale(q->axis.y), scale(q->axis.z)}};
}

uq_quaternion linear_evaluate(const linear_pair& e, int16_t t) {
    const uq_quaternion& a = e.start;
    const uq_quaternion& b = e.end;
    if (e.hold) return a;
    if (e.linear) {
        const auto s = static_cast<int16_t>(16384 - t);
        auto blend = [s, t](int16_t u, int16_t v) { return static_cast<int16_t>(p14(s, u) + p14(t, v)); };
        return {blend(a.w, b.w), {blend(a.axis.x, b.axis.x), blend(a.axis.y, b.axis.y), blend(a.axis.z, b.axis.z)}};
    }
    if (e.angle == 0 || e.sine == 0) return a; // a sine of 0 leaves the output as it was: never reached here
    // The slerp weights are sin((1 - t) * angle) and sin(t * angle), divided by sin(angle) in the
    // blend.
    const int16_t travelled = p14(t, e.angle);
    const int16_t wa = fr_sin_lookup_f(static_cast<int16_t>(e.angle - travelled));
    const int16_t wb = fr_sin_lookup_f(travelled);
    auto blend = [&](int16_t u, int16_t v) {
        return static_cast<int16_t>((static_cast<int32_t>(p14(wa, u)) + p14(wb, v)) * 16384 / e.sine);
    };
    uq_quaternion out{blend(a.w, b.w),
                      {blend(a.axis.x, b.axis.x), blend(a.axis.y, b.axis.y), blend(a.axis.z, b.axis.z)}};
    normalize_quick(&out);
    return out;
}

// Float quaternion interpolation with the C library ----------------------------------------

constexpr quaternion IDENTITY = {1, {0, 0, 0}};

float dot(const quaternion& a, const quaternion& b) {
    return a.w * b.w + (a.axis.x * b.axis.x + a.axis.y * b.axis.y + a.axis.z * b.axis.z);
}
quaternion scaled(const quaternion& q, float k) { return {q.w * k, {q.axis.x * k, q.axis.y * k, q.axis.z * k}}; }
quaternion sum(const quaternion& a, const quaternion& b) {
    return {a.w + b.w, {a.axis.x + b.axis.x, a.axis.y + b.axis.y, a.axis.z + b.axis.z}};
}
float vector_length(const quaternion& q) {
    return static_cast<float>(std::sqrt(static_cast<double>(q.axis.x) * q.axis.x +
                                        static_cast<double>(q.axis.y) * q.axis.y +
                                        static_cast<double>(q.axis.z) * q.axis.z));
}
void neighbour(const quaternion& a, quaternion* b) {
    // Brings b to the sign that lies nearer to a, so that interpolation between them takes the
    // shorter arc.
    if (dot(a, *b) < 0) *b = scaled(*b, -1.0f);
}
// The logarithm is the axis times half the rotation angle: a quarter turn has a vector of length
// 0.7854. A zero vector part has no axis, and the check avoids dividing 0 by 0.
quaternion log_of(const quaternion& q) {
    const double s = vector_length(q);
    const double k = s > 0 ? std::atan2(s, static_cast<double>(q.w)) / s : 0.0;
    return {0, {static_cast<float>(q.axis.x * k), static_cast<float>(q.axis.y * k), static_cast<float>(q.axis.z * k)}};
}
quaternion exp_of(const quaternion& v) {
    const double a = vector_length(v);
    const double k = std::fabs(a) <= 1e-4 ? 1.0 : std::sin(a) / a;
    return {static_cast<float>(std::cos(a)),
            {static_cast<float>(v.axis.x * k), static_cast<float>(v.axis.y * k), static_cast<float>(v.axis.z * k)}};
}
quaternion tangent(const quaternion& a, const quaternion& b) {
    quaternion d;
    qt_diff(&d, &a, &b);
    return log_of(d);
}
// Compares two neighbouring lengths: equal ones give 0, la = 1 with lb = 3 gives 1 - 2/4 = 0.5,
// and a la of 0 gives 1. Two lengths near 0 give 0 and not a division by 0.
float bias(float la, float lb) { return std::fabs(la + lb) <= 1e-4f ? 0.0f : 1.0f - 2.0f * la / (la + lb); }
// Inner control point of the squad curve at key k. With g and h both 1 it is the usual k * exp(-(u
// + v) / 4); other weights shift it for uneven speed or spacing.
quaternion control_point(const quaternion& k, const quaternion& u, float g, const quaternion& v, float h) {
    const quaternion e = exp_of(scaled(sum(scaled(u, g), scaled(v, h)), -0.25f));
    quaternion out;
    qt_multiply(&out, &k, &e);
    return out;
}

// The slerp run of values at t, t + dt, ..., the angle advanced by a step per value.
struct slerp_run {
    enum { general, near, opposite } kind;
    quaternion p, q;
    float t, dt, theta = 0, step = 0;
};

slerp_run run_prepare(const quaternion& start, const quaternion& finish, float t, float dt) {
    slerp_run run{slerp_run::general, start, finish, t, dt};
    const float c = dot(start, finish);
    if (c + 1.0f > -0.001f && c + 1.0f < 0.001f) {
        run.kind = slerp_run::opposite;
        // Opposite quaternions leave the arc undefined, so finish is replaced by one perpendicular
        // to start: the products w*z - x*y + y*x - z*w add up to 0.
        run.q = {start.axis.z, {-start.axis.y, start.axis.x, -start.w}};
    } else if (c - 1.0f > -0.001f && c - 1.0f < 0.001f) {
        run.kind = slerp_run::near;
    } else {
        const double theta = std::acos(static_cast<double>(c));
        const double s = std::sin(theta);
        run.theta = static_cast<float>(theta);
        // Dividing by the sine once here saves doing it for each value. For unit inputs the two
        // kinds above keep this sine away from 0.
        run.p = scaled(start, static_cast<float>(1.0 / s));
        run.q = scaled(finish, static_cast<float>(1.0 / s));
        run.step = dt * run.theta;
    }
    return run;
}

quaternion run_value(const slerp_run& run, int32_t j) {
    if (run.kind == slerp_run::near) {
        const float tj = run.t + static_cast<float>(j) * run.dt;
        return sum(scaled(run.p, 1 - tj), scaled(run.q, tj));
    }
    const bool opposite = run.kind == slerp_run::opposite;
    float at = opposite ? run.t : run.t * run.theta;
    // Added step by step, not multiplied, because a float sum rounds at each addition and the
    // run's values carry that rounding.
    for (int32_t k = 0; k < j; ++k) at += opposite ? run.dt : run.step;
    if (opposite) {
        const float angle = at * 1.5707964f;
        const float sp = static_cast<float>(std::sin(1.5707963267948966 - angle));
        const float sq = static_cast<float>(std::sin(static_cast<double>(angle)));
        return sum(scaled(run.p, sp), scaled(run.q, sq));
    }
    const float wp = static_cast<float>(std::sin(static_cast<double>(run.theta - at)));
    const float wq = static_cast<float>(std::sin(static_cast<double>(at)));
    return sum(scaled(run.p, wp), scaled(run.q, wq));
}

// One slerp value with the run's arithmetic (t0 = weight, one value).
quaternion slerp_one(const quaternion& p, const quaternion& q, float weight) {
    if (weight == 0.0f) return p;
    return run_value(run_prepare(p, q, weight, weight), 0);
}

quaternion slerp1(const quaternion& p, const quaternion& q, float t) {
    // The ends come back untouched, before the sign change below, so q keeps its own sign at t
    // near 1.
    if (std::fabs(t) <= 1e-4f) return p;
    if (std::fabs(t - 1.0f) <= 1e-4f) return q;
    const quaternion a = p;
    quaternion b = q;
    neighbour(a, &b);
    const float c = dot(a, b);
    float wa = 1 - t, wb = t;
    // For nearly equal rotations the weights stay 1 - t and t: the sine is near 0, and a dot
    // product rounded just above 1 would have no arc cosine.
    if (std::fabs(c - 1.0f) > 1e-4f) {
        const double theta = std::acos(static_cast<double>(c));
        const double s = std::sin(theta);
        wa = static_cast<float>(std::sin((1 - t) * theta) / s);
        wb = static_cast<float>(std::sin(t * theta) / s);
    }
    return sum(scaled(a, wa), scaled(b, wb));
}

// Splits the turn from q1 to q2 into a twist about the axis and a swing, takes the part t of each
// from the identity, and applies them after q1, swing first. Both are normalised before the
// slerps, which take them as unit quaternions.
quaternion twist_independant(const quaternion& q1, const quaternion& q2, const coord3& axis, float t) {
    if (std::fabs(t) <= 1e-4f) return q1;
    if (std::fabs(t - 1.0f) <= 1e-4f) return q2;
    quaternion difference, twist, swing;
    qt_diff(&difference, &q1, &q2);
    qt_twist(&twist, &swing, &difference, &axis);
    qt_normalize(&twist);
    qt_normalize(&swing);
    const quaternion partial_swing = slerp1(IDENTITY, swing, t), partial_twist = slerp1(IDENTITY, twist, t);
    quaternion turned, out;
    qt_multiply(&turned, &q1, &partial_swing);
    qt_multiply(&out, &turned, &partial_twist);
    return out;
}

// The squad value at step 0..n of one joint's interval.
quaternion spline_value(quaternion q0, quaternion q1, quaternion q2, quaternion q3, const int32_t* counts,
                        int32_t step) {
    const int32_t p = counts[0], n = counts[1], x = counts[2];
    // A previous or next interval of 0 frames is allowed, but the interval itself needs at least
    // one.
    if (p < 0 || n < 1 || x < 0) return q1;
    neighbour(q1, &q2);
    quaternion near0 = q0, near3 = q3;
    neighbour(q1, &near0);
    // Compared with q2 after its own sign change, so the signs form a chain outward from q1.
    neighbour(q2, &near3);
    const quaternion ta = tangent(q1, near0), tb = tangent(q1, q2), td = tangent(q2, near3);
    const float la = vector_length(ta), lb = vector_length(tb);
    const float bias1 = bias(la, lb), bias2 = bias(lb, vector_length(td));
    if (lb <= 1e-4f || step <= 0) return q1;
    if (step >= n) return q2;
    // The way back from q2 to q1 is the step from q1 to q2 reversed, so the vector is negated and
    // no new logarithm is taken.
    const quaternion tc = {ta.w, {-tb.axis.x, -tb.axis.y, -tb.axis.z}};
    // Evens out intervals of different length: n = 10 after p = 30 gives 20/40 = 0.5, and with a
    // bias of 0 the weights are 0.5 and 1.5. Equal lengths give 1 and 1.
    const float f1 = static_cast<float>(2 * n) / static_cast<float>(n + p);
    const quaternion a = control_point(q1, ta, (bias1 + 1) * f1, tb, 2 - (1 - bias1) * f1);
    const float f2 = static_cast<float>(2 * n) / static_cast<float>(x + n);
    const quaternion b = control_point(q2, tc, 2 - (bias2 + 1) * f2, td, (1 - bias2) * f2);
    const float dt = 1.0f / static_cast<float>(n);
    const float blend = (dt - dt * dt) * 2;
    // A run's first value, j = 0, already lies at dt, so step s is value s - 1.
    const quaternion on_curve = run_value(run_prepare(q1, q2, dt, dt), step - 1);
    const quaternion on_control = run_value(run_prepare(a, b, dt, dt), step - 1);
    return slerp_one(on_curve, on_control, blend);
}

// Laban linear ----------------------------------------------------------------------------

struct laban_joint {
    uq_quaternion hold_value{};
    quaternion start{}, end{};
    // Joints of a range are turned as one: the first of the range does the work for all of them,
    // and the others are skipped.
    bool hold = false, in_range = false, first_of_range = false;
    JTR_JOINT_RANGE_TYPE range{-1, -1};
};

// The mode callbacks -----------------------------------------------------------------------

const uq_quaternion* keys_of(const char* data) { return reinterpret_cast<const uq_quaternion*>(data); }

int16_t linear_function(double time, int32_t b, int32_t c, const char* p, const char* q, char* out,
                        DT_DATA_HNDL skeleton, int32_t) {
    auto* result = reinterpret_cast<uq_quaternion*>(out);
    if (b == -1) {
        sjv_joints_orientation_default_get(skeleton, result, nullptr);
        return 0;
    }
    if (c == -1) return 2;
    const int16_t t = ky_key_frame_fraction_get_f(time, b, c);
    for (int16_t j = 0; j < skj_joints_orientation_active_count_get_f(skeleton); ++j)
        result[j] = linear_get(keys_of(p)[j], keys_of(q)[j], t);
    return 1;
}

int16_t spline_function(int32_t frame, int32_t k0, int32_t k1, int32_t k2, int32_t k3, const char* d0, const char* d1,
                        const char* d2, const char* d3, char* out, DT_DATA_HNDL skeleton) {
    auto* result = reinterpret_cast<uq_quaternion*>(out);
    if (k1 == -1) {
        sjv_joints_orientation_default_get(skeleton, result, nullptr);
        return 0;
    }
    // Keys at 0, 10, 30 and 40 give counts of 10, 20 and 10, and frame 15 is step 5 of the middle
    // interval.
    const int32_t counts[3] = {k1 - k0, k2 - k1, k3 - k2};
    for (int16_t j = 0; j < skj_joints_orientation_active_count_get_f(skeleton); ++j)
        result[j] = spline_get(keys_of(d0)[j], keys_of(d1)[j], keys_of(d2)[j], keys_of(d3)[j], counts, frame - k1);
    return 1;
}

int16_t laban_function(double time, int32_t before, int32_t after, const char* before_data, const char* after_data,
                       char* out, DT_DATA_HNDL skeleton, int32_t) {
    auto* result = reinterpret_cast<uq_quaternion*>(out);
    if (before == -1) {
        sjv_joints_orientation_default_get(skeleton, result, nullptr);
        return 0;
    }
    if (after == -1) return 2;
    // Time 12.5 between keys 10 and 20 gives 0.25 * 16384 = 4096; any remainder is cut off.
    const auto fraction = static_cast<int16_t>(static_cast<int32_t>((time - before) / (after - before) * 16384.0));
    laban_get(skeleton, keys_of(before_data), keys_of(after_data), fraction, result);
    return 1;
}

} // namespace

uq_quaternion linear_get(const uq_quaternion& start, const uq_quaternion& end, int16_t t) {
    return linear_evaluate(linear_prepare(start, end), t);
}

uq_quaternion spline_get(const uq_quaternion& previous, const uq_quaternion& start, const uq_quaternion& end,
                         const uq_quaternion& next, const int32_t* step_counts, int32_t step) {
    quaternion q0, q1, q2, q3;
    uq_convert_unit_to_float(&q0, &previous);
    uq_convert_unit_to_float(&q1, &start);
    uq_convert_unit_to_float(&q2, &end);
    uq_convert_unit_to_float(&q3, &next);
    quaternion q = spline_value(q0, q1, q2, q3, step_counts, step);
    qt_normalize(&q);
    uq_quaternion out;
    uq_convert_float_to_unit(&out, &q);
    return out;
}

// Works in two passes: the first takes what it needs from both keys for every joint, and the
// second writes out, so nothing is written until both keys have been read.
void laban_get(DT_DATA_HNDL skeleton, const uq_quaternion* from, const uq_quaternion* to, int16_t fraction,
               uq_quaternion* out) {
    const int16_t count = skj_joints_orientation_active_count_get_f(skeleton);
    std::vector<laban_joint> joints(static_cast<size_t>(count));
    for (int16_t j = 0; j < count; ++j) {
        laban_joint& e = joints[static_cast<size_t>(j)];
        JTR_JOINT_RANGE_TYPE range{-1, -1};
        if (count > 1 && sjr_skeleton_joint_range_find_f(skeleton, j, &range)) {
            e.in_range = true;
            e.range = range;
        }
        // Holding is for single joints. A range cannot hold one of its joints alone, since its
        // rotation is spread over all of them.
        if (!e.in_range && within_one_unit(from[j], to[j])) {
            e.hold_value = from[j];
            e.hold = true;
            continue;
        }
        uq_convert_unit_to_float(&e.start, &from[j]);
        uq_convert_unit_to_float(&e.end, &to[j]);
        if (e.in_range) {
            e.first_of_range = j == range.start_joint;
            if (e.first_of_range) {
                // Replaces the joint's own rotation set above by that of the whole range at each
                // key.
                sjv_joint_range_float_orientations_gather(skeleton, from, &range, &e.start);
                sjv_joint_range_float_orientations_gather(skeleton, to, &range, &e.end);
            }
        }
        qt_normalize(&e.start);
        qt_normalize(&e.end);
    }
    const float t = static_cast<float>(fraction) / 16384.0f;
    for (int16_t j = 0; j < count; ++j) {
        const laban_joint& e = joints[static_cast<size_t>(j)];
        if (e.hold) {
            out[j] = e.hold_value;
            continue;
        }
        // Their output is written by the spread at the range's first joint.
        if (e.in_range && !e.first_of_range) continue;
        coord3 axis;
        skj_joint_twist_axis_float_get(skeleton, j, &axis);
        const quaternion q = twist_independant(e.start, e.end, axis, t);
        uq_convert_float_to_unit(&out[j], &q);
        if (e.in_range) {
            // A copy, because the spread writes into out, where the joint's own rotation lies.
            uq_quaternion range_rotation = out[j];
            sjv_joint_range_orientation_spread(skeleton, out, &e.range, &range_rotation);
        }
    }
}

int16_t pose_get(DT_DATA_HNDL dancer, double time, uq_quaternion* out) {
    DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    DT_DATA_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
    if (!ky_key_frame_record_check_f(body) || !skeleton) return 0;
    // Converting a double outside the int32_t range, or a NaN, is undefined, so those become
    // INT32_MIN; a comparison with NaN is false and ends there too.
    const int32_t whole = time > -2147483648.0 && time < 2147483648.0 ? static_cast<int32_t>(time) : INT32_MIN;
    dt_data_lock(body);
    int16_t result = 0;
    switch (dr_dancer_joint_angles_interp_mode_get_f(dancer)) {
    // Spline and hold look at whole frames, so 10.75 is shown as 10, while the other modes use the
    // time with its fraction.
    case ITM_MODE_SPLINE: result = ky_key_frame_interp_spline_get_f(body, whole, out, spline_function, skeleton); break;
    case ITM_MODE_HOLD:
        result = ky_key_frame_interp_get_f(body, whole, out, ky_key_frame_interp_function_angles_none_f, skeleton);
        break;
    case ITM_MODE_LABAN_LINEAR:
        result = ky_key_frame_interp_between_key_get_f(body, time, out, laban_function, skeleton, 0);
        break;
    default: result = ky_key_frame_interp_between_key_get_f(body, time, out, linear_function, skeleton, 0); break;
    }
    dt_data_unlock(body);
    return result;
}

// Unlike pose_get it makes no checks first: the dancer needs a usable body record and a skeleton,
// and time has to fit an int32_t.
void afresh_get(DT_DATA_HNDL dancer, double time, uq_quaternion* out) {
    DT_DATA_HNDL body = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES);
    DT_DATA_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
    const auto whole = static_cast<int32_t>(time);
    switch (dr_dancer_joint_angles_interp_mode_get_f(dancer)) {
    case ITM_MODE_SPLINE:
        ky_key_frame_interp_spline_get_f(body, whole, out, ky_key_frame_interp_function_angles_spline_f, skeleton);
        break;
    case ITM_MODE_HOLD:
        ky_key_frame_interp_get_f(body, whole, out, ky_key_frame_interp_function_angles_none_f, skeleton);
        break;
    case ITM_MODE_LABAN_LINEAR:
        ky_key_frame_interp_between_key_get_f(body, time, out, lli_laban_linear_interp_between_key_function_angles_f,
                                              skeleton, 0);
        break;
    default:
        ky_key_frame_interp_between_key_get_f(body, time, out, ky_key_frame_interp_between_key_function_angles_f,
                                              skeleton, 0);
    }
}

} // namespace pose_reference
