// The event queue's state shared by its source files.
#pragma once

#include <array>
#include <csignal>
#include <deque>

#include "host/events/events.h"

union SDL_Event;

constexpr int32_t HE_QUEUE_SIZE = 64; // the oldest event is dropped when a new one finds it full

// A key press waiting for the text input that may follow it with the character the
// keyboard layout gives.
struct he_pending_key {
    bool set = false;
    uint16_t what = HE_KEY_DOWN;
    uint8_t key_code = 0;
    uint8_t char_code = 0; // used when no text follows
    uint16_t modifiers = 0;
    uint32_t when = 0;
    hs_point where;
};

struct he_events_state {
    std::array<EventRecord, HE_QUEUE_SIZE> queue{};
    int32_t queue_head = 0;
    int32_t queue_count = 0;
    uint16_t event_mask = HE_EVERY_EVENT & ~HE_KEY_UP_MASK;
    hs_point mouse;
    uint32_t buttons = 0;         // SDL buttons held, one bit each
    uint16_t click_modifiers = 0; // added to the press and release of the current click
    uint16_t keys = 0;            // modifier bits from the keyboard
    int32_t active = 0;           // the window last told it is active
    he_pending_key pending;
    bool text_swallow = false; // a command key was posted: the text it may still type is not a key
    std::deque<he_request> requests;
    std::vector<std::string> dropped; // files of a drop still in progress
    std::string dropped_text;         // its text, pieces joined by line breaks
    bool dropping = false;
    bool screen_shown = false; // shown by the caller since the last wait (he_screen_shown_note)
    bool waited = false;       // a wait has slept for input
};

he_events_state& he_state();
// The keyboard's modifier bits with HE_BTN_STATE while no button is down.
uint16_t he_modifiers_now();
// The mask bit of an event kind (0 for kinds without one).
uint16_t he_kind_mask(uint16_t what);
// Queues an event stamped now and answers it, unless the event mask leaves its kind out (null).
EventRecord* he_event_post(uint16_t what, uint32_t message, uint16_t modifiers);
// Queues a host request and the high-level event announcing it.
void he_request_post(he_request request);
// Turns one backend event into queued events and state changes.
void he_sdl_event_translate(SDL_Event& event);
// Posts a key press still waiting for text with the character it was given.
void he_pending_key_flush();
