// Float vectors and the vector geometry on them: length, distance, normalisation, cross
// product, the perpendicular from a line to a point, and picking a line against a plane or a
// planar polygon.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/types.h"

#pragma pack(push, 2)
// A point, direction or set of angles in single precision.
struct coord3 {
    float x;
    float y;
    float z;
};

struct coord2 {
    float x;
    float y;
};
#pragma pack(pop)
static_assert(sizeof(coord3) == 12);
static_assert(offsetof(coord3, y) == 4);
static_assert(offsetof(coord3, z) == 8);
static_assert(sizeof(coord2) == 8);
static_assert(offsetof(coord2, y) == 4);

using COORD3 = coord3;

// Euclidean length of v.
float vector_length(const coord3* v);
// |a - b|.
float coord_distance(const coord3* a, const coord3* b);
// Scales v to unit length and returns its former length; a length within 1e-4 of 0 leaves v as it is.
float vector_normalize(coord3* v);
// out = a x b; out may be a or b. Returns out.
coord3* vector_cross(coord3* out, const coord3* a, const coord3* b);
// The perpendicular from the line (line_point, unit direction) to point: d - direction (d . direction)
// with d = point - line_point. Returns out.
coord3* pt_to_line(coord3* out, const coord3* line_point, const coord3* point, const coord3* direction);
// Meets the whole line through p0 and p1 (not only the segment) with the plane through plane_point
// with normal; true with hit set. False when the line is parallel (|d . normal| <= 1e-4); hit then
// holds d = p1 - p0.
boolean ray_intersect_plane(coord3* hit, const coord3* p0, const coord3* p1, const coord3* plane_point,
                            const coord3* normal);
// Whether the line through p0 and p1 meets the planar polygon of count points (convex, or a fan from
// its first point); hit receives the point on the polygon's plane whenever the plane is met. Fewer
// than three points never contain it; count < 1 reads no point and gives false.
boolean geo_ray_polygon_intersect_f(const coord3* p0, const coord3* p1, const coord3* polygon, const coord3* normal,
                                    int32_t count, coord3* hit);
