/*
 * Checks how a part's polygons and meshes become an indexed face set, whose faces hold indices
 * into one list of distinct points. The extraction tests fill a part through the builder or the
 * fixture's unit points, extract it into a set and read faces back with face_set_face_of. One set
 * can be filled repeatedly, each extraction replacing the last result. Welding and curve points
 * are tested on plain arrays, without a part.
 */
#include "skeleton/part_face_set.h"

#include <vector>

#include "part_fixture.h"
#include "skeleton/part_object_builder.h"

namespace {

using PartFaceSet = PartTest;

// Copies the indices out, so the result stays valid when the set is refilled. n is not checked and
// must be below set->face_count.
std::vector<int32_t> face_set_face_of(const pob_indexed_face_set_type* set, int32_t n) {
    const pob_indexed_face_type& f = set->faces[n];
    return std::vector<int32_t>(f.indices, f.indices + f.point_count);
}

TEST_F(PartFaceSet, ABoxWeldsToItsEightCorners) {
    ASSERT_TRUE(pob_part_object_cube_add(part_, 1, 2, 3, 0));
    pob_indexed_face_set_type* set = pob_indexed_face_set_create_f();
    ASSERT_TRUE(pob_indexed_faces_with_scale_get_f(part_, 2.0f, set, true));
    // The builder gives each of the six quads its own four points, 24 in all; three faces meet at
    // a corner, so 24 / 3 = 8 remain.
    EXPECT_EQ(set->vertex_count, 8);
    ASSERT_EQ(set->face_count, 6);
    // The front face's corners (x, -y, z), (-x, -y, z), (-x, y, z), (x, y, z) at twice the size.
    const std::vector<int32_t> front = face_set_face_of(set, 0);
    ASSERT_EQ(front.size(), 4u);
    EXPECT_EQ(front, (std::vector<int32_t>{0, 1, 2, 3})) << "vertices in the order first met";
    EXPECT_FLOAT_EQ(set->vertices[front[0]].x, 2);
    EXPECT_FLOAT_EQ(set->vertices[front[0]].y, -4);
    EXPECT_FLOAT_EQ(set->vertices[front[0]].z, 6);
    for (int32_t f = 0; f < 6; ++f)
        for (int32_t i : face_set_face_of(set, f)) EXPECT_LT(i, 8);
    // Backwards winding turns each face.
    ASSERT_TRUE(pob_indexed_faces_with_scale_get_f(part_, 1.0f, set, false));
    // Vertices are still numbered in the part's point order; only the order within the face is
    // reversed. Numbering them along the reversed face would give 0, 1, 2, 3 again.
    EXPECT_EQ(face_set_face_of(set, 0), (std::vector<int32_t>{3, 2, 1, 0}));
    pob_delete_indexed_face_set(set);
}

TEST_F(PartFaceSet, OnlyExactlyEqualPointsWeld) {
    const coord3 points[5] = {{0, 0, 0}, {-0.0f, 0, 0}, {0, 0, 1e-7f}, {1, 2, 3}, {0, 0, 0}};
    coord3 unique[5];
    // Both output arrays have room for all five points, the case where nothing welds.
    int32_t count = 0, index[5];
    ASSERT_TRUE(pob_create_indexed_list(points, unique, 5, &count, index));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(index[0], 0);
    // The two zeros differ in their bits but compare equal as floats, so points must be compared
    // by value, not as bytes.
    EXPECT_EQ(index[1], 0) << "0 and -0 are one point";
    EXPECT_EQ(index[2], 1) << "1e-7 apart is another";
    EXPECT_EQ(index[3], 2);
    EXPECT_EQ(index[4], 0);
    EXPECT_EQ(unique[1].z, 1e-7f);
}

TEST_F(PartFaceSet, MeshesGiveTheirQuadsClosedAsAsked) {
    const struct {
        boolean uclosed, vclosed;
        int32_t faces;
    } cases[] = {{0, 0, 6}, {1, 0, 8}, {1, 1, 11}};
    for (const auto& c : cases) {
        O3_OBJECT_3D_HNDL mesh = o3_object_create_f();
        Polyline grid;
        for (int16_t r = 0; r < 3; ++r)
            for (int16_t col = 0; col < 4; ++col) grid.push_back({int16_t(col * 100), int16_t(r * 100), 0});
        // Three rows of four points give 2 * 3 = 6 quads. uclosed joins the last column to the
        // first, 2 * 4 = 8; vclosed adds three quads between the last row and the first, 8 + 3 =
        // 11.
        const GEOM_INFO_TYPE info{{3, 4, c.uclosed, c.vclosed}};
        part_geom_add(mesh, grid, O3_GEOM_KIND_MESH, &info);
        pob_indexed_face_set_type* set = pob_indexed_face_set_create_f();
        ASSERT_TRUE(pob_indexed_faces_not_scaled_get_f(mesh, set));
        EXPECT_EQ(set->face_count, c.faces) << int(c.uclosed) << int(c.vclosed);
        EXPECT_EQ(set->vertex_count, 12);
        // The first row quad (P(0,0), P(0,1), P(1,1), P(1,0)), after the closing quads of vclosed.
        const int32_t first = c.vclosed ? 3 : 0;
        // All twelve points differ, so the point in row r and column c keeps the index 4r + c;
        // P(1,1) is 5.
        EXPECT_EQ(face_set_face_of(set, first), (std::vector<int32_t>{0, 1, 5, 4}));
        if (c.vclosed) {
            EXPECT_EQ(face_set_face_of(set, 0), (std::vector<int32_t>{0, 1, 9, 8}));
        }
        if (c.uclosed) {
            // The fourth quad of the row runs from column 3 back to column 0.
            EXPECT_EQ(face_set_face_of(set, first + 3), (std::vector<int32_t>{3, 0, 4, 7}));
        }
        pob_delete_indexed_face_set(set);
        dt_data_dispose(mesh.as<DT_DATA_HEADER_TYPE_STRUCT>());
    }
}

TEST_F(PartFaceSet, BadObjectsGiveNoSet) {
    pob_indexed_face_set_type* set = pob_indexed_face_set_create_f();
    EXPECT_TRUE(pob_indexed_faces_with_scale_get_f(part_, 1.0f, set, true)) << "no geoms: an empty set";
    EXPECT_EQ(set->face_count, 0);
    // The unscaled call refuses the empty part that the scaled call has just accepted.
    EXPECT_FALSE(pob_indexed_faces_not_scaled_get_f(part_, set));
    EXPECT_FALSE(pob_indexed_faces_not_scaled_get_f(part_, nullptr));
    // A polygon running past the object's points (a damaged file) is refused at once.
    part_geom_add(part_, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, O3_GEOM_KIND_POLYGON);
    O3_OBJECT_GEOM_TYPE* g = reinterpret_cast<O3_OBJECT_GEOM_TYPE*>(
        dt_data_element_index_ptr_get_f(dt_data_element_hndl_get_f(part_.as<DT_DATA_HEADER_TYPE_STRUCT>(), 0), 0));
    // Written after part_geom_add, which recalculates the counts. The part has three points, so a
    // count of 4 reaches one past them.
    g->point_count = 4;
    EXPECT_FALSE(pob_indexed_faces_with_scale_get_f(part_, 1.0f, set, true));
    EXPECT_FALSE(pob_indexed_faces_not_scaled_get_f(part_, set));
    EXPECT_EQ(set->face_count, 0);
    pob_delete_indexed_face_set(set);
}

TEST_F(PartFaceSet, TriangulationMakesFans) {
    pob_indexed_face_set_type* set = pob_indexed_face_set_create_f();
    ASSERT_TRUE(pob_part_object_sphere_add(part_, 1, 0));
    ASSERT_TRUE(pob_indexed_faces_with_scale_get_f(part_, 1.0f, set, true));
    pob_indexed_face_set_type* out = nullptr;
    ASSERT_TRUE(pob_face_set_triangulate_f(set, &out));
    // out is then a second pointer to set, so only one of them may be deleted.
    EXPECT_EQ(out, set) << "triangles only: the same set";
    // The 20 triangles bring 60 points and five meet at each corner, so 12 remain. As welding is
    // exact, this also needs the builder to produce identical floats for a shared corner.
    EXPECT_EQ(set->vertex_count, 12);

    O3_OBJECT_3D_HNDL pentagon = o3_object_create_f();
    part_geom_add(pentagon, {{0, 0, 0}, {10, 0, 0}, {12, 8, 0}, {5, 14, 0}, {-2, 8, 0}}, O3_GEOM_KIND_POLYGON);
    ASSERT_TRUE(pob_indexed_faces_not_scaled_get_f(pentagon, set));
    ASSERT_TRUE(pob_face_set_triangulate_f(set, &out));
    ASSERT_NE(out, set);
    // A fan from corner 0 turns n corners into n - 2 triangles, here 5 - 2 = 3, and adds no
    // vertices. The pentagon is convex, so the fan stays inside it.
    ASSERT_EQ(out->face_count, 3);
    EXPECT_EQ(face_set_face_of(out, 0), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(face_set_face_of(out, 1), (std::vector<int32_t>{0, 2, 3}));
    EXPECT_EQ(face_set_face_of(out, 2), (std::vector<int32_t>{0, 3, 4}));
    EXPECT_EQ(out->vertex_count, 5);
    pob_delete_indexed_face_set(out);
    dt_data_dispose(pentagon.as<DT_DATA_HEADER_TYPE_STRUCT>());
}

TEST_F(PartFaceSet, CurvePointsNeverReachTheEnd) {
    const coord3 control[4] = {{0, 0, 0}, {1, 2, 0}, {2, 2, 0}, {3, 0, 1}};
    // The basis that gives the straight line from point 0 to point 3: x = 3t, z = t.
    const int16_t basis[4][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {-1, 0, 0, 1}, {1, 0, 0, 0}};
    // The basis rows weigh the control points for the cube of t, its square, t and 1. Points 1 and
    // 2 have weight 0 throughout and do not affect the result.
    const pob_path path = pob_set_curve_path_f(control, basis);
    coord3 out[4];
    ASSERT_EQ(pob_get_curve_points(&path, 4, out), 4);
    // Four points are spaced 1/4 apart from t = 0, so the last has x = 2.25 and not the 3 of the
    // end point. A caller that needs the end must add it.
    const float t[4] = {0, 0.25f, 0.5f, 0.75f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(out[i].x, 3 * t[i]) << i;
        EXPECT_FLOAT_EQ(out[i].z, t[i]) << i;
    }
}

} // namespace
