// The frame animation loop: shows a sequence of frames in a rectangle of the current port
// (a window) without flicker and with as little copying as possible. A frame function draws
// each frame into an off-screen frame buffer and reports where its moving objects now are, as
// object rectangles; only the areas of those rectangles, where each object was and where it
// is now, reach the screen, and the background is restored under the objects from a buffer
// drawn once. An attached recorder receives every frame shown. It knows nothing of dances:
// dance playback and the dragging of dancers both run on it.
#pragma once

#include <cstdint>

#include "dance/dance_recorder.h"
#include "dt_data/dt_data.h"
#include "platform/graphics_manager.h"

// A frame (drawn into the current port, the frame buffer) and the rectangles of its objects
// in the record, one element each (the frame may cut the record's count): 4 skip it, 0 show
// it and go on, 5 show it and stop, anything else stop without showing.
using an_frame_function = int16_t (*)(intptr_t caller, DT_DATA_HNDL objects);
// Draws the background of the rectangle into the current port.
using an_background_function = void (*)(intptr_t caller, const gm_2d_rect_type* rect);

constexpr int16_t AN_STATUS_SHOW = 0;
constexpr int16_t AN_STATUS_FAILED = 3;
constexpr int16_t AN_STATUS_SKIP = 4;
constexpr int16_t AN_STATUS_LAST = 5;

#pragma pack(push, 2)
// Object rectangles (data kind 7): the common header, then one rectangle per object.
struct AN_OBJECT_RECTS_TYPE {
    DT_DATA_HEADER_TYPE_STRUCT data_header;
    GM_2D_RECT_SHORT_TYPE rect_array[1];
};
#pragma pack(pop)
static_assert(offsetof(AN_OBJECT_RECTS_TYPE, rect_array) == DT_DATA_HEADER_SIZE);

// Runs the loop over rect of the current port (with a recorder: rect's top-left corner with
// the recorder's size) for object_count objects until the frame function stops it or the
// recorder answers nonzero; with smear the frame is never cleared, so objects leave trails.
// The last status; 3 when the buffers or object rectangles cannot be made, or when an error
// was reported while a recorder took a frame (the error is then shown and cleared).
int16_t an_animate_f(const gm_2d_rect_type* rect, int32_t object_count, an_frame_function frame,
                     an_background_function background, intptr_t caller, bool smear, an_recorder_class* recorder);
