// The angle widget: a dial showing and editing one angle (degrees) between a lower and an upper
// limit. A red bar from the centre points at the angle; a thin arc spans the allowed range with
// a dot (handle) at each limit. The bar drags the angle; with limits enabled the handles drag
// the limits, carrying the angle along. Each drag tells the parent its start, every move (the
// mouse point's address) and its end. 0 degrees points down the screen, 90 right, ±180 up.
#pragma once

#include <cstdint>

#include "view_framework/control_view.h"

constexpr int16_t ANW_HANDLE_RADIUS = 3;
constexpr int16_t ANW_BAR_WIDTH = 2;
constexpr int16_t ANW_DRAG_REACH = 3; // radii: farther away a drag goes back to where it began
constexpr double ANW_RADIANS_PER_DEGREE = 0.01745329252133956;

// Messages to the parent: lower-limit drag 0-2, upper-limit drag 3-5, angle drag 6-8 (begin,
// move with the mouse point's address, end with the dragged quantity truncated).
enum : int32_t {
    ANW_MESSAGE_LOWER_BEGIN = 0,
    ANW_MESSAGE_LOWER_MOVE = 1,
    ANW_MESSAGE_LOWER_END = 2,
    ANW_MESSAGE_UPPER_BEGIN = 3,
    ANW_MESSAGE_UPPER_MOVE = 4,
    ANW_MESSAGE_UPPER_END = 5,
    ANW_MESSAGE_VALUE_BEGIN = 6,
    ANW_MESSAGE_VALUE_MOVE = 7,
    ANW_MESSAGE_VALUE_END = 8,
};

class anw_angle_widget : public ctv_control_view {
public:
    // A dial at 0 with limits -90 and 90, limits not enabled; null (disposed) after an error.
    static anw_angle_widget* angle_widget_create_f(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                   int16_t bottom, int16_t right);
    bool angle_widget_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                             int16_t right);

    // ---- virtual operations added, in slot order (degrees) ----
    virtual float float_value_get_f();
    virtual float float_min_get_f();
    virtual float float_max_get_f();
    // Clamps into [lower, upper] and redraws.
    virtual void float_value_set(float degrees);
    // The limits: reduced into ±180; a limit that would cross the other stops at it, or at 180
    // (-180) when it was dragged over the top; the value follows. Redrawn.
    virtual void float_min_set(float degrees);
    virtual void float_max_set(float degrees);

    void enable_limits();
    void disable_limits();
    bool limits_enabled_get_f() const { return limits_enabled_; }
    void angle_bar_colour_set(const gm_color_type& colour) { bar_colour_ = colour; }
    void angle_arc_colour_set(const gm_color_type& colour) { arc_colour_ = colour; }

    // The point of the dial's circle for an angle, and the angle of a point.
    gm_2d_point_type radial_position_f(float degrees) const;
    float point_angle_f(gm_2d_point_type point) const;
    int16_t radius_get_f() const { return radius_; }
    gm_2d_point_type centre_get_f() const { return centre_; }

    // ---- hit tests and drags ----
    bool point_on_angle_bar(gm_2d_point_type point) const;
    bool point_in_lower_limit_handle(gm_2d_point_type point) const;
    bool point_in_upper_limit_handle(gm_2d_point_type point) const;
    // A drag from the point while the button is held: start (the quantity remembered, the begin
    // message), a step for each mouse position (then the move message and a redraw), end (the
    // end message). Start and end answer the dragged quantity in degrees.
    void angle_bar_drag_f(gm_2d_point_type point);
    void lower_limit_handle_drag_f(gm_2d_point_type point);
    void upper_limit_handle_drag_f(gm_2d_point_type point);
    float angle_bar_start_drag_f();
    float lower_limit_handle_start_drag_f();
    float upper_limit_handle_start_drag_f();
    // One mouse position: within three radii of the centre the quantity follows the point's angle
    // (the centre itself gives the bar 0), farther away it goes back to its start; a limit
    // crossing the value carries it, and lets it return when the limit goes back.
    void angle_bar_do_drag(gm_2d_point_type point);
    void lower_limit_handle_do_drag(gm_2d_point_type point);
    void upper_limit_handle_do_drag(gm_2d_point_type point);
    float angle_bar_end_drag_f();
    float lower_limit_handle_end_drag_f();
    float upper_limit_handle_end_drag_f();

    void draw() override;
    void activate() override;
    void deactivate() override;
    // Enabled: a drag of what lies under the point; handled.
    bool click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    // Lays the dial out in the bounds and redraws.
    void resize() override;

    // The last limits set by any angle widget (1 and -1 at start).
    static float last_upper_get_f() { return last_upper_; }
    static float last_lower_get_f() { return last_lower_; }

private:
    gm_2d_point_type centre_{};
    int16_t radius_{};
    gm_color_type bar_colour_{65535, 0, 0, 0};
    gm_color_type arc_colour_{0, 0, 0, 0};
    gm_color_type disabled_colour_{32768, 32768, 32768, 0};
    float value_{};
    float upper_ = 90.0f;
    float lower_ = -90.0f;
    float value_at_start_{};
    float upper_at_start_{};
    float lower_at_start_{};
    bool limits_enabled_{};

    static float last_upper_;
    static float last_lower_;

    void draw_arc(float from, float to);
    void draw_angle_bar(float degrees);
    // Follows the mouse from the point while the button is held: the step, then the move message
    // with the mouse point, a redraw, and a wait for the next change.
    void drag_follow(gm_2d_point_type point, int32_t move_message, void (anw_angle_widget::*step)(gm_2d_point_type));
    bool within_reach_f(gm_2d_point_type point) const;
    // A limit's drag step through its setter, back to at_start beyond reach.
    void limit_do_drag(gm_2d_point_type point, void (anw_angle_widget::*set)(float), float at_start);
};

// The remainder of x / 360 keeping x's sign, limited to 180 above; an x below -180 gives -180.
float anw_limit_reduce_f(float x);
