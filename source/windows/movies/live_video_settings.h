// The video window's Settings dialog: which source the live view shows, and the picture size
// and frame rate asked of it (an empty field takes the source's own).
#pragma once

#include <cstdint>

#include "host/movie/movie.h"

constexpr int16_t VDS_DIALOG = 4470;
enum : int16_t {
    VDS_ITEM_OK = 1,
    VDS_ITEM_CANCEL = 2,
    VDS_ITEM_SOURCE = 4,
    VDS_ITEM_WIDTH = 6,
    VDS_ITEM_HEIGHT = 8,
    VDS_ITEM_RATE = 11,
};
// Sides and rates the dialog takes.
constexpr int32_t VDS_SIDE_MIN = 16;
constexpr int32_t VDS_RATE_MAX = 240;

// Runs the dialog on the settings, offering the sources of hmv_capture_devices_get_f; true
// with the settings changed in place when the user chose OK, false after Cancel or when the
// dialog could not be made (its error on the stack).
bool vds_video_settings_dialog_do_f(HMV_CAPTURE_SETTINGS* settings);
