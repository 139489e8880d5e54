/*
 * Gives lower layers plain functions for alerts and questions, each of which forwards to the
 * current entry of one hook table. The table starts with defaults that print to standard error or
 * return a fixed answer. The wrappers ask the table again at each call and keep no pointer of
 * their own.
 */
#include "core/platform_services.h"

#include <cstdio>

#include "core/error_manager.h"

namespace {

// Prints nothing when the error stack is empty, so calling it without an error does no harm.
void default_error_display() {
    char message[256];
    em_error_message_get(message, sizeof message);
    if (em_error_occurred_f()) std::fprintf(stderr, "Zelvatrope: %s\n", message);
}

void default_text(const char* text) { std::fprintf(stderr, "Zelvatrope: %s\n", text); }

int16_t default_alert_template_center(int16_t id) { return id; }

// Gives neither of the saving answers, 1 and 4, since nobody chose them.
int16_t default_save_changes_alert(const char*, const char*, bool can_cancel) { return can_cancel ? 2 : 3; }

bool default_nobody_to_answer() { return true; }

bool default_system_ending() { return false; }

// Without a screen: the classic 640 x 480.
void default_screen_size(int16_t* width, int16_t* height) {
    *width = 640;
    *height = 480;
}

// Positional: default_text stands twice, for alert_error_message and then debug_alert.
constexpr PS_PLATFORM_SERVICES kPlatformDefaults = {default_error_display,
                                                    default_text,
                                                    default_text,
                                                    default_alert_template_center,
                                                    default_save_changes_alert,
                                                    default_screen_size,
                                                    default_nobody_to_answer,
                                                    default_system_ending};

} // namespace

// constinit has the defaults in place before any dynamic initialiser runs, so even early start-up
// code finds a filled table.
constinit hk_hook_table<PS_PLATFORM_SERVICES> ps_platform_services{kPlatformDefaults};

void em_error_display() { ps_platform_services.get().error_display(); }

void di_alert_error_message(const char* text) { ps_platform_services.get().alert_error_message(text); }

void di_debug_alert(const char* text) { ps_platform_services.get().debug_alert(text); }

int16_t dm_alert_template_center_f(int16_t id) { return ps_platform_services.get().alert_template_center(id); }

int16_t di_save_changes_alert_do_f(const char* name, const char* kind_name, bool can_cancel) {
    return ps_platform_services.get().save_changes_alert_do(name, kind_name, can_cancel);
}

bool di_nobody_to_answer_f() { return ps_platform_services.get().nobody_to_answer(); }

bool di_system_ending_f() { return ps_platform_services.get().system_ending(); }
