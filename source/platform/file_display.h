// How a file is shown in file lists, file buttons and folder pop-ups: its icon and its name.
// The icon is a colour icon of the resources: the program's own document icons for dances and
// stance palettes, the computer, network and recent-items icons for the virtual folders, else
// the small icon of the file's format (folders, disks and plain documents each have theirs).
#pragma once

#include <cstdint>

#include "core/ui_types.h"
#include "file/file_manager.h"

#pragma pack(push, 2)
struct FID_FILE_IDENTIFIER_DISPLAY_DATA_TYPE {
    int32_t icon; // the colour icon resource shown for the file; 0: none
};
#pragma pack(pop)
static_assert(sizeof(FID_FILE_IDENTIFIER_DISPLAY_DATA_TYPE) == 4);

// Icons of the virtual folders.
constexpr int32_t FID_ICON_COMPUTER = 358; // the desktop overview (also the 'DESK' format's)
constexpr int32_t FID_ICON_NETWORK = 361;
constexpr int32_t FID_ICON_RECENT = 426;
// The program's document icons for its dances ('DAN2') and stance palettes ('STN2').
constexpr int32_t FID_ICON_DANCE = 401;
constexpr int32_t FID_ICON_STANCE_PALETTE = 402;

// Chooses the icon of the file of that format (rect and flag are not read) into data; true when
// there is one. Virtual items other than the desktop overview, the network and the recent items
// have none.
bool fid_file_identifier_display_data_get_f(FID_FILE_IDENTIFIER_DISPLAY_DATA_TYPE* data,
                                            const FM_FILE_IDENTIFIER_TYPE* file, int32_t format,
                                            const gm_2d_rect_type* rect, bool flag);
// Draws the icon scaled into rect of the current port; nothing when there is none.
void fid_file_identifier_display_icon_draw(const FID_FILE_IDENTIFIER_DISPLAY_DATA_TYPE* data,
                                           const gm_2d_rect_type* rect);
// The name to show: the application's name for its own file, else the file's name; at most
// length - 1 characters. True.
bool fid_file_identifier_display_name_get_f(const FID_FILE_IDENTIFIER_DISPLAY_DATA_TYPE* data,
                                            const FM_FILE_IDENTIFIER_TYPE* file, char* buffer, int32_t length);
// Lets go of the icon; the data then holds none (a second call does nothing).
void fid_file_identifier_display_data_dispose(FID_FILE_IDENTIFIER_DISPLAY_DATA_TYPE* data);
