/*
 * Builds indexed face sets from polygons, part objects and meshes, and checks their welding, fan
 * triangulation, normals, texture coordinates and caching. A typical case fills a small part
 * object, pairs it with an attribute group that carries a texture or normals, creates a set from
 * both and compares vertices, faces and coordinates with values worked out by hand. Sets created
 * directly belong to the test and go through the fixture for disposal, while sets answered by the
 * cache function stay with the cache and must not be registered. Cases that need an error-free
 * start or provoke failures on purpose reset the error stack themselves.
 */
#include "render/indexed_face_set.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "api/figure.h"
#include "core/memory_manager.h"
#include "host/memory/memory.h"
#include "render/pixmap.h"
#include "render_fixture.h"
#include "skeleton/mapped_array.h"
#include "skeleton/part_object_builder.h"

namespace {

class IndexedFaceSet : public RenderFixture {
protected:
    // The sets are disposed while the environment of the base fixture still stands, so the base
    // class tears down last.
    void TearDown() override {
        for (ifs_indexed_face_set_class* set : sets_) set->dispose();
        RenderFixture::TearDown();
    }
    // Passes its argument through, so a creating call can be wrapped and its result asserted
    // afterwards. Null is not stored, because TearDown calls dispose on every entry. A set may be
    // registered once and must not be disposed by the test as well.
    ifs_indexed_face_set_class* keep_set(ifs_indexed_face_set_class* set) {
        if (set) sets_.push_back(set);
        return set;
    }
    // The part comes back without faces; the test adds the geometry. The last check of
    // FlatObjectsMapAtHeightZero relies on that emptiness.
    O3_OBJECT_3D_HNDL part() {
        O3_OBJECT_3D_HNDL p = pob_part_object_obj_create_f(0);
        keep(p.as<DT_DATA_HEADER_TYPE_STRUCT>());
        return p;
    }
    // A group whose texture has a pixmap and the mapping type.
    DT_DATA_HNDL textured_group(jot_joint_mapping_type mapping) {
        // Only the group is registered, since the texture hangs under it once it has been added.
        // The pixmap becomes a child of the texture, which CachedSetsLastUntilTheTextureChanges
        // counts.
        DT_DATA_HNDL group = keep(jat_attrib_group_create_f());
        JOT_JOINT_TEXTURE_HNDL texture = jot_joint_texture_create_f();
        (*texture)->mapping_type = mapping;
        EXPECT_TRUE(jat_attrib_group_add_texture_f(group, texture));
        EXPECT_TRUE(jot_joint_texture_pixmap_hndl_get_or_create_f(texture));
        return group;
    }
    std::vector<ifs_indexed_face_set_class*> sets_;
};

// Copies the corner indices into a vector, so that a comparison looks at the contents and not at
// the pointer. n is not checked against the face count; callers establish the count first.
std::vector<int32_t> ifs_face_of(const ifs_indexed_face_set_class* set, int32_t n) {
    const ifs_face_type& f = set->faces_get_f()[n];
    return std::vector<int32_t>(f.indices, f.indices + f.point_count);
}

// A plug-in's vertex index is checked against the structure before it is read.
TEST(IndexedFaceSetExport, AWeightOfAVertexOutsideTheStructureIsZero) {
    coord3 vertices[2] = {{0, 0, 0}, {1, 1, 1}};
    ifs_indexed_face_set_struct set{};
    set.vertex_count = 2;
    set.vertices = vertices;
    // With two vertices the valid indices are 0 and 1, so -1 and 2 are the nearest values outside
    // on either side.
    for (const int32_t index : {-1, 2, 100000})
        EXPECT_EQ(ifs_indexed_face_set_joint_point_weight_get_f(DT_DATA_HNDL(), 0, &set, index), 0.0f) << index;
    EXPECT_EQ(ifs_indexed_face_set_joint_point_weight_get_f(DT_DATA_HNDL(), 0, nullptr, 0), 0.0f);
    em_error_reset();
}

TEST_F(IndexedFaceSet, AQuadBecomesAFanAndWeldsOnlyEqualPoints) {
    ifs_indexed_face_set_class* set = keep_set(ifs_indexed_face_set_new_f());
    ASSERT_TRUE(set);
    const coord3 quad[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // Four distinct points become vertices 0 to 3 in the order given, and one face of four corners
    // refers to them.
    ASSERT_TRUE(set->polygon_add_f(quad, 4));
    EXPECT_FALSE(set->is_triangulated_f());
    ASSERT_TRUE(set->normals_calc_f());
    ASSERT_TRUE(set->fan_triangulate_f());
    ASSERT_EQ(set->num_faces_get_f(), 2);
    // The fan turns n corners into n - 2 triangles (0, i, i + 1), which keeps the winding of the
    // polygon: here 4 corners give (0, 1, 2) and (0, 2, 3).
    EXPECT_EQ(ifs_face_of(set, 0), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(ifs_face_of(set, 1), (std::vector<int32_t>{0, 2, 3}));
    EXPECT_TRUE(set->is_triangulated_f());

    // Welding compares numbers exactly, without a tolerance and not bit by bit: -0.0f equals 0.0f
    // and finds vertex 0, while a z of 1e-7 is a different point and is appended as vertex 4.
    const coord3 same{1, 1, 0}, near{1, 1, 1e-7f}, negative_zero{-0.0f, 0, 0};
    EXPECT_EQ(set->vertex_add_f(&same), 2);
    EXPECT_EQ(set->vertex_add_f(&negative_zero), 0);
    EXPECT_EQ(set->vertex_add_f(&near), 4);
    EXPECT_EQ(set->vertex_add_f(nullptr), -1);
    // A face of two corners cannot be fanned: the faces stay as they were.
    const coord3 line[2] = {{5, 5, 5}, {6, 6, 6}};
    // The set now holds two triangles and a two-corner face. One face that cannot be fanned makes
    // the whole call fail, and the count of 3 shows that nothing was converted halfway.
    ASSERT_TRUE(set->polygon_add_f(line, 2));
    EXPECT_FALSE(set->fan_triangulate_f());
    EXPECT_EQ(set->num_faces_get_f(), 3);
}

TEST_F(IndexedFaceSet, FaceNormalsTakeTheFirstThreeCorners) {
    ifs_indexed_face_set_class* set = keep_set(ifs_indexed_face_set_new_f());
    const coord3 a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0};
    ASSERT_TRUE(set->triangle_add_f(&a, &b, &c));
    ASSERT_TRUE(set->normals_calc_f());
    // (B - C) x (A - B) = (1, -1, 0) x (-1, 0, 0) = (0, 0, -1).
    const coord3 n = set->face_normals_get_f()[0];
    EXPECT_FLOAT_EQ(n.x, 0);
    EXPECT_FLOAT_EQ(n.y, 0);
    EXPECT_FLOAT_EQ(n.z, -1);
    // Vertex 2 belongs to a single face, so its vertex normal equals the normal of that face.
    EXPECT_FLOAT_EQ(set->normals_get_f()[2].z, -1);

    // The stand-alone face class has to agree with the set: the same corners give the same normal,
    // (0, 0, -1).
    fac_face_class* face = fac_face_create_f();
    ASSERT_TRUE(face);
    ASSERT_TRUE(face->vertex_add_f(&a) && face->vertex_add_f(&b) && face->vertex_add_f(&c));
    coord3 m{};
    ASSERT_TRUE(face->normal_get_f(&m));
    EXPECT_FLOAT_EQ(m.z, -1);
    EXPECT_FALSE(face->orientation_get_f()) << "the normal of a convex face points against its edge sum";
    // A right triangle with legs of 1 has the area 1 * 1 / 2.
    EXPECT_FLOAT_EQ(face->area_get_f(), 0.5f);
    ASSERT_TRUE(face->reverse_orientation_f());
    // Of the three corners only c has y = 1, so finding it at index 0 shows that the order was
    // reversed. Index 3 is one past the last corner and answers null.
    EXPECT_FLOAT_EQ(face->vertex_get_f(0)->y, 1);
    EXPECT_FALSE(face->vertex_get_f(3));
    // A 3 by 3 determinant of these points would be 0, because a is the origin. The expected 1
    // matches b.x * c.y - b.y * c.x, twice the signed area in the xy plane.
    EXPECT_FLOAT_EQ(determinant(&a, &b, &c), 1);
    // TearDown knows about sets only, so the face is disposed here.
    face->dispose();
}

TEST_F(IndexedFaceSet, ACylinderSeamGetsItsOwnVertices) {
    O3_OBJECT_3D_HNDL p = part();
    // Eight sides without caps give two rings of 8 points, the 16 welded vertices counted below.
    ASSERT_TRUE(pob_part_object_cylinder_add_f(p, 1, 2, false, false, 8, false));
    ifs_indexed_face_set_class* set =
        keep_set(ifs_indexed_face_set_create_f(p, textured_group(JOT_MAPPING_TYPE_CYLINDRICAL), 1, true, true));
    ASSERT_TRUE(set);
    // 16 welded ring points; the faces beside the negative x axis take copies of their corners
    // near u = 0 at u + 1.
    EXPECT_GT(set->num_vertices_get_f(), 16);
    // Vertices and coordinates are addressed by the same index, so a vertex copied for the seam
    // needs a coordinate of its own.
    ASSERT_EQ(set->num_uv_coords_get_f(), set->num_vertices_get_f());
    const coord2* uv = set->uv_mapping_get_f();
    // The copies are appended behind the 16 ring points. A side running from u = 0.875 to the seam
    // ends at a copy with u = 1 and not at the ring point with u = 0.
    for (int32_t i = 16; i < set->num_vertices_get_f(); ++i) EXPECT_GE(uv[i].x, 1.0f) << i;
    // No triangle runs backwards through the texture: its u spread stays below a half.
    for (int32_t f = 0; f < set->num_faces_get_f(); ++f) {
        // The starting values lie outside the u range expected here, so the first corner replaces
        // both.
        float lo = 2, hi = -1;
        for (int32_t i : ifs_face_of(set, f)) {
            lo = std::min(lo, uv[i].x);
            hi = std::max(hi, uv[i].x);
        }
        EXPECT_LT(hi - lo, 0.5f) << f;
    }
    // The points lie on the two end rings alone, so v takes just its extreme values: 1 on the
    // upper ring and 0 on the lower.
    for (int32_t i = 0; i < set->num_vertices_get_f(); ++i)
        EXPECT_FLOAT_EQ(uv[i].y, set->vertices_get_f()[i].y > 0 ? 1.0f : 0.0f) << i;
}

TEST_F(IndexedFaceSet, FlatMappingsAndCustomCoordinates) {
    O3_OBJECT_3D_HNDL box = part();
    ASSERT_TRUE(pob_part_object_cube_add(box, 1, 1, 1, 0));
    ifs_indexed_face_set_class* decal =
        keep_set(ifs_indexed_face_set_create_f(box, textured_group(JOT_MAPPING_TYPE_FLAT_Y), 1, true, false));
    ASSERT_TRUE(decal);
    for (int32_t i = 0; i < decal->num_vertices_get_f(); ++i) {
        const coord3 v = decal->vertices_get_f()[i];
        const coord2 uv = decal->uv_mapping_get_f()[i];
        // Both coordinates change sign on the upper side: the corner (1, 1, 1) maps to (-1, -1),
        // while (1, -1, 1) maps to (1, 1).
        const float sign = v.y > 0 ? -1.0f : 1.0f;
        EXPECT_FLOAT_EQ(uv.x, sign * (v.x + 1) / 2) << i;
        EXPECT_FLOAT_EQ(uv.y, sign * (v.z + 1) / 2) << i;
    }
    // Custom mapping without coordinates: the texture falls back to none.
    DT_DATA_HNDL group = textured_group(JOT_MAPPING_TYPE_CUSTOM);
    ifs_indexed_face_set_class* custom = keep_set(ifs_indexed_face_set_create_f(box, group, 1, true, false));
    ASSERT_TRUE(custom);
    // Six sides of four corners make 24. Welding would leave 8 and lose the one-to-one match
    // between points and custom coordinates.
    EXPECT_EQ(custom->num_vertices_get_f(), 24) << "one vertex per point";
    EXPECT_EQ(custom->num_uv_coords_get_f(), 0);
    // The fallback is written into the texture record itself, which is why the mapping type has to
    // be set to custom again before the second attempt. The cast makes the comparison independent
    // of the signedness of the field.
    EXPECT_EQ(uint8_t((*jot_joint_texture_get_f(group))->mapping_type), 255);
    // With coordinates: they are taken as they stand.
    JOT_JOINT_TEXTURE_HNDL texture = jot_joint_texture_get_f(group);
    (*texture)->mapping_type = JOT_MAPPING_TYPE_CUSTOM;
    JTC_JOINT_TEXTURE_COORDINATES_HNDL coordinates = jtc_joint_texture_coordinates_create_f();
    std::vector<coord2> uv(24);
    // Each u is different, so a coordinate that lands on the wrong vertex changes its value; the
    // last one must still be 23 / 24.
    for (int i = 0; i < 24; ++i) uv[i] = {i / 24.0f, 0.5f};
    // The functions ending in _e answer an error code, so false means success.
    ASSERT_FALSE(dt_data_elements_insert_e(coordinates.as<DT_DATA_HEADER_TYPE_STRUCT>(), uv.data(), -1, 24));
    ASSERT_FALSE(dt_data_element_hndl_insert_e(group, coordinates.as<DT_DATA_HEADER_TYPE_STRUCT>(), -1));
    ifs_indexed_face_set_class* mapped = keep_set(ifs_indexed_face_set_create_f(box, group, 1, true, false));
    ASSERT_EQ(mapped->num_uv_coords_get_f(), 24);
    EXPECT_FLOAT_EQ(mapped->uv_mapping_get_f()[23].x, 23 / 24.0f);
}

TEST_F(IndexedFaceSet, ExplicitNormalsByTheirBinding) {
    O3_OBJECT_3D_HNDL box = part();
    ASSERT_TRUE(pob_part_object_cube_add(box, 1, 1, 1, 0));
    DT_DATA_HNDL group = keep(jat_attrib_group_create_f());
    JON_JOINT_NORMALS_HNDL normals = jon_joint_normals_create_f();
    // One normal bound to the whole object has to reach every vertex. Computed normals of a cube
    // could not all have y = 1, so the check tells the two sources apart.
    const coord3 up{0, 1, 0};
    ASSERT_FALSE(dt_data_elements_insert_e(normals.as<DT_DATA_HEADER_TYPE_STRUCT>(), &up, -1, 1));
    (*normals)->binding_type = JON_BINDING_TYPE_OBJECT;
    ASSERT_FALSE(dt_data_element_hndl_insert_e(group, normals.as<DT_DATA_HEADER_TYPE_STRUCT>(), -1));
    ifs_indexed_face_set_class* set = keep_set(ifs_indexed_face_set_create_f(box, group, 1, false, true));
    ASSERT_TRUE(set);
    for (int32_t i = 0; i < set->num_vertices_get_f(); ++i) EXPECT_FLOAT_EQ(set->normals_get_f()[i].y, 1) << i;
    // A count that fits nothing computes the normals instead; OTHER leaves none.
    coord3* two = reinterpret_cast<coord3*>(mm_pointer_create(2 * sizeof(coord3)));
    ASSERT_TRUE(set->normals_set_f(2, two, JON_BINDING_TYPE_VERTEX));
    EXPECT_TRUE(set->face_normals_get_f());
    ASSERT_TRUE(set->normals_set_f(0, nullptr, JON_BINDING_TYPE_OTHER));
    EXPECT_FALSE(set->normals_get_f());
}

TEST_F(IndexedFaceSet, FlatObjectsMapAtHeightZero) {
    O3_OBJECT_3D_HNDL flat = part();
    // All four points have y = 0, so the height that v would be divided by is zero; the mapping
    // has to answer 0 and not the result of 0 / 0.
    const coord3 square[4] = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    ASSERT_TRUE(pob_part_object_polygon_add(flat, square, 4));
    ifs_indexed_face_set_class* set =
        keep_set(ifs_indexed_face_set_create_f(flat, textured_group(JOT_MAPPING_TYPE_CYLINDRICAL), 1, true, true));
    ASSERT_TRUE(set);
    for (int32_t i = 0; i < set->num_uv_coords_get_f(); ++i) EXPECT_FLOAT_EQ(set->uv_mapping_get_f()[i].y, 0) << i;
    EXPECT_FALSE(ifs_indexed_face_set_create_f(part(), nullptr, 1, true, true)) << "no faces: no set";
}

TEST_F(IndexedFaceSet, CachedSetsLastUntilTheTextureChanges) {
    O3_OBJECT_3D_HNDL box = part();
    ASSERT_TRUE(pob_part_object_cube_add(box, 1, 1, 1, 0));
    DT_DATA_HNDL group = textured_group(JOT_MAPPING_TYPE_SPHERICAL);
    // The cache keeps this set, so it must not go through keep_set, which would dispose it a
    // second time.
    ifs_indexed_face_set_class* first = ifs_object_indexed_face_cache_get_f(box, group, 1);
    ASSERT_TRUE(first);
    EXPECT_EQ(ifs_object_indexed_face_cache_get_f(box, group, 2), first) << "the scale is not part of the key";
    JOT_JOINT_TEXTURE_HNDL texture = jot_joint_texture_get_f(group);
    // A different stamp makes the cached set stale. From the next call on, first may point to a
    // disposed set, so the test does not use it again.
    ++(*texture)->changed_stamp;
    ifs_indexed_face_set_class* second = ifs_object_indexed_face_cache_get_f(box, group, 1);
    ASSERT_TRUE(second);
    // The new cache entry takes the place of the stale one; had it been added beside it, the count
    // would be 3.
    EXPECT_EQ(dt_data_element_count_get_f(texture.as<DT_DATA_HEADER_TYPE_STRUCT>()), 2) << "pixmap and one cache";
    // Without texture the cache lives in the part object.
    ASSERT_TRUE(ifs_object_indexed_face_cache_get_f(box, nullptr, 1));
    EXPECT_TRUE(dt_data_element_hndl_find_f(box.as<DT_DATA_HEADER_TYPE_STRUCT>(), IFS_DATA_KIND_CACHE,
                                            static_cast<int32_t>(box.number())));
}

// Each allocation of building and caching a set fails in turn: the answer is a cached set or
// null with the error on the stack, never a set nobody will dispose (the sanitizer sees leaks).
TEST_F(IndexedFaceSet, ASetTheCacheCannotHoldIsNotLeaked) {
    O3_OBJECT_3D_HNDL box = part();
    ASSERT_TRUE(pob_part_object_cube_add(box, 1, 1, 1, 0));
    bool cached = false;
    // Round n lets the n-th allocation fail. The loop ends with the first round that gets through,
    // and 200 merely bounds it.
    for (int32_t n = 1; n <= 200 && !cached; ++n) {
        em_error_reset();
        hm_allocation_fail_after(n);
        ifs_indexed_face_set_class* set = ifs_object_indexed_face_cache_get_f(box, nullptr, 1);
        // Failing is switched off before the checks, which may allocate themselves.
        hm_allocation_fail_after(0);
        if (set) {
            cached = true;
            EXPECT_TRUE(dt_data_element_hndl_find_f(box.as<DT_DATA_HEADER_TYPE_STRUCT>(), IFS_DATA_KIND_CACHE,
                                                    static_cast<int32_t>(box.number())))
                << n;
        } else {
            EXPECT_TRUE(em_error_occurred_f()) << n;
        }
    }
    // Without this check, a limit too small to reach success would pass unnoticed.
    EXPECT_TRUE(cached);
    em_error_reset();
}

TEST_F(IndexedFaceSet, ACopyIsDeep) {
    ifs_indexed_face_set_class* set = keep_set(ifs_indexed_face_set_new_f());
    const coord3 quad[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    ASSERT_TRUE(set->polygon_add_f(quad, 4));
    // The centre read further down comes from these bounds, so they are computed before a vertex
    // is moved.
    set->bounds_calc();
    pob_indexed_face_set_type* copy = set->indexed_face_set_get_f();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->vertex_count, 4);
    ASSERT_EQ(copy->face_count, 1);
    EXPECT_NE(copy->faces[0].indices, set->faces_get_f()[0].indices);
    // The set is still used after its copy is gone, which would fail if the two shared an array.
    pob_delete_indexed_face_set(copy);
    const coord3* virgin = set->vertices_virgin_get_f();
    // Moving the working vertex must leave the virgin one at 0. The centre also stays at (0 + 1) /
    // 2 = 0.5, since the bounds are not computed anew.
    set->vertices_get_f()[0].x = 9;
    EXPECT_FLOAT_EQ(virgin[0].x, 0);
    coord3 centre{};
    set->object_center_get(&centre);
    EXPECT_FLOAT_EQ(centre.x, 0.5f);
    // Empties the set but leaves the object itself, which TearDown still disposes.
    EXPECT_TRUE(set->delete_indexed_face_set_f());
    EXPECT_EQ(set->num_vertices_get_f(), 0);
}

} // namespace

namespace {

TEST_F(IndexedFaceSet, AMaterialsFacesShareTheMeshVertices) {
    // Two quads of a mesh, the second of material 1.
    gmt_geometry_hndl_type mesh = keep(gmt_geometry_mesh_create_f(nullptr));
    coord3 vertices[6] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}};
    // The quads share the edge between vertices 1 and 2.
    int32_t first[4] = {0, 1, 2, 3}, second[4] = {1, 4, 5, 2};
    pob_indexed_face_type faces[2] = {{4, first}, {4, second}};
    const pob_indexed_face_set_type quads{2, faces, 6, vertices};
    ASSERT_TRUE(gmt_geometry_mesh_index_face_set_add_f(mesh, &quads));
    DT_DATA_HNDL materials = map_mapped_array_hnld_create_f(GMT_DATA_KIND_MATERIAL_ARRAY, 0, 0);
    // One entry is appended per face: face 0 gets material 0 and face 1 gets material 1.
    ASSERT_TRUE(map_mapped_array_index_append_f(materials, 0) && map_mapped_array_index_append_f(materials, 1));
    ASSERT_TRUE(gmt_geometry_data_add_to_layer_f(mesh, 0, materials));

    ifs_indexed_face_set_class* whole =
        keep_set(ifs_indexed_face_set_create_from_geometry_f(mesh, nullptr, 1, false, true));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->num_faces_get_f(), 4);
    const gmt_geometry_layer_hndl_type layer = gmt_geometry_layer_get_f(mesh, 0);
    for (int pass = 0; pass < 2; ++pass) {
        ifs_indexed_face_set_class* one =
            keep_set(ifs_indexed_face_set_create_for_material_f(mesh, layer, 1, whole, 1, false, true));
        ASSERT_TRUE(one);
        // The second quad uses four vertices, yet all six are present, so the mesh numbering stays
        // valid: its fan starts with (1, 4, 5) and needs no renumbering.
        EXPECT_EQ(one->num_vertices_get_f(), 6);
        ASSERT_EQ(one->num_faces_get_f(), 2);
        EXPECT_EQ(ifs_face_of(one, 0), (std::vector<int32_t>{1, 4, 5}));
    }
    EXPECT_FALSE(ifs_indexed_face_set_create_for_material_f(mesh, layer, 7, whole, 1, false, true)) << "no faces";
    // The diagnostic lines are written for the mesh's first set only.
    std::ifstream log(em_log_path_get_f());
    const std::string text((std::istreambuf_iterator<char>(log)), {});
    size_t found = 0;
    for (size_t at = text.find("indexed_face_set_ptr return"); at != std::string::npos;
         at = text.find("indexed_face_set_ptr return", at + 1))
        ++found;
    // Three sets with faces were built from this mesh, one whole and two for material 1, yet one
    // line may appear.
    EXPECT_EQ(found, 1u);
}

} // namespace
