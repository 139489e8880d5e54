// Four dancers (ids 0 to 3) of a dance on the dance fixture's three-joint figure, each joint
// carrying a box, and a recording renderer, with checks of the renderer's group balance.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>

#include "dance/dance_fixture.h"
#include "dance/dance_selection.h"
#include "dance/stage_floor.h"
#include "render/recording_renderer.h"
#include "render/render_settings.h"
#include "skeleton/part_object_builder.h"

class SubmitFixture : public DanceFixture {
protected:
    void SetUp() override {
        DanceFixture::SetUp();
        for (int16_t j = 0; j < 3; ++j) {
            O3_OBJECT_3D_HNDL part = pob_part_object_obj_create_f(0);
            ASSERT_TRUE(pob_part_object_cube_add(part, 0.1f, 0.1f, 0.1f, 0));
            ASSERT_FALSE(skj_joint_object_3d_set_e(human_, j, part));
        }
        sk_skeleton_hndl_edit_end_f(human_);
        for (int i = 0; i < 4; ++i) add_dancer();
        ASSERT_FALSE(em_error_occurred_f());
    }
    void TearDown() override {
        for (DT_DATA_HNDL h : owned_) dt_data_dispose(h);
        DanceFixture::TearDown();
    }
    template <class T>
    T keep(T record) {
        owned_.push_back(record.template as<DT_DATA_HEADER_TYPE_STRUCT>());
        return record;
    }
    // The number of each call, and the group depth checked at every call: never below zero,
    // zero at every rendering stop.
    void expect_balanced() {
        int depth = 0;
        for (const auto& c : renderer_.calls) {
            if (c.operation == "group_begin_f") ++depth;
            if (c.operation == "group_end_f") --depth;
            ASSERT_GE(depth, 0);
            if (c.operation == "rendering_stop_f") {
                EXPECT_EQ(depth, 0);
            }
        }
    }
    size_t count(const char* operation) const { return renderer_.texts({operation}).size(); }
    double part(DT_DATA_HNDL skeleton, int16_t joint) {
        return double(skj_joint_object_3d_get_f(skeleton, joint).number());
    }

    recording_renderer renderer_;
    std::vector<DT_DATA_HNDL> owned_;
};
