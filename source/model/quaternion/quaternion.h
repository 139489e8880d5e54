// Single-precision quaternions: products, inverse, normalisation, rotation matrices, angle
// and axis, rotating points, swing and twist, and aligning directions and frames. A rotation
// by a about the unit axis n is (cos a/2, n sin a/2); in a product a x b, b acts on points
// first. Outputs come first; nothing is reported on the error stack.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "gen/geometry.h"
#include "quaternion/matrix_stack.h"

#pragma pack(push, 2)
struct quaternion {
    float w;
    coord3 axis;
};
#pragma pack(pop)
static_assert(sizeof(quaternion) == 16);
static_assert(offsetof(quaternion, axis) == 4);

// out = a x b (b acts first); out may be a or b. Returns out.
quaternion* qt_multiply(quaternion* out, const quaternion* a, const quaternion* b);
// out = (w, -x, -y, -z) normalised; out may be q. Returns out.
quaternion* qt_invert(quaternion* out, const quaternion* q);
// out = inverse(a) x b, the rotation from a to b.
void qt_diff(quaternion* out, const quaternion* a, const quaternion* b);
// out = b x inverse(a): the rotation that, applied after a, gives b.
void qt_diff2(quaternion* out, const quaternion* a, const quaternion* b);
// Scales q to unit length unless its squared length is within 1e-4 of 0 or 1; then a
// quaternion with |w| >= 1 becomes exactly (1, 0, 0, 0).
void qt_normalize(quaternion* q);
// The row-vector rotation matrix of q scaled by 2 / |q|^2 (a null q gives the identity). Returns out.
auto qt_to_mx(matrix out, const quaternion* q) -> float (*)[4];
// The quaternion of the rotation part of m, not normalised.
void mx_to_qt(quaternion* out, const matrix m);
// Top of the float matrix stack = (rotation of q, scaled by |q|^2) x top.
void qt_multmatrix(const quaternion* q);
// The rotation by radians about a unit axis. Returns out.
quaternion* qt_rotate(quaternion* out, float radians, const coord3* axis);
quaternion* qt_rotatex(quaternion* out, float radians);
quaternion* qt_rotatey(quaternion* out, float radians);
quaternion* qt_rotatez(quaternion* out, float radians);
// (cosine, axis x sine) for a half-angle sine and cosine. Returns out.
quaternion* qt_quickrot(quaternion* out, float sine, float cosine, const coord3* axis);
// As qt_rotate with the angle in double precision. Returns out.
quaternion* qta_angle_axis_to_quat(quaternion* out, const coord3* axis, double radians);
// The angle (radians, carrying the sign) and unit axis of q; the axis has x >= 0, and is
// (1, 0, 0) for a rotation within 1e-4 of none. Returns axis.
coord3* qta_quat_to_angle_axis(coord3* axis, double* radians, const quaternion* q);
// In place: the same axis, the angle times factor (q of unit length).
void qt_scalar_multiply(quaternion* q, float factor);
// Rotates count points by q (q p q^-1); out may equal in. Returns count (0 for count <= 0).
int32_t qt_xform(const quaternion* q, coord3* out, int32_t count, const coord3* in);
// The same with the inverse of q supplied.
int32_t qt_xformi(const quaternion* q, const quaternion* q_inverse, coord3* out, int32_t count, const coord3* in);
// Splits q into swing x twist, twist a rotation about the unit axis.
void qt_twist(quaternion* twist, quaternion* swing, const quaternion* q, const coord3* axis);
// The shortest rotation carrying unit direction from onto unit direction to (a half turn
// about a perpendicular axis when they are opposite).
void qt_align(quaternion* out, const coord3* from, const coord3* to);
// The rotation carrying each axis of the right-handed frame from[0..3) onto to[i]; false with
// out untouched when an axis is null or a frame is not right-handed within 1e-4.
boolean qt_align2(quaternion* out, const coord3 from[3], const coord3 to[3]);
// Euler construction of degrees in order Z, Y, X through the float stack, not normalised.
void angles_to_qt(quaternion* out, const coord3* degrees);
// No output.
void qt_print(const quaternion* q);
// The square root of x, 0 for negative x.
double qta_sqrt_f(double x);
