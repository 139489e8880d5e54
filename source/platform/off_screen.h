// Off-screen buffers: a view allocates one over its rectangle, draws into it through the
// graphics manager and copies the finished rectangle to its window in one step. At most one
// buffer is the drawing target at a time (the current buffer).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/device_independent_pixmap.h"
#include "platform/graphics_manager.h"

// The off-screen world: a 32-bit port over pixels it owns.
struct os_off_screen_world;

struct OS_OFF_SCREEN_TYPE {
    gm_2d_rect_type bounds; // in the owning window's local coordinates
    hg_pixmap* pixel_map;   // the world's pixel map
    os_off_screen_world* world;
    hg_port* saved_port;    // the port current when the buffer was made (its window)
    int16_t mouse_adjust_v; // where the world's local origin lies in the saved port
    int16_t mouse_adjust_h;
    // The buffer current when this one was made current, and whether drawing went into it:
    // current again when this one is cleared (a window drawn through its own buffer while a
    // playing view's buffer was turned off for it).
    zv_handle<OS_OFF_SCREEN_TYPE> previous;
    uint8_t previous_drawing;
};
using os_off_screen_hndl = zv_handle<OS_OFF_SCREEN_TYPE>;

extern os_off_screen_hndl os_current_off_screen_data_hndl;
extern uint8_t os_off_screen_drawing_flag;

// A buffer over rect (null: the current port's rectangle) whose local coordinates are the
// window's; null when it cannot be made, with the error stack as it was before.
os_off_screen_hndl os_off_screen_allocate(const gm_2d_rect_type* rect);
// Frees the world and the record; null is ignored; a current buffer must be cleared first.
void os_off_screen_deallocate(os_off_screen_hndl buffer);
// Makes the buffer the current port and buffer, its mouse adjustment active; null is ignored.
// The buffer it takes over from comes back when this one is cleared.
void os_off_screen_drawing_set(os_off_screen_hndl buffer);
// Back to the saved port, adjustment 0; the buffer stays current. Harmless when off.
void os_off_screen_drawing_turn_off();
// Resumes drawing into the current buffer, if any.
void os_off_screen_drawing_turn_on();
// Turns drawing off and forgets the current buffer (for any non-null argument). Clearing the
// current buffer makes the one it took over from current again, drawing into it as before.
void os_off_screen_drawing_clear(os_off_screen_hndl buffer);
// Copies rect of the buffer to the same rect of the current port.
void os_off_screen_copy(os_off_screen_hndl buffer, const gm_2d_rect_type* rect);
// Copies source of the buffer to destination of the current port (plain copy, scaled).
void os_off_screen_copy_move(os_off_screen_hndl buffer, const gm_2d_rect_type* source,
                             const gm_2d_rect_type* destination);
// The reverse: source of the current port into destination of the buffer.
void os_screen_copy(os_off_screen_hndl buffer, const gm_2d_rect_type* source, const gm_2d_rect_type* destination);
// Seeds the current buffer with what its window shows over the buffer's bounds.
void os_screen_copy_to_current_offscreen();
// Makes the buffer's port current and copies from a 32-bit pixel map into it with mode and
// mask region (null: none); other pixel maps are refused with error -50.
void os_off_screen_copy_from_bitmap(os_off_screen_hndl buffer, const gm_2d_rect_type* source,
                                    const gm_2d_rect_type* destination, const hg_pixmap* bitmap, int16_t mode,
                                    const hg_region* mask);
// The pixels of a world never move; locking is kept for the callers' symmetry.
void os_buffer_lock(os_off_screen_hndl buffer);
void os_buffer_unlock(os_off_screen_hndl buffer);
hg_pixmap* os_off_screen_pixel_map_hndl_get_f(os_off_screen_hndl buffer); // null for null
// The buffer's pixels as a device-independent pixmap (format 1); null for null.
DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* os_off_screen_to_dip_f(os_off_screen_hndl buffer);
os_off_screen_hndl os_correct_current_off_screen_get_f();
// The current buffer's saved port when port is its world's port; else null.
hg_port* os_off_screen_parent_window_get_f(const hg_port* port);
// The current buffer's world port when port is its saved port and drawing into the buffer is
// on; else null.
hg_port* os_off_screen_port_get_f(const hg_port* port);
// The port of a buffer's world (null for null).
hg_port* os_off_screen_world_port_get_f(os_off_screen_hndl buffer);

// Pictures drawn once and shown again anywhere. Runs `draw` with a clear picture over rect as
// the current port instead (taking the current port's text settings and colours), the off-screen
// buffer being drawn, if any, put aside meanwhile; afterwards `scratch` holds its premultiplied
// pixels (rect's width a row) and *drawn the part where something was drawn (empty: nothing).
// False, with nothing drawn, when rect is empty or there is no room.
bool os_picture_draw_f(const gm_2d_rect_type* rect, const std::function<void()>& draw, std::vector<uint32_t>* scratch,
                       gm_2d_rect_type* drawn);
// Shows width x height premultiplied pixels (rows of width) in the current port with their top
// left at (h, v), over what is there, within the clip.
void os_picture_pixels_show(const uint32_t* pixels, int16_t width, int16_t height, int16_t h, int16_t v);

// Line drawing used while drawing off screen; into whatever port is current.
void od_off_screen_draw_setup();
void od_off_screen_line_size_set(int16_t n); // square pen n x n
void od_off_screen_line_draw(gm_2d_point_type a, gm_2d_point_type b);
// The lines ends[2i] to ends[2i + 1], i < segments, in one shape where the pen mode allows.
void od_off_screen_lines_draw(const gm_2d_point_type* ends, int32_t segments);
void od_off_screen_line_to(int16_t h, int16_t v);
void od_off_screen_rect_frame(const gm_2d_rect_type* rect);
void od_off_screen_polygon_frame(gm_2d_polygon_hndl polygon);
