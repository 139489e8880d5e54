/*
 * Asks the user for a picture file through a menu of file kinds, and writes pixmaps to files
 * through export filters. Each prompt builds its kind map, passes it to the open dialog and
 * disposes of it. Writing goes through the null check in ief_image_file_write_f to the filter
 * registered for the format, so the formats that can be written depend on the export filters
 * present.
 */
#include "camera/image_files.h"

#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "external_code_interface/filter_registry.h"
#include "graphics_filters/graphics_filters.h"
#include "platform/file_dialogs.h"

namespace {

constexpr int16_t kFilterClassImageImport = 5, kFilterClassMovieImport = 7;
constexpr int16_t kItemAllKnown = 1, kItemAnyFile = 2;
constexpr int32_t kAnyFormat = fourcc("****");

// Built per prompt (the same items every time): a map kept across calls would outlive the
// records it lives among when the program's memory is reset.
DT_DATA_HNDL image_kind_map_create() {
    // The caller owns the map and must dispose of it; a null map means that no prompt is shown.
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
    // Disposed of whether or not a file was chosen, since the answer is already in chosen and out.
    dt_data_dispose(map);
    return chosen;
}

bool ief_image_file_write_f(const FM_FILE_IDENTIFIER_TYPE* file, PIX_PIXMAP_HNDL pixmap, int32_t format) {
    // The null test comes first because the filter receives only the pixmap's number.
    return pixmap && ief_image_file_write_using_filter_f(file, pixmap, format);
}

bool ief_image_file_write_using_filter_f(const FM_FILE_IDENTIFIER_TYPE* file, PIX_PIXMAP_HNDL pixmap, int32_t format) {
    // The format is passed twice: first to pick the filter, then as an argument to it. The file
    // travels as a pointer in an integer, so it must stay valid for the whole call. A result of 0
    // means success, hence the comparison.
    return flt_filter_load_and_call_f(FLT_FILTER_KIND_IMAGE_EXPORT, format, QTG_SELECTOR_EXPORT, 0,
                                      reinterpret_cast<intptr_t>(file), intptr_t(pixmap.number()), format, 0, 0, 0,
                                      0) == 0;
}
