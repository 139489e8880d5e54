// A dancer's key frames as pictures: one small body per body-angle key fitted into the cells
// of a grid (timeline, stance edit, printed score), the dancer's notes along a row of cells,
// the joint angles of its body keys, and the dancer's whole body at any frame, interpolated, drawn or hit-tested in a 2D view.
// Each walk steps through the columns and the channel's keys together, drawing only what
// meets the clip, and the body walk stops as soon as the user acts.
#pragma once

#include <cstdint>

#include "dance/dance_services.h"
#include "dt_data/dt_data.h"
#include "figure_drawing/body_pictures.h"
#include "platform/graphics_manager.h"

constexpr int16_t KYD_ICON_BODY_KEY = 500;
constexpr int16_t KYD_STYLE_CELL_BITS = 0x300; // pinned to the floor, the one body outline

// Bodies of the body-angle keys in [first, last]: the first frame's cell starts at (x, y),
// cells W x H; bodies stand body_offset below y (half that in view 2) sized to fit W; narrow
// cells show ticks (W < 10) or icon 500 (W < 20). With jumps and turns, bodies are raised by
// their heights and turned by their turns. The zoom is not used. With pictures, each body is
// shown from its kept picture (a quarter of a cell's width to spare on each side), drawn once.
void ky_key_frame_body_draw(DT_DATA_HNDL dancer, int32_t first_frame, int32_t last_frame, int16_t x, int16_t y,
                            int16_t cell_width, int16_t cell_height, int16_t body_offset, int16_t zoom, int16_t view,
                            const gm_2d_rect_type* clip, float dancer_height, int16_t drawing_style,
                            bool jumps_and_turns, kyp_body_pictures_class* pictures = nullptr);
// The notes of the channel along a row whose first visible column (first_frame) starts at x:
// each note's box from x to x + box width + (length - 1) columns, box height tall, its text
// wrapped inside (a tick when narrower than 11); the note at `left_out` (-1 none) is skipped.
// A note that began up to 99 frames before the first frame still shows its visible part.
void ky_key_frame_text_draw(DT_DATA_HNDL dancer, int32_t channel, int32_t first_frame, int16_t x, int16_t y,
                            int32_t left_out, int16_t column_width, int16_t box_width, int16_t box_height,
                            const gm_2d_rect_type* clip);
// The joint angles of each body-angle key, one column per frame from first_frame at x: one
// line per active joint (line_height apart, from baseline y) in the Euler order code, each
// formatted with `format` (three doubles, degrees). Nothing when the row misses the clip.
void ky_key_frame_angle_values_draw(DT_DATA_HNDL dancer, int32_t first_frame, int16_t x, int16_t y,
                                    int16_t column_width, const gm_2d_rect_type* clip, int16_t line_height,
                                    int16_t order, const char* format);
// The dancer's body at a frame: drawn (any action but 2) or hit-tested (action 2: the number
// of joints hit goes into the parameters' selected field). Nothing without a pose.
void ky_key_frame_do(DT_DATA_HNDL dancer, int32_t frame, SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* params);
