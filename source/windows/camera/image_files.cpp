#include "camera/image_files.h"

#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "host/image/image.h"
#include "platform/file_dialogs.h"

namespace {

constexpr int16_t kFilterClassImageImport = 5, kFilterClassMovieImport = 7;
constexpr int16_t kItemAllKnown = 1, kItemAnyFile = 2;
constexpr int32_t kAnyFormat = fourcc("****");

// Built per prompt (the same items every time): a map kept across calls would outlive the
// records it lives among when the program's memory is reset.
DT_DATA_HNDL image_kind_map_create() {
    DT_DATA_HNDL map = fmd_kind_active_menu_map_create_f(CUI_FILE_KIND_MENU, 0);
    if (!map) return map;
    fmd_kind_active_menu_map_all_known_item_set_e(map, kItemAllKnown);
    fmd_kind_active_menu_map_item_format_active_set(map, kItemAnyFile, kAnyFormat);
    fmd_kind_active_menu_map_filters_add(map, kFilterClassImageImport);
    // The pictures this program reads itself, and the old picture and movie kinds.
    for (int32_t format : {IEF_FORMAT_PNG, IEF_FORMAT_JPEG, IEF_FORMAT_TIFF})
        fmd_kind_active_menu_map_item_format_active_set(map, kItemAllKnown, format);
    fmd_kind_active_menu_map_format_add_f(map, fourcc("PICT"));
    fmd_kind_active_menu_map_format_add_f(map, fourcc("MooV"));
    fmd_kind_active_menu_map_filters_add(map, kFilterClassMovieImport);
    return map;
}

} // namespace

bool cui_prompt_for_image_f(FM_FILE_IDENTIFIER_TYPE* out) {
    DT_DATA_HNDL map = image_kind_map_create();
    if (!map) return false;
    char prompt[256];
    st_string_get_f(prompt, CUI_STRING_PROMPT);
    const bool chosen = fmd_open_file_name_get_f(out, prompt, nullptr, CUI_FILE_KIND_MENU, map);
    dt_data_dispose(map);
    return chosen;
}

bool ief_image_file_write_f(const FM_FILE_IDENTIFIER_TYPE* file, PIX_PIXMAP_HNDL pixmap, int32_t format) {
    return pixmap && ief_image_file_write_using_filter_f(file, pixmap, format);
}

bool ief_image_file_write_using_filter_f(const FM_FILE_IDENTIFIER_TYPE* file, PIX_PIXMAP_HNDL pixmap, int32_t format) {
    hi_image_format_type kind = HI_FORMAT_PNG;
    if (format == IEF_FORMAT_JPEG)
        kind = HI_FORMAT_JPEG;
    else if (format == IEF_FORMAT_TIFF)
        kind = HI_FORMAT_TIFF;
    else if (format != IEF_FORMAT_PNG) {
        em_error_report(HI_UNKNOWN_FORMAT_ERR, EM_MANAGER_PLATFORM);
        return false;
    }
    char path[1024] = {};
    if (!file || !pixmap || !fm_file_identifier_path_get_f(file, path, sizeof path)) return false;
    const PIX_PIXMAP_TYPE_STRUCT p = **pixmap.as<PIX_PIXMAP_TYPE_STRUCT>();
    if (p.pix_size != 32 || p.width <= 0 || p.height <= 0) {
        em_error_report(HI_DAMAGED_ERR, EM_MANAGER_PLATFORM);
        return false;
    }
    HI_IMAGE image;
    image.width = p.width;
    image.height = p.height;
    image.argb.resize(size_t(p.width) * size_t(p.height) * 4);
    const pix_pixel_component_type* pixels = pix_pixmap_image_lock_f(pixmap);
    if (!pixels || int64_t(p.row_bytes) * p.height > pix_pixmap_image_size_get_f(pixmap)) {
        pix_pixmap_image_unlock(pixmap);
        em_error_report(HI_DAMAGED_ERR, EM_MANAGER_PLATFORM);
        return false;
    }
    // 0xAARRGGBB values into alpha, red, green, blue bytes.
    const auto* rows = reinterpret_cast<const uint8_t*>(pixels);
    for (int32_t y = 0; y < p.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(rows + size_t(y) * p.row_bytes);
        for (int32_t x = 0; x < p.width; ++x) {
            const uint32_t v = row[x];
            uint8_t* out = &image.argb[(size_t(y) * p.width + x) * 4];
            out[0] = uint8_t(v >> 24);
            out[1] = uint8_t(v >> 16);
            out[2] = uint8_t(v >> 8);
            out[3] = uint8_t(v);
        }
    }
    pix_pixmap_image_unlock(pixmap);
    if (const int16_t result = hi_image_write(path, image, kind)) {
        em_error_report(result, EM_MANAGER_PLATFORM);
        return false;
    }
    return true;
}
