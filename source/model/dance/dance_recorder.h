// Recorders: what export attaches to a playback so that every frame shown also reaches it.
// pmr_pixmap_record_class takes rendered frames (a camera view's image) and knows the frame
// size the playback draws at; an_recorder_class adds the frames of the 2D animation loop (the
// stage); da_dance_recorder_class the calls a dance playback makes around the drawing of each
// frame. Export derives its recorders from them. Recorders are objects: made with new, ended
// with dispose.
#pragma once

#include <cstdint>

#include "core/object_class.h"
#include "core/ui_types.h"
#include "dt_data/dt_data.h"

struct OS_OFF_SCREEN_TYPE;                 // an off-screen buffer of the platform's 2D graphics
struct DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE; // a rendered frame read back from a renderer
struct hg_pixmap;                          // a pixel map of the platform's 2D graphics

class pmr_pixmap_record_class : public obc_object_class {
public:
    // One rendered frame as a device-independent pixmap and the recorded rectangle (the view's
    // top-left with the recorder's size): 0 goes on, anything else stops the playback. The
    // base records nothing and answers 1, so a recorder without it stops a camera after a frame.
    virtual uint8_t pixmap_frame_record_f(DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* pixmap, const gm_2d_rect_type* rect);
    // One frame as a platform pixel map: 0 goes on. The base does nothing and answers 0.
    virtual uint8_t pixmap_handle_frame_record_f(const gm_2d_rect_type* rect, hg_pixmap* pixel_map);
    // The size of the frames wanted, in pixels (0 until a recorder is initialised).
    virtual int16_t width_get_f();
    virtual int16_t height_get_f();

protected:
    int16_t height_{};
    int16_t width_{};
};

class an_recorder_class : public pmr_pixmap_record_class {
public:
    // One frame of the 2D animation loop: the animation rectangle, this frame's and the previous
    // frame's object rectangles (AN_OBJECT_RECTS_TYPE records), the background buffer (may be
    // null) and the frame buffer, and whether it is the first frame. Nonzero stops the
    // animation. The base records nothing and answers 0.
    virtual int16_t record_frame(const gm_2d_rect_type* rect, DT_DATA_HNDL objects, DT_DATA_HNDL previous_objects,
                                 zv_handle<OS_OFF_SCREEN_TYPE> background, zv_handle<OS_OFF_SCREEN_TYPE> frame,
                                 bool first);
};

class da_dance_recorder_class : public an_recorder_class {
public:
    // Before the dancers of a frame are drawn, and after; 0 goes on. The base does nothing.
    virtual int16_t frame_start(DT_DATA_HNDL animate_data);
    virtual int16_t frame_end(DT_DATA_HNDL animate_data);
    // A per-dancer hook the playback does not call; the base answers 0.
    virtual int16_t dancer_record(DT_DATA_HNDL animate_data, DT_DATA_HNDL dancer);
};
