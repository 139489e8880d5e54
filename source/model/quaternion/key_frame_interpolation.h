// Per-joint interpolation of unit-quaternion key frames, over arrays holding one rotation per
// joint in the skeleton's joint order: a fixed-point slerp prepared once per pair of keys and
// evaluated from a 2.14 time, and a squad spline through the keys beside the interval
// prepared as two slerp runs and evaluated per step. The data are working records of the
// animation, never written to files.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "quaternion/quaternion_interpolation.h"
#include "quaternion/unit_quaternion.h"

constexpr int32_t UQ_INTERP_DATA_KIND = 9;
constexpr int32_t UQ_SPLINE_INTERP_DATA_KIND = fourcc("uqsd");

#pragma pack(push, 2)
// One joint's prepared pair of keys for the fixed-point slerp.
struct UQ_INTERP_DATA_TYPE {
    int16_t cosine;      // 4D dot product of the keys, clamped to -16384..16384, made non-negative
    uint8_t linear;      // 1: blend the components instead of the slerp
    uint8_t hold;        // 1: the keys are equal within one unit; every time gives start
    fr_angle_type angle; // the angle between the keys (pi = 32768); not written when holding
    uq_quaternion start;
    uq_quaternion end; // negated when the dot product was negative (shortest path)
    int16_t sine;      // sine of angle in 2.14; not written when holding
};
static_assert(sizeof(UQ_INTERP_DATA_TYPE) == 24);
static_assert(offsetof(UQ_INTERP_DATA_TYPE, angle) == 4);
static_assert(offsetof(UQ_INTERP_DATA_TYPE, start) == 6);
static_assert(offsetof(UQ_INTERP_DATA_TYPE, end) == 14);
static_assert(offsetof(UQ_INTERP_DATA_TYPE, sine) == 22);

// Record of kind 9: the full header, then one UQ_INTERP_DATA_TYPE per joint.
struct UQ_INTERP_DATA_ARRAY_TYPE {
    DT_DATA_HEADER_TYPE_STRUCT header;
    UQ_INTERP_DATA_TYPE data[1];
};
static_assert(offsetof(UQ_INTERP_DATA_ARRAY_TYPE, data) == DT_DATA_HEADER_SIZE);

#pragma pack(pop)

// Record of kind 'uqsd': the small header, then one QTS_INTERP_DATA_TYPE per joint.
struct UQ_SPLINE_INTERP_DATA_ARRAY_TYPE {
    DT_DATA_SMALL_HEADER_TYPE header;
    QTS_INTERP_DATA_TYPE data[1];
};
static_assert(offsetof(UQ_SPLINE_INTERP_DATA_ARRAY_TYPE, data) == DT_DATA_SMALL_HEADER_SIZE);

using UQ_INTERP_DATA_ARRAY_HNDL = zv_handle<UQ_INTERP_DATA_ARRAY_TYPE>;
using UQ_SPLINE_INTERP_DATA_ARRAY_HNDL = zv_handle<UQ_SPLINE_INTERP_DATA_ARRAY_TYPE>;

// A linear record of joint_count elements (contents undefined until prepared), or null with an
// error on the stack (memory, or -50 of manager 0 for a negative count).
UQ_INTERP_DATA_ARRAY_HNDL uq_linear_interp_data_create_f(int32_t joint_count);
// Prepares every joint for the keys start_keys[j] to end_keys[j] (one per element); nothing for
// a null record or key array. Joints hold their start key while the fraction tables are missing.
void uq_linear_interp_initialize(UQ_INTERP_DATA_ARRAY_HNDL data, const uq_quaternion* start_keys,
                                 const uq_quaternion* end_keys);
// Writes one rotation per joint for t, the 2.14 fraction 0..16384 of the way from start to end.
void uq_linear_interp(UQ_INTERP_DATA_ARRAY_HNDL data, uq_quaternion* out, int16_t t);
// The same over `count` elements that may live anywhere (a caller's own, on the stack).
void uq_linear_interp_joints_prepare(UQ_INTERP_DATA_TYPE* elements, int32_t count, const uq_quaternion* start_keys,
                                     const uq_quaternion* end_keys);
void uq_linear_interp_joints_get(const UQ_INTERP_DATA_TYPE* elements, int32_t count, uq_quaternion* out, int16_t t);

// A spline record of joint_count elements, or null with an error on the stack.
UQ_SPLINE_INTERP_DATA_ARRAY_HNDL uq_spline_interp_data_create_f(int32_t joint_count);
// Prepares every joint for the interval start_keys to end_keys with neighbours previous_keys and
// next_keys; step_counts = {previous to start (>= 0), start to end n (>= 1), end to next (>= 0)}.
// A joint that cannot be prepared (bad counts) holds its start key.
void uq_spline_interp_initialize(UQ_SPLINE_INTERP_DATA_ARRAY_HNDL data, const uq_quaternion* previous_keys,
                                 const uq_quaternion* start_keys, const uq_quaternion* end_keys,
                                 const uq_quaternion* next_keys, const int32_t* step_counts);
// Writes one rotation per joint for step 0..n (0 gives the start key, n the end key); steps
// asked in increasing order are the cheapest.
void uq_spline_interp(UQ_SPLINE_INTERP_DATA_ARRAY_HNDL data, uq_quaternion* out, int32_t step);
// The same over `count` elements that may live anywhere.
void uq_spline_interp_joints_prepare(QTS_INTERP_DATA_TYPE* elements, int32_t count, const uq_quaternion* previous_keys,
                                     const uq_quaternion* start_keys, const uq_quaternion* end_keys,
                                     const uq_quaternion* next_keys, const int32_t* step_counts);
void uq_spline_interp_joints_get(QTS_INTERP_DATA_TYPE* elements, int32_t count, uq_quaternion* out, int32_t step);
// Disposes the record (a spline record's elements own nothing); null is ignored.
void uq_spline_interp_data_dispose(DT_DATA_HNDL data);
