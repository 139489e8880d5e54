// The playback control panel (window kind 7): a small floating window with six transport
// buttons, a frame slider, a frame number field, a tempo slider on a logarithmic scale and the
// continuous-play button. It has no document: every control acts on the target window (the
// dance window that plays, else the front document window that shows a dance or frames), and
// the panel is refreshed from that window whenever its frame, frame range, tempo or the front
// window changes. Frames are 0-based inside, shown 1-based in the field.
#pragma once

#include <cstdint>

#include "view_framework/view_window.h"

class icb_icon_button_class;
class lge_long_edit_view_class;
class slv_slider_view_class;
class vic_view_item_class;

enum : int16_t {
    CP_ITEM_REWIND = 0,
    CP_ITEM_PREVIOUS = 1,
    CP_ITEM_STOP = 2,
    CP_ITEM_NEXT = 3,
    CP_ITEM_PLAY = 4,
    CP_ITEM_LAST_KEY = 5,
    CP_ITEM_FRAME_SLIDER = 6,
    CP_ITEM_FRAME_FIELD = 7,
    CP_ITEM_TEMPO_SLIDER = 8,
    CP_ITEM_CONTINUOUS = 9,
    CP_ITEM_ICON_SLOWER = 10,
    CP_ITEM_ICON_FASTER = 11,
};
// The commands the buttons and the field's keys run.
enum : int16_t {
    CP_COMMAND_PLAY = 20,
    CP_COMMAND_STOP = 21,
    CP_COMMAND_FIRST_FRAME = 22,
    CP_COMMAND_NEXT_FRAME = 23,
    CP_COMMAND_PREVIOUS_FRAME = 24,
    CP_COMMAND_CONTINUOUS_PLAY = 25,
    CP_COMMAND_LAST_KEY_FRAME = 53,
};
constexpr int32_t CP_TEMPO_SLIDER_MAX = 99;
constexpr int32_t CP_TEMPO_SLIDER_NORMAL = 49; // tempo 1
constexpr int16_t CP_SCREEN_INSET = 15;        // a first placement's distance from the screen's corner

class cpw_control_panel_window_class : public vwc_view_window_class {
public:
    // The items in id order (0..8, then 10, 11, 9), the continuous-play button from the
    // preferences, the window sized around its items; a window never placed goes to the
    // screen's bottom-right corner. Stops at the first item that cannot be made (error state).
    bool create_e() override;
    // While the frame field has the focus: Return or Enter jumps to the typed frame or time,
    // '>' '=' '<' '[' '{' ']' '}' step and jump instead of typing, other keys type and an
    // absolute frame jumps at once. Otherwise the window's own keys. Whether handled.
    bool key(int32_t character, int32_t key_code, int32_t modifiers, int32_t time) override;
    // Buttons run their commands (the field's typing ends first); the tempo slider sets the
    // target's tempo, the frame slider the frame of every window of its dance. 0.
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;
    // The window's own enabling, then refresh_contents.
    void enable_handle() override;
    // Keeps where the user put the panel in the preferences, so it opens there again.
    void moved() override;

    // Shows the target: without one the field hides and both sliders stand disabled at 0;
    // else the frame (unless the field is being typed in), the range and the tempo.
    void refresh_contents();
    // During playback: the field and the frame slider show the frame.
    void frame_show(int32_t frame);
    // The continuous-play button from the preferences' flag.
    void continuous_play_show();

    slv_slider_view_class* frame_slider_get_f() const { return frame_slider_; }
    slv_slider_view_class* tempo_slider_get_f() const { return tempo_slider_; }
    lge_long_edit_view_class* frame_field_get_f() const { return frame_field_; }
    icb_icon_button_class* continuous_get_f() const { return continuous_; }

private:
    icb_icon_button_class* stop_{};
    icb_icon_button_class* play_{};
    icb_icon_button_class* rewind_{};
    icb_icon_button_class* last_key_{};
    icb_icon_button_class* next_{};
    icb_icon_button_class* previous_{};
    icb_icon_button_class* continuous_{};
    slv_slider_view_class* frame_slider_{};
    slv_slider_view_class* tempo_slider_{};
    lge_long_edit_view_class* frame_field_{};

    bool typing_f() const;
    // Ends typing in the field (an invalid entry is dropped).
    void typing_end();
    // Reads the field after a key: true when it named a frame the windows went to; `absolute_only`
    // leaves relative entries ("+12") for Return or Enter.
    bool field_frame_go_f(int32_t target, bool absolute_only);
};

// A new panel object, constructed and uninitialised (the registry's class function for kind 7).
vwc_view_window_class* cpw_control_panel_window_class_new_f();
// The front panel window object; null when none.
cpw_control_panel_window_class* cpw_control_panel_window_get_f();
// The window the panel acts on: the front window that plays, else the front document window
// (else the front stage window) when it is a stage, timeline, stance edit, pictures window or
// a class-based dance window; -1 when none.
int32_t cpw_control_panel_target_window_get_f();
// The last frame (or stance) the frame slider reaches for the target: the dance's frames - 1,
// a palette's last stance id, else the target's last key frame; 0 without a target.
int32_t cp_control_panel_slider_max_get_f();
// The frame slider's thumb for a value: a square as high as the slider, at value / maximum
// along it (64-bit arithmetic); false (out untouched) while the maximum is 0 or less.
uint8_t cp_control_panel_slider_thumb_rect_value_get(vic_view_item_class* slider, gm_2d_rect_type* out, int32_t value);
// The tempo slider's position for a tempo: (log10(t) + 1) / 2 x 99, truncated, within 0..99
// (1 gives 49); 0 for a tempo of 0 or less.
int32_t cp_control_panel_tempo_position_get_f(float tempo);
// The tempo a position stands for: exactly 1 at 49, else 10 ^ (p / maximum x 2 - 1) in single
// precision; 0 for a maximum of 0 or less.
float cp_control_panel_tempo_from_position_get_f(int32_t position, int32_t maximum);
// Refreshes the panel from its target; nothing without a panel.
void cp_control_panel_update();
// What the timeline and stage windows call when they close and the time view when it has
// scrolled: the panel follows them through cp_control_panel_update, so this does nothing.
void cp_control_panel_touch();
// Playback's hook: the panel window `window` (-1 or no window: nothing) shows the frame.
void cpw_control_panel_frame_number_change(int32_t window, int32_t frame);
// The panel's continuous-play button follows the preferences; nothing without a panel.
void cp_control_panel_continuous_play_draw();

// The control panel's install, at start and in tests: its class for window kind 7, playback's
// frame hook, and its operation that follows the front window's frame.
void cp_control_panel_install();
