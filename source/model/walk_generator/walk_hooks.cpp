#include "walk_generator/walk_hooks.h"

namespace {

bool default_initialize(const char*, bool) { return false; }
bool default_action_text(const char*) { return false; }
bool default_range(int32_t, int32_t) { return false; }
bool default_progress(int32_t) { return false; }
void default_end() {}
void default_alert(const char*) {}

constexpr GTC_WALK_HOOKS kWalkDefaults = {default_initialize, default_action_text, default_range,
                                      default_progress,   default_end,  default_alert};

} // namespace

constinit hk_hook_table<GTC_WALK_HOOKS> gtc_walk_hooks{kWalkDefaults};
