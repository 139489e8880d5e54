// The steps of part slicing, shared with the tests. They work on one process-wide segment
// buffer (two unit points per segment) and write polylines into the list pair the last public
// slicing call bound (contours or outline). Not reentrant.
#pragma once

#include <cstdint>

#include "skeleton/object_3d.h"

// Empties the segment buffer, cuts every mesh and polygon geom of the part with the plane
// axis = value (axis 0 x, 1 y, 2 z), then chains the segments into the bound lists.
void o3_object_calculate_contour(int16_t axis, int16_t value, O3_OBJECT_3D_HNDL part);
// Appends the segments where mesh geom n (caps, rows, closures) meets the plane.
void o3_geom_mesh_to_contour(O3_OBJECT_3D_HNDL part, int32_t n, int16_t axis, int16_t value);
// Appends the segment where polygon geom n (3 to 98 corners) meets the plane.
void o3_geom_list_to_contour(O3_OBJECT_3D_HNDL part, int32_t n, int16_t axis, int16_t value);
// One closed polygon of n corners, given as n + 1 points with the first repeated: appends one
// segment when its edges meet the plane in exactly two distinct points.
void o3_object_polygon_plane_intersects(O3_OBJECT_3D_HNDL part, int16_t axis, int16_t value, const UN_COORD3* points,
                                        int32_t n);
// Where the edge p1..p2 meets the plane, in 16-bit fixed point; false when it does not.
bool o3_intersect(UN_COORD3* result, int16_t axis, int16_t value, const UN_COORD3* p1, const UN_COORD3* p2);
// Chains the buffered segments by exactly equal ends into polylines of the bound lists.
void o3_setup_contour(O3_OBJECT_3D_HNDL part);
// The buffered segment points (two per segment) and their count.
const UN_COORD3* o3_contour_points_get_f(int32_t* count);
