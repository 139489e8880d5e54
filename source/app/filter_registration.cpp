/*
 * Registers the program's file filters, both the built-in ones and those found in plug-in folders,
 * and has the plug-in folders checked. The check and the registration share the flag
 * en_plug_ins_off: the check can set it and the registration of external files obeys it, so the
 * check has to run first for a held Shift key to count. Both look for a folder beside the
 * application and one in the user's directory.
 */
#include "app/filter_registration.h"

#include <vector>

#include "app/preference_filters.h"
#include "component_manager/component_manager.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "core/utilities.h"
#include "external_code_interface/filter_components.h"
#include "external_code_interface/plug_in_checks.h"
#include "external_code_interface/plug_in_files.h"
#include "file/folders.h"
#include "graphics_filters/graphics_filters.h"
#include "host/code/code.h"
#include "import_and_export/export_formats.h"
#include "import_and_export/image_export.h"
#include "import_and_export/builtin_export_filters.h"
#include "movies/quicktime_utilities.h"
#include "skeleton/skeleton_info_file.h"
#include "sound/sound.h"
#include "swivel_import/swivel_import.h"

// True means an error is on the stack, even one from before the call; a failing step does not stop
// the later ones.
bool flr_filters_register_e() {
    sw_swivel_import_register();
    flr_filter_register_external_files_e();
    flr_filter_register_export_file_formats_e();
    sif_skeleton_info_export_filter_register();
    snd_sound_formats_register();
    qtu_sound_formats_register_f();
    qtu_import_movie_formats_register_f();
    qtg_import_file_formats_register_f();
    qtg_export_file_formats_register_f();
    ime_image_export_filter_register();
    pff_preference_filters_register();
    flc_filter_component_filters_register_e();
    skf_skeleton_file_filters_register();
    return em_error_occurred_f();
}

void flr_plug_ins_check() {
    // Shift only turns plug-ins off; a flag already set stays set.
    if (ut_shift_key_down_f()) en_plug_ins_off = true;
    char plug_ins[256] = "";
    st_indexed_str_get_f(FLR_STRING_LIST_APPLICATION, FLR_PLUG_IN_FOLDER_ITEM, plug_ins);
    std::vector<PCK_FOLDER_TYPE> folders;
    const int16_t errors = em_error_count_get_f();
    for (const bool renderers : {false, true}) {
        const char* name = renderers ? CCA_FOLDER_RENDERERS : plug_ins;
        FM_FILE_IDENTIFIER_TYPE beside;
        en_application_file_identifier_get(&beside);
        // Replacing the name in the application's own identifier makes it point to a sibling of
        // the program.
        st_str_copy_f(beside.name, name, sizeof beside.name);
        PCK_FOLDER_TYPE folder{{}, renderers};
        if (dir_file_to_directory_identifier_f(&beside, &folder.directory)) folders.push_back(folder);
        if (cca_user_directory_get_f(name, &folder.directory)) folders.push_back(folder);
    }
    // A folder that is absent is no error, so whatever the lookups reported is dropped.
    em_error_count_set(errors);
    pck_plug_ins_check(folders, hc_program_path_get_f().c_str(), en_plug_ins_off);
}

bool flr_filter_register_external_files_e() {
    if (en_plug_ins_off) return em_error_occurred_f();
    char name[256] = "";
    if (!st_indexed_str_get_f(FLR_STRING_LIST_APPLICATION, FLR_PLUG_IN_FOLDER_ITEM, name)) return em_error_occurred_f();
    FM_FILE_IDENTIFIER_TYPE beside;
    en_application_file_identifier_get(&beside);
    st_str_copy_f(beside.name, name, sizeof beside.name);
    DIR_DIRECTORY_IDENTIFIER_TYPE folder;
    const int16_t errors = em_error_count_get_f();
    const bool found = dir_file_to_directory_identifier_f(&beside, &folder);
    // Restored before the folders are scanned, so errors from registering their files still reach
    // the result.
    em_error_count_set(errors);
    if (found) flt_directory_filter_files_register(&folder);
    if (cca_user_directory_get_f(name, &folder)) flt_directory_filter_files_register(&folder);
    return em_error_occurred_f();
}
