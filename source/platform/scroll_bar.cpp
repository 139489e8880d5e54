/*
 * Keeps scroll bar controls in step with the 32-bit scroll values of the items they scroll, and
 * draws and tracks both these controls and two-part arrow bars. A click is resolved to a part, a
 * tracking loop repeats a step while the button is held, and each step goes through one action
 * routine that hands the new value to the item by way of the hook table. The value setters then
 * copy the item's numbers, scaled down to 16 bits, into the control. An arrow bar holds a signed
 * speed instead, worked out from how far the pointer is from the bar's middle.
 */
#include "platform/scroll_bar.h"

#include <algorithm>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "host/events/events.h"
#include "host/screen/screen.h"
#include "platform/control_looks.h"

namespace {

constexpr int32_t kNoControlErr = 2; // of the view-item manager
constexpr int16_t kShortMax = 32767;
constexpr uint32_t kScrollHeadlessIdleLimit = 600;

// ---- the scrolled item's services ----

int32_t default_value_set(void*, int16_t, int32_t) { return 0; }
void default_scroll(void*) {}
void default_size(void*, int16_t* width, int16_t* height) {
    if (width) *width = 0;
    if (height) *height = 0;
}

// These stand in until real hooks are installed; item_value_set recognises them by the address of
// default_value_set.
constexpr SC_SCROLL_HOOKS kScrollDefaults{default_value_set, default_scroll, default_size};

void item_value_set(vic_scroll_info_type* info, int32_t value) {
    // Once the view framework scrolls the item, the item keeps its values; a value that stays
    // (a turn past the end) moves and draws nothing.
    if (sc_scroll_hooks.get().item_scroll_value_set_f != default_value_set) {
        // The hook returns the value the item ended up with, so the comparison also catches a
        // request that the item limited back to where it was.
        const int32_t before = info->value;
        if (sc_scroll_hooks.get().item_scroll_value_set_f(info->scrolled_item, info->orientation, value) != before)
            sc_scroll_hooks.get().item_scroll(info->scrolled_item);
        return;
    }
    // std::clamp needs its lower bound not above its upper one, so a maximum below the minimum is
    // treated as equal to it.
    sc_scroll_value_set(info, std::clamp(value, info->minimum, std::max(info->minimum, info->maximum)));
}

// ---- control geometry ----

bool vertical(const sc_control_type* c) { return c->bounds.bottom - c->bounds.top >= c->bounds.right - c->bounds.left; }

// The control's long axis as (start, end) and its thickness.
void axis_get(const sc_control_type* c, int16_t* start, int16_t* end, int16_t* thickness) {
    if (vertical(c)) {
        *start = c->bounds.top, *end = c->bounds.bottom, *thickness = int16_t(c->bounds.right - c->bounds.left);
    } else {
        *start = c->bounds.left, *end = c->bounds.right, *thickness = int16_t(c->bounds.bottom - c->bounds.top);
    }
}

// A band across the control from a to b along its long axis.
gm_2d_rect_type band(const sc_control_type* c, int16_t a, int16_t b) {
    return vertical(c) ? gm_2d_rect_type{a, c->bounds.left, b, c->bounds.right}
                       : gm_2d_rect_type{c->bounds.top, a, c->bounds.bottom, b};
}

int16_t along(const sc_control_type* c, gm_2d_point_type p) { return vertical(c) ? p.v : p.h; }

// The control value for a thumb whose leading edge is at `position` along the track.
int16_t value_at(const sc_control_type* c, int32_t position) {
    // The thumb is as long as the bar is thick, so the track for its leading edge is the length
    // less two arrows and one thumb. For a bar from 0 to 248, 16 thick, the track is 200; a
    // position of 116 is 100 along it, and a range of 0 to 50 gives 25.
    int16_t start = 0, end = 0, thickness = 0;
    axis_get(c, &start, &end, &thickness);
    const int32_t track = end - start - 3 * thickness;
    // A bar too short for its parts, or one without a range, yields the minimum and avoids
    // dividing by zero.
    if (track <= 0 || c->maximum <= c->minimum) return c->minimum;
    const int32_t offset = std::clamp<int32_t>(position - (start + thickness), 0, track);
    return int16_t(c->minimum + offset * (c->maximum - c->minimum) / track);
}

void control_update(vic_scroll_info_type* info) {
    sc_control_type* c = info->control;
    if (!c) return;
    // A scale that has not been worked out yet counts as 1, so the divisions below are defined.
    const int32_t scale = info->scale > 0 ? info->scale : 1;
    // The control holds 16-bit numbers, so the item's are divided by the scale and then limited. A
    // maximum of 100000 has scale 4 and shows as 25000.
    c->maximum = int16_t(std::clamp<int32_t>(info->maximum / scale, -kShortMax, kShortMax));
    c->minimum = int16_t(std::clamp<int32_t>(info->minimum, -kShortMax, kShortMax));
    c->value = int16_t(std::clamp<int32_t>(info->value / scale, -kShortMax, kShortMax));
}

// Runs `step` at the click's point, then follows the mouse while the button is held: every
// move and, for the arrows and the track, every tick held.
template <typename F>
void control_track(sc_control_type* c, int16_t part, gm_2d_point_type start, F step) {
    // The host's global mouse position is kept beside the local one: the wait below needs global
    // coordinates, while step works in the port's.
    hs_point mouse{};
    he_mouse_get(&mouse);
    gm_2d_point_type local = start;
    uint32_t idle = 0;
    // Set before the first step, so that a redraw caused by the step already shows the arrow
    // pressed.
    c->hilited_part = part;
    step(local);
    for (;;) {
        EventRecord event{};
        // A rectangle of a single pixel around the mouse, so that leaving it counts as a move and
        // ends the wait.
        const hs_rect still{mouse.v, mouse.h, int16_t(mouse.v + 1), int16_t(mouse.h + 1)};
        if (he_event_next_wait_f(HE_M_UP_MASK | HE_OS_MASK, &event, 1, &still)) {
            mouse = event.where;
            local = gm_2d_point_type{mouse.v, mouse.h};
            gm_2d_point_global_to_local(&local);
            // The release ends tracking without another step, so the last value set while the
            // button was held stands.
            if (event.what == HE_MOUSE_UP) break;
            idle = 0;
            step(local);
            continue;
        }
        // Catches a button that is already up although no mouse-up event arrived.
        if (!he_still_down_f()) break;
        // Without a real screen nobody may ever release the button, so 600 waits in a row without
        // an event end the loop. An event sets the count back to 0.
        if (hs_screen_backend_get_f() == HS_BACKEND_HEADLESS && ++idle > kScrollHeadlessIdleLimit) break;
        // An unmoved thumb has no new value, while arrows and track areas repeat on each tick.
        if (part != SC_PART_THUMB) step(local);
    }
    c->hilited_part = SC_PART_NONE;
}

} // namespace

constinit hk_hook_table<SC_SCROLL_HOOKS> sc_scroll_hooks{kScrollDefaults};

sc_control_type* sc_scroll_bar_control_create_f(vic_scroll_info_type* info, const gm_2d_rect_type* bounds) {
    sc_control_type* control = info && bounds ? new (std::nothrow) sc_control_type : nullptr;
    if (!control) {
        em_error_report(kNoControlErr, EM_MANAGER_VIEW_ITEM);
        return nullptr;
    }
    control->bounds = *bounds;
    control->info = info;
    // The control and its info now point at each other; this has to come before sc_scroll_max_set,
    // which fills the control's numbers through the link.
    info->control = control;
    info->scale = 0;
    sc_scroll_max_set(info, info->maximum);
    return control;
}

void sc_scroll_bar_control_dispose(sc_control_type* control) {
    if (!control) return;
    // The back link is cleared only if it still names this control, so a newer control attached to
    // the same info stays attached.
    if (control->info && control->info->control == control) control->info->control = nullptr;
    delete control;
}

void sc_scroll_value_set(vic_scroll_info_type* info, int32_t value) {
    if (!info) return;
    info->value = value;
    control_update(info);
}

void sc_scroll_min_set(vic_scroll_info_type* info, int32_t minimum) {
    if (!info) return;
    info->minimum = minimum;
    control_update(info);
}

void sc_scroll_max_set(vic_scroll_info_type* info, int32_t maximum) {
    if (!info) return;
    info->maximum = maximum;
    // The smallest whole scale is 1; larger maxima take one more than the quotient so that the
    // result fits: 32767 gives 1, 32768 gives 2, 100000 gives 4. It must be set before
    // control_update, which divides by it.
    info->scale = maximum < 32768 ? 1 : maximum / kShortMax + 1;
    control_update(info);
}

int16_t sc_control_value_at_f(const sc_control_type* control, int32_t position) {
    return control ? value_at(control, position) : int16_t(0);
}

void sc_control_thumb_rect_get(const sc_control_type* c, gm_2d_rect_type* out) {
    *out = gm_2d_rect_type{0, 0, 0, 0};
    // Without a range the rectangle stays empty, which callers take to mean that there is no
    // thumb.
    if (!c || c->maximum <= c->minimum) return;
    int16_t start = 0, end = 0, thickness = 0;
    axis_get(c, &start, &end, &thickness);
    const int32_t track = end - start - 3 * thickness;
    if (track < 0) return;
    // The value copied from the item may lie outside the range; limiting it keeps the thumb on the
    // track.
    const int32_t value = std::clamp(c->value, c->minimum, c->maximum);
    // The reverse of value_at: value 25 of 0 to 50 on a track of 200 puts the leading edge 100
    // past the arrow, at 116 on a bar that starts at 0 and is 16 thick.
    const int16_t lead = int16_t(start + thickness + (value - c->minimum) * track / (c->maximum - c->minimum));
    *out = band(c, lead, int16_t(lead + thickness));
}

int16_t sc_control_part_find_f(const sc_control_type* c, gm_2d_point_type point) {
    if (!c || !c->visible || !c->active || !gm_2d_point_in_rect(point, &c->bounds)) return SC_PART_NONE;
    int16_t start = 0, end = 0, thickness = 0;
    axis_get(c, &start, &end, &thickness);
    const int16_t p = along(c, point);
    // The end arrows are tested first and need no thumb, so they answer even when the bar has no
    // range.
    if (p < start + thickness) return SC_PART_UP;
    if (p >= end - thickness) return SC_PART_DOWN;
    gm_2d_rect_type thumb{};
    sc_control_thumb_rect_get(c, &thumb);
    // Page areas are defined as lying before or after the thumb, so without one the track between
    // the arrows is dead.
    if (gm_2d_rect_empty(&thumb)) return SC_PART_NONE;
    if (gm_2d_point_in_rect(point, &thumb)) return SC_PART_THUMB;
    return p < along(c, gm_2d_point_type{thumb.top, thumb.left}) ? SC_PART_PAGE_UP : SC_PART_PAGE_DOWN;
}

void sc_control_draw(const sc_control_type* c) {
    if (!c || !c->visible) return;
    int16_t start = 0, end = 0, thickness = 0;
    axis_get(c, &start, &end, &thickness);
    gm_2d_rect_type track = band(c, start, end);
    cl_control_thumb_background_rect_fill(&track);
    gm_2d_rect_frame(&track);
    const int16_t axis = vertical(c) ? 1 : 0;
    const gm_2d_rect_type arrows[] = {band(c, start, int16_t(start + thickness)),
                                      band(c, int16_t(end - thickness), end)};
    for (int i = 0; i < 2; ++i) {
        cl_arrow_rect_draw(&arrows[i]);
        // Pressed only while control_track holds this part in hilited_part.
        const bool pressed = c->hilited_part == (i == 0 ? SC_PART_UP : SC_PART_DOWN);
        ar_arrow_draw(&arrows[i], axis, i == 0, pressed);
    }
    // A window behind others still shows where it stands, as the desktop's windows do: the
    // wheel scrolls it there. Only clicks wait for it to come forward.
    gm_2d_rect_type thumb{};
    sc_control_thumb_rect_get(c, &thumb);
    if (!gm_2d_rect_empty(&thumb)) cl_draw_thumb_rect_draw(&thumb, true);
}

void sc_scroll_action_proc_pas(sc_control_type* control, int16_t part) {
    if (!control || !control->info || part == SC_PART_NONE) return;
    vic_scroll_info_type* info = control->info;
    // For the thumb the control's value is already the new one, so a step left over from an
    // earlier arrow click must not be added.
    if (part == SC_PART_THUMB) info->tracking_step = 0;
    const int32_t sum = control->value + info->tracking_step;
    // The sum is in the control's reduced units and is scaled back up for the item: value 100 with
    // step 1 at scale 4 gives 404, so one arrow step moves the item by 4.
    item_value_set(info, info->scale > 0 ? sum * info->scale : sum);
}

void sc_scroll_click(vic_scroll_info_type* info, gm_2d_point_type point) {
    if (!info) return;
    sc_control_type* c = info->control;
    if (!c) {
        em_error_report(kNoControlErr, EM_MANAGER_VIEW_ITEM);
        return;
    }
    if (info->minimum == info->maximum) return;
    int16_t width = 0, height = 0;
    sc_scroll_hooks.get().item_size_get(info->scrolled_item, &width, &height);
    const int32_t size = info->orientation == SC_ORIENTATION_HORIZONTAL ? width : height;
    // A page is one less than the number of steps that fit, so one step's worth stays in view:
    // size 200 with increment 16 gives 12 - 1 = 11. It is at least 1, so that a small item still
    // moves.
    const int32_t page = std::max<int32_t>(1, (info->increment > 0 ? size / info->increment : size) - 1);
    const int16_t part = sc_control_part_find_f(c, point);
    switch (part) {
    case SC_PART_THUMB: {
        info->previous_value = info->value;
        gm_2d_rect_type thumb{};
        sc_control_thumb_rect_get(c, &thumb);
        // The distance from the thumb's leading edge to the click is kept through the drag, so the
        // thumb does not jump. With the edge at 116 and a click at 120 it is 4, and a mouse at 130
        // puts the edge at 126.
        const int16_t grab = int16_t(along(c, point) - along(c, gm_2d_point_type{thumb.top, thumb.left}));
        control_track(c, part, point, [&](gm_2d_point_type at) {
            // The control's value is written first because the action reads it from there and
            // passes it on to the item.
            c->value = value_at(c, along(c, at) - grab);
            sc_scroll_action_proc_pas(c, SC_PART_THUMB);
        });
        break;
    }
    case SC_PART_UP:
    case SC_PART_DOWN:
    case SC_PART_PAGE_UP:
    case SC_PART_PAGE_DOWN:
        info->tracking_step = part == SC_PART_UP        ? -1
                              : part == SC_PART_DOWN    ? 1
                              : part == SC_PART_PAGE_UP ? -page
                                                        : page;
        control_track(c, part, point, [&](gm_2d_point_type at) {
            // The part is looked up again at each step. Paging therefore stops once the thumb
            // reaches the mouse, and an arrow pauses while the mouse is off it and resumes when it
            // returns.
            if (sc_control_part_find_f(c, at) == part) sc_scroll_action_proc_pas(c, part);
        });
        break;
    default: break;
    }
}

void sc_scroll_lines(vic_scroll_info_type* info, int32_t lines) {
    if (!info || !info->control || info->minimum == info->maximum || lines == 0) return;
    info->tracking_step = lines;
    // The sign already sits in tracking_step, so both arrow parts lead to the same sum; what
    // matters is not passing the thumb part, which would reset the step to 0.
    sc_scroll_action_proc_pas(info->control, lines < 0 ? SC_PART_UP : SC_PART_DOWN);
}

// ---- arrow bars ----

ab_arrow_bar_hndl ab_arrow_bar_create_f(int32_t value, int32_t minimum_speed, int32_t maximum_speed,
                                        int32_t parameter_a, int32_t parameter_b, boolean accumulate) {
    // The record starts zeroed, so its rectangles are empty and take no clicks until
    // ab_arrow_bar_rect_calculate has run.
    ab_arrow_bar_hndl bar(mm_handle_create_clear_f(int32_t(sizeof(AB_ARROW_BAR_TYPE))).number());
    if (!bar) return bar;
    AB_ARROW_BAR_TYPE& b = **bar;
    b.value = value;
    b.minimum_speed = minimum_speed;
    b.maximum_speed = maximum_speed;
    b.parameter_a = parameter_a;
    b.parameter_b = parameter_b;
    b.accumulate = accumulate;
    return bar;
}

void ab_arrow_bar_dispose(ab_arrow_bar_hndl bar) { mm_handle_dispose(bar); }

void ab_arrow_bar_rect_calculate(ab_arrow_bar_hndl bar, const gm_2d_rect_type* bounds) {
    if (!bar || !bounds) return;
    AB_ARROW_BAR_TYPE& b = **bar;
    gm_2d_rect_type r = *bounds;
    b.orientation = r.right - r.left < r.bottom - r.top ? 0 : 1;
    // A bar at least as wide as it is tall is flipped so that the split below is written once, for
    // the upright case, and the results are flipped back.
    if (b.orientation == 1) gm_2d_rect_flip(&r);
    const int16_t half = int16_t((r.bottom - r.top) / 2);
    // The halves share one row, so their frames meet in a single line: for 0 to 40, the first runs
    // to 21 and the second starts at 20. On the shared row tracking picks the first part, which it
    // tests first.
    gm_2d_rect_type first{r.top, r.left, int16_t(r.top + half + 1), r.right};
    gm_2d_rect_type second{int16_t(r.top + half), r.left, r.bottom, r.right};
    if (b.orientation == 1) {
        gm_2d_rect_flip(&r);
        gm_2d_rect_flip(&first);
        gm_2d_rect_flip(&second);
    }
    b.bar_rect = r;
    b.first_rect = first;
    b.second_rect = second;
}

int32_t ab_arrow_bar_track(ab_arrow_bar_hndl bar, const gm_2d_rect_type* bounds, gm_2d_point_type point) {
    if (!bar) return 0;
    AB_ARROW_BAR_TYPE& b = **bar;
    int16_t part = AB_PART_NONE;
    if (gm_2d_point_in_rect(point, &b.first_rect))
        part = AB_PART_FIRST;
    else if (gm_2d_point_in_rect(point, &b.second_rect))
        part = AB_PART_SECOND;
    const int16_t previous = b.tracked_part;
    // The part just left is drawn normal before the new one is highlighted, so at most one arrow
    // looks pressed.
    if (previous != AB_PART_NONE && previous != part) ab_arrow_bar_draw(bar, previous, false);
    // Without accumulation the value belongs to this call alone, so a pointer off both parts gives
    // 0. An accumulating bar keeps its last value there.
    if (!b.accumulate) (**bar).value = 0;
    if (part != AB_PART_NONE) {
        if (part != previous) ab_arrow_bar_draw(bar, part, true);
        AB_ARROW_BAR_TYPE& r = **bar;
        gm_2d_rect_type arrow = part == AB_PART_FIRST ? r.first_rect : r.second_rect;
        int16_t p = point.v;
        if (r.orientation == 1) {
            gm_2d_rect_flip(&arrow);
            p = point.h;
        }
        // At least 1, so that an empty rectangle cannot cause a division by zero.
        const int32_t length = std::max(1, arrow.bottom - arrow.top);
        const int32_t range = r.maximum_speed - r.minimum_speed;
        // Speed rises with the distance from the bar's middle. With speeds 1 to 11 and a first
        // part from 0 to 21, a point at 0 gives 1 + 10 * 21 / 21 = 11 and one at 20 gives 1; in a
        // second part from 20 to 40, a point at 30 gives 1 + 10 * 10 / 20 = 6.
        const int32_t speed = part == AB_PART_FIRST ? r.minimum_speed + range * (arrow.bottom - p) / length
                                                    : r.minimum_speed + range * (p - arrow.top) / length;
        // The first part counts up and the second down, so the 6 of the second part becomes -6.
        const int32_t signed_speed = part == AB_PART_FIRST ? speed : -speed;
        if (r.accumulate)
            r.value = std::clamp(r.value + signed_speed, -r.maximum_speed, r.maximum_speed);
        else
            r.value = signed_speed;
    }
    // New bounds are applied only after the point has been judged against the old rectangles, the
    // ones on screen; they count from the next call on.
    if (bounds) ab_arrow_bar_rect_calculate(bar, bounds);
    (**bar).tracked_part = part;
    return (**bar).value;
}

int32_t ab_arrow_bar_value_get_f(ab_arrow_bar_hndl bar) { return bar ? (**bar).value : 0; }

void ab_arrow_bar_draw(ab_arrow_bar_hndl bar, int16_t part, bool highlighted) {
    if (!bar) return;
    // A copy, so the rectangles passed by address to the drawing calls do not depend on the
    // handle's record.
    const AB_ARROW_BAR_TYPE b = **bar;
    // The whole bar is its cleared frame plus both parts, drawn by one further call each with the
    // highlight off.
    if (part == AB_PART_BAR) {
        gm_2d_rect_clear(&b.bar_rect);
        gm_2d_rect_frame(&b.bar_rect);
        ab_arrow_bar_draw(bar, AB_PART_FIRST, false);
        ab_arrow_bar_draw(bar, AB_PART_SECOND, false);
        return;
    }
    if (part != AB_PART_FIRST && part != AB_PART_SECOND) return;
    const gm_2d_rect_type arrow = part == AB_PART_FIRST ? b.first_rect : b.second_rect;
    gm_2d_rect_frame(&arrow);
    cl_arrow_rect_draw(&arrow);
    ar_arrow_draw(&arrow, b.orientation == 1 ? 0 : 1, part == AB_PART_FIRST, highlighted);
}

void ab_arrow_bar_draw_all(ab_arrow_bar_hndl bar, bool active, bool enabled) {
    if (!bar) return;
    const AB_ARROW_BAR_TYPE b = **bar;
    gm_2d_rect_clear(&b.bar_rect);
    // An inactive bar is only cleared, an active but disabled one shows an empty frame, and one
    // that is both shows its arrows. The frame comes last so that it lies over the arrows' edges.
    if (active && enabled) {
        ab_arrow_bar_draw(bar, AB_PART_FIRST, false);
        ab_arrow_bar_draw(bar, AB_PART_SECOND, false);
    }
    if (active) gm_2d_rect_frame(&b.bar_rect);
}

void ar_arrow_draw(const gm_2d_rect_type* rect, int16_t axis, bool first, bool highlighted) {
    if (!rect) return;
    // The shorter side sets the size, so the arrow keeps its proportions in an oblong rectangle.
    const int32_t s = std::min(rect->right - rect->left, rect->bottom - rect->top);
    // The template in sixteenths of s: tip (-5, 0), base corners (0, -5) and (0, 5), as (v, h).
    const int32_t shape[3][2] = {{-5, 0}, {0, -5}, {0, 5}};
    gm_2d_polygon_hndl polygon = gm_2d_polygon_create_f(4);
    if (!polygon) return;
    gm_2d_point_type* points = (*polygon)->points;
    for (int i = 0; i < 4; ++i) {
        // Three corners fill four points: i % 3 repeats the tip at the end, which closes the
        // outline for framing.
        const int32_t v = shape[i % 3][0], h = shape[i % 3][1];
        // In a 16 x 16 rectangle at (0, 0), the first arrow on axis 1 gets its tip at h 7, v 3 and
        // its base at h 12 and h 2, v 8, so it points up. The other cases mirror the template or
        // swap its axes.
        int32_t ph = 0, pv = 0;
        if (axis == 1 && first)
            ph = rect->left + (7 - h) * s / 16, pv = rect->top + (v + 8) * s / 16;
        else if (axis == 1)
            ph = rect->right - (7 - h) * s / 16 - 2, pv = rect->bottom - (v + 9) * s / 16;
        else if (first)
            ph = rect->left + (v + 7) * s / 16, pv = rect->top + (8 - h) * s / 16;
        else
            ph = rect->right - (v + 6) * s / 16 - 2, pv = rect->bottom - (8 - h) * s / 16;
        points[i] = gm_2d_point_type{int16_t(pv), int16_t(ph)};
    }
    // The points were written straight into the record, so the polygon's rectangle has to be
    // worked out before it is drawn.
    gm_2d_polygon_rect_calc(polygon);
    gm_color_type fill{0, 0, 0, 0}, frame{0, 0, 0, 0};
    // Fill and frame stay black for a highlighted arrow or with fewer than 256 colours; otherwise
    // the control colours replace them.
    if (!highlighted && gm_colors_available_current_get_f() >= 256) cl_control_color_tinge_get_f(&fill, &frame);
    gm_color_rgb_foreground_set(&fill);
    gm_2d_polygon_fill(polygon);
    gm_color_rgb_foreground_set(&frame);
    gm_2d_polygon_frame(polygon);
    // The foreground ends up at colour index 1 whatever it was before, so a caller needing another
    // colour sets it again.
    gm_color_foreground_set(1);
    gm_2d_polygon_dispose(polygon);
}
