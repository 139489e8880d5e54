// The status window: a small window of kind 0 in the modal layer with a title, four lines of
// text, a progress bar and, when the operation allows it, a Cancel button (template 3200). It
// is what the status functions (core/status.h) show in mode 1. Status windows nest: a new one
// hides the one up and shows it again when it ends; while any is up the other windows' idle
// work pauses, except a window's recording playback (an export keeps playing). Every progress
// call hands the event loop a turn at most every 21 ticks, so Cancel (or Escape) is noticed;
// closing the program's window or SIGTERM during a turn is the user's cancel, and the quit
// itself waits in the queue until the operation has unwound.
#pragma once

#include <cstdint>

#include "view_framework/view_window.h"
#include "core/status.h"

constexpr int16_t STW_TEMPLATE = 3200;
constexpr int32_t STW_TURN_TICKS = 20;   // a turn when more than this passed since the last
constexpr int16_t STW_RESIZE_MARGIN = 5; // beyond the items, right and below
constexpr int16_t STW_END_TURNS = 3;     // turns handed out when the outer window shows again

class stw_status_window_class : public vwc_view_window_class {
public:
    // The window of kind 0 (no document, template 3200, hidden at first, style 5, layer 1)
    // titled so, sized to its items and 5 pixels, centred, shown in front and drawn. Its id,
    // or -1 (error on the stack, the object disposed).
    int32_t status_window_init_e(const char* title, bool cancel_allowed);

    // Foreground 1 on background 25 while active, 26 while not.
    void color_setup() override;
    // Item 1 (Cancel) reports the user's cancel; other messages answer 0.
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;
    // Item 1 only when cancel is allowed (the cancel role), item 4 as a progress bar; the
    // others as the template makes them.
    bool item_create_f(int16_t n) override;
    // System font and the template's items. The error state.
    bool create_e() override;

    // Reports the user's cancel (error 4 of manager 3) unless an error is on the stack. True.
    static bool cancel_e();
    // When more than 20 ticks passed since the last turn: records the tick and, unless an error
    // is on the stack, handles one waiting event or gives idle time (no sleep; high-level
    // events wait). A quit waiting is reported as the user's cancel.
    void events_handle();
    // Applies a progress call to the bar (item 4); the bar redraws when its fill changes.
    void bar_change(stw_bar_change_type change, int32_t a, int32_t b);
    // Runs the command as if the window were not there (layer 0, the program active), then
    // puts both back; the command manager's answer.
    uint8_t command_execute_f(int16_t command, intptr_t parameter);

    stw_status_window_class* saved_status_window_get_f() const { return saved_status_window_; }
    void saved_status_window_set(stw_status_window_class* window) { saved_status_window_ = window; }
    uint32_t last_event_tick_get_f() const { return last_event_tick_; }
    void last_event_tick_set(uint32_t tick) { last_event_tick_ = tick; }
    bool cancel_allowed_get_f() const { return cancel_allowed_; }
    // Whether the user cancelled this window (Cancel, Escape, a quit during a turn).
    bool cancel_requested_get_f() const { return cancel_requested_; }

private:
    bool cancel_requested_{};
    stw_status_window_class* saved_status_window_{};
    uint32_t last_event_tick_{};
    bool cancel_allowed_{};
};

// Installs the status window's services into the status functions; start-up and the tests'
// fixtures call it.
void stw_status_window_install();
