/*
 * Draws a skeleton's joints, hit-tests them and collects their 2D points, all through one pass,
 * skd_skeleton_do, steered by the mode bits of a request. The pass finds a style with room,
 * calculates the selected joints' points, brings them to screen space and hands each joint's share
 * to a part drawer or pivot_do. skd_skeleton_draw offers whole figures to the quick drawing first
 * and falls back on the pass. The point buffers are file-wide and reused:
 * skd_quick_style_with_room_f must size them before skd_points_calc_f fills them, and scaling
 * comes last.
 */
#include "figure_drawing/skeleton_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "view_framework/view_windows.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "figure_drawing/human_outline.h"
#include "figure_drawing/quick_draw.h"
#include "figure_drawing/skeleton_draw_internal.h"
#include "platform/off_screen.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint_data.h"

namespace {

constexpr int32_t POINT_SIZE = static_cast<int32_t>(sizeof(gm_3d_point_type));

// The transformed points of the drawing in progress, and the scratch of pinning.
Handle transformed_points;
Handle pinning_points;

// Grows the buffer but does not shrink it. Success is judged by the size found afterwards, not by
// the resize call.
bool room(Handle& buffer, int32_t points) {
    const int32_t bytes = POINT_SIZE * std::max(points, int32_t{1});
    if (!buffer)
        buffer = mm_handle_create_f(bytes);
    else if (mm_handle_size_get_f(buffer) < bytes)
        mm_handle_size_set_e(buffer, bytes);
    return buffer && mm_handle_size_get_f(buffer) >= bytes;
}

gm_3d_point_type* points_of(Handle buffer) { return reinterpret_cast<gm_3d_point_type*>(*buffer); }

// Turns a quick style back into the drawing style kept in a request. `quick` must lie in
// 0..SKQ_STYLE_COUNT - 1, as it indexes the table unchecked.
skd_drawing_style_type style_of_quick(int16_t quick) {
    static constexpr skd_drawing_style_type styles[SKQ_STYLE_COUNT] = {SKD_STYLE_STICKS,   SKD_STYLE_EXTENTS,
                                                                       SKD_STYLE_OUTLINE,  SKD_STYLE_CONTOURS,
                                                                       SKD_STYLE_GEOMETRY, SKD_STYLE_PIVOT_POINTS};
    return styles[quick];
}

// Pivots have no slot: the pass calls pivot_do for them and must not index this table with
// SKQ_STYLE_PIVOT.
constexpr o3d_part_drawer_type DRAWERS[SKQ_STYLE_PIVOT] = {
    o3d_object_sticks_do, o3d_object_extents_do, o3d_object_outline_do, o3d_object_contours_do, o3d_object_geom_do};

// The pivot of one joint (already in screen-space units): marked when highlighted, tested,
// collected.
bool pivot_do(const gm_3d_point_type& point, int16_t joint, SKD_PARAMS_TYPE_STRUCT* r, gm_2d_point_type* collected) {
    gm_2d_point_type p{};
    gm_3d_project_one(&p, &point);
    if (collected) *collected = p;
    if ((r->mode & SKD_PASS_DRAW) && r->highlight && jts_joint_selection_get_f(r->highlight, joint)) {
        gm_2d_circle_fill(p.h, p.v, 3);
        gm_color_foreground_set(0);
        gm_2d_circle_fill(p.h, p.v, 2);
        gm_color_foreground_set(1);
        gm_2d_circle_fill(p.h, p.v, 1);
        // Bottom and right lie one past the last pixel: a pivot at h 100, v 50 adds top 47, left
        // 97, bottom 54, right 104.
        skd_bounds_add(r, {int16_t(p.v - 3), int16_t(p.h - 3), int16_t(p.v + 4), int16_t(p.h + 4)});
    }
    // A square of 5 by 5 pixels around the pivot. The answer is worked out whatever the mode, but
    // the pass stores it only for a hit test.
    return std::abs(r->hit_point.h - p.h) <= 2 && std::abs(r->hit_point.v - p.v) <= 2;
}

// A request for one pass over the joints.
SKD_PARAMS_TYPE_STRUCT request_of(int16_t mode, float height, int16_t style, JTS_SELECTION_HNDL joints) {
    SKD_PARAMS_TYPE_STRUCT r;
    r.mode = mode;
    r.height = height;
    r.style = style;
    r.joints = joints;
    return r;
}

// The selection of one joint, run through the 2D point collection.
skd_points_2d_hndl joint_points(SK_SKELETON_HNDL skeleton, int16_t joint, SJV_VALUES_HNDL values, const coord3* origin,
                                uint16_t turn, float height, skd_drawing_style_type style) {
    if (!skj_joint_valid_f(skeleton, joint)) return nullptr;
    JTS_SELECTION_HNDL only = jts_joint_selection_create_f(skeleton);
    if (!only) return nullptr;
    jts_joint_selection_set(only, joint, true);
    skd_points_2d_hndl points = skd_skeleton_points_2d_get_f(skeleton, values, origin, turn, height, style, only);
    jts_joint_selection_dispose(only);
    return points;
}

} // namespace

// Shared by both roads --------------------------------------------------------------------------

int16_t skd_quick_style_with_room_f(SK_SKELETON_HNDL skeleton, int16_t quick, bool pin) {
    // Tries the style, then the ones it steps down to. A style without points is passed over; the
    // first whose points fit is returned with the buffers already big enough, both of them when
    // pinning. -1 means none fitted.
    for (; quick >= 0; quick = skq_quick_style_step_down_f(quick)) {
        const int32_t total = skq_skeleton_number_of_points_get_f(skeleton, quick);
        if (total <= 0) continue;
        const int16_t errors = em_error_count_get_f();
        if (room(transformed_points, total) && (!pin || room(pinning_points, total))) return quick;
        // The failed growth may have added errors; the count is put back so that a leaner style is
        // not tried with an error pending.
        em_error_count_set(errors);
    }
    return -1;
}

gm_3d_point_type* skd_points_get_f() { return points_of(transformed_points); }

int32_t skd_points_calc_f(SK_SKELETON_HNDL skeleton, SKQ_QUICK_DRAW_HNDL cache, int16_t quick,
                          const uq_quaternion* orientations, float turn, JTS_SELECTION_HNDL joints, bool pin,
                          int16_t* floor_y) {
    const SKQ_JOINT_INFO_TYPE* entries = skq_joint_info_array_get_f(cache);
    const int32_t count = dt_data_element_count_get_f(cache);
    if (!pin)
        return skq_skeleton_quick_points_calc_f(skeleton, entries, count, quick, orientations,
                                                points_of(transformed_points), turn, joints);
    // Pinning needs the figure's own heights, so the points are first calculated under an identity
    // matrix, and the caller's matrix is applied to the result at the end. With the view already
    // in them, y would no longer be the height above the floor.
    um_push();
    um_identity();
    gm_3d_point_type* scratch = points_of(pinning_points);
    const int32_t n =
        skq_skeleton_quick_points_calc_f(skeleton, entries, count, quick, orientations, scratch, turn, joints);
    um_pop();
    const int32_t lowest = gm_3d_floor_y(scratch, n);
    if (floor_y) *floor_y = static_cast<int16_t>(std::clamp(lowest, int32_t{-32768}, int32_t{32767}));
    um_xform(points_of(transformed_points), n, scratch);
    return n;
}

int32_t skd_hundredths_f(float metres) {
    // std::clamp lets NaN through, and converting NaN to an integer is undefined, so it becomes 0
    // here.
    if (std::isnan(metres)) return 0;
    return int32_t(std::clamp(metres, -SKD_PLACE_LIMIT, SKD_PLACE_LIMIT) * 100.0f);
}

// A null origin stands for 0, 0, 0, which still goes through the current matrix and picks up any
// translation in it. The y and z signs are not turned here; skd_scale_and_transform does that by
// subtracting them.
gm_3d_point_type skd_origin_point_get_f(const coord3* origin) {
    gm_3d_point_type p{};
    if (origin) p = {skd_hundredths_f(origin->x), skd_hundredths_f(origin->y), skd_hundredths_f(origin->z)};
    um_xform(&p, 1, &p);
    const int32_t divisor = gm_3d_scale_divisor_x_y != 0 ? gm_3d_scale_divisor_x_y : 1;
    const auto screen = [divisor](int32_t v) { return std::clamp(v / divisor, int32_t{-32768}, int32_t{32767}); };
    return {screen(p.x), screen(p.y), screen(p.z)};
}

// `scale` is a divisor and must not be 0; skd_body_scale_get_f answers 1 or more. Both y and z
// change sign, for point and origin alike: y 1000 at scale 10 with origin y 20 becomes -100 - 20 =
// -120.
void skd_scale_and_transform(gm_3d_point_type* points, int32_t count, int32_t scale, const gm_3d_point_type& origin) {
    for (int32_t i = 0; i < count; ++i) {
        gm_3d_point_type& p = points[i];
        p = {p.x / scale + origin.x, -p.y / scale - origin.y, -p.z / scale - origin.z};
    }
}

// Call with `on` true before a dimmed drawing and false after it. When not dimmed, both calls do
// nothing, so pattern and mode stay as the caller had them.
void skd_dimmed_look_set(bool dimmed, bool on) {
    if (!dimmed) return;
    gm_pattern_and_line_style_set(on ? 4 : 1);
    gm_mode_set(on ? 9 : GM_MODE_COPY);
}

void skd_joint_line_size_set(JTS_SELECTION_HNDL highlight, int16_t joint, int16_t width) {
    od_off_screen_line_size_set(
        static_cast<int16_t>(width + (highlight && jts_joint_selection_get_f(highlight, joint))));
}

// The per-joint road ---------------------------------------------------------------------------

void skd_skeleton_do(SK_SKELETON_HNDL skeleton, const uq_quaternion* orientations, const coord3* origin, uint16_t turn,
                     SKD_PARAMS_TYPE_STRUCT* r) {
    if (!skeleton || !orientations || !r || em_error_occurred_f()) return;
    const skd_drawing_style_type available =
        skd_skeleton_drawing_style_available_f(skeleton, r->style & SKD_STYLE_MASK);
    if (available < 0) return;
    const bool pin = r->style & SKD_STYLE_PIN_TO_FLOOR;
    const bool hit_test = r->mode & SKD_PASS_HIT_TEST;
    if (hit_test) {
        if (!r->joints) return;
        // The selection is both input and output of a hit test: here it says which joints to test,
        // and the loop replaces each tested joint's flag by its result. An unlinked skeleton has
        // only its root tested.
        jts_joints_selection_set_all(r->joints, !sk_skeleton_unlinked_get_f(skeleton));
        jts_joint_selection_set(r->joints, sk_skeleton_root_joint_get_f(skeleton), true);
    }
    SKQ_QUICK_DRAW_HNDL cache = skq_skeleton_quick_draw_hndl_get_or_create_f(skeleton);
    const int16_t quick =
        skd_quick_style_with_room_f(skeleton, skd_drawing_style_to_drawing_quick_style_f(available), pin);
    if (!cache || quick < 0 || em_error_occurred_f()) return;
    // Records the style really used, which skd_skeleton_points_2d_get_f compares with the one it
    // asked for. The flags outside the mask are kept.
    r->style = static_cast<int16_t>((r->style & ~SKD_STYLE_MASK) | style_of_quick(quick));
    const gm_3d_point_type at = skd_origin_point_get_f(origin);
    const int32_t n = skd_points_calc_f(skeleton, cache, quick, orientations, turn, r->joints, pin, &r->floor_y);
    gm_3d_point_type* points = skd_points_get_f();
    skd_scale_and_transform(points, n, skd_body_scale_get_f(skeleton, r->height), at);
    const bool collect = (r->mode & SKD_PASS_POINTS_2D) && (quick == SKQ_STYLE_STICKS || quick == SKQ_STYLE_PIVOT);
    if (collect && !(r->points_2d = mm_handle_create_f(4 * std::max(n, int32_t{1})))) return;
    const SKQ_JOINT_INFO_TYPE* entries = skq_joint_info_array_get_f(cache);
    const int32_t count = dt_data_element_count_get_f(cache);
    // Points are read as packed in entry order for the selected joints only, so a running count
    // finds them and the entries' start indices do not apply. If the first joint has 2 points and
    // is not selected, the second joint's points begin at 0.
    int32_t used = 0;
    for (int32_t i = 0; i < count && used < n; ++i) {
        const SKQ_JOINT_INFO_TYPE& e = entries[i];
        // Comes before the selection test: a range's colour is set at its start joint, and the
        // range's other joints need it even when that joint is left out.
        if (r->mode & SKD_PASS_DRAW) skq_joint_color_set(skeleton, e.id, r->color_scheme, r->color_table);
        if (!jts_joint_selection_get_f(r->joints, e.id)) continue;
        // A drawing gives way to a waiting user event and is finished by a later update; hit
        // tests and measures run to the end, since a part of their answer would be a wrong one.
        if ((r->mode & SKD_PASS_DRAW) && vw_view_window_interupt_redraw()) return;
        if (r->mode & SKD_PASS_DRAW) skd_joint_line_size_set(r->highlight, e.id, r->line_width);
        const int32_t counted = e.number_of_points[quick];
        const int32_t k = std::min(counted, n - used);
        gm_2d_point_type* collected = collect ? reinterpret_cast<gm_2d_point_type*>(*r->points_2d) + used : nullptr;
        bool hit = false;
        if (quick == SKQ_STYLE_PIVOT) {
            hit = k > 0 && pivot_do(points[used], e.id, r, collected);
        } else {
            hit = DRAWERS[quick](skj_joint_object_3d_get_f(skeleton, e.id), points + used, k, r);
            if (collected) gm_3d_to_2d_project(collected, points + used, k);
        }
        if (hit_test) jts_joint_selection_set(r->joints, e.id, hit);
        used += k;
    }
}

// Operations ----------------------------------------------------------------------------------

void skd_skeleton_draw(SK_SKELETON_HNDL skeleton, const uq_quaternion* orientations, const coord3* origin,
                       uint16_t turn, float height, skd_drawing_style_type style, JTS_SELECTION_HNDL joints,
                       JTS_SELECTION_HNDL highlight, gm_2d_rect_type* bounds, boolean dimmed, int16_t line_width,
                       int16_t color_scheme, DT_DATA_HNDL color_table) {
    if (!skeleton || !orientations || em_error_occurred_f()) return;
    const bool human_outline =
        hms_human_skeleton_check_f(skeleton) && (style & SKD_STYLE_OUTLINE) && (style & SKD_STYLE_HUMAN_BODY);
    const skd_drawing_style_type available = skd_skeleton_drawing_style_available_f(skeleton, style & SKD_STYLE_MASK);
    const int16_t quick = skd_drawing_style_to_drawing_quick_style_f(available);
    // The quick drawing takes no selection, so it is tried only for all joints and for styles
    // without pivot points. If it refuses with no error pending, as for an unlinked skeleton, the
    // per-joint pass below takes over; with an error pending nothing more is drawn.
    if (!human_outline && (!joints || jts_joint_selected_all_get_f(joints)) && quick >= 0 && quick != SKQ_STYLE_PIVOT &&
        !(style & SKD_STYLE_PIVOT_POINTS)) {
        if (skq_skeleton_quick_draw_f(skeleton, orientations, origin, turn, height, quick, bounds, dimmed, line_width,
                                      color_scheme, color_table, (style & SKD_STYLE_PIN_TO_FLOOR) != 0, highlight) ||
            em_error_occurred_f())
            return;
    }
    skd_dimmed_look_set(dimmed, true);
    od_off_screen_draw_setup();
    // On this path a dimmed figure is drawn at width 1 whatever the caller asked; other widths
    // below 1 are raised to 1.
    const int16_t width = dimmed ? int16_t{1} : std::max(line_width, int16_t{1});
    if (human_outline) {
        skd_joint_line_size_set(highlight, sk_skeleton_root_joint_get_f(skeleton), width);
        hsd_human_skeleton_outline_draw(skeleton, orientations, origin, turn, height,
                                        (style & SKD_STYLE_PIN_TO_FLOOR) != 0, bounds, true, true);
    } else {
        SKD_PARAMS_TYPE_STRUCT r = request_of(SKD_PASS_DRAW, height, style, joints);
        r.highlight = highlight;
        r.color_scheme = color_scheme;
        r.line_width = width;
        r.color_table = color_table;
        skd_skeleton_do(skeleton, orientations, origin, turn, &r);
        if (bounds) {
            *bounds = r.bounds;
            // Empty bounds must keep their mark; at line width 3 the growth would turn the top
            // from -32000 into -32003.
            if (line_width > 1 && bounds->top != SKD_BOUNDS_EMPTY) gm_2d_rect_inset(bounds, -line_width, -line_width);
        }
    }
    gm_line_size_set(1, 1);
    skd_dimmed_look_set(dimmed, false);
}

void skd_skeleton_hit_test(SK_SKELETON_HNDL skeleton, const uq_quaternion* orientations, const coord3* origin,
                           uint16_t turn, float height, skd_drawing_style_type style, gm_2d_point_type point,
                           JTS_SELECTION_HNDL selection) {
    if (!selection) return;
    // Cleared first, so a pass that stops at its opening checks leaves no joint marked as hit.
    jts_joints_selection_set_all(selection, false);
    SKD_PARAMS_TYPE_STRUCT r = request_of(SKD_PASS_HIT_TEST, height, style, selection);
    r.hit_point = point;
    skd_skeleton_do(skeleton, orientations, origin, turn, &r);
}

skd_points_2d_hndl skd_skeleton_points_2d_get_f(SK_SKELETON_HNDL skeleton, SJV_VALUES_HNDL joint_values,
                                                const coord3* origin, uint16_t turn, float height,
                                                skd_drawing_style_type style, JTS_SELECTION_HNDL joints) {
    const skd_drawing_style_type low = style & SKD_STYLE_MASK;
    if (!joint_values || (low != SKD_STYLE_STICKS && low != SKD_STYLE_PIVOT_POINTS)) return nullptr;
    SKD_PARAMS_TYPE_STRUCT r = request_of(SKD_PASS_POINTS_2D, height, style, joints);
    // Locked for as long as the pass reads the orientations through the raw pointer.
    sjv_joints_values_lock(joint_values);
    skd_skeleton_do(skeleton, sjv_joints_values_orientation_ptr_get_f(joint_values), origin, turn, &r);
    sjv_joints_values_unlock(joint_values);
    // A pass that ran short of memory stepped to another style: its points are not these.
    if (r.points_2d && (r.style & SKD_STYLE_MASK) != low) {
        mm_handle_dispose(r.points_2d);
        return nullptr;
    }
    // Null when the pass collected nothing; otherwise the caller owns the handle and has to
    // dispose of it.
    return r.points_2d.as<gm_2d_point_type>();
}

skd_points_2d_hndl skd_skeleton_joint_points_2d_get_f(SK_SKELETON_HNDL skeleton, int16_t joint,
                                                      SJV_VALUES_HNDL joint_values, const coord3* origin, uint16_t turn,
                                                      float height, skd_drawing_style_type style) {
    return joint_points(skeleton, joint, joint_values, origin, turn, height, style);
}

// True means an error is pending, not that a point was found. With no pivot collected, `point`
// keeps its old value.
bool skd_skeleton_joint_pivot_point_2d_get_e(SK_SKELETON_HNDL skeleton, int16_t joint, SJV_VALUES_HNDL joint_values,
                                             const coord3* origin, uint16_t turn, float height,
                                             gm_2d_point_type* point) {
    skd_points_2d_hndl pivot =
        joint_points(skeleton, joint, joint_values, origin, turn, height, SKD_STYLE_PIVOT_POINTS);
    if (pivot && point) *point = (*pivot)[0];
    if (pivot) mm_handle_dispose(pivot);
    return em_error_occurred_f();
}

// Of the stick's two ends, picks the one farther from the joint's pivot on the screen. With the
// pivot at 10, 10 and ends at 10, 10 and 40, 50, the squared distances are 0 and 2500, so the
// second end is taken; a tie takes the second as well.
bool skd_skeleton_joint_extent_point_2d_get_e(SK_SKELETON_HNDL skeleton, int16_t joint, SJV_VALUES_HNDL joint_values,
                                              const coord3* origin, uint16_t turn, float height,
                                              gm_2d_point_type* point) {
    gm_2d_point_type pivot{};
    skd_points_2d_hndl stick = joint_points(skeleton, joint, joint_values, origin, turn, height, SKD_STYLE_STICKS);
    if (stick &&
        !skd_skeleton_joint_pivot_point_2d_get_e(skeleton, joint, joint_values, origin, turn, height, &pivot) &&
        point) {
        auto far = [&](gm_2d_point_type p) {
            const int32_t dh = p.h - pivot.h, dv = p.v - pivot.v;
            return dh * dh + dv * dv;
        };
        const gm_2d_point_type a = (*stick)[0], b = (*stick)[1];
        *point = far(a) > far(b) ? a : b;
    }
    if (stick) mm_handle_dispose(stick);
    return em_error_occurred_f();
}

// Names are drawn one step on from each other: from v 20 with step_v 12, joint 3 lands at v 56.
void skd_skeleton_joint_names_draw(SK_SKELETON_HNDL skeleton, int16_t h, int16_t v, int16_t step_h, int16_t step_v) {
    const int16_t count = skj_joints_orientation_active_count_get_f(skeleton);
    for (int16_t joint = 0; joint < count; ++joint) {
        skj_joint_name_type name{};
        skj_joint_name_get_e(skeleton, joint, name);
        gm_2d_move_to(h, v);
        gm_2d_str_draw(name);
        h = static_cast<int16_t>(h + step_h);
        v = static_cast<int16_t>(v + step_v);
    }
}

float skd_skeleton_draw_fit_to_view_height_get_f(SK_SKELETON_HNDL) { return 1.0f; }

// Grows with the screen height and shrinks as the figure gets taller. The constants reduce to
// screen_height * 160 * units per metre / (extent * scale), so where units per metre equal extent
// * scale, a screen height of 50 gives 8000.
int16_t skd_skeleton_screen_height_to_origin_z_get_f(SK_SKELETON_HNDL skeleton, int16_t screen_height, float height) {
    const float extent = hms_human_skeleton_check_f(skeleton) ? sk_skeleton_max_height_depth_width_get_f(skeleton)
                                                              : sk_skeleton_unitize_scale_factor_get_f(skeleton);
    const double scale = double(height) / sk_skeleton_default_height_get_f(skeleton);
    const double z = screen_height *
                     (sk_skeleton_units_per_meter_get_f(skeleton) * 16384.0 / (extent * 100.0 * scale)) /
                     (16384.0 / 16000.0);
    // Written as a negation so that NaN also answers 1; results stay within 1..16000.
    if (!(z > 1.0)) return 1;
    return z >= 16000.0 ? int16_t{16000} : static_cast<int16_t>(z);
}

// The divisor for skd_scale_and_transform. The height sits in the denominator, so doubling it
// halves the divisor and makes the figure twice as large on the screen.
int32_t skd_body_scale_get_f(SK_SKELETON_HNDL skeleton, float height) {
    const double scale = double(height) / sk_skeleton_default_height_get_f(skeleton);
    const double s = sk_skeleton_units_per_meter_get_f(skeleton) * 16384.0 * gm_3d_scale_divisor_x_y /
                     (sk_skeleton_unitize_scale_factor_get_f(skeleton) * 100.0 * scale);
    // NaN and values below 1 answer 1, which keeps the later division away from 0; the upper limit
    // stops the cast from overflowing.
    if (!(s >= 1.0)) return 1;
    return s >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(s);
}
