// Scripted mouse input for tests that feed the SDL event queue.
#pragma once

#include <SDL.h>

#include <cstdint>

// A left-button press or release (SDL_MOUSEBUTTONDOWN/UP), or a move (SDL_MOUSEMOTION), at a
// screen point.
inline SDL_Event sdl_mouse_event(uint32_t type, int h, int v) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = h;
        e.motion.y = v;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = h;
        e.button.y = v;
    }
    return e;
}
