// The camera window's commands: three command tables for window kind 15 (document windows, with
// a selection, and any layer), the camera's own handlers (shading, render toggles, preview with
// the export settings, a new camera window) and the install that wires them at start.
// Handlers take (command, parameter, window id, phase); phases 2 and above answer 0.
#pragma once

#include <cstdint>

#include "core/command_manager.h"
#include "dt_data/dt_data.h"
#include "file/file_manager.h"

enum : int16_t {
    ACC_COMMAND_CAMERA_WINDOW = 177,
    ACC_COMMAND_RENDERER_CONFIGURE = 178,
    ACC_COMMAND_RENDERER = 179,
    ACC_COMMAND_RENDER_SETTINGS = 208, // the menu items of the two submenus
    ACC_COMMAND_SHADING = 209,
    ACC_COMMAND_STAGE = 199,
    ACC_COMMAND_BACKGROUND = 200,
    ACC_COMMAND_TEXTURES = 201,
    ACC_COMMAND_ANTIALIAS = 202,
    ACC_COMMAND_TRANSPARENCY = 203,
    ACC_COMMAND_BACKFACE = 204,
    ACC_COMMAND_FLAT = 205,
    ACC_COMMAND_GOURAUD = 206,
    ACC_COMMAND_PHONG = 207,
    ACC_COMMAND_EXPORT_SETTINGS = 210,
    ACC_COMMAND_PREVIEW_EXPORT = 211,
    ACC_COMMAND_BACKDROP_TEXTURE = 212,
    ACC_COMMAND_STAGE_TEXTURE = 229,
    ACC_COMMAND_FLOOR_TEXTURE = 270,
    ACC_COMMAND_BACKGROUND_TEXTURE = 272,
    ACC_COMMAND_STAGE_2 = 268,
    ACC_COMMAND_BACKGROUND_2 = 269,
};
constexpr int16_t ACC_MENU_RENDER_OPTIONS = 51;
constexpr int32_t ACC_STRING_COMMAND_NAMES = 5400; // + command
constexpr int32_t ACC_STRING_BACKDROP_TITLE = 17033, ACC_STRING_FLOOR_TITLE = 17034;
// The stage figure's joints a texture goes on: the floor, its two pattern tiles, the backdrop.
enum : int16_t { ACC_JOINT_FLOOR = 0, ACC_JOINT_TILE_1 = 1, ACC_JOINT_TILE_2 = 2, ACC_JOINT_BACKDROP = 3 };
constexpr int16_t ACC_WINDOW_TITLE_STRING = 18015; // "Camera View"

// 205, 206, 207: flat, Gouraud or Phong shading of the screen settings; checks exactly one.
uint8_t acc_command_function_render_shading_set(int16_t command, intptr_t parameter, int32_t window, char phase);
// 199/268 stage, 200/269 backdrop, 201 textures, 202 antialias, 203 transparency, 204 back-face
// removal of the screen settings: checked by the flag, toggled; a toggle the view cannot apply
// is put back.
uint8_t acc_command_function_render_settings_set(int16_t command, intptr_t parameter, int32_t window, char phase);
// 212, 272: the backdrop's texture; 229, 270: the floor's. With a parameter (a file identifier)
// the picture of that file is put on at once; without one the texture dialog runs.
uint8_t acc_command_function_background_texture_set(int16_t command, intptr_t parameter, int32_t window, char phase);
uint8_t acc_command_function_stage_texture_set(int16_t command, intptr_t parameter, int32_t window, char phase);
// The texture dialog on the floor (joint 0) or backdrop (joint 3) of the document's stage figure,
// inside one dance edit: Cancel rolls the edit back; OK keeps it under 229 or 212 and rebuilds
// the floor figure. The floor's pattern tiles take its shininess and transparency. Whether OK
// ended it.
bool acc_stage_floor_add_texture_f(DT_DATA_HNDL floor, int32_t document);
bool acc_stage_background_add_texture_f(DT_DATA_HNDL floor, int32_t document);
// The picture of the file on the figure's joint as one dance edit under the command, its start
// frame the frame given; an unreadable file changes nothing (error shown). Whether it was put on.
bool acc_joint_image_file_set_f(int32_t document, DT_DATA_HNDL figure, int16_t joint,
                                const FM_FILE_IDENTIFIER_TYPE* file, int16_t command, int32_t frame);
// 210: the export settings edited in the renderer dialog; on OK the document is changed.
uint8_t acc_command_function_render_export_settings_set(int16_t command, intptr_t parameter, int32_t window,
                                                        char phase);
// 211: the window drawn once with the export settings, then the screen settings again.
uint8_t acc_command_function_render_preview_export_f(int16_t command, intptr_t parameter, int32_t window, char phase);
// 177: opens the document's camera window (from its saved state, else new in the top-left
// quarter of the screen) or brings it forward; it takes the front window's frame and selection.
uint8_t acc_command_function_animation_camera_window_new(int16_t command, intptr_t parameter, int32_t window,
                                                         char phase);

extern CM_COMMAND_TABLE_TYPE acc_animation_camera_command_table;
extern CM_COMMAND_TABLE_TYPE acc_animation_camera_selection_command_table;
extern CM_COMMAND_TABLE_TYPE acc_animation_camera_command_control_table;

// The camera's install, at start and in tests: the window class of kind 15, the three tables,
// command 177 in the timeline's and the stage's tables, and the dance documents' title hooks.
void acc_camera_install();
// The name of simple view n of a 3D view (out: 256 bytes); empty when it has none.
void acc_view_3d_kind_name_get(int16_t kind, char* out);
