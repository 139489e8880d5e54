// Two small items of the stage window: the stage line (item kind 27), a vertical line down the
// item's left edge between the left column and the stage; and the stage info (item kind 22),
// one row per dancer with its letter (selected dancers inverted, in the dancer's colour) and an
// icon for each channel that has a key at the window's current frame: body 500, location 501,
// height 502, turn 503. A click on a row selects that dancer (shift: adds or removes it).
#pragma once

#include <cstdint>

#include "view_framework/view_old.h"

constexpr int16_t SI_STAGE_INFO_KIND = 22;
constexpr int16_t SI_TEXT_SIZE = 9;
constexpr int16_t SI_LETTER_WIDTH = 12;
constexpr int16_t SI_ICON_SIZE = 16;
// The columns: the letter's separator, then one icon column per channel.
constexpr int16_t SI_SEPARATORS[] = {11, 24, 37, 50};

// The row height of the info: the font's ascent + descent + leading at size 9.
int16_t si_stage_info_row_height_get_f();

int32_t sg_stage_line_function_draw(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t si_stage_info_function_draw(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t si_stage_info_function_click(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
extern const FN_TABLE_RECORD_TYPE sg_stage_line_item_function_table[];
extern const FN_TABLE_RECORD_TYPE si_stage_info_item_function_table[];
