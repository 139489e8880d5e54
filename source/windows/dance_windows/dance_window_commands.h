// The commands every window of a dance offers alike: frame steps and Go to Frame, the
// selection commands, the display switches, the stage floor's colours (by dialog and by the two
// colour menus), window synchronisation and zoom to fit; and the colour-map message the stage
// and timeline windows share. Each handler has the command form (command, parameter, window,
// phase): phase 0 asks whether the command is enabled, 1 runs it, any other answers 255.
#pragma once

#include <cstdint>

#include "view_framework/view_old.h"

enum : int16_t {
    DW_COMMAND_SELECT_ALL = 17,
    DW_COMMAND_FIRST_FRAME = 22,
    DW_COMMAND_NEXT_FRAME = 23,
    DW_COMMAND_PREVIOUS_FRAME = 24,
    DW_COMMAND_GOTO = 39,
    DW_COMMAND_LAST_KEY_FRAME = 53,
    DW_COMMAND_SELECT_LAST_PASTE = 90,
    DW_COMMAND_SELECT_ALL_FRAMES = 91,
    DW_COMMAND_STAGE_COLOR = 109,
    DW_COMMAND_BACKGROUND_COLOR = 110,
    DW_COMMAND_ATTRIBUTES = 112, // the Attributes submenu's item
    DW_COMMAND_SELECT = 113,
    DW_COMMAND_DISPLAY_ATTRIBUTES = 116,
    DW_COMMAND_SYNCHRONIZE_WINDOWS = 124,
    DW_COMMAND_STYLE_STICKS = 126, // the drawing styles
    DW_COMMAND_STYLE_EXTENTS = 127,
    DW_COMMAND_STYLE_OUTLINE = 128,
    DW_COMMAND_STYLE_CONTOURS = 129,
    DW_COMMAND_STYLE_GEOMETRY = 130,
    DW_COMMAND_SHOW_STAGE = 199,
    DW_COMMAND_ZOOM_TO_SELECTION = 251,
    DW_COMMAND_ZOOM_TO_FIT = 252,
};
// Parameter of commands 23 and 24: one frame, whatever the Shift key says (keys such as '<'
// that are typed with Shift).
constexpr intptr_t DW_FRAME_STEP_PLAIN = 1;
constexpr int16_t DW_MENU_SELECT = 21;
constexpr int16_t DW_MENU_BACKGROUND_COLOR = 17;
constexpr int16_t DW_MENU_STAGE_COLOR = 24;
constexpr int16_t DW_STRING_LIST_GOTO = 1260;
constexpr int16_t DW_COLOR_MAP_DANCER_OFFSET = 2; // a dancer's colour-map entry is its index + 2

// 22 first frame, 23 next, 24 previous, 53 last key frame; with Shift 23 and 24 step to the
// next or previous key frame of the selected dancers (body keys only in a figure editor),
// unless the parameter is DW_FRAME_STEP_PLAIN.
// Disabled when the target lies outside [0, the window's number of frames).
uint8_t dw_dance_window_command_function_frame_change(int16_t command, intptr_t parameter, int32_t window, char phase);
// 39: asks for a frame from 1 to the number of frames and moves every window of the document
// there (from a stage window the figure editors restart their edit at it).
uint8_t dw_dance_window_command_function_goto(int16_t command, intptr_t parameter, int32_t window, char phase);
// 17: every dancer of the dance selected at the window's current frame; disabled without dancers.
uint8_t dw_dance_window_command_function_select_all(int16_t command, intptr_t parameter, int32_t window, char phase);
// 90: the window's selection becomes the one the last paste stored with the document.
uint8_t dw_dance_window_command_function_select_last_paste(int16_t command, intptr_t parameter, int32_t window,
                                                           char phase);
// 91: every selected dancer's range becomes [0, its last key frame + 1); disabled when the
// selection names no dancer.
uint8_t dw_dance_window_command_function_select_all_frames(int16_t command, intptr_t parameter, int32_t window,
                                                           char phase);
// 109 stage colour, 110 background colour of the window's stage floor, through the colour dialog.
uint8_t dw_dance_window_command_function_color_set(int16_t command, intptr_t parameter, int32_t window, char phase);
// 113: attaches the Select submenu (21); enabled when the dance has dancers.
uint8_t dw_dance_window_command_function_select(int16_t command, intptr_t parameter, int32_t window, char phase);
// 116: toggles the window's display with attributes (not in stance palettes); checked while on.
uint8_t dw_dance_window_command_function_display_attributes(int16_t command, intptr_t parameter, int32_t window,
                                                            char phase);
// 124 (document target): toggles whether frames and selections travel between windows;
// checked while they do.
uint8_t dw_dance_window_command_function_synchronize_windows(int16_t command, intptr_t parameter, int32_t document,
                                                             char phase);
// 199: shows or hides the window's stage floor; checked while shown.
uint8_t dw_dance_window_command_stage_show_f(int16_t command, intptr_t parameter, int32_t window, char phase);
// 251 / 252: the window's 3D view fits its selection / everything.
uint8_t dw_dance_window_command_function_zoom_to_fit(int16_t command, intptr_t parameter, int32_t window, char phase);

// Menus 24 (stage colour) and 17 (background colour): the chosen swatch becomes that colour of
// the stage floor of the front document window. False (item 0 disabled) without a floor.
uint8_t dw_dance_window_menu_command_function_color_f(int16_t menu, int16_t item, char phase);
// Window message 20 of stage and timeline windows: each dancer's colour goes to colour-map
// entry normal_color_index + 2 (on colour screens), then item 0 takes the colours up.
void dw_dance_window_function_color_map_set(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters);

// Makes menus 17 and 24 colour menus served by the colour function above; after the menus are
// built at start (again after they are rebuilt: the previous colour menu objects go).
void dw_dance_window_color_menus_create();

// Registers the rows of the commands above that the dance windows share in the lists of the
// windows that offer them.
void dw_dance_window_command_rows_install();
