// Indexed face sets: each distinct point once as a vertex, and faces as lists of 0-based vertex
// indices. A plain structure shared with plug-ins; every array is a memory-layer block owned
// by the set. Part objects are turned into them here: points converted at a scale, equal
// points welded into one vertex, polygon and mesh geoms turned into faces of a chosen winding.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "gen/geometry.h"
#include "skeleton/object_3d.h"

struct pob_indexed_face_type {
    int32_t point_count;
    int32_t* indices;
};

struct pob_indexed_face_set_type {
    int32_t face_count;
    pob_indexed_face_type* faces;
    int32_t vertex_count;
    coord3* vertices;
};

// A new empty set (no faces, no vertices), or null with the memory error reported.
pob_indexed_face_set_type* pob_indexed_face_set_create_f();
// Frees each face's indices, the faces, the vertices and the set; null is ignored.
void pob_delete_indexed_face_set(pob_indexed_face_set_type* set);
// Frees the index lists of count faces and the face array; null is ignored.
void pob_indexed_faces_dispose(pob_indexed_face_type* faces, int32_t count);

// Part objects as indexed face sets ----------------------------------------------------------
// A curve path: the cubic coefficients (t^3, t^2, t, 1) for x, then y, then z.
struct pob_path {
    float coefficients[12];
};

// Welds n points: each distinct point (exact comparison, 0 equal to -0) once, in the order of
// its first occurrence, into unique (room for n), their count into *unique_count and each
// point's vertex index into index. True.
bool pob_create_indexed_list(const coord3* points, coord3* unique, int32_t n, int32_t* unique_count, int32_t* index);
// Appends to the set the faces of the object's geoms (polygons: one face; meshes: their quads,
// closed as the geom says), vertex indices taken through index (per point); with keep winding
// clear each face runs backwards. False when a geom's faces could not be made (a face of 0
// points then stands in) or memory ran out.
bool pob_part_object_faces_get_f(O3_OBJECT_3D_HNDL object, pob_indexed_face_set_type* set, const coord3* points,
                                 const int32_t* index, bool keep_winding);
// The set (counts reset) receives the object's points at the scale, welded, and its faces.
// An object without geoms gives an empty set and true.
bool pob_indexed_faces_with_scale_get_f(O3_OBJECT_3D_HNDL object, float scale, pob_indexed_face_set_type* set,
                                        bool keep_winding);
// The same from the 2.14 unit points (/ 16384), forward winding; false, set untouched, for an
// object without points or geoms, with geoms past its points, or a null set; on any later
// failure the set is deleted.
bool pob_indexed_faces_not_scaled_get_f(O3_OBJECT_3D_HNDL object, pob_indexed_face_set_type* set);
// The same in metres for the figure's skeleton (unitize factor / units per metre), forward
// winding; false for a null set, and the set deleted on every other failure.
bool pob_part_object_indexed_faces_get_f(O3_OBJECT_3D_HNDL object, DT_DATA_HNDL figure, pob_indexed_face_set_type* set);
// A new block (mm_pointer_dispose) of the object's points in metres for the figure's skeleton;
// null without points, without skeleton or out of memory.
coord3* pob_part_object_float_points_get_f(O3_OBJECT_3D_HNDL object, DT_DATA_HNDL figure);
// A new block of the object's points at the scale: its float points times the scale when it has
// them, else its unit points (2.14) times the scale; null without points.
coord3* pob_float_points_with_scale_get_f(O3_OBJECT_3D_HNDL object, float scale);
// *out = the set itself (true) when it holds only triangles; else a new set of fan triangles
// with the set deleted. False (set kept) for a face of fewer than 3 points or out of memory.
bool pob_face_set_triangulate_f(pob_indexed_face_set_type* set, pob_indexed_face_set_type** out);
// The path through four control points by the basis (row k, column j).
pob_path pob_set_curve_path_f(const coord3 points[4], const int16_t basis[4][4]);
// n points of the path at t = 0, 1/n, 2/n ... (never 1); returns n.
int32_t pob_get_curve_points(const pob_path* path, int32_t n, coord3* out);
