/*
 * Feeds hand-made screen points to the routines that draw a part as a box, mesh, polygon, outline,
 * contour or stick, and reads the result from a small canvas. Each routine takes a parameter
 * record that selects either drawing or hit testing, so the same points serve both passes. Drawing
 * is checked by inked pixels and by the bounds left in the record, hit testing by the returned
 * value. Where a line must not be drawn twice, the tests switch to XOR mode, in which a second
 * stroke would erase the first.
 */
#include "figure_drawing/part_draw.h"

#include <vector>

#include "figure_drawing_fixture.h"

namespace {

class PartDrawTest : public FigureDrawingTest {
protected:
    // Parts are disposed before the base class compares live handle counts, otherwise they would
    // be reported as leaks. The drawing mode goes back to copy because some tests leave it at XOR.
    void TearDown() override {
        for (O3_OBJECT_3D_HNDL p : parts_) dt_data_dispose(p.as<DT_DATA_HEADER_TYPE_STRUCT>());
        gm_mode_set(GM_MODE_COPY);
        FigureDrawingTest::TearDown();
    }
    // Every part made here is remembered for disposal in TearDown, so a test may pass one straight
    // into a call without keeping its handle.
    O3_OBJECT_3D_HNDL part() {
        parts_.push_back(o3_object_create_f());
        return parts_.back();
    }
    // Takes the horizontal position first, whereas the hit points below are written vertical
    // first.
    static gm_3d_point_type at(int h, int v) { return {h, v, 0}; }
    std::vector<O3_OBJECT_3D_HNDL> parts_;
    SKD_PARAMS_TYPE_STRUCT draw_, hit_{SKD_PASS_HIT_TEST};
};

TEST_F(PartDrawTest, ABoxIsADiagonalAFrameOrNineEdges) {
    // Thin boxes: one pixel high or wide draws one line across them; 2 x 2 frames the square.
    std::vector<gm_3d_point_type> flat(8, at(10, 10)), narrow(8, at(10, 10)), small(8, at(10, 10));
    // Bit 0 of the index moves flat to x 40 and narrow to y 40, and bit 1 adds one more row to
    // narrow. The lines cover 10 to 40 and 10 to 41 inclusive, hence 31 and 32 pixels. The small
    // box spans 10 to 12 both ways and inks only 4 pixels, as its far edges are excluded.
    for (int i = 0; i < 8; ++i) {
        flat[i].x += (i & 1) * 30;
        narrow[i].y += (i & 1) * 30 + (i & 2) / 2;
        small[i] = at(10 + 2 * (i & 1), 10 + (i & 2));
    }
    o3d_object_extents_do(nullptr, flat.data(), 8, &draw_);
    EXPECT_EQ(inked(), 31);
    EXPECT_EQ(draw_.bounds.top, 10);
    EXPECT_EQ(draw_.bounds.right, 40);
    cv->pixels().assign(cv->pixels().size(), WHITE_PIXEL);
    o3d_object_extents_do(nullptr, narrow.data(), 8, &draw_);
    EXPECT_EQ(inked(), 32);
    cv->pixels().assign(cv->pixels().size(), WHITE_PIXEL);
    o3d_object_extents_do(nullptr, small.data(), 8, &draw_);
    EXPECT_EQ(inked(), 4);

    // A cube seen at an angle: the back face lies up and right; the three edges meeting at the
    // corner farthest back (corner 4, the first of smallest z) are left out. Drawn in XOR, an
    // edge drawn twice would vanish.
    cv->pixels().assign(cv->pixels().size(), WHITE_PIXEL);
    gm_mode_set(GM_MODE_XOR);
    gm_3d_point_type cube[8];
    // Index bits 0, 1 and 2 choose x, y and depth. Corner 0 lands at (20, 40) and corner 7 at (62,
    // 52); corners 4 to 7 share the smallest z, 0.
    for (int i = 0; i < 8; ++i)
        cube[i] = {20 + 30 * (i & 1) + 12 * (i >> 2), 40 + 15 * (i & 2) - 18 * (i >> 2), (i & 4) ? 0 : 7};
    o3d_object_extents_do(nullptr, cube, 8, &draw_);
    const int edges[12][2] = {{0, 4}, {1, 5}, {2, 6}, {3, 7}, {0, 1}, {2, 3},
                              {4, 5}, {6, 7}, {0, 2}, {1, 3}, {4, 6}, {5, 7}};
    int shown = 0;
    for (const auto& e : edges) {
        // Corner 4 ends three of the twelve edges, 0-4, 4-5 and 4-6, which leaves nine to be seen.
        const bool hidden = e[0] == 4 || e[1] == 4;
        // Probes each edge at its midpoint, away from the corners where several edges meet and ink
        // would prove nothing.
        const bool ink = inked_near((cube[e[0]].x + cube[e[1]].x) / 2, (cube[e[0]].y + cube[e[1]].y) / 2);
        EXPECT_EQ(ink, !hidden) << e[0] << "-" << e[1];
        shown += ink;
    }
    EXPECT_EQ(shown, 9);
    // Hits fall on its faces; its enclosing rectangle rejects the rest.
    hit_.hit_point = {55, 35};
    EXPECT_TRUE(o3d_object_extents_do(nullptr, cube, 8, &hit_));
    // Row 10 and column 140 lie outside the cube's extent of x 20 to 62 and y 22 to 70.
    hit_.hit_point = {10, 140};
    EXPECT_FALSE(o3d_object_extents_do(nullptr, cube, 8, &hit_));
    EXPECT_FALSE(o3d_object_extents_do(nullptr, cube, 7, &hit_)) << "too few points";
}

TEST_F(PartDrawTest, AThreeByFourMeshDrawsSeventeenGridLinesOnce) {
    O3_OBJECT_3D_HNDL mesh = part();
    ASSERT_FALSE(o3_object_geom_add_e(mesh, 0, O3_GEOM_KIND_MESH));
    const GEOM_INFO_TYPE info{{3, 4, 0, 0}};
    o3_object_geom_info_set(mesh, 0, &info);
    gm_3d_point_type grid[12];
    // The points run row by row, three rows of four, 30 pixels apart. That gives 3 * 3 = 9 lines
    // across and 2 * 4 = 8 down, 17 in all.
    for (int i = 0; i < 12; ++i) grid[i] = at(20 + 30 * (i % 4), 20 + 30 * (i / 4));
    gm_mode_set(GM_MODE_XOR);
    o3d_object_geom_mesh_do(mesh, 0, grid, 12, &draw_);
    int lines = 0;
    for (int i = 0; i < 12; ++i) {
        if (i % 4 < 3) lines += inked_near(grid[i].x + 15, grid[i].y);
        if (i / 4 < 2) lines += inked_near(grid[i].x, grid[i].y + 15);
    }
    EXPECT_EQ(lines, 17);
    // This is the centre of a grid cell, where either diagonal would pass.
    EXPECT_FALSE(inked_near(65, 35)) << "no diagonals";
    EXPECT_EQ(draw_.bounds.top, 20);
    EXPECT_EQ(draw_.bounds.bottom, 80);
    hit_.hit_point = {50, 95};
    EXPECT_TRUE(o3d_object_geom_mesh_do(mesh, 0, grid, 12, &hit_));
    hit_.hit_point = {150, 40};
    EXPECT_FALSE(o3d_object_geom_mesh_do(mesh, 0, grid, 12, &hit_));
    EXPECT_FALSE(o3d_object_geom_mesh_do(mesh, 0, grid, 11, &draw_)) << "a record asking for more points than given";
}

TEST_F(PartDrawTest, AOneRowMeshIsAPolygonClosedWhenUClosed) {
    O3_OBJECT_3D_HNDL mesh = part();
    ASSERT_FALSE(o3_object_geom_add_e(mesh, 0, O3_GEOM_KIND_MESH));
    const gm_3d_point_type row[4] = {at(20, 20), at(80, 20), at(80, 80), at(20, 80)};
    // The flag is the third field of the record. The probe at (20, 50) lies on the side from the
    // last point back to the first, which is drawn only when closed.
    for (boolean closed : {0, 1}) {
        cv->pixels().assign(cv->pixels().size(), WHITE_PIXEL);
        const GEOM_INFO_TYPE info{{1, 4, closed, 0}};
        o3_object_geom_info_set(mesh, 0, &info);
        o3d_object_geom_mesh_do(mesh, 0, row, 4, &draw_);
        EXPECT_TRUE(inked_near(50, 20));
        EXPECT_EQ(inked_near(20, 50), closed != 0);
    }
}

TEST_F(PartDrawTest, GeometrySkipsRecordsOfOtherKindsButStepsOverTheirPoints) {
    O3_OBJECT_3D_HNDL p = part();
    ASSERT_FALSE(o3_object_points_count_set_e(p, 6));
    ASSERT_FALSE(o3_object_geom_add_e(p, 0, 7));
    // The polygon starts at point 3, so it lands in the right place only if the three points of
    // the record before it are stepped over.
    ASSERT_FALSE(o3_object_geom_add_e(p, 3, O3_GEOM_KIND_POLYGON));
    o3_object_geom_point_count_set(p);
    const gm_3d_point_type points[6] = {at(10, 10), at(60, 10), at(10, 60), at(100, 100), at(160, 100), at(100, 160)};
    o3d_object_geom_do(p, points, 6, &draw_);
    EXPECT_FALSE(inked_near(35, 10)) << "the unknown record draws nothing";
    EXPECT_TRUE(inked_near(130, 100));
    EXPECT_TRUE(inked_near(100, 130)) << "the polygon is closed";
    cv->pixels().assign(cv->pixels().size(), WHITE_PIXEL);
    // The polygon needs points 3 to 5, and with five points index 5 does not exist.
    o3d_object_geom_do(p, points, 5, &draw_);
    EXPECT_EQ(inked(), 0) << "a record running past the points is not drawn";
}

TEST_F(PartDrawTest, GeometryDrawsTheLastRecordOfAPartWithoutFloatPoints) {
    O3_OBJECT_3D_HNDL p = part();
    ASSERT_FALSE(o3_object_points_count_set_e(p, 6));
    ASSERT_FALSE(o3_object_geom_add_e(p, 0, O3_GEOM_KIND_POLYGON));
    ASSERT_FALSE(o3_object_geom_add_e(p, 3, O3_GEOM_KIND_POLYGON));
    // Removes the floating-point geometry after both records are in place. The second record has
    // no successor whose start could mark its end, so both triangles are probed.
    o3_object_floating_point_geometry_remove(p);
    const gm_3d_point_type points[6] = {at(10, 10), at(60, 10), at(10, 60), at(100, 100), at(160, 100), at(100, 160)};
    o3d_object_geom_do(p, points, 6, &draw_);
    EXPECT_TRUE(inked_near(35, 10));
    EXPECT_TRUE(inked_near(130, 100)) << "the last face is drawn from the unit points";
    hit_.hit_point = {110, 110}; // v, h: inside the last triangle
    EXPECT_TRUE(o3d_object_geom_do(p, points, 6, &hit_));
}

TEST_F(PartDrawTest, OutlinesAreDrawnOpenAndHitClosed) {
    O3_OBJECT_3D_HNDL p = part();
    ASSERT_FALSE(o3_object_outline_points_count_set_e(p, 3));
    ASSERT_FALSE(o3_object_outline_geom_add_e(p, 0));
    // The closing edge would run from (120, 120) back to (20, 20), through the point (70, 70)
    // probed below.
    const gm_3d_point_type points[3] = {at(20, 20), at(120, 20), at(120, 120)};
    o3d_object_outline_do(p, points, 3, &draw_);
    EXPECT_TRUE(inked_near(70, 20));
    EXPECT_FALSE(inked_near(70, 70)) << "no closing edge";
    hit_.hit_point = {50, 100}; // v, h: inside the triangle, away from the drawn edges
    EXPECT_TRUE(o3d_object_outline_do(p, points, 3, &hit_));
    EXPECT_FALSE(o3d_object_outline_do(part(), points, 3, &hit_)) << "a part without outlines";
    // The outline drawn above is wiped, so any ink found afterwards could come only from the
    // contour call.
    cv->pixels().assign(cv->pixels().size(), WHITE_PIXEL);
    o3d_object_contours_do(p, points, 3, &draw_);
    EXPECT_EQ(inked(), 0) << "the part has no contours";
}

TEST_F(PartDrawTest, SticksAreHitWithinTheSegmentTolerance) {
    const gm_3d_point_type stick[2] = {at(20, 50), at(120, 50)};
    struct Case {
        int16_t v, h;
        bool hit;
    };
    // The stick runs along row 50 from column 20 to 120. Five rows away hits and six misses;
    // beyond the end, five columns hits and seven misses.
    for (const Case& c : {Case{55, 70, true}, Case{56, 70, false}, Case{50, 125, true}, Case{50, 127, false}}) {
        hit_.hit_point = {c.v, c.h};
        EXPECT_EQ(o3d_object_sticks_do(nullptr, stick, 2, &hit_), c.hit) << c.v << ", " << c.h;
    }
    // A null part is accepted here, as the two projected end points are enough to draw the stick
    // and set the bounds.
    EXPECT_TRUE(o3d_object_sticks_do(nullptr, stick, 2, &draw_));
    EXPECT_EQ(draw_.bounds.left, 20);
    EXPECT_EQ(draw_.bounds.right, 120);
}

} // namespace
