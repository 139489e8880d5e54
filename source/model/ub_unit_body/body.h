// The body: the unit body's joints and dot walk copied into tables at start-up, and the posed
// body dots of the human figure's outline computed from them. A pose is one unit quaternion per
// turning joint (44); every dot the walk emits becomes one point, 102 in all, in 2.14 units of
// the body's height relative to the body's root (the root itself is never moved).
#pragma once

#include <cstdint>

#include "quaternion/matrix_stack.h"
#include "quaternion/unit_quaternion.h"
#include "ub_unit_body/unit_body.h"

// Allocates the tables and fills them from the unit body data; true when an error was reported
// (the tables then stay empty and the walks give no points).
bool bd_body_initialize();
// Frees the tables.
void bd_body_free();
// Whether the tables are filled (the walks place points).
bool bd_body_ready_f();
// The posed points of the walk on the 16-bit matrix stack (each joint entered translates by its
// offset, then turns by its orientation); the number of points written (0 before start-up).
// The stack is left as found.
int32_t bd_body_dot_points_get(const uq_quaternion* values, gm_3d_point_type* points);
// The same points with the translations summed in 32 bits outside the matrix, so that long
// chains do not wrap; equal to the above up to rounding.
int32_t bd_unit_body_dot_points_get(const uq_quaternion* values, gm_3d_point_type* points);
