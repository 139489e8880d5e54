// Single-precision quaternion interpolation: slerp runs of equal steps and single slerps, the
// quaternion logarithm, exponential and tangent, squad with inner control points weighted by
// step counts, the per-joint squad elements of key-frame splines, and an interpolation that
// moves a bone's direction and its twist about itself independently. Memory failures are
// reported by the memory manager and answered with a 0 result; nothing else is reported.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "quaternion/quaternion.h"

// One run of slerp values from p to q at t, t + dt, ... as qt_slerp computes them, kept so that
// any value of the run can be had on its own: the run's ends as it uses them, and where its
// accumulated angle (or time) last stood, so that values asked in order cost one step each.
// Working data, never written to files.
struct QT_SLERP_RUN_TYPE {
    quaternion p;
    quaternion q; // general runs: both ends divided by sin theta; opposite ends: p's perpendicular
    float t;      // the time of value 0
    float dt;
    float theta; // general runs: the angle between the ends
    float step;  // general runs: dt x theta
    float at;    // the angle (general runs) or time (opposite ends) of value `cursor`
    int32_t cursor;
    uint8_t kind; // QT_RUN_GENERAL, QT_RUN_NEAR or QT_RUN_OPPOSITE
};
constexpr uint8_t QT_RUN_GENERAL = 0;
constexpr uint8_t QT_RUN_NEAR = 1;     // nearly equal ends: the components are blended
constexpr uint8_t QT_RUN_OPPOSITE = 2; // opposite ends: turned through a perpendicular

// One joint's spline interval: the slerp runs between the keys (`curve`) and between the inner
// control points (`control_curve`), whose k-th values (k = 1 .. steps - 1, value k - 1 of each
// run) are blended for step k.
struct QTS_INTERP_DATA_TYPE {
    QT_SLERP_RUN_TYPE curve;
    QT_SLERP_RUN_TYPE control_curve;
    float blend;  // squad weight used for every in-between step
    uint8_t hold; // the keys are the same rotation: every step gives start
    int32_t steps;
    quaternion start;
    quaternion end; // sign-fixed toward start
};
static_assert(sizeof(QT_SLERP_RUN_TYPE) == 60);
static_assert(sizeof(QTS_INTERP_DATA_TYPE) == 164);

// Writes count values of slerp(p, q, t) for t = t0, t0 + dt, ...; when t0 is exactly 0 the
// first value is p itself and the computed ones start at dt. q is taken on the side given.
// Returns the number of values computed (count - 1 when t0 is 0); nothing for count <= 0.
int32_t qt_slerp(quaternion* out, const quaternion* p, const quaternion* q, float t0, float dt, int32_t count);
// One slerp value along the shorter arc; p at t within 1e-4 of 0, q within 1e-4 of 1.
void qt_slerp1(const quaternion* p, const quaternion* q, float t, quaternion* out);
// The rotation vector of q (axis x half angle) as (0, v). Returns out.
quaternion* qt_log(quaternion* out, const quaternion* q);
// The quaternion of the rotation vector (v.w ignored). Returns out.
quaternion* qt_exp(quaternion* out, const quaternion* v);
// log(inverse(a) x b). Returns out.
quaternion* qt_tangent(quaternion* out, const quaternion* a, const quaternion* b);
// Negates b when its 4D dot product with a is negative: 1 when b was left as is, 0 when negated.
int32_t qt_neighbour(const quaternion* a, quaternion* b);
// count + 1 squad values from p to q with inner control points a and b, through the shared
// workspace (grown as needed). Returns out + count; out itself (nothing written) for count <= 0
// or when the workspace cannot grow.
quaternion* qt_squad(quaternion* out, const quaternion* p, const quaternion* a, const quaternion* b,
                     const quaternion* q, float dt, int32_t count);
// Makes the shared squad workspace hold size values: 1, or 0 when memory fails (the workspace
// is then gone) or size <= 0.
int32_t qt_interp_init(int32_t size);
// Squad through keys[0..key_count): step_counts[i] in-between values from keys[i] to keys[i + 1];
// the first and last keys only shape the ends. Writes sum(n + 1) + 1 values over the inner
// segments; keys may be negated to the near side. Fewer than four keys, or a step count below 0
// (below 1 for an inner segment), writes nothing.
void qt_interpolate(quaternion* out, quaternion* keys, int32_t key_count, const int32_t* step_counts);
// Makes the run of values at t, t + dt, ... from p to q (q taken on the side given).
void qt_slerp_run_prepare(QT_SLERP_RUN_TYPE* run, const quaternion* p, const quaternion* q, float t, float dt);
// Value j (from 0) of the run, bit for bit what qt_slerp gives at that place.
void qt_slerp_run_value(QT_SLERP_RUN_TYPE* run, int32_t j, quaternion* out);
// Interpolates from q1 to q2 at t (0..1) with the swing of the unit bone axis (in q1's frame)
// and the twist about it advancing separately.
void qt_twist_independant_interp(const quaternion* q1, const quaternion* q2, const coord3* axis, float t,
                                 quaternion* out);

// A slerp from the identity to a rotation prepared once, so that each value costs two sines:
// qt_slerp1(identity, q, t) in single precision (the angle at most pi/2, the kernels within a
// unit or two in a float's last place), the same bits one at a time and four at a time.
struct QT_IDENTITY_SLERP_TYPE {
    quaternion to;      // q, negated to the identity's side
    float theta;        // the angle between the identity and `to`
    float inverse_sine; // 1 / sin theta
    uint8_t blend;      // `to` within 1e-4 of the identity: the components are blended linearly
    uint8_t negated;    // `to` is q negated: q, the value at t = 1, is `to` with its sign flipped back
};
// The swing and twist parts of a twist-independent interpolation from q1 to q2, prepared once
// for every t.
struct QT_TWIST_INTERP_TYPE {
    QT_IDENTITY_SLERP_TYPE swing;
    QT_IDENTITY_SLERP_TYPE twist;
};
void qt_identity_slerp_prepare(QT_IDENTITY_SLERP_TYPE* out, const quaternion* q);
void qt_identity_slerp_get(const QT_IDENTITY_SLERP_TYPE* prepared, float t, quaternion* out);
// Prepares q1 to q2 about the unit bone axis (in q1's frame).
void qt_twist_independant_interp_prepare(QT_TWIST_INTERP_TYPE* out, const quaternion* q1, const quaternion* q2,
                                         const coord3* axis);
// The same for `count` pairs: out[i] for q1[i] to q2[i] about axes[i].
void qt_twist_independant_interps_prepare(QT_TWIST_INTERP_TYPE* const* out, const quaternion* const* q1,
                                          const quaternion* const* q2, const coord3* const* axes, int32_t count);
// The value at t of the pair prepared: qt_twist_independant_interp(q1, q2, axis, t).
void qt_twist_independant_interp_get(const QT_TWIST_INTERP_TYPE* prepared, const quaternion* q1, const quaternion* q2,
                                     float t, quaternion* out);
// The same for `count` prepared pairs at one t, out[i] for prepared[i], q1[i] and q2[i], bit for
// bit; the products four pairs at a time where the build has SSE2.
void qt_twist_independant_interps_get(const QT_TWIST_INTERP_TYPE* const* prepared, const quaternion* const* q1,
                                      const quaternion* const* q2, float t, quaternion* out, int32_t count);

// Prepares the element for the interval q1 to q2 with neighbours q0 and q3 and step_counts
// (previous, this, next; this >= 1, the others >= 0): 1 when prepared, 0 (the element left as
// it was) for a null element, bad counts or key_count < 4.
int32_t qts_interp_init(QTS_INTERP_DATA_TYPE* element, quaternion q0, quaternion q1, quaternion q2, quaternion q3,
                        const int32_t* step_counts, int32_t key_count);
// The elements of `count` joints, element j for keys q0[j] .. q3[j], each as qts_interp_init
// prepares it; when the step counts are refused every element holds at its q1.
void qts_interp_init_joints(QTS_INTERP_DATA_TYPE* elements, int32_t count, const quaternion* q0, const quaternion* q1,
                            const quaternion* q2, const quaternion* q3, const int32_t* step_counts);
// qts_interpolate for `count` elements at one step, out[j] for element j.
void qts_interpolate_joints(QTS_INTERP_DATA_TYPE* elements, int32_t count, quaternion* out, int32_t step);
// Brings the runs of `count` elements to the values step `step` takes, as qts_interpolate
// would one element after another (the same sums, added a few runs at a time).
void qts_runs_advance(QTS_INTERP_DATA_TYPE* elements, int32_t count, int32_t step);
// The value at step 0..steps: start at 0 (and always when holding), end at steps (and beyond),
// otherwise slerp(value k of the key run, value k of the control run, blend). Steps asked in
// increasing order cost one slerp each.
void qts_interpolate(QTS_INTERP_DATA_TYPE* element, quaternion* out, int32_t step);
