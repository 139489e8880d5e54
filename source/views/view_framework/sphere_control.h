// The sphere control: a wire sphere in the top-right corner of its bounds on which the mouse
// picks a unit direction. It tells its parent at the press (message 0), each drag step
// (message 3) and the release (message 1), each with the address of the mouse point, or 0
// when the sphere has no size; it never redraws while dragging (the parent does). The posing
// editor keeps several and marks one as the active sphere, whose vector is drawn.
#pragma once

#include <cstdint>

#include "view_framework/control_view.h"
#include "gen/geometry.h"

// Child messages of the sphere control.
enum : int32_t {
    SPH_MESSAGE_PRESS = 0,
    SPH_MESSAGE_RELEASE = 1,
    SPH_MESSAGE_DRAG = 3,
};

class sph_sphere_control_class : public ctv_control_view {
public:
    // A sphere control with the title and value 0 that shows the far hemisphere (z <= 0) when
    // far_hemisphere is set; null after an error (the half-made control disposed).
    static sph_sphere_control_class* sphere_control_create_f(ve_view_class* parent, int16_t item_id, int16_t top,
                                                             int16_t left, int16_t bottom, int16_t right,
                                                             const char* title, bool far_hemisphere);

    // Accessors; none redraws.
    void vector_get(coord3* out) const { *out = vector_; }
    void vector_set(const coord3* vector) { vector_ = *vector; }
    void vector_color_get(gm_color_type* out) const { *out = vector_colour_; }
    void vector_color_set(const gm_color_type* colour) { vector_colour_ = *colour; }
    void set_as_active_sphere(bool active) { active_sphere_ = active; }
    bool is_active_sphere() const { return active_sphere_ != 0; }
    bool far_hemisphere_get_f() const { return far_hemisphere_ != 0; }

    // Radius = half the smaller side of the bounds (integer); the centre lies radius pixels in
    // from the right and the top edges.
    void sphere_dimensions_get(int16_t* centre_h, int16_t* centre_v, int16_t* radius);
    // The direction under a window point: false (out untouched) when the radius is 0.
    bool sphere_from_mouse_position_f(coord3* out, gm_2d_point_type point, bool far);
    // The unit direction at screen coordinates in radii (y up): inside the circle on the near
    // (or, with far, the far) hemisphere; outside it on the equator towards the point. True.
    static bool sphere_from_screen_f(coord3* out, coord2 screen, bool far);

    // The circle, and when active and enabled the wire lines; the title in bold; the vector
    // of an enabled active sphere.
    void draw() override;
    // The enclosure's, then a redraw.
    void activate() override;
    // The enclosure's, then the whole control invalidated.
    void deactivate() override;
    // Disabled: 2. Otherwise the mapped vector is stored and the parent hears message 0;
    // captured (1).
    int32_t mouse_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    // Stores the mapped vector and the parent hears message 3; captured (1).
    int32_t mouse_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    // The parent hears message 1; the vector is left as the last drag set it. Handled (0).
    int32_t mouse_up_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;

private:
    uint8_t far_hemisphere_{};
    coord3 vector_{};
    gm_color_type vector_colour_{};
    uint8_t active_sphere_{};

    // Maps the point; on success stores the vector when asked. Then the parent hears the
    // message with the point, or with 0 when it could not be mapped.
    void point_report(int32_t message, const gm_2d_point_type* point, bool store);
};
