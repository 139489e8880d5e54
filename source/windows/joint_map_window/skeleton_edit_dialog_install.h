// The skeleton edit dialog's hook-up: Dancer > Edit Skeleton… (command 214) in the timeline,
// stage, camera and figure editor windows' command tables.
#pragma once

#include <cstdint>

// Phase 1 runs the skeleton edit dialog on the first dancer of the window's selection with the
// window's selected joints; on OK the dancer's height is recalculated and every window of the
// dance updated. Phase 0: enabled when that dancer exists. Other phases answer 255.
uint8_t drc_command_function_edit_skeleton_f(int16_t command, intptr_t parameter, int32_t window, char phase);

// Gives command 214 its handler in the tables that list it. May be called again.
void sed_skeleton_edit_install();
