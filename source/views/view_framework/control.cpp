/*
 * Keeps a view and its native control in step: changes to visibility, activity, size, value, range
 * or title are passed to the control and, as needed, to the base view. The control pointer is null
 * until creation succeeds and again after disposal, so methods test it and fall back on the view
 * alone. Native values are 16 bits wide, so larger ones are divided by a scale that the maximum
 * sets; a large maximum must therefore be set before the values that depend on it.
 */
#include "view_framework/control.h"

#include <algorithm>
#include <cstring>

#include "core/environment_state.h"
#include "core/error_manager.h"

namespace {

constexpr int32_t kControlShortMax = 32767;
constexpr int16_t kMacOsX = 0x1000;

bool control_appearance_f() { return en_appearance_version > 0; }

// Out-of-range values stop at the limit instead of wrapping: 40000 becomes 32767.
int16_t control_short_f(int32_t value) { return int16_t(std::clamp<int32_t>(value, -32768, kControlShortMax)); }

} // namespace

bool ctl_control_class::control_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                                       int16_t right, const char* title, int16_t definition, int32_t value,
                                       int32_t minimum, int32_t maximum, void* reference) {
    // Set before the view's init, so an override called meanwhile finds no native control.
    scale_ = 1;
    control_ = nullptr;
    if (control_view_init_e(parent, id, top, left, bottom, right, title, 0)) return true;
    gm_2d_rect_type rect{};
    plain_bounds_get(&rect);
    // The starting value and range are clamped, not scaled; only max_set brings in a scale.
    control_ = nc_control_create_f(int16_t(window_id_find_f()), &rect, "", true, control_short_f(value),
                                   control_short_f(minimum), control_short_f(maximum), definition,
                                   reference ? reference : this);
    if (!control_) return em_error_occurred_f();
    // Whatever reference the creation used, the control now leads back to this view, which
    // buttons_repeat_action relies on.
    nc_control_reference_set(control_, this);
    if (title) nc_control_title_set(control_, title);
    return em_error_occurred_f();
}

// Calls the base calculation directly, so a subclass's widening, such as the default ring, stays
// out of the native rectangle. The stored bounds are put back afterwards.
void ctl_control_class::plain_bounds_get(gm_2d_rect_type* rect) {
    gm_2d_rect_type kept{};
    bounds_get(&kept);
    ve_view_class::bounds_calc();
    bounds_get(rect);
    bounds_set(&kept);
}

void ctl_control_class::dispose() {
    nc_control_dispose(control_);
    // Cleared before the base class disposes the view, so nothing called from there uses the old
    // control.
    control_ = nullptr;
    ctv_control_view::dispose();
}

void ctl_control_class::clear(const gm_2d_rect_type* rect) { ctv_control_view::clear(rect); }

void ctl_control_class::update(bool) { ctv_control_view::update(false); }

void ctl_control_class::draw() {
    if (!control_ || !visable_f()) return;
    in_view_port([&] { nc_control_draw(control_); });
}

void ctl_control_class::hide() {
    if (control_) {
        current_view_push_set();
        nc_control_visibility_set(control_, false);
        current_view_pop();
        // On these systems the parent also clears and redraws the area the control covered.
        if (en_mac_system_version >= kMacOsX) {
            if (ve_view_class* parent = parent_get_f()) {
                gm_2d_rect_type clip{};
                clip_rect_get(&clip);
                parent->clear(&clip);
                parent->touch(&clip);
            }
        }
    }
    ctv_control_view::hide();
}

void ctl_control_class::show() {
    if (control_) {
        // The active or inactive look is set first, so the control does not appear in an outdated
        // state.
        activity_show();
        in_view_port([&] { nc_control_visibility_set(control_, true); });
    }
    ctv_control_view::show();
}

void ctl_control_class::activate() {
    ctv_control_view::activate();
    // A hidden control is left alone; show() brings its look up to date later.
    if (visable_f()) activity_show();
}

void ctl_control_class::deactivate() {
    ctv_control_view::deactivate();
    if (visable_f()) activity_show();
}

void ctl_control_class::activity_show() {
    if (!control_) return;
    const bool on = active_get_f() && enable_get_f();
    // The control redraws in its own window, whichever port is current.
    in_view_port([&] {
        // With Appearance the control is activated or deactivated as well; without it the
        // highlight alone shows the state.
        if (control_appearance_f()) on ? nc_control_activate(control_) : nc_control_deactivate(control_);
        nc_control_hilite(control_, on ? int16_t(NC_PART_NONE) : int16_t(NC_HILITE_INACTIVE));
    });
}

// Reports whether a part was hit but sends no message; the button classes override it to do that.
bool ctl_control_class::click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t) {
    if (!visable_f() || !enable_get_f() || !control_appearance_f() || !control_) return false;
    int16_t part = NC_PART_NONE;
    in_view_port([&] { part = nc_control_handle_click_f(control_, *point, modifiers, nullptr); });
    return part != NC_PART_NONE;
}

void ctl_control_class::enable_change(bool enabled) {
    // Compared before the base call, which changes what enable_get_f answers.
    const bool changed = enabled != enable_get_f();
    ctv_control_view::enable_change(enabled);
    if (changed) activity_show();
}

void ctl_control_class::resize() {
    if (!control_) {
        ctv_control_view::resize();
        return;
    }
    // The old area must be marked for redrawing before the bounds change.
    if (visable_f()) touch(nullptr);
    ctv_control_view::resize();
    // The native control gets the plain bounds; the bounds_calc call at the end restores any
    // widening by a subclass.
    ve_view_class::bounds_calc();
    gm_2d_rect_type bounds{};
    bounds_get(&bounds);
    in_view_port([&] {
        if (control_appearance_f()) nc_control_visibility_set(control_, visable_f());
        nc_control_move(control_, bounds.left, bounds.top);
        nc_control_size(control_, int16_t(bounds.right - bounds.left), int16_t(bounds.bottom - bounds.top));
        if (control_appearance_f()) nc_control_visibility_set(control_, visable_get_f());
    });
    bounds_calc();
}

int32_t ctl_control_class::value_get_f() {
    // The division's remainder is lost: with a scale of 4, 10 is kept as 2 and reads back as 8.
    if (control_) return int32_t(nc_control_value_get_f(control_)) * scale_;
    return ctv_control_view::value_get_f();
}

void ctl_control_class::value_set(int32_t value) {
    if (!control_) {
        ctv_control_view::value_set(value);
        return;
    }
    // A new value shows at once, as a click's does: a radio button turned off by its group's
    // parent must not stay drawn on until the next update.
    const int16_t before = nc_control_value_get_f(control_);
    in_view_port([&] {
        nc_control_value_set(control_, control_short_f(value / scale_));
        // Compares what the control really holds, so a new value that scales to the same number
        // causes no redraw.
        if (nc_control_value_get_f(control_) != before && visable_f()) nc_control_draw(control_);
    });
}

void ctl_control_class::min_set(int32_t minimum) {
    if (minimum == min_get_f()) return;
    if (control_) in_view_port([&] { nc_control_minimum_set(control_, control_short_f(minimum / scale_)); });
    ctv_control_view::min_set(minimum);
}

void ctl_control_class::max_set(int32_t maximum) {
    if (maximum == max_get_f()) return;
    // A maximum of 100000 gives 100000 / 32767 + 1 = 4 and a native maximum of 25000. The added 1
    // keeps the quotient within 16 bits.
    scale_ = maximum <= kControlShortMax ? 1 : maximum / kControlShortMax + 1;
    if (control_) in_view_port([&] { nc_control_maximum_set(control_, control_short_f(maximum / scale_)); });
    ctv_control_view::max_set(maximum);
}

void ctl_control_class::string_get(char* buffer, int16_t) {
    if (!buffer) return;
    // Emptied first, so a view without a control yields an empty string.
    buffer[0] = 0;
    if (control_) nc_control_title_get(control_, buffer);
}

void ctl_control_class::title_set(const char* text) {
    if (control_) {
        char present[256];
        string_get(present, int16_t(sizeof present));
        // An unchanged title skips the native call and the redraw, though the base class is still
        // told.
        if (std::strcmp(present, text) != 0) {
            nc_control_title_set(control_, text);
            // The native control paints over its background: the old title goes with the parent's.
            gm_2d_rect_type clip{};
            clip_rect_get(&clip);
            if (ve_view_class* parent = parent_get_f()) {
                parent->clear(&clip);
                parent->touch(&clip);
            }
        }
    }
    ctv_control_view::title_set(text);
}

bool ctl_control_class::string_set_e(const char* text) {
    // Unlike title_set, this neither compares the text nor redraws the parent, and the base view's
    // title is not updated.
    if (control_) nc_control_title_set(control_, text);
    return em_error_occurred_f();
}
