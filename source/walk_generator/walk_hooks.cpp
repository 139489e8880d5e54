/*
 * Keeps the one table of callbacks through which the walk generator reports status and errors.
 * Before an install, and after a reset, the callbacks do nothing and those with an answer give
 * false. Installing fills each null callback with its default, so callers can call through
 * gtc_walk_hooks() without testing for null.
 */
#include "walk_generator/walk_hooks.h"

namespace {

bool default_initialize(const char*, bool) { return false; }
bool default_text(const char*) { return false; }
bool default_range(int32_t, int32_t) { return false; }
bool default_progress(int32_t) { return false; }
void default_end() {}
void default_alert(const char*) {}

constexpr GTC_WALK_HOOKS kDefaults = {default_initialize, default_text, default_range,
                                      default_progress,   default_end,  default_alert};

GTC_WALK_HOOKS& hooks() {
    // Built at the first call, so the table is ready even for code that runs during static
    // initialization.
    static GTC_WALK_HOOKS h = kDefaults;
    return h;
}

template <typename F> F pick(F given, F fallback) { return given ? given : fallback; }

} // namespace

void gtc_walk_hooks_install(const GTC_WALK_HOOKS& given) {
    // A null entry goes back to its default, not to the callback installed before it.
    GTC_WALK_HOOKS& h = hooks();
    h.status_initialize_e = pick(given.status_initialize_e, kDefaults.status_initialize_e);
    h.status_action_name_set_e = pick(given.status_action_name_set_e, kDefaults.status_action_name_set_e);
    h.status_range_change_e = pick(given.status_range_change_e, kDefaults.status_range_change_e);
    h.status_progress_update_e = pick(given.status_progress_update_e, kDefaults.status_progress_update_e);
    h.status_end = pick(given.status_end, kDefaults.status_end);
    h.error_alert = pick(given.error_alert, kDefaults.error_alert);
}

void gtc_walk_hooks_reset() { hooks() = kDefaults; }

const GTC_WALK_HOOKS& gtc_walk_hooks() { return hooks(); }
