/*
 * Checks the projection of 3D points to the screen, its inverses, and the helpers that find
 * extremes or shift points to the floor. Projection depends on a global view origin and z scale,
 * which the fixture sets before each test and resets afterwards. A point's z, shifted right by the
 * scale's shift, plus the origin's z gives the factor k, and x and y are multiplied by k / 16000
 * before the origin is added. The inverses divide by such a factor, so a zero must raise an error
 * and leave the output alone.
 */
#include "platform/graphics_manager.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/error_manager.h"

namespace {

class GraphicsProjection : public ::testing::Test {
protected:
    void SetUp() override {
        em_error_reset();
        gm_3d_view_origin_set(100, 50, 16000);
        gm_3d_scale_z_set(8);
    }
    void TearDown() override {
        gm_3d_view_origin_set(0, 0, 0);
        gm_3d_scale_z_set(8);
        em_error_reset();
    }
};

TEST_F(GraphicsProjection, ProjectsPoints) {
    struct {
        gm_3d_point_type p;
        int16_t v, h;
    } cases[] = {
        {{160, 80, 0}, 130, 260},         {{0, 0, 0}, 50, 100},  {{160, 80, 8 * 1000}, 135, 270}, // k = 1000 + 16000
        {{160, 80, -8 * 16000}, 50, 100},                                                         // k = 0: the origin
        {{-160, -80, 0}, -30, -60},       {{1, 1, -7}, 50, 100}, // (-7 >> 3) = -1, 15999 / 16000 truncates to 0
    };
    for (const auto& c : cases) {
        gm_2d_point_type out{-1, -1};
        gm_3d_project_one(&out, &c.p);
        EXPECT_EQ(out.v, c.v) << c.p.x << "," << c.p.y << "," << c.p.z;
        EXPECT_EQ(out.h, c.h) << c.p.x << "," << c.p.y << "," << c.p.z;
    }
    gm_3d_point_type origin{};
    gm_3d_view_origin_point_get(&origin);
    EXPECT_EQ(origin.z, 16000);
}

TEST_F(GraphicsProjection, ZScaleShiftIsTheFloorOfLog2) {
    struct {
        int16_t divisor, shift;
    } cases[] = {{8, 3}, {1, 0}, {0, 0}, {1000, 9}, {2, 1}, {3, 1}, {16384, 14}, {-4, 0}};
    for (const auto& c : cases) {
        gm_3d_scale_z_set(c.divisor);
        EXPECT_EQ(gm_3d_scale_shift_z, c.shift) << c.divisor;
        EXPECT_EQ(gm_3d_scale_divisor_z, c.divisor);
    }
    gm_3d_scale_x_y_set(6);
    EXPECT_EQ(gm_3d_scale_divisor_x_y, 6);
}

TEST_F(GraphicsProjection, LargeArraysProjectInBatchesLikePointByPoint) {
    // More points than a 16-bit count can hold, so the work cannot rest on one such counter.
    const int32_t n = 70001;
    std::vector<gm_3d_point_type> points(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) points[size_t(i)] = {i % 4000 - 2000, i % 3000 - 1500, (i % 7) * 800};
    std::vector<gm_2d_point_type> batch(size_t(n), gm_2d_point_type{-7, -7});
    gm_3d_to_2d_project(batch.data(), points.data(), n);
    for (int32_t i = 0; i < n; i += 97) {
        gm_2d_point_type one{};
        gm_3d_project_one(&one, &points[size_t(i)]);
        ASSERT_TRUE(gm_points_equal_f(one, batch[size_t(i)])) << i;
    }
    // Steps of 97 end at index 69937, so the last point is compared on its own.
    gm_2d_point_type last{};
    gm_3d_project_one(&last, &points[size_t(n - 1)]);
    EXPECT_TRUE(gm_points_equal_f(last, batch[size_t(n - 1)]));
    gm_2d_point_type untouched{-7, -7};
    gm_3d_to_2d_project(&untouched, points.data(), 0);
    EXPECT_EQ(untouched.v, -7);
}

TEST_F(GraphicsProjection, InverseProjectionsRoundTripAndRefuseAZeroDivisor) {
    gm_3d_point_type p{160, 80, 0};
    gm_2d_point_type screen{};
    gm_3d_project_one(&screen, &p);
    // The inverse reads z from the point it fills in, so z has to be set beforehand; x and y are
    // results.
    gm_3d_point_type back{0, 0, 0};
    gm_3d_inverse_project_one(&back, &screen);
    EXPECT_EQ(back.x, 160);
    EXPECT_EQ(back.y, 80);
    EXPECT_FALSE(em_error_occurred_f());

    gm_3d_point_type behind{5, 6, -8 * 16000}; // k = 0
    gm_3d_inverse_project_one(&behind, &screen);
    EXPECT_TRUE(em_error_occurred_f());
    EXPECT_EQ(behind.x, 5);
    // Clears the expected error so that the later check can only see a new one.
    em_error_reset();

    const gm_3d_point_type screen_point{200, 150, 0};
    gm_3d_point_type floor{9, 9, 9};
    gm_3d_screen_to_point_project(&floor, &screen_point, 0);
    // 200 - 100 gives x, and 150 - 50 gives the depth z, as the point is placed at height 0.
    EXPECT_EQ(floor.x, 100);
    EXPECT_EQ(floor.y, 0);
    EXPECT_EQ(floor.z, 100);
    gm_3d_view_origin_set(100, 50, 0);
    gm_3d_point_type refused{9, 9, 9};
    gm_3d_screen_to_point_project(&refused, &screen_point, 0);
    EXPECT_TRUE(em_error_occurred_f());
    EXPECT_EQ(refused.x, 9);
}

TEST_F(GraphicsProjection, FloorAndExtremes) {
    std::vector<gm_3d_point_type> high(3, gm_3d_point_type{1, 20000, 2});
    // The minimum is capped at 16384, so points at 20000 are lowered by that much and keep 3616.
    EXPECT_EQ(gm_3d_floor_y(high.data(), 3), 16384);
    EXPECT_EQ(high[2].y, 3616);

    std::vector<gm_3d_point_type> mixed{{0, 5, 0}, {0, -20, 0}, {0, 30, 0}};
    // The lowest y is returned and subtracted from every point: 5 - (-20) = 25, and the highest
    // becomes 50.
    EXPECT_EQ(gm_3d_floor_y(mixed.data(), 3), -20);
    EXPECT_EQ(mixed[0].y, 25);
    EXPECT_EQ(mixed[1].y, 0);
    EXPECT_EQ(gm_3d_max_y_find(mixed.data(), 3), 50);
    EXPECT_EQ(gm_3d_max_y_find(mixed.data(), 0), -16384);

    // The only lower point sits at index 39999, past the signed 16-bit range, so the whole array
    // must be searched and shifted.
    std::vector<gm_3d_point_type> many(40000, gm_3d_point_type{0, 100, 0});
    many[39999].y = 40;
    EXPECT_EQ(gm_3d_floor_y(many.data(), 40000), 40);
    EXPECT_EQ(many[0].y, 60);
    EXPECT_EQ(many[39999].y, 0);

    const gm_3d_point_type zs[] = {{0, 0, 32000}, {0, 0, 500}, {0, 0, 500}, {0, 0, 40000}};
    // Indexes 1 and 2 tie at 500 and the first wins; a lone point gives 0 even at z 40000.
    EXPECT_EQ(gm_3d_index_min_z_get_f(zs, 4), 1);
    EXPECT_EQ(gm_3d_index_min_z_get_f(zs, 1), 0);
    EXPECT_EQ(gm_3d_index_min_z_get_f(zs + 3, 1), 0);
}

} // namespace
