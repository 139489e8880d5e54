/*
 * Reports the progress of long operations through a hook table, and tells the operation to stop by
 * returning the error state. Bar and text calls first turn a waiting event into a cancel where the
 * mode asks for it, then touch the window only if window_shown, and read the error stack last. The
 * mode, the current window and the count of unopened initialisations are shared by all calls.
 */
#include "core/status.h"

#include "core/command_manager.h"
#include "core/error_manager.h"

namespace {

// True means no window opened, so stw_status_initialize_e answers 1.
bool open_none(const char*, bool) { return true; }
void end_none() {}
void text_none(int16_t, const char*) {}
void bar_none(stw_bar_change_type, int32_t, int32_t) {}
void turn_none() {}
bool no_user_event() { return false; }
uint8_t command_direct(int16_t command, intptr_t parameter) {
    return cm_command_do_f(command, parameter, -1, CM_PHASE_RUN);
}
bool not_cancelled() { return false; }

constexpr STW_STATUS_WINDOW_HOOKS kStatusDefaults = {open_none, end_none,      text_none,      bar_none,
                                                     turn_none, no_user_event, command_direct, not_cancelled};

// Initialisations the mode kept from opening a window since it left 1: an end paired with
// one of them closes nothing, so a window opened before the mode changed is not taken down by
// an operation that never had one.
int32_t inits_unopened = 0;

bool window_shown() { return stw_status_mode == STW_MODE_WINDOWS && stw_status_window_obj; }

// The bar changes even with an error pending, unlike the texts. The error state is read after the
// turn because handling events may add a cancel.
uint8_t bar_change_e(stw_bar_change_type change, int32_t a, int32_t b, bool turn) {
    stw_stop_on_user_events();
    if (window_shown()) {
        stw_status_window_hooks.get().bar_change(change, a, b);
        if (turn) stw_status_window_hooks.get().events_handle();
    }
    return em_error_occurred_f();
}

uint8_t text_set_e(int16_t item, const char* text) {
    stw_stop_on_user_events();
    if (window_shown()) {
        // A pending error keeps the old text on show, but the event loop still gets its turn.
        if (!em_error_occurred_f()) stw_status_window_hooks.get().text_set(item, text ? text : "");
        stw_status_window_hooks.get().events_handle();
    }
    return em_error_occurred_f();
}

} // namespace

constinit hk_hook_table<STW_STATUS_WINDOW_HOOKS> stw_status_window_hooks{kStatusDefaults};
stw_status_window_class* stw_status_window_obj = nullptr;
int32_t stw_status_mode = STW_MODE_WINDOWS;

void stw_status_mode_set(int16_t mode) {
    stw_status_mode = mode;
    // Pairs begun without a window should be ended before the mode changes, since their count is
    // dropped here.
    inits_unopened = 0;
}

void stw_status_mode_reset() { stw_status_mode_set(STW_MODE_WINDOWS); }

uint8_t stw_status_initialize_e(const char* title, uint8_t cancel_allowed) {
    if (stw_status_mode != STW_MODE_WINDOWS) {
        ++inits_unopened;
        return 1;
    }
    // Neither this refusal nor a failed open is counted, so an end after either would close an
    // outer operation's window.
    if (em_error_occurred_f()) return 1;
    return stw_status_window_hooks.get().open_e(title ? title : "", cancel_allowed != 0) ? 1 : 0;
}

void stw_status_end() {
    // Example: a window opens in mode 1, the mode becomes 0 and a nested initialisation raises the
    // count to 1. The nested end lowers it to 0, and the outer end then passes this test and
    // closes the window.
    if (stw_status_mode != STW_MODE_WINDOWS && inits_unopened > 0) {
        --inits_unopened;
        return;
    }
    if (stw_status_window_obj) stw_status_window_hooks.get().end();
}

uint8_t stw_status_range_change_e(int32_t start, int32_t end) { return bar_change_e(STW_BAR_RANGE, start, end, false); }

uint8_t stw_status_max_increment_e(int32_t amount) { return bar_change_e(STW_BAR_MAXIMUM, amount, 0, false); }

uint8_t stw_status_progress_increment_e(int32_t amount) { return bar_change_e(STW_BAR_INCREMENT, amount, 0, true); }

uint8_t stw_status_progress_update_e(int32_t value) { return bar_change_e(STW_BAR_VALUE, value, 0, true); }

void stw_status_progress_show(int32_t value) {
    if (window_shown()) stw_status_window_hooks.get().bar_change(STW_BAR_VALUE, value, 0);
}

bool stw_status_cancel_requested_f() { return window_shown() && stw_status_window_hooks.get().cancel_requested_f(); }

uint8_t stw_status_job_type_name_set_e(const char* text) { return text_set_e(STW_ITEM_JOB_TYPE_NAME, text); }

uint8_t stw_status_job_object_name_set_e(const char* text) { return text_set_e(STW_ITEM_JOB_OBJECT_NAME, text); }

uint8_t stw_status_action_name_set_e(const char* text) { return text_set_e(STW_ITEM_ACTION_NAME, text); }

uint8_t stw_status_action_object_name_set_e(const char* text) {
    if (!text) return em_error_occurred_f();
    return text_set_e(STW_ITEM_ACTION_OBJECT_NAME, text);
}

uint8_t stw_status_command_execute_e(int16_t command) {
    // Tests the window itself and not the mode, so a window left up from before a mode change
    // still goes through the hook. The hook's answer is dropped.
    if (!stw_status_window_obj) return cm_command_execute(command);
    stw_status_window_hooks.get().command_do_f(command, 0);
    return 0;
}

uint8_t stw_status_command_execute_with_command_line_e(int16_t command, char* text) {
    // The pointer travels as an integer, so the text must stay valid while the command uses it.
    const intptr_t parameter = reinterpret_cast<intptr_t>(text);
    if (!stw_status_window_obj) return cm_command_do_f(command, parameter, -1, CM_PHASE_RUN);
    stw_status_window_hooks.get().command_do_f(command, parameter);
    return 0;
}

void stw_stop_on_user_events() {
    // An error already on the stack is enough to stop the operation, so no cancel is added to it.
    if (stw_status_mode != STW_MODE_CANCEL_ON_USER_EVENTS || em_error_occurred_f()) return;
    if (stw_status_window_hooks.get().user_event_waiting_f())
        em_error_report(EM_ERROR_USER_CANCELLED, EM_MANAGER_ERROR);
}
