/*
 * Checks the steps that figure submitters share: drawing a skeleton's meshes, applying a joint's
 * material to the colours, and opening the group that places a figure. The colours are passed in
 * and changed in place, while the drawing steps are judged by the calls left in the recording
 * renderer.
 */
#include "render/submitter.h"

#include "render/submit_fixture.h"
#include "skeleton/skeleton_floor.h"

namespace {

using Submitter = SubmitFixture;

TEST_F(Submitter, ASkeletonWithoutMeshesDrawsNothing) {
    auto* meshes = new sgsb_skeleton_geometry_submit_class(&renderer_, human_);
    EXPECT_FALSE(meshes->submit_f());
    meshes->dispose();
    EXPECT_TRUE(renderer_.calls.empty());
}

TEST_F(Submitter, AMaterialGivesTheDiffuseAlphaAndTheSpecular) {
    JOM_JOINT_MATERIAL_HNDL material = jom_joint_material_create_f();
    (*material)->shininess = 0.5f;
    (*material)->transparency = 0.25f;
    // The material goes on joint 1 only, so joint 0 of the same dancer serves as the case without
    // one.
    ASSERT_TRUE(jom_material_hndl_insert_f(material, dn_dancer_hndl_indexed_get_f(document_, 0), 1));
    colour4f diffuse = gen_default_diffuse_color, specular = gen_default_specular_color;
    sub_material_apply(jat_attrib_group_get_from_dancer_f(dn_dancer_hndl_indexed_get_f(document_, 0), 0), &diffuse,
                       &specular);
    EXPECT_EQ(diffuse.alpha, 1.0f) << "joint 0 has no material";
    sub_material_apply(jat_attrib_group_get_from_dancer_f(dn_dancer_hndl_indexed_get_f(document_, 0), 1), &diffuse,
                       &specular);
    // Only alpha is taken from the transparency of 0.25; red keeps its default of 0.7. The
    // shininess of 0.5 becomes the red, green and blue of the specular colour, whose alpha stays
    // 1.
    EXPECT_EQ(diffuse.red, 0.7f);
    EXPECT_EQ(diffuse.alpha, 0.25f);
    EXPECT_EQ(specular.red, 0.5f);
    EXPECT_EQ(specular.green, 0.5f);
    EXPECT_EQ(specular.blue, 0.5f);
    EXPECT_EQ(specular.alpha, 1.0f);
}

TEST_F(Submitter, APinnedFigureIsRaisedUntilItsLowestPointTouchesTheFloor) {
    SJV_VALUES_HNDL pose = sjv_joints_values_create_f(human_);
    sjv_joints_values_default_set(pose, nullptr);
    const float height = sk_skeleton_default_height_get_f(human_);
    const float offset = skd_skeleton_pose_floor_y_meters_get_f(human_, pose, height);
    ASSERT_GT(offset, 0.0f) << "the lowest point lies below the root";
    quaternion upright;
    qt_rotatey(&upright, 0);
    for (const bool pinned : {true, false}) {
        renderer_.calls.clear();
        const coord3 at{0.5f, 0.25f, 0};
        // The call opens a group and leaves it open, so each pass closes it. The pose is unlocked
        // in each pass as well, before it is used again.
        sub_figure_group_begin_f(&renderer_, human_, pose, at, pinned, height, upright);
        sjv_joints_values_unlock(pose);
        renderer_.group_end_f();
        const std::vector<std::string> moves = renderer_.texts({"translate_f"});
        ASSERT_EQ(moves.size(), 1u);
        // A pinned figure is moved to y 0.25 plus the offset, a free one to exactly 0.25. The
        // expected text comes from the recorder's own formatting, so both sides print floats
        // alike.
        recording_renderer::call expected{"translate_f", {0.5f, 0.25f + (pinned ? offset : 0.0f), 0}};
        EXPECT_EQ(moves[0], expected.text()) << (pinned ? "pinned" : "free");
    }
    sjv_joints_values_dispose(pose);
}

} // namespace
