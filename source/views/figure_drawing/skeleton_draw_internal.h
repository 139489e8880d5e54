// What both roads of the figure drawing share: the working buffers of transformed points (grown,
// never shrunk), the projection into screen-space units, the dimmed look and joint colours.
#pragma once

#include <cstdint>

#include "skeleton/skeleton_quick_draw.h"
#include "figure_drawing/part_draw.h"

// The quick style to draw in: the given one, else, when the buffers cannot hold its points, the
// next one down (geometry to outline, then one number lower) skipping styles without points;
// the errors of failed growth are dropped. -1 when none fits.
int16_t skd_quick_style_with_room_f(SK_SKELETON_HNDL skeleton, int16_t quick_style, bool pin);
// The main buffer (room made by skd_quick_style_with_room_f).
gm_3d_point_type* skd_points_get_f();
// Transforms the selected joints' points (null: all) by the current matrix into the main buffer,
// with `pin` lifted first so that their lowest y is 0 (*floor_y gets the lowest y); the count.
int32_t skd_points_calc_f(SK_SKELETON_HNDL skeleton, SKQ_QUICK_DRAW_HNDL cache, int16_t quick_style,
                          const uq_quaternion* orientations, float turn, JTS_SELECTION_HNDL joints, bool pin,
                          int16_t* floor_y);
// How far from the stage's centre a place is drawn, in metres: a dancer farther out (a script
// or a file may put one anywhere) is drawn at this distance, where its hundredths and their
// transform still fit 32 bits.
constexpr float SKD_PLACE_LIMIT = 1.0e6f;
// A coordinate in metres as the drawing's hundredths, held within +-SKD_PLACE_LIMIT; NaN gives 0.
int32_t skd_hundredths_f(float metres);
// The origin in metres (held within the limit), times 100, by the current matrix, over the x-y
// scale divisor, saturated to 16 bits.
gm_3d_point_type skd_origin_point_get_f(const coord3* origin);
// Points into screen-space units: x / scale + origin x, -y / scale - origin y, -z / scale - origin z.
void skd_scale_and_transform(gm_3d_point_type* points, int32_t count, int32_t scale, const gm_3d_point_type& origin);
// The dimmed look on (pattern 4, mode 9) and back off (pattern 1, mode 8); nothing unless dimmed.
void skd_dimmed_look_set(bool dimmed, bool on);
// The pen size for a joint: the width, one more when the highlight (may be null) holds the joint.
void skd_joint_line_size_set(JTS_SELECTION_HNDL highlight, int16_t joint, int16_t width);
