// The 2D primitives that draw or hit-test one joint's part in one drawing style, given the
// part's points already transformed into screen space (3D integer points, projected here), and
// the drawing request that carries one pass of the figure drawing. In draw mode a primitive
// draws into the current port and grows the request's bounds; in hit-test mode it answers
// whether the request's hit point lies on the part. Shared buffers grow and are never released.
#pragma once

#include <cstdint>

#include "platform/graphics_manager.h"
#include "skeleton/joint_selection.h"
#include "skeleton/object_3d.h"

// Modes of a pass (bits).
enum : int16_t {
    SKD_PASS_DRAW = 1,
    SKD_PASS_HIT_TEST = 2,
    SKD_PASS_MEASURE_FLOOR = 4,
    SKD_PASS_POINTS_2D = 8,
};
// The top of bounds that hold nothing yet.
constexpr int16_t SKD_BOUNDS_EMPTY = -32000;

// One pass of the per-joint drawing.
struct SKD_PARAMS_TYPE_STRUCT {
    int16_t mode = SKD_PASS_DRAW;
    float height = 0.0f;            // figure height in the unit of the skeleton's default height
    int16_t style = 0;              // drawing style; the pass puts the available one in the low byte
    JTS_SELECTION_HNDL joints{};    // joints to process (null: all); a hit test's result
    JTS_SELECTION_HNDL highlight{}; // joints drawn one pixel wider (and marked as pivots)
    gm_2d_point_type hit_point{};
    gm_2d_rect_type bounds{SKD_BOUNDS_EMPTY, 0, 0, 0}; // out: union of what was drawn
    int16_t color_scheme = 0;                          // 0 pen as it is, 1 colour table, 2 joint range palette colours
    int16_t line_width = 1;
    DT_DATA_HNDL color_table{}; // joint colour table for scheme 1
    int16_t floor_y = 0;        // out: how far the pinned figure was lifted
    Handle points_2d{};         // out in mode 8: gm_2d_point_type per collected point
};

// Bounds rule: empty bounds become the rectangle, others its union with them.
void skd_bounds_add(SKD_PARAMS_TYPE_STRUCT* request, const gm_2d_rect_type& rect);

// The lines a joint's box is drawn with, from its 8 transformed corners: how many, their ends in
// pairs in `ends`, and the box's screen rectangle in `rect`. 1 for a box flat on the screen (its
// diagonal), 9 for the edges not meeting the farthest corner, 0 for a box of two pixels or less,
// which is drawn as the frame of its rectangle.
int32_t o3d_extents_lines_get(const gm_3d_point_type* points, gm_2d_point_type ends[18], gm_2d_rect_type* rect);

// The drawers of the styles share one form: the part (may be null for boxes and sticks), its
// points and how many the caller has for it (nothing past them is read), the request. Each
// answers, in hit-test mode, whether the hit point lies on the part.
using o3d_part_drawer_type = bool (*)(O3_OBJECT_3D_HNDL part, const gm_3d_point_type* points, int32_t count,
                                      SKD_PARAMS_TYPE_STRUCT* request);
// The box (8 points): a diagonal when it projects 1 pixel thin, a frame at 2 x 2, else its 12
// edges less the 3 meeting at the corner farthest back; hit through its six faces.
bool o3d_object_extents_do(O3_OBJECT_3D_HNDL part, const gm_3d_point_type* points, int32_t count,
                           SKD_PARAMS_TYPE_STRUCT* request);
// The stick (2 points): a line; hit within tolerance 3 of the segment.
bool o3d_object_sticks_do(O3_OBJECT_3D_HNDL part, const gm_3d_point_type* points, int32_t count,
                          SKD_PARAMS_TYPE_STRUCT* request);
// The part's outline polygons, drawn open, hit-tested closed; false for a part without them.
bool o3d_object_outline_do(O3_OBJECT_3D_HNDL part, const gm_3d_point_type* points, int32_t count,
                           SKD_PARAMS_TYPE_STRUCT* request);
// The part's contour polygons, always closed.
bool o3d_object_contours_do(O3_OBJECT_3D_HNDL part, const gm_3d_point_type* points, int32_t count,
                            SKD_PARAMS_TYPE_STRUCT* request);
// The part's geometry records: polygons (kind 2) closed, meshes (kinds 0, 4); other kinds are
// skipped, their points stepped over.
bool o3d_object_geom_do(O3_OBJECT_3D_HNDL part, const gm_3d_point_type* points, int32_t count,
                        SKD_PARAMS_TYPE_STRUCT* request);
// Geometry record `geom` (its mesh shape) over `count` points: nu rows of nv points, row by row,
// every grid line drawn once; a one-row mesh is a polygon, closed when uclosed. False when the
// record asks for more points than there are, or a buffer cannot grow.
bool o3d_object_geom_mesh_do(O3_OBJECT_3D_HNDL part, int32_t geom, const gm_3d_point_type* points, int32_t count,
                             SKD_PARAMS_TYPE_STRUCT* request);
// One polygon of `count` points, closed by repeating the first when `close`; hit-tested (with 2
// pixels to spare) only when the mode has the hit-test bit. False when the buffer cannot grow.
bool o3d_object_poly_do(const gm_3d_point_type* points, int32_t count, SKD_PARAMS_TYPE_STRUCT* request, bool close);
