/*
 * Places the body's dots with two separate walks, one of them on the matrix stack, and checks the
 * results against each other and against fixed measures of the rest pose. The fixture makes the
 * tables both walks need once for the whole suite, so a test that frees them has to make them
 * again.
 */
#include "ub_unit_body/body.h"

#include <cmath>
#include <cstdlib>

#include "body_fixture.h"

namespace {

using BodyWalks = BodyFixture;

TEST_F(BodyWalks, BothWalksPlaceTheSamePoints) {
    const std::vector<uq_quaternion> standing = rest();
    std::vector<uq_quaternion> bent = rest();
    // Elbows, knees and the neck bent, an upper arm raised.
    for (int16_t j : {11, 16, 37, 41, 5}) uq_rotatex(&bent[j], 0.6f);
    uq_rotatez(&bent[10], -0.4f);
    const uq_quaternion* poses[] = {standing.data(), bent.data()};
    for (const uq_quaternion* values : poses) {
        gm_3d_point_type matrix_walk[UB_POINT_COUNT], unit_walk[UB_POINT_COUNT];
        // A walk must leave the matrix stack as deep as it found it, or whoever uses the stack
        // next would continue from the wrong matrix.
        const int16_t depth = um_top_of_stack_get_f();
        ASSERT_EQ(bd_body_dot_points_get(values, matrix_walk), UB_POINT_COUNT);
        ASSERT_EQ(bd_unit_body_dot_points_get(values, unit_walk), UB_POINT_COUNT);
        EXPECT_EQ(um_top_of_stack_get_f(), depth);
        for (int i = 0; i < UB_POINT_COUNT; ++i) {
            EXPECT_NEAR(matrix_walk[i].x, unit_walk[i].x, 6) << i;
            EXPECT_NEAR(matrix_walk[i].y, unit_walk[i].y, 6) << i;
            EXPECT_NEAR(matrix_walk[i].z, unit_walk[i].z, 6) << i;
        }
    }
}

TEST_F(BodyWalks, TheRestPoseStandsOnItsFeetAroundTheRoot) {
    gm_3d_point_type points[UB_POINT_COUNT];
    ASSERT_EQ(bd_body_dot_points_get(rest().data(), points), UB_POINT_COUNT);
    // The first and last dots close the outline at the right waist; the root is not moved.
    EXPECT_EQ(points[0].x, -1357);
    EXPECT_EQ(points[0].y, 1551);
    EXPECT_EQ(points[101].x, points[0].x);
    EXPECT_EQ(points[101].y, points[0].y);
    // Starting from 0 is sound because the dots lie on both sides of the root in x and in y.
    int32_t lowest = 0, highest = 0, left = 0, right = 0;
    for (const gm_3d_point_type& p : points) {
        lowest = std::min(lowest, p.y);
        highest = std::max(highest, p.y);
        left = std::max(left, p.x);
        right = std::min(right, p.x);
    }
    EXPECT_EQ(lowest, -3877 - 4023 - 387 - 242) << "the toes, on the floor 8531 below the root";
    EXPECT_EQ(highest, 6383 + 1454) << "the top of the head, 16368 above the floor";
    EXPECT_EQ(left, -right) << "the body is its own mirror image";
}

TEST_F(BodyWalks, TurningTheRootTurnsTheWholeBodyAboutIt) {
    std::vector<uq_quaternion> pose = rest();
    // Joint 0 is the root, so turning it alone has to carry all the dots along.
    uq_rotatey(&pose[0], 1.5707964f);
    gm_3d_point_type standing[UB_POINT_COUNT], turned[UB_POINT_COUNT];
    bd_body_dot_points_get(rest().data(), standing);
    bd_unit_body_dot_points_get(pose.data(), turned);
    // A quarter turn about y: x becomes the old z, z the old -x, up to the flooring of 2.14
    // products summed along chains of up to 26 joints.
    for (int i = 0; i < UB_POINT_COUNT; ++i) {
        EXPECT_EQ(turned[i].y, standing[i].y) << i;
        EXPECT_NEAR(turned[i].x, standing[i].z, 16) << i;
        EXPECT_NEAR(turned[i].z, -standing[i].x, 16) << i;
    }
}

TEST_F(BodyWalks, WithoutTablesNothingIsPlaced) {
    bd_body_free();
    gm_3d_point_type points[UB_POINT_COUNT] = {};
    // A marker to show that a walk without tables leaves the caller's points alone and reports 0
    // placed.
    points[0].x = 12345;
    EXPECT_EQ(bd_body_dot_points_get(rest().data(), points), 0);
    EXPECT_EQ(bd_unit_body_dot_points_get(rest().data(), points), 0);
    EXPECT_EQ(points[0].x, 12345);
    // Makes an allocation fail during initialization, which must then leave no half-made tables to
    // walk, as the 0 below shows. Passing 0 ends the failures.
    hm_allocation_fail_after(1);
    EXPECT_TRUE(bd_body_initialize());
    hm_allocation_fail_after(0);
    // The provoked error is cleared because the fixture's TearDown expects none.
    em_error_reset();
    EXPECT_EQ(bd_body_dot_points_get(rest().data(), points), 0);
    ASSERT_FALSE(bd_body_initialize());
    EXPECT_EQ(bd_body_dot_points_get(rest().data(), points), UB_POINT_COUNT);
}

} // namespace
