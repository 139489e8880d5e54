/*
 * Holds one program-wide table of callbacks through which other code asks about windows and
 * layers. Until an install, its entries do nothing or answer -1, 0 or false, and both installing
 * and resetting write the same table in place, so callers can call an entry without testing it for
 * null.
 */
#include "core/window_registry_hooks.h"

namespace {

void default_nothing() {}

int32_t default_find(int32_t, int16_t, int32_t, uint8_t, int16_t) { return -1; }

bool default_active(int32_t) { return false; }

int32_t default_selection_size(int32_t) { return 0; }

int16_t default_item_command(vic_view_item_class*) { return -1; }

constexpr VWH_WINDOW_REGISTRY_HOOKS kDefaults = {default_nothing,     default_find,           default_find,
                                                 default_active,      default_selection_size, default_nothing,
                                                 default_item_command};

// The one copy that install, reset and the getter share.
VWH_WINDOW_REGISTRY_HOOKS& hooks() {
    static VWH_WINDOW_REGISTRY_HOOKS h = kDefaults;
    return h;
}

template <typename F> F pick(F given, F fallback) { return given ? given : fallback; }

} // namespace

// Replaces the whole table: a null member goes back to its default, not to what an earlier install
// put there.
void vwh_window_registry_hooks_install(const VWH_WINDOW_REGISTRY_HOOKS& given) {
    VWH_WINDOW_REGISTRY_HOOKS& h = hooks();
    h.layer_maintain_do = pick(given.layer_maintain_do, kDefaults.layer_maintain_do);
    h.find_layer_f = pick(given.find_layer_f, kDefaults.find_layer_f);
    h.find_layer_visable_f = pick(given.find_layer_visable_f, kDefaults.find_layer_visable_f);
    h.active_get_f = pick(given.active_get_f, kDefaults.active_get_f);
    h.selection_size_get_f = pick(given.selection_size_get_f, kDefaults.selection_size_get_f);
    h.windows_enable_handle = pick(given.windows_enable_handle, kDefaults.windows_enable_handle);
    h.view_item_command_get_f = pick(given.view_item_command_get_f, kDefaults.view_item_command_get_f);
}

void vwh_window_registry_hooks_reset() { hooks() = kDefaults; }

// The reference stays good for the program's life, and later installs and resets show through it.
const VWH_WINDOW_REGISTRY_HOOKS& vwh_window_registry_hooks() { return hooks(); }
