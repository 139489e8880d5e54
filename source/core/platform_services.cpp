/*
 * Routes error display, alerts and the save-changes question through one replaceable table of
 * functions. Until a platform installs its own, messages go to standard error and questions are
 * answered without a user. The public functions at the end only forward to the current entry,
 * which the install keeps from being null.
 */
#include "core/platform_services.h"

#include <cstdio>

#include "core/error_manager.h"

namespace {

void default_error_display() {
    char message[256];
    em_error_message_get(message, sizeof message);
    // With no error pending nothing is printed, so the display can be called unconditionally.
    if (em_error_occurred_f()) std::fprintf(stderr, "Zelvatrope: %s\n", message);
}

void default_text(const char* text) { std::fprintf(stderr, "Zelvatrope: %s\n", text); }

// The template's own id comes back, so the caller goes on with the template it asked for.
int16_t default_alert_template_center(int16_t id) { return id; }

// No one is asked: the answer is 2 when cancelling is allowed and 3 when it is not, so a caller
// that forbids cancelling does not get 2 from here.
int16_t default_save_changes_alert(const char*, const char*, bool can_cancel) { return can_cancel ? 2 : 3; }

constexpr PS_PLATFORM_SERVICES kDefaults = {default_error_display, default_text, default_text,
                                            default_alert_template_center, default_save_changes_alert};

PS_PLATFORM_SERVICES& services() {
    static PS_PLATFORM_SERVICES s = kDefaults;
    return s;
}

} // namespace

void ps_platform_services_install(const PS_PLATFORM_SERVICES& given) {
    // Each null entry falls back to its default, even where an earlier install had set it.
    PS_PLATFORM_SERVICES& s = services();
    s.error_display = given.error_display ? given.error_display : kDefaults.error_display;
    s.alert_error_message = given.alert_error_message ? given.alert_error_message : kDefaults.alert_error_message;
    s.debug_alert = given.debug_alert ? given.debug_alert : kDefaults.debug_alert;
    s.alert_template_center =
        given.alert_template_center ? given.alert_template_center : kDefaults.alert_template_center;
    s.save_changes_alert_do =
        given.save_changes_alert_do ? given.save_changes_alert_do : kDefaults.save_changes_alert_do;
}

void ps_platform_services_reset() { services() = kDefaults; }

void em_error_display() { services().error_display(); }

void di_alert_error_message(const char* text) { services().alert_error_message(text); }

void di_debug_alert(const char* text) { services().debug_alert(text); }

int16_t dm_alert_template_center_f(int16_t id) { return services().alert_template_center(id); }

int16_t di_save_changes_alert_do_f(const char* name, const char* kind_name, bool can_cancel) {
    return services().save_changes_alert_do(name, kind_name, can_cancel);
}
