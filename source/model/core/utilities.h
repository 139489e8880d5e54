// Small platform services used all over the program: modifier keys, peeking at and taking
// events while long work runs, the tick clock and short waits, key characters and the
// glyphs menus show for command keys, hiding the menu bar and full screen, opening a URL,
// date arithmetic and texts, byte comparison and sorting. The code-segment (ms_) and wait
// cursor (wt_) operations are empty here but stay callable for plug-ins.
//
// What needs the screen and the event queue is reached through hooks that the user
// interface installs at start; until then the defaults answer as a program without a
// screen: no event waits, the clock is the process's monotonic clock, there is no screen.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/hook_table.h"
#include "core/ui_types.h"

// Modifier bits of an event's modifiers word.
constexpr int32_t UT_COMMAND_KEY = 0x0100;
constexpr int32_t UT_SHIFT_KEY = 0x0200;
constexpr int32_t UT_ALPHA_LOCK = 0x0400;
constexpr int32_t UT_OPTION_KEY = 0x0800;
constexpr int32_t UT_CONTROL_KEY = 0x1000;
constexpr uint16_t UT_BUTTON_UP = 0x0080; // in a null event's modifiers while no button is down

// Event kinds and the masks the peeks use.
constexpr uint16_t UT_NULL_EVENT = 0;
constexpr uint16_t UT_MOUSE_DOWN = 1;
constexpr uint16_t UT_KEY_DOWN = 3;
constexpr uint16_t UT_AUTO_KEY = 5;
constexpr uint16_t UT_EVERY_EVENT = 0xffff;
constexpr uint16_t UT_MOUSE_DOWN_MASK = 2;
constexpr uint16_t UT_KEY_MASK = 40;          // key-down and auto-key
constexpr uint16_t UT_MOUSE_OR_KEY_MASK = 42; // mouse-down, key-down and auto-key
constexpr int32_t UT_FULL_SCREEN_FLAGS = 3;   // hide the cursor, allow events
constexpr int32_t UT_NUMBER_OF_KEYS = 128;
constexpr int32_t UT_DATE_TEXT_LIMIT = 100;

#pragma pack(push, 2)
// The classic event record as the utilities read it.
struct UT_EVENT_TYPE {
    uint16_t what;
    uint32_t message; // keys: character in the low byte, key code in the next
    uint32_t when;    // ticks
    int16_t where_v;
    int16_t where_h;
    uint16_t modifiers;
};

// Date and time: year, month 1..12, day, hour, minute, second, an unused value, day of the
// week 1 Sunday .. 7 Saturday.
struct ut_date_time_type {
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
    int32_t unused;
    int32_t day_of_week;
};
#pragma pack(pop)
static_assert(sizeof(UT_EVENT_TYPE) == 16);
static_assert(offsetof(UT_EVENT_TYPE, when) == 6);
static_assert(offsetof(UT_EVENT_TYPE, modifiers) == 14);
static_assert(sizeof(ut_date_time_type) == 32);
static_assert(offsetof(ut_date_time_type, day_of_week) == 28);

// Month abbreviations, "Jan" .. "Dec".
extern const char* const months[12];
// Non-zero (the full-screen screen's index + 1) while a screen is in full screen.
extern int32_t ut_restoreState;

// The services of the user interface the utilities stand on.
struct UT_UTILITY_HOOKS {
    // Peeks at (take false) or takes the oldest waiting event of a kind in `mask`; false and a
    // null event (now, the mouse, the current modifiers) in *out when none waits.
    bool (*event_get)(uint16_t mask, bool take, UT_EVENT_TYPE* out);
    // Ticks (1/60 s) since the system started.
    uint32_t (*ticks_get)();
    // Waits that many ticks.
    void (*delay)(uint32_t ticks);
    // The double-click interval in ticks.
    uint32_t (*double_click_interval_get)();
    // Number of screens, the bounds of one (top, left, bottom, right), beginning full screen on
    // one (0 or the platform's error), ending it, and redrawing the menu bar.
    int16_t (*screen_count_get)();
    void (*screen_bounds_get)(int16_t screen, int16_t bounds[4]);
    int16_t (*full_screen_begin)(int16_t screen, int32_t flags);
    void (*full_screen_end)(int16_t screen);
    void (*menu_bar_draw)();
    // Hands the URL to the desktop's browser; 0 or the platform's error.
    int16_t (*url_open)(const char* url);
};
// Its defaults (no screen, no events, the process's clock) serve an installed hook as fallback.
extern hk_hook_table<UT_UTILITY_HOOKS> ut_utility_hooks;

// ---- Modifier keys ----
// Whether the key's bit is set in the modifiers.
bool ut_command_key_down_check_f(int32_t modifiers);
bool ut_shift_key_down_check_f(int32_t modifiers);
bool ut_option_key_down_check_f(int32_t modifiers);
bool ut_control_key_down_check_f(int32_t modifiers);
// Whether the key is down now (the modifiers of a peek at every event).
bool ut_command_key_down_f();
bool ut_shift_key_down_f();
bool ut_option_key_down_f();
bool ut_control_key_down_f();

// ---- Events ----
// Some event is waiting (nothing is removed).
bool ut_event_available_f();
// A mouse-down, key-down or auto-key event is waiting.
bool ut_user_event_available_f();
bool ut_event_mouse_or_key_available_f();
// Peeks at key events: character, key code, modifiers and time of the event (the null event
// when none waits; null outputs are skipped); true when a key waits without the command key.
bool ut_event_available_key_f(char* character, char* key_code, int32_t* modifiers, int32_t* when);
// The same, taking the key event out of the queue.
bool ut_event_get_key_f(char* character, char* key_code, int32_t* modifiers, int32_t* when);
// Peeks at (or takes) a mouse-down; where (may be null) gets its position; true when one waits.
bool ut_event_available_mouse_down_f(gm_2d_point_type* where);
bool ut_event_get_mouse_down_f(gm_2d_point_type* where);
// True when second is not before first and second - first (unsigned) is below the
// double-click interval.
bool ut_double_click_check_f(int32_t first, int32_t second);

// ---- Ticks ----
// The tick count (1/60 s since the system started).
int32_t ut_ticks_get_f();
// Waits `ticks` ticks (nothing for 0 or less).
void ut_delay(int32_t ticks);
// Keeps successive calls at least `minimum` ticks apart; the ticks it waited (0 when enough
// time had passed).
int32_t ut_delay_if_called_too_soon(int32_t minimum);

// ---- Keys ----
// 128.
int32_t ut_number_of_keys_get_f();
// The character the keyboard layout types for the virtual key code in the low byte with the
// modifier bits (modifiers >> 8) in the next byte; 0 for a code the layout lacks. `second`
// is not read.
int32_t ut_key_char_get_f(int32_t key_code, int32_t second);
// The menu glyph of a command-key character (enter, delete, tab, return, escape, arrows,
// space); other characters unchanged.
int32_t ut_key_char_glyph_get_f(int32_t character);
// Whether the character is one of the 93 printed on the main keys of a US keyboard.
bool ut_char_displayable_as_ascii_f(int32_t character);

// ---- Menu bar and full screen ----
// Begins full screen on the main screen unless a screen already is; a failure is reported
// (manager 0).
void ut_menu_bar_hide();
// Begins full screen on the screen showing most of `window` (the first screen when none
// does) and copies its bounds into `screen`; false when already in full screen or on
// failure (reported, manager 0).
bool ut_full_screen_start_f(gm_2d_rect_type* window, gm_2d_rect_type* screen);
// Ends full screen when one is held; the menu bar comes back.
void ut_menu_bar_restore();
void ut_menu_bar_show();
void ut_full_screen_end();
// Redraws the menu bar.
void ut_menu_bar_draw();
// Returns text; does nothing else.
char* ut_menu_bar_print(char* text);

// ---- URLs ----
// Opens the URL in the desktop's browser when movies are available (QuickTime version above
// 0), else nothing; the low byte of the platform's result (0 on success). Reports nothing.
int16_t ut_url_open_f(const char* url);
// Opens the URL held in string resource `id` (nothing when it is missing).
int16_t ut_url_open_from_string_resource_f(int32_t id);

// ---- Dates (seconds since 1 January 1904, local wall-clock time, read unsigned) ----
// Now.
int32_t ut_date_time_get_f();
// Fills the date of `seconds` (seventh value 0); a null date is ignored.
void ut_secs_to_date(int32_t seconds, ut_date_time_type* date);
// Seconds of year .. second (out-of-range fields carry over); a null date leaves seconds untouched.
void ut_date_to_secs(const ut_date_time_type* date, int32_t* seconds);
// Equal in seconds.
bool ut_date_equal(const ut_date_time_type* a, const ut_date_time_type* b);
// out = the date of seconds(a) + seconds(b).
void ut_date_sum(const ut_date_time_type* a, const ut_date_time_type* b, ut_date_time_type* out);
// out = the date of seconds(a) - seconds(b) with 1904 taken from its year (whole years apart).
void ut_date_difference(const ut_date_time_type* a, const ut_date_time_type* b, ut_date_time_type* out);
// The time of day as "HH:MM" into out (at least 6 bytes).
void ut_time2string(const ut_date_time_type* date, char* out);
// "Mon D, YYYY" into out (at least 101 bytes); pieces that would pass 100 characters are left
// off, and so is the month of a month outside 1..12.
void ut_date2string(const ut_date_time_type* date, char* out);

// ---- Other ----
// The first n bytes are equal (true for n <= 0).
bool ut_compare_f(const char* a, const char* b, int32_t n);
// Sorts with the standard library's quick sort; true.
bool ut_qsort_f(void* items, size_t count, size_t size, int (*comparison)(const void*, const void*));
// The running process's name, at most 31 characters, into out (32 bytes).
void ut_application_name_get(char* out);

// ---- Code segments: empty ----
struct MS_SEGMENT_INFO_TYPE;
void ms_manage_segments_initialize();
void ms_manage_segments_cleanup();
void ms_load_segment_patch();
void ms_segment_info_dump();
void ms_segment_keep_loaded_set(int16_t segment);
void ms_segment_keep_loaded_clear(int16_t segment);
void ms_function_keep_loaded_set(void* function);
void ms_segments_unload(char all);
// -1.
int16_t ms_function_segment_get(unsigned short* segment);
// Whether the pointer is not null.
bool ms_function_loaded_f(void* function);
// Null.
MS_SEGMENT_INFO_TYPE* ms_segment_info_ptr_get(int16_t segment, MS_SEGMENT_INFO_TYPE* info, int16_t flag);
void* ms_segment_function_get_f(MS_SEGMENT_INFO_TYPE* info);
// False.
bool ms_segment_load(int16_t segment);

// ---- Wait cursor: empty ----
void wt_wait_initialize(int16_t delay);
void wt_wait_on();
void wt_wait_on_now();
void wt_wait_off();
void wt_wait_reset();
void wt_wait_clean_up();
// The previous lock state: always false.
bool wt_wait_lock_set_f(char lock);
