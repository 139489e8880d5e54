// The event loop: one turn waits for one event (or gives idle time), routes it to the menus,
// the windows, the keys or the Apple events, and does the per-turn upkeep (layering, the
// window menu, deferred menu enabling). ev_event_loop_turn then shows the first recorded
// error (whatever raised it: an event, idle work, drawing or activation) and resets the
// stack. Windows are view windows by id (the host window's reference value); what the loop
// asks of them goes through services the view framework installs.
#pragma once

#include <cstdint>

#include "core/hook_table.h"
#include "host/events/events.h"
#include "platform/graphics_manager.h"

// Sleep times in ticks: active, in the background, and when no window wants idle time.
constexpr uint32_t EV_SLEEP_ACTIVE = 3;
constexpr uint32_t EV_SLEEP_BACKGROUND = 10;
constexpr uint32_t EV_SLEEP_NO_IDLE = 600;

// Mouse buttons of a content click: plain, command-click (right) and option-click (middle).
enum ev_button : int16_t { EV_BUTTON_LEFT = 0, EV_BUTTON_RIGHT = 1, EV_BUTTON_MIDDLE = 2 };
// Answers of a mouse-down handler.
enum : int32_t { EV_MOUSE_HANDLED = 0, EV_MOUSE_CAPTURED = 1, EV_MOUSE_NOT_HANDLED = 2, EV_MOUSE_CLICK = 3 };

// What the loop asks of the view windows. Points are local to the window's content. The
// view framework installs its own; the defaults know no window (nothing is live, no window
// has a layer: -1, closing every window of a kind succeeds), take no click or key and want
// no idle time.
struct EV_VIEW_WINDOW_SERVICES {
    bool (*live_f)(int32_t window);
    int16_t (*kind_get_f)(int32_t window);
    int16_t (*layer_get_f)(int32_t window);
    int32_t (*document_id_get_f)(int32_t window); // -1 for none
    void (*select)(int32_t window);
    void (*activate)(int32_t window);
    void (*moved)(int32_t window);
    // Size limits and whether the window can be resized.
    bool (*resizable_f)(int32_t window, int16_t* min_width, int16_t* min_height, int16_t* max_width,
                        int16_t* max_height);
    void (*color_setup)(int32_t window);
    void (*resize)(int32_t window);
    // Closing, asking about changes when `ask`; false when refused.
    bool (*close_f)(int32_t window, bool ask);
    bool (*close_all_f)(int16_t kind, bool ask);
    void (*keyboard_child_clear)(int32_t window);
    // A control under the point took the click (the control's own click handling).
    bool (*control_click_f)(int32_t window, gm_2d_point_type point, uint16_t modifiers, uint32_t when);
    int32_t (*mouse_down_f)(int32_t window, ev_button button, gm_2d_point_type point, uint16_t modifiers,
                            uint32_t when);
    void (*mouse_move)(int32_t window, ev_button button, gm_2d_point_type point, uint16_t modifiers, uint32_t ticks);
    void (*mouse_up)(int32_t window, ev_button button, gm_2d_point_type point, uint16_t modifiers, uint32_t ticks);
    // The key (character, virtual key code); true when the window took it.
    bool (*key_f)(int32_t window, uint8_t character, uint8_t key_code, uint16_t modifiers, uint32_t when);
    // Whether the window's keys go to a text field being edited.
    bool (*text_focus_f)(int32_t window);
    void (*invalid_items_touch)(int32_t window);
    void (*draw)(int32_t window, bool whole);
    void (*cursor_set)(int32_t window, gm_2d_point_type point, uint16_t modifiers, uint32_t when);
    // A turn of the mouse wheel over the window: `lines` line steps (positive down or right)
    // of its vertical or horizontal scroll bar (sc_scroll_lines).
    void (*wheel)(int32_t window, gm_2d_point_type point, bool horizontal, int16_t lines, uint16_t modifiers);
    void (*idle)();
    int32_t (*idle_count_f)();    // visible windows that want idle time
    int32_t (*idle_interval_f)(); // the ticks all of them may wait for it
    // Asks for layering upkeep (and menu enabling and a window-menu rebuild) next turn.
    void (*layer_maintain)();
    // The window-switch dialog: sees keys first (true when it took one); its end check.
    bool (*tab_dialog_key_f)(uint8_t character, uint16_t modifiers);
    void (*tab_reset_check)();
};
extern hk_hook_table<EV_VIEW_WINDOW_SERVICES> ev_view_window_services;

// The view window outside the document layer that got the last click (it gets the keys);
// -1 when the last click went to a document window.
extern int32_t focus_view_window_id;
// Hands the keys to the window, as a click on it does, and drops the focus of the window that
// held them: one outside the document layer keeps them until a document window takes them.
void ev_keyboard_focus_move(int32_t window);

// One turn: waits for an event (3 ticks; 10 in the background; 600 when no window wants
// idle time), dispatches it or gives idle time, then the upkeep. Returns whether an error is
// on the stack; the modal flag is passed on to the dispatch.
bool ev_event_handle_e(uint8_t modal);
// A turn inside a long operation: takes an event that is already waiting, or gives idle time,
// without sleeping; requests of the desktop (open, quit) stay queued until the main loop takes
// them. The screen is presented. Returns whether an error is on the stack.
bool ev_event_handle_no_wait_e();
// One turn of a modal loop (a view window run modally): ev_event_handle_e(1) and the screen
// presented; *idle_ticks counts the ticks since the last event (start it at 0). False when no
// more input can come (a headless run whose script has ended) or a quit waits to be taken, so
// the loop must end.
bool ev_event_modal_turn_f(uint32_t* idle_ticks);
// One turn of the program's loop: ev_event_handle_e(0), then the first recorded error is
// shown (an alert, or a notice in the background) and the stack reset.
void ev_event_loop_turn();
// Turns the loop for ever; the program ends inside the Quit command.
[[noreturn]] void ev_event_loop_run();
// Handles one event by its kind; false for kinds not handled (null events included).
bool ev_event_dispatch_f(EventRecord* event, uint8_t modal);
// Whether a key-down or a mouse-down is waiting that should stop a long redraw; a click into
// the content of the window being updated does not count.
bool ev_user_event_available_f();
// The view window being drawn by an update event; -1 otherwise.
int32_t ev_update_window_id_get_f();

// Draws the program's windows that wait for an update (windows outside the slots, dialogs,
// draw themselves), as modal dialogs and open menus do each turn, so that what stands behind
// them is on screen; the error stack is left as it was.
void ev_windows_update();

// Per-kind handlers.
void ev_event_handle_mouse_down(EventRecord* event);
void ev_event_handle_mouse_up(EventRecord* event);
void ev_event_handle_key_down(EventRecord* event);
void ev_event_handle_update(EventRecord* event);
void ev_event_handle_activate(EventRecord* event);
void ev_event_handle_suspend_resume(EventRecord* event);
// A wheel turn goes to the view window under the mouse, whether or not it is in front.
void ev_event_handle_wheel(EventRecord* event);
void ev_event_handle_suspend(EventRecord* event);
void ev_event_handle_resume(EventRecord* event);
// The cursor for the point: the highlighted program window under it sets it, else the arrow.
void ev_cursor_maintain(EventRecord* event);

// Documents whose files moved: run every turn, at most once in 60 ticks, ev_window_file_set_f
// for every view window front to back.
constexpr int32_t EV_WINDOWS_FILE_SET_TICKS = 60;
void ev_windows_file_set();
// When the file held open by the window's document was renamed or moved since (found again by
// its device and inode), the document takes the file's present name and place, and its window
// titles follow a new name; true when it did. False without a document or an open file, and
// for a file deleted meanwhile (the document keeps its old name).
bool ev_window_file_set_f(int32_t window);
// A disk was inserted: nothing on this host (volumes mount without the program).
void ev_event_handle_disk(EventRecord* event);
// Help tags for the point under the mouse: nothing on this host (it has no help tags).
void ev_help_do(EventRecord* event);
// Draws the window's scroll bars after an update: nothing on this host (the window's own
// views draw them).
void ev_scroll_bars_draw(int32_t window);
// Brings the window's document in step with the window's proxy icon after a proxy drag:
// nothing on this host (its windows have no proxy icon).
void ev_window_file_syncrhonize(int32_t window);
