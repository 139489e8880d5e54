// The preferences document (document kind 4): a directory of preference records kept in the
// user's preferences folder between runs. One general preferences record (kind 39) and any
// records other parts store by data kind (recent places 'FBPR', window placements, filter
// settings ...). It is opened at start, marked as changed in its view only so that it is
// saved quietly at quit, and never recorded in the resume file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/hook_table.h"
#include "core/types.h"
#include "dt_data/dt_data.h"
#include "file/file_manager.h"

constexpr int32_t PF_STRING_FILE_NAME = 15043; // the preferences file's name
constexpr int32_t PF_STRING_DAMAGED = 15091;   // told when the preferences were replaced
constexpr int32_t PF_STRING_UNSAVED = 15186;   // told when they cannot be saved: file name, why
constexpr int16_t PF_STRING_LIST_UNITS = 2360; // the two units names
constexpr const char* PF_OLDER_FILE_NAME = "Zelvatrope 3.0 Preferences";
constexpr int16_t PF_FILE_KIND = 18;
constexpr int32_t PF_RECORD_SIZE = 122;
constexpr int32_t PF_UNITS_OFFSET = 114; // a record this long or shorter has no units
constexpr int32_t PF_DATA_KIND_RECENT_PLACES = fourcc("FBPR");
constexpr int32_t PF_RECENT_PLACES_MAX = 26;
constexpr double PF_UNITS_ZERO = 1e-4;
constexpr int16_t PF_COMMAND_PREFERENCES = 111;
constexpr int16_t PF_COMMAND_PREFERENCES_IMPORT_FILTERS = 274; // the animation import filters' options
// The dialog's pages: every kind, the animation import filters. (Command 276, the plug-ins
// that failed to load, opens the Plug-ins window instead.)
constexpr int32_t PF_PAGE_ALL = 0;
constexpr int32_t PF_PAGE_IMPORT_FILTERS = 4;

#pragma pack(push, 2)
// The control panel's rectangle (the 2D layer's short rectangle).
struct pf_rect_short_type {
    int16_t top, left, bottom, right;
};
// The general preferences record.
struct PF_PREFERENCES_TYPE {
    DT_DATA_HEADER_TYPE_STRUCT data_header;
    pf_rect_short_type control_panel_rect;       // where the control panel opens
    int16_t close_animations_on_open_and_create; // 0 close open dances first, 1 keep, 2 ask
    boolean stage;                               // windows opened with a dance ...
    boolean timeline;
    boolean edit_body;
    boolean edit_palette; // ... and with a stance palette
    boolean palette_edit_body;
    boolean palettes_on_second_screen;
    boolean palettes_on_left_of_screen;
    boolean dont_sychronize_windows;
    boolean stop_at_last_frame;
    boolean continuous_play;
    boolean smear;
    boolean use_whole_screen;
    int32_t frame_rate;
    float tempo;
    double units; // 1.0 the first length units, anything else the second
};
#pragma pack(pop)
static_assert(sizeof(PF_PREFERENCES_TYPE) == PF_RECORD_SIZE);
static_assert(offsetof(PF_PREFERENCES_TYPE, control_panel_rect) == 84);
static_assert(offsetof(PF_PREFERENCES_TYPE, close_animations_on_open_and_create) == 92);
static_assert(offsetof(PF_PREFERENCES_TYPE, stage) == 94);
static_assert(offsetof(PF_PREFERENCES_TYPE, use_whole_screen) == 105);
static_assert(offsetof(PF_PREFERENCES_TYPE, frame_rate) == 106);
static_assert(offsetof(PF_PREFERENCES_TYPE, tempo) == 110);
static_assert(offsetof(PF_PREFERENCES_TYPE, units) == 114);

// What the preferences need of higher layers: leaving the program when no preferences can
// be had (the environment's exit), and the preferences dialog. The defaults leave the process
// with a failure status and show no dialog.
struct PF_PREFERENCES_HOOKS {
    void (*program_exit)();
    // The dialog over globals (null: the preferences directory) listing the filters of kind
    // (0 every kind) and format (0 all of the kind), the filter of select kind and format
    // selected first, the panel values and file handed to the panels, titled so (null: the
    // name of command 111), only filters with a panel when asked; the item that ended it, 0
    // when none showed.
    int16_t (*dialog_do)(DT_DATA_HNDL globals, int32_t kind, int32_t format, int32_t select_kind, int32_t select_format,
                         int32_t panel_value, FM_FILE_IDENTIFIER_TYPE* file, int32_t panel_value2, const char* title,
                         uint8_t only_with_dialog);
};
extern hk_hook_table<PF_PREFERENCES_HOOKS> pf_preferences_hooks;

// Installs document kind 4's function table and the preferences commands' handler.
void pf_preferences_document_kind_install();

// Opens the preferences file (string 15043 in the resume file's folder, read-write, else
// read-only; else the older name; else a new document saved under the new name), brings its
// general record up to date and verifies it (a damaged tree is replaced and the user told). A
// damaged file is never lost: it is kept beside the new one under a name that says so. New
// preferences that cannot be saved (a folder in the file's place) are used for the run, the
// user told once. Leaves the program when no preferences document can be had. Returns the error state.
bool pf_preferences_initialize_e();
// The root of the first open preferences document; null when none.
DT_DATA_HNDL pf_preferences_directory_hndl_get_f();
// The first preference record of the kind (and id); null when none or without preferences.
DT_DATA_HNDL pf_preferences_hndl_get_f(int32_t kind);
DT_DATA_HNDL pf_preferences_hndl_find_f(int32_t kind, int32_t id);
// Stores a copy of the record over the stored one of its kind (and id), or appends a copy;
// the stored record, null without preferences or on failure.
DT_DATA_HNDL pf_preferences_hndl_set_e(DT_DATA_HNDL record);
DT_DATA_HNDL pf_preferences_hndl_set_use_id_e(DT_DATA_HNDL record);
// Stores `length` bytes under a data kind (a record of that size made when missing); the
// fixed part's size before, or 0 without preferences or when the record cannot be made.
int32_t pf_preferences_data_set_f(int32_t kind, const void* data, int32_t length);
// Copies up to `length` bytes stored under the kind into buffer; the stored size (0 when none).
int32_t pf_preferences_data_get_f(int32_t kind, void* buffer, int32_t length);
// The directory of records of the kind (a list such as the recent places), made and stored when
// missing or when what is stored under the kind is no directory; null without preferences.
DT_DATA_HNDL pf_preferences_directory_get_or_create_f(int32_t kind);
// The recent places directory, made and stored when missing; null without preferences.
DT_DATA_HNDL pf_preferences_recent_places_directory_hndl_get_or_create_f();
// Puts the place first (moving it when listed, dropping the 26th otherwise); the new record or null.
DT_DATA_HNDL pf_preferences_recent_place_add_f(const FM_FILE_IDENTIFIER_TYPE* identifier);
// Adds the file's folder, then the file (which ends first); the file's record or null.
DT_DATA_HNDL pf_preferences_recent_file_and_parent_add_f(const FM_FILE_IDENTIFIER_TYPE* identifier);
// The length units factor; 1.0 when it is within 1e-4 of 0 or there is no general record.
double pf_preferences_units_get_f();
// The units' name (list 2360 item 0 for exactly 1.0, else item 1) into buffer (256 bytes).
char* pf_preferences_units_name_get_f(char* buffer);
// Commands 111 and 274: phase 1 opens the preferences dialog on page 0 or 4 (every kind, the
// animation import filters), titled with the command's name, listing only filters with a
// panel, and answers 1; phase 0 answers whether a dialog is installed to open; others 255.
uint8_t pf_preferences_command_function_dialog(int16_t command, intptr_t parameter, int32_t target, char phase);

// The kind's document operations.
void pf_preferences_document_create(int32_t id);
bool pf_preferences_document_open(int32_t id, int32_t file_reference);
bool pf_preferences_document_save(int32_t id, int32_t file_reference);
void pf_preferences_document_dispose(int32_t id);
