// The file browser panel: the navigating half of the file browser. It shows one container at a
// time in a file list (a folder, the desktop, the open documents' files, the files a palette
// menu, resume file or the search results keep, the recent places, or the files an open dance
// uses), with a pop-up of places, the path of the current folder, back and forward through the
// containers visited, sorting by name or date, a file-kind filter, shortcut buttons and a search
// of the folder tree. It keeps the recent places in the preferences.
#pragma once

#include <cstdint>
#include <vector>

#include "view_framework/panel.h"
#include "dt_data/dt_data.h"
#include "file/file_manager.h"

class btn_button_class;
class cmb_combo_box_class;
class dcb_directory_combo_box_class;
class flv_file_list_view_class;
class icb_icon_button_class;
class tev_text_edit_view;

constexpr int16_t FBP_VIEW_KIND = 16;
constexpr int32_t FBP_MESSAGE_OPEN = fourcc("OPEN");
constexpr int32_t FBP_MESSAGE_SET = fourcc("FSET");
constexpr int32_t FBP_SEARCH_HITS_MAX = 200;
constexpr int32_t FBP_RECENT_PLACES_MAX = 26;
constexpr int32_t FBP_STRING_RECENT_PLACES = 15160;
constexpr int32_t FBP_STRING_SEARCH_FOLDER = 15163;
constexpr int32_t FBP_STRING_SEARCH_FILE = 15164;
constexpr int32_t FBP_STRING_SEARCH_TITLE = 15166;
constexpr const char* FBP_TEXT_SEARCHING = "Searching...";
constexpr int32_t FBP_SEARCH_RESULTS_TYPE = fourcc("ZVSR");

// Items, relative to the panel.
enum : int16_t {
    FBP_ITEM_LIST = 0,
    FBP_ITEM_PATH = 1,
    FBP_ITEM_PLACES = 2,
    FBP_ITEM_KIND = 3,
    FBP_ITEM_FORMAT_SETTINGS = 5,
    FBP_ITEM_SEARCH = 6,
    FBP_ITEM_SEARCH_TEXT = 7,
    FBP_ITEM_SEARCH_HISTORY = 8,
    FBP_ITEM_BACK = 9,
    FBP_ITEM_FORWARD = 10,
    FBP_ITEM_NAME = 11,
    FBP_ITEM_DATE = 12,
    FBP_ITEM_SHORTCUT_FIRST = 13,
    FBP_ITEM_SHORTCUT_USER_FIRST = 21,
    FBP_ITEM_SHORTCUT_LAST = 26,
};

class fbp_file_browser_panel_class : public pnl_panel_class {
public:
    // A panel filtering by the kind map (owned from now on; null: none) at its item; null (the
    // half-made panel disposed) after an error, also without preferences.
    static fbp_file_browser_panel_class* file_browser_panel_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                                     int16_t left, int16_t bottom, int16_t right,
                                                                     DT_DATA_HNDL kind_map, int16_t kind_item);
    // Drops the recent places that cannot be found, then the panel. The error state.
    bool init_file_browser_panel_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                                   int16_t right, DT_DATA_HNDL kind_map, int16_t kind_item);

    // ---- showing containers ----
    // Shows a container (a folder, the desktop, the application for the open files, a palette
    // menu or resume file, an open dance's used files) and adds it to the history; false for
    // an item that is no container.
    bool open_f(const FM_FILE_IDENTIFIER_TYPE* item);
    // Shows the folder; whether the list changed.
    bool directory_change_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder);
    bool desktop_display_f();
    bool open_files_display_f();
    // The stored paths of `record` in the list, `file` the current container.
    bool file_path_array_display_f(DT_DATA_HNDL record, const FM_FILE_IDENTIFIER_TYPE* file);
    // The user's documents folder (the program's own folder is a system or build folder here).
    bool default_directory_display_f();
    // Rebuilds the list's contents.
    bool file_list_rebuild_f();
    // Rebuilds the places; false when a recent place cannot be added.
    bool volume_list_build_f();

    // ---- selection ----
    // The list's selected item; false when none.
    bool file_selected_get_f(FM_FILE_IDENTIFIER_TYPE* out);
    // Selects the file's row; whether it was listed.
    bool file_select_f(const FM_FILE_IDENTIFIER_TYPE* file);
    // The current container (the path box's file); false when none.
    bool current_container_get_f(FM_FILE_IDENTIFIER_TYPE* out);
    flv_file_list_view_class* file_list_get_f() const { return file_list_; }
    dcb_directory_combo_box_class* places_box_get_f() const { return places_box_; }
    // The current kind item of the filter.
    int16_t kind_item_get_f() const;
    // Chooses the kind item of the filter (its pop-up follows).
    void kind_item_change(int16_t item);

    // ---- recent places ----
    // Adds the item to the preferences' recent places (at most 26, newest first) unless the
    // places list shows it; whether the places were rebuilt with the selection kept.
    bool add_to_recent_f(const FM_FILE_IDENTIFIER_TYPE* item);
    bool current_container_add_to_recent_f();

    // ---- history ----
    // Adds a container as the newest entry, dropping the entries forward of the position; the
    // same container twice in a row is one entry.
    void back_list_container_add(const FM_FILE_IDENTIFIER_TYPE* container);
    // Entry `index` (0 the newest); false when none.
    bool back_list_file_get_f(FM_FILE_IDENTIFIER_TYPE* out, int32_t index);
    // Steps back (+1) or forward (-1); false (nothing changed) past either end.
    bool back_forward_do_f(int32_t step);
    int32_t history_count_get_f() const { return int32_t(history_.size()); }
    int32_t history_position_get_f() const { return history_position_; }

    // ---- search ----
    // Searches the current folder's volume, its tree first, for names holding the text, or
    // with an empty text for files of the filter's kind (a kind with an extension E rewrites the
    // text to ".E"); at most 200 hits are kept in the search results file and shown. No hits
    // leave the previous results. False when the results document cannot be made.
    bool search_f(char* text);
    // The search results file; false when its folder cannot be found or made.
    bool search_results_file_id_get_f(FM_FILE_IDENTIFIER_TYPE* out);
    // The rows of the search history.
    int32_t search_history_count_get_f();

    // Enables the sort buttons and shows which sort is on.
    void items_enable_handle();

    void dispose() override;
    void show() override;
    // The items in their order. The error state.
    bool create_e() override;
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;
    // Return or Enter in the search field searches, as the search button does (the list would
    // open its selection).
    bool key(int32_t character, int32_t key_code, int32_t modifiers, int32_t time) override;
    void childs_selection_changed(ve_view_class* child, ve_view_class* sender, intptr_t value) override;
    // Any file may be dropped: a folder is shown, another file shown selected in its folder.
    bool drag_file_acceptable_f(DragRef drag, const gm_2d_point_type* point,
                                const FM_FILE_IDENTIFIER_TYPE* file) override;
    bool drag_file_receive_e(DragRef drag, const gm_2d_point_type* point, const FM_FILE_IDENTIFIER_TYPE* file) override;

private:
    flv_file_list_view_class* file_list_ = nullptr;
    dcb_directory_combo_box_class* path_box_ = nullptr;
    dcb_directory_combo_box_class* places_box_ = nullptr;
    cmb_combo_box_class* kind_box_ = nullptr;
    tev_text_edit_view* search_text_ = nullptr;
    cmb_combo_box_class* search_history_ = nullptr;
    icb_icon_button_class* search_ = nullptr;
    icb_icon_button_class* back_ = nullptr;
    icb_icon_button_class* forward_ = nullptr;
    btn_button_class* name_ = nullptr;
    btn_button_class* date_ = nullptr;
    btn_button_class* format_settings_ = nullptr;
    DT_DATA_HNDL kind_map_{};
    int16_t kind_item_ = 0;
    std::vector<FM_FILE_IDENTIFIER_TYPE> history_; // newest first
    bool history_recording_ = true;
    int32_t history_position_ = 0;

    bool shortcuts_create_f();
    bool places_row_exists_f(const FM_FILE_IDENTIFIER_TYPE* item);
    void places_select(const FM_FILE_IDENTIFIER_TYPE* item);
    void history_buttons_enable();
    // Shows a place the list fills by itself (the desktop, the open files): the path box at the
    // place's item, the list filled by `display`; whether the item was found among the places.
    bool place_display_f(bool (*item_get)(FM_FILE_IDENTIFIER_TYPE*), bool (flv_file_list_view_class::*display)());
    void sort_click(int16_t item);
    void places_message(int32_t message);
    void combo_row_chosen(dcb_directory_combo_box_class* box);
    // The Preferences dialog over the animation import filters that have settings, the
    // selected file's format first.
    void format_settings_do();
    // Runs the search for the text from the field or the history, the field showing
    // "Searching..." meanwhile and the text (perhaps rewritten) afterwards.
    void search_start(const char* text, bool from_field);
};

// The files (never folders) on the folder's volume and its own file system, whose names contain
// `name` (when not empty) and whose type and creator match (0 matches any), in walk order (the
// folder's tree first, then the rest of the volume), at most `limit`; symbolic links are not
// followed, and unreadable folders, hidden ones and the system's own trees are skipped. The
// status progress advances per folder: a cancel stops the walk (the error on the stack).
std::vector<FM_FILE_IDENTIFIER_TYPE> fbp_file_search_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder, const char* name,
                                                       int32_t type, int32_t creator, int32_t limit);
