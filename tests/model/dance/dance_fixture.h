// A dance document holding a dance, on a three-joint figure standing in for the human skeleton
// (pelvis 0, spine 1 above it, head 2 above that), with leak and error-stack checks around every
// test.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dance/dance.h"
#include "dance/dance_services.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "documents/document.h"
#include "dt_data/dt_ordered_array.h"
#include "file/file_formats.h"
#include "gen/fraction.h"
#include "model/skeleton/human_stand_in.h"
#include "quaternion/matrix_stack.h"
#include "skeleton/joint.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_file.h"
#include "skeleton/skeleton_services.h"

class DanceFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        um_initialize();
        fr_fraction_math_init_e();
        dc_initialize();
        fm_file_kind_formats_register();
    }
    static void TearDownTestSuite() { um_cleanup(); }

    void SetUp() override {
        em_error_reset();
        live_before_ = hm_live_handle_count();
        human_ = sk_skeleton_hndl_create_f();
        ASSERT_TRUE(human_);
        joint(-1, {0, 1, 0});
        joint(0, {0, 0.25f, 0});
        joint(1, {0, 0.25f, 0});
        human_stand_in_.install(human_);
        ASSERT_FALSE(dc_document_create_e(DC_KIND_GENERIC, &document_));
        DT_DATA_HNDL dance = dn_dance_create_f(document_);
        ASSERT_TRUE(dance);
        dc_document_data_hndl_set(document_, dance);
    }
    void TearDown() override {
        dc_document_dispose_f(document_, false);
        human_stand_in_.remove();
        human_ = nullptr;
        sk_skeleton_services.reset();
        dsv_dance_services.reset();
        hm_allocation_fail_after(0);
        EXPECT_FALSE(em_error_occurred_f()) << "an error was left on the stack";
        em_error_reset();
        EXPECT_EQ(hm_live_handle_count(), live_before_) << "records leaked";
    }

    int16_t joint(int16_t parent, coord3 offset) {
        const int16_t j = skj_joint_create_f(human_);
        skj_joint_parent_set_e(human_, j, parent);
        skj_joint_offset_set_e(human_, j, &offset);
        return j;
    }

    // The first error's code, and the stack emptied.
    static int32_t refused() {
        int32_t code = 0;
        int16_t manager = 0, level = 0;
        em_error_first_get(&code, &manager, &level);
        em_error_reset();
        return code;
    }

    DT_DATA_HNDL add_dancer() {
        DT_DATA_HNDL dancer = dn_dancer_add_f(document_, nullptr);
        EXPECT_TRUE(dancer);
        return dancer;
    }

    // A rotation of `degrees` about y as a unit quaternion.
    static uq_quaternion turn_y(float degrees) {
        uq_quaternion q;
        uq_rotatey(&q, degrees * 0.017453292f);
        return q;
    }

    // Writes a body key at the frame whose joints are turned by the given angles about y.
    void body_key(DT_DATA_HNDL dancer, int32_t frame, float a0, float a1, float a2, dt_stamp_type stamp = 1) {
        const uq_quaternion key[3] = {turn_y(a0), turn_y(a1), turn_y(a2)};
        ASSERT_FALSE(dt_data_undoable_element_replace_data_e(
            dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_BODY_ANGLES), stamp, key, frame));
    }

    HumanStandIn human_stand_in_;
    inline static SK_SKELETON_HNDL human_;
    int32_t document_ = -1;
    int32_t live_before_ = 0;
};

// The angle in degrees of a rotation about y given as a unit quaternion.
inline float y_degrees(const uq_quaternion& q) {
    return 2.0f * std::atan2(q.axis.y / 16384.0f, q.w / 16384.0f) * 57.29578f;
}
