/*
 * Connects the image reading and writing layer to the filter registry. Registration enters one
 * filter per format, with one entry function shared by the import formats and another by the
 * export formats; the selector tells an entry whether the call concerns it. An import decodes the
 * file, lays transparent parts on white and fills a new pixmap. An export checks the pixmap,
 * copies its pixels into an image and passes that to the writer for the requested type.
 */
#include "graphics_filters/graphics_filters.h"

#include <cstring>
#include <string>

#include "core/error_manager.h"
#include "external_code_interface/filter_registry.h"
#include "file/file_formats.h"
#include "host/image/image.h"

namespace {

constexpr int32_t kNotHandled = 5, kFailed = 4;

const HI_IMAGE_FORMAT* writer_find(int32_t type) {
    for (const HI_IMAGE_FORMAT& f : hi_image_formats())
        if (f.writes && int32_t(f.type) == type) return &f;
    return nullptr;
}

void formats_register(int32_t kind, bool readers, exc_entry_type entry) {
    for (const HI_IMAGE_FORMAT& f : hi_image_formats()) {
        if (!(readers ? f.reads : f.writes)) continue;
        const int32_t type = int32_t(f.type);
        // The first registration of a type wins.
        if (flt_filter_format_data_hndl_get_f(kind, type)) continue;
        // A skipped type also skips the name and extension entries below. Import and export are
        // looked up under separate kinds, so one format can have a filter of each.
        flt_filter_format_register_e(kind, type, false, 0, f.name, entry, 0, 0, nullptr);
        ffr_file_format_add_f(type, f.name);
        qtg_extension_list_add(type, f.extensions);
    }
    ffr_file_format_icon_small_set(fourcc("JPEG"), QTG_ICON_JPEG_SMALL);
}

// Transparent parts over white, as drawn on an erased background; alpha then unused.
void flatten_on_white(HI_IMAGE& image) {
    for (size_t i = 0; i < image.argb.size(); i += 4) {
        // Adding 127 rounds to the nearest value: black at alpha 128 gives (0 + 255 * 127 + 127) /
        // 255 = 127, and alpha 0 gives 255 whatever the colour.
        const uint32_t a = image.argb[i];
        for (size_t c = 1; c < 4; ++c)
            image.argb[i + c] = uint8_t((image.argb[i + c] * a + 255 * (255 - a) + 127) / 255);
        image.argb[i] = 0;
    }
}

} // namespace

void qtg_extension_list_add(int32_t format, const char* text) {
    if (!text) return;
    const std::string all(text);
    size_t start = 0;
    // start may equal the size, giving an empty last piece when the text is empty or ends in a
    // comma; stepping past end then stops the loop.
    while (start <= all.size()) {
        size_t end = all.find(',', start);
        if (end == std::string::npos) end = all.size();
        std::string piece = all.substr(start, end - start);
        // In a piece of only blanks and tabs the search gives npos and everything is erased; the
        // next line then relies on npos + 1 wrapping to 0.
        piece.erase(0, piece.find_first_not_of(" \t"));
        piece.erase(piece.find_last_not_of(' ') + 1);
        if (!piece.empty()) ffr_file_format_extension_set_f(format, piece.c_str());
        start = end + 1;
    }
}

bool qtg_import_file_formats_register_f() {
    formats_register(FLT_FILTER_KIND_IMAGE_IMPORT, true, qtg_quicktime_graphics_import_filter_f);
    return true;
}

bool qtg_export_file_formats_register_f() {
    formats_register(FLT_FILTER_KIND_IMAGE_EXPORT, false, qtg_quicktime_graphics_export_filter_f);
    return true;
}

int32_t qtg_quicktime_graphics_import_filter_f(int32_t selector, intptr_t, intptr_t a2, intptr_t a3, intptr_t, intptr_t,
                                               intptr_t, intptr_t, intptr_t) {
    if (selector != QTG_SELECTOR_IMPORT) return kNotHandled;
    auto* out = reinterpret_cast<PIX_PIXMAP_HNDL*>(a3);
    if (!out) return kFailed;
    // Errors from earlier work may already be counted, so only a rise during this read is answered
    // as an error.
    const int16_t errors = em_error_count_get_f();
    *out = qtg_quicktime_graphics_file_get_f(reinterpret_cast<const FM_FILE_IDENTIFIER_TYPE*>(a2));
    if (*out) return QTG_IMPORT_MADE;
    return em_error_count_get_f() > errors ? QTG_IMPORT_ERROR : QTG_IMPORT_NONE;
}

int32_t qtg_quicktime_graphics_export_filter_f(int32_t selector, intptr_t, intptr_t a2, intptr_t a3, intptr_t a4,
                                               intptr_t, intptr_t, intptr_t, intptr_t) {
    if (selector != QTG_SELECTOR_EXPORT) return kNotHandled;
    return qtg_quicktime_graphics_file_export_f(reinterpret_cast<const FM_FILE_IDENTIFIER_TYPE*>(a2),
                                                PIX_PIXMAP_HNDL(uint32_t(a3)), int32_t(a4))
               ? 0
               : kFailed;
}

PIX_PIXMAP_HNDL qtg_quicktime_graphics_file_get_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    char path[1024] = {};
    if (!file || !fm_file_identifier_path_get_f(file, path, sizeof path)) return {};
    HI_IMAGE image;
    const int16_t result = hi_image_read(path, image);
    if (result == HI_UNKNOWN_FORMAT_ERR) return {}; // not an image of ours: another filter may take it
    if (result) {
        em_error_report(result, EM_MANAGER_PLATFORM);
        return {};
    }
    flatten_on_white(image);
    PIX_PIXMAP_HNDL pixmap = pix_pixmap_create_f();
    if (!pixmap) return {};
    if (!pix_pixmap_set(pixmap, image.width, image.height, 32, 0) ||
        !pix_pixmap_image_data_set_f(pixmap, reinterpret_cast<const char*>(image.argb.data()), image.width * 4, 1)) {
        pix_pixmap_dispose(pixmap);
        // The pixmap calls may have recorded an error of their own, so the general one is added
        // only when none is present.
        if (!em_error_occurred_f()) em_error_report(HI_DAMAGED_ERR, EM_MANAGER_PLATFORM);
        return {};
    }
    return pixmap;
}

bool qtg_quicktime_graphics_file_export_f(const FM_FILE_IDENTIFIER_TYPE* file, PIX_PIXMAP_HNDL pixmap, int32_t format) {
    const HI_IMAGE_FORMAT* writer = writer_find(format);
    if (!writer) {
        em_error_report(HI_UNKNOWN_FORMAT_ERR, EM_MANAGER_PLATFORM);
        return false;
    }
    char path[1024] = {};
    if (!file || !pixmap || !fm_file_identifier_path_get_f(file, path, sizeof path)) return false;
    const PIX_PIXMAP_TYPE_STRUCT p = **pixmap.as<PIX_PIXMAP_TYPE_STRUCT>();
    const pix_pixel_component_type* pixels = pix_pixmap_image_lock_f(pixmap);
    // The copy loop depends on these checks: a row must hold width pixels of 4 bytes, and all rows
    // together must fit in the pixmap's image. The product is taken in 64 bits so that large sizes
    // do not wrap.
    if (p.pix_size != 32 || p.width <= 0 || p.height <= 0 || !pixels || p.row_bytes < p.width * 4 ||
        int64_t(p.row_bytes) * p.height > pix_pixmap_image_size_get_f(pixmap)) {
        pix_pixmap_image_unlock(pixmap);
        em_error_report(HI_DAMAGED_ERR, EM_MANAGER_PLATFORM);
        return false;
    }
    HI_IMAGE image;
    image.width = p.width;
    image.height = p.height;
    image.argb.resize(size_t(p.width) * size_t(p.height) * 4);
    // 0xAARRGGBB values into opaque alpha, red, green, blue bytes.
    const auto* rows = reinterpret_cast<const uint8_t*>(pixels);
    for (int32_t y = 0; y < p.height; ++y) {
        // Pixmap rows may be padded while image rows are packed: with width 3 and row_bytes 16,
        // row 1 is read from byte 16 and written from byte 12.
        const auto* row = reinterpret_cast<const uint32_t*>(rows + size_t(y) * size_t(p.row_bytes));
        for (int32_t x = 0; x < p.width; ++x) {
            const uint32_t v = row[x];
            uint8_t* out = &image.argb[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
            // Imported pixmaps carry alpha 0, which would be written as fully transparent, so
            // alpha is set to 255 here. 0x00FF8000 becomes the bytes FF, FF, 80, 00.
            out[0] = 0xFF;
            out[1] = uint8_t(v >> 16);
            out[2] = uint8_t(v >> 8);
            out[3] = uint8_t(v);
        }
    }
    // image now holds its own copy, so the pixmap need not stay locked while the file is written.
    pix_pixmap_image_unlock(pixmap);
    if (const int16_t result = hi_image_write(path, image, writer->format)) {
        em_error_report(result, EM_MANAGER_PLATFORM);
        return false;
    }
    return true;
}
