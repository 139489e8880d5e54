// Recorders: what export attaches to a playback so that every frame shown also reaches it.
// an_recorder_class is the frame animation loop's view of a recorder (its size and one call
// per frame shown); da_dance_recorder_class adds the calls a dance playback makes around the
// drawing of each frame. Export derives its recorders from them.
#pragma once

#include <cstdint>

#include "core/ui_types.h"
#include "dt_data/dt_data.h"

struct OS_OFF_SCREEN_TYPE; // an off-screen buffer of the platform's 2D graphics
struct DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE; // a rendered frame read back from a renderer

class an_recorder_class {
public:
    an_recorder_class() = default;
    virtual ~an_recorder_class() = default;
    an_recorder_class(const an_recorder_class&) = delete;
    an_recorder_class& operator=(const an_recorder_class&) = delete;

    // Deletes the recorder; nothing for null.
    static void dispose(an_recorder_class* recorder) { delete recorder; }
    // The size of the frames it records, in pixels.
    virtual int32_t width_get_f() = 0;
    virtual int32_t height_get_f() = 0;
    // One frame shown: the animation rectangle, this frame's and the previous frame's object
    // rectangles (AN_OBJECT_RECTS_TYPE records), the background buffer (may be null) and the
    // frame buffer, and whether it is the first frame. Nonzero stops the animation.
    virtual int16_t record_frame(const gm_2d_rect_type* rect, DT_DATA_HNDL objects, DT_DATA_HNDL previous_objects,
                                 zv_handle<OS_OFF_SCREEN_TYPE> background, zv_handle<OS_OFF_SCREEN_TYPE> frame,
                                 bool first);
    // One rendered frame of a 3D view: the renderer's pixmap and the recorded rectangle (the
    // view's top-left with the recorder's size). True stops the playback. Recorders of 2D
    // playback take none: false.
    virtual bool pixmap_frame_record_f(DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* pixmap, const gm_2d_rect_type* rect);
};

class da_dance_recorder_class : public an_recorder_class {
public:
    // Before the dancers of a frame are drawn, and after; 0 goes on.
    virtual int16_t frame_start(DT_DATA_HNDL animate_data);
    virtual int16_t frame_end(DT_DATA_HNDL animate_data);
};
