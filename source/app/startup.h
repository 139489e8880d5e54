// The start-up sequence: the program's services brought up in a fixed order after the
// environment, each step's name written to the start-up log, so the log shows how far a
// failed start got. An error left by the steps up to drag and drop, or a missing built-in
// human skeleton, ends the program.
#pragma once

#include <cstdint>

#include "core/hook_table.h"

constexpr int32_t IN_STRING_PALETTE_MENUS_FOLDER = 15102;
constexpr int32_t IN_STRING_PALETTES_FOLDER = 15103;
constexpr int32_t IN_STRING_STARTUP_FILE = 15105;
constexpr int32_t IN_STRING_MOVIES_FOLDER = 15150;
constexpr int16_t IN_MENU_PALETTES = 43;
constexpr int16_t IN_MENU_MOVIES = 38;
constexpr int16_t IN_COMMAND_CONTROL_PANEL = 52;
// The file browser, with parameter 1: back only when it was open at quit.
constexpr int16_t IN_COMMAND_FILE_BROWSER = 176;
constexpr const char* IN_DOCUMENTATION_FOLDER = "Documentation";

// The steps of subsystems that do not exist yet, each with a harmless default: nothing to set
// up, no folder menu, no event loop.
struct IN_STARTUP_SERVICES {
    void (*menus_initialize)();
    void (*window_manager_initialize)();
    void (*view_windows_initialize)();
    bool (*apple_events_initialize_e)();
    bool (*drag_initialize_e)();
    bool (*palette_menu_named_directory_menu_build_f)(const char* folder);
    bool (*palette_menu_named_directory_menu_append_f)(const char* folder, int16_t menu);
    void (*event_loop_run)();
};
extern hk_hook_table<IN_STARTUP_SERVICES> in_startup_services;

// Runs the start-up steps in order, logging each; ends the program (ex_exit) when the steps
// up to drag and drop left an error or there is no human skeleton. Returns the error state.
bool in_initialize();
// Opens the start-up file beside the application (string 15105) as the user opens files;
// whatever error that leaves is discarded.
void in_startup_file_open();
// The program: the start log, the environment, the start-up steps, the preferences, the
// control panel, the event loop, then the exit. Does not return.
[[noreturn]] void apl_application_main();
// The program as a plug-in probe (started with PCK_PROBE_OPTION): the managers the library
// meets, the callback table, then the probe of the item at path, reported on what was the
// standard output; no screen, no log. Ends the process.
[[noreturn]] void apl_plug_in_probe_main(const char* path, bool components_only);
