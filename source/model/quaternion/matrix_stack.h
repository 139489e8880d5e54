// The two process-wide matrix stacks (float, and 16-bit with rotation rows in 2.14), free
// 4 x 4 float matrices and the 3 x 3 matrices of 2D transforms. Matrices are row-vector
// matrices: a point p becomes p x M, translation in row 3. Every stack operation multiplies
// on the point side (top = N x top), so the transform given last acts on points first.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "gen/fraction.h"
#include "gen/geometry.h"

using matrix = float[4][4];

constexpr int16_t MX_STACK_DEPTH = 100;
// Points transformed per pass by the 16-bit transform, which takes a 16-bit count.
constexpr int16_t UM_XFORM_RUN = 32000;

// A point of 32-bit coordinates, as the 2D graphics layer keeps 3D screen points.
struct gm_3d_point_type {
    int32_t x;
    int32_t y;
    int32_t z;
};
static_assert(sizeof(gm_3d_point_type) == 12);

// The identity of the 16-bit stack: 16384 on the diagonal.
extern const int16_t um_id_matrix[4][4];

// Float stack --------------------------------------------------------------------------------
// Copies the top one level up; at level 99 reports "Matrix stack overflow" and changes nothing.
void mx_push();
// Goes down one level; at level 0 reports "Matrix stack underflow" and stays at 0.
void mx_pop();
// The current level, 0..99.
int16_t mx_top_of_stack_get_f();
// Sets the level; a level outside 0..99 reports the overflow or underflow and changes nothing.
void mx_top_of_stack_set(int16_t level);
// Copies m into the top / the top into out.
void mx_load(const matrix m);
void mx_get(matrix out);
// Loads the identity.
void mx_identity();
// top = m x top.
void mx_multiply(const matrix m);
// top = T x top: a translation in the caller's units.
void mx_translate(float x, float y, float z);
// top = S x top: a scale along the three axes.
void mx_scale(float x, float y, float z);
// top = R x top: a rotation by degrees about axis 0 X, 1 Y or 2 Z (any other: identity).
void mx_rotate(float degrees, int16_t axis);
// Three mx_rotate calls in the order of the Euler order code's digits (12, 21, 102, 120,
// 201, 210), each with its own axis's angle in degrees; any other code does nothing.
void mx_rotate_triple(coord3 degrees, int16_t code);
// top = (rotation by radians about the unit axis) x top.
void mx_arbitrary_rotate(float radians, coord3 axis);
// Transforms count points by the top (out may equal in); returns count (0 for count <= 0).
int32_t mx_xform(coord3* out, int32_t count, const coord3* in);
// No output.
void mx_print(const matrix m);

// 16-bit stack -------------------------------------------------------------------------------
// Allocates the 100 levels (failure reported by the memory manager), sets level 0 to the identity.
void um_initialize();
// Frees the stack; the 16-bit operations then do nothing (um_get gives the identity).
void um_cleanup();
// As mx_push / mx_pop, with the same errors at the ends.
void um_push();
void um_pop();
// The current level, 0..99.
int16_t um_top_of_stack_get_f();
// Sets the level; outside 0..99 reports the overflow or underflow and changes nothing.
void um_top_of_stack_set(int16_t level);
// Copies m into the top / the top into out.
void um_load(const int16_t m[4][4]);
void um_get(int16_t out[4][4]);
// Loads um_id_matrix.
void um_identity();
// top = m x top with 2.14 products and 16-bit sums.
void um_multiply(const int16_t m[4][4]);
// top = T x top, the translation in point units.
void um_translate(int16_t x, int16_t y, int16_t z);
// top = R x top, R about axis 0 X, 1 Y or 2 Z in 2.14, the angle in degrees.
void um_rotate(float degrees, int16_t axis);
// Transforms count 16-bit points by the top; out may equal in. Returns count (0 for count <= 0).
int32_t um_xform_short(UN_COORD3* out, int16_t count, const UN_COORD3* in);
// The same for any count, in runs of at most 32000 points.
int32_t um_xform(UN_COORD3* out, int32_t count, const UN_COORD3* in);
// 16-bit points to 32-bit points, 32-bit sums.
int32_t um_xform(gm_3d_point_type* out, int32_t count, const UN_COORD3* in);
// 32-bit points (coordinates within +-131071 so that the 32-bit products hold).
int32_t um_xform(gm_3d_point_type* out, int32_t count, const gm_3d_point_type* in);
// One 16-bit point; returns out.
UN_COORD3* um_xform_one(UN_COORD3* out, const UN_COORD3* in);
// One float point, every entry of the top read as entry / 16384; returns out.
coord3* um_xform_one_float(coord3* out, const coord3* in);
// As um_xform, writing only the y of each output point.
int32_t um_xform_y(UN_COORD3* out, int32_t count, const UN_COORD3* in);
int32_t um_xform_y(gm_3d_point_type* out, int32_t count, const UN_COORD3* in);
// The smallest transformed y, starting from 16384 (so 16384 for count <= 0 or all above it).
int16_t um_xform_find_min_y(const UN_COORD3* points, int32_t count);
// The largest transformed y, starting from -16384.
int16_t um_xform_find_max_y(const UN_COORD3* points, int32_t count);
// No output.
void um_print(const int16_t m[4][4]);

// Free matrices ------------------------------------------------------------------------------
// Copy 16 entries, destination first.
void mx_copy(matrix out, const matrix in);
void um_copy(int16_t out[4][4], const int16_t in[4][4]);
// out = in inverted and true; false with out untouched when |determinant| <= 1e-4.
boolean mx_invert(matrix out, const matrix in);
// A rotation carrying the unit vector v onto axis 0 +X, 1 +Y, 2 +Z, -1 -X, -2 -Y or -3 -Z
// (v x out = the axis); any other axis gives the identity. Returns out.
auto mx_align(matrix out, coord3 v, int axis) -> float (*)[4];

// 3 x 3 matrices of 2D transforms (row 2 the translation); each builds N and sets m = m x N.
void mx3_copy(const float in[3][3], float out[3][3]);
// out = a x b; out may be a or b.
void mx3_multiply(float out[3][3], const float a[3][3], const float b[3][3]);
void mx3_translate(float m[3][3], float x, float y);
void mx3_scale(float m[3][3], float x, float y);
// Scales about (px, py), which stays fixed.
void mx3_scale_about_point(float m[3][3], float sx, float sy, float px, float py);
// Turns by radians; positive turns X toward Y.
void mx3_rotate(float m[3][3], float radians);
void mx3_rotate_about_point(float m[3][3], float radians, float px, float py);
