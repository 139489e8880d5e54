// The filter registry: every import and export filter, frame recorder and preference panel,
// built in or served by a plug-in file, known by its kind (what it is for) and its format (a
// four-character code). One table per kind, newest first, in the directory 'FLTD'; a lookup by
// format finds the newest filter of that format. A plug-in's library is loaded on first use,
// counted, and unloaded when the last user lets go. Filters are called through one of three
// patterns: one filter, every filter of a kind, or the probable format's first; the component
// filters are asked last in the two that call every filter. Built anew at every start; never
// written to a file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dt_data/dt_data.h"
#include "external_code_interface/filter_entry.h"
#include "file/file_manager.h"

// Filter kinds (a long; 'IRC ' is a four-character code).
constexpr int32_t FLT_FILTER_KIND_EXPORT = ZV_FILTER_KIND_DOCUMENT_EXPORT;
constexpr int32_t FLT_FILTER_KIND_MODEL_IMPORT = ZV_FILTER_KIND_MODEL_IMPORT;
constexpr int32_t FLT_FILTER_KIND_FIGURE_IMPORT = ZV_FILTER_KIND_FIGURE_IMPORT;
constexpr int32_t FLT_FILTER_KIND_ANIMATION_IMPORT = ZV_FILTER_KIND_ANIMATION_IMPORT;
constexpr int32_t FLT_FILTER_KIND_IMAGE_IMPORT = ZV_FILTER_KIND_IMAGE_IMPORT;
constexpr int32_t FLT_FILTER_KIND_IMAGE_EXPORT = ZV_FILTER_KIND_IMAGE_EXPORT;
constexpr int32_t FLT_FILTER_KIND_MOVIE_IMPORT = ZV_FILTER_KIND_MOVIE_IMPORT;
constexpr int32_t FLT_FILTER_KIND_AUDIO_IMPORT = ZV_FILTER_KIND_AUDIO_IMPORT;
constexpr int32_t FLT_FILTER_KIND_OTHER_MOVIE_IMPORT = ZV_FILTER_KIND_OTHER_MOVIE_IMPORT;
constexpr int32_t FLT_FILTER_KIND_PREFERENCES = ZV_FILTER_KIND_PREFERENCE_PANEL;
constexpr int32_t FLT_FILTER_KIND_FAILED_PLUG_IN = ZV_FILTER_KIND_FAILED_PLUG_IN;
constexpr int32_t FLT_FILTER_KIND_IMAGE_RECORDER = ZV_FILTER_KIND_IMAGE_RECORDER;

constexpr int32_t FLT_FILTER_KIND_DIRECTORY_KIND = fourcc("FLTD");
constexpr int32_t FLT_STRING_IMPORT_SUFFIX = 15106; // after the names of the import kinds' filters
constexpr int32_t FLT_STRING_EXPORT_SUFFIX = 15107; // after the names of the export kinds' filters
constexpr int16_t FLT_ICON_EXTERNAL = 2703;         // a plug-in filter without an icon of its own
constexpr int32_t FLT_NAME_SIZE = 256;

#pragma pack(push, 2)
// One filter: a typed-data record without template whose data kind is the format code.
struct FTL_FILTER_DATA_TYPE {
    DT_DATA_SMALL_HEADER_TYPE header;
    uint8_t external;             // served by a plug-in file loaded on demand
    int32_t icon;                 // the large icon's resource id, 0 for none
    char name[FLT_NAME_SIZE];     // display name, NUL-terminated
    uint32_t entry;               // the entry point, a registered pointer number (0: none)
    int16_t dialog_template_id;   // the options panel's template, 0 for none
    int16_t second_resource_id;   // 1 for plug-in filters; kept for the filter, never read here
    FM_FILE_IDENTIFIER_TYPE file; // the plug-in file (the failed file for kind 11)
    uint32_t library;             // the loaded library, a registered pointer number (0: not loaded)
    int32_t load_count;           // outstanding loads of an external filter
    int32_t kind;                 // the kind registered under
};
#pragma pack(pop)
static_assert(sizeof(FTL_FILTER_DATA_TYPE) == 590);
static_assert(offsetof(FTL_FILTER_DATA_TYPE, external) == 44);
static_assert(offsetof(FTL_FILTER_DATA_TYPE, icon) == 46);
static_assert(offsetof(FTL_FILTER_DATA_TYPE, name) == 50);
static_assert(offsetof(FTL_FILTER_DATA_TYPE, entry) == 306);
static_assert(offsetof(FTL_FILTER_DATA_TYPE, dialog_template_id) == 310);
static_assert(offsetof(FTL_FILTER_DATA_TYPE, file) == 314);
static_assert(offsetof(FTL_FILTER_DATA_TYPE, library) == 578);
static_assert(offsetof(FTL_FILTER_DATA_TYPE, load_count) == 582);
static_assert(offsetof(FTL_FILTER_DATA_TYPE, kind) == 586);

using FTL_FILTER_DATA_HNDL = zv_handle<FTL_FILTER_DATA_TYPE>;

// The registry, null until first used.
extern DT_DATA_HNDL flt_filter_kind_directory_hndl;

// ---- Tables ----
// The 'FLTD' directory, made on the first call; null when it cannot be made.
DT_DATA_HNDL flt_filter_kind_directory_hndl_get_f();
// The kind's table, made (appended to 'FLTD') when missing; null when it cannot be made.
DT_DATA_HNDL flt_filter_table_hndl_get_f(int32_t kind);
// Disposes every table and record (libraries still loaded are unloaded, 'LIBD' sent); at exit.
void flt_filter_registry_dispose();

// ---- Registration ----
// Registers a filter at the front of its kind's table: the icon id (0: the format's large
// icon; an external filter with neither gets 2703), name (cut to 255), entry, panel template,
// second word and plug-in file (null: none). Failures on the stack, nothing registered.
void flt_filter_format_register_e(int32_t kind, int32_t format, bool external, int16_t icon_id, const char* name,
                                  exc_entry_type entry, int16_t dialog_template_id, int16_t second_id,
                                  const FM_FILE_IDENTIFIER_TYPE* file);
// A filter served by the plug-in file: external, no entry, second word 1. What plug-ins call
// while they answer 'FREG'.
void flt_filter_format_register_external_e(int32_t kind, int32_t format, const char* name,
                                           const FM_FILE_IDENTIFIER_TYPE* file, int16_t icon_id,
                                           int16_t dialog_template_id);
// Removes and disposes the newest (kind, format) record (its library unloaded); nothing when absent.
void flt_filter_unregister(int32_t kind, int32_t format);

// ---- Lookups (each names the kind's table into being) ----
// Filters of the kind, 0 when none.
int32_t flt_filter_count_get_f(int32_t kind);
// The index-th filter's format (newest first); 0 out of range.
int32_t flt_filter_format_get_by_index_f(int32_t kind, int32_t index);
// The newest record of that kind and format, or null.
FTL_FILTER_DATA_HNDL flt_filter_format_data_hndl_get_f(int32_t kind, int32_t format);
// Copies the name into text (256 bytes); the long form adds string 15106 for import kinds (2,
// 3, 4, 5, 7, 8, 9) and 15107 for export kinds (1, 6). Nothing written for an unknown filter.
void flt_filter_name_get(int32_t kind, int32_t format, char* text, bool long_form);
// Whether the file's format is known and a filter of that kind and format exists.
bool flt_filter_kind_file_check_f(const FM_FILE_IDENTIFIER_TYPE* file, int32_t kind);

// ---- Loading ----
// Loads an external record's library on its first load (the plug-in handshake runs), counting
// loads; a built-in record is left as it is. Returns the error state.
bool flt_filter_load_given_hndl_e(FTL_FILTER_DATA_HNDL record);
// Gives one load back; at the last the entry is cleared and the library unloaded ('LIBD').
// Null and unloaded records are ignored.
void flt_filter_unload_given_hndl(FTL_FILTER_DATA_HNDL record);
// Finds and loads the record; null when there is none (a record whose library failed to load
// comes back with a null entry and the error on the stack).
FTL_FILTER_DATA_HNDL flt_filter_load_f(int32_t kind, int32_t format);
// Finds the record again and unloads it.
void flt_filter_unload(int32_t kind, int32_t format);
// The record's entry; null for a null record.
exc_entry_type flt_filter_function_get_f(FTL_FILTER_DATA_HNDL record);
// Makes an external filter's resource module current (the caller saves and restores the
// previous one and has loaded the filter); nothing for a built-in filter.
void flt_filter_resource_module_current_set(FTL_FILTER_DATA_HNDL record);

// ---- Calling ----
// Load, call, unload: the filter's answer, 1 when there is no such filter.
int32_t flt_filter_load_and_call_f(int32_t kind, int32_t format, int32_t selector, intptr_t a1, intptr_t a2,
                                   intptr_t a3, intptr_t a4, intptr_t a5, intptr_t a6, intptr_t a7, intptr_t a8);
// Every filter of the kind in table order (a built-in entry serving consecutive formats is
// called once), then the component filters; with stop_on_success, 0 at the first filter that
// answers 0. Each filter starts on an empty error stack; the errors of the first to fail with any
// are what the caller sees. Answers the component filters' answer (1 when none takes the call).
int32_t flt_filter_load_and_call_all_filters_f(int32_t kind, int32_t selector, intptr_t a1, intptr_t a2, intptr_t a3,
                                               intptr_t a4, intptr_t a5, intptr_t a6, intptr_t a7, intptr_t a8,
                                               bool stop_on_success);
// The probable format's filter first (*probable_format 0: none), then every other filter of the
// kind until one answers 0, whose format is written back; then the component filters. 0 on success
// (the failed attempts' errors dropped); else the errors of the first to fail with any.
int32_t flt_filter_load_and_call_all_filters_with_probable_format_f(int32_t kind, int32_t* probable_format,
                                                                    int32_t selector, intptr_t a1, intptr_t a2,
                                                                    intptr_t a3, intptr_t a4, intptr_t a5, intptr_t a6,
                                                                    intptr_t a7, intptr_t a8);

// ---- Per-filter settings in the options directory a filter is handed ----
// The directory the filter-globals word stands for (the word is the directory itself).
DT_DATA_HNDL fdt_filter_export_file_directory_get_f(intptr_t globals);
// The directory's record of that kind and id; else a copy of the preferences' record inserted
// at the directory's front; null when neither exists.
DT_DATA_HNDL fdt_filter_data_get_f(DT_DATA_HNDL directory, int32_t kind, int32_t id);
// A new record without template (size bytes, fixed items of element_size) appended with the id;
// null on failure (reported).
DT_DATA_HNDL fdt_filter_data_add_f(DT_DATA_HNDL directory, int32_t kind, int32_t id, int32_t size,
                                   int32_t element_size);

// ---- The filter dialog's and export's calls of one filter (the record's format is its kind) ----
// 1: set up the panel; the low byte.
uint8_t cfl_call_filter_dialog_initialize_f(FTL_FILTER_DATA_HNDL filter, DT_DATA_HNDL globals, void* panel,
                                            int16_t item_base, intptr_t panel_value,
                                            const FM_FILE_IDENTIFIER_TYPE* file, intptr_t second_panel_value);
// 2: the panel goes; nothing for a null filter.
void cfl_call_filter_dialog_cleanup(FTL_FILTER_DATA_HNDL filter, DT_DATA_HNDL globals, void* panel, int16_t item_base);
// 4: an item of the panel was hit (its number relative to the panel); the low byte.
uint8_t cfl_call_filter_dialog_item_hit_f(FTL_FILTER_DATA_HNDL filter, DT_DATA_HNDL globals, void* panel,
                                          int16_t item_base, int16_t* item);
// 5: whether the width and height apply; the low byte.
uint8_t cfl_call_filter_dimensions_visable_f(FTL_FILTER_DATA_HNDL filter, DT_DATA_HNDL globals);
// 6: writes the document to the file; the low 16 bits (0 written).
int16_t cfl_call_filter_output_do_f(FTL_FILTER_DATA_HNDL filter, DT_DATA_HNDL globals, int32_t document,
                                    const FM_FILE_IDENTIFIER_TYPE* file);
// 7: whether the in-between frame items are hidden; the low byte.
uint8_t cfl_call_filter_inbetween_frames_not_visable_f(FTL_FILTER_DATA_HNDL filter, DT_DATA_HNDL globals);
// 'FLTQ': whether to ask the user for the destination file (5 reads as yes).
bool cfl_call_filter_display_save_file_dialog_query_f(FTL_FILTER_DATA_HNDL filter);
