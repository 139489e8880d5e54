// The status functions: the progress report of every long operation (export, conversion,
// scripts, importers, plug-ins). An operation opens a status window, advances its progress
// bar, names what it does, and stops when a call answers true: an error is on the stack, the
// user's cancel among them. A mode decides whether windows appear at all: 1 shows them; 2
// shows none and turns any waiting click or key into a cancel (while a file is read for a
// preview); any other value shows none and cancels nothing. The window itself and the event
// turn each progress call hands out belong to the views layer, which installs them.
#pragma once

#include <cstdint>

#include "core/hook_table.h"

class stw_status_window_class; // the views layer's status window

constexpr int32_t STW_MODE_WINDOWS = 1;
constexpr int32_t STW_MODE_CANCEL_ON_USER_EVENTS = 2;
constexpr int32_t STW_MODE_QUIET = 0;

// Items of a status window that carry text.
enum : int16_t {
    STW_ITEM_CANCEL = 1,
    STW_ITEM_ACTION_OBJECT_NAME = 2,
    STW_ITEM_ACTION_NAME = 3,
    STW_ITEM_PROGRESS = 4,
    STW_ITEM_JOB_TYPE_NAME = 5,
    STW_ITEM_JOB_OBJECT_NAME = 6,
};

// What a progress call does to the bar.
enum stw_bar_change_type : int16_t {
    STW_BAR_RANGE = 0,     // a = start, b = end
    STW_BAR_MAXIMUM = 1,   // the maximum raised by a
    STW_BAR_INCREMENT = 2, // the value raised by a
    STW_BAR_VALUE = 3,     // the value set to a
};

// The status window's services. The defaults are a program without windows: nothing opens,
// no event waits and commands run directly.
struct STW_STATUS_WINDOW_HOOKS {
    // Opens a status window titled so (a Cancel button when allowed) in front of the one up,
    // which it hides, and makes it stw_status_window_obj; true when none opened (the error,
    // if any, stays on the stack).
    bool (*open_e)(const char* title, bool cancel_allowed);
    // Closes stw_status_window_obj and shows the one it hid again.
    void (*end)();
    // Sets the text of an item of stw_status_window_obj.
    void (*text_set)(int16_t item, const char* text);
    // Changes the bar of stw_status_window_obj.
    void (*bar_change)(stw_bar_change_type change, int32_t a, int32_t b);
    // Hands the event loop a turn when more than 20 ticks passed since stw_status_window_obj's last.
    void (*events_handle)();
    // Whether a click, a key or a quit waits (it stays queued).
    bool (*user_event_waiting_f)();
    // Runs the command (the parameter as the command's) with stw_status_window_obj out of its
    // way; the command manager's answer.
    uint8_t (*command_do_f)(int16_t command, intptr_t parameter);
    // Whether the user cancelled stw_status_window_obj (its Cancel, Escape, a quit) since it
    // opened, wherever the event was handled.
    bool (*cancel_requested_f)();
};
extern hk_hook_table<STW_STATUS_WINDOW_HOOKS> stw_status_window_hooks;

// The status window shown, heading the chain of those it hid; null when none.
extern stw_status_window_class* stw_status_window_obj;
// 1 at start (see above).
extern int32_t stw_status_mode;

// Sets the mode (callers that set it reset it when done); back to 1.
void stw_status_mode_set(int16_t mode);
void stw_status_mode_reset();
// Opens a status window (mode 1 only): 0 when one opened, to be ended by one stw_status_end;
// 1 when none did (another mode, an error already on the stack, or no window could be made).
uint8_t stw_status_initialize_e(const char* title, uint8_t cancel_allowed);
// Closes the window the paired stw_status_initialize_e opened, whatever the mode is now, and
// shows the one it hid. An end paired with an initialisation the mode kept from opening a
// window closes nothing.
void stw_status_end();
// The bar's range, its maximum raised, its value raised and its value set; each answers
// whether an error (the user's cancel included) is on the stack afterwards. The increment and
// the update hand the event loop a turn (at most one every 21 ticks), the range and maximum none.
uint8_t stw_status_range_change_e(int32_t start, int32_t end);
uint8_t stw_status_max_increment_e(int32_t amount);
uint8_t stw_status_progress_increment_e(int32_t amount);
uint8_t stw_status_progress_update_e(int32_t value);
// For work that runs from idle time, one piece a turn of the main loop: sets the bar's value
// without handing out a turn (the main loop handles the events), and tells whether the user
// cancelled the window shown since it opened (a cancel the main loop took leaves no error).
void stw_status_progress_show(int32_t value);
bool stw_status_cancel_requested_f();
// The window's texts (only while no error is on the stack; a null action object changes
// nothing), each followed by a turn; the error state.
uint8_t stw_status_job_type_name_set_e(const char* text);
uint8_t stw_status_job_object_name_set_e(const char* text);
uint8_t stw_status_action_name_set_e(const char* text);
uint8_t stw_status_action_object_name_set_e(const char* text);
// Runs the command while a status window may be up (target -1, phase 1): 0 with a window up,
// else the command manager's answer. The second form hands it the command line as its parameter.
uint8_t stw_status_command_execute_e(int16_t command);
uint8_t stw_status_command_execute_with_command_line_e(int16_t command, char* text);
// Mode 2: when a click, key or quit waits and no error is on the stack, reports the user's
// cancel (error 4 of manager 3); the event stays queued.
void stw_stop_on_user_events();
