/*
 * Provides a pair of up-down arrows and a slider, each native or drawn and tracked here, depending
 * on the appearance version at initialisation. The arrows report a press as a start message, steps
 * of 1 or -1, and an end message; the slider sends its value as the message itself. Native
 * tracking comes back through action procedures that find the view by the control's reference,
 * while self-drawn tracking passes a small struct to its callback. The arrows can send their
 * messages to the item they are attached to instead of their parent.
 */
#include "view_framework/up_down_and_slider.h"

#include <algorithm>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/utilities.h"
#include "platform/control_looks.h"
#include "platform/scroll_bar.h"

namespace {

constexpr int16_t kSliderThumb = 12;
constexpr int16_t kSliderSlop = 10;
constexpr int16_t kSliderTopRaise = 4;
constexpr int16_t kArrowsUpReach = 6;   // the up arrow reaches this far below the middle
constexpr int16_t kArrowsDownReach = 8; // the down arrow starts this far above it
constexpr int16_t kArrowsMinimum = -32000;
constexpr int16_t kArrowsMaximum = 32000;

bool value_controls_native_f() { return en_appearance_version > 0; }

// The native arrows' action: a step each time the platform calls it over an arrow.
void udc_arrows_action(nc_control_ref control, int16_t part) {
    // A call for any other part is dropped, so no step goes out while the pointer is off the
    // arrows.
    if (part != NC_PART_UP && part != NC_PART_DOWN) return;
    wt_wait_off();
    if (auto* view = static_cast<ve_view_class*>(nc_control_reference_get_f(control)))
        view->parent_message_send_f(UDC_MESSAGE_STEP, part == NC_PART_UP ? 1 : -1);
}

// The native slider's action: the value message while the thumb is dragged.
void slv_thumb_action(nc_control_ref control, int16_t part) {
    if (part != NC_PART_INDICATOR) return;
    // The parent's handler may change the port and the colours in the middle of the platform's
    // tracking, so the port is put back at the end and the view's colours are set up again after
    // the message.
    hg_port* saved = hg_current_port_get();
    wt_wait_off();
    if (auto* view = static_cast<ctl_control_class*>(nc_control_reference_get_f(control))) {
        view->parent_message_send_f(view->value_get_f(), 0);
        view->color_setup();
    }
    hg_current_port_set(saved);
}

// The state of one press on self-drawn arrows. It lives on click_f's stack and reaches the
// tracking callback as untyped data; steps tells click_f afterwards whether a timed step was sent.
struct udc_hold {
    udc_up_down_control_class* control;
    int16_t pressed; // the arrow drawn pressed: +1, -1 or 0
    int32_t steps;
};

// Carries the slider to the drag callback, a lambda without captures that cannot use this.
struct slv_drag {
    slv_slider_view_class* slider;
};

} // namespace

// ---- up-down controls ----

udc_up_down_control_class* udc_up_down_control_class::up_down_control_create_f(ve_view_class* parent, int16_t id,
                                                                               int16_t top, int16_t left,
                                                                               int16_t bottom, int16_t right) {
    return ctv_create_f<udc_up_down_control_class>(
        [&](udc_up_down_control_class* u) { return u->up_down_control_init_e(parent, id, top, left, bottom, right); });
}

udc_up_down_control_class* udc_up_down_control_class::up_down_control_create_from_template_f(
    ven_view_enclosure_class* enclosure, int16_t item) {
    gm_2d_rect_type r{};
    if (!ctv_template_item_get_f(enclosure, item, &r, nullptr)) return nullptr;
    return up_down_control_create_f(enclosure, item, r.top, r.left, r.bottom, r.right);
}

// Makes an arrow pair of the fixed size to the right of the owner and attaches it. With owner_flag
// the pair reports to the owner, otherwise to its parent. Null without a parent or owner, or when
// making or attaching it fails.
udc_up_down_control_class* udc_up_down_control_class::up_down_control_create_and_attach_f(ve_view_class* parent,
                                                                                          int16_t id,
                                                                                          vic_view_item_class* owner,
                                                                                          bool owner_flag) {
    if (!parent || !owner) return nullptr;
    // The owner's bounds are the window's; the new control is placed relative to its parent.
    gm_2d_rect_type origin{};
    parent->bounds_get(&origin);
    // A parent that has no parent itself counts as starting at (0, 0), so nothing is subtracted
    // for it.
    if (!parent->parent_get_f()) origin = {0, 0, 0, 0};
    gm_2d_rect_type b{};
    owner->bounds_get(&b);
    // An owner ending at 120, an offset of 4 and a parent starting at 20 give a left edge of 104.
    const int16_t left = int16_t(b.right + offset_from_owner_get_f() - origin.left);
    const int16_t right = int16_t(left + fixed_width_get_f());
    owner->bounds_calc();
    owner->bounds_get(&b);
    const int16_t top = int16_t(b.top + (fixed_height_get_f() - (b.bottom - b.top)) / 2 - origin.top);
    const int16_t bottom = int16_t(top + fixed_height_get_f());
    udc_up_down_control_class* control = up_down_control_create_f(parent, id, top, left, bottom, right);
    if (!control) return nullptr;
    // Set only after creation, because the initialisation clears it.
    control->owner_flag_ = owner_flag;
    if (owner->control_add_e(control)) {
        // A pair that could not be attached is of no use to the caller, so it is disposed here and
        // not returned.
        control->dispose();
        return nullptr;
    }
    return control;
}

bool udc_up_down_control_class::up_down_control_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                       int16_t bottom, int16_t right) {
    owner_flag_ = 0;
    if (value_controls_native_f())
        return control_init_e(parent, id, top, left, bottom, right, nullptr, NC_DEF_LITTLE_ARROWS, 0, kArrowsMinimum,
                              kArrowsMaximum, nullptr);
    return control_view_init_e(parent, id, top, left, bottom, right, nullptr, 0);
}

// With owner_flag_ set, the message reaches the owner as coming from this child, and the result is
// 0 when there is no owner; otherwise it takes the usual way to the parent.
int32_t udc_up_down_control_class::parent_message_send_f(int32_t message, intptr_t value) {
    if (!owner_flag_) return ctl_control_class::parent_message_send_f(message, value);
    vic_view_item_class* owner = owner_item_get_f();
    return owner ? owner->childs_message_f(this, message, value) : 0;
}

// Draws the whole pair with one arrow pressed: direction 1 for up, -1 for down, 0 for neither. A
// disabled pair draws nothing.
void udc_up_down_control_class::arrows_draw(int16_t direction) {
    if (!enable_get_f()) return;
    gm_2d_rect_type b{};
    bounds_get(&b);
    gm_2d_rect_frame(&b);
    if (cl_controls_3d_f()) {
        cl_arrow_rect_draw(&b);
        cl_arrow_rect_hilite(&b, false);
    } else {
        frame();
    }
    const int16_t middle = int16_t(b.top + (b.bottom - b.top) / 2);
    // The two rectangles overlap around the middle. For bounds from 0 to 20 the middle is 10, up
    // covers 0 to 16 and down 2 to 20, before both shrink by a pixel on each side.
    gm_2d_rect_type up{b.top, b.left, int16_t(middle + kArrowsUpReach), int16_t(b.right + 1)};
    gm_2d_rect_type down{int16_t(middle - kArrowsDownReach), b.left, b.bottom, int16_t(b.right + 1)};
    gm_2d_rect_inset(&up, 1, 1);
    gm_2d_rect_inset(&down, 1, 1);
    ar_arrow_draw(&up, 1, true, direction > 0);
    ar_arrow_draw(&down, 1, false, direction < 0);
    gm_color_foreground_set(1);
    // The dividing line comes last, so it lies over both arrows where their rectangles overlap.
    gm_2d_move_to(b.left, middle);
    gm_2d_line_to(int16_t(b.right - 1), middle);
}

void udc_up_down_control_class::draw() {
    if (control_get_f()) {
        ctl_control_class::draw();
        return;
    }
    arrows_draw(0);
}

bool udc_up_down_control_class::click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t) {
    if (control_get_f()) {
        if (!enable_get_f() || !visable_f()) return false;
        // The view stays current from before the start message until after the end message; the
        // push needs its pop on every way out.
        current_view_push_set();
        parent_message_send_f(UDC_MESSAGE_TRACK_START, 0);
        const int16_t part = nc_control_handle_click_f(control_get_f(), *point, modifiers, udc_arrows_action);
        parent_message_send_f(UDC_MESSAGE_TRACK_END, 0);
        current_view_pop();
        // False when tracking ended on neither arrow, although the start and end messages have
        // gone out and steps may have too.
        return part == NC_PART_UP || part == NC_PART_DOWN;
    }
    if (!enable_get_f() || !visable_f()) return false;
    parent_message_send_f(UDC_MESSAGE_TRACK_START, 0);
    gm_2d_rect_type b{};
    bounds_get(&b);
    // The middle row belongs to the up arrow: with bounds from 0 to 20, a point at 10 gives 1, one
    // at 11 gives -1, and one outside gives 0.
    auto direction_at = [&](gm_2d_point_type at) -> int16_t {
        if (!gm_2d_point_in_rect(at, &b)) return 0;
        return at.v <= b.top + (b.bottom - b.top) / 2 ? 1 : -1;
    };
    udc_hold hold{this, 0, 0};
    const int16_t first = direction_at(*point);
    current_view_push_set();
    // Drawn pressed before tracking starts, so the press shows at once; hold.pressed then matches
    // the screen, and the callback redraws only on a change.
    if (first) arrows_draw(first);
    hold.pressed = first;
    current_view_pop();
    // Held still, a step every 10 ticks; moving only redraws which arrow is pressed.
    auto follow = [](gm_2d_point_type at, bool timed, void* data) {
        // The callback captures nothing, so it takes the bounds again and repeats the rule of
        // direction_at.
        auto* h = static_cast<udc_hold*>(data);
        gm_2d_rect_type r{};
        h->control->bounds_get(&r);
        const int16_t direction = gm_2d_point_in_rect(at, &r)
                                      ? (at.v <= r.top + (r.bottom - r.top) / 2 ? int16_t(1) : int16_t(-1))
                                      : int16_t(0);
        if (direction != h->pressed) {
            h->control->current_view_push_set();
            h->control->arrows_draw(direction);
            h->control->current_view_pop();
            h->pressed = direction;
        }
        // The step follows the arrow under the pointer now, not the one first pressed: sliding
        // from up to down turns the steps from 1 to -1, and outside the bounds none are sent.
        if (timed && direction) {
            ++h->steps;
            h->control->parent_message_send_f(UDC_MESSAGE_STEP, direction);
        }
    };
    current_view_push_set();
    nc_mouse_track_f(*point, true, follow, &hold);
    current_view_pop();
    // The first step comes even when the button was let go before it was due.
    if (hold.steps == 0 && first) parent_message_send_f(UDC_MESSAGE_STEP, first);
    parent_message_send_f(UDC_MESSAGE_TRACK_END, 0);
    current_view_push_set();
    // Shows both arrows released, whichever was pressed last.
    arrows_draw(0);
    current_view_pop();
    return true;
}

// ---- sliders ----

slv_slider_view_class* slv_slider_view_class::slider_view_create_extended_f(ve_view_class* parent, int16_t id,
                                                                            int16_t top, int16_t left, int16_t bottom,
                                                                            int16_t right, const char* title,
                                                                            int16_t tick_marks, int16_t points) {
    return ctv_create_f<slv_slider_view_class>([&](slv_slider_view_class* s) {
        return s->slider_view_init_e(parent, id, top, left, bottom, right, title, tick_marks, points);
    });
}

slv_slider_view_class* slv_slider_view_class::slider_view_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                                   int16_t left, int16_t bottom, int16_t right,
                                                                   const char* title) {
    return slider_view_create_extended_f(parent, id, top, left, bottom, right, title, 0, SLV_POINTS_NONE);
}

slv_slider_view_class* slv_slider_view_class::slider_view_create_from_template_f(ven_view_enclosure_class* enclosure,
                                                                                 int16_t item) {
    gm_2d_rect_type r{};
    char title[256];
    if (!ctv_template_item_get_f(enclosure, item, &r, title)) return nullptr;
    return slider_view_create_f(enclosure, item, r.top, r.left, r.bottom, r.right, title);
}

bool slv_slider_view_class::slider_view_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                               int16_t bottom, int16_t right, const char* title, int16_t tick_marks,
                                               int16_t points) {
    // The self-drawn slider has neither tick marks nor a pointed thumb, so both settings are
    // dropped here.
    if (!value_controls_native_f()) return control_view_init_e(parent, id, top, left, bottom, right, title, 0);
    // The definition is a base number plus one addition per feature, each added at most once. No
    // points makes the thumb non-directional, either reverse kind turns it round, and other values
    // keep the plain directional thumb.
    int16_t definition =
        int16_t(int32_t(NC_DEF_SLIDER) + NC_SLIDER_LIVE_FEEDBACK + (tick_marks ? NC_SLIDER_TICK_MARKS : 0));
    if (points == SLV_POINTS_NONE)
        definition = int16_t(definition + NC_SLIDER_NON_DIRECTIONAL);
    else if (points == SLV_POINTS_REVERSE || points == SLV_POINTS_REVERSE_OTHER)
        definition = int16_t(definition + NC_SLIDER_REVERSE);
    // Raises the top by 4 while the bottom stays, but never above 0: 10 becomes 6, 5 becomes 1, 3
    // becomes 0.
    top = top < 5 ? int16_t(0) : int16_t(top - kSliderTopRaise);
    // The tick-mark count travels in the place of the initial value, where the platform's slider
    // looks for it. The range starts as 0 to 0, so the minimum and maximum have to be set before
    // the thumb can move.
    return control_init_e(parent, id, top, left, bottom, right, nullptr, definition, tick_marks, 0, 0, nullptr);
}

int16_t slv_slider_view_class::thumb_rect_width_get_f() { return kSliderThumb; }
int16_t slv_slider_view_class::thumb_rect_height_get_f() { return kSliderThumb; }
void slv_slider_view_class::thumb_limit_rect_get(gm_2d_rect_type* rect) { bounds_get(rect); }

// 2 for a slider higher than wide, 1 otherwise; a square one counts as horizontal.
int16_t slv_slider_view_class::direction_get_f() {
    gm_2d_rect_type b{};
    bounds_get(&b);
    return b.right - b.left < b.bottom - b.top ? 2 : 1;
}

// Places the thumb for a value. A vertical slider is flipped, worked out as a horizontal one and
// flipped back, so the arithmetic exists once.
void slv_slider_view_class::thumb_rect_get(gm_2d_rect_type* rect, int32_t value) {
    const bool vertical = direction_get_f() == 2;
    gm_2d_rect_type limit{};
    thumb_limit_rect_get(&limit);
    if (vertical) gm_2d_rect_flip(&limit);
    const int32_t range = max_get_f() - min_get_f();
    const int32_t travel = limit.right - limit.left - 1 - thumb_rect_width_get_f();
    // With a limit from 0 to 113 and a thumb of 12 the travel is 100; value 25 in a range of 0 to
    // 50 gives offset 50, so the thumb runs from 51 to 63. The product is taken in 64 bits because
    // a wide range times the travel could overflow 32. An empty range leaves the thumb at the
    // start, and a value outside the range would put it beyond the travel.
    const int32_t offset = range > 0 ? int32_t(int64_t(value - min_get_f()) * travel / range) : 0;
    rect->left = int16_t(limit.left + 1 + offset);
    rect->right = int16_t(rect->left + thumb_rect_width_get_f());
    rect->top = limit.top;
    rect->bottom = int16_t(rect->top + thumb_rect_height_get_f());
    if (vertical) gm_2d_rect_flip(rect);
}

int32_t slv_slider_view_class::value_from_rect_f(const gm_2d_rect_type* rect) {
    gm_2d_rect_type b{};
    bounds_get(&b);
    const int32_t length = (b.right - b.left) - (b.bottom - b.top);
    // Equal width and height would mean dividing by zero below, so the maximum is returned
    // instead.
    if (length == 0) return max_get_f();
    // For a horizontal slider 113 wide and 13 high the length is 100: a thumb at 50 in a range of
    // 0 to 50 gives 25. The division can pass the top of the range, so the result is held to the
    // maximum.
    const int32_t value = int32_t(int64_t(rect->left - b.left) * (max_get_f() - min_get_f()) / length + min_get_f());
    return std::min(value, max_get_f());
}

void slv_slider_view_class::draw() {
    if (control_get_f()) {
        ctl_control_class::draw();
        return;
    }
    gm_2d_rect_type frame_rect{};
    bounds_get(&frame_rect);
    // Across its length the frame is only the thumb's thickness plus 2, so 14 pixels, however deep
    // the bounds are.
    if (direction_get_f() == 2)
        frame_rect.right = int16_t(frame_rect.left + thumb_rect_width_get_f() + 2);
    else
        frame_rect.bottom = int16_t(frame_rect.top + thumb_rect_height_get_f() + 2);
    gm_2d_rect_frame(&frame_rect);
    if (cl_controls_3d_f()) {
        cl_arrow_rect_draw(&frame_rect);
        if (enable_get_f()) cl_arrow_rect_hilite(&frame_rect, false);
    } else {
        frame();
    }
    // A disabled slider or one with an empty range shows its frame without a thumb.
    if (!enable_get_f() || max_get_f() - min_get_f() <= 0) return;
    gm_2d_rect_type thumb{};
    thumb_rect_get(&thumb, value_get_f());
    if (cl_controls_3d_f()) {
        gm_2d_rect_offset(&thumb, 0, 1);
        cl_draw_thumb_rect_draw(&thumb, true);
    } else {
        gm_2d_rect_fill(&thumb);
    }
}

bool slv_slider_view_class::click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t) {
    if (control_get_f()) {
        if (!enable_get_f() || !visable_f()) return false;
        int16_t part = NC_PART_NONE;
        // During the drag slv_thumb_action sends the values; the message after it reports where
        // the thumb came to rest, so the parent may hear the last value twice.
        in_view_port([&] { part = nc_control_handle_click_f(control_get_f(), *point, modifiers, slv_thumb_action); });
        if (part == NC_PART_NONE) return false;
        parent_message_send_f(value_get_f(), 0);
        return true;
    }
    if (!enable_get_f() || !visable_f()) return false;
    // With no range to drag over, the click still counts as handled, but no message is sent.
    if (max_get_f() <= 0 || max_get_f() - min_get_f() <= 0) return true;
    gm_2d_rect_type b{};
    bounds_get(&b);
    gm_2d_rect_type limit = b, slop = b;
    // Cutting the limit to the thumb's thickness leaves the drag no room across the slider, only
    // along it.
    if (direction_get_f() == 2)
        limit.right = int16_t(limit.left + thumb_rect_width_get_f());
    else
        limit.bottom = int16_t(limit.top + thumb_rect_height_get_f());
    // A negative inset grows the rectangle, here by 10 pixels on each side, so the pointer may
    // stray a little during the drag.
    gm_2d_rect_inset(&slop, -kSliderSlop, -kSliderSlop);
    gm_2d_rect_type thumb{};
    thumb_rect_get(&thumb, value_get_f());
    if (!gm_2d_point_in_rect(*point, &thumb)) {
        const int16_t width = int16_t(thumb.right - thumb.left);
        // On a horizontal slider a click beside the thumb brings its middle under the pointer,
        // held inside the limit. With a limit from 0 to 113 and a width of 12, a click at 60 gives
        // 54, at 3 gives 0 and at 110 gives 101. std::clamp needs the limit to be at least as wide
        // as the thumb.
        thumb.left = int16_t(std::clamp<int32_t>(point->h - width / 2, limit.left, limit.right - width));
        thumb.right = int16_t(thumb.left + width);
    }
    auto take = [](const gm_2d_rect_type* rect, bool, void* data) {
        slv_slider_view_class* s = static_cast<slv_drag*>(data)->slider;
        const int32_t value = s->value_from_rect_f(rect);
        // Pointer moves that leave the value the same end here, so the parent hears once for each
        // change. The slider takes the new value before the message goes out.
        if (value == s->value_get_f()) return;
        s->value_change(value);
        s->parent_message_send_f(value, 0);
    };
    slv_drag drag{this};
    current_view_push_set();
    // The final rectangle is taken once more, so the place of release counts even if the callback
    // had not seen it.
    if (gm_2d_rect_track_f(&thumb, &limit, &slop, *point, take, &drag)) take(&thumb, true, &drag);
    current_view_pop();
    // Redraws the slider from its stored value, which puts the thumb where that value belongs
    // after the tracking.
    touch(nullptr);
    return true;
}
