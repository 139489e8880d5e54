// The host event queue: the backend's input (SDL2 events, or scripted ones when headless)
// turned into classic event records, with activate events when the front window changes,
// update events while a window has an invalid area, mouse-moved events when the mouse
// leaves the caller's mouse rectangle, mouse-wheel turns (the turns of one axis still waiting
// at one point add up in one event), and the host's "open documents",
// "drop" and "quit" requests (files on the command line, files and text dropped on the window,
// closing the window, SIGTERM) announced as high-level events for the Apple-event layer to
// take. Every wait shows what was drawn before it sleeps. Times are ticks (1/60 s) of the
// backend's clock (hs_ticks_f).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/screen/screen.h"

// Event kinds (`what`).
constexpr uint16_t HE_NULL_EVENT = 0;
constexpr uint16_t HE_MOUSE_DOWN = 1;
constexpr uint16_t HE_MOUSE_UP = 2;
constexpr uint16_t HE_KEY_DOWN = 3;
constexpr uint16_t HE_KEY_UP = 4;
constexpr uint16_t HE_AUTO_KEY = 5;
constexpr uint16_t HE_UPDATE_EVT = 6;
constexpr uint16_t HE_DISK_EVT = 7;
constexpr uint16_t HE_ACTIVATE_EVT = 8;
constexpr uint16_t HE_OS_EVT = 15;
constexpr uint16_t HE_HIGH_LEVEL_EVENT = 23;

// Event masks: bit n for kind n, the high-level kind on bit 10.
constexpr uint16_t HE_M_DOWN_MASK = 0x0002;
constexpr uint16_t HE_M_UP_MASK = 0x0004;
constexpr uint16_t HE_KEY_DOWN_MASK = 0x0008;
constexpr uint16_t HE_KEY_UP_MASK = 0x0010;
constexpr uint16_t HE_AUTO_KEY_MASK = 0x0020;
constexpr uint16_t HE_UPDATE_MASK = 0x0040;
constexpr uint16_t HE_DISK_MASK = 0x0080;
constexpr uint16_t HE_ACTIV_MASK = 0x0100;
constexpr uint16_t HE_HIGH_LEVEL_EVENT_MASK = 0x0400;
constexpr uint16_t HE_OS_MASK = 0x8000;
constexpr uint16_t HE_EVERY_EVENT = 0xffff;

// Modifier bits.
constexpr uint16_t HE_ACTIVE_FLAG = 0x0001; // activate (set) or deactivate (clear)
constexpr uint16_t HE_BTN_STATE = 0x0080;   // set while the mouse button is up
constexpr uint16_t HE_CMD_KEY = 0x0100;     // Ctrl; also added by a right click
constexpr uint16_t HE_SHIFT_KEY = 0x0200;
constexpr uint16_t HE_ALPHA_LOCK = 0x0400;  // Caps Lock
constexpr uint16_t HE_OPTION_KEY = 0x0800;  // Alt; also added by a middle click
constexpr uint16_t HE_CONTROL_KEY = 0x1000; // Super

// Key messages: character code in the low byte, virtual key code in the next.
constexpr uint32_t HE_CHAR_CODE_MASK = 0x000000ff;
constexpr uint32_t HE_KEY_CODE_MASK = 0x0000ff00;
constexpr uint8_t HE_NO_KEY_CODE = 0xff; // keys the classic keyboard lacks, text typed without a key
// Operating-system events: the message's top byte says which.
constexpr uint32_t HE_MOUSE_MOVED_MESSAGE = 0xfa;
// A turn of the mouse wheel over `where`: the message's low 16 bits are the signed number of
// lines (positive: down, or right), HE_WHEEL_HORIZONTAL set for the horizontal axis.
constexpr uint32_t HE_MOUSE_WHEEL_MESSAGE = 0xfb;
constexpr uint32_t HE_WHEEL_HORIZONTAL = 0x00010000;
constexpr uint32_t HE_WHEEL_LINES_MASK = 0x0000ffff;
constexpr uint32_t HE_SUSPEND_RESUME_MESSAGE = 0x01;
constexpr uint32_t HE_RESUME_FLAG = 0x00000001; // in a suspend/resume message: resume
constexpr int16_t HE_OS_EVT_MESSAGE_SHIFT = 24;

#pragma pack(push, 2)
// The classic event record. For update and activate events `message` is the window id;
// for high-level events it is the event class and `where` holds the event id (v the high
// 16 bits, h the low).
struct EventRecord {
    uint16_t what;
    uint32_t message;
    uint32_t when;
    hs_point where;
    uint16_t modifiers;
};
#pragma pack(pop)
static_assert(sizeof(EventRecord) == 16);
static_assert(offsetof(EventRecord, message) == 2);
static_assert(offsetof(EventRecord, when) == 6);
static_assert(offsetof(EventRecord, where) == 10);
static_assert(offsetof(EventRecord, modifiers) == 14);

// The four-character class and ids of the high-level events that announce requests.
constexpr uint32_t HE_REQUEST_EVENT_CLASS = 0x61657674; // 'aevt'
constexpr uint32_t HE_REQUEST_ID_OPEN = 0x6f646f63;     // 'odoc'
constexpr uint32_t HE_REQUEST_ID_QUIT = 0x71756974;     // 'quit'
constexpr uint32_t HE_REQUEST_ID_PRINT = 0x70646f63;    // 'pdoc'

// Requests of the host for the Apple-event layer, announced by a high-level event of class
// 'aevt' and id 'odoc' (open documents and drops), 'pdoc' (print documents) or 'quit'.
enum he_request_kind : int16_t {
    HE_REQUEST_NONE = 0,
    HE_REQUEST_OPEN_DOCUMENTS = 1, // `paths` holds the files, in the order given
    HE_REQUEST_QUIT = 2,
    HE_REQUEST_DROP = 3,            // files (`paths`) and UTF-8 `text` dropped on the screen at `where`
    HE_REQUEST_PRINT_DOCUMENTS = 4, // `paths` holds the files to print, in the order given
};
// The id of the high-level event that announces a request of that kind.
uint32_t he_request_id_get_f(he_request_kind kind);
struct he_request {
    he_request_kind kind = HE_REQUEST_NONE;
    std::vector<std::string> paths;
    std::string text;
    hs_point where; // the mouse (global) when the drop ended
};

// Empties the queue and the pending requests, forgets the mouse, keys and active window,
// sets the event mask to every kind but key-up, and installs the SIGTERM handler (which
// asks to quit). Call after hs_screen_open_e.
void he_events_initialize();
// Empties the queue and pending requests and puts the previous SIGTERM handler back.
void he_events_close();

// Sets which kinds are queued at all (the default leaves key-up events out).
void he_event_mask_set(uint16_t mask);

// Takes the next event of a kind in `mask`, waiting up to `sleep_ticks`. Order: activate,
// then queued events oldest first, then update (front window first), then mouse-moved
// when `mouse_rect` (global; null: none) no longer holds the mouse. Before it sleeps the
// screen shows what was drawn (hs_screen_refresh); a change of the screen's size, or of a
// watched folder or the mounted volumes (host/files/folder_watch.h), ends the wait. Answers
// true with the event, or false with a null event (current time, mouse and modifiers) in
// *out. The wait ends the busy time of the host screen and what it answers begins the next
// (hs_busy_begin); every look at the input in between (the mouse, the keys, waiting events)
// puts the busy cursor off again.
bool he_event_next_wait_f(uint16_t mask, EventRecord* out, uint32_t sleep_ticks, const hs_rect* mouse_rect);
// The caller has just shown the screen (hs_screen_present): the next he_event_next_wait_f does
// not compose and show it again before it sleeps, unless the display lost it meanwhile.
void he_screen_shown_note();
// Whether a wait has slept for input since the events were initialised: until then the
// program is starting, its turns following one another without a pause.
bool he_event_waited_f();
// The event he_event_next_wait_f would take now, left where it is; false (and a null
// event) when there is none. `out` may be null.
bool he_event_avail_f(uint16_t mask, EventRecord* out);
// Whether a mouse-down or key-down is waiting (what long drawing checks to stop early),
// copied into `out` when not null.
bool he_user_event_waiting_f(EventRecord* out);
// Removes queued events of the kinds in `mask`, oldest first, stopping at the first event
// of a kind in `stop_mask`.
void he_events_flush(uint16_t mask, uint16_t stop_mask);

// The mouse position (global), whether the button is down now, whether it is still down
// with no mouse-up waiting, and the current modifier bits (HE_BTN_STATE included).
void he_mouse_get(hs_point* out);
bool he_button_f();
bool he_still_down_f();
uint16_t he_modifiers_get_f();

// Queues an "open documents" request for the files (e.g. those on the command line);
// nothing for an empty list.
void he_open_documents_post(const std::vector<std::string>& paths);
// The same as a "print documents" request (files named after --print).
void he_print_documents_post(const std::vector<std::string>& paths);
// Takes the oldest pending host request; false when there is none.
bool he_request_next_f(he_request* out);
// Whether a quit request (the window closed, SIGTERM) waits to be taken: loops that wait
// for the user end on it so that the quit can go ahead.
bool he_quit_requested_f();
// Whether SIGTERM has come since the events were initialised: the system is ending the program
// and nobody may be there to answer it.
bool he_terminated_f();
// The lines of a wheel event's message (signed) and whether it turned the horizontal axis.
int16_t he_wheel_lines_f(const EventRecord& event, bool* horizontal);
