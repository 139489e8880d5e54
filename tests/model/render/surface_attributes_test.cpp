/*
 * Checks the surface records of joints: materials, normals, texture coordinates and textures. An
 * owner, either a dancer or a skeleton, holds an array of attribute groups indexed by joint, and a
 * group holds at most one record of each kind. The tests go from growing that array, through
 * inserting, replacing and deleting records, to colours, texture comparison, the correction of
 * older textures and reading an image file. Several lookups also create or change data, so the
 * order of calls within a test matters.
 */
#include "render/surface_attributes.h"

#include <cstring>

#include "file/file_paths.h"
#include "render/pixmap.h"
#include "render_fixture.h"

namespace {

using SurfaceAttributes = RenderFixture;

TEST_F(SurfaceAttributes, GroupsAreAppendedUpToTheOneAskedFor) {
    DT_DATA_HNDL dancer = owner();
    DT_DATA_HNDL array = jat_attributes_array_get_or_create_f(dancer);
    ASSERT_TRUE(array);
    EXPECT_EQ(jat_attributes_array_get_or_create_f(dancer), array);
    // Asking for group 1 in an empty array also makes group 0, because the position in the array
    // is the joint number. Asking for group 4 later adds 2, 3 and 4, which gives five.
    DT_DATA_HNDL first = jat_attrib_group_get_or_create_f(array, 1);
    ASSERT_TRUE(first);
    ASSERT_EQ(dt_data_element_count_get_f(array), 2);
    DT_DATA_HNDL group = jat_attrib_group_get_or_create_f(array, 4);
    ASSERT_TRUE(group);
    EXPECT_EQ(dt_data_element_count_get_f(array), 5);
    EXPECT_EQ(jat_attrib_group_get_f(array, 4), group);
    // Growing the array from two to five groups must not replace those already there, so the first
    // handle still matches.
    EXPECT_EQ(jat_attrib_group_get_from_dancer_f(dancer, 1), first);
    EXPECT_EQ(dt_data_kind_get_f(jat_attrib_group_get_f(array, 3)), JAT_DATA_KIND_GROUP);
    // Group 2 was made while filling up to group 4. Asking for it now finds it and leaves the
    // count at five.
    EXPECT_EQ(jat_attrib_group_get_or_create_f(array, 2), jat_attrib_group_get_f(array, 2));
    EXPECT_EQ(dt_data_element_count_get_f(array), 5);
    EXPECT_FALSE(jat_attrib_group_get_or_create_f(nullptr, 0));
    EXPECT_FALSE(jat_attrib_group_get_or_create_f(array, -1));
    // The plain lookup adds nothing: index 5 is one past the last group and gives null.
    EXPECT_FALSE(jat_attrib_group_get_f(array, 5));

    DT_DATA_HNDL skeleton = owner();
    EXPECT_FALSE(jat_skeleton_attributes_array_get_f(skeleton));
    ASSERT_TRUE(jat_skeleton_attributes_array_create_f(skeleton));
    // Deleting takes the array off the skeleton, so the lookup after it finds nothing again.
    EXPECT_TRUE(jat_skeleton_attrib_array_delete_f(skeleton));
    EXPECT_FALSE(jat_skeleton_attributes_array_get_f(skeleton));
}

TEST_F(SurfaceAttributes, AGroupHoldsOneRecordOfEachKind) {
    DT_DATA_HNDL dancer = owner();
    JOM_JOINT_MATERIAL_HNDL first = jom_joint_material_create_f(), second = jom_joint_material_create_f();
    EXPECT_EQ(float{(*first)->transparency}, 1.0f);
    EXPECT_EQ(float{(*first)->shininess}, 0.0f);
    ASSERT_TRUE(jom_material_hndl_insert_f(first, dancer, 3));
    ASSERT_TRUE(jom_material_hndl_insert_f(first, dancer, 3)); // already there: nothing changes
    // A different record of the same kind takes the place of the first, so the group still has one
    // element and the lookup returns the second.
    ASSERT_TRUE(jom_material_hndl_insert_f(second, dancer, 3));
    DT_DATA_HNDL group = jat_attrib_group_get_from_dancer_f(dancer, 3);
    EXPECT_EQ(dt_data_element_count_get_f(group), 1);
    EXPECT_EQ(jom_joint_material_get_from_dancer_f(dancer, 3), second);

    // Every kind finds its own record; the skeleton's groups are its own.
    JON_JOINT_NORMALS_HNDL normals = jon_joint_normals_create_f();
    JTC_JOINT_TEXTURE_COORDINATES_HNDL coordinates = jtc_joint_texture_coordinates_create_f();
    JOT_JOINT_TEXTURE_HNDL texture = jot_joint_texture_create_f();
    ASSERT_TRUE(jon_normals_hndl_insert_f(normals, dancer, 3));
    ASSERT_TRUE(jtc_texture_coordinates_hndl_insert_f(coordinates, dancer, 3));
    ASSERT_TRUE(jot_texture_hndl_insert_f(texture, dancer, 3));
    EXPECT_EQ(jon_joint_normals_get_f(group), normals);
    EXPECT_EQ(jtc_joint_texture_coordinates_get_from_dancer_f(dancer, 3), coordinates);
    EXPECT_EQ(jot_joint_texture_get_from_dancer_f(dancer, 3), texture);
    // The material, normals, coordinates and texture make four. Inserting one kind must not push
    // out another.
    EXPECT_EQ(dt_data_element_count_get_f(group), 4);
    DT_DATA_HNDL skeleton = owner();
    // The plain lookup returns null on a skeleton without groups, while the get-or-create call
    // below makes the group and the record, and returns the same record when asked again.
    EXPECT_FALSE(jom_joint_material_get_from_skeleton_f(skeleton, 3));
    JOM_JOINT_MATERIAL_HNDL made = jom_skeleton_material_hndl_get_or_create_f(skeleton, 3);
    ASSERT_TRUE(made);
    EXPECT_EQ(jom_skeleton_material_hndl_get_or_create_f(skeleton, 3), made);
    JOT_JOINT_TEXTURE_HNDL skin = jot_skeleton_joint_texture_get_or_create_f(skeleton, 0);
    ASSERT_TRUE(skin);
    EXPECT_EQ(jot_joint_texture_get_from_skeleton_f(skeleton, 0), skin);

    // After the texture is deleted the group stays but holds none, so there is nothing left to
    // dispose of and the last call returns false.
    EXPECT_TRUE(jot_texture_hndl_delete_f(texture, dancer, 3));
    EXPECT_FALSE(jot_joint_texture_get_f(group));
    EXPECT_FALSE(jot_joint_texture_dispose_from_group_f(group, nullptr));
}

TEST_F(SurfaceAttributes, JointMinusOneHasNoRecords) {
    DT_DATA_HNDL dancer = owner();
    // Joint 0 has a material, so a lookup that treated -1 as the first joint would return it and
    // fail the checks.
    ASSERT_TRUE(jom_material_hndl_insert_f(jom_joint_material_create_f(), dancer, 0));
    EXPECT_FALSE(jom_joint_material_get_from_dancer_f(dancer, -1));
    EXPECT_FALSE(jon_joint_normals_get_from_dancer_f(dancer, -1));
    EXPECT_FALSE(jtc_joint_texture_coordinates_get_from_dancer_f(dancer, -1));
    EXPECT_FALSE(jom_joint_material_get_from_skeleton_f(dancer, -1));
    EXPECT_FALSE(jom_material_hndl_insert_f(jom_joint_material_create_f(), dancer, -1));
    EXPECT_FALSE(jon_normals_hndl_insert_f(jon_joint_normals_create_f(), dancer, -1));
    EXPECT_FALSE(jtc_texture_coordinates_hndl_insert_f(jtc_joint_texture_coordinates_create_f(), dancer, -1));
    EXPECT_FALSE(jom_skeleton_material_hndl_insert_f(nullptr, dancer, 0));
    EXPECT_FALSE(jom_material_hndl_insert_f(jom_joint_material_create_f(), nullptr, 0));
    // The refused inserts must not add groups; the array still has only the one made for joint 0.
    EXPECT_EQ(dt_data_element_count_get_f(jat_attributes_array_get_f(dancer)), 1);
}

TEST_F(SurfaceAttributes, MaterialColoursStartFromTheDefaults) {
    DT_DATA_HNDL group = keep(jat_attrib_group_create_f());
    // The colours start with values that differ from the expected ones, so a result that was never
    // written would be noticed.
    colour4f diffuse{}, ambient{1, 1, 1, 1};
    // The group has no material yet, so there are no colours to read.
    EXPECT_FALSE(jom_joint_material_colors_get_f(group, &diffuse, nullptr, nullptr, nullptr));
    const colour4f red{1, 0, 0, 0.5f};
    // A null pointer means that colour is not given. Only ambient is set, and the call makes the
    // material record that was missing.
    ASSERT_TRUE(jom_joint_material_colors_set_f(group, nullptr, &red, nullptr, nullptr));
    colour4f specular{}, emission{1, 1, 1, 1};
    ASSERT_TRUE(jom_joint_material_colors_get_f(group, &diffuse, &ambient, &specular, &emission));
    // Diffuse, specular and emission were not given and must read back as defaults, while ambient
    // holds the red and the alpha of 0.5 set above.
    EXPECT_EQ(diffuse.red, 0.7f);
    EXPECT_EQ(diffuse.alpha, 1.0f);
    EXPECT_EQ(ambient.red, 1.0f);
    EXPECT_EQ(ambient.alpha, 0.5f);
    EXPECT_EQ(specular.red, 0.0f);
    EXPECT_EQ(specular.alpha, 1.0f);
    EXPECT_EQ(emission.red, 0.0f);
    EXPECT_EQ(emission.alpha, 0.0f);
    EXPECT_EQ(dt_data_element_count_get_f(group), 1);
    // The size of the material record is pinned at 212, so a change to its layout fails here.
    EXPECT_EQ((*dt_data_element_hndl_get_f(group, 0))->size, 212);
}

TEST_F(SurfaceAttributes, TexturesCompareByPixmapAndPlacement) {
    JOT_JOINT_TEXTURE_HNDL a = jot_joint_texture_create_f(), b = jot_joint_texture_create_f();
    keep(a.as<DT_DATA_HEADER_TYPE_STRUCT>());
    keep(b.as<DT_DATA_HEADER_TYPE_STRUCT>());
    EXPECT_TRUE(jot_textures_compare(nullptr, nullptr));
    EXPECT_FALSE(jot_textures_compare(a, nullptr));
    EXPECT_TRUE(jot_textures_compare(a, b)); // neither has a pixmap yet
    ASSERT_TRUE(jot_joint_texture_pixmap_hndl_get_or_create_f(a));
    ASSERT_TRUE(jot_joint_texture_pixmap_hndl_get_or_create_f(b));
    // Each texture has made its own pixmap record, and that alone makes them unequal although
    // nothing else differs.
    EXPECT_FALSE(jot_textures_compare(a, b)) << "different pixmap records";
    PIX_PIXMAP_HNDL shared = pix_pixmap_get_f(a);
    ASSERT_TRUE(
        jot_joint_texture_set_pixmap(b, dt_data_reference_add_f(shared, DT_REF_KIND_STORE_ORIGINAL_DATA_ON_DISK)));
    // The shared pixmap must replace the one b had. A count of 2 would mean that the old one was
    // still there.
    EXPECT_EQ(dt_data_element_count_get_f(b.as<DT_DATA_HEADER_TYPE_STRUCT>()), 1);
    EXPECT_TRUE(jot_textures_compare(a, b));
    (*b)->changed_stamp = 7;
    (*b)->blend_mode = JOT_BLEND_MODE_ADDITIVE;
    EXPECT_TRUE(jot_textures_compare(a, b)) << "stamp and blending are not compared";
    const coord2 scale{2, 1};
    // The new scale, cylindrical mapping and tile style change the placement, so the two differ
    // although they share a pixmap.
    jot_joint_texture_set_elements(b, &scale, nullptr, 0.0f, nullptr, 0, 0, JOT_MAPPING_TYPE_CYLINDRICAL,
                                   JOT_MAPPING_STYLE_TILE);
    EXPECT_FALSE(jot_textures_compare(a, b));
    JOT_JOINT_TEXTURE_HNDL copy = jot_joint_texture_hndl_duplicate(b);
    ASSERT_TRUE(copy);
    keep(copy.as<DT_DATA_HEADER_TYPE_STRUCT>());
    // The copy carries over the placement, seen in the scale of 2, and has a pixmap as well.
    EXPECT_EQ(float{(*copy)->scale.x}, 2.0f);
    EXPECT_TRUE(pix_pixmap_get_f(copy));
}

TEST_F(SurfaceAttributes, OlderTexturesWithDriveLetterPathsAreFixedOnce) {
    // The volume name of the pixmap's file path decides the correction. With a drive letter the
    // centre becomes 0, 0 and the x translation changes sign, from 0.25 to -0.25. With another
    // name the centre becomes 0.5, 0.5 and the translation stays.
    struct Case {
        const char* volume;
        coord2 center, translation;
    } cases[] = {{"C:", {0, 0}, {-0.25f, 0.1f}}, {"Macintosh HD", {0.5f, 0.5f}, {0.25f, 0.1f}}};
    for (const Case& c : cases) {
        DT_DATA_HNDL group = keep(jat_attrib_group_create_f());
        JOT_JOINT_TEXTURE_HNDL texture = jot_joint_texture_create_f();
        ASSERT_TRUE(jat_attrib_group_add_texture_f(group, texture));
        PIX_PIXMAP_HNDL pixmap = jot_joint_texture_pixmap_hndl_get_or_create_f(texture);
        DT_DATA_HNDL path = fp_file_path_create_f();
        std::strcpy((*path.as<FP_FILE_PATH_TYPE_STRUCT>())->volume_name, c.volume);
        ASSERT_FALSE(dt_data_element_hndl_insert_e(pixmap, path, -1));
        (*texture)->fixed = 0;
        (*texture)->translation = {0.25f, 0.1f};
        // The lookup itself does the correction when the fixed flag is 0, then sets the flag.
        ASSERT_EQ(jot_joint_texture_get_f(group), texture);
        EXPECT_EQ((*texture)->fixed, 1);
        const coord2 center = (*texture)->center, translation = (*texture)->translation;
        EXPECT_EQ(center.x, c.center.x) << c.volume;
        EXPECT_EQ(center.y, c.center.y) << c.volume;
        EXPECT_EQ(translation.x, c.translation.x) << c.volume;
        EXPECT_EQ(translation.y, c.translation.y) << c.volume;
        // Without the flag, a second lookup would turn -0.25 back into 0.25.
        jot_joint_texture_get_f(group); // a second find changes nothing
        EXPECT_EQ(float{(*texture)->translation.x}, c.translation.x) << c.volume;
    }
}

TEST_F(SurfaceAttributes, ATextureImageIsReadFromAFile) {
    DT_DATA_HNDL dancer = owner();
    const FM_FILE_IDENTIFIER_TYPE file = png_file("skin.png", 3, 2, 0x80102030);
    PIX_PIXMAP_HNDL pixmap = jot_joint_texture_set_from_file_f(dancer, 2, &file);
    ASSERT_TRUE(pixmap) << em_error_occurred_f();
    EXPECT_EQ(jot_joint_texture_pixmap_get_f(jat_attrib_group_get_from_dancer_f(dancer, 2)), pixmap);
    EXPECT_TRUE(jom_joint_material_get_from_dancer_f(dancer, 2)) << "a default material comes with the texture";
    JOT_JOINT_TEXTURE_HNDL texture = jot_joint_texture_get_from_dancer_f(dancer, 2);
    EXPECT_EQ((*texture)->changed_stamp, 1);
    const auto& p = **pixmap.as<PIX_PIXMAP_TYPE_STRUCT>();
    EXPECT_EQ(p.width, 3);
    EXPECT_EQ(p.height, 2);
    // Three pixels of four bytes make 12, so rows have no padding and the loop below can run
    // through all six pixels with one index.
    EXPECT_EQ(p.row_bytes, 12);
    const pix_pixel_component_type* pixels = pix_pixmap_image_lock_f(pixmap);
    // Half transparent: on white, with alpha cleared.
    auto on_white = [](uint32_t c) { return (c * 0x80 + 255 * 0x7F + 127) / 255; };
    // Each channel is blended with white and rounded: for 0x10, (16 * 128 + 255 * 127 + 127) / 255
    // gives 135. The blue of the test image rises by one from pixel to pixel, so a swapped row or
    // column would be seen.
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(static_cast<uint32_t>(pixels[i]), on_white(0x10) << 16 | on_white(0x20) << 8 | on_white(0x30 + i))
            << i;
    pix_pixmap_image_unlock(pixmap);
    char name[256] = {};
    ASSERT_TRUE(pix_pixmap_file_name_get_f(pixmap, name));
    EXPECT_STREQ(name, "skin.png");

    // A second image replaces the first and raises the stamp again; a missing file changes nothing.
    const FM_FILE_IDENTIFIER_TYPE other = png_file("other.png", 1, 1, 0xFF000000);
    PIX_PIXMAP_HNDL second = jot_joint_texture_set_from_file_f(dancer, 2, &other);
    ASSERT_TRUE(second);
    // The texture handle taken before the second read is still the dancer's texture; only its
    // pixmap has changed.
    EXPECT_EQ(pix_pixmap_get_f(texture), second);
    EXPECT_EQ((*texture)->changed_stamp, 2);
    FM_FILE_IDENTIFIER_TYPE missing = other;
    fmi_file_identifier_name_set_f(&missing, "missing.png");
    // The file cannot be read, so the call returns null and sets the error. The pixmap and the
    // stamp of 2 must survive, since a failed read may not cost the dancer the texture it had.
    EXPECT_FALSE(jot_joint_texture_set_from_file_f(dancer, 2, &missing));
    EXPECT_TRUE(em_error_occurred_f());
    em_error_reset();
    EXPECT_EQ(pix_pixmap_get_f(texture), second);
    EXPECT_EQ((*texture)->changed_stamp, 2);
}

} // namespace
