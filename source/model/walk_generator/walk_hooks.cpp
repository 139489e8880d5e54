/*
 * The walk's hook table starts with an alert that does nothing.
 */
#include "walk_generator/walk_hooks.h"

namespace {

void default_alert(const char*) {}

constexpr GTC_WALK_HOOKS kWalkDefaults = {default_alert};

} // namespace

constinit hk_hook_table<GTC_WALK_HOOKS> gtc_walk_hooks{kWalkDefaults};
