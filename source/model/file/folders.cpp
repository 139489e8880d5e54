/*
 * Converts between three ways of naming a folder: a standard index, a directory identifier (volume
 * and folder id), and a file identifier (containing folder and name). Volume 0 is the convention
 * they share: it marks a virtual place such as the desktop overview, whose folder id is then read
 * as a standard index and not looked up on disk. Conversions from a file identifier work on a copy
 * and follow aliases, so the result can lie on another volume. Access denied is treated as proof
 * that an item exists.
 */
#include "file/folders.h"

#include <cstring>
#include <string>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "file/file_manager_internal.h"
#include "host/files/files.h"

namespace {

constexpr int32_t kPlacesName1 = 15160;
constexpr int32_t kPlacesName2 = 15161;
constexpr int32_t kFoldersDesktopName = 15162;
constexpr int32_t kProgramFolderName = 15163;
constexpr size_t kFoldersPathLimit = 1024;

// Writes `out` only on success, so a caller can try a second code with the same variable.
bool special(uint32_t code, DIR_DIRECTORY_IDENTIFIER_TYPE* out) {
    int16_t volume;
    int32_t id;
    if (hf_special_folder(code, true, volume, id) != HF_NO_ERR) return false;
    out->volume_ref_num = volume;
    out->directory_id = id;
    return true;
}

// The program's own folder (string 15163) inside a standard folder, created when missing.
bool program_folder(DIR_DIRECTORY_IDENTIFIER_TYPE* system, DIR_DIRECTORY_IDENTIFIER_TYPE* out) {
    char name[256];
    if (!st_string_get_f(name, kProgramFolderName)) return false;
    FM_FILE_IDENTIFIER_TYPE child;
    fmi_file_identifier_null_set(&child);
    dir_directory_child_file_identifier_get_f(system, name, &child);
    // Creation is attempted only when nothing of that name exists. A plain file with the name
    // passes this test, but the conversion below then answers false, so it is not accepted as the
    // folder.
    if (!dir_file_exists_f(&child) && !dir_directory_create_f(&child)) return false;
    return dir_file_to_directory_identifier_f(&child, out);
}

void virtual_item(FM_FILE_IDENTIFIER_TYPE* out, int32_t id, const char* name) {
    out->volume_ref_num = 0;
    out->directory_id = id;
    fmi_file_identifier_name_set_f(out, name);
}

bool application_folder_get(DIR_DIRECTORY_IDENTIFIER_TYPE* out) {
    FM_FILE_IDENTIFIER_TYPE application;
    en_application_file_identifier_get(&application);
    // Without a real application file there is no folder to derive, so this fails instead of
    // returning ids that belong nowhere.
    if (fmi_file_identifier_not_real_file_f(&application)) return false;
    return dir_file_identifier_directory_get_f(&application, out);
}

} // namespace

bool dir_directory_find_by_index_f(DIR_DIRECTORY_IDENTIFIER_TYPE* out, dir_directory_index_type index) {
    switch (index) {
    case DIR_INDEX_APPLICATION: return application_folder_get(out);
    case DIR_INDEX_DESKTOP_OVERVIEW:
    case DIR_INDEX_VIRTUAL_DESKTOP: return dir_desktop_directory_get_f(out);
    case DIR_INDEX_NETWORK:
    case DIR_INDEX_PLACES_1:
    case DIR_INDEX_PLACES_2:
        out->volume_ref_num = 0;
        // For these places the index doubles as the folder id. dir_file_to_directory_identifier_f
        // relies on it when it passes a virtual item's folder id back in as an index.
        out->directory_id = index;
        return true;
    case DIR_INDEX_TEMPORARY: {
        DIR_DIRECTORY_IDENTIFIER_TYPE system;
        // The second code is tried only if the first fails. The result is the program's own folder
        // inside the one found, so its temporary files stay apart from those of others.
        if (!special(fourcc("utmp"), &system) && !special(fourcc("temp"), &system)) return false;
        return program_folder(&system, out);
    }
    case DIR_INDEX_USER: return special(fourcc("cusr"), out);
    case DIR_INDEX_DOCUMENTS: return special(fourcc("docs"), out);
    case DIR_INDEX_DESKTOP: return special(fourcc("desk"), out);
    case DIR_INDEX_PREFERENCES: {
        DIR_DIRECTORY_IDENTIFIER_TYPE system;
        return special(fourcc("pref"), &system) && program_folder(&system, out);
    }
    default: return false;
    }
}

// The lowest index wins where several standard folders coincide, as the two desktop indexes do.
// Asking for the temporary and preferences folders goes through program_folder, so a search that
// gets that far can create them.
int16_t dir_directory_index_get_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder) {
    for (int16_t index = 0; index < DIR_INDEX_COUNT; ++index) {
        DIR_DIRECTORY_IDENTIFIER_TYPE standard;
        if (dir_directory_find_by_index_f(&standard, index) && dir_directory_equal_f(&standard, folder)) return index;
    }
    return -1;
}

bool dir_desktop_directory_get_f(DIR_DIRECTORY_IDENTIFIER_TYPE* out) {
    out->volume_ref_num = 0;
    out->directory_id = DIR_VIRTUAL_DESKTOP_ID;
    return true;
}

bool dir_directory_equal_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* a, const DIR_DIRECTORY_IDENTIFIER_TYPE* b) {
    return a->volume_ref_num == b->volume_ref_num && a->directory_id == b->directory_id;
}

bool dir_directory_virtual_id_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder) { return folder->volume_ref_num == 0; }

bool dir_directory_virtual_file_id_f(const FM_FILE_IDENTIFIER_TYPE* id) { return id->volume_ref_num == 0; }

// Gives the folder that contains the item, even when the item is itself a folder. To go into it,
// use dir_file_to_directory_identifier_f.
bool dir_file_identifier_directory_get_f(const FM_FILE_IDENTIFIER_TYPE* id, DIR_DIRECTORY_IDENTIFIER_TYPE* out) {
    out->volume_ref_num = id->volume_ref_num;
    out->directory_id = id->directory_id;
    return true;
}

bool dir_directory_to_file_identifier_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder, FM_FILE_IDENTIFIER_TYPE* out) {
    int16_t volume = folder->volume_ref_num;
    if (volume == 0) {
        char name[256] = "";
        switch (folder->directory_id) {
        // Folder id 0 on volume 0 stands for the application, so the item returned is the
        // application file and not a folder.
        case 0: fmi_file_identifier_current_application_get(out); return true;
        case DIR_VIRTUAL_DESKTOP_ID:
            st_string_get_f(name, kFoldersDesktopName);
            virtual_item(out, DIR_VIRTUAL_DESKTOP_ID, name);
            return true;
        case DIR_VIRTUAL_NETWORK_ID: virtual_item(out, DIR_VIRTUAL_NETWORK_ID, "Network"); return true;
        case DIR_VIRTUAL_PLACES_1_ID:
        case DIR_VIRTUAL_PLACES_2_ID:
            st_string_get_f(name, folder->directory_id == DIR_VIRTUAL_PLACES_1_ID ? kPlacesName1 : kPlacesName2);
            virtual_item(out, folder->directory_id, name);
            return true;
        default:
            // Not special: looked up like a real folder of the default volume.
            int32_t ignored;
            if (hf_default_get(volume, ignored) != HF_NO_ERR) return false;
        }
    }
    HF_CATALOG_INFO info;
    // An empty name asks about the folder with this id itself. The answer supplies its name and
    // its parent, which together form the file identifier.
    int16_t code = hf_catalog_get(volume, folder->directory_id, "", info);
    if (code != HF_NO_ERR && code != HF_ACCESS_DENIED_ERR) return false;
    fm_host_name_set(out, info.name);
    out->volume_ref_num = volume;
    out->directory_id = info.parent_id;
    return true;
}

bool dir_file_to_directory_identifier_f(const FM_FILE_IDENTIFIER_TYPE* id, DIR_DIRECTORY_IDENTIFIER_TYPE* out) {
    // The item's name plays no part for a virtual place; its folder id alone selects the standard
    // folder.
    if (id->volume_ref_num == 0) return dir_directory_find_by_index_f(out, static_cast<int16_t>(id->directory_id));
    FM_FILE_IDENTIFIER_TYPE copy;
    fmi_file_identifier_copy_e(id, &copy);
    // Resolving changes the identifier, so it is done on the copy. From here on volume and folder
    // are those of the alias's target.
    if (fm_file_is_alias_get_f(&copy)) fm_alias_file_resolve_f(&copy);
    HF_CATALOG_INFO info;
    int16_t code = fm_file_info_get_f(&copy, &info);
    out->volume_ref_num = copy.volume_ref_num;
    if (code != HF_NO_ERR && code != HF_ACCESS_DENIED_ERR) {
        // On failure `out` names the folder that should have held the item, which exists as a
        // starting point even though the item was not found.
        out->directory_id = copy.directory_id;
        return false;
    }
    // Written before the kind is checked: for a plain file the result is false and this id is the
    // file's own, so it must not be used as a folder.
    out->directory_id = info.own_id;
    return info.is_folder;
}

bool dir_directory_parent_get_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder, DIR_DIRECTORY_IDENTIFIER_TYPE* out) {
    if (folder->volume_ref_num == 0) {
        int32_t id = folder->directory_id;
        // The application and the two places lie below the application's folder; the desktop and
        // network that follow are top levels without a parent.
        if (id == 0 || id == DIR_VIRTUAL_PLACES_1_ID || id == DIR_VIRTUAL_PLACES_2_ID)
            return application_folder_get(out);
        if (id == DIR_VIRTUAL_DESKTOP_ID || id == DIR_VIRTUAL_NETWORK_ID) return false;
    }
    // A volume's root ends an upward walk here, so a loop over parents comes to a stop.
    if (folder->directory_id == HF_ROOT_ID) return false;
    HF_CATALOG_INFO info;
    int16_t code = hf_catalog_get(folder->volume_ref_num, folder->directory_id, "", info);
    if (code != HF_NO_ERR && code != HF_ACCESS_DENIED_ERR) return false;
    out->volume_ref_num = folder->volume_ref_num;
    out->directory_id = info.parent_id;
    return true;
}

bool dir_directory_child_file_identifier_get_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder, const char* path,
                                               FM_FILE_IDENTIFIER_TYPE* out) {
    DIR_DIRECTORY_IDENTIFIER_TYPE current = *folder;
    out->volume_ref_num = current.volume_ref_num;
    out->directory_id = current.directory_id;
    // A null or overlong path yields an empty name in the given folder, and still true. The result
    // therefore says nothing about whether the item exists.
    if (!path || std::strlen(path) >= kFoldersPathLimit) {
        fmi_file_identifier_name_set_f(out, "");
        return true;
    }
    if (!std::strchr(path, ':')) {
        fmi_file_identifier_name_set_f(out, path);
        return true;
    }
    int16_t separators = str_str_item_count_get_f(path, ':');
    char item[kFoldersPathLimit];
    // Each item but the last is entered as a folder, and the last becomes the name: ":Outer:Note"
    // skips the empty first item, enters "Outer" and returns "Note" in it.
    for (int16_t n = 0; n <= separators; ++n) {
        str_str_item_get(path, n, item, ':');
        // Empty items are dropped except at the end, so "Outer:" gives an empty name inside
        // "Outer".
        if (!item[0] && n < separators) continue;
        out->volume_ref_num = current.volume_ref_num;
        out->directory_id = current.directory_id;
        fmi_file_identifier_name_set_f(out, item);
        if (n < separators) dir_file_to_directory_identifier_f(out, &current);
    }
    return true;
}

bool dir_file_next_get_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder, int32_t* index, const char* extension,
                         FM_FILE_IDENTIFIER_TYPE* out) {
    for (;;) {
        HF_CATALOG_INFO info;
        // The caller's index counts the items already consumed and starts at 0, while the host
        // numbers from 1, hence the added 1.
        if (hf_catalog_get_indexed(folder->volume_ref_num, folder->directory_id, *index + 1, info) != HF_NO_ERR)
            return false;
        // Advanced before the extension test, so an item that is filtered out is not read again on
        // the next pass.
        ++*index;
        FM_FILE_IDENTIFIER_TYPE item;
        fm_host_name_set(&item, info.name);
        if (extension && !fme_file_extension_equal_f(item.name, extension)) continue;
        // Name, volume and folder are filled one by one, so whatever else the caller's identifier
        // holds is kept.
        std::memcpy(out->name, item.name, sizeof out->name);
        out->volume_ref_num = folder->volume_ref_num;
        out->directory_id = folder->directory_id;
        return true;
    }
}

// Nothing to release: the position of a walk lives entirely in the index the caller owns.
void dir_directory_search_ref_dispose(int32_t) {}

bool dir_file_exists_f(const FM_FILE_IDENTIFIER_TYPE* id) {
    if (id->directory_id == HF_VOLUME_ITEM_ID) return true;
    HF_CATALOG_INFO info;
    int16_t code = fm_file_info_get_f(id, &info);
    return code == HF_NO_ERR || code == HF_ACCESS_DENIED_ERR;
}

bool dir_directory_file_identifier_f(const FM_FILE_IDENTIFIER_TYPE* id) {
    if (id->volume_ref_num == 0 || id->directory_id == HF_VOLUME_ITEM_ID) return true;
    HF_CATALOG_INFO info;
    int16_t code = fm_file_info_get_f(id, &info);
    // An item that may not be read cannot be examined, and is taken to be a folder.
    if (code == HF_ACCESS_DENIED_ERR) return true;
    return code == HF_NO_ERR && info.is_folder;
}

bool dir_directory_create_f(const FM_FILE_IDENTIFIER_TYPE* id) {
    int16_t code = hf_folder_create(id->volume_ref_num, id->directory_id, fm_host_name(id), nullptr);
    // A name already in use counts as success, so the call can be repeated. It does not show that
    // the existing item is a folder; program_folder finds that out in its next step.
    if (code == HF_NO_ERR || code == HF_DUPLICATE_NAME_ERR) return true;
    fm_report(code);
    return false;
}

bool dir_preferences_file_path_get_f(const char* name, std::string* out) {
    // The error count is restored below, so a preferences folder that cannot be reached shows up
    // only as a false result.
    const int16_t errors = em_error_count_get_f();
    DIR_DIRECTORY_IDENTIFIER_TYPE folder{};
    FM_FILE_IDENTIFIER_TYPE file{};
    char path[kFoldersPathLimit];
    const bool found = dir_directory_find_by_index_f(&folder, DIR_INDEX_PREFERENCES) &&
                       dir_directory_child_file_identifier_get_f(&folder, name, &file) &&
                       fm_file_identifier_path_get_f(&file, path, sizeof path);
    em_error_count_set(errors);
    // The path buffer is filled only if all three steps succeeded, so the caller's string keeps
    // its old value otherwise.
    if (found) *out = path;
    return found;
}
