// The dance commands: play (20), play the selection (57) and stop (21), undo (12), new dancer
// (18, 131), key frames at the selection (137-142), inserting empty frames (59), the stance
// commands (assuming the current stance, 19; adding a pose to a stance palette, 54 and 79), and
// the dance's playback, display and frame-rate settings. The dance table also holds Page Setup (8)
// and Print (9) (printing/dance_print.h) and Print Preview (51, printing/print_preview.h); the
// dancer, edit, clipboard and snap commands have headers of their own in this module. Each has the
// common handler form (command, parameter, target, phase): phase 0 asks whether it is enabled,
// phase 1 runs it, any other phase answers 255.
#pragma once

#include <cstdint>

#include "core/command_manager.h"
#include "dt_data/dt_data.h"
#include "file/file_manager.h"

enum : int16_t {
    DNC_COMMAND_PLAY = 20,
    DNC_COMMAND_PLAY_SELECTION = 57,
    DNC_COMMAND_STOP = 21,
    DNC_COMMAND_UNDO = 12,
    DNC_COMMAND_ASSUME = 19,
    DNC_COMMAND_LAST_KEY_FRAME = 53,
    DNC_COMMAND_ADD_TO_PALETTE = 54,
    DNC_COMMAND_REPLACE_STANCE = 79,
    DNC_COMMAND_DANCER_NEW = 18,
    DNC_COMMAND_DANCER_NEW_FIGURE = 131,
    DNC_COMMAND_IMPORT_FIGURES = 170,
    DNC_COMMAND_INSERT = 59,
    DNC_COMMAND_KEY_FRAME = 137,
    DNC_COMMAND_KEY_FRAME_ALL = 138,
    DNC_COMMAND_KEY_FRAME_BODY = 139,
    DNC_COMMAND_KEY_FRAME_LOCATION = 140,
    DNC_COMMAND_KEY_FRAME_HEIGHT = 141,
    DNC_COMMAND_KEY_FRAME_TURN = 142,
};

// The texts of Play Selection by the window it plays from (list 1261): the selection, the
// selected frames, the named dancer (its name in place of %s).
constexpr int16_t DNC_STRING_LIST_PLAY = 1261;
enum : int16_t { DNC_PLAY_TEXT_SELECTION = 0, DNC_PLAY_TEXT_FRAMES = 1, DNC_PLAY_TEXT_DANCER = 2 };

// What Play Selection plays from a window: the play mode (DW_PLAY_*) and the item's text.
struct DNC_PLAY_CHOICE_TYPE {
    int16_t mode;
    int16_t text;
};
using dnc_play_choice_function_type = DNC_PLAY_CHOICE_TYPE (*)(int32_t window, DT_DATA_HNDL selection);
// Registers what Play Selection plays from windows of the kind (null: none again); a kind
// without a choice plays the whole dance.
void dnc_play_choice_install(int16_t kind, dnc_play_choice_function_type choice);

// 20, 57, target the document: plays the dance (20) or the front window's selection (57) in the
// document's front stage window, from its current frame. Off while anything plays (then the
// playing window gets idle time) or without a window to play in; 57 also without a selection
// (or with a selection of one frame where it plays the selected frames).
uint8_t dn_command_function_dance_animate(int16_t command, intptr_t parameter, int32_t document, char phase);
// 21: stops the window that plays; off while nothing plays.
uint8_t dn_command_function_dance_animate_stop(int16_t command, intptr_t parameter, int32_t target, char phase);
// 12, target a window: undoes or redoes the last dance edit; the window takes back the
// selection the edit started with (redo brings the later one back). Off when nothing can be undone.
uint8_t dn_command_function_dance_undo(int16_t command, intptr_t parameter, int32_t window, char phase);
// 18, 131, 170, target the document: a new dancer (131: of the figure file the parameter names)
// selected at the front window's current frame; 170 merges the dancers of an animation file
// (the parameter, else asked for) into the dance as one undoable step, the last of them
// selected.
uint8_t dn_command_function_dancer_create(int16_t command, intptr_t parameter, int32_t document, char phase);
// 137-142, target a window: keys at each selected range's start in every channel (137, 138),
// body angles (139), locations (140), heights (141) or turns (142). Off outside dances.
uint8_t de_command_function_dance_key_frame(int16_t command, intptr_t parameter, int32_t window, char phase);
// 59, target a window: as many empty frames as the selection is long (at least 1) at its start;
// with shift held, the walk (172) instead.
uint8_t de_dance_edit_command_function_insert(int16_t command, intptr_t parameter, int32_t window, char phase);

// 19, target a window: gives the selected dancers the stance: the selected stance of the palette
// whose document id the parameter points to (an int32_t), else of the front palette window;
// nothing without one. In a stage window at its current frame only. One undo step. Off when the
// window's selection names no dancer.
uint8_t dn_command_function_dance_assume(int16_t command, intptr_t parameter, int32_t window, char phase);
// 54, 79, target a window of a dance: the pose of the selection's first dancer at its start (in
// a stage window at its current frame) goes into the open palette of the dancer's figure, a new
// one (then brought up) when none is open: after its last stance (54) or over its selected one
// (79). One undo step of the palette, whose window comes to the front. Off without a dancer
// selected and in palettes.
uint8_t dn_command_function_add_to_palette(int16_t command, intptr_t parameter, int32_t window, char phase);

enum : int16_t {
    DNC_COMMAND_CONTINUOUS_PLAY = 25,
    DNC_COMMAND_FRAME_RATE = 28,
    DNC_COMMAND_STAGE_NEW = 29,
    DNC_COMMAND_TIMELINE_NEW = 30,
    DNC_COMMAND_NUMBER_OF_FRAMES = 40,
    DNC_COMMAND_GHOST_PREVIOUS = 41,
    DNC_COMMAND_GHOST_NEXT = 42,
    DNC_COMMAND_SHOW_NAMES = 43,
    DNC_COMMAND_RETROGRADE = 55,
    DNC_COMMAND_WHOLE_SCREEN = 58,
    DNC_COMMAND_STAGE_WINDOW = 60,
    DNC_COMMAND_TIMELINE_WINDOW = 61,
    DNC_COMMAND_SMEAR = 80,
    DNC_COMMAND_STAY_AT_LAST_FRAME = 82,
};
// Prompts of the Number of Frames dialog (list 1260).
constexpr int16_t DNC_STRING_LIST_NUMBER_OF_FRAMES = 1260;
constexpr int32_t DNC_FRAMES_MAX = 268435455;
// The question asked before a dance takes a faster source's frame rate.
constexpr int16_t DNC_STRING_FRAME_RATE_QUESTION = 16202;
// The alert before a lower rate drops keys (^0 frames a second, ^1 keys dropped of ^2), and its
// answers.
constexpr int16_t DNC_ALERT_FRAME_RATE_DROPS = 1263;
enum : int16_t { DNC_FRAME_RATE_CONVERT = 1, DNC_FRAME_RATE_CANCEL = 2, DNC_FRAME_RATE_KEEP_FRAMES = 3 };

// 25: continuous play on or off (the preferences); on when a stage, pictures or camera window is open.
uint8_t dn_command_function_continuous_play(int16_t command, intptr_t parameter, int32_t target, char phase);
// 82: stopping at the last frame on or off; on with a stage window open.
uint8_t dn_command_function_stay_at_last_frame(int16_t command, intptr_t parameter, int32_t target, char phase);
// 58: playing on the whole screen on or off; on with a stage or camera window open.
uint8_t dn_command_function_dance_use_whole_screen(int16_t command, intptr_t parameter, int32_t target, char phase);
// 80: smeared playback on or off; on with a stage window open.
uint8_t dn_command_function_dance_smear(int16_t command, intptr_t parameter, int32_t target, char phase);
// 28, target the document: the frame-rate dialog. A rate typed retimes the keys to keep their
// times; when that would drop keys meeting on a frame, alert DNC_ALERT_FRAME_RATE_DROPS asks
// first: convert, cancel, or keep the frames (the rate relabelled, as a length typed does).
// One undo step; the dance's windows redrawn.
uint8_t dn_command_function_frame_rate_set_f(int16_t command, intptr_t parameter, int32_t document, char phase);
// 40, target the document: the number of frames, at least the last key frame + 1.
uint8_t dn_command_function_dance_number_of_frames_set(int16_t command, intptr_t parameter, int32_t document,
                                                       char phase);
// 41, 42, 43, target a window: the dance's ghost of the previous frame, of the next frame, or
// its dancers' names, on or off; the document's windows redrawn, the item checked while on.
uint8_t dn_command_function_ghosts_previous(int16_t command, intptr_t parameter, int32_t window, char phase);
uint8_t dn_command_function_ghosts_next(int16_t command, intptr_t parameter, int32_t window, char phase);
uint8_t dn_command_function_show_names(int16_t command, intptr_t parameter, int32_t window, char phase);
// 29, 30 (target the document) always open a new stage or timeline window; 60, 61 (target a
// window) bring the dance's stage or timeline forward, opening one when it has none. A new
// window takes the front window's selection, or its current frame without one.
uint8_t dn_command_function_dance_window_new(int16_t command, intptr_t parameter, int32_t target, char phase);
// 55, target a window: reverses the selection's keys in time in the window's channels, one
// undo step.
uint8_t de_command_function_dance_edit_retrograde(int16_t command, intptr_t parameter, int32_t window, char phase);
// Before the dance takes motion of a faster source (frames per minute): asks whether the dance
// should take the source's rate over the selection. False when the user said no.
bool dnc_dance_frame_rate_adjust_f(int32_t document, DT_DATA_HNDL selection, float source_rate);

// Makes the movie or sound file the dance's soundtrack (its clock), marks the dance changed;
// false when any step fails.
bool dnc_dance_timer_quicktime_set_f(int32_t document, const FM_FILE_IDENTIFIER_TYPE* file);

// The dance command table (the front dance document, any window kind), Page Setup among its
// commands, and the table that lets Stop answer while a stage window plays (first in the search).
extern CM_COMMAND_TABLE_TYPE dn_dance_command_table;
extern CM_COMMAND_TABLE_TYPE dn_dance_command_stop_animation_table;

// Installs the two tables in their places and the dancer menus' functions; may be called again.
void dnc_dance_commands_install();

// Register the rows of the stance commands and of the commands that open a dance's windows in
// the lists of the windows that offer them.
void dnc_stance_command_rows_install();
void dnc_settings_command_rows_install();
