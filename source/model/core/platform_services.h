// The few services of the user interface that the lower layers call (alerts, the error
// display, alert preparation). The user interface installs its own at start; until then
// the defaults write to standard error, which is all a program without windows can do.
#pragma once

#include <cstdint>

#include "core/hook_table.h"

struct PS_PLATFORM_SERVICES {
    void (*error_display)();                       // shows the error stack's errors
    void (*alert_error_message)(const char* text); // an error text in an alert or notification
    void (*debug_alert)(const char* text);         // the debug alert
    int16_t (*alert_template_center)(int16_t id);  // makes an alert template ready to show
    // The save-changes alert: 1 save, 2 cancel, 3 don't save, 4 save as.
    int16_t (*save_changes_alert_do)(const char* name, const char* kind_name, bool can_cancel);
    // The width and height of the whole main screen, in pixels.
    void (*screen_size_get)(int16_t* width, int16_t* height);
    // Nobody is there to answer: the questions answer themselves.
    bool (*nobody_to_answer)();
    // The system is ending the program (SIGTERM: a logout, a shutdown), not a person.
    bool (*system_ending)();
};

extern hk_hook_table<PS_PLATFORM_SERVICES> ps_platform_services;

// Shows the errors on the error stack; leaves the stack as it is.
void em_error_display();
// Shows text to the user as an error.
void di_alert_error_message(const char* text);
// Shows text in the debug alert.
void di_debug_alert(const char* text);
// Loads and scales alert `id` so it is ready to be shown centred; returns id.
int16_t dm_alert_template_center_f(int16_t id);
// Asks whether to save the changes of document `name` (kind_name: its kind's display name);
// 1 save, 2 cancel (only offered when can_cancel), 3 don't save, 4 save as. Without a user
// interface nobody can be asked: cancel when allowed, else don't save.
int16_t di_save_changes_alert_do_f(const char* name, const char* kind_name, bool can_cancel);
// Whether nobody is there to answer questions (a run without a display, or one the system is
// ending), so that each is answered by its default at once; true without a user interface.
bool di_nobody_to_answer_f();
// Whether the system is ending the program (a logout, a shutdown) rather than a person: nobody
// chose to save, so no file is written over; false without a user interface.
bool di_system_ending_f();
