// What the edit bracket derives from a finished skeleton: its rest-pose extents and maximum
// height, the mirror twins, the unitized offsets and parts, and each joint's main axis.
#pragma once

#include "skeleton/skeleton.h"

// reset_height, reset_width and reset_depth from the part boxes in the rest pose (0 without
// parts), times the unitize scale factor; then sk_skeleton_max_height_calculate.
void sk_skeleton_height_calculate(SK_SKELETON_HNDL skeleton);
// max_height (= max_width = max_depth): the largest span of the figure along its branches,
// times the unitize scale factor. Joints without a part count with size 0. A joint reached twice
// from the root (a damaged file) is reported as "The skeleton is damaged" and changes nothing.
void sk_skeleton_max_height_calculate(SK_SKELETON_HNDL skeleton);
// Sets unitize_scale_factor to max_height and divides every offset and part by it. A maximum
// height that is 0 or not finite is refused with "The skeleton has no height" and changes
// nothing. Stops at the first error, leaving the joints visited so far unitized.
void sk_skeleton_unitize(SK_SKELETON_HNDL skeleton);
// Pairs joints of each level whose positions mirror across the root's x and whose parts are
// alike; nothing without a root part or for an unlinked skeleton.
void sk_joints_mirror_guess(SK_SKELETON_HNDL skeleton);
// Each joint's main axis from its part's shape, then from its children's offsets; nothing for
// an unlinked skeleton. Uses the 16-bit matrix stack.
void sk_joints_axis_guess(SK_SKELETON_HNDL skeleton);
