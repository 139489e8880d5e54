/*
 * Shows a posed, jointed figure in a 3D view and lets the user pick its joints with the mouse,
 * menus or a group command. The pose in values_ also supplies the skeleton, so replacing the pose
 * can replace the skeleton, and with it the selection, the height and the fit. A press on the view
 * collects hit joints in pending_, a hold may turn that into a drag or a menu, and the release
 * commits pending_ to selection_. A committed selection or a changed view rebuilds the orientation
 * frames from the view, the root joint and the selected joint's parent. Drawing, hit testing and
 * bounds measuring share the same origin, turn, height and style, so what is picked matches what
 * is seen.
 */
#include "figure_drawing/skeleton_view.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/utilities.h"
#include "figure_drawing/joint_selection_menu.h"
#include "figure_drawing/skeleton_draw.h"
#include "platform/menu.h"
#include "quaternion/euler_angles.h"
#include "quaternion/unit_quaternion.h"
#include "skeleton/joint.h"
#include "skeleton/joint_data.h"
#include "skeleton/joint_groups.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_joint_ranges.h"

namespace {

// The joint the last click on overlapping joints chose: the next click on the same joints goes
// on from it, whichever skeleton view it lands in.
int16_t remembered_joint = -1;

// City-block distance, cheap and free of rounding: from h 10, v 10 to h 13, v 14 it is 3 + 4 = 7,
// where the straight line would be 5. The click slop is compared with this sum.
int32_t travel(gm_2d_point_type a, gm_2d_point_type b) { return std::abs(a.h - b.h) + std::abs(a.v - b.v); }

} // namespace

// Like the other methods here ending in _e, it returns true on failure. Most of those results come
// from em_error_occurred_f, so an error already standing when the method is called is reported as
// well.
bool skv_skeleton_view::init_skeleton_view_e(ve_view_class* parent, int16_t item_id, int16_t kind, int16_t top,
                                             int16_t left, int16_t bottom, int16_t right, const char* title) {
    init_view_3d(parent, item_id, kind, top, left, bottom, right, title);
    return em_error_occurred_f();
}

// Clearing the handles matters as much as disposing of them: with values_ null, skeleton_get_f
// returns null and the other methods fall into their no-skeleton paths. The base class goes last,
// once the view's own handles are released.
void skv_skeleton_view::dispose() {
    sjv_joints_values_dispose(values_);
    for (JTS_SELECTION_HNDL* s : {&selection_, &pending_, &candidates_}) {
        jts_joint_selection_dispose(*s);
        *s = nullptr;
    }
    values_ = nullptr;
    v3c_view_3d_class::dispose();
}

// ---- pose ----

SK_SKELETON_HNDL skv_skeleton_view::skeleton_get_f() { return values_ ? sjv_skeleton_hndl_get_f(values_) : nullptr; }

bool skv_skeleton_view::skeleton_lock_get_f() {
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    return skeleton && sk_skeleton_lock_get_f(skeleton);
}

// A skeleton is installed by way of a pose: a default pose is built for it and handed to
// joints_values_change_e. That call keeps its own duplicate, so the temporary pose is still owned
// here and is disposed of.
bool skv_skeleton_view::skeleton_set_e(SK_SKELETON_HNDL skeleton) {
    if (!skeleton) return em_error_occurred_f();
    SJV_VALUES_HNDL rest = sjv_joints_values_create_f(skeleton);
    if (!rest) return true;
    sjv_joints_values_default_set(rest, nullptr);
    joints_values_change_e(rest, nullptr);
    sjv_joints_values_dispose(rest);
    return em_error_occurred_f();
}

// Copies the pose without announcing it; joints_values_change_e adds the announcement. The
// duplicate is made before the old pose is released, so running out of memory leaves the view
// showing what it showed.
bool skv_skeleton_view::joints_values_set_e(SJV_VALUES_HNDL values) {
    if (!values || values == values_) return em_error_occurred_f();
    SJV_VALUES_HNDL copy = sjv_joints_values_duplicate_f(values);
    if (!copy) return true;
    SK_SKELETON_HNDL skeleton = sjv_skeleton_hndl_get_f(copy);
    // Has to be decided before values_ is replaced, because skeleton_get_f reads the skeleton out
    // of values_.
    const bool other_skeleton = skeleton != skeleton_get_f();
    sjv_joints_values_dispose(values_);
    values_ = copy;
    if (other_skeleton) {
        // Joints of the old selection mean nothing in another skeleton, so an empty selection made
        // for the new one takes its place.
        if (JTS_SELECTION_HNDL empty = jts_joint_selection_create_f(skeleton)) {
            jts_joint_selection_dispose(selection_);
            selection_ = empty;
        }
        height_ = skd_skeleton_draw_fit_to_view_height_get_f(skeleton) * SKV_HEIGHT_DEFAULT /
                  sk_skeleton_unitize_scale_factor_get_f(skeleton) * sk_skeleton_default_height_get_f(skeleton);
        // Fitted as it will stand: re-pinned first, so the announcement that follows moves nothing.
        origin_.y = floor_height_f();
        size_to_fit();
    }
    return em_error_occurred_f();
}

// An equal pose on the same skeleton is only redrawn, with no announcement, which also stops views
// that pass poses to each other from echoing one back. The caller keeps ownership of the pose
// passed in.
bool skv_skeleton_view::joints_values_change_e(SJV_VALUES_HNDL values, ve_view_class* source) {
    if (!values) return em_error_occurred_f();
    if (values_ && sjv_skeleton_hndl_get_f(values) == skeleton_get_f() &&
        sjv_joints_values_equal_f(values_, values, nullptr)) {
        update(true);
        return em_error_occurred_f();
    }
    if (!joints_values_set_e(values) && !em_error_occurred_f()) joints_values_changed(source);
    return em_error_occurred_f();
}

float skv_skeleton_view::floor_height_f() {
    // The error count is put back after measuring, so an error raised while finding the floor does
    // not make the caller's later em_error_occurred_f report a failure.
    const int16_t errors = em_error_count_get_f();
    // The orientation pointer is fetched and used between lock and unlock; it must not be kept
    // beyond the unlock.
    sjv_joints_values_lock(values_);
    const float floor =
        skd_skeleton_floor_y_meters_get_f(skeleton_get_f(), sjv_joints_values_orientation_ptr_get_f(values_), height_);
    sjv_joints_values_unlock(values_);
    em_error_count_set(errors);
    return floor;
}

// When the view itself is the source, the figure's height above the floor is left alone and no
// redraw is asked for here. For another source, or null, the figure is pinned to the floor again
// before the change is passed on.
void skv_skeleton_view::joints_values_changed(ve_view_class* source) {
    if (!values_ || !skeleton_get_f()) return;
    if (source != this) {
        origin_.y = floor_height_f();
        touch(nullptr);
    }
    contents_changed(source, 0);
}

bool skv_skeleton_view::joints_values_reset_e(bool selected_only) {
    SJV_VALUES_HNDL copy = joints_values_get_duplicate_f();
    if (!copy) return em_error_occurred_f();
    // A null selection here means all joints go back to their defaults; otherwise only the
    // selected ones do.
    sjv_joints_values_default_set(copy, selected_only ? selection_ : nullptr);
    joints_values_change_e(copy, nullptr);
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    // The figure goes back to the centre only on a full reset or when the root joint is among
    // those reset; resetting an arm leaves it where it stands. The floor is measured after the
    // change, so it belongs to the new pose.
    if (!selected_only || jts_joint_selection_get_f(selection_, sk_skeleton_root_joint_get_f(skeleton)))
        origin_ = {0.0f, floor_height_f(), 0.0f};
    sjv_joints_values_dispose(copy);
    return em_error_occurred_f();
}

// The caller owns the copy and disposes of it. Null means there is no pose or no copy could be
// made.
SJV_VALUES_HNDL skv_skeleton_view::joints_values_get_duplicate_f() {
    return values_ ? sjv_joints_values_duplicate_f(values_) : nullptr;
}

void skv_skeleton_view::joint_orientation_get(int16_t joint, uq_quaternion* out) {
    if (values_) sjv_skeleton_joints_values_orientations_gather(values_, joint, out);
}

// Writes straight into values_ and tells nobody. Code that changes a joint this way calls
// joints_values_changed when the views should follow.
void skv_skeleton_view::joint_orientation_set(int16_t joint, const uq_quaternion* q) {
    if (!values_) return;
    // The spreading call takes a pointer it may write through, so it gets a local copy and the
    // caller's quaternion stays const.
    uq_quaternion spread = *q;
    sjv_skeleton_joints_values_orientation_spread(values_, joint, &spread);
}

void skv_skeleton_view::joint_orientation_float_get(int16_t joint, quaternion* out) {
    // joint_orientation_get leaves its output alone when there is no pose, so the value converted
    // below has to be defined beforehand.
    uq_quaternion q{16384, {}};
    joint_orientation_get(joint, &q);
    uq_convert_unit_to_float(out, &q);
}

void skv_skeleton_view::joint_orientation_float_set(int16_t joint, const quaternion* q) {
    uq_quaternion u{};
    uq_convert_float_to_unit(&u, q);
    joint_orientation_set(joint, &u);
}

void skv_skeleton_view::joint_angles_get(coord3* degrees) {
    const int16_t joint = joint_selected_get_f();
    if (joint < 0) return;
    // The order is picked by the joint's axis number without its sign, so axes 1 and -1 share an
    // entry. Read as three digits, each is the reverse of the entry in joint_angles_set: 012
    // against 210, 120 against 021, 201 against 102. Change the two tables together, or angles
    // read out will not go back in as the same orientation.
    static constexpr int16_t orders[3] = {12, 120, 201};
    uq_quaternion q{16384, {}};
    joint_orientation_get(joint, &q);
    uq_to_angles(degrees, &q, orders[std::abs(axis_get_f()) % 3]);
}

void skv_skeleton_view::joint_angles_set(const coord3* degrees) {
    const int16_t joint = joint_selected_get_f();
    if (joint < 0) return;
    static constexpr int16_t orders[3] = {210, 21, 102};
    quaternion q{};
    qt_angles_to_quat(&q, degrees, orders[std::abs(axis_get_f()) % 3]);
    // Brought back to unit length before it is packed into the fixed-size unit form, which assumes
    // it.
    qt_normalize(&q);
    joint_orientation_float_set(joint, &q);
}

// Returns -1 when no joint is selected. That can also be a joint's own signed axis, so test the
// selected joint, not this result, to learn whether there is one.
int16_t skv_skeleton_view::axis_get_f() {
    const int16_t joint = joint_selected_get_f();
    return joint < 0 ? int16_t{-1} : int16_t(skj_joint_axis_get_f(skeleton_get_f(), joint));
}

void skv_skeleton_view::axis_set(char axis) {
    const int16_t joint = joint_selected_get_f();
    if (joint >= 0) skj_joint_axis_set_e(skeleton_get_f(), joint, axis);
}

void skv_skeleton_view::axis_change(ve_view_class*, char axis) { axis_set(axis); }

void skv_skeleton_view::twist_axis_get(UN_COORD3* out) {
    const int16_t joint = joint_selected_get_f();
    if (joint >= 0) skj_joint_twist_axis_get(skeleton_get_f(), joint, out);
}

void skv_skeleton_view::reference_axis_get(UN_COORD3* out) {
    const int16_t joint = joint_selected_get_f();
    if (joint >= 0) skj_joint_axis_reference_get(skeleton_get_f(), joint, out);
}

void skv_skeleton_view::reference_axis_float_get(coord3* out) {
    const int16_t joint = joint_selected_get_f();
    if (joint >= 0) skj_joint_axis_reference_float_get(skeleton_get_f(), joint, out);
}

void skv_skeleton_view::joint_name_get(int16_t joint, char* out) {
    // The name is an empty string if there is no skeleton, so the caller can use the buffer
    // without a check.
    out[0] = 0;
    if (SK_SKELETON_HNDL skeleton = skeleton_get_f()) skj_joint_name_get_e(skeleton, joint, out);
}

void skv_skeleton_view::joint_color_get(int16_t joint, gm_color_type* out) {
    if (SK_SKELETON_HNDL skeleton = skeleton_get_f()) skj_joint_color_get(skeleton, joint, out);
}

// ---- appearance ----

void skv_skeleton_view::drawing_style_set(skd_drawing_style_type style) {
    // The pivot point flag is a separate switch carried over from the old style. Choosing sticks
    // while pivots are shown gives sticks with pivots, and clearing the flag cannot be done
    // through this method.
    style_ = static_cast<skd_drawing_style_type>(style | (style_ & SKD_STYLE_PIVOT_POINTS));
}

void skv_skeleton_view::drawing_style_change(skd_drawing_style_type style) {
    if (style == style_) return;
    drawing_style_set(style);
    touch(nullptr);
}

void skv_skeleton_view::size_to_fit() {
    // Starts the fit from a distance of at least 9000 on axis 2; a larger one is kept as the
    // starting point.
    if (v3c_view_3d_class::origin_get_f(2) <= 8999) origin_set(9000, 2);
    zoom_to_fit_f(0);
}

void skv_skeleton_view::resize() {
    // The bounds may hold their relative form here: the size laid out last is the one kept.
    const int16_t width = laid_out_.h, height = laid_out_.v;
    v3c_view_3d_class::resize();
    const int16_t w = width_get_f(), h = height_get_f();
    laid_out_ = {h, w};
    // The first layout has no earlier size to scale from, so it only records its size. The same
    // goes for a collapsed view, and an unchanged size needs nothing.
    if (width <= 0 || height <= 0 || w <= 0 || h <= 0 || (w == width && h == height)) return;
    // Half the change in width keeps the figure in the same place relative to the middle: from 400
    // to 500 wide, the origin moves 50 to the right.
    v3c_view_3d_class::origin_set(v3c_view_3d_class::origin_get_f(0) + (w - width) / 2, 0);
    // Only height changes the figure's scale. Going from 300 to 450 gives a ratio of 1.5, so an
    // axis 2 origin of 9000 becomes 13500 and a scroll of 20 becomes 30. The scroll values are
    // read before the origin changes and written after origin_changed, so they scale from the old
    // layout.
    if (h != height) {
        const double ratio = double(h) / height;
        const int32_t across = scroll_value_get_f(VIC_AXIS_HORIZONTAL), down = scroll_value_get_f(VIC_AXIS_VERTICAL);
        origin_set(int32_t(std::lround(v3c_view_3d_class::origin_get_f(2) * ratio)), 2);
        origin_changed();
        scroll_value_set_f(VIC_AXIS_HORIZONTAL, int32_t(std::lround(across * ratio)));
        scroll_value_set_f(VIC_AXIS_VERTICAL, int32_t(std::lround(down * ratio)));
        scroll();
    }
    // Scaling can still leave the figure mostly outside the new bounds, so it is brought back if
    // too little shows.
    figure_show();
    touch(nullptr);
}

bool skv_skeleton_view::figure_shown_f() {
    gm_2d_rect_type view{}, figure{};
    bounds_get(&view);
    if (!skeleton_get_f() || !contents_bounds_get_f(0, &figure)) return false;
    const auto area = [](const gm_2d_rect_type& r) {
        // Sides are clamped at zero, so two rectangles that do not meet give an area of 0 rather
        // than a positive product of two negative sides. The 64-bit type keeps the product, and
        // the multiplication by 4 below, from overflowing.
        return std::max<int64_t>(r.right - r.left, 0) * std::max<int64_t>(r.bottom - r.top, 0);
    };
    const gm_2d_rect_type seen{std::max(view.top, figure.top), std::max(view.left, figure.left),
                               std::min(view.bottom, figure.bottom), std::min(view.right, figure.right)};
    // At least a quarter of the smaller rectangle must be visible. A 100 by 200 figure in a 400 by
    // 300 view needs 5000 of its 20000 units; a figure zoomed larger than the view needs to cover
    // a quarter of the view instead.
    return area(seen) > 0 && 4 * area(seen) >= std::min(area(figure), area(view));
}

// Undoes the user's placement only when figure_shown_f finds too little of the figure in view.
// Origin and scroll are reset before the fit, so the fit starts from a centred figure.
void skv_skeleton_view::figure_show() {
    if (!skeleton_get_f() || figure_shown_f()) return;
    v3c_view_3d_class::origin_set(width_get_f() / 2, 0);
    v3c_view_3d_class::origin_set(0, 1);
    scroll_value_set_f(VIC_AXIS_HORIZONTAL, 0);
    scroll_value_set_f(VIC_AXIS_VERTICAL, 0);
    scroll();
    size_to_fit();
}

int32_t skv_skeleton_view::origin_get_f(int16_t axis) {
    const int32_t origin = v3c_view_3d_class::origin_get_f(axis);
    if (axis != 1) return origin;
    // Axis 1 gets an extra offset that shrinks as the view tilts. In a view 200 high it is 180 at
    // no tilt, 90 at 90 degrees and 0 at 180 degrees. Code that needs the stored origin without
    // this offset calls the base class method by name.
    const double tilt = std::cos(double(rotate_get_f(0)) * std::numbers::pi / 180.0);
    return int32_t(double(origin) + std::fabs((tilt + 1.0) / 2.0 * height_get_f() * 0.9));
}

int32_t skv_skeleton_view::origin_offset_get_f(int16_t axis) {
    // Adds just the extra offset from origin_get_f, as the difference between the two versions;
    // for the other axes the difference is 0.
    return v3c_view_3d_class::origin_offset_get_f(axis) + origin_get_f(axis) - v3c_view_3d_class::origin_get_f(axis);
}

// ---- selection ----

JTS_SELECTION_HNDL skv_skeleton_view::joints_selection_duplicate_get_f() {
    return selection_ ? jts_joint_selection_duplicate_f(selection_) : nullptr;
}

// Stores a copy, made before the old selection is released, so a failure keeps the old one. Nobody
// is told; joints_selection_change_e does that.
bool skv_skeleton_view::joints_selection_set_e(JTS_SELECTION_HNDL selection) {
    if (!selection || selection == selection_) return em_error_occurred_f();
    JTS_SELECTION_HNDL copy = jts_joint_selection_duplicate_f(selection);
    if (!copy) return true;
    jts_joint_selection_dispose(selection_);
    selection_ = copy;
    return em_error_occurred_f();
}

// The announcement goes out even if the set failed or the same handle was passed, so the frames
// and the picture are brought up to date either way.
bool skv_skeleton_view::joints_selection_change_e(JTS_SELECTION_HNDL selection) {
    joints_selection_set_e(selection);
    joints_selection_changed();
    return em_error_occurred_f();
}

void skv_skeleton_view::joints_selection_changed() {
    selection_changed(this, 0);
    update(true);
}

bool skv_skeleton_view::joints_selection_change_all_e(bool on) {
    JTS_SELECTION_HNDL all = joints_selection_duplicate_get_f();
    if (!all) return em_error_occurred_f();
    jts_joints_selection_set_all(all, on);
    joints_selection_change_e(all);
    jts_joint_selection_dispose(all);
    return em_error_occurred_f();
}

// Changes selection_ in place and only asks for a redraw. It does not itself call
// joints_selection_changed, so the orientation frames are not rebuilt here.
void skv_skeleton_view::joint_selected_set(int16_t joint) {
    if (!selection_) return;
    jts_joints_selection_set_all(selection_, false);
    jts_joint_selection_set(selection_, joint, true);
    touch(nullptr);
}

// Counts joint ranges, not joints, so several joints that act as one count once. If joints 3 and 4
// share a range starting at 3 and joint 7 starts its own, selecting all three gives 2. A range is
// marked by its start joint, and starts outside the joint count are skipped.
int16_t skv_skeleton_view::ranges_count_f(JTS_SELECTION_HNDL selection) {
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    if (!selection || !skeleton) return 0;
    std::vector<bool> counted(size_t(std::max<int16_t>(skj_joint_count_get_f(skeleton), 0)));
    int16_t count = 0;
    for (int16_t j = jts_joint_selected_get_f(selection); j >= 0; j = jts_joint_selected_next_get_f(selection, j)) {
        const int16_t start = sjr_joint_range_start_joint_get_f(skeleton, j);
        if (start < 0 || size_t(start) >= counted.size() || counted[size_t(start)]) continue;
        counted[size_t(start)] = true;
        ++count;
    }
    return count;
}

int16_t skv_skeleton_view::joints_selected_count_f() { return ranges_count_f(selection_); }

bool skv_skeleton_view::joints_selection_group_set_e(int16_t group, bool add) {
    if (!selection_ || group == -1) return em_error_occurred_f();
    // Without add the old selection is cleared first; with add the group is written on top of what
    // is selected.
    if (!add) jts_joints_selection_set_all(selection_, false);
    grs_group_selection_get_f(group, skeleton_get_f(), selection_);
    touch(nullptr);
    return em_error_occurred_f();
}

// Returns -1 if there is no skeleton or no selection. Many methods here take a negative joint as
// nothing to do and leave their outputs unchanged, so callers should initialise them.
int16_t skv_skeleton_view::joint_selected_get_f() {
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    return skeleton && selection_ ? sjr_joint_selected_get_f(skeleton, selection_) : int16_t{-1};
}

bool skv_skeleton_view::joints_selection_menu_do_f(int16_t menu, int16_t item, int16_t phase) {
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    // Outside phase 1 nothing is carried out; the result just says whether there is a skeleton for
    // the menu to work on.
    if (phase != 1) return skeleton != nullptr;
    if (!skeleton || !selection_) return false;
    JTS_SELECTION_HNDL chosen = jts_joint_selection_create_f(skeleton);
    if (!chosen) return false;
    const bool done = jsm_joint_selection_menu_selection_do(menu, item, selection_, chosen, skeleton);
    if (done) joints_selection_change_e(chosen);
    jts_joint_selection_dispose(chosen);
    return done;
}

bool skv_skeleton_view::joints_selection_menu_select_f(const gm_2d_point_type* point) {
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    if (!skeleton ||
        jsm_joint_selection_menu_build_e(menu_id_, JSM_FIXED_ITEMS, skeleton, selection_, nullptr, true, true))
        return false;
    // The candidates are scratch for the menu: after it no click is remembered.
    jts_joint_selection_dispose(candidates_);
    candidates_ = nullptr;
    const int16_t item = mn_pop_up_menu_select(menu_id_, point->h, point->v, 0);
    // During a press the choice goes into pending_ and takes effect at the release. With no press
    // in progress it is written into selection_ directly and announced below.
    JTS_SELECTION_HNDL target = pending_ ? pending_ : selection_;
    if (item <= 0 || !target) return false;
    // The target may be selection_ itself, so the menu action reads from a copy and is not
    // disturbed by its own writing.
    JTS_SELECTION_HNDL current = jts_joint_selection_duplicate_f(selection_);
    const bool done = current && jsm_joint_selection_menu_selection_do(menu_id_, item, current, target, skeleton);
    jts_joint_selection_dispose(current);
    if (done && target == selection_) joints_selection_changed();
    return done;
}

// ---- picking and projection ----

bool skv_skeleton_view::skeleton_hit_test_f(const gm_2d_point_type* point, JTS_SELECTION_HNDL selection) {
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    if (!skeleton || !selection) return false;
    // Projection depends on the current view, so this view is made current for the test and the
    // previous one is restored afterwards. Each push here needs its pop on the way out.
    current_view_push_set();
    sjv_joints_values_lock(values_);
    skd_skeleton_hit_test(skeleton, sjv_joints_values_orientation_ptr_get_f(values_), &origin_, skeleton_turn_get_f(),
                          height_, style_, *point, selection);
    sjv_joints_values_unlock(values_);
    current_view_pop();
    return jts_joint_selected_any_get_f(selection);
}

void skv_skeleton_view::joint_pivot_point_2d_get(int16_t joint, gm_2d_point_type* out) {
    if (joint < 0 || !values_) return;
    current_view_push_set();
    skd_skeleton_joint_pivot_point_2d_get_e(skeleton_get_f(), joint, values_, &origin_, skeleton_turn_get_f(), height_,
                                            out);
    current_view_pop();
}

void skv_skeleton_view::joint_extent_point_2d_get(int16_t joint, gm_2d_point_type* out) {
    if (joint < 0 || !values_) return;
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    JTR_JOINT_RANGE_TYPE range{};
    // The extent asked for is that of the whole range, so it is taken at the range's last joint:
    // asking for joint 3 in a range of 3 to 4 gives the extent point of 4.
    if (sjr_skeleton_joint_range_find_f(skeleton, joint, &range)) joint = range.end_joint;
    current_view_push_set();
    skd_skeleton_joint_extent_point_2d_get_e(skeleton, joint, values_, &origin_, skeleton_turn_get_f(), height_, out);
    current_view_pop();
}

// Measures by drawing. The empty clip keeps the drawing off the screen while the rectangle is
// still collected. A nonzero which limits it to the selected joints, and false means there was
// nothing to measure and rect was not touched.
bool skv_skeleton_view::contents_bounds_get_f(uint8_t which, gm_2d_rect_type* rect) {
    const bool selected_only = which != 0;
    if (!skeleton_get_f() || (selected_only && !jts_joint_selected_any_get_f(selection_))) return false;
    current_view_push_set();
    const gm_2d_rect_type nothing{0, 0, 0, 0};
    gm_clip_push_set(&nothing);
    partial_draw(selected_only ? selection_ : nullptr, selection_, rect);
    gm_clip_pop();
    current_view_pop();
    return true;
}

// ---- orientation frames ----

void skv_skeleton_view::view_xfms_get(quaternion* out) {
    int16_t m[4][4];
    view_matrix_get(m);
    uq_quaternion v{};
    um_to_qt(&v, m);
    quaternion view{}, turn{};
    uq_convert_unit_to_float(&view, &v);
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    qt_rotatey(&turn, float(double(skeleton ? sk_skeleton_rotate_y_get_f(skeleton) : 0.0f) * std::numbers::pi / 180.0));
    qt_multiply(out, &view, &turn);
}

// body_ is the view frame when the root itself is selected, since the root's rotation is then the
// one being edited; for other joints the root's orientation is multiplied in. With no skeleton,
// joint and root are both -1 and take the first branch. all_ is rebuilt with the parent_ held so
// far.
void skv_skeleton_view::world_xfms_maintain() {
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    quaternion view{};
    view_xfms_get(&view);
    const int16_t joint = joint_selected_get_f();
    const int16_t root = skeleton ? sk_skeleton_root_joint_get_f(skeleton) : int16_t{-1};
    if (joint == root || !values_) {
        body_.set(&view);
    } else {
        quaternion root_orientation{}, body{};
        sjv_joint_orientation_float_get(values_, root, &root_orientation);
        qt_multiply(&body, &view, &root_orientation);
        body_.set(&body);
    }
    quaternion all{};
    qt_multiply(&all, &body_.q, &parent_.q);
    all_.set(&all);
}

// Runs after world_xfms_maintain because it multiplies by the body_ set there. With no joint
// selected it keeps the last parent_, and all_ stays as world_xfms_maintain left it.
void skv_skeleton_view::parent_xfms_maintain() {
    const int16_t joint = joint_selected_get_f();
    if (joint < 0 || !values_) return;
    quaternion parent{}, all{};
    sjv_joint_orientation_parent_xfms_get(values_, joint, &parent);
    parent_.set(&parent);
    qt_multiply(&all, &body_.q, &parent_.q);
    all_.set(&all);
}

// twist_ and notwist_ are refreshed only by this call, not by a change of selection or view, so
// call it before twist_get whenever the joint or its orientation has changed.
void skv_skeleton_view::twist_decompose() {
    const int16_t joint = joint_selected_get_f();
    if (joint >= 0 && values_) sjv_joint_orientation_decompose(values_, joint, &twist_, &notwist_);
}

void skv_skeleton_view::total_joint_xfms_get(quaternion* out) {
    const int16_t joint = joint_selected_get_f();
    if (joint < 0) return;
    quaternion orientation{};
    joint_orientation_float_get(joint, &orientation);
    // Gives body times parent times the joint's own orientation. Quaternion products depend on
    // order, so the joint has to come last.
    qt_multiply(out, &all_.q, &orientation);
}

void skv_skeleton_view::frame::get(quaternion* out, quaternion* inverse_out) const {
    if (out) *out = q;
    if (inverse_out) *inverse_out = inverse;
}

// The value and its inverse are set together so they cannot drift apart; assigning q alone would
// leave get handing out an old inverse.
void skv_skeleton_view::frame::set(const quaternion* value) {
    q = *value;
    qt_invert(&inverse, value);
}

void skv_skeleton_view::twist_get(quaternion* twist, quaternion* notwist) const {
    if (twist) *twist = twist_;
    if (notwist) *notwist = notwist_;
}

void skv_skeleton_view::selection_changed(ve_view_class* sender, intptr_t value) {
    // The frames are rebuilt before the base class handles the notice, so code it reaches finds
    // them matching the new selection.
    world_xfms_maintain();
    parent_xfms_maintain();
    v3c_view_3d_class::selection_changed(sender, value);
}

void skv_skeleton_view::view_changed(ve_view_class* sender, intptr_t value) {
    world_xfms_maintain();
    parent_xfms_maintain();
    v3c_view_3d_class::view_changed(sender, value);
}

// ---- drawing ----

void skv_skeleton_view::figure_draw(JTS_SELECTION_HNDL joints, JTS_SELECTION_HNDL highlight,
                                    skd_drawing_style_type style, gm_2d_rect_type* rect, int16_t line_width,
                                    int16_t color_scheme) {
    skd_skeleton_draw(skeleton_get_f(), sjv_joints_values_orientation_ptr_get_f(values_), &origin_,
                      skeleton_turn_get_f(), height_, style, joints, highlight, rect, !enable_get_f(), line_width,
                      color_scheme, joint_color_table_get_f());
}

// Draws the highlighted joints alone with a wider line, before the figure, so that the figure
// covers the middle and a rim remains. It passes no rectangle, so the halo does not widen the
// measured bounds.
void skv_skeleton_view::selection_halo_draw(JTS_SELECTION_HNDL joints, JTS_SELECTION_HNDL highlight,
                                            skd_drawing_style_type style) {
    if (!jts_joint_selected_any_get_f(highlight) || ((style & SKD_STYLE_HUMAN_BODY) && (style & SKD_STYLE_OUTLINE)))
        return;
    JTS_SELECTION_HNDL ringed = highlight;
    // When only some joints are drawn, the halo is cut down to those that are also highlighted.
    // This needs a copy, because highlight is usually the live selection_.
    if (joints && !(ringed = jts_joint_selection_duplicate_f(highlight))) return;
    if (joints) jts_joints_selections_and(ringed, joints, ringed);
    gm_color_type back{};
    gm_color_rgb_background_get(&back);
    // Each channel is divided before adding, so the sum stays within the range of one channel. The
    // average picks a halo colour that stands out from the background.
    const bool dark = back.red / 3 + back.green / 3 + back.blue / 3 <= SKV_HALO_DARK;
    gm_color_rgb_foreground_set(dark ? &SKV_HALO_ON_DARK : &SKV_HALO_ON_LIGHT);
    figure_draw(ringed, nullptr, style, nullptr, int16_t(line_width_get_f() + SKV_HALO_WIDTH), 0);
    if (ringed != highlight) jts_joint_selection_dispose(ringed);
}

void skv_skeleton_view::partial_draw(JTS_SELECTION_HNDL joints, JTS_SELECTION_HNDL highlight, gm_2d_rect_type* rect) {
    gm_color_type colour{};
    skeleton_color_get(&colour);
    gm_color_rgb_foreground_set(&colour);
    gm_mode_set(transfer_mode_get_f());
    if (!skeleton_get_f() || !values_) return;
    sjv_joints_values_lock(values_);
    current_view_push_set();
    selection_halo_draw(joints, highlight, skd_drawing_style_type(style_ & ~SKD_STYLE_PIVOT_POINTS));
    // The halo left its own colour as the foreground, so the figure's colour is set again.
    gm_color_rgb_foreground_set(&colour);
    figure_draw(joints, highlight, skd_drawing_style_type(style_ & ~SKD_STYLE_PIVOT_POINTS), rect, line_width_get_f(),
                color_scheme_get_f());
    gm_color_foreground_set(1);
    if (style_ & SKD_STYLE_PIVOT_POINTS) {
        // Pivot points are drawn in a pass of their own, after the figure so they lie on top, and
        // with a separate rectangle so the caller's bounds cover the figure alone.
        gm_2d_rect_type marks{};
        figure_draw(joints, highlight, SKD_STYLE_PIVOT_POINTS, &marks, 1, 0);
    }
    current_view_pop();
    gm_color_foreground_set(1);
    gm_mode_set(GM_MODE_COPY);
    sjv_joints_values_unlock(values_);
}

void skv_skeleton_view::update(bool) { v3c_view_3d_class::update(true); }

void skv_skeleton_view::draw() {
    gm_2d_rect_type drawn{};
    partial_draw(nullptr, selection_, &drawn);
    v3c_view_3d_class::draw();
}

// ---- keys ----

bool skv_skeleton_view::key(int32_t character, int32_t key_code, int32_t modifiers, int32_t time) {
    const bool taken = v3c_view_3d_class::key(character, key_code, modifiers, time);
    if (taken) return taken;
    skd_drawing_style_type style = 0;
    switch (character) {
    case 'I':
    case 'i': style = SKD_STYLE_CONTOURS; break;
    case 'O':
    case 'o': style = SKD_STYLE_OUTLINE; break;
    case 'P':
    case 'p': style = SKD_STYLE_GEOMETRY; break;
    case 'U':
    case 'u': style = SKD_STYLE_EXTENTS; break;
    case 'Y':
    case 'y': style = SKD_STYLE_STICKS; break;
    default: return taken;
    }
    drawing_style_change(style);
    cm_commands_enable_handle();
    return taken;
}

// ---- clicks ----

int32_t skv_skeleton_view::mouse_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    const int32_t routed = vic_view_item_class::mouse_down_f(point, modifiers, time);
    // A press that no child or base handling claimed is reported as a click.
    return routed == VE_MOUSE_NOT_HANDLED ? VE_MOUSE_CLICK : routed;
}

bool skv_skeleton_view::click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    if (!enable_get_f()) return false;
    current_view_push_set();
    handle_mouse_down(point, modifiers, time);
    // Stored only after handle_mouse_down, which compares the new point with the previous click's
    // point to recognise a double click. Setting it earlier would make that distance 0 for any two
    // quick clicks.
    click_point_ = *point;
    // The press is followed here, a tick at a time, until its release.
    while (gm_mouse_still_down_f()) {
        handle_mouse_still_down(modifiers);
        gm_2d_point_type at{};
        gm_mouse_get(&at);
        if (gm_mouse_still_down_and_not_moved_and_not_too_much_time_f(at, nullptr, 0, 0, 1) == 2) break;
    }
    gm_2d_point_type at{};
    gm_mouse_get(&at);
    handle_mouse_up(&at, modifiers, ut_ticks_get_f());
    current_view_pop();
    return true;
}

void skv_skeleton_view::handle_mouse_down(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    // A press starts from a new, empty pending_, so nothing left from an earlier press can be
    // committed at its release.
    jts_joint_selection_dispose(pending_);
    pending_ = skeleton ? jts_joint_selection_create_f(skeleton) : nullptr;
    const int32_t previous = click_time_;
    // Set before the branches below, as non_skeleton_click_f measures how long the button has been
    // held from it.
    click_time_ = time;
    drag_joint_ = -1;
    if (!pending_) {
        no_hit_ = true;
        return;
    }
    // A second click soon enough and close enough selects all joints. no_hit_ is set so that
    // holding the button on starts neither a drag nor a menu.
    if (ut_double_click_check_f(previous, time) && travel(*point, click_point_) <= SKV_CLICK_SLOP) {
        jts_joints_selection_set_all(pending_, true);
        no_hit_ = true;
        candidate_count_ = 0;
    } else if (skeleton_hit_test_f(point, pending_)) {
        no_hit_ = false;
        // Counted before the ranges are filled out, and in ranges, so touching two joints of one
        // range is a plain hit and not a choice between candidates.
        candidate_count_ = ranges_count_f(pending_);
        if (gather_ranges_) sjr_skeleton_joint_ranges_selection_gather(skeleton, pending_);
        click_select_joints(modifiers);
    } else {
        // A press off the figure leaves pending_ empty unless the menu fills it, so the release
        // clears the selection.
        non_skeleton_click_f(point);
        no_hit_ = true;
        candidate_count_ = 0;
    }
}

// Narrows overlapping hits to one choice and steps through them on repeated clicks. With joints 3
// and 4 in one range and 7 in another, the first click takes 3. The second skips 4, which has the
// same range start, and takes 7. The third finds nothing after 7 and wraps to 3.
void skv_skeleton_view::click_select_joints(int32_t modifiers) {
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    if (candidate_count_ > 1) {
        int16_t chosen = -1;
        // Compared while pending_ still holds all the hits; once it is narrowed below, it would no
        // longer match.
        if (candidates_ && jts_joint_selections_equal_f(candidates_, pending_)) {
            // The same joints again: the next range after the one chosen last, wrapping.
            const int16_t last = sjr_joint_range_start_joint_get_f(skeleton, remembered_joint);
            for (int16_t j = jts_joint_selected_next_get_f(pending_, remembered_joint); j >= 0 && chosen < 0;
                 j = jts_joint_selected_next_get_f(pending_, j))
                if (sjr_joint_range_start_joint_get_f(skeleton, j) != last) chosen = j;
            if (chosen < 0) chosen = jts_joint_selected_get_f(pending_);
        } else {
            if (JTS_SELECTION_HNDL copy = jts_joint_selection_duplicate_f(pending_)) {
                jts_joint_selection_dispose(candidates_);
                candidates_ = copy;
            }
            chosen = jts_joint_selected_get_f(pending_);
        }
        if (gather_ranges_) chosen = sjr_joint_range_start_joint_get_f(skeleton, chosen);
        remembered_joint = chosen;
        jts_joints_selection_set_all(pending_, false);
        if (gather_ranges_)
            sjr_skeleton_joint_range_select_f(skeleton, chosen, pending_, true);
        else
            jts_joint_selection_set(pending_, chosen, true);
    }
    // Shift toggles: the hit joints are added if unselected and removed if selected. The result
    // goes to pending_, so selection_ keeps its old content until it is committed.
    if ((modifiers & UT_SHIFT_KEY) && selection_) jts_joints_selections_xor(selection_, pending_, pending_);
}

void skv_skeleton_view::handle_mouse_still_down(int32_t modifiers) {
    gm_2d_point_type at{};
    gm_mouse_get(&at);
    // A child that took the press (an attached control, a handle) follows the mouse alone.
    if (ve_view_class* child = mouse_child_get_f()) {
        child->mouse_move_f(&at, modifiers, ut_ticks_get_f());
        return;
    }
    // A short press stays a plain click. Nothing is done until the hold time has passed, nor when
    // the press missed the figure or was a double click.
    if (ut_ticks_get_f() - click_time_ <= SKV_HOLD_TICKS || no_hit_ || !pending_) return;
    const bool moved = travel(at, click_point_) > SKV_CLICK_SLOP;
    SK_SKELETON_HNDL skeleton = skeleton_get_f();
    if (candidate_count_ == 1) {
        // The joint taken is dragged, not the first of the larger selection it joins (this runs
        // again while the button is held): with the upper arm selected too, the elbow followed the
        // pointer and the hand hung a forearm away.
        if (drag_joint_ < 0) drag_joint_ = sjr_joint_selected_get_f(skeleton, pending_);
        // Pressing on a joint that is already selected keeps the rest of the selection, so several
        // joints can be dragged together.
        if (selection_ && jts_joint_selection_get_f(selection_, jts_joint_selected_get_f(pending_)))
            jts_joints_selections_or(selection_, pending_, pending_);
        // The selection is committed before the drag, not left for the release, so that drag_f
        // works with the selected joints and up-to-date frames.
        joints_selection_change_e(pending_);
        // The drag starts where the limb was taken, not where the mouse had got to by then: the
        // point taken is the one that follows the pointer.
        if (moved) drag_f(&click_point_, modifiers, ut_ticks_get_f());
        return;
    }
    int16_t selected_candidate = -1;
    for (int16_t j = jts_joint_selected_get_f(candidates_); j >= 0 && selected_candidate < 0;
         j = jts_joint_selected_next_get_f(candidates_, j))
        if (jts_joint_selection_get_f(selection_, j)) selected_candidate = j;
    // Several joints lie under the pointer. If none is selected yet, or the mouse has not moved at
    // all, a menu asks which one is meant; a move with one of them already selected goes on to the
    // drag below.
    if (selected_candidate < 0 || gm_points_equal_f(at, click_point_)) {
        // The menu works on a copy, so candidates_ stays as it was for the comparison at the next
        // click.
        JTS_SELECTION_HNDL candidates = candidates_ ? jts_joint_selection_duplicate_f(candidates_) : nullptr;
        if (candidates &&
            jsm_choose_from_selected_joints_f(skeleton, candidates, pending_, int16_t(at.h - 10), int16_t(at.v - 10)) &&
            selection_) {
            // A joint chosen that is already selected keeps the selection it belongs to (a chain
            // set up for a drag); Shift adds the one chosen to it.
            const int16_t chosen = jts_joint_selected_get_f(pending_);
            if ((modifiers & UT_SHIFT_KEY) || (chosen >= 0 && jts_joint_selection_get_f(selection_, chosen)))
                jts_joints_selections_or(selection_, pending_, pending_);
        }
        jts_joint_selection_dispose(candidates);
        return;
    }
    drag_joint_ = selected_candidate;
    // click_select_joints narrowed pending_ to its own choice, perhaps another joint than the
    // selected one. It is rebuilt from the current selection, so dragging an already selected
    // joint keeps the selection.
    jts_joints_selection_set_all(pending_, false);
    jts_joints_selections_or(selection_, pending_, pending_);
    jts_joint_selection_set(pending_, selected_candidate, true);
    joints_selection_change_e(pending_);
    drag_f(&click_point_, modifiers, ut_ticks_get_f());
}

void skv_skeleton_view::handle_mouse_up(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    vic_view_item_class::mouse_up_f(point, modifiers, time);
    // Without pending_ the press could not be set up, and the selection is left as it was.
    if (!pending_) return;
    joints_selection_change_e(pending_);
    jts_joint_selection_dispose(pending_);
    pending_ = nullptr;
}

// Does nothing in this class and reports no drag. The hold handling here ignores the result and
// calls it again on later ticks while the button stays down.
bool skv_skeleton_view::drag_f(const gm_2d_point_type*, int32_t, int32_t) { return false; }

bool skv_skeleton_view::non_skeleton_click_f(const gm_2d_point_type* point) {
    // Time already spent counts towards the hold: with 5 ticks gone, only the remainder is waited
    // for. If the full time has passed, the menu opens without waiting. A wait that ends with a
    // result other than 1 opens no menu.
    const int32_t waited = ut_ticks_get_f() - click_time_;
    if (waited < SKV_MENU_HOLD_TICKS && gm_mouse_still_down_and_not_moved_and_not_too_much_time_f(
                                            *point, nullptr, 300, 300, SKV_MENU_HOLD_TICKS - waited) != 1)
        return false;
    return joints_selection_menu_select_f(point);
}
