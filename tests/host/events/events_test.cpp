/*
 * Scripts SDL events into the headless screen backend and checks the records, requests and clock
 * times the event layer gives back. A test pushes raw events first, then takes records one at a
 * time with `next`, which asks for a wait of zero ticks; a null event at the end shows that
 * nothing more was made. Some records only announce a request, whose details are then fetched by a
 * separate call. The fixture opens a 320 by 240 screen before the event layer and closes the two
 * in the reverse order, and time is virtual except where a test switches to the real clock.
 */
#include "host/events/events.h"
#include "host/resources/resources.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include "../../../bench/bench_events.h"

namespace {

// Packs four characters with the first in the highest byte, so "quit" gives 0x71756974. Each goes
// through uint8_t first, or a negative char would spread its sign bits over the others. The array
// of 5 is four letters and the closing null, so a literal of another length does not compile.
constexpr uint32_t fourcc_of(const char (&c)[5]) {
    return uint32_t(uint8_t(c[0])) << 24 | uint32_t(uint8_t(c[1])) << 16 | uint32_t(uint8_t(c[2])) << 8 | uint8_t(c[3]);
}

// The helpers are static because the screen and the event queue they work on are not members of
// the fixture.
class HostEvents : public ::testing::Test {
protected:
    void SetUp() override {
        // A true result is a failure. The fatal assertion leaves SetUp before the event layer
        // starts, and the test body is then not run.
        ASSERT_FALSE(hs_screen_open_e(HS_BACKEND_HEADLESS, 320, 240, "events"));
        he_events_initialize();
    }
    void TearDown() override {
        he_events_close();
        hs_screen_close();
    }

    // `at` is a tick of the screen's clock, not a delay: the event falls due when the clock
    // reaches it. With 0 it is due at once.
    static void push(const SDL_Event& event, uint32_t at = 0) { hs_headless_event_push(event, at); }

    // Used for presses and releases alike. x comes back as `where.h` and y as `where.v`.
    static void mouse(uint32_t type, uint8_t button, int x, int y, uint32_t at = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.x = x;
        e.button.y = y;
        push(e, at);
    }

    // `mod` is the whole set of modifiers held at that moment, as SDL reports it with each key
    // event. It need not agree with `scancode`, which lets a test set any modifier state with a
    // single key event.
    static void key(uint32_t type, SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat;
        push(e);
    }

    static void text(const char* typed) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // `typed` is UTF-8. SDL's field is a fixed array, so longer text is cut to fit and still
        // ends in a null.
        SDL_strlcpy(e.text.text, typed, sizeof e.text.text);
        push(e);
    }

    // For a change of size, `data1` is the new width and `data2` the new height.
    static void window_event(uint8_t kind, int32_t data1 = 0, int32_t data2 = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = kind;
        e.window.data1 = data1;
        e.window.data2 = data2;
        push(e);
    }

    static void drop(uint32_t type, const char* file = nullptr) {
        SDL_Event e{};
        e.type = type;
        // SDL declares this field without const, hence the cast for the literals passed here. The
        // begin and complete events carry null.
        e.drop.file = const_cast<char*>(file);
        push(e);
    }

    // The next event of the mask without waiting.
    static EventRecord next(uint16_t mask = HE_EVERY_EVENT) {
        EventRecord event{};
        // Filled with a pattern, so that a field the call leaves unwritten shows up as a wrong
        // value and not as a plausible zero.
        std::memset(static_cast<void*>(&event), 0xde, sizeof event);
        // The result is dropped, since callers can tell an empty answer by `what` being the null
        // event. Without a mouse rectangle no mouse-moved event can come.
        he_event_next_wait_f(mask, &event, 0, nullptr);
        return event;
    }

    // A visible frameless window with nothing left to update, and the activate events of
    // making it taken.
    static int32_t quiet_window(hs_rect content) {
        // Rectangles are given as top, left, bottom, right.
        int32_t w = hs_window_create_f(content, HS_FRAME_NONE, 0, HS_WINDOW_VISIBLE);
        // A new window starts out needing an update. Null validates all of it, or its update event
        // would turn up among those a test expects.
        hs_window_validate(w, nullptr);
        // One change of front window can give two events, a deactivate and an activate, so this
        // runs until none is left. The mask leaves other kinds waiting.
        while (next(HE_ACTIV_MASK).what == HE_ACTIVATE_EVT) {}
        return w;
    }
};

// The button and the held keys each give bits, which are joined: the middle button gives option,
// so with Shift and Ctrl the press has option, shift and command.
struct click_case {
    const char* name;
    uint8_t button;
    uint16_t sdl_mod;  // modifier keys held
    uint16_t expected; // modifier bits of the press (the release adds HE_BTN_STATE)
};

// All four events of a row are pushed before any is taken. The press and release must carry the
// modifiers held at the click, although the key's release is already on its way.
TEST_F(HostEvents, MouseButtonsAndModifierKeysMapToClassicBits) {
    const click_case cases[] = {
        {"left", SDL_BUTTON_LEFT, KMOD_NONE, 0},
        {"right is a command-click", SDL_BUTTON_RIGHT, KMOD_NONE, HE_CMD_KEY},
        {"middle is an option-click", SDL_BUTTON_MIDDLE, KMOD_NONE, HE_OPTION_KEY},
        {"Ctrl is command", SDL_BUTTON_LEFT, KMOD_LCTRL, HE_CMD_KEY},
        {"right Ctrl too", SDL_BUTTON_LEFT, KMOD_RCTRL, HE_CMD_KEY},
        {"Shift", SDL_BUTTON_LEFT, KMOD_LSHIFT, HE_SHIFT_KEY},
        {"Caps Lock is alpha lock", SDL_BUTTON_LEFT, KMOD_CAPS, HE_ALPHA_LOCK},
        {"Alt is option", SDL_BUTTON_LEFT, KMOD_RALT, HE_OPTION_KEY},
        {"Super is control", SDL_BUTTON_LEFT, KMOD_LGUI, HE_CONTROL_KEY},
        {"right with Alt", SDL_BUTTON_RIGHT, KMOD_LALT, HE_CMD_KEY | HE_OPTION_KEY},
        {"middle with Shift and Ctrl", SDL_BUTTON_MIDDLE, KMOD_LSHIFT | KMOD_LCTRL,
         HE_OPTION_KEY | HE_SHIFT_KEY | HE_CMD_KEY},
    };
    for (const click_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The key is left Ctrl in every row, even the Shift and Alt ones; the bits come from
        // `sdl_mod` and not from which key it was.
        key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, SDLK_LCTRL, c.sdl_mod); // a modifier key: state only
        mouse(SDL_MOUSEBUTTONDOWN, c.button, 30, 40);
        mouse(SDL_MOUSEBUTTONUP, c.button, 31, 42);
        key(SDL_KEYUP, SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_NONE);
        EventRecord down = next();
        EXPECT_EQ(down.what, HE_MOUSE_DOWN);
        EXPECT_EQ(down.modifiers, c.expected);
        EXPECT_EQ(down.where.v, 40);
        EXPECT_EQ(down.where.h, 30);
        EventRecord up = next();
        EXPECT_EQ(up.what, HE_MOUSE_UP);
        // HE_BTN_STATE is set while the button is up, so it appears on the release and not on the
        // press. The release of a right click still counts as a command-click.
        EXPECT_EQ(up.modifiers, c.expected | HE_BTN_STATE);
        EXPECT_EQ(up.where.v, 42);
        EXPECT_EQ(next().what, HE_NULL_EVENT); // modifier keys make no events
        // With the key and button released only the button-up bit remains, so one row leaves
        // nothing behind for the next.
        EXPECT_EQ(he_modifiers_get_f(), HE_BTN_STATE);
    }
}

// Two overlapping clicks give one press and one release. The press has no command bit, so the
// right button does not turn a left click already begun into a command-click.
TEST_F(HostEvents, ASecondButtonDuringAClickBelongsToIt) {
    mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 10);
    mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 10, 10);
    mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 10);
    mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 10, 10);
    mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 10, 10); // no classic meaning
    EventRecord down = next();
    EXPECT_EQ(down.what, HE_MOUSE_DOWN);
    EXPECT_EQ(down.modifiers, 0);
    EventRecord up = next();
    EXPECT_EQ(up.what, HE_MOUSE_UP);
    EXPECT_EQ(up.modifiers, HE_BTN_STATE);
    EXPECT_EQ(next().what, HE_NULL_EVENT);
    EXPECT_FALSE(he_button_f());
}

// `char_code` and `key_code` are the lowest and second lowest byte of the message. `modifiers`
// omits the button-up bit, which the check adds because no mouse button is down in any row.
struct key_case {
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode sym;
    uint16_t sdl_mod;
    const char* typed; // the text input that follows, or null
    uint8_t char_code;
    uint8_t key_code;
    uint16_t modifiers;
};

// The character comes from the text that follows a key, or without text from the key symbol with
// Shift and Caps Lock applied. The key code comes from the physical key alone: the key at Q with
// the symbol a gives 'a' with 0x0c. A shifted S makes the low 16 bits of the message 0x0153.
TEST_F(HostEvents, KeysBecomeCharacterAndVirtualKeyCodes) {
    const key_case cases[] = {
        {"letter", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, "a", 'a', 0x00, 0},
        {"the layout's text wins", SDL_SCANCODE_Q, SDLK_a, KMOD_NONE, "a", 'a', 0x0c, 0},
        {"shifted letter", SDL_SCANCODE_S, SDLK_s, KMOD_LSHIFT, "S", 'S', 0x01, HE_SHIFT_KEY},
        {"shifted digit without text", SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT, nullptr, '!', 0x12, HE_SHIFT_KEY},
        {"caps lock without text", SDL_SCANCODE_Z, SDLK_z, KMOD_CAPS, nullptr, 'Z', 0x06, HE_ALPHA_LOCK},
        {"accented text in Mac Roman", SDL_SCANCODE_2, 0xe9, KMOD_NONE, "\xc3\xa9", 0x8e, 0x13, 0},
        {"accented key without text", SDL_SCANCODE_2, 0xe9, KMOD_NONE, nullptr, 0x8e, 0x13, 0},
        {"command key types no text", SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL, nullptr, 'z', 0x06, HE_CMD_KEY},
        {"command-shift", SDL_SCANCODE_Z, SDLK_z, KMOD_LCTRL | KMOD_LSHIFT, nullptr, 'Z', 0x06,
         HE_CMD_KEY | HE_SHIFT_KEY},
        {"a command key's text is not a second key", SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL, "1", '1', 0x12, HE_CMD_KEY},
        {"so is a control key's", SDL_SCANCODE_A, SDLK_a, KMOD_LGUI, "a", 'a', 0x00, HE_CONTROL_KEY},
        {"return", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, nullptr, 0x0d, 0x24, 0},
        {"keypad enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, nullptr, 0x03, 0x4c, 0},
        {"keypad digit without Num Lock", SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NONE, nullptr, '7', 0x59, 0},
        {"backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, nullptr, 0x08, 0x33, 0},
        {"forward delete", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, nullptr, 0x7f, 0x75, 0},
        {"escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, nullptr, 0x1b, 0x35, 0},
        {"left arrow", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, nullptr, 28, 0x7b, 0},
        {"right arrow with option", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_LALT, nullptr, 29, 0x7c, HE_OPTION_KEY},
        {"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, nullptr, 0x10, 0x7a, 0},
        {"F4", SDL_SCANCODE_F4, SDLK_F4, KMOD_NONE, nullptr, 0x10, 0x76, 0},
        {"insert is help", SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, nullptr, 0x05, 0x72, 0},
        {"home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, nullptr, 0x01, 0x73, 0},
        {"end", SDL_SCANCODE_END, SDLK_END, KMOD_NONE, nullptr, 0x04, 0x77, 0},
        {"page down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, nullptr, 0x0c, 0x79, 0},
        {"keypad clear", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, KMOD_NONE, nullptr, 0x1b, 0x47, 0},
    };
    for (const key_case& c : cases) {
        SCOPED_TRACE(c.name);
        key(SDL_KEYDOWN, c.scancode, c.sym, c.sdl_mod);
        // SDL sends text right after the key press that typed it, and the two must join into one
        // record.
        if (c.typed) text(c.typed);
        key(SDL_KEYUP, c.scancode, c.sym, KMOD_NONE); // key-up is left out by default
        EventRecord event = next();
        EXPECT_EQ(event.what, HE_KEY_DOWN);
        EXPECT_EQ(uint32_t(event.message) & HE_CHAR_CODE_MASK, c.char_code);
        // For forward delete the two low bytes are 0x757f; the mask keeps 0x7500 and the shift
        // makes it 0x75.
        EXPECT_EQ((uint32_t(event.message) & HE_KEY_CODE_MASK) >> 8, c.key_code);
        EXPECT_EQ(event.modifiers, c.modifiers | HE_BTN_STATE);
        // Shows that neither the text nor the key-up became a record of its own.
        EXPECT_EQ(next().what, HE_NULL_EVENT);
    }
}

TEST_F(HostEvents, RepeatsKeyUpsAndTextWithoutAKey) {
    key(SDL_KEYDOWN, SDL_SCANCODE_B, SDLK_b, KMOD_NONE, true);
    text("b");
    // The key press before was used up by "b", so these characters have no key to belong to. They
    // give six records: one for the euro sign, four for the character Mac Roman lacks and one for
    // x.
    text("\xe2\x82\xac\xe4\xb8\x80x"); // euro sign, a character Mac Roman lacks, x
    EventRecord repeat = next();
    EXPECT_EQ(repeat.what, HE_AUTO_KEY);
    // 'b' is 0x62 and its key code 0x0b, so the message is 0x0b62.
    EXPECT_EQ(uint32_t(repeat.message), uint32_t('b' | 0x0b << 8));
    EventRecord euro = next();
    EXPECT_EQ(euro.what, HE_KEY_DOWN);
    EXPECT_EQ(uint32_t(euro.message), uint32_t(0xdb | HE_NO_KEY_CODE << 8));
    // A character Mac Roman lacks comes as the bytes of its wide character, one key each.
    for (uint8_t byte : {uint8_t(HR_TEXT_WIDE), uint8_t(0xe4), uint8_t(0xb8), uint8_t(0x80)}) {
        const EventRecord wide = next();
        EXPECT_EQ(wide.what, HE_KEY_DOWN);
        EXPECT_EQ(uint32_t(wide.message), uint32_t(byte | HE_NO_KEY_CODE << 8));
    }
    EXPECT_EQ(uint32_t(next().message) & HE_CHAR_CODE_MASK, uint32_t('x'));
    key(SDL_KEYDOWN, SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_NONE); // no classic key, no character
    EXPECT_EQ(next().what, HE_NULL_EVENT);

    // The default mask leaves key-ups out, so it is widened before the key is released.
    he_event_mask_set(HE_EVERY_EVENT);
    key(SDL_KEYUP, SDL_SCANCODE_B, SDLK_b, KMOD_NONE);
    EventRecord up = next();
    EXPECT_EQ(up.what, HE_KEY_UP);
    // A key-up carries the same character and key code as the press, worked out without any text
    // event.
    EXPECT_EQ(uint32_t(up.message), uint32_t('b' | 0x0b << 8));
}

// A new size of the screen ends a wait at once, so that the loop fits its windows to it.
TEST_F(HostEvents, ANewScreenSizeEndsTheWait) {
    // Built by hand because `window_event` pushes events that are due at once, and this one must
    // arrive while the wait is running.
    SDL_Event resized{};
    resized.type = SDL_WINDOWEVENT;
    resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    resized.window.data1 = 800;
    resized.window.data2 = 600;
    const uint32_t start = hs_ticks_f();
    hs_headless_event_push(resized, start + 10);
    EventRecord event{};
    // The result is false although the wait ended early, so false does not mean that the whole
    // time has passed.
    EXPECT_FALSE(he_event_next_wait_f(HE_EVERY_EVENT, &event, 600, nullptr));
    EXPECT_EQ(event.what, HE_NULL_EVENT);
    EXPECT_LT(hs_ticks_f() - start, 600u);
    hs_rect screen{};
    // The new size is already in force when the wait returns: width 800 and height 600 are the
    // right and bottom edges.
    hs_screen_rect_get(&screen);
    EXPECT_EQ(screen.right, 800);
    EXPECT_EQ(screen.bottom, 600);
}

TEST_F(HostEvents, UpdateEventsFollowInvalidAreasFrontWindowFirst) {
    int32_t back = quiet_window({40, 10, 100, 100});
    int32_t front = quiet_window({60, 30, 120, 140});
    // A new window goes in behind those already there, so `front`, made second, has to be raised.
    hs_window_bring_to_front(front);
    // Raising it deactivates one window and activates the other; both events are taken so that
    // only updates remain to be seen.
    while (next(HE_ACTIV_MASK).what == HE_ACTIVATE_EVT) {}
    EXPECT_EQ(next().what, HE_NULL_EVENT);

    hs_rect r{0, 0, 5, 5};
    hs_window_invalidate(back, &r);
    hs_window_invalidate(front, &r);
    EventRecord update = next();
    EXPECT_EQ(update.what, HE_UPDATE_EVT);
    EXPECT_EQ(uint32_t(update.message), uint32_t(front));
    EXPECT_EQ(uint32_t(next().message), uint32_t(front)); // repeated until the area is validated
    hs_window_validate(front, nullptr);
    EXPECT_EQ(uint32_t(next().message), uint32_t(back));
    hs_window_hide(back); // hidden windows wait for their update
    // Leaves the front window nothing to update, so the null event below must be due to `back`
    // being hidden and not to the order of windows.
    hs_window_validate(front, nullptr);
    EXPECT_EQ(next(HE_UPDATE_MASK).what, HE_NULL_EVENT);
    hs_window_show(back);
    EXPECT_EQ(uint32_t(next(HE_UPDATE_MASK).message), uint32_t(back));
    hs_window_validate(back, nullptr);

    int32_t overlay = hs_window_create_f({50, 50, 60, 60}, HS_FRAME_NONE, 0, HS_WINDOW_VISIBLE | HS_WINDOW_OVERLAY);
    // Makes sure the overlay does have an invalid area; otherwise the missing update event would
    // prove nothing.
    EXPECT_TRUE(hs_window_invalid_f(overlay));
    EXPECT_EQ(next().what, HE_NULL_EVENT); // overlays are drawn by their owners, never updated
}

TEST_F(HostEvents, ActivateEventsFollowTheFrontWindow) {
    int32_t a = hs_window_create_f({40, 10, 100, 100}, HS_FRAME_NONE, 0, HS_WINDOW_VISIBLE);
    int32_t b = hs_window_create_f({60, 30, 120, 140}, HS_FRAME_NONE, 0, HS_WINDOW_VISIBLE);
    // Both are validated because `expect_activations` takes events of every kind, and an update
    // among them would fail it.
    hs_window_validate(a, nullptr);
    hs_window_validate(b, nullptr);
    struct expected {
        uint32_t window;
        bool activate;
    };
    // Takes exactly the listed events in order, then checks that none is left. The message names
    // the window, and a bit in the modifiers tells activate from deactivate.
    auto expect_activations = [](std::initializer_list<expected> list) {
        for (const expected& e : list) {
            EventRecord event = next();
            EXPECT_EQ(event.what, HE_ACTIVATE_EVT);
            EXPECT_EQ(uint32_t(event.message), e.window);
            EXPECT_EQ((event.modifiers & HE_ACTIVE_FLAG) != 0, e.activate);
        }
        EXPECT_EQ(next().what, HE_NULL_EVENT);
    };
    expect_activations({{uint32_t(a), true}}); // b was made behind a
    hs_window_bring_to_front(b);
    // The window losing its place hears of it first, before the new front window is activated.
    expect_activations({{uint32_t(a), false}, {uint32_t(b), true}});
    hs_window_hide(b);
    expect_activations({{uint32_t(b), false}, {uint32_t(a), true}});
    // `b` is hidden at this point, so disposing of `a` leaves no visible window at all.
    hs_window_dispose(a); // a gone: nothing to deactivate, nothing in front
    expect_activations({});
    hs_window_show(b);
    expect_activations({{uint32_t(b), true}});
    int32_t overlay = hs_window_create_f({0, 0, 10, 10}, HS_FRAME_NONE, 0, HS_WINDOW_VISIBLE | HS_WINDOW_OVERLAY);
    hs_window_validate(overlay, nullptr);
    expect_activations({}); // overlays never become active
}

TEST_F(HostEvents, ActivateComesBeforeQueuedEventsWhichComeBeforeUpdatesAndMouseMoved) {
    // Pushed before the window is made, yet the activate event must overtake it.
    mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 300, 200);
    int32_t w = hs_window_create_f({40, 10, 100, 100}, HS_FRAME_NONE, 0, HS_WINDOW_VISIBLE);
    // The mouse is outside from the first call on, so a mouse-moved event could come each time.
    // That it comes last shows it ranks below all the others.
    hs_rect around{0, 0, 10, 10}; // the mouse at (200, 300) is outside
    EventRecord event;
    const uint16_t order[] = {HE_ACTIVATE_EVT, HE_MOUSE_DOWN, HE_UPDATE_EVT};
    for (uint16_t what : order) {
        ASSERT_TRUE(he_event_next_wait_f(HE_EVERY_EVENT, &event, 0, &around));
        EXPECT_EQ(event.what, what);
    }
    // The update would be repeated for as long as the area is invalid, and the mouse-moved event
    // would never get its turn.
    hs_window_validate(w, nullptr);
    ASSERT_TRUE(he_event_next_wait_f(HE_EVERY_EVENT, &event, 0, &around));
    EXPECT_EQ(event.what, HE_OS_EVT);
    // The top byte of an operating-system event's message tells its kind.
    EXPECT_EQ(uint32_t(event.message), HE_MOUSE_MOVED_MESSAGE << 24);
    // Holds the mouse, with 200 between top 190 and bottom 210 and 300 between left 290 and right
    // 310, so nothing is reported.
    hs_rect under{190, 290, 210, 310};
    EXPECT_FALSE(he_event_next_wait_f(HE_EVERY_EVENT, &event, 0, &under));
    EXPECT_EQ(event.what, HE_NULL_EVENT);
    EXPECT_EQ(event.where.v, 200);
    EXPECT_EQ(event.modifiers, 0); // the button is still down
}

TEST_F(HostEvents, WaitingRunsTheVirtualClockUpToTheNextScriptedEvent) {
    // Due at tick 30.
    mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20, 30);
    EventRecord event;
    // The ten ticks run out before the press is due, so the clock stops at 10.
    EXPECT_FALSE(he_event_next_wait_f(HE_EVERY_EVENT, &event, 10, nullptr));
    EXPECT_EQ(uint32_t(event.when), 10u);
    EXPECT_EQ(hs_ticks_f(), 10u);
    EXPECT_FALSE(he_user_event_waiting_f(nullptr)); // due at 30, not yet here
    // Starts at tick 10 and could run to 610, but ends at 30, as soon as the press falls due.
    ASSERT_TRUE(he_event_next_wait_f(HE_EVERY_EVENT, &event, 600, nullptr));
    EXPECT_EQ(event.what, HE_MOUSE_DOWN);
    EXPECT_EQ(uint32_t(event.when), 30u);
    EXPECT_EQ(hs_ticks_f(), 30u);
    EXPECT_FALSE(he_event_next_wait_f(HE_EVERY_EVENT, &event, 600, nullptr)); // a 10-second sleep, instantly
    // Nothing is left to end this wait, so all of it passes: 30 + 600 = 630.
    EXPECT_EQ(hs_ticks_f(), 630u);
    hs_headless_ticks_advance(5);
    EXPECT_EQ(hs_ticks_f(), 635u);
}

// Peeks with several calls, then shows by taking the events that the peeks removed none of them.
TEST_F(HostEvents, PeekingLeavesEventsAndFlushStopsAtTheStopMask) {
    mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
    mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 20);
    key(SDL_KEYDOWN, SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE);
    mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 11, 21);
    EventRecord event;
    ASSERT_TRUE(he_user_event_waiting_f(&event));
    EXPECT_EQ(event.what, HE_MOUSE_DOWN);
    // The mask looks past the two mouse events waiting ahead of the key.
    ASSERT_TRUE(he_event_avail_f(HE_KEY_DOWN_MASK, &event));
    EXPECT_EQ(event.what, HE_KEY_DOWN);
    EXPECT_FALSE(he_still_down_f()); // mouse events are waiting
    // Removes the first press and release, then stops at the key. The second press matches the
    // mask too but lies behind the stop, so it stays.
    he_events_flush(HE_M_DOWN_MASK | HE_M_UP_MASK, HE_KEY_DOWN_MASK);
    EXPECT_EQ(next().what, HE_KEY_DOWN);
    event = next();
    EXPECT_EQ(event.what, HE_MOUSE_DOWN); // after the stop: kept
    EXPECT_EQ(event.where.h, 11);
    // True only now: the last press has been taken, no mouse event waits and no release followed.
    EXPECT_TRUE(he_still_down_f());
    EXPECT_TRUE(he_button_f());
    hs_point at;
    he_mouse_get(&at);
    EXPECT_EQ(at.v, 21);
    // The record is filled even when nothing waits, with a null event.
    EXPECT_FALSE(he_user_event_waiting_f(&event));
    EXPECT_EQ(event.what, HE_NULL_EVENT);
}

TEST_F(HostEvents, AFullQueueDropsTheOldestEvents) {
    for (int i = 0; i < 70; ++i) {
        SDL_Event e{};
        // The motions must take no room in the queue. If they did, the 64 newest of 210 events
        // would begin with the release of click 48, and the first press left would be number 49.
        e.type = SDL_MOUSEMOTION;
        e.motion.x = i;
        push(e);
        mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, i, 0);
        mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, i, 0);
    }
    // A stop mask of 0 matches no event, so the releases are removed from the whole queue and the
    // oldest press left comes first.
    he_events_flush(HE_M_UP_MASK, 0);
    EXPECT_EQ(next().where.h, 38); // 140 events, 64 kept: the presses of clicks 38..69
}

// Both changes are one kind of event, in the order they happened; the flag in the low bits marks
// the resume.
TEST_F(HostEvents, FocusBecomesSuspendAndResume) {
    window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
    EventRecord suspend = next();
    EXPECT_EQ(suspend.what, HE_OS_EVT);
    EXPECT_EQ(uint32_t(suspend.message), HE_SUSPEND_RESUME_MESSAGE << 24);
    EventRecord resume = next();
    EXPECT_EQ(uint32_t(resume.message), HE_SUSPEND_RESUME_MESSAGE << 24 | HE_RESUME_FLAG);
}

TEST_F(HostEvents, ResizingTheHostWindowResizesTheScreen) {
    window_event(SDL_WINDOWEVENT_SIZE_CHANGED, 500, 400);
    // The change makes no record, so a program learns of it from the screen's rectangle.
    EXPECT_EQ(next().what, HE_NULL_EVENT);
    hs_rect screen;
    hs_screen_rect_get(&screen);
    EXPECT_EQ(screen.right, 500);
    EXPECT_EQ(screen.bottom, 400);
}

// The high-level event announcing a request: class 'aevt', the id in `where`.
void expect_announced(const EventRecord& event, const char (&id)[5]) {
    EXPECT_EQ(event.what, HE_HIGH_LEVEL_EVENT);
    EXPECT_EQ(uint32_t(event.message), fourcc_of("aevt"));
    // The id is split over the point, its first two letters in v and the last two in h: "odoc" has
    // 0x6f64 in v and 0x6f63 in h. Going through uint16_t keeps a negative half from spoiling the
    // other.
    EXPECT_EQ(uint32_t(uint16_t(event.where.v)) << 16 | uint16_t(event.where.h), fourcc_of(id));
}

TEST_F(HostEvents, DroppedFilesAndTextBecomeOneDropRequestAtTheMouse) {
    // SDL's drop events for files and text are pushed here without a position, so the request must
    // take the last known place of the mouse.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 120;
    motion.motion.y = 80;
    push(motion);
    drop(SDL_DROPBEGIN);
    drop(SDL_DROPFILE, "/tmp/a dance.zva");
    drop(SDL_DROPFILE, "/tmp/b.zvs");
    drop(SDL_DROPTEXT, "some text");
    drop(SDL_DROPTEXT, "more");
    drop(SDL_DROPCOMPLETE);
    drop(SDL_DROPFILE, "/tmp/alone.zva"); // without a begin: a request of its own
    drop(SDL_DROPTEXT, "alone");
    drop(SDL_DROPBEGIN);
    drop(SDL_DROPCOMPLETE); // an empty drop asks for nothing
    // Three announcements: one for everything between begin and complete, and one each for the
    // file and the text that came alone.
    for (int i = 0; i < 3; ++i) expect_announced(next(), "odoc");
    EXPECT_EQ(next().what, HE_NULL_EVENT);
    // Requests wait in a list of their own, in the same order as their announcements. One object
    // is used for all of them, so each call must also clear the paths and text of the request
    // before it.
    he_request request;
    ASSERT_TRUE(he_request_next_f(&request));
    EXPECT_EQ(request.kind, HE_REQUEST_DROP);
    EXPECT_EQ(request.paths, (std::vector<std::string>{"/tmp/a dance.zva", "/tmp/b.zvs"}));
    // Pieces of text dropped together are joined by a line break.
    EXPECT_EQ(request.text, "some text\nmore");
    EXPECT_EQ(request.where.h, 120);
    EXPECT_EQ(request.where.v, 80);
    ASSERT_TRUE(he_request_next_f(&request));
    EXPECT_EQ(request.paths, (std::vector<std::string>{"/tmp/alone.zva"}));
    EXPECT_EQ(request.text, "");
    ASSERT_TRUE(he_request_next_f(&request));
    EXPECT_TRUE(request.paths.empty());
    EXPECT_EQ(request.text, "alone");
    EXPECT_FALSE(he_request_next_f(&request));

    // An empty list posts nothing, so the announcement taken below belongs to the second call.
    he_open_documents_post({});
    he_open_documents_post({"/tmp/from the command line.zva"});
    expect_announced(next(), "odoc");
    ASSERT_TRUE(he_request_next_f(&request));
    // Both sorts of request are announced as "odoc"; only `kind` tells a drop from a plain
    // opening.
    EXPECT_EQ(request.kind, HE_REQUEST_OPEN_DOCUMENTS);
    EXPECT_EQ(request.paths.size(), 1u);
}

// Two ways of closing arrive before either is taken, and they must lead to one announcement and
// one request.
TEST_F(HostEvents, ClosingTheWindowOrSigtermAsksToQuitOnce) {
    window_event(SDL_WINDOWEVENT_CLOSE);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    EXPECT_TRUE(he_quit_requested_f()); // seen before its event is taken, by loops that wait
    expect_announced(next(), "quit");
    EXPECT_EQ(next().what, HE_NULL_EVENT);
    // Taking the announcement does not clear the flag. Taking the request does, as the last check
    // of this part shows.
    EXPECT_TRUE(he_quit_requested_f());
    he_request request;
    ASSERT_TRUE(he_request_next_f(&request));
    EXPECT_EQ(request.kind, HE_REQUEST_QUIT);
    EXPECT_FALSE(he_request_next_f(&request));
    EXPECT_FALSE(he_quit_requested_f());

    // The event layer has to be running here, since SIGTERM by default would end the test program.
    // It also shows that a new quit can be asked for once the first was taken.
    std::raise(SIGTERM);
    EventRecord event;
    ASSERT_TRUE(he_event_next_wait_f(HE_EVERY_EVENT, &event, 60, nullptr));
    expect_announced(event, "quit");
    ASSERT_TRUE(he_request_next_f(&request));
    EXPECT_EQ(request.kind, HE_REQUEST_QUIT);
}

// A bench brings the event layer up with SIGTERM keeping its default action: it runs no event
// loop to take the quit the handler would flag, so SIGTERM ends it at once.
TEST_F(HostEvents, ABenchsEventLayerLeavesSigtermEndingIt) {
    // The block runs in a child process, so the signal ends only that. If SIGTERM does not kill
    // it, the child leaves with status 3 and the check for death by that signal fails.
    EXPECT_EXIT(
        {
            bench_events_initialize();
            std::raise(SIGTERM);
            std::_Exit(3);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}

// SDL counts turns away from the user as positive y, while lines count downwards: y = -3 gives 3
// lines. A flipped direction turns the sign round once more. x keeps its sign, and a turn of both
// axes gives two records, the vertical one first.
TEST_F(HostEvents, WheelTurnsBecomeLinesOverTheMouse) {
    struct wheel_case {
        const char* name;
        int32_t x, y;
        uint32_t direction;
        std::vector<std::pair<bool, int16_t>> expected; // (horizontal, lines) in order
    };
    const wheel_case cases[] = {
        {"towards the user: down", 0, -3, SDL_MOUSEWHEEL_NORMAL, {{false, 3}}},
        {"away: up", 0, 1, SDL_MOUSEWHEEL_NORMAL, {{false, -1}}},
        {"flipped", 0, 1, SDL_MOUSEWHEEL_FLIPPED, {{false, 1}}},
        {"both axes", 2, -1, SDL_MOUSEWHEEL_NORMAL, {{false, 1}, {true, 2}}},
    };
    for (const wheel_case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.x = c.x;
        e.wheel.y = c.y;
        e.wheel.direction = c.direction;
        e.wheel.mouseX = 40;
        e.wheel.mouseY = 30;
        push(e);
        for (const auto& [horizontal, lines] : c.expected) {
            const EventRecord event = next();
            ASSERT_EQ(event.what, HE_OS_EVT);
            EXPECT_EQ(event.message >> HE_OS_EVT_MESSAGE_SHIFT, HE_MOUSE_WHEEL_MESSAGE);
            // Starts with the opposite of the expected answer, so that a call that does not set it
            // fails the check.
            bool turned_horizontal = !horizontal;
            EXPECT_EQ(he_wheel_lines_f(event, &turned_horizontal), lines);
            EXPECT_EQ(turned_horizontal, horizontal);
            EXPECT_EQ(event.where.v, 30);
            EXPECT_EQ(event.where.h, 40);
        }
        EXPECT_EQ(next().what, HE_NULL_EVENT);
    }
}

// Turns of one axis still waiting at one point add up in one event: a flick of 50 notches is
// taken once. Another axis, another point, other modifiers or an event between start anew.
TEST_F(HostEvents, WheelTurnsWaitingAtOnePointAddUp) {
    // Pushes one wheel event, with the horizontal place before the vertical one.
    auto turn = [](int32_t x, int32_t y, int h, int v) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.x = x;
        e.wheel.y = y;
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        e.wheel.mouseX = h;
        e.wheel.mouseY = v;
        push(e);
    };
    auto lines_of = [](const EventRecord& event, bool horizontal) {
        bool turned = !horizontal;
        EXPECT_EQ(event.what, HE_OS_EVT);
        const int16_t lines = he_wheel_lines_f(event, &turned);
        EXPECT_EQ(turned, horizontal);
        return lines;
    };
    // Fifty events of one line each, none taken in between, so a single record of 50 lines is
    // left.
    for (int i = 0; i < 50; ++i) turn(0, -1, 40, 30);
    EXPECT_EQ(lines_of(next(), false), 50);
    EXPECT_EQ(next().what, HE_NULL_EVENT);

    turn(0, -2, 40, 30);
    turn(0, 1, 40, 30);  // back up: the sum
    turn(3, 0, 40, 30);  // the other axis
    turn(0, -1, 41, 30); // another point
    // The turns before and after the key share axis and point; only the key between them keeps
    // them apart.
    key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_NONE);
    turn(0, -1, 41, 30); // after a key
    // The first two turns give 2 - 1 = 1 line down; the third record is the turn at the other
    // point, and the last is the one after the key.
    EXPECT_EQ(lines_of(next(), false), 1);
    EXPECT_EQ(lines_of(next(), true), 3);
    EXPECT_EQ(lines_of(next(), false), 1);
    EXPECT_EQ(next().what, HE_KEY_DOWN);
    EXPECT_EQ(lines_of(next(), false), 1);

    // Many notches saturate instead of wrapping.
    for (int i = 0; i < 3; ++i) turn(0, -20000, 40, 30);
    // The sum is 60000 and the limit 32767. Wrapped to 16 bits it would be -5536, a turn the other
    // way.
    EXPECT_EQ(lines_of(next(), false), INT16_MAX);
}

// The busy time: from an event handed over to the next wait. The watch shows once the moment
// passed without the program looking at its input, and a look puts it off again.
TEST_F(HostEvents, TheBusyCursorShowsAfterAMomentOfWorkAndGoesAtTheNextWait) {
    EXPECT_FALSE(hs_busy_shown_f());
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = SDL_SCANCODE_A;
    e.key.keysym.sym = SDLK_a;
    push(e);
    // Handing over this event starts the moment after which the watch shows.
    ASSERT_EQ(next().what, HE_KEY_DOWN);
    // One tick short of the delay.
    hs_headless_ticks_advance(HS_BUSY_DELAY_TICKS - 1);
    EXPECT_FALSE(hs_busy_shown_f()) << "a quick command shows no watch";
    hs_point mouse{};
    he_mouse_get(&mouse); // looking at the input: the moment starts again
    // Nearly two delays have now passed since the key was handed over, so that no watch shows is
    // due to the look at the mouse.
    hs_headless_ticks_advance(HS_BUSY_DELAY_TICKS - 1);
    EXPECT_FALSE(hs_busy_shown_f());
    hs_headless_ticks_advance(1);
    EXPECT_TRUE(hs_busy_shown_f());
    he_mouse_get(&mouse); // once shown, it stays while the work goes on
    EXPECT_TRUE(hs_busy_shown_f());
    EventRecord event{};
    // Even a wait of zero ticks counts as waiting.
    he_event_next_wait_f(HE_EVERY_EVENT, &event, 0, nullptr);
    EXPECT_FALSE(hs_busy_shown_f()) << "the wait took it away";
}

// What was drawn reaches the display before a wait sleeps, whichever loop waits.
TEST_F(HostEvents, AWaitShowsWhatWasDrawnBeforeItSleeps) {
    // The content is 40 rows of 80 pixels, with its top left corner at row 40, column 20.
    const int32_t w = quiet_window({40, 20, 80, 100});
    const hs_surface* content = hs_window_content_surface_get_f(w);
    const uint32_t red = 0xffff0000;
    // Rows are `stride` bytes apart, which need not be four times the width.
    for (int32_t v = 0; v < content->height; ++v)
        for (int32_t h = 0; h < content->width; ++h)
            std::memcpy(content->pixels + v * content->stride + h * 4, &red, 4);
    // The pixels were written straight into memory, so the screen has to be told that they
    // changed.
    hs_pixels_changed(content->pixels, content->stride, content->width, content->height);
    EventRecord event{};
    // Only a mouse press could end this wait, and none comes, so it lasts the full 30 ticks.
    EXPECT_FALSE(he_event_next_wait_f(HE_M_DOWN_MASK, &event, 30, nullptr));
    std::vector<uint32_t> shown(320 * 240);
    ASSERT_FALSE(hs_screen_read_back_e(reinterpret_cast<uint8_t*>(shown.data()), 320 * 4));
    // Row 60, column 50 of the screen lies inside the window.
    EXPECT_EQ(shown[60 * 320 + 50], red);
}

// A headless program keeps real time: its waits sleep instead of spinning.
TEST_F(HostEvents, TheHeadlessRealClockSleepsWhileItWaits) {
    // From here on a wait takes real time and no longer just moves the virtual clock.
    hs_headless_real_time_set(true);
    const auto wall_start = std::chrono::steady_clock::now();
    // std::clock counts processor time used by the program, so a wait that sleeps hardly moves it,
    // while one that spins makes it grow as fast as the wall clock.
    const std::clock_t cpu_start = std::clock();
    const uint32_t ticks_start = hs_ticks_f();
    EventRecord event{};
    EXPECT_FALSE(he_event_next_wait_f(HE_EVERY_EVENT, &event, 12, nullptr));
    const double cpu = double(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    EXPECT_GE(hs_ticks_f() - ticks_start, 12u);
    // Twelve ticks at 60 a second are 0.2 seconds. The bound is a little lower because the wait
    // may begin partway through a tick.
    EXPECT_GE(wall, 0.19);
    EXPECT_LT(cpu, wall / 2) << "the wait used the processor";
    // Put back for the tests that count on the virtual clock. The checks above are not fatal, so
    // this line is reached even when one fails.
    hs_headless_real_time_set(false);
}

// Uses no fixture, so the event layer starts with no screen open. The wait must come back without
// sleeping its 600 ticks, still fill the record, and leave its time at 0.
TEST(HostEventsClosed, WithoutAScreenNothingWaitsOrArrives) {
    he_events_initialize();
    EventRecord event;
    EXPECT_FALSE(he_event_next_wait_f(HE_EVERY_EVENT, &event, 600, nullptr));
    EXPECT_EQ(event.what, HE_NULL_EVENT);
    EXPECT_EQ(uint32_t(event.when), 0u);
    EXPECT_FALSE(he_still_down_f());
    he_events_close();
}

} // namespace
