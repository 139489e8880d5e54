// File identifiers of paths for tests that hand files to the file manager.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "file/file_manager.h"
#include "host/files/files.h"

// The identifier of `name` in the folder at the path `folder` (which must exist).
inline FM_FILE_IDENTIFIER_TYPE zv_file_identifier(const std::string& folder, const std::string& name) {
    FM_FILE_IDENTIFIER_TYPE id;
    fmi_file_identifier_null_set(&id);
    int16_t volume = 0;
    int32_t directory = 0;
    EXPECT_EQ(hf_path_to_folder(folder, volume, directory), 0) << folder;
    id.volume_ref_num = volume;
    id.directory_id = directory;
    fmi_file_identifier_name_set_f(&id, name.c_str());
    return id;
}
