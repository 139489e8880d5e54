/*
 * Runs the figure calls against one dancer and checks what they read from its joints, what they
 * answer when a joint lacks the record asked for, and what they refuse. The fixture adds a new
 * dancer before each test, and texture() hangs a texture with an image on one joint. Refused calls
 * are checked in pairs: the error code through refused(), then the dancer or the caller's
 * variable, which must be as before.
 */
#include "api/figure.h"

#include <cstring>

#include "../dance/dance_fixture.h"
#include "api/api_internal.h"
#include "api/figure_frame.h"
#include "render/pixmap.h"
#include "render/surface_attributes.h"

namespace {

class PlugInFigure : public DanceFixture {
protected:
    void SetUp() override {
        DanceFixture::SetUp();
        figure_ = add_dancer();
    }
    // The dancer's joint gets a texture with this scale and mapping style over a 4 x 2 image.
    JOT_JOINT_TEXTURE_HNDL texture(int16_t joint, coord2 scale, int8_t style) {
        JOT_JOINT_TEXTURE_HNDL t = jot_joint_texture_create_f();
        // EXPECT and not ASSERT: a fatal assertion needs a function that returns void, and this
        // one returns the handle.
        EXPECT_TRUE(t);
        (*t)->scale = scale;
        (*t)->mapping_style = style;
        (*t)->map_style_x = 1;
        (*t)->map_style_y = 0;
        PIX_PIXMAP_HNDL image = pix_pixmap_create_f();
        EXPECT_TRUE(pix_pixmap_set(image, 4, 2, 32, 0));
        EXPECT_TRUE(jot_joint_texture_set_pixmap(t, image));
        EXPECT_TRUE(jot_texture_hndl_insert_f(t, figure_, joint));
        return t;
    }

    DT_DATA_HNDL figure_;
};

TEST_F(PlugInFigure, TextureTransformsReadAScaleOfZeroAsOneAndWrapOnlyWhenTiled) {
    for (const int8_t style : {JOT_MAPPING_STYLE_CLAMP, JOT_MAPPING_STYLE_TILE}) {
        // The second pass inserts another texture at the same joint, and the answers must then
        // come from that one: u goes from 0 to 1.
        texture(1, {0, 0}, style);
        coord2 scale{}, translation{};
        // Starting values that no expected answer has, so an output the call leaves unwritten
        // shows up.
        float rotation = 9;
        unsigned char u = 9, v = 9;
        ASSERT_TRUE(fig_figure_joint_texture_transforms_get_f(figure_, 1, &scale, &translation, &rotation, &u, &v));
        EXPECT_EQ(scale.x, 1.0f);
        EXPECT_EQ(scale.y, 1.0f);
        EXPECT_EQ(rotation, 0.0f);
        // The helper sets map_style_x to 1 and map_style_y to 0, so tiling gives u 1 and v 0,
        // while clamping gives 0 for both.
        EXPECT_EQ(u, style == JOT_MAPPING_STYLE_TILE ? 1 : 0);
        EXPECT_EQ(v, 0);
    }
    // Nothing to transform: no matrix, and the "copy" is the image itself with one more reference.
    float m[4][4];
    // False here does not mean an untouched matrix: m starts uninitialised, so the 1 and 0 checked
    // next must have been written by the call.
    EXPECT_FALSE(fig_figure_joint_texture_transform_matrix_get_f(figure_, 1, m));
    EXPECT_EQ(m[0][0], 1.0f);
    EXPECT_EQ(m[3][0], 0.0f);
    const DT_DATA_HNDL image = fig_figure_joint_texture_get_f(figure_, 1);
    const int32_t references = dt_data_reference_count_get_f(image);
    EXPECT_EQ(fig_figure_joint_texture_transformed_duplicate_get_f(figure_, 1, 0), image);
    EXPECT_EQ(dt_data_reference_count_get_f(image), references + 1);
    pix_pixmap_dispose(image);
    // A scale of two is a transform, in pixels of the image.
    texture(2, {2, 1}, JOT_MAPPING_STYLE_CLAMP);
    EXPECT_TRUE(fig_figure_joint_texture_transform_matrix_get_f(figure_, 2, m));
    EXPECT_FLOAT_EQ(m[0][0], 2.0f);
    EXPECT_FALSE(fig_figure_joint_texture_transforms_get_f(figure_, 0, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(refused(), API_PARAMETER_ERR);
    EXPECT_EQ(fig_figure_joint_texture_mapping_get_f(figure_, 0), -1);
}

TEST_F(PlugInFigure, MaterialValuesAndMeasuresOfJointsWithoutThem) {
    float value = 9;
    EXPECT_TRUE(fig_figure_joint_transparency_get_f(figure_, 0, &value));
    EXPECT_EQ(value, 0.0f) << "no material";
    const JOM_JOINT_MATERIAL_HNDL material = jom_joint_material_create_f();
    (*material)->transparency = 0.25f;
    ASSERT_TRUE(jom_material_hndl_insert_f(material, figure_, 0));
    EXPECT_TRUE(fig_figure_joint_transparency_get_f(figure_, 0, &value));
    // The record holds 0.25 and the call answers 1 - 0.25 = 0.75. The 0 for a missing material
    // above is therefore a special answer, not 1 - 0.
    EXPECT_EQ(value, 0.75f);
    EXPECT_EQ(fig_figure_joint_length_get(figure_, 2), 0.0f) << "an end joint without a part object";
    EXPECT_EQ(fig_figure_joint_normals_binding_get_f(figure_, 0), JON_BINDING_TYPE_OTHER);
    int32_t count = 9;
    // Neither null nor usable, so the check for null below proves that the call wrote the pointer.
    coord2* uv = reinterpret_cast<coord2*>(1);
    EXPECT_FALSE(fig_figure_joint_texture_coordinates_get_f(figure_, 0, &count, &uv));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(uv, nullptr);
}

TEST_F(PlugInFigure, AStaleFigureOrAJointOutsideItsSkeletonIsRefusedAndChangesNothing) {
    char name[60] = "before";
    dr_dancer_name_set(figure_, name);
    const DT_DATA_HNDL skeleton = fig_figure_get_skel(figure_);
    // Three handles that are no figure: null, a live handle of another kind, and a made-up value.
    // A setter and a getter must answer the same code for each.
    const struct {
        DT_DATA_HNDL figure;
        int32_t code;
    } cases[] = {
        {nullptr, HM_NIL_HANDLE_ERR}, {skeleton, HM_NIL_HANDLE_ERR}, {DT_DATA_HNDL(0x7fffff), HM_NIL_HANDLE_ERR}};
    for (const auto& c : cases) {
        fig_figure_name_set(c.figure, "after");
        EXPECT_EQ(refused(), c.code);
        EXPECT_EQ(fig_figure_scale_get_f(c.figure), 0.0f);
        EXPECT_EQ(refused(), c.code);
    }
    dr_dancer_name_get(figure_, name);
    EXPECT_STREQ(name, "before");
    coord3 offset{7, 7, 7};
    // Joint 2 is the last one used as valid above; 3 lies outside, and the 7s must survive.
    fig_figure_joint_offset_get(figure_, 3, &offset);
    EXPECT_EQ(refused(), API_PARAMETER_ERR);
    EXPECT_EQ(offset.x, 7.0f);
    fig_figure_interpolation_set(figure_, 4);
    EXPECT_EQ(refused(), API_PARAMETER_ERR);
    fig_figure_interpolation_set(figure_, 2);
    EXPECT_EQ(dr_dancer_joint_angles_interp_mode_get_f(figure_), 2);
}

TEST_F(PlugInFigure, TheAltitudeFixTakesTheFloorOutOfAltitudeKeys) {
    fgf_frame_value_set_f(figure_, 4, FGF_CHANNEL_ALTITUDE, 1.5f);
    fig_figure_altitude_fix(figure_); // the floor height is 0 everywhere: nothing changes
    EXPECT_FLOAT_EQ(fgf_frame_value_get_f(figure_, 4, FGF_CHANNEL_ALTITUDE), 1.5f);
}

} // namespace
