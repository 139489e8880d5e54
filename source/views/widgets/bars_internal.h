// What the rotate bar and the zoom bar share: the layout of a bar and its arrows in vertical
// terms (a horizontal bar is laid out flipped and flipped back), the part under the mouse, the
// loop of an arrow press and the redraw of the owner during a thumb drag, which may be cut
// short so that the drag keeps up with the mouse.
#pragma once

#include <cstdint>

#include "platform/graphics_manager.h"
#include "view_framework/view_item.h"
#include "view_framework/view_windows.h"

constexpr int32_t WG_INTERRUPT_TICKS = 10;
constexpr int16_t WG_TRACK_SLOP = 50; // a thumb dragged farther away goes back to where it began

// A bar laid out in vertical terms.
struct wg_bar_frame_type {
    int16_t orientation; // 1 horizontal (flipped), 0 vertical
    gm_2d_rect_type bounds, bar, first, second, track;
    int16_t length, thickness; // L and W
};

// The frame of a bar in the bounds: vertical when narrower than tall, else flipped.
wg_bar_frame_type wg_bar_frame_calculate(gm_2d_rect_type bounds);
// A rectangle in vertical terms back in the bar's own orientation.
gm_2d_rect_type wg_bar_rect_unflip(gm_2d_rect_type rect, int16_t orientation);
// A rectangle of the bar into vertical terms.
inline gm_2d_rect_type wg_bar_rect_flip(gm_2d_rect_type rect, int16_t orientation) {
    return wg_bar_rect_unflip(rect, orientation);
}
// The rectangles every bar keeps, from its frame, back in the bar's orientation.
template <class Bar>
void wg_bar_rects_set(Bar* bar, const wg_bar_frame_type& f) {
    const int16_t o = f.orientation;
    bar->orientation = o;
    bar->bar_rect = wg_bar_rect_unflip(f.bar, o);
    bar->first_rect = wg_bar_rect_unflip(f.first, o);
    bar->second_rect = wg_bar_rect_unflip(f.second, o);
    bar->track_rect = wg_bar_rect_unflip(f.track, o);
}
// A bar just made: itself, or null (the bar disposed) when its set-up failed.
template <class Bar>
Bar* wg_bar_made_f(Bar* bar, bool failed) {
    if (!failed) return bar;
    bar->dispose();
    return nullptr;
}
// 3 in the first arrow, 4 in the second, else 0.
int16_t wg_bar_arrow_part_f(gm_2d_point_type point, const gm_2d_rect_type& first, const gm_2d_rect_type& second);
// Redraws the item at once.
void wg_item_redraw_now(ve_view_class* item);

// The press of an arrow, followed while the button is held: `draw(part, hilite)` draws a part;
// `step(part)` changes the value for the arrow under the mouse (each sample). The last part
// pressed is drawn unhilited at the end.
template <class Draw, class Step>
void wg_bar_arrow_press(gm_2d_point_type point, const gm_2d_rect_type& first, const gm_2d_rect_type& second, Draw draw,
                        Step step) {
    int16_t pressed = 0;
    uint32_t idle = 0;
    for (;;) {
        const int16_t part = wg_bar_arrow_part_f(point, first, second);
        if (part != pressed && pressed != 0) draw(pressed, false);
        if (part != 0) {
            if (part != pressed) draw(part, true);
            step(part);
        }
        pressed = part;
        if (!gm_mouse_sample_f(&point, &idle)) break;
    }
    if (pressed != 0) draw(pressed, false);
}

// One redraw of the owner during a thumb drag: after the bar changed (or the last owner redraw
// was cut short) the bar is redrawn at once, the redraw interrupt armed from the mouse, and the
// owner told (`tell`, when the value changed) or redrawn whole; whether this redraw was cut short.
template <class Tell>
bool wg_bar_owner_redraw_f(ve_view_class* bar, ve_view_class* owner, gm_2d_point_type mouse, bool changed, Tell tell) {
    wg_item_redraw_now(bar);
    vw_view_window_interupt_redraw_set(&mouse, WG_INTERRUPT_TICKS);
    if (changed)
        tell();
    else if (owner)
        wg_item_redraw_now(owner);
    const bool cut = vw_view_window_interupt_redraw() != 0;
    vw_view_window_interupt_redraw_clear();
    return cut;
}
