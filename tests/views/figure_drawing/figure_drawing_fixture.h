// A white canvas as the current port, the 16-bit matrix stack at the identity and a projection
// that maps screen-space units 1:1 onto pixels, with leak and error-stack checks around every
// test. The drawing's shared buffers live for the whole program: a first drawing makes them
// before the leak count is taken.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/error_manager.h"
#include "figure_drawing/human_outline.h"
#include "figure_drawing/part_draw.h"
#include "figure_drawing/skeleton_draw.h"
#include "gen/fraction.h"
#include "host/gfx2d/gfx2d_fixture.h"
#include "quaternion/matrix_stack.h"
#include "skeleton/skeleton_internal.h"
#include "ub_unit_body/body.h"
#include "support/matrix_stack_suite.h"

void figure_drawing_buffers_make();

class FigureDrawingTest : public MatrixStackSuite<::testing::Test> {
protected:
    void SetUp() override {
        em_error_reset();
        cv = std::make_unique<canvas>(200, 200);
        hg_current_port_set(cv->port());
        um_identity();
        gm_3d_view_origin_set(0, 0, 16000);
        gm_3d_scale_x_y_set(1);
        figure_drawing_buffers_make();
        cv->pixels().assign(cv->pixels().size(), WHITE_PIXEL);
        live_before_ = hm_live_handle_count();
    }
    void TearDown() override {
        hg_current_port_set(nullptr);
        cv.reset();
        gm_3d_scale_x_y_set(4);
        hm_allocation_fail_after(0);
        EXPECT_FALSE(em_error_occurred_f()) << "an error was left on the stack";
        em_error_reset();
        EXPECT_EQ(hm_live_handle_count(), live_before_) << "records leaked";
    }

public:
    // A figure of `count` joints in a chain going up from the root, 0.5 apart, each with a box
    // part of half size 0.05 along its stick; drawn at height 1 it is 100 pixels per unit.
    static SK_SKELETON_HNDL chain(int16_t count, bool linked = true) {
        SK_SKELETON_HNDL skeleton = sk_skeleton_hndl_create_f();
        for (int16_t j = 0; j < count; ++j) {
            skj_joint_create_f(skeleton);
            if (!linked || j == 0) continue;
            skj_joint_parent_set_e(skeleton, j, static_cast<int16_t>(j - 1));
            const coord3 offset{0, 0.5f, 0};
            const UN_COORD3 units{0, 8192, 0};
            skj_joint_offset_set_e(skeleton, j, &offset);
            skj_joint_offset_units_set_e(skeleton, j, &units);
        }
        for (int16_t j = 0; j < count; ++j) {
            O3_OBJECT_3D_HNDL part = o3_object_create_f();
            const UN_COORD3 box[2] = {{-819, 0, -819}, {819, int16_t(linked ? 8192 : 819), 819}};
            o3_object_unit_bounds_set(part, box);
            skj_joint_object_3d_set_e(skeleton, j, part);
        }
        sk_info_get_f(skeleton)->reset_height = 1.0f;
        return skeleton;
    }
    static std::vector<uq_quaternion> rest(SK_SKELETON_HNDL skeleton) {
        return std::vector<uq_quaternion>(static_cast<size_t>(skj_joint_count_get_f(skeleton)),
                                          uq_quaternion{16384, {}});
    }

protected:
    // Inked (not white) pixels within a pixel of (h, v).
    bool inked_near(int h, int v) const {
        for (int dv = -1; dv <= 1; ++dv)
            for (int dh = -1; dh <= 1; ++dh)
                if (cv->at(h + dh, v + dv) != WHITE_PIXEL) return true;
        return false;
    }
    int inked() const { return cv->width() * cv->height() - cv->count(WHITE_PIXEL); }

    std::unique_ptr<canvas> cv;
    int32_t live_before_ = 0;
};

// Every shared buffer made once: a figure drawn in each style, hit-tested, and a mesh.
inline void figure_drawing_buffers_make() {
    static bool made = false;
    if (made) return;
    made = true;
    SK_SKELETON_HNDL figure = FigureDrawingTest::chain(3);
    const std::vector<uq_quaternion> pose = FigureDrawingTest::rest(figure);
    for (int16_t style : {1, 2, 4, 8, 16, 32, 2 | 0x100}) {
        skd_skeleton_draw(figure, pose.data(), nullptr, 0, 1.0f, style, nullptr, nullptr, nullptr, 0, 1, 0, nullptr);
        JTS_SELECTION_HNDL hit = jts_joint_selection_create_f(figure);
        skd_skeleton_hit_test(figure, pose.data(), nullptr, 0, 1.0f, style, {0, 0}, hit);
        jts_joint_selection_dispose(hit);
    }
    O3_OBJECT_3D_HNDL mesh = o3_object_create_f();
    o3_object_geom_add_e(mesh, 0, O3_GEOM_KIND_MESH);
    const GEOM_INFO_TYPE info{{2, 2, 0, 0}};
    o3_object_geom_info_set(mesh, 0, &info);
    const gm_3d_point_type points[4] = {};
    SKD_PARAMS_TYPE_STRUCT r;
    o3d_object_geom_mesh_do(mesh, 0, points, 4, &r);
    o3d_object_poly_do(points, 3, &r, true);
    // The body's tables and the body points cache (made at its first lookup) live on.
    bd_body_initialize();
    SK_SKELETON_HNDL body = FigureDrawingTest::chain(UB_POSE_JOINT_COUNT, false);
    const std::vector<uq_quaternion> body_pose = FigureDrawingTest::rest(body);
    hsd_human_skeleton_outline_draw(body, body_pose.data(), nullptr, 0, 1.0f, false, nullptr, true, true);
    sk_skeleton_hndl_dispose(body);
    dt_data_dispose(mesh.as<DT_DATA_HEADER_TYPE_STRUCT>());
    sk_skeleton_hndl_dispose(figure);
    em_error_reset();
}
