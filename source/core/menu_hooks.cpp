/*
 * Keeps one process-wide table of menu functions, through which core code reaches the menus
 * without depending on their implementation. Installing fills every entry, taking the default
 * where the given one is null, and the reset restores all the defaults. No entry is therefore ever
 * null, and callers need no test before a call.
 */
#include "core/menu_hooks.h"

namespace {

void default_nothing() {}

void default_item_flag(int16_t, int16_t, bool) {}

void default_item_string_set(int16_t, int16_t, const char*) {}

void default_item_string_get(int16_t, int16_t, char* out) { out[0] = 0; }

void default_item_submenu_set(int16_t, int16_t, int16_t) {}

bool default_system_window() { return false; }

constexpr MNH_MENU_HOOKS kDefaults = {default_nothing,         default_item_flag,       default_item_flag,
                                      default_item_string_set, default_item_string_get, default_item_submenu_set,
                                      default_nothing,         default_nothing,         default_system_window};

// The table is built on the first call, so an install made during another file's static
// initialisation still finds it ready.
MNH_MENU_HOOKS& hooks() {
    static MNH_MENU_HOOKS h = kDefaults;
    return h;
}

template <typename F> F pick(F given, F fallback) { return given ? given : fallback; }

} // namespace

// An install replaces the table and does not merge with the one before: if the first sets
// item_check and a second leaves it null, item_check is the default again.
void mnh_menu_hooks_install(const MNH_MENU_HOOKS& given) {
    MNH_MENU_HOOKS& h = hooks();
    h.menus_enable_all = pick(given.menus_enable_all, kDefaults.menus_enable_all);
    h.item_enable_set = pick(given.item_enable_set, kDefaults.item_enable_set);
    h.item_check = pick(given.item_check, kDefaults.item_check);
    h.item_string_set = pick(given.item_string_set, kDefaults.item_string_set);
    h.item_string_get = pick(given.item_string_get, kDefaults.item_string_get);
    h.item_submenu_set = pick(given.item_submenu_set, kDefaults.item_submenu_set);
    h.system_menus_enable_handle = pick(given.system_menus_enable_handle, kDefaults.system_menus_enable_handle);
    h.menus_inactive_disable = pick(given.menus_inactive_disable, kDefaults.menus_inactive_disable);
    h.system_window_flag_get_f = pick(given.system_window_flag_get_f, kDefaults.system_window_flag_get_f);
}

void mnh_menu_hooks_reset() { hooks() = kDefaults; }

// The reference is to the live table, so a later install or reset shows through it.
const MNH_MENU_HOOKS& mnh_menu_hooks() { return hooks(); }
