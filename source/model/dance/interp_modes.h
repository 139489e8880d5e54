// Joint-angle interpolation modes of a dancer (0 linear, 1 hold, 2 spline, 3 Laban linear; any
// other value linear) for one-off questions: one joint's rotation at a time and the working
// data the playback of a mode needs. The whole pose by mode is ky_key_frame_interp_angles_get_f.
#pragma once

#include <cstdint>

#include "dance/dance_animate.h"
#include "dt_data/dt_data.h"
#include "quaternion/quaternion.h"

enum : char {
    ITM_MODE_LINEAR = 0,
    ITM_MODE_HOLD = 1,
    ITM_MODE_SPLINE = 2,
    ITM_MODE_LABAN_LINEAR = 3,
};

// Playback (per dancer element of the animate data): writes the pose at the clock time into
// the element's orientations by the dancer's mode, the interpolation prepared again only when
// its body keys moved (or on a restart, or when the mode changed). True when the body angles
// are not being interpolated at this frame (before the first key, after the last, holding);
// false when the dancer has no settings record.
bool itm_joint_angles_interp(int32_t time, DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* element, DT_DATA_HNDL animate_data);
// The modes' playback: linear (0 and any unknown mode), hold (1), spline (2; ten steps a frame).
bool daf_joint_angles_linear_interp(int32_t time, DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* element,
                                    DT_DATA_HNDL animate_data);
bool daf_joint_angles_none_interp(int32_t time, DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* element, DT_DATA_HNDL animate_data);
bool daf_joint_angles_spline_interp(int32_t time, DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* element,
                                    DT_DATA_HNDL animate_data);
// Laban linear (3): as linear, each joint turning about its own twist axis.
bool lli_joint_angles_laban_linear_interp(int32_t time, DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* element,
                                          DT_DATA_HNDL animate_data);
// The spline step at the clock time: tenths of a frame since the body block's previous key,
// (long)(frames between the keys x 10 x elapsed ticks x rate / (frames between x 3600)).
int32_t daf_spline_interp_tween_get_f(int32_t time, const DA_KEY_DATA_TYPE_STRUCT* block, DT_DATA_HNDL animate_data);

// The most the pose caches of all records together hold: a record's cache (hung on its body
// keys by ky_key_frame_interp_angles_get_f) holds no more than its keys' own memory, or room for
// two intervals where they take less, and none is made or grown beyond this total.
constexpr int64_t ITM_POSE_CACHES_MOST = int64_t{32} << 20;
// The bytes of the pose cache hung on the body keys, 0 without one.
int32_t itm_pose_cache_size_get_f(DT_DATA_HNDL body);
// The bytes the pose caches of all records hold.
int64_t itm_pose_caches_size_get_f();

// One joint linearly between the keys around the time, whatever the mode: the first key before
// it, the last after it, the joint's rest rotation without keys.
void itm_frame_joint_orientation_get(DT_DATA_HNDL dancer, double time, int16_t joint, quaternion* out);
// The playback working data of the dancer's mode for its joint count: linear or Laban data, the
// spline data ('uqsd'), null for hold or on failure.
DT_DATA_HNDL itm_dancer_interpolation_data_create_f(DT_DATA_HNDL dancer);
