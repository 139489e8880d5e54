// Joint-angle interpolation modes of a dancer (0 linear, 1 hold, 2 spline, 3 Laban linear; any
// other value linear) for one-off questions: one joint's rotation at a time and the working
// data the playback of a mode needs. The whole pose by mode is ky_key_frame_interp_angles_get_f.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "quaternion/quaternion.h"

enum : char {
    ITM_MODE_LINEAR = 0,
    ITM_MODE_HOLD = 1,
    ITM_MODE_SPLINE = 2,
    ITM_MODE_LABAN_LINEAR = 3,
};

// One joint linearly between the keys around the time, whatever the mode: the first key before
// it, the last after it, the joint's rest rotation without keys.
void itm_frame_joint_orientation_get(DT_DATA_HNDL dancer, double time, int16_t joint, quaternion* out);
// The playback working data of the dancer's mode for its joint count: linear or Laban data, the
// spline data ('uqsd'), null for hold or on failure.
DT_DATA_HNDL itm_dancer_interpolation_data_create_f(DT_DATA_HNDL dancer);
