// The part-object builder: faces and primitive shapes (polygon, triangle, box, cylinder, cone,
// sphere, bone marker) appended to a part object with their exact vertex orders and windings,
// and its points moved, scaled and remapped. Every face becomes one polygon geom over its own
// run of float points (faces never share points); the float bounds follow. Failures of the
// record layer answer false and stay on the error stack; points already written stay.
#pragma once

#include <cstdint>

#include "gen/geometry.h"
#include "quaternion/quaternion.h"
#include "skeleton/object_3d.h"
#include "skeleton/part_face_set.h"

// A face by 1-based vertex numbers into a vertex list.
struct pob_part_face_type {
    int32_t point_count;
    int32_t* vertices;
};

// Applied per axis to every vertex added by pob_part_object_vertices_faces_add_f.
extern const coord3 pob_scale_default;
constexpr float POB_FULL_TURN = 6.2831855f;

// A new empty part object (the value has no effect), or null.
O3_OBJECT_3D_HNDL pob_part_object_obj_create_f(int32_t value);
void pob_part_object_obj_free(O3_OBJECT_3D_HNDL object);
// Appends the faces, their points looked up by 1-based vertex numbers (the count is not used).
bool pob_part_object_vertices_faces_add_f(O3_OBJECT_3D_HNDL object, const coord3* vertices, int32_t vertex_count,
                                          const pob_part_face_type* faces, int32_t face_count);
// Appends the set's faces (0-based indices into its vertices); false for a null object or set.
bool pob_part_object_indexed_face_set_add_f(O3_OBJECT_3D_HNDL object, const pob_indexed_face_set_type* set);
// One face through the n points in order.
bool pob_part_object_polygon_add(O3_OBJECT_3D_HNDL object, const coord3* points, int32_t n);
// One triangle of the three points by the three 1-based vertex numbers.
bool pob_part_object_triangle_add(O3_OBJECT_3D_HNDL object, const coord3 points[3], const int32_t vertices[3]);
// A box spanning -x..x, -y..y, -z..z (0 or below: 1; the value has no effect): six quads.
bool pob_part_object_cube_add(O3_OBJECT_3D_HNDL object, float x, float y, float z, int32_t value);
// A cylinder about y of `sides` (8 below 1) around its centre: side quads, then the caps asked
// for, bottom first; reverse turns every face.
bool pob_part_object_cylinder_add_f(O3_OBJECT_3D_HNDL object, float radius, float height, bool bottom_cap, bool top_cap,
                                    int32_t sides, bool reverse);
bool pob_part_object_cylinder_add(O3_OBJECT_3D_HNDL object, float radius, float height, int32_t sides);
// A cone about y, apex up, of `sides` (8 for 0 or below): side triangles, then the base cap.
bool pob_part_object_cone_add_f(O3_OBJECT_3D_HNDL object, float radius, float height, bool base_cap, int32_t sides);
bool pob_part_object_cone_add(O3_OBJECT_3D_HNDL object, float radius, float height, int32_t sides);
// An icosahedron subdivided `depth` times (0 below 1): 20 x 4^depth triangles; afterwards every
// point of the object, earlier ones included, is scaled by the radius.
bool pob_part_object_sphere_add_f(O3_OBJECT_3D_HNDL object, float radius, int32_t depth, bool reverse);
bool pob_part_object_sphere_add(O3_OBJECT_3D_HNDL object, float radius, int32_t depth);
// The recursive step of the sphere: the triangle split depth times on the unit sphere.
bool subdivide(O3_OBJECT_3D_HNDL object, const coord3 points[3], int32_t depth, bool reverse);
// A six-point bone marker of that length from the origin along the direction.
bool pob_part_object_bone_add(O3_OBJECT_3D_HNDL object, float length, const coord3* direction);
// Point operations: each changes every float point and recomputes the float bounds; false
// (nothing changed) for an object without points.
bool pob_part_object_offset(O3_OBJECT_3D_HNDL object, float x, float y, float z);
bool pob_part_object_scale(O3_OBJECT_3D_HNDL object, const coord3* scale);
// New x = the old coordinate the x source names (0 x, 1 y, 2 z; others read as x), negated for
// a negative sign; likewise y and z.
void pob_part_object_axis_map(O3_OBJECT_3D_HNDL object, int16_t x_source, int16_t y_source, int16_t z_source,
                              int16_t x_sign, int16_t y_sign, int16_t z_sign);
// Scales by s about the origin, through a turn by q about c and back.
bool pob_part_object_scale_center_orientation(O3_OBJECT_3D_HNDL object, const coord3* scale, const coord3* center,
                                              const quaternion* orientation);
// The float bounds from the float points; nothing without points.
void pob_part_object_bounds_calc(O3_OBJECT_3D_HNDL object);

// Small constructors: a point; new vertex-number lists (free with pob_free_face_type or
// mm_pointer_dispose), in order or reversed; null when out of memory.
coord3 set_vertex(float x, float y, float z);
int32_t* set_face3(int32_t a, int32_t b, int32_t c);
int32_t* set_face4(int32_t a, int32_t b, int32_t c, int32_t d);
int32_t* set_face3_reverse(int32_t a, int32_t b, int32_t c);
int32_t* set_face4_reverse(int32_t a, int32_t b, int32_t c, int32_t d);
// Frees each face's list and then the array.
void pob_free_face_type(pob_part_face_type* faces, int32_t count);
