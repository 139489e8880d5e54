// The reference axes view: a small framed view that shows a coordinate frame turned by an
// orientation and seen from the front: X, Y and Z as red, green and blue lines with their
// letters and a white dot at each tip, one reference axis as a slim double pyramid, and a title
// in the top left corner. Farther axes are drawn first.
#pragma once

#include <cstdint>

#include "gen/geometry.h"
#include "quaternion/matrix_stack.h"
#include "quaternion/quaternion.h"
#include "view_framework/view_item.h"

constexpr int16_t RAV_ITEM_KIND = 101;
constexpr const char* RAV_ITEM_TITLE = "XYZ";
constexpr float RAV_AXES_FRACTION = 0.45f;
constexpr float RAV_LETTER_AT = 0.8f;
constexpr int16_t RAV_DOT_RADIUS = 3;
constexpr int16_t RAV_AXIS_LINE_WIDTH = 2;
constexpr int16_t RAV_TITLE_SIZE = 100; // 99 characters and the end

class rav_reference_axes_view : public vic_view_item_class {
public:
    // Kind 101 titled "XYZ", the identity transform, no reference axis; null (disposed) after an error.
    static rav_reference_axes_view* reference_axes_view_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                                 int16_t left, int16_t bottom, int16_t right);
    bool reference_axes_view_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                                    int16_t right);

    // Set without redrawing; the caller redraws after setting what changed.
    void transform_set(const quaternion& q);
    void transform_set(const matrix m);
    void reference_axis_set(const coord3& axis) { reference_axis_ = axis; }
    void reference_axis_colour_set(const gm_color_type& colour) { reference_colour_ = colour; }
    void title_colour_set(const gm_color_type& colour) { title_colour_ = colour; }
    // Cut to 99 characters.
    void title_set(const char* text) override;
    int16_t axes_length_get_f() const { return axes_length_; }
    gm_2d_point_type centre_get_f() const { return centre_; }

    // The order the four axes (x, y, z, reference) are drawn in: greater depth first, and the
    // reference axis after another axis of equal depth.
    static void calculate_order(const coord3 points[4], int16_t order[4]);

    void draw() override;
    void resize() override;

private:
    coord3 reference_axis_{};
    gm_2d_point_type centre_{};
    int16_t height_{}, width_{};
    int16_t axes_length_{};
    gm_color_type reference_colour_{};
    gm_color_type title_colour_{};
    char title_[RAV_TITLE_SIZE]{};
    matrix transform_{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    void draw_axes();
    void draw_cardinal_axis(const coord3& tip, int16_t index);
    void draw_reference_axis(const coord3& tip);
    gm_2d_point_type screen_of(const coord3& p) const;
};
