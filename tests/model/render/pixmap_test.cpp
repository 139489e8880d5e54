/*
 * Checks pixmap records from size and image data to scaled and transformed copies, frame variables
 * and stored file paths, and then how textures are found on dancers and on mesh materials. The
 * pixel tests work on images whose values encode their own position, so a misplaced pixel shows
 * where it came from. The dancer tests write small image files, read them back through the
 * registered image filters and search for the resulting pixmaps by file. Handles passed to keep()
 * are left to the fixture, while the mesh of the last test hangs in the figure and is deleted
 * there.
 */
#include "render/pixmap.h"

#include <cstring>
#include <vector>

#include "dance/dance_fixture.h"
#include "file/folders.h"
#include "external_code_interface/filter_registry.h"
#include "graphics_filters/graphics_filters.h"
#include "graphics_filters/image_file_read.h"
#include "skeleton/mapped_array.h"
#include "skeleton/skeleton_geometry.h"
#include "render_fixture.h"
#include "support/temporary_folder.h"

namespace {

using PixmapRecords = RenderFixture;

// A new 32-bit pixmap of w x h whose pixel (x, y) is (y << 16) | x.
PIX_PIXMAP_HNDL pixmap_test_numbered(int32_t w, int32_t h) {
    // Position and value match one to one as long as both sides stay below 65536: pixel (3, 2)
    // holds 0x00020003. The caller has to keep the result.
    PIX_PIXMAP_HNDL pixmap = pix_pixmap_create_f();
    EXPECT_TRUE(pix_pixmap_set(pixmap, w, h, 32, 0));
    // The pixel pointer is used between lock and unlock only. Indexing with y * w is right because
    // 32-bit rows have no padding.
    pix_pixel_component_type* pixels = pix_pixmap_image_lock_f(pixmap);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) pixels[y * w + x] = (y << 16) | x;
    pix_pixmap_image_unlock(pixmap);
    return pixmap;
}

// Reads the record behind the handle directly, without a null check, to compare fields as they are
// stored.
const PIX_PIXMAP_TYPE_STRUCT& pixmap_test_fields(PIX_PIXMAP_HNDL pixmap) {
    return **pixmap.as<PIX_PIXMAP_TYPE_STRUCT>();
}

uint32_t pixmap_test_pixel(PIX_PIXMAP_HNDL pixmap, int32_t x, int32_t y) {
    const auto* pixels =
        reinterpret_cast<const uint32_t*>(dt_data_element_index_ptr_get_f(pix_pixmap_image_hndl_get_f(pixmap), 0));
    // row_bytes counts bytes and the pointer steps in 4-byte pixels: a row of 20 bytes is 5 steps.
    // This holds for 32-bit pixmaps only.
    return pixels[y * pixmap_test_fields(pixmap).row_bytes / 4 + x];
}

TEST_F(PixmapRecords, NewPixmapsAndTheirSizes) {
    PIX_PIXMAP_HNDL pixmap = keep(pix_pixmap_create_f());
    ASSERT_TRUE(pixmap);
    // A new record already has its depth but no image yet, hence the size of 0.
    EXPECT_EQ(pixmap_test_fields(pixmap).pix_size, 32);
    EXPECT_EQ(pix_pixmap_image_size_get_f(pixmap), 0);
    ASSERT_TRUE(pix_pixmap_set(pixmap, 5, 3, 32, 7));
    // 5 pixels of 4 bytes make 20 bytes a row, and 3 rows make 60. The 7 passed as last argument
    // does not show up in pix_type.
    EXPECT_EQ(pixmap_test_fields(pixmap).row_bytes, 20);
    EXPECT_EQ(pixmap_test_fields(pixmap).pix_type, 0);
    EXPECT_EQ(pix_pixmap_image_size_get_f(pixmap), 60);
    // Shallower pixels size their rows by their own depth, padded to whole 4-byte components.
    const struct {
        // The row is width * depth bits rounded up to 32: 5 x 16 = 80 bits need three components,
        // 12 bytes; 33 x 1 bits need two, 8 bytes; 4 x 8 = 32 bits fit one exactly.
        int32_t width, depth, row_bytes;
    } cases[] = {{5, 8, 8}, {5, 16, 12}, {4, 8, 4}, {33, 1, 8}, {3, 24, 12}};
    // The same pixmap is resized again and again, so the image has to follow sizes that grow as
    // well as shrink.
    for (const auto& c : cases) {
        ASSERT_TRUE(pix_pixmap_set(pixmap, c.width, 3, c.depth, 0)) << c.depth;
        EXPECT_EQ(pixmap_test_fields(pixmap).row_bytes, c.row_bytes) << c.width << " x " << c.depth;
        EXPECT_EQ(pix_pixmap_image_size_get_f(pixmap), c.row_bytes * 3) << c.width << " x " << c.depth;
        // The source is exactly as large as the image, so the copy has no spare bytes to read.
        std::vector<char> rows(static_cast<size_t>(c.row_bytes) * 3, 'p');
        EXPECT_TRUE(pix_pixmap_image_data_set_f(pixmap, rows.data(), c.row_bytes, 0));
    }
    // Depths from 1 to 32 are the range: 0 and 33 lie just outside it.
    for (int32_t bad_depth : {0, 33, -8}) EXPECT_FALSE(pix_pixmap_set(pixmap, 5, 3, bad_depth, 0)) << bad_depth;
    EXPECT_FALSE(pix_pixmap_set(pixmap, -1, 3, 32, 0));
    // The 3 is the width from the last entry of the table, which the refused calls had to leave
    // alone.
    EXPECT_EQ(pixmap_test_fields(pixmap).width, 3) << "a refused size changes nothing";
}

TEST_F(PixmapRecords, ImageRowsArriveAsAlphaRedGreenBlueBytes) {
    PIX_PIXMAP_HNDL pixmap = keep(pix_pixmap_create_f());
    ASSERT_TRUE(pix_pixmap_set(pixmap, 2, 2, 32, 0));
    // Rows 12 bytes apart in the source, the last 4 bytes of each row not copied.
    const unsigned char data[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0xEE, 0xEE, 0xEE, 0xEE,
                                  0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01, 0xEE, 0xEE, 0xEE, 0xEE};
    ASSERT_TRUE(pix_pixmap_image_data_set_f(pixmap, reinterpret_cast<const char*>(data), 12, 0));
    // The pixel is compared as a number, so the first source byte has to be the highest one
    // whatever the byte order of the machine.
    EXPECT_EQ(pixmap_test_pixel(pixmap, 0, 0), 0x11223344u);
    EXPECT_EQ(pixmap_test_pixel(pixmap, 1, 0), 0x55667788u);
    EXPECT_EQ(pixmap_test_pixel(pixmap, 0, 1), 0x99AABBCCu);
    EXPECT_EQ(pixmap_test_pixel(pixmap, 1, 1), 0xDDEEFF01u);
    // With the last argument set to 1 the top byte is cleared: 0xDDEEFF01 becomes 0x00EEFF01.
    ASSERT_TRUE(pix_pixmap_image_data_set_f(pixmap, reinterpret_cast<const char*>(data), 12, 1));
    EXPECT_EQ(pixmap_test_pixel(pixmap, 1, 1), 0x00EEFF01u);
    EXPECT_FALSE(pix_pixmap_image_data_set_f(nullptr, reinterpret_cast<const char*>(data), 12, 0));
    // A pixmap whose sizes claim more than its image holds (a damaged file) is not written past.
    auto& claimed = **pixmap.as<PIX_PIXMAP_TYPE_STRUCT>();
    // Three rows of 8 bytes claim 24, while the image was made for two rows and holds 16.
    claimed.height = 3;
    EXPECT_FALSE(pix_pixmap_image_data_set_f(pixmap, reinterpret_cast<const char*>(data), 12, 0));
}

TEST_F(PixmapRecords, PowerOfTwoCopies) {
    // Each side is rounded up by itself: 100 x 60 becomes 128 x 64. Sides that are powers of two
    // already, 1 included, stay as they are.
    const struct { int32_t w, h, want_w, want_h; } cases[] = {{100, 60, 128, 64}, {64, 64, 64, 64}, {1, 3, 1, 4}};
    for (const auto& c : cases) {
        PIX_PIXMAP_HNDL source = keep(pixmap_test_numbered(c.w, c.h));
        PIX_PIXMAP_HNDL copy = keep(pix_pixmap_duplicate_greater_or_equal_power_of_2_f(source));
        ASSERT_TRUE(copy) << c.w;
        // Even a source that needs no scaling, such as 64 x 64, yields a pixmap of its own, so
        // both handles can be kept and disposed separately.
        EXPECT_NE(copy, source);
        EXPECT_EQ(pixmap_test_fields(copy).width, c.want_w);
        EXPECT_EQ(pixmap_test_fields(copy).height, c.want_h);
        EXPECT_EQ(pixmap_test_fields(copy).row_bytes, c.want_w * 4);
        // Nearest pixel: destination (k, j) takes source (k * w / W, j * h / H).
        for (int32_t j : {0, c.want_h / 2, c.want_h - 1})
            for (int32_t k : {0, c.want_w / 3, c.want_w - 1})
                EXPECT_EQ(pixmap_test_pixel(copy, k, j), pixmap_test_pixel(source, int32_t(k * double(c.w) / c.want_w),
                                                                           int32_t(j * double(c.h) / c.want_h)))
                    << c.w << " x " << c.h << " at " << k << ", " << j;
    }
    // Zero and negative values answer 0 rather than the smallest power, 1.
    const int32_t powers[][2] = {{-3, 0}, {0, 0}, {1, 1}, {3, 4}, {64, 64}, {100, 128}};
    for (const auto& p : powers) EXPECT_EQ(greater_or_equal_power_of_two_f(p[0]), p[1]) << p[0];

    PIX_PIXMAP_HNDL shallow = keep(pix_pixmap_create_f());
    ASSERT_TRUE(pix_pixmap_set(shallow, 3, 3, 16, 0));
    EXPECT_FALSE(pix_pixmap_duplicate_greater_or_equal_power_of_2_f(shallow));
    char message[256] = {};
    em_error_message_get(message, sizeof message);
    // The message is read before the reset that would drop it, and its wording is compared in
    // full.
    EXPECT_STREQ(message, "pix_pixmap_duplicate_greater_power_of_2_f:pixel size must be 32");
    em_error_reset();
}

TEST_F(PixmapRecords, TransformedCopiesRepeatTheImage) {
    PIX_PIXMAP_HNDL source = keep(pixmap_test_numbered(4, 3));
    // The identity must reproduce every pixel, which rules out an offset or rounding error in the
    // sampling before real moves are tried.
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    PIX_PIXMAP_HNDL same = keep(pix_pixmap_duplicate_and_transform_f(source, identity, false));
    ASSERT_TRUE(same);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(pixmap_test_pixel(same, x, y), pixmap_test_pixel(source, x, y));

    // A move by (-1, 0): destination x shows source x + 1, the last column wrapping to the first.
    const float left[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-1, 0, 0, 1}};
    // The translation stands in the last row of the matrix. Destination column 3 asks for source
    // column 4, which does not exist and wraps to 0.
    PIX_PIXMAP_HNDL moved = keep(pix_pixmap_duplicate_and_transform_f(source, left, false));
    ASSERT_TRUE(moved);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(pixmap_test_pixel(moved, x, y), pixmap_test_pixel(source, (x + 1) % 4, y)) << x << ", " << y;

    // The last argument asks for sides that are powers of two: 4 x 3 grows to 4 x 4. Row 3 then
    // takes source row 3 * 3 / 4 = 2.25, cut to 2.
    PIX_PIXMAP_HNDL grown = keep(pix_pixmap_duplicate_and_transform_f(source, identity, true));
    ASSERT_TRUE(grown);
    EXPECT_EQ(pixmap_test_fields(grown).width, 4);
    EXPECT_EQ(pixmap_test_fields(grown).height, 4);
    EXPECT_EQ(pixmap_test_pixel(grown, 3, 3), pixmap_test_pixel(source, 3, 2));

    // The zero second row makes the matrix singular. Sampling goes from destination back to source
    // and needs the inverse, so the copy is refused with an error.
    const float flat[4][4] = {{1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    EXPECT_FALSE(pix_pixmap_duplicate_and_transform_f(source, flat, false));
    EXPECT_TRUE(em_error_occurred_f());
    em_error_reset();
}

TEST_F(PixmapRecords, FrameVariablesHaveDefaults) {
    PIX_PIXMAP_HNDL pixmap = keep(pix_pixmap_create_f());
    // Nothing has been stored yet, so these are the values given for missing variables: a range
    // from 0 to 9999999.
    EXPECT_EQ(pix_pixmap_frame_start_get_f(pixmap), 0);
    EXPECT_EQ(pix_pixmap_frame_end_get_f(pixmap), 9999999);
    EXPECT_EQ(pix_pixmap_animation_frame_start_get_f(pixmap), 0);
    EXPECT_EQ(pix_pixmap_animation_frame_end_get_f(pixmap), 9999999);
    // Counted before the decrement, to show that a missing counter is not created just to hold 0.
    const int32_t children = dt_data_element_count_get_f(pixmap);
    EXPECT_EQ(pix_pixmap_references_to_change_decrement_f(pixmap), 0);
    EXPECT_EQ(dt_data_element_count_get_f(pixmap), children) << "a decrement from 0 stores nothing";

    // These setters return an error code, so false is success. The four frame values differ, and a
    // getter that read its neighbour's variable would be noticed.
    EXPECT_FALSE(pix_pixmap_frame_start_set_e(pixmap, 5));
    EXPECT_FALSE(pix_pixmap_frame_end_set_e(pixmap, 50));
    EXPECT_FALSE(pix_pixmap_animation_frame_start_set_e(pixmap, 12));
    EXPECT_FALSE(pix_pixmap_animation_frame_end_set_e(pixmap, 120));
    EXPECT_FALSE(pix_pixmap_references_to_change_count_set_e(pixmap, 2));
    EXPECT_EQ(pix_pixmap_frame_start_get_f(pixmap), 5);
    EXPECT_EQ(pix_pixmap_frame_end_get_f(pixmap), 50);
    EXPECT_EQ(pix_pixmap_animation_frame_start_get_f(pixmap), 12);
    EXPECT_EQ(pix_pixmap_animation_frame_end_get_f(pixmap), 120);
    // The call answers the count as it was before the decrement, hence 2, 1, 0, and it does not go
    // below zero.
    EXPECT_EQ(pix_pixmap_references_to_change_decrement_f(pixmap), 2);
    EXPECT_EQ(pix_pixmap_references_to_change_decrement_f(pixmap), 1);
    EXPECT_EQ(pix_pixmap_references_to_change_decrement_f(pixmap), 0);
}

TEST_F(PixmapRecords, StoredPathsFindTheFileAgain) {
    const FM_FILE_IDENTIFIER_TYPE file = png_file("found.png", 2, 2, 0);
    // Reading the file is what stores its path in the pixmap; the lookups below work from that
    // alone.
    PIX_PIXMAP_HNDL pixmap = keep(iif_image_file_read_f(&file));
    ASSERT_TRUE(pixmap);
    FM_FILE_IDENTIFIER_TYPE found{};
    ASSERT_TRUE(pix_pixmap_identifier_set_from_path_f(pixmap, &found));
    EXPECT_TRUE(fm_file_identifiers_equal(&found, &file));
    FM_FILE_IDENTIFIER_TYPE folder{};
    // The search wants the folder as a file identifier, so the file is first taken to its
    // directory and that is converted back.
    DIR_DIRECTORY_IDENTIFIER_TYPE directory{};
    dir_file_identifier_directory_get_f(&file, &directory);
    ASSERT_TRUE(dir_directory_to_file_identifier_f(&directory, &folder));
    EXPECT_TRUE(pix_pixmap_file_find_f(pixmap, &folder, &found));
    EXPECT_TRUE(fm_file_identifiers_equal(&found, &file));

    PIX_PIXMAP_HNDL bare = keep(pix_pixmap_create_f());
    char name[256] = "untouched";
    EXPECT_FALSE(pix_pixmap_file_name_get_f(bare, name));
    EXPECT_FALSE(pix_pixmap_identifier_set_from_path_f(bare, &found));
    // found still named the file from the successful lookup, so the empty name shows that a failed
    // lookup clears its output.
    EXPECT_STREQ(found.name, "");
    EXPECT_FALSE(pix_pixmap_file_find_f(bare, &folder, &found));
    EXPECT_FALSE(pix_pixmap_locate_f(bare, &found));
}

// Adds image files on disk to the dance fixture. Each file is a single pixel, since the tests care
// about which file a pixmap came from and not about its content.
class DancerTextures : public DanceFixture {
protected:
    FM_FILE_IDENTIFIER_TYPE file(const char* name) {
        HI_IMAGE image;
        image.width = image.height = 1;
        image.argb = {255, 1, 2, 3};
        const std::string path = test_temporary_path(std::string("zv-dancer-textures-") + name);
        EXPECT_EQ(hi_image_write(path, image, HI_FORMAT_PNG), 0);
        // Remembered so that TearDown removes the file, also when an assertion ends the test
        // early.
        paths_.push_back(path);
        FM_FILE_IDENTIFIER_TYPE id{};
        EXPECT_TRUE(fm_file_identifier_path_set_f(&id, path.c_str()));
        return id;
    }
    void SetUp() override {
        qtg_import_file_formats_register_f(); // textures are read through the image filters
        DanceFixture::SetUp();
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the files go, then the dance, and the filter registry is
        // disposed last because it was filled first.
        for (const std::string& p : paths_) std::filesystem::remove(p);
        DanceFixture::TearDown();
        flt_filter_registry_dispose();
    }
    std::vector<std::string> paths_;
};

TEST_F(DancerTextures, PixmapsAreFoundByTheirFile) {
    DT_DATA_HNDL first = add_dancer(), second = add_dancer();
    const FM_FILE_IDENTIFIER_TYPE skin = file("skin.png"), cloth = file("cloth.png");
    // The two dancers get different files on different joints, so a hit on the wrong dancer cannot
    // pass for the right one.
    ASSERT_TRUE(jot_joint_texture_set_from_file_f(first, 1, &skin));
    PIX_PIXMAP_HNDL on_second = jot_joint_texture_set_from_file_f(second, 2, &cloth);
    ASSERT_TRUE(on_second);
    // The document search reaches the textures of both dancers, while the dancer search stays
    // within the one it is given.
    EXPECT_EQ(drt_document_pixmap_search_f(document_, &cloth), on_second);
    EXPECT_EQ(drt_dancer_pixmap_search_f(second, &cloth), on_second);
    EXPECT_FALSE(drt_dancer_pixmap_search_f(first, &cloth));
    EXPECT_TRUE(drt_document_pixmap_search_f(document_, &skin));
    FM_FILE_IDENTIFIER_TYPE other = skin;
    // Same folder, other name: a comparison of the folder alone would wrongly find the skin.
    fmi_file_identifier_name_set_f(&other, "none.png");
    EXPECT_FALSE(drt_document_pixmap_search_f(document_, &other));

    EXPECT_EQ(drt_dancer_textures_update(second, 0, 180.0f, true, false, nullptr), 3);
    // Without a dancer nothing is updated, and the count is 0.
    EXPECT_EQ(drt_dancer_textures_update(nullptr, 0, 180.0f, true, false, nullptr), 0);
}

} // namespace

namespace {

TEST_F(DancerTextures, MeshMaterialsHaveGroupsOfTheirOwn) {
    DT_DATA_HNDL dancer = add_dancer();
    // Layer 0 of the figure's mesh maps its faces to two materials; material 1 is textured.
    gmt_geometry_hndl_type mesh = gmt_geometry_mesh_create_f(nullptr);
    DT_DATA_HNDL materials = map_mapped_array_hnld_create_f(GMT_DATA_KIND_MATERIAL_ARRAY, 0, 0);
    DT_DATA_HNDL groups = dt_data_directory_create_f(JAT_DATA_KIND_ARRAY);
    // Creates the group at index 1 and puts nothing into one for material 0, whose lookup below
    // has to come back empty.
    ASSERT_TRUE(jat_attrib_group_get_or_create_f(groups, 1));
    JOT_JOINT_TEXTURE_HNDL texture = jot_joint_texture_create_f();
    ASSERT_TRUE(jot_texture_hndl_insert_f(texture, dancer, 0)); // the dancer's own joint 0: another group
    JOT_JOINT_TEXTURE_HNDL mesh_texture = jot_joint_texture_create_f();
    ASSERT_TRUE(jat_attrib_group_add_texture_f(jat_attrib_group_get_f(groups, 1), mesh_texture));
    // The lookup follows this chain from the figure: mesh, layer 0, material array, attached
    // groups, and there the group with the material's number.
    ASSERT_TRUE(map_mapped_array_data_array_set_f(materials, groups));
    ASSERT_TRUE(gmt_geometry_data_add_to_layer_f(mesh, 0, materials));
    ASSERT_TRUE(skg_skeleton_geometry_add_f(human_, 0, mesh));

    EXPECT_EQ(jat_geometry_attributes_array_get_f(dancer, 0, 0), groups);
    // The first number is the material. Answering the texture inserted at the dancer's joint 0
    // would fail the comparison.
    EXPECT_EQ(jot_geometry_texture_get_from_dancer_f(dancer, 1, 0, 0), mesh_texture);
    EXPECT_FALSE(jot_geometry_texture_get_from_dancer_f(dancer, 0, 0, 0));
    // The group exists and has a texture but no material record, so this lookup answers null on
    // its own account.
    EXPECT_FALSE(jom_geometry_material_get_from_dancer_f(dancer, 1, 0, 0));
    EXPECT_FALSE(jat_geometry_attributes_array_get_f(dancer, 1, 0)) << "no second mesh";
    EXPECT_FALSE(jat_geometry_attributes_array_get_f(dancer, 0, 3)) << "no such layer";
    // The mesh was not passed to keep(), because it belongs to the figure once added. Deleting the
    // geometry directory removes it from there.
    dt_data_element_data_hndl_delete(human_, skg_skeleton_geometry_directory_get_f(human_));
}

} // namespace
