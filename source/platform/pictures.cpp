// Pictures as transparent 32-bit surfaces with a port of their own.
#include "platform/pictures.h"

#include <new>
#include <string>
#include <vector>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "host/image/image.h"
#include "host/memory/memory.h"
#include "host/resources/resources.h"

// The port draws through surface into pixels, so the vector keeps its size once the port exists,
// and the destructor disposes the port before the members go. saved_port matters only between open
// and close.
struct pic_picture {
    gm_2d_rect_type frame{};
    std::vector<uint32_t> pixels;
    hg_surface surface{};
    hg_port* port = nullptr;
    hg_port* saved_port = nullptr;
    bool open = false;
    ~pic_picture() { hg_port_dispose(port); }
};

namespace {

pic_picture* picture_make(const gm_2d_rect_type& frame) {
    const int32_t width = frame.right - frame.left, height = frame.bottom - frame.top;
    if (width <= 0 || height <= 0) return nullptr;
    auto* picture = new (std::nothrow) pic_picture;
    if (!picture) return nullptr;
    try {
        // All zero means transparent, so places that are not drawn on let the background through
        // when the picture is shown.
        picture->pixels.assign(size_t(width) * size_t(height), 0);
    } catch (const std::bad_alloc&) {
        delete picture;
        return nullptr;
    }
    picture->frame = frame;
    picture->surface = {width, height, width * 4, reinterpret_cast<uint8_t*>(picture->pixels.data())};
    // The frame's top-left becomes the port's origin, so drawing uses the frame's coordinates even
    // when it does not start at (0, 0).
    picture->port = hg_port_create(&picture->surface, frame.left, frame.top);
    if (!picture->port) {
        delete picture;
        return nullptr;
    }
    return picture;
}

} // namespace

pic_picture_hndl pic_picture_open_f(const gm_2d_rect_type* frame) {
    if (!frame) return nullptr;
    pic_picture* picture = picture_make(*frame);
    if (!picture) return nullptr;
    picture->saved_port = hg_current_port_get();
    // Font and size carry over from the port being left; without one the new port keeps its own
    // settings.
    if (picture->saved_port) {
        hg_text_font_set(picture->port, hg_text_font_get(picture->saved_port));
        hg_text_size_set(picture->port, hg_text_size_get(picture->saved_port));
    }
    picture->open = true;
    hg_current_port_set(picture->port);
    return picture;
}

void pic_picture_close(pic_picture_hndl picture) {
    if (!picture || !picture->open) return;
    picture->open = false;
    // The port is switched back only while the picture's own is still current; if something else
    // has been made current since the open, that choice stands.
    if (hg_current_port_get() == picture->port) hg_current_port_set(picture->saved_port);
}

pic_picture_hndl pic_picture_create_f(const gm_2d_rect_type* frame) {
    pic_picture_hndl picture = pic_picture_open_f(frame);
    // Opening and closing at once leaves an empty picture and the caller's port current again. A
    // null from the open passes through, as closing ignores it.
    pic_picture_close(picture);
    return picture;
}

pic_picture_hndl pic_picture_resource_load_f(int16_t id) {
    const std::string& folder = hr_resources_folder();
    if (folder.empty()) return nullptr;
    const std::string path = folder + "/pictures/" + std::to_string(id) + ".png";
    int32_t width = 0, height = 0;
    uint8_t* pixels = hg_png_load(path.c_str(), &width, &height);
    if (!pixels) return nullptr;
    // Frame edges are 16-bit, so an image over 32767 pixels either way is not made into a picture.
    // The decoded pixels are freed below on both outcomes.
    pic_picture* picture =
        width <= 32767 && height <= 32767 ? picture_make({0, 0, int16_t(height), int16_t(width)}) : nullptr;
    // The bytes are copied unchanged, four a pixel, into a surface of exactly the same width and
    // height.
    if (picture) std::copy(pixels, pixels + size_t(width) * size_t(height) * 4, picture->surface.pixels);
    hg_png_free(pixels);
    return picture;
}

pic_picture_hndl pic_picture_file_load_f(const FM_FILE_IDENTIFIER_TYPE* file) {
    char path[4096];
    const int16_t errors = em_error_count_get_f();
    if (!file || !fm_file_identifier_path_get_f(file, path, sizeof path)) {
        // Whatever the path lookup put on the stack is replaced by the single file-not-found
        // error.
        em_error_count_set(errors);
        em_error_report(HI_FILE_NOT_FOUND_ERR, EM_MANAGER_PLATFORM);
        return nullptr;
    }
    HI_IMAGE image;
    if (const int16_t code = hi_image_read(path, image)) {
        em_error_report(code, EM_MANAGER_PLATFORM);
        return nullptr;
    }
    pic_picture* picture = picture_make({0, 0, int16_t(image.height), int16_t(image.width)});
    if (!picture) {
        em_error_report(HM_MEM_FULL_ERR, EM_MANAGER_PLATFORM);
        return nullptr;
    }
    // Alpha, red, green, blue bytes to the surfaces' premultiplied blue, green, red, alpha.
    uint8_t* out = picture->surface.pixels;
    // Each colour is scaled by alpha with the fraction dropped: red 200 at alpha 128 becomes 200 *
    // 128 / 255 = 100. Opaque pixels keep their colours, and alpha 0 turns the whole pixel to
    // zero.
    for (size_t i = 0; i < image.argb.size(); i += 4, out += 4) {
        const unsigned alpha = image.argb[i];
        out[0] = uint8_t(image.argb[i + 3] * alpha / 255);
        out[1] = uint8_t(image.argb[i + 2] * alpha / 255);
        out[2] = uint8_t(image.argb[i + 1] * alpha / 255);
        out[3] = uint8_t(alpha);
    }
    return picture;
}

void pic_picture_draw(pic_picture_hndl picture, const gm_2d_rect_type* rect) {
    hg_port* port = hg_current_port_get();
    // A picture that is still the current port is not drawn into itself.
    if (!picture || !rect || !port || port == picture->port) return;
    hg_copy_bits_over(picture->port, port, gm_rect_to_hg(picture->frame), gm_rect_to_hg(*rect));
}

bool qtg_quicktime_graphics_file_draw_f(const FM_FILE_IDENTIFIER_TYPE* file, const gm_2d_rect_type* rect, bool scale) {
    if (!file || !rect) return false;
    const int16_t errors = em_error_count_get_f();
    pic_picture_hndl picture = pic_picture_file_load_f(file);
    // The loader reports its failures; putting the count back leaves the return value as the only
    // sign.
    em_error_count_set(errors);
    if (!picture) return false;
    gm_2d_rect_type to = *rect;
    if (!scale) {
        // Only the top-left corner of rect counts here: a 100 x 50 image at left 20, top 10 is
        // drawn to right 120, bottom 60.
        const gm_2d_rect_type natural = pic_picture_frame_get_f(picture);
        to.bottom = int16_t(to.top + natural.bottom - natural.top);
        to.right = int16_t(to.left + natural.right - natural.left);
    }
    pic_picture_draw(picture, &to);
    pic_picture_dispose(picture);
    return true;
}

gm_2d_rect_type pic_picture_frame_get_f(pic_picture_hndl picture) {
    return picture ? picture->frame : gm_2d_rect_type{0, 0, 0, 0};
}

Handle pic_picture_png_get_f(pic_picture_hndl picture) {
    if (!picture) return Handle();
    std::vector<uint8_t> bytes;
    try {
        if (!hg_png_encode(&picture->surface, &bytes)) return Handle();
    } catch (const std::bad_alloc&) {
        return Handle();
    }
    return mm_handle_from_ptr_f(reinterpret_cast<const char*>(bytes.data()), int32_t(bytes.size()));
}

void pic_picture_dispose(pic_picture_hndl picture) {
    if (!picture) return;
    // Closing first gives the saved port back, so a port about to be deleted does not stay
    // current.
    pic_picture_close(picture);
    delete picture;
}
