// What the fuzzers of documents and figures share. fuzz_documents_start brings up what opening
// documents needs, as the program does at start: the managers, the matrix stack and fraction
// tables, the file kinds, the dance and skeleton document kinds, the skeleton services and the
// model's own filters, with the application identifier pointing into a private folder that
// holds a copy of the built-in figures and the user's settings (the preferences folder) too;
// it returns that folder (removed when the run ends). Then: a file's identifier, the input as
// a file, the preferences folder, a figure used as the program uses one it read, every document
// closed, and the check that an input left no record behind.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/environment.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/strings_by_number.h"
#include "dance/dance_document.h"
#include "dance/dance_services.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "documents/resume_file.h"
#include "file/file_formats.h"
#include "file/file_manager.h"
#include "file/folders.h"
#include "gen/fraction.h"
#include "host/files/files.h"
#include "quaternion/matrix_stack.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint.h"
#include "skeleton/joint_values.h"
#include "skeleton/joint_map_list.h"
#include "skeleton/skeleton_compare.h"
#include "skeleton/skeleton_file.h"
#include "skeleton/skeleton_info_file.h"
#include "swivel_import/swivel_import.h"
#include "fuzz_support.h"

// The records live when every input begins.
inline int32_t fuzz_live_baseline = 0;

inline std::string fuzz_documents_start() {
    const std::string folder = fuzz_folder_make("zv-fuzz-documents");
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
    // The filters the model brings, registered as start-up does: the animation file reader and
    // the model file reader ask the registry for their import filters.
    sw_swivel_import_register();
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
    fuzz_live_baseline = hm_live_handle_count();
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

// Writes the input as the whole file `name` of the folder; the file's identifier.
inline FM_FILE_IDENTIFIER_TYPE fuzz_input_write(const std::string& folder, const char* name, const uint8_t* data,
                                                size_t size) {
    fuzz_file_write(folder + "/" + name, data, size);
    return fuzz_file_identifier(folder, name);
}

// Installs the preferences and resume file kinds and points the resume file's identifier into
// the preferences folder, as the environment does at start; that folder's path.
inline std::string fuzz_preferences_start() {
    pf_preferences_document_kind_install();
    rf_resume_file_document_kind_install();
    DIR_DIRECTORY_IDENTIFIER_TYPE preferences;
    fuzz_check(dir_directory_find_by_index_f(&preferences, DIR_INDEX_PREFERENCES), "a preferences folder");
    char name[256];
    st_string_get_f(name, EN_STRING_RESUME_FILE);
    dir_directory_child_file_identifier_get_f(&preferences, name, &en_resume_file_identifier);
    FM_FILE_IDENTIFIER_TYPE folder;
    dir_directory_to_file_identifier_f(&preferences, &folder);
    char path[1024];
    fm_file_identifier_path_get_f(&folder, path, sizeof path);
    return path;
}

// Uses a figure as the program does after reading one: checked, named, every joint placed, posed,
// its geometry, extents, mirrors and axes derived again as a figure edit does, copied. Errors of
// the use are dropped.
inline void fuzz_skeleton_use(SK_SKELETON_HNDL skeleton) {
    if (!skeleton) return;
    sk_skeleton_verify_e(skeleton);
    char name[64];
    sk_skeleton_name_get(skeleton, name);
    struct walk {
        static boolean visit(int16_t phase, SK_SKELETON_HNDL s, int16_t joint, void*) {
            if (phase == SK_PHASE_VISIT) {
                coord3 total;
                skj_joint_total_offset_get(s, joint, &total);
            }
            return false;
        }
    };
    sk_skeleton_traverse(skeleton, walk::visit, nullptr);
    if (SJV_VALUES_HNDL pose = sjv_joints_values_create_f(skeleton)) sjv_joints_values_dispose(pose);
    const boolean was_editing = sk_skeleton_hndl_edit_begin_f(skeleton);
    sk_skeleton_hndl_edit_end_f(skeleton);
    if (was_editing) sk_skeleton_hndl_edit_begin_f(skeleton);
    if (SK_SKELETON_HNDL copy = sk_skeleton_hierarchy_duplicate_f(skeleton)) sk_skeleton_hndl_dispose(copy);
    em_error_reset();
}

// Fails the run when records made while reading an input outlive it: the live records are as
// many as at the start (fuzz_documents_start), or as a fuzzer's own start-up left (counted again).
inline void fuzz_handles_check() {
    if (hm_live_handle_count() == fuzz_live_baseline) return;
    std::fprintf(stderr, "handles left: %d (before %d)\n", hm_live_handle_count(), fuzz_live_baseline);
    std::abort();
}

// Closes every document (the figures and dances a read opened among them, the human figure
// too: the next use loads it again) and forgets errors, so that every input starts alike.
inline void fuzz_documents_close_all() {
    for (int32_t id = 0; id < DC_DOCUMENT_COUNT; ++id)
        while (dc_document_hndl_get_f(id)) dc_document_dispose_f(id, false);
    em_error_reset();
}
