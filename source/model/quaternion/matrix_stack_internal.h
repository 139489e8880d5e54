// The float-stack transforms applied to a caller's own matrix, for the rotation module's Euler
// constructions: they build the same bits as the stack would without touching its levels.
#pragma once

#include "quaternion/matrix_stack.h"

// target = m x target.
void mx_multiply_apply(matrix target, const matrix m);
// target = R x target, R about axis 0 X, 1 Y or 2 Z by degrees (any other axis: identity).
void mx_rotate_apply(matrix target, float degrees, int16_t axis);
// The three rotations of an Euler order code, in the order of its digits; other codes do nothing.
void mx_rotate_triple_apply(matrix target, coord3 degrees, int16_t code);
// out = the identity rotated as mx_rotate_triple_apply does.
void mx_euler_matrix_get(matrix out, coord3 degrees, int16_t code);
