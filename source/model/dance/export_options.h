// Export options: how a dance document was last exported (format, frame range, in-betweens,
// frame size, target file, render settings), kept in the document's export-options directory
// ('EFDI', a child of its root record) so that Export and Export Again find them again after a
// save. The same directory, re-kinded, holds the conversion settings. Also the export through
// a document-export filter.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dt_data/dt_data.h"
#include "file/file_manager.h"

constexpr int32_t EF_EXPORT_FILE_DIRECTORY_KIND = fourcc("EFDI");
constexpr int32_t EF_EXPORT_FILE_OPTIONS_SIZE = 382;
constexpr int32_t EF_RENDER_SETTINGS_KIND = fourcc("RSTS");

// Frame sizes.
enum : int16_t { EFO_DIMENSIONS_SCREEN = 0, EFO_DIMENSIONS_WINDOW = 1, EFO_DIMENSIONS_CUSTOM = 2 };

#pragma pack(push, 2)
struct EFO_EXPORT_FILE_OPTIONS_TYPE_STRUCT {
    DT_DATA_HEADER_TYPE_STRUCT data_header;
    uint8_t initialized;         // the defaults were set
    uint8_t all_frames;          // end_frame follows the dance's last key frame
    uint8_t only_record_changes; // 0 from the first initialisation on
    char open_after_export;      // open the written movie when the export ends
    int16_t demensions_kind;     // EFO_DIMENSIONS_*
    int16_t height;              // frame size, pixels
    int16_t width;
    int16_t window_height; // the exported window's view, measured at initialisation
    int16_t window_width;
    int16_t screen_height; // the main screen, measured at initialisation
    int16_t screen_width;
    int32_t start_frame;           // 0-based, inclusive
    int32_t end_frame;             // 0-based, inclusive
    int32_t last_key_frame;        // 0-based
    int16_t inbetween_frames;      // interpolated frames between two dance frames
    char file_name[256];           // the name last chosen; empty: propose the default
    int16_t frames_per_second;     // frame rate x in-betweens / 60, truncated
    int32_t file_format;           // 0: none chosen
    float frames_per_second_float; // the dance's frames per second
};
#pragma pack(pop)
static_assert(sizeof(EFO_EXPORT_FILE_OPTIONS_TYPE_STRUCT) == EF_EXPORT_FILE_OPTIONS_SIZE);
static_assert(offsetof(EFO_EXPORT_FILE_OPTIONS_TYPE_STRUCT, initialized) == 84);
static_assert(offsetof(EFO_EXPORT_FILE_OPTIONS_TYPE_STRUCT, demensions_kind) == 84 + 4);
static_assert(offsetof(EFO_EXPORT_FILE_OPTIONS_TYPE_STRUCT, start_frame) == 84 + 18);
static_assert(offsetof(EFO_EXPORT_FILE_OPTIONS_TYPE_STRUCT, inbetween_frames) == 84 + 30);
static_assert(offsetof(EFO_EXPORT_FILE_OPTIONS_TYPE_STRUCT, file_name) == 84 + 32);
static_assert(offsetof(EFO_EXPORT_FILE_OPTIONS_TYPE_STRUCT, frames_per_second) == 84 + 288);
static_assert(offsetof(EFO_EXPORT_FILE_OPTIONS_TYPE_STRUCT, file_format) == 84 + 290);
static_assert(offsetof(EFO_EXPORT_FILE_OPTIONS_TYPE_STRUCT, frames_per_second_float) == 84 + 294);

using EFO_EXPORT_FILE_OPTIONS_HNDL = zv_handle<EFO_EXPORT_FILE_OPTIONS_TYPE_STRUCT>;

// The options record of a directory (its kind-35 child), or null.
EFO_EXPORT_FILE_OPTIONS_HNDL efo_export_file_options_hndl_get_f(DT_DATA_HNDL directory);

// The document's 'EFDI' directory, made and appended to its root record when missing (with a
// copy of a kind-35 record an older document holds in its root, else fresh options); null with
// the error on the stack when it cannot be made (the document is left as it was).
DT_DATA_HNDL ef_export_file_options_directory_get_f(int32_t document);
// The same for a document that has export options (an older one's are moved into the directory);
// null, nothing made, for one that never had any.
DT_DATA_HNDL ef_export_file_options_directory_find_f(int32_t document);
// A new 'EFDI' directory holding fresh options, inserted nowhere; null on failure.
DT_DATA_HNDL ef_export_file_options_directory_create_f();
// Brings the options up to date for an export of document (-1 none) from window (-1 none):
// grows an older record, sets the defaults once, refreshes the last key frame, the measured
// window and screen sizes, the frame size of the size kind and the frame rates.
void ef_export_file_options_hndl_initialize(EFO_EXPORT_FILE_OPTIONS_HNDL options, int32_t document, int32_t window);

// Fields of the directory's options record (the directory must hold one).
int32_t efo_export_file_options_start_frame_get_f(DT_DATA_HNDL directory);
int32_t efo_export_file_options_end_frame_get_f(DT_DATA_HNDL directory);
int16_t efo_export_file_options_inbetween_frames_get_f(DT_DATA_HNDL directory);
uint8_t efo_export_file_options_open_after_export_get_f(DT_DATA_HNDL directory);
void efo_export_file_options_open_after_export_set(DT_DATA_HNDL directory, uint8_t open);
// The target file of the last export: 1 with out filled when the directory holds one and it is
// found (the stored path follows a moved file); else 0, out untouched.
uint8_t efo_export_file_options_file_get_f(DT_DATA_HNDL directory, FM_FILE_IDENTIFIER_TYPE* out);
// Stores the target file, making its record when missing. Returns the error state.
bool efo_export_file_options_file_set_e(DT_DATA_HNDL directory, const FM_FILE_IDENTIFIER_TYPE* file);

constexpr int32_t EF_STRING_EXPORT_FAILED = 15037; // "%s": the format's name

// Exports the document through the document-export filter (kind 1) of the options' format into
// file (the window is not used): the low byte of the filter's answer, 0 written; 1 when no
// such filter is registered. The filter's errors stay on the stack; a filter that answers a
// failure without saying why gets string 15037 reported for it.
uint8_t ef_export_file_f(int32_t document, int32_t window, FM_FILE_IDENTIFIER_TYPE* file, DT_DATA_HNDL directory);
// Reports string 15037 (an export of the format failed) with the format's name.
void ef_export_failed_report(int32_t format);
// How an export ended, for the log.
enum ef_export_outcome : int16_t { EF_EXPORT_DONE = 0, EF_EXPORT_CANCELLED = 1, EF_EXPORT_FAILED = 2 };
// One line in the log for an export that ended: "Exported" and the target's path (the
// document's name when the filter chose its own file), or that it was cancelled or failed.
// Leaves the error stack as it found it.
void ef_export_log_write(int32_t document, const FM_FILE_IDENTIFIER_TYPE* file, ef_export_outcome outcome);
