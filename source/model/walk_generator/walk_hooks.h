// The service a walk asks of the windows above it: the alert that shows an engine error. A
// walk shows its progress and offers its Cancel through the status functions (core/status.h).
#pragma once

#include <cstdint>

#include "core/hook_table.h"

struct GTC_WALK_HOOKS {
    // Shows an engine error's text in an alert.
    void (*error_alert)(const char* text);
};
extern hk_hook_table<GTC_WALK_HOOKS> gtc_walk_hooks;
