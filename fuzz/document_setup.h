// Brings up what opening documents needs, as the program does at start: the managers, the
// matrix stack and fraction tables, the file kinds, the dance and skeleton document kinds, the
// skeleton services and the model's own filters, with the application identifier pointing into
// a private folder that holds a copy of the built-in figures. Returns that folder (removed by
// the caller when wanted).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/strings_by_number.h"
#include "dance/dance_document.h"
#include "dance/dance_services.h"
#include "documents/document.h"
#include "file/file_formats.h"
#include "file/file_manager.h"
#include "file/folders.h"
#include "gen/fraction.h"
#include "host/files/files.h"
#include "quaternion/matrix_stack.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/skeleton_compare.h"
#include "skeleton/skeleton_file.h"
#include "skeleton/skeleton_info_file.h"

inline std::string fuzz_documents_start() {
    // Under TMPDIR when set: long runs save often, and a folder in memory spares the disk.
    std::string pattern = (std::filesystem::temp_directory_path() / "zv-fuzz-documents-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    const std::string folder = pattern;
    setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    em_error_mgr_initialize_e();
    mm_memory_mgr_initialize();
    um_initialize();
    fr_fraction_math_init_e();
    fm_file_kind_formats_register();
    dc_initialize();
    dnd_dance_document_initialize();
    sdc_skeleton_document_initialize();
    // The filters the model brings, registered as start-up does: the animation file reader asks
    // the registry for its import filters.
    skf_skeleton_file_filters_register();

    const std::string app = folder + "/app";
    char name[256] = {};
    st_string_get_f(name, HMS_STRING_FOLDER);
    const std::string built_in = app + "/" + name;
    std::filesystem::create_directories(built_in);
    for (const auto& entry : std::filesystem::directory_iterator(std::string(ZV_RESOURCE_DIR) + "/" + name))
        std::filesystem::copy_file(entry.path(), built_in + "/" + entry.path().filename().string());
    int16_t volume = 0;
    int32_t directory = 0;
    if (hf_path_to_folder(app, volume, directory) != 0) std::abort();
    const DIR_DIRECTORY_IDENTIFIER_TYPE app_folder{volume, directory};
    dir_directory_child_file_identifier_get_f(&app_folder, "zelvatrope", &en_application_file_identifier);
    em_error_reset();
    return folder;
}

// The identifier of a file named `name` in the folder (an existing one).
inline FM_FILE_IDENTIFIER_TYPE fuzz_file_identifier(const std::string& folder, const char* name) {
    FM_FILE_IDENTIFIER_TYPE id;
    fmi_file_identifier_null_set(&id);
    int16_t volume = 0;
    int32_t directory = 0;
    if (hf_path_to_folder(folder, volume, directory) != 0) std::abort();
    id.volume_ref_num = volume;
    id.directory_id = directory;
    fmi_file_identifier_name_set_f(&id, name);
    return id;
}
