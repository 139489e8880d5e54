// The open, save and choice dialogs, drawn by the program: a list of the folders and files of
// the current folder, the open dialog's kind pop-up described by a kind-active menu map, a
// name field, and the remembered state (the pop-up item last used with each pop-up menu, the
// place the next dialog starts at). A kind-active menu map is a directory record of kind
// 'FMKA' whose id is its pop-up menu's id; child k - 1 (kind 'FMKI', elements: format codes)
// lists the formats that menu item k shows; '****' shows every file; the child of id 'ALL!'
// stands for all known files and collects every format made active for any item.
#pragma once

#include <cstdint>
#include <vector>

#include "dt_data/dt_data.h"
#include "file/file_manager.h"
#include "file/folders.h"

constexpr int32_t FMD_MAP_KIND = fourcc("FMKA");
constexpr int32_t FMD_ITEM_KIND = fourcc("FMKI");
constexpr int32_t FMD_ALL_KNOWN_ID = fourcc("ALL!");
constexpr int32_t FMD_ALL_FILES = fourcc("****");
constexpr int16_t FMD_MENU_OPEN = 33;
constexpr int16_t FMD_MENU_ANIMATIONS_AND_PALETTES = 37;
constexpr int16_t FMD_MENU_MOVIES = 40;
constexpr int16_t FMD_MENU_IMPORT_FIGURES = 42;
// Dialog templates.
constexpr int16_t FMD_OPEN_DIALOG = 660;
constexpr int16_t FMD_SAVE_DIALOG = 661;
constexpr int16_t FMD_CHOOSE_DIALOG = 662;
constexpr int16_t FMD_REPLACE_ALERT = 663;           // the file (^0) is in the folder (^1): Replace (1) or Cancel (2)
constexpr int16_t FMD_NEW_FOLDER_DIALOG = 664;       // a new folder's name: Create (1), Cancel (2), the name (3)
constexpr int16_t FMD_MAKE_FOLDER_ALERT = 665;       // no folder ^0 in ^1: Make Folder (1) or Cancel (2)
constexpr int32_t FMD_STRING_NAME_SHORTENED = 17053; // a name cut to fit the disk: the name (%s)
// Why the save dialog refuses a name (%s: the name), and why Open has nothing to open.
constexpr int32_t FMD_STRING_NAME_EMPTY = 17070;
constexpr int32_t FMD_STRING_NAME_COLON = 17071;
constexpr int32_t FMD_STRING_NAME_DOT = 17072;
constexpr int32_t FMD_STRING_NO_FOLDER = 17073;
constexpr int32_t FMD_STRING_NOTHING_CHOSEN = 17074;
// New Folder: the name proposed, why a name is refused (%s: the name), why a folder was not made
// (%s: its name, %s: the reason).
constexpr int32_t FMD_STRING_NEW_FOLDER_NAME = 17130;
constexpr int32_t FMD_STRING_FOLDER_NAME_EMPTY = 17131;
constexpr int32_t FMD_STRING_FOLDER_NAME_SLASH = 17132;
constexpr int32_t FMD_STRING_FOLDER_NAME_DOT = 17133;
constexpr int32_t FMD_STRING_FOLDER_NAME_TAKEN = 17134;
constexpr int32_t FMD_STRING_FOLDER_NOT_MADE = 17135;

// ---- kind-active menu maps ----
// A new map for the pop-up menu with one empty item per item the menu has; null after an error.
DT_DATA_HNDL fmd_kind_active_menu_map_create_f(int16_t menu, int16_t ignored);
// The number of the menu's item with that text, else a new item (record and menu item) and
// its number; 0 when it cannot be made.
int16_t fmd_kind_active_menu_map_item_add_f(DT_DATA_HNDL map, const char* text);
// Appends the format to the item's list (items from 1; nothing beyond the map) and, unless
// it is '****', to the all-known item's list.
void fmd_kind_active_menu_map_item_format_active_set(DT_DATA_HNDL map, int16_t item, int32_t format);
// True when the item exists and lists '****' or the format.
bool fmd_kind_active_menu_map_item_format_active_get_f(DT_DATA_HNDL map, int16_t item, int32_t format);
// Makes the file kind's type active for the item (not a type 0 or 'TEXT').
void fmd_kind_active_menu_map_item_kind_active_set(DT_DATA_HNDL map, int16_t item, int16_t file_kind);
// Makes every format of the filter kind active for the item, stopping at a format 0.
void fmd_kind_active_menu_map_item_filters_add(DT_DATA_HNDL map, int16_t item, int16_t filter_kind);
// For a registered format: the item named after it (found or added) with the format active
// and its small icon; the item number, 0 for an unregistered format.
int16_t fmd_kind_active_menu_map_format_add_f(DT_DATA_HNDL map, int32_t format);
// For every format of the filter kind, an item named after it with the format active.
void fmd_kind_active_menu_map_filters_add(DT_DATA_HNDL map, int16_t filter_kind);
// Makes the item the one for all known files; returns the error state.
bool fmd_kind_active_menu_map_all_known_item_set_e(DT_DATA_HNDL map, int16_t item);
// The menu item's text into buffer (256 bytes); empty when the item does not exist. Returns buffer.
char* fmd_kind_active_menu_map_item_name_get_f(DT_DATA_HNDL map, int16_t item, char* buffer);
// The all-known item's format count, and its format at an index (0 when none).
int32_t fmd_kind_active_menu_map_format_count_get_f(DT_DATA_HNDL map);
int32_t fmd_kind_active_menu_map_format_get_by_index_f(DT_DATA_HNDL map, int32_t index);
// True when the item exists, the extension (no dot) is registered and one of its formats lists it.
bool fmd_kind_active_menu_map_item_extension_active_get_f(DT_DATA_HNDL map, int16_t item, const char* extension);
// True when the item exists and the file's format is known and active, or its extension is.
bool fmd_kind_active_menu_map_item_file_active_get_f(DT_DATA_HNDL map, int16_t item,
                                                     const FM_FILE_IDENTIFIER_TYPE* file);
// The number of items of the map (0 for null).
int16_t fmd_kind_active_menu_map_item_count_get_f(DT_DATA_HNDL map);

// ---- what the open dialog lists ----
// Whether the open dialog shows the item under pop-up item `item` (from 0): visible folders
// and aliases of folders always; every file when the map has no items or the item lies
// outside it; else files whose type or extension is active for the item.
bool fmd_open_item_shown_f(DT_DATA_HNDL map, int16_t item, const FM_FILE_IDENTIFIER_TYPE* file);
// The items of the folder the open dialog shows, folders first, each group by name.
std::vector<FM_FILE_IDENTIFIER_TYPE> fmd_folder_list_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder, DT_DATA_HNDL map,
                                                       int16_t item);

// ---- the dialogs ----
// The open dialog over the map for pop-up menu `menu`: true when a file was chosen into out.
// The shown folder's path is above its list; a row is opened by a double click, or selected
// (by a click or the arrows) and opened by Open or Return, a folder being entered; a typed
// name or path opens that file or enters that folder. The two texts are not read.
bool fmd_open_file_name_get_f(FM_FILE_IDENTIFIER_TYPE* out, const char* ignored1, const char* ignored2, int16_t menu,
                              DT_DATA_HNDL map);
// Whether the user asked for read-only in the last open dialog.
bool fmd_open_read_only_get_f();
// The pop-up item (from 0) the open dialog last used, and its menu.
int16_t fmd_last_item_index_get_f();
int16_t fmd_last_kind_active_menu_id_get_f();
// The save dialog proposing the file name `proposed` (empty: "." and the format's default
// extension) for a file of the format: true when a place and name were chosen into out. It
// starts at the default location, else where a file of the format's kind was last saved (every
// picture format one kind), else in Documents. The shown folder's path is above its list; a
// typed path goes to its folder, making the folders of it that are missing when the user agrees
// (FMD_MAKE_FOLDER_ALERT); New Folder makes a folder in the shown one, named in its dialog
// (FMD_NEW_FOLDER_DIALOG), and goes there; a typed name gets the format's extension unless it
// has one of a known format; an empty name, one with ':' or beginning with '.' is refused,
// saying why; a name too long for the disk is shortened before its extension, shown, and used
// when chosen again; an existing file is replaced only after the user answered Replace
// (FMD_REPLACE_ALERT), Cancel going back to the dialog.
bool fmd_save_file_name_get_f(FM_FILE_IDENTIFIER_TYPE* out, const char* ignored, const char* proposed, int32_t format);
// The next open or save dialog starts at this file's place (null changes nothing); true.
bool fmd_default_location_set_f(const FM_FILE_IDENTIFIER_TYPE* file);
// The next open or save dialog starts in the folder, nothing selected.
void fmd_default_folder_set(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder);
// Chooses a folder (or, with items_flag, any item); nothing and false without folders_flag. New
// Folder makes a folder in the shown one as in the save dialog.
bool dvd_disk_or_directory_or_file_choose_f(FM_FILE_IDENTIFIER_TYPE* out, const FM_FILE_IDENTIFIER_TYPE* ignored1,
                                            const char* prompt, bool ignored2, bool folders_flag, bool items_flag,
                                            bool ignored3);
// The text the save dialog's name field starts with (256 bytes): the proposed file name as
// text, or when there is none "." and the format's default extension.
void fmd_save_name_propose(const char* proposed, int32_t format, char* out);

// The dialogs' install, at start and in tests: the documents' save dialog and the open dialog
// that locating a moved file offers.
void fmd_file_dialogs_install();
