/*
 * Brings the program up in a fixed order and hands control to the event loop; a second entry point
 * probes one plug-in and ends its process with the result. The normal path sets up the host
 * utilities and the environment, runs the initialization steps, then loads preferences and stored
 * menu shortcuts and executes two commands before the loop starts. Menus, windows, the event loop
 * and similar services are reached through a replaceable table whose defaults do no work. The
 * steps share one error stack, which is checked at intervals: some errors are only shown, others
 * end the program.
 */
#include "app/startup.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <ctime>

#include "app/callback_table.h"
#include "app/environment.h"
#include "app/filter_registration.h"
#include "app/host_utilities.h"
#include "component_manager/component_manager.h"
#include "core/command_manager.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/platform_services.h"
#include "core/strings_by_number.h"
#include "core/utilities.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "documents/resume_file.h"
#include "external_code_interface/plug_in_checks.h"
#include "file/file_formats.h"
#include "file/file_paths.h"
#include "gen/fraction.h"
#include "host/code/code.h"
#include "host/files/files.h"
#include "key_shortcuts/key_shortcuts.h"
#include "quaternion/matrix_stack.h"
#include "skeleton/human_skeleton.h"
#include "ub_unit_body/body.h"

namespace {

void nothing() {}
// Reads the error stack rather than answering false, so an error recorded earlier is still
// reported by a service nobody installed. As in in_initialize, true means an error is present.
bool no_error() { return em_error_occurred_f(); }
bool no_folder_menu(const char*) { return false; }
bool no_folder_menu_append(const char*, int16_t) { return false; }

// The entries are positional and must follow the member order of IN_STARTUP_SERVICES. With these
// defaults the event loop returns at once.
constexpr IN_STARTUP_SERVICES kStartupDefaults = {
    nothing, nothing, nothing, no_error, no_error, no_folder_menu, no_folder_menu_append, nothing,
};

// Shows the error on the stack, if any, and leaves it there.
void show() {
    // Since the error stays recorded, one shown after an early step is still seen by the check
    // after the drag step, which exits, unless something clears it in between.
    if (em_error_occurred_f()) em_error_display();
}

// The buffer is emptied first, so a lookup that writes nothing yields an empty name instead of
// uninitialized bytes.
void string_get(char* out, int32_t id) {
    out[0] = 0;
    st_string_get_f(out, id);
}

} // namespace

// constinit has the table filled before any dynamic initializer runs, so code in other source
// files can rely on it that early.
constinit hk_hook_table<IN_STARTUP_SERVICES> in_startup_services{kStartupDefaults};

bool in_initialize() {
    em_error_mgr_initialize_e();
    em_log_printf("em_error_mgr_initialize_e");
    mm_memory_mgr_initialize();
    em_log_printf("mm_memory_mgr_initialize");
    // The owners installed their menus' functions before these steps, through the install
    // functions the tests call too: the command manager's reset must not drop them.
    std::array<cm_menu_command_function_type, CM_MENU_HANDLER_COUNT> installed{};
    // std::copy checks no bounds: the array must have at least as many entries as the table.
    std::copy(std::begin(cm_menu_command_function_table), std::end(cm_menu_command_function_table), installed.begin());
    cm_command_mgr_initialize();
    std::copy(installed.begin(), installed.end(), std::begin(cm_menu_command_function_table));
    em_log_printf("cm_command_mgr_initialize");
    if (em_error_occurred_f()) {
        em_log_printf("EM_ERROR_OCCURRED: em_error_display");
        em_error_display();
    }
    em_log_printf(" em_error_display");
    in_startup_services.get().menus_initialize();
    em_log_printf("mni_menus_initialize");
    fr_fraction_math_init_e();
    em_log_printf("fr_fraction_math_init_e");
    show();
    in_startup_services.get().window_manager_initialize();
    em_log_printf("wm_initialize");
    show();
    um_initialize();
    em_log_printf("um_initialize");
    show();
    in_startup_services.get().view_windows_initialize();
    em_log_printf("vw_initialize");
    show();
    bd_body_initialize();
    em_log_printf("bd_body_initialize");
    show();
    dc_initialize();
    rf_resume_file_document_kind_install();
    pf_preferences_document_kind_install();
    em_log_printf("dc_initialize");
    show();
    show();
    fp_file_path_initialize();
    em_log_printf("fp_file_path_initialize");
    // Saves a stopped program left unfinished leave temporaries beside their files.
    hf_temporaries_left_over_remove_noted();
    // The check after these two steps reads the stack, so it covers both of them and anything
    // still recorded from before.
    in_startup_services.get().apple_events_initialize_e();
    in_startup_services.get().drag_initialize_e();
    em_log_printf("drg_drag_initialize_e");
    if (em_error_occurred_f()) {
        em_error_display();
        ex_exit(false);
    }
    wt_wait_initialize(30);
    em_log_printf("wt_wait_initialize");
    // A missing skeleton ends the program even when no error was recorded. If there is a skeleton
    // but also an error, the error is shown and cleared, and startup goes on.
    if (!hms_human_skeleton_get_f()) {
        em_error_display();
        ex_exit(false);
    }
    em_log_printf("hms_human_skeleton_get_f");
    if (em_error_occurred_f()) {
        em_error_display();
        em_error_reset();
    }
    fm_file_kind_formats_register();
    em_log_printf("fm_file_kind_formats_register");
    flr_plug_ins_check();
    em_log_printf("flr_plug_ins_check");
    cca_components_register_e();
    em_log_printf("cca_components_register_e");
    flr_filters_register_e();
    em_log_printf("flr_filters_register_e");
    char palette_menus[256], palettes[256], movies[256];
    string_get(palette_menus, IN_STRING_PALETTE_MENUS_FOLDER);
    string_get(palettes, IN_STRING_PALETTES_FOLDER);
    in_startup_services.get().palette_menu_named_directory_menu_build_f(palette_menus);
    in_startup_services.get().palette_menu_named_directory_menu_append_f(palettes, IN_MENU_PALETTES);
    em_log_printf("pm_palette_menu_named_directory_menu_append_f");
    string_get(movies, IN_STRING_MOVIES_FOLDER);
    in_startup_services.get().palette_menu_named_directory_menu_append_f(movies, IN_MENU_MOVIES);
    in_startup_services.get().palette_menu_named_directory_menu_build_f(IN_DOCUMENTATION_FOLDER);
    in_startup_file_open();
    // Errors from before the reset at the skeleton step are gone, and those of the startup file
    // were dropped, so true points to a step in between.
    return em_error_occurred_f();
}

// Takes the application's own identifier and swaps in the startup file's name. Failing to open it
// is no error for the caller: with 2 errors recorded before and 1 added here, the count goes back
// from 3 to 2.
void in_startup_file_open() {
    char name[256];
    FM_FILE_IDENTIFIER_TYPE file;
    en_application_file_identifier_get(&file);
    int16_t errors = em_error_count_get_f();
    // The test looks at the application's identifier, before the name is replaced; a missing
    // startup file shows up only when the open fails.
    if (st_string_get_f(name, IN_STRING_STARTUP_FILE) && !fmi_file_identifier_not_real_file_f(&file)) {
        fmi_file_identifier_name_set_f(&file, name);
        en_file_open_e(&file, FM_READ_WRITE);
    }
    em_error_count_set(errors);
}

// Never returns: the probe's result becomes the exit status, and _Exit skips exit handlers and
// static destructors. If the channel could not be opened, the probe is not run and the status is
// EXIT_FAILURE. The log folder must be redirected before the first call that could write to the
// log.
void apl_plug_in_probe_main(const char* path, bool components_only) {
    // The channel first, before a library can print anything.
    const int channel = hc_probe_channel_open_f();
    // The probe's log lines stay out of the user's log: it writes to a folder that cannot be.
    setenv("XDG_STATE_HOME", "/dev/null/zelvatrope-probe", 1);
    em_error_mgr_initialize_e();
    mm_memory_mgr_initialize();
    fm_file_kind_formats_register();
    ect_callback_function_table_install();
    // Whatever the library leaves behind ends with the process: nothing is torn down.
    std::_Exit(channel < 0 ? EXIT_FAILURE : pck_plug_in_probe_f(path, components_only, channel));
}

void apl_application_main() {
    em_log_printf("*******************");
    em_log_printf("Start up");
    // Which run and which program: the date and time, and the version.
    char started[64] = "";
    const std::time_t now = std::time(nullptr);
    std::strftime(started, sizeof started, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    em_log_printf("%s, version %s", started, ZV_VERSION_TEXT);
    hu_host_utilities_install();
    en_enviroment_initialize();
    in_initialize();
    em_log_printf(" in_initialize");
    // Must follow in_initialize, which installs the preferences document kind.
    pf_preferences_initialize_e();
    ksc_key_shortcuts_stored_menus_setup();
    cm_command_execute(IN_COMMAND_CONTROL_PANEL);
    cm_command_do_f(IN_COMMAND_FILE_BROWSER, 1, -1, CM_PHASE_RUN);
    cm_commands_enable_handle();
    in_startup_services.get().event_loop_run();
    ex_exit(false);
    en_enviroment_exit();
}
