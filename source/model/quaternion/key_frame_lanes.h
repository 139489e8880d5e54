// Key-frame interpolation of whole poses, several joints at a time: the keys turned into
// structure of arrays, a joint a lane of an SSE2 register. The linear slerp's eight joints a
// group give every component within one 2.14 unit of what the fixed-point path gives joint by
// joint (key_frame_interpolation.h): the slerp's quotients exact (taken in single precision and
// set right by their remainders), the last normalisation in single precision; the spline's four
// joints a group give, in single precision with polynomial kernels, every component within one
// 2.14 unit of the float path. Groups the lanes cannot reproduce (odd keys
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
    int16_t hold[KFL_LINEAR_LANES];  // -1: the keys are equal within a unit
    int16_t blend[KFL_LINEAR_LANES]; // -1: the components are blended
    int16_t slerp[KFL_LINEAR_LANES]; // -1: slerped and normalised
    // 16384 / sine rounded up to a float (0 where the lane does not slerp).
    float reciprocal[KFL_LINEAR_LANES];
    int32_t odd; // a slerp whose angle or sine is 0: the group is evaluated joint by joint
};

// Groups for `joints` joints (none for 0 or fewer).
int32_t kfl_linear_groups_f(int32_t joints);
// Prepares joints 0 .. joints - 1 for the keys start_keys[j] to end_keys[j], as
// uq_linear_interp_joints_prepare does; lanes past the last joint hold the identity.
void kfl_linear_prepare(KFL_LINEAR_GROUP_TYPE* groups, int32_t joints, const uq_quaternion* start_keys,
                        const uq_quaternion* end_keys);
// Writes joints 0 .. joints - 1 at the 2.14 fraction t, each component within a unit of
// uq_linear_interp_joints_get.
void kfl_linear_get(const KFL_LINEAR_GROUP_TYPE* groups, int32_t joints, uq_quaternion* out, int16_t t);
// Joints 0 .. joints - 1 as the record elements hold them (angle, sine and linear left as they
// were where a pair holds).
void kfl_linear_elements_get(const KFL_LINEAR_GROUP_TYPE* groups, int32_t joints, UQ_INTERP_DATA_TYPE* elements);

// Four joints' spline interval, a joint a lane, in single precision.
struct alignas(16) KFL_SPLINE_GROUP_TYPE {
    float start[4][KFL_SPLINE_LANES]; // the start key, w x y z
    float end[4][KFL_SPLINE_LANES];   // the end key, to the start key's side
    // The runs of values k / n between the keys and between the inner control points: each
    // run's two ends (divided by its sine where it slerps), its angle, the angle's step and
    // where the angle stands at value `cursor`.
    float curve[2][4][KFL_SPLINE_LANES];
    float control[2][4][KFL_SPLINE_LANES];
    float curve_theta[KFL_SPLINE_LANES], curve_step[KFL_SPLINE_LANES], curve_at[KFL_SPLINE_LANES];
    float control_theta[KFL_SPLINE_LANES], control_step[KFL_SPLINE_LANES], control_at[KFL_SPLINE_LANES];
    int32_t curve_blends[KFL_SPLINE_LANES]; // -1: the run's ends are near: blended by t
    int32_t control_blends[KFL_SPLINE_LANES];
    int32_t hold[KFL_SPLINE_LANES];  // -1: the keys are the same rotation (and lanes past the last joint)
    int32_t plain[KFL_SPLINE_LANES]; // -1: the lane goes joint by joint (runs the lanes do not reproduce)
    int32_t cursor;
    int32_t ready;                           // bit k: lane k's element for the joint-by-joint way is prepared
    uq_quaternion keys[4][KFL_SPLINE_LANES]; // each lane's previous, start, end and next key
    QTS_INTERP_DATA_TYPE element[KFL_SPLINE_LANES];
};

// A spline interval of whole poses: what the groups share, then the groups.
struct KFL_SPLINE_TYPE {
    int32_t counts[3]; // steps from the previous key to the start key, start to end (n), end to next
    int32_t valid;     // the counts were usable (else every joint holds its start key)
    float dt;          // 1 / n
    float blend;       // the squad weight of every in-between step
    KFL_SPLINE_GROUP_TYPE groups[1];
};

// Bytes of a KFL_SPLINE_TYPE for `joints` joints (at least one group).
int32_t kfl_spline_size_f(int32_t joints);
// Prepares joints 0 .. joints - 1 for the interval start_keys[j] to end_keys[j] with the keys
// beside it, as uq_spline_interp_joints_prepare does; step_counts = {p, n, x}.
void kfl_spline_prepare(KFL_SPLINE_TYPE* spline, int32_t joints, const uq_quaternion* previous_keys,
                        const uq_quaternion* start_keys, const uq_quaternion* end_keys, const uq_quaternion* next_keys,
                        const int32_t* step_counts);
// Writes joints 0 .. joints - 1 at step 0..n, each component within one unit of
// uq_spline_interp_joints_get; steps asked in increasing order are the cheapest.
void kfl_spline_get(KFL_SPLINE_TYPE* spline, int32_t joints, uq_quaternion* out, int32_t step);
