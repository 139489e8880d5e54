/*
 * Defines the process-wide environment values as plain globals with the settings they have until
 * something assigns them; the functions at the end read and write those same globals, without
 * locking.
 */
#include "core/environment_state.h"

int16_t en_mac_system_version = 0x810;
int32_t en_quick_time_version = 0;
int32_t en_appearance_version = 0;
bool en_mac_apple_events = false;
bool en_mac_power_pc = false;
bool en_mac_multi_finder = true;
bool en_has_color = true;
bool en_floating_point_proccessor = false;
int16_t en_mac = 1;
int16_t en_iris = 0;
int16_t en_debug = 0;
int16_t en_user_level = 2;
bool en_log_file_flag = false;
bool en_active = true;
// Interaction counts as not allowed until en_interaction_with_user_flag_set is called with true.
bool en_interaction_with_user_flag = false;
bool en_use_vidio_memory = false;
float en_dialog_item_scale_x = 1.0f;
float en_dialog_item_scale_y = 1.0f;
int16_t en_resume_file_directory_ref_num = 0;
int16_t en_application_directory_ref_num = 0;

void en_active_set(bool active) { en_active = active; }

void en_interaction_with_user_flag_set(bool allowed) { en_interaction_with_user_flag = allowed; }

bool en_interaction_with_user_flag_get_f() { return en_interaction_with_user_flag; }
