// Whole figures drawn from the skeleton's quick-draw cache: every joint's points transformed in
// one pass, then drawn entry by entry; and the joint colours of both drawing roads.
#pragma once

#include <cstdint>

#include "platform/graphics_manager.h"
#include "skeleton/joint_selection.h"
#include "skeleton/skeleton_quick_draw.h"

// Draws the whole figure in a quick style (0..4); `turn` holds the 16-bit turn, `pin` lifts the
// lowest point to height 0, bounds (may be null) receive what was drawn, grown by a line width
// above 1. Out of memory, the style steps down (geometry to outline, then one lower). False,
// with nothing drawn, when an error is pending, the skeleton is unlinked, the cache cannot be
// made or no style fits.
bool skq_skeleton_quick_draw_f(SK_SKELETON_HNDL skeleton, const uq_quaternion* orientations, const coord3* origin,
                               float turn, float height, int16_t quick_style, gm_2d_rect_type* bounds, boolean dimmed,
                               int16_t line_width, int16_t color_scheme, DT_DATA_HNDL color_table, boolean pin,
                               JTS_SELECTION_HNDL highlight);
// The pen colour for one joint: scheme 2 the palette colour of its joint range, set at the
// range's start joint; scheme 1 its entry of the colour table (when it has one); else nothing.
void skq_joint_color_set(SK_SKELETON_HNDL skeleton, int16_t joint, int16_t color_scheme, DT_DATA_HNDL color_table);
