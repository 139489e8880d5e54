/*
 * Paints a turned coordinate frame as flat lines. The setters here store state without drawing,
 * and resizing works out the centre and axis length that the projection uses. Drawing lays down
 * the background and title, turns the axes through the matrix stack, sorts them by depth and
 * paints them from back to front, so nearer axes cover farther ones. The projection drops z, so
 * depth shows through the painting order alone.
 */
#include "widgets/reference_axes_view.h"

#include <algorithm>
#include <cstring>

#include "core/strings.h"
#include "platform/control_looks.h"
#include "platform/graphics_manager.h"
#include "view_framework/control_view.h"

namespace {

constexpr gm_color_type kAxesColours[3] = {{65535, 0, 0, 0}, {0, 65535, 0, 0}, {0, 0, 65535, 0}};
constexpr gm_color_type kAxesWhite{65535, 65535, 65535, 0};
constexpr gm_color_type kAxesBlack{0, 0, 0, 0};
constexpr const char* kAxesLetters[3] = {"X", "Y", "Z"};
constexpr int16_t kAxesTextSize = 9;
constexpr int16_t kAxesTitleInset = 3;

bool zero_f(const coord3& p) { return p.x == 0.0f && p.y == 0.0f && p.z == 0.0f; }

} // namespace

rav_reference_axes_view* rav_reference_axes_view::reference_axes_view_create_f(ve_view_class* parent, int16_t id,
                                                                               int16_t top, int16_t left,
                                                                               int16_t bottom, int16_t right) {
    return ctv_create_f<rav_reference_axes_view>([&](rav_reference_axes_view* v) {
        return v->reference_axes_view_init_e(parent, id, top, left, bottom, right);
    });
}

bool rav_reference_axes_view::reference_axes_view_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                         int16_t bottom, int16_t right) {
    return init_view_item_e(parent, id, RAV_ITEM_KIND, top, left, bottom, right, 0, RAV_ITEM_TITLE);
}

void rav_reference_axes_view::transform_set(const quaternion& q) { qt_to_mx(transform_, &q); }

void rav_reference_axes_view::transform_set(const matrix m) { std::memcpy(transform_, m, sizeof transform_); }

void rav_reference_axes_view::title_set(const char* text) { st_str_copy_f(title_, text ? text : "", RAV_TITLE_SIZE); }

// A bubble sort of indices, where index 3 is the reference axis; three passes are enough for four
// entries. Depths 0, 0, 1, 0 give the order 2, 0, 1, 3: the z axis is farthest and goes first, and
// the reference axis stays behind its equals in the list, so it is painted over them.
void rav_reference_axes_view::calculate_order(const coord3 points[4], int16_t order[4]) {
    for (int16_t i = 0; i < 4; ++i) order[i] = i;
    for (int pass = 0; pass < 3; ++pass)
        for (int i = 0; i < 3; ++i) {
            const coord3& a = points[order[i]];
            const coord3& b = points[order[i + 1]];
            if (b.z > a.z || (b.z == a.z && order[i] == 3)) std::swap(order[i], order[i + 1]);
        }
}

void rav_reference_axes_view::resize() {
    vic_view_item_class::resize();
    gm_2d_rect_type b{};
    bounds_get(&b);
    height_ = int16_t(b.bottom - b.top);
    width_ = int16_t(b.right - b.left);
    // The length is a little under half the smaller side, so a unit axis stays inside the view
    // however it is turned: a view 100 wide and 80 high gives 36.
    axes_length_ = int16_t(float(std::min(height_, width_)) * RAV_AXES_FRACTION);
    centre_ = {int16_t(b.top + height_ / 2), int16_t(b.left + width_ / 2)};
}

// Screen rows grow downwards while y grows upwards, so y is subtracted from the centre and x is
// added.
gm_2d_point_type rav_reference_axes_view::screen_of(const coord3& p) const {
    return {int16_t(centre_.v - int32_t(p.y)), int16_t(centre_.h + int32_t(p.x))};
}

void rav_reference_axes_view::draw() {
    gm_2d_rect_type b{};
    bounds_get(&b);
    gm_2d_rect_clear(&b);
    gm_2d_rect_type placard = b;
    ++placard.bottom;
    ++placard.right;
    cl_placard_draw(&placard, 1);
    gm_text_size_set(kAxesTextSize);
    int16_t ascent = 0, descent = 0, leading = 0;
    gm_text_info_get(&ascent, &descent, &leading);
    gm_color_rgb_foreground_set(&title_colour_);
    // The text position is its baseline, so the ascent is added to keep the tops of the letters
    // below the inset.
    gm_2d_move_to(int16_t(b.left + kAxesTitleInset), int16_t(b.top + ascent + kAxesTitleInset));
    gm_2d_str_draw(title_);
    draw_axes();
    // The axes leave their own line size and colour behind, so both are put back before the base
    // class draws.
    gm_line_size_set(1, 1);
    gm_color_rgb_foreground_set(&kAxesBlack);
    vic_view_item_class::draw();
}

void rav_reference_axes_view::draw_axes() {
    const coord3 axes[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, reference_axis_};
    coord3 turned[4]{};
    // The push and pop keep the caller's matrix; the identity in between makes the result depend
    // on this view's transform alone.
    mx_push();
    mx_identity();
    mx_multiply(transform_);
    mx_xform(turned, 4, axes);
    mx_pop();
    int16_t order[4];
    calculate_order(turned, order);
    const float length = float(axes_length_);
    for (int16_t k : order) {
        // A zero axis has no direction to draw. This is how a view whose reference axis was not
        // set shows the three coordinate axes alone.
        if (zero_f(turned[k])) continue;
        const coord3 tip{turned[k].x * length, turned[k].y * length, turned[k].z * length};
        if (k == 3) {
            gm_line_size_set(1, 1);
            draw_reference_axis(tip);
        } else {
            gm_line_size_set(RAV_AXIS_LINE_WIDTH, RAV_AXIS_LINE_WIDTH);
            draw_cardinal_axis(tip, k);
        }
    }
}

// Positive z points away from the viewer. The dot of such an axis is painted before its line, so
// the line covers it; otherwise the dot goes on top of the line's end. The letter comes last, so
// neither can hide it.
void rav_reference_axes_view::draw_cardinal_axis(const coord3& tip, int16_t index) {
    const gm_2d_point_type end = screen_of(tip);
    const auto dot = [&] {
        gm_color_rgb_foreground_set(&kAxesWhite);
        gm_2d_circle_fill(end.h, end.v, RAV_DOT_RADIUS);
    };
    if (tip.z > 0.0f) dot();
    gm_color_rgb_foreground_set(&kAxesColours[index]);
    gm_2d_move_to(centre_.h, centre_.v);
    gm_2d_line_to(end.h, end.v);
    if (tip.z <= 0.0f) dot();
    gm_color_rgb_foreground_set(&kAxesBlack);
    const coord3 letter{tip.x * RAV_LETTER_AT, tip.y * RAV_LETTER_AT, 0.0f};
    const gm_2d_point_type at = screen_of(letter);
    gm_2d_move_to(at.h, at.v);
    gm_2d_str_draw(kAxesLetters[index]);
}

// Builds the corners from the unturned reference axis and turns them here, while the tip arrives
// already turned and scaled. For axis (0, 0, 1) and length 100, d is 0.1 and the base is (10, 10,
// 50), so the corners lie at plus or minus 10 in x and y, at height 50.
void rav_reference_axes_view::draw_reference_axis(const coord3& tip) {
    const coord3& r = reference_axis_;
    const float length = float(axes_length_);
    const float d = 0.1f * (r.x + r.y + r.z);
    const coord3 base{(0.4f * r.x + d) * length, (0.4f * r.y + d) * length, (0.4f * r.z + d) * length};
    // The corners take the signs (+, +), (-, +), (-, -), (+, -) on the two coordinates across
    // the axis: a square around it at half its length.
    coord3 corners[4] = {base, base, base, base};
    const float signs[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (int i = 0; i < 4; ++i) {
        // The odd coordinate out is the one along the axis, and signs go on the other two. The
        // exact comparison works for a coordinate axis because its two zero components go through
        // the same arithmetic and come out equal.
        if (base.x != base.y && base.x != base.z) {
            corners[i].y *= signs[i][0];
            corners[i].z *= signs[i][1];
        } else if (base.x != base.y) {
            corners[i].x *= signs[i][0];
            corners[i].z *= signs[i][1];
        } else {
            corners[i].x *= signs[i][0];
            corners[i].y *= signs[i][1];
        }
    }
    coord3 turned[4]{};
    mx_push();
    mx_identity();
    mx_multiply(transform_);
    mx_xform(turned, 4, corners);
    mx_pop();
    gm_2d_point_type p[4];
    for (int i = 0; i < 4; ++i) p[i] = screen_of(turned[i]);
    const gm_2d_point_type end = screen_of(tip);
    gm_color_rgb_foreground_set(&reference_colour_);
    // Starting from the last corner closes the square with four lines. The loop after it joins the
    // corners to the centre and to the tip, which makes the two pyramids.
    gm_2d_move_to(p[3].h, p[3].v);
    for (int i = 0; i < 4; ++i) gm_2d_line_to(p[i].h, p[i].v);
    for (int i = 0; i < 4; ++i) {
        gm_2d_move_to(centre_.h, centre_.v);
        gm_2d_line_to(p[i].h, p[i].v);
        gm_2d_move_to(end.h, end.v);
        gm_2d_line_to(p[i].h, p[i].v);
    }
}
