/*
 * Lets the user walk through folders, the desktop, the open files and documents that list files,
 * with a path box, a places box, shortcuts, sorting, search and a back and forward history around
 * one file list. Messages of the child views arrive in childs_message_f, which sends most
 * navigation through open_f; that sorts the item into a kind of place, records it in the history
 * and has the list show it. Items that open_f cannot show go up to the parent. directory_change_f
 * and the other display methods do not record history themselves, so their callers do it first
 * where it is wanted.
 */
#include "file_browser/file_browser_panel.h"

#include <cstring>

#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "external_code_interface/filter_registry.h"
#include "file/file_paths.h"
#include "file/folders.h"
#include "platform/file_dialogs.h"
#include "view_framework/buttons.h"
#include "view_framework/directory_combo_box.h"
#include "view_framework/file_button.h"
#include "view_framework/file_list_view.h"
#include "view_framework/popup_menus.h"
#include "view_framework/text_edit_view.h"

namespace {

constexpr int16_t kIconSearch = 372;
constexpr int16_t kIconBack = 3900;
constexpr int16_t kIconForward = 3901;
// Fourteen buttons are made; the first seven take their presets from the table below and the other
// seven start empty.
constexpr int16_t kShortcutCount = 14;
constexpr int32_t kReturnKey = 13, kEnterKey = 3;

// The shortcut preset on each button 13..20, by standard folder (-1: the application, -2 its
// folder; 20 stays empty here: the item beside the application has no meaning on this desktop).
constexpr int16_t kShortcutPresets[] = {
    DIR_INDEX_DESKTOP, DIR_INDEX_VIRTUAL_DESKTOP, DIR_INDEX_PLACES_1, DIR_INDEX_USER, DIR_INDEX_DOCUMENTS, -1, -2};

// False when the standard folder is not found or has no file identifier; callers then leave the
// place out.
bool standard_folder_item_f(int16_t index, FM_FILE_IDENTIFIER_TYPE* out) {
    DIR_DIRECTORY_IDENTIFIER_TYPE folder{};
    return dir_directory_find_by_index_f(&folder, index) && dir_directory_to_file_identifier_f(&folder, out);
}

// In this panel the application's own item stands for the list of open files: open_f answers it
// with open_files_display_f.
bool application_item_f(FM_FILE_IDENTIFIER_TYPE* out) {
    fmi_file_identifier_current_application_get(out);
    return !fmi_file_identifier_not_real_file_f(out);
}

bool application_folder_item_f(FM_FILE_IDENTIFIER_TYPE* out) {
    FM_FILE_IDENTIFIER_TYPE application{};
    if (!application_item_f(&application)) return false;
    // The application's volume and directory ids name the folder that holds it, so no path has to
    // be taken apart.
    const DIR_DIRECTORY_IDENTIFIER_TYPE folder{application.volume_ref_num, application.directory_id};
    return dir_directory_to_file_identifier_f(&folder, out);
}

// The desktop the panel can display is the virtual one. DIR_INDEX_DESKTOP, also among the shortcut
// presets, gets no such special treatment in open_f.
bool desktop_item_f(FM_FILE_IDENTIFIER_TYPE* out) { return standard_folder_item_f(DIR_INDEX_VIRTUAL_DESKTOP, out); }

bool same_item_f(const FM_FILE_IDENTIFIER_TYPE* a, const FM_FILE_IDENTIFIER_TYPE* b) {
    return fmi_file_identifiers_equal_f(a, b);
}

} // namespace

// The panel owns kind_map from here on, also when creation fails: dispose frees it, so a caller
// that gets null must not use or free the map again.
fbp_file_browser_panel_class* fbp_file_browser_panel_class::file_browser_panel_create_f(
    ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom, int16_t right, DT_DATA_HNDL kind_map,
    int16_t kind_item) {
    auto* panel = new fbp_file_browser_panel_class;
    if (panel->init_file_browser_panel_e(parent, id, top, left, bottom, right, kind_map, kind_item) ||
        em_error_occurred_f()) {
        panel->dispose();
        return nullptr;
    }
    return panel;
}

bool fbp_file_browser_panel_class::init_file_browser_panel_e(ve_view_class* parent, int16_t id, int16_t top,
                                                             int16_t left, int16_t bottom, int16_t right,
                                                             DT_DATA_HNDL kind_map, int16_t kind_item) {
    // Stored before the first early return, so that dispose finds the map to free after any error
    // below.
    kind_map_ = kind_map;
    kind_item_ = kind_item;
    DT_DATA_HNDL recent_places = pf_preferences_recent_places_directory_hndl_get_or_create_f();
    if (!recent_places) {
        // A true result should come with an error on the stack, so a general one is reported when
        // the preferences left none.
        if (!em_error_occurred_f()) em_error_report(2, EM_MANAGER_ERROR);
        return true;
    }
    // Places that are gone are dropped once, here.
    for (int32_t i = dt_data_element_count_get_f(recent_places) - 1; i >= 0; --i) {
        // The loop runs from the end because a deletion shifts the later elements down. With three
        // places, deleting index 1 moves index 2 to 1, which has already been looked at, and index
        // 0 is still to come.
        FP_FILE_PATH_TYPE path = dt_data_element_hndl_get_f(recent_places, i);
        if (fp_file_path_update_e(path) != 1) dt_data_element_data_hndl_delete(recent_places, path);
        // A place that no longer exists is no failure of the panel, so its error must not reach
        // the check in file_browser_panel_create_f.
        em_error_reset();
    }
    return init_panel_e(parent, id, FBP_VIEW_KIND, top, left, bottom, right, "");
}

// Returns true on failure, like the init method; the views made up to then are left to the dispose
// in file_browser_panel_create_f. The kind box exists just when there is a kind map, so other
// methods test kind_box_ before using it.
bool fbp_file_browser_panel_class::create_e() {
    file_list_ = flv_file_list_view_class::file_list_view_create_f(this, FBP_ITEM_LIST, 95, 6, -56, -2);
    if (!file_list_) return true;
    if (kind_map_) {
        // The map goes in before the item, since the item is a number within that map.
        file_list_->kind_active_menu_map_set(kind_map_);
        file_list_->current_map_item_set(kind_item_);
    }
    name_ = btn_button_class::button_create_f(this, FBP_ITEM_NAME, 81, 6, 96, 196, "Name", 0, true);
    date_ = btn_button_class::button_create_f(this, FBP_ITEM_DATE, 81, 195, 96, -2, "Date", 0, true);
    path_box_ = dcb_directory_combo_box_class::directory_combo_box_create_f(this, FBP_ITEM_PATH, 53, 6, 76, 170);
    places_box_ = dcb_directory_combo_box_class::directory_combo_box_create_f(this, FBP_ITEM_PLACES, 26, 6, 49, 170);
    if (!name_ || !date_ || !path_box_ || !places_box_) return true;
    FM_FILE_IDENTIFIER_TYPE application{};
    if (application_item_f(&application)) path_box_->file_add_f(&application);
    if (kind_map_) {
        kind_box_ = cmb_combo_box_class::combo_box_create_f(this, FBP_ITEM_KIND, -53, 6, -30, 135);
        if (!kind_box_) return true;
        // Map items count from 1 and combo rows from 0, so item 1 becomes row 0. The value set
        // below and the conversions in kind_item_change and childs_message_f depend on this
        // offset.
        for (int16_t item = 1; item <= fmd_kind_active_menu_map_item_count_get_f(kind_map_); ++item) {
            char name[256] = "";
            kind_box_->row_append_string_f(fmd_kind_active_menu_map_item_name_get_f(kind_map_, item, name));
        }
        kind_box_->value_set(kind_item_ - 1);
    }
    char settings[256] = "";
    cm_command_name_get_f(PF_COMMAND_PREFERENCES, settings);
    format_settings_ =
        btn_button_class::button_create_f(this, FBP_ITEM_FORMAT_SETTINGS, -51, 139, -35, 209, settings, 0, true);
    if (!format_settings_) return true;
    search_ = icb_icon_button_class::icon_button_create_f(this, FBP_ITEM_SEARCH, -29, 6, -6, 29, kIconSearch, false,
                                                          false, "", ICB_TITLE_NONE, false);
    search_text_ = tev_text_edit_view::text_edit_view_create_f(this, FBP_ITEM_SEARCH_TEXT, -25, 35, -10, 135, "", true);
    search_history_ = cmb_combo_box_class::combo_box_create_f(this, FBP_ITEM_SEARCH_HISTORY, -25, 141, -8, 161);
    back_ = icb_icon_button_class::icon_button_create_f(this, FBP_ITEM_BACK, 53, 180, 73, 200, kIconBack, false, false,
                                                        "", ICB_TITLE_NONE, false);
    forward_ = icb_icon_button_class::icon_button_create_f(this, FBP_ITEM_FORWARD, 53, 200, 73, 220, kIconForward,
                                                           false, false, "", ICB_TITLE_NONE, false);
    if (!search_ || !search_text_ || !search_history_ || !back_ || !forward_ || !shortcuts_create_f()) return true;
    history_buttons_enable();
    // Fills the places box. Places that cannot be found may leave errors behind, which are dropped
    // right after so that they do not make the creation fail.
    volume_list_build_f();
    em_error_reset();
    items_enable_handle();
    return em_error_occurred_f();
}

// Makes a row of buttons 16 wide and 16 high with gaps of 5: button 0 spans 6 to 22, button 1
// spans 27 to 43, and the last one, 13, spans 279 to 295. False means a button could not be made;
// a preset that is not found just leaves its button empty.
bool fbp_file_browser_panel_class::shortcuts_create_f() {
    for (int16_t k = 0; k < kShortcutCount; ++k) {
        FM_FILE_IDENTIFIER_TYPE preset{};
        bool has = false;
        if (k < int16_t(std::size(kShortcutPresets))) {
            const int16_t index = kShortcutPresets[k];
            has = index == -1   ? application_item_f(&preset)
                  : index == -2 ? application_folder_item_f(&preset)
                                : standard_folder_item_f(index, &preset);
        }
        if (!fbn_file_button_class::file_button_create_f(this, int16_t(FBP_ITEM_SHORTCUT_FIRST + k), 5,
                                                         int16_t(6 + 21 * k), 21, int16_t(22 + 21 * k),
                                                         has ? &preset : nullptr, 0, 0, 0, 0))
            return false;
    }
    // Errors from presets that were not found end here.
    em_error_reset();
    return true;
}

void fbp_file_browser_panel_class::dispose() {
    dt_data_dispose(kind_map_);
    // The member is emptied too, so that the kind_map_ tests in this class no longer see the freed
    // map.
    kind_map_ = DT_DATA_HNDL();
    history_.clear();
    pnl_panel_class::dispose();
}

void fbp_file_browser_panel_class::show() {
    pnl_panel_class::show();
    if (file_list_) file_list_->show();
}

// ---- places ----

bool fbp_file_browser_panel_class::places_row_exists_f(const FM_FILE_IDENTIFIER_TYPE* item) {
    return places_box_ && places_box_->file_find_f(item) >= 0;
}

// Without a matching row the selection stays as it is, which lets callers pass an item that may
// have left the list.
void fbp_file_browser_panel_class::places_select(const FM_FILE_IDENTIFIER_TYPE* item) {
    if (!places_box_) return;
    const int32_t row = places_box_->file_find_f(item);
    if (row >= 0) places_box_->row_selected_set(row);
}

// Builds the places box from nothing, which also drops its selection; a caller that wants to keep
// it remembers the selected file first and selects it again afterwards, as add_to_recent_f and
// places_message do. The result is false when there is no box or a recent place could not be
// added; trouble with the other rows does not show in it.
bool fbp_file_browser_panel_class::volume_list_build_f() {
    if (!places_box_) return false;
    places_box_->empty_list();
    FM_FILE_IDENTIFIER_TYPE item{};
    if (desktop_item_f(&item)) places_box_->file_add_f(&item);
    places_box_->volumes_add_f();
    places_box_->row_separator_append_f();
    if (application_item_f(&item)) places_box_->file_add_f(&item);
    if (application_folder_item_f(&item)) places_box_->file_add_f(&item);
    if (standard_folder_item_f(DIR_INDEX_DOCUMENTS, &item)) places_box_->file_add_f(&item);
    bool menus = false;
    for (int32_t d = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_PALETTE_MENU); d != DC_NO_DOCUMENT;
         d = dc_document_find_f(d, DC_KIND_PALETTE_MENU)) {
        // Palette menus without a file are skipped before the separator is considered, so a
        // separator appears just when at least one menu follows it.
        if (!dc_document_file_identifier_get_f(d, &item)) continue;
        if (!menus) places_box_->row_separator_append_f();
        menus = true;
        places_box_->file_add_f(&item);
    }
    // The search results file is offered once it exists, and not twice if a row above already
    // shows it.
    if (search_results_file_id_get_f(&item) && fm_file_exists_f(&item) && !places_row_exists_f(&item))
        places_box_->file_add_f(&item);
    em_error_reset();
    places_box_->row_separator_append_f();
    char recent[256] = "";
    st_string_get_f(recent, FBP_STRING_RECENT_PLACES);
    // This title is also a row to choose: combo_row_chosen recognises it by comparing its text
    // with the same string, so both places must use the same string number.
    places_box_->row_append_string_f(recent);
    bool all = true;
    // Looked up afresh: a Cancel in the Preferences dialog puts the preference records back as new ones.
    DT_DATA_HNDL recent_places = pf_preferences_hndl_get_f(PF_DATA_KIND_RECENT_PLACES);
    for (int32_t i = 0; i < dt_data_element_count_get_f(recent_places); ++i) {
        FP_FILE_PATH_TYPE path = dt_data_element_hndl_get_f(recent_places, i);
        // Recent places that do not resolve, or are not folders, are passed over without affecting
        // the result. Those already listed above, such as the Documents folder, are not repeated.
        if (fp_file_path_indentifier_get_f(path, &item) != 1 || !dir_directory_file_identifier_f(&item)) continue;
        if (!places_row_exists_f(&item) && !places_box_->file_add_f(&item)) all = false;
    }
    em_error_reset();
    return all;
}

// Adds the place to the preferences and rebuilds the box from them. The result tells whether the
// earlier selection could be restored, not whether the place was added: it is false as well when
// nothing was selected before.
bool fbp_file_browser_panel_class::add_to_recent_f(const FM_FILE_IDENTIFIER_TYPE* item) {
    if (places_row_exists_f(item)) return false;
    if (!pf_preferences_recent_place_add_f(item)) return false;
    FM_FILE_IDENTIFIER_TYPE selected{};
    // Remembered as a file and not as a row number, because the new place can shift the rows.
    const bool had = places_box_ && places_box_->file_selected_get_f(&selected);
    volume_list_build_f();
    if (!had) return false;
    const int32_t row = places_box_->file_find_f(&selected);
    if (row >= 0) places_box_->row_selected_set(row);
    return row >= 0;
}

// Does nothing for a container that already has a row, whether as a volume, a fixed place or a
// recent one.
bool fbp_file_browser_panel_class::current_container_add_to_recent_f() {
    FM_FILE_IDENTIFIER_TYPE current{};
    if (!current_container_get_f(&current) || places_row_exists_f(&current)) return false;
    return add_to_recent_f(&current);
}

// ---- showing ----

bool fbp_file_browser_panel_class::current_container_get_f(FM_FILE_IDENTIFIER_TYPE* out) {
    return path_box_ && path_box_->current_file_get_f(out) && out->name[0] != 0;
}

bool fbp_file_browser_panel_class::file_selected_get_f(FM_FILE_IDENTIFIER_TYPE* out) {
    return file_list_ && file_list_->file_selected_get_f(out);
}

bool fbp_file_browser_panel_class::file_select_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    return file_list_ && file_list_->file_select_f(file);
}

bool fbp_file_browser_panel_class::file_list_rebuild_f() { return file_list_ && file_list_->file_list_rebuild_f(); }

// Once the list exists its own item counts, since the user can change it there; before that, the
// item given at creation.
int16_t fbp_file_browser_panel_class::kind_item_get_f() const {
    return file_list_ ? file_list_->current_map_item_get_f() : kind_item_;
}

// Keeps the list and the kind box in step: item 3 of the map is row 2 of the box.
void fbp_file_browser_panel_class::kind_item_change(int16_t item) {
    if (!file_list_ || !kind_map_) return;
    file_list_->current_map_item_change(item);
    if (kind_box_) kind_box_->value_set(item - 1);
}

// The path box goes first, and if it refuses the folder nothing else changes. The places box then
// selects the volume the folder is on. The result is the list's, and selection_changed runs just
// when the list really changed.
bool fbp_file_browser_panel_class::directory_change_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder) {
    if (path_box_ && !path_box_->directory_change_f(folder)) return false;
    FM_FILE_IDENTIFIER_TYPE item{};
    if (places_box_ && dir_directory_to_file_identifier_f(folder, &item)) places_box_->file_volume_select_f(&item);
    const bool changed = file_list_ && file_list_->directory_change_f(folder);
    if (changed) selection_changed(this, 0);
    return changed;
}

// Shared by the desktop and the open files: item_get supplies the item for the path and places
// boxes, display is the list method that fills the list. The result says whether the places box
// has a row for the item; the answer of the display method is not used.
bool fbp_file_browser_panel_class::place_display_f(bool (*item_get)(FM_FILE_IDENTIFIER_TYPE*),
                                                   bool (flv_file_list_view_class::*display)()) {
    FM_FILE_IDENTIFIER_TYPE item{};
    if (!item_get(&item) || !path_box_ || !file_list_) return false;
    path_box_->current_file_change_f(&item);
    (file_list_->*display)();
    const bool found = places_box_ && places_box_->file_select_f(&item);
    if (found) selection_changed(this, 0);
    return found;
}

bool fbp_file_browser_panel_class::desktop_display_f() {
    return place_display_f(desktop_item_f, &flv_file_list_view_class::desktop_display_f);
}

bool fbp_file_browser_panel_class::open_files_display_f() {
    return place_display_f(application_item_f, &flv_file_list_view_class::open_files_display_f);
}

// Shows the files of a record in the list with the given item as the path. The places box is left
// alone, so a caller such as open_f selects the row itself.
bool fbp_file_browser_panel_class::file_path_array_display_f(DT_DATA_HNDL record, const FM_FILE_IDENTIFIER_TYPE* file) {
    if (!path_box_ || !file_list_) return false;
    path_box_->current_file_change_f(file);
    return file_list_->file_path_array_display_f(record);
}

bool fbp_file_browser_panel_class::default_directory_display_f() {
    DIR_DIRECTORY_IDENTIFIER_TYPE folder{};
    // The Documents folder is preferred and the user folder stands in when it is missing; with
    // neither, nothing is shown.
    if (!dir_directory_find_by_index_f(&folder, DIR_INDEX_DOCUMENTS) &&
        !dir_directory_find_by_index_f(&folder, DIR_INDEX_USER))
        return false;
    FM_FILE_IDENTIFIER_TYPE item{};
    if (dir_directory_to_file_identifier_f(&folder, &item)) back_list_container_add(&item);
    return directory_change_f(&folder);
}

// Returns false for an item this panel does not display, which childs_message_f then passes to the
// parent. True means the item was dealt with here, even if a folder or a listing document turned
// out unreadable.
bool fbp_file_browser_panel_class::open_f(const FM_FILE_IDENTIFIER_TYPE* given) {
    FM_FILE_IDENTIFIER_TYPE item = *given;
    if (fm_file_is_alias_get_f(&item) && !fm_alias_file_resolve_f(&item)) {
        // The failed call may have altered the copy, so the given item is restored and handled as
        // itself.
        item = *given;
        em_error_reset();
    }
    FM_FILE_IDENTIFIER_TYPE application{}, desktop{};
    const bool is_application = application_item_f(&application) && same_item_f(&item, &application);
    const bool is_desktop = desktop_item_f(&desktop) && same_item_f(&item, &desktop);
    // The application is ruled out first, so it leads to the open files even if its item counts as
    // a directory.
    const bool folder = !is_application && (is_desktop || dir_directory_file_identifier_f(&item));
    int32_t document = -1;
    int16_t kind = DC_KIND_NONE;
    if (!is_application && !folder) {
        document = dc_document_find_by_file_idenitier_f(&item);
        kind = document != -1 ? dc_document_kind_get_f(document) : dc_file_document_kind_get_f(&item);
        const bool listed =
            kind == DC_KIND_PALETTE_MENU || kind == DC_KIND_RESUME_FILE || (kind == DC_KIND_DANCE && document != -1);
        // A dance document qualifies when it is already open, because its file paths are taken
        // from the open document. This return comes before the history is touched, so refused
        // items leave no entry.
        if (!listed) return false;
    }
    back_list_container_add(&item);
    if (is_application) {
        open_files_display_f();
    } else if (is_desktop) {
        desktop_display_f();
    } else if (folder) {
        DIR_DIRECTORY_IDENTIFIER_TYPE directory{};
        if (dir_file_to_directory_identifier_f(&item, &directory)) {
            // A volume missing from the places box may have arrived since the last build, so the
            // box is rebuilt; directory_change_f below then tries the selection again.
            if (places_box_ && places_box_->file_volume_select_f(&item) == false) volume_list_build_f();
            directory_change_f(&directory);
        }
    } else if (kind == DC_KIND_PALETTE_MENU || kind == DC_KIND_RESUME_FILE) {
        // The document is opened read-only just to read its list of files, and is disposed of once
        // the list and the selection handlers have run.
        const int32_t opened = dc_document_open_without_windows_f(&item, FM_READ_ONLY);
        if (opened != -1) {
            file_path_array_display_f(dc_document_data_hndl_get_f(opened), &item);
            // Adding a recent place rebuilds the box and loses the row selection, so places_select
            // has to come after it.
            if (!places_row_exists_f(&item)) add_to_recent_f(&item);
            places_select(&item);
            selection_changed(this, 0);
            // Called as if the list had sent it, so that the path, the buttons and the parent
            // follow the new contents.
            childs_selection_changed(file_list_, file_list_, 0);
            dc_document_dispose_f(opened, false);
        }
        // One that cannot be read shows nothing new and still counts as shown.
        em_error_reset();
    } else {
        em_error_reset();
        // When the list cannot show the document the item goes back to the caller as not handled,
        // with the path and places boxes unchanged.
        if (!file_list_->document_file_paths_display_f(document)) return false;
        path_box_->current_file_change_f(&item);
        // This row lasts until the next rebuild, since volume_list_build_f does not add dance
        // documents.
        if (places_box_ && !places_row_exists_f(&item)) places_box_->file_add_f(&item);
        places_select(&item);
        selection_changed(this, 0);
        childs_selection_changed(file_list_, file_list_, 0);
    }
    selection_changed(this, 0);
    return true;
}

// ---- history ----

void fbp_file_browser_panel_class::back_list_container_add(const FM_FILE_IDENTIFIER_TYPE* container) {
    if (!history_recording_) return;
    if (history_position_ > 0) {
        history_.erase(history_.begin(), history_.begin() + history_position_);
        history_position_ = 0;
    }
    if (history_.empty() || !same_item_f(&history_.front(), container)) history_.insert(history_.begin(), *container);
    // One entry is the container on show, so going back takes at least two; after a new entry
    // there is nothing to go forward to.
    if (back_) back_->enable_change(history_.size() > 1);
    if (forward_) forward_->enable_change(false);
}

bool fbp_file_browser_panel_class::back_list_file_get_f(FM_FILE_IDENTIFIER_TYPE* out, int32_t index) {
    if (index < 0 || index >= int32_t(history_.size())) return false;
    *out = history_[size_t(index)];
    return true;
}

// Older entries have higher indexes. With three entries, position 0 allows back, position 1 both,
// and position 2 forward.
void fbp_file_browser_panel_class::history_buttons_enable() {
    if (forward_) forward_->enable_change(history_position_ > 0);
    if (back_) back_->enable_change(history_position_ < int32_t(history_.size()) - 1);
}

// A step of 1 goes back and -1 goes forward; a step past either end returns false and changes
// nothing. The position moves even if open_f could not show the entry, so a vanished place can be
// stepped over.
bool fbp_file_browser_panel_class::back_forward_do_f(int32_t step) {
    const int32_t target = history_position_ + step;
    if (target < 0 || target >= int32_t(history_.size())) return false;
    const FM_FILE_IDENTIFIER_TYPE entry = history_[size_t(target)];
    // Recording is off while the entry is opened. Otherwise back_list_container_add would cut the
    // newer entries and put this one in front, and forward would have nowhere to go.
    history_recording_ = false;
    open_f(&entry);
    history_recording_ = true;
    history_position_ = target;
    history_buttons_enable();
    return true;
}

// ---- items ----

void fbp_file_browser_panel_class::items_enable_handle() {
    if (format_settings_) format_settings_->enable_change(pf_preferences_hooks.get().dialog_do != nullptr);
    if (!file_list_ || !name_ || !date_) return;
    const bool sortable = file_list_->sort_enabled_f();
    name_->enable_change(sortable);
    date_->enable_change(sortable);
    name_->value_set(sortable && file_list_->sort_by_get_f() == FLV_SORT_BY_NAME);
    date_->value_set(sortable && file_list_->sort_by_get_f() == FLV_SORT_BY_DATE);
}

void fbp_file_browser_panel_class::sort_click(int16_t item) {
    if (!file_list_ || !file_list_->sort_enabled_f()) return;
    const flv_sort_by_type key = item == FBP_ITEM_NAME ? FLV_SORT_BY_NAME : FLV_SORT_BY_DATE;
    // Name starts increasing, date newest first; a second click on the same key reverses.
    const flv_sort_direction_type first = key == FLV_SORT_BY_NAME ? FLV_SORT_INCREASING : FLV_SORT_DECREASING;
    const flv_sort_direction_type second = key == FLV_SORT_BY_NAME ? FLV_SORT_DECREASING : FLV_SORT_INCREASING;
    // The order reverses just if this key is already in its first direction. Clicking Name three
    // times from a date order gives increasing, decreasing, increasing.
    const bool again = file_list_->sort_by_get_f() == key && file_list_->sort_direction_get_f() == first;
    file_list_->sort_change_f(key, again ? second : first);
}

// Handles a volume that came or went. The box is rebuilt and its selection restored, unless the
// panel has to turn to the desktop because the shown container went away with its volume.
void fbp_file_browser_panel_class::places_message(int32_t message) {
    FM_FILE_IDENTIFIER_TYPE remembered{};
    const bool had = places_box_->file_selected_get_f(&remembered);
    volume_list_build_f();
    const bool desktop_shown = file_list_->display_mode_get_f() == FLV_MODE_DESKTOP;
    if (desktop_shown) {
        // The desktop is displayed anew so that its contents follow the change. This also selects
        // the desktop row, and for a new volume that selection stands.
        desktop_display_f();
        if (message == DCB_MESSAGE_VOLUME_NEW) return;
    } else if (message == DCB_MESSAGE_VOLUME_GONE) {
        FM_FILE_IDENTIFIER_TYPE current{};
        DIR_DIRECTORY_IDENTIFIER_TYPE shown{};
        // A standard folder has an index of 0 or more and is taken as still there, without the
        // checks on the disk that follow.
        const bool standard = file_list_->directory_get_f(&shown) && dir_directory_index_get_f(&shown) >= 0;
        // The container counts as gone when it is neither an existing file nor a folder; both
        // questions are needed because the path can show either.
        if (!standard && current_container_get_f(&current) && !fm_file_exists_f(&current) &&
            !dir_directory_file_identifier_f(&current)) {
            em_error_reset();
            desktop_display_f();
            return;
        }
        em_error_reset();
    }
    // If the remembered place was on the volume that left, it has no row any more and nothing is
    // selected here.
    if (had) places_select(&remembered);
}

void fbp_file_browser_panel_class::combo_row_chosen(dcb_directory_combo_box_class* box) {
    const int32_t row = box->row_selected_get_f();
    char text[256] = "", recent[256] = "";
    st_string_get_f(recent, FBP_STRING_RECENT_PLACES);
    // The title of the recent places is a text row without a file, so it must be caught before
    // file_get_f below, which gives up on rows that have none.
    if (box->row_kind_get_f(row) == DCB_ROW_TEXT && box->row_string_get(row, text, sizeof text) &&
        std::strcmp(text, recent) == 0) {
        FM_FILE_IDENTIFIER_TYPE places{};
        if (standard_folder_item_f(DIR_INDEX_PLACES_1, &places))
            file_path_array_display_f(pf_preferences_hndl_get_f(PF_DATA_KIND_RECENT_PLACES), &places);
        return;
    }
    FM_FILE_IDENTIFIER_TYPE came_from{}, chosen{};
    // Read before open_f, which changes the path box. Choosing the parent of a folder thus ends
    // with that folder selected in the parent's list.
    path_box_->current_file_get_f(&came_from);
    if (!box->file_get_f(&chosen, row)) return;
    // Going up to a parent selects the folder one came from.
    if (open_f(&chosen)) file_select_f(&came_from);
}

// Open and set messages are handled first, whichever child sends them; the rest go by the sender's
// item number. Cases that break end in items_enable_handle, as sorting or a new place can change
// which buttons apply. Other messages of the list go up with this panel as the sender, and the
// parent's answer comes back.
int32_t fbp_file_browser_panel_class::childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) {
    ve_view_class* parent = parent_get_f();
    if (message == FBP_MESSAGE_OPEN && value) {
        const auto* item = reinterpret_cast<const FM_FILE_IDENTIFIER_TYPE*>(value);
        if (!open_f(item) && parent) parent->childs_message_f(this, FBP_MESSAGE_OPEN, value);
        items_enable_handle();
        return 0;
    }
    const int32_t id = sender ? child_relative_id_get_f(sender->id_get_f()) : -1;
    if (message == FBP_MESSAGE_SET) {
        FM_FILE_IDENTIFIER_TYPE selected{};
        // A set message from a shortcut button stores the selected file in it, replacing what the
        // button had; without a selection the button keeps its file.
        if (auto* button = dynamic_cast<fbn_file_button_class*>(sender); button && file_selected_get_f(&selected))
            button->file_change_f(&selected);
        items_enable_handle();
        return 0;
    }
    switch (id) {
    case FBP_ITEM_LIST:
        // The folder on show has disappeared, so the panel falls back to the desktop and the
        // parent is not told of this message.
        if (message == FLV_MESSAGE_FOLDER_GONE) {
            desktop_display_f();
            break;
        }
        return parent ? parent->childs_message_f(this, message, value) : 0;
    case FBP_ITEM_PATH:
    case FBP_ITEM_PLACES:
        if (message == DCB_MESSAGE_VOLUME_NEW || message == DCB_MESSAGE_VOLUME_GONE)
            places_message(message);
        else
            combo_row_chosen(static_cast<dcb_directory_combo_box_class*>(sender));
        selection_changed(this, 0);
        break;
    case FBP_ITEM_KIND:
        // The message carries the row of the combo box, one less than the map item.
        if (file_list_) file_list_->current_map_item_change(int16_t(message + 1));
        selection_changed(this, 0);
        return 0;
    case FBP_ITEM_SEARCH: {
        char text[256] = "";
        search_text_->string_get(text, sizeof text);
        search_start(text, true);
        break;
    }
    case FBP_ITEM_SEARCH_HISTORY: {
        char text[256] = "";
        if (search_history_->row_string_get(search_history_->value_get_f(), text, sizeof text))
            search_start(text, false);
        break;
    }
    case FBP_ITEM_FORMAT_SETTINGS: format_settings_do(); return 0;
    // Back is a positive step because older entries lie at higher indexes in the history.
    case FBP_ITEM_BACK: back_forward_do_f(1); break;
    case FBP_ITEM_FORWARD: back_forward_do_f(-1); break;
    case FBP_ITEM_NAME:
    case FBP_ITEM_DATE: sort_click(int16_t(id)); break;
    default:
        if (id >= FBP_ITEM_SHORTCUT_FIRST && id <= FBP_ITEM_SHORTCUT_LAST) {
            // An empty shortcut takes the selected item.
            auto* button = dynamic_cast<fbn_file_button_class*>(sender);
            FM_FILE_IDENTIFIER_TYPE selected{};
            // A button that already has a file is left as it is here; the set message above is
            // what replaces it.
            if (button && button->empty_get_f() && file_selected_get_f(&selected)) button->file_change_f(&selected);
        }
        break;
    }
    items_enable_handle();
    return 0;
}

bool fbp_file_browser_panel_class::key(int32_t character, int32_t key_code, int32_t modifiers, int32_t time) {
    // Return or Enter in the search text acts as a click on the search button, by sending the
    // message that button would be known by. With the keyboard elsewhere, these keys go to the
    // panel class like the others.
    if ((character == kReturnKey || character == kEnterKey) && search_text_ && keyboard_child_get_f() == search_text_) {
        childs_message_f(search_, 0, 0);
        return true;
    }
    return pnl_panel_class::key(character, key_code, modifiers, time);
}

void fbp_file_browser_panel_class::format_settings_do() {
    const auto dialog_do = pf_preferences_hooks.get().dialog_do;
    if (!dialog_do) return;
    // The selected file's format comes first in the list of the import filters' settings.
    FM_FILE_IDENTIFIER_TYPE selected{};
    // Without a selected file the dialog gets null and so no format to put first.
    const bool any = file_selected_get_f(&selected);
    dialog_do(DT_DATA_HNDL(), FLT_FILTER_KIND_ANIMATION_IMPORT, 0, FLT_FILTER_KIND_ANIMATION_IMPORT, 0, -1,
              any ? &selected : nullptr, 0, nullptr, true);
}

// Besides telling the parent, with this panel as the child and the original sender kept, it makes
// the path follow the selection in lists whose files come from different folders, such as a
// palette menu or search results.
void fbp_file_browser_panel_class::childs_selection_changed(ve_view_class* child, ve_view_class* sender,
                                                            intptr_t value) {
    if (child == file_list_ && places_box_ && path_box_) {
        // Lists of scattered files show the selected file's folder as the path.
        FM_FILE_IDENTIFIER_TYPE place{}, selected{};
        const bool folder_place = places_box_->file_selected_get_f(&place) && dir_directory_file_identifier_f(&place);
        // Folder and desktop displays are excluded because their path already names what is shown;
        // the same goes when the selected place is itself a folder.
        if (!folder_place && file_list_->display_mode_get_f() != FLV_MODE_FOLDER &&
            file_list_->display_mode_get_f() != FLV_MODE_DESKTOP && file_selected_get_f(&selected)) {
            const DIR_DIRECTORY_IDENTIFIER_TYPE folder{selected.volume_ref_num, selected.directory_id};
            // The path box is changed directly. directory_change_f of this panel would also switch
            // the list to that folder and lose the files being browsed.
            path_box_->directory_change_f(&folder);
        }
        em_error_reset();
    }
    items_enable_handle();
    if (ve_view_class* parent = parent_get_f()) parent->childs_selection_changed(this, sender, value);
}

// Accepts any file anywhere on the panel; where it goes is settled in drag_file_receive_e.
bool fbp_file_browser_panel_class::drag_file_acceptable_f(DragRef, const gm_2d_point_type*,
                                                          const FM_FILE_IDENTIFIER_TYPE*) {
    return true;
}

// A visible child under the point that accepts the file, a shortcut button for example, gets the
// drop first. Otherwise the panel goes to the dropped folder, or to the folder holding the dropped
// file. The result is the error state, true after an error.
bool fbp_file_browser_panel_class::drag_file_receive_e(DragRef drag, const gm_2d_point_type* point,
                                                       const FM_FILE_IDENTIFIER_TYPE* file) {
    for (int32_t i = 0; i < child_count_get_f(); ++i) {
        auto* child = dynamic_cast<ve_view_class*>(child_get_f(i));
        // The list is left out, so a drop on it navigates the panel as a drop on bare background
        // does.
        if (child && child->visable_get_f() && child->hit_test_f(point) &&
            child->drag_file_acceptable_f(drag, point, file) && child != file_list_)
            return child->drag_file_receive_e(drag, point, file);
    }
    DIR_DIRECTORY_IDENTIFIER_TYPE folder{};
    if (dir_directory_file_identifier_f(file) && dir_file_to_directory_identifier_f(file, &folder)) {
        directory_change_f(&folder);
        return em_error_occurred_f();
    }
    const DIR_DIRECTORY_IDENTIFIER_TYPE holder{file->volume_ref_num, file->directory_id};
    FM_FILE_IDENTIFIER_TYPE holder_item{};
    // Recorded here because directory_change_f leaves the history alone.
    if (dir_directory_to_file_identifier_f(&holder, &holder_item)) back_list_container_add(&holder_item);
    directory_change_f(&holder);
    // The file can be selected once the list shows its folder, so this follows the change; the
    // call after it passes the new selection on to the path, the buttons and the parent.
    file_select_f(file);
    childs_selection_changed(file_list_, file_list_, 0);
    return em_error_occurred_f();
}
