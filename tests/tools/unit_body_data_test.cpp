#include "tools/unit_body_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/error_manager.h"
#include "quaternion/matrix_stack.h"
#include "skeleton/joint.h"
#include "skeleton/skeleton.h"
#include "tools/human_figures.h"
#include "ub_unit_body/body.h"

namespace {

class UnitBodyData : public ::testing::Test {
protected:
    static void SetUpTestSuite() { um_initialize(); }
    static void TearDownTestSuite() {
        bd_body_free();
        um_cleanup();
    }
    void TearDown() override {
        EXPECT_FALSE(em_error_occurred_f());
        em_error_reset();
    }
};

TEST_F(UnitBodyData, TheGeneratorReproducesTheCommittedFileByteForByte) {
    std::ifstream in(std::filesystem::path(ZV_RESOURCE_DIR) / "figures" / "unit_body.json", std::ios::binary);
    const std::string committed((std::istreambuf_iterator<char>(in)), {});
    EXPECT_FALSE(committed.empty());
    EXPECT_TRUE(committed == ubd_unit_body_resource_text())
        << "run build/<dir>/tools/make_unit_body resources and commit the result";
}

// Every dot hangs on the joint the human figure has there: walking the dots, each joint's origin
// in the human figure (its offsets, in 2.14 of its height) plus the dot's position is where the
// body puts the dot at rest, within the rounding of the figure's 2.14 offsets (under two millimetres).
TEST_F(UnitBodyData, RestDotsLieOnTheHumanFiguresJoints) {
    ASSERT_FALSE(bd_body_initialize());
    const float height = 1.69f;
    SK_SKELETON_HNDL human = hfg_human_skeleton_build_f(height, false);
    ASSERT_TRUE(human);
    // The figure's joint origins relative to its root, taken in the walk's order of entering
    // (parents first).
    coord3 origin[UB_POSE_JOINT_COUNT] = {};
    const ub_body_dot* walk = ubd_dot_walk_get();
    for (int i = 0; i < UB_DOT_COUNT; ++i) {
        const ub_body_dot& d = walk[i];
        if (d.step != UB_STEP_ENTER || d.joint == 0) continue;
        int16_t parent = -1;
        skj_joint_parent_get_e(human, d.joint, &parent);
        UN_COORD3 offset{};
        skj_joint_offset_units_get_e(human, d.joint, &offset);
        // The figure's units are 2.14 of its unitize scale factor in metres.
        const float to_body = sk_skeleton_unitize_scale_factor_get_f(human) / height;
        origin[d.joint] = {origin[parent].x + offset.x * to_body, origin[parent].y + offset.y * to_body,
                           origin[parent].z + offset.z * to_body};
    }
    const std::vector<uq_quaternion> rest(UB_POSE_JOINT_COUNT, uq_quaternion{16384, {0, 0, 0}});
    gm_3d_point_type dots[UB_POINT_COUNT];
    ASSERT_EQ(bd_body_dot_points_get(rest.data(), dots), UB_POINT_COUNT);
    int16_t stack[UB_NEST_MAX] = {};
    int depth = 0, n = 0;
    for (int i = 0; i < UB_DOT_COUNT; ++i) {
        const ub_body_dot& d = walk[i];
        if (d.step == UB_STEP_ENTER) stack[depth++] = d.joint;
        if (d.emit) {
            const coord3& o = origin[stack[depth - 1]];
            EXPECT_NEAR(dots[n].x, o.x + d.position.x, 16) << "dot " << i;
            EXPECT_NEAR(dots[n].y, o.y + d.position.y, 16) << "dot " << i;
            EXPECT_NEAR(dots[n].z, o.z + d.position.z, 16) << "dot " << i;
            ++n;
        }
        if (d.step == UB_STEP_LEAVE) --depth;
    }
    EXPECT_EQ(n, UB_POINT_COUNT);
    dt_data_dispose(human);
}

} // namespace
