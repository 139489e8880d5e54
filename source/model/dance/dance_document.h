// Dance documents (document kind 0): the function table the document manager calls to create,
// open, save, dispose and title a dance and open its windows; the repairs and upgrades made on
// opening (obsolete records, older short location and height copies, tempo 0, damaged keys,
// all-zero rotations, the short stage floor record), and the version records and short copies
// written on saving. The windows themselves belong to higher layers, reached through hooks
// whose defaults act as a program without windows.
#pragma once

#include <cstdint>

#include "core/hook_table.h"
#include "documents/document.h"
#include "dt_data/dt_data.h"

constexpr int16_t DND_FILE_KIND_DANCE_VERSION_1 = 13;  // 'DANC'
constexpr int16_t DND_FILE_KIND_STANCE_VERSION_1 = 14; // 'STNC'
constexpr int32_t DND_VERSION_ID_CREATED = 0;
constexpr int32_t DND_VERSION_ID_SAVED = 1;
constexpr int32_t DND_VERSION_ID_OLDEST_READER = 3;
constexpr int32_t DND_VERSION_ID_SYSTEM = fourcc("OSED");
constexpr int32_t DND_WINDOW_SAVE_ID_ALL = fourcc("WS30");

// Texts: the recording window's title format (document name, window kind name) and the
// version records' texts.
constexpr int32_t DND_STRING_RECORDING_TITLE = 15092;
constexpr int32_t DND_STRING_VERSION_OLDEST_READER = 15095;
constexpr int32_t DND_STRING_VERSION_SAVED = 15096;
constexpr int32_t DND_STRING_VERSION_CREATED = 15097;

#pragma pack(push, 2)
// The older-format location and height keys: the float values x 100, truncated.
struct KY_KEY_SHORT_LOCATION_TYPE {
    DT_ELEMENT_HEADER_TYPE header;
    int16_t x;
    int16_t z;
};
struct KY_KEY_SHORT_HEIGHT_TYPE {
    DT_ELEMENT_HEADER_TYPE header;
    int16_t y;
};
#pragma pack(pop)
static_assert(sizeof(KY_KEY_SHORT_LOCATION_TYPE) == 20);
static_assert(sizeof(KY_KEY_SHORT_HEIGHT_TYPE) == 18);

// What the dance document asks of the windows, the print layout and the platform. Each default
// answers as a program without windows.
struct DND_DANCE_DOCUMENT_HOOKS {
    // Sets up the dance's print layout; the error state. Default: nothing, false.
    bool (*print_data_initialize_e)(int32_t document);
    // Stores the placements of the document's windows in its window-save array (kind 30) of
    // that id; the error state. Default: nothing, false.
    bool (*windows_save_e)(int32_t document, int32_t id);
    // Opens the windows a window-save array lists. Default: nothing.
    void (*windows_open)(DT_DATA_HNDL array, int32_t document);
    // Makes a window of the kind for the document, titled so, in (top, left, bottom, right), and
    // shows it; its id, or -1. Default: -1.
    int32_t (*window_create_f)(int32_t document, int16_t kind, const char* title, const int16_t rect[4]);
    // Asks the user whether to go on after the text; true to go on. Default: true.
    bool (*continue_alert_f)(const char* text);
    // A window that can play the dance, or -1. Default: -1.
    int32_t (*animate_window_find_f)(int32_t document);
    // Stores the picture of the window's view item 0, when it has one, as the preview of the
    // saved file, once it stands in its place. Default: nothing.
    void (*file_preview_add)(int32_t window, const FM_FILE_IDENTIFIER_TYPE* file);
    // The window kind's name into out (256 bytes). Default: empty.
    void (*window_kind_name_get)(int16_t kind, char* out);
    // The window's number among the document's windows of its kind (from 1). Default: 1.
    int16_t (*window_number_get_f)(int32_t window);
    // The highest such number of the document's windows of the kind. Default: 0.
    int16_t (*window_number_highest_get_f)(int32_t document, int16_t kind);
    // Whether the window's playback is recording. Default: false.
    bool (*window_recording_f)(int32_t window);
    // The name of the document's current renderer into out (256 bytes); false without one.
    // Default: false.
    bool (*renderer_name_get_f)(int32_t document, char* out);
    // The window's dance selection, or null. Default: null.
    DT_DATA_HNDL (*window_selection_get_f)(int32_t window);
    // The window's kind, -1 for none. Default: -1.
    int16_t (*window_kind_get_f)(int32_t window);
    // The window's current frame. Default: 0.
    int32_t (*window_current_frame_get_f)(int32_t window);
};
extern hk_hook_table<DND_DANCE_DOCUMENT_HOOKS> dnd_dance_document_hooks;

// The dance model's install, at start and in tests: the function tables of document kinds 0
// and 1 (dances and stance palettes), the dance model's dancer functions for the skeleton files, and the figure model's figure
// files for the dance services. May be called again.
void dnd_dance_document_initialize();

// The function table's operations --------------------------------------------------------------
// Makes the dance and its version record 0 and sets it as the root; errors stay on the stack.
void dn_dance_function_create(int32_t document);
// Reads the tree and completes and repairs it; returns the error state (stops at the first).
bool dn_dance_function_open(int32_t document, int32_t file_reference);
// Writes versions, short copies, window placements and the tree at the file's position, then
// sets the file kind (13 / 14 for dances and palettes without own figures); the error state.
bool dnd_dance_document_save_e(int32_t document, int32_t file_reference);
// After the save put the file in place: the preview of a dance (its stage or camera window)
// or of a stance palette (its window) is stored for the file.
void dnd_dance_document_saved(int32_t document, const FM_FILE_IDENTIFIER_TYPE* file);
// Disposes the undo data and the tree, then closes unused skeleton documents.
void dn_dance_document_function_dispose(int32_t document);
// The window's title into out (256 bytes), from the document's name and the window's kind.
void dn_dance_window_title_get(int32_t document, int32_t window, int16_t window_kind, const char* document_name,
                               char* out);
// Opens the saved windows, else a stage or timeline window; true when the document has a window.
bool dn_dance_function_windows_open_f(int32_t document);
// Opens the windows saved in the document's data (the record of all windows, else record 0);
// what opening them reports is dropped.
void dnd_saved_windows_open(int32_t document, DT_DATA_HNDL root);

// Repairs ---------------------------------------------------------------------------------------
// Removes (or with check_only only finds) damaged keys in every child of every dancer; true when
// none were found.
bool dnd_dance_document_fix_f(int32_t document, bool check_only);
// Makes every all-zero rotation of every body key (deleted ones included) the identity; the
// number of dancers.
int32_t dnd_dance_quaternions_fix_f(int32_t document);
// Grows a stage floor record shorter than 136 bytes to 136 with units 1.0; the error state.
bool dnd_stage_floor_upgrade_e(DT_DATA_HNDL floor);

// Older-format copies (each stops at the first error and returns the error state) --------------
bool dcv_dance_locations_and_altitude_to_short(int32_t document);
bool dcv_dance_locations_and_altitude_to_float(int32_t document);
bool dcv_dancer_locations_to_short_e(DT_DATA_HNDL dancer);
bool dcv_dancer_altitudes_to_short_e(DT_DATA_HNDL dancer);
bool dcv_dancer_convert_locations_to_float_e(DT_DATA_HNDL dancer);
bool dcv_dancer_convert_altitude_to_float_e(DT_DATA_HNDL dancer);
