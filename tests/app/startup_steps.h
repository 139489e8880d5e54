// The step lines a normal start writes to the start-up log, in order: those up to the wait
// cursor, then the rest up to the folder menus.
#pragma once

#include <string>
#include <vector>

inline const std::vector<std::string> kStartupStepsToTheWaitCursor = {
    "em_error_mgr_initialize_e",
    "mm_memory_mgr_initialize",
    "cm_command_mgr_initialize",
    " em_error_display",
    "mni_menus_initialize",
    "fr_fraction_math_init_e",
    "wm_initialize",
    "um_initialize",
    "vw_initialize",
    "bd_body_initialize",
    "dc_initialize",
    "fp_file_path_initialize",
    "drg_drag_initialize_e",
    "wt_wait_initialize",
};

inline const std::vector<std::string> kStartupStepsAfterTheWaitCursor = {
    "hms_human_skeleton_get_f",  "fm_file_kind_formats_register", "flr_plug_ins_check",
    "cca_components_register_e", "flr_filters_register_e",        "pm_palette_menu_named_directory_menu_append_f",
};
