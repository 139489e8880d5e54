/*
 * Turns a pose into body points, places and scales them, projects them into a polygon and frames
 * it. The drawing function gets the points from the cache or from a direct walk, then hands them
 * to the transform, which works under the current matrix and scale divisor. One polygon is kept
 * and refilled, so each drawing overwrites the outline before it.
 */
#include "figure_drawing/human_outline.h"

#include <algorithm>

#include "core/memory_manager.h"
#include "figure_drawing/skeleton_draw_internal.h"
#include "platform/off_screen.h"
#include "skeleton/joint.h"
#include "ub_unit_body/body.h"
#include "ub_unit_body/point_cache.h"

namespace {

// The body outline drawn last, kept between drawings.
gm_2d_polygon_hndl body_polygon;

} // namespace

bool hsd_outline_2d_polygon_transform(gm_2d_polygon_hndl polygon, const gm_3d_point_type* points, const coord3* origin,
                                      uint16_t turn, float height, bool pin) {
    constexpr int32_t closed = HSD_BODY_OUTLINE_POINTS + 1;
    if (!polygon || !points) return false;
    // The 102 points need 10 + 408 = 418 bytes. A larger handle is left as it is.
    if (mm_handle_size_get_f(polygon) < 10 + 4 * closed && !mm_handle_resize_f(polygon, 10 + 4 * closed)) return false;
    const gm_3d_point_type at = skd_origin_point_get_f(origin);
    gm_3d_point_type body[HSD_BODY_OUTLINE_POINTS];
    // Works on a copy, since the caller's points are const and the steps below change them in
    // place.
    std::copy(points, points + HSD_BODY_OUTLINE_POINTS, body);
    if (pin) gm_3d_floor_y(body, HSD_BODY_OUTLINE_POINTS);
    um_push();
    // Scales the 16-bit turn to degrees: 16384 becomes about 90. The push and pop keep this
    // rotation out of the caller's matrix.
    um_rotate(turn * 0.00549316f, 1);
    um_xform(body, HSD_BODY_OUTLINE_POINTS, body);
    um_pop();
    const double e = 172.72727272727275 / height * gm_3d_scale_divisor_x_y;
    // The divisor grows as the figure shrinks: half the height doubles it. The negated test also
    // sends a NaN to 1, and the upper limit keeps the cast within int32_t.
    const int32_t divisor = !(e >= 1.0) ? 1 : e >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(e);
    skd_scale_and_transform(body, HSD_BODY_OUTLINE_POINTS, divisor, at);
    gm_2d_polygon_size_set(polygon, closed);
    gm_3d_to_2d_project((*polygon)->points, body, HSD_BODY_OUTLINE_POINTS);
    (*polygon)->points[HSD_BODY_OUTLINE_POINTS] = (*polygon)->points[0];
    gm_2d_polygon_rect_calc(polygon);
    return true;
}

bool hms_outline_points_get(const uq_quaternion* orientations, gm_3d_point_type* points, bool cached, bool unit) {
    if (!orientations || !points || !bd_body_ready_f()) return false;
    if (cached)
        pc_point_cache_body_points_get_f(orientations, points, unit);
    else if (unit)
        bd_unit_body_dot_points_get(orientations, points);
    else
        bd_body_dot_points_get(orientations, points);
    return true;
}

void hsd_human_skeleton_outline_draw(SK_SKELETON_HNDL skeleton, const uq_quaternion* orientations, const coord3* origin,
                                     uint16_t turn, float height, bool pin, gm_2d_rect_type* bounds, bool cached,
                                     bool unit) {
    // The pose must hold every joint the body's walk turns.
    if (skj_joints_orientation_active_count_get_f(skeleton) < UB_POSE_JOINT_COUNT) return;
    // Holds the full set of posed points; the outline takes the first 101 of them.
    gm_3d_point_type body_points[UB_POINT_COUNT];
    if (!hms_outline_points_get(orientations, body_points, cached, unit)) return;
    // Made on first use. If creation fails the pointer stays null, the transform refuses it, and
    // the next call tries again.
    if (!body_polygon) body_polygon = gm_2d_polygon_create_f(HSD_BODY_OUTLINE_POINTS + 1);
    if (!hsd_outline_2d_polygon_transform(body_polygon, body_points, origin, turn, height, pin)) return;
    od_off_screen_polygon_frame(body_polygon);
    // Written only after a successful drawing; the early returns leave the caller's rectangle
    // unchanged.
    if (bounds) *bounds = (*body_polygon)->bounds;
}
