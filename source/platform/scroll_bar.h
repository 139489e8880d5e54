// Scroll bars and arrow bars. A scroll bar is a control drawn by the program (arrows, track,
// thumb) tied to a scroll-info record whose 32-bit range it shows on a 16-bit scale; clicks
// and drags scroll the item the record names. An arrow bar is a pair of arrow buttons whose
// value is a speed growing with the mouse's distance from the bar's middle. ar_arrow_draw
// draws the filled arrow triangles of both and of the up-down controls.
#pragma once

#include <cstdint>

#include "core/hook_table.h"
#include "core/types.h"
#include "platform/graphics_manager.h"

// Parts of a scroll bar control.
enum : int16_t {
    SC_PART_NONE = 0,
    SC_PART_UP = 20,
    SC_PART_DOWN = 21,
    SC_PART_PAGE_UP = 22,
    SC_PART_PAGE_DOWN = 23,
    SC_PART_THUMB = 129,
};
// Arrow bar parts.
enum : int16_t {
    AB_PART_NONE = 0,
    AB_PART_BAR = 1,
    AB_PART_FIRST = 3,
    AB_PART_SECOND = 4,
};
constexpr int16_t SC_ORIENTATION_HORIZONTAL = 0;
constexpr int16_t SC_ORIENTATION_VERTICAL = 1;

struct sc_control_type;
using sc_action_proc = void (*)(sc_control_type* control, int16_t part);

// The scroll bar control: bounds (local to the current port), a 16-bit value range, and the
// scroll-info record it stands for.
struct vic_scroll_info_type;
struct sc_control_type {
    gm_2d_rect_type bounds{};
    int16_t value = 0, minimum = 0, maximum = 0;
    bool visible = true;
    bool active = true;
    int16_t hilited_part = SC_PART_NONE;
    vic_scroll_info_type* info = nullptr;
};

#pragma pack(push, 2)
// What a scrolling view item keeps per direction. `scrolled_item` is the item's own
// reference, handed back to the scrolling services below.
struct vic_scroll_info_type {
    int32_t minimum;
    int32_t maximum;
    int32_t value;
    int32_t previous_value;
    int32_t scale;         // 1 for ranges up to 32767; 0 until the range is set
    int32_t tracking_step; // the change per repetition of the current click
    int32_t increment;     // the scroll unit in pixels
    int16_t orientation;   // SC_ORIENTATION_*
    void* scrolled_item;
    sc_control_type* control; // null when the scroll info has no bar
    void* scroll_bar_item;    // the view item that shows the bar; null when none
};
#pragma pack(pop)

// The scrolled item's services, installed by the view framework. Until then the value is
// stored in the scroll info (clamped to its range) and nothing scrolls.
struct SC_SCROLL_HOOKS {
    // Clamps and sets the item's scroll value for an orientation (which calls
    // sc_scroll_value_set in turn); the value set.
    int32_t (*item_scroll_value_set_f)(void* item, int16_t orientation, int32_t value);
    // Scrolls the item's contents to its current values.
    void (*item_scroll)(void* item);
    // The item's width and height in pixels.
    void (*item_size_get)(void* item, int16_t* width, int16_t* height);
};
extern hk_hook_table<SC_SCROLL_HOOKS> sc_scroll_hooks;

// A scroll bar control in the bounds for the scroll info (which then holds it), showing its
// value and range; null (error 2 of manager 12) for a null info or when out of memory.
sc_control_type* sc_scroll_bar_control_create_f(vic_scroll_info_type* info, const gm_2d_rect_type* bounds);
// Frees the control and clears the info's hold on it; null is ignored.
void sc_scroll_bar_control_dispose(sc_control_type* control);
// Stores the number in the scroll info and updates its control, scaling the range into 16
// bits: maximum below 32768 scale 1, else maximum / 32767 + 1 and control maximum = maximum /
// scale; value / scale to the control; the minimum unscaled.
void sc_scroll_value_set(vic_scroll_info_type* info, int32_t value);
void sc_scroll_min_set(vic_scroll_info_type* info, int32_t minimum);
void sc_scroll_max_set(vic_scroll_info_type* info, int32_t maximum);
// The part of the control under a local point (SC_PART_NONE outside or when inactive).
int16_t sc_control_part_find_f(const sc_control_type* control, gm_2d_point_type point);
// The thumb's rectangle (empty when the range is empty).
void sc_control_thumb_rect_get(const sc_control_type* control, gm_2d_rect_type* out);
// The control value for a thumb whose leading edge lies at `position` along the bar (local).
int16_t sc_control_value_at_f(const sc_control_type* control, int32_t position);
// Draws the control in the current port.
void sc_control_draw(const sc_control_type* control);
// A click at a local point on the info's bar: nothing when the minimum equals the maximum;
// arrows step by 1, the track by a page (the item's size / increment - 1, at least 1), the
// thumb follows the mouse; the scrolled item scrolls while the button is held. Error 2 of
// manager 12 without a control.
void sc_scroll_click(vic_scroll_info_type* info, gm_2d_point_type point);
// A turn of the mouse wheel: `lines` line steps, as that many clicks in the down (positive)
// or up arrow; nothing without a control, when the minimum equals the maximum, or for 0.
void sc_scroll_lines(vic_scroll_info_type* info, int32_t lines);
// The scroll action: the value (control value + step) x scale goes to the scrolled item,
// which scrolls; the thumb's step is 0. Nothing for part 0.
void sc_scroll_action_proc_pas(sc_control_type* control, int16_t part);

#pragma pack(push, 2)
struct AB_ARROW_BAR_TYPE {
    int32_t value; // the current speed, signed
    int32_t minimum_speed;
    int32_t maximum_speed;
    int32_t parameter_a; // kept from the creation parameters
    int32_t parameter_b;
    int16_t tracked_part; // AB_PART_NONE, AB_PART_FIRST, AB_PART_SECOND
    boolean accumulate;
    int16_t orientation; // 0 arrows top and bottom; 1 (wide or square) left and right
    gm_2d_rect_type bar_rect;
    gm_2d_rect_type first_rect;
    gm_2d_rect_type second_rect;
    gm_2d_rect_type extra_rects[2]; // kept for the height bars
};
#pragma pack(pop)
static_assert(sizeof(AB_ARROW_BAR_TYPE) == 66);
static_assert(offsetof(AB_ARROW_BAR_TYPE, bar_rect) == 26);

using ab_arrow_bar_hndl = zv_handle<AB_ARROW_BAR_TYPE>;

// A new arrow bar record from the creation parameters; null (error reported) out of memory.
ab_arrow_bar_hndl ab_arrow_bar_create_f(int32_t value, int32_t minimum_speed, int32_t maximum_speed,
                                        int32_t parameter_a, int32_t parameter_b, boolean accumulate);
void ab_arrow_bar_dispose(ab_arrow_bar_hndl bar);
// Lays the arrows out in the bounds: orientation 0 when narrower than tall, the first arrow
// the upper (left) half overlapping the second by one pixel.
void ab_arrow_bar_rect_calculate(ab_arrow_bar_hndl bar, const gm_2d_rect_type* bounds);
// One mouse sample while the button is held: the part under the point, redrawn when it
// changes, and the speed: minimum + (maximum - minimum) x the point's distance from the
// middle / the arrow's length, positive in the first arrow and negative in the second; with
// accumulate the speed is added on (kept within the maximum). Returns the value.
int32_t ab_arrow_bar_track(ab_arrow_bar_hndl bar, const gm_2d_rect_type* bounds, gm_2d_point_type point);
// The current value.
int32_t ab_arrow_bar_value_get_f(ab_arrow_bar_hndl bar);
// Draws a part (AB_PART_BAR: cleared, framed and both arrows; AB_PART_FIRST or _SECOND one
// arrow) in the current port.
void ab_arrow_bar_draw(ab_arrow_bar_hndl bar, int16_t part, bool highlighted);
// The whole bar: cleared, the arrows when active and enabled, framed when active.
void ab_arrow_bar_draw_all(ab_arrow_bar_hndl bar, bool active, bool enabled);

// A filled triangle scaled into the square of the rectangle's smaller side: axis 1 points up
// (first) or down, axis 0 left (first) or right; black when highlighted, else in the control
// tinge colours (black below 256 colours).
void ar_arrow_draw(const gm_2d_rect_type* rect, int16_t axis, bool first, bool highlighted);
