// A dancer's floor path in a stage view: the line through its floor-location keys ('KYLf'),
// each key a small square mark, drawn under the current 16-bit matrix and the platform's simple
// projection; and the choosing of keys on that path with the mouse. The marks and segments of
// the dancer's selected range [start, end) are drawn filled and thick.
#pragma once

#include <cstdint>

#include "dance/dance_services.h"
#include "dt_data/dt_data.h"

class vic_view_item_class;

// Answers of dr_dancer_path_select.
enum : int16_t {
    DR_PATH_ERROR = 0,    // an error, or a dancer without location keys
    DR_PATH_MISSED = 1,   // no key under the point
    DR_PATH_PRESSED = 4,  // pressed inside the selected keys and held: a drag follows
    DR_PATH_SELECTED = 5, // the selection was changed
};
constexpr int16_t DR_PATH_MARK = 3;        // a mark spans 3 pixels each way
constexpr int16_t DR_PATH_HIT_BELOW = 5;   // the hit rectangle reaches 4 rows below the centre
constexpr int32_t DR_PATH_HOLD_TICKS = 25; // a press on a selected key held this long drags

// The screen points of the dancer's live location keys in frame order (and their frames) under
// the current matrix and projection; false without location keys.
bool dr_dancer_path_points_get_f(DT_DATA_HNDL dancer, gm_2d_point_type* points, int32_t* frames, int32_t capacity,
                                 int32_t* count);
// Draws the path of a dancer the selection names (every dancer's with the parameters' paths 2)
// in the current foreground colour, uniting its rectangle (grown by 3) into the parameters'
// bounds. Nothing without the dancer's info or location keys.
void dr_dancer_path_do(DT_DATA_HNDL dancer, DT_DATA_HNDL selection, SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* params);
// Chooses keys of the dancer's path at the point (window-local), following the mouse while the
// button is held: a click on a selected key released at once keeps that key alone, held it
// answers 4; otherwise the range from the anchor (with extend, the far end of the dancer's
// range) to the key under the mouse becomes the dancer's range in the selection. The item (may
// be null) is redrawn after each change; *frame receives the frame of the first key hit.
int16_t dr_dancer_path_select(DT_DATA_HNDL dancer, DT_DATA_HNDL selection, gm_2d_point_type point, bool extend,
                              vic_view_item_class* item, int32_t* frame);
