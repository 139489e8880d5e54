/*
 * Builds a panel that edits one angle with a dial, a number field and arrows, beside a small
 * display of a turned axis. The dial holds the current angle and limits: the getters read them
 * there, and the setters pass changes to both dial and field. Actions in the parts arrive in
 * childs_message_f, which brings dial and field into line and reports angle changes through tell
 * with the dial's message numbers, whichever part was used. create_e must have made the parts
 * first; until then the getters answer 0 and the value and limit setters do nothing.
 */
#include "widgets/axis_edit_widget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/strings.h"
#include "platform/graphics_manager.h"
#include "quaternion/matrix_stack.h"
#include "view_framework/control_view.h"
#include "view_framework/numeric_edits.h"
#include "view_framework/simple_controls.h"
#include "view_framework/up_down_and_slider.h"
#include "widgets/angle_widget.h"
#include "widgets/bars_internal.h"

namespace {

constexpr int16_t kAxisDotRadius = 2;
// 24 sides of 15 degrees make the full 360 of the ring in draw, so the two constants must change
// together.
constexpr int32_t kPlaneSides = 24;
constexpr float kPlaneStep = 15.0f;
constexpr gm_color_type kAxisDisabledGrey{40000, 40000, 40000, 0};
constexpr gm_color_type kAxisBlack{0, 0, 0, 0};
constexpr uint32_t kAxisFewColours = 4;
constexpr int16_t kAxisPatternGrey = 4;
constexpr int16_t kAxisFont = 1, kAxisTextSize = 9;
constexpr int16_t kArrowsWidth = 13, kArrowsHeight = 23, kArrowsGap = 5;

gm_color_type axis_colour_of(int16_t axis) {
    switch (axis) {
    case 0: return {65535, 0, 0, 0};
    case 1: return {0, 65535, 0, 0};
    case 2: return {0, 0, 65535, 0};
    default: return kAxisBlack;
    }
}

// Halves go away from zero, 2.5 to 3 and -2.5 to -3, which keeps the ring symmetrical about its
// centre.
int16_t rounded(float x) { return int16_t(std::lround(x)); }

} // namespace

// The axis display ----------------------------------------------------------------------------------

axd_axis_display_class* axd_axis_display_class::axis_display_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                                      int16_t left, int16_t bottom, int16_t right,
                                                                      bool show_plane, int16_t plane_axis) {
    return ctv_create_f<axd_axis_display_class>([&](axd_axis_display_class* d) {
        return d->axis_display_init_e(parent, id, top, left, bottom, right, show_plane, plane_axis);
    });
}

bool axd_axis_display_class::axis_display_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                 int16_t bottom, int16_t right, bool show_plane, int16_t plane_axis) {
    // The fields are set before the base init, so that anything it calls finds them ready. The
    // quaternion of 1 and a zero vector leaves the axis unturned.
    show_plane_ = show_plane;
    axis_ = {1, 0, 0};
    transforms_ = inverse_ = {1, {0, 0, 0}};
    plane_axis_ = plane_axis;
    return init_view_item_e(parent, id, AXD_ITEM_KIND, top, left, bottom, right, 0, nullptr);
}

void axd_axis_display_class::transforms_set(const quaternion& q) {
    transforms_ = q;
    // inverse_ has to change together with transforms_.
    qt_invert(&inverse_, &q);
    wg_item_redraw_now(this);
}

void axd_axis_display_class::draw() {
    gm_2d_rect_type b{};
    bounds_get(&b);
    // The radius comes from the height alone; the 18 by 18 display made in create_e gets 9.
    const int16_t r = int16_t((b.bottom - b.top) / 2);
    gm_color_rgb_foreground_set(&colour_);
    coord3 a{};
    qt_xform(&transforms_, &a, 1, &axis_);
    const int16_t h = int16_t(b.left + r + 1), v = int16_t(b.top + r);
    gm_2d_circle_fill(h, v, kAxisDotRadius);
    gm_2d_move_to(h, v);
    gm_2d_line(int16_t(int32_t(r * a.x)), int16_t(int32_t(-r * a.y)));
    if (show_plane_) {
        const bool enabled = enable_get_f();
        // A disabled ring is grey when more than four colours are available; otherwise a pattern
        // takes the place of the grey.
        if (enabled)
            gm_color_foreground_set(1);
        else if (gm_colors_available_current_get_f() > kAxisFewColours)
            gm_color_rgb_foreground_set(&kAxisDisabledGrey);
        else
            gm_pattern_and_line_style_set(kAxisPatternGrey);
        const int16_t big_r = int16_t(r - 2);
        const int16_t ch = int16_t(b.left + big_r + 2), cv = int16_t(b.top + big_r + 2);
        // The start is a unit vector on an axis other than plane_axis_. On that axis itself the
        // rotation below would leave it in place and the ring would shrink to a point.
        const coord3 start = plane_axis_ == 0 ? coord3{0, 0, 1} : plane_axis_ == 1 ? coord3{1, 0, 0} : coord3{0, 1, 0};
        matrix orientation;
        qt_to_mx(orientation, &transforms_);
        // Runs to kPlaneSides inclusive: point 24 lies at 360 degrees, on point 0 again, and
        // closes the ring.
        for (int32_t i = 0; i <= kPlaneSides; ++i) {
            mx_push();
            // Each point reloads the orientation and turns by its whole angle, so rounding errors
            // do not add up around the ring. The push and pop keep the matrix that was on the
            // stack.
            mx_load(orientation);
            mx_rotate(float(i) * kPlaneStep, plane_axis_);
            coord3 p{};
            mx_xform(&p, 1, &start);
            mx_pop();
            const int16_t ph = int16_t(ch + rounded(p.x * big_r)), pv = int16_t(cv - rounded(p.y * big_r));
            if (i == 0)
                gm_2d_move_to(ph, pv);
            else
                gm_2d_line_to(ph, pv);
        }
        gm_line_size_set(1, 1);
        // The grey or the pattern would otherwise carry over into later drawing.
        if (!enabled) {
            gm_color_rgb_foreground_set(&kAxisBlack);
            gm_pattern_and_line_style_set(1);
        }
    }
    vic_view_item_class::draw();
}

// The axis edit widget ---------------------------------------------------------------------------------

aew_axis_edit_widget* aew_axis_edit_widget::aew_axis_edit_widget_create_f(ve_view_class* parent, int16_t id,
                                                                          int16_t top, int16_t left, int16_t bottom,
                                                                          int16_t right, const char* title,
                                                                          const gm_color_type& colour, int16_t axis) {
    return ctv_create_f<aew_axis_edit_widget>([&](aew_axis_edit_widget* w) {
        return w->aew_axis_edit_widget_init_e(parent, id, top, left, bottom, right, title, colour, axis);
    });
}

aew_axis_edit_widget* aew_axis_edit_widget::axis_edit_widget_create_from_template_f(ven_view_enclosure_class* enclosure,
                                                                                    int16_t item, int16_t axis) {
    gm_2d_rect_type r{};
    char title[AEW_TITLE_SIZE] = "";
    // The template gives the place and the title, and its item number also becomes the widget's
    // id. Without the item there is no widget.
    if (!ctv_template_item_get_f(enclosure, item, &r, title)) return nullptr;
    return aew_axis_edit_widget_create_f(enclosure, item, r.top, r.left, r.bottom, r.right, title, axis_colour_of(axis),
                                         axis);
}

bool aew_axis_edit_widget::aew_axis_edit_widget_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                       int16_t bottom, int16_t right, const char* title,
                                                       const gm_color_type& colour, int16_t axis) {
    // The parts stay null until create_e makes them, and the methods that use them rely on that.
    // colour_, axis_ and title_ are stored before the panel init because create_e reads them.
    dial_ = nullptr;
    field_ = nullptr;
    arrows_ = nullptr;
    lock_icon_ = nullptr;
    border_ = nullptr;
    display_ = nullptr;
    locked_ = false;
    step_ = AEW_STEP;
    colour_ = colour;
    axis_ = axis;
    st_str_copy_f(title_, title ? title : "", AEW_TITLE_SIZE);
    return init_panel_e(parent, id, AEW_PANEL_KIND, top, left, bottom, right, nullptr);
}

// True means failure. The first part that cannot be made ends the method and leaves the later ones
// null.
bool aew_axis_edit_widget::create_e() {
    text_font_set(kAxisFont);
    text_size_set(kAxisTextSize);
    gm_2d_rect_type b{};
    bounds_get(&b);
    const int16_t h = int16_t(b.bottom - b.top), i = AEW_FIELD_INSET;
    lock_icon_ =
        siv_small_icon_view::small_icon_view_create_f(this, AEW_PART_LOCK, 15, -17, 26, -5, AEW_ICON_UNLOCKED, 1, 0);
    if (!lock_icon_) return true;
    // The constants give top -28, left -18 and -5 for bottom and right, so 23 high and 13 wide.
    // The field's right edge at -23 leaves another gap of 5.
    arrows_ = udc_up_down_control_class::up_down_control_create_f(
        this, AEW_PART_ARROWS, int16_t(-kArrowsGap - kArrowsHeight), int16_t(-kArrowsGap - kArrowsWidth), -kArrowsGap,
        -kArrowsGap);
    if (!arrows_) return true;
    field_ = fte_float_edit_view_class::float_edit_view_create_f(
        this, AEW_PART_FIELD, int16_t(i - 16), int16_t(3 - i), int16_t(i - 3),
        int16_t(-kArrowsGap - kArrowsWidth - kArrowsGap), "", true);
    if (!field_) return true;
    display_ = axd_axis_display_class::axis_display_create_f(this, AEW_PART_DISPLAY, 18, 5, 36, 23, true, axis_);
    if (!display_) return true;
    dial_ = anw_angle_widget::angle_widget_create_f(this, AEW_PART_DIAL, 14, 23, int16_t(2 * i - 12),
                                                    int16_t(h + 2 * i - 2));
    if (!dial_) return true;
    dial_->angle_bar_colour_set(colour_);
    border_ = bdv_border_view::create_border_view_f(this, AEW_PART_BORDER, 6, 2, -2, -2, title_);
    return border_ == nullptr;
}

// Read from the dial and not the field, which shows a limit while that limit is dragged and is
// blank when disabled.
float aew_axis_edit_widget::float_value_get_f() { return dial_ ? dial_->float_value_get_f() : 0.0f; }
float aew_axis_edit_widget::float_min_get_f() { return dial_ ? dial_->float_min_get_f() : 0.0f; }
float aew_axis_edit_widget::float_max_get_f() { return dial_ ? dial_->float_max_get_f() : 0.0f; }

void aew_axis_edit_widget::float_value_set(float degrees) {
    if (!dial_ || !field_) return;
    const float upper = dial_->float_max_get_f(), lower = dial_->float_min_get_f();
    // Clamped here so that both parts get the same number: with limits of ±90, 120 becomes 90 in
    // the dial and in the field.
    const float v = degrees > upper ? upper : degrees < lower ? lower : degrees;
    dial_->float_value_set(v);
    field_->float_value_set(v);
}

void aew_axis_edit_widget::float_min_set(float degrees) {
    if (!dial_ || !field_) return;
    dial_->float_min_set(degrees);
    field_->float_min_set(degrees);
}

void aew_axis_edit_widget::float_max_set(float degrees) {
    if (!dial_ || !field_) return;
    dial_->float_max_set(degrees);
    field_->float_max_set(degrees);
}

void aew_axis_edit_widget::enable_limits() {
    if (dial_) dial_->enable_limits();
}

void aew_axis_edit_widget::disable_limits() {
    if (dial_) dial_->disable_limits();
}

void aew_axis_edit_widget::reference_axis_set(const coord3& axis) {
    if (display_) display_->axis_set(axis);
}

void aew_axis_edit_widget::axis_colour_set(const gm_color_type& colour) {
    if (display_) display_->axis_color_set(colour);
}

void aew_axis_edit_widget::axis_transforms_set(const quaternion& q) {
    if (display_) display_->transforms_set(q);
}

dtc_data_class* aew_axis_edit_widget::lock() {
    // The test of locked_ keeps a second call from overwriting the saved angle and limits.
    if (!locked_ && dial_ && field_) {
        locked_ = true;
        saved_value_ = dial_->float_value_get_f();
        saved_upper_ = dial_->float_max_get_f();
        saved_lower_ = dial_->float_min_get_f();
        // From limits of ±90 and an angle of 30, all three end at 0, which holds the dial still.
        // The field's own limits are left alone, so unlock has none to put back there.
        dial_->float_value_set(0.0f);
        dial_->float_max_set(0.0f);
        dial_->float_min_set(0.0f);
        field_->float_value_set(0.0f);
        if (lock_icon_) lock_icon_->value_change(1);
    }
    enable_change(false);
    // enable_change has just disabled the icon with the other parts, but it must stay usable while
    // they are off.
    if (lock_icon_) lock_icon_->enable_change(true);
    return this;
}

dtc_data_class* aew_axis_edit_widget::unlock() {
    if (locked_ && dial_ && field_) {
        locked_ = false;
        if (lock_icon_) lock_icon_->value_change(0);
        // The limits in an order the crossing rules leave as given.
        if (saved_upper_ >= dial_->float_min_get_f()) {
            dial_->float_max_set(saved_upper_);
            dial_->float_min_set(saved_lower_);
        } else {
            // From limits locked at 0, a saved range of -60 to -30 comes here: the minimum goes to
            // -60, then the maximum to -30. With the maximum first, it would cross the minimum and
            // the dial would change it.
            dial_->float_min_set(saved_lower_);
            dial_->float_max_set(saved_upper_);
        }
        // The angle comes last because the dial clamps it to the limits in force.
        dial_->float_value_set(saved_value_);
        field_->float_value_set(saved_value_);
    }
    enable_change(true);
    return this;
}

void aew_axis_edit_widget::enable_change(bool enabled) {
    for (ve_view_class* part :
         {static_cast<ve_view_class*>(border_), static_cast<ve_view_class*>(dial_), static_cast<ve_view_class*>(field_),
          static_cast<ve_view_class*>(arrows_), static_cast<ve_view_class*>(lock_icon_)})
        if (part) part->enable_change(enabled);
    if (!display_ || !field_ || !dial_) return;
    if (enabled) {
        display_->show();
        // Disabling blanked the field, so its number is written again from the dial, which kept
        // it.
        field_->float_value_set(dial_->float_value_get_f());
    } else {
        display_->hide();
        field_->text_set_e(" ", 1);
    }
}

// Null parts are skipped, so this also works when create_e stopped partway.
void aew_axis_edit_widget::hide() {
    for (ve_view_class* part : {static_cast<ve_view_class*>(dial_), static_cast<ve_view_class*>(field_),
                                static_cast<ve_view_class*>(arrows_), static_cast<ve_view_class*>(lock_icon_),
                                static_cast<ve_view_class*>(border_), static_cast<ve_view_class*>(display_)})
        if (part) part->hide();
    pnl_panel_class::hide();
}

void aew_axis_edit_widget::show() {
    for (ve_view_class* part : {static_cast<ve_view_class*>(dial_), static_cast<ve_view_class*>(field_),
                                static_cast<ve_view_class*>(arrows_), static_cast<ve_view_class*>(lock_icon_),
                                static_cast<ve_view_class*>(border_), static_cast<ve_view_class*>(display_)})
        if (part) part->show();
    pnl_panel_class::show();
}

// Goes straight to the ve_view_class calculation, while hide, show and resize use the panel's
// versions.
void aew_axis_edit_widget::bounds_calc() { ve_view_class::bounds_calc(); }

void aew_axis_edit_widget::resize() {
    pnl_panel_class::resize();
    wg_item_redraw_now(lock_icon_);
    wg_item_redraw_now(display_);
}

int32_t aew_axis_edit_widget::childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) {
    if (!sender || !dial_ || !field_) return 0;
    const int32_t part = child_relative_id_get_f(sender->id_get_f());
    if (locked_ && (part == AEW_PART_DIAL || part == AEW_PART_FIELD || part == AEW_PART_ARROWS)) return 0;
    // Set before any call of tell, so that code run by the message can already see whether the
    // number was typed.
    typed_ = part == AEW_PART_FIELD;
    switch (part) {
    case AEW_PART_DIAL: {
        // While a limit is dragged the field shows that limit. The end messages 2 and 5 select the
        // angle, so the field returns to it when the drag is over.
        const float shown = message <= ANW_MESSAGE_LOWER_MOVE ? dial_->float_min_get_f()
                            : message == ANW_MESSAGE_UPPER_BEGIN || message == ANW_MESSAGE_UPPER_MOVE
                                ? dial_->float_max_get_f()
                                : dial_->float_value_get_f();
        field_->float_set(shown, 1);
        if (message == ANW_MESSAGE_LOWER_END) field_->float_min_set(dial_->float_min_get_f());
        if (message == ANW_MESSAGE_UPPER_END) field_->float_max_set(dial_->float_max_get_f());
        // value is passed on unchanged, so for a move it is still the address of the mouse point
        // and lasts only for this call.
        tell(message, value);
        break;
    }
    case AEW_PART_FIELD: {
        float typed = 0.0f;
        field_->float_get_f(&typed);
        const float lo = field_->float_min_get_f(), hi = field_->float_max_get_f();
        // std::clamp needs lo to be no greater than hi. Otherwise the min and max pair clamps to
        // the reversed range: lo 10 and hi -10 turn 50 into 10.
        const float result = hi > lo ? std::clamp(typed, lo, hi) : std::max(std::min(typed, lo), hi);
        dial_->float_value_set(result);
        // The field is rewritten only when the result sits on a limit: with ±90, 120 becomes 90,
        // while 45 leaves the typed text alone.
        if (result == lo || result == hi) field_->float_value_set(result);
        // Typing involves no drag, so the three messages of one are sent in a row. The move
        // carries 0 here and not a point's address, so a receiver must check it before use.
        for (int32_t m : {ANW_MESSAGE_VALUE_BEGIN, ANW_MESSAGE_VALUE_MOVE, ANW_MESSAGE_VALUE_END}) tell(m, 0);
        break;
    }
    case AEW_PART_ARROWS:
        if (message == UDC_MESSAGE_TRACK_START) {
            tell(ANW_MESSAGE_VALUE_BEGIN, 0);
        } else if (message == UDC_MESSAGE_TRACK_END) {
            tell(ANW_MESSAGE_VALUE_END, 0);
        } else if (message == UDC_MESSAGE_STEP) {
            const float v = dial_->float_value_get_f();
            // A value below 1 steps down and others step up, stopping at the field's limit: with a
            // step of 2 and a maximum of 90, 89 goes to 90.
            const float next = value < 1 ? std::max(v - step_, field_->float_min_get_f())
                                         : std::min(v + step_, field_->float_max_get_f());
            dial_->float_value_set(next);
            field_->float_set(next, 2);
            tell(ANW_MESSAGE_VALUE_MOVE, 0);
        }
        break;
    case AEW_PART_LOCK:
        locked_ = value != 0;
        if (locked_)
            lock();
        else
            unlock();
        tell(AEW_MESSAGE_LOCK, locked_ ? 1 : 0);
        break;
    default: break;
    }
    return 0;
}
