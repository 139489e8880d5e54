// Batch conversion (Convert Files…, command 273): one file, or every matching file of a folder
// and on request of its sub-folders, opened as a dance (natively or through an animation
// import filter), optionally re-targeted onto the figures of a mapping model, and written
// through the destination format's document-export filter, with a status window and an
// optional text log. The run's settings are the 'CNVF' directory kept in the preferences.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "file/file_manager.h"

constexpr int16_t EF_COMMAND_CONVERT = 273;
constexpr int32_t EF_CONVERT_SETTINGS_KIND = fourcc("CNVF");
constexpr int32_t EF_CONVERT_ANY_FORMAT = fourcc("****");
constexpr int32_t EF_CONVERT_NATIVE_FORMAT = fourcc("DAN2");
constexpr int32_t EF_STRING_CONVERT_TITLE = 17087;
constexpr int32_t EF_STRING_DESTINATION_TAKEN = 17097; // "%s": a destination written earlier in the run

// Variables and file paths of the settings.
enum : int32_t {
    EF_CONVERT_LOG = 0,              // char: write a log
    EF_CONVERT_RETARGET = 1,         // char: re-target onto the mapping model
    EF_CONVERT_RECURSE = 2,          // char: include sub-folders
    EF_CONVERT_SAVE_MODEL = 3,       // char: save the mapping model after the run
    EF_CONVERT_SOURCE_FORMAT = 4,    // long: the source format, '****' any
    EF_CONVERT_JOINT_MAP_MODE = 5,   // long: joint-map editor mode, 0-3
    EF_CONVERT_USE_CURRENT_FILE = 6, // char: the front document's file is the source
    EF_CONVERT_KEEP_STATUS_MODE = 7, // char: leave the status mode alone while files are read and written
};
constexpr int32_t EF_CONVERT_PATH_SOURCE = fourcc("CNVS");
constexpr int32_t EF_CONVERT_PATH_DESTINATION = fourcc("CNVD");
constexpr int32_t EF_CONVERT_PATH_LOG = fourcc("CNVL");
constexpr int32_t EF_CONVERT_PATH_MODEL = fourcc("CNVM");
constexpr int32_t EF_CONVERT_PATH_RUN_LOG = fourcc("FLZV");

// The number of errors logged in the current run.
extern int32_t ef_error_count;

// 273: runs the Convert dialog over the settings and, when confirmed, the conversion under a
// status window. Phase 0 answers 1; phase 1 answers 1, or 0 when the settings cannot be made.
uint8_t ef_export_file_convert_command_function(int16_t command, intptr_t parameter, int32_t target, char phase);
// The preferences' 'CNVF' settings, made and stored when missing; null when they cannot be.
DT_DATA_HNDL ef_convert_settings_get_f();
// One run: its log prepared (rewritten), the mapping model read, the walk, the model saved
// (variable 3) and closed, the end logged ("Conversion Cancelled" in place of "Conversion
// Finished" after the user's cancel) and, with errors, one summary error recorded. The
// walk's answer, or 0 (the error recorded) when the log or the model cannot be prepared.
uint8_t ef_convert_directory_files_f(const FM_FILE_IDENTIFIER_TYPE* source, int32_t source_format,
                                     const FM_FILE_IDENTIFIER_TYPE* destination, int32_t destination_format,
                                     DT_DATA_HNDL settings, uint8_t recurse, int32_t unused,
                                     const FM_FILE_IDENTIFIER_TYPE* log_file,
                                     const FM_FILE_IDENTIFIER_TYPE* mapping_file);
// Converts one folder (its sub-folders with recurse) or one file; 0 when a destination folder
// cannot be made, else 1.
uint8_t ef_convert_directory_files_recusive_f(const FM_FILE_IDENTIFIER_TYPE* source, int32_t source_format,
                                              const FM_FILE_IDENTIFIER_TYPE* destination, int32_t destination_format,
                                              DT_DATA_HNDL settings, uint8_t recurse, int32_t unused,
                                              const FM_FILE_IDENTIFIER_TYPE* log_file, int32_t mapping_document,
                                              const FM_FILE_IDENTIFIER_TYPE* root_destination);
// Converts one file; 0 when it was skipped (invisible), the user cancelled or an error was
// pending before (left as it was, nothing written), else 1 (errors are logged and counted, not
// returned). A write that fails or is cancelled leaves the destination
// as it was before.
uint8_t ef_convert_file_f(const FM_FILE_IDENTIFIER_TYPE* source, int32_t unused,
                          const FM_FILE_IDENTIFIER_TYPE* destination, DT_DATA_HNDL settings,
                          const FM_FILE_IDENTIFIER_TYPE* log_file, int32_t mapping_document);
// A new dance document of the model's figures moving as the dance's do, through joint maps
// (editor mode 0-3) and the paste parameters (null: the defaults); -1 with an error (the user's
// cancel when no map; a paste that moves nothing is an error too).
int32_t ef_dance_duplicate_to_different_models_f(int32_t dance, int32_t model, DT_DATA_HNDL paste_parameters,
                                                 char joint_map_mode);
// Log entries (nothing without a log file): text ":\r", the file's full path, "\r".
void ef_file_message_log(const FM_FILE_IDENTIFIER_TYPE* log_file, const FM_FILE_IDENTIFIER_TYPE* file,
                         const char* text);
// Counts the pending error, logs "***ERROR:\r" and its message, clears the stack.
void ef_error_log(const FM_FILE_IDENTIFIER_TYPE* log_file);
// The long form: the message, the source, the destination, a text and a further path.
void ef_convert_error_log(const FM_FILE_IDENTIFIER_TYPE* log_file, const FM_FILE_IDENTIFIER_TYPE* source,
                          const FM_FILE_IDENTIFIER_TYPE* destination, const char* text,
                          const FM_FILE_IDENTIFIER_TYPE* other);
