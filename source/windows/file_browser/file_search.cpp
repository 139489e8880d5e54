// The file browser panel's search: a walk of the current folder's volume on its own file system
// (there is no catalogue to ask), the current folder's tree first, whose hits go into the search
// results file, a palette menu document in the preferences folder that the panel then shows.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/error_manager.h"
#include "core/status.h"
#include "core/strings_by_number.h"
#include "documents/document.h"
#include "file/file_formats.h"
#include "file/folders.h"
#include "file_browser/file_browser_panel.h"
#include "host/files/files.h"
#include "palettes/palette_menu.h"
#include "platform/file_dialogs.h"
#include "view_framework/file_list_view.h"
#include "view_framework/popup_menus.h"
#include "view_framework/simple_controls.h"
#include "view_framework/text_edit_view.h"

namespace {

namespace fs = std::filesystem;

// The kind items that search by type (or creator for item 1).
constexpr int32_t kSearchTypes[] = {0, 0, fourcc("DAN2"), fourcc("STN2"), fourcc("STMN"), 0, 0, 0, 0, fourcc("MooV")};

// Whether the name holds the part, ASCII letters in either case.
bool name_holds_f(const std::string& name, const std::string& part) {
    const auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    return std::search(name.begin(), name.end(), part.begin(), part.end(), same) != name.end();
}

struct search_walk {
    std::string name;
    int32_t type;
    int32_t creator;
    int32_t limit;
    dev_t device;
    std::string walked; // a tree already searched, passed over
    std::vector<FM_FILE_IDENTIFIER_TYPE> hits;

    // Without a stored type a file's type comes from its extension, which dances and stance
    // palettes share with their clippings: those types count as the documents' own.
    static int32_t own_type_f(int32_t t) {
        if (t == fourcc("DANC")) return fourcc("DAN2");
        if (t == fourcc("STNC")) return fourcc("STN2");
        return t;
    }

    bool type_matches_f(int16_t volume, int32_t folder, const std::string& leaf) {
        if (type == 0 && creator == 0) return true;
        FM_FILE_IDENTIFIER_TYPE id{};
        if (leaf.size() >= sizeof id.name) return false;
        std::memcpy(id.name, leaf.data(), leaf.size());
        id.volume_ref_num = volume;
        id.directory_id = folder;
        id.file_kind = FM_FILE_KIND_NONE;
        int32_t t = 0, c = 0;
        const bool read = !fm_file_type_and_creator_get_e(&id, &t, &c);
        em_error_reset();
        return read && (type == 0 || own_type_f(t) == type) && (creator == 0 || c == creator);
    }

    // Depth first, folders in the order the file system lists them; false once the walk ends
    // (the limit reached or the user's cancel).
    bool folder_walk_f(const fs::path& folder) {
        if (stw_status_progress_increment_e(1)) return false;
        int16_t volume = 0;
        int32_t folder_id = 0;
        bool known = false;
        std::error_code ec;
        std::vector<fs::path> folders;
        for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec)) {
            const std::string leaf = it->path().filename().string();
            if (leaf.empty() || leaf[0] == '.') continue;
            struct stat st {};
            if (lstat(it->path().c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
            if (S_ISDIR(st.st_mode)) {
                // Other file systems mounted inside, and the system's own trees, are not searched.
                if (st.st_dev == device && it->path() != walked && !hf_search_skips(folder.string(), leaf))
                    folders.push_back(it->path());
                continue;
            }
            if (!S_ISREG(st.st_mode)) continue;
            if (!name.empty() && !name_holds_f(leaf, name)) continue;
            if (!known) {
                known = true;
                if (hf_path_to_folder(folder.string(), volume, folder_id) != 0) return true;
            }
            if (!type_matches_f(volume, folder_id, leaf)) continue;
            FM_FILE_IDENTIFIER_TYPE hit{};
            std::memcpy(hit.name, leaf.data(), leaf.size());
            hit.volume_ref_num = volume;
            hit.directory_id = folder_id;
            hit.file_kind = FM_FILE_KIND_NONE;
            hits.push_back(hit);
            if (int32_t(hits.size()) >= limit) return false;
        }
        for (const fs::path& inner : folders)
            if (!folder_walk_f(inner)) return false;
        return true;
    }
};

} // namespace

std::vector<FM_FILE_IDENTIFIER_TYPE> fbp_file_search_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder, const char* name,
                                                       int32_t type, int32_t creator, int32_t limit) {
    std::string start;
    struct stat st {};
    if (limit <= 0 || hf_folder_path(folder->volume_ref_num, folder->directory_id, start) != 0 ||
        stat(start.c_str(), &st) != 0)
        return {};
    // Names on disk are the host's bytes; the text typed is the program's.
    char host_name[256] = "";
    fm_file_name_from_text_f(name, host_name);
    search_walk walk{host_name, type, creator, limit, st.st_dev, {}, {}};
    HF_VOLUME_INFO volume;
    if (walk.folder_walk_f(start) && hf_volume_by_reference(folder->volume_ref_num, volume) == HF_NO_ERR &&
        fs::path(volume.mount_path) != fs::path(start)) {
        walk.walked = start;
        walk.folder_walk_f(volume.mount_path);
    }
    return walk.hits;
}

bool fbp_file_browser_panel_class::search_results_file_id_get_f(FM_FILE_IDENTIFIER_TYPE* out) {
    DIR_DIRECTORY_IDENTIFIER_TYPE preferences{};
    if (!dir_directory_find_by_index_f(&preferences, DIR_INDEX_PREFERENCES)) return false;
    char folder_name[256] = "", file_name[256] = "";
    st_string_get_f(folder_name, FBP_STRING_SEARCH_FOLDER);
    st_string_get_f(file_name, FBP_STRING_SEARCH_FILE);
    FM_FILE_IDENTIFIER_TYPE folder_item{};
    if (!dir_directory_child_file_identifier_get_f(&preferences, folder_name, &folder_item)) return false;
    if (!dir_directory_file_identifier_f(&folder_item) && !dir_directory_create_f(&folder_item)) return false;
    DIR_DIRECTORY_IDENTIFIER_TYPE folder{};
    if (!dir_file_to_directory_identifier_f(&folder_item, &folder)) return false;
    return dir_directory_child_file_identifier_get_f(&folder, file_name, out);
}

int32_t fbp_file_browser_panel_class::search_history_count_get_f() {
    return search_history_ ? search_history_->row_count_get_f() : 0;
}

void fbp_file_browser_panel_class::search_start(const char* given, bool from_field) {
    char text[256] = "";
    std::strncpy(text, given, sizeof text - 1);
    if (from_field && text[0] && search_history_->string_find_f(text) < 0) search_history_->row_append_string_f(text);
    if (!from_field) search_->value_set(1);
    search_text_->string_set_e(FBP_TEXT_SEARCHING);
    search_text_->draw_flag_set_f(true);
    search_f(text);
    search_text_->string_set_e(text);
    search_->value_set(0);
}

bool fbp_file_browser_panel_class::search_f(char* text) {
    FM_FILE_IDENTIFIER_TYPE results{};
    if (!search_results_file_id_get_f(&results)) return false;
    int32_t document = fm_file_exists_f(&results) ? dc_document_open_without_windows_f(&results, FM_READ_WRITE) : -1;
    if (document == -1) {
        em_error_reset();
        if (dc_document_create_e(DC_KIND_PALETTE_MENU, &document)) return false;
    }
    DT_DATA_HNDL root = dc_document_data_hndl_get_f(document);
    for (int32_t i = dt_data_element_count_get_f(root) - 1; i >= 0; --i)
        dt_data_element_data_hndl_delete(root, dt_data_element_hndl_get_f(root, i));
    if (PM_PALETTE_MENU_HNDL menu = pm_palette_menu_hndl_get_f(document)) (*menu)->document_kind = PM_KIND_DIRECTORY;
    FM_FILE_IDENTIFIER_TYPE current{};
    DIR_DIRECTORY_IDENTIFIER_TYPE folder{};
    if (!current_container_get_f(&current)) {
        dc_document_dispose_f(document, false);
        return true;
    }
    // A file shown as a container (the search results, a palette menu) is searched from its
    // folder; the desktop has no file system of its own: the user's home stands in.
    if (!dir_file_to_directory_identifier_f(&current, &folder)) folder = {current.volume_ref_num, current.directory_id};
    if (dir_directory_virtual_id_f(&folder)) dir_directory_find_by_index_f(&folder, DIR_INDEX_USER);
    int32_t type = 0, creator = 0;
    if (!text[0]) {
        const int16_t item = kind_item_get_f();
        if (item == 1)
            creator = FM_CREATOR;
        else if (item > 1 && item < int16_t(std::size(kSearchTypes)) && kSearchTypes[item])
            type = kSearchTypes[item];
        else {
            int32_t format = 0;
            for (int32_t i = 0; kind_map_ && i < fmd_kind_active_menu_map_format_count_get_f(kind_map_) && !format;
                 ++i) {
                const int32_t f = fmd_kind_active_menu_map_format_get_by_index_f(kind_map_, i);
                if (f != FMD_ALL_FILES && fmd_kind_active_menu_map_item_format_active_get_f(kind_map_, item, f))
                    format = f;
            }
            char extension[FM_EXTENSION_LENGTH] = "";
            if (format == fourcc("APPL"))
                type = format;
            else if (format && ffr_file_format_extension_default_get_f(format, extension) && extension[0])
                std::snprintf(text, 256, ".%s", extension);
        }
    }
    std::vector<FM_FILE_IDENTIFIER_TYPE> hits;
    if (type || creator || text[0]) {
        char title[256] = "";
        st_string_get_f(title, FBP_STRING_SEARCH_TITLE);
        const bool window = !stw_status_initialize_e(title, 1);
        hits = fbp_file_search_f(&folder, text, type, creator, FBP_SEARCH_HITS_MAX);
        if (window) stw_status_end();
    }
    if (em_error_occurred_f() || hits.empty()) {
        // A cancelled or empty search keeps the previous results.
        dc_document_dispose_f(document, false);
        return true;
    }
    for (const FM_FILE_IDENTIFIER_TYPE& hit : hits) pm_palette_menu_file_add_f(document, &hit);
    dc_document_save_as_file_e(document, &results);
    const bool saved = !em_error_occurred_f();
    if (saved) {
        fm_file_type_and_creator_set_e(&results, FBP_SEARCH_RESULTS_TYPE, FM_CREATOR);
        em_error_reset();
        pm_palette_menu_menu_build(document);
    }
    dc_document_dispose_f(document, false);
    volume_list_build_f();
    // A results file that could not be saved keeps its error for the main loop.
    if (saved) open_f(&results);
    return true;
}
