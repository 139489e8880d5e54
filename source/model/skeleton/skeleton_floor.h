// Drawing styles of software-drawn figures and the floor of a posed figure: which style a
// skeleton can really be drawn in, and how far its pose reaches below its root. Pure geometry
// on the quick-draw cache, shared by the figure drawing and the dance model.
#pragma once

#include <cstdint>

#include "gen/geometry.h"
#include "quaternion/unit_quaternion.h"
#include "skeleton/joint_values.h"
#include "skeleton/skeleton.h"

// A drawing style: the low byte one style, the high byte flags.
using skd_drawing_style_type = int16_t;
enum : int16_t {
    SKD_STYLE_GEOMETRY = 1,
    SKD_STYLE_EXTENTS = 2,
    SKD_STYLE_CONTOURS = 4,
    SKD_STYLE_STICKS = 8,
    SKD_STYLE_OUTLINE = 16,
    SKD_STYLE_PIVOT_POINTS = 32,
    SKD_STYLE_MASK = 0xFF,
    SKD_STYLE_PIN_TO_FLOOR = 0x100, // lifted so that the lowest point lies at height 0
    SKD_STYLE_HUMAN_BODY = 0x200,   // with the outline style, the human figure's one body outline
    SKD_STYLE_FLOOR_MEASURE = SKD_STYLE_GEOMETRY | SKD_STYLE_PIN_TO_FLOOR,
};

// The quick style of one style (1 -> 4, 2 -> 1, 4 -> 3, 8 -> 0, 16 -> 2, 32 -> 5); -1 for any
// other value (0, a combination of styles, flags).
int16_t skd_drawing_style_to_drawing_quick_style_f(skd_drawing_style_type style);
// The style (low byte) the skeleton can be drawn in: the style itself when the cache counts
// points for it; else -1 when the root joint has no part; else outline falls to contours, to
// geometry, to extents as the root part lacks each; sticks, extents and pivots stay; any other
// value gives extents.
skd_drawing_style_type skd_skeleton_drawing_style_available_f(SK_SKELETON_HNDL skeleton, skd_drawing_style_type style);
// The lowest y (2.14 skeleton units, negative below the root) of the posed figure in the style
// (all callers measure in SKD_STYLE_FLOOR_MEASURE): the cache's floor search, else the lowest of
// the figure's points in the style it can be drawn in (measured only with the pin flag). The
// origin and height place the figure but do not change the answer; 0 on error or without a pose.
int16_t skd_skeleton_floor_y_get_f(SK_SKELETON_HNDL skeleton, const uq_quaternion* orientations, const coord3* origin,
                                   uint16_t turn, float height, skd_drawing_style_type style);
// The floor offset in metres of a figure of that height in that pose: the distance from its root
// down to its lowest point (the lowest y / 16384 x unitize scale factor x height / default
// height, negated); 0 for a skeleton without a default height or without orientations.
float skd_skeleton_floor_y_meters_get_f(SK_SKELETON_HNDL skeleton, const uq_quaternion* orientations, float height);
// The same for a pose of the skeleton (locked during the call); 0 for null.
float skd_skeleton_pose_floor_y_meters_get_f(SK_SKELETON_HNDL skeleton, SJV_VALUES_HNDL pose, float height);
