// An animation task: something that moves over a still picture inside one view item, drawn
// without flicker step by step while the user drags. The still part (the background) is drawn
// once into an off-screen buffer; every step draws the moving part (the foreground) into a work
// buffer over a copy of it, and only the rectangles that changed since the last shown step reach
// the screen; the background is then copied back under them. A subclass draws both parts.
// Calling order: init, begin_f once, do_f any number of times, end, dispose.
#pragma once

#include <cstdint>

#include "dt_data/container_classes.h"
#include "platform/off_screen.h"

class vic_view_item_class;

// Answers of the drawing operations and of begin_f and do_f.
enum : int16_t {
    ANT_SHOW = 0,
    ANT_FAILED = 3,
    ANT_NOTHING = 4,
    ANT_SHOW_LAST = 5,
};

class ant_animation_task : public obc_object_class {
public:
    // Over the item's bounds (its coordinates), with n rectangles per step. The error state.
    bool animation_task_init_e(vic_view_item_class* item, int16_t n, const gm_2d_rect_type* bounds);
    void bounds_get(gm_2d_rect_type* out) const { *out = bounds_; }
    vic_view_item_class* view_item_get_f() const { return item_; }
    // Pixels the last shown step copied to the screen.
    int32_t copied_area_get_f() const { return copied_; }
    // Frees the rectangles and both buffers, then the object.
    void dispose() override;

    // ---- virtual operations added, in slot order ----
    // Buffers made and the background drawn: draw_background_f's answer, 3 (error recorded)
    // when a buffer cannot be had.
    virtual int16_t begin_f();
    // One step: draw_foreground_f's answer; only 0 and 5 reach the screen (the first shown step
    // whole, later ones only the changed rectangles).
    virtual int16_t do_f();
    // Finishing touches; nothing here.
    virtual void end();
    // The moving part, into the current port, its n rectangles into rects; nothing here (0).
    virtual int16_t draw_foreground_f(arc_array_class* rects);
    // The still part over rect, into the current port; nothing here (0).
    virtual int16_t draw_background_f(const gm_2d_rect_type* rect);

protected:
    // Rectangle i of an array; null outside it.
    static gm_2d_rect_type* rect_get_f(arc_array_class* rects, int32_t i);

private:
    vic_view_item_class* item_{};
    gm_2d_rect_type bounds_{};
    arc_array_class* current_{};
    arc_array_class* previous_{};
    os_off_screen_hndl background_{};
    os_off_screen_hndl work_{};
    bool whole_copy_ = false;
    bool locked_ = false;
    int16_t count_ = 0;
    int32_t copied_ = 0;

    // Copies rect of the work buffer to the screen and counts it.
    void screen_copy(const gm_2d_rect_type& rect);
};
