#include "platform/event_loop.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/command_manager.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/platform_services.h"
#include "core/window_registry_hooks.h"
#include "documents/document.h"
#include "host/memory/memory.h"
#include "host/screen/screen.h"
#include "platform/apple_events.h"
#include "platform/clipboard.h"
#include "platform/menu.h"
#include "platform/window.h"
#include "platform/window_arrange.h"
#include "platform/window_internal.h"

int32_t focus_view_window_id = -1;

namespace {

bool no_window(int32_t) { return false; }
int16_t no_kind(int32_t) { return -1; }
int32_t no_document(int32_t) { return -1; }
void nothing(int32_t) {}
bool not_resizable(int32_t, int16_t*, int16_t*, int16_t*, int16_t*) { return false; }
bool not_closed(int32_t, bool) { return false; }
bool all_closed(int16_t, bool) { return true; }
bool no_control(int32_t, gm_2d_point_type, uint16_t, uint32_t) { return false; }
int32_t click_not_handled(int32_t, ev_button, gm_2d_point_type, uint16_t, uint32_t) { return EV_MOUSE_NOT_HANDLED; }
void no_move(int32_t, ev_button, gm_2d_point_type, uint16_t, uint32_t) {}
bool key_not_taken(int32_t, uint8_t, uint8_t, uint16_t, uint32_t) { return false; }
void no_draw(int32_t, bool) {}
void no_cursor(int32_t, gm_2d_point_type, uint16_t, uint32_t) {}
void no_wheel(int32_t, gm_2d_point_type, bool, int16_t, uint16_t) {}
void no_work() {}
int32_t no_idle_count() { return 0; }
int32_t no_idle_interval() { return 0; }
bool tab_key_not_taken(uint8_t, uint16_t) { return false; }
bool no_text_focus(int32_t) { return false; }

constexpr EV_VIEW_WINDOW_SERVICES kLoopDefaults{
    .live_f = no_window,
    .kind_get_f = no_kind,
    .layer_get_f = no_kind,
    .document_id_get_f = no_document,
    .select = nothing,
    .activate = nothing,
    .moved = nothing,
    .resizable_f = not_resizable,
    .color_setup = nothing,
    .resize = nothing,
    .close_f = not_closed,
    .close_all_f = all_closed,
    .keyboard_child_clear = nothing,
    .control_click_f = no_control,
    .mouse_down_f = click_not_handled,
    .mouse_move = no_move,
    .mouse_up = no_move,
    .key_f = key_not_taken,
    .text_focus_f = no_text_focus,
    .invalid_items_touch = nothing,
    .draw = no_draw,
    .cursor_set = no_cursor,
    .wheel = no_wheel,
    .idle = no_work,
    .idle_count_f = no_idle_count,
    .idle_interval_f = no_idle_interval,
    .layer_maintain = no_work,
    .tab_dialog_key_f = tab_key_not_taken,
    .tab_reset_check = no_work,
};
} // namespace

constinit hk_hook_table<EV_VIEW_WINDOW_SERVICES> ev_view_window_services{kLoopDefaults};

namespace {

constinit const EV_VIEW_WINDOW_SERVICES& services = ev_view_window_services.get();

EventRecord the_event{};
// Ticks of the last look for moved document files.
int32_t last_time = 0;
int32_t update_window_id = -1;
hs_rect screen_size_seen{}; // the screen's size at the last turn (empty before the first)
uint32_t turn_shown_at = 0; // ticks when a turn of the main loop last showed the screen

// Ticks between the screens a long start shows before the loop first waits.
constexpr uint32_t kStartShowTicks = 15;

// Function keys by virtual key code and the commands they run through their menu items.
// Home, End, forward Delete and Clear edit the text instead while a text field has the keys.
struct function_key {
    uint8_t key_code;
    int16_t command;
    bool text_key;
};
constexpr function_key kFunctionKeys[] = {
    {0x7A, 12, false}, {0x78, 13, false}, {0x63, 14, false}, {0x76, 15, false}, {0x72, 59, false},
    {0x73, 22, true},  {0x77, 53, true},  {0x75, 94, true},  {0x47, 94, true},
};
constexpr uint8_t kF10 = 0x6D;
constexpr uint8_t kRightArrow = 29;
constexpr uint8_t kLeftArrow = 28;
constexpr int16_t kCommandFrameNext = 23;
constexpr int16_t kCommandFramePrevious = 24;

int32_t window_find_layer(int16_t layer) { return vwh_window_registry_hooks.get().find_layer_f(-1, -1, -2, 1, layer); }
// The view windows front to back (-2 starts, -1 ends).
int32_t view_window_next(int32_t after) { return vwh_window_registry_hooks.get().find_layer_f(-1, -1, after, 1, -1); }

// Whether a modal dialog is up: the menus are off under it.
bool modal_dialog_shown_f() {
    return vwh_window_registry_hooks.get().find_layer_visable_f(-1, -1, -2, 1, VW_LAYER_MODAL) != -1;
}

// Whether the menus answer: always without a modal dialog; under one only when the last
// enabling found a command table of the dialogs' layer active (the command key dialog picks
// its items from the menus).
bool menus_live_f() {
    if (!modal_dialog_shown_f()) return true;
    if (cm_commands_enable_handle_flag) return false;
    for (int16_t order = 0; order < CT_COMMAND_TABLE_COUNT; ++order) {
        const CM_COMMAND_TABLE_TYPE* table = ct_command_table_directory[order];
        if (table && table->active && table->target_kind == CM_TARGET_WINDOW && table->layer == VW_LAYER_MODAL)
            return true;
    }
    return false;
}

// Runs the menu item whose command key the event is; whether there was one.
bool menu_key_run_f(const EventRecord* event) {
    const int32_t hit = mn_menu_event_f(event);
    if (hit == 0) return false;
    mn_menu_selection_handle(int16_t(hit >> 16), int16_t(hit & 0xffff));
    return true;
}

// The view window a host window stands for; -1 when none is live.
int32_t view_window_of_host(int32_t host_window) {
    if (!host_window || wm_window_slot_of_host_f(host_window) < 0) return -1;
    const int32_t id = hs_window_refcon_get_f(host_window);
    return services.live_f(id) ? id : -1;
}

gm_2d_point_type local_point(int32_t host_window, hs_point where) {
    hs_rect content{};
    hs_window_content_rect_get(host_window, &content);
    return {int16_t(where.v - content.top), int16_t(where.h - content.left)};
}

// The null-event work: the cursor while active, then idle time for the windows.
void idle_do(EventRecord* event) {
    if (en_active_get_f()) {
        ev_cursor_maintain(event);
        ev_help_do(event);
    }
    services.idle();
}

// Runs a command through the menu item carrying it; nothing when no item carries it.
void command_by_menu_run(int16_t command) {
    int16_t menu = 0, item = 0;
    if (!cm_command_menu_find_f(command, &menu, &item)) return;
    mn_menu_selection_handle(menu, item);
}

// Follows a captured click until the button is released or the window goes away.
void click_track(int16_t slot, int32_t host_window, int32_t window, ev_button button, gm_2d_point_type point,
                 uint16_t modifiers) {
    for (;;) {
        wm_current_window_set(slot);
        if (gm_mouse_still_down_and_not_moved_and_not_too_much_time_f(point, &point, 0, 0, 1) == 2) break;
        services.mouse_move(window, button, point, modifiers, hs_ticks_f());
        if (!hs_window_exists_f(host_window) || !services.live_f(window)) return;
    }
    services.mouse_up(window, button, point, modifiers, hs_ticks_f());
}

void content_click(EventRecord* event, int16_t slot, int32_t host_window, int32_t window) {
    const int32_t modal = window_find_layer(VW_LAYER_MODAL);
    if (modal != -1 && modal != window) return; // no sound on this host; the click does nothing
    if (services.kind_get_f(window) != VW_WINDOW_KIND_FLOATING) {
        services.select(window);
        services.activate(window);
    }
    ev_keyboard_focus_move(window);
    if (!hs_window_exists_f(host_window) || !services.live_f(window)) return;
    wm_current_window_push_set(slot);
    const gm_2d_point_type point = local_point(host_window, event->where);
    const ev_button button = (event->modifiers & HE_OPTION_KEY) ? EV_BUTTON_MIDDLE
                             : (event->modifiers & HE_CMD_KEY)  ? EV_BUTTON_RIGHT
                                                                : EV_BUTTON_LEFT;
    if (button != EV_BUTTON_LEFT || !services.control_click_f(window, point, event->modifiers, event->when)) {
        if (services.mouse_down_f(window, button, point, event->modifiers, event->when) == EV_MOUSE_CAPTURED)
            click_track(slot, host_window, window, button, point, event->modifiers);
    }
    wm_current_window_pop();
}

void close_box_click(int16_t slot, int32_t window, const EventRecord* event) {
    if (!wm_window_track_box_f(slot, event->where, HS_IN_GO_AWAY)) return;
    if (!(event->modifiers & HE_OPTION_KEY)) {
        services.close_f(window, true);
        return;
    }
    const int16_t kind = services.kind_get_f(window);
    if (kind == VW_WINDOW_KIND_FLOATING)
        services.close_all_f(VW_WINDOW_KIND_FLOATING, true);
    else if (kind == VW_WINDOW_KIND_CONTROL_PANEL)
        services.close_f(window, true);
    else
        dc_document_close_all_f(dc_document_kind_get_f(services.document_id_get_f(window)), true);
}

} // namespace

namespace {

// One turn of the loop over the events of `mask` (others stay queued), waiting for one unless
// `wait` is false; whether an event came (else the windows had idle time).
bool event_turn(uint8_t modal, uint16_t mask = HE_EVERY_EVENT, bool wait = true) {
    he_event_mask_set(HE_EVERY_EVENT);
    const bool active = en_active_get_f();
    uint32_t sleep = active ? EV_SLEEP_ACTIVE : EV_SLEEP_BACKGROUND;
    // Idle work that may wait (a caret's blink, a list's look for changes) lets the loop sleep.
    if (services.idle_count_f() == 0)
        sleep = EV_SLEEP_NO_IDLE;
    else
        sleep = std::max(sleep, uint32_t(std::max(services.idle_interval_f(), 0)));
    if (!wait) sleep = 0;
    // While active, any movement away from the last event's point ends the wait.
    const hs_rect mouse_rect{the_event.where.v, the_event.where.h, int16_t(the_event.where.v + 1),
                             int16_t(the_event.where.h + 1)};
    const bool got = he_event_next_wait_f(mask, &the_event, sleep, active ? &mouse_rect : nullptr);
    // What another program put on the desktop's clipboard turns Paste on before a menu opens.
    if (sr_scrap_desktop_changed_f()) {
        cm_commands_enable_handle();
        cm_commands_enable_handle_do();
    }
    if (got)
        ev_event_dispatch_f(&the_event, modal);
    else
        idle_do(&the_event);
    // What a redraw cut short left undrawn, in any window, is drawn by the next update, not
    // left for idle time that may be seconds away.
    int32_t window = view_window_next(-2);
    for (int16_t n = 0; n < WM_WINDOW_COUNT && window != -1; ++n, window = view_window_next(window))
        services.invalid_items_touch(window);
    // A screen made smaller keeps every window within reach.
    hs_rect now{};
    hs_screen_rect_get(&now);
    if (now.right != screen_size_seen.right || now.bottom != screen_size_seen.bottom) {
        if (screen_size_seen.right != 0) wa_windows_fit_to_screen();
        screen_size_seen = now;
    }
    services.tab_reset_check();
    vwh_window_registry_hooks.get().layer_maintain_do();
    mn_window_menu_build_do();
    cm_commands_enable_handle_do();
    ev_windows_file_set();
    return got;
}

} // namespace

bool ev_event_handle_e(uint8_t modal) {
    event_turn(modal);
    return em_error_occurred_f();
}

bool ev_event_handle_no_wait_e() {
    event_turn(0, HE_EVERY_EVENT & ~HE_HIGH_LEVEL_EVENT_MASK, false);
    // What the turn drew reaches the display, as after every turn of the main loop.
    if (hs_screen_is_open_f()) hs_screen_present();
    return em_error_occurred_f();
}

bool ev_event_modal_turn_f(uint32_t* idle_ticks) {
    const uint32_t before = hs_ticks_f();
    if (event_turn(1))
        *idle_ticks = 0;
    else
        *idle_ticks += hs_ticks_f() - before;
    // What the turn drew reaches the display, as after every turn of the main loop.
    if (hs_screen_is_open_f()) hs_screen_present();
    // A quit asked for meanwhile (the window closed, SIGTERM) ends the loop so it can go ahead.
    return !wm_input_ended_f(*idle_ticks) && !he_quit_requested_f();
}

void ev_event_loop_turn() {
    bool failed = false;
    try {
        failed = ev_event_handle_e(0);
    } catch (const std::bad_alloc&) {
        // Memory the standard library could not have ends the turn as any memory error does.
        em_error_report(HM_MEM_FULL_ERR, EM_MANAGER_PLATFORM);
        failed = true;
    }
    if (failed) em_error_display();
    em_error_reset();
    // What the turn drew reaches the display at its end (the screen is composed whole), and
    // the next turn's wait does not show the same again. Before the loop first waits, the
    // turns of the start follow one another at once: the first wait shows what they drew, and
    // a long start shows its progress four times a second.
    if (!hs_screen_is_open_f()) return;
    if (!he_event_waited_f() && hs_ticks_f() - turn_shown_at < kStartShowTicks) return;
    hs_screen_present();
    he_screen_shown_note();
    turn_shown_at = hs_ticks_f();
}

void ev_event_loop_run() {
    for (;;) ev_event_loop_turn();
}

bool ev_event_dispatch_f(EventRecord* event, uint8_t) {
    if (!event) return false;
    if (en_active_get_f()) ev_cursor_maintain(event);
    switch (event->what) {
    case HE_MOUSE_DOWN: ev_event_handle_mouse_down(event); return true;
    case HE_MOUSE_UP: ev_event_handle_mouse_up(event); return true;
    case HE_KEY_DOWN:
    case HE_AUTO_KEY: ev_event_handle_key_down(event); return true;
    case HE_KEY_UP: return true;
    case HE_DISK_EVT: ev_event_handle_disk(event); return true;
    case HE_UPDATE_EVT: ev_event_handle_update(event); return true;
    case HE_ACTIVATE_EVT: ev_event_handle_activate(event); return true;
    case HE_OS_EVT: {
        const uint32_t which = event->message >> HE_OS_EVT_MESSAGE_SHIFT;
        if (which == HE_MOUSE_MOVED_MESSAGE)
            idle_do(event);
        else if (which == HE_MOUSE_WHEEL_MESSAGE)
            ev_event_handle_wheel(event);
        else if (which == HE_SUSPEND_RESUME_MESSAGE)
            ev_event_handle_suspend_resume(event);
        return true;
    }
    case HE_HIGH_LEVEL_EVENT: aeh_apple_event_do(event); return true;
    default: return false;
    }
}

void ev_event_handle_mouse_down(EventRecord* event) {
    en_active_set(true);
    ev_cursor_maintain(event);
    int16_t slot = -1;
    const hs_part part = wm_window_find_f(event->where, &slot);
    if (part == HS_IN_MENU_BAR) {
        if (menus_live_f()) mn_menu_select_mouse({event->where.v, event->where.h});
        return;
    }
    if (part == HS_IN_SYS_WINDOW) {
        cm_commands_enable_handle();
        return;
    }
    if (slot < 0) return;
    const wm_window_ptr platform_window = wm_window_ptr_get_f(slot);
    const int32_t host_window = platform_window ? platform_window->host_window : 0;
    const int32_t window = view_window_of_host(host_window);
    if (window == -1) return;
    int16_t min_width = 0, min_height = 0, max_width = 0, max_height = 0;
    switch (part) {
    case HS_IN_CONTENT: content_click(event, slot, host_window, window); break;
    case HS_IN_DRAG:
        // Taken by its title bar, a window takes the keys as a click in it does.
        services.select(window);
        ev_keyboard_focus_move(window);
        wm_window_drag(slot, event->where);
        services.moved(window);
        break;
    case HS_IN_GROW: {
        if (!services.resizable_f(window, &min_width, &min_height, &max_width, &max_height)) {
            content_click(event, slot, host_window, window);
            break;
        }
        const gm_2d_rect_type limits{min_height, min_width, max_height, max_width};
        const int32_t size = wm_window_grow_f(slot, event->where, &limits);
        if (size == 0) break;
        services.color_setup(window);
        wm_window_size_set(slot, int16_t(size & 0xffff), int16_t(size >> 16));
        services.resize(window);
        break;
    }
    case HS_IN_GO_AWAY: close_box_click(slot, window, event); break;
    case HS_IN_ZOOM_IN:
    case HS_IN_ZOOM_OUT: {
        if (!services.resizable_f(window, &min_width, &min_height, &max_width, &max_height)) break;
        const hs_part zoom = wm_window_zoom_part_f(slot);
        if (!wm_window_track_box_f(slot, event->where, zoom)) break;
        wm_window_zoom(slot, zoom);
        services.resize(window);
        break;
    }
    default: break;
    }
}

void ev_keyboard_focus_move(int32_t window) {
    if (window == focus_view_window_id) return;
    int32_t losing = focus_view_window_id;
    if (losing == -1 && services.layer_get_f(window) != VW_LAYER_DOCUMENT)
        losing = window_find_layer(VW_LAYER_DOCUMENT);
    if (losing != -1 && services.live_f(losing)) services.keyboard_child_clear(losing);
    focus_view_window_id = services.layer_get_f(window) != VW_LAYER_DOCUMENT ? window : -1;
}

void ev_event_handle_mouse_up(EventRecord*) { en_active_set(true); }

namespace {

// The view window typed keys go to: a modal dialog, else the window that took the keys by a
// click (*focused set), else the front document window; -1 when none.
int32_t key_target_f(bool* focused) {
    if (focused) *focused = false;
    int32_t target = window_find_layer(VW_LAYER_MODAL);
    if (target == -1 && focus_view_window_id != -1) {
        if (services.live_f(focus_view_window_id)) {
            target = focus_view_window_id;
            if (focused) *focused = true;
        } else {
            focus_view_window_id = -1;
        }
    }
    return target == -1 ? window_find_layer(VW_LAYER_DOCUMENT) : target;
}

} // namespace

void ev_event_handle_key_down(EventRecord* event) {
    const uint8_t character = uint8_t(event->message & HE_CHAR_CODE_MASK);
    const uint8_t key_code = uint8_t((event->message & HE_KEY_CODE_MASK) >> 8);
    if (services.tab_dialog_key_f(character, event->modifiers)) return;
    const bool modal = modal_dialog_shown_f();
    const bool menus = menus_live_f();
    // F10 opens the menu bar for the keyboard, as desktops do; under a modal dialog the menus
    // and their keys are off unless the dialog works them.
    if (key_code == kF10 && !(event->modifiers & (HE_CMD_KEY | HE_CONTROL_KEY | HE_OPTION_KEY))) {
        if (menus) mn_menu_select_keyboard();
        return;
    }
    // Ctrl+A in a text field selects its text, ahead of any Select All of the menus.
    if ((event->modifiers & (HE_CMD_KEY | HE_SHIFT_KEY | HE_OPTION_KEY | HE_CONTROL_KEY)) == HE_CMD_KEY &&
        (character == 'a' || character == 'A')) {
        const int32_t target = key_target_f(nullptr);
        if (target != -1 && services.text_focus_f(target) &&
            services.key_f(target, character, key_code, event->modifiers, event->when))
            return;
    }
    if (modal && (event->modifiers & HE_CMD_KEY)) {
        // A dialog that works the menus sees their keys before they do.
        if (menus &&
            !services.key_f(window_find_layer(VW_LAYER_MODAL), character, key_code, event->modifiers, event->when))
            menu_key_run_f(event);
        return;
    }
    if (!modal && (event->modifiers & (HE_CMD_KEY | HE_CONTROL_KEY)) && menu_key_run_f(event)) return;
    if (event->modifiers & HE_CMD_KEY) {
        // The command key of a disabled item (Ctrl+Shift+V while Paste Special is off) runs
        // nothing, rather than the item of the plain key (Paste).
        if (!mn_menu_event_disabled_f(event)) mn_menu_select_key(character);
        return;
    }
    bool focused = false;
    const int32_t target = key_target_f(&focused);
    if (target == -1) return;
    int16_t command = -1;
    for (const function_key& f : kFunctionKeys)
        if (f.key_code == key_code && !(f.text_key && services.text_focus_f(target))) command = f.command;
    if (command == -1 && !services.key_f(target, character, key_code, event->modifiers, event->when)) {
        if (character == kRightArrow)
            command = kCommandFrameNext;
        else if (character == kLeftArrow)
            command = kCommandFramePrevious;
        else if (focused) {
            const int32_t document_window = window_find_layer(VW_LAYER_DOCUMENT);
            if (document_window != -1)
                services.key_f(document_window, character, key_code, event->modifiers, event->when);
        }
    }
    if (command != -1) command_by_menu_run(command);
}

void ev_event_handle_update(EventRecord* event) {
    const int32_t host_window = int32_t(event->message);
    const int16_t slot = wm_window_slot_of_host_f(host_window);
    if (slot < 0) return; // windows outside the slots (dialogs) draw themselves
    const int32_t window = view_window_of_host(host_window);
    if (window == -1) {
        // Nobody draws it: answering keeps the loop from waking for it again and again.
        hs_window_validate(host_window, nullptr);
        return;
    }
    wm_current_window_push_set(slot);
    services.invalid_items_touch(window);
    // The update: drawing is narrowed to the invalid area for its length.
    hg_port* port = wm_window_ptr_get_f(slot)->port;
    hg_region* saved = hg_region_create();
    hg_region* updating = hg_region_create();
    const bool narrowed = port && saved && updating;
    if (narrowed) {
        hg_visible_region_get(port, saved);
        hs_window_invalid_region_get(host_window, hg_region_pixman_get(updating));
        hg_region_intersect(saved, updating, updating);
        hg_visible_region_set(port, updating);
    }
    // What is to be drawn starts from the window's background, as exposed content does.
    services.color_setup(window);
    gm_2d_rect_type whole{};
    wm_window_bounds_rect_get(slot, &whole);
    gm_clip_push_set(&whole);
    gm_2d_rect_clear(&whole);
    gm_clip_pop();
    update_window_id = window;
    services.draw(window, true);
    ev_scroll_bars_draw(window);
    update_window_id = -1;
    // Drawing may have closed the window: its port is only put back while it is the same.
    const wm_window_ptr after = wm_window_ptr_get_f(slot);
    if (narrowed && hs_window_exists_f(host_window) && after && after->port == port) hg_visible_region_set(port, saved);
    hg_region_dispose(saved);
    hg_region_dispose(updating);
    if (hs_window_exists_f(host_window)) {
        hs_window_validate(host_window, nullptr);
        if (hs_window_hilited_f(host_window) && services.live_f(window)) services.invalid_items_touch(window);
    }
    wm_current_window_pop();
}

void ev_windows_update() {
    const int16_t errors = em_error_count_get_f();
    EventRecord event{};
    // Each window once at most: a window that cannot finish drawing does not hold the caller.
    for (int16_t n = 0; n < WM_WINDOW_COUNT && he_event_avail_f(HE_UPDATE_MASK, &event); ++n) {
        if (wm_window_slot_of_host_f(int32_t(event.message)) < 0) break;
        he_event_next_wait_f(HE_UPDATE_MASK, &event, 0, nullptr);
        ev_event_handle_update(&event);
    }
    em_error_count_set(errors);
}

void ev_event_handle_activate(EventRecord* event) {
    const int16_t slot = wm_window_slot_of_host_f(int32_t(event->message));
    if (slot >= 0) wm_current_window_push_set(slot);
    en_active_set(true);
    services.layer_maintain();
    if (slot >= 0) wm_current_window_pop();
}

void ev_event_handle_suspend_resume(EventRecord* event) {
    if (event->message & HE_RESUME_FLAG)
        ev_event_handle_resume(event);
    else
        ev_event_handle_suspend(event);
}

void ev_event_handle_suspend(EventRecord*) {
    en_active_set(false);
    services.layer_maintain();
}

void ev_event_handle_resume(EventRecord*) {
    en_active_set(true);
    services.layer_maintain();
}

void ev_event_handle_wheel(EventRecord* event) {
    int32_t host_window = 0;
    if (hs_window_find_f(event->where, &host_window) != HS_IN_CONTENT) return;
    const int32_t window = view_window_of_host(host_window);
    if (window == -1) return;
    bool horizontal = false;
    const int16_t lines = he_wheel_lines_f(*event, &horizontal);
    services.wheel(window, local_point(host_window, event->where), horizontal, lines, event->modifiers);
}

void ev_cursor_maintain(EventRecord* event) {
    int32_t host_window = 0;
    hs_window_find_f(event->where, &host_window);
    const int32_t window = host_window && hs_window_hilited_f(host_window) ? view_window_of_host(host_window) : -1;
    if (window == -1) {
        gm_cursor_set(0, 0, 0);
        return;
    }
    services.cursor_set(window, local_point(host_window, event->where), event->modifiers, event->when);
}

void ev_event_handle_disk(EventRecord*) {}

void ev_help_do(EventRecord*) {}

void ev_scroll_bars_draw(int32_t) {}

void ev_window_file_syncrhonize(int32_t) {}

bool ev_user_event_available_f() {
    EventRecord event{};
    if (!he_user_event_waiting_f(&event)) return false;
    if (event.what == HE_KEY_DOWN) return true;
    int32_t host_window = 0;
    if (hs_window_find_f(event.where, &host_window) != HS_IN_CONTENT || !host_window) return true;
    return !(update_window_id != -1 && hs_window_hilited_f(host_window) &&
             view_window_of_host(host_window) == update_window_id);
}

int32_t ev_update_window_id_get_f() { return update_window_id; }

void ev_windows_file_set() {
    const int32_t now = int32_t(hs_ticks_f());
    if (uint32_t(now) - uint32_t(last_time) <= uint32_t(EV_WINDOWS_FILE_SET_TICKS)) return;
    last_time = now;
    for (int16_t slot = wm_window_next_get_f(-1); slot != -1; slot = wm_window_next_get_f(slot))
        ev_window_file_set_f(wm_view_window_id_get_f(slot));
}

bool ev_window_file_set_f(int32_t window) {
    const int32_t document = services.document_id_get_f(window);
    FM_FILE_IDENTIFIER_TYPE before{}, after{};
    if (!dc_document_file_identifier_get_f(document, &before)) return false;
    dc_document_file_follow_f(document);
    return dc_document_file_identifier_get_f(document, &after) && std::memcmp(&before, &after, sizeof before) != 0;
}
