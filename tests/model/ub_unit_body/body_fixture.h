// The body tables filled from the program's unit body data, the 16-bit matrix stack up.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/error_manager.h"
#include "quaternion/matrix_stack.h"
#include "ub_unit_body/body.h"

class BodyFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        um_initialize();
        em_error_reset();
        ASSERT_FALSE(bd_body_initialize());
    }
    static void TearDownTestSuite() {
        bd_body_free();
        um_cleanup();
    }
    void SetUp() override { em_error_reset(); }
    void TearDown() override {
        EXPECT_FALSE(em_error_occurred_f());
        em_error_reset();
    }

    static std::vector<uq_quaternion> rest() {
        return std::vector<uq_quaternion>(UB_POSE_JOINT_COUNT, uq_quaternion{16384, {0, 0, 0}});
    }
};
