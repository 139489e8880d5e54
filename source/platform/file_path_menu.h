// The pop-up menu that shows where a stored file path's file lies: the file, its folders from
// the innermost out, and its volume.
#pragma once

#include <cstdint>

#include "file/file_paths.h"

// Removes the menu's items from `item` on, enables the menu, then appends the file's name
// (enabled, with its format's small icon), each folder of the directory path from the innermost
// outwards and the volume's name (disabled, with the folder and disk icons).
void fp_file_path_menu_build(FP_FILE_PATH_TYPE record, int16_t menu, int16_t item);
