// The height bar and the turn bar of the stage window (item kind 12, on the arrow bar): held in
// one half they raise or lower (turn one way or the other) the selected dancers, faster the
// farther the mouse is from the middle, until the button is released; the change is made on a
// working copy and written back as one undoable edit (71 heights, 70 turns). With paths shown
// every key of each dancer's selected range changes, and a turn also swings the dancer's path
// about its place at the current frame.
#pragma once

#include <cstdint>

#include "playback/stage_drag.h"
#include "view_framework/view_old.h"

constexpr int16_t HB_HEIGHT_BAR_KIND = 12;
constexpr float HB_HEIGHT_PER_STEP = 0.001f; // metres per unit of the bar's value
constexpr float HB_TURN_PER_STEP = 20.0f;    // turn units (65536 a turn) per unit of the value
constexpr int32_t HB_BAR_SLOWEST = 1, HB_BAR_FASTEST = 10, HB_BAR_SETTING = 100;

// The click of the bars (message 7): the drag of the selected dancers at the current frame.
int32_t hb_height_bar_function_click(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
// One step of the drag: the bar follows the mouse and its value changes the copy; 1 when the
// button is up (the drag accepted), else 0.
int16_t hb_ky_action_function_height(DN_ANIMATE_PARAMETERS_STRUCT* parameters);
extern const FN_TABLE_RECORD_TYPE hb_height_bar_item_function_table[];
