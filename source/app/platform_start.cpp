#include "app/platform_start.h"

#include <cstdio>
#include <cstdlib>

#include "app/environment.h"
#include "app/file_command_hooks.h"
#include "app/file_commands.h"
#include "app/startup.h"
#include "app/window_menu.h"
#include "classes/window_save.h"
#include "dance/dance_document.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "host/events/events.h"
#include "host/screen/screen.h"
#include "platform/apple_events.h"
#include "platform/dialog.h"
#include "platform/drag.h"
#include "platform/event_loop.h"
#include "platform/file_dialogs.h"
#include "platform/menu.h"
#include "platform/standard_dialogs.h"
#include "platform/window.h"
#include "platform/window_arrange.h"
#include "skeleton/joint_map_list.h"
#include "skeleton/skeleton_file.h"

namespace {

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 800;

void screen_open() {
    const char* headless = std::getenv("ZV_HEADLESS");
    if (!(headless && *headless) && !hs_screen_open_e(HS_BACKEND_SDL, kScreenWidth, kScreenHeight, "Zelvatrope")) return;
    if (!(headless && *headless))
        std::fprintf(stderr, "Zelvatrope: no display (%s); running without one.\n", hs_error_text_f());
    hs_screen_open_e(HS_BACKEND_HEADLESS, kScreenWidth, kScreenHeight, "Zelvatrope");
}

// Whether the program was started with files to open; without them the loop begins by
// opening the application (its default files and the resume file) as the desktop asks.
bool started_with_files = false;

void event_loop_run() {
    if (!started_with_files) aeh_open_application_do();
    ev_event_loop_run();
}

void default_files_open() { en_enviroment_default_files_open(); }

void windows_initialize() {
    wm_initialize();
    dm_initialize();
    di_initialize();
    wc_initialize();
}

// The file commands' view of the general preferences record.
bool preferences_general_get_f(FCH_GENERAL_PREFERENCES* out) {
    DT_DATA_HNDL record = pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES);
    if (!record) return false;
    const PF_PREFERENCES_TYPE* p = reinterpret_cast<const PF_PREFERENCES_TYPE*>(*record);
    out->close_animations_on_open_and_create = p->close_animations_on_open_and_create;
    out->stage = p->stage;
    out->timeline = p->timeline;
    out->edit_body = p->edit_body;
    out->palette_edit_body = p->palette_edit_body;
    out->edit_palette = p->edit_palette;
    out->control_panel_rect = {p->control_panel_rect.top, p->control_panel_rect.left, p->control_panel_rect.bottom,
                               p->control_panel_rect.right};
    return true;
}

} // namespace

void aps_platform_start(const std::vector<std::string>& files) {
    screen_open();
    he_events_initialize();

    IN_STARTUP_SERVICES services{};
    services.menus_initialize = mni_menus_initialize;
    services.window_manager_initialize = windows_initialize;
    services.apple_events_initialize_e = aeh_apple_event_initailize_e;
    services.drag_initialize_e = drg_drag_initialize_e;
    services.event_loop_run = event_loop_run;
    in_startup_services.install(services);

    // Every owner's install, as the tests' fixtures call them.
    sdc_skeleton_document_initialize();
    dnd_dance_document_initialize();
    sjm_skeleton_services_install();
    ws_window_save_install();
    fmd_file_dialogs_install();
    fc_initialize();
    FCH_OWNER_HOOKS owners{};
    owners.exit = ex_exit;
    owners.general_preferences_get_f = preferences_general_get_f;
    fch_owner_hooks.install(owners);
    wdm_initialize();

    aeh_default_files_open_function_set(default_files_open);
    started_with_files = !files.empty();
    if (started_with_files) he_open_documents_post(files);
}
