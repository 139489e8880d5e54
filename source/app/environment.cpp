#include "app/environment.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/utsname.h>
#include <unistd.h>

#include "app/host_utilities.h"
#include "component_manager/component_manager.h"
#include "core/command_manager.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "view_framework/view_windows.h"
#include "core/utilities.h"
#include "documents/document.h"
#include "documents/recovery_copy.h"
#include "documents/resume_file.h"
#include "external_code_interface/filter_registry.h"
#include "camera/camera_commands.h"
#include "file_browser/file_browser_window.h"
#include "file/folders.h"
#include "movies/movie_window.h"
#include "host/events/events.h"
#include "host/files/files.h"
#include "host/resources/resources.h"
#include "platform/clipboard.h"
#include "platform/menu.h"

const EN_DOCUMENT_ICON_TYPE en_document_icon_table[EN_DOCUMENT_ICON_COUNT] = {
    {fourcc("DAN2"), 401}, {fourcc("DANC"), 413}, {fourcc("STN2"), 402}, {fourcc("STNC"), 402},
    {fourcc("STMN"), 403}, {fourcc("ZVHS"), 419}, {fourcc("ZVI "), 131},
};

namespace {

void default_cursor(int16_t) {}
int32_t default_movies_enter() { return 0; }
void default_nothing() {}
bool default_file_open(const FM_FILE_IDENTIFIER_TYPE* file, int16_t permission) {
    dc_document_open(file, permission);
    return em_error_occurred_f();
}

constexpr EN_ENVIRONMENT_SERVICES kEnvironmentDefaults = {
    default_cursor,
    default_movies_enter,
    default_nothing,
    default_file_open,
};

// The icon families registered at start, by file type.
bool icon_registered[EN_DOCUMENT_ICON_COUNT] = {};

// The platform's version in the classic form 0xMmmb for a desktop of the same generation: the
// host stands where the last generation of that platform stood (10.x), its minor number the
// kernel's major and its third number the kernel's minor. 0x810 when uname fails.
int16_t system_version_get() {
    utsname name{};
    if (uname(&name) != 0) return 0x810;
    int major = 0, minor = 0;
    if (std::sscanf(name.release, "%d.%d", &major, &minor) < 1) return 0x810;
    return static_cast<int16_t>(0x1000 | (std::min(std::max(major, 0), 15) << 4) | std::min(std::max(minor, 0), 15));
}

// The running program as a file:// URL.
std::string application_url_get() {
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return std::string();
    path[length] = 0;
    std::string url = "file://";
    for (const char* p = path; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (std::isalnum(c) || std::strchr("/-._~", c)) {
            url += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            url += escaped;
        }
    }
    return url;
}

// The program's data folder stands where the application bundle stood: what other parts look
// for beside the application (the built-in figures, plug-ins, the start-up file) lives in the
// resources folder, so the application's identifier names the program inside it. Without a
// resources folder it is the program file itself.
void application_identifier_set() {
    FM_FILE_IDENTIFIER_TYPE& id = en_application_file_identifier;
    fmi_file_identifier_null_set(&id);
    if (en_application_bundle_url.empty() || !fiu_url_to_file_identifier_f(en_application_bundle_url.c_str(), &id)) {
        fmi_file_identifier_null_set(&id);
        return;
    }
    id.file_kind = FM_FILE_KIND_NONE;
    const std::string& resources = hr_resources_folder();
    FM_FILE_IDENTIFIER_TYPE folder_item;
    DIR_DIRECTORY_IDENTIFIER_TYPE folder;
    if (resources.empty() || !fm_file_identifier_path_set_f(&folder_item, resources.c_str()) ||
        !dir_file_to_directory_identifier_f(&folder_item, &folder))
        return;
    id.volume_ref_num = folder.volume_ref_num;
    id.directory_id = folder.directory_id;
}

void resume_file_identifier_set() {
    char name[256];
    if (!st_string_get_f(name, EN_STRING_RESUME_FILE)) return;
    DIR_DIRECTORY_IDENTIFIER_TYPE preferences;
    if (!dir_directory_find_by_index_f(&preferences, DIR_INDEX_PREFERENCES)) return;
    dir_directory_child_file_identifier_get_f(&preferences, name, &en_resume_file_identifier);
    en_resume_file_identifier.file_kind = 6;
}

bool beside_application(const char* name, FM_FILE_IDENTIFIER_TYPE* out) {
    en_application_file_identifier_get(out);
    if (fmi_file_identifier_not_real_file_f(out)) return false;
    fmi_file_identifier_name_set_f(out, name);
    return true;
}

bool palette_menu_with_file_open() {
    for (int32_t id = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_PALETTE_MENU); id != DC_NO_DOCUMENT;
         id = dc_document_find_f(id, DC_KIND_PALETTE_MENU)) {
        FM_FILE_IDENTIFIER_TYPE file;
        if (dc_document_file_identifier_get_f(id, &file)) return true;
    }
    return false;
}

bool path_get(const FM_FILE_IDENTIFIER_TYPE* file, std::string& out) {
    char path[1024];
    if (!fm_file_identifier_path_get_f(file, path, sizeof path)) return false;
    out = path;
    return true;
}

[[noreturn]] void leave(bool failed) {
    em_log_printf(failed ? "Quit after an error" : "Quit");
    em_log_close();
    std::exit(failed ? EXIT_FAILURE : EXIT_SUCCESS);
}

} // namespace

constinit hk_hook_table<EN_ENVIRONMENT_SERVICES> en_environment_services{kEnvironmentDefaults};

// ---- Set-up and exit ----

void en_enviroment_initialize() {
    en_environment_services.get().cursor_set(EN_CURSOR_ARROW);
    en_environment_services.get().cursor_set(EN_CURSOR_START);

    en_application_bundle_url = application_url_get();
    application_identifier_set();

    en_mac_system_version = system_version_get();
    en_floating_point_proccessor = false;
    en_has_color = true;
    rm_resource_module_english_set(rm_resource_module_current_get_f());
    if (en_mac_system_version > 0xFFF) {
        en_dialog_item_scale_x = 1.25f;
        en_dialog_item_scale_y = 1.1f;
    }
    en_mac_multi_finder = true;
    if (en_mac_system_version > 0x606) {
        utsname name{};
        en_mac_power_pc = uname(&name) == 0 && name.machine[0] != 0;
        en_quick_time_version = en_environment_services.get().movies_enter_f();
        en_mac_apple_events = true; // files to open and the quit request come through host events
        en_appearance_version = EN_APPEARANCE_VERSION;
    }
    en_mac = 1;
    en_iris = 0;
    en_debug = he_button_f() ? 1 : 0;
    en_user_level = 2;
    en_log_file_flag = false;
    en_active = true;
    // A user is there to answer alerts and dialogs; only a drop being received clears this.
    en_interaction_with_user_flag_set(true);
    en_use_vidio_memory = false;
    en_resume_file_directory_ref_num = 0;
    resume_file_identifier_set();
    ms_manage_segments_initialize();
    en_environment_icons_register();
}

// Whether a dance stands open in a window: one the user asked for at start keeps the resumed dances
// shut. A dance open without windows (the file browser's preview of it) is no such dance.
static bool dance_in_a_window_f() {
    for (int32_t dance = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_DANCE); dance != DC_NO_DOCUMENT;
         dance = dc_document_find_f(dance, DC_KIND_DANCE))
        if (vw_view_window_document_find_f(dance, -1, -2, 0) != -1) return true;
    return false;
}

bool en_enviroment_default_files_open() {
    const bool dance_open = dance_in_a_window_f();
    const int16_t dance_kind[] = {DC_KIND_DANCE};
    rf_resume_file_open_e(&en_resume_file_identifier, dance_open ? 1 : 0, dance_kind);
    em_error_reset();
    if (!palette_menu_with_file_open()) {
        for (int16_t item : {int16_t(4), int16_t(5)}) {
            char name[256];
            FM_FILE_IDENTIFIER_TYPE file;
            if (st_indexed_str_get_f(EN_STRING_LIST_DEFAULT_FILES, item, name) && beside_application(name, &file))
                en_environment_services.get().file_open_e(&file, FM_READ_WRITE);
            em_error_reset();
        }
    }
    cm_command_do_f(EN_COMMAND_AFTER_DEFAULT_FILES, 1, -1, 1);
    // The browser comes back after the documents of the last session: their windows that stand
    // where it now stands (a stance palette shares its layer) step out from under it.
    const int32_t browser = vw_view_window_find_f(-1, VW_WINDOW_KIND_FILE_BROWSER, -2, 0);
    for (int32_t document = 0; browser >= 0 && document < DC_DOCUMENT_COUNT; ++document)
        if (dc_document_hndl_get_f(document)) fbw_file_browser_covered_windows_uncover(browser, document);
    if (dc_document_find_f(DC_FIND_FROM_START, DC_KIND_DANCE) == DC_NO_DOCUMENT) {
        cm_commands_enable_handle_do();
        cm_command_execute(EN_COMMAND_NEW_DANCE);
    }
    // Where the system's last ending of the program kept changes, told over what reopened.
    rcv_recovery_copies_tell();
    return em_error_occurred_f();
}

void ex_exit(bool may_cancel) {
    // An exit that ends a failed start says so in the process status.
    bool failed = em_error_occurred_f();
    // Movies are no documents: their edits are asked about (or kept) before the documents'.
    if (!qmw_movie_windows_save_changes_f(may_cancel) && may_cancel) return;
    if (!dc_cleanup_f(may_cancel) && may_cancel) return;
    cca_components_unload();
    flt_filter_registry_dispose();
    if (en_quick_time_version > 0) en_environment_services.get().movies_exit();
    ut_menu_bar_restore();
    sr_scrap_desktop_close();
    leave(failed || em_error_occurred_f());
}

void en_enviroment_exit() { leave(em_error_occurred_f()); }

void en_ExitToShell_patch() { en_enviroment_exit(); }

void en_IAZNotify_proc() {
    ut_menu_bar_restore();
    ms_manage_segments_cleanup();
    wt_wait_clean_up();
}

void en_menu_hook() {}

bool en_file_open_e(const FM_FILE_IDENTIFIER_TYPE* file, int16_t permission) {
    return en_environment_services.get().file_open_e(file, permission);
}

// ---- Special folders ----

bool en_directory_find_or_create_f(DIR_DIRECTORY_IDENTIFIER_TYPE* out, int32_t folder_type) {
    int16_t volume = 0;
    int32_t id = 0;
    if (hf_special_folder(static_cast<uint32_t>(folder_type), true, volume, id) != HF_NO_ERR) return false;
    *out = {volume, id};
    return true;
}

bool en_directory_find_f(DIR_DIRECTORY_IDENTIFIER_TYPE* out, int32_t folder_type) {
    int16_t volume = 0;
    int32_t id = 0;
    if (hf_special_folder(static_cast<uint32_t>(folder_type), false, volume, id) != HF_NO_ERR) return false;
    *out = {volume, id};
    return true;
}

bool en_directory_find_file_identifier_f(FM_FILE_IDENTIFIER_TYPE* out, int32_t folder_type) {
    DIR_DIRECTORY_IDENTIFIER_TYPE folder;
    return en_directory_find_f(&folder, folder_type) && dir_directory_to_file_identifier_f(&folder, out);
}

bool en_directory_recent_servers_get_f(FM_FILE_IDENTIFIER_TYPE* out) {
    return en_directory_find_file_identifier_f(out, fourcc("rsvr"));
}
bool en_directory_recent_documents_get_f(FM_FILE_IDENTIFIER_TYPE* out) {
    return en_directory_find_file_identifier_f(out, fourcc("rdoc"));
}
bool en_directory_documents_get_f(FM_FILE_IDENTIFIER_TYPE* out) {
    return en_directory_find_file_identifier_f(out, fourcc("docs"));
}
bool en_directory_favorites_get_f(FM_FILE_IDENTIFIER_TYPE* out) {
    return en_directory_find_file_identifier_f(out, fourcc("favs"));
}

bool en_directory_desktop_get_f(FM_FILE_IDENTIFIER_TYPE* out) {
    DIR_DIRECTORY_IDENTIFIER_TYPE desktop;
    return dir_desktop_directory_get_f(&desktop) && dir_directory_to_file_identifier_f(&desktop, out);
}

// ---- Icons ----

void en_environment_icons_register() {
    for (int16_t i = 0; i < EN_DOCUMENT_ICON_COUNT; ++i)
        icon_registered[i] = hr_resource_get("icns", en_document_icon_table[i].id) != nullptr;
}

int16_t en_document_icon_family_get_f(int32_t file_type, int32_t creator) {
    if (creator != FM_CREATOR) return 0;
    for (int16_t i = 0; i < EN_DOCUMENT_ICON_COUNT; ++i)
        if (icon_registered[i] && en_document_icon_table[i].file_type == file_type) return en_document_icon_table[i].id;
    return 0;
}

bool en_icon_resource_build(const FM_FILE_IDENTIFIER_TYPE* icon_file, int16_t id, const char* name) {
    int16_t errors = em_error_count_get_f();
    int32_t reference = fm_file_open_f(icon_file, FM_READ_ONLY);
    if (reference == -1) {
        em_error_count_set(errors);
        return true;
    }
    int32_t length = fm_file_length_get_f(reference);
    Handle data = mm_handle_create_f(length);
    if (!data) {
        fm_file_close(reference);
        return false;
    }
    fm_file_read_f(reference, *data, length);
    fm_file_close(reference);
    if (em_error_occurred_f() || rm_resource_add_e(data, EN_ICON_RESOURCE_TYPE, id, name)) mm_handle_dispose(data);
    return true;
}

uint8_t en_command_icon_resources_build_f(int16_t, intptr_t, int32_t, char phase) {
    if (phase == 0) return 1;
    if (phase != 1) return 255;
    FM_FILE_IDENTIFIER_TYPE resources, icon;
    if (!beside_application("Icons.rsrc", &resources) || !beside_application("RecentItemsIcon.icns", &icon)) return 1;
    int32_t previous = rm_resource_module_current_get_f();
    if (rm_resource_file_open_f(&resources, FM_READ_WRITE) != -1) {
        en_icon_resource_build(&icon, 426, "Recent Items");
        rm_resource_module_current_set(previous);
    }
    return 1;
}

// ---- Launching ----

bool lch_launch_apprlication_with_documents_f(const FM_FILE_IDENTIFIER_TYPE* application,
                                              const FM_FILE_IDENTIFIER_TYPE* document, bool, bool) {
    std::string program = "xdg-open", argument;
    if (application && !path_get(application, program)) return false;
    if (document && !path_get(document, argument)) return false;
    if (!application && !document) return true;
    // The document is one argument of the program itself, an absolute path no shell reads.
    int16_t error = hu_program_start_f(program.c_str(), argument.empty() ? nullptr : argument.c_str(), !application);
    if (error) {
        em_error_report(error, EM_MANAGER_PLATFORM);
        return false;
    }
    return true;
}

// ---- Menu texts ----

namespace {

// Item text from a string resource holding one %s.
void item_formatted_set(int16_t menu, int16_t item, int32_t format_id, const char* argument) {
    char format[256], text[256];
    if (!st_string_get_f(format, format_id)) return;
    st_nprintf_f(text, sizeof text, format, argument);
    mn_item_string_set(menu, item, text);
}

} // namespace

char* apl_application_name_get(char* buffer) {
    st_indexed_str_get_f(EN_STRING_LIST_APPLICATION, 0, buffer);
    return buffer;
}

void mni_menu_text_setup() {
    char name[256];
    struct {
        int16_t item, window_kind;
    } const window_items[] = {{2, 4}, {3, 1}, {5, 15}};
    for (const auto& entry : window_items) {
        vw_view_window_kind_name_get_f(entry.window_kind, name);
        mn_item_string_set(5, entry.item, name);
    }
    vw_view_window_kind_name_get_f(1, name);
    item_formatted_set(5, 4, 18007, name);
    apl_application_name_get(name);
    item_formatted_set(1, 1, 18010, name);
    item_formatted_set(33, 1, 18011, name);
    const int16_t view_kinds[] = {0, 2, 1, 3, 5, 4}; // menu 6 items 1..6
    for (int16_t item = 1; item <= 6; ++item) {
        acc_view_3d_kind_name_get(view_kinds[item - 1], name);
        mn_item_string_set(6, item, name);
    }
}
