#include "core/menu_hooks.h"

namespace {

void default_nothing() {}

void default_item_flag(int16_t, int16_t, bool) {}

void default_item_string_set(int16_t, int16_t, const char*) {}

void default_item_string_get(int16_t, int16_t, char* out) { out[0] = 0; }

void default_item_submenu_set(int16_t, int16_t, int16_t) {}

bool default_system_window() { return false; }

// Entries follow the member order of MNH_MENU_HOOKS; default_item_flag fills both item_enable_set
// and item_check.
constexpr MNH_MENU_HOOKS kMenuDefaults = {default_nothing,         default_item_flag,       default_item_flag,
                                          default_item_string_set, default_item_string_get, default_item_submenu_set,
                                          default_nothing,         default_nothing,         default_system_window};

} // namespace

constinit hk_hook_table<MNH_MENU_HOOKS> mnh_menu_hooks{kMenuDefaults};
