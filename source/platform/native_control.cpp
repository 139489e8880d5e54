/*
 * Keeps a set of window controls as heap records in one shared list, draws them, and runs their
 * mouse and keyboard handling. A click goes from finding the topmost control under a point, to the
 * part hit, to a tracking loop for that kind that returns once the mouse is released. While it
 * runs, the loop changes highlight or value and redraws into the current port, so that port must
 * stay the window's own throughout. Editable text is handed to a separate editing record with its
 * own port, whose back colour is switched for each call and then put back. Plain setters change
 * the record without drawing, whereas a changed highlight is drawn at once.
 */
#include "platform/native_control.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "host/events/events.h"
#include "host/gfx2d/look_painter.h"
#include "host/screen/screen.h"
#include "platform/menu.h"
#include "platform/window.h"
#include "platform/window_internal.h"

namespace {

// Every live control, in the order made (the last made lies on top).
std::vector<nc_control_ref>& nc_controls() {
    // Built on first use. The list holds bare pointers: creation appends, and disposal takes the
    // pointer out before freeing the control.
    static std::vector<nc_control_ref> controls;
    return controls;
}

constexpr hg_rgb kEditBackground{0xFFFF, 0xFFFF, 0xFFFF};

// Drops the variant in the low four bits: 0, 1 and 2 all give 0, 32 and 34 give 2, and 272 and 280
// give 17.
int16_t nc_family(const nc_control_type* c) { return int16_t(c->definition / 16); }

// Compares families, not ids, so asking for the small bevel button (32) also matches the large one
// (34).
bool nc_is(const nc_control_type* c, int16_t definition) { return nc_family(c) == definition / 16; }

// Two independent switches dim a control: the active flag and the inactive highlight. Either is
// enough.
int16_t nc_state(const nc_control_type* c) {
    if (!c->active || c->hilite == NC_HILITE_INACTIVE) return HG_LOOK_INACTIVE;
    return HG_LOOK_ACTIVE;
}

// A square slider counts as horizontal, since the height must be strictly greater.
bool nc_slider_vertical(const nc_control_type* c) {
    return c->rect.bottom - c->rect.top > c->rect.right - c->rect.left;
}

// The thumb of a slider at a value.
gm_2d_rect_type nc_thumb_rect(const nc_control_type* c, int32_t value) {
    // Maps the value range onto the pixels the thumb can travel, which is the slider's length less
    // the thumb. With left 10, right 122 and range 0..50, the travel is 100, so value 25 gives
    // offset 50 and a thumb from 60 to 72.
    const gm_2d_rect_type& r = c->rect;
    const bool vertical = nc_slider_vertical(c);
    const int32_t travel = (vertical ? r.bottom - r.top : r.right - r.left) - NC_SLIDER_THUMB_SIZE;
    const int32_t range = c->maximum - c->minimum;
    // An empty range would divide by zero, and a slider shorter than its thumb has no travel. Both
    // leave the offset at 0.
    int32_t offset = range > 0 && travel > 0
                         ? (std::clamp<int32_t>(value, c->minimum, c->maximum) - c->minimum) * travel / range
                         : 0;
    if (vertical) {
        offset = travel > 0 ? travel - offset : 0; // the maximum at the top
        const int16_t h = int16_t((r.left + r.right - NC_SLIDER_THUMB_SIZE) / 2);
        return {int16_t(r.top + offset), h, int16_t(r.top + offset + NC_SLIDER_THUMB_SIZE),
                int16_t(h + NC_SLIDER_THUMB_SIZE)};
    }
    const int16_t v = int16_t((r.top + r.bottom - NC_SLIDER_THUMB_SIZE) / 2);
    return {v, int16_t(r.left + offset), int16_t(v + NC_SLIDER_THUMB_SIZE),
            int16_t(r.left + offset + NC_SLIDER_THUMB_SIZE)};
}

// The slider value whose thumb is centred on the point.
int16_t nc_slider_value_at(const nc_control_type* c, gm_2d_point_type point) {
    // The inverse of nc_thumb_rect. Both must use the same travel and the same vertical flip, or a
    // dragged thumb would drift from the mouse.
    const gm_2d_rect_type& r = c->rect;
    const bool vertical = nc_slider_vertical(c);
    const int32_t travel = (vertical ? r.bottom - r.top : r.right - r.left) - NC_SLIDER_THUMB_SIZE;
    // No room to move: answer the minimum and avoid dividing by zero below.
    if (travel <= 0) return c->minimum;
    int32_t offset =
        std::clamp<int32_t>((vertical ? point.v - r.top : point.h - r.left) - NC_SLIDER_THUMB_SIZE / 2, 0, travel);
    if (vertical) offset = travel - offset;
    // Adding half the travel rounds to the nearest value. With travel 100 and range 0..10, offset
    // 54 gives 590 / 100 = 5 and offset 55 gives 600 / 100 = 6.
    return int16_t(c->minimum + (offset * (c->maximum - c->minimum) + travel / 2) / travel);
}

// The little arrows' halves: the upper one to the middle, the lower one from it.
int16_t nc_arrow_part_at(const nc_control_type* c, gm_2d_point_type point) {
    // The middle line belongs to the lower arrow: with top 10 and bottom 32, v 20 is up and v 21
    // is down. The horizontal place is not looked at, so callers test the rectangle first.
    return point.v < (c->rect.top + c->rect.bottom) / 2 ? int16_t(NC_PART_UP) : int16_t(NC_PART_DOWN);
}

// Runs the work with the edit background set on the editing record's own port, which need not be
// the current one, then restores the colour. Without a record or a port the work is not run at
// all.
template <class F>
void nc_with_edit_port(nc_control_type* c, F work) {
    hg_port* port = c->edit ? (*c->edit)->port : nullptr;
    if (!port) return;
    const hg_rgb back = hg_back_color_get(port);
    hg_back_color_set(port, kEditBackground);
    work();
    hg_back_color_set(port, back);
}

// The editing record has rectangles of its own, so they are set again whenever the control's
// rectangle changes.
void nc_edit_rects_follow(nc_control_type* c) {
    if (c->edit) te_text_edit_rects_set_f(c->edit, &c->rect, &c->rect);
}

void nc_text_draw(nc_control_type* c, hg_port* port) {
    // The port is shared with other drawing, so its font, size and style are saved here and put
    // back at the end. Without a font style set on the control, the text is drawn in whatever the
    // port holds.
    const int16_t font = hg_text_font_get(port), size = hg_text_size_get(port), style = hg_text_style_get(port);
    if (c->font_style_set) {
        hg_text_font_set(port, c->font);
        hg_text_size_set(port, c->size);
        hg_text_style_set(port, c->style);
    }
    if (nc_state(c) == HG_LOOK_INACTIVE) {
        const hg_rgb fore = hg_fore_color_get(port);
        hg_fore_color_set(port, hg_rgb{0x8888, 0x8888, 0x8888});
        te_text_box_draw(c->title.data(), int32_t(c->title.size()), &c->rect, c->just);
        hg_fore_color_set(port, fore);
    } else {
        te_text_box_draw(c->title.data(), int32_t(c->title.size()), &c->rect, c->just);
    }
    hg_text_font_set(port, font);
    hg_text_size_set(port, size);
    hg_text_style_set(port, style);
}

void nc_popup_draw(nc_control_type* c, hg_port* port) {
    // Stays empty while the value is 0, meaning no item has been chosen yet.
    char item[256] = "";
    if (c->value > 0) mn_item_string_get(c->popup_menu, c->value, item);
    hg_look_popup_button(port, gm_rect_to_hg(c->rect), c->title.c_str(), c->popup_title_width, item,
                         c->hilite == NC_PART_MENU ? int16_t(HG_LOOK_PRESSED) : nc_state(c));
}

// Adapts a callable to the plain function pointer and data pointer of nc_mouse_track_f. The
// address of the parameter is passed, which is valid because the tracking ends before this
// returns.
template <class F>
gm_2d_point_type nc_track(gm_2d_point_type start, bool repeat, F follow) {
    return nc_mouse_track_f(
        start, repeat, [](gm_2d_point_type at, bool timed, void* data) { (*static_cast<F*>(data))(at, timed); },
        &follow);
}

void nc_redraw(nc_control_type* c) {
    // With no current port the change is only stored, to show at the next draw.
    if (hg_current_port_get()) nc_control_draw(c);
}

// The action runs once on the press and then on timed steps while the mouse is inside. It must not
// dispose the control, which is used again after each call. A check box or radio button keeps its
// value here; its owner acts on the returned part.
int16_t nc_button_track(nc_control_type* c, gm_2d_point_type point, int16_t part, nc_action_proc action) {
    nc_control_hilite(c, part);
    if (action) action(c, part);
    const gm_2d_point_type end = nc_track(point, action != nullptr, [&](gm_2d_point_type at, bool timed) {
        const bool inside = gm_2d_point_in_rect(at, &c->rect);
        // Safe to call on every move, as nc_control_hilite draws only when the highlight changes.
        nc_control_hilite(c, inside ? part : int16_t(NC_PART_NONE));
        if (inside && timed && action) action(c, part);
    });
    nc_control_hilite(c, NC_PART_NONE);
    // The release point decides: leaving and coming back still counts as a press, letting go
    // outside cancels it.
    if (!gm_2d_point_in_rect(end, &c->rect)) return NC_PART_NONE;
    if (nc_is(c, NC_DEF_BEVEL_BUTTON_SMALL) && c->bevel_toggles) nc_control_value_set(c, int16_t(c->value ? 0 : 1));
    return part;
}

int16_t nc_arrows_track(nc_control_type* c, gm_2d_point_type point, nc_action_proc action) {
    // Unlike a button's, the part can change during the hold: sliding from one half to the other
    // switches the highlight and the part given to later actions.
    int16_t part = nc_arrow_part_at(c, point);
    nc_control_hilite(c, part);
    if (action) action(c, part);
    const gm_2d_point_type end = nc_track(point, true, [&](gm_2d_point_type at, bool timed) {
        const bool inside = gm_2d_point_in_rect(at, &c->rect);
        part = inside ? nc_arrow_part_at(c, at) : int16_t(NC_PART_NONE);
        nc_control_hilite(c, part);
        if (part && timed && action) action(c, part);
    });
    nc_control_hilite(c, NC_PART_NONE);
    return gm_2d_point_in_rect(end, &c->rect) ? nc_arrow_part_at(c, end) : int16_t(NC_PART_NONE);
}

int16_t nc_slider_track(nc_control_type* c, gm_2d_point_type point, nc_action_proc action) {
    // Taken before the value changes, since the grab distance is measured from where the thumb
    // stood at the press.
    const gm_2d_rect_type thumb = nc_thumb_rect(c, c->value);
    // Grabbed off the thumb, the thumb jumps under the mouse first.
    const int16_t grab = gm_2d_point_in_rect(point, &thumb)
                             ? int16_t(nc_slider_vertical(c) ? point.v - (thumb.top + thumb.bottom) / 2
                                                             : point.h - (thumb.left + thumb.right) / 2)
                             : int16_t(0);
    // Keeps the grabbed spot of the thumb under the mouse. Pressed at 63 on a thumb centred at 66,
    // the grab is -3, so a mouse at 80 puts the centre at 83.
    auto follow = [&](gm_2d_point_type at, bool) {
        gm_2d_point_type centre = at;
        if (nc_slider_vertical(c))
            centre.v = int16_t(at.v - grab);
        else
            centre.h = int16_t(at.h - grab);
        const int16_t value = nc_slider_value_at(c, centre);
        // Several pixels can map to one value. Stopping here avoids needless drawing and lets the
        // action hear changes only.
        if (value == c->value) return;
        nc_control_value_set(c, value);
        nc_redraw(c);
        if (action) action(c, NC_PART_INDICATOR);
    };
    // Called once for the press itself, so a click beside the thumb moves it even if the mouse
    // never does.
    follow(point, false);
    nc_track(point, false, follow);
    return NC_PART_INDICATOR;
}

int16_t nc_popup_track(nc_control_type* c, gm_2d_point_type press) {
    if (!c->popup_menu) return NC_PART_NONE;
    nc_control_hilite(c, NC_PART_MENU);
    // The menu opens past the title and a gap of 4: left 20 with title width 60 gives 84, while
    // without a title width it opens at 20.
    const int16_t left = int16_t(c->rect.left + (c->popup_title_width > 0 ? c->popup_title_width + 4 : 0));
    const int16_t chosen = mn_pop_up_menu_select_pressed(c->popup_menu, left, c->rect.top, c->value, press);
    nc_control_hilite(c, NC_PART_NONE);
    // Nothing was chosen, so the old value stays.
    if (chosen <= 0) return NC_PART_NONE;
    // Written directly because nc_control_value_set would clamp it: a pop-up button is created
    // with the range 0..0, which would turn every choice into 0.
    c->value = chosen;
    nc_redraw(c);
    return NC_PART_MENU;
}

} // namespace

nc_control_ref nc_control_create_f(int16_t window, const gm_2d_rect_type* rect, const char* title, bool visible,
                                   int16_t value, int16_t minimum, int16_t maximum, int16_t definition,
                                   void* reference) {
    if (!wm_window_ptr_get_f(window) || !rect) return nullptr;
    auto* c = new (std::nothrow) nc_control_type;
    if (!c) return nullptr;
    c->window = window;
    c->definition = definition;
    c->rect = *rect;
    c->visible = visible;
    c->reference = reference;
    c->value = value;
    c->minimum = minimum;
    c->maximum = maximum;
    // Some kinds carry settings in the number arguments. They are read out here, before the value
    // is clamped, and the range is then replaced where the arguments were not a range.
    if (nc_is(c, NC_DEF_SLIDER)) {
        // Takes the count before clamping: value 11 with range 0..5 gives 11 ticks and a starting
        // value of 5.
        c->ticks = (definition & NC_SLIDER_TICK_MARKS) ? value : int16_t(0);
    } else if (nc_is(c, NC_DEF_BEVEL_BUTTON_SMALL)) {
        c->bevel_toggles = (minimum & NC_BEVEL_TOGGLES) != 0;
        c->bevel_icon = maximum;
        c->minimum = 0;
        c->maximum = 1;
    } else if (nc_is(c, NC_DEF_POPUP_BUTTON)) {
        // With the range set to 0..0, the clamp below makes a new pop-up button start with no item
        // chosen, whatever value was passed.
        c->popup_menu = minimum;
        c->popup_title_width = maximum;
        c->minimum = 0;
        c->maximum = 0;
    }
    // std::clamp is undefined when the upper bound is below the lower one, so an inverted range is
    // treated as the minimum alone: 5..3 gives 5.
    c->value = std::clamp(c->value, c->minimum, std::max(c->minimum, c->maximum));
    nc_control_title_set(c, title);
    if (nc_is(c, NC_DEF_EDIT_TEXT)) {
        // The control's window is current while the editing record is made. The pop comes before
        // the null check, so the former window returns on failure too.
        wm_current_window_push_set(window);
        c->edit = te_text_edit_create_f(&c->rect, &c->rect, 0);
        wm_current_window_pop();
        if (!c->edit) {
            // Not in the list yet, so deleting the record is all the cleanup needed.
            delete c;
            return nullptr;
        }
    }
    // Added last, so the list holds only fully built controls, and the newest lies on top.
    nc_controls().push_back(c);
    return c;
}

void nc_control_dispose(nc_control_ref control) {
    if (!control) return;
    auto& all = nc_controls();
    // Taken out before it is freed, so that nc_control_find_f and nc_window_controls_idle cannot
    // reach a dead control. The others keep their order, and so their layering.
    all.erase(std::remove(all.begin(), all.end(), control), all.end());
    te_text_edit_dispose(control->edit);
    delete control;
}

int32_t nc_control_kind_get_f(nc_control_ref c) {
    if (!c) return 0;
    switch (nc_family(c)) {
    case NC_DEF_PUSH_BUTTON / 16:
        // Push buttons, check boxes and radio buttons share family 0 and are told apart by the low
        // three bits.
        return (c->definition & 7) == NC_DEF_CHECK_BOX      ? NC_KIND_CHECK_BOX
               : (c->definition & 7) == NC_DEF_RADIO_BUTTON ? NC_KIND_RADIO_BUTTON
                                                            : NC_KIND_PUSH_BUTTON;
    case NC_DEF_BEVEL_BUTTON_SMALL / 16: return NC_KIND_BEVEL_BUTTON;
    case NC_DEF_SLIDER / 16: return NC_KIND_SLIDER;
    case NC_DEF_PROGRESS_BAR / 16: return NC_KIND_PROGRESS_BAR;
    case NC_DEF_LITTLE_ARROWS / 16: return NC_KIND_LITTLE_ARROWS;
    case NC_DEF_SEPARATOR / 16: return NC_KIND_SEPARATOR;
    case NC_DEF_GROUP_BOX / 16: return NC_KIND_GROUP_BOX;
    case NC_DEF_EDIT_TEXT / 16: return NC_KIND_EDIT_TEXT;
    case NC_DEF_STATIC_TEXT / 16: return NC_KIND_STATIC_TEXT;
    case NC_DEF_POPUP_BUTTON / 16: return NC_KIND_POPUP_BUTTON;
    // An unknown definition has kind 0, which draws nothing and has no parts.
    default: return 0;
    }
}

void nc_control_draw(nc_control_ref c) {
    hg_port* port = hg_current_port_get();
    if (!c || !c->visible || !port) return;
    const hg_rect r = gm_rect_to_hg(c->rect);
    const int16_t state = nc_state(c);
    // A highlighted part shows as pressed. The inactive highlight is no part and falls back to the
    // dimmed state.
    const int16_t pressed =
        c->hilite != NC_PART_NONE && c->hilite != NC_HILITE_INACTIVE ? int16_t(HG_LOOK_PRESSED) : state;
    switch (nc_control_kind_get_f(c)) {
    case NC_KIND_PUSH_BUTTON:
        hg_look_push_button(port, r, c->title.c_str(), pressed);
        if (c->default_button) hg_look_default_ring(port, r);
        break;
    // Their looks draw over what is there: erased first, a title drawn again on its own (a click,
    // a value set) does not thicken.
    case NC_KIND_CHECK_BOX:
        hg_rect_draw(port, r, HG_ERASE);
        hg_look_check_box(port, r, c->title.c_str(), c->value, pressed);
        break;
    case NC_KIND_RADIO_BUTTON:
        hg_rect_draw(port, r, HG_ERASE);
        hg_look_radio_button(port, r, c->title.c_str(), c->value, pressed);
        break;
    case NC_KIND_BEVEL_BUTTON: {
        // A bevel without an icon shows its title, as a push button does.
        if (!c->bevel_icon) {
            // A nonzero value keeps the button looking pressed after release, which is how a
            // toggled bevel shows that it is on.
            hg_look_push_button(port, r, c->title.c_str(), c->value ? int16_t(HG_LOOK_PRESSED) : pressed);
            break;
        }
        hg_look_bevel_button(port, r, c->value ? int16_t(HG_LOOK_PRESSED) : pressed);
        // A height of 36 or more takes the 32-pixel icon, less takes the 16-pixel one, centred
        // either way: 40 high leaves 4 above the large icon, and 24 high leaves 4 above the small
        // one.
        const int16_t side = (c->rect.bottom - c->rect.top) >= 36 ? 32 : 16;
        const int16_t top = int16_t((c->rect.top + c->rect.bottom - side) / 2),
                      left = int16_t((c->rect.left + c->rect.right - side) / 2);
        const gm_2d_rect_type icon{top, left, int16_t(top + side), int16_t(left + side)};
        if (c->bevel_icon) gm_small_icon_plot(c->bevel_icon, &icon);
        break;
    }
    case NC_KIND_SLIDER:
        // The look draws the groove and the thumb only: the thumb's last place is erased first.
        hg_rect_draw(port, r, HG_ERASE);
        hg_look_slider(port, r, gm_rect_to_hg(nc_thumb_rect(c, c->value)), c->ticks, state);
        break;
    case NC_KIND_PROGRESS_BAR:
        // Shifted to start from zero: value 30 in the range 20..70 is passed as 10 of 50.
        hg_look_progress_bar(port, r, c->value - c->minimum, c->maximum - c->minimum, state);
        break;
    case NC_KIND_LITTLE_ARROWS:
        hg_look_little_arrows(port, r, c->hilite == NC_PART_UP ? 1 : c->hilite == NC_PART_DOWN ? 2 : 0, state);
        break;
    case NC_KIND_SEPARATOR: hg_look_separator(port, r, state); break;
    case NC_KIND_GROUP_BOX: hg_look_group_box(port, r, c->title.c_str(), state); break;
    case NC_KIND_EDIT_TEXT: {
        hg_look_edit_frame(port, r, state);
        if (c->focused && state != HG_LOOK_INACTIVE) hg_look_focus_ring(port, r, true);
        // Drawn into the current port, which may be an off-screen one.
        const hg_rgb back = hg_back_color_get(port);
        // Swapped by hand because nc_with_edit_port would recolour the record's own port instead
        // of the current one.
        hg_back_color_set(port, kEditBackground);
        te_text_edit_update(c->edit, &c->rect);
        hg_back_color_set(port, back);
        break;
    }
    case NC_KIND_STATIC_TEXT: nc_text_draw(c, port); break;
    case NC_KIND_POPUP_BUTTON: nc_popup_draw(c, port); break;
    default: break;
    }
}

void nc_control_reference_set(nc_control_ref c, void* reference) {
    if (c) c->reference = reference;
}
void* nc_control_reference_get_f(nc_control_ref c) { return c ? c->reference : nullptr; }

void nc_control_visibility_set(nc_control_ref c, bool visible) {
    // Only sets the flag. Showing or erasing the control on screen is left to the caller.
    if (c) c->visible = visible;
}
bool nc_control_visible_f(nc_control_ref c) { return c && c->visible; }

void nc_control_activate(nc_control_ref c) {
    if (!c || c->active) return;
    c->active = true;
    // Only a focused text is made active again. Deactivation leaves the focus flag alone, so the
    // focus survives the window going inactive and back.
    if (c->edit && c->focused) nc_with_edit_port(c, [&] { te_text_edit_activate(c->edit); });
}

void nc_control_deactivate(nc_control_ref c) {
    if (!c || !c->active) return;
    c->active = false;
    if (c->edit) nc_with_edit_port(c, [&] { te_text_edit_deactivate(c->edit); });
}

bool nc_control_active_f(nc_control_ref c) { return c && c->active && c->hilite != NC_HILITE_INACTIVE; }

void nc_control_hilite(nc_control_ref c, int16_t hilite) {
    // Repeated calls with the same highlight cost nothing, which the tracking loops rely on.
    if (!c || c->hilite == hilite) return;
    c->hilite = hilite;
    nc_redraw(c);
}
int16_t nc_control_hilite_get_f(nc_control_ref c) { return c ? c->hilite : int16_t(0); }

void nc_control_value_set(nc_control_ref c, int16_t value) {
    // Stores without drawing; nc_slider_track, for one, redraws by itself after this call.
    if (c) c->value = std::clamp(value, c->minimum, std::max(c->minimum, c->maximum));
}
int16_t nc_control_value_get_f(nc_control_ref c) { return c ? c->value : int16_t(0); }

void nc_control_minimum_set(nc_control_ref c, int16_t minimum) {
    if (!c) return;
    c->minimum = minimum;
    // Fits the old value into the new range. If the minimum passes the maximum for a while, the
    // value follows the minimum: 0..10 with value 4 and a new minimum of 20 gives 20, which a
    // later maximum of 40 leaves alone.
    nc_control_value_set(c, c->value);
}
int16_t nc_control_minimum_get_f(nc_control_ref c) { return c ? c->minimum : int16_t(0); }

void nc_control_maximum_set(nc_control_ref c, int16_t maximum) {
    if (!c) return;
    c->maximum = maximum;
    nc_control_value_set(c, c->value);
}
int16_t nc_control_maximum_get_f(nc_control_ref c) { return c ? c->maximum : int16_t(0); }

void nc_control_title_set(nc_control_ref c, const char* title) {
    if (!c) return;
    // The cut at NC_TITLE_MAX is what lets nc_control_title_get fit the title and its ending zero
    // into 256 bytes. A null title becomes an empty one.
    c->title.assign(title ? title : "", title ? std::min<size_t>(std::strlen(title), NC_TITLE_MAX) : 0);
}

void nc_control_title_get(nc_control_ref c, char* buffer) {
    if (!buffer) return;
    const size_t length = c ? c->title.size() : 0;
    if (length) std::memcpy(buffer, c->title.data(), length);
    buffer[length] = 0;
}

void nc_control_move(nc_control_ref c, int16_t h, int16_t v) {
    if (!c) return;
    // Shifts by the difference from the present corner, so the size is kept.
    gm_2d_rect_offset(&c->rect, int16_t(h - c->rect.left), int16_t(v - c->rect.top));
    nc_edit_rects_follow(c);
}

void nc_control_size(nc_control_ref c, int16_t width, int16_t height) {
    if (!c) return;
    // The top left corner stays put. A negative size becomes 0, so the rectangle never turns
    // inside out.
    c->rect.right = int16_t(c->rect.left + std::max<int16_t>(width, 0));
    c->rect.bottom = int16_t(c->rect.top + std::max<int16_t>(height, 0));
    nc_edit_rects_follow(c);
}

void nc_control_rect_get(nc_control_ref c, gm_2d_rect_type* rect) {
    // Leaves the caller's rectangle untouched for a null control.
    if (c && rect) *rect = c->rect;
}

void nc_push_button_default_set(nc_control_ref c, bool is_default) {
    if (c) c->default_button = is_default;
}

void nc_control_font_style_set(nc_control_ref c, int16_t font, int16_t size, int16_t style, int16_t just) {
    if (!c) return;
    c->font = font;
    c->size = size;
    c->style = style;
    c->just = just;
    c->font_style_set = true;
    // The editing record takes just the font and size. Style and justification matter to
    // nc_text_draw alone.
    te_text_edit_font_set(c->edit, font, size);
}

int16_t nc_control_part_at_f(nc_control_ref c, gm_2d_point_type point) {
    if (!c || !c->visible || !nc_control_active_f(c) || !gm_2d_point_in_rect(point, &c->rect)) return NC_PART_NONE;
    switch (nc_control_kind_get_f(c)) {
    case NC_KIND_PUSH_BUTTON:
    case NC_KIND_BEVEL_BUTTON: return NC_PART_BUTTON;
    case NC_KIND_CHECK_BOX:
    case NC_KIND_RADIO_BUTTON: return NC_PART_CHECK_BOX;
    case NC_KIND_SLIDER: return NC_PART_INDICATOR;
    case NC_KIND_LITTLE_ARROWS: return nc_arrow_part_at(c, point);
    case NC_KIND_EDIT_TEXT: return NC_PART_EDIT_TEXT;
    case NC_KIND_POPUP_BUTTON: return NC_PART_MENU;
    default: return NC_PART_NONE;
    }
}

nc_control_ref nc_control_find_f(int16_t window, gm_2d_point_type point, int16_t* part) {
    const auto& all = nc_controls();
    // Walks from the newest to the oldest, so the topmost control wins. Inactive and passive
    // controls are answered too, with part 0, and cover what lies below: a group box made after
    // the buttons inside it would keep clicks from them.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        nc_control_ref c = *it;
        if (c->window != window || !c->visible || !gm_2d_point_in_rect(point, &c->rect)) continue;
        if (part) *part = nc_control_part_at_f(c, point);
        return c;
    }
    if (part) *part = NC_PART_NONE;
    return nullptr;
}

int16_t nc_control_handle_click_f(nc_control_ref c, gm_2d_point_type point, int32_t modifiers, nc_action_proc action) {
    // The part is settled at the press point, and hidden, inactive or passive controls end here,
    // so the trackers can assume a live one.
    const int16_t part = nc_control_part_at_f(c, point);
    if (part == NC_PART_NONE) return NC_PART_NONE;
    switch (part) {
    case NC_PART_BUTTON:
    case NC_PART_CHECK_BOX: return nc_button_track(c, point, part, action);
    case NC_PART_UP:
    case NC_PART_DOWN: return nc_arrows_track(c, point, action);
    case NC_PART_INDICATOR: return nc_slider_track(c, point, action);
    case NC_PART_MENU: return nc_popup_track(c, point);
    case NC_PART_EDIT_TEXT:
        nc_with_edit_port(c, [&] { te_text_edit_click_e(c->edit, point, (modifiers & HE_SHIFT_KEY) != 0); });
        return NC_PART_EDIT_TEXT;
    default: return NC_PART_NONE;
    }
}

int16_t nc_control_track_f(nc_control_ref c, gm_2d_point_type point, nc_action_proc action) {
    if (!c) return NC_PART_NONE;
    // If the button is already up there is nothing to follow: no action runs and no value changes.
    // Otherwise the click is tracked without modifiers.
    if (he_button_f()) return nc_control_handle_click_f(c, point, 0, action);
    return nc_control_part_at_f(c, point);
}

gm_2d_point_type nc_mouse_track_f(gm_2d_point_type start, bool repeat,
                                  void (*follow)(gm_2d_point_type at, bool timed, void* data), void* data) {
    // The last known place, in local coordinates. Each turn converts with the current port, so the
    // follow callback must leave that port as it found it.
    gm_2d_point_type at = start;
    uint32_t idle = 0, since_step = 0;
    for (;;) {
        if (!he_button_f()) return at;
        gm_2d_point_type global = at;
        gm_2d_point_local_to_global(&global);
        // A one-pixel box around the last place, in global coordinates: a mouse at v 50, h 80
        // gives 50..51 by 80..81. It goes with the wait so that leaving it can be reported as a
        // move.
        const hs_rect box{global.v, global.h, int16_t(global.v + 1), int16_t(global.h + 1)};
        const uint32_t before = hs_ticks_f();
        EventRecord event{};
        const bool came = he_event_next_wait_f(HE_M_UP_MASK | HE_OS_MASK, &event, 1, &box);
        // Measured rather than assumed, as a wait may take longer than the one tick asked for.
        const uint32_t waited = hs_ticks_f() - before;
        if (came) {
            const bool moved =
                event.what == HE_OS_EVT && (event.message >> HE_OS_EVT_MESSAGE_SHIFT) == HE_MOUSE_MOVED_MESSAGE;
            // The mask lets in other system events besides mouse moves; those are dropped.
            if (event.what != HE_MOUSE_UP && !moved) continue;
            idle = 0;
            gm_2d_point_type local{event.where.v, event.where.h};
            gm_2d_point_global_to_local(&local);
            // Runs for the release as well, so the callback sees the final place before the loop
            // ends with it.
            if (!gm_points_equal_f(local, at)) {
                at = local;
                follow(at, false, data);
            }
            if (event.what == HE_MOUSE_UP) return at;
            continue;
        }
        // Just the waits that ended without an event are counted. Moves reset the idle time but
        // not the repeat time, so a small movement does not restart the wait for the next repeat.
        idle += waited;
        since_step += waited;
        if (repeat && since_step >= NC_REPEAT_TICKS) {
            since_step = 0;
            follow(at, true, data);
        }
        // A second way out besides the release, judged from the time since the last mouse event;
        // it answers the last place known.
        if (wm_input_ended_f(idle)) return at;
    }
}

// ---- edit texts ----

void nc_edit_text_set(nc_control_ref c, const char* text) {
    if (!c || !c->edit) return;
    const size_t length = text ? std::min<size_t>(std::strlen(text), TE_MAX_LENGTH) : 0;
    nc_with_edit_port(c, [&] { te_text_edit_text_set_e(c->edit, text ? text : "", int32_t(length)); });
}

void nc_edit_text_get(nc_control_ref c, char* buffer, int32_t size) {
    if (!buffer || size <= 0) return;
    // Ended first, so the early return below leaves an empty string.
    buffer[0] = 0;
    if (!c || !c->edit) return;
    // Leaves room for the ending zero: a 14-byte text and a size of 10 give 9 bytes and the zero.
    const int32_t length = std::min<int32_t>(te_text_edit_text_size_get_f(c->edit), size - 1);
    if (length > 0) std::memcpy(buffer, *te_text_edit_text_get_e(c->edit), size_t(length));
    buffer[length] = 0;
}

void nc_edit_text_selection_set(nc_control_ref c, int32_t start, int32_t end) {
    if (c && c->edit) nc_with_edit_port(c, [&] { te_text_edit_selection_set(c->edit, start, end); });
}

te_text_edit_hndl nc_edit_text_record_get_f(nc_control_ref c) { return c ? c->edit : te_text_edit_hndl(); }

void nc_control_keyboard_focus_set(nc_control_ref c, bool focused) {
    if (!c || !c->edit || c->focused == focused) return;
    // Recorded even while the control is inactive. The editing record is then left deactivated
    // until nc_control_activate finds the flag set.
    c->focused = focused;
    nc_with_edit_port(c, [&] {
        if (focused && c->active)
            te_text_edit_activate(c->edit);
        else
            te_text_edit_deactivate(c->edit);
    });
}

int16_t nc_control_key_f(nc_control_ref c, int16_t, uint8_t character, int32_t modifiers) {
    if (!c || !c->edit || !c->focused) return NC_PART_NONE;
    // Plain characters always count as taken; only a command key can be refused, which leaves it
    // to the caller.
    bool taken = true;
    nc_with_edit_port(c, [&] {
        if (modifiers & HE_CMD_KEY)
            taken = te_text_edit_command_key_f(c->edit, character);
        else
            te_text_edit_key_e(c->edit, character);
    });
    return taken ? NC_PART_EDIT_TEXT : NC_PART_NONE;
}

void nc_window_controls_idle(int16_t window) {
    // Only controls with an editing record can gain the focus flag, so the other kinds are passed
    // over here.
    for (nc_control_ref c : nc_controls())
        if (c->window == window && c->focused && c->visible) nc_with_edit_port(c, [&] { te_text_edit_idle(c->edit); });
}
