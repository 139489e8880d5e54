/*
 * Keeps the rotation, origin and zoom of a three-dimensional view and changes them in answer to
 * the mouse, the wheel, letter keys and attached bars. Input ends up in rotate_set, origin_set or
 * pan. The two setters just store, so their callers follow them with rotate_changed,
 * origin_changed or view_changed to redraw and notify, while pan scrolls or redraws by itself.
 * Drawing takes the state back out through view_origin_set and view_set, which load the projection
 * and the matrix stack. Origin z is the zoom, held within limits that an attached zoom bar
 * overwrites whenever they are asked for. Right and middle drags use scales worked out by their
 * button-down handlers, so those must run first.
 */
#include "view_framework/view_3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "platform/graphics_manager.h"
#include "quaternion/matrix_stack.h"

namespace {

constexpr int16_t kAxisX = 0, kAxisY = 1, kAxisZ = 2;
// 1.0 with 14 fraction bits, which still fits a signed 16-bit value.
constexpr int16_t kFixedOne = 16384;
constexpr int16_t kKeyPanStep = 5;
constexpr int32_t kKeyZoomStep = 100;
constexpr float kKeyRotateStep = 1.0f;
// Contents measured as higher or wider than these are measured again at the default minimum zoom
// before zoom_to_fit_f uses their size.
constexpr int32_t kFitTooHigh = 10000;
constexpr int32_t kFitTooWide = 1000;
constexpr int16_t kResourceNotFound = -192;

struct simple_view_angles {
    float x, y;
};
// Indexed by the SV3_VIEW_ numbers, so the rows must stay in that order: front, right, top, back,
// left, bottom.
constexpr simple_view_angles kSimpleViews[] = {{0, 0}, {0, 90}, {-90, 0}, {0, 180}, {0, -90}, {90, 0}};
// The order in which the angles are matched.
constexpr int16_t kMatchOrder[] = {SV3_VIEW_FRONT, SV3_VIEW_BACK, SV3_VIEW_RIGHT,
                                   SV3_VIEW_LEFT,  SV3_VIEW_TOP,  SV3_VIEW_BOTTOM};

bool axis_valid(int16_t axis) { return axis >= kAxisX && axis <= kAxisZ; }

// A float that is truncated into a long; out-of-range values stop at the long's ends.
int32_t truncate_to_long(double value) {
    // NaN would pass through the clamp unchanged, and converting it to an integer is undefined, so
    // it is caught first.
    if (std::isnan(value)) return 0;
    // A double holds both 32-bit limits exactly, so clamping before the cast keeps the conversion
    // defined.
    return int32_t(std::clamp(value, double(INT32_MIN), double(INT32_MAX)));
}

} // namespace

// ---- zoom bars ----

int32_t v3c_zoom_limits_intf::even_zoom_moved_f(int32_t from, double by) {
    const double place = even_place_get_f(from);
    // Handing back `from` itself avoids a trip through a place and back, which would pull a zoom
    // beyond the range onto its end. At place 1.0 a move of 0.1 changes nothing, while a move of
    // -0.1 gives the zoom at 0.9.
    if (by == 0.0 || (by > 0.0 && place >= 1.0) || (by < 0.0 && place <= 0.0)) return from;
    return even_zoom_get_f(place + by);
}

// ---- simple views ----

void sv3_simple_view_3d_to_degrees(int16_t n, float* x, float* y, float* z) {
    // Front can be left out because its row is zeros as well. The test also keeps the free view,
    // 6, from indexing past the six rows.
    const bool listed = n >= SV3_VIEW_RIGHT && n <= SV3_VIEW_BOTTOM;
    *x = listed ? kSimpleViews[n].x : 0.0f;
    *y = listed ? kSimpleViews[n].y : 0.0f;
    *z = 0.0f;
}

int16_t sv3_simple_view_3d_degrees_to_view(float x, float y, float) {
    // Exact float comparison works because rotate_set stores the table's whole angles unchanged,
    // -90 included. Equal orientations written differently do not match: 270 about y is reported
    // as free, not as left (-90).
    for (int16_t n : kMatchOrder)
        if (kSimpleViews[n].x == x && kSimpleViews[n].y == y) return n;
    return SV3_VIEW_FREE;
}

bool sv3_simple_view_3d_name_get_e(int16_t n, char* out) {
    out[0] = 0;
    // True from the lookup means found, the reverse of this function's own result, where true
    // means failure.
    if (st_string_get_f(out, SV3_STRING_NAME + n)) return false;
    em_error_report(kResourceNotFound, EM_MANAGER_PLATFORM);
    return true;
}

// ---- set-up ----

void v3c_view_3d_class::init_view_3d(ve_view_class* parent, int16_t item_id, int16_t kind, int16_t top, int16_t left,
                                     int16_t bottom, int16_t right, const char* title) {
    init_view_item_e(parent, item_id, kind, top, left, bottom, right, 0, title);
    // The limits first: origin z is clamped to them.
    zoom_per_pixel_ = 1.0f;
    max_zoom_ = V3C_ZOOM_MAX_DEFAULT;
    min_zoom_ = V3C_ZOOM_MIN_DEFAULT;
    // The width belongs to the item, so init_view_item_e has to come before this.
    origin_set(width_get_f() / 2, kAxisX);
    origin_set(0, kAxisY);
    origin_set(V3C_ZOOM_MIN_DEFAULT, kAxisZ);
    for (int16_t axis = kAxisX; axis <= kAxisZ; ++axis) rotate_set(0.0f, axis);
    // Marks the scroll ranges as not recorded, so the next origin_changed takes them afresh.
    base_scroll_[0] = kScrollNotRecorded;
    zoom_to_fit_ratio_ = 0.7f;
}

// ---- rotation ----

float v3c_view_3d_class::rotate_get_f(int16_t axis) { return axis_valid(axis) ? rotation_[axis] : 0.0f; }

void v3c_view_3d_class::rotate_set(float degrees, int16_t axis) {
    if (!axis_valid(axis)) return;
    if (degrees > 360.0f || degrees < 0.0f) {
        // Truncating drops whole turns towards zero. 361 becomes 1, but -1 stays -1 and does not
        // turn into 359, so one orientation can be stored as two different numbers.
        const double turns = double(degrees) / 360.0;
        degrees = float(360.0 * (turns - std::trunc(turns)));
    }
    rotation_[axis] = degrees;
}

void v3c_view_3d_class::rotate_changed(ve_view_class* source) { view_changed(source, V3C_CHANGE_ROTATION); }

void v3c_view_3d_class::rotate_track_begin(ve_view_class*, int16_t) {}

void v3c_view_3d_class::rotate_track_do(ve_view_class* item, float degrees, int16_t axis) {
    // Compared with the stored, already reduced angle: 450 against a stored 90 counts as a change
    // and is announced again.
    if (degrees == rotate_get_f(axis)) return;
    rotate_set(degrees, axis);
    rotate_changed(item);
}

void v3c_view_3d_class::rotate_track_end(ve_view_class* item, float degrees, int16_t axis) {
    // Going through rotate_track_do applies a last angle that no earlier step delivered, and
    // announces nothing when the angle is already set.
    rotate_track_do(item, degrees, axis);
}

float v3c_view_3d_class::last_rotate_get_f(int16_t axis) const {
    return axis_valid(axis) ? last_rotation_[axis] : 0.0f;
}

void v3c_view_3d_class::last_rotate_set(float degrees, int16_t axis) {
    // Stored as given; the reduction to one turn happens when simple_view_change passes it to
    // rotate_set.
    if (axis_valid(axis)) last_rotation_[axis] = degrees;
}

void v3c_view_3d_class::view_matrix_get(int16_t matrix[4][4]) {
    // Truncates to 14 fraction bits, then widens to 32 bits so that the product of two such values
    // (up to 2^28) does not overflow before it is shifted back.
    const auto fixed = [](double value) { return int32_t(int16_t(value * kFixedOne)); };
    const float ax = float(double(rotation_[kAxisX]) * 0.01745329252133956);
    const float ay = float(double(rotation_[kAxisY]) * 0.01745329252133956);
    const int32_t cx = fixed(std::cos(double(ax))), sx = fixed(std::sin(double(ax)));
    const int32_t cy = fixed(std::cos(double(ay))), sy = fixed(std::sin(double(ay)));
    // A product of two values has 28 fraction bits, and the shift by 14 restores the scale. For x
    // = 0 and y = 90, cx and sy are 16384 and the others 0, so the first row is (0, 0, -16384, 0)
    // and the third (16384, 0, 0, 0).
    const int16_t rows[4][4] = {
        {int16_t(cy), int16_t((sy * sx) >> 14), int16_t(-((sy * cx) >> 14)), 0},
        {0, int16_t(cx), int16_t(sx), 0},
        {int16_t(sy), int16_t(-((sx * cy) >> 14)), int16_t((cy * cx) >> 14), 0},
        {0, 0, 0, kFixedOne},
    };
    std::memcpy(matrix, rows, sizeof rows);
}

// ---- origin and zoom ----

int32_t v3c_view_3d_class::origin_get_f(int16_t axis) { return axis_valid(axis) ? origin_[axis] : 0; }

void v3c_view_3d_class::origin_set(int32_t value, int16_t axis) {
    if (!axis_valid(axis)) return;
    if (axis == kAxisZ) {
        // The minimum is applied last, so it wins if the limits are ever crossed; std::clamp would
        // require them in order. With 5000..32000, 40000 is stored as 32000 and 100 as 5000.
        value = std::min(value, max_zoom_get_f());
        value = std::max(value, min_zoom_get_f());
    }
    origin_[axis] = value;
}

v3c_zoom_limits_intf* v3c_view_3d_class::zoom_bar_get_f() {
    // Looked up on each call and not kept, so a bar may come or go between calls. The result is
    // null when the control found does not offer zoom limits, and callers must test for that.
    return dynamic_cast<v3c_zoom_limits_intf*>(control_find_f(V3C_ZOOM_BAR_KIND));
}

void v3c_view_3d_class::zoom_limits_set(int32_t min, int32_t max) {
    min_zoom_ = min;
    max_zoom_ = max;
}

int32_t v3c_view_3d_class::min_zoom_get_f() {
    // The bar's limit is copied into the field, so the last one read stays in force if the bar is
    // no longer found.
    if (v3c_zoom_limits_intf* bar = zoom_bar_get_f()) min_zoom_ = bar->min_get_f();
    return min_zoom_;
}

int32_t v3c_view_3d_class::max_zoom_get_f() {
    if (v3c_zoom_limits_intf* bar = zoom_bar_get_f()) max_zoom_ = bar->max_get_f();
    return max_zoom_;
}

void v3c_view_3d_class::origin_changed() {
    // Recorded once and scaled from these values each time; scaling the current ranges instead
    // would shrink them further with every zoom.
    if (base_scroll_[0] == kScrollNotRecorded) {
        base_scroll_[0] = scroll_min_get_f(VIC_AXIS_VERTICAL);
        base_scroll_[1] = scroll_max_get_f(VIC_AXIS_VERTICAL);
        base_scroll_[2] = scroll_min_get_f(VIC_AXIS_HORIZONTAL);
        base_scroll_[3] = scroll_max_get_f(VIC_AXIS_HORIZONTAL);
    }
    // f is the zoom's share of its range. With limits 5000..32000 and z 18500 it is 13500 / 27000
    // = 0.5, so a recorded range of -200..200 becomes -100..100, with 101 passed as the maximum.
    // At the minimum zoom both ends become 0.
    const int32_t minimum = min_zoom_get_f();
    const int32_t maximum = max_zoom_get_f();
    // An empty zoom range keeps the full ranges.
    const float f = maximum > minimum ? float(origin_[kAxisZ] - minimum) / float(maximum - minimum) : 1.0f;
    // scroll_max_set takes a count of positions: one more than the last value.
    scroll_max_set(VIC_AXIS_VERTICAL, truncate_to_long(double(float(base_scroll_[1]) * f)) + 1);
    scroll_min_set(VIC_AXIS_VERTICAL, truncate_to_long(double(float(base_scroll_[0]) * f)));
    scroll_max_set(VIC_AXIS_HORIZONTAL, truncate_to_long(double(float(base_scroll_[3]) * f)) + 1);
    scroll_min_set(VIC_AXIS_HORIZONTAL, truncate_to_long(double(float(base_scroll_[2]) * f)));
    view_changed(nullptr, V3C_CHANGE_ZOOM);
}

void v3c_view_3d_class::origin_track_begin(ve_view_class*, int16_t) {}

void v3c_view_3d_class::origin_track_do(ve_view_class*, int32_t value, int16_t axis) {
    // The value is compared before clamping, so a z of 40000 against a stored 32000 still goes on
    // to origin_changed, though the clamp stores 32000 again.
    if (value == origin_get_f(axis)) return;
    origin_set(value, axis);
    origin_changed();
}

void v3c_view_3d_class::origin_track_end(ve_view_class* item, int32_t value, int16_t axis) {
    origin_track_do(item, value, axis);
}

float v3c_view_3d_class::zoom_ratio_get_f() { return 1.0f; }

int32_t v3c_view_3d_class::origin_offset_get_f(int16_t) { return 0; }

void v3c_view_3d_class::pan(int32_t dx, int32_t dy) {
    bool scrolled = false;
    const int32_t delta[2] = {dx, dy};
    // The same number picks the scroll axis, the delta and the origin component, so the horizontal
    // and vertical constants must equal kAxisX and kAxisY.
    for (int16_t axis = VIC_AXIS_HORIZONTAL; axis <= VIC_AXIS_VERTICAL; ++axis) {
        if (delta[axis] == 0) continue;
        // A result of 2 is taken to mean that the axis did not scroll, and the origin moves
        // instead. The sign is reversed: a dx of 5 lowers origin x by 5.
        if (scroll_value_add_f(axis, delta[axis]) == 2)
            origin_[axis] -= delta[axis];
        else
            scrolled = true;
    }
    // One scrolled axis is enough to choose scroll(). A call with both deltas 0 still redraws
    // through update.
    if (scrolled)
        scroll();
    else
        update(true);
}

bool v3c_view_3d_class::contents_bounds_get_f(uint8_t, gm_2d_rect_type*) { return false; }

bool v3c_view_3d_class::zoom_to_fit_f(uint8_t which) {
    gm_2d_rect_type bounds{};
    bounds_get(&bounds);
    const float fit_height = float(bounds.bottom - bounds.top) * zoom_to_fit_ratio_;
    const float fit_width = float(bounds.right - bounds.left) * zoom_to_fit_ratio_;
    gm_2d_rect_type c{};
    // The second try passes 2, which cannot fall back again, so the recursion is one level deep.
    if (!contents_bounds_get_f(which, &c)) return which == 0 ? zoom_to_fit_f(2) : false;
    int32_t dv = c.bottom - c.top, dh = c.right - c.left;
    if (dv > kFitTooHigh || dh > kFitTooWide) {
        origin_set(V3C_ZOOM_MIN_DEFAULT, kAxisZ);
        // origin_set has only stored the new zoom; this loads it into the projection before the
        // contents are measured again.
        view_origin_set();
        if (!contents_bounds_get_f(which, &c)) return false;
        dv = c.bottom - c.top;
        dh = c.right - c.left;
    }
    // Contents or a view without extent leave the zoom as it is.
    if (fit_width > 0.0f && fit_height > 0.0f) {
        // The larger ratio decides, so that both directions fit. In a view 400 wide and 300 high
        // at ratio 0.7 the target is 280 by 210; contents 140 wide and 42 high give 0.5 and 0.2,
        // so z is divided by 0.5 and 10000 becomes 20000, subject to the zoom limits.
        const float s = std::max(float(dh) / fit_width, float(dv) / fit_height);
        if (s > 0.0f) {
            origin_set(truncate_to_long(double(float(origin_[kAxisZ]) / s)), kAxisZ);
            origin_changed();
        }
    }
    // The zoom has changed the size and position of the contents, so centring needs a new
    // measurement.
    if (!contents_bounds_get_f(which, &c)) return false;
    bounds_get(&bounds);
    // The distance of the contents from their centred place. In a view from 0 to 400, contents
    // from 30 to 310 give 30 - 60 = -30, and pan(-30, 0) raises origin x by 30 on an axis that
    // does not scroll.
    int32_t px = (c.left - bounds.left) - ((bounds.right - bounds.left) - (c.right - c.left)) / 2;
    int32_t py = (c.top - bounds.top) - ((bounds.bottom - bounds.top) - (c.bottom - c.top)) / 2;
    // Turns pixels into scroll steps; the lower bound of 1 prevents division by zero.
    px /= std::max<int32_t>(scroll_increment_get_f(VIC_AXIS_HORIZONTAL), 1);
    py /= std::max<int32_t>(scroll_increment_get_f(VIC_AXIS_VERTICAL), 1);
    pan(px, py);
    return true;
}

// ---- simple views ----

int16_t v3c_view_3d_class::simple_view_get_f() {
    return sv3_simple_view_3d_degrees_to_view(rotation_[kAxisX], rotation_[kAxisY], rotation_[kAxisZ]);
}

void v3c_view_3d_class::simple_view_change(int16_t n) {
    const int16_t current = simple_view_get_f();
    float angles[3]{};
    sv3_simple_view_3d_to_degrees(n, &angles[kAxisX], &angles[kAxisY], &angles[kAxisZ]);
    // Choosing front from a free (30, 40) saves those angles, and choosing front again brings them
    // back. Going from front to right saves nothing, so the free orientation survives a tour of
    // the standard views.
    if (n == current) {
        std::memcpy(angles, last_rotation_, sizeof angles);
    } else if (current == SV3_VIEW_FREE) {
        std::memcpy(last_rotation_, rotation_, sizeof last_rotation_);
    }
    for (int16_t axis = kAxisX; axis <= kAxisZ; ++axis) rotate_set(angles[axis], axis);
    // Announced once after all three axes are set, so nobody is told of a half-changed
    // orientation.
    rotate_changed(nullptr);
}

// ---- drawing set-up ----

void v3c_view_3d_class::view_origin_set() {
    int16_t h = 0, v = 0;
    origin_get(&h, &v);
    const int32_t z = truncate_to_long(double(float(origin_[kAxisZ]) * zoom_ratio_get_f()));
    // The item's position, the view's own origin and a subclass's shift are added up. An item at h
    // = 100 and 200 wide starts with origin x 100, which puts the projection origin at 200, its
    // horizontal middle.
    const int32_t y = v + origin_[kAxisY] + origin_offset_get_f(kAxisY);
    const int32_t x = h + origin_[kAxisX] + origin_offset_get_f(kAxisX);
    gm_3d_view_origin_set(x, y, z);
    gm_3d_scale_z_set(1);
    gm_3d_scale_x_y_set(1);
}

void v3c_view_3d_class::view_set() {
    view_origin_set();
    // Starts from identity so that the rotations do not pile up on those of an earlier pass.
    um_identity();
    um_rotate(rotation_[kAxisX], kAxisX);
    um_rotate(rotation_[kAxisY], kAxisY);
    vic_view_item_class::view_set();
}

void v3c_view_3d_class::view_push() {
    vic_view_item_class::view_push();
    um_push();
}

void v3c_view_3d_class::view_pop() {
    // Undoes view_push in reverse order.
    um_pop();
    vic_view_item_class::view_pop();
}

void v3c_view_3d_class::current_view_push_set() {
    vic_view_item_class::current_view_push_set();
    view_origin_set();
}

// ---- notification ----

void v3c_view_3d_class::view_changed(ve_view_class* sender, intptr_t value) {
    update(true);
    vic_view_item_class::view_changed(sender, value);
}

// ---- mouse ----

int32_t v3c_view_3d_class::mouse_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    ve_view_class::mouse_down_f(point, modifiers, time);
    return VE_MOUSE_CAPTURED;
}

int32_t v3c_view_3d_class::mouse_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    gm_2d_point_type previous{};
    // Fetched before the base handlers receive the new point, so the difference is measured from
    // the last event whatever they do with it.
    mouse_previous_position_get(&previous);
    const int32_t routed = vic_view_item_class::mouse_move_f(point, modifiers, time);
    // A move that was dealt with during routing must not pan the view as well.
    if (routed != VE_MOUSE_NOT_HANDLED) return routed;
    // Negated because pan subtracts from the origin: 8 pixels to the right raise origin x by 8,
    // and the contents follow the mouse.
    pan(-(point->h - previous.h), -(point->v - previous.v));
    ve_view_class::mouse_move_f(point, modifiers, time);
    return VE_MOUSE_CAPTURED;
}

int32_t v3c_view_3d_class::mouse_up_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    return vic_view_item_class::mouse_up_f(point, modifiers, time);
}

void v3c_view_3d_class::zoom_per_pixel_calc() {
    const int16_t height = height_get_f();
    // Uses the limits as last stored in the fields, without asking the bar. A range of 5000..32000
    // over a height of 300 gives 90 per pixel.
    if (height > 0) zoom_per_pixel_ = float(max_zoom_ - min_zoom_) / float(height);
}

void v3c_view_3d_class::zoom_by(int32_t n) {
    if (n == 0) return;
    origin_set(origin_[kAxisZ] - n, kAxisZ);
    origin_changed();
}

void v3c_view_3d_class::zoom_drag(int32_t dv) {
    v3c_zoom_limits_intf* bar = zoom_bar_get_f();
    const int16_t height = height_get_f();
    // -1 serves for no bar, no height and a bar whose travel is proportional, so one test covers
    // all three. Past that test the bar exists and the height is above 0, which the last step
    // needs for its call and its division. That step passes zoom_by the current zoom minus the
    // wanted one, since zoom_by subtracts.
    const double place = bar && height > 0 ? bar->even_place_get_f(origin_[kAxisZ]) : -1.0;
    if (place < 0.0) {
        zoom_by(truncate_to_long(double(float(dv) * zoom_per_pixel_)));
        return;
    }
    // Each pixel moves the same share of the travel from wherever the zoom stands.
    zoom_by(origin_[kAxisZ] - bar->even_zoom_moved_f(origin_[kAxisZ], -double(dv) / height));
}

int32_t v3c_view_3d_class::mouse_right_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    ve_view_class::mouse_down_f(point, modifiers, time);
    // Fixed here for the whole drag, because the move handler does not work it out again.
    zoom_per_pixel_calc();
    return VE_MOUSE_CAPTURED;
}

int32_t v3c_view_3d_class::mouse_right_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    gm_2d_point_type previous{};
    mouse_previous_position_get(&previous);
    zoom_drag(point->v - previous.v);
    ve_view_class::mouse_move_f(point, modifiers, time);
    return VE_MOUSE_CAPTURED;
}

int32_t v3c_view_3d_class::mouse_right_up_f(const gm_2d_point_type*, int32_t, int32_t) { return VE_MOUSE_HANDLED; }

int32_t v3c_view_3d_class::mouse_wheel_move_f(const gm_2d_point_type*, int32_t, int32_t, int16_t lines,
                                              bool horizontal) {
    if (horizontal) return VE_MOUSE_NOT_HANDLED;
    // A wheel turn has no button press before it, so the scale is worked out each time. At 90 per
    // pixel, 3 lines lower z by 270.
    zoom_per_pixel_calc();
    zoom_drag(lines);
    return VE_MOUSE_CAPTURED;
}

int32_t v3c_view_3d_class::mouse_mid_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    ve_view_class::mouse_down_f(point, modifiers, time);
    // A view without extent keeps the previous factor and avoids dividing by zero. At a width of
    // 720 each pixel is -0.5 degrees.
    if (width_get_f() > 0) degrees_per_h_pixel_ = -360.0f / float(width_get_f());
    if (height_get_f() > 0) degrees_per_v_pixel_ = -360.0f / float(height_get_f());
    return VE_MOUSE_CAPTURED;
}

int32_t v3c_view_3d_class::mouse_mid_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    gm_2d_point_type previous{};
    mouse_previous_position_get(&previous);
    const int32_t dh = point->h - previous.h, dv = point->v - previous.v;
    // Sideways movement turns about the upright y axis, and vertical movement about x. At -0.5
    // degrees per pixel, 10 pixels to the right turn y by -5.
    if (dh != 0) rotate_set(rotation_[kAxisY] + float(dh) * degrees_per_h_pixel_, kAxisY);
    if (dv != 0) rotate_set(rotation_[kAxisX] + float(dv) * degrees_per_v_pixel_, kAxisX);
    view_changed(nullptr, V3C_CHANGE_ROTATION);
    ve_view_class::mouse_move_f(point, modifiers, time);
    return VE_MOUSE_CAPTURED;
}

int32_t v3c_view_3d_class::mouse_mid_up_f(const gm_2d_point_type*, int32_t, int32_t) { return VE_MOUSE_HANDLED; }

// ---- keys ----

bool v3c_view_3d_class::key(int32_t character, int32_t, int32_t, int32_t) {
    // Makes the view current with its projection origin loaded, which zoom to fit may need for
    // measuring. The pop at the end must match it, so the cases break and do not return.
    current_view_push_set();
    // Stays -1 for a key that is not listed, which then announces nothing.
    int32_t kind = -1;
    switch (character) {
    case ',':
    case '<':
        // pan makes no view_changed call of its own, so the kind set here is what gets the move
        // announced at the end.
        pan(kKeyPanStep, 0);
        kind = V3C_CHANGE_PAN;
        break;
    case '.':
    case '>':
        pan(-kKeyPanStep, 0);
        kind = V3C_CHANGE_PAN;
        break;
    case 'M':
    case 'm':
        pan(0, kKeyPanStep);
        kind = V3C_CHANGE_PAN;
        break;
    case '/':
    case '?':
        pan(0, -kKeyPanStep);
        kind = V3C_CHANGE_PAN;
        break;
    case 'Z':
    case 'z':
        // Stored and clamped only; redrawing and notifying are left to view_changed after the
        // switch.
        origin_set(origin_[kAxisZ] + kKeyZoomStep, kAxisZ);
        kind = V3C_CHANGE_ZOOM;
        break;
    case 'X':
    case 'x':
        origin_set(origin_[kAxisZ] - kKeyZoomStep, kAxisZ);
        kind = V3C_CHANGE_ZOOM;
        break;
    case 'C':
    case 'c':
        rotate_set(rotation_[kAxisX] + kKeyRotateStep, kAxisX);
        kind = V3C_CHANGE_ROTATION;
        break;
    case 'V':
    case 'v':
        rotate_set(rotation_[kAxisX] - kKeyRotateStep, kAxisX);
        kind = V3C_CHANGE_ROTATION;
        break;
    case 'B':
    case 'b':
        rotate_set(rotation_[kAxisY] + kKeyRotateStep, kAxisY);
        kind = V3C_CHANGE_ROTATION;
        break;
    case 'N':
    case 'n':
        rotate_set(rotation_[kAxisY] - kKeyRotateStep, kAxisY);
        kind = V3C_CHANGE_ROTATION;
        break;
    case 'A':
    case 'a':
        zoom_to_fit_f(0);
        kind = V3C_CHANGE_ZOOM;
        break;
    case 'S':
    case 's':
        zoom_to_fit_f(1);
        kind = V3C_CHANGE_ZOOM;
        break;
    case 'D':
    case 'd':
        zoom_to_fit_f(2);
        kind = V3C_CHANGE_ZOOM;
        break;
    case 'F':
    case 'f':
        // Pressing the same view key a second time returns to the saved free orientation.
        simple_view_change(SV3_VIEW_FRONT);
        kind = V3C_CHANGE_ROTATION;
        break;
    case 'R':
    case 'r':
        simple_view_change(SV3_VIEW_RIGHT);
        kind = V3C_CHANGE_ROTATION;
        break;
    case 'T':
    case 't':
        simple_view_change(SV3_VIEW_TOP);
        kind = V3C_CHANGE_ROTATION;
        break;
    case 'L':
    case 'l':
        simple_view_change(SV3_VIEW_LEFT);
        kind = V3C_CHANGE_ROTATION;
        break;
    case V3C_KEY_FREE_VIEW:
    case V3C_KEY_FREE_VIEW_2:
        simple_view_change(SV3_VIEW_FREE);
        kind = V3C_CHANGE_ROTATION;
        break;
    default: break;
    }
    if (kind != -1) {
        view_changed(nullptr, kind);
        cm_commands_enable_handle();
    }
    current_view_pop();
    return false;
}
