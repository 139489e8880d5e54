/*
 * Draws a wire sphere and turns mouse points on it into unit vectors. Painting and picking both
 * take centre and radius from sphere_dimensions_get, so the circle drawn is the one the mouse
 * hits. The mouse handlers go through point_report, which on a press or drag stores the new vector
 * before it tells the parent, so a parent that calls vector_get on hearing the message reads the
 * new direction.
 */
#include "view_framework/sphere_control.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics_manager.h"

namespace {

constexpr gm_color_type kSphereBlack{0, 0, 0, 0};
constexpr gm_color_type kSphereGrey{32768, 32768, 32768, 0};
constexpr int16_t kSphereTitleBold = 1;
constexpr int16_t kSphereWireLines = 2; // wire ovals on each side of the centre lines

} // namespace

sph_sphere_control_class* sph_sphere_control_class::sphere_control_create_f(ve_view_class* parent, int16_t item_id,
                                                                            int16_t top, int16_t left, int16_t bottom,
                                                                            int16_t right, const char* title,
                                                                            bool far_hemisphere) {
    return ctv_create_f<sph_sphere_control_class>([&](sph_sphere_control_class* sphere) {
        sphere->far_hemisphere_ = far_hemisphere;
        return sphere->control_view_init_e(parent, item_id, top, left, bottom, right, title, 0);
    });
}

void sph_sphere_control_class::sphere_dimensions_get(int16_t* centre_h, int16_t* centre_v, int16_t* radius) {
    gm_2d_rect_type b{};
    bounds_get(&b);
    // Bounds of left 10, top 20, right 110, bottom 100 give r = min(100, 80) / 2 = 40 and the
    // centre (70, 60).
    const int16_t r = int16_t(std::min(b.right - b.left, b.bottom - b.top) / 2);
    if (radius) *radius = r;
    if (centre_h) *centre_h = int16_t(b.right - r);
    if (centre_v) *centre_v = int16_t(b.top + r);
}

bool sph_sphere_control_class::sphere_from_mouse_position_f(coord3* out, gm_2d_point_type point, bool far) {
    int16_t h = 0, v = 0, radius = 0;
    sphere_dimensions_get(&h, &v, &radius);
    if (radius == 0) return false;
    // Window v grows downwards and the sphere's y upwards, hence the minus: with centre (70, 60)
    // and radius 40 the point (90, 40) becomes (0.5, 0.5). The test above keeps a zero radius out
    // of the division.
    const coord2 screen{float(point.h - h) / float(radius), -float(point.v - v) / float(radius)};
    return sphere_from_screen_f(out, screen, far);
}

bool sph_sphere_control_class::sphere_from_screen_f(coord3* out, coord2 screen, bool far) {
    float x = screen.x, y = screen.y;
    const double d = double(x * x) + double(y * y);
    float z = 0.0f;
    // A point outside is pulled back to the rim, (3, 4) to (0.6, 0.8, 0); one inside is lifted
    // onto the sphere, (0.6, 0) to z = 0.8, or -0.8 when far. The split also keeps a negative
    // number out of the root below.
    if (d > 1.0) {
        const float length = float(std::sqrt(d));
        x /= length;
        y /= length;
    } else {
        z = float(std::sqrt(1.0 - d));
        if (far) z = -z;
    }
    *out = coord3{x, y, z};
    return true;
}

void sph_sphere_control_class::draw() {
    int16_t h = 0, v = 0, radius = 0;
    sphere_dimensions_get(&h, &v, &radius);
    const bool lively = active_get_f() && enable_get_f();
    gm_color_rgb_foreground_set(lively ? &kSphereBlack : &kSphereGrey);
    gm_2d_circle_frame(h, v, radius);
    if (lively) {
        for (int i = 1; i <= kSphereWireLines; ++i) {
            // The ovals stand for 30 and 60 degrees: radius 60 gives half-widths 30 and 51. The
            // divisor 3 is kSphereWireLines + 1 and has to change with it to keep the steps even.
            const auto e = int16_t(float(radius * std::sin(i / 3.0 * M_PI / 2.0)));
            gm_2d_oval_frame(h, v, e, radius);
            gm_2d_oval_frame(h, v, radius, e);
        }
        gm_2d_move_to(h, int16_t(v - radius));
        gm_2d_line_to(h, int16_t(v + radius));
        gm_2d_move_to(int16_t(h - radius), v);
        gm_2d_line_to(int16_t(h + radius), v);
    }

    char title[256];
    title_get(title);
    gm_2d_rect_type b{};
    bounds_get(&b);
    int16_t ascent = 0, descent = 0, leading = 0;
    // Set before the metrics and the title's width are taken, so that the cleared box is measured
    // for bold letters.
    gm_text_style_set(kSphereTitleBold);
    gm_text_info_get(&ascent, &descent, &leading);
    const auto baseline = int16_t(b.bottom - descent - 3);
    // The title stands in the sphere's lower-left corner, where the circle passes: it is
    // cleared behind so the circle never runs through its letters.
    if (title[0]) {
        const gm_2d_rect_type behind{int16_t(baseline - ascent), b.left,
                                     int16_t(std::min<int32_t>(baseline + descent, b.bottom)),
                                     int16_t(std::min<int32_t>(b.left + 3 + gm_2d_str_measure_f(title), b.right))};
        gm_2d_rect_clear(&behind);
    }
    gm_2d_move_to(int16_t(b.left + 2), baseline);
    gm_2d_str_draw(title);
    gm_text_style_set(GM_STYLE_PLAIN);

    if (enable_get_f() && is_active_sphere()) {
        gm_color_rgb_foreground_set(&vector_colour_);
        gm_line_size_set(2, 2);
        gm_2d_move_to(h, v);
        // The vector's z is dropped, so the line shortens as the vector turns towards the viewer;
        // radius 40 and (0.5, 0.5) draw it 20 right and 20 up.
        gm_2d_line(int16_t(vector_.x * float(radius)), int16_t(-vector_.y * float(radius)));
        gm_line_size_set(1, 1);
    }
    gm_color_rgb_foreground_set(&kSphereBlack);
}

void sph_sphere_control_class::activate() {
    ctv_control_view::activate();
    // draw picks its colour and the wire lines by the active state, so a change of state needs a
    // repaint.
    update(true);
}

void sph_sphere_control_class::deactivate() {
    ctv_control_view::deactivate();
    touch(nullptr);
}

void sph_sphere_control_class::point_report(int32_t message, const gm_2d_point_type* point, bool store) {
    coord3 vector{};
    const bool mapped = point && sphere_from_mouse_position_f(&vector, *point, far_hemisphere_get_f());
    if (mapped && store) vector_ = vector;
    parent_message_send_f(message, mapped ? reinterpret_cast<intptr_t>(point) : 0);
}

int32_t sph_sphere_control_class::mouse_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    // Enabling is tested at the press alone; the drag and release handlers report whatever the
    // state.
    if (!enable_get_f()) return VE_MOUSE_NOT_HANDLED;
    point_report(SPH_MESSAGE_PRESS, point, true);
    ctv_control_view::mouse_down_f(point, modifiers, time);
    return VE_MOUSE_CAPTURED;
}

int32_t sph_sphere_control_class::mouse_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    point_report(SPH_MESSAGE_DRAG, point, true);
    ctv_control_view::mouse_move_f(point, modifiers, time);
    return VE_MOUSE_CAPTURED;
}

int32_t sph_sphere_control_class::mouse_up_f(const gm_2d_point_type* point, int32_t, int32_t) {
    point_report(SPH_MESSAGE_RELEASE, point, false);
    return VE_MOUSE_HANDLED;
}
