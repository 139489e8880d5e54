// The File menu's commands (new, open, close, save, save as, save all, close all, quit) and a
// few application commands (about, control panel, file browser, data browser, new stance
// palette, new palette menu); the routine that opens any file the user gives the program,
// routing it by its format; and the standard windows of a new or opened dance or stance
// palette. Handlers take the command manager's form: phase 1 runs, phase 0 answers whether
// enabled, other phases 255. A file no reader takes gets a clear error.
#pragma once

#include <cstdint>

#include "core/command_manager.h"
#include "documents/document.h"
#include "dt_data/dt_data.h"
#include "file/file_manager.h"

// Commands.
enum : int16_t {
    FC_COMMAND_NEW = 1,
    FC_COMMAND_OPEN = 2,
    FC_COMMAND_CLOSE = 3,
    FC_COMMAND_SAVE = 4,
    FC_COMMAND_SAVE_AS = 5,
    FC_COMMAND_SAVE_ALL = 6,
    FC_COMMAND_QUIT = 11,
    FC_COMMAND_SELECT_ALL = 17,
    FC_COMMAND_NEW_STANCE = 37,
    FC_COMMAND_ABOUT = 38,
    FC_COMMAND_CONTROL_PANEL = 52,
    FC_COMMAND_PALETTE_MENU = 56,
    FC_COMMAND_CLOSE_ALL = 66,
    FC_COMMAND_AUDIO_CD_TRACK = 154,
    FC_COMMAND_FILE_BROWSER = 176,
    FC_COMMAND_DATA_BROWSER = 213,
};
// Window kinds the file commands make or look for.
enum : int16_t {
    FC_WINDOW_FIGURE_EDITOR = 1,
    FC_WINDOW_STAGE = 2,
    FC_WINDOW_STANCE_PALETTE = 3,
    FC_WINDOW_TIMELINE = 4,
    FC_WINDOW_STANCE_EDIT = 5,
    FC_WINDOW_CONTROL_PANEL = 7,
    FC_WINDOW_FLOATING = 8,
    FC_WINDOW_FILE_BROWSER = 14,
};
// Texts: the template folder and file, the file browser's title, the errors of an absent
// reader (with the file's name), of a plug-in opened as a file, of a file that does not exist
// and of a folder (with their names).
constexpr int32_t FC_STRING_TEMPLATE_FOLDER = 15151;
constexpr int32_t FC_STRING_TEMPLATE_FILE = 15152;
constexpr int32_t FC_STRING_FILE_BROWSER_TITLE = 17000;
constexpr int32_t FC_STRING_NO_READER = 17100;
constexpr int32_t FC_STRING_PLUG_IN_NOT_OPENED = 17102;
constexpr int32_t FC_STRING_MIDI_WITHOUT_DANCE = 17103; // a MIDI file opened with no dance in front (%s)
constexpr int32_t FC_STRING_NOT_FOUND = 17054;
constexpr int32_t FC_STRING_FOLDER = 17055;
constexpr int32_t FC_STRING_DAMAGED = 17075; // a file that ends early or reads wrong: its name (%s)
// The preference record holding the file browser's placement.
constexpr int32_t FC_FILE_BROWSER_PLACEMENT_KIND = fourcc("FBWS");

extern CM_COMMAND_TABLE_TYPE fc_file_command_always_active_command_table;
extern CM_COMMAND_TABLE_TYPE fc_file_command_command_table;

// Start-up: puts both tables in the command directory and the data browser's handler in the
// general table, makes fc_open_e the opener of the files of open-documents events, and gives
// the documents the making of windows and the closing of open dances.
void fc_initialize();

// Opens any file (permission 0 read-write, 1 read-only): documents through the document
// manager (a read-write open that fails is retried read-only), other files through the
// picture, script (script-format files only), import-filter, animation, movie and model
// readers; a shared library is refused, never loaded. A missing file or a folder is reported
// with its name (strings 17054, 17055); a file nothing takes gets error 6 of manager 9. Every
// error quotes the file (action 2, "opening"), and the log gets a line for each file opened
// or not. Returns the error state.
bool fc_open_e(const FM_FILE_IDENTIFIER_TYPE* identifier, int16_t permission);
// Before a dance is opened or created, closes the open dances as the preferences say (asking
// when they say so or are absent); false when the user cancelled. The command is not read.
bool fc_close_open_dances_f(int16_t command);
// Makes the chosen windows of a document at the dance placement, then arranges them.
void fc_file_command_windows_create(int32_t document, bool stage, bool timeline, bool figure_editor, bool stance_edit);
// The windows of a new or opened dance, as the general preferences say (stage and timeline
// without them).
void fc_file_command_dance_windows_create(int32_t document);
// A stance palette's window (when it has none) and the editors the preferences ask for.
void fc_file_command_stance_windows_create(int32_t document);
// Reads an animation into a new dance with its windows; the dance, or -1 (nothing left behind).
int32_t fc_file_animation_file_read_f(const FM_FILE_IDENTIFIER_TYPE* identifier);
// Reads a 3D model into a new dance with its windows, named after the model file; the dance,
// or -1 with the error stack as it was when no model came.
int32_t fc_file_model_file_read_f(const FM_FILE_IDENTIFIER_TYPE* identifier, int16_t flag);


// The handlers of the tables (target: a document id for 3..6, none for the others).
uint8_t fc_command_function_open(int16_t command, intptr_t parameter, int32_t target, char phase);
uint8_t fc_command_function_new(int16_t command, intptr_t parameter, int32_t target, char phase);
uint8_t fc_command_function_new_stance(int16_t command, intptr_t parameter, int32_t target, char phase);
uint8_t fc_command_function_palette_menu(int16_t command, intptr_t parameter, int32_t target, char phase);
uint8_t fc_command_function_close_all(int16_t command, intptr_t parameter, int32_t target, char phase);
uint8_t fc_command_function_about(int16_t command, intptr_t parameter, int32_t target, char phase);
uint8_t fc_command_control_panel(int16_t command, intptr_t parameter, int32_t target, char phase);
uint8_t fc_command_function_quit(int16_t command, intptr_t parameter, int32_t target, char phase);
uint8_t fc_command_browser(int16_t command, intptr_t parameter, int32_t target, char phase);
uint8_t fc_command_function_save_as(int16_t command, intptr_t parameter, int32_t target, char phase);
uint8_t fc_command_function_save(int16_t command, intptr_t parameter, int32_t target, char phase);
uint8_t fc_command_function_save_all(int16_t command, intptr_t parameter, int32_t target, char phase);
uint8_t fc_command_function_close(int16_t command, intptr_t parameter, int32_t target, char phase);
uint8_t fc_command_function_data_browser(int16_t command, intptr_t parameter, int32_t target, char phase);
