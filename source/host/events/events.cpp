// The event queue: queued records, the synthesised activate, update and mouse-moved events,
// the host requests and the SIGTERM handler.
#include "host/events/events.h"

#include <SDL.h>

#include <algorithm>
#include <utility>

#include "host/events/events_internal.h"
#include "host/files/folder_watch.h"

namespace {

constexpr uint32_t WAIT_SLICE_TICKS = 10; // longest wait before looking at SIGTERM again

volatile sig_atomic_t terminate_requested = 0;
// Set for good by SIGTERM: the system, not a person, is ending the program.
volatile sig_atomic_t terminated = 0;
struct sigaction previous_terminate {};
bool terminate_installed = false;

void on_terminate(int) {
    terminate_requested = 1;
    terminated = 1;
}

EventRecord record_make(uint16_t what, uint32_t message, uint16_t modifiers) {
    const he_events_state& s = he_state();
    return {what, message, hs_ticks_f(), s.mouse, modifiers};
}

// Moves every event the backend has ready into the queue. The program is looking at its input:
// work going on shows the busy cursor only after another moment.
void pump() {
    hs_busy_poke();
    if (terminate_requested) {
        terminate_requested = 0;
        he_request_post({HE_REQUEST_QUIT, {}, {}, {}});
    }
    SDL_Event event;
    while (hs_backend_event_next_f(&event, 0)) he_sdl_event_translate(event);
    he_pending_key_flush();
}

bool point_in(hs_point p, const hs_rect& r) { return p.v >= r.top && p.v < r.bottom && p.h >= r.left && p.h < r.right; }

// The next event of the mask by priority; removed from the queue (and the active window
// recorded) when `take`.
bool event_find(uint16_t mask, EventRecord* out, const hs_rect* mouse_rect, bool take) {
    he_events_state& s = he_state();
    if (mask & HE_ACTIV_MASK) {
        int32_t front = hs_window_front_f();
        if (front != s.active) {
            if (s.active != 0 && hs_window_exists_f(s.active)) {
                *out = record_make(HE_ACTIVATE_EVT, static_cast<uint32_t>(s.active), he_modifiers_now());
                if (take) s.active = 0;
                return true;
            }
            if (front != 0) {
                *out = record_make(HE_ACTIVATE_EVT, static_cast<uint32_t>(front), he_modifiers_now() | HE_ACTIVE_FLAG);
                if (take) s.active = front;
                return true;
            }
            if (take) s.active = 0;
        }
    }
    for (int32_t i = 0; i < s.queue_count; ++i) {
        int32_t at = (s.queue_head + i) % HE_QUEUE_SIZE;
        if (!(he_kind_mask(s.queue[at].what) & mask)) continue;
        *out = s.queue[at];
        if (take) {
            for (int32_t j = i; j + 1 < s.queue_count; ++j)
                s.queue[(s.queue_head + j) % HE_QUEUE_SIZE] = s.queue[(s.queue_head + j + 1) % HE_QUEUE_SIZE];
            --s.queue_count;
        }
        return true;
    }
    if (mask & HE_UPDATE_MASK) {
        // Overlays are drawn by their owners directly and get no updates.
        for (int32_t w = hs_window_next_f(0); w != 0; w = hs_window_next_f(w)) {
            if (hs_window_visible_f(w) && !hs_window_overlay_f(w) && hs_window_invalid_f(w)) {
                *out = record_make(HE_UPDATE_EVT, static_cast<uint32_t>(w), he_modifiers_now());
                return true;
            }
        }
    }
    if ((mask & HE_OS_MASK) && mouse_rect && !point_in(s.mouse, *mouse_rect)) {
        *out = record_make(HE_OS_EVT, HE_MOUSE_MOVED_MESSAGE << HE_OS_EVT_MESSAGE_SHIFT, he_modifiers_now());
        return true;
    }
    return false;
}

void null_event(EventRecord* out) {
    if (out) *out = record_make(HE_NULL_EVENT, 0, he_modifiers_now());
}

} // namespace

he_events_state& he_state() {
    static he_events_state state;
    return state;
}

uint16_t he_modifiers_now() {
    const he_events_state& s = he_state();
    return static_cast<uint16_t>(s.keys | (s.buttons ? 0 : HE_BTN_STATE));
}

uint16_t he_kind_mask(uint16_t what) {
    if (what == HE_HIGH_LEVEL_EVENT) return HE_HIGH_LEVEL_EVENT_MASK;
    return what < 16 ? static_cast<uint16_t>(1u << what) : 0;
}

EventRecord* he_event_post(uint16_t what, uint32_t message, uint16_t modifiers) {
    he_events_state& s = he_state();
    if (!(he_kind_mask(what) & s.event_mask)) return nullptr;
    if (s.queue_count == HE_QUEUE_SIZE) {
        s.queue_head = (s.queue_head + 1) % HE_QUEUE_SIZE;
        --s.queue_count;
    }
    EventRecord& posted = s.queue[(s.queue_head + s.queue_count) % HE_QUEUE_SIZE];
    posted = record_make(what, message, modifiers);
    ++s.queue_count;
    return &posted;
}

void he_request_post(he_request request) {
    he_events_state& s = he_state();
    bool quit = request.kind == HE_REQUEST_QUIT;
    // One quit request waiting is enough (closing the window also ends SDL's last window).
    if (quit && std::any_of(s.requests.begin(), s.requests.end(),
                            [](const he_request& r) { return r.kind == HE_REQUEST_QUIT; }))
        return;
    const uint32_t id = he_request_id_get_f(request.kind);
    s.requests.push_back(std::move(request));
    if (EventRecord* posted = he_event_post(HE_HIGH_LEVEL_EVENT, HE_REQUEST_EVENT_CLASS, he_modifiers_now()))
        posted->where = {static_cast<int16_t>(id >> 16), static_cast<int16_t>(id & 0xffff)};
}

void he_events_initialize() {
    he_events_state& s = he_state();
    s = he_events_state{};
    terminate_requested = 0;
    terminated = 0;
    if (!terminate_installed) {
        struct sigaction action {};
        action.sa_handler = on_terminate;
        sigemptyset(&action.sa_mask);
        terminate_installed = sigaction(SIGTERM, &action, &previous_terminate) == 0;
    }
}

void he_events_close() {
    he_state() = he_events_state{};
    if (terminate_installed) sigaction(SIGTERM, &previous_terminate, nullptr);
    terminate_installed = false;
}

void he_event_mask_set(uint16_t mask) { he_state().event_mask = mask; }

bool he_event_next_wait_f(uint16_t mask, EventRecord* out, uint32_t sleep_ticks, const hs_rect* mouse_rect) {
    // Waiting for the user: no work is going on (a busy cursor goes) until what is taken here
    // is handed over.
    hs_busy_end();
    uint32_t start = hs_ticks_f();
    bool shown = std::exchange(he_state().screen_shown, false);
    hs_rect size_before{};
    hs_screen_rect_get(&size_before);
    for (;;) {
        pump();
        if (event_find(mask, out, mouse_rect, true)) {
            // A stream of events still shows its drawing, once a tick.
            if (!shown) hs_screen_refresh(false);
            hs_busy_begin();
            return true;
        }
        uint32_t elapsed = hs_ticks_f() - start;
        if (!hs_screen_is_open_f() || elapsed >= sleep_ticks) break;
        // Whatever waits for the user (the main loop, a dialog, an alert, a drag) shows what
        // it drew before it sleeps, and again when the window was resized or uncovered.
        if (!shown || hs_screen_stale_f()) hs_screen_refresh(true);
        shown = true;
        SDL_Event event;
        he_state().waited = true;
        if (hs_backend_event_next_f(&event, std::min(sleep_ticks - elapsed, WAIT_SLICE_TICKS)))
            he_sdl_event_translate(event);
        // A change in a folder shown (or of the mounted volumes) ends the wait: idle time follows it.
        if (hf_changes_read_f()) break;
        // A new screen size ends the wait, so that the caller fits its windows to it at once.
        hs_rect size{};
        hs_screen_rect_get(&size);
        if (size.right != size_before.right || size.bottom != size_before.bottom) break;
    }
    if (!shown) hs_screen_refresh(false);
    null_event(out);
    hs_busy_begin();
    return false;
}

void he_screen_shown_note() { he_state().screen_shown = true; }

bool he_event_waited_f() { return he_state().waited; }

bool he_event_avail_f(uint16_t mask, EventRecord* out) {
    pump();
    EventRecord found;
    if (event_find(mask, &found, nullptr, false)) {
        if (out) *out = found;
        return true;
    }
    null_event(out);
    return false;
}

bool he_user_event_waiting_f(EventRecord* out) { return he_event_avail_f(HE_M_DOWN_MASK | HE_KEY_DOWN_MASK, out); }

void he_events_flush(uint16_t mask, uint16_t stop_mask) {
    pump();
    he_events_state& s = he_state();
    int32_t kept = 0;
    bool stopped = false;
    for (int32_t i = 0; i < s.queue_count; ++i) {
        const EventRecord event = s.queue[(s.queue_head + i) % HE_QUEUE_SIZE];
        stopped = stopped || (he_kind_mask(event.what) & stop_mask) != 0;
        if (!stopped && (he_kind_mask(event.what) & mask)) continue;
        s.queue[(s.queue_head + kept++) % HE_QUEUE_SIZE] = event;
    }
    s.queue_count = kept;
}

void he_mouse_get(hs_point* out) {
    pump();
    *out = he_state().mouse;
}

bool he_button_f() {
    pump();
    return he_state().buttons != 0;
}

bool he_still_down_f() {
    pump();
    const he_events_state& s = he_state();
    if (!s.buttons) return false;
    for (int32_t i = 0; i < s.queue_count; ++i) {
        uint16_t what = s.queue[(s.queue_head + i) % HE_QUEUE_SIZE].what;
        if (what == HE_MOUSE_DOWN || what == HE_MOUSE_UP) return false;
    }
    return true;
}

uint16_t he_modifiers_get_f() {
    pump();
    return he_modifiers_now();
}

uint32_t he_request_id_get_f(he_request_kind kind) {
    return kind == HE_REQUEST_QUIT              ? HE_REQUEST_ID_QUIT
           : kind == HE_REQUEST_PRINT_DOCUMENTS ? HE_REQUEST_ID_PRINT
                                                : HE_REQUEST_ID_OPEN;
}

void he_open_documents_post(const std::vector<std::string>& paths) {
    if (!paths.empty()) he_request_post({HE_REQUEST_OPEN_DOCUMENTS, paths, {}, {}});
}

void he_print_documents_post(const std::vector<std::string>& paths) {
    if (!paths.empty()) he_request_post({HE_REQUEST_PRINT_DOCUMENTS, paths, {}, {}});
}

bool he_request_next_f(he_request* out) {
    he_events_state& s = he_state();
    if (s.requests.empty()) return false;
    *out = std::move(s.requests.front());
    s.requests.pop_front();
    return true;
}

bool he_terminated_f() { return terminated != 0; }

bool he_quit_requested_f() {
    pump();
    const he_events_state& s = he_state();
    return std::any_of(s.requests.begin(), s.requests.end(),
                       [](const he_request& r) { return r.kind == HE_REQUEST_QUIT; });
}

int16_t he_wheel_lines_f(const EventRecord& event, bool* horizontal) {
    if (horizontal) *horizontal = (event.message & HE_WHEEL_HORIZONTAL) != 0;
    return static_cast<int16_t>(event.message & HE_WHEEL_LINES_MASK);
}
