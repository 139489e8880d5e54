#include <gtest/gtest.h>

#include <cmath>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "part_fixture.h"
#include "skeleton/object_3d.h"
#include "skeleton/object_3d_internal.h"

namespace {

constexpr char AXIS_Y = 1;

class PartSlicing : public PartTest {
protected:
    void bounds_set(UN_COORD3 lo, UN_COORD3 hi) {
        const UN_COORD3 b[2] = {lo, hi};
        o3_object_unit_bounds_set(part_, b);
    }
    // The coordinate on the axis shared by every point of each polyline.
    static std::vector<int16_t> levels(const std::vector<Polyline>& lines, int axis) {
        std::vector<int16_t> out;
        for (const Polyline& line : lines) {
            const int16_t v = axis == 0 ? line[0].x : axis == 1 ? line[0].y : line[0].z;
            for (const UN_COORD3& p : line) EXPECT_EQ(axis == 0 ? p.x : axis == 1 ? p.y : p.z, v);
            out.push_back(v);
        }
        return out;
    }
};

// A ring cut from four side faces: four segments chained into five points, closed.
void expect_ring(const Polyline& line) {
    ASSERT_EQ(line.size(), 5u);
    EXPECT_EQ(line.front(), line.back());
}

TEST_F(PartSlicing, TheNumberOfCutsFollowsTheSpacingAndProportions) {
    // The box's points reach past its unit bounds, so that the last plane, half a step beyond
    // the far side of the bounds, shows that it is cut too.
    part_box_add(part_, {-16384, -16384, -16384}, {16383, 20000, 16383});
    bounds_set({-16384, -16384, -16384}, {16383, 16383, 16383});
    const struct {
        int16_t spacing;
        int32_t count;
        std::vector<int16_t> planes;
    } cases[] = {
        // d = e = 32767: u = sqrt(40 x 32767 / 16384) = 8.9, n = 8, step 4095, nine planes.
        {16384, 0, {-14337, -10242, -6147, -2052, 2043, 6138, 10233, 14328, 18423}},
        // u = sqrt(40) = 6.3: n = 6, step 5461, seven planes.
        {32767, 0, {-13654, -8193, -2732, 2729, 8190, 13651, 19112}},
        // Given count 1: the middle and one plane past the far side, beyond the points too.
        {16384, 1, {-1}},
    };
    for (const auto& c : cases) {
        o3_object_geom_to_contours_given_count(c.spacing, c.spacing, c.spacing, AXIS_Y, part_, c.count);
        const std::vector<Polyline> contours = part_contours(part_);
        EXPECT_EQ(levels(contours, 1), c.planes) << "spacing " << c.spacing << " count " << c.count;
        for (const Polyline& line : contours) expect_ring(line);
        EXPECT_EQ(o3_object_contour_geom_points_count_get_f(part_, 0), 5);
    }
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(PartSlicing, SpacingDecidesBetweenOneAndTenCuts) {
    // u = sqrt(40 / (s / d) x sqrt(r)), r the box's length over its largest width (at least 1).
    const struct {
        int16_t half_length, half_width, spacing;
        size_t contours;
    } cases[] = {
        {500, 500, 32767, 1},     // u = 1.1
        {1250, 1250, 32767, 2},   // u = 1.7
        {16383, 16383, 32767, 6}, // u = 6.3
        {16000, 4000, 32000, 8},  // r = 4: u = sqrt(40 x 2) = 8.9
        {16383, 16383, 1, 10},    // u above 10
        {16383, 16383, 0, 10},    // u infinite
        {16383, 16383, -5, 1},    // no number (a damaged skeleton): one cut
    };
    for (const auto& c : cases) {
        DT_DATA_HNDL record = o3_object_create_f().as<DT_DATA_HEADER_TYPE_STRUCT>();
        O3_OBJECT_3D_HNDL part = record.as<O3_OBJECT_3D_TYPE_STRUCT>();
        const int16_t w = c.half_width, l = c.half_length;
        part_box_add(part, {int16_t(-w), int16_t(-l), int16_t(-w)}, {w, l, w});
        o3_object_geom_to_contours(c.spacing, c.spacing, c.spacing, 4 /* -Y */, part);
        EXPECT_EQ(part_contours(part).size(), c.contours) << "length " << l << " spacing " << c.spacing;
        dt_data_dispose(record);
    }
}

TEST_F(PartSlicing, FlatPartsAndUnknownAxesGetNoContours) {
    part_box_add(part_, {-100, -100, -100}, {100, 100, 100});
    o3_object_geom_to_contours(16384, 16384, 16384, AXIS_Y, part_);
    ASSERT_FALSE(part_contours(part_).empty());
    for (char code : {6, -1}) {
        o3_object_geom_to_contours(16384, 16384, 16384, code, part_);
        EXPECT_TRUE(part_contours(part_).empty()) << int(code);
        EXPECT_EQ(o3_object_contour_points_count_get_f(part_), 0);
    }
    DT_DATA_HNDL record = o3_object_create_f().as<DT_DATA_HEADER_TYPE_STRUCT>();
    O3_OBJECT_3D_HNDL flat = record.as<O3_OBJECT_3D_TYPE_STRUCT>();
    part_geom_add(flat, {{-100, -100, 0}, {100, -100, 0}, {100, 100, 0}, {-100, 100, 0}}, O3_GEOM_KIND_POLYGON);
    for (char code = 0; code < 6; ++code) {
        o3_object_geom_to_contours(16384, 16384, 16384, code, flat);
        EXPECT_FALSE(o3_object_contours_exists_f(flat)) << int(code);
    }
    dt_data_dispose(record);
}

TEST_F(PartSlicing, PlanesBeyondThe16BitRangeAreNotCut) {
    // d = 64000 does not fit in 16 bits; with count 1 the second plane would lie at 64000,
    // which wraps to -1536 and would cut the box again.
    part_box_add(part_, {-1000, -32000, -1000}, {1000, 32000, 1000});
    o3_object_geom_to_contours_given_count(16384, 16384, 16384, AXIS_Y, part_, 1);
    EXPECT_EQ(levels(part_contours(part_), 1), std::vector<int16_t>{0});
    // Left to the count rule the long box gets ten cuts, all inside the range.
    o3_object_geom_to_contours(16384, 16384, 16384, AXIS_Y, part_);
    const std::vector<int16_t> planes = levels(part_contours(part_), 1);
    ASSERT_EQ(planes.size(), 10u);
    EXPECT_EQ(planes.front(), -32000 + 3200);
    EXPECT_EQ(planes.back(), -32000 + 3200 + 9 * 6400);
    // A count too large for the box's units repeats no cut.
    o3_object_geom_to_contours_given_count(16384, 16384, 16384, AXIS_Y, part_, 1000000);
    EXPECT_EQ(part_contours(part_).size(), 1u);
}

TEST_F(PartSlicing, OneContourThroughAGivenPoint) {
    // A triangle touched at one corner gives one hit; one whose edge lies in the plane gives
    // that edge.
    part_geom_add(part_, {{0, 0, 0}, {1000, 500, 0}, {0, 1000, 0}}, O3_GEOM_KIND_POLYGON);
    const UN_COORD3 corner{1000, 0, 0}, edge{0, 0, 0}, middle{500, 0, 0}, beyond{2000, 0, 0};
    const struct {
        UN_COORD3 offset;
        std::vector<Polyline> contours;
    } cases[] = {
        {corner, {}},
        {edge, {{{0, 0, 0}, {0, 1000, 0}}}},
        {middle, {{{500, 250, 0}, {500, 750, 0}}}},
        {beyond, {}},
    };
    for (const auto& c : cases) {
        o3_object_geom_to_one_contour_given_offset(0, 0, 0, 3 /* -X */, part_, &c.offset);
        EXPECT_EQ(part_contours(part_), c.contours) << c.offset;
    }
}

TEST_F(PartSlicing, PolygonsOfThreeTo98CornersAreCut) {
    for (int32_t corners : {2, 3, 4, 5, 98, 99}) {
        DT_DATA_HNDL record = o3_object_create_f().as<DT_DATA_HEADER_TYPE_STRUCT>();
        O3_OBJECT_3D_HNDL part = record.as<O3_OBJECT_3D_TYPE_STRUCT>();
        Polyline ring;
        for (int32_t i = 0; i < corners; ++i) {
            const double a = 2 * M_PI * (i + 0.5) / corners;
            ring.push_back({int16_t(std::lround(8000 * std::cos(a))), int16_t(std::lround(8000 * std::sin(a))), 0});
        }
        part_geom_add(part, ring, O3_GEOM_KIND_POLYGON);
        const UN_COORD3 origin{0, 0, 0};
        o3_object_geom_to_one_contour_given_offset(0, 0, 0, 0, part, &origin);
        EXPECT_EQ(o3_object_contour_geom_count_get_f(part), corners >= 3 && corners <= 98 ? 1 : 0) << corners;
        dt_data_dispose(record);
    }
}

TEST_F(PartSlicing, SeparateRingsChainIntoSeparatePolylines) {
    part_box_add(part_, {-3000, 0, -1000}, {-1000, 4000, 1000});
    part_box_add(part_, {1000, 0, -1000}, {3000, 4000, 1000});
    const UN_COORD3 at{0, 2000, 0};
    o3_object_geom_to_one_contour_given_offset(0, 0, 0, AXIS_Y, part_, &at);
    const std::vector<Polyline> contours = part_contours(part_);
    ASSERT_EQ(contours.size(), 2u);
    expect_ring(contours[0]);
    expect_ring(contours[1]);
    // The second ring starts with the last segment of the buffer, in its own order.
    int32_t count = 0;
    const UN_COORD3* segments = o3_contour_points_get_f(&count);
    ASSERT_EQ(count, 16);
    EXPECT_EQ(contours[1][0], segments[14]);
    EXPECT_EQ(contours[1][1], segments[15]);
    EXPECT_EQ(contours[0][0], segments[0]);
    for (const UN_COORD3& p : contours[0]) EXPECT_LT(p.x, 0);
    for (const UN_COORD3& p : contours[1]) EXPECT_GT(p.x, 0);
}

TEST_F(PartSlicing, MeshesAreCutAcrossTheirRowsAndCaps) {
    // Two rows of a square tube, rows closed: a cut between the rows meets four quads.
    const Polyline tube = {{-100, 0, -100},   {100, 0, -100},   {100, 0, 100},   {-100, 0, 100},
                           {-100, 800, -100}, {100, 800, -100}, {100, 800, 100}, {-100, 800, 100}};
    const GEOM_INFO_TYPE mesh{{2, 4, 1, 0}};
    part_geom_add(part_, tube, O3_GEOM_KIND_MESH, &mesh);
    const UN_COORD3 between{0, 400, 0};
    o3_object_geom_to_one_contour_given_offset(0, 0, 0, AXIS_Y, part_, &between);
    ASSERT_EQ(part_contours(part_).size(), 1u);
    expect_ring(part_contours(part_)[0]);
    // Across x through the middle: the two caps (fans about each row's centroid; the last
    // side of an open fan is missing) and the tube's sides meet the plane.
    const UN_COORD3 across{0, 0, 0};
    o3_object_geom_to_one_contour_given_offset(0, 0, 0, 0, part_, &across);
    EXPECT_FALSE(part_contours(part_).empty());
    for (const Polyline& line : part_contours(part_))
        for (const UN_COORD3& p : line) EXPECT_EQ(p.x, 0);
}

TEST_F(PartSlicing, DamagedGeomsAreSkipped) {
    const Polyline square = {{-100, 0, -100}, {100, 0, -100}, {100, 0, 100}, {-100, 0, 100}};
    // A mesh claiming more rows than its points hold, and a mesh kind 4 without rows.
    const GEOM_INFO_TYPE too_many{{40, 4, 1, 1}}, none{{0, 0, 0, 0}};
    part_geom_add(part_, square, O3_GEOM_KIND_MESH, &too_many);
    part_geom_add(part_, square, O3_GEOM_KIND_MESH_2, &none);
    const UN_COORD3 origin{0, 0, 0};
    o3_object_geom_to_one_contour_given_offset(0, 0, 0, 0, part_, &origin);
    EXPECT_EQ(o3_object_contour_geom_count_get_f(part_), 0);
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(PartSlicing, OutlineCutsThroughTheMiddleOnEachAxis) {
    part_box_add(part_, {-1000, 0, -500}, {1000, 8000, 500});
    o3_object_geom_to_outline(0, 0, 0, part_);
    const std::vector<Polyline> outline = part_outline(part_);
    // Each pass leaves one ring; a pass of one polyline is not simplified.
    ASSERT_EQ(outline.size(), 3u);
    for (const Polyline& line : outline) expect_ring(line);
    EXPECT_EQ(levels({outline[0]}, 0), std::vector<int16_t>{0});
    EXPECT_EQ(levels({outline[1]}, 1), std::vector<int16_t>{4000});
    EXPECT_EQ(levels({outline[2]}, 2), std::vector<int16_t>{0});
    EXPECT_EQ(o3_object_outline_points_count_get_f(part_), 15);
    EXPECT_EQ(o3_object_outline_geom_points_count_get_f(part_, 2), 5);
    // Slicing again replaces the outline: new geometry never keeps the old one's rings.
    o3_object_geom_to_outline(0, 0, 0, part_);
    EXPECT_EQ(part_outline(part_), outline);
    EXPECT_EQ(o3_object_outline_points_count_get_f(part_), 15);
}

TEST_F(PartSlicing, EdgesMeetPlanesIn16BitFixedPoint) {
    const struct {
        const char* name;
        UN_COORD3 p1, p2;
        int16_t axis, value;
        bool hit;
        UN_COORD3 at;
    } cases[] = {
        {"below both ends", {0, 0, 0}, {0, 100, 0}, 1, -1, false, {}},
        {"above both ends", {0, 0, 0}, {0, 100, 0}, 1, 101, false, {}},
        {"at an end", {7, 0, 9}, {3, 100, 5}, 1, 100, true, {3, 100, 5}},
        {"edge in the plane takes the first end", {7, 50, 9}, {3, 50, 5}, 1, 50, true, {7, 50, 9}},
        {"a quarter along", {0, 0, 0}, {400, 100, -800}, 1, 25, true, {100, 25, -200}},
        {"backwards", {400, 100, -800}, {0, 0, 0}, 1, 25, true, {100, 25, -200}},
        {"full 16-bit span", {-32768, -32768, 32767}, {32767, 32767, -32768}, 0, 0, true, {0, -1, -1}},
    };
    for (const auto& c : cases) {
        UN_COORD3 out{-7, -7, -7};
        EXPECT_EQ(o3_intersect(&out, c.axis, c.value, &c.p1, &c.p2), c.hit) << c.name;
        if (c.hit) {
            EXPECT_EQ(out, c.at) << c.name;
        }
    }
}

TEST_F(PartSlicing, AMemoryFailureStopsThePlaneAndIsReported) {
    // More segments than any other cut needed, so that the buffer must grow: 1000 triangles
    // each crossing y = 0 apart from the others.
    constexpr int32_t triangles = 1000;
    ASSERT_FALSE(o3_object_points_count_set_e(part_, 3 * triangles));
    ASSERT_EQ(o3_object_geom_allocate_f(part_, triangles), 0);
    UN_COORD3* p = o3_object_unit_points_get_f(part_);
    for (int32_t i = 0; i < triangles; ++i) {
        const int16_t x = int16_t(-30000 + i * 50);
        p[3 * i] = {x, -10, 0};
        p[3 * i + 1] = {int16_t(x + 10), 10, 0};
        p[3 * i + 2] = {x, 10, 0};
        o3_object_geom_set(part_, i, 3 * i, O3_GEOM_KIND_POLYGON);
    }
    hm_allocation_fail_after(1);
    const UN_COORD3 origin{0, 0, 0};
    o3_object_geom_to_one_contour_given_offset(0, 0, 0, AXIS_Y, part_, &origin);
    hm_allocation_fail_after(0);
    EXPECT_TRUE(em_error_occurred_f());
    EXPECT_EQ(o3_object_contour_geom_count_get_f(part_), 0);
    em_error_reset();
    o3_object_geom_to_one_contour_given_offset(0, 0, 0, AXIS_Y, part_, &origin);
    EXPECT_EQ(o3_object_contour_geom_count_get_f(part_), triangles);
}

} // namespace
