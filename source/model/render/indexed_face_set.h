// Indexed face sets: the mesh form in which body parts reach renderers and plug-ins. A set is
// built from a joint's part object (welded, or one vertex per point for custom texture
// coordinates), from a skinned mesh (a posed skeleton's meshes give an array of sets), or from
// the faces of one material of a mesh layer; takes the joint's explicit normals and texture
// mapping; is fan-triangulated; and gets texture coordinates by the texture's mapping, the seam
// of wrapped mappings repaired. Undeformed sets of part objects are cached in memory-only 'IFSC'
// records. fac_face_class is one polygon. Arrays are memory-layer blocks owned by their object;
// failures leave the memory error on the stack.
#pragma once

#include <cstdint>

#include "core/object_class.h"
#include "gen/geometry.h"
#include "render/surface_attributes.h"
#include "skeleton/geometry_mesh.h"
#include "skeleton/object_3d.h"
#include "skeleton/part_face_set.h"
#include "skeleton/skeleton_geometry.h"

constexpr int32_t IFS_DATA_KIND_CACHE = fourcc("IFSC");

using ifs_face_type = pob_indexed_face_type; // {corner count, vertex indices}

// One polygon of points.
class fac_face_class : public obc_object_class {
public:
    void dispose() override;
    // Appends a copy of the point; false for null or out of memory.
    bool vertex_add_f(const coord3* point);
    // Appends copies of the points / of another face's points.
    bool face_add_f(const coord3* points, int32_t count);
    bool face_add_f(const fac_face_class* face);
    // Room for n more points.
    bool allocate_f(int32_t n);
    // Empties the face.
    void face_delete();
    int32_t num_vertices_get_f() const { return count_; }
    // Point i, or null when i is not below the count.
    const coord3* vertex_get_f(int32_t i) const;
    // The mean of the points into out (nothing without points).
    void center_get_f(coord3* out) const;
    // Reverses the point order; false when out of memory.
    bool reverse_orientation_f();
    // normalise((B - C) x (A - B)) of the first three points; false below 3 points.
    bool normal_get_f(coord3* out) const;
    // Whether the face's normal points along the sum of the cross products of its edges.
    bool orientation_get_f() const;
    // Half the length of that sum; -1 below 2 points.
    float area_get_f() const;

private:
    coord3* points_ = nullptr;
    int32_t count_ = 0;
    int32_t room_ = 0;
};

// A new empty face, or null.
fac_face_class* fac_face_create_f();
// The 2D determinant (b.x - a.x)(c.y - a.y) - (c.x - a.x)(b.y - a.y).
float determinant(const coord3* a, const coord3* b, const coord3* c);

class ifs_indexed_face_set_class : public obc_object_class {
public:
    void dispose() override;

    // Build steps; each refuses (false) when the set has faces or vertices already.
    bool build_indexed_face_set_f(O3_OBJECT_3D_HNDL part, float scale);
    bool build_unindexed_face_set_f(O3_OBJECT_3D_HNDL part, float scale);
    bool build_indexed_face_set_f(gmt_geometry_hndl_type mesh, float scale);
    bool build_material_indexed_face_set_f(gmt_geometry_hndl_type mesh, gmt_geometry_layer_hndl_type layer,
                                           int32_t material, const ifs_indexed_face_set_class* source);

    // Editing. vertex_add_f answers the index of an exactly equal vertex or of the new one, -1
    // for null or out of memory.
    int32_t vertex_add_f(const coord3* point);
    // A face of 3 or more points (welded through vertex_add_f); fewer add nothing and answer true.
    bool polygon_add_f(const fac_face_class* face);
    // A face of the points, whatever their count.
    bool polygon_add_f(const coord3* points, int32_t count);
    bool triangle_add_f(const coord3 points[3]);
    bool triangle_add_f(const coord3* a, const coord3* b, const coord3* c);
    bool polygons_add_f(fac_face_class* const* faces, int32_t count);
    // Grow the vertex or face arrays by n entries.
    bool allocate_vertices_f(int32_t n);
    bool allocate_faces_f(int32_t n);
    // Gives the next face (index face count) n corners and an index list of n.
    bool allocate_indices_f(int32_t n);
    // A face array and a vertex array of one entry each when the set has none.
    bool initialize_f();
    void vertex_order_set_ccw(bool counter_clockwise) { counter_clockwise_ = counter_clockwise; }
    // Frees every array, counts 0, triangulated cleared; true unless an error is pending.
    bool delete_indexed_face_set_f();

    // Normals: both arrays computed anew; false when out of memory.
    bool normals_calc_f();
    // Takes over `normals` (count of them) by their binding: one per face (vertex normals
    // derived), one per vertex, one for all; counts that do not fit compute them instead;
    // other bindings leave the set without normals.
    bool normals_set_f(int32_t count, coord3* normals, int8_t binding);
    void face_normals_calc();
    void vertex_normals_calc();

    // Texture coordinates about the centre of the bounds.
    bool cylindrical_yaxis_uv_calc_f();
    bool spherical_uv_calc_f();
    bool decal_yaxis_uv_calc_f();
    bool decal_zaxis_uv_calc_f();
    // Takes over count coordinates.
    void uv_mapping_set_f(int32_t count, coord2* coordinates);
    // A texture coordinate array of one entry per vertex.
    bool allocate_texture_indices_f();
    // Faces crossing the seam of a wrapped mapping get their own copies of the vertices with u
    // below 0.5, at u + 1.
    bool eliminate_texture_wrap_f();

    // Every face split into a fan of triangles; false (faces kept) for a face of 2 or fewer
    // corners or out of memory.
    bool fan_triangulate_f();
    bool is_triangulated_f();
    void bounds_calc();
    void object_center_get(coord3* out) const;

    int32_t num_vertices_get_f() const { return vertex_count_; }
    coord3* vertices_get_f() { return vertices_; }
    // The vertices as built (copied the first time it is asked for); null when out of memory.
    const coord3* vertices_virgin_get_f();
    int32_t num_faces_get_f() const { return face_count_; }
    const ifs_face_type* faces_get_f() const { return faces_; }
    const coord3* face_normals_get_f() const { return face_normals_; }
    const coord3* normals_get_f() const { return vertex_normals_; }
    const coord2* uv_mapping_get_f() const { return uv_; }
    int32_t num_uv_coords_get_f() const { return uv_count_; }
    // A new deep copy {faces, vertices} (pob_delete_indexed_face_set), or null.
    pob_indexed_face_set_type* indexed_face_set_get_f() const;
    const coord3* bounds_get_f() const { return bounds_; }

private:
    bool adopt(pob_indexed_face_set_type* set);
    template <class F>
    bool uv_each(F uv);

    bool counter_clockwise_ = true;
    bool triangulated_ = false;
    int32_t vertex_count_ = 0;
    int32_t vertex_room_ = 0;
    coord3* vertices_ = nullptr;
    coord3* undeformed_ = nullptr;
    coord3* vertex_normals_ = nullptr;
    coord2* uv_ = nullptr;
    int32_t uv_count_ = 0;
    int32_t face_count_ = 0;
    int32_t face_room_ = 0;
    ifs_face_type* faces_ = nullptr;
    coord3* face_normals_ = nullptr;
    coord3 bounds_[2] = {};
};

// The form handed to plug-ins; the arrays belong to the owning set.
struct ifs_indexed_face_set_struct {
    ifs_indexed_face_set_class* owner;
    int32_t vertex_count;
    coord3* vertices;
    int32_t uv_count;
    coord2* uv;
    int32_t normal_count;
    coord3* normals;
    int32_t face_count;
    ifs_face_type* faces;
};

// A new empty set (counter-clockwise), or null.
ifs_indexed_face_set_class* ifs_indexed_face_set_new_f();
// A set of the part object at the scale with the group's normals and texture mapping; null
// when it has no faces or on failure. The caller disposes it.
ifs_indexed_face_set_class* ifs_indexed_face_set_create_f(O3_OBJECT_3D_HNDL part,
                                                          jat_joint_attrib_group_array_hndl_type group, float scale,
                                                          bool uv, bool normals);
// A set of the mesh's control points and faces, normals when asked, triangulated.
ifs_indexed_face_set_class* ifs_indexed_face_set_create_from_geometry_f(gmt_geometry_hndl_type mesh,
                                                                        jat_joint_attrib_group_array_hndl_type group,
                                                                        float scale, bool uv, bool normals);
// A set of the source set's vertices and the mesh faces of one material of the layer.
ifs_indexed_face_set_class* ifs_indexed_face_set_create_for_material_f(gmt_geometry_hndl_type mesh,
                                                                       gmt_geometry_layer_hndl_type layer,
                                                                       int32_t material,
                                                                       const ifs_indexed_face_set_class* source,
                                                                       float scale, bool uv, bool normals);
// The part object's undeformed set from its cache (in the group's texture, else in the part),
// built and cached when missing or made for another texture stamp; not to be disposed. Null
// when it cannot be built or cached.
ifs_indexed_face_set_class* ifs_object_indexed_face_cache_get_f(O3_OBJECT_3D_HNDL part,
                                                                jat_joint_attrib_group_array_hndl_type group,
                                                                float scale);
// Fills the structure with a new set of the joint's part of the figure (a dancer); false when
// the joint has no part or no faces.
bool ifs_indexed_face_set_export_build_f(DT_DATA_HNDL figure, int16_t joint, ifs_indexed_face_set_struct* out, bool uv,
                                         bool normals);
// Disposes the structure's set and clears it.
void ifs_deallocate_struct(ifs_indexed_face_set_struct* set);

// A new array (mm_pointer_dispose through skg_indexed_face_set_array_dispose) of one face set
// per mesh, built with the mesh's 'GMLD' layer record of its index in `layers` (may be null)
// and the flags, its vertices moved by the joint matrices; null when a set cannot be made.
ifs_indexed_face_set_class** skg_skeleton_geometry_list_transform_indexed_face_sets_get_f(
    SK_SKELETON_HNDL skeleton, const skg_skeleton_joint_transform_type* transforms, DT_DATA_HNDL layers, bool uv,
    bool normals, float scale);
// Disposes every set of the array (one slot per mesh of the skeleton) and the array.
void skg_indexed_face_set_array_dispose(SK_SKELETON_HNDL skeleton, ifs_indexed_face_set_class** sets);
