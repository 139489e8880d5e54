// The menu services of the user interface that the lower layers need (enabling, check
// marks, item texts, submenus, the menu bar's upkeep). The user interface installs its own
// once the menus are loaded; until then the defaults act as if no menu were loaded: nothing
// changes and item texts read empty.
#pragma once

#include <cstdint>

#include "core/hook_table.h"

struct MNH_MENU_HOOKS {
    // Enables every menu but the Window menu (menu 5).
    void (*menus_enable_all)();
    // Enables or disables an item (item 0 = the whole menu).
    void (*item_enable_set)(int16_t menu, int16_t item, bool enabled);
    // Sets or clears an item's check mark.
    void (*item_check)(int16_t menu, int16_t item, bool checked);
    // Sets an item's text; an empty text changes nothing.
    void (*item_string_set)(int16_t menu, int16_t item, const char* text);
    // Copies an item's text into out (256 bytes of room); empty when there is no such item.
    void (*item_string_get)(int16_t menu, int16_t item, char* out);
    // Attaches menu `submenu` to an item (0 = none).
    void (*item_submenu_set)(int16_t menu, int16_t item, int16_t submenu);
    // Adjusts the menus when a window of the system is in front and sets the flag below.
    void (*system_menus_enable_handle)();
    // Refreshes the menu bar after an enabling pass changed it.
    void (*menus_inactive_disable)();
    // Whether the last upkeep found a window of the system in front.
    bool (*system_window_flag_get_f)();
};

extern hk_hook_table<MNH_MENU_HOOKS> mnh_menu_hooks;
