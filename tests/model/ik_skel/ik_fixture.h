// The small figure of the skeleton tests with a pose, seen through a filled IK skeleton, with
// the joint limits off unless a test turns them on.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "ik_skel/ik_skel.h"
#include "skeleton/skeleton_fixture.h"

class IkFixture : public SkeletonFixture {
protected:
    void SetUp() override {
        SkeletonFixture::SetUp();
        build_figure();
        values_ = sjv_joints_values_create_f(skeleton_);
        ASSERT_TRUE(values_);
        ASSERT_TRUE(skel_fill(skel(), skeleton_, values_, 0));
    }
    void TearDown() override {
        skel_empty(skel());
        sjv_joints_values_dispose(values_);
        skel_limits(nullptr, 1);
        SkeletonFixture::TearDown();
    }

    IK_SKEL* skel() { return skel_.get(); }

    // The world position of a joint's origin.
    coord3 origin(int16_t joint) {
        coord3 p{0, 0, 0};
        skel_locate(skel(), joint, &p);
        return p;
    }

    // A rotation of degrees about a unit axis.
    static quaternion turn(float degrees, coord3 axis) {
        quaternion q;
        qt_rotate(&q, degrees * std::numbers::pi_v<float> / 180.0f, &axis);
        return q;
    }

    void value_set(int16_t joint, quaternion q) { skel_set_value(skel(), joint, &q); }

    static bool bit(const uint32_t* mask, int16_t joint) { return (mask[joint / 32] >> (joint % 32) & 1u) != 0; }

    static float distance(const coord3& a, const coord3& b) { return coord_distance(&a, &b); }

    SJV_VALUES_HNDL values_;
    std::unique_ptr<IK_SKEL> skel_ = std::make_unique<IK_SKEL>();
};

inline void expect_quaternion_same_rotation(const quaternion& a, const quaternion& b, float tolerance = 1e-4f) {
    const float dot = a.w * b.w + a.axis.x * b.axis.x + a.axis.y * b.axis.y + a.axis.z * b.axis.z;
    EXPECT_NEAR(std::fabs(dot), 1.0f, tolerance);
}
