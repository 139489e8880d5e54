// A stand-in for the status window of the views layer: installed into the status functions,
// it notes what it is asked as texts ("open <title> with Cancel", "action <text>" for item 3,
// "text <item> <text>" for the others, "range <start> <end>", "maximum <amount>", "increment
// <amount>", "progress <value>", "end", "command <number> <parameter text>"), counts the event
// turns, and presses Cancel in a turn once the bar's value reaches `cancel_at`. The window
// objects are placeholders the status functions never look into.
#pragma once

#include <string>
#include <vector>

#include "core/error_manager.h"
#include "core/status.h"

struct status_recorder {
    static std::vector<std::string>& log() {
        static std::vector<std::string> texts;
        return texts;
    }
    static int32_t& cancel_at() {
        static int32_t value = -1;
        return value;
    }
    static int32_t& shown_value() {
        static int32_t value = 0;
        return value;
    }
    static int32_t& turns() {
        static int32_t count = 0;
        return count;
    }
    // The windows opened and not yet ended, innermost last.
    static std::vector<int>& windows() {
        static std::vector<int> open;
        return open;
    }
    static bool& user_event_waiting() {
        static bool waiting = false;
        return waiting;
    }

    static void install() {
        log().clear();
        windows().clear();
        cancel_at() = -1;
        shown_value() = turns() = 0;
        user_event_waiting() = false;
        STW_STATUS_WINDOW_HOOKS hooks{};
        hooks.open_e = [](const char* title, bool cancel) {
            log().push_back(std::string("open ") + title + (cancel ? " with Cancel" : ""));
            windows().push_back(int(windows().size()));
            stw_status_window_obj = reinterpret_cast<stw_status_window_class*>(&windows().back());
            return false;
        };
        hooks.end = [] {
            log().push_back("end");
            windows().pop_back();
            stw_status_window_obj =
                windows().empty() ? nullptr : reinterpret_cast<stw_status_window_class*>(&windows().back());
        };
        hooks.text_set = [](int16_t item, const char* text) {
            log().push_back(item == STW_ITEM_ACTION_NAME ? std::string("action ") + text
                                                         : "text " + std::to_string(item) + " " + text);
        };
        hooks.bar_change = [](stw_bar_change_type change, int32_t a, int32_t b) {
            switch (change) {
            case STW_BAR_RANGE: log().push_back("range " + std::to_string(a) + " " + std::to_string(b)); break;
            case STW_BAR_MAXIMUM: log().push_back("maximum " + std::to_string(a)); break;
            case STW_BAR_INCREMENT:
                log().push_back("increment " + std::to_string(a));
                shown_value() += a;
                break;
            case STW_BAR_VALUE:
                log().push_back("progress " + std::to_string(a));
                shown_value() = a;
                break;
            }
        };
        hooks.events_handle = [] {
            ++turns();
            if (shown_value() == cancel_at() && !em_error_occurred_f())
                em_error_report(EM_ERROR_USER_CANCELLED, EM_MANAGER_ERROR);
        };
        hooks.user_event_waiting_f = [] { return user_event_waiting(); };
        hooks.command_do_f = [](int16_t command, intptr_t parameter) -> uint8_t {
            const char* text = reinterpret_cast<const char*>(parameter);
            log().push_back("command " + std::to_string(command) + " " + (text ? text : ""));
            return 9;
        };
        stw_status_window_hooks.install(hooks);
    }
    static void reset() {
        stw_status_window_hooks.reset();
        stw_status_window_obj = nullptr;
        stw_status_mode_reset();
    }
};
