/*
 * Draws three small views of the figure shown by an attached skeleton view and turns that view
 * when one is clicked. The strip stores no pose or rotation of its own: draw and click_f look up
 * the owner each time, and the owner's change notices merely ask for a redraw. The figures are
 * placed through the matrix stack and the 3D origin, so view_push and view_pop save the matrix
 * around the strip, while draw restores the origin itself.
 */
#include "figure_drawing/orthogonal_view.h"

#include <cmath>

#include "view_framework/control_view.h"
#include "view_framework/skeleton_view_intf.h"
#include "view_framework/view_3d.h"
#include "view_framework/view_windows.h"
#include "core/command_manager.h"
#include "figure_drawing/skeleton_draw.h"
#include "platform/control_looks.h"
#include "platform/graphics_manager.h"
#include "quaternion/matrix_stack.h"

namespace {

constexpr int16_t kStripButtons = 3;
constexpr int16_t kStripTextSize = 9;
constexpr float kStripFigureScale = 1.2f;
constexpr double kStripRadiansPerDegree = 0.01745329252133956;

// The skeleton view the strip is attached to, as a 3D view and as a skeleton view; false
// when it is not attached to one.
bool strip_owner_get_f(const vic_view_item_class* strip, v3c_view_3d_class** view, skv_skeleton_view_intf** skeleton) {
    // Both casts give null when there is no owner, so an unattached strip ends up as false here
    // without a separate check.
    vic_view_item_class* owner = strip->owner_item_get_f();
    *view = dynamic_cast<v3c_view_3d_class*>(owner);
    *skeleton = dynamic_cast<skv_skeleton_view_intf*>(owner);
    return *view && *skeleton;
}

} // namespace

orv_orthogonal_view* orv_orthogonal_view::create_orthogonal_view_f(ve_view_class* parent, int16_t item_id, int16_t kind,
                                                                   int16_t top, int16_t left, int16_t bottom,
                                                                   int16_t right, const char* title) {
    return ctv_create_f<orv_orthogonal_view>([&](orv_orthogonal_view* strip) {
        return strip->init_view_item_e(parent, item_id, kind, top, left, bottom, right, 0, title);
    });
}

// A square strip counts as vertical.
bool orv_orthogonal_view::horizontal_get_f() const { return width_get_f() > height_get_f(); }

int16_t orv_orthogonal_view::button_size_get_f() const {
    // The division drops the remainder: a strip 100 long has buttons of 33, and its last pixel
    // belongs to none.
    return int16_t((horizontal_get_f() ? width_get_f() : height_get_f()) / kStripButtons);
}

void orv_orthogonal_view::draw() {
    v3c_view_3d_class* view = nullptr;
    skv_skeleton_view_intf* owner = nullptr;
    if (!strip_owner_get_f(this, &view, &owner)) return;
    SK_SKELETON_HNDL skeleton = owner->skeleton_get_f();
    SJV_VALUES_HNDL pose = owner->joints_values_get_f();
    if (!skeleton || !pose) return;
    // Worked out from the owner's rotation at every draw; a value outside 0 to 2 matches no
    // button, and all three then show their simple views.
    const int16_t current =
        sv3_simple_view_3d_degrees_to_view(view->rotate_get_f(0), view->rotate_get_f(1), view->rotate_get_f(2));
    const float free_x = view->last_rotate_get_f(0), free_y = view->last_rotate_get_f(1);

    const bool horizontal = horizontal_get_f();
    const int16_t s = button_size_get_f();
    if (s <= 0) return;
    gm_2d_rect_type b{};
    bounds_get(&b);
    gm_2d_rect_clear(&b);

    gm_2d_rect_type button = b;
    button.bottom = int16_t(button.bottom + 1);
    button.right = int16_t(button.right + 1);
    for (int16_t k = 0; k < kStripButtons; ++k) {
        // These references pick the edges that lie along the strip, so one loop serves both
        // directions. Starting each button a pixel early makes neighbours overlap on their border:
        // from 0 with size 33 the edges run -1 to 33, 32 to 66 and 65 to 99.
        int16_t& near_edge = horizontal ? button.left : button.top;
        int16_t& far_edge = horizontal ? button.right : button.bottom;
        far_edge = int16_t(near_edge + s);
        near_edge = int16_t(near_edge - 1);
        cl_button_rect_draw(&button, 1);
        near_edge = far_edge;
    }

    gm_3d_point_type saved_origin{};
    // The 3D origin is shared drawing state that each miniature moves, so it is saved here and put
    // back after the loop, even when a redraw is interrupted.
    gm_3d_view_origin_point_get(&saved_origin);
    gm_3d_scale_z_set(1);
    gm_3d_scale_x_y_set(1);
    gm_text_size_set(kStripTextSize);
    int16_t ascent = 0, descent = 0, leading = 0;
    gm_text_info_get(&ascent, &descent, &leading);
    gm_color_foreground_set(1);
    const int16_t width = width_get_f(), height = height_get_f();
    for (int16_t k = 0; k < kStripButtons && !vw_view_window_interupt_redraw(); ++k) {
        float x = 0, y = 0, z = 0;
        int16_t label = k;
        if (k == current) {
            x = free_x;
            y = free_y;
            label = SV3_VIEW_FREE;
        } else {
            sv3_simple_view_3d_to_degrees(k, &x, &y, &z);
        }
        // How far down the button the figure's origin goes, depending on the tilt x. For a button
        // 40 high, a tilt of 0 gives 40, so an upright figure stands near the bottom edge; a tilt
        // of 90 gives about 20, which centres a figure seen from above.
        const double q = std::fabs((std::cos(x * kStripRadiansPerDegree) + 1.0) / 2.0 * (horizontal ? height : s));
        int32_t h = 0, v = 0, depth = 0;
        if (horizontal) {
            h = b.left + k * s + s / 2;
            v = int32_t(b.top + k + q - 3);
            depth = skd_skeleton_screen_height_to_origin_z_get_f(skeleton, height, 1.0f);
            gm_2d_move_to(int16_t(b.left + s * k + 3), int16_t(b.top + ascent + 3));
        } else {
            h = b.left + width / 2;
            v = int32_t(b.top + s * k + q - 3);
            // In a vertical strip each button is only s high, so the depth is fitted to s and not
            // to the strip's height.
            depth = skd_skeleton_screen_height_to_origin_z_get_f(skeleton, s, 1.0f);
            gm_2d_move_to(int16_t(b.left + 3), int16_t(b.top + s * k + ascent + 5));
        }
        char name[256];
        sv3_simple_view_3d_name_get_e(label, name);
        gm_2d_str_draw(name);

        gm_3d_view_origin_set(h, v, depth);
        // Each miniature's rotation is pushed and popped on its own, so it does not add to the
        // next one's.
        um_push();
        um_rotate(x, 0);
        um_rotate(y, 1);
        sjv_joints_values_lock(pose);
        // Position and turn are zero: the miniatures show the pose alone, centred, wherever the
        // owner has its figure.
        const coord3 origin{0.0f, 0.0f, 0.0f};
        skd_skeleton_draw(skeleton, sjv_joints_values_orientation_ptr_get_f(pose), &origin, 0,
                          kStripFigureScale * skd_skeleton_draw_fit_to_view_height_get_f(skeleton),
                          skd_drawing_style_type(owner->drawing_style_get_f() | SKD_STYLE_PIN_TO_FLOOR), nullptr,
                          nullptr, nullptr, 0, 1, 2, DT_DATA_HNDL());
        gm_color_foreground_set(1);
        sjv_joints_values_unlock(pose);
        um_pop();
    }
    gm_3d_view_origin_point_set(&saved_origin);
    gm_color_foreground_set(1);
}

bool orv_orthogonal_view::click_f(const gm_2d_point_type* point, int32_t, int32_t) {
    v3c_view_3d_class* view = nullptr;
    skv_skeleton_view_intf* owner = nullptr;
    if (!point || !strip_owner_get_f(this, &view, &owner)) return false;
    const int16_t third = int16_t((horizontal_get_f() ? width_get_f() : height_get_f()) / kStripButtons);
    // A strip under 3 pixels long gives 0 here, which would be divided by below.
    if (third < 1) return false;
    gm_2d_rect_type b{};
    bounds_get(&b);
    // Pixels left over by the division fall outside: in a strip 100 wide, offset 99 gives 99 / 33
    // = 3, which is refused.
    const int16_t index = int16_t(horizontal_get_f() ? (point->h - b.left) / third : (point->v - b.top) / third);
    if (index < 0 || index >= kStripButtons) return false;
    view->simple_view_change(index);
    cm_commands_enable_handle();
    return true;
}

void orv_orthogonal_view::view_set() {
    // This overwrites the top of the stack, so the matrix outside survives only if view_push has
    // run first. The rotations in draw build on this identity.
    um_identity();
    vic_view_item_class::view_set();
}

void orv_orthogonal_view::view_push() {
    vic_view_item_class::view_push();
    um_push();
}

void orv_orthogonal_view::view_pop() {
    um_pop();
    vic_view_item_class::view_pop();
}

void orv_orthogonal_view::owner_items_view_changed(intptr_t kind) {
    if (kind == V3C_CHANGE_ROTATION) touch(nullptr);
}

void orv_orthogonal_view::owner_items_contents_changed(intptr_t) { touch(nullptr); }
