// Skeleton drawing: a posed figure drawn in 2D in one of six styles through the software
// graphics, hit-tested, its joints projected, its names listed. Two roads: the quick road draws
// a whole figure from the skeleton's quick-draw cache; the per-joint road serves partial joint
// sets, pivot points, hit tests and 2D point collection. A figure is placed by an origin in
// metres and a 16-bit turn about the vertical axis, drawn under the current 16-bit matrix stack
// and projected through the graphics manager's 3D view origin and scale divisor.
#pragma once

#include <cstdint>

#include "figure_drawing/part_draw.h"
#include "skeleton/joint_values.h"
#include "skeleton/skeleton_floor.h"

using skd_points_2d_hndl = zv_handle<gm_2d_point_type>;

// Draws the figure: the human figure in the outline style with SKD_STYLE_HUMAN_BODY as its one
// body outline (through the body points cache); else the quick road when every joint is drawn
// in a style it has points for (pivots excepted), else joint by joint. Bounds (may be null) receive what was drawn (top
// -32000 when nothing), grown by a line width above 1; dimmed draws in the dimmed look. Nothing
// when an error is pending.
void skd_skeleton_draw(SK_SKELETON_HNDL skeleton, const uq_quaternion* orientations, const coord3* origin,
                       uint16_t turn, float height, skd_drawing_style_type style, JTS_SELECTION_HNDL joints,
                       JTS_SELECTION_HNDL highlight, gm_2d_rect_type* bounds, boolean dimmed, int16_t line_width,
                       int16_t color_scheme, DT_DATA_HNDL color_table);
// Clears the selection, then sets every joint whose drawn part lies under the point (only the
// root of an unlinked skeleton is tested). Sticks within 3 of the segment test, polygons and box
// faces with 2 pixels to spare, pivots within 2 pixels.
void skd_skeleton_hit_test(SK_SKELETON_HNDL skeleton, const uq_quaternion* orientations, const coord3* origin,
                           uint16_t turn, float height, skd_drawing_style_type style, gm_2d_point_type point,
                           JTS_SELECTION_HNDL selection);
// The one pass of the per-joint road the request asks for (its mode, style, joints...).
void skd_skeleton_do(SK_SKELETON_HNDL skeleton, const uq_quaternion* orientations, const coord3* origin, uint16_t turn,
                     SKD_PARAMS_TYPE_STRUCT* request);
// A new handle of the projected points of the joints (null: all) in walk order, two per joint in
// the sticks style, one in the pivot style; null for other styles or on failure. The caller
// disposes it.
skd_points_2d_hndl skd_skeleton_points_2d_get_f(SK_SKELETON_HNDL skeleton, SJV_VALUES_HNDL joint_values,
                                                const coord3* origin, uint16_t turn, float height,
                                                skd_drawing_style_type style, JTS_SELECTION_HNDL joints);
// The same for one joint.
skd_points_2d_hndl skd_skeleton_joint_points_2d_get_f(SK_SKELETON_HNDL skeleton, int16_t joint,
                                                      SJV_VALUES_HNDL joint_values, const coord3* origin, uint16_t turn,
                                                      float height, skd_drawing_style_type style);
// The joint's projected pivot into point (untouched when it cannot be made); the error state.
bool skd_skeleton_joint_pivot_point_2d_get_e(SK_SKELETON_HNDL skeleton, int16_t joint, SJV_VALUES_HNDL joint_values,
                                             const coord3* origin, uint16_t turn, float height,
                                             gm_2d_point_type* point);
// The far end of the joint's stick: of its two ends the one farther from the pivot (the first
// when strictly farther); untouched when it cannot be made. The error state.
bool skd_skeleton_joint_extent_point_2d_get_e(SK_SKELETON_HNDL skeleton, int16_t joint, SJV_VALUES_HNDL joint_values,
                                              const coord3* origin, uint16_t turn, float height,
                                              gm_2d_point_type* point);
// The names of the joints a pose holds, from (h, v) on, each one step further.
void skd_skeleton_joint_names_draw(SK_SKELETON_HNDL skeleton, int16_t h, int16_t v, int16_t step_h, int16_t step_v);
// The height factor of a skeleton fitted into a view: 1.
float skd_skeleton_draw_fit_to_view_height_get_f(SK_SKELETON_HNDL skeleton);
// The 3D view origin z (1..16000) at which a figure of `height` shows `screen_height` pixels tall.
int16_t skd_skeleton_screen_height_to_origin_z_get_f(SK_SKELETON_HNDL skeleton, int16_t screen_height, float height);
// The divisor from posed skeleton units to screen-space units for a figure of `height`; at least 1.
int32_t skd_body_scale_get_f(SK_SKELETON_HNDL skeleton, float height);
