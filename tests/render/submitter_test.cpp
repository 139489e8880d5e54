/*
 * Checks that a skeleton without meshes submits nothing and that a joint's material changes the
 * drawing colours.
 */
#include "render/submitter.h"

#include "render/submit_fixture.h"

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
    // The material goes to joint 1 only, which leaves joint 0 as the case without one.
    ASSERT_TRUE(jom_material_hndl_insert_f(material, dn_dancer_hndl_indexed_get_f(document_, 0), 1));
    colour4f diffuse = gen_default_diffuse_color, specular = gen_default_specular_color;
    sub_material_apply(jat_attrib_group_get_from_dancer_f(dn_dancer_hndl_indexed_get_f(document_, 0), 0), &diffuse,
                       &specular);
    EXPECT_EQ(diffuse.alpha, 1.0f) << "joint 0 has no material";
    // The colours are changed in place, so this call starts from what the first one left.
    // Transparency 0.25 becomes the alpha as it is, not 1 - 0.25, and shininess 0.5 fills red,
    // green and blue of the specular.
    sub_material_apply(jat_attrib_group_get_from_dancer_f(dn_dancer_hndl_indexed_get_f(document_, 0), 1), &diffuse,
                       &specular);
    EXPECT_EQ(diffuse.red, 0.7f);
    EXPECT_EQ(diffuse.alpha, 0.25f);
    EXPECT_EQ(specular.red, 0.5f);
    EXPECT_EQ(specular.green, 0.5f);
    EXPECT_EQ(specular.blue, 0.5f);
    EXPECT_EQ(specular.alpha, 1.0f);
}

} // namespace
