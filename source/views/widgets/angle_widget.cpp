/*
 * Implements a dial control on which the mouse edits an angle and its two limits. A click finds
 * what lies under the point and starts one of three drags; each stores its start values, then
 * drag_follow repeats a step, a message to the parent and a redraw until the mouse wait ends it.
 * Away from the centre and within reach, the steps turn the point into degrees and pass it to the
 * setters, which clamp the angle between the limits. Drawing and hit testing share
 * radial_position_f, which needs the centre and radius that resize works out.
 */
#include "widgets/angle_widget.h"

#include <cmath>

#include "platform/graphics_manager.h"
#include "widgets/bars_internal.h"

// Shared by all angle widgets. The limit setters compare the sign of the last limit with the new
// one to recognise a handle dragged over the top of the dial, where degrees jump between 180 and
// -180.
float anw_angle_widget::last_upper_ = 1.0f;
float anw_angle_widget::last_lower_ = -1.0f;

namespace {

constexpr float kDialHalfTurn = 180.0f;
constexpr gm_color_type kDialBlack{0, 0, 0, 0};

int32_t dial_distance_squared(gm_2d_point_type a, gm_2d_point_type b) {
    const int32_t dh = a.h - b.h, dv = a.v - b.v;
    return dh * dh + dv * dv;
}

} // namespace

// Whole turns are dropped first and the rest is cut off at the half turn, not wrapped: 400 gives
// 40, but 270 gives 180 and not -90.
float anw_limit_reduce_f(float x) {
    float limit = std::fmod(x, 360.0f);
    if (limit > kDialHalfTurn)
        limit = kDialHalfTurn;
    else if (x < -kDialHalfTurn)
        limit = -kDialHalfTurn;
    return limit;
}

anw_angle_widget* anw_angle_widget::angle_widget_create_f(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                          int16_t bottom, int16_t right) {
    return ctv_create_f<anw_angle_widget>(
        [&](anw_angle_widget* w) { return w->angle_widget_init_e(parent, id, top, left, bottom, right); });
}

bool anw_angle_widget::angle_widget_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                                           int16_t right) {
    // True means failure, yet the defaults below are set either way. resize comes last because it
    // lays the dial out from the bounds given here.
    const bool failed = control_view_init_e(parent, id, top, left, bottom, right, nullptr, 0);
    upper_ = 90.0f;
    lower_ = -90.0f;
    value_ = 0.0f;
    resize();
    return failed;
}

// Values and limits ----------------------------------------------------------------------------

float anw_angle_widget::float_value_get_f() { return value_; }
float anw_angle_widget::float_min_get_f() { return lower_; }
float anw_angle_widget::float_max_get_f() { return upper_; }

void anw_angle_widget::float_value_set(float degrees) {
    value_ = degrees > upper_ ? upper_ : degrees < lower_ ? lower_ : degrees;
    wg_item_redraw_now(this);
}

void anw_angle_widget::float_max_set(float degrees) {
    float limit = anw_limit_reduce_f(degrees);
    // A limit below lower_ stops at lower_, unless it came over the top: with lower_ -90 and
    // last_upper_ 170, a mouse angle of -175 becomes 180, so the handle stays at the top instead
    // of jumping to -90.
    if (limit < lower_) limit = last_upper_ > 0.0f && limit < 0.0f ? kDialHalfTurn : lower_;
    upper_ = limit;
    if (value_ > upper_) value_ = upper_;
    last_upper_ = limit;
    wg_item_redraw_now(this);
}

void anw_angle_widget::float_min_set(float degrees) {
    float limit = anw_limit_reduce_f(degrees);
    // The mirror case: with upper_ 90 and last_lower_ -170, a mouse angle of 175 becomes -180;
    // with last_lower_ 10 it stops at 90.
    if (upper_ < limit) limit = last_lower_ < 0.0f && limit > 0.0f ? -kDialHalfTurn : upper_;
    lower_ = limit;
    if (value_ < lower_) value_ = lower_;
    last_lower_ = limit;
    wg_item_redraw_now(this);
}

void anw_angle_widget::enable_limits() {
    limits_enabled_ = true;
    wg_item_redraw_now(this);
}

void anw_angle_widget::disable_limits() {
    limits_enabled_ = false;
    wg_item_redraw_now(this);
}

// Geometry -------------------------------------------------------------------------------------------

gm_2d_point_type anw_angle_widget::radial_position_f(float degrees) const {
    const double a = double(degrees) * ANW_RADIANS_PER_DEGREE;
    // Cosine drives v and sine drives h, so 0 degrees lies below the centre. Offsets are
    // truncated: radius 40 at 30 degrees gives 20 to the right and 34 down.
    return {int16_t(centre_.v + int32_t(radius_ * std::cos(a))), int16_t(centre_.h + int32_t(radius_ * std::sin(a)))};
}

float anw_angle_widget::point_angle_f(gm_2d_point_type point) const {
    // The inverse of radial_position_f, with h as the first argument so that angles start at
    // straight down. A point 10 right and 10 below gives 45, one straight left -90.
    return float(std::atan2(double(point.h - centre_.h), double(point.v - centre_.v)) / ANW_RADIANS_PER_DEGREE);
}

bool anw_angle_widget::point_on_angle_bar(gm_2d_point_type point) const {
    return gm_2d_point_on_line_f(centre_, radial_position_f(value_), point, ANW_BAR_WIDTH);
}

bool anw_angle_widget::point_in_lower_limit_handle(gm_2d_point_type point) const {
    const gm_2d_point_type p = radial_position_f(lower_);
    const gm_2d_circle_type handle{p.v, p.h, ANW_HANDLE_RADIUS};
    return gm_2d_point_in_circle(point, &handle);
}

bool anw_angle_widget::point_in_upper_limit_handle(gm_2d_point_type point) const {
    const gm_2d_point_type p = radial_position_f(upper_);
    const gm_2d_circle_type handle{p.v, p.h, ANW_HANDLE_RADIUS};
    return gm_2d_point_in_circle(point, &handle);
}

void anw_angle_widget::resize() {
    ctv_control_view::resize();
    gm_2d_rect_type b{};
    bounds_get(&b);
    const int16_t w = int16_t(b.right - b.left), h = int16_t(b.bottom - b.top);
    // The 3 leaves room for the handle dots, which are centred on the circle and have that radius.
    // A width of 100 and a height of 60 give 60 / 2 - 3 = 27.
    radius_ = int16_t(std::min(w, h) / 2 - 3);
    centre_ = {int16_t(b.top + h / 2), int16_t(b.left + w / 2)};
    wg_item_redraw_now(this);
}

// Drawing ---------------------------------------------------------------------------------------------

void anw_angle_widget::draw_arc(float from, float to) {
    gm_line_size_set(1, 1);
    if (enable_get_f()) {
        gm_color_rgb_foreground_set(&arc_colour_);
        gm_2d_arc_frame(centre_.h, centre_.v, radius_, to, from);
        // The handles take the bar's colour only while they can be dragged.
        gm_color_rgb_foreground_set(limits_enabled_ ? &bar_colour_ : &arc_colour_);
        for (float limit : {from, to}) {
            const gm_2d_point_type p = radial_position_f(limit);
            gm_2d_circle_fill(p.h, p.v, ANW_HANDLE_RADIUS);
        }
    } else {
        gm_color_rgb_foreground_set(&disabled_colour_);
        gm_2d_circle_frame(centre_.h, centre_.v, radius_);
        gm_2d_circle_fill(centre_.h, int16_t(centre_.v - radius_), ANW_HANDLE_RADIUS);
    }
    gm_color_rgb_foreground_set(&kDialBlack);
}

void anw_angle_widget::draw_angle_bar(float degrees) {
    gm_color_rgb_foreground_set(&bar_colour_);
    gm_line_size_set(ANW_BAR_WIDTH, ANW_BAR_WIDTH);
    const gm_2d_point_type p = radial_position_f(degrees);
    gm_2d_move_to(centre_.h, centre_.v);
    gm_2d_line_to(p.h, p.v);
    // Colour and line size are put back so that later drawing does not inherit the bar's.
    gm_color_rgb_foreground_set(&kDialBlack);
    gm_line_size_set(1, 1);
}

void anw_angle_widget::draw() {
    draw_arc(upper_, lower_);
    if (enable_get_f()) draw_angle_bar(value_);
}

void anw_angle_widget::activate() {
    ctv_control_view::activate();
    wg_item_redraw_now(this);
}

void anw_angle_widget::deactivate() {
    ctv_control_view::deactivate();
    touch(nullptr);
}

// Clicks and drags ------------------------------------------------------------------------------------

bool anw_angle_widget::click_f(const gm_2d_point_type* point, int32_t, int32_t) {
    if (!enable_get_f()) return true;
    // The handles are tested before the bar because the bar's end lies on a handle when the angle
    // equals a limit.
    if (limits_enabled_ && point_in_upper_limit_handle(*point))
        upper_limit_handle_drag_f(*point);
    else if (limits_enabled_ && point_in_lower_limit_handle(*point))
        lower_limit_handle_drag_f(*point);
    else if (point_on_angle_bar(*point))
        angle_bar_drag_f(*point);
    return true;
}

void anw_angle_widget::drag_follow(gm_2d_point_type point, int32_t move_message,
                                   void (anw_angle_widget::*step)(gm_2d_point_type)) {
    // The step runs before the first wait, so the click itself already moves the angle or limit.
    for (;;) {
        (this->*step)(point);
        // This is the address of a local variable, so a parent that wants to keep the point must
        // copy it while handling the message.
        parent_message_send_f(move_message, reinterpret_cast<intptr_t>(&point));
        // Needed because angle_bar_do_drag can change value_ without a redraw of its own.
        wg_item_redraw_now(this);
        gm_2d_point_type next{};
        if (!gm_mouse_change_wait(point, &next)) break;
        point = next;
    }
}

bool anw_angle_widget::within_reach_f(gm_2d_point_type point) const {
    // With radius 27 the reach is 81; comparing squares avoids a root, and a point exactly at the
    // reach still counts.
    const int32_t reach = ANW_DRAG_REACH * radius_;
    return dial_distance_squared(point, centre_) <= reach * reach;
}

float anw_angle_widget::angle_bar_start_drag_f() {
    // Stored before the first step, because angle_bar_do_drag returns to it when the mouse goes
    // beyond the reach.
    value_at_start_ = value_;
    parent_message_send_f(ANW_MESSAGE_VALUE_BEGIN, int32_t(value_));
    return value_;
}

void anw_angle_widget::angle_bar_do_drag(gm_2d_point_type point) {
    if (gm_points_equal_f(point, centre_))
        value_ = 0.0f;
    else if (within_reach_f(point))
        float_value_set(point_angle_f(point));
    else
        value_ = value_at_start_;
}

float anw_angle_widget::angle_bar_end_drag_f() {
    value_at_start_ = value_;
    parent_message_send_f(ANW_MESSAGE_VALUE_END, int32_t(value_));
    return value_;
}

void anw_angle_widget::angle_bar_drag_f(gm_2d_point_type point) {
    angle_bar_start_drag_f();
    drag_follow(point, ANW_MESSAGE_VALUE_MOVE, &anw_angle_widget::angle_bar_do_drag);
    angle_bar_end_drag_f();
}

void anw_angle_widget::limit_do_drag(gm_2d_point_type point, void (anw_angle_widget::*set)(float), float at_start) {
    if (within_reach_f(point)) {
        (this->*set)(point_angle_f(point));
        // The setter may have pushed the angle along, so its starting value is offered again and
        // clamped. From 50, an upper limit dragged to 30 gives 30, and dragged on to 60 gives 50
        // again.
        if (value_ != value_at_start_) float_value_set(value_at_start_);
    } else {
        (this->*set)(at_start);
        // Only after the limit is back, so that the angle is clamped against the restored limit
        // and not the dragged one.
        float_value_set(value_at_start_);
    }
}

float anw_angle_widget::upper_limit_handle_start_drag_f() {
    upper_at_start_ = upper_;
    // limit_do_drag needs the angle's starting value as well as the limit's.
    value_at_start_ = value_;
    parent_message_send_f(ANW_MESSAGE_UPPER_BEGIN, int32_t(upper_));
    return upper_;
}

void anw_angle_widget::upper_limit_handle_do_drag(gm_2d_point_type point) {
    limit_do_drag(point, &anw_angle_widget::float_max_set, upper_at_start_);
}

float anw_angle_widget::upper_limit_handle_end_drag_f() {
    value_at_start_ = value_;
    parent_message_send_f(ANW_MESSAGE_UPPER_END, int32_t(upper_));
    return upper_;
}

void anw_angle_widget::upper_limit_handle_drag_f(gm_2d_point_type point) {
    upper_limit_handle_start_drag_f();
    drag_follow(point, ANW_MESSAGE_UPPER_MOVE, &anw_angle_widget::upper_limit_handle_do_drag);
    upper_limit_handle_end_drag_f();
}

float anw_angle_widget::lower_limit_handle_start_drag_f() {
    lower_at_start_ = lower_;
    value_at_start_ = value_;
    parent_message_send_f(ANW_MESSAGE_LOWER_BEGIN, int32_t(lower_));
    return lower_;
}

void anw_angle_widget::lower_limit_handle_do_drag(gm_2d_point_type point) {
    limit_do_drag(point, &anw_angle_widget::float_min_set, lower_at_start_);
}

float anw_angle_widget::lower_limit_handle_end_drag_f() {
    value_at_start_ = value_;
    parent_message_send_f(ANW_MESSAGE_LOWER_END, int32_t(lower_));
    return lower_;
}

void anw_angle_widget::lower_limit_handle_drag_f(gm_2d_point_type point) {
    lower_limit_handle_start_drag_f();
    drag_follow(point, ANW_MESSAGE_LOWER_MOVE, &anw_angle_widget::lower_limit_handle_do_drag);
    lower_limit_handle_end_drag_f();
}
