// The file list: a custom list whose rows are files, each drawn with its icon, its name and its
// modification date and time, for the file browser, the file preview panels and the dialogs
// that hold a file list. It shows one source: the desktop (mode 0), one folder sorted by name
// or date either way (mode 1), an array of stored file paths (mode 2) or the files of the open
// documents' windows (mode 3); a file-kind menu map (platform/file_dialogs.h) hides files of
// the kinds its current item does not show. It follows changes made outside it: a folder shown
// (and the desktop's folder and volumes) is watched and listed again as soon as it changes,
// and a folder that vanished is told to the parent as the message ('FLVG', 0); while idle, at
// most every 120 ticks, a path array that changed is read again and the open documents are
// listed again when they or their order changed. Rows are copies of the files' identifiers with
// their host bytes, so any file listed opens as it is named.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "view_framework/list_view.h"
#include "view_framework/view_enclosure.h"
#include "core/utilities.h"
#include "dt_data/dt_data.h"
#include "file/file_manager.h"
#include "platform/file_display.h"

constexpr int32_t FLV_DATA_KIND_ROWS = fourcc("FLVD");
constexpr int32_t FLV_MESSAGE_FOLDER_GONE = fourcc("FLVG");
constexpr int16_t FLV_CELL_HEIGHT = 18;
constexpr int16_t FLV_ICON_SIZE = 16;
constexpr int16_t FLV_NAME_WIDTH = 170; // the name column, icon included; the date follows it
constexpr int32_t FLV_IDLE_TICKS = 120;
// Shown in an empty list: a folder with no files, or none of the filter's kind.
constexpr const char* FLV_TEXT_EMPTY = "No items";
constexpr int16_t FLV_FOLDER_RECENT_PLACES = 13; // special folder indexes (file/folders.h)
constexpr int16_t FLV_FOLDER_PALETTE_MENUS = 14;

enum flv_sort_by_type : int16_t { FLV_SORT_BY_NAME = 0, FLV_SORT_BY_DATE = 1 };
enum flv_sort_direction_type : int16_t { FLV_SORT_INCREASING = 0, FLV_SORT_DECREASING = 1 };
enum flv_display_mode_type : int16_t {
    FLV_MODE_DESKTOP = 0,
    FLV_MODE_FOLDER = 1,
    FLV_MODE_FILE_PATH_ARRAY = 2,
    FLV_MODE_OPEN_DOCUMENTS = 3,
};
enum flv_open_files_do_action_type : int16_t { FLV_OPEN_FILES_CHECK = 0, FLV_OPEN_FILES_ADD = 1 };

#pragma pack(push, 2)
// One row: the file, what draws it, and its dates. A modification date whose year is -1 is
// unknown, one whose hour is -1 has no known time.
struct FLV_FILE_DATA_TYPE {
    FM_FILE_IDENTIFIER_TYPE file_identifier;
    FID_FILE_IDENTIFIER_DISPLAY_DATA_TYPE display_data;
    int32_t format; // the file's format when it was listed
    boolean alias;  // drawn in italic
    uint8_t pad;
    ut_date_time_type creation_date;
    ut_date_time_type modification_date;
};
#pragma pack(pop)
static_assert(sizeof(FLV_FILE_DATA_TYPE) == 338);
static_assert(offsetof(FLV_FILE_DATA_TYPE, display_data) == 264);
static_assert(offsetof(FLV_FILE_DATA_TYPE, creation_date) == 274);

class flv_file_list_view_class : public clv_custom_list_view {
public:
    // An empty list (one column, a vertical scroll bar, cells 18 high, sorted by name
    // increasing) with its row array; null (the half-made view disposed) after an error.
    static flv_file_list_view_class* file_list_view_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                             int16_t left, int16_t bottom, int16_t right);
    // The same in the bounds of the enclosure's template item, its number as id; null without it.
    static flv_file_list_view_class* file_list_view_create_from_template_f(ven_view_enclosure_class* enclosure,
                                                                           int16_t item);

    // ---- choosing what to show (each sets the mode and lists it) ----
    // Mode 0: the volumes and the desktop folder's items. True.
    bool desktop_display_f();
    // Mode 1: the folder (special folder 13 switches to mode 2 over the recent places, 14 lists
    // the open palette menus' files). The rebuild's result.
    bool directory_change_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder);
    // Shows the selected row's folder (an alias followed); true when it did.
    bool sub_directory_display_f();
    // Mode 2 over the path array (a directory of stored file paths), which the view holds a
    // reference to; the rebuild's result (false for a null array).
    bool file_path_array_display_f(DT_DATA_HNDL paths);
    // The document's stored file paths (its first record of kind 26), listed with the files
    // that cannot be found; false when it has none.
    bool document_file_paths_display_f(int32_t document);
    // Mode 3: the files of the open windows, front to back. True.
    bool open_files_display_f();

    // ---- filter and sort ----
    void kind_active_menu_map_set(DT_DATA_HNDL map) { kind_map_ = map; } // owned by the caller; null: no filter
    DT_DATA_HNDL kind_active_menu_map_get_f() const { return kind_map_; }
    void current_map_item_set(int16_t item) { map_item_ = item; }
    int16_t current_map_item_get_f() const { return map_item_; }
    // Sets the item and lists the source again, keeping the selected file.
    void current_map_item_change(int16_t item);
    void sort_by_set(flv_sort_by_type key) { sort_by_ = key; }
    void sort_direction_set(flv_sort_direction_type direction) { sort_direction_ = direction; }
    flv_sort_by_type sort_by_get_f() const { return sort_by_; }
    flv_sort_direction_type sort_direction_get_f() const { return sort_direction_; }
    // Sets both and lists the source again; the rebuild's result.
    bool sort_change_f(flv_sort_by_type key, flv_sort_direction_type direction);
    // Only a folder (mode 1) is sorted; the other sources keep their own order.
    bool sort_enabled_f() const { return mode_ == FLV_MODE_FOLDER; }
    // Mode 2 lists paths to files that cannot be found, by their names, when set.
    void display_non_existent_files(bool flag) { show_missing_ = flag; }
    flv_display_mode_type display_mode_get_f() const { return mode_; }

    // ---- rows and files ----
    // The row array (made on first use); null when it cannot be made.
    DT_DATA_HNDL file_list_data_get_f();
    // The row's record / file into out; false when there is no such row.
    bool file_data_get_f(FLV_FILE_DATA_TYPE* out, int32_t row);
    bool file_get_f(FM_FILE_IDENTIFIER_TYPE* out, int32_t row);
    // The first row showing the file; -1 when none.
    int32_t file_find_f(const FM_FILE_IDENTIFIER_TYPE* file);
    // Selects the file's row (row 0 when it is not listed); whether it was listed.
    bool file_select_f(const FM_FILE_IDENTIFIER_TYPE* file);
    // The selected row's file; false when no row is selected.
    bool file_selected_get_f(FM_FILE_IDENTIFIER_TYPE* out);
    // The folder of mode 1; true.
    bool directory_get_f(DIR_DIRECTORY_IDENTIFIER_TYPE* out) const;
    // The shown folder as an item of its parent; false when that cannot be made.
    bool current_container_file_get_f(FM_FILE_IDENTIFIER_TYPE* out);
    // As many rows as the row array has records, row 0 selected.
    void changed();
    // No rows, no records.
    void empty_list();

    // ---- building ----
    // Adds a row for the file unless it is invisible (listed with Shift held), named only with
    // blanks, or refused by the kind filter; false only to stop a walk (no row array).
    bool file_add_f(const FM_FILE_IDENTIFIER_TYPE* file);
    // Folders and aliases always show, and everything without a map; else whether the map's
    // current item shows the format (0: the file's own, looked up).
    bool file_display_check_f(const FM_FILE_IDENTIFIER_TYPE* file, int32_t format);
    // Lists the source again; false without a row array (mode 1) or a path array (mode 2).
    bool file_list_rebuild_f();
    // The same, keeping the selected file selected (row 0 when it is gone or none was).
    bool current_container_rebuild_f();
    // Mode 2: the array's paths in order, each listed once; false without an array.
    bool file_path_array_rebuild_f();
    // Check (0): whether the rows differ from the open windows' files front to back. Add (1):
    // appends those not listed yet; true. Errors of single files are dropped.
    bool open_files_do_f(flv_open_files_do_action_type action);
    // Lists the open windows' files again (unless not forced and nothing changed), keeping the
    // selected file or else the selected row. True.
    bool open_files_rebuild_f(bool force);

    // ---- overrides ----
    void dispose() override;
    void idle() override;
    // The folder shown listed again when it changed (the parent told when it is gone); the
    // desktop when its folder or the volumes changed.
    void file_system_changed() override;
    bool row_string_get(int32_t row, char* buffer, int16_t size) override;
    // Icon, name (italic for an alias) fitted to the name column, then the date and time.
    void cell_draw(int32_t column, int32_t row, const gm_2d_rect_type* rect, bool selected) override;
    // The list; without rows, a grey note in its middle that says so.
    void draw() override;

private:
    DIR_DIRECTORY_IDENTIFIER_TYPE folder_{};
    FM_FILE_IDENTIFIER_TYPE folder_item_{}; // the folder as an item of its parent when last listed
    DT_DATA_HNDL rows_{};
    DT_DATA_HNDL kind_map_{};
    int16_t map_item_ = 0;
    flv_display_mode_type mode_ = FLV_MODE_FOLDER;
    DT_DATA_HNDL paths_{};
    int32_t folder_watch_ = -1; // host/files/folder_watch.h; -1 when nothing is watched
    std::string watched_path_;  // the folder it watches
    uint32_t mounts_seen_ = 0;  // the mount table's changes when the desktop was listed
    int32_t last_idle_check_ = 0;
    int32_t paths_size_ = 0;
    bool show_missing_ = false;
    flv_sort_by_type sort_by_ = FLV_SORT_BY_NAME;
    flv_sort_direction_type sort_direction_ = FLV_SORT_INCREASING;

    bool file_list_view_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                               int16_t right);
    // Every item of the folder through file_add_f.
    void directory_contents_add(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder);
    // The rows in the chosen order (a stable sort: equal keys keep the folder's order).
    void rows_sort();
    // Watches the folder at the path (empty: nothing) in place of the one watched before.
    void watch_set(const std::string& path);
    // Follows the source shown from now on: a plain folder or the desktop is watched, a path
    // array or the open documents ask for idle time.
    void changes_follow();
};
