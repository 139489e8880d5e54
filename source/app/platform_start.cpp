#include "app/platform_start.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/callback_table.h"
#include "app/environment.h"
#include "app/file_commands.h"
#include "app/file_preview.h"
#include "app/startup.h"
#include "app/window_menu.h"
#include "view_framework/view_windows.h"
#include "filter_dialogs/status_window.h"
#include "core/error_manager.h"
#include "dance/dance_document.h"
#include "dance_windows/dance_window_commands.h"
#include "dance_commands/dancer_commands.h"
#include "dance_windows/dance_windows.h"
#include "windows/windows_install.h"
#include "view_framework/drawn_menus.h"
#include "documents/document.h"
#include "external_code_interface/job_document.h"
#include "file/folders.h"
#include "host/events/events.h"
#include "host/gfx2d/gfx2d.h"
#include "host/resources/resources.h"
#include "host/screen/screen.h"
#include "movies/movie_window.h"
#include "palettes/palette_menu.h"
#include "platform/apple_events.h"
#include "platform/clipboard.h"
#include "platform/dialog.h"
#include "platform/drag.h"
#include "platform/event_loop.h"
#include "platform/file_dialogs.h"
#include "platform/graphics_manager.h"
#include "platform/menu.h"
#include "platform/standard_dialogs.h"
#include "platform/window.h"
#include "platform/window_arrange.h"
#include "skeleton/joint_map_list.h"
#include "skeleton/skeleton_file.h"
#include "sound/sound.h"

namespace {

// At quit: speech stops before the sound device closes.
void media_exit() {
    snd_sound_exit();
    qtu_movies_exit();
}

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 800;
constexpr int16_t kLineWidthItemWidth = 90;
constexpr int16_t kLineWidthItemHeight = 19;
// The screen window's place on the desktop is kept between runs in this file of the
// preferences folder: left, top, width and height.
constexpr const char* kScreenPlaceFile = "Screen Window";

// The place the window had when the program last ended; false when none was kept.
bool screen_place_read_f(hs_rect* out) {
    std::string path;
    if (!dir_preferences_file_path_get_f(kScreenPlaceFile, &path)) return false;
    std::ifstream in(path);
    int32_t left = 0, top = 0, width = 0, height = 0;
    if (!(in >> left >> top >> width >> height)) return false;
    constexpr int32_t kFar = 30000;
    if (width < 64 || height < 64 || width > HS_SIZE_MAX || height > HS_SIZE_MAX || left < -kFar || top < -kFar ||
        left > kFar || top > kFar)
        return false;
    *out = {int16_t(top), int16_t(left), int16_t(top + height), int16_t(left + width)};
    return true;
}

// At the end of the program: keeps the window's place for the next run.
void screen_place_write() {
    hs_rect place{};
    std::string path;
    if (!hs_screen_placement_get_f(&place) || !dir_preferences_file_path_get_f(kScreenPlaceFile, &path)) return;
    std::ofstream out(path, std::ios::trunc);
    out << place.left << ' ' << place.top << ' ' << place.right - place.left << ' ' << place.bottom - place.top << '\n';
}

// The program's window on the desktop; headless only when ZV_HEADLESS asks for it (the tests).
// Without a display a user is told so and the program ends: nobody could see or answer it.
void screen_open() {
    const char* headless = std::getenv("ZV_HEADLESS");
    if (headless && *headless) {
        hs_screen_open_e(HS_BACKEND_HEADLESS, kScreenWidth, kScreenHeight, "Zelvatrope");
        return;
    }
    // The desktop is reached while the resources, which the kept place's folder needs, are read.
    hs_screen_display_prepare();
    hs_rect kept{};
    const bool placed = screen_place_read_f(&kept);
    hs_screen_placement_request(placed ? &kept : nullptr);
    if (hs_screen_open_e(HS_BACKEND_SDL, kScreenWidth, kScreenHeight, "Zelvatrope")) {
        std::fprintf(stderr,
                     "Zelvatrope needs a display and could not open one (%s).\n"
                     "Start it from a desktop session, or set DISPLAY or WAYLAND_DISPLAY to a running one.\n",
                     hs_error_text_f());
        std::exit(APS_EXIT_NO_DISPLAY);
    }
    static bool registered = false;
    if (!registered) registered = std::atexit(screen_place_write) == 0;
    // Pictures and motion reach other programs through the desktop's clipboard.
    sr_scrap_desktop_open_f(nullptr);
}

// Whether the program was started with files to open; without them the loop begins by
// opening the application (its default files and the resume file) as the desktop asks.
bool started_with_files = false;

void event_loop_run() {
    if (!started_with_files) aeh_open_application_do();
    ev_event_loop_run();
}

void default_files_open() { en_enviroment_default_files_open(); }

// The menus, then the drawn colour and line-width menus of the Dancer menu's submenus.
void menus_initialize() {
    mni_menus_initialize();
    cmc_color_menu_class::color_menu_create_f("", DRC_MENU_COLOUR);
    lmc_line_menu_class::line_menu_create_f("", kLineWidthItemWidth, kLineWidthItemHeight, DRC_MENU_LINE_WIDTH);
    dw_dance_window_color_menus_create();
}

void windows_initialize() {
    wm_initialize();
    dm_initialize();
    di_initialize();
    wc_initialize();
}

// The palette menus' menus of a named folder, for the start-up; whether they were made.
bool named_directory_menu_build(const char* folder) {
    return pm_palette_menu_named_directory_menu_build_f(folder) != -1;
}

bool named_directory_menu_append(const char* folder, int16_t menu) {
    return pm_palette_menu_named_directory_menu_append_f(folder, menu) != -1;
}

} // namespace

void aps_platform_start(const std::vector<std::string>& files, bool print) {
    // The resources and the fonts are read on threads of their own while the screen opens.
#if !defined(__SANITIZE_ADDRESS__)
    // Not in the sanitised build: its allocator's locks are not made safe across a fork, and
    // SDL's video start may fork (a session bus started on demand), so a child forked while the
    // resources are read would wait on them for ever. That build reads them when first asked.
    hr_resources_load_begin();
#endif
    hg_text_fonts_prepare();
    screen_open();
    he_events_initialize();

    IN_STARTUP_SERVICES services{};
    services.menus_initialize = menus_initialize;
    services.window_manager_initialize = windows_initialize;
    services.view_windows_initialize = vw_initialize;
    services.apple_events_initialize_e = aeh_apple_event_initailize_e;
    services.drag_initialize_e = drg_drag_initialize_e;
    services.palette_menu_named_directory_menu_build_f = named_directory_menu_build;
    services.palette_menu_named_directory_menu_append_f = named_directory_menu_append;
    services.event_loop_run = event_loop_run;
    in_startup_services.install(services);

    // Every owner's install, as the tests' fixtures call them.
    ect_callback_function_table_install();
    sdc_skeleton_document_initialize();
    dnd_dance_document_initialize();
    job_document_initialize();
    gm_skeleton_services_install();
    vw_view_framework_install();
    stw_status_window_install();
    wi_windows_install();
    fmp_file_preview_install();
    fmd_file_dialogs_install();
    fc_initialize();
    EN_ENVIRONMENT_SERVICES environment{};
    environment.movies_enter_f = qtu_movies_enter_f;
    environment.movies_exit = media_exit;
    en_environment_services.install(environment);
    wdm_initialize();

    aeh_default_files_open_function_set(default_files_open);
    started_with_files = !files.empty();
    if (print)
        he_print_documents_post(files);
    else
        he_open_documents_post(files);
}
