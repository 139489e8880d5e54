// File > Export… and Export Again: the front dance written in another format, either recorded
// by playing its stage or camera window with a frame recorder attached (movies, image
// sequences), the export then running from idle time under a status window that counts the
// frames and whose Cancel ends it at the frame in progress, or written at once by a
// document-export filter. Both keep their settings in the document's export options.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "file/file_manager.h"

constexpr int16_t EF_COMMAND_EXPORT = 92;
constexpr int16_t EF_COMMAND_EXPORT_AGAIN = 262;
constexpr int32_t EF_STRING_ALREADY_PLAYING = 15036; // a window of the dance plays already
constexpr int32_t EF_STRING_EXPORT_AGAIN = 5662;     // Export Again's name: one %s, the target's name

// Answers of ef_export_image_file_f.
constexpr int32_t EF_RECORDING_STARTED = 0;
constexpr int32_t EF_NO_RECORDER = 1;
constexpr int32_t EF_RECORDING_FAILED = 4;

// Command 92 on a dance document: the options brought up to date, the Export dialog (naming
// the front stage or camera window a movie or image format records), the target file asked for
// when the format wants one, then the export started. Phase 0 answers 1, phase 1 0 when there
// is no window, no options or the dialog was cancelled, else 1; other phases 255.
uint8_t ef_export_file_command_function(int16_t command, intptr_t parameter, int32_t document, char phase);
// Command 262: the last export of the document again, to its target file, from the window it
// recorded while that is open, asking nothing. Enabled while the target file can be found, its
// menu item then naming it; disabled (the plain text) when it cannot.
uint8_t ef_export_file_command_function_export_again(int16_t command, intptr_t parameter, int32_t document, char phase);
// Starts a recorded export of the document from the window into the file with the directory's
// options: 0 started (it runs as the window plays), 1 the format has no recorder, 4 the
// recorder could not be set up, a window of the dance plays already (string 15036 recorded)
// or the playback did not start.
int32_t ef_export_image_file_f(int32_t document, int32_t window, FM_FILE_IDENTIFIER_TYPE* file, DT_DATA_HNDL directory);
// The name Export proposes: the options' file name when the format is the one remembered, else
// the document's name with the format's default extension (or its code, trailing blanks cut).
void ef_export_file_name_propose(int32_t document, DT_DATA_HNDL directory, int32_t remembered_format, char* out);

// Whether the format's filter wants the user asked for a file: its document-export filter, else
// its image recorder, answers 'FLTQ' (5 counts as yes, like any nonzero low byte); yes without
// any filter.
bool ef_export_save_dialog_wanted_f(int32_t format);

// Gives the export commands their handlers, and the recording windows their place under a
// status window; start-up and the tests' fixtures call it.
void ef_export_commands_install();
