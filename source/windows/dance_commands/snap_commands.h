// The Snap menu (menu 54): the snap engine's operations on the dance selection of the window
// the command is sent to, each one undoable step that refreshes the dance's windows. Four
// option commands switch flags of the snap defaults kept in the preferences ('SNPC', a whole
// snap record stored big-endian); the snap-to-figure dialog starts from 'SNPF'. Handlers have
// the common form (command, parameter, target window, phase): phase 0 answers whether the
// command is enabled, phase 1 runs it (1 done, 0 failed or cancelled), other phases 255.
#pragma once

#include <cstdint>

#include "core/types.h"
#include "dt_data/dt_data.h"
#include "snap/snap.h"

enum : int16_t {
    SNPC_COMMAND_RESNAP = 230,
    SNPC_COMMAND_SNAP_TO_PREVIOUS = 231,
    SNPC_COMMAND_SNAP_TO_NEXT = 232,
    SNPC_COMMAND_SNAP = 233,
    SNPC_COMMAND_AUTO_SNAP = 234,
    SNPC_COMMAND_SNAP_ALTITUDE = 236,
    SNPC_COMMAND_KEYFRAMES_ONLY = 237,
    SNPC_COMMAND_ADJUST_FOLLOWING = 238,
    SNPC_COMMAND_SNAP_LEFT_TOE_TIP = 239, // 239..246: the human joints below
    SNPC_COMMAND_SNAP_RIGHT_TOE_TIP = 240,
    SNPC_COMMAND_SNAP_LEFT_TOE = 241,
    SNPC_COMMAND_SNAP_RIGHT_TOE = 242,
    SNPC_COMMAND_SNAP_LEFT_ANKLE = 243,
    SNPC_COMMAND_SNAP_RIGHT_ANKLE = 244,
    SNPC_COMMAND_SNAP_LEFT_HAND = 245,
    SNPC_COMMAND_SNAP_RIGHT_HAND = 246,
    SNPC_COMMAND_HUMAN_FIRST = SNPC_COMMAND_SNAP_LEFT_TOE_TIP,
    SNPC_COMMAND_HUMAN_LAST = SNPC_COMMAND_SNAP_RIGHT_HAND,
    SNPC_COMMAND_SNAP_LOCATION = 249,
    SNPC_COMMAND_SNAP_TO_FIGURE = 261,
};

constexpr int32_t SNPC_DATA_KIND_DEFAULTS = fourcc("SNPC");
constexpr int32_t SNPC_DATA_KIND_FIGURE_DEFAULTS = fourcc("SNPF");

// The joint of the built-in human skeleton a command 239..246 plants, and where on it (0 the
// joint, 1 the far end of its segment).
struct SNPC_HUMAN_JOINT_TYPE {
    int16_t command;
    int16_t joint;
    float position_on_joint_axis;
};
inline constexpr SNPC_HUMAN_JOINT_TYPE snpc_human_joints[] = {
    {SNPC_COMMAND_SNAP_LEFT_TOE_TIP, 43, 1.0f}, {SNPC_COMMAND_SNAP_RIGHT_TOE_TIP, 39, 1.0f},
    {SNPC_COMMAND_SNAP_LEFT_TOE, 43, 0.0f},     {SNPC_COMMAND_SNAP_RIGHT_TOE, 39, 0.0f},
    {SNPC_COMMAND_SNAP_LEFT_ANKLE, 42, 0.0f},   {SNPC_COMMAND_SNAP_RIGHT_ANKLE, 38, 0.0f},
    {SNPC_COMMAND_SNAP_LEFT_HAND, 18, 0.0f},    {SNPC_COMMAND_SNAP_RIGHT_HAND, 13, 0.0f},
};

// 230: a snap pass over every selected dancer of the window's range selection.
uint8_t snpc_command_function_resnap_f(int16_t command, intptr_t parameter, int32_t window, char phase);
// 231: each selected dancer copies the last snap record before its range; on while the first
// selected dancer has one.
uint8_t snpc_command_function_snap_to_previous_f(int16_t command, intptr_t parameter, int32_t window, char phase);
// 232: the same with the first record after the range; on with exactly one dancer that has one.
uint8_t snpc_command_function_snap_to_next_f(int16_t command, intptr_t parameter, int32_t window, char phase);
// 233: snaps the one selected dancer at the joint selected in the document's front figure
// editor showing that dancer; the item reads "<name> <joint>". Off otherwise.
uint8_t snpc_command_function_snap_f(int16_t command, intptr_t parameter, int32_t window, char phase);
// 234: automatic snapping of the lowest joint, then a pass.
uint8_t snpc_command_function_auto_snap_f(int16_t command, intptr_t parameter, int32_t window, char phase);
// 236, 249, 237, 238: flip altitude / location (x and z each) / key-frames-only / adjust-
// following (x and z each) over the selection and in the defaults; the item's check mark shows
// the flag in both phases.
uint8_t snpc_command_function_options_f(int16_t command, intptr_t parameter, int32_t window, char phase);
// 239..246: plants the human joint of the table on every selected dancer able to take it
// (the joint-map editor asked first where it cannot, or for every mapped figure with shift).
uint8_t snpc_command_function_snap_to_human_joint_f(int16_t command, intptr_t parameter, int32_t window, char phase);

// Opens the step for the selection: the edit bracket, undo of every selected dancer's snapped
// channels, the selection as the undo data. False when the bracket cannot open, or (the step
// then rolled back, the error pending) when the undo preparation fails.
bool snpc_snap_command_begin_f(int32_t document, DT_DATA_HNDL selection);
// Closes the step under the command (rolled back with an error pending: false); then every
// window of the dance is redrawn and enabling redone. True when the step stood.
bool snpc_snap_command_end_f(int32_t document, DT_DATA_HNDL selection, int16_t command);
// The snap defaults: the stored flags with every other field reset, or the engine's defaults
// when none are stored. True.
bool snpc_snap_info_default_get_f(SNP_SNAP_INFO_TYPE* record);
// Stores the record as the snap defaults; whether it was stored.
bool snpc_snap_info_default_set_f(const SNP_SNAP_INFO_TYPE* record);
// The defaults overlaid by the first selected dancer's record at its range start, anchor none.
bool snpc_snap_info_animation_default_get_f(int32_t document, DT_DATA_HNDL selection, SNP_SNAP_INFO_TYPE* record);
// The snap-to-figure defaults ('SNPF': flags, joints and anchor offset kept), else the engine's
// with joints 0 and altitude snapped. True.
bool snpc_snap_to_figure_info_default_get_f(SNP_SNAP_INFO_TYPE* record);
// Makes sure every selected dancer's skeleton can take the human joint, opening the joint-map
// editor where needed; false without the human skeleton or when the user cancels an editor.
bool sncp_snap_joint_maps_get_f(int32_t document, DT_DATA_HNDL selection, int16_t human_joint);

// Registers the Snap menu's rows in the lists of the windows that offer them.
void dnc_snap_command_rows_install();
