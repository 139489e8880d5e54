// The dancer commands of the Dancer menu and its submenus: name, height, colour, delete, colour
// schemes, line width and drawing mode, pin, lock and unlock, interpolation, figure type and
// skeleton information from a file. Each acts on the selected dancers of the target window's
// dance selection, in dance order; a missing dancer on the way ends the command with 0.
#pragma once

#include <cstdint>
#include <vector>

#include "core/command_manager.h"
#include "dt_data/dt_data.h"

enum : int16_t {
    DRC_COMMAND_COLOUR = 47,
    DRC_COMMAND_NAME = 48,
    DRC_COMMAND_HEIGHT = 49,
    DRC_COMMAND_DELETE = 50,
    DRC_COMMAND_SCHEME_DANCER = 117,
    DRC_COMMAND_SCHEME_JOINTS = 118,
    DRC_COMMAND_SCHEME_RANGES = 119,
    DRC_COMMAND_LINE_WIDTH = 120,
    DRC_COMMAND_TRANSFER_MODE = 121,
    DRC_COMMAND_JOINT_COLOUR = 123,
    DRC_COMMAND_SCHEME = 125,
    DRC_COMMAND_PIN = 134,
    DRC_COMMAND_VOICE = 156,
    DRC_COMMAND_SKELETON_INFO = 159,
    DRC_COMMAND_SKELETON_INFO_ALL = 160,
    DRC_COMMAND_REST_ORIENTATIONS = 161,
    DRC_COMMAND_AXIS_CODES = 162,
    DRC_COMMAND_MIRROR_TWINS = 163,
    DRC_COMMAND_JOINT_MAPS = 164,
    DRC_COMMAND_JOINT_LIMITS = 165,
    DRC_COMMAND_LOCK = 181,
    DRC_COMMAND_INTERPOLATION = 194,
    DRC_COMMAND_HOLD = 195,
    DRC_COMMAND_LINEAR = 196,
    DRC_COMMAND_SPLINE = 197,
    DRC_COMMAND_FIGURE_TYPE = 198,
    DRC_COMMAND_LABAN_LINEAR = 267,
};

// Menus served here: figure types of the selected dancers, line widths, drawing modes,
// colours, figure types of a new dancer, locked dancers, voices.
enum : int16_t {
    DRC_MENU_FIGURE = 7,
    DRC_MENU_FIGURE_TYPE = 13,
    DRC_MENU_LINE_WIDTH = 14,
    DRC_MENU_TRANSFER_MODE = 15,
    DRC_MENU_COLOUR = 16,
    DRC_MENU_COLOUR_SCHEME = 26,
    DRC_MENU_FIGURE_NEW = 32,
    DRC_MENU_UNLOCK = 48,
    DRC_MENU_VOICE = 39,
};
constexpr int16_t DRC_FIGURE_MENU_UNLOCK_ITEM = 12;
constexpr int16_t DRC_STRING_COLOUR_PROMPT = 16203;
constexpr int16_t DRC_STRING_FIGURE_TYPE_REFUSED = 17088;
constexpr int16_t DRC_STRING_LIST_SKELETON_INFO = 3360;

// 47: the first selected dancer's colour, or (a camera window, or a figure editor showing joint
// colours) the selected joints' colour, one undo step. Off without a colour screen.
uint8_t dr_command_function_dancer_color_set(int16_t command, intptr_t parameter, int32_t window, char phase);
// 48: the name and short name of the one selected dancer.
uint8_t dr_command_function_dancer_name_set(int16_t command, intptr_t parameter, int32_t window, char phase);
// 49: the selected dancers' height, each in proportion to its figure (shift: the figure alone,
// paths stay), one undo step.
uint8_t dr_command_function_dancer_height_set(int16_t command, intptr_t parameter, int32_t window, char phase);
// 50: deletes the one selected dancer, asking first when it has keys; Undo is then off. Off
// while the dance plays.
uint8_t dr_command_function_dancer_delete(int16_t command, intptr_t parameter, int32_t window, char phase);
// 117-119: the selected dancers' colour scheme 0, 1, 2; checked when a selected dancer has it.
uint8_t dr_command_function_dancer_color_scheme_set(int16_t command, intptr_t parameter, int32_t window, char phase);
// 120, 121, 125: the items holding the line width, drawing mode and colour scheme submenus.
uint8_t dr_command_function_dancer_attributes_popup_menu_enable_handle(int16_t command, intptr_t parameter,
                                                                       int32_t window, char phase);
// 134: pinning to the floor, the first selected dancer's state inverted for all selected.
uint8_t drc_dancer_command_function_pin_to_floor(int16_t command, intptr_t parameter, int32_t window, char phase);
// 181: locking, as 134; locked dancers leave the selection.
uint8_t drc_dancer_command_function_lock_f(int16_t command, intptr_t parameter, int32_t window, char phase);
// 194-197, 267: the selected dancers' interpolation (hold, linear, spline, Laban linear).
uint8_t drc_dancer_command_function_interp_mode_set_f(int16_t command, intptr_t parameter, int32_t window, char phase);
// 198: the item holding the figure type submenu.
uint8_t drc_dancer_command_human_model_enable_handle_f(int16_t command, intptr_t parameter, int32_t window, char phase);
// 159-165: skeleton information (everything, rest orientations, axis codes, mirror twins, joint
// maps, joint limits) from a file's matching skeleton onto the selected dancers' unlocked
// figures. Off when no selected dancer has an unlocked figure.
uint8_t drc_dancer_command_get_skeleton_info_from_file_f(int16_t command, intptr_t parameter, int32_t window,
                                                         char phase);

// Menu functions (menu, item, phase): phase 0 brings the menu up to date, phase 1 acts on the
// item; whether the menu is enabled.
uint8_t dr_dancer_menu_command_function_figure_type_f(int16_t menu, int16_t item, char phase);
uint8_t dr_dancer_menu_command_function_figure_new_f(int16_t menu, int16_t item, char phase);
uint8_t dr_dancer_menu_command_function_attributes_f(int16_t menu, int16_t item, char phase);
uint8_t dr_dancer_menu_command_function_unlock_f(int16_t menu, int16_t item, char phase);
// Appends the name of every built-in figure file to the menu.
void dnc_figure_type_menu_build(int16_t menu);
// Builds the two figure-type menus again (after a figure file was saved among them).
void drc_model_menus_rebuild();

// The selected dancers of the window's dance in dance order; none when the window shows no
// dance or a selected dancer is missing.
std::vector<DT_DATA_HNDL> drc_selected_dancers_get_f(int32_t window);
// The window the dancer menus work on: the active front window when it shows a dance with a
// selected dancer; -1 otherwise.
int32_t drc_menu_window_get_f();

// Installs the menu functions of menus 13, 14, 15, 16, 32 and 48.
void drc_dancer_menus_install();
