/*
 * Checks vector helpers and the meeting of a line with a plane or a convex polygon. The line is
 * given by two points but has no ends, so hits before the first or past the second count. The
 * tests also fix what the output holds when nothing is met, because callers share the same output
 * variable for both outcomes.
 */
#include "gen/geometry.h"

#include <gtest/gtest.h>

namespace {

// Compares with a small tolerance, since the results are rounded floats; the text names the
// failing case.
void expect_near(const coord3& v, const coord3& expected, const char* what) {
    EXPECT_NEAR(v.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(v.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(v.z, expected.z, 1e-5f) << what;
}

TEST(Geometry, LengthDistanceAndNormalize) {
    coord3 a{3, 4, 0}, b{0, 0, 12};
    EXPECT_FLOAT_EQ(vector_length(&a), 5.0f);
    EXPECT_FLOAT_EQ(coord_distance(&a, &b), 13.0f);

    struct Case {
        coord3 v;
        float length;
        coord3 after;
    };
    // The length is returned even for a vector too short to scale, so a caller can tell from it
    // whether the vector now has length 1.
    const Case cases[] = {
        {{3, 4, 0}, 5.0f, {0.6f, 0.8f, 0}},
        {{0, 0, 0.00005f}, 0.00005f, {0, 0, 0.00005f}}, // too short: left as it is
        {{0, 0, 0}, 0.0f, {0, 0, 0}},
        {{0, -0.5f, 0}, 0.5f, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        coord3 v = c.v;
        EXPECT_FLOAT_EQ(vector_normalize(&v), c.length);
        expect_near(v, c.after, "normalize");
    }
}

TEST(Geometry, CrossProductAllowsAliasing) {
    const coord3 x{1, 0, 0}, y{0, 1, 0};
    coord3 out{};
    EXPECT_EQ(vector_cross(&out, &x, &y), &out);
    expect_near(out, {0, 0, 1}, "x cross y");

    coord3 a{1, 2, 3};
    const coord3 b{4, 5, 6};
    // Writing over an input works only if x and y are not stored too early: with x already -3, y
    // would come out as 3 * 4 + 3 * 6 = 30 instead of 6.
    vector_cross(&a, &a, &b);
    expect_near(a, {-3, 6, -3}, "out is a");
}

TEST(Geometry, PerpendicularFromLineToPoint) {
    const coord3 line_point{1, 0, 0}, direction{1, 0, 0}, point{5, 3, -4};
    // The result is an offset from the line, not a point on it: (4, 3, -4) from the line's point
    // loses its part along the line, (4, 0, 0).
    coord3 out{};
    EXPECT_EQ(pt_to_line(&out, &line_point, &point, &direction), &out);
    expect_near(out, {0, 3, -4}, "perpendicular");
}

TEST(Geometry, LineMeetsPlaneAnywhereAlongIt) {
    const coord3 origin{0, 0, 0}, up{0, 0, 1};
    struct Case {
        const char* name;
        coord3 p0, p1;
        boolean met;
        coord3 hit;
    };
    // For the case behind p0 the step is (1, 1, 1) and the plane lies at -1 steps, giving (-1, -1,
    // 0). A height change of only 0.00005 counts as parallel, and the output then holds the step
    // between the points, not a hit.
    const Case cases[] = {
        {"crossing segment", {1, 2, 1}, {1, 2, -1}, 1, {1, 2, 0}},
        {"beyond p1", {1, 2, 2}, {1, 2, 1}, 1, {1, 2, 0}},
        {"behind p0", {0, 0, 1}, {1, 1, 2}, 1, {-1, -1, 0}},
        {"parallel, hit keeps p1 - p0", {0, 0, 1}, {2, 3, 1}, 0, {2, 3, 0}},
        {"almost parallel", {0, 0, 1}, {1, 0, 1.00005f}, 0, {1, 0, 0.00005f}},
    };
    for (const Case& c : cases) {
        coord3 hit{};
        EXPECT_EQ(ray_intersect_plane(&hit, &c.p0, &c.p1, &origin, &up), c.met) << c.name;
        expect_near(hit, c.hit, c.name);
    }
}

TEST(Geometry, LineMeetsPolygon) {
    // The same unit square in three planes, and a fan whose first edge has no extent along u.
    const coord3 square_z[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    // All corners share x = 2 here, and y = 3 in the next square, so the inside test has to work
    // in the other two coordinates.
    const coord3 square_x[] = {{2, -1, -1}, {2, 1, -1}, {2, 1, 1}, {2, -1, 1}};
    const coord3 square_y[] = {{-1, 3, -1}, {1, 3, -1}, {1, 3, 1}, {-1, 3, 1}};
    const coord3 fan_z[] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
    struct Case {
        const char* name;
        const coord3* polygon;
        int32_t count;
        coord3 normal, p0, p1;
        boolean inside;
        coord3 hit;
    };
    // The fan splits the square along its diagonal from the first corner, and (-0.5, 0.9) lies
    // only in the second triangle. A corner counts as inside. When the polygon is missed, the
    // output still holds the point on its plane.
    const Case cases[] = {
        {"centre of z square", square_z, 4, {0, 0, 1}, {0, 0, 5}, {0, 0, 4}, 1, {0, 0, 0}},
        {"outside z square", square_z, 4, {0, 0, 1}, {2, 0.5f, 5}, {2, 0.5f, 4}, 0, {2, 0.5f, 0}},
        {"second fan triangle", square_z, 4, {0, 0, -1}, {-0.5f, 0.9f, 1}, {-0.5f, 0.9f, -1}, 1, {-0.5f, 0.9f, 0}},
        {"on a corner", square_z, 4, {0, 0, 1}, {1, 1, 1}, {1, 1, 2}, 1, {1, 1, 0}},
        {"x plane inside", square_x, 4, {1, 0, 0}, {0, 0.5f, 0.5f}, {1, 0.5f, 0.5f}, 1, {2, 0.5f, 0.5f}},
        {"x plane outside", square_x, 4, {1, 0, 0}, {0, 0, 1.5f}, {1, 0, 1.5f}, 0, {2, 0, 1.5f}},
        {"y plane inside", square_y, 4, {0, 1, 0}, {0.2f, 0, -0.7f}, {0.2f, 1, -0.7f}, 1, {0.2f, 3, -0.7f}},
        {"first edge along v, inside", fan_z, 4, {0, 0, 1}, {0.5f, -0.5f, 1}, {0.5f, -0.5f, 0.5f}, 1, {0.5f, -0.5f, 0}},
        {"first edge along v, outside", fan_z, 4, {0, 0, 1}, {1.5f, 0, 1}, {1.5f, 0, 0.5f}, 0, {1.5f, 0, 0}},
        {"two points make no triangle", square_z, 2, {0, 0, 1}, {0, -1, 1}, {0, -1, 0.5f}, 0, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        coord3 hit{};
        EXPECT_EQ(geo_ray_polygon_intersect_f(&c.p0, &c.p1, c.polygon, &c.normal, c.count, &hit), c.inside) << c.name;
        expect_near(hit, c.hit, c.name);
    }
}

TEST(Geometry, PolygonMissedWhenLineIsParallelOrPolygonEmpty) {
    const coord3 square[] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const coord3 up{0, 0, 1}, p0{0, 0, 1}, p1{1, 0, 1};
    coord3 hit{7, 7, 7};
    EXPECT_FALSE(geo_ray_polygon_intersect_f(&p0, &p1, square, &up, 4, &hit));
    const coord3 q0{0, 0, 1}, q1{0, 0, -1};
    // Set again because the parallel miss above may have changed it.
    hit = {7, 7, 7};
    // With a count of 0 the corners must not be read, as the pointer is null, and the output stays
    // as it was.
    EXPECT_FALSE(geo_ray_polygon_intersect_f(&q0, &q1, nullptr, &up, 0, &hit));
    expect_near(hit, {7, 7, 7}, "empty polygon leaves hit");
}

} // namespace
