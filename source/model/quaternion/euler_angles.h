// Euler angles in degrees, for float and unit quaternions, in six axis orders. An order code's
// decimal digits name the axes (0 X, 1 Y, 2 Z, a leading 0 dropped): 12, 21, 102, 120, 201 and
// 210, menu indexes 0..5. Building applies the axis rotations in the order of the digits (the
// last digit acts on points first); extracting reads the digits as the order of action on
// points, so extracting with a code inverts building with the reversed code.
#pragma once

#include <cstdint>

#include "gen/geometry.h"
#include "quaternion/quaternion.h"
#include "quaternion/unit_quaternion.h"

// The rotation of the code's axis rotations, normalised and made unit; any other code gives
// the identity.
void uq_angles_to_quat(uq_quaternion* out, const coord3* degrees, int16_t code);
// uq_angles_to_quat by half-angle sines and cosines instead of a float matrix: each component
// within one unit of it, at a fraction of its cost.
void uq_angles_to_quat_quick(uq_quaternion* out, const coord3* degrees, int16_t code);
// The float twin of uq_angles_to_quat.
void qt_angles_to_quat(quaternion* out, const coord3* degrees, int16_t code);
// The angles of q for the code, through a float copy (q is not changed); any other code
// leaves degrees untouched. The middle angle lies within -90..90.
void uq_to_angles(coord3* degrees, const uq_quaternion* q, int16_t code);
// Normalises q in place, then extracts the code's angles; any other code leaves degrees untouched.
void qta_quat_to_angles(coord3* degrees, quaternion* q, int16_t code);
// The six extractions: codes 12, 21, 102, 120, 201 and 210 (q taken as is). At gimbal lock
// (cosine of the middle angle <= 1e-4) one outer angle is 0 and the other holds the whole turn.
void qt_to_angles_xyz(coord3* degrees, const quaternion* q);
void qt_to_angles_xzy(coord3* degrees, const quaternion* q);
void qt_to_angles_yxz(coord3* degrees, const quaternion* q);
void qt_to_angles_yzx(coord3* degrees, const quaternion* q);
void qt_to_angles_zxy(coord3* degrees, const quaternion* q);
void qt_to_angles_zyx(coord3* degrees, const quaternion* q);
// The code-12 extraction with a plain square root (not-a-number angles when q is not unit).
void qt_to_angles(coord3* degrees, const quaternion* q);
// Whole degrees z about Z, then y about Y, then x about X loaded onto the top of the 16-bit
// stack (replacing it, no push; the matrix stays there) and read back as a unit quaternion.
void uq_angles_to_qt(uq_quaternion* out, const UN_COORD3* whole_degrees);
// Menu index 0..5 to order code; anything else (read as unsigned) gives 0.
int16_t uq_axis_index_to_order_f(int16_t index);
// Order code to menu index 0..5; any other code gives 0.
int16_t uq_axis_order_to_index_f(int16_t code);
