// OpenGL drawing contexts: Mesa's OpenGL 1.x fixed-function pipeline (compatibility profile)
// with GLU. Each context draws into a frame buffer of its own; a finished frame is read back
// as BGRA rows, top row first, either into the caller's memory or into a rectangle of a host
// screen window's content, where the compositor shows it. Contexts come from the SDL2 display
// when the host screen runs on the SDL2 backend, else from EGL's surfaceless platform (no
// display needed; llvmpipe where there is no GPU). Contexts share nothing. GL calls act on the
// current context: make a context current before each block of GL calls, which go through
// hgl_gl()'s table.
#pragma once

#include <cstdint>

#include "host/gl/gl_functions.h"
#include "host/screen/screen.h"

// Error numbers hgl_error_get_f() answers with.
constexpr int16_t HGL_NO_ERR = 0;
constexpr int16_t HGL_PARAM_ERR = -50;     // a bad size, rectangle, window or context
constexpr int16_t HGL_MEM_FULL_ERR = -108; // the frame buffer could not be allocated
constexpr int16_t HGL_BACKEND_ERR = -1;    // EGL, SDL2 or OpenGL failed (see hgl_error_text_f)

constexpr int32_t HGL_SAMPLES_MAX = 4; // multisampling asked for beyond this is capped

struct hgl_context;

// Opens a context drawing into an off-screen frame of width x height (each 1..HS_SIZE_MAX)
// with a 24-bit depth buffer, multisampled when `samples` > 1 (capped at HGL_SAMPLES_MAX and
// at what the driver offers). The new context is current and its viewport covers the frame.
// Null on error.
hgl_context* hgl_context_open_f(int32_t width, int32_t height, int32_t samples);
// As hgl_context_open_f for a context whose frames hgl_context_show_e puts into `rect`
// (content-local) of a host screen window; the frame is the rectangle's size. Null on error
// (HGL_PARAM_ERR for an unknown window or an empty or oversized rectangle).
hgl_context* hgl_context_open_for_window_f(int32_t window, const hs_rect& rect, int32_t samples);
// Destroys the context and its frame; no context is current afterwards when it was. Null is
// ignored.
void hgl_context_close(hgl_context* context);

// Makes the context current (its frame buffer bound for drawing). True on error.
bool hgl_context_make_current_e(hgl_context* context);
// Leaves no context current (a hidden view draws nothing).
void hgl_context_release_current();

// Gives the frame a new size (each 1..HS_SIZE_MAX); its pixels are undefined afterwards and the
// context is current with the viewport covering the frame. True on error (the old frame stays).
bool hgl_context_size_set_e(hgl_context* context, int32_t width, int32_t height);
// A window context's rectangle (content-local): the frame takes its size as above. True on
// error (HGL_PARAM_ERR for a context of no window or an empty rectangle).
bool hgl_context_rect_set_e(hgl_context* context, const hs_rect& rect);
// The frame's width and height; 0 for null.
int32_t hgl_context_width_f(const hgl_context* context);
int32_t hgl_context_height_f(const hgl_context* context);
// Whether the context draws on graphics hardware (false for Mesa's software rasterizers).
bool hgl_context_accelerated_f(const hgl_context* context);
// Samples a pixel of the frame holds: 0 when it is single-sampled (none asked for, or the driver
// offers no multisampling), and for null.
int32_t hgl_context_samples_f(const hgl_context* context);

// Finishes drawing and reads the frame into `pixels`: height rows of width x 4 bytes (B, G,
// R, A), top row first, `stride` bytes apart (a multiple of 4, at least width x 4); the bytes
// between rows are left alone. The context is current afterwards. True on error.
bool hgl_context_read_back_e(hgl_context* context, uint8_t* pixels, int32_t stride);
// Finishes drawing and copies the frame, opaque, into its rectangle of the window's content
// surface (the part inside the content); the window is not invalidated, the next compose of
// the screen shows it. True on error (HGL_PARAM_ERR for a context of no window or a window
// that is gone).
bool hgl_context_show_e(hgl_context* context);

// The last error number of this module (HGL_NO_ERR after a success) and, for
// HGL_BACKEND_ERR, the library's own text ("" otherwise).
int16_t hgl_error_get_f();
const char* hgl_error_text_f();
