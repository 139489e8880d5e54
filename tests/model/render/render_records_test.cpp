// Every record of the render model written to a stream and read back: each field big-endian
// in the stream and equal again after reading.
#include <cstring>
#include <vector>

#include "core/memory_manager.h"
#include "dt_data/dt_data_file.h"
#include "render/pixmap.h"
#include "render/render_settings.h"
#include "render_fixture.h"

namespace {

using RenderRecords = RenderFixture;

// Looks for the four bytes of value in the chosen order. For 0x01020304 the shifts 24, 16, 8, 0
// give 01 02 03 04, and the opposite order gives 04 03 02 01.
bool records_stream_holds(const char* bytes, int32_t length, uint32_t value, bool big_endian) {
    unsigned char pattern[4];
    for (int i = 0; i < 4; ++i) pattern[i] = static_cast<unsigned char>(value >> (big_endian ? 24 - 8 * i : 8 * i));
    // Tries every byte offset, since a field need not start at a multiple of four in the stream. A
    // length below 4 finds nothing.
    for (int32_t i = 0; i + 4 <= length; ++i)
        if (std::memcmp(bytes + i, pattern, 4) == 0) return true;
    return false;
}

// Copies the bits rather than converting the number, so 1.25f gives 0x3FA00000, the pattern to
// look for in the stream.
uint32_t records_bits_of(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Same kinds, fields and element bytes everywhere in the two trees (handles compared as trees).
void records_expect_same_tree(DT_DATA_HNDL a, DT_DATA_HNDL b) {
    // A failed ASSERT leaves only this call of the function. The caller's loop goes on to the next
    // child, so one run can report several differences.
    ASSERT_TRUE(a && b);
    char name[5];
    fourcc_text(dt_data_kind_get_f(a), name);
    ASSERT_EQ(dt_data_kind_get_f(a), dt_data_kind_get_f(b)) << name;
    ASSERT_EQ((*a)->size, (*b)->size) << name;
    const bool directory = dt_data_element_kind_get_f(a) == DT_ELEMENT_KIND_DATA_HNDL;
    // A directory's elements are handles, whose values differ between two trees that are equal.
    // Only its fixed part is compared as bytes; the children are compared by the recursion below.
    const int32_t compared = directory ? (*a)->fixed_size : (*a)->size;
    // The first 12 bytes are left out of the comparison on both sides. Kind and size have been
    // compared separately above.
    EXPECT_EQ(std::memcmp(*a.as<char>() + 12, *b.as<char>() + 12, static_cast<size_t>(compared - 12)), 0) << name;
    if (!directory) return;
    ASSERT_EQ(dt_data_element_count_get_f(a), dt_data_element_count_get_f(b)) << name;
    for (int32_t i = 0; i < dt_data_element_count_get_f(a); ++i)
        records_expect_same_tree(dt_data_element_hndl_get_f(a, i), dt_data_element_hndl_get_f(b, i));
}

TEST_F(RenderRecords, EveryRecordRoundTripsBigEndian) {
    DT_DATA_HNDL root = owner();
    // Gathers values whose bytes read differently in the two orders. Each is added as its record
    // is filled, and all are looked up in the finished stream.
    std::vector<uint32_t> markers;

    JOT_JOINT_TEXTURE_HNDL texture = jot_joint_texture_create_f();
    ASSERT_TRUE(jot_texture_hndl_insert_f(texture, root, 1));
    (*texture)->changed_stamp = 0x01020304;
    (*texture)->rotation = 1.25f;
    markers.insert(markers.end(), {0x01020304u, records_bits_of(1.25f)});
    PIX_PIXMAP_HNDL pixmap = jot_joint_texture_pixmap_hndl_get_or_create_f(texture);
    ASSERT_TRUE(pix_pixmap_set(pixmap, 2, 1, 32, 0));
    // The pixels are written between lock and unlock. Each has four different bytes, so a swapped
    // order would show.
    pix_pixel_component_type* pixels = pix_pixmap_image_lock_f(pixmap);
    pixels[0] = 0x0A0B0C0D;
    pixels[1] = static_cast<pix_pixel_component_type>(0xF1F2F3F4);
    pix_pixmap_image_unlock(pixmap);
    markers.insert(markers.end(), {0x0A0B0C0Du, 0xF1F2F3F4u});
    const FM_FILE_IDENTIFIER_TYPE file = png_file("image.png", 1, 1, 0);
    ASSERT_TRUE(pix_pixmap_file_path_set_f(pixmap, &file));
    // Calls ending in _e are expected to return zero here, those ending in _f a nonzero result;
    // hence ASSERT_FALSE beside ASSERT_TRUE.
    ASSERT_FALSE(pix_pixmap_animation_frame_start_set_e(pixmap, 0x00070809));
    markers.push_back(0x00070809u);

    JOM_JOINT_MATERIAL_HNDL material = jom_joint_material_create_f();
    (*material)->shininess = 0.375f;
    ASSERT_TRUE(jom_material_hndl_insert_f(material, root, 1));
    markers.push_back(records_bits_of(0.375f));
    DT_DATA_HNDL group = jat_attrib_group_get_from_dancer_f(root, 1);
    // Four different components, so that exchanged channels would show in the tree comparison.
    // Only the last, 0.875, also serves as a marker.
    const colour4f colour{0.125f, 0.25f, 0.5f, 0.875f};
    ASSERT_TRUE(jom_joint_material_colors_set_f(group, nullptr, nullptr, nullptr, &colour));
    markers.push_back(records_bits_of(0.875f));

    JON_JOINT_NORMALS_HNDL normals = jon_joint_normals_create_f();
    const coord3 normal_values[2] = {{0, 1, 0}, {0.5f, -0.75f, 3.5f}};
    ASSERT_FALSE(dt_data_elements_insert_e(normals.as<DT_DATA_HEADER_TYPE_STRUCT>(), normal_values, -1, 2));
    (*normals)->num_coords = 2;
    (*normals)->binding_type = JON_BINDING_TYPE_VERTEX;
    ASSERT_TRUE(jon_normals_hndl_insert_f(normals, root, 0));
    markers.push_back(records_bits_of(-0.75f));
    JTC_JOINT_TEXTURE_COORDINATES_HNDL coordinates = jtc_joint_texture_coordinates_create_f();
    const coord2 uv[3] = {{0, 0}, {0.0625f, 1}, {1, 1}};
    ASSERT_FALSE(dt_data_elements_insert_e(coordinates.as<DT_DATA_HEADER_TYPE_STRUCT>(), uv, -1, 3));
    (*coordinates)->num_coords = 0x00030001;
    ASSERT_TRUE(jtc_texture_coordinates_hndl_insert_f(coordinates, root, 0));
    markers.insert(markers.end(), {records_bits_of(0.0625f), 0x00030001u});

    ILL_ILLUMINATION_HNDL illumination = ill_illumination_create_f();
    ill_illumination_set(illumination, 0, 0, 6.5f);
    ASSERT_FALSE(dt_data_element_hndl_insert_e(group, illumination.as<DT_DATA_HEADER_TYPE_STRUCT>(), -1));
    markers.push_back(records_bits_of(6.5f));

    DT_DATA_HNDL settings = rst_render_settings_create_and_insert_f(root, 0x00010203);
    ASSERT_TRUE(rst_render_attributes_get_or_add_f(settings, 0) && rst_render_props_get_or_add_f(settings));
    rst_render_name_set(rst_render_name_get_or_add_f(settings), "OpenGL");
    DT_DATA_HNDL configuration =
        dt_data_create_without_template_f(RST_DATA_KIND_CONFIGURATION, 44, 1, DT_ELEMENT_KIND_GENERIC);
    // Single bytes have no byte order, so they add no marker; the tree comparison checks them. The
    // marker for this record is its id, set next.
    ASSERT_FALSE(dt_data_elements_insert_e(configuration, "\x01\x02\x03", -1, 3));
    dt_data_id_set(configuration, 0x00040506);
    ASSERT_FALSE(dt_data_element_hndl_insert_e(settings, configuration, -1));
    markers.insert(markers.end(), {0x00010203u, 0x00040506u});

    Handle stream = mm_handle_create_f(0);
    ASSERT_FALSE(dt_data_handle_write_e(root, stream));
    // Taken after the write, because the handle starts with size 0 and has no content before it.
    const char* bytes = *stream;
    const int32_t length = mm_handle_size_get_f(stream);
    for (uint32_t marker : markers) {
        EXPECT_TRUE(records_stream_holds(bytes, length, marker, true)) << std::hex << marker;
        // The reversed pattern must not occur anywhere in the stream, not just at the field's own
        // place. A new marker therefore must not read the same backwards, nor match other data
        // when reversed.
        EXPECT_FALSE(records_stream_holds(bytes, length, marker, false)) << std::hex << marker;
    }
    int32_t position = 0;
    // Handed to keep() at once, so TearDown disposes the tree even if a later check fails.
    DT_DATA_HNDL read = keep(dt_data_handle_read_f(stream, &position));
    // From here on bytes must not be used. The comparison runs without the stream, on the two
    // trees alone.
    mm_handle_dispose(stream);
    records_expect_same_tree(root, read);
    // Reads the start frame once more through the accessors, which shows that the group and its
    // texture can be found in the tree that was read.
    EXPECT_EQ(pix_pixmap_animation_frame_start_get_f(
                  jot_joint_texture_pixmap_get_f(jat_attrib_group_get_from_dancer_f(read, 1))),
              0x00070809);
}

} // namespace
