// Palette menus (document kind 2, ".zvm"): a document whose only view is a menu in the bar
// listing files, stance palettes (kind 1) or dances (kind 0), kept sorted by name; choosing an
// entry opens its file. The menu's first three items add the front document of its kind, remove
// entries and close the palette menu. Directory menus (kind -2) list every visible file and
// sub-folder of a folder (sub-folders as submenus), on a menu of their own or after the items of
// an existing menu; they are built at start and live until the program ends. The Palettes
// folder's menu lists only its stance palettes and sub-folders. Documents go into a
// palette menu of their kind whose auto add is on when they are opened or saved under a new name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dt_data/dt_data.h"
#include "file/file_manager.h"
#include "file/file_paths.h"
#include "file/folders.h"

constexpr int32_t PM_DATA_KIND_PALETTE_MENU = 27;
constexpr int16_t PM_KIND_DANCES = 0;
constexpr int16_t PM_KIND_STANCE_PALETTES = 1;
constexpr int16_t PM_KIND_DIRECTORY = -2;
constexpr int32_t PM_SIZE_OLD = 86;               // a record of older files, without the kind
constexpr int16_t PM_STRING_LIST_COMMANDS = 1410; // + kind: add, remove, close; item 3 the divider
constexpr int32_t PM_STRING_CLOSE = 17027;        // "Close %s"
constexpr int16_t PM_ITEM_ADD = 1;
constexpr int16_t PM_ITEM_REMOVE = 2;
constexpr int16_t PM_ITEM_CLOSE = 3;
constexpr int16_t PM_ITEM_DIVIDER = 4;
constexpr int16_t PM_ITEM_FIRST_ENTRY = 5;
constexpr int16_t PM_LABEL_LENGTH_MAX = 32;
constexpr int32_t PM_STRING_PALETTES_FOLDER = 15103; // the folder of the Palettes menu

#pragma pack(push, 2)
struct PM_PALETTE_MENU_TYPE {
    DT_DATA_HEADER_TYPE_STRUCT data_header;
    int16_t menu_id;       // the menu showing the document; 0 none (rebuilt with the menu)
    int16_t document_kind; // of the listed documents: PM_KIND_*
    boolean auto_add;      // documents of the kind are added when opened or saved anew
    char reserved;
    int16_t first_item; // the menu item of the first entry (rebuilt with the menu)
    // A directory menu's folder, which documents saved into it join; memory only (directory
    // menus are never saved), zero in palette menus.
    DIR_DIRECTORY_IDENTIFIER_TYPE folder;
    // A directory menu that lists stance palettes (and sub-folders) only, as the Palettes menu
    // does; memory only, zero in palette menus.
    boolean palettes_only;
    char unused[3];
    // elements: child records of kind 26 (stored file paths), one per entry in menu order
};
#pragma pack(pop)
static_assert(sizeof(PM_PALETTE_MENU_TYPE) == 102);
static_assert(offsetof(PM_PALETTE_MENU_TYPE, menu_id) == 84);
static_assert(offsetof(PM_PALETTE_MENU_TYPE, document_kind) == 86);
static_assert(offsetof(PM_PALETTE_MENU_TYPE, auto_add) == 88);
static_assert(offsetof(PM_PALETTE_MENU_TYPE, first_item) == 90);
static_assert(offsetof(PM_PALETTE_MENU_TYPE, folder) == 92);

using PM_PALETTE_MENU_HNDL = zv_handle<PM_PALETTE_MENU_TYPE>;

// ---- the document kind ----
// Operation 0: the kind-27 record under the document's id, a stance palette menu without auto
// add; without memory the document gets no data.
void pm_palette_menu_document_create(int32_t document);
// Operation 1: reads the record; a record of an older file is grown to its full size (its kind
// read as pm_palette_menu_document_kind_get_f says). The error state.
bool pm_palette_menu_document_open(int32_t document, int32_t file_reference);
// Operation 3: takes a palette menu's menu out of the bar (a directory menu's stays) and drops
// its handler, then the records.
void pm_palette_menu_document_dispose(int32_t document);
// Operation 6: makes and builds the menu; true.
bool pm_palette_menu_function_windows_open_f(int32_t document);
// Puts the kind's function table in place; may be called again.
void pm_palette_menu_document_kind_install();

// ---- records ----
// The document's record; null when it has none.
PM_PALETTE_MENU_HNDL pm_palette_menu_hndl_get_f(int32_t document);
// The listed kind: 1 for a record of an older file (86 bytes) and for a stored 256 (1 in the
// other byte order); -3 without a record.
int16_t pm_palette_menu_document_kind_get_f(int32_t document);
int16_t pm_palette_menu_first_item_get_f(int32_t document);
void pm_palette_menu_first_item_set_f(int32_t document, int16_t item);
// The open palette-menu document (document order) whose record holds the menu id; -1 when none.
int32_t pm_palette_menu_document_id_get_f(int16_t menu);
// Number of entries; 0 without a record.
int32_t pm_palette_menu_entry_count_get_f(int32_t document);
// The entry's label: its file name (without extension in a directory menu), at most 32
// characters, into out (256 bytes); empty for no entry.
void pm_palette_menu_entry_label_get(int32_t document, int32_t index, char* out);

// ---- the menu ----
// Makes the document's menu titled `title` (null: the document's name) at the end of the bar,
// with the three command items of a palette menu, and stores its id. The error state (no menu
// id stored on an error).
bool pm_palette_menu_menu_create_e(int32_t document, const char* title);
// Rebuilds the entries (and the command items' states) from the record; nothing without a menu id.
void pm_palette_menu_menu_build(int32_t document);
// The handler of every menu made here: phase 0 enables Add when the front document of the kind
// could be added, phase 1 runs the item; 255 for other phases, 0 for an item that is not an
// entry of a directory menu appended to another menu.
uint8_t pm_palette_menu_command_function_f(int16_t menu, int16_t item, char phase);

// ---- entries ----
// Appends a stored path of the file; false (nothing added) on an error.
bool pm_palette_menu_file_add_f(int32_t document, const FM_FILE_IDENTIFIER_TYPE* file);
// Whether the document is not yet listed (an entry of the same file name is re-pointed at its
// file in any case); with add, a new entry goes in at its place in name order and the menu is
// rebuilt. False for no document or one without a file.
bool pm_palette_menu_document_add_f(int32_t palette_menu, int32_t document, bool add);
// The same for the front document of the menu's kind; false when there is none.
bool pm_palette_menu_pallette_add_f(int32_t palette_menu, bool add);
// Offers the document to the first other open palette menu of its kind with auto add; whether
// it was added. A document in the folder of a directory menu joins that menu too (a palette
// menu document excepted), so a folder's menu lists what is saved into it.
bool pm_palette_menu_auto_add_f(int32_t document);
// Opens entry `index` (with or without windows; either locate flag lets the user locate a lost
// file); *opened gets the document or -1. A shift-choice in a palette menu opens nothing: it
// inserts the entry's motion into the front dance (pm_palette_menu_file_insert_e) and answers
// false. A file found elsewhere marks the palette menu view-changed. Whether the file was found.
bool pm_palette_menu_pallette_open_f(int32_t palette_menu, int32_t index, bool with_windows, bool locate, bool locate2,
                                     int32_t* opened);
// Opens every entry with its windows. The error state.
bool pm_palette_menu_pallette_open_all_e(int32_t palette_menu);
// The palette menu dialog over the entries; on OK the menu is marked changed and rebuilt. With
// the option key held, the short form: one entry chosen from a popup of them
// (di_palette_menu_remove_dialog_f) is removed. 1.
uint8_t pm_palette_menu_pallette_remove_f(int32_t palette_menu);
// A separate menu titled with one blank listing every entry's file name, all enabled: its id,
// 0 when none could be made. The caller disposes it (mn_menu_dispose).
int16_t pm_palette_menu_remove_menu_build(int32_t palette_menu);
// The shift-choice of a palette-menu entry: its file located (resolved, looked for in the
// folders of the record's other entries, then asked for) and its motion pasted with the default
// paste parameters at the selection of the front document window, which must be a dance's with
// a selection; that window is told its selection changed. The error state (nothing done when
// the file is not found or there is no such window).
bool pm_palette_menu_file_insert_e(FP_FILE_PATH_TYPE path, DT_DATA_HNDL record);
// Drops the entries whose files are found nowhere (last to first, under a status window the user
// may cancel); whether any went.
bool pm_palette_menu_pallette_remove_missing_hndl_f(DT_DATA_HNDL record);
// The same on the document's record, then saves it and rebuilds its menu when any went.
void pm_palette_menu_pallette_remove_missing(int32_t palette_menu);
// The first entry of an open palette menu of `kind` whose file name equals name ignoring case:
// its document and index; false when none.
bool pm_palette_menu_item_find_f(int16_t kind, const char* name, int32_t* document, int32_t* index);
// A new palette menu's kind dialog: on OK the kind and auto add are set, the document saved (a
// file name asked for) and its menu made; a cancel, or no file, reports the user's cancel.
void pm_palette_menu_document_kind_dialog_do(int32_t document);

// ---- directory menus ----
// A directory menu of the folder: on menu `menu` after its items and a divider (0: a menu of its
// own titled with folder_file's name, or the document's, put in the bar). Invisible items,
// folders starting with "." and palette menus are left out. Its document, or -1.
int32_t pm_palette_menu_directory_directory_menu_build_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder, int16_t menu,
                                                         const FM_FILE_IDENTIFIER_TYPE* folder_file);
// The directory menu of the folder `name` beside the application, else of the user's own of
// that name, appended to menu (0: a menu of its own). The user's Palettes folder (string 15103)
// is made when missing, so that what is saved there is listed at once. Errors are cleared; its
// document, or -1 when there is no such folder.
int32_t pm_palette_menu_named_directory_menu_append_f(const char* name, int16_t menu);
int32_t pm_palette_menu_named_directory_menu_build_f(const char* name);
// Before the first save of a stance palette: the save dialog opens in the Palettes folder (the
// one beside the application, else the user's, made when missing). Nothing for other documents
// or one that has a file.
void pm_palette_menu_save_place_propose(int32_t document);
