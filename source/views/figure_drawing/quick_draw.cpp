/*
 * Draws a whole figure in one walk over the skeleton's quick-draw cache, and supplies joint
 * colours to the per-joint drawing as well. skq_skeleton_quick_draw_f picks a style whose buffers
 * fit, fills the shared transformed points, sets up the pen, lets quick_points_draw walk the
 * entries, then puts the pen back. Sticks and boxes are reduced to 2D lines that a line_run
 * batches by colour and size; the remaining styles call a part drawer for each joint. The point
 * buffers are reused, so one drawing must be done with them before the next begins.
 */
#include "figure_drawing/quick_draw.h"

#include <algorithm>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "figure_drawing/skeleton_draw.h"
#include "figure_drawing/skeleton_draw_internal.h"
#include "platform/off_screen.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton_joint_ranges.h"

namespace {

// The sticks projected, kept between drawings.
Handle stick_points;

// Asks for one point at least, so a figure without points still gets a buffer. The size is read
// back after the attempt to grow, which is how a failed resize turns into null.
gm_2d_point_type* stick_room(int32_t points) {
    const int32_t bytes = 4 * std::max(points, int32_t{1});
    if (!stick_points)
        stick_points = mm_handle_create_f(bytes);
    else if (mm_handle_size_get_f(stick_points) < bytes)
        mm_handle_size_set_e(stick_points, bytes);
    return stick_points && mm_handle_size_get_f(stick_points) >= bytes
               ? reinterpret_cast<gm_2d_point_type*>(*stick_points)
               : nullptr;
}

// Indexed by quick style. The stick slot is null because quick_points_draw finishes sticks before
// it reaches the table.
constexpr o3d_part_drawer_type QUICK_DRAWERS[SKQ_STYLE_PIVOT] = {nullptr, o3d_object_extents_do, o3d_object_outline_do,
                                                                 o3d_object_contours_do, o3d_object_geom_do};

// The colour a joint's scheme gives the pen: none (the pen keeps its colour), a palette index
// or an RGB colour.
struct joint_colour {
    enum { NONE, INDEX, RGB } kind = NONE;
    int16_t index = 0;
    gm_color_type rgb{};
    bool operator==(const joint_colour& o) const {
        return kind == o.kind && index == o.index && rgb.red == o.rgb.red && rgb.green == o.rgb.green &&
               rgb.blue == o.rgb.blue && rgb.matte == o.rgb.matte;
    }
};

// Under scheme 2 only the start joint of a range yields a colour; the others yield NONE and
// inherit the pen, which relies on a range's joints following their start joint in the entries.
joint_colour joint_colour_of(SK_SKELETON_HNDL skeleton, int16_t joint, int16_t color_scheme, DT_DATA_HNDL color_table) {
    joint_colour c;
    if (color_scheme == 2) {
        if (sjr_joint_range_start_joint_get_f(skeleton, joint) == joint) {
            c.kind = joint_colour::INDEX;
            c.index = skj_joint_color_index_get_f(skeleton, joint);
        }
    } else if (color_scheme == 1 && color_table) {
        gm_color_type entry{};
        if (skj_joint_color_table_entry_get(skeleton, joint, color_table, &entry)) {
            c.kind = joint_colour::RGB;
            c.rgb = {entry.red, entry.green, entry.blue, entry.matte};
        }
    }
    return c;
}

void joint_colour_apply(const joint_colour& c) {
    if (c.kind == joint_colour::INDEX) gm_color_foreground_set(c.index);
    if (c.kind == joint_colour::RGB) gm_color_rgb_foreground_set(&c.rgb);
}

// A figure's lines gathered while they share a colour and a pen size, then drawn as one shape:
// drawing each line alone costs a path and a fill of its own.
class line_run {
public:
    // `size` must be the size the pen already has, as pen_set passes a size on only when it
    // differs from this one.
    explicit line_run(int16_t size) : size_(size) {}
    // Draws the last lines, so a run has to go out of scope before the caller resets the pen.
    ~line_run() { flush(); }
    // Takes the joint's colour and pen size, drawing what was gathered first when they change.
    void pen_set(const joint_colour& colour, int16_t size) {
        // NONE does not count as a change. Joints coloured 5, NONE, 5 at one size therefore share
        // a single batch, while 5, 6 makes two.
        const bool recolour = colour.kind != joint_colour::NONE && !(coloured_ && colour == colour_);
        if (!recolour && size == size_) return;
        // The gathered lines belong to the old pen and must be drawn before it changes.
        flush();
        if (recolour) {
            joint_colour_apply(colour);
            colour_ = colour;
            coloured_ = true;
        }
        if (size != size_) od_off_screen_line_size_set(size);
        size_ = size;
    }
    void add(gm_2d_point_type a, gm_2d_point_type b) {
        if (lines_ == CAPACITY) flush();
        ends_[2 * lines_] = a;
        ends_[2 * lines_ + 1] = b;
        ++lines_;
    }
    void flush() {
        if (lines_ > 0) od_off_screen_lines_draw(ends_, lines_);
        lines_ = 0;
    }

private:
    static constexpr int32_t CAPACITY = 256;
    gm_2d_point_type ends_[2 * CAPACITY];
    int32_t lines_ = 0;
    int16_t size_;
    joint_colour colour_;
    bool coloured_ = false; // colour_ is the pen's (before the first, the caller's colour stands)
};

// The pen size of a joint: the line width, one more when highlighted.
int16_t joint_size_of(JTS_SELECTION_HNDL highlight, int16_t joint, int16_t width) {
    return static_cast<int16_t>(width + (highlight && jts_joint_selection_get_f(highlight, joint)));
}

// Draws the figure's transformed points entry by entry; false when the stick buffer cannot grow.
bool quick_points_draw(SK_SKELETON_HNDL skeleton, SKQ_QUICK_DRAW_HNDL cache, int16_t quick, int32_t n,
                       gm_2d_rect_type* bounds, int16_t width, int16_t color_scheme, DT_DATA_HNDL color_table,
                       JTS_SELECTION_HNDL highlight) {
    const SKQ_JOINT_INFO_TYPE* entries = skq_joint_info_array_get_f(cache);
    const int32_t count = dt_data_element_count_get_f(cache);
    const gm_3d_point_type* points = skd_points_get_f();
    if (quick == SKQ_STYLE_STICKS) {
        gm_2d_point_type* p = stick_room(n);
        if (!p) return false;
        gm_3d_to_2d_project(p, points, n);
        if (bounds) {
            *bounds = {SKD_BOUNDS_EMPTY, 0, 0, 0};
            // The count is passed as 16 bits; without the limit, 40000 points would turn into a
            // negative number.
            if (n > 0) gm_2d_points_rect_calc(p, static_cast<int16_t>(std::min(n, int32_t{32767})), bounds);
        }
        line_run run(width);
        for (int32_t i = 0; i < count; ++i) {
            const SKQ_JOINT_INFO_TYPE& e = entries[i];
            const int32_t at = e.start_point_index[SKQ_STYLE_STICKS];
            // Start indices can be used directly because the points were calculated for all
            // joints; an entry reaching past n ends the walk before anything beyond the calculated
            // points is read.
            if (at + 2 > n) break;
            run.pen_set(joint_colour_of(skeleton, e.id, color_scheme, color_table),
                        joint_size_of(highlight, e.id, width));
            run.add(p[at], p[at + 1]);
        }
        return true;
    }
    SKD_PARAMS_TYPE_STRUCT request;
    if (quick == SKQ_STYLE_EXTENTS) {
        line_run run(width);
        for (int32_t i = 0; i < count; ++i) {
            const SKQ_JOINT_INFO_TYPE& e = entries[i];
            const int32_t at = e.start_point_index[quick], k = e.number_of_points[quick];
            if (at + k > n) break;
            // Every joint takes its pen, as a joint range's colour is set at its start joint.
            run.pen_set(joint_colour_of(skeleton, e.id, color_scheme, color_table),
                        joint_size_of(highlight, e.id, width));
            // Too few points for a box: nothing to draw, but the pen has already been taken for
            // the joints that follow.
            if (k < 8) continue;
            gm_2d_point_type ends[18];
            gm_2d_rect_type box;
            const int32_t lines = o3d_extents_lines_get(points + at, ends, &box);
            for (int32_t l = 0; l < lines; ++l) run.add(ends[2 * l], ends[2 * l + 1]);
            if (lines == 0) {
                // The frame bypasses the batch, so earlier lines go out first to keep the joints'
                // drawing order.
                run.flush();
                od_off_screen_rect_frame(&box);
            }
            skd_bounds_add(&request, box);
        }
        if (bounds) *bounds = request.bounds;
        return true;
    }
    for (int32_t i = 0; i < count; ++i) {
        const SKQ_JOINT_INFO_TYPE& e = entries[i];
        const int32_t at = e.start_point_index[quick], k = e.number_of_points[quick];
        if (at + k > n) break;
        const O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(skeleton, e.id);
        if (!part) continue;
        skq_joint_color_set(skeleton, e.id, color_scheme, color_table);
        skd_joint_line_size_set(highlight, e.id, width);
        QUICK_DRAWERS[quick](part, points + at, k, &request);
    }
    if (bounds) *bounds = request.bounds;
    return true;
}

} // namespace

bool skq_skeleton_quick_draw_f(SK_SKELETON_HNDL skeleton, const uq_quaternion* orientations, const coord3* origin,
                               float turn, float height, int16_t quick_style, gm_2d_rect_type* bounds, boolean dimmed,
                               int16_t line_width, int16_t color_scheme, DT_DATA_HNDL color_table, boolean pin,
                               JTS_SELECTION_HNDL highlight) {
    // These refusals come before the pen is touched, so the caller can go on to another way of
    // drawing.
    if (em_error_occurred_f() || !orientations || sk_skeleton_unlinked_get_f(skeleton) || quick_style < 0 ||
        quick_style >= SKQ_STYLE_PIVOT)
        return false;
    SKQ_QUICK_DRAW_HNDL cache = skq_skeleton_quick_draw_hndl_get_or_create_f(skeleton);
    if (!cache) return false;
    const int16_t quick = skd_quick_style_with_room_f(skeleton, quick_style, pin);
    if (quick < 0) return false;
    const gm_3d_point_type at = skd_origin_point_get_f(origin);
    const int32_t n = skd_points_calc_f(skeleton, cache, quick, orientations, turn, nullptr, pin, nullptr);
    // Works in place on the shared points, dividing them by the scale and moving them to the
    // origin, so it must run exactly once per calculation.
    skd_scale_and_transform(skd_points_get_f(), n, skd_body_scale_get_f(skeleton, height), at);
    skd_dimmed_look_set(dimmed, true);
    od_off_screen_draw_setup();
    const int16_t width = std::max(line_width, int16_t{1});
    od_off_screen_line_size_set(width);
    const bool drawn =
        quick_points_draw(skeleton, cache, quick, n, bounds, width, color_scheme, color_table, highlight);
    // A negative inset grows the rectangle, here by the line width on each side; bounds that hold
    // nothing are left as they are.
    if (drawn && bounds && line_width > 1 && bounds->top != SKD_BOUNDS_EMPTY)
        gm_2d_rect_inset(bounds, -line_width, -line_width);
    // Runs after a failed drawing as well, so the pen's size and look do not carry over into what
    // is drawn next.
    gm_line_size_set(1, 1);
    skd_dimmed_look_set(dimmed, false);
    return drawn;
}

void skq_joint_color_set(SK_SKELETON_HNDL skeleton, int16_t joint, int16_t color_scheme, DT_DATA_HNDL color_table) {
    joint_colour_apply(joint_colour_of(skeleton, joint, color_scheme, color_table));
}
