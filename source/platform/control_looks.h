// The program's hand-made control parts: placards, bevel buttons, list headers, arrow boxes
// and slider thumbs, shaded in 3D when the port shows more than 255 colours. The shapes come
// from the look painter; this layer picks the colours and the variant.
#pragma once

#include <cstdint>

#include "platform/graphics_manager.h"

using cl_state_type = int16_t; // 0 inactive, 1 active, 2 pressed

#pragma pack(push, 2)
struct CL_COLOR_ENTRY_TYPE {
    int16_t value;
    uint16_t red, green, blue;
};
// An accent colour table: seed, count minus one, then the entries.
struct CL_COLOR_TABLE_TYPE {
    int32_t seed;
    int16_t count_minus_one;
    CL_COLOR_ENTRY_TYPE entries[1];
};
#pragma pack(pop)
static_assert(sizeof(CL_COLOR_ENTRY_TYPE) == 8);
static_assert(sizeof(CL_COLOR_TABLE_TYPE) == 14 && offsetof(CL_COLOR_TABLE_TYPE, entries) == 6);

// True when the current port shows more than 255 colours.
bool cl_controls_3d_f();
void cl_control_back_color_get(gm_color_type* colour);             // the fixed colour of kind 15
void cl_control_background_rect_fill(const gm_2d_rect_type* rect); // background kind 15, then erase
// Light edge left and top, dark edge right and bottom, inside rect.
void cl_shadow_rect_border_draw(const gm_2d_rect_type* rect, const gm_color_type* light, const gm_color_type* dark);
// Control background, then the border; fill is not used (the background of kind 15 fills).
void cl_shadow_rect_draw(const gm_2d_rect_type* rect, const gm_color_type* light, const gm_color_type* dark,
                         const gm_color_type* fill);
void cl_placard_draw(const gm_2d_rect_type* rect, cl_state_type state);
void cl_placard_draw_mac(const gm_2d_rect_type* rect, cl_state_type state); // theme window header
void cl_button_rect_draw(const gm_2d_rect_type* rect, cl_state_type state);
void cl_list_header_draw(const gm_2d_rect_type* rect, cl_state_type state);
void cl_list_background_draw(const gm_2d_rect_type* rect, cl_state_type state);
void cl_arrow_rect_draw(const gm_2d_rect_type* rect);
void cl_arrow_rect_hilite(const gm_2d_rect_type* rect, bool pressed);
void cl_control_thumb_background_rect_fill(const gm_2d_rect_type* rect); // pattern 23 in grey 21845
void cl_draw_thumb_rect_draw(const gm_2d_rect_type* rect, bool grip);
// The theme's accent colour of a part, else grey 0x4444 (14), 0xCCCC (13), 0x8888; always true.
bool cl_control_color_get_f(int16_t part, gm_color_type* colour);
bool cl_control_color_tinge_get_f(gm_color_type* light, gm_color_type* dark);
// The first entry (0..count minus one inclusive) with that value; false when none.
bool cl_color_table_lookup_f(const CL_COLOR_TABLE_TYPE* table, int16_t value, gm_color_type* colour);
