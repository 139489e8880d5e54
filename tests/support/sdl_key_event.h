// Scripted keys for tests that feed the SDL event queue.
#pragma once

#include <SDL.h>

#include <cstdint>

// A key press (or, with type SDL_KEYUP, release) with the modifiers held.
inline SDL_Event sdl_key_event(SDL_Scancode scancode, SDL_Keycode sym, uint16_t modifiers = KMOD_NONE,
                               uint32_t type = SDL_KEYDOWN) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = modifiers;
    return e;
}

// An SDL timer's callback that presses Escape once: the user has looked at a modal dialog (or
// a script's alert) and closes it.
inline uint32_t sdl_escape_later(uint32_t, void*) {
    SDL_Event e = sdl_key_event(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    SDL_PushEvent(&e);
    return 0;
}
