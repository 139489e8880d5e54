// Off-screen buffers over the drawing layer's ports.
#include "platform/off_screen.h"

#include <algorithm>
#include <new>
#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"

// The surface points into pixels and the port is made over the surface, so once the port exists
// the vector must not be resized and the world must stay at its address. The destructor body runs
// before the members are destroyed, so the port goes while the memory under it still exists. It
// also runs with a null port when world_create gives up halfway.
struct os_off_screen_world {
    std::vector<uint8_t> pixels;
    hg_surface surface{};
    hg_port* port = nullptr;
    hg_pixmap pixel_map{};
    ~os_off_screen_world() { hg_port_dispose(port); }
};

// The handle and the flag form one state. A handle with flag 1 means drawing goes into that
// buffer; a handle with flag 0 means the buffer is turned off but can be resumed; a null handle
// means there is nothing to resume.
os_off_screen_hndl os_current_off_screen_data_hndl;
uint8_t os_off_screen_drawing_flag = 0;

namespace {

constexpr int16_t OFF_SCREEN_PARAM_ERR = -50;

// A 32-bit world over bounds, local coordinates = bounds; null when out of memory.
os_off_screen_world* world_create(const gm_2d_rect_type& bounds) {
    // Two 16-bit edges can lie up to 65535 apart, so the sizes are kept in 32 bits. An empty or
    // inverted rectangle ends here, before anything is allocated.
    const int32_t width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    if (width <= 0 || height <= 0) return nullptr;
    auto* world = new (std::nothrow) os_off_screen_world;
    if (!world) return nullptr;
    try {
        // Four bytes a pixel, all 0xFF, so the world starts opaque white: 100 x 50 takes 20000
        // bytes. The factors are widened before multiplying so that a large rectangle does not
        // overflow 32 bits.
        world->pixels.assign(size_t(width) * size_t(height) * 4, 0xFF);
    } catch (const std::bad_alloc&) {
        delete world;
        return nullptr;
    }
    // Taken only after the vector has its final size, because data() would change if it grew
    // later.
    world->surface = {width, height, width * 4, world->pixels.data()};
    // Passing the left and top edges shifts the port's origin: for bounds starting at left 20, top
    // 10, the first pixel is the one drawn at h 20, v 10.
    world->port = hg_port_create(&world->surface, bounds.left, bounds.top);
    if (!world->port) {
        delete world;
        return nullptr;
    }
    // Kept inside the world so that the buffer record can hold a pointer to it for as long as the
    // world lives.
    world->pixel_map = hg_port_pixmap_get(world->port);
    return world;
}

// Copies between two ports with the destination drawn black on white, so nothing is tinted.
void copy_between(hg_port* from, hg_port* to, const gm_2d_rect_type* source, const gm_2d_rect_type* destination) {
    if (!from || !to || !source || !destination) return;
    // The destination's own colours are put back after the copy, so a caller in the middle of
    // drawing finds its port as it left it.
    const hg_rgb fore = hg_fore_color_get(to), back = hg_back_color_get(to);
    hg_fore_color_set(to, {0, 0, 0});
    hg_back_color_set(to, {65535, 65535, 65535});
    hg_copy_bits(from, to, gm_rect_to_hg(*source), gm_rect_to_hg(*destination), HG_MODE_SRC_COPY, nullptr);
    hg_fore_color_set(to, fore);
    hg_back_color_set(to, back);
}

} // namespace

os_off_screen_hndl os_off_screen_allocate(const gm_2d_rect_type* rect) {
    // Noted so that a failed attempt can take its own errors off the stack again at the common
    // exit below.
    const int16_t errors = em_error_count_get_f();
    hg_port* saved = hg_current_port_get();
    // The record starts zeroed: without a current port the mouse adjustment stays 0, and the link
    // to a previous buffer starts empty.
    os_off_screen_hndl buffer = mm_handle_create_clear_f(sizeof(OS_OFF_SCREEN_TYPE)).as<OS_OFF_SCREEN_TYPE>();
    os_off_screen_world* world = nullptr;
    // With neither a rectangle nor a current port there is nothing to size the world by; world
    // then stays null and the failure exit handles it.
    if (buffer && (rect || saved)) {
        const gm_2d_rect_type bounds = rect ? *rect : gm_rect_from_hg(hg_port_rect_get(saved));
        world = world_create(bounds);
        if (world) {
            OS_OFF_SCREEN_TYPE* b = *buffer;
            b->bounds = bounds;
            b->world = world;
            b->pixel_map = &world->pixel_map;
            b->saved_port = saved;
            if (saved) {
                hg_text_font_set(world->port, hg_text_font_get(saved));
                hg_text_size_set(world->port, hg_text_size_get(saved));
                // The world's local origin is global (0, 0); seen from the saved port:
                const hg_point origin = hg_port_global_origin_get(saved);
                // The adjustment is the negated global origin of the saved port: a window whose
                // origin is at h 300, v 200 gives -300 and -200.
                b->mouse_adjust_h = int16_t(-origin.h);
                b->mouse_adjust_v = int16_t(-origin.v);
            }
        }
    }
    hg_current_port_set(saved);
    // Every failure meets here, whether the record, the rectangle or the world was lacking, so the
    // record is given back and the error count restored in one place.
    if (!world) {
        mm_handle_dispose(buffer);
        em_error_count_set(errors);
        return os_off_screen_hndl();
    }
    return buffer;
}

void os_off_screen_deallocate(os_off_screen_hndl buffer) {
    if (!buffer) return;
    // The world is reached through the record, so it has to go first. The globals are not touched,
    // and a buffer that still holds this one as its previous must be cleared beforehand, since
    // clearing it follows that handle.
    delete (*buffer)->world;
    mm_handle_dispose(buffer);
}

namespace {

// Switches port, mouse adjustment, flag and current handle together, so they agree about where
// drawing goes. It leaves the previous link alone, which is why os_off_screen_drawing_clear uses
// it to go back: os_off_screen_drawing_set would record the buffer being left as the one to return
// to.
void drawing_into(os_off_screen_hndl buffer) {
    os_buffer_lock(buffer);
    hg_current_port_set((*buffer)->world->port);
    gm_mouse_adjust_y = (*buffer)->mouse_adjust_v;
    gm_mouse_adjust_x = (*buffer)->mouse_adjust_h;
    os_off_screen_drawing_flag = 1;
    os_current_off_screen_data_hndl = buffer;
}

} // namespace

void os_off_screen_drawing_set(os_off_screen_hndl buffer) {
    if (!buffer) return;
    // Setting the buffer that is already current, as os_off_screen_drawing_turn_on does, must keep
    // the old link; otherwise the buffer would become its own predecessor and clearing it would
    // lead back to itself.
    if (os_current_off_screen_data_hndl != buffer) {
        (*buffer)->previous = os_current_off_screen_data_hndl;
        (*buffer)->previous_drawing = os_off_screen_drawing_flag;
    }
    drawing_into(buffer);
}

void os_off_screen_drawing_turn_off() {
    if (!os_off_screen_drawing_flag || !os_current_off_screen_data_hndl) return;
    // Drawing returns to the port noted when the buffer was allocated, not to whichever port was
    // current when drawing was turned on.
    hg_current_port_set((*os_current_off_screen_data_hndl)->saved_port);
    os_off_screen_drawing_flag = 0;
    gm_mouse_adjust_x = 0;
    gm_mouse_adjust_y = 0;
    os_buffer_unlock(os_current_off_screen_data_hndl);
}

void os_off_screen_drawing_turn_on() {
    if (os_current_off_screen_data_hndl) os_off_screen_drawing_set(os_current_off_screen_data_hndl);
}

void os_off_screen_drawing_clear(os_off_screen_hndl buffer) {
    if (!buffer) return;
    // Has to come before the handle is dropped, because turning off reads the saved port from the
    // current buffer.
    os_off_screen_drawing_turn_off();
    const os_off_screen_hndl current = os_current_off_screen_data_hndl;
    os_current_off_screen_data_hndl = os_off_screen_hndl();
    // For a buffer that is not the current one the work ends here: no buffer is current any more,
    // and the links stay as they were.
    if (current != buffer) return;
    // The link is read and emptied before switching, so a later clear of the same buffer cannot
    // bring the old one back a second time.
    const os_off_screen_hndl previous = (*buffer)->previous;
    (*buffer)->previous = os_off_screen_hndl();
    if (!previous) return;
    // The earlier buffer returns in the state it was left in. If A was turned off when B was set,
    // B holds previous A and previous_drawing 0; clearing B makes A current again with the flag
    // still 0, and the port stays B's saved one until drawing is turned on.
    if ((*buffer)->previous_drawing)
        drawing_into(previous);
    else
        os_current_off_screen_data_hndl = previous;
}

void os_off_screen_copy(os_off_screen_hndl buffer, const gm_2d_rect_type* rect) {
    os_off_screen_copy_move(buffer, rect, rect);
}

void os_off_screen_copy_move(os_off_screen_hndl buffer, const gm_2d_rect_type* source,
                             const gm_2d_rect_type* destination) {
    if (!buffer) return;
    // The target is whatever port is current, so drawing must be turned off first to reach the
    // window; while the buffer is being drawn into, its own world would be both source and target.
    copy_between((*buffer)->world->port, hg_current_port_get(), source, destination);
}

void os_screen_copy(os_off_screen_hndl buffer, const gm_2d_rect_type* source, const gm_2d_rect_type* destination) {
    if (!buffer) return;
    copy_between(hg_current_port_get(), (*buffer)->world->port, source, destination);
}

void os_screen_copy_to_current_offscreen() {
    os_off_screen_hndl buffer = os_current_off_screen_data_hndl;
    if (!buffer) return;
    // One rectangle serves both sides because the world uses the window's coordinates. The source
    // is the saved port rather than the current one, so this also works while drawing goes into
    // the buffer.
    const gm_2d_rect_type bounds = (*buffer)->bounds;
    copy_between((*buffer)->saved_port, (*buffer)->world->port, &bounds, &bounds);
}

void os_off_screen_copy_from_bitmap(os_off_screen_hndl buffer, const gm_2d_rect_type* source,
                                    const gm_2d_rect_type* destination, const hg_pixmap* bitmap, int16_t mode,
                                    const hg_region* mask) {
    if (!buffer || !source || !destination || !bitmap) return;
    hg_port* port = (*buffer)->world->port;
    // Done before the pixel map is checked, so the buffer's port is current afterwards even when
    // the map is refused.
    hg_current_port_set(port);
    if (bitmap->pixel_type != HG_PIXEL_TYPE_DIRECT || bitmap->pixel_size != 32 || !bitmap->base_address) {
        em_error_report(OFF_SCREEN_PARAM_ERR, EM_MANAGER_PLATFORM);
        return;
    }
    // The mask drops the top bit of row_bytes and leaves the stride: 0x8190 becomes 0x190, 400
    // bytes or 100 pixels a row.
    hg_surface surface{bitmap->bounds.right - bitmap->bounds.left, bitmap->bounds.bottom - bitmap->bounds.top,
                       bitmap->row_bytes & 0x7FFF, bitmap->base_address};
    // A temporary port with the map's own origin, so that source is read in the map's coordinates.
    // It borrows the map's pixels and is disposed right after the copy.
    hg_port* from = hg_port_create(&surface, bitmap->bounds.left, bitmap->bounds.top);
    if (!from) return;
    hg_copy_bits(from, port, gm_rect_to_hg(*source), gm_rect_to_hg(*destination), mode, mask);
    hg_port_dispose(from);
    hg_current_port_set(port);
}

bool os_picture_draw_f(const gm_2d_rect_type* rect, const std::function<void()>& draw, std::vector<uint32_t>* scratch,
                       gm_2d_rect_type* drawn) {
    if (!rect || !scratch || !drawn) return false;
    const int32_t width = rect->right - rect->left, height = rect->bottom - rect->top;
    if (width <= 0 || height <= 0) return false;
    try {
        // Zero is a fully transparent pixel, and the scan further down relies on it to tell what
        // was drawn on.
        scratch->assign(size_t(width) * size_t(height), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    hg_surface surface{width, height, width * 4, reinterpret_cast<uint8_t*>(scratch->data())};
    hg_port* port = hg_port_create(&surface, rect->left, rect->top);
    if (!port) return false;
    hg_port* saved = hg_current_port_get();
    if (saved) {
        hg_text_font_set(port, hg_text_font_get(saved));
        hg_text_size_set(port, hg_text_size_get(saved));
        hg_text_style_set(port, hg_text_style_get(saved));
        hg_fore_color_set(port, hg_fore_color_get(saved));
        hg_back_color_set(port, hg_back_color_get(saved));
    }
    // The buffer being drawn (if any) steps aside, so that nothing turns drawing back to it.
    const os_off_screen_hndl buffer = os_current_off_screen_data_hndl;
    // Handle and flag are put aside together: with the handle gone, neither turning drawing off
    // nor on inside draw() can switch the port away from the picture.
    const uint8_t drawing = os_off_screen_drawing_flag;
    os_current_off_screen_data_hndl = os_off_screen_hndl();
    os_off_screen_drawing_flag = 0;
    hg_current_port_set(port);
    draw();
    hg_current_port_set(saved);
    os_current_off_screen_data_hndl = buffer;
    os_off_screen_drawing_flag = drawing;
    // The port can go before the scan, since the pixels belong to the caller's scratch vector.
    hg_port_dispose(port);
    // The edges start inside out, so the first drawn pixel sets all four, and top staying at
    // height tells that nothing was drawn.
    int32_t top = height, left = width, bottom = 0, right = 0;
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* row = scratch->data() + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x) {
            if (!row[x]) continue;
            // Right and bottom are exclusive, hence the + 1. With drawn pixels at x 3, y 2 and x
            // 6, y 4 the scan gives left 3, top 2, right 7, bottom 5; for a rect at left 100, top
            // 50 that becomes left 103, top 52, right 107, bottom 55.
            top = std::min(top, y), bottom = std::max(bottom, y + 1);
            left = std::min(left, x), right = std::max(right, x + 1);
        }
    }
    *drawn = top < bottom ? gm_2d_rect_type{int16_t(rect->top + top), int16_t(rect->left + left),
                                            int16_t(rect->top + bottom), int16_t(rect->left + right)}
                          : gm_2d_rect_type{rect->top, rect->left, rect->top, rect->left};
    return true;
}

void os_picture_pixels_show(const uint32_t* pixels, int16_t width, int16_t height, int16_t h, int16_t v) {
    hg_port* port = hg_current_port_get();
    if (!port || !pixels || width <= 0 || height <= 0) return;
    // Only read.
    const hg_surface surface{width, height, width * 4, reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(pixels))};
    hg_surface_over(&surface, port, {v, h, int16_t(v + height), int16_t(h + width)});
}

void os_buffer_lock(os_off_screen_hndl) {}
void os_buffer_unlock(os_off_screen_hndl) {}

hg_pixmap* os_off_screen_pixel_map_hndl_get_f(os_off_screen_hndl buffer) {
    return buffer ? (*buffer)->pixel_map : nullptr;
}

DIP_DEVICE_INDEPENDENT_PIXMAP_TYPE* os_off_screen_to_dip_f(os_off_screen_hndl buffer) {
    return buffer ? dip_mac_pixmap_hndl_to_dip_f((*buffer)->pixel_map) : nullptr;
}

os_off_screen_hndl os_correct_current_off_screen_get_f() { return os_current_off_screen_data_hndl; }

hg_port* os_off_screen_parent_window_get_f(const hg_port* port) {
    os_off_screen_hndl current = os_current_off_screen_data_hndl;
    // Works whether drawing is on or off, unlike os_off_screen_port_get_f, which maps the other
    // way and also asks the flag.
    return current && port && (*current)->world->port == port ? (*current)->saved_port : nullptr;
}

hg_port* os_off_screen_port_get_f(const hg_port* port) {
    os_off_screen_hndl current = os_current_off_screen_data_hndl;
    // Turned off, the buffer takes no drawing: what draws meanwhile in its window (a frame
    // label while the window plays) reaches the window.
    if (!os_off_screen_drawing_flag) return nullptr;
    return current && port && (*current)->saved_port == port ? (*current)->world->port : nullptr;
}

hg_port* os_off_screen_world_port_get_f(os_off_screen_hndl buffer) { return buffer ? (*buffer)->world->port : nullptr; }

void od_off_screen_draw_setup() {}
void od_off_screen_line_size_set(int16_t n) { gm_line_size_set(n, n); }
void od_off_screen_line_draw(gm_2d_point_type a, gm_2d_point_type b) {
    gm_2d_move_to(a.h, a.v);
    gm_2d_line_to(b.h, b.v);
}
void od_off_screen_lines_draw(const gm_2d_point_type* ends, int32_t segments) { gm_2d_segments_draw(ends, segments); }
void od_off_screen_line_to(int16_t h, int16_t v) { gm_2d_line_to(h, v); }
void od_off_screen_rect_frame(const gm_2d_rect_type* rect) { gm_2d_rect_frame(rect); }
void od_off_screen_polygon_frame(gm_2d_polygon_hndl polygon) { gm_2d_polygon_frame(polygon); }
