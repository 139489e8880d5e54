// A small skeleton built joint by joint for the figure-model tests, with leak and error-stack
// checks around every test.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "quaternion/matrix_stack.h"
#include "skeleton/joint.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_services.h"

class SkeletonFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { um_initialize(); }
    static void TearDownTestSuite() { um_cleanup(); }
    void SetUp() override {
        em_error_reset();
        live_before_ = hm_live_handle_count();
        skeleton_ = sk_skeleton_hndl_create_f();
        ASSERT_TRUE(skeleton_);
    }
    void TearDown() override {
        sk_skeleton_hndl_dispose(skeleton_);
        sk_skeleton_services.reset();
        hm_allocation_fail_after(0);
        em_error_reset();
        EXPECT_EQ(hm_live_handle_count(), live_before_) << "records leaked";
    }

    // A new joint under parent (-1: the root) at a float offset; both offset fields written.
    int16_t add(int16_t parent, coord3 offset = {0, 0, 0}, const char* name = nullptr) {
        int16_t j = skj_joint_create_f(skeleton_);
        EXPECT_GE(j, 0);
        skj_joint_parent_set_e(skeleton_, j, parent);
        skj_joint_offset_set_e(skeleton_, j, &offset);
        const UN_COORD3 units{int16_t(offset.x * 16384), int16_t(offset.y * 16384), int16_t(offset.z * 16384)};
        skj_joint_offset_units_set_e(skeleton_, j, &units);
        if (name) skj_joint_name_set_e(skeleton_, j, name);
        return j;
    }

    // Gives the joint a part whose float bounds are lo..hi and unit bounds lo..hi in 2.14.
    O3_OBJECT_3D_HNDL part(int16_t joint, coord3 lo, coord3 hi) {
        O3_OBJECT_3D_HNDL p = o3_object_create_f();
        const coord3 corners[2] = {lo, hi};
        o3_object_bounds_set(p, corners);
        const UN_COORD3 units[2] = {{int16_t(lo.x * 16384), int16_t(lo.y * 16384), int16_t(lo.z * 16384)},
                                    {int16_t(hi.x * 16384), int16_t(hi.y * 16384), int16_t(hi.z * 16384)}};
        o3_object_unit_bounds_set(p, units);
        skj_joint_object_3d_set_e(skeleton_, joint, p);
        return p;
    }

    coord3 total(int16_t joint) {
        coord3 t;
        skj_joint_total_offset_get(skeleton_, joint, &t);
        return t;
    }

    SK_JOINT_TYPE* record(int16_t joint) {
        return reinterpret_cast<SK_JOINT_TYPE*>(
            dt_data_element_index_ptr_get_f(dt_data_element_hndl_get_f(skeleton_, 1), joint));
    }

    // The children of a joint in list order.
    std::vector<int16_t> children(int16_t joint) {
        std::vector<int16_t> out;
        for (int16_t c = skj_first_child_get_f(skeleton_, joint); c >= 0 && out.size() < 100;
             c = skj_next_sibling_get_f(skeleton_, c))
            out.push_back(c);
        return out;
    }

    // A small figure: pelvis 0 (root); spine 1, chest 2, neck 3, head 4 up the middle;
    // right arm 5, 6, 7 and left arm 8, 9, 10 from the chest; right leg 11, 12 and left leg
    // 13, 14 from the pelvis. Arms and legs are twins.
    enum : int16_t {
        PELVIS,
        SPINE,
        CHEST,
        NECK,
        HEAD,
        R_SHOULDER,
        R_ELBOW,
        R_WRIST,
        L_SHOULDER,
        L_ELBOW,
        L_WRIST,
        R_HIP,
        R_KNEE,
        L_HIP,
        L_KNEE
    };
    void build_figure() {
        add(-1, {0, 1, 0}, "Pelvis");
        add(PELVIS, {0, 0.125f, 0}, "Spine");
        add(SPINE, {0, 0.125f, 0}, "Chest");
        add(CHEST, {0, 0.125f, 0}, "Neck");
        add(NECK, {0, 0.0625f, 0}, "Head");
        add(CHEST, {0.125f, 0, 0}, "Right Shoulder");
        add(R_SHOULDER, {0.25f, 0, 0}, "Right Elbow");
        add(R_ELBOW, {0.25f, 0, 0}, "Right Wrist");
        add(CHEST, {-0.125f, 0, 0}, "Left Shoulder");
        add(L_SHOULDER, {-0.25f, 0, 0}, "Left Elbow");
        add(L_ELBOW, {-0.25f, 0, 0}, "Left Wrist");
        add(PELVIS, {0.125f, 0, 0}, "Right Hip");
        add(R_HIP, {0, -0.5f, 0}, "Right Knee");
        add(PELVIS, {-0.125f, 0, 0}, "Left Hip");
        add(L_HIP, {0, -0.5f, 0}, "Left Knee");
        for (int16_t j = 0; j < 3; ++j) skj_joint_mirror_set_e(skeleton_, R_SHOULDER + j, L_SHOULDER + j);
        for (int16_t j = 0; j < 2; ++j) skj_joint_mirror_set_e(skeleton_, R_HIP + j, L_HIP + j);
    }

    SK_SKELETON_HNDL skeleton_;
    int32_t live_before_ = 0;
};

inline void expect_coord(const coord3& a, float x, float y, float z, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, x, tolerance);
    EXPECT_NEAR(a.y, y, tolerance);
    EXPECT_NEAR(a.z, z, tolerance);
}
