/*
 * Finds how far a posed figure reaches below its root, and which drawing style its skeleton can
 * supply. The metre functions lead to skd_skeleton_floor_y_get_f, which first asks the quick-draw
 * floor search and, when that names no joint, may measure the figure's points one by one. Both
 * ways need a quick style, so the flags are masked off before the style is mapped. The point
 * buffer is shared between calls, so two measurements must not overlap.
 */
#include "skeleton/skeleton_floor.h"

#include <algorithm>
#include <vector>

#include "core/error_manager.h"
#include "skeleton/skeleton_quick_draw.h"

namespace {

// Points of the per-joint measure, kept between calls.
std::vector<gm_3d_point_type> measured_points;

// The lowest y of all points of the style the figure is drawn in, under the identity; 0 when it
// has no points.
int32_t points_floor_y(SK_SKELETON_HNDL skeleton, const uq_quaternion* orientations, uint16_t turn,
                       skd_drawing_style_type style) {
    int16_t quick = skd_drawing_style_to_drawing_quick_style_f(skd_skeleton_drawing_style_available_f(skeleton, style));
    SKQ_QUICK_DRAW_HNDL cache = skq_skeleton_quick_draw_hndl_get_or_create_f(skeleton);
    // As drawing does, a style without points gives way to the next one down.
    while (quick >= 0 && skq_skeleton_number_of_points_get_f(skeleton, quick) <= 0)
        quick = skq_quick_style_step_down_f(quick);
    if (quick < 0 || !cache) return 0;
    const int32_t total = skq_skeleton_number_of_points_get_f(skeleton, quick);
    measured_points.resize(static_cast<size_t>(total));
    // Measured under a fresh identity matrix, so the placement the caller has set up does not
    // enter the result; the pop gives it back.
    um_push();
    um_identity();
    const int32_t n = skq_skeleton_quick_points_calc_f(skeleton, skq_joint_info_array_get_f(cache),
                                                       dt_data_element_count_get_f(cache), quick, orientations,
                                                       measured_points.data(), turn, nullptr);
    um_pop();
    int32_t lowest = 16384;
    for (int32_t i = 0; i < n; ++i) lowest = std::min(lowest, measured_points[static_cast<size_t>(i)].y);
    return lowest;
}

} // namespace

int16_t skd_drawing_style_to_drawing_quick_style_f(skd_drawing_style_type style) {
    switch (style) {
    case SKD_STYLE_GEOMETRY: return SKQ_STYLE_GEOMETRY;
    case SKD_STYLE_EXTENTS: return SKQ_STYLE_EXTENTS;
    case SKD_STYLE_CONTOURS: return SKQ_STYLE_CONTOURS;
    case SKD_STYLE_STICKS: return SKQ_STYLE_STICKS;
    case SKD_STYLE_OUTLINE: return SKQ_STYLE_OUTLINE;
    case SKD_STYLE_PIVOT_POINTS: return SKQ_STYLE_PIVOT;
    default: return -1;
    }
}

skd_drawing_style_type skd_skeleton_drawing_style_available_f(SK_SKELETON_HNDL skeleton, skd_drawing_style_type style) {
    const int16_t quick = skd_drawing_style_to_drawing_quick_style_f(style);
    if (quick >= 0 && skq_skeleton_number_of_points_get_f(skeleton, quick) > 0) return style;
    const O3_OBJECT_3D_HNDL root = skj_joint_object_3d_get_f(skeleton, sk_skeleton_root_joint_get_f(skeleton));
    if (!root) return -1;
    switch (style) {
    case SKD_STYLE_EXTENTS:
    case SKD_STYLE_STICKS:
    case SKD_STYLE_PIVOT_POINTS: return style;
    // The cases run from outline down to geometry. A root part with geometry but neither outline
    // nor contours takes style 16 through both fallthroughs and comes out as 1.
    case SKD_STYLE_OUTLINE:
        if (o3_object_outline_exists_f(root)) return style;
        [[fallthrough]];
    case SKD_STYLE_CONTOURS:
        if (o3_object_contours_exists_f(root)) return SKD_STYLE_CONTOURS;
        [[fallthrough]];
    case SKD_STYLE_GEOMETRY:
        if (o3_object_geom_exists_f(root)) return SKD_STYLE_GEOMETRY;
        [[fallthrough]];
    default: return SKD_STYLE_EXTENTS;
    }
}

int16_t skd_skeleton_floor_y_get_f(SK_SKELETON_HNDL skeleton, const uq_quaternion* orientations, const coord3*,
                                   uint16_t turn, float, skd_drawing_style_type style) {
    if (!skeleton || !orientations || em_error_occurred_f()) return 0;
    int16_t joint = -1;
    int32_t lowest = skq_skeleton_pin_to_floor_y_get_f(
        skeleton, orientations, skd_drawing_style_to_drawing_quick_style_f(style & SKD_STYLE_MASK), &joint);
    // A joint still at -1 means the search gave no answer, and its return value is dropped. With
    // style 0x101 the points are then measured in style 1; with plain 1 the floor is 0.
    if (joint < 0)
        lowest =
            style & SKD_STYLE_PIN_TO_FLOOR ? points_floor_y(skeleton, orientations, turn, style & SKD_STYLE_MASK) : 0;
    if (em_error_occurred_f()) return 0;
    // Clamped before narrowing, since a bare cast would turn 40000 into -25536.
    return static_cast<int16_t>(std::clamp(lowest, int32_t{-32768}, int32_t{32767}));
}

float skd_skeleton_floor_y_meters_get_f(SK_SKELETON_HNDL skeleton, const uq_quaternion* orientations, float height) {
    if (!skeleton || !orientations) return 0.0f;
    const float standard = sk_skeleton_default_height_get_f(skeleton);
    if (standard == 0.0f) return 0.0f;
    const coord3 origin{};
    const auto lowest = static_cast<float>(
        skd_skeleton_floor_y_get_f(skeleton, orientations, &origin, 0, height, SKD_STYLE_FLOOR_MEASURE));
    // 16384 stands for 1.0. With a lowest y of -8192, a unitize factor of 2 and a height equal to
    // the default, the result is 0.5 x 2 x 1 = 1 metre; a pose wholly above its root gives a
    // negative offset.
    return (-lowest / 16384.0f) * sk_skeleton_unitize_scale_factor_get_f(skeleton) * (height / standard);
}

float skd_skeleton_pose_floor_y_meters_get_f(SK_SKELETON_HNDL skeleton, SJV_VALUES_HNDL pose, float height) {
    if (!pose) return 0.0f;
    // The orientation pointer leads into the pose's own data, so it is fetched after the lock and
    // not used past the unlock.
    sjv_joints_values_lock(pose);
    const float metres =
        skd_skeleton_floor_y_meters_get_f(skeleton, sjv_joints_values_orientation_ptr_get_f(pose), height);
    sjv_joints_values_unlock(pose);
    return metres;
}
