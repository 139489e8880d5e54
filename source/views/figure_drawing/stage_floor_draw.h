// The stage floor in 2D: its outline and grid projected for the stage view and the posing
// view (rotated about x and y, sines and cosines as 2.14 shorts, 16384 = 1.0), and drawn flat
// for the stage maker's preview. The projection set up by the outline and the rotated drawing
// is shared module state, valid until the next call that sets it. Grid values are 16-bit,
// computed in 32 bits and saturated.
#pragma once

#include <cstdint>

#include "core/ui_types.h"
#include "dance/stage_floor.h"
#include "platform/graphics_manager.h"

// Projects the floor-grid point (x, 0, z) with the current projection.
void sf_stage_floor_point_transform(int16_t x, int16_t z, gm_2d_point_type* point);
// The five points of the grid rectangle: (x0, z0), (x1, z0), (x1, z1), (x0, z1), (x0, z0).
void sf_stage_floor_polygon_transform(int16_t x0, int16_t z0, int16_t x1, int16_t z1, gm_2d_polygon_hndl polygon);
// Sets up the projection and answers a new five-point polygon of the floor's outline with its
// bounds computed (the caller disposes it); null for null or when it cannot be made.
gm_2d_polygon_hndl sf_stage_floor_screen_polygon_get_f(SF_STAGE_FLOOR_HNDL floor, int16_t cos_x, int16_t sin_x,
                                                       int16_t cos_y, int16_t sin_y, int16_t, int16_t, int16_t);
// True and the outline's bounding rectangle; false (rect untouched) without a polygon.
bool sf_stage_floor_screen_rect_get_f(SF_STAGE_FLOOR_HNDL floor, gm_2d_rect_type* rect, int16_t cos_x, int16_t sin_x,
                                      int16_t cos_y, int16_t sin_y);
// The outline's width and height; outputs untouched without a polygon.
void sf_stage_floor_screen_dimensions_get(SF_STAGE_FLOOR_HNDL floor, int16_t cos_x, int16_t sin_x, int16_t cos_y,
                                          int16_t sin_y, int16_t, int16_t* width, int16_t* height);
// Draws the visible floor into the current port in the rotated projection: its pattern, the
// outline where it fills or has a border, the centre mark and the thick front edge.
void sf_stage_floor_draw_2(SF_STAGE_FLOOR_HNDL floor, int16_t cos_x, int16_t sin_x, int16_t cos_y, int16_t sin_y,
                           int16_t, int16_t, int16_t);
// Draws the visible floor seen straight from above, centred in the rectangle and shrunk to fit
// it (its grid spans some 4000 units).
void sf_stage_floor_draw(SF_STAGE_FLOOR_HNDL floor, const gm_2d_rect_type* rect);
