// Key-frame interpolation of whole poses, several joints at a time: the keys turned into
// structure of arrays, a joint a lane of an SSE2 register. The linear slerp's eight joints a
// group give, bit for bit, what the fixed-point path gives joint by joint (key_frame_interpolation.h);
// the spline's four joints a group give, in single precision with polynomial kernels, every
// component within one 2.14 unit of the float path. Groups the lanes cannot reproduce (odd keys
// or results near an edge of the float path) go joint by joint. Working data, never written to
// files; nothing is reported on the error stack.
#pragma once

#include <cstdint>

#include "quaternion/key_frame_interpolation.h"

constexpr int32_t KFL_LINEAR_LANES = 8;
constexpr int32_t KFL_SPLINE_LANES = 4;

// Eight joints' prepared pairs of keys for the fixed-point slerp, a joint a lane.
struct alignas(16) KFL_LINEAR_GROUP_TYPE {
    int16_t start[4][KFL_LINEAR_LANES]; // w, x, y, z
    int16_t end[4][KFL_LINEAR_LANES];   // negated where the dot product was negative
    int16_t cosine[KFL_LINEAR_LANES];
    int16_t angle[KFL_LINEAR_LANES];
    int16_t sine[KFL_LINEAR_LANES];
    int16_t hold[KFL_LINEAR_LANES];   // -1: the keys are equal within a unit
    int16_t blend[KFL_LINEAR_LANES];  // -1: the components are blended
    int16_t slerp[KFL_LINEAR_LANES];  // -1: slerped and normalised
    // 16384 / sine, raised by one part in 2^40: a product with it truncates to the exact quotient.
    double reciprocal[KFL_LINEAR_LANES];
    int32_t odd; // a slerp whose angle or sine is 0: the group is evaluated joint by joint
};

// Groups for `joints` joints (none for 0 or fewer).
int32_t kfl_linear_groups_f(int32_t joints);
// Prepares joints 0 .. joints - 1 for the keys start_keys[j] to end_keys[j], as
// uq_linear_interp_joints_prepare does; lanes past the last joint hold the identity.
void kfl_linear_prepare(KFL_LINEAR_GROUP_TYPE* groups, int32_t joints, const uq_quaternion* start_keys,
                        const uq_quaternion* end_keys);
// Writes joints 0 .. joints - 1 at the 2.14 fraction t, bit for bit uq_linear_interp_joints_get.
void kfl_linear_get(const KFL_LINEAR_GROUP_TYPE* groups, int32_t joints, uq_quaternion* out, int16_t t);
// Joint j's pair as the record element holds it (angle, sine and linear left as they were when holding).
void kfl_linear_element_get(const KFL_LINEAR_GROUP_TYPE* groups, int32_t j, UQ_INTERP_DATA_TYPE* element);
