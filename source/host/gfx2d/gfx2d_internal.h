// The port and region records shared by the files of the drawing layer.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>
#include <pixman.h>

#include "host/gfx2d/gfx2d.h"

struct hg_region {
    pixman_region32_t r;
};

// How a shape's pixels are changed: a pattern in one of the pattern modes.
struct hg_paint {
    hg_pattern pattern;
    int16_t mode; // HG_MODE_PAT_COPY, _OR, _XOR, _BIC or HG_MODE_HILITE
};

struct hg_port {
    hg_surface surface{};
    int16_t left = 0, top = 0; // local coordinates of the surface's first pixel
    hg_point global_origin{0, 0};
    cairo_surface_t* target = nullptr;
    cairo_t* cr = nullptr; // user space = local coordinates
    // The coverage mask of the exact pixel passes (XOR, invert, highlight): made on first use.
    cairo_surface_t* mask = nullptr;
    cairo_t* mask_cr = nullptr;
    // The last pattern source made, reused while pattern, colours and mode stay the same.
    cairo_surface_t* pattern_surface = nullptr;
    cairo_pattern_t* pattern_source = nullptr;
    hg_pattern pattern_key{};
    uint32_t pattern_fore = 0, pattern_back = 0;
    int16_t pattern_mode = -1;

    hg_point pen{0, 0};
    hg_point pen_size{1, 1}; // v = height, h = width
    hg_pattern pen_pattern{};
    int16_t pen_mode = HG_MODE_PAT_COPY;
    hg_rgb fore{0, 0, 0};
    hg_rgb back{65535, 65535, 65535};
    hg_rgb hilite{0x9999, 0xCCCC, 0xFFFF};
    hg_pattern back_pattern{};
    hg_region clip{};
    hg_region visible{};
    // The drawing area (clip, visible region and surface) as last worked out; stale once the
    // clip or the visible region changes.
    hg_region area{};
    bool area_current = false;

    int16_t font = HG_FONT_APPLICATION;
    int16_t size = 12;
    int16_t style = 0;
    PangoLayout* layout = nullptr; // made on first text use
    bool layout_font_stale = true;
};

// The port's effective drawing area (clip, visible region and surface), local coordinates.
void hg_port_drawing_region(const hg_port* port, pixman_region32_t* out);
// The same, kept in the port between changes of its clip or visible region.
const pixman_region32_t* hg_port_drawing_area(hg_port* port);
// Tells the screen that pixels of the port's surface were written: a box in surface
// coordinates (cut to the surface), or an area in local coordinates (null: the whole drawing
// area). The screen composes them again when they are a window's or the menu bar's.
void hg_port_pixels_changed(const hg_port* port, int32_t left, int32_t top, int32_t right, int32_t bottom);
void hg_port_area_changed(hg_port* port, const pixman_region32_t* area = nullptr);
// Applies the effective drawing area as cr's clip (cr in local coordinates).
void hg_port_clip_apply(const hg_port* port, cairo_t* cr);
// Fills the path built by build(cr) with paint. build makes a path in local coordinates.
void hg_port_path_paint(hg_port* port, void (*build)(cairo_t*, const void*), const void* shape, cairo_fill_rule_t rule,
                        const hg_paint& paint);
// The text layout set up for the port's font, size and style, holding the UTF-8 of text.
PangoLayout* hg_port_layout(hg_port* port, const char* text, int32_t length);
