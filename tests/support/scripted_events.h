// Scripted input for fixtures over the headless event queue: each event is queued a couple of
// ticks after the one before it, so that tracking loops see every move on its own.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstdint>

#include "host/screen/screen.h"
#include "support/sdl_mouse_event.h"

struct ScriptedEvents {
    // The tick of the last event queued; a fixture sets it to 0 when it opens the queue.
    static uint32_t& last_tick() {
        static uint32_t last = 0;
        return last;
    }
    static void push(const SDL_Event& event) {
        last_tick() = std::max(last_tick() + 2, hs_ticks_f());
        hs_headless_event_push(event, last_tick());
    }
    static void mouse(uint32_t type, int h, int v) { push(sdl_mouse_event(type, h, v)); }
};
