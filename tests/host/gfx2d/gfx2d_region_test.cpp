/*
 * Checks regions by their bounds, by single points and by counting the pixels they contain, and
 * compares them with what drawing puts on a canvas. Rectangles are written top, left, bottom,
 * right and points vertical first; bottom and right edges are exclusive. The regions made in SetUp
 * are reused within a test, each operation replacing the former contents of its destination.
 */
#include "host/gfx2d/gfx2d.h"

#include <gtest/gtest.h>

#include "host/gfx2d/gfx2d_fixture.h"

namespace {

class Gfx2dRegion : public ::testing::Test {
protected:
    void SetUp() override {
        a = hg_region_create();
        b = hg_region_create();
        out = hg_region_create();
    }
    void TearDown() override {
        hg_region_dispose(a);
        hg_region_dispose(b);
        hg_region_dispose(out);
    }
    hg_region* a = nullptr;
    hg_region* b = nullptr;
    hg_region* out = nullptr;
};

// Asks about each pixel in the bounds instead of trusting the region's own rectangles; an empty
// region has zero bounds and so counts 0.
int area(const hg_region* r) {
    hg_rect bounds = hg_region_bounds(r);
    int n = 0;
    for (int16_t v = bounds.top; v < bounds.bottom; ++v)
        for (int16_t h = bounds.left; h < bounds.right; ++h) n += hg_region_contains_point(r, {v, h});
    return n;
}

TEST_F(Gfx2dRegion, SetOperations) {
    hg_region_rect_set(a, {0, 0, 10, 10});
    hg_region_rect_set(b, {5, 5, 15, 15});
    hg_region_union(a, b, out);
    // The squares of 100 pixels share 5 x 5, so the union is 100 + 100 - 25, the difference 100 -
    // 25 and the exclusive part 175 - 25.
    EXPECT_EQ(area(out), 175);
    hg_region_intersect(a, b, out);
    EXPECT_EQ(area(out), 25);
    hg_region_difference(a, b, out);
    EXPECT_EQ(area(out), 75);
    hg_region_xor(a, b, out);
    EXPECT_EQ(area(out), 150);
    EXPECT_FALSE(hg_region_contains_point(out, {7, 7}));
    // Top equals bottom, so the height is zero; the bounds then become zero too and do not keep
    // the right edge 9.
    hg_region_rect_set(a, {4, 4, 4, 9});
    EXPECT_TRUE(hg_region_is_empty(a));
    hg_rect zero = hg_region_bounds(a);
    EXPECT_EQ(zero.right, 0);
}

TEST_F(Gfx2dRegion, InsetShrinksAndGrows) {
    hg_region_rect_set(a, {10, 10, 20, 30});
    hg_region_inset(a, 2, 3);
    hg_rect r = hg_region_bounds(a);
    EXPECT_EQ(r.top, 13);
    EXPECT_EQ(r.left, 12);
    EXPECT_EQ(r.bottom, 17);
    EXPECT_EQ(r.right, 28);
    // Negative amounts grow every side: 16 x 4 becomes 24 x 12.
    hg_region_inset(a, -4, -4);
    EXPECT_EQ(area(a), (28 - 12 + 8) * (17 - 13 + 8));
    // Insetting a width of 24 by 50 on each side must give an empty region, not one with crossed
    // edges.
    hg_region_inset(a, 50, 0);
    EXPECT_TRUE(hg_region_is_empty(a));
}

// Scan conversion keeps the pixels whose centres are inside; the area of a right triangle
// comes close to half its box, and a drawn polygon covers exactly its region.
TEST_F(Gfx2dRegion, PolygonRegionMatchesPaintedPolygon) {
    const hg_point tri[] = {{0, 0}, {0, 20}, {20, 0}};
    hg_region_polygon_set(a, tri, 3);
    EXPECT_NEAR(area(a), 200, 12);
    EXPECT_TRUE(hg_region_contains_point(a, {1, 1}));
    EXPECT_FALSE(hg_region_contains_point(a, {18, 18}));

    const hg_point star[] = {{2, 15}, {28, 8}, {10, 28}, {10, 2}, {28, 22}};
    hg_region_polygon_set(a, star, 5);
    canvas cv(32, 32);
    hg_polygon_draw(cv.port(), star, 5, HG_PAINT);
    int differences = 0;
    for (int16_t v = 0; v < 32; ++v)
        for (int16_t h = 0; h < 32; ++h)
            differences += (cv.at(h, v) == BLACK_PIXEL) != hg_region_contains_point(a, {v, h});
    EXPECT_LE(differences, 8);                           // only pixels whose centres sit on an edge may differ
    EXPECT_FALSE(hg_region_contains_point(a, {15, 15})); // the even-odd hole of the star

    // Two points enclose no area, and the star set before must not remain.
    hg_region_polygon_set(a, star, 2);
    EXPECT_TRUE(hg_region_is_empty(a));
}

TEST_F(Gfx2dRegion, MeetsRectAndFrameDrawsTheBand) {
    hg_region_rect_set(a, {2, 2, 12, 12});
    EXPECT_TRUE(hg_region_meets_rect(a, {11, 11, 20, 20}));
    // Row 12 is the region's exclusive bottom edge, so rectangles that only touch do not meet.
    EXPECT_FALSE(hg_region_meets_rect(a, {12, 0, 20, 20}));
    EXPECT_FALSE(hg_region_meets_rect(a, {5, 5, 5, 8}));
    canvas cv(16, 16);
    hg_region_draw(cv.port(), a, HG_FRAME);
    EXPECT_EQ(cv.count(BLACK_PIXEL), 100 - 64);
    hg_region_offset(a, 3, 0);
    EXPECT_EQ(hg_region_bounds(a).left, 5);
    // The pixman region is changed in place, and the next query must see the added 2 x 2 square.
    pixman_region32_union_rect(hg_region_pixman_get(a), hg_region_pixman_get(a), 40, 40, 2, 2);
    EXPECT_TRUE(hg_region_contains_point(a, {41, 41}));
}

} // namespace
