// A dancer's short name on the stage, centred under the figure it names.
#pragma once

#include "platform/graphics_manager.h"

constexpr int16_t DR_NAME_GAP = 2; // pixels between the figure and its name

// Draws the text (bold when asked) centred under the bounds, in the current colours.
void dr_dancer_name_draw(const char* text, const gm_2d_rect_type* bounds, bool bold);
