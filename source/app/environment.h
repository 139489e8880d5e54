// The process environment: set up before anything else runs (platform facts from uname, the
// application's own file, the resume file in the preferences folder, the document icons),
// the default files opened when the program starts without documents, the special folders,
// launching another program with a document, the small window and event utilities, and
// leaving the program.
#pragma once

#include <cstdint>

#include "core/hook_table.h"
#include "core/types.h"
#include "file/file_manager.h"

constexpr int32_t EN_STRING_RESUME_FILE = 15044;
constexpr int16_t EN_STRING_LIST_APPLICATION = 1510;   // item 0: the application's name
constexpr int16_t EN_STRING_LIST_DEFAULT_FILES = 1510; // items 4 and 5: the default palette menus
constexpr int16_t EN_COMMAND_AFTER_DEFAULT_FILES = 176;
constexpr int16_t EN_COMMAND_NEW_DANCE = 1;
constexpr int16_t EN_COMMAND_ICON_RESOURCES_BUILD = 281;
constexpr int16_t EN_CURSOR_ARROW = 0;
constexpr int16_t EN_CURSOR_START = 4;
constexpr int16_t EN_APPEARANCE_VERSION = 0x0110; // the look painter stands in for the appearance
constexpr int32_t EN_ICON_RESOURCE_TYPE = fourcc("icns");

// One registered document icon: files of this type and creator 'QRVT' show icon family `id`.
struct EN_DOCUMENT_ICON_TYPE {
    int32_t file_type;
    int16_t id;
};
constexpr int16_t EN_DOCUMENT_ICON_COUNT = 7;
extern const EN_DOCUMENT_ICON_TYPE en_document_icon_table[EN_DOCUMENT_ICON_COUNT];

// The services of the layers that do not exist yet, each with a harmless default: the cursor
// (none), the movie layer's version, entered at start and left at exit (0: no movies), opening
// a file as the user opens it (as a document).
struct EN_ENVIRONMENT_SERVICES {
    void (*cursor_set)(int16_t cursor);
    int32_t (*movies_enter_f)();
    void (*movies_exit)();
    bool (*file_open_e)(const FM_FILE_IDENTIFIER_TYPE* file, int16_t permission);
};
extern hk_hook_table<EN_ENVIRONMENT_SERVICES> en_environment_services;

// ---- Set-up and exit ----
// Sets up the environment state (system version from uname, dialog scales, movies, debug flag
// from the mouse button, the application and resume file identifiers) and registers the icons.
void en_enviroment_initialize();
// Reopens the resume file's documents, opens the default palette menus when none with a file is
// open, runs command 176 and makes a new dance when none is open; returns the error state.
bool en_enviroment_default_files_open();
// Closes every document and movie window (asking about changes); returns only when the user
// cancelled and `may_cancel` is set, otherwise unloads the components and the plug-ins still
// loaded and leaves the process (status 1 when an error was on the stack, as after a failed start).
void ex_exit(bool may_cancel);
// Leaves the process: status 1 when an error is on the stack, else 0.
[[noreturn]] void en_enviroment_exit();
[[noreturn]] void en_ExitToShell_patch();
// Restores the menu bar and runs the (empty) segment and wait-cursor clean-ups.
void en_IAZNotify_proc();
// Nothing: the desktop takes its own screen dumps, so there is no key of ours to enable.
void en_menu_hook();
// Opens a file as the user opens it (a document, a script, a plug-in ...); the error state.
bool en_file_open_e(const FM_FILE_IDENTIFIER_TYPE* file, int16_t permission);

// ---- Special folders (true on success) ----
// The user's folder of a four-character type ('pref', 'docs', 'desk', 'temp', 'cusr'),
// created when missing; false for types the desktop has no folder for.
bool en_directory_find_or_create_f(DIR_DIRECTORY_IDENTIFIER_TYPE* out, int32_t folder_type);
bool en_directory_find_f(DIR_DIRECTORY_IDENTIFIER_TYPE* out, int32_t folder_type);
bool en_directory_find_file_identifier_f(FM_FILE_IDENTIFIER_TYPE* out, int32_t folder_type);
bool en_directory_recent_servers_get_f(FM_FILE_IDENTIFIER_TYPE* out);   // 'rsvr'
bool en_directory_recent_documents_get_f(FM_FILE_IDENTIFIER_TYPE* out); // 'rdoc'
bool en_directory_documents_get_f(FM_FILE_IDENTIFIER_TYPE* out);        // 'docs'
bool en_directory_favorites_get_f(FM_FILE_IDENTIFIER_TYPE* out);        // 'favs'
// The desktop (the file lists' virtual desktop folder) as a file identifier.
bool en_directory_desktop_get_f(FM_FILE_IDENTIFIER_TYPE* out);

// ---- Icons ----
// Registers the document icon families of en_document_icon_table that the resources hold.
void en_environment_icons_register();
// The icon family registered for a file type and creator; 0 when none.
int16_t en_document_icon_family_get_f(int32_t file_type, int32_t creator);
// Adds the whole file as an 'icns' resource (id, name) to the current resource file; true also
// when the file cannot be opened, false when its bytes cannot be held.
bool en_icon_resource_build(const FM_FILE_IDENTIFIER_TYPE* icon_file, int16_t id, const char* name);
// Command 281: phase 1 builds icon 426 "Recent Items" from "RecentItemsIcon.icns" into
// "Icons.rsrc" beside the application; phases 0 and 1 answer 1, others 255.
uint8_t en_command_icon_resources_build_f(int16_t command, intptr_t parameter, int32_t target, char phase);

// ---- Launching ----
// Starts `application` (null: the desktop's choice) with `document` (null: none), without a
// shell; failures reported (manager 0) with false. The flags are kept for callers.
bool lch_launch_apprlication_with_documents_f(const FM_FILE_IDENTIFIER_TYPE* application,
                                              const FM_FILE_IDENTIFIER_TYPE* document, bool first_flag,
                                              bool second_flag);

// The application's display name (list 1510 item 0) into buffer (256 bytes); returns buffer.
char* apl_application_name_get(char* buffer);

// ---- Menu texts ----
// Sets the menu item texts that name window kinds, 3D view kinds and the application.
void mni_menu_text_setup();
