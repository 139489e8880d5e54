/*
 * Checks the functions that append solids and single faces to a part, and those that move, scale
 * and remap its points. Faces get their own copies of their corners, so point counts are sums over
 * faces. Geoms are numbered in the order they were appended, which is how the tests pick a face
 * for builder_face_points to read and builder_expect_point to compare. Parts made besides the
 * fixture's part_ are freed within the test.
 */
#include "skeleton/part_object_builder.h"

#include <cmath>
#include <vector>

#include "part_fixture.h"

namespace {

using PartBuilder = PartTest;

// The float points of face (geom) n.
std::vector<coord3> builder_face_points(O3_OBJECT_3D_HNDL part, int32_t n) {
    // Copied out of the part, so the values stay as they were when a later call changes its
    // points.
    const coord3* p = o3_object_geom_points_get_f(part, n);
    return std::vector<coord3>(p, p + o3_object_geom_points_count_get_f(part, n));
}

// The tolerance is absolute and applies to each axis alone; bone tips and the oriented scaling are
// given a wider one.
void builder_expect_point(const coord3& p, float x, float y, float z, float tolerance = 1e-5f) {
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
    EXPECT_NEAR(p.z, z, tolerance);
}

TEST_F(PartBuilder, ABoxHasSixQuadsOfItsOwnPoints) {
    ASSERT_TRUE(pob_part_object_cube_add(part_, 1, 2, 3, 0));
    EXPECT_EQ(o3_object_points_count_get_f(part_), 24);
    ASSERT_EQ(o3_object_geom_count_get_f(part_), 6);
    coord3 bounds[2];
    o3_object_bounds_get(part_, bounds);
    // The sizes are measured from the centre, so 1, 2, 3 makes a box of 2 by 4 by 6.
    builder_expect_point(bounds[0], -1, -2, -3);
    builder_expect_point(bounds[1], 1, 2, 3);
    // The front face (6, 4, 1, 5): (x, -y, z), (-x, -y, z), (-x, y, z), (x, y, z).
    const std::vector<coord3> front = builder_face_points(part_, 0);
    ASSERT_EQ(front.size(), 4u);
    builder_expect_point(front[0], 1, -2, 3);
    builder_expect_point(front[1], -1, -2, 3);
    builder_expect_point(front[2], -1, 2, 3);
    builder_expect_point(front[3], 1, 2, 3);
    for (int32_t g = 0; g < 6; ++g) EXPECT_EQ(o3_object_geom_kind_get_f(part_, g), O3_GEOM_KIND_POLYGON);

    O3_OBJECT_3D_HNDL unit = pob_part_object_obj_create_f(0);
    // A size of zero or less is replaced by 1, while 0.5 is kept: the upper corner becomes (1, 1,
    // 0.5).
    ASSERT_TRUE(pob_part_object_cube_add(unit, 0, -2, 0.5f, 0));
    o3_object_bounds_get(unit, bounds);
    builder_expect_point(bounds[1], 1, 1, 0.5f);
    pob_part_object_obj_free(unit);
    EXPECT_FALSE(pob_part_object_cube_add(nullptr, 1, 1, 1, 0));
}

TEST_F(PartBuilder, CylindersAndCones) {
    ASSERT_TRUE(pob_part_object_cylinder_add(part_, 1, 2, 0));
    EXPECT_EQ(o3_object_geom_count_get_f(part_), 10) << "8 sides and two caps";
    // Height is the full height, unlike the box's sizes: 2 spans y from -1 to 1. Nothing is
    // shared, so the eight quads and two eight-cornered caps hold 32 + 16 = 48 points.
    EXPECT_EQ(o3_object_points_count_get_f(part_), 8 * 4 + 2 * 8);
    // Side j = 0 is (n+1, n+2, 2, 1): top 0, top 1, bottom 1, bottom 0.
    const std::vector<coord3> side = builder_face_points(part_, 0);
    builder_expect_point(side[0], 1, 1, 0);
    builder_expect_point(side[3], 1, -1, 0);
    EXPECT_EQ(builder_face_points(part_, 8).size(), 8u);
    // Geom 9 is the top cap. It starts at the last ring point, 7/8 of a turn round: about (0.707,
    // 1, -0.707).
    builder_expect_point(builder_face_points(part_, 9)[0], std::cos(POB_FULL_TURN / 8 * 7), 1,
                         std::sin(POB_FULL_TURN / 8 * 7));

    O3_OBJECT_3D_HNDL reversed = pob_part_object_obj_create_f(0);
    // Four sides without caps, so the sides are the only geoms.
    ASSERT_TRUE(pob_part_object_cylinder_add_f(reversed, 1, 2, false, false, 4, true));
    EXPECT_EQ(o3_object_geom_count_get_f(reversed), 4);
    // Reversed, the first side lists (1, 2, n+2, n+1).
    const std::vector<coord3> first = builder_face_points(reversed, 0);
    builder_expect_point(first[0], 1, -1, 0);
    // The third corner is now top 1, a quarter turn round: (0, 1, 1).
    builder_expect_point(first[2], std::cos(POB_FULL_TURN / 4), 1, std::sin(POB_FULL_TURN / 4));
    pob_part_object_obj_free(reversed);

    O3_OBJECT_3D_HNDL cone = pob_part_object_obj_create_f(0);
    ASSERT_TRUE(pob_part_object_cone_add_f(cone, 1, 2, false, 4));
    ASSERT_EQ(o3_object_geom_count_get_f(cone), 4);
    // The closing triangle (5, 1, 4): apex, ring 0, ring 3.
    const std::vector<coord3> last = builder_face_points(cone, 3);
    builder_expect_point(last[0], 0, 1, 0);
    builder_expect_point(last[1], 1, -1, 0);
    // Ring point 3 is at three quarters of a turn, (0, -1, -1). This triangle joins the ring's end
    // to its start and so closes the cone.
    builder_expect_point(last[2], std::cos(POB_FULL_TURN / 4 * 3), -1, std::sin(POB_FULL_TURN / 4 * 3));
    pob_part_object_obj_free(cone);
}

TEST_F(PartBuilder, SpheresSubdivideTheIcosahedron) {
    // Each level splits a triangle into four, giving 20, 80 and 320; a negative depth counts as 0.
    const struct { int32_t depth, triangles; } cases[] = {{0, 20}, {-3, 20}, {1, 80}, {2, 320}};
    for (const auto& c : cases) {
        O3_OBJECT_3D_HNDL sphere = pob_part_object_obj_create_f(0);
        ASSERT_TRUE(pob_part_object_sphere_add(sphere, 2.5f, c.depth));
        EXPECT_EQ(o3_object_geom_count_get_f(sphere), c.triangles) << c.depth;
        EXPECT_EQ(o3_object_points_count_get_f(sphere), 3 * c.triangles) << c.depth;
        const coord3* p = o3_object_points_get_f(sphere);
        // New points must be pushed out to the radius. The plain midpoint of an icosahedron edge
        // would lie only about 0.85 * 2.5 = 2.13 from the centre.
        for (int32_t i = 0; i < 3 * c.triangles; ++i) EXPECT_NEAR(vector_length(&p[i]), 2.5f, 1e-4f) << i;
        pob_part_object_obj_free(sphere);
    }
    // The first triangle (2, 0, 1) is added as (1, 0, 2) and, reversed, as (2, 0, 1): the pole second.
    ASSERT_TRUE(pob_part_object_sphere_add_f(part_, 1, 0, true));
    const std::vector<coord3> first = builder_face_points(part_, 0);
    builder_expect_point(first[1], 0, 0, 1);
    // Next to the pole, a unit icosahedron has a ring of five corners at z = 1 / sqrt(5), about
    // 0.447, spaced 72 degrees apart. The angle below tells which of them comes first.
    EXPECT_NEAR(first[0].z, 1 / std::sqrt(5.0f), 1e-5f);
    EXPECT_NEAR(std::atan2(first[0].y, first[0].x), POB_FULL_TURN / 5, 1e-5f);
}

TEST_F(PartBuilder, BonesPointAlongTheirDirection) {
    // Only the direction's heading counts, not its length: (0, -3, 0) with a bone length of 2 puts
    // the tip at (0, -2, 0).
    const struct {
        coord3 direction, tip;
    } cases[] = {{{0, 0, 1}, {0, 0, 2}}, {{1, 0, 0}, {2, 0, 0}}, {{0, -3, 0}, {0, -2, 0}}};
    for (const auto& c : cases) {
        O3_OBJECT_3D_HNDL bone = pob_part_object_obj_create_f(0);
        ASSERT_TRUE(pob_part_object_bone_add(bone, 2, &c.direction));
        ASSERT_EQ(o3_object_geom_count_get_f(bone), 8);
        // Triangle 4 is (5, 1, 4): the tip first.
        builder_expect_point(builder_face_points(bone, 4)[0], c.tip.x, c.tip.y, c.tip.z, 1e-4f);
        builder_expect_point(builder_face_points(bone, 0)[0], 0, 0, 0);
        pob_part_object_obj_free(bone);
    }
}

TEST_F(PartBuilder, PointOperations) {
    const coord3 s{2, 3, 4};
    EXPECT_FALSE(pob_part_object_offset(part_, 1, 1, 1)) << "no points";
    EXPECT_FALSE(pob_part_object_scale(part_, &s));
    EXPECT_EQ(o3_object_points_count_get_f(part_), 0);

    const coord3 triangle[3] = {{1, 2, 3}, {-1, 0, 0}, {0, 5, -2}};
    // Corner numbers start at 1, so 3, 1, 2 puts the third point first and (1, 2, 3) second.
    const int32_t numbers[3] = {3, 1, 2};
    ASSERT_TRUE(pob_part_object_triangle_add(part_, triangle, numbers));
    builder_expect_point(builder_face_points(part_, 0)[0], 0, 5, -2);
    ASSERT_TRUE(pob_part_object_offset(part_, 1, 0, -1));
    ASSERT_TRUE(pob_part_object_scale(part_, &s));
    // (1, 2, 3) moved by (1, 0, -1) is (2, 2, 2), and times (2, 3, 4) it is (4, 6, 8).
    builder_expect_point(builder_face_points(part_, 0)[1], 4, 6, 8);
    pob_part_object_axis_map(part_, 2, 0, 1, 1, -1, 1);
    // The new x is the old z, the new y is the old x negated and the new z is the old y.
    builder_expect_point(builder_face_points(part_, 0)[1], 8, -4, 6);
    coord3 bounds[2];
    o3_object_bounds_get(part_, bounds);
    // The bounds follow the mapping: the largest x was 4 before it.
    EXPECT_FLOAT_EQ(bounds[1].x, 8);

    quaternion q{};
    qt_rotatey(&q, 0.7f);
    const coord3 centre{5, -1, 2}, scale{0.5f, 2, 1};
    ASSERT_TRUE(pob_part_object_scale_center_orientation(part_, &scale, &centre, &q));
    // This equals (8, -4, 6) times the scale, axis by axis; neither the centre nor the turn about
    // y shows in this result.
    builder_expect_point(builder_face_points(part_, 0)[1], 4, -8, 6, 1e-4f);
}

TEST_F(PartBuilder, FacesByVertexNumbersAndFromSets) {
    const coord3 vertices[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // Allocated through the memory manager, not on the stack, because pob_free_face_type is given
    // the array afterwards.
    pob_part_face_type* faces =
        reinterpret_cast<pob_part_face_type*>(mm_pointer_create(2 * sizeof(pob_part_face_type)));
    faces[0] = {4, set_face4(1, 2, 3, 4)};
    faces[1] = {3, set_face3_reverse(1, 2, 3)};
    ASSERT_TRUE(pob_part_object_vertices_faces_add_f(part_, vertices, 4, faces, 2));
    pob_free_face_type(faces, 2);
    // The two faces use some of the same vertices, but the part stores a copy for each use: 4 + 3
    // = 7.
    EXPECT_EQ(o3_object_points_count_get_f(part_), 7);
    // The reversed face starts at vertex 3, which is (1, 1, 0).
    builder_expect_point(builder_face_points(part_, 1)[0], 1, 1, 0);
    EXPECT_EQ(o3_object_geom_points_count_get_f(part_, 1), 3);

    // Indices in a face set start at 0, unlike the vertex numbers above, so 2 means the third
    // vertex, (7, 0, 0).
    int32_t indices[3] = {2, 0, 1};
    pob_indexed_face_type face{3, indices};
    coord3 set_vertices[3] = {{5, 0, 0}, {6, 0, 0}, {7, 0, 0}};
    const pob_indexed_face_set_type set{1, &face, 3, set_vertices};
    ASSERT_TRUE(pob_part_object_indexed_face_set_add_f(part_, &set));
    builder_expect_point(builder_face_points(part_, 2)[0], 7, 0, 0);
    EXPECT_FALSE(pob_part_object_indexed_face_set_add_f(nullptr, &set));
    ASSERT_TRUE(pob_part_object_polygon_add(part_, set_vertices, 3));
    EXPECT_EQ(o3_object_geom_count_get_f(part_), 4);

    // Makes an allocation fail inside the builder, which must then return false and leave an error
    // raised. Passing 0 ends the simulated failure before the checks go on.
    hm_allocation_fail_after(1);
    EXPECT_FALSE(pob_part_object_cube_add(part_, 1, 1, 1, 0));
    hm_allocation_fail_after(0);
    EXPECT_TRUE(em_error_occurred_f());
}

} // namespace
