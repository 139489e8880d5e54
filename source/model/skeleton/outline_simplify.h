// Cleaning of the polylines that cutting a part with a plane leaves: pieces whose ends meet
// within a tolerance are joined, pieces that retrace themselves are halved and repeated
// closing points dropped. Works on any geom list ('O3_OBJECT_GEOM_TYPE' elements, of which
// point_index and point_count count) over a unit point list; every operation keeps the geoms
// covering consecutive runs of the points in list order. A geom number outside the list, a
// run outside the points, or a list of another element size makes an operation do nothing.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "skeleton/object_3d.h"

// The tolerance of outlines, per axis, in 2.14 units.
constexpr int16_t O3S_OUTLINE_TOLERANCE = 20;

// Simplifies outline geoms first..last of the part with the outline tolerance; the answer of
// o3s_object_polygon_simplify_f.
bool o3s_object_outline_simplify_e(O3_OBJECT_3D_HNDL part, int32_t first, int32_t last);
// Opens closed polygons of geoms first..last, then joins, onto each geom, every other geom of
// the range whose first or last point lies within `tolerance` of its last point on every axis.
// False without change when first equals last, else true.
bool o3s_object_polygon_simplify_f(DT_DATA_HNDL points, DT_DATA_HNDL geoms, int32_t first, int32_t last,
                                   int16_t tolerance);
// Backtracking removal, then closed-polygon opening, for each geom of first..last; nothing
// when first equals last.
void o3s_geom_closed_polygons_open(DT_DATA_HNDL geoms, int32_t first, int32_t last, DT_DATA_HNDL points);
// Drops a last point repeating the third last, a first repeating the third, then a first
// point equal to the last (a one-point geom becomes empty).
void o3s_geom_closed_polygon_open(DT_DATA_HNDL geoms, int32_t n, DT_DATA_HNDL points);
// When geom n (more than two points) reads the same from both ends, keeps its second half and
// answers true.
bool o3s_geom_backtracking_remove_f(DT_DATA_HNDL geoms, DT_DATA_HNDL points, int32_t n);
// Joins geom b onto the end of geom a when b's first (else, reversed, its last) point lies
// within tolerance of a's last point on every axis; true when it did.
bool o3s_geom_connect_f(DT_DATA_HNDL geoms, int32_t a, int32_t b, DT_DATA_HNDL points, int16_t tolerance);
// Appends geom b's points (reversed when asked) to geom a, halves a when it then retraces
// itself, and removes geom b with its points; returns the error state.
bool o3s_geom_merge_e(DT_DATA_HNDL geoms, DT_DATA_HNDL points, int32_t a, int32_t b, bool reverse);
// Removes count points of geom n from its point offset on (a range outside the geom: nothing).
void o3s_geom_points_remove(DT_DATA_HNDL geoms, int32_t n, int32_t offset, int32_t count, DT_DATA_HNDL points);
// Removes geom n and its points.
void o3s_geom_remove(DT_DATA_HNDL geoms, int32_t n, DT_DATA_HNDL points);

// Copy the first or last point of geom n into point (untouched for an empty geom).
void o3_geom_start_point_get(DT_DATA_HNDL geoms, int32_t n, DT_DATA_HNDL points, UN_COORD3* point);
void o3_geom_end_point_get(DT_DATA_HNDL geoms, int32_t n, DT_DATA_HNDL points, UN_COORD3* point);
// Inserts count points after the last point of geom n; returns the error state.
bool o3_geom_points_insert_e(DT_DATA_HNDL geoms, int32_t n, DT_DATA_HNDL points, const UN_COORD3* source,
                             int32_t count);
