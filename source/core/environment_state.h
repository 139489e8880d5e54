// Process-wide facts about the running program: set once by the environment set-up at
// start and read everywhere afterwards.
#pragma once

#include <cstdint>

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

// Sets or reads whether the program is in the foreground.
void en_active_set(bool active);
// Sets or reads whether the program may interact with the user.
void en_interaction_with_user_flag_set(bool allowed);
bool en_interaction_with_user_flag_get_f();
