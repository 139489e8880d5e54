// The quick-draw cache of a skeleton ('SKQ ', memory-only): the joint walk flattened once into
// one entry per joint in walk order, holding the joint's offset, where to push and pop the
// 16-bit matrix stack, its box and stick corners, and per quick style where its points start
// in the figure's point list and how many there are. A whole posed figure is then transformed
// in one loop over the entries. Also the lowest point of a posed figure found through it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dt_data/dt_data.h"
#include "quaternion/matrix_stack.h"
#include "quaternion/unit_quaternion.h"
#include "skeleton/joint.h"
#include "skeleton/joint_selection.h"

constexpr int32_t SKQ_DATA_KIND_QUICK_DRAW = fourcc("SKQ ");
constexpr int16_t SKQ_VERSION = 7;

// Quick styles: the point sets a figure can be drawn from.
enum : int16_t {
    SKQ_STYLE_STICKS = 0,
    SKQ_STYLE_EXTENTS = 1,
    SKQ_STYLE_OUTLINE = 2,
    SKQ_STYLE_CONTOURS = 3,
    SKQ_STYLE_GEOMETRY = 4,
    SKQ_STYLE_PIVOT = 5,
    SKQ_STYLE_COUNT = 6,
};

#pragma pack(push, 2)
struct SKQ_JOINT_INFO_TYPE_STRUCT {
    sk_joint_id_type id;
    int16_t object_id;                       // not filled
    sk_joint_id_type surfaces_base_joint_id; // -1: the joint's geometry is its own part's
    int16_t transforms_index;
    UN_COORD3 unit_offset; // from the parent; zero for the root
    boolean push;          // push the matrix stack before this joint
    uint8_t pad;
    int16_t pop_count; // levels to pop after this joint
    int32_t start_point_index[SKQ_STYLE_COUNT];
    int32_t number_of_points[SKQ_STYLE_COUNT];
    UN_COORD3 extents[8]; // box corners, x changing fastest, then y, then z
    UN_COORD3 sticks[2];
};
using SKQ_JOINT_INFO_TYPE = SKQ_JOINT_INFO_TYPE_STRUCT;
struct SKQ_SKELETON_QUICK_DRAW_TYPE {
    DT_DATA_HEADER_TYPE_STRUCT header;
    int16_t version;
    int32_t number_of_points[SKQ_STYLE_COUNT];
    SKQ_JOINT_INFO_TYPE_STRUCT joint_info_array[1]; // declared entry; the entries are the elements
};
#pragma pack(pop)
static_assert(sizeof(SKQ_JOINT_INFO_TYPE_STRUCT) == 126);
static_assert(offsetof(SKQ_JOINT_INFO_TYPE_STRUCT, unit_offset) == 8);
static_assert(offsetof(SKQ_JOINT_INFO_TYPE_STRUCT, push) == 14);
static_assert(offsetof(SKQ_JOINT_INFO_TYPE_STRUCT, pop_count) == 16);
static_assert(offsetof(SKQ_JOINT_INFO_TYPE_STRUCT, start_point_index) == 18);
static_assert(offsetof(SKQ_JOINT_INFO_TYPE_STRUCT, number_of_points) == 42);
static_assert(offsetof(SKQ_JOINT_INFO_TYPE_STRUCT, extents) == 66);
static_assert(offsetof(SKQ_JOINT_INFO_TYPE_STRUCT, sticks) == 114);
static_assert(sizeof(SKQ_SKELETON_QUICK_DRAW_TYPE) == 236);
static_assert(offsetof(SKQ_SKELETON_QUICK_DRAW_TYPE, version) == 84);
static_assert(offsetof(SKQ_SKELETON_QUICK_DRAW_TYPE, joint_info_array) == 110);

using SKQ_QUICK_DRAW_HNDL = DT_DATA_HNDL;

// The skeleton's 'SKQ ' element as it is (any version), or null.
SKQ_QUICK_DRAW_HNDL skq_skeleton_quick_draw_hndl_get_f(SK_SKELETON_HNDL skeleton);
// The cache, built when missing or of another version than 7; null when it cannot be built.
SKQ_QUICK_DRAW_HNDL skq_skeleton_quick_draw_hndl_get_or_create_f(SK_SKELETON_HNDL skeleton);
// Deletes the skeleton's cache and builds a new memory-only one at the end of its elements:
// rebuild after changing parts or the hierarchy. Null (errors reported) when it cannot be built.
SKQ_QUICK_DRAW_HNDL skq_skeleton_info_gather_f(SK_SKELETON_HNDL skeleton);
// The figure's point count in a quick style; 0 without a cache or for a style outside 0..5.
int32_t skq_skeleton_number_of_points_get_f(SK_SKELETON_HNDL skeleton, int16_t quick_style);
// Entries of the existing cache (none is built); 0 without one.
int32_t skq_skeleton_quick_draw_count_get_f(SK_SKELETON_HNDL skeleton);
// The first entry of a cache (valid until the cache is rebuilt); null for null.
const SKQ_JOINT_INFO_TYPE* skq_joint_info_array_get_f(SKQ_QUICK_DRAW_HNDL cache);
// Transforms the points of the selected joints (null: all) of `count` entries in a quick style
// by the current 16-bit matrix stack into `points`, the root turned about y by `turn` (a 16-bit
// turn, 65536 a full turn); returns how many it wrote. `points` holds the style's total.
// Orientations: one per joint of the skeleton. The stack is left at the depth it had.
int32_t skq_skeleton_quick_points_calc_f(SK_SKELETON_HNDL skeleton, const SKQ_JOINT_INFO_TYPE* entries, int32_t count,
                                         int16_t quick_style, const uq_quaternion* orientations,
                                         gm_3d_point_type* points, float turn, JTS_SELECTION_HNDL joints);
// The style to fall back on when one cannot be drawn: geometry steps to outline, every other
// style one number down; -1 below sticks.
int16_t skq_quick_style_step_down_f(int16_t quick_style);
// The lowest y (2.14 units from the root) of the posed figure's parts in the outline, contour or
// geometry style, and in *joint the joint whose part holds it. Boxes prune parts before any of
// their points is transformed; parts without points in the style do not count. 16384 with joint
// -1 when no part qualifies; 0 with joint -1 for the other styles or without a cache.
int32_t skq_skeleton_pin_to_floor_y_get_f(SK_SKELETON_HNDL skeleton, const uq_quaternion* orientations,
                                          int16_t quick_style, int16_t* joint);
// Makes the part of `base` bend along the chain of first children from base to end: joints
// without a deform base get -1; the part's bands are replaced by one per joint of the chain, in
// y, each from the joint's rest place to the next joint's (the base's from -1.0, the end's up
// to +1.0; mirrored for a base on a negative axis), and each joint of the chain gets base as
// its deform base. Rebuild the cache afterwards. True when no error occurred.
bool skq_skeleton_draw_transform_setup(SK_SKELETON_HNDL skeleton, int16_t base, int16_t end);
