// The built-in human figure drawn as one body outline polygon: 101 posed body points closed
// into a polygon of 102.
#pragma once

#include <cstdint>

#include "gen/geometry.h"
#include "platform/graphics_manager.h"
#include "quaternion/unit_quaternion.h"
#include "skeleton/skeleton.h"

constexpr int16_t HSD_BODY_OUTLINE_POINTS = 101;

// Makes `polygon` (grown as needed) the closed outline of the 101 posed body points, placed by
// origin (metres) and turn, scaled for a figure of `height`, with `pin` lifted so that the
// lowest lies at height 0; its bounds computed. False when the polygon cannot grow.
bool hsd_outline_2d_polygon_transform(gm_2d_polygon_hndl polygon, const gm_3d_point_type* points, const coord3* origin,
                                      uint16_t turn, float height, bool pin);
// The posed body points (102) of a pose of the human figure's 44 turning joints: through the
// body points cache when cached, else walked directly; the unit body's walk when unit. False,
// points untouched, when the body's tables are not filled.
bool hms_outline_points_get(const uq_quaternion* orientations, gm_3d_point_type* points, bool cached, bool unit);
// Frames the body outline of the human figure in the pose; bounds (may be null) receive its
// rectangle. Nothing for a skeleton with fewer than 44 turning joints.
void hsd_human_skeleton_outline_draw(SK_SKELETON_HNDL skeleton, const uq_quaternion* orientations, const coord3* origin,
                                     uint16_t turn, float height, bool pin, gm_2d_rect_type* bounds, bool cached,
                                     bool unit);
