/*
 * Gives the program events, ticks, key characters, full-screen switching, URL opening and date
 * arithmetic. Screens, events, ticks and URLs go through the hook table ut_utility_hooks, whose
 * defaults have no screens and no events and count ticks from the process's own clock. Event
 * queries funnel through peek, which either looks at an event or takes it. ut_restoreState links
 * the full-screen calls: a start is refused while it is set, and the restore clears it. Dates are
 * compared and added as seconds since 1904, kept in 32 unsigned bits. The segment and wait-cursor
 * functions at the end have no effect.
 */
#include "core/utilities.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"

const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// 0 when no screen is taken over, otherwise the screen's index plus 1, so that screen 0 also
// counts as set.
int32_t ut_restoreState = 0;

namespace {

// ---- Defaults: no screen, no events, the process's monotonic clock ----

uint32_t default_ticks() {
    static const auto start = std::chrono::steady_clock::now();
    auto elapsed = std::chrono::steady_clock::now() - start;
    // 60 ticks a second. Multiplying before dividing keeps part seconds: 50000 microseconds give 3
    // ticks.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count() * 60 / 1000000);
}

// The record is filled although the answer is false, because current_modifiers and key_event read
// it whatever the result.
bool default_event_get(uint16_t, bool, UT_EVENT_TYPE* out) {
    *out = {UT_NULL_EVENT, 0, default_ticks(), 0, 0, UT_BUTTON_UP};
    return false;
}

void default_delay(uint32_t ticks) {
    // Widened first: in 32 bits the product would overflow from 4295 ticks on. 30 ticks sleep
    // 500000 microseconds.
    std::this_thread::sleep_for(std::chrono::microseconds(int64_t(ticks) * 1000000 / 60));
}
uint32_t default_double_click_interval() { return 30; }
int16_t default_screen_count() { return 0; }
void default_screen_bounds(int16_t, int16_t bounds[4]) { std::memset(bounds, 0, 4 * sizeof bounds[0]); }
// 0 means success, so with the defaults a full-screen start still sets ut_restoreState.
int16_t default_full_screen_begin(int16_t, int32_t) { return 0; }
void default_full_screen_end(int16_t) {}
void default_menu_bar_draw() {}
int16_t default_url_open(const char*) { return -1; }

constexpr UT_UTILITY_HOOKS kUtilityDefaults = {
    default_event_get,
    default_ticks,
    default_delay,
    default_double_click_interval,
    default_screen_count,
    default_screen_bounds,
    default_full_screen_begin,
    default_full_screen_end,
    default_menu_bar_draw,
    default_url_open,
};

int32_t last_delay_tick = 0;

UT_EVENT_TYPE peek(uint16_t mask, bool take, bool* waiting) {
    UT_EVENT_TYPE event{};
    *waiting = ut_utility_hooks.get().event_get(mask, take, &event);
    return event;
}

// Looks without taking, and uses the modifiers even when no event is waiting; the hook must fill
// them in that case too.
uint16_t current_modifiers() {
    bool waiting;
    return peek(UT_EVERY_EVENT, false, &waiting).modifiers;
}

// The message's low byte is the character and the next one the key code. The outputs are written
// even when the result is false, so a caller must test the result first. A key pressed with the
// command key is answered with false.
bool key_event(bool take, char* character, char* key_code, int32_t* modifiers, int32_t* when) {
    bool waiting;
    UT_EVENT_TYPE event = peek(UT_KEY_MASK, take, &waiting);
    if (character) *character = static_cast<char>(event.message & 0xff);
    if (key_code) *key_code = static_cast<char>((event.message >> 8) & 0xff);
    if (modifiers) *modifiers = event.modifiers;
    if (when) *when = static_cast<int32_t>(event.when);
    return waiting && !ut_command_key_down_check_f(event.modifiers);
}

bool mouse_down_event(bool take, gm_2d_point_type* where) {
    bool waiting;
    UT_EVENT_TYPE event = peek(UT_MOUSE_DOWN_MASK, take, &waiting);
    // gm_2d_point_type is (v, h) shorts.
    int16_t point[2] = {event.where_v, event.where_h};
    if (where) std::memcpy(static_cast<void*>(where), point, sizeof point);
    return waiting;
}

// ---- Keyboard layout: the US ANSI layout by virtual key code ----

struct key_entry {
    uint8_t code;
    char plain;
    char shifted;
};
// A key that shift does not change repeats its character in both columns. A code without a row
// makes ut_key_char_get_f return 0.
constexpr key_entry kLayout[] = {
    {0x00, 'a', 'A'}, {0x01, 's', 'S'}, {0x02, 'd', 'D'},  {0x03, 'f', 'F'}, {0x04, 'h', 'H'}, {0x05, 'g', 'G'},
    {0x06, 'z', 'Z'}, {0x07, 'x', 'X'}, {0x08, 'c', 'C'},  {0x09, 'v', 'V'}, {0x0b, 'b', 'B'}, {0x0c, 'q', 'Q'},
    {0x0d, 'w', 'W'}, {0x0e, 'e', 'E'}, {0x0f, 'r', 'R'},  {0x10, 'y', 'Y'}, {0x11, 't', 'T'}, {0x12, '1', '!'},
    {0x13, '2', '@'}, {0x14, '3', '#'}, {0x15, '4', '$'},  {0x16, '6', '^'}, {0x17, '5', '%'}, {0x18, '=', '+'},
    {0x19, '9', '('}, {0x1a, '7', '&'}, {0x1b, '-', '_'},  {0x1c, '8', '*'}, {0x1d, '0', ')'}, {0x1e, ']', '}'},
    {0x1f, 'o', 'O'}, {0x20, 'u', 'U'}, {0x21, '[', '{'},  {0x22, 'i', 'I'}, {0x23, 'p', 'P'}, {0x24, 13, 13},
    {0x25, 'l', 'L'}, {0x26, 'j', 'J'}, {0x27, '\'', '"'}, {0x28, 'k', 'K'}, {0x29, ';', ':'}, {0x2a, '\\', '|'},
    {0x2b, ',', '<'}, {0x2c, '/', '?'}, {0x2d, 'n', 'N'},  {0x2e, 'm', 'M'}, {0x2f, '.', '>'}, {0x30, 9, 9},
    {0x31, ' ', ' '}, {0x32, '`', '~'}, {0x33, 8, 8},      {0x35, 27, 27},   {0x41, '.', '.'}, {0x43, '*', '*'},
    {0x45, '+', '+'}, {0x47, 27, 27},   {0x4b, '/', '/'},  {0x4c, 3, 3},     {0x4e, '-', '-'}, {0x51, '=', '='},
    {0x52, '0', '0'}, {0x53, '1', '1'}, {0x54, '2', '2'},  {0x55, '3', '3'}, {0x56, '4', '4'}, {0x57, '5', '5'},
    {0x58, '6', '6'}, {0x59, '7', '7'}, {0x5b, '8', '8'},  {0x5c, '9', '9'}, {0x60, 16, 16},   {0x61, 16, 16},
    {0x62, 16, 16},   {0x63, 16, 16},   {0x64, 16, 16},    {0x65, 16, 16},   {0x67, 16, 16},   {0x69, 16, 16},
    {0x6a, 16, 16},   {0x6b, 16, 16},   {0x6d, 16, 16},    {0x6f, 16, 16},   {0x71, 16, 16},   {0x72, 5, 5},
    {0x73, 1, 1},     {0x74, 11, 11},   {0x75, 127, 127},  {0x76, 16, 16},   {0x77, 4, 4},     {0x78, 16, 16},
    {0x79, 12, 12},   {0x7a, 16, 16},   {0x7b, 28, 28},    {0x7c, 29, 29},   {0x7d, 31, 31},   {0x7e, 30, 30},
};

struct glyph_entry {
    int32_t character;
    int32_t glyph;
};
constexpr glyph_entry kGlyphs[] = {
    {3, 12}, {8, 23}, {127, 23}, {9, 2}, {13, 11}, {27, 28}, {28, 24}, {29, 26}, {30, 25}, {31, 16}, {32, -480},
};

// ---- Calendar arithmetic on seconds since 1904 ----

constexpr int64_t kSecondsPerDay = 86400;

// Days from 1 January 1904 to the civil date (proleptic Gregorian).
int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
    // The year is taken to begin in March, so January and February belong to the year before and
    // the leap day comes last.
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    // Days since 1 March: (153 * n + 2) / 5 gives the days before the n-th month after March, 0
    // for March itself, 31 for April, 61 for May.
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Traced for 1 January 1904: the year becomes 1903, era 4, year 303 of the era and day 306 of
    // that year, so doe is 110973. 584388 + 110973 - 719468 + 24107 gives 0.
    return era * 146097 + doe - 719468 - (-24107); // 1904-01-01 is day -24107 from 1970
}

// Undoes days_from_civil by the same March-based steps. Day 0 gives doe 110973, year 303 of era 4,
// day 306 and mp 10, which is 1 January; January and February add one to the year, giving 1904.
void civil_from_days(int64_t days, int32_t* y, int32_t* m, int32_t* d) {
    int64_t z = days - 24107 + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    *d = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
    *m = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
    *y = static_cast<int32_t>(yoe + era * 400 + (*m <= 2));
}

int64_t seconds_of(const ut_date_time_type* date) {
    // Months outside 1..12 carry into the year.
    int64_t month0 = int64_t(date->month) - 1;
    // Floor division, since / cuts towards zero. Month 14 gives month0 13, one year on and
    // February; month 0 gives month0 -1, one year back and December.
    int64_t year = date->year + (month0 >= 0 ? month0 / 12 : (month0 - 11) / 12);
    month0 -= (year - date->year) * 12;
    // Day, hour, minute and second are not checked but simply added, so an excess carries over: 30
    // February of a common year is 2 March.
    int64_t days = days_from_civil(year, month0 + 1, 1) + date->day - 1;
    return days * kSecondsPerDay + int64_t(date->hour) * 3600 + int64_t(date->minute) * 60 + date->second;
}

} // namespace

// constinit sets the table up before any initializer that runs code, so those can already use the
// hooks.
constinit hk_hook_table<UT_UTILITY_HOOKS> ut_utility_hooks{kUtilityDefaults};

// ---- Modifier keys ----

bool ut_command_key_down_check_f(int32_t modifiers) { return (modifiers & UT_COMMAND_KEY) != 0; }
bool ut_shift_key_down_check_f(int32_t modifiers) { return (modifiers & UT_SHIFT_KEY) != 0; }
bool ut_option_key_down_check_f(int32_t modifiers) { return (modifiers & UT_OPTION_KEY) != 0; }
bool ut_control_key_down_check_f(int32_t modifiers) { return (modifiers & UT_CONTROL_KEY) != 0; }
bool ut_command_key_down_f() { return ut_command_key_down_check_f(current_modifiers()); }
bool ut_shift_key_down_f() { return ut_shift_key_down_check_f(current_modifiers()); }
bool ut_option_key_down_f() { return ut_option_key_down_check_f(current_modifiers()); }
bool ut_control_key_down_f() { return ut_control_key_down_check_f(current_modifiers()); }

// ---- Events ----

bool ut_event_available_f() {
    bool waiting;
    peek(UT_EVERY_EVENT, false, &waiting);
    return waiting;
}

bool ut_user_event_available_f() {
    bool waiting;
    peek(UT_MOUSE_OR_KEY_MASK, false, &waiting);
    return waiting;
}

bool ut_event_mouse_or_key_available_f() { return ut_user_event_available_f(); }

bool ut_event_available_key_f(char* character, char* key_code, int32_t* modifiers, int32_t* when) {
    return key_event(false, character, key_code, modifiers, when);
}

bool ut_event_get_key_f(char* character, char* key_code, int32_t* modifiers, int32_t* when) {
    return key_event(true, character, key_code, modifiers, when);
}

bool ut_event_available_mouse_down_f(gm_2d_point_type* where) { return mouse_down_event(false, where); }
bool ut_event_get_mouse_down_f(gm_2d_point_type* where) { return mouse_down_event(true, where); }

bool ut_double_click_check_f(int32_t first, int32_t second) {
    if (second < first) return false;
    // Unsigned subtraction cannot overflow here. The limit itself is too late: with 30 ticks,
    // presses at 100 and 129 are a double click, at 100 and 130 not.
    return static_cast<uint32_t>(second) - static_cast<uint32_t>(first) <
           ut_utility_hooks.get().double_click_interval_get();
}

// ---- Ticks ----

int32_t ut_ticks_get_f() { return static_cast<int32_t>(ut_utility_hooks.get().ticks_get()); }

void ut_delay(int32_t ticks) {
    // A negative count would become a huge unsigned wait.
    if (ticks > 0) ut_utility_hooks.get().delay(static_cast<uint32_t>(ticks));
}

int32_t ut_delay_if_called_too_soon(int32_t minimum) {
    int32_t now = ut_ticks_get_f();
    // 64 bits, because the difference of two 32-bit ticks far apart could overflow. With minimum
    // 10 and the last call at 100, a call at 104 waits 6 ticks and returns 6; a call at 115
    // returns 0 at once.
    const int64_t elapsed = int64_t(now) - last_delay_tick;
    // A clock behind the last call's (another clock installed since, or one started again) says
    // nothing of the time between: no wait, rather than one as long as the clock went back.
    if (elapsed >= minimum || elapsed < 0) {
        last_delay_tick = now;
        return 0;
    }
    const auto wait = static_cast<int32_t>(minimum - elapsed);
    ut_delay(wait);
    // Read again instead of computed, as a delay can last longer than asked.
    last_delay_tick = ut_ticks_get_f();
    return wait;
}

// ---- Keys ----

int32_t ut_number_of_keys_get_f() { return UT_NUMBER_OF_KEYS; }

int32_t ut_key_char_get_f(int32_t key_code, int32_t) {
    uint8_t code = static_cast<uint8_t>(key_code & 0xff);
    // The high byte holds the modifiers word's bits 8..15 where the event has them.
    bool shift = (key_code & UT_SHIFT_KEY) != 0;
    bool caps = (key_code & UT_ALPHA_LOCK) != 0;
    for (const key_entry& entry : kLayout) {
        if (entry.code != code) continue;
        bool letter = entry.plain >= 'a' && entry.plain <= 'z';
        // Caps lock works on letters only: the '1' key still gives '1', while 'a' gives 'A'. Shift
        // with caps lock gives the same as shift alone.
        return static_cast<uint8_t>(shift || (caps && letter) ? entry.shifted : entry.plain);
    }
    return 0;
}

int32_t ut_key_char_glyph_get_f(int32_t character) {
    for (const glyph_entry& entry : kGlyphs)
        if (entry.character == character) return entry.glyph;
    return character;
}

bool ut_char_displayable_as_ascii_f(int32_t character) {
    // Leaves out control characters, the blank (0x20) and delete (0x7F); the double quote is
    // refused separately.
    if (character < 0x21 || character > 0x7e) return false;
    return character != '"';
}

// ---- Menu bar and full screen ----

void ut_menu_bar_hide() {
    if (ut_restoreState) return;
    int16_t error = ut_utility_hooks.get().full_screen_begin(0, UT_FULL_SCREEN_FLAGS);
    if (error) {
        em_error_report(error, EM_MANAGER_PLATFORM);
        return;
    }
    // Screen 0 plus 1. Set only after success, so a failed start leaves nothing to restore.
    ut_restoreState = 1;
}

bool ut_full_screen_start_f(gm_2d_rect_type* window, gm_2d_rect_type* screen) {
    if (ut_restoreState) return false;
    // Stays all zero without a window. Such a rectangle overlaps no screen, so screen 0 is chosen.
    int16_t w[4] = {0, 0, 0, 0};
    if (window) std::memcpy(w, static_cast<const void*>(window), sizeof w);
    int16_t chosen = 0;
    int32_t largest = 0;
    int16_t count = ut_utility_hooks.get().screen_count_get();
    for (int16_t i = 0; i < count; ++i) {
        int16_t b[4];
        ut_utility_hooks.get().screen_bounds_get(i, b);
        int32_t top = std::max(b[0], w[0]), left = std::max(b[1], w[1]);
        int32_t bottom = std::min(b[2], w[2]), right = std::min(b[3], w[3]);
        if (bottom <= top || right <= left) continue;
        int32_t area = (right - left) * (bottom - top);
        // Strictly larger, so the lower index wins a tie. A window 100 high and from 600 to 900
        // across covers 20000 pixels of a screen ending at 800 and 10000 of the next, so the first
        // is chosen.
        if (area > largest) {
            largest = area;
            chosen = i;
        }
    }
    int16_t bounds[4] = {0, 0, 0, 0};
    if (count > 0) ut_utility_hooks.get().screen_bounds_get(chosen, bounds);
    // Filled before the switch is tried, so the caller gets the bounds even when the switch then
    // fails; they are zero when there is no screen.
    if (screen) std::memcpy(static_cast<void*>(screen), bounds, sizeof bounds);
    int16_t error = ut_utility_hooks.get().full_screen_begin(chosen, UT_FULL_SCREEN_FLAGS);
    if (error) {
        em_error_report(error, EM_MANAGER_PLATFORM);
        return false;
    }
    ut_restoreState = chosen + 1;
    return true;
}

void ut_menu_bar_restore() {
    if (!ut_restoreState) return;
    ut_utility_hooks.get().full_screen_end(static_cast<int16_t>(ut_restoreState - 1));
    ut_restoreState = 0;
}

void ut_menu_bar_show() { ut_menu_bar_restore(); }
void ut_full_screen_end() { ut_menu_bar_restore(); }
void ut_menu_bar_draw() { ut_utility_hooks.get().menu_bar_draw(); }
char* ut_menu_bar_print(char* text) { return text; }

// ---- URLs ----

int16_t ut_url_open_f(const char* url) {
    if (en_quick_time_version <= 0 || !url) return 0;
    // Keeps the low byte, so an answer of -1 from the hook, as the default gives, comes back as
    // 255.
    return static_cast<int16_t>(ut_utility_hooks.get().url_open(url) & 0xff);
}

int16_t ut_url_open_from_string_resource_f(int32_t id) {
    char url[256];
    if (!st_string_get_f(url, id)) return 0;
    return ut_url_open_f(url);
}

// ---- Dates ----

int32_t ut_date_time_get_f() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Adds the zone's offset, so the seconds carry the local clock reading and ut_secs_to_date
    // needs no zone. 2082844800 is the seconds from 1904 to 1970.
    int64_t wall = int64_t(now) + local.tm_gmtoff + 2082844800;
    return static_cast<int32_t>(static_cast<uint32_t>(wall));
}

void ut_secs_to_date(int32_t seconds, ut_date_time_type* date) {
    if (!date) return;
    // Read as unsigned: a negative value is a date from 19 January 1972 on, and the range ends in
    // February 2040.
    int64_t s = static_cast<uint32_t>(seconds);
    int64_t days = s / kSecondsPerDay;
    int64_t rest = s % kSecondsPerDay;
    civil_from_days(days, &date->year, &date->month, &date->day);
    date->hour = static_cast<int32_t>(rest / 3600);
    date->minute = static_cast<int32_t>(rest / 60 % 60);
    date->second = static_cast<int32_t>(rest % 60);
    date->unused = 0;
    // Sunday is 1: day 0 gives 5 + 1 = 6.
    date->day_of_week = static_cast<int32_t>((days + 5) % 7) + 1; // 1 January 1904 was a Friday
}

void ut_date_to_secs(const ut_date_time_type* date, int32_t* seconds) {
    // Leaves seconds as it was. ut_date_equal, ut_date_sum and ut_date_difference start theirs at
    // 0, so a null date counts there as 1 January 1904.
    if (!date || !seconds) return;
    *seconds = static_cast<int32_t>(static_cast<uint32_t>(seconds_of(date)));
}

bool ut_date_equal(const ut_date_time_type* a, const ut_date_time_type* b) {
    int32_t sa = 0, sb = 0;
    ut_date_to_secs(a, &sa);
    ut_date_to_secs(b, &sb);
    return sa == sb;
}

// b acts as a span measured from the start of 1904: 2 January 1904, 0:00, adds one day. The sum
// wraps in 32 bits.
void ut_date_sum(const ut_date_time_type* a, const ut_date_time_type* b, ut_date_time_type* out) {
    int32_t sa = 0, sb = 0;
    ut_date_to_secs(a, &sa);
    ut_date_to_secs(b, &sb);
    ut_secs_to_date(static_cast<int32_t>(static_cast<uint32_t>(sa) + static_cast<uint32_t>(sb)), out);
}

void ut_date_difference(const ut_date_time_type* a, const ut_date_time_type* b, ut_date_time_type* out) {
    int32_t sa = 0, sb = 0;
    ut_date_to_secs(a, &sa);
    ut_date_to_secs(b, &sb);
    ut_secs_to_date(static_cast<int32_t>(static_cast<uint32_t>(sa) - static_cast<uint32_t>(sb)), out);
    // Turns the year into a number of years. Month and day still count from 1: dates two days
    // apart give year 0, month 1, day 3.
    if (out) out->year -= 1904;
}

void ut_time2string(const ut_date_time_type* date, char* out) {
    // The remainders keep each part to two digits, so hour 24 prints as 00. out needs 6 bytes.
    unsigned hour = static_cast<unsigned>(date->hour) % 24, minute = static_cast<unsigned>(date->minute) % 60;
    out[0] = static_cast<char>('0' + hour / 10);
    out[1] = static_cast<char>('0' + hour % 10);
    out[2] = ':';
    out[3] = static_cast<char>('0' + minute / 10);
    out[4] = static_cast<char>('0' + minute % 10);
    out[5] = 0;
}

void ut_date2string(const ut_date_time_type* date, char* out) {
    char day[16], year[16];
    std::snprintf(day, sizeof day, "%d", static_cast<int>(date->day));
    std::snprintf(year, sizeof year, "%d", static_cast<int>(date->year));
    const char* month = date->month >= 1 && date->month <= 12 ? months[date->month - 1] : "";
    const char* pieces[] = {month, " ", day, ", ", year};
    size_t p = 0;
    out[0] = 0;
    for (const char* piece : pieces) {
        size_t length = std::strlen(piece);
        // A piece that would pass the limit ends the text, so pieces go in whole or not at all.
        // Each copy brings its own NUL, which the next piece overwrites, so out is terminated at
        // this return.
        if (p + length > UT_DATE_TEXT_LIMIT) return;
        std::memcpy(out + p, piece, length + 1);
        p += length;
    }
}

// ---- Other ----

bool ut_compare_f(const char* a, const char* b, int32_t n) {
    // Tested first: no pointer is read for n of 0 or less, and a negative n does not become a huge
    // size.
    return n <= 0 || std::memcmp(a, b, static_cast<size_t>(n)) == 0;
}

bool ut_qsort_f(void* items, size_t count, size_t size, int (*comparison)(const void*, const void*)) {
    // qsort may leave equal items in any order; a comparison that needs a fixed order must break
    // ties itself.
    if (items && count > 1 && size > 0) std::qsort(items, count, size, comparison);
    return true;
}

void ut_application_name_get(char* out) {
    extern char* program_invocation_short_name;
    // glibc's name of the running program without its directories, cut to 31 bytes and a NUL.
    st_str_copy_f(out, program_invocation_short_name ? program_invocation_short_name : "", 32);
}

// ---- Code segments ----

void ms_manage_segments_initialize() {}
void ms_manage_segments_cleanup() {}
void ms_load_segment_patch() {}
void ms_segment_info_dump() {}
void ms_segment_keep_loaded_set(int16_t) {}
void ms_segment_keep_loaded_clear(int16_t) {}
void ms_function_keep_loaded_set(void*) {}
void ms_segments_unload(char) {}
int16_t ms_function_segment_get(unsigned short*) { return -1; }
// Any function with an address counts as loaded, since nothing here loads or unloads code.
bool ms_function_loaded_f(void* function) { return function != nullptr; }
MS_SEGMENT_INFO_TYPE* ms_segment_info_ptr_get(int16_t, MS_SEGMENT_INFO_TYPE*, int16_t) { return nullptr; }
void* ms_segment_function_get_f(MS_SEGMENT_INFO_TYPE*) { return nullptr; }
bool ms_segment_load(int16_t) { return false; }

// ---- Wait cursor ----

void wt_wait_initialize(int16_t) {}
void wt_wait_on() {}
void wt_wait_on_now() {}
void wt_wait_off() {}
void wt_wait_reset() {}
void wt_wait_clean_up() {}
bool wt_wait_lock_set_f(char) { return false; }
