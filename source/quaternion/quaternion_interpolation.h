// Single-precision quaternion interpolation: slerp runs of equal steps and single slerps, the
// quaternion logarithm, exponential and tangent, squad with inner control points weighted by
// step counts, the per-joint squad elements of key-frame splines, and an interpolation that
// moves a bone's direction and its twist about itself independently. Memory failures are
// reported by the memory manager and answered with a 0 result; nothing else is reported.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "quaternion/quaternion.h"

#pragma pack(push, 2)
// One joint's spline interval: the precomputed slerps between the keys (`curve`) and between
// the inner control points (`control_curve` = curve + steps), in one block the element owns.
struct QTS_INTERP_DATA_TYPE {
    quaternion* curve;
    quaternion* control_curve;
    float blend;   // squad weight used for every in-between step
    uint8_t hold;  // the keys are the same rotation: every step gives start
    uint8_t unused;
    int32_t capacity; // steps the block holds (capacity x 2 quaternions)
    int32_t steps;
    quaternion start;
    quaternion end; // sign-fixed toward start
};
#pragma pack(pop)
static_assert(sizeof(QTS_INTERP_DATA_TYPE) == 46 + 2 * sizeof(quaternion*));
static_assert(offsetof(QTS_INTERP_DATA_TYPE, blend) == 2 * sizeof(quaternion*));
static_assert(offsetof(QTS_INTERP_DATA_TYPE, start) == 14 + 2 * sizeof(quaternion*));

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
// Interpolates from q1 to q2 at t (0..1) with the swing of the unit bone axis (in q1's frame)
// and the twist about it advancing separately.
void qt_twist_independant_interp(const quaternion* q1, const quaternion* q2, const coord3* axis, float t,
                                 quaternion* out);

// Makes the element's block hold n steps (kept when it already does): 1, or 0 when memory
// fails (the element then has no block) or n <= 0.
int32_t qts_mem_init(QTS_INTERP_DATA_TYPE* element, int32_t n);
// Prepares the element for the interval q1 to q2 with neighbours q0 and q3 and step_counts
// (previous, this, next; this >= 1, the others >= 0): 1 when prepared, 0 for a null element,
// bad counts, a failed block or key_count < 4 (the block is sized first).
int32_t qts_interp_init(QTS_INTERP_DATA_TYPE* element, quaternion q0, quaternion q1, quaternion q2, quaternion q3,
                        const int32_t* step_counts, int32_t key_count);
// The value at step 0..steps: start at 0 (and always when holding or without a block), end at
// steps (and beyond), otherwise slerp(curve, control_curve, blend) at that step.
void qts_interpolate(const QTS_INTERP_DATA_TYPE* element, quaternion* out, int32_t step);
