/*
 * Decides which icon and name stand for a file, and draws that icon. The display record carries an
 * icon number, not a loaded image: it is filled first, then handed to the drawing call, which
 * loads and frees the image each time. The name lookup does not read the record, so it does not
 * depend on an icon having been chosen.
 */
#include "platform/file_display.h"

#include <cstring>

#include "core/environment_state.h"
#include "core/utilities.h"
#include "file/file_formats.h"
#include "file/folders.h"
#include "platform/graphics_manager.h"

namespace {

// The icon of a virtual item (volume 0); 0 for the ones without.
int32_t file_display_virtual_icon(const FM_FILE_IDENTIFIER_TYPE* file) {
    switch (file->directory_id) {
    case DIR_VIRTUAL_DESKTOP_ID: return FID_ICON_COMPUTER;
    case DIR_VIRTUAL_NETWORK_ID: return FID_ICON_NETWORK;
    case DIR_VIRTUAL_PLACES_1_ID: return FID_ICON_RECENT;
    default: return 0;
    }
}

} // namespace

bool fid_file_identifier_display_data_get_f(FID_FILE_IDENTIFIER_DISPLAY_DATA_TYPE* data,
                                            const FM_FILE_IDENTIFIER_TYPE* file, int32_t format, const gm_2d_rect_type*,
                                            bool) {
    if (!data || !file) return false;
    // The caller's format counts only for these two kinds; for any other value the format is
    // looked up from the file itself, after virtual items have been caught.
    if (format == fourcc("DAN2"))
        data->icon = FID_ICON_DANCE;
    else if (format == fourcc("STN2"))
        data->icon = FID_ICON_STANCE_PALETTE;
    else if (dir_directory_virtual_file_id_f(file))
        data->icon = file_display_virtual_icon(file);
    else
        data->icon = ffr_file_format_icon_small_get_f(ffr_file_format_get_f(file));
    return data->icon != 0;
}

void fid_file_identifier_display_icon_draw(const FID_FILE_IDENTIFIER_DISPLAY_DATA_TYPE* data,
                                           const gm_2d_rect_type* rect) {
    if (!data || !data->icon || !rect) return;
    gm_icon_hndl icon = gm_icon_get_f(data->icon);
    // A null handle from a missing icon may reach both calls, which ignore it.
    gm_icon_draw(icon, rect);
    gm_icon_dispose(icon);
}

bool fid_file_identifier_display_name_get_f(const FID_FILE_IDENTIFIER_DISPLAY_DATA_TYPE*,
                                            const FM_FILE_IDENTIFIER_TYPE* file, char* buffer, int32_t length) {
    if (!buffer || length <= 0) return true;
    FM_FILE_IDENTIFIER_TYPE application;
    en_application_file_identifier_get(&application);
    if (file && fm_file_identifiers_equal(file, &application)) {
        char name[32] = "";
        ut_application_name_get(name);
        // strncpy adds no terminator when the name fills the space, so the last byte is set by
        // hand: with length 8, an 11-letter name gives 7 letters and a zero.
        std::strncpy(buffer, name, size_t(length - 1));
        buffer[length - 1] = 0;
        return true;
    }
    if (file)
        fmi_file_identifier_name_get_f(file, buffer, length);
    else
        buffer[0] = 0;
    return true;
}

void fid_file_identifier_display_data_dispose(FID_FILE_IDENTIFIER_DISPLAY_DATA_TYPE* data) {
    if (data) data->icon = 0;
}
