// Contexts, their frame buffers and the read-back of finished frames. Every context draws into
// a frame buffer object (colour and 24-bit depth render buffers); a multisampled one is
// resolved into a single-sampled copy before it is read.
#include "host/gl/gl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "host/gl/gl_internal.h"

// One drawing target. native belongs to the backend stored beside it, so current_set and
// hgl_context_close go through that same backend. A GL name of 0 means the object has not been
// made, and the code tests for that instead of keeping separate flags.
struct hgl_context {
    hgl_backend* backend = nullptr;
    void* native = nullptr;
    int32_t window = 0; // 0: an off-screen context
    // Kept unclipped, so it may reach past the content's edges; hgl_context_show_e clips it on
    // each call.
    hs_rect rect;       // in the window's content
    int32_t width = 0;
    int32_t height = 0;
    // Holds the requested count until frame_make_e limits it to what the driver gives; a request
    // for 1 ends up as 0.
    int32_t samples = 0; // 0: single-sampled
    bool accelerated = false;
    GLuint frame = 0, color = 0, depth = 0;
    GLuint resolve_frame = 0, resolve_color = 0; // only when multisampled
    std::vector<uint8_t> row;                    // scratch for turning rows over
};

namespace {

// The module's shared state: the context last made current through current_set, and the outcome of
// the last call that reported one.
struct gl_state {
    hgl_context* current = nullptr;
    int16_t error = HGL_NO_ERR;
    std::string error_text;
};

// Built on first use, so it does not depend on the order in which static objects are initialised.
gl_state& state() {
    static gl_state s;
    return s;
}

// Returns true, the error value of the _e functions, so they can record and return in one
// statement.
bool fail(int16_t error, const std::string& text = "") {
    state().error = error;
    state().error_text = text;
    return true;
}

bool succeed() {
    state().error = HGL_NO_ERR;
    state().error_text.clear();
    return false;
}

// Also turns away the zero or negative sizes that come from an empty or inverted rectangle.
bool size_valid(int32_t width, int32_t height) {
    return width >= 1 && height >= 1 && width <= HS_SIZE_MAX && height <= HS_SIZE_MAX;
}

// Makes a context current, or releases the current one for null. It returns false on failure but
// records no error; the caller picks the code and text.
bool current_set(hgl_context* context) {
    gl_state& s = state();
    if (s.current == context) return true;
    if (!context) {
        if (s.current) s.current->backend->make_current(nullptr);
        s.current = nullptr;
        return true;
    }
    // Another backend's context stays current on its own API unless released first.
    if (s.current && s.current->backend != context->backend) s.current->backend->make_current(nullptr);
    // Cleared before the attempt, so after a failure the next call tries again instead of
    // returning early on a stale match.
    s.current = nullptr;
    if (!context->backend->make_current(context->native)) return false;
    s.current = context;
    // A context still being opened has no frame buffer yet; frame_make_e makes and binds it
    // afterwards.
    if (context->frame) hgl_gl().glBindFramebuffer(GL_FRAMEBUFFER, context->frame);
    return true;
}

// Errors left by earlier calls are not this module's to report.
void gl_errors_drop() {
    // Each glGetError call hands back one pending flag. The limit of 16 keeps the loop finite if
    // the library goes on reporting an error.
    for (int i = 0; i < 16 && hgl_gl().glGetError() != GL_NO_ERROR; ++i) {}
}

// Gives the current context's render buffers a size; true on error (reported).
bool frame_storage_e(hgl_context& c, int32_t width, int32_t height) {
    // Without this, a stale error would be taken at the check below for a failed allocation.
    gl_errors_drop();
    hgl_gl().glBindRenderbuffer(GL_RENDERBUFFER, c.color);
    // A sample count of 0 gives ordinary single-sampled storage, so one call serves both kinds.
    // Colour and depth must have the same count for the frame buffer to be complete.
    hgl_gl().glRenderbufferStorageMultisample(GL_RENDERBUFFER, c.samples, GL_RGBA8, width, height);
    hgl_gl().glBindRenderbuffer(GL_RENDERBUFFER, c.depth);
    hgl_gl().glRenderbufferStorageMultisample(GL_RENDERBUFFER, c.samples, GL_DEPTH_COMPONENT24, width, height);
    if (c.resolve_color) {
        hgl_gl().glBindRenderbuffer(GL_RENDERBUFFER, c.resolve_color);
        hgl_gl().glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    }
    hgl_gl().glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // One check covers all the calls above, since GL holds an error flag until it is read.
    const GLenum error = hgl_gl().glGetError();
    if (error == GL_OUT_OF_MEMORY) return fail(HGL_MEM_FULL_ERR);
    if (error != GL_NO_ERROR)
        return fail(HGL_BACKEND_ERR, reinterpret_cast<const char*>(hgl_gl().gluErrorString(error)));
    for (GLuint frame : {c.frame, c.resolve_frame}) {
        if (!frame) continue;
        hgl_gl().glBindFramebuffer(GL_FRAMEBUFFER, frame);
        if (hgl_gl().glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // The loop may have left the resolve frame bound; drawing must go to the main one.
            hgl_gl().glBindFramebuffer(GL_FRAMEBUFFER, c.frame);
            return fail(HGL_BACKEND_ERR, "the frame buffer is incomplete");
        }
    }
    hgl_gl().glBindFramebuffer(GL_FRAMEBUFFER, c.frame);
    hgl_gl().glViewport(0, 0, width, height);
    // Recorded only after every check has passed, so on failure the fields still hold the old
    // size, which hgl_context_size_set_e needs to go back to it.
    c.width = width;
    c.height = height;
    return false;
}

// Makes the current context's frame buffer objects; true on error (reported).
bool frame_make_e(hgl_context& c, int32_t width, int32_t height) {
    // atoi stops at the first character that is not a digit, so "3.3.0" gives 3 and "2.1" gives 2,
    // which is refused.
    const char* version = reinterpret_cast<const char*>(hgl_gl().glGetString(GL_VERSION));
    if (!version || std::atoi(version) < 3) return fail(HGL_BACKEND_ERR, "OpenGL 3.0 frame buffer objects are missing");
    if (c.samples > 1) {
        GLint most = 0;
        hgl_gl().glGetIntegerv(GL_MAX_SAMPLES, &most);
        // For example, a request for 8 on a driver whose limit is 4 becomes 4, provided
        // HGL_SAMPLES_MAX allows it.
        c.samples = std::min({c.samples, HGL_SAMPLES_MAX, static_cast<int32_t>(most)});
    }
    if (c.samples < 2) c.samples = 0;
    // Names become objects when first bound; only objects can be attached.
    hgl_gl().glGenFramebuffers(1, &c.frame);
    hgl_gl().glGenRenderbuffers(1, &c.color);
    hgl_gl().glGenRenderbuffers(1, &c.depth);
    // The resolve copy has colour only, because frame_read never reads depth.
    if (c.samples) {
        hgl_gl().glGenFramebuffers(1, &c.resolve_frame);
        hgl_gl().glGenRenderbuffers(1, &c.resolve_color);
        hgl_gl().glBindRenderbuffer(GL_RENDERBUFFER, c.resolve_color);
        hgl_gl().glBindFramebuffer(GL_FRAMEBUFFER, c.resolve_frame);
        hgl_gl().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, c.resolve_color);
    }
    hgl_gl().glBindFramebuffer(GL_FRAMEBUFFER, c.frame);
    hgl_gl().glBindRenderbuffer(GL_RENDERBUFFER, c.color);
    hgl_gl().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, c.color);
    hgl_gl().glBindRenderbuffer(GL_RENDERBUFFER, c.depth);
    hgl_gl().glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, c.depth);
    if (frame_storage_e(c, width, height)) return true;
    const char* renderer = reinterpret_cast<const char*>(hgl_gl().glGetString(GL_RENDERER));
    c.accelerated = renderer && !std::strstr(renderer, "llvmpipe") && !std::strstr(renderer, "softpipe") &&
                    !std::strstr(renderer, "Software");
    return false;
}

hgl_context* context_open(int32_t window, const hs_rect& rect, int32_t width, int32_t height, int32_t samples) {
    if (!size_valid(width, height)) {
        fail(HGL_PARAM_ERR);
        return nullptr;
    }
    if (!hgl_library_load_f()) {
        fail(HGL_BACKEND_ERR, "the OpenGL libraries (libGL.so.1, libGLU.so.1) cannot be loaded");
        return nullptr;
    }
    hgl_context* c = new (std::nothrow) hgl_context;
    if (!c) {
        fail(HGL_MEM_FULL_ERR);
        return nullptr;
    }
    c->window = window;
    c->rect = rect;
    c->samples = samples;
    // With a display, contexts come from it; without one (or when it cannot give one), from
    // the surfaceless platform.
    std::string error;
    if (hs_screen_is_open_f() && hs_screen_backend_get_f() == HS_BACKEND_SDL) {
        c->backend = &hgl_sdl_backend();
        c->native = c->backend->context_create(&error);
    }
    if (!c->native) {
        c->backend = &hgl_egl_backend();
        c->native = c->backend->context_create(&error);
    }
    if (!c->native) {
        // There is no native context to destroy yet, so the object is deleted directly and not
        // through hgl_context_close.
        delete c;
        fail(HGL_BACKEND_ERR, error);
        return nullptr;
    }
    state().current = nullptr; // creating may have changed what is current
    if (!current_set(c)) {
        fail(HGL_BACKEND_ERR, "the new context cannot be made current");
        hgl_context_close(c);
        return nullptr;
    }
    if (frame_make_e(*c, width, height)) {
        // A copy, so the report stays that of the failed frame whatever the cleanup does. Only the
        // error fields are used afterwards; the copied current pointer refers to the context about
        // to be deleted.
        const gl_state saved = state();
        hgl_context_close(c);
        fail(saved.error, saved.error_text);
        return nullptr;
    }
    succeed();
    return c;
}

// Reads a part of the finished frame into memory, top row first; x and y are in the frame's
// bottom-up coordinates. The context must be current.
void frame_read(hgl_context& c, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* pixels, int32_t stride) {
    // glReadPixels cannot read a multisampled frame buffer, so the wanted area is first resolved
    // into the copy at the same coordinates, and the copy becomes the read source.
    if (c.resolve_frame) {
        hgl_gl().glBindFramebuffer(GL_READ_FRAMEBUFFER, c.frame);
        hgl_gl().glBindFramebuffer(GL_DRAW_FRAMEBUFFER, c.resolve_frame);
        hgl_gl().glBlitFramebuffer(x, y, x + width, y + height, x, y, x + width, y + height, GL_COLOR_BUFFER_BIT,
                                   GL_NEAREST);
        hgl_gl().glBindFramebuffer(GL_READ_FRAMEBUFFER, c.resolve_frame);
    }
    // The pack settings belong to the context and may have been set by its user, so they are saved
    // here and put back after the read.
    GLint alignment = 4, row_length = 0, skip_rows = 0, skip_pixels = 0;
    hgl_gl().glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    hgl_gl().glGetIntegerv(GL_PACK_ROW_LENGTH, &row_length);
    hgl_gl().glGetIntegerv(GL_PACK_SKIP_ROWS, &skip_rows);
    hgl_gl().glGetIntegerv(GL_PACK_SKIP_PIXELS, &skip_pixels);
    hgl_gl().glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // The row length counts pixels of 4 bytes: a stride of 2560 gives 640. Reading a narrow part
    // thus still steps by whole rows of the target.
    hgl_gl().glPixelStorei(GL_PACK_ROW_LENGTH, stride / 4);
    hgl_gl().glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    hgl_gl().glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    hgl_gl().glReadPixels(x, y, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    hgl_gl().glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    hgl_gl().glPixelStorei(GL_PACK_ROW_LENGTH, row_length);
    hgl_gl().glPixelStorei(GL_PACK_SKIP_ROWS, skip_rows);
    hgl_gl().glPixelStorei(GL_PACK_SKIP_PIXELS, skip_pixels);
    hgl_gl().glBindFramebuffer(GL_FRAMEBUFFER, c.frame);
    // OpenGL reads the bottom row first.
    const size_t bytes = static_cast<size_t>(width) * 4;
    // Only ever grows, so reading frame after frame does not allocate each time.
    c.row.resize(std::max(c.row.size(), bytes));
    // Swaps rows from the outside in: with height 5, rows 0 and 4, then 1 and 3, while row 2
    // stays. Only width * 4 bytes of each row move, so pixels beside the area are untouched.
    for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = pixels + static_cast<size_t>(top) * stride;
        uint8_t* b = pixels + static_cast<size_t>(bottom) * stride;
        std::memcpy(c.row.data(), a, bytes);
        std::memcpy(a, b, bytes);
        std::memcpy(b, c.row.data(), bytes);
    }
}

} // namespace

hgl_context* hgl_context_open_f(int32_t width, int32_t height, int32_t samples) {
    return context_open(0, hs_rect{}, width, height, samples);
}

hgl_context* hgl_context_open_for_window_f(int32_t window, const hs_rect& rect, int32_t samples) {
    if (!hs_window_exists_f(window)) {
        fail(HGL_PARAM_ERR);
        return nullptr;
    }
    return context_open(window, rect, rect.right - rect.left, rect.bottom - rect.top, samples);
}

void hgl_context_close(hgl_context* context) {
    if (!context) return;
    // Released first, so that the shared state does not keep a pointer to a deleted context.
    if (state().current == context) current_set(nullptr);
    context->backend->context_destroy(context->native);
    delete context;
}

bool hgl_context_make_current_e(hgl_context* context) {
    // Null is an error here; hgl_context_release_current is the way to have no current context.
    if (!context) return fail(HGL_PARAM_ERR);
    if (!current_set(context)) return fail(HGL_BACKEND_ERR, "the context cannot be made current");
    return succeed();
}

void hgl_context_release_current() { current_set(nullptr); }

bool hgl_context_size_set_e(hgl_context* context, int32_t width, int32_t height) {
    if (!context || !size_valid(width, height)) return fail(HGL_PARAM_ERR);
    if (hgl_context_make_current_e(context)) return true;
    // The same size keeps the storage and the picture in it, and only resets the viewport.
    if (width == context->width && height == context->height) {
        hgl_gl().glViewport(0, 0, width, height);
        return succeed();
    }
    if (frame_storage_e(*context, width, height)) {
        // Going back to the old size runs the same reporting code and could replace the error, so
        // the first one is kept. The old storage is allocated anew, so its picture is lost.
        const gl_state saved = state();
        frame_storage_e(*context, context->width, context->height);
        return fail(saved.error, saved.error_text);
    }
    return succeed();
}

bool hgl_context_rect_set_e(hgl_context* context, const hs_rect& rect) {
    if (!context || !context->window) return fail(HGL_PARAM_ERR);
    if (hgl_context_size_set_e(context, rect.right - rect.left, rect.bottom - rect.top)) return true;
    // Stored only once the frame has the new size, so a failed call leaves the old rectangle in
    // place.
    context->rect = rect;
    return false;
}

int32_t hgl_context_width_f(const hgl_context* context) { return context ? context->width : 0; }

int32_t hgl_context_height_f(const hgl_context* context) { return context ? context->height : 0; }

bool hgl_context_accelerated_f(const hgl_context* context) { return context && context->accelerated; }

int32_t hgl_context_samples_f(const hgl_context* context) { return context ? context->samples : 0; }

bool hgl_context_read_back_e(hgl_context* context, uint8_t* pixels, int32_t stride) {
    // A row needs width * 4 bytes: a width of 100 takes a stride of 400 or more, in multiples of
    // 4. The caller's buffer must hold height rows of that stride.
    if (!context || !pixels || stride % 4 != 0 || stride < context->width * 4) return fail(HGL_PARAM_ERR);
    if (hgl_context_make_current_e(context)) return true;
    frame_read(*context, 0, 0, context->width, context->height, pixels, stride);
    return false;
}

bool hgl_context_show_e(hgl_context* context) {
    if (!context || !hs_window_exists_f(context->window)) return fail(HGL_PARAM_ERR);
    const hs_surface* content = hs_window_content_surface_get_f(context->window);
    const hs_rect& r = context->rect;
    // Clips the rectangle to the content, since the pixels are written straight into the window's
    // surface.
    const int32_t top = std::max<int32_t>(r.top, 0), left = std::max<int32_t>(r.left, 0);
    const int32_t bottom = std::min<int32_t>(r.bottom, content->height);
    const int32_t right = std::min<int32_t>(r.right, content->width);
    if (hgl_context_make_current_e(context)) return true;
    if (top >= bottom || left >= right) return false; // wholly outside the content
    uint8_t* origin = content->pixels + static_cast<size_t>(top) * content->stride + static_cast<size_t>(left) * 4;
    // Turns the clipped area into the frame's bottom-up coordinates. With r from top 10 to bottom
    // 110 and a content height of 90, y is 110 - 90 = 20, which skips the 20 lowest rows; with
    // r.left at -5, x is 5.
    frame_read(*context, left - r.left, r.bottom - bottom, right - left, bottom - top, origin, content->stride);
    // The frame's alpha is the scene's; the window shows it over nothing.
    for (int32_t v = top; v < bottom; ++v) {
        uint8_t* pixel = content->pixels + static_cast<size_t>(v) * content->stride + static_cast<size_t>(left) * 4;
        for (int32_t h = left; h < right; ++h, pixel += 4) pixel[3] = 0xff;
    }
    // Reports just the clipped area that was written.
    hs_pixels_changed(origin, content->stride, right - left, bottom - top);
    return false;
}

int16_t hgl_error_get_f() { return state().error; }

// Points into the shared state, so a caller that wants to keep the text must copy it before the
// next call that reports an outcome.
const char* hgl_error_text_f() { return state().error_text.c_str(); }
