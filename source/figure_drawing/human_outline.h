// The built-in human figure drawn as one body outline polygon: 101 posed body points closed
// into a polygon of 102.
#pragma once

#include <cstdint>

#include "gen/geometry.h"
#include "platform/graphics_manager.h"

constexpr int16_t HSD_BODY_OUTLINE_POINTS = 101;

// Makes `polygon` (grown as needed) the closed outline of the 101 posed body points, placed by
// origin (metres) and turn, scaled for a figure of `height`, with `pin` lifted so that the
// lowest lies at height 0; its bounds computed. False when the polygon cannot grow.
bool hsd_outline_2d_polygon_transform(gm_2d_polygon_hndl polygon, const gm_3d_point_type* points,
                                      const coord3* origin, uint16_t turn, float height, bool pin);
// Frames the body outline of the posed body points; bounds (may be null) receive its rectangle.
void hsd_human_skeleton_outline_draw(const gm_3d_point_type* body_points, const coord3* origin, uint16_t turn,
                                     float height, bool pin, gm_2d_rect_type* bounds);
