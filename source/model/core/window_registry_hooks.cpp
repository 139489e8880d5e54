/*
 * Supplies the window queries' answers for a program without windows: -1 for a window or command,
 * false for a yes-or-no question, 0 for a selection size.
 */
#include "core/window_registry_hooks.h"

namespace {

void registry_nothing() {}

int32_t default_find(int32_t, int16_t, int32_t, uint8_t, int16_t) { return -1; }

int32_t default_key_window() { return -1; }

bool default_active(int32_t) { return false; }

int32_t default_selection_size(int32_t) { return 0; }

int16_t default_item_command(vic_view_item_class*) { return -1; }

bool default_item_bounds(int32_t, int16_t, gm_2d_rect_type*) { return false; }

// Entries are matched by position, so their order must follow the struct's fields.
constexpr VWH_WINDOW_REGISTRY_HOOKS kRegistryDefaults = {
    registry_nothing,       default_find,     default_find,         default_key_window,  default_active,
    default_selection_size, registry_nothing, default_item_command, default_item_bounds, registry_nothing};

} // namespace

constinit hk_hook_table<VWH_WINDOW_REGISTRY_HOOKS> vwh_window_registry_hooks{kRegistryDefaults};
