// The plain path of pose evaluation as it stood before it was made fast, kept as the reference
// the fast one is compared with: every pair of keys prepared afresh for every question, the
// fixed-point slerp with its divisions and square root, the spline's slerps and the Laban
// swing and twist with the C library's sines, arccosines and arctangents in double precision.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "quaternion/quaternion.h"
#include "quaternion/unit_quaternion.h"

namespace pose_reference {

// The dancer's pose at the time by its joint-angle mode, as ky_key_frame_interp_angles_get_f
// answers (0 no keys, 1 between keys, 2 at a key); out holds one rotation per joint.
int16_t pose_get(DT_DATA_HNDL dancer, double time, uq_quaternion* out);

// The same pose computed afresh by the mode's own interpolation function over the keys around
// the time, nothing kept from an earlier question: bit for bit what ky_key_frame_interp_angles_get_f
// answers for a dancer whose keys are as they are now.
void afresh_get(DT_DATA_HNDL dancer, double time, uq_quaternion* out);

// The kernels, joint by joint, for the playback's own data.
// Linear: the rotation at the 2.14 fraction t from start to end.
uq_quaternion linear_get(const uq_quaternion& start, const uq_quaternion& end, int16_t t);
// Spline: the rotation at step 0..n of the interval start to end, with neighbours previous and
// next and step counts {p, n, x}.
uq_quaternion spline_get(const uq_quaternion& previous, const uq_quaternion& start, const uq_quaternion& end,
                         const uq_quaternion& next, const int32_t* step_counts, int32_t step);
// Laban linear: every joint of a pose at the 2.14 fraction from the pose `from` to `to`.
void laban_get(DT_DATA_HNDL skeleton, const uq_quaternion* from, const uq_quaternion* to, int16_t fraction,
               uq_quaternion* out);

} // namespace pose_reference
