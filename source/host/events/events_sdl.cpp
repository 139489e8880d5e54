// SDL2 events turned into classic event records: mouse buttons (right = command-click,
// middle = option-click), wheel turns in lines, keys with the classic virtual key codes and Mac Roman character
// codes (a typed character Mac Roman lacks comes as the key events of its wide-character bytes), focus as
// suspend and resume, window size, dropped files and closing.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "host/events/events_internal.h"
#include "host/resources/resources.h"

namespace {

struct key_code_entry {
    SDL_Scancode scancode;
    uint8_t key_code;  // the classic virtual key code (ANSI layout)
    uint8_t char_code; // the character of a key that types none, 0 for keys that type text
};

constexpr key_code_entry KEY_CODES[] = {
    {SDL_SCANCODE_A, 0x00, 0},
    {SDL_SCANCODE_S, 0x01, 0},
    {SDL_SCANCODE_D, 0x02, 0},
    {SDL_SCANCODE_F, 0x03, 0},
    {SDL_SCANCODE_H, 0x04, 0},
    {SDL_SCANCODE_G, 0x05, 0},
    {SDL_SCANCODE_Z, 0x06, 0},
    {SDL_SCANCODE_X, 0x07, 0},
    {SDL_SCANCODE_C, 0x08, 0},
    {SDL_SCANCODE_V, 0x09, 0},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x0a, 0},
    {SDL_SCANCODE_B, 0x0b, 0},
    {SDL_SCANCODE_Q, 0x0c, 0},
    {SDL_SCANCODE_W, 0x0d, 0},
    {SDL_SCANCODE_E, 0x0e, 0},
    {SDL_SCANCODE_R, 0x0f, 0},
    {SDL_SCANCODE_Y, 0x10, 0},
    {SDL_SCANCODE_T, 0x11, 0},
    {SDL_SCANCODE_1, 0x12, 0},
    {SDL_SCANCODE_2, 0x13, 0},
    {SDL_SCANCODE_3, 0x14, 0},
    {SDL_SCANCODE_4, 0x15, 0},
    {SDL_SCANCODE_6, 0x16, 0},
    {SDL_SCANCODE_5, 0x17, 0},
    {SDL_SCANCODE_EQUALS, 0x18, 0},
    {SDL_SCANCODE_9, 0x19, 0},
    {SDL_SCANCODE_7, 0x1a, 0},
    {SDL_SCANCODE_MINUS, 0x1b, 0},
    {SDL_SCANCODE_8, 0x1c, 0},
    {SDL_SCANCODE_0, 0x1d, 0},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1e, 0},
    {SDL_SCANCODE_O, 0x1f, 0},
    {SDL_SCANCODE_U, 0x20, 0},
    {SDL_SCANCODE_LEFTBRACKET, 0x21, 0},
    {SDL_SCANCODE_I, 0x22, 0},
    {SDL_SCANCODE_P, 0x23, 0},
    {SDL_SCANCODE_RETURN, 0x24, 0x0d},
    {SDL_SCANCODE_L, 0x25, 0},
    {SDL_SCANCODE_J, 0x26, 0},
    {SDL_SCANCODE_APOSTROPHE, 0x27, 0},
    {SDL_SCANCODE_K, 0x28, 0},
    {SDL_SCANCODE_SEMICOLON, 0x29, 0},
    {SDL_SCANCODE_BACKSLASH, 0x2a, 0},
    {SDL_SCANCODE_COMMA, 0x2b, 0},
    {SDL_SCANCODE_SLASH, 0x2c, 0},
    {SDL_SCANCODE_N, 0x2d, 0},
    {SDL_SCANCODE_M, 0x2e, 0},
    {SDL_SCANCODE_PERIOD, 0x2f, 0},
    {SDL_SCANCODE_TAB, 0x30, 0x09},
    {SDL_SCANCODE_SPACE, 0x31, 0},
    {SDL_SCANCODE_GRAVE, 0x32, 0},
    {SDL_SCANCODE_BACKSPACE, 0x33, 0x08},
    {SDL_SCANCODE_ESCAPE, 0x35, 0x1b},
    {SDL_SCANCODE_KP_PERIOD, 0x41, 0},
    {SDL_SCANCODE_KP_MULTIPLY, 0x43, 0},
    {SDL_SCANCODE_KP_PLUS, 0x45, 0},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x47, 0x1b},
    {SDL_SCANCODE_KP_DIVIDE, 0x4b, 0},
    {SDL_SCANCODE_KP_ENTER, 0x4c, 0x03},
    {SDL_SCANCODE_KP_MINUS, 0x4e, 0},
    {SDL_SCANCODE_KP_EQUALS, 0x51, 0},
    {SDL_SCANCODE_KP_0, 0x52, 0},
    {SDL_SCANCODE_KP_1, 0x53, 0},
    {SDL_SCANCODE_KP_2, 0x54, 0},
    {SDL_SCANCODE_KP_3, 0x55, 0},
    {SDL_SCANCODE_KP_4, 0x56, 0},
    {SDL_SCANCODE_KP_5, 0x57, 0},
    {SDL_SCANCODE_KP_6, 0x58, 0},
    {SDL_SCANCODE_KP_7, 0x59, 0},
    {SDL_SCANCODE_KP_8, 0x5b, 0},
    {SDL_SCANCODE_KP_9, 0x5c, 0},
    {SDL_SCANCODE_F5, 0x60, 0x10},
    {SDL_SCANCODE_F6, 0x61, 0x10},
    {SDL_SCANCODE_F7, 0x62, 0x10},
    {SDL_SCANCODE_F3, 0x63, 0x10},
    {SDL_SCANCODE_F8, 0x64, 0x10},
    {SDL_SCANCODE_F9, 0x65, 0x10},
    {SDL_SCANCODE_F11, 0x67, 0x10},
    {SDL_SCANCODE_F13, 0x69, 0x10},
    {SDL_SCANCODE_F16, 0x6a, 0x10},
    {SDL_SCANCODE_F14, 0x6b, 0x10},
    {SDL_SCANCODE_F10, 0x6d, 0x10},
    {SDL_SCANCODE_F12, 0x6f, 0x10},
    {SDL_SCANCODE_F15, 0x71, 0x10},
    {SDL_SCANCODE_INSERT, 0x72, 0x05},
    {SDL_SCANCODE_HELP, 0x72, 0x05},
    {SDL_SCANCODE_HOME, 0x73, 0x01},
    {SDL_SCANCODE_PAGEUP, 0x74, 0x0b},
    {SDL_SCANCODE_DELETE, 0x75, 0x7f},
    {SDL_SCANCODE_F4, 0x76, 0x10},
    {SDL_SCANCODE_END, 0x77, 0x04},
    {SDL_SCANCODE_F2, 0x78, 0x10},
    {SDL_SCANCODE_PAGEDOWN, 0x79, 0x0c},
    {SDL_SCANCODE_F1, 0x7a, 0x10},
    {SDL_SCANCODE_LEFT, 0x7b, 0x1c},
    {SDL_SCANCODE_RIGHT, 0x7c, 0x1d},
    {SDL_SCANCODE_DOWN, 0x7d, 0x1f},
    {SDL_SCANCODE_UP, 0x7e, 0x1e},
};

// Keypad keys type their symbol whatever the Num Lock state, as the classic keypad does.
constexpr struct {
    SDL_Scancode scancode;
    char symbol;
} KEYPAD_SYMBOLS[] = {
    {SDL_SCANCODE_KP_0, '0'},      {SDL_SCANCODE_KP_1, '1'},      {SDL_SCANCODE_KP_2, '2'},
    {SDL_SCANCODE_KP_3, '3'},      {SDL_SCANCODE_KP_4, '4'},      {SDL_SCANCODE_KP_5, '5'},
    {SDL_SCANCODE_KP_6, '6'},      {SDL_SCANCODE_KP_7, '7'},      {SDL_SCANCODE_KP_8, '8'},
    {SDL_SCANCODE_KP_9, '9'},      {SDL_SCANCODE_KP_PERIOD, '.'}, {SDL_SCANCODE_KP_MULTIPLY, '*'},
    {SDL_SCANCODE_KP_PLUS, '+'},   {SDL_SCANCODE_KP_MINUS, '-'},  {SDL_SCANCODE_KP_DIVIDE, '/'},
    {SDL_SCANCODE_KP_EQUALS, '='},
};

// Shifted symbols of a US layout, used when no text input says what the layout typed.
constexpr char US_UNSHIFTED[] = "1234567890-=[]\\;',./`";
constexpr char US_SHIFTED[] = "!@#$%^&*()_+{}|:\"<>?~";

// The Mac Roman byte of a character a key types alone; 0 for control characters and those it lacks.
uint8_t mac_roman_from_unicode(uint32_t c) { return c < 0x20 || c == 0x7f ? 0 : hr_mac_roman_from_code_point(c); }

uint16_t modifiers_from_sdl(uint16_t mod) {
    uint16_t bits = 0;
    if (mod & KMOD_CTRL) bits |= HE_CMD_KEY;
    if (mod & KMOD_SHIFT) bits |= HE_SHIFT_KEY;
    if (mod & KMOD_CAPS) bits |= HE_ALPHA_LOCK;
    if (mod & KMOD_ALT) bits |= HE_OPTION_KEY;
    if (mod & KMOD_GUI) bits |= HE_CONTROL_KEY;
    return bits;
}

bool is_modifier_key(SDL_Scancode scancode) {
    return (scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI) || scancode == SDL_SCANCODE_CAPSLOCK ||
           scancode == SDL_SCANCODE_MODE;
}

// The character a key types without help from text input: its fixed control character, the
// keypad symbol, or the layout's character with Shift and Caps Lock applied.
uint8_t key_char(const SDL_Keysym& key, uint16_t modifiers) {
    for (const auto& entry : KEY_CODES)
        if (entry.scancode == key.scancode && entry.char_code) return entry.char_code;
    for (const auto& entry : KEYPAD_SYMBOLS)
        if (entry.scancode == key.scancode) return static_cast<uint8_t>(entry.symbol);
    if (key.sym & SDLK_SCANCODE_MASK) return 0;
    uint32_t c = static_cast<uint32_t>(key.sym);
    if (c >= 'a' && c <= 'z' && (modifiers & (HE_SHIFT_KEY | HE_ALPHA_LOCK)))
        return static_cast<uint8_t>(c - 'a' + 'A');
    if (modifiers & HE_SHIFT_KEY) {
        const char* at = c < 0x80 ? std::strchr(US_UNSHIFTED, static_cast<int>(c)) : nullptr;
        if (at && c != 0) return static_cast<uint8_t>(US_SHIFTED[at - US_UNSHIFTED]);
    }
    return mac_roman_from_unicode(c);
}

uint8_t key_code(SDL_Scancode scancode) {
    for (const auto& entry : KEY_CODES)
        if (entry.scancode == scancode) return entry.key_code;
    return HE_NO_KEY_CODE;
}

uint32_t key_message(uint8_t char_code, uint8_t code) { return char_code | static_cast<uint32_t>(code) << 8; }

void pending_key_post(const he_pending_key& pending, uint8_t char_code) {
    if (EventRecord* posted =
            he_event_post(pending.what, key_message(char_code, pending.key_code), pending.modifiers)) {
        posted->when = pending.when;
        posted->where = pending.where;
    }
}

void mouse_set(int32_t x, int32_t y) {
    he_state().mouse = {static_cast<int16_t>(std::clamp<int32_t>(y, INT16_MIN, INT16_MAX)),
                        static_cast<int16_t>(std::clamp<int32_t>(x, INT16_MIN, INT16_MAX))};
}

void mouse_button(const SDL_MouseButtonEvent& button, bool down) {
    he_events_state& s = he_state();
    uint16_t extra = button.button == SDL_BUTTON_RIGHT    ? HE_CMD_KEY
                     : button.button == SDL_BUTTON_MIDDLE ? HE_OPTION_KEY
                                                          : 0;
    if (button.button != SDL_BUTTON_LEFT && !extra) return; // the classic mouse has one button
    uint32_t bit = 1u << button.button;
    mouse_set(button.x, button.y);
    if (down) {
        bool first = s.buttons == 0;
        s.buttons |= bit;
        if (!first) return; // a second button during a click is part of it
        s.click_modifiers = extra;
        he_event_post(HE_MOUSE_DOWN, 0, s.keys | s.click_modifiers);
    } else if (s.buttons & bit) {
        s.buttons &= ~bit;
        if (s.buttons) return;
        he_event_post(HE_MOUSE_UP, 0, s.keys | s.click_modifiers | HE_BTN_STATE);
        s.click_modifiers = 0;
    }
}

void key(const SDL_KeyboardEvent& event) {
    he_events_state& s = he_state();
    s.keys = modifiers_from_sdl(event.keysym.mod);
    if (is_modifier_key(event.keysym.scancode)) return;
    uint16_t modifiers = he_modifiers_now();
    uint8_t code = key_code(event.keysym.scancode);
    uint8_t char_code = key_char(event.keysym, s.keys);
    if (code == HE_NO_KEY_CODE && char_code == 0) return; // neither a classic key nor a character
    if (event.type == SDL_KEYUP) {
        he_event_post(HE_KEY_UP, key_message(char_code, code), modifiers);
        return;
    }
    uint16_t what = event.repeat ? HE_AUTO_KEY : HE_KEY_DOWN;
    bool printable = char_code >= 0x20 && char_code != 0x7f;
    // A key of a layout whose letters Mac Roman lacks types through the text input too.
    const bool other_script = char_code == 0 && !(event.keysym.sym & SDLK_SCANCODE_MASK) && event.keysym.sym >= 0x80;
    if ((!printable && !other_script) || (s.keys & (HE_CMD_KEY | HE_CONTROL_KEY))) {
        he_event_post(what, key_message(char_code, code), modifiers);
        s.text_swallow = printable;
        return;
    }
    // The text input that follows, if any, says which character the layout typed.
    s.pending = {true, what, code, char_code, modifiers, hs_ticks_f(), s.mouse};
}

// Typed text: each character as the key events of its bytes in the program's text (one for a
// Mac Roman character), the first carrying the key that typed it.
void text(const SDL_TextInputEvent& event) {
    he_events_state& s = he_state();
    if (s.text_swallow) {
        s.text_swallow = false;
        return;
    }
    for (const char* at = event.text; *at;) {
        const uint32_t c = hr_utf8_next(at);
        const std::string typed =
            c < 0x20 || c == 0x7f || c == 0xFFFD ? std::string() : hr_text_char_from_code_point(c);
        bool pending = s.pending.set;
        s.pending.set = false;
        for (size_t i = 0; i < typed.size(); ++i) {
            const uint8_t byte = uint8_t(typed[i]);
            if (i == 0 && pending)
                pending_key_post(s.pending, byte);
            else
                he_event_post(HE_KEY_DOWN, key_message(byte, HE_NO_KEY_CODE), he_modifiers_now());
        }
    }
}

void window_event(const SDL_WindowEvent& event) {
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST: {
        uint32_t message = HE_SUSPEND_RESUME_MESSAGE << HE_OS_EVT_MESSAGE_SHIFT;
        if (event.event == SDL_WINDOWEVENT_FOCUS_GAINED) message |= HE_RESUME_FLAG;
        he_event_post(HE_OS_EVT, message, he_modifiers_now());
        break;
    }
    case SDL_WINDOWEVENT_SIZE_CHANGED: hs_screen_resize_e(event.data1, event.data2); break;
    case SDL_WINDOWEVENT_EXPOSED: hs_screen_stale_set(); break;
    case SDL_WINDOWEVENT_CLOSE: he_request_post({HE_REQUEST_QUIT, {}, {}, {}}); break;
    default: break;
    }
}

// The wheel event last queued, when it turned the same axis at the mouse with the same
// modifiers; null otherwise (or when something else was queued after it).
EventRecord* wheel_waiting(uint32_t axis, uint16_t modifiers) {
    he_events_state& s = he_state();
    if (s.queue_count == 0) return nullptr;
    EventRecord& last = s.queue[(s.queue_head + s.queue_count - 1) % HE_QUEUE_SIZE];
    const bool wheel = last.what == HE_OS_EVT && last.message >> HE_OS_EVT_MESSAGE_SHIFT == HE_MOUSE_WHEEL_MESSAGE;
    const bool same = wheel && (last.message & HE_WHEEL_HORIZONTAL) == axis && last.modifiers == modifiers &&
                      last.where.v == s.mouse.v && last.where.h == s.mouse.h;
    return same ? &last : nullptr;
}

// A wheel turn becomes one wheel event per axis turned, in lines: positive down or right. A
// turn of an axis whose last turn still waits in the queue at the same point is added to it,
// so a flick of many notches is taken, scrolled and drawn once.
void wheel(const SDL_MouseWheelEvent& event) {
    mouse_set(event.mouseX, event.mouseY);
    const int32_t sign = event.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
    const struct {
        int32_t lines;
        uint32_t axis;
    } turns[] = {{-event.y * sign, 0}, {event.x * sign, HE_WHEEL_HORIZONTAL}};
    const uint16_t modifiers = he_modifiers_now();
    for (const auto& turn : turns) {
        if (turn.lines == 0) continue;
        EventRecord* waiting = wheel_waiting(turn.axis, modifiers);
        const int32_t sum = turn.lines + (waiting ? he_wheel_lines_f(*waiting, nullptr) : 0);
        const int16_t lines = static_cast<int16_t>(std::clamp<int32_t>(sum, INT16_MIN, INT16_MAX));
        const uint32_t message = HE_MOUSE_WHEEL_MESSAGE << HE_OS_EVT_MESSAGE_SHIFT | turn.axis | uint16_t(lines);
        if (waiting)
            waiting->message = message;
        else
            he_event_post(HE_OS_EVT, message, modifiers);
    }
}

// Posts a drop of files and text at the mouse; nothing when both are empty.
void drop_post(std::vector<std::string> paths, std::string text) {
    if (paths.empty() && text.empty()) return;
    he_request request{HE_REQUEST_DROP, std::move(paths), std::move(text), he_state().mouse};
    he_request_post(std::move(request));
}

// Files and text between a begin and a complete make one drop; a piece that comes alone
// (backends without begin and complete) is a drop of its own.
void drop(SDL_DropEvent& event) {
    he_events_state& s = he_state();
    std::string data = event.file ? event.file : "";
    if (event.file) SDL_free(event.file);
    event.file = nullptr;
    switch (event.type) {
    case SDL_DROPBEGIN:
        s.dropping = true;
        s.dropped.clear();
        s.dropped_text.clear();
        break;
    case SDL_DROPFILE:
        if (data.empty()) break;
        if (s.dropping)
            s.dropped.push_back(std::move(data));
        else
            drop_post({std::move(data)}, {});
        break;
    case SDL_DROPTEXT:
        if (data.empty()) break;
        if (!s.dropping) {
            drop_post({}, std::move(data));
            break;
        }
        if (!s.dropped_text.empty()) s.dropped_text += '\n';
        s.dropped_text += data;
        break;
    case SDL_DROPCOMPLETE:
        s.dropping = false;
        drop_post(std::move(s.dropped), std::move(s.dropped_text));
        s.dropped.clear();
        s.dropped_text.clear();
        break;
    default: break;
    }
}

} // namespace

void he_pending_key_flush() {
    he_events_state& s = he_state();
    if (!s.pending.set) return;
    s.pending.set = false;
    pending_key_post(s.pending, s.pending.char_code);
}

void he_sdl_event_translate(SDL_Event& event) {
    if (event.type != SDL_TEXTINPUT) {
        he_pending_key_flush();
        he_state().text_swallow = false;
    }
    switch (event.type) {
    case SDL_MOUSEMOTION: mouse_set(event.motion.x, event.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: mouse_button(event.button, event.type == SDL_MOUSEBUTTONDOWN); break;
    case SDL_MOUSEWHEEL: wheel(event.wheel); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: key(event.key); break;
    case SDL_TEXTINPUT: text(event.text); break;
    case SDL_WINDOWEVENT: window_event(event.window); break;
    case SDL_QUIT: he_request_post({HE_REQUEST_QUIT, {}, {}, {}}); break;
    case SDL_DROPBEGIN:
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPCOMPLETE: drop(event.drop); break;
    default: break;
    }
}
