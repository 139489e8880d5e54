// Reshaping a skeleton's body for the figure editor's body commands and the selection menu:
// re-slicing a part's contours, flat cross-section copies of a part hung on the joints of a
// chain, splitting a joint into a chain along its axis so that its part bends, and the eight
// default named selections. Parts are sliced with the skeleton's spacings.
#pragma once

#include <cstdint>

#include "skeleton/skeleton.h"

// String list of the default selections' names.
constexpr int16_t SKC_STRING_LIST_SELECTIONS = 3110;
constexpr int16_t SKC_DEFAULT_SELECTION_COUNT = 8;

// Replaces the contours of the joint's part by count + 1 cuts across the axis code (count 0:
// from the spacings). Nothing without a part. Returns 0.
int16_t skc_joint_recontourize(SK_SKELETON_HNDL skeleton, int16_t joint, int32_t count, char axis_code);
// Copies the contour points and geoms of the joint's part over its outline. Nothing without a part.
void skc_joint_outine_to_contour(SK_SKELETON_HNDL skeleton, int16_t joint);
// Gives target the single cross-section of source's part across source's axis at target's rest
// place, flat, in target's frame (source itself: its part is cut at its own origin); the target's
// outline shows it. False without a part; otherwise the error state.
bool skc_skeleton_convert_mesh_to_contours_for_joint_e(SK_SKELETON_HNDL skeleton, int16_t source, int16_t target);
// The above for source itself, then for target and each of its ancestors up to, not including,
// source (up to the root when source is not one of them).
void skc_skeleton_convert_mesh_to_contours(SK_SKELETON_HNDL skeleton, int16_t source, int16_t target);
// Splits the joint into a chain of count new joints along its axis, each a step of the part's
// size / count further, the joint's former children below the last one at their old places;
// the chain gets flat copies of the part, the part bends along the chain, and the quick-draw
// cache is rebuilt. Nothing without a part; a failed insertion keeps the joints made so far.
void skc_skeleton_joint_deform(SK_SKELETON_HNDL skeleton, int16_t joint, int32_t count);
// Appends the eight default named selections to the skeleton's selection list; joints the
// skeleton does not have are left out.
void skc_add_selections(SK_SKELETON_HNDL skeleton);
