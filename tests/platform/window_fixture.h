// A headless 1024 x 768 screen with the event queue, the window slots and the dialogs up, and scripted
// mouse and keyboard input for the platform tests.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "host/events/events.h"
#include "host/screen/screen.h"
#include "platform/dialog.h"
#include "platform/window.h"
#include "support/scripted_events.h"
#include "support/sdl_key_event.h"

// Base for the platform tests. The helpers below queue input and return at once, so a test scripts
// its events before it calls the function that reads them.
class WindowFixture : public ::testing::Test, protected ScriptedEvents {
protected:
    static constexpr int32_t SCREEN_WIDTH = 1024;
    static constexpr int32_t SCREEN_HEIGHT = 768;

    void SetUp() override {
        // The open and initialize calls return true on failure. The screen comes first because the
        // events, windows and dialogs are built on it.
        ASSERT_FALSE(hs_screen_open_e(HS_BACKEND_HEADLESS, SCREEN_WIDTH, SCREEN_HEIGHT, "platform"));
        he_events_initialize();
        // Sets the scripted clock back to zero, so events of an earlier test do not affect the
        // times of this one.
        last_tick() = 0;
        ASSERT_FALSE(wm_initialize());
        dm_initialize();
        en_interaction_with_user_flag_set(true);
        dm_confirm_with_user_set(1);
        em_error_reset();
    }
    // Closes in the reverse order of SetUp, the screen last.
    void TearDown() override {
        dm_cleanup();
        wm_cleanup();
        he_events_close();
        hs_screen_close();
        // These scales are globals that outlast a test, so they go back to 1 here.
        en_dialog_item_scale_x = 1.0f;
        en_dialog_item_scale_y = 1.0f;
        em_error_reset();
    }

    // A click at a global point.
    static void click(int x, int y) {
        mouse(SDL_MOUSEBUTTONDOWN, x, y);
        mouse(SDL_MOUSEBUTTONUP, x, y);
    }
    // A drag from one global point to another.
    static void drag(int x0, int y0, int x1, int y1) {
        // There is a single motion event, straight to the end point, with no steps between.
        mouse(SDL_MOUSEBUTTONDOWN, x0, y0);
        mouse(SDL_MOUSEMOTION, x1, y1);
        mouse(SDL_MOUSEBUTTONUP, x1, y1);
    }
    static void key(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod = KMOD_NONE) {
        push(sdl_key_event(scancode, sym, mod));
        push(sdl_key_event(scancode, sym, mod, SDL_KEYUP));
    }
    static void return_key() { key(SDL_SCANCODE_RETURN, SDLK_RETURN); }
    static void escape_key() { key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE); }
    static void tab_key() { key(SDL_SCANCODE_TAB, SDLK_TAB); }
    static void backspace_key() { key(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE); }
    // Types digits, letters, '.', '-' and spaces.
    static void type(const char* text) {
        // Characters outside the handled set, capitals among them, are dropped without an error.
        for (const char* c = text; *c; ++c) {
            // SDL orders the digit scancodes 1 to 9 and then 0, so '0' needs its own case; '3'
            // becomes SDL_SCANCODE_1 + 2. The keycodes of digits and small letters equal their
            // ASCII values.
            if (*c >= '0' && *c <= '9')
                key(*c == '0' ? SDL_SCANCODE_0 : SDL_Scancode(SDL_SCANCODE_1 + (*c - '1')), SDL_Keycode(*c));
            else if (*c >= 'a' && *c <= 'z')
                key(SDL_Scancode(SDL_SCANCODE_A + (*c - 'a')), SDL_Keycode(*c));
            else if (*c == '.')
                key(SDL_SCANCODE_PERIOD, SDLK_PERIOD);
            else if (*c == '-')
                key(SDL_SCANCODE_MINUS, SDLK_MINUS);
            else if (*c == ' ')
                key(SDL_SCANCODE_SPACE, SDLK_SPACE);
        }
    }
};
