/*
 * Keeps the program-wide settings as plain globals with start values, and combines a few of them
 * into two answers: whether the program is active and whether it may interact with the user. Both
 * go through en_environment_hooks, so the result depends on the functions installed there as well
 * as on the flags.
 */
#include "core/environment_state.h"

#include <cstring>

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
bool en_interaction_with_user_flag = false;
bool en_use_vidio_memory = false;
float en_dialog_item_scale_x = 1.0f;
float en_dialog_item_scale_y = 1.0f;
int16_t en_resume_file_directory_ref_num = 0;
int16_t en_application_directory_ref_num = 0;
bool en_plug_ins_off = false;
std::string en_application_bundle_url;
FM_FILE_IDENTIFIER_TYPE en_application_file_identifier = {{0}, FM_NULL_VOLUME, -1, FM_FILE_KIND_NONE};
FM_FILE_IDENTIFIER_TYPE en_resume_file_identifier = {{0}, FM_NULL_VOLUME, -1, 6};

namespace {

// Leaves the kind untouched; the false answer makes en_active_get_f fall back to en_active alone.
bool no_front_window(int16_t*) { return false; }
bool interaction_allowed() { return true; }

} // namespace

// constinit fills the table before any dynamic initializer runs, so start-up code elsewhere finds
// callable defaults.
constinit hk_hook_table<EN_ENVIRONMENT_HOOKS> en_environment_hooks{{no_front_window, interaction_allowed}};

void en_application_file_identifier_get(FM_FILE_IDENTIFIER_TYPE* out) {
    std::memcpy(out, &en_application_file_identifier, sizeof *out);
}

bool en_active_get_f() {
    int16_t kind = 0;
    if (en_environment_hooks.get().front_window_kind_get(&kind)) return kind >= 0 && en_active;
    return en_active;
}

bool en_interaction_with_user_allowed_f() {
    // With the start values this is false, since en_interaction_with_user_flag must first be set.
    return en_environment_hooks.get().apple_event_interaction_allowed() && en_active_get_f() &&
           en_interaction_with_user_flag;
}

void en_active_set(bool active) { en_active = active; }

void en_interaction_with_user_flag_set(bool allowed) { en_interaction_with_user_flag = allowed; }

bool en_interaction_with_user_flag_get_f() { return en_interaction_with_user_flag; }
