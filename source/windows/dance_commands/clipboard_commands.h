// The dance clipboard commands: cut, copy, paste and clear of motion between dances (and of
// a note's text while one is being typed), and the default paste parameters. Cut and Copy
// put the motion on the clipboard as a dance record image under 'DANC' and keep it in the
// program's dance clipboard; Paste takes the clipboard's image when there is one.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "file/file_manager.h"

enum : int16_t {
    DNC_COMMAND_CUT = 13,
    DNC_COMMAND_COPY = 14,
    DNC_COMMAND_PASTE = 15,
    DNC_COMMAND_CLEAR = 16,
    DNC_COMMAND_CLEAR_ALL = 94,
    DNC_COMMAND_CLEAR_BODY = 95,
    DNC_COMMAND_CLEAR_LOCATIONS = 96,
    DNC_COMMAND_CLEAR_TURNS = 97,
    DNC_COMMAND_CLEAR_ALTITUDES = 98,
    DNC_COMMAND_CLEAR_NOTES = 99,
    DNC_COMMAND_PASTE_SPECIAL = 100,
    DNC_COMMAND_PASTE_FILE = 169,
    DNC_COMMAND_PASTE_DEFAULT = 183,
    DNC_COMMAND_PASTE_SPECIAL_REQUEST = 184,
    DNC_COMMAND_PASTE_BROWSER = 185,
    DNC_COMMAND_PASTE_DEFAULTS = 186,
    DNC_COMMAND_LOCATION_RELATIVE = 187,
    DNC_COMMAND_LOCATION_ABSOLUTE = 188,
    DNC_COMMAND_FACING_RELATIVE = 189,
    DNC_COMMAND_FACING_ABSOLUTE = 190,
    DNC_COMMAND_SCALE_FLOOR = 191,
    DNC_COMMAND_SCALE_HEIGHT = 192,
    DNC_COMMAND_ADJUST_TIMING = 193,
    DNC_COMMAND_CLEAR_SNAP_RECORDS = 235,
    DNC_COMMAND_FACING_PATH = 247,
    DNC_COMMAND_ADD_COMMENTS = 248,
    DNC_COMMAND_CLEAR_SNAPS = 255,
};

constexpr int16_t DNC_MENU_CLEAR_CHANNELS = 25;
// Answers: 1 change this dance to the clipboard's rate, 2 cancel, 3 keep the frame numbers; ^0 the
// clipboard's rate, ^1 this dance's.
constexpr int16_t DNC_ALERT_FRAME_RATE_SLOWER = 1260;
constexpr int16_t DNC_STRING_COPY_PICTURE = 17032;

struct PSP_PASTE_PARAM_TYPE_STRUCT;
// What other parts hand the paste commands (169, 183-185) as the parameter: a file to paste
// from (an empty name: none), paste parameters or none (the defaults), the destination
// selection or none (the window's), the source range or none (all of the source), and
// nonzero to ask no joint-map questions.
struct DNC_PASTE_REQUEST_TYPE {
    FM_FILE_IDENTIFIER_TYPE file;
    PSP_PASTE_PARAM_TYPE_STRUCT* parameters;
    DT_DATA_HNDL destination;
    DT_DATA_HNDL source;
    uint8_t no_questions;
};

// 13, target a window: a typed note's selected text, else the selection's motion in the
// window's channels to the clipboard, removed from the dance (one undo step). Off without
// frames selected.
uint8_t dn_command_function_dance_cut(int16_t command, intptr_t parameter, int32_t window, char phase);
// 14: the copy below; when it is off, a picture of the window's view goes to the clipboard
// instead (the item reads "Copy Picture"). Always on.
uint8_t dn_command_function_dance_copy(int16_t command, intptr_t parameter, int32_t window, char phase);
// The copy itself: a typed note's selected text, else the selection's motion in the window's
// channels (and a picture of the view) to the clipboard. Off without frames selected.
uint8_t dn_command_function_dance_copy_real_f(int16_t command, intptr_t parameter, int32_t window, char phase);
// 16, 94 every channel; 95 body angles, 96 locations, 97 turns, 98 altitudes, 99 notes, 235 and
// 255 snap records: removes those keys of the selection, one undo step. Off without frames
// selected; with a typed note, 16 deletes its selected text.
uint8_t dn_command_function_dance_clear(int16_t command, intptr_t parameter, int32_t window, char phase);
// 15 (and 169, 183, 184, 185 with a DNC_PASTE_REQUEST_TYPE): pastes the clipboard's motion, or
// the file's, into the destination selection by the paste parameters, one undo step. 100 and
// 184 first run the Paste Special dialog over the last Paste Special's parameters and paste
// with them on OK. 15 and 100 are off with both clipboards empty (100 also without a selected
// dancer); a damaged 'DANC' image is refused with an error.
uint8_t dn_command_function_dance_paste(int16_t command, intptr_t parameter, int32_t window, char phase);
// 186-193, 247, 248: the default paste parameters' switches, each item checked by its state.
// Off when there are no defaults.
uint8_t dnc_command_function_paste_defaults_f(int16_t command, intptr_t parameter, int32_t target, char phase);

// Readies the source of a paste, the one way a paste and its preview take: checks the
// parameters against the two frame rates (verify below), with `joint_maps` gathers the joint
// maps (asking as the parameters' `always_show_joint_maps` says), and turns a stance palette's
// names into notes. False when the user cancelled, a map is missing or an error was recorded.
bool dnc_paste_prepare_f(int32_t destination_document, DT_DATA_HNDL destination, int32_t source_document,
                         DT_DATA_HNDL source_selection, DT_DATA_HNDL parameters, bool ask, bool joint_maps);
// Before a paste: whether the source (source_document's dancers) can be compressed to the
// destination's slower frame rate keeping every key, the source left as it is (the paste
// compresses it). When it cannot, the note alert 1260 asks (when `ask`) how to paste; without
// asking the timing is not fitted. False when the user cancelled.
bool dnc_paste_params_verify_f(int32_t destination_document, DT_DATA_HNDL destination, int32_t source_document,
                               DT_DATA_HNDL source_selection, DT_DATA_HNDL parameters, bool ask);
// Before a paste: a stored joint map for each selected destination dancer whose figure differs
// from its source dancer's, the joint-map editor shown by question mode (0 shift or the map
// asks, 1 always, 2 never, 3 when none is stored); the group of the parameters mapped onto
// each destination figure. False when a map is missing or the editor was cancelled.
bool dnc_joint_maps_get_f(int32_t destination_document, DT_DATA_HNDL destination, int32_t source_document,
                          DT_DATA_HNDL source_selection, int16_t question_mode, DT_DATA_HNDL parameters);
// The text as range notes over each selected source dancer's range; nothing for "".
void dnc_dance_paste_notes_add(int32_t source_document, DT_DATA_HNDL source_selection, const char* text);
// A stance palette's stance names, over its first dancer's selected frames (end included),
// become frame notes with user value 1.
void dnc_dance_convert_stance_names_to_notes(int32_t source_document, DT_DATA_HNDL source_selection);
// After a paste into the destination (before: the destination as it was): the dance's length
// brought up to date; with no dancer before, every window updated and the dancer count handled;
// else the windows updated from before to destination and the dance's own selection record
// (made when missing) set to the source selection moved to before's start, at most as many
// entries as before has, under before's dancer ids. False when that record could not be made.
bool dnc_update_all_f(int32_t document, int32_t window, DT_DATA_HNDL destination, DT_DATA_HNDL before,
                      DT_DATA_HNDL source_selection);

// The motion last cut or copied (the dance clipboard), null when none; the clipboard keeps it.
DT_DATA_HNDL dnc_dance_clipboard_get_f();
// The joint colours ('COLR') of the first dancer last copied, null when it had none; the
// clipboard keeps them.
DT_DATA_HNDL dnc_dance_clipboard_joint_colors_get_f();
// Empties the dance clipboard (the system clipboard is left alone).
void dnc_dance_clipboard_dispose();

// Registers the clipboard commands' rows in the lists of the windows that offer them.
void dnc_clipboard_command_rows_install();
