/*
 * Turns an image file into a pixmap in two steps: the import filters are run over the file, then
 * its path is stored on the result. Only a pixmap that has passed both steps leaves
 * iif_image_file_read_f.
 */
#include "graphics_filters/image_file_read.h"

#include "external_code_interface/filter_registry.h"
#include "core/error_manager.h"
#include "graphics_filters/graphics_filters.h"
#include "host/image/image.h"

PIX_PIXMAP_HNDL iif_image_file_read_using_filter_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    if (!file) return {};
    PIX_PIXMAP_HNDL pixmap;
    // Both pointers travel as integers, so the result comes back through the address of the local
    // pixmap.
    flt_filter_load_and_call_all_filters_f(FLT_FILTER_KIND_IMAGE_IMPORT, QTG_SELECTOR_IMPORT, 0,
                                           reinterpret_cast<intptr_t>(file), reinterpret_cast<intptr_t>(&pixmap), 0, 0,
                                           0, 0, 0, true);
    return pixmap;
}

PIX_PIXMAP_HNDL iif_image_file_read_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    PIX_PIXMAP_HNDL pixmap = iif_image_file_read_using_filter_f(file);
    // A file no filter takes is refused aloud, so the user learns why nothing changed.
    if (!pixmap && file && !em_error_occurred_f()) em_error_report(HI_UNKNOWN_FORMAT_ERR, EM_MANAGER_PLATFORM);
    if (pixmap && !pix_pixmap_file_path_set_f(pixmap, file)) {
        pix_pixmap_dispose(pixmap);
        return {};
    }
    return pixmap;
}
