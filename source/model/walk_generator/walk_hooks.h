// The services a walk asks of the windows above it: the status window that shows a walk's
// progress and offers its Cancel, and the alert that shows an engine error. The status window
// installs them; until then a walk runs without any window and is never cancelled.
#pragma once

#include <cstdint>

#include "core/hook_table.h"

struct GTC_WALK_HOOKS {
    // Opens the status window with the title, with a Cancel button when asked; true on error.
    bool (*status_initialize_e)(const char* title, bool with_cancel);
    // Shows the text as the current action; true on error.
    bool (*status_action_name_set_e)(const char* text);
    // Sets the progress range; true on error or when the user cancelled.
    bool (*status_range_change_e)(int32_t minimum, int32_t maximum);
    // Sets the progress; true on error or when the user cancelled.
    bool (*status_progress_update_e)(int32_t value);
    // Closes the status window.
    void (*status_end)();
    // Shows an engine error's text in an alert.
    void (*error_alert)(const char* text);
};
extern hk_hook_table<GTC_WALK_HOOKS> gtc_walk_hooks;

