// The 2D drawing layer: ports drawing into 32-bit premultiplied BGRA surfaces (bytes B, G,
// R, A), with their own pen, colours, patterns, font, coordinate origin and clip; shapes,
// regions, text and pixel copies. Shapes are aliased and follow the classic pen model: the
// pen hangs below and to the right of its position, and frames lie inside their rectangle.
// Copy, or and bic modes go through cairo; XOR, invert and highlight are exact pixel passes.
// Texts are Mac Roman bytes; they are converted to UTF-8 for pango here.
#pragma once

#include <cstdint>
#include <vector>

#include <pixman.h>

typedef struct _cairo cairo_t;

struct hg_rect {
    int16_t top, left, bottom, right; // bottom and right exclusive
};
struct hg_point {
    int16_t v, h;
};
struct hg_rgb {
    uint16_t red, green, blue; // 0..65535 per primary
};
struct hg_pattern {
    uint8_t rows[8]; // row 0 first; the high bit is the leftmost pixel; 1 = fore colour
};
// A block of pixels the layer draws into; it does not own the pixels.
struct hg_surface {
    int32_t width, height, stride; // stride in bytes, a multiple of 4
    uint8_t* pixels;
};

// Transfer modes: the source modes for copies and the pattern modes for shapes.
enum : int16_t {
    HG_MODE_SRC_COPY = 0,
    HG_MODE_SRC_OR = 1,
    HG_MODE_SRC_XOR = 2,
    HG_MODE_SRC_BIC = 3,
    HG_MODE_PAT_COPY = 8,
    HG_MODE_PAT_OR = 9,
    HG_MODE_PAT_XOR = 10,
    HG_MODE_PAT_BIC = 11,
    HG_MODE_HILITE = 50,
};

// Text style bits.
enum : int16_t {
    HG_STYLE_BOLD = 1,
    HG_STYLE_ITALIC = 2,
    HG_STYLE_UNDERLINE = 4,
    HG_STYLE_OUTLINE = 8,
    HG_STYLE_SHADOW = 16,
    HG_STYLE_CONDENSE = 32,
    HG_STYLE_EXTEND = 64,
};

// Font numbers of the classic faces.
enum : int16_t {
    HG_FONT_SYSTEM = 0,      // Chicago
    HG_FONT_APPLICATION = 1, // Geneva
    HG_FONT_NEW_YORK = 2,
    HG_FONT_GENEVA = 3,
    HG_FONT_MONACO = 4,
    HG_FONT_CHICAGO = 12,
    HG_FONT_TIMES = 20,
    HG_FONT_HELVETICA = 21,
    HG_FONT_COURIER = 22,
    HG_FONT_SYMBOL = 23,
    HG_FONT_PALATINO = 16,
    HG_FONT_BOOKMAN = 2002,
    HG_FONT_AVANT_GARDE = 2003,
    HG_FONT_SCHOOLBOOK = 2004,
    HG_FONT_ZAPF_CHANCERY = 2005,
    HG_FONT_ZAPF_DINGBATS = 2006,
};

// What a shape operation does with its shape.
enum hg_verb : int16_t {
    HG_FRAME = 0,  // the outline, pen-sized, with the pen pattern and mode
    HG_PAINT = 1,  // the whole shape with the pen pattern and mode
    HG_ERASE = 2,  // the whole shape with the background colour and pattern, copy mode
    HG_INVERT = 3, // every pixel of the shape inverted (a bitwise XOR of its colour)
    HG_FILL = 4,   // the whole shape with a given pattern, copy mode
};

constexpr int16_t HG_CLIP_WIDE = 32767;

struct hg_port;
struct hg_region;

// ---- Ports ----

// A port drawing into surface; local point (left, top) is the surface's first pixel.
// Null when out of memory. Starts with a black pen 1 x 1, pattern copy, white background,
// the application font at 12 points, the clip wide open and the visible region = the surface.
hg_port* hg_port_create(const hg_surface* surface, int16_t left, int16_t top);
// Frees the port (not the surface); null is ignored.
void hg_port_dispose(hg_port* port);
// The surface the port draws into.
hg_surface hg_port_surface_get(const hg_port* port);
// The port's rectangle in local coordinates: the whole surface.
hg_rect hg_port_rect_get(const hg_port* port);
// Where the port's local (0, 0) lies in global (screen) coordinates.
void hg_port_global_origin_set(hg_port* port, int16_t h, int16_t v);
hg_point hg_port_global_origin_get(const hg_port* port);
// The current port: the drawing target of the layers above; null when none.
void hg_current_port_set(hg_port* port);
hg_port* hg_current_port_get();

// ---- Pen, colours, clip ----

// The pen position (local); text draws from it on the baseline.
void hg_pen_location_set(hg_port* port, int16_t h, int16_t v);
hg_point hg_pen_location_get(const hg_port* port);
void hg_pen_size_set(hg_port* port, int16_t width, int16_t height); // negative sizes become 0 (draws nothing)
hg_point hg_pen_size_get(const hg_port* port);                      // v = height, h = width
// The pen pattern, aligned on local (0, 0).
void hg_pen_pattern_set(hg_port* port, const hg_pattern& pattern);
hg_pattern hg_pen_pattern_get(const hg_port* port);
// The pen mode; source modes become their pattern modes, unknown ones pattern copy.
void hg_pen_mode_set(hg_port* port, int16_t mode);
int16_t hg_pen_mode_get(const hg_port* port);
// Size 1 x 1, solid black pattern, pattern copy mode.
void hg_pen_normal(hg_port* port);
// Fore colour (pattern 1 bits, text) and back colour (pattern 0 bits, erasing).
void hg_fore_color_set(hg_port* port, hg_rgb colour);
hg_rgb hg_fore_color_get(const hg_port* port);
void hg_back_color_set(hg_port* port, hg_rgb colour);
hg_rgb hg_back_color_get(const hg_port* port);
void hg_back_pattern_set(hg_port* port, const hg_pattern& pattern); // erasing uses it (0 bits = back colour)
hg_pattern hg_back_pattern_get(const hg_port* port);
// The colour highlight mode exchanges with the background colour.
void hg_hilite_color_set(hg_port* port, hg_rgb colour);
hg_rgb hg_hilite_color_get(const hg_port* port);
// The pattern of all ones and of all zeros.
hg_pattern hg_pattern_black();
hg_pattern hg_pattern_white();

// Clip to a rectangle or a region (local coordinates); drawing stays inside it.
void hg_clip_rect_set(hg_port* port, const hg_rect& rect);
void hg_clip_region_set(hg_port* port, const hg_region* region);
// Copies the clip into region.
void hg_clip_region_get(const hg_port* port, hg_region* region);
// The visible region (the window layer narrows it to what is exposed or being updated).
void hg_visible_region_set(hg_port* port, const hg_region* region);
void hg_visible_region_get(const hg_port* port, hg_region* region);

// ---- Shapes (local coordinates; all clipped to the clip and the surface) ----

// A pen-sized line from the pen position to (h, v); the pen moves there.
void hg_line_to(hg_port* port, int16_t h, int16_t v);
// The pen-sized lines ends[2i] to ends[2i + 1], i < segments, as moving to the first end and
// drawing to the second each would draw them, in one path filled once (each alone where the
// pen inverts, as overlaps would invert back); the pen is left at the last end.
void hg_lines_draw(hg_port* port, const hg_point* ends, int32_t segments);
void hg_rect_draw(hg_port* port, const hg_rect& rect, hg_verb verb, const hg_pattern* fill = nullptr);
// The oval inscribed in rect.
void hg_oval_draw(hg_port* port, const hg_rect& rect, hg_verb verb, const hg_pattern* fill = nullptr);
// A rectangle with oval corners of the given width and height.
void hg_round_rect_draw(hg_port* port, const hg_rect& rect, int16_t oval_width, int16_t oval_height, hg_verb verb,
                        const hg_pattern* fill = nullptr);
// The arc (frame) or wedge (other verbs) of the oval in rect; degrees, 0 at twelve o'clock,
// clockwise positive; arc_angle may be negative.
void hg_arc_draw(hg_port* port, const hg_rect& rect, int16_t start_angle, int16_t arc_angle, hg_verb verb,
                 const hg_pattern* fill = nullptr);
// A polygon of count points; framing draws the lines between consecutive points (closed only
// when the last point repeats the first); the others fill by the even-odd rule. count < 1 draws nothing.
void hg_polygon_draw(hg_port* port, const hg_point* points, int32_t count, hg_verb verb,
                     const hg_pattern* fill = nullptr);
// A region; framing draws a pen-sized band inside its edge.
void hg_region_draw(hg_port* port, const hg_region* region, hg_verb verb, const hg_pattern* fill = nullptr);

// Copies source_rect of source (in its local coordinates) into dest_rect of dest, scaled when
// the sizes differ, within dest's clip and the optional mask region (dest local coordinates).
// Modes: source copy (default), or, XOR (bitwise), bic. Source and dest may be one port when the
// rectangles do not overlap. Empty rectangles copy nothing.
void hg_copy_bits(const hg_port* source, hg_port* dest, const hg_rect& source_rect, const hg_rect& dest_rect,
                  int16_t mode, const hg_region* mask);

// Composites source_rect of source over dest_rect of dest by the source's alpha, scaled,
// within dest's clip.
void hg_copy_bits_over(const hg_port* source, hg_port* dest, const hg_rect& source_rect, const hg_rect& dest_rect);

// Runs draw(cr, user) with a cairo context on the port's pixels in local coordinates, clipped
// to the port's drawing area (clip, visible region, surface), for drawing the pattern and mode
// model does not describe (anti-aliased pages of text and pictures); the context's state is
// restored afterwards.
void hg_port_cairo_draw(hg_port* port, void (*draw)(cairo_t* cr, void* user), void* user);

// Composites a whole surface (premultiplied) over dest_rect of dest, unscaled when the sizes
// agree, within dest's clip: what hg_copy_bits_over does from a port over the surface.
void hg_surface_over(const hg_surface* source, hg_port* dest, const hg_rect& dest_rect);

// Moves the pixels inside rect (local) by (dh, dv) within the port's surface, whatever the clip:
// what moves out of rect is dropped, and the part of rect that no moved pixel covers keeps its
// old pixels (the caller redraws it). Scrolling a view costs one pass over its pixels.
void hg_pixels_scroll(hg_port* port, const hg_rect& rect, int16_t dh, int16_t dv);

// ---- PNG files ----

// The image as premultiplied BGRA rows (stride = width x 4), to be freed with hg_png_free;
// null when the file is missing or not a PNG.
uint8_t* hg_png_load(const char* path, int32_t* width, int32_t* height);
void hg_png_free(uint8_t* pixels);
// Writes the surface as a PNG with alpha; false when it cannot be written.
bool hg_png_write(const char* path, const hg_surface* surface);
// The same PNG into out (replaced); false when it cannot be encoded.
bool hg_png_encode(const hg_surface* surface, std::vector<uint8_t>* out);

// ---- Text ----

// Starts reading the system's fonts, which the text library does on a thread of its own:
// called first thing at start, that reading goes on while the rest starts, and the first text
// measured or drawn waits for what is left of it, if anything.
void hg_text_fonts_prepare();
// The font number the port's text uses (unknown numbers draw in the application font's face).
void hg_text_font_set(hg_port* port, int16_t font);
int16_t hg_text_font_get(const hg_port* port);
void hg_text_size_set(hg_port* port, int16_t size); // points = pixels; 0 or less means 12
int16_t hg_text_size_get(const hg_port* port);
// Style bits (HG_STYLE_*): condensed and extended take or give one pixel between characters;
// outline and shadow draw hollow letters.
void hg_text_style_set(hg_port* port, int16_t style);
int16_t hg_text_style_get(const hg_port* port);
// The font family a font number draws with (an installed face for the classic ones).
const char* hg_font_family_get(int16_t font);
// The number of a classic face name ("Geneva", "Times" ...); false for an unknown name.
bool hg_font_number_get(const char* name, int16_t* font);
// Ascent, descent and leading of the port's font in whole pixels.
void hg_text_metrics_get(hg_port* port, int16_t* ascent, int16_t* descent, int16_t* leading);
// Width in pixels of length Mac Roman bytes in the port's font, size and style; what
// hg_text_draw advances the pen by. Length 0 or less gives 0.
int16_t hg_text_measure(hg_port* port, const char* text, int32_t length);
// Draws length Mac Roman bytes with the baseline at the pen in the fore colour (XOR and
// highlight modes invert what the glyphs cover); the pen moves by the measured width.
void hg_text_draw(hg_port* port, const char* text, int32_t length);
// Draws the text from the pen rotated by angle degrees (clockwise) about the point
// (pen h + centre_h, pen v + centre_v); the pen does not move.
void hg_text_draw_rotated(hg_port* port, const char* text, int32_t length, double angle, double centre_h,
                          double centre_v);

// ---- Regions ----

// A new empty region; null when out of memory.
hg_region* hg_region_create();
void hg_region_dispose(hg_region* region); // null is ignored
// Makes the region empty.
void hg_region_empty_set(hg_region* region);
void hg_region_rect_set(hg_region* region, const hg_rect& rect); // an empty rect gives the empty region
// The area enclosed by the polygon's outline (even-odd), pixel centres inside.
void hg_region_polygon_set(hg_region* region, const hg_point* points, int32_t count);
// Set operations into out (which may be one of the inputs).
void hg_region_copy(const hg_region* source, hg_region* dest);
void hg_region_union(const hg_region* a, const hg_region* b, hg_region* out);
void hg_region_intersect(const hg_region* a, const hg_region* b, hg_region* out);
void hg_region_difference(const hg_region* a, const hg_region* b, hg_region* out); // a minus b
void hg_region_xor(const hg_region* a, const hg_region* b, hg_region* out);
// Moves the region by (dh, dv).
void hg_region_offset(hg_region* region, int16_t dh, int16_t dv);
// Shrinks by dh, dv on each side (negative values grow it).
void hg_region_inset(hg_region* region, int16_t dh, int16_t dv);
// Tests: no pixels; the pixel at point inside; some pixel of rect inside; the same pixels.
bool hg_region_is_empty(const hg_region* region);
bool hg_region_contains_point(const hg_region* region, hg_point point);
bool hg_region_meets_rect(const hg_region* region, const hg_rect& rect);
bool hg_region_equal(const hg_region* a, const hg_region* b);
hg_rect hg_region_bounds(const hg_region* region); // (0, 0, 0, 0) when empty
// The pixman region inside, for exchanging areas with the host screen (visible and invalid
// areas are pixman regions there).
pixman_region32_t* hg_region_pixman_get(hg_region* region);

// ---- Pixel maps: the description of a port's pixels the image layers exchange ----

struct hg_pixmap {
    uint8_t* base_address;
    int16_t row_bytes; // with the 0x8000 flag bit set
    hg_rect bounds;
    int16_t pixel_type; // 0 indexed, 16 direct
    int16_t pixel_size; // bits per pixel
    int16_t component_count;
    int16_t component_size;
    int32_t pixel_format; // four-character code ('BGRA' ...) or a bit depth
    int32_t h_resolution; // 16.16 fixed dots per inch
    int32_t v_resolution;
};
constexpr int16_t HG_PIXEL_TYPE_INDEXED = 0;
constexpr int16_t HG_PIXEL_TYPE_DIRECT = 16;
// The pixel map of a port's surface: 32-bit direct 'BGRA', 72 dpi.
hg_pixmap hg_port_pixmap_get(const hg_port* port);

// ---- Pixels ----

// The 32-bit pixel (0xAARRGGBB, bytes B, G, R, A) of an opaque colour.
uint32_t hg_rgb_to_pixel(hg_rgb colour);
