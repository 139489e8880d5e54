/*
 * Follows the image import and export filters from registration to pixels read back from disk.
 * Filters are listed by kind and identified by a four-character format code; each direction has
 * one entry point whose first argument selects the request and whose integer arguments carry
 * addresses or a pixmap's handle number. The tests write small files into the fixture's folder,
 * read them into pixmaps and compare pixels under a lock that has to be released again. Since the
 * error state persists between calls, each expected failure is followed by a reset before the next
 * check.
 */
#include "graphics_filters/graphics_filters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "external_code_interface/filter_registry.h"
#include "file/file_formats.h"
#include "graphics_filters/image_file_read.h"
#include "render/render_fixture.h"

namespace {

using GraphicsFilters = RenderFixture;

// Keeps the registry's own order, which the registration test compares as well as the members.
std::vector<int32_t> formats(int32_t kind) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < flt_filter_count_get_f(kind); ++i) out.push_back(flt_filter_format_get_by_index_f(kind, i));
    return out;
}

std::vector<std::string> extensions(int32_t format) {
    std::vector<std::string> out;
    // The call is given no size, so an extension must fit into nine characters and the terminator.
    char text[10];
    for (int32_t i = 0; i < ffr_file_format_extension_count_get_f(format); ++i)
        if (ffr_file_format_extension_get_f(format, i, text)) out.emplace_back(text);
    return out;
}

TEST_F(GraphicsFilters, EveryReaderAndWriterIsAFilterOnceWithItsFormat) {
    const std::vector<int32_t> newest_first = {fourcc("BMPf"), fourcc("TIFF"), fourcc("JPEG"), fourcc("PNGf")};
    EXPECT_EQ(formats(FLT_FILTER_KIND_IMAGE_IMPORT), newest_first);
    EXPECT_EQ(formats(FLT_FILTER_KIND_IMAGE_EXPORT), newest_first);
    // Registering again adds nothing: the first of a type wins.
    EXPECT_TRUE(qtg_import_file_formats_register_f());
    EXPECT_TRUE(qtg_export_file_formats_register_f());
    EXPECT_EQ(formats(FLT_FILTER_KIND_IMAGE_IMPORT), newest_first);
    char name[256] = {};
    flt_filter_name_get(FLT_FILTER_KIND_IMAGE_EXPORT, fourcc("BMPf"), name, false);
    EXPECT_STREQ(name, "BMP");
    ASSERT_TRUE(ffr_file_format_name_get_f(fourcc("BMPf"), name, sizeof name));
    EXPECT_STREQ(name, "BMP");
    const auto jpeg = extensions(fourcc("JPEG"));
    // By now the formats have been registered a second time, so an extension added blindly would
    // count 2.
    for (const char* e : {"jpg", "jpeg", "jpe"}) EXPECT_EQ(std::count(jpeg.begin(), jpeg.end(), e), 1) << e;
    EXPECT_EQ(ffr_file_extension_format_get_f("bmp"), fourcc("BMPf"));
    EXPECT_EQ(ffr_file_format_icon_small_get_f(fourcc("JPEG")), QTG_ICON_JPEG_SMALL);
}

TEST_F(GraphicsFilters, AnExtensionTextIsSplitAtCommasAndTrimmed) {
    const int32_t format = fourcc("TIFF");
    // Taken from the registry and not written out, so the test holds for whatever extensions the
    // format already has; it relies on tif and tiff being among them.
    std::vector<std::string> expected = extensions(format);
    ASSERT_FALSE(expected.empty());
    expected.push_back("tf");
    expected.push_back("ti");
    // Splits into tif, a blank, tiff with a tab and a space around it, tf, ti and an empty end.
    // Just tf and ti are new, and they are appended in that order.
    qtg_extension_list_add(format, "tif, ,\ttiff ,tf , ti,");
    EXPECT_EQ(extensions(format), expected) << "pieces trimmed, empty ones and ones known skipped";
}

TEST_F(GraphicsFilters, AnImageIsReadOnWhiteWithItsPathAndAnUnknownFileIsNoError) {
    // The top byte of the colour is the opacity: 0 here, and 0x80 for the half-transparent file
    // below.
    const FM_FILE_IDENTIFIER_TYPE clear = png_file("clear.png", 1, 1, 0x00102030);
    PIX_PIXMAP_HNDL pixmap = keep(iif_image_file_read_f(&clear));
    ASSERT_TRUE(pixmap);
    EXPECT_EQ(uint32_t(*pix_pixmap_image_lock_f(pixmap)), 0x00FFFFFFu) << "transparent: the white background";
    pix_pixmap_image_unlock(pixmap);
    const FM_FILE_IDENTIFIER_TYPE file = png_file("half.png", 1, 1, 0x80102030);
    pixmap = keep(iif_image_file_read_f(&file));
    ASSERT_TRUE(pixmap);
    // Blends one channel over white with weights 128 and 127 out of 255; adding 127 rounds to the
    // nearest. For 0x10 that is (2048 + 32385 + 127) / 255 = 135.
    auto on_white = [](uint32_t c) { return (c * 0x80 + 255 * 0x7F + 127) / 255; };
    EXPECT_EQ(uint32_t(*pix_pixmap_image_lock_f(pixmap)), on_white(0x10) << 16 | on_white(0x20) << 8 | on_white(0x30));
    pix_pixmap_image_unlock(pixmap);
    char name[256] = {};
    ASSERT_TRUE(pix_pixmap_file_name_get_f(pixmap, name));
    EXPECT_STREQ(name, "half.png");

    // The unnamed stream is destroyed at the end of the statement, so the text is flushed and
    // closed before anything reads the file.
    std::ofstream(folder_ + "/notes.png") << "just some text";
    FM_FILE_IDENTIFIER_TYPE text{};
    ASSERT_TRUE(fm_file_identifier_path_set_f(&text, (folder_ + "/notes.png").c_str()));
    PIX_PIXMAP_HNDL none;
    // Called directly, the filter answers that the file holds no image it knows and raises no
    // error; iif_image_file_read_f turns the same file into an error.
    EXPECT_EQ(
        qtg_quicktime_graphics_import_filter_f(QTG_SELECTOR_IMPORT, 0, intptr_t(&text), intptr_t(&none), 0, 0, 0, 0, 0),
        QTG_IMPORT_NONE);
    EXPECT_FALSE(none);
    EXPECT_FALSE(em_error_occurred_f());
    EXPECT_FALSE(iif_image_file_read_f(&text));
    int32_t code = 0;
    int16_t manager = -1, level = 0;
    ASSERT_TRUE(em_error_first_get(&code, &manager, &level));
    EXPECT_EQ(code, HI_UNKNOWN_FORMAT_ERR) << "reading it is refused aloud";
    // Without this reset the check on the missing file below would pass on the old error.
    em_error_reset();

    // Copying the identifier keeps the folder, and only the name is replaced.
    FM_FILE_IDENTIFIER_TYPE missing = text;
    fmi_file_identifier_name_set_f(&missing, "missing.png");
    EXPECT_EQ(qtg_quicktime_graphics_import_filter_f(QTG_SELECTOR_IMPORT, 0, intptr_t(&missing), intptr_t(&none), 0, 0,
                                                     0, 0, 0),
              QTG_IMPORT_ERROR);
    EXPECT_TRUE(em_error_occurred_f());
    em_error_reset();
    // Each entry point is sent a selector it does not handle, with all other arguments zero, and
    // must answer 5 before using any of them.
    EXPECT_EQ(qtg_quicktime_graphics_import_filter_f(fourcc("EXPI"), 0, 0, 0, 0, 0, 0, 0, 0), 5);
    EXPECT_EQ(qtg_quicktime_graphics_export_filter_f(fourcc("IMPI"), 0, 0, 0, 0, 0, 0, 0, 0), 5);
}

TEST_F(GraphicsFilters, EachWriterWritesWhatTheReadersReadBack) {
    const FM_FILE_IDENTIFIER_TYPE source = png_file("source.png", 3, 2, 0x00406080);
    PIX_PIXMAP_HNDL pixmap = keep(qtg_quicktime_graphics_file_get_f(&source));
    ASSERT_TRUE(pixmap);
    for (const std::string type : {"PNGf", "TIFF", "BMPf", "JPEG"}) {
        // Packs the characters with the first in the highest byte, so "PNGf" becomes 0x504E4766.
        // The casts to unsigned keep a character from being sign-extended and the top shift from
        // overflowing.
        const int32_t code = int32_t(uint32_t(uint8_t(type[0])) << 24 | uint32_t(uint8_t(type[1])) << 16 |
                                     uint32_t(uint8_t(type[2])) << 8 | uint8_t(type[3]));
        FM_FILE_IDENTIFIER_TYPE out = source;
        // Every format gets its own file, named after its code, as in out.PNGf, and not with a
        // usual extension.
        fmi_file_identifier_name_set_f(&out, ("out." + type).c_str());
        ASSERT_EQ(qtg_quicktime_graphics_export_filter_f(QTG_SELECTOR_EXPORT, 0, intptr_t(&out),
                                                         intptr_t(pixmap.number()), code, 0, 0, 0, 0),
                  0)
            << type;
        PIX_PIXMAP_HNDL again = keep(iif_image_file_read_f(&out));
        ASSERT_TRUE(again) << type;
        const pix_pixel_component_type* a = pix_pixmap_image_lock_f(pixmap);
        const pix_pixel_component_type* b = pix_pixmap_image_lock_f(again);
        // Both images are 3 by 2 and are read as one run of six pixels, so rows are taken to
        // follow each other without padding. The reference is the first pixmap, not the colour the
        // file was made from.
        for (int i = 0; i < 6; ++i) {
            // Written opaque, so read back as the colours themselves; JPEG comes close.
            const int tolerance = type == "JPEG" ? 8 : 0;
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(int(uint32_t(a[i]) >> shift & 0xFF), int(uint32_t(b[i]) >> shift & 0xFF), tolerance)
                    << type << " pixel " << i;
            EXPECT_EQ(uint32_t(b[i]) >> 24, 0u) << type;
        }
        // Both locks are released on every turn, since the source pixmap is locked again for the
        // next format.
        pix_pixmap_image_unlock(again);
        pix_pixmap_image_unlock(pixmap);
    }
    // No writer is registered for this format, so the export must fail and raise an error.
    FM_FILE_IDENTIFIER_TYPE gif = source;
    fmi_file_identifier_name_set_f(&gif, "out.gif");
    EXPECT_FALSE(qtg_quicktime_graphics_file_export_f(&gif, pixmap, fourcc("GIFf")));
    EXPECT_TRUE(em_error_occurred_f());
    em_error_reset();
    EXPECT_EQ(
        qtg_quicktime_graphics_export_filter_f(QTG_SELECTOR_EXPORT, 0, intptr_t(&gif), 0, fourcc("PNGf"), 0, 0, 0, 0),
        4)
        << "no pixmap";
}

} // namespace
