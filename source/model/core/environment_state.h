// Process-wide facts about the running program: set once by the environment set-up at
// start and read everywhere afterwards.
#pragma once

#include <cstdint>
#include <string>

#include "core/hook_table.h"

#include "file/file_manager.h"

extern int16_t en_mac_system_version;
extern int32_t en_quick_time_version;
extern int32_t en_appearance_version;
extern bool en_mac_apple_events;
extern bool en_mac_power_pc;
extern bool en_mac_multi_finder;
extern bool en_has_color;
extern bool en_floating_point_proccessor;
extern int16_t en_mac;
extern int16_t en_iris;
extern int16_t en_debug;
extern int16_t en_user_level;
extern bool en_log_file_flag;
extern bool en_active;
extern bool en_interaction_with_user_flag;
extern bool en_use_vidio_memory;
extern float en_dialog_item_scale_x;
extern float en_dialog_item_scale_y;
extern int16_t en_resume_file_directory_ref_num;
extern int16_t en_application_directory_ref_num;
// The program runs without plug-ins and component libraries (started with --no-plug-ins, or
// with Shift held down).
extern bool en_plug_ins_off;
// The application bundle as a URL ("file://..."), as a file identifier (other modules put a
// sibling's name into a copy of it to reach files beside the application), and the resume file.
extern std::string en_application_bundle_url;
extern FM_FILE_IDENTIFIER_TYPE en_application_file_identifier;
extern FM_FILE_IDENTIFIER_TYPE en_resume_file_identifier;

// Copies the application's file identifier.
void en_application_file_identifier_get(FM_FILE_IDENTIFIER_TYPE* out);
// True while the program is in the foreground: when there is a front window, only when its kind
// is not negative and en_active is set (the window layer installs that check); else en_active.
bool en_active_get_f();
// The user-interface layer's answers that en_active_get_f and en_interaction_with_user_allowed_f
// need; the defaults: no front window, every Apple event allows interaction.
struct EN_ENVIRONMENT_HOOKS {
    bool (*front_window_kind_get)(int16_t* kind); // false when there is no front window
    bool (*apple_event_interaction_allowed)();    // the event being handled allows interaction
};
extern hk_hook_table<EN_ENVIRONMENT_HOOKS> en_environment_hooks;
// The handled Apple event (if any) allows interaction, the program is active and the flag is set.
bool en_interaction_with_user_allowed_f();

// Sets whether the program is in the foreground.
void en_active_set(bool active);
// Sets or reads whether the program may interact with the user.
void en_interaction_with_user_flag_set(bool allowed);
bool en_interaction_with_user_flag_get_f();
