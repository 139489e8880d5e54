// Folders addressed by directory identifiers (volume, folder id), the conversions between
// them and file identifiers, walking a folder, the standard folders by index, and the virtual
// folders on volume 0 that file lists show at their top (desktop overview 11, network 12,
// lists of places 13 and 14; virtual 0 is the application).
#pragma once

#include <cstdint>
#include <string>

#include "file/file_manager.h"

enum : int16_t {
    DIR_INDEX_APPLICATION = 0,
    DIR_INDEX_DESKTOP_OVERVIEW = 1,
    DIR_INDEX_TEMPORARY = 2,
    DIR_INDEX_USER = 6,
    DIR_INDEX_DOCUMENTS = 8,
    DIR_INDEX_VIRTUAL_DESKTOP = 11,
    DIR_INDEX_NETWORK = 12,
    DIR_INDEX_PLACES_1 = 13,
    DIR_INDEX_PLACES_2 = 14,
    DIR_INDEX_DESKTOP = 15,
    DIR_INDEX_PREFERENCES = 16,
    DIR_INDEX_COUNT = 17,
};
typedef int16_t dir_directory_index_type;

constexpr int32_t DIR_VIRTUAL_DESKTOP_ID = 11;
constexpr int32_t DIR_VIRTUAL_NETWORK_ID = 12;
constexpr int32_t DIR_VIRTUAL_PLACES_1_ID = 13;
constexpr int32_t DIR_VIRTUAL_PLACES_2_ID = 14;

// The standard folder of `index` (0..16); false for the indexes without one, above 16, and when
// it cannot be found or created (the temporary and preferences folders are created when missing).
bool dir_directory_find_by_index_f(DIR_DIRECTORY_IDENTIFIER_TYPE* out, dir_directory_index_type index);
// The first index whose standard folder equals the folder, else -1.
int16_t dir_directory_index_get_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder);
// Volume 0, id 11; true.
bool dir_desktop_directory_get_f(DIR_DIRECTORY_IDENTIFIER_TYPE* out);
bool dir_directory_equal_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* a, const DIR_DIRECTORY_IDENTIFIER_TYPE* b);
// True for volume 0.
bool dir_directory_virtual_id_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder);
bool dir_directory_virtual_file_id_f(const FM_FILE_IDENTIFIER_TYPE* id);
// The folder that holds the item; true.
bool dir_file_identifier_directory_get_f(const FM_FILE_IDENTIFIER_TYPE* id, DIR_DIRECTORY_IDENTIFIER_TYPE* out);
// The folder as an item of its parent (a root: the volume's name, id 1); false when unreadable.
bool dir_directory_to_file_identifier_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder, FM_FILE_IDENTIFIER_TYPE* out);
// The item as a folder (aliases resolved); true when it could be read and is a folder. Otherwise
// out gets the item's volume and the folder that would hold it.
bool dir_file_to_directory_identifier_f(const FM_FILE_IDENTIFIER_TYPE* id, DIR_DIRECTORY_IDENTIFIER_TYPE* out);
// The parent (out may be folder itself); false for roots, unreadable folders and virtual ones without.
bool dir_directory_parent_get_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder, DIR_DIRECTORY_IDENTIFIER_TYPE* out);
// The item a colon-separated relative path names below the folder; true.
bool dir_directory_child_file_identifier_get_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder, const char* path,
                                               FM_FILE_IDENTIFIER_TYPE* out);
// The next item of the folder after *index (start at 0), optionally only names with extension
// `extension` (no dot, case ignored); false when none is left (index unchanged). Kind untouched.
bool dir_file_next_get_f(const DIR_DIRECTORY_IDENTIFIER_TYPE* folder, int32_t* index, const char* extension,
                         FM_FILE_IDENTIFIER_TYPE* out);
// Nothing to release.
void dir_directory_search_ref_dispose(int32_t index);
// True for volumes, items that can be read, and items whose reading is refused.
bool dir_file_exists_f(const FM_FILE_IDENTIFIER_TYPE* id);
// True when the item is a folder (always for volume 0 and volumes; also when reading is refused).
bool dir_directory_file_identifier_f(const FM_FILE_IDENTIFIER_TYPE* id);
// Creates the folder the identifier names; an existing item of that name is success; other
// failures reported (manager 0) with false.
bool dir_directory_create_f(const FM_FILE_IDENTIFIER_TYPE* id);
// The path of the file `name` in the preferences folder, where the program keeps what it
// remembers between runs. A folder that cannot be had is no error of the program's: false,
// with the error stack as it was.
bool dir_preferences_file_path_get_f(const char* name, std::string* out);
