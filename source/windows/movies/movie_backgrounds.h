// Movie backgrounds: the movie channels of a figure shown as cached movie views (kind 1001)
// inside a window's 3D view item, behind what the item draws, stepping with the dance frame.
// The stage window shows the stage floor figure's channels, the figure editor its dancer's.
// Also the Background menu's commands (200, 257, 258, 259, 264), the video window's command
// (263) and the list of every open dance's movies at the end of menu 56.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "file/file_manager.h"
#include "movies/movie_view.h"
#include "view_framework/view_item.h"

constexpr int16_t MBG_MENU = 56;
constexpr int16_t MBG_MENU_FIXED_ITEMS = 7;
constexpr int16_t MBG_MENU_LIST_FIRST = 9; // the list's first movie; a separator before it
constexpr int16_t MBG_VIEW_ITEM = 0;       // the window's 3D view item
constexpr int16_t MBG_HANDLE_SIZE = 8;

enum : int16_t {
    MBG_COMMAND_SHOW = 200,
    MBG_COMMAND_SET = 257,
    MBG_COMMAND_CLEAR = 258,
    MBG_COMMAND_START_FRAME = 259,
    MBG_COMMAND_VIDEO_WINDOW = 263,
    MBG_COMMAND_BACKGROUND_LIST = 264,
};

// ---- the views of one 3D view item ----
// A background view for the channel (its movie found through its path), filling the item or at
// its stored placement, with hidden handles; null when the file is missing or does not open.
qmv_quicktime_movie_view_class* mbg_movie_background_add_f(vic_view_item_class* item, DT_DATA_HNDL channel);
// A view for every channel of the owner in order, a failing one skipped (its error reset); the
// channels visited.
int32_t mbg_movie_backgrounds_add_f(vic_view_item_class* item, DT_DATA_HNDL owner);
// Disposes every background of the item (last first) and redraws the item.
void mbg_movie_background_remove_f(vic_view_item_class* item);
// Whether the item has a background (a child of kind 1001).
bool mbg_movie_background_exists_f(vic_view_item_class* item);
// Steps every background to the dance frame (frame_rate frames a minute) and places it at the
// owner's channel-0 placement for the frame, when there is one. zoom is not read.
void mbg_movie_background_frame_set_f(vic_view_item_class* item, DT_DATA_HNDL owner, int32_t frame, int32_t frame_rate,
                                      int32_t zoom);
// Draws the item's backgrounds in order (each from its cached image), for drawings that paint
// over them.
void mbg_movie_backgrounds_draw(vic_view_item_class* item);
// Stores a background view's placement in its channel and as the owner's channel-0 key at
// frame (with the zoom); true when stored. Nothing for a view of another kind, or when the
// placement the keys give for the frame is already the view's.
bool mbg_movie_background_view_bounds_store(ve_view_class* view, DT_DATA_HNDL owner, int32_t frame, int32_t zoom);

// ---- windows ----
// The figure whose channels the window shows: a figure editor's dancer, a stage or camera
// window's stage floor figure (made when missing); null for other windows.
DT_DATA_HNDL mbg_window_movie_channel_container_get_f(int32_t window);
bool mbg_window_movie_background_exists_f(int32_t window);
bool mbg_window_movie_background_visable_f(int32_t window);
// The selected background (its handles shown) of the window's 3D view, or null.
qmv_quicktime_movie_view_class* mbg_window_movie_background_view_selected_get_f(int32_t window);
// The channel the selected background shows, or null.
DT_DATA_HNDL mbg_window_movie_background_movie_channel_selected_get_f(int32_t window);
// Shows the window's backgrounds again from its figure's channels (figure editor, stage, camera).
void mbg_window_movie_background_show(int32_t window);
// Removes the window's background views; the channels stay.
void mbg_window_movie_background_hide(int32_t window);
// Adds the movie as a new channel at the window's frame, shown at once: to the stage floor's
// figure of a stage window, to every selected dancer of a figure editor's dance; the document
// is marked changed. False (nothing changed) for other windows.
bool mbg_window_movie_backgrounds_add_from_file_f(int32_t window, const FM_FILE_IDENTIFIER_TYPE* file);

// ---- commands (the command manager's handler form) ----
uint8_t mbg_window_command_show_f(int16_t command, intptr_t parameter, int32_t window, char phase);
// parameter: the address of a file identifier, or 0 to ask for a movie.
uint8_t mbg_window_movie_background_set_f(int16_t command, intptr_t parameter, int32_t window, char phase);
uint8_t mbg_window_movie_background_clear_f(int16_t command, intptr_t parameter, int32_t window, char phase);
uint8_t mbg_window_movie_background_start_frame_set_f(int16_t command, intptr_t parameter, int32_t window, char phase);
uint8_t mbg_command_video_window_f(int16_t command, intptr_t parameter, int32_t window, char phase);
// Installs the background list as menu 56's function; enabled only while the list's first
// movie stands in the placeholder's item. Running it does nothing (the list's function acts).
uint8_t mbg_command_function_background_list_f(int16_t command, intptr_t parameter, int32_t window, char phase);
// Menu 56's function: phase 0 rebuilds the list of every open dance's movies, phase 1 moves a
// movie of the front window to the top or adds another figure's movie to it; 255 above.
uint8_t wdm_background_list_menu_function_f(int16_t menu, int16_t item, char phase);
