/*
 * Builds a small skeleton through the skeleton calls and reads it back, partly through the same
 * calls and partly straight from the joint records behind them. The fixture makes a root with one
 * child before each test and disposes of the skeleton afterwards. The tests cover links and names,
 * axis codes, the splitting of a rest matrix into rotation and offset, surface records made on
 * demand, and refusals that must leave the skeleton unchanged.
 */
#include "api/skeleton_functions.h"

#include <cmath>
#include <cstring>

#include "../dance/dance_fixture.h"
#include "api/api_internal.h"
#include "render/surface_attributes.h"
#include "skeleton/joint_data.h"

namespace {

class PlugInSkeleton : public DanceFixture {
protected:
    // The joints must exist before they are linked, since the root and parent calls take the ids
    // that creating them returned. A fatal failure here makes the test body be skipped.
    void SetUp() override {
        DanceFixture::SetUp();
        skeleton_ = skl_skeleton_skel_create_f(nullptr);
        ASSERT_TRUE(skeleton_);
        root_ = skl_skeleton_joint_create_f(skeleton_, "root");
        child_ = skl_skeleton_joint_create_f(skeleton_, "child");
        skl_skeleton_root_set(skeleton_, root_);
        skl_skeleton_parent_set(skeleton_, child_, root_);
    }
    // The reverse of SetUp: the skeleton is disposed of while the base fixture is still up.
    void TearDown() override {
        skl_skeleton_dispose(skeleton_);
        DanceFixture::TearDown();
    }

    DT_DATA_HNDL skeleton_;
    // -1 is the answer for no joint, so an id that was never set cannot pass for a real one.
    int16_t root_ = -1, child_ = -1;
};

TEST_F(PlugInSkeleton, JointsAreMadeNamedAndLinked) {
    EXPECT_EQ(skl_skeleton_joint_count_get_f(skeleton_), 2);
    EXPECT_EQ(skl_skeleton_root_id_get_f(skeleton_), root_);
    EXPECT_EQ(skl_skeleton_joint_parent_get_e(skeleton_, child_), root_);
    // -1 marks the end of each kind of link: no parent above the root here, and no sibling after
    // the child below.
    EXPECT_EQ(skl_skeleton_joint_parent_get_e(skeleton_, root_), -1);
    EXPECT_EQ(skl_skeleton_joint_first_child_get_f(skeleton_, root_), child_);
    EXPECT_EQ(skl_skeleton_joint_next_sibling_get_f(skeleton_, child_), -1);
    char name[SKL_JOINT_NAME_SIZE];
    skl_skeleton_joint_name_get(skeleton_, child_, name);
    EXPECT_STREQ(name, "child");
    skj_joint_internal_name_set_e(skeleton_, child_, "arm");
    EXPECT_EQ(skl_skeleton_joint_id_get_f(skeleton_, "arm"), child_) << "by internal name";
    EXPECT_EQ(skl_skeleton_joint_id_get_f(skeleton_, "nothing"), -1);
    sk_skeleton_units_per_meter_set(skeleton_, 100.0f);
    // With 100 units per metre the factor is 1 / 16384 / 100, about 6.1e-7.
    EXPECT_FLOAT_EQ(skl_skeleton_scale_factor_get_f(skeleton_), 1.0f / 16384.0f / 100.0f);
}

TEST_F(PlugInSkeleton, LimitsKeepTheOrderGivenAndAxisCodesCountModuloThree) {
    skl_skeleton_joint_limits_set(skeleton_, child_, 0, -30.0f, 90.0f);
    float first = 0, second = 0;
    skl_skeleton_joint_limits_get(skeleton_, child_, 3, &first, &second); // -X reads the X limits
    EXPECT_EQ(first, -30.0f);
    EXPECT_EQ(second, 90.0f);
    // 4 modulo 3 is 1, so the lock set with code 4 is read back on axis 1 and axis 2 stays free.
    skl_skeleton_joint_angle_axis_lock_set(skeleton_, child_, 4, 1);
    EXPECT_TRUE(skj_skeleton_joint_angle_axis_lock_get_f(skeleton_, child_, 1));
    EXPECT_FALSE(skj_skeleton_joint_angle_axis_lock_get_f(skeleton_, child_, 2));
}

TEST_F(PlugInSkeleton, ARestTransformGivesItsRotationAndItsScaledTranslation) {
    const quaternion turned = {0.70710678f, {0, 0, 0.70710678f}}; // 90 degrees about z
    // The second pass doubles the rotation part. The rotation and the offset must come out the
    // same, so a uniform scale in the matrix reaches neither.
    for (const float size : {1.0f, 2.0f}) {
        float m[4][4];
        // Rebuilt on each pass, because the call under test writes to the caller's matrix.
        qt_to_mx(m, &turned);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) m[r][c] *= size; // the same scale on every axis
        m[3][0] = 1.0f, m[3][1] = 2.0f, m[3][2] = 3.0f;
        EXPECT_TRUE(skl_skeleton_joint_transforms_set(skeleton_, child_, m, {2.0f, 1.0f, 0.5f}));
        EXPECT_EQ(m[3][0], 0.0f) << "the caller's translation row is cleared";
        EXPECT_EQ(m[3][2], 0.0f);
        quaternion rest{};
        skl_skeleton_joint_orientation_get(skeleton_, child_, &rest);
        // Compared without sign, because a quaternion and its negative stand for the same
        // rotation.
        EXPECT_NEAR(std::fabs(rest.w), 0.7071f, 1e-3f) << size;
        EXPECT_NEAR(std::fabs(rest.axis.z), 0.7071f, 1e-3f) << size;
        coord3 offset{};
        skl_skeleton_joint_offset_get(skeleton_, child_, &offset);
        // The translation (1, 2, 3) times the scale argument (2, 1, 0.5) gives (2, 2, 1.5), axis
        // by axis.
        EXPECT_FLOAT_EQ(offset.x, 2.0f);
        EXPECT_FLOAT_EQ(offset.y, 2.0f);
        EXPECT_FLOAT_EQ(offset.z, 1.5f);
    }
    // An all-zero matrix has no axes to take a rotation from, so it is refused.
    float flat[4][4] = {};
    EXPECT_FALSE(skl_skeleton_joint_transforms_set(skeleton_, child_, flat, {1, 1, 1}));
    EXPECT_EQ(refused(), API_PARAMETER_ERR);
}

TEST_F(PlugInSkeleton, SurfaceRecordsAreMadeWhenMissing) {
    EXPECT_TRUE(skl_skeleton_joint_texture_mapping_set_f(skeleton_, child_, JOT_MAPPING_TYPE_FLAT_Y));
    JOT_JOINT_TEXTURE_HNDL texture = jot_joint_texture_get_from_skeleton_f(skeleton_, child_);
    ASSERT_TRUE(texture) << "made for the mapping";
    EXPECT_EQ((*texture)->mapping_type, JOT_MAPPING_TYPE_FLAT_Y);
    (*texture)->mapping_style = JOT_MAPPING_STYLE_CLAMP;
    EXPECT_TRUE(skl_skeleton_joint_texture_wrap_set_f(skeleton_, child_, 0, 0));
    EXPECT_EQ((*texture)->mapping_style, JOT_MAPPING_STYLE_CLAMP) << "both off: the style stays";
    // One direction switched on is enough to change the style to tile.
    EXPECT_TRUE(skl_skeleton_joint_texture_wrap_set_f(skeleton_, child_, 0, 1));
    EXPECT_EQ((*texture)->mapping_style, JOT_MAPPING_STYLE_TILE);

    const coord2 uv[3] = {{0, 0}, {1, 0}, {0, 1}};
    EXPECT_TRUE(skl_skeleton_joint_texture_coordinates_set_f(skeleton_, root_, 3, uv));
    const JTC_JOINT_TEXTURE_COORDINATES_HNDL coordinates =
        jtc_joint_texture_coordinates_get_from_skeleton_f(skeleton_, root_);
    ASSERT_TRUE(coordinates);
    const int32_t count = (*coordinates)->num_coords;
    EXPECT_EQ(count, 3);
    // The count is kept twice, in the record and in the data header, and both must say 3.
    EXPECT_EQ(dt_data_element_count_get_f(coordinates.as<DT_DATA_HEADER_TYPE_STRUCT>()), 3);
    const JOT_JOINT_TEXTURE_HNDL made = jot_joint_texture_get_from_skeleton_f(skeleton_, root_);
    ASSERT_TRUE(made) << "the texture is made for the coordinates";
    EXPECT_EQ((*made)->mapping_type, JOT_MAPPING_TYPE_CUSTOM);

    // The joint starts without a material. The first setter has to make one and the second has to
    // reuse it, or the transparency checked below would be lost.
    EXPECT_TRUE(skl_skeleton_joint_transparency_set_f(skeleton_, root_, 0.25f));
    EXPECT_TRUE(skl_skeleton_joint_shininess_set_f(skeleton_, root_, 0.5f));
    const JOM_JOINT_MATERIAL_HNDL material = jom_joint_material_get_from_skeleton_f(skeleton_, root_);
    ASSERT_TRUE(material);
    EXPECT_EQ((*material)->transparency, 0.25f);
    EXPECT_EQ((*material)->shininess, 0.5f);
}

TEST_F(PlugInSkeleton, AStaleSkeletonOrAJointOutsideItIsRefusedAndChangesNothing) {
    // A handle that was valid once; after the disposal it must answer like null.
    const DT_DATA_HNDL gone = skl_skeleton_skel_create_f(nullptr);
    skl_skeleton_dispose(gone);
    // The skeleton has two joints, so 2 is the first number past them. A bad joint and a bad
    // skeleton give different codes.
    const struct {
        DT_DATA_HNDL skeleton;
        int16_t joint;
        int32_t code;
    } cases[] = {
        {skeleton_, 2, API_PARAMETER_ERR},
        {skeleton_, -1, API_PARAMETER_ERR},
        {gone, 0, HM_NIL_HANDLE_ERR},
        {nullptr, 0, HM_NIL_HANDLE_ERR},
    };
    for (const auto& c : cases) {
        const coord3 offset{5, 5, 5};
        skl_skeleton_offset_set(c.skeleton, c.joint, offset);
        EXPECT_EQ(refused(), c.code);
        skl_skeleton_joint_limits_set(c.skeleton, c.joint, 0, 1, 2);
        EXPECT_EQ(refused(), c.code);
        EXPECT_FALSE(skl_skeleton_joint_texture_mapping_set_f(c.skeleton, c.joint, 2));
        EXPECT_EQ(refused(), c.code);
    }
    EXPECT_EQ(skl_skeleton_joint_create_f(gone, "more"), -1);
    EXPECT_EQ(refused(), HM_NIL_HANDLE_ERR);
    // The live skeleton after all the refusals: still two joints, a zero offset on the child, and
    // no texture made by the refused mapping call.
    EXPECT_EQ(skl_skeleton_joint_count_get_f(skeleton_), 2);
    coord3 offset{};
    skl_skeleton_joint_offset_get(skeleton_, child_, &offset);
    EXPECT_EQ(offset.x, 0.0f);
    EXPECT_FALSE(jot_joint_texture_get_from_skeleton_f(skeleton_, child_));
}

} // namespace
