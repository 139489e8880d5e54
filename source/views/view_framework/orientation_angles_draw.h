// Joint orientations written as Euler-angle text: each unit quaternion as its three angles in
// degrees in an axis order code (12, 21, 102, 120, 201, 210), formatted by a printf-style
// format taking three doubles (the timeline uses "%6.1f, %6.1f, %6.1f"), drawn at the pen.
#pragma once

#include <cstdint>

#include "quaternion/unit_quaternion.h"

// The angles of each of count orientations in turn at (h, v), then (h + dh, v + dv) and so on;
// count 0 or less draws nothing.
void ord_orientations_angles_draw(const uq_quaternion* orientations, int16_t count, int16_t h, int16_t v, int16_t dh,
                                  int16_t dv, int16_t order, const char* format);
// The orientation's angles in the order code (first, second, third) formatted into at most
// 255 characters and drawn with the baseline at (h, v).
void ord_angles_draw(const uq_quaternion* orientation, int16_t h, int16_t v, int16_t order, const char* format);
// The text ord_angles_draw draws, into out (length bytes with the NUL).
void ord_angles_text_get(const uq_quaternion* orientation, int16_t order, const char* format, char* out,
                         int16_t length);
