/*
 * Shows progress and takes the user's cancel while a long operation runs. The hook functions act
 * on `stw_status_window_obj`, the innermost of a chain of nested windows: opening links the new
 * window to the one before it, ending steps back along that link. The operation has to keep
 * calling in, since `events_handle` is where a waiting event gets its turn. A cancel from the
 * button or from a waiting quit becomes an error on the error stack and a flag in the window.
 */
#include "filter_dialogs/status_window.h"

#include "view_framework/buttons.h"
#include "view_framework/simple_controls.h"
#include "view_framework/view_windows.h"
#include "core/command_manager.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "host/events/events.h"
#include "host/screen/screen.h"
#include "platform/event_loop.h"
#include "platform/graphics_manager.h"
#include "platform/interface_colors.h"

namespace {

// Only a starting place: `status_window_init_e` sizes the window to its items and centres it
// before it is drawn.
constexpr gm_2d_rect_type kStatusRect{40, 20, 100, 100};
constexpr int16_t kStatusStyle = 5;
constexpr int16_t kStatusFont = 0;
constexpr int16_t kStatusForeground = 1;
constexpr int16_t kStatusBackgroundActive = 25;
constexpr int16_t kStatusBackgroundInactive = 26;
constexpr int16_t kOutOfTheWayLayer = 0;

// Null when the template made no such item or it is not a bar; `bar_change` then does nothing.
inb_indicator_bar_class* bar_of(stw_status_window_class* window) {
    return dynamic_cast<inb_indicator_bar_class*>(window->child_find_f(STW_ITEM_PROGRESS));
}

// ---- the services the status functions call ----

bool status_open_e(const char* title, bool cancel_allowed) {
    auto* window = new stw_status_window_class;
    if (!window) return true;
    // On -1 the object has already been disposed, so it must not be touched here.
    if (window->status_window_init_e(title, cancel_allowed) == -1) return true;
    // An error raised while the items were made can still leave a valid id; the window exists then
    // and has to be disposed here.
    if (em_error_occurred_f()) {
        window->dispose();
        return true;
    }
    // Reached only once the window is good, so that each successful open has its one resume in
    // `status_end`.
    vw_view_window_idle_pause();
    if (stw_status_window_obj) {
        stw_status_window_obj->hide();
        window->select();
    }
    // The global moves last: a failed open leaves the outer window current and visible.
    window->saved_status_window_set(stw_status_window_obj);
    stw_status_window_obj = window;
    return false;
}

void status_end() {
    stw_status_window_class* window = stw_status_window_obj;
    if (!window) return;
    vw_view_window_idle_resume();
    // Read before the dispose, because the link lives in the window that is going away.
    stw_status_window_class* outer = window->saved_status_window_get_f();
    window->dispose();
    stw_status_window_obj = outer;
    if (!outer) return;
    outer->select();
    // A handled event may itself end or replace the outer window, so the global is compared before
    // each turn. Setting the last tick to 0 lifts the wait of 20 ticks between turns, which would
    // otherwise swallow the second and third.
    for (int16_t turn = 0; turn < STW_END_TURNS && stw_status_window_obj == outer; ++turn) {
        outer->last_event_tick_set(0);
        outer->events_handle();
    }
}

void status_text_set(int16_t item, const char* text) {
    if (stw_status_window_obj) stw_status_window_obj->item_string_set_e(item, text);
}

void status_bar_change(stw_bar_change_type change, int32_t a, int32_t b) {
    if (stw_status_window_obj) stw_status_window_obj->bar_change(change, a, b);
}

void status_events_handle() {
    if (stw_status_window_obj) stw_status_window_obj->events_handle();
}

bool status_cancel_requested_f() { return stw_status_window_obj && stw_status_window_obj->cancel_requested_get_f(); }

// A waiting quit counts as user input, so an operation that polls for events notices it too.
bool user_event_or_quit_waiting_f() { return he_user_event_waiting_f(nullptr) || he_quit_requested_f(); }

uint8_t status_command_do_f(int16_t command, intptr_t parameter) {
    if (!stw_status_window_obj) return cm_command_do_f(command, parameter, -1, CM_PHASE_RUN);
    return stw_status_window_obj->command_execute_f(command, parameter);
}

} // namespace

int32_t stw_status_window_class::status_window_init_e(const char* title, bool cancel_allowed) {
    last_event_tick_ = 0;
    cancel_allowed_ = cancel_allowed;
    const int16_t errors = em_error_count_get_f();
    // A template that cannot be set is no failure: the error count goes back to what it was and
    // the window is made all the same.
    if (!template_set_f(STW_TEMPLATE)) em_error_count_set(errors);
    const int32_t id =
        init_view_window(VW_WINDOW_KIND_STATUS, -1, &kStatusRect, 0, title, false, false, kStatusStyle, VW_LAYER_MODAL);
    if (id == -1) return -1;
    // Items reaching to right 240 and bottom 110 give a size of 245 by 115.
    gm_2d_rect_type items{};
    childrens_bounds_get(&items);
    size_set(int16_t(items.right + STW_RESIZE_MARGIN), int16_t(items.bottom + STW_RESIZE_MARGIN));
    center_on_screen();
    select();
    // Selected is active: it is drawn in its active colours before the operation's first turn.
    vw_view_window_layer_maintain();
    vw_view_window_layer_maintain_do();
    vw_view_window_clear(id, nullptr);
    vw_view_window_draw(id, true);
    if (hs_screen_is_open_f()) hs_screen_present();
    return id;
}

void stw_status_window_class::color_setup() {
    gm_color_foreground_set(kStatusForeground);
    clr_window_background_set(active_get_f() ? kStatusBackgroundActive : kStatusBackgroundInactive);
}

int32_t stw_status_window_class::childs_message_f(ve_view_class* sender, int32_t, intptr_t) {
    if (sender && sender->id_get_f() == STW_ITEM_CANCEL) {
        // The flag is set even when `cancel_e` adds no error because another one is already on the
        // stack.
        cancel_requested_ = true;
        cancel_e();
    }
    return 0;
}

bool stw_status_window_class::item_create_f(int16_t n) {
    if (n == STW_ITEM_CANCEL) {
        if (!cancel_allowed_) return false;
        return btn_button_class::button_create_from_template_f(this, n, BTN_KIND_CANCEL, false) != nullptr;
    }
    if (n == STW_ITEM_PROGRESS) {
        gm_2d_rect_type r{};
        if (!template_item_bounds_get_f(n, &r)) return false;
        return inb_indicator_bar_class::indicator_bar_create_f(this, n, r.top, r.left, r.bottom, r.right, 0, 0) !=
               nullptr;
    }
    return vwc_view_window_class::item_create_f(n);
}

bool stw_status_window_class::create_e() {
    text_font_set(kStatusFont);
    return template_items_create_e();
}

bool stw_status_window_class::cancel_e() {
    // The first error stays the one reported; cancelling twice adds nothing.
    if (!em_error_occurred_f()) em_error_report(EM_ERROR_USER_CANCELLED, EM_MANAGER_ERROR);
    return true;
}

void stw_status_window_class::events_handle() {
    const uint32_t now = hs_ticks_f();
    // Unsigned subtraction keeps this right when the tick counter wraps. With the last turn at
    // 100, tick 120 returns and 121 goes on; from 0xFFFFFFF0 to 5 counts as 21.
    if (now - last_event_tick_ <= uint32_t(STW_TURN_TICKS)) return;
    // Recorded before the event is handled, so a progress call made from within that event does
    // not start another turn at once.
    last_event_tick_ = now;
    if (em_error_occurred_f()) return;
    // A quit during a long operation is its cancel; the quit request stays queued and is
    // taken by the main loop once the operation has unwound.
    if (!he_quit_requested_f()) ev_event_handle_no_wait_e();
    // Asked again because the event just handled may have been the quit.
    if (he_quit_requested_f()) {
        cancel_requested_ = true;
        cancel_e();
    }
}

void stw_status_window_class::bar_change(stw_bar_change_type change, int32_t a, int32_t b) {
    inb_indicator_bar_class* bar = bar_of(this);
    if (!bar) return;
    switch (change) {
    case STW_BAR_RANGE: bar->range_change(a, b); break;
    case STW_BAR_MAXIMUM: bar->max_increment(a); break;
    case STW_BAR_INCREMENT: bar->value_increment(a); break;
    case STW_BAR_VALUE: bar->value_change(a); break;
    }
}

uint8_t stw_status_window_class::command_execute_f(int16_t command, intptr_t parameter) {
    const bool was_active = en_active_get_f();
    const int16_t layer = window_layer_get_f();
    // Kept aside because the command may dispose this window; afterwards the lookup by id tells
    // whether the members may still be used.
    const int32_t id = id_get_f();
    en_active_set(true);
    window_layer_set(kOutOfTheWayLayer);
    vw_view_window_layer_maintain();
    vw_view_window_layer_maintain_do();
    // Commands are enabled anew after the layer change, so that the command finds the state it
    // would have without the status window.
    cm_commands_enable_handle();
    cm_commands_enable_handle_do();
    const uint8_t answer = cm_command_do_f(command, parameter, -1, CM_PHASE_RUN);
    // The command may have ended this window's operation.
    if (vw_view_window_obj_get_f(id) == this) {
        window_layer_set(layer);
        vw_view_window_layer_maintain();
    }
    // Program state, not the window's, so it is put back even when the window is gone.
    en_active_set(was_active);
    return answer;
}

void stw_status_window_install() {
    STW_STATUS_WINDOW_HOOKS hooks{};
    hooks.open_e = status_open_e;
    hooks.end = status_end;
    hooks.text_set = status_text_set;
    hooks.bar_change = status_bar_change;
    hooks.events_handle = status_events_handle;
    hooks.user_event_waiting_f = user_event_or_quit_waiting_f;
    hooks.command_do_f = status_command_do_f;
    hooks.cancel_requested_f = status_cancel_requested_f;
    stw_status_window_hooks.install(hooks);
}
