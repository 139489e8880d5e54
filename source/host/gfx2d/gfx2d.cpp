// Ports, pen and colour state, clipping, shapes and pixel copies.
#include "host/gfx2d/gfx2d.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "host/gfx2d/gfx2d_internal.h"
#include "host/screen/screen.h"

namespace {

// Draws shapes and copies pixels into caller-owned 32-bit surfaces through a port that holds the
// pen, colours, clip and origin. Drawing calls pack a shape into a small struct and hand it with a
// build callback to hg_port_path_paint, which fills it with cairo or, for XOR and highlight, sends
// it to pixel_pass. Lines and rectangle frames in pattern copy mode go through pen_sweep_fill
// instead. Code that writes pixels directly flushes the cairo target first and marks it dirty
// afterwards. The drawing area is cached, so changes of the clip or visible region must reset
// area_current.
hg_port* current_port = nullptr;

constexpr double PI = 3.14159265358979323846;

// Right and bottom edges are exclusive, and an inverted rectangle counts as empty too. The
// unsigned widths computed after this test therefore cannot wrap.
bool rect_empty(const hg_rect& r) { return r.bottom <= r.top || r.right <= r.left; }

// The high bit is the leftmost column: a row of 0x80 paints where x is a multiple of 8. Masking
// with 7 also wraps negative coordinates (-1 gives 7), so the pattern is anchored to the port's
// origin and neighbouring shapes tile without a seam.
bool pattern_bit(const hg_pattern& p, int32_t x, int32_t y) { return (p.rows[y & 7] >> (7 - (x & 7))) & 1; }

// The cairo source for a pattern in a pattern mode: copy paints 1 bits in the fore colour and
// 0 bits in the back colour; or paints only the 1 bits; bic paints the 1 bits in the back colour.
cairo_pattern_t* pattern_source(hg_port* port, const hg_paint& paint) {
    uint32_t fore = hg_rgb_to_pixel(port->fore);
    uint32_t back = hg_rgb_to_pixel(port->back);
    // One tile is kept per port and reused while the mode, both colours and the pattern match.
    // Colour setters therefore need not invalidate it, but drawing with two patterns in turn
    // rebuilds it at each change. The port owns the returned source; callers must not destroy it.
    if (port->pattern_source && port->pattern_mode == paint.mode && port->pattern_fore == fore &&
        port->pattern_back == back && std::memcmp(&port->pattern_key, &paint.pattern, sizeof(hg_pattern)) == 0)
        return port->pattern_source;
    if (!port->pattern_surface) port->pattern_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    // Cairo requires a flush before its image memory is written directly and a mark_dirty after,
    // or it may go on using stale contents.
    cairo_surface_flush(port->pattern_surface);
    uint8_t* data = cairo_image_surface_get_data(port->pattern_surface);
    int stride = cairo_image_surface_get_stride(port->pattern_surface);
    for (int y = 0; y < 8; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < 8; ++x) {
            bool bit = pattern_bit(paint.pattern, x, y);
            // Zero is a fully transparent pixel. The or and bic modes are composited with the OVER
            // operator, so their 0 bits leave the destination as it was.
            uint32_t value = 0;
            if (paint.mode == HG_MODE_PAT_OR)
                value = bit ? fore : 0;
            else if (paint.mode == HG_MODE_PAT_BIC)
                value = bit ? back : 0;
            else
                value = bit ? fore : back;
            row[x] = value;
        }
    }
    cairo_surface_mark_dirty(port->pattern_surface);
    if (!port->pattern_source) {
        // The source refers to the surface, not to a copy of it, so one source serves each later
        // tile. It is set under the port's translation, which puts the tile's corner at port
        // coordinate (0, 0), in step with pattern_bit.
        port->pattern_source = cairo_pattern_create_for_surface(port->pattern_surface);
        cairo_pattern_set_extend(port->pattern_source, CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(port->pattern_source, CAIRO_FILTER_NEAREST);
    }
    port->pattern_key = paint.pattern;
    port->pattern_fore = fore;
    port->pattern_back = back;
    port->pattern_mode = paint.mode;
    return port->pattern_source;
}

// Sets a pattern that paints every pixel alike as the solid colour it paints (the same pixels,
// without tiling a pattern over the shape); false for any other pattern. `nothing` tells a
// pattern that paints no pixel at all.
bool solid_source_set(hg_port* port, const hg_paint& paint, cairo_t* cr, bool* nothing) {
    *nothing = false;
    // A row of 0xFF rules out none, a row of 0 rules out all, and a mixed row rules out both.
    bool all = true, none = true;
    for (uint8_t row : paint.pattern.rows) {
        all = all && row == 0xFF;
        none = none && row == 0;
    }
    if (!all && !none) return false;
    const bool bic = paint.mode == HG_MODE_PAT_BIC;
    if (none && (paint.mode == HG_MODE_PAT_OR || bic)) {
        *nothing = true; // or and bic paint only the 1 bits
        return true;
    }
    // With all bits set, copy and or give the fore colour and bic the back colour. With no bits
    // set only copy gets this far, and it paints the back colour.
    const hg_rgb colour = (all && !bic) ? port->fore : port->back;
    // Only the high byte of each component is used, so the result equals the pixel from
    // hg_rgb_to_pixel: 0x80FF becomes 128/255, which cairo stores as 0x80.
    cairo_set_source_rgb(cr, (colour.red >> 8) / 255.0, (colour.green >> 8) / 255.0, (colour.blue >> 8) / 255.0);
    return true;
}

// Makes the port's coverage mask on first need: one byte per pixel, the size of the surface. It is
// kept until hg_port_dispose, so pixel_pass has to clear what earlier passes left in it.
bool mask_ready(hg_port* port) {
    if (port->mask) return true;
    port->mask = cairo_image_surface_create(CAIRO_FORMAT_A8, port->surface.width, port->surface.height);
    // Cairo reports failure through an error surface, never through null. Without the reset to
    // null the test at the top would take that surface for a finished mask at the next call.
    if (cairo_surface_status(port->mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(port->mask);
        port->mask = nullptr;
        return false;
    }
    port->mask_cr = cairo_create(port->mask);
    // The same translation as port->cr, so a build callback gets port coordinates in either
    // context.
    cairo_translate(port->mask_cr, -port->left, -port->top);
    cairo_set_antialias(port->mask_cr, CAIRO_ANTIALIAS_NONE);
    return true;
}

// XOR and highlight: an exact pass over the pixels the path covers.
void pixel_pass(hg_port* port, void (*build)(cairo_t*, const void*), const void* shape, cairo_fill_rule_t rule,
                const hg_paint& paint) {
    if (!mask_ready(port)) return;
    cairo_t* mcr = port->mask_cr;
    cairo_save(mcr);
    hg_port_clip_apply(port, mcr);
    cairo_new_path(mcr);
    build(mcr, shape);
    double x1, y1, x2, y2;
    // The extents ignore both the clip and the surface's size, hence the clamping below.
    cairo_fill_extents(mcr, &x1, &y1, &x2, &y2);
    // From here the box is in surface pixels. With port->left 100, extents from 110.5 to 130
    // become columns 10 to 30, the right one exclusive; floor and ceil keep partly covered pixels
    // inside the box.
    int32_t left = std::max<int32_t>(0, static_cast<int32_t>(std::floor(x1)) - port->left);
    int32_t top = std::max<int32_t>(0, static_cast<int32_t>(std::floor(y1)) - port->top);
    int32_t right = std::min<int32_t>(port->surface.width, static_cast<int32_t>(std::ceil(x2)) - port->left);
    int32_t bottom = std::min<int32_t>(port->surface.height, static_cast<int32_t>(std::ceil(y2)) - port->top);
    // The shape is empty or lies off the surface. The context is shared by later passes, so its
    // path and clip must be undone here as well.
    if (right <= left || bottom <= top) {
        cairo_new_path(mcr);
        cairo_restore(mcr);
        return;
    }
    // Clear the bounding box, then mark the covered pixels.
    cairo_new_path(mcr);
    cairo_save(mcr);
    // The box is in surface pixels, hence the identity matrix. The clip has to go because the loop
    // below reads the whole box: old marks outside the clip would otherwise be taken for covered
    // pixels.
    cairo_reset_clip(mcr);
    cairo_identity_matrix(mcr);
    cairo_set_operator(mcr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(mcr, left, top, right - left, bottom - top);
    cairo_fill(mcr);
    cairo_restore(mcr);
    // The restore brought back the translation and the clip, so the mask ends up holding the shape
    // cut to the drawing area. The path was dropped for the clearing and has to be built again.
    build(mcr, shape);
    cairo_set_operator(mcr, CAIRO_OPERATOR_OVER);
    cairo_set_source_rgba(mcr, 0, 0, 0, 1);
    cairo_set_fill_rule(mcr, rule);
    cairo_fill(mcr);
    cairo_restore(mcr);
    cairo_surface_flush(port->mask);
    // Pixels are read and written in place below, so drawing that cairo still holds back for the
    // target must land first.
    cairo_surface_flush(port->target);
    const uint8_t* mask = cairo_image_surface_get_data(port->mask);
    int mask_stride = cairo_image_surface_get_stride(port->mask);
    uint32_t back = hg_rgb_to_pixel(port->back);
    uint32_t hilite = hg_rgb_to_pixel(port->hilite);
    for (int32_t y = top; y < bottom; ++y) {
        const uint8_t* m = mask + y * mask_stride;
        auto* row = reinterpret_cast<uint32_t*>(port->surface.pixels + y * port->surface.stride);
        for (int32_t x = left; x < right; ++x) {
            // The pattern is looked up in port coordinates, which lines it up with patterns that
            // cairo tiles.
            if (m[x] < 128 || !pattern_bit(paint.pattern, x + port->left, y + port->top)) continue;
            uint32_t& p = row[x];
            if (paint.mode == HG_MODE_HILITE) {
                // Highlighting swaps the back and highlight colours and leaves other pixels alone,
                // so a second pass over the same shape restores the first. The comparison takes in
                // the alpha byte, which hg_rgb_to_pixel sets to 0xFF.
                if (p == back)
                    p = hilite;
                else if (p == hilite)
                    p = back;
            } else {
                // Flips the colour bits and keeps alpha: 0xFF102030 becomes 0xFFEFDFCF, and a
                // second pass brings it back.
                p ^= 0x00FFFFFFu;
            }
        }
    }
    cairo_surface_mark_dirty(port->target);
    hg_port_pixels_changed(port, left, top, right, bottom);
}

// This and the shape structs below are the arguments of the build callbacks. A callback casts its
// const void* without any check, so the struct handed to hg_port_path_paint must be the one its
// callback expects.
struct rect_shape {
    hg_rect r;
};
struct oval_shape {
    hg_rect r;
};
// An empty inner rectangle means a solid shape. build_round_rect uses this struct as well and
// reads only the outer part.
struct frame_shape {
    hg_rect outer, inner;
    int16_t ow, oh; // corner oval of the outer shape (0 for a rectangle); -1 for an oval
    int16_t iw, ih;
};
// With wedge set the shape is a pie slice from the centre and inner is not read; otherwise it is
// the band between outer and inner. An end below start runs anticlockwise.
struct arc_shape {
    hg_rect outer, inner;
    double start, end; // cairo radians
    bool wedge;
};
// The points are borrowed, which is enough because painting finishes before hg_port_path_paint
// returns.
struct points_shape {
    const hg_point* points;
    int32_t count;
};
// A count of n points gives n - 1 joined lines, and a single point gives one pen-sized dot.
struct lines_shape {
    const hg_point* points;
    int32_t count;
    hg_point pen; // v = height, h = width
};
struct region_shape {
    const pixman_region32_t* r;
};

void add_rect(cairo_t* cr, const hg_rect& r) { cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top); }

// A unit circle is stretched to the rectangle. The restore takes back the matrix but keeps the
// path, because cairo holds path points already transformed.
void add_oval(cairo_t* cr, const hg_rect& r) {
    double w = r.right - r.left, h = r.bottom - r.top;
    // A scale of zero would put the cairo context into an error state, and it would then ignore
    // all later drawing.
    if (w <= 0 || h <= 0) return;
    cairo_save(cr);
    cairo_translate(cr, r.left + w / 2, r.top + h / 2);
    cairo_scale(cr, w / 2, h / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * PI);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void add_round_rect(cairo_t* cr, const hg_rect& r, int16_t ow, int16_t oh) {
    double w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    // The radii are half the corner oval, capped at half the side: an oval width of 30 on a
    // rectangle 20 wide gives min(15, 10) = 10, so the two corners just meet.
    double rx = std::min(std::max(ow, int16_t(0)) / 2.0, w / 2), ry = std::min(std::max(oh, int16_t(0)) / 2.0, h / 2);
    if (rx <= 0 || ry <= 0) {
        add_rect(cr, r);
        return;
    }
    // Adds a quarter circle clockwise from a0. Cairo joins an arc to the current point with a
    // straight line, so the four corners, taken clockwise from the top right, bring the sides with
    // them.
    auto corner = [&](double cx, double cy, double a0) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, a0, a0 + PI / 2);
        cairo_restore(cr);
    };
    cairo_new_sub_path(cr);
    corner(r.right - rx, r.top + ry, -PI / 2);
    corner(r.right - rx, r.bottom - ry, 0);
    corner(r.left + rx, r.bottom - ry, PI / 2);
    corner(r.left + rx, r.top + ry, PI);
    cairo_close_path(cr);
}

void build_rect(cairo_t* cr, const void* s) { add_rect(cr, static_cast<const rect_shape*>(s)->r); }
void build_oval(cairo_t* cr, const void* s) { add_oval(cr, static_cast<const oval_shape*>(s)->r); }

// A negative ow marks an oval; draw_frame passes the mark on to the inner shape too.
void add_frame_part(cairo_t* cr, const hg_rect& r, int16_t ow, int16_t oh) {
    if (ow < 0)
        add_oval(cr, r);
    else
        add_round_rect(cr, r, ow, oh);
}

// Both outlines run the same way round, so only the even-odd rule leaves the hole open; the
// nonzero rule would fill it. When the pen is thick enough to use up the shape, inner is empty and
// the whole outer shape is painted.
void build_frame(cairo_t* cr, const void* s) {
    const auto* f = static_cast<const frame_shape*>(s);
    add_frame_part(cr, f->outer, f->ow, f->oh);
    if (!rect_empty(f->inner)) add_frame_part(cr, f->inner, f->iw, f->ih);
}

void build_round_rect(cairo_t* cr, const void* s) {
    const auto* f = static_cast<const frame_shape*>(s);
    add_round_rect(cr, f->outer, f->ow, f->oh);
}

void add_elliptic_arc(cairo_t* cr, const hg_rect& r, double a0, double a1, bool negative) {
    double w = r.right - r.left, h = r.bottom - r.top;
    cairo_save(cr);
    cairo_translate(cr, r.left + w / 2, r.top + h / 2);
    // The lower bound keeps the scale from reaching zero, which cairo rejects, when a side has no
    // length.
    cairo_scale(cr, std::max(w, 1e-3) / 2, std::max(h, 1e-3) / 2);
    if (negative)
        cairo_arc_negative(cr, 0, 0, 1, a0, a1);
    else
        cairo_arc(cr, 0, 0, 1, a0, a1);
    cairo_restore(cr);
}

void build_arc(cairo_t* cr, const void* s) {
    const auto* a = static_cast<const arc_shape*>(s);
    // The outer arc runs from start to end and the inner one back from end to start in the
    // opposite direction, so closing the path gives one band.
    bool negative = a->end < a->start;
    cairo_new_sub_path(cr);
    if (a->wedge) {
        cairo_move_to(cr, (a->outer.left + a->outer.right) / 2.0, (a->outer.top + a->outer.bottom) / 2.0);
        add_elliptic_arc(cr, a->outer, a->start, a->end, negative);
    } else {
        add_elliptic_arc(cr, a->outer, a->start, a->end, negative);
        // With no inner shape left, the line to the centre turns the band into a full slice.
        if (!rect_empty(a->inner))
            add_elliptic_arc(cr, a->inner, a->end, a->start, !negative);
        else
            cairo_line_to(cr, (a->outer.left + a->outer.right) / 2.0, (a->outer.top + a->outer.bottom) / 2.0);
    }
    cairo_close_path(cr);
}

void build_polygon(cairo_t* cr, const void* s) {
    const auto* p = static_cast<const points_shape*>(s);
    // After this there is no current point, so the first line_to acts as a move_to and nothing
    // joins this polygon to an earlier path.
    cairo_new_sub_path(cr);
    for (int32_t i = 0; i < p->count; ++i) cairo_line_to(cr, p->points[i].h, p->points[i].v);
    cairo_close_path(cr);
}

// A pen-sized line covers the convex hull of the pen rectangles at its two ends; the hulls are
// all counter-clockwise so the nonzero rule unites them.
void add_pen_line(cairo_t* cr, hg_point a, hg_point b, hg_point pen) {
    struct pt {
        double x, y;
    };
    // The pen hangs to the right of and below its point: a pen 3 wide at h = 10 covers columns 10
    // to 12.
    pt c[8] = {{double(a.h), double(a.v)},         {double(a.h + pen.h), double(a.v)},
               {double(a.h), double(a.v + pen.v)}, {double(a.h + pen.h), double(a.v + pen.v)},
               {double(b.h), double(b.v)},         {double(b.h + pen.h), double(b.v)},
               {double(b.h), double(b.v + pen.v)}, {double(b.h + pen.h), double(b.v + pen.v)}};
    // The hull passes below need the points ordered by x, then by y.
    std::sort(c, c + 8, [](const pt& p, const pt& q) { return p.x < q.x || (p.x == q.x && p.y < q.y); });
    pt hull[16];
    int k = 0;
    auto cross = [](const pt& o, const pt& p, const pt& q) {
        return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
    };
    // First half of the hull, from left to right. A cross product of zero also drops a point,
    // which removes duplicates and points along a side, so a line with equal ends shrinks to the
    // four corners of the pen.
    for (int i = 0; i < 8; ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], c[i]) <= 0) --k;
        hull[k++] = c[i];
    }
    // Second half, from right to left. The bound t protects the points of the first half from
    // being popped.
    for (int i = 6, t = k + 1; i >= 0; --i) {
        while (k >= t && cross(hull[k - 2], hull[k - 1], c[i]) <= 0) --k;
        hull[k++] = c[i];
    }
    cairo_new_sub_path(cr);
    // The last hull point repeats the first, so it is left out and close_path draws that side.
    for (int i = 0; i < k - 1; ++i) cairo_line_to(cr, hull[i].x, hull[i].y);
    cairo_close_path(cr);
}

void build_lines(cairo_t* cr, const void* s) {
    const auto* l = static_cast<const lines_shape*>(s);
    // The loop below needs two points, so a single one is drawn as a line from the point to
    // itself.
    if (l->count == 1) add_pen_line(cr, l->points[0], l->points[0], l->pen);
    for (int32_t i = 0; i + 1 < l->count; ++i) add_pen_line(cr, l->points[i], l->points[i + 1], l->pen);
}

// ends holds two points for each segment, and segments need not join one another, unlike the
// points of lines_shape.
struct segments_shape {
    const hg_point* ends;
    int32_t segments;
    hg_point pen;
};

void build_segments(cairo_t* cr, const void* s) {
    const auto* l = static_cast<const segments_shape*>(s);
    for (int32_t i = 0; i < l->segments; ++i) add_pen_line(cr, l->ends[2 * i], l->ends[2 * i + 1], l->pen);
}

void build_region(cairo_t* cr, const void* s) {
    int n = 0;
    const pixman_box32_t* boxes =
        pixman_region32_rectangles(const_cast<pixman_region32_t*>(static_cast<const region_shape*>(s)->r), &n);
    for (int i = 0; i < n; ++i)
        cairo_rectangle(cr, boxes[i].x1, boxes[i].y1, boxes[i].x2 - boxes[i].x1, boxes[i].y2 - boxes[i].y1);
}

// Turns a verb into a pattern and mode. Erase and fill always copy, whatever the pen mode; invert
// is an all-ones pattern in XOR mode, so it flips each covered pixel; fill without a pattern uses
// black. Framing and the remaining verbs take the pen's own pattern and mode.
hg_paint verb_paint(const hg_port* port, hg_verb verb, const hg_pattern* fill) {
    switch (verb) {
    case HG_ERASE: return {port->back_pattern, HG_MODE_PAT_COPY};
    case HG_INVERT: return {hg_pattern_black(), HG_MODE_PAT_XOR};
    case HG_FILL: return {fill ? *fill : hg_pattern_black(), HG_MODE_PAT_COPY};
    default: return {port->pen_pattern, port->pen_mode};
    }
}

// The result may be inverted: insetting columns 0 to 10 by 6 gives left 6 and right 4. Callers
// test it with rect_empty.
hg_rect inset(const hg_rect& r, int16_t dh, int16_t dv) {
    return {int16_t(r.top + dv), int16_t(r.left + dh), int16_t(r.bottom - dv), int16_t(r.right - dh)};
}

// A pen without width or height draws nothing, though the calls that move it still do so.
bool pen_visible(const hg_port* port) { return port->pen_size.h > 0 && port->pen_size.v > 0; }

// Floored division of integers (b > 0).
int64_t floor_div(int64_t a, int64_t b) { return a / b - (a % b != 0 && a < 0 ? 1 : 0); }

// The column at which an edge from p to q (p above q) starts or ends row y, as cairo's aliased
// fill takes it: the edge's x 127/256 of a pixel below the row's top, in 256ths, rounded to the
// nearest column boundary (halves down).
int32_t edge_column(hg_point p, hg_point q, int32_t y) {
    // The order of p above q matters: it makes dv positive, as floor_div requires. From h = 0, v =
    // 0 to h = 10, v = 10, row 3 gives (3 * 256 + 127) * 10 / 10 = 895, and (895 + 127) / 256
    // floors to column 3.
    const int64_t dx = q.h - p.h, dy = q.v - p.v;
    const int64_t x = int64_t(p.h) * 256 + floor_div((int64_t(y - p.v) * 256 + 127) * dx, dy);
    return int32_t(floor_div(x + 127, 256));
}

// The pen swept from a to b filled straight into the pixels in pattern copy mode, without a
// cairo path: the pixels cairo's aliased fill of the same hull (add_pen_line) sets, row by row
// from its top vertex to its bottom one, each row from the left side's column up to the right
// side's. Lines are most of what figures are made of, and a fill per line costs much more.
void pen_sweep_fill(hg_port* port, hg_point a, hg_point b, const hg_paint& paint) {
    const int16_t w = port->pen_size.h, h = port->pen_size.v;
    const bool right = b.h >= a.h, down = b.v >= a.v;
    // The hull's corners, clockwise, by the direction of the move.
    auto at = [](hg_point p, int16_t dh, int16_t dv) { return hg_point{int16_t(p.v + dv), int16_t(p.h + dh)}; };
    // The hull of two equal rectangles has at most six corners; the two that fall inside it depend
    // on the direction. Moving right and down, these are the bottom right corner at a and the top
    // left one at b. A horizontal or vertical move leaves corners along a side, which do no harm
    // to the row scan.
    hg_point c[6];
    if (right && down)
        c[0] = at(a, 0, 0), c[1] = at(a, w, 0), c[2] = at(b, w, 0), c[3] = at(b, w, h), c[4] = at(b, 0, h),
        c[5] = at(a, 0, h);
    else if (right)
        c[0] = at(a, 0, 0), c[1] = at(b, 0, 0), c[2] = at(b, w, 0), c[3] = at(b, w, h), c[4] = at(a, w, h),
        c[5] = at(a, 0, h);
    else if (down)
        c[0] = at(a, 0, 0), c[1] = at(a, w, 0), c[2] = at(a, w, h), c[3] = at(b, w, h), c[4] = at(b, 0, h),
        c[5] = at(b, 0, 0);
    else
        c[0] = at(b, 0, 0), c[1] = at(b, w, 0), c[2] = at(a, w, 0), c[3] = at(a, w, h), c[4] = at(a, 0, h),
        c[5] = at(b, 0, h);
    // The bottom row is exclusive and includes the pen's height below the lower point.
    const int32_t top = std::min(a.v, b.v), bottom = std::max(a.v, b.v) + h;
    int n = 0;
    // These boxes are already cut to the surface, so clipping against them also keeps the writes
    // below within the pixels.
    const pixman_box32_t* boxes =
        pixman_region32_rectangles(const_cast<pixman_region32_t*>(hg_port_drawing_area(port)), &n);
    const uint32_t fore = hg_rgb_to_pixel(port->fore), back = hg_rgb_to_pixel(port->back);
    cairo_surface_flush(port->target);
    for (int32_t y = top; y < bottom; ++y) {
        int32_t from = INT32_MAX, to = INT32_MIN;
        // The row runs between the smallest and the largest column at which a side of the hull
        // crosses it; as the hull is convex, there is one run per row.
        for (int i = 0; i < 6; ++i) {
            hg_point p = c[i], q = c[(i + 1) % 6];
            // A horizontal side has no crossing, and its dv of zero would be a division by zero in
            // edge_column.
            if (p.v == q.v) continue;
            if (p.v > q.v) std::swap(p, q);
            // A side owns its top row but not its bottom one, so where two sides meet at a corner
            // the row belongs to the lower side.
            if (y < p.v || y >= q.v) continue;
            const int32_t x = edge_column(p, q, y);
            from = std::min(from, x);
            to = std::max(to, x);
        }
        // Nothing is painted when no column boundary falls between the two sides.
        if (from >= to) continue;
        auto* row = reinterpret_cast<uint32_t*>(port->surface.pixels + int64_t(y - port->top) * port->surface.stride);
        for (int k = 0; k < n; ++k) {
            if (y < boxes[k].y1 || y >= boxes[k].y2) continue;
            // Boxes do not overlap, so a pixel is written at most once per sweep.
            const int32_t x1 = std::max(from, boxes[k].x1), x2 = std::min(to, boxes[k].x2);
            for (int32_t x = x1; x < x2; ++x) row[x - port->left] = pattern_bit(paint.pattern, x, y) ? fore : back;
        }
    }
    cairo_surface_mark_dirty(port->target);
    hg_port_area_changed(port);
}

// A frame of an oval, round rectangle or rectangle: the band between the shape and the shape
// inset by the pen.
void draw_frame(hg_port* port, const hg_rect& r, int16_t ow, int16_t oh) {
    if (rect_empty(r) || !pen_visible(port)) return;
    // The inner corner oval shrinks by the pen on both sides: an oval 16 wide with a pen 3 wide
    // leaves 10, and never less than 0, because -1 is kept for the oval shape.
    frame_shape f{r,
                  inset(r, port->pen_size.h, port->pen_size.v),
                  ow,
                  oh,
                  int16_t(ow < 0 ? -1 : std::max(0, ow - 2 * port->pen_size.h)),
                  int16_t(oh < 0 ? -1 : std::max(0, oh - 2 * port->pen_size.v))};
    hg_port_path_paint(port, build_frame, &f, CAIRO_FILL_RULE_EVEN_ODD, verb_paint(port, HG_FRAME, nullptr));
}

} // namespace

// Takes the high byte of each 16-bit component and sets alpha to opaque, so 0x8000 becomes 0x80.
// Comparisons with pixels in pixel_pass rely on that constant alpha.
uint32_t hg_rgb_to_pixel(hg_rgb c) {
    return 0xFF000000u | (uint32_t(c.red >> 8) << 16) | (uint32_t(c.green >> 8) << 8) | uint32_t(c.blue >> 8);
}

// Black here means all bits set, which paints the fore colour in copy mode whatever that colour
// is.
hg_pattern hg_pattern_black() { return {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}; }
hg_pattern hg_pattern_white() { return {{0, 0, 0, 0, 0, 0, 0, 0}}; }

// Makes a port that draws into the caller's pixels. They are neither copied nor freed, so they
// must outlive the port. Returns null for a missing or empty surface, when memory runs out or when
// cairo refuses the surface, for example over its stride.
hg_port* hg_port_create(const hg_surface* surface, int16_t left, int16_t top) {
    if (!surface || !surface->pixels || surface->width <= 0 || surface->height <= 0) return nullptr;
    auto* port = new (std::nothrow) hg_port;
    if (!port) return nullptr;
    port->surface = *surface;
    port->left = left;
    port->top = top;
    port->target = cairo_image_surface_create_for_data(surface->pixels, CAIRO_FORMAT_ARGB32, surface->width,
                                                       surface->height, surface->stride);
    port->cr = cairo_create(port->target);
    // Cairo hands back error objects instead of null, and a failed surface shows in the status of
    // the context made from it, so this one test covers both calls.
    if (cairo_status(port->cr) != CAIRO_STATUS_SUCCESS) {
        hg_port_dispose(port);
        return nullptr;
    }
    // Port coordinate (left, top) becomes surface pixel (0, 0), so shapes can be given in port
    // coordinates throughout.
    cairo_translate(port->cr, -left, -top);
    cairo_set_antialias(port->cr, CAIRO_ANTIALIAS_NONE);
    port->pen_pattern = hg_pattern_black();
    port->back_pattern = hg_pattern_white();
    // The clip starts practically unlimited and the visible region as the surface's own rectangle,
    // so at first drawing reaches the whole surface.
    pixman_region32_init_rect(&port->clip.r, -HG_CLIP_WIDE, -HG_CLIP_WIDE, 2 * HG_CLIP_WIDE, 2 * HG_CLIP_WIDE);
    pixman_region32_init(&port->area.r);
    pixman_region32_init_rect(&port->visible.r, left, top, static_cast<unsigned>(surface->width),
                              static_cast<unsigned>(surface->height));
    return port;
}

void hg_port_dispose(hg_port* port) {
    if (!port) return;
    // Without this the current port would go on pointing at freed memory.
    if (current_port == port) current_port = nullptr;
    if (port->layout) g_object_unref(port->layout);
    if (port->pattern_source) cairo_pattern_destroy(port->pattern_source);
    if (port->pattern_surface) cairo_surface_destroy(port->pattern_surface);
    if (port->mask_cr) cairo_destroy(port->mask_cr);
    if (port->mask) cairo_surface_destroy(port->mask);
    if (port->cr) cairo_destroy(port->cr);
    if (port->target) cairo_surface_destroy(port->target);
    pixman_region32_fini(&port->clip.r);
    pixman_region32_fini(&port->visible.r);
    pixman_region32_fini(&port->area.r);
    delete port;
}

hg_surface hg_port_surface_get(const hg_port* port) { return port->surface; }

// The bounds in port coordinates: a left of 10 and a width of 100 give a right edge of 110.
hg_rect hg_port_rect_get(const hg_port* port) {
    return {port->top, port->left, int16_t(port->top + port->surface.height),
            int16_t(port->left + port->surface.width)};
}

// Points store v before h, hence the swapped order in the braces here and in hg_pen_location_set.
void hg_port_global_origin_set(hg_port* port, int16_t h, int16_t v) { port->global_origin = {v, h}; }
hg_point hg_port_global_origin_get(const hg_port* port) { return port->global_origin; }
void hg_current_port_set(hg_port* port) { current_port = port; }
hg_port* hg_current_port_get() { return current_port; }

void hg_pen_location_set(hg_port* port, int16_t h, int16_t v) { port->pen = {v, h}; }
hg_point hg_pen_location_get(const hg_port* port) { return port->pen; }
void hg_pen_size_set(hg_port* port, int16_t width, int16_t height) {
    // Negative sizes become 0, which pen_visible takes as a pen that draws nothing.
    port->pen_size = {std::max<int16_t>(height, 0), std::max<int16_t>(width, 0)};
}
hg_point hg_pen_size_get(const hg_port* port) { return port->pen_size; }
void hg_pen_pattern_set(hg_port* port, const hg_pattern& pattern) { port->pen_pattern = pattern; }
hg_pattern hg_pen_pattern_get(const hg_port* port) { return port->pen_pattern; }
// Source modes are stored as their pattern counterparts and unknown ones as copy. The painting
// code therefore meets only the five modes of the first group, and hg_pen_mode_get may return
// another value than was set.
void hg_pen_mode_set(hg_port* port, int16_t mode) {
    switch (mode) {
    case HG_MODE_PAT_COPY:
    case HG_MODE_PAT_OR:
    case HG_MODE_PAT_XOR:
    case HG_MODE_PAT_BIC:
    case HG_MODE_HILITE: port->pen_mode = mode; break;
    case HG_MODE_SRC_OR: port->pen_mode = HG_MODE_PAT_OR; break;
    case HG_MODE_SRC_XOR: port->pen_mode = HG_MODE_PAT_XOR; break;
    case HG_MODE_SRC_BIC: port->pen_mode = HG_MODE_PAT_BIC; break;
    default: port->pen_mode = HG_MODE_PAT_COPY; break;
    }
}
int16_t hg_pen_mode_get(const hg_port* port) { return port->pen_mode; }
// Resets the size, pattern and mode but leaves the pen's location and the colours alone.
void hg_pen_normal(hg_port* port) {
    port->pen_size = {1, 1};
    port->pen_pattern = hg_pattern_black();
    port->pen_mode = HG_MODE_PAT_COPY;
}
void hg_fore_color_set(hg_port* port, hg_rgb colour) { port->fore = colour; }
hg_rgb hg_fore_color_get(const hg_port* port) { return port->fore; }
void hg_back_color_set(hg_port* port, hg_rgb colour) { port->back = colour; }
hg_rgb hg_back_color_get(const hg_port* port) { return port->back; }
void hg_back_pattern_set(hg_port* port, const hg_pattern& pattern) { port->back_pattern = pattern; }
hg_pattern hg_back_pattern_get(const hg_port* port) { return port->back_pattern; }
void hg_hilite_color_set(hg_port* port, hg_rgb colour) { port->hilite = colour; }
hg_rgb hg_hilite_color_get(const hg_port* port) { return port->hilite; }

void hg_clip_rect_set(hg_port* port, const hg_rect& rect) {
    // Marks the cached drawing area as out of date; without it, pen_sweep_fill would go on
    // painting with the old clip.
    port->area_current = false;
    pixman_region32_fini(&port->clip.r);
    // An empty rectangle becomes an empty region, which stops all drawing.
    if (rect_empty(rect))
        pixman_region32_init(&port->clip.r);
    else
        pixman_region32_init_rect(&port->clip.r, rect.left, rect.top, unsigned(rect.right - rect.left),
                                  unsigned(rect.bottom - rect.top));
}
void hg_clip_region_set(hg_port* port, const hg_region* region) {
    port->area_current = false;
    // The region is copied, so the caller may change or dispose of its own afterwards.
    pixman_region32_copy(&port->clip.r, &region->r);
}
void hg_clip_region_get(const hg_port* port, hg_region* region) {
    pixman_region32_copy(&region->r, const_cast<pixman_region32_t*>(&port->clip.r));
}
void hg_visible_region_set(hg_port* port, const hg_region* region) {
    port->area_current = false;
    pixman_region32_copy(&port->visible.r, &region->r);
}
void hg_visible_region_get(const hg_port* port, hg_region* region) {
    pixman_region32_copy(&region->r, const_cast<pixman_region32_t*>(&port->visible.r));
}

// Computes the clip cut by the visible region and by the surface's rectangle, in port coordinates.
// The last cut lets the direct pixel writers index rows without bounds tests of their own. out
// must be an initialised region.
void hg_port_drawing_region(const hg_port* port, pixman_region32_t* out) {
    pixman_region32_intersect(out, const_cast<pixman_region32_t*>(&port->clip.r),
                              const_cast<pixman_region32_t*>(&port->visible.r));
    pixman_region32_intersect_rect(out, out, port->left, port->top, unsigned(port->surface.width),
                                   unsigned(port->surface.height));
}

// Returns the same area from a cache, recomputed at the first use after a region changed. The
// result belongs to the port and is overwritten by that recomputation.
const pixman_region32_t* hg_port_drawing_area(hg_port* port) {
    if (!port->area_current) {
        hg_port_drawing_region(port, &port->area.r);
        port->area_current = true;
    }
    return &port->area.r;
}

// Expects surface pixels, not port coordinates. The box is cut to the surface before it is turned
// into an address at 4 bytes per pixel, and an empty one is not reported.
void hg_port_pixels_changed(const hg_port* port, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const hg_surface& s = port->surface;
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, s.width);
    bottom = std::min(bottom, s.height);
    if (right <= left || bottom <= top) return;
    hs_pixels_changed(s.pixels + size_t(top) * size_t(s.stride) + size_t(left) * 4, s.stride, right - left,
                      bottom - top);
}

// Moves the bounding box of the area from port to surface coordinates. Without an area it reports
// the extents of the whole drawing area, which can be far larger than what was drawn. An empty
// region has equal edges and is dropped by the callee.
void hg_port_area_changed(hg_port* port, const pixman_region32_t* area) {
    const pixman_box32_t* box =
        pixman_region32_extents(const_cast<pixman_region32_t*>(area ? area : hg_port_drawing_area(port)));
    hg_port_pixels_changed(port, box->x1 - port->left, box->y1 - port->top, box->x2 - port->left, box->y2 - port->top);
}

// Cairo can only narrow a clip, so callers save the context before and restore it afterwards;
// otherwise the clips of successive calls would pile up. It also replaces the current path, so it
// must come before a shape is built.
void hg_port_clip_apply(const hg_port* port, cairo_t* cr) {
    pixman_region32_t area;
    pixman_region32_init(&area);
    hg_port_drawing_region(port, &area);
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(&area, &n);
    cairo_new_path(cr);
    for (int i = 0; i < n; ++i)
        cairo_rectangle(cr, boxes[i].x1, boxes[i].y1, boxes[i].x2 - boxes[i].x1, boxes[i].y2 - boxes[i].y1);
    // With no boxes, a rectangle of zero size makes a clip that lets nothing through.
    if (n == 0) cairo_rectangle(cr, 0, 0, 0, 0);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr);
    pixman_region32_fini(&area);
}

void hg_port_cairo_draw(hg_port* port, void (*draw)(cairo_t* cr, void* user), void* user) {
    if (!port || !draw) return;
    cairo_t* cr = port->cr;
    cairo_save(cr);
    hg_port_clip_apply(port, cr);
    cairo_new_path(cr);
    // The callback draws in port coordinates, already clipped, and the restore undoes whatever it
    // changes in the context's state.
    draw(cr, user);
    cairo_restore(cr);
    cairo_surface_flush(port->target);
    hg_port_area_changed(port);
}

void hg_port_path_paint(hg_port* port, void (*build)(cairo_t*, const void*), const void* shape, cairo_fill_rule_t rule,
                        const hg_paint& paint) {
    // These two modes depend on the pixel already there and need exact arithmetic, so they bypass
    // cairo's operators.
    if (paint.mode == HG_MODE_PAT_XOR || paint.mode == HG_MODE_HILITE) {
        pixel_pass(port, build, shape, rule, paint);
        return;
    }
    cairo_t* cr = port->cr;
    cairo_save(cr);
    bool nothing = false;
    // The solid case is tried first. A pattern that paints nothing also returns true there, which
    // skips building a tile for it.
    if (!solid_source_set(port, paint, cr, &nothing)) cairo_set_source(cr, pattern_source(port, paint));
    if (nothing) {
        cairo_restore(cr);
        return;
    }
    hg_port_clip_apply(port, cr);
    cairo_new_path(cr);
    build(cr, shape);
    cairo_set_fill_rule(cr, rule);
    // Copy replaces the pixels within the shape. Or and bic go over them, so transparent tile
    // pixels keep the destination: an or pattern row of 0xAA paints every other column and leaves
    // those between untouched.
    cairo_set_operator(cr, paint.mode == HG_MODE_PAT_COPY ? CAIRO_OPERATOR_SOURCE : CAIRO_OPERATOR_OVER);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_flush(port->target);
    hg_port_area_changed(port);
}

void hg_line_to(hg_port* port, int16_t h, int16_t v) {
    hg_point ends[2] = {port->pen, {v, h}};
    // The pen moves even when it is too small to draw, so a chain of calls keeps its position.
    port->pen = {v, h};
    if (!pen_visible(port)) return;
    const hg_paint paint = verb_paint(port, HG_FRAME, nullptr);
    if (paint.mode == HG_MODE_PAT_COPY) {
        pen_sweep_fill(port, ends[0], ends[1], paint);
        return;
    }
    lines_shape l{ends, 2, port->pen_size};
    hg_port_path_paint(port, build_lines, &l, CAIRO_FILL_RULE_WINDING, paint);
}

// ends must hold 2 * segments points, and the pen is left at the last of them.
void hg_lines_draw(hg_port* port, const hg_point* ends, int32_t segments) {
    if (segments <= 0) return;
    port->pen = ends[2 * segments - 1];
    if (!pen_visible(port)) return;
    const hg_paint paint = verb_paint(port, HG_FRAME, nullptr);
    const bool inverting = paint.mode == HG_MODE_PAT_XOR || paint.mode == HG_MODE_HILITE;
    // In one path, overlapping segments are united and a shared pixel is painted once. XOR and
    // highlight must change it once per segment, as separate hg_line_to calls do, so they take one
    // path per segment: 5 segments make 5 passes there and a single one otherwise.
    for (int32_t first = 0; first < segments; first += inverting ? 1 : segments) {
        segments_shape s{ends + 2 * first, inverting ? 1 : segments, port->pen_size};
        hg_port_path_paint(port, build_segments, &s, CAIRO_FILL_RULE_WINDING, paint);
    }
}

void hg_rect_draw(hg_port* port, const hg_rect& rect, hg_verb verb, const hg_pattern* fill) {
    if (rect_empty(rect)) return;
    const hg_point pen = port->pen_size;
    // A rectangle narrower or lower than the pen would put the far corners before the near ones
    // and draw outside itself, so it goes to draw_frame.
    if (verb == HG_FRAME && port->pen_mode == HG_MODE_PAT_COPY && pen_visible(port) &&
        rect.right - rect.left >= pen.h && rect.bottom - rect.top >= pen.v) {
        // The band inside the rectangle is its four sides drawn with the pen.
        const hg_paint paint = verb_paint(port, HG_FRAME, nullptr);
        // The pen extends right and down from its point, so the far corners move in by its size: a
        // rectangle from 0 to 10 with a pen of 1 has corners at 0 and 9.
        const hg_point corners[4] = {{rect.top, rect.left},
                                     {rect.top, int16_t(rect.right - pen.h)},
                                     {int16_t(rect.bottom - pen.v), int16_t(rect.right - pen.h)},
                                     {int16_t(rect.bottom - pen.v), rect.left}};
        // Sides overlap at the corners, which changes nothing in copy mode. XOR would flip those
        // pixels twice, one reason why other modes use draw_frame.
        for (int i = 0; i < 4; ++i) pen_sweep_fill(port, corners[i], corners[(i + 1) % 4], paint);
        return;
    }
    if (verb == HG_FRAME) {
        draw_frame(port, rect, 0, 0);
        return;
    }
    rect_shape s{rect};
    hg_port_path_paint(port, build_rect, &s, CAIRO_FILL_RULE_WINDING, verb_paint(port, verb, fill));
}

void hg_oval_draw(hg_port* port, const hg_rect& rect, hg_verb verb, const hg_pattern* fill) {
    if (rect_empty(rect)) return;
    if (verb == HG_FRAME) {
        // The -1 tells draw_frame to build ovals rather than rounded corners.
        draw_frame(port, rect, -1, -1);
        return;
    }
    oval_shape s{rect};
    hg_port_path_paint(port, build_oval, &s, CAIRO_FILL_RULE_WINDING, verb_paint(port, verb, fill));
}

void hg_round_rect_draw(hg_port* port, const hg_rect& rect, int16_t oval_width, int16_t oval_height, hg_verb verb,
                        const hg_pattern* fill) {
    if (rect_empty(rect)) return;
    // A negative size has to become 0 here, or draw_frame would take it as the mark for an oval.
    oval_width = std::max<int16_t>(oval_width, 0);
    oval_height = std::max<int16_t>(oval_height, 0);
    if (verb == HG_FRAME) {
        draw_frame(port, rect, oval_width, oval_height);
        return;
    }
    frame_shape s{rect, {}, oval_width, oval_height, 0, 0};
    hg_port_path_paint(port, build_round_rect, &s, CAIRO_FILL_RULE_WINDING, verb_paint(port, verb, fill));
}

void hg_arc_draw(hg_port* port, const hg_rect& rect, int16_t start_angle, int16_t arc_angle, hg_verb verb,
                 const hg_pattern* fill) {
    if (rect_empty(rect) || arc_angle == 0) return;
    // A full turn or more is drawn as an oval, which has no seam or centre lines where the ends
    // meet.
    if (arc_angle >= 360 || arc_angle <= -360) {
        hg_oval_draw(port, rect, verb, fill);
        return;
    }
    // Twelve o'clock clockwise to cairo's three o'clock clockwise (y grows downwards).
    double a0 = (start_angle - 90) * PI / 180, a1 = (start_angle + arc_angle - 90) * PI / 180;
    // A start of 0 and an arc of 90 give a0 = -PI/2 and a1 = 0, the top right quarter. A negative
    // arc_angle puts a1 below a0, and build_arc then runs anticlockwise.
    if (verb == HG_FRAME) {
        if (!pen_visible(port)) return;
        arc_shape s{rect, inset(rect, port->pen_size.h, port->pen_size.v), a0, a1, false};
        hg_port_path_paint(port, build_arc, &s, CAIRO_FILL_RULE_WINDING, verb_paint(port, verb, fill));
        return;
    }
    arc_shape s{rect, {}, a0, a1, true};
    hg_port_path_paint(port, build_arc, &s, CAIRO_FILL_RULE_WINDING, verb_paint(port, verb, fill));
}

void hg_polygon_draw(hg_port* port, const hg_point* points, int32_t count, hg_verb verb, const hg_pattern* fill) {
    if (!points || count < 1) return;
    if (verb == HG_FRAME) {
        if (!pen_visible(port)) return;
        // The frame is an open chain: no line is added from the last point to the first, so
        // callers repeat the first point to close it. The other verbs close the outline by
        // themselves.
        lines_shape l{points, count, port->pen_size};
        hg_port_path_paint(port, build_lines, &l, CAIRO_FILL_RULE_WINDING, verb_paint(port, verb, fill));
        port->pen = points[count - 1];
        return;
    }
    points_shape s{points, count};
    // Under the even-odd rule, areas that a self-crossing outline encloses twice stay unpainted.
    hg_port_path_paint(port, build_polygon, &s, CAIRO_FILL_RULE_EVEN_ODD, verb_paint(port, verb, fill));
}

void hg_region_draw(hg_port* port, const hg_region* region, hg_verb verb, const hg_pattern* fill) {
    if (!region || !pixman_region32_not_empty(const_cast<pixman_region32_t*>(&region->r))) return;
    if (verb == HG_FRAME) {
        if (!pen_visible(port)) return;
        // The frame is the region less a copy inset by the pen. If either helper region cannot be
        // made, nothing is drawn.
        hg_region* inner = hg_region_create();
        hg_region* band = hg_region_create();
        if (inner && band) {
            hg_region_copy(region, inner);
            hg_region_inset(inner, port->pen_size.h, port->pen_size.v);
            hg_region_difference(region, inner, band);
            region_shape s{&band->r};
            hg_port_path_paint(port, build_region, &s, CAIRO_FILL_RULE_WINDING, verb_paint(port, verb, fill));
        }
        hg_region_dispose(inner);
        hg_region_dispose(band);
        return;
    }
    region_shape s{&region->r};
    hg_port_path_paint(port, build_region, &s, CAIRO_FILL_RULE_WINDING, verb_paint(port, verb, fill));
}

namespace {

constexpr int16_t MODE_ALPHA_OVER = -1; // source composited over the destination by its alpha

// Copies source_rect onto dest_rect within the destination's drawing area and the mask, which is
// in the destination's coordinates. Plain and alpha copies of equal size go row by row; scaled
// ones and the other modes go pixel by pixel. Destination pixels whose source falls outside the
// source surface keep their value.
void copy_pixels(const hg_port* source, hg_port* dest, const hg_rect& source_rect, const hg_rect& dest_rect,
                 int16_t mode, const hg_region* mask) {
    if (!source || !dest || rect_empty(source_rect) || rect_empty(dest_rect)) return;
    pixman_region32_t area;
    pixman_region32_init(&area);
    hg_port_drawing_region(dest, &area);
    pixman_region32_intersect_rect(&area, &area, dest_rect.left, dest_rect.top,
                                   unsigned(dest_rect.right - dest_rect.left),
                                   unsigned(dest_rect.bottom - dest_rect.top));
    if (mask) pixman_region32_intersect(&area, &area, const_cast<pixman_region32_t*>(&mask->r));
    const hg_surface& src = source->surface;
    const int32_t sw = source_rect.right - source_rect.left, sh = source_rect.bottom - source_rect.top;
    const int32_t dw = dest_rect.right - dest_rect.left, dh = dest_rect.bottom - dest_rect.top;
    // One surface with overlapping areas reads from a copy taken first.
    std::vector<uint8_t> copy;
    const uint8_t* src_pixels = src.pixels;
    // The whole surface is copied, not just source_rect; this spares working out an order of rows
    // and columns that never reads a pixel already written.
    if (src.pixels == dest->surface.pixels) {
        copy.assign(src.pixels, src.pixels + size_t(src.stride) * size_t(src.height));
        src_pixels = copy.data();
    }
    cairo_surface_flush(dest->target);
    const uint32_t back = hg_rgb_to_pixel(dest->back);
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(&area, &n);
    if ((mode == HG_MODE_SRC_COPY || mode == MODE_ALPHA_OVER) && sw == dw && sh == dh) {
        // Unscaled copies (off-screen buffers to their windows) move whole rows; unscaled
        // pictures over a port skip their clear pixels and copy their opaque ones.
        const int32_t shift = source_rect.left - dest_rect.left - source->left; // source column of dest x: x + shift
        for (int i = 0; i < n; ++i) {
            // Keeps x + shift within the source: a shift of -5 and a width of 100 limit x to 5 up
            // to 105.
            const int32_t x1 = std::max(boxes[i].x1, -shift), x2 = std::min(boxes[i].x2, src.width - shift);
            if (x1 >= x2) continue;
            const int32_t sx = x1 + shift;
            for (int32_t y = boxes[i].y1; y < boxes[i].y2; ++y) {
                const int32_t sy = source_rect.top + (y - dest_rect.top) - source->top;
                if (sy < 0 || sy >= src.height) continue;
                uint8_t* to = dest->surface.pixels + (y - dest->top) * dest->surface.stride + (x1 - dest->left) * 4;
                const uint8_t* from = src_pixels + sy * src.stride + sx * 4;
                if (mode == HG_MODE_SRC_COPY) {
                    std::memcpy(to, from, size_t(x2 - x1) * 4);
                    continue;
                }
                auto* d = reinterpret_cast<uint32_t*>(to);
                const auto* p = reinterpret_cast<const uint32_t*>(from);
                for (int32_t k = 0; k < x2 - x1; ++k) {
                    const uint32_t alpha = p[k] >> 24;
                    if (alpha == 0xFF) {
                        d[k] = p[k];
                    } else if (alpha != 0) {
                        uint32_t out = 0;
                        for (int shift_bits = 0; shift_bits < 32; shift_bits += 8) {
                            // The source colours are premultiplied by alpha, so they are added as
                            // they are and only the destination is scaled, with 127 added for
                            // rounding. A source channel of 64 at alpha 128 over 255 gives 64 +
                            // (255 * 127 + 127) / 255 = 191.
                            const uint32_t c = ((p[k] >> shift_bits) & 0xFF) +
                                               (((d[k] >> shift_bits) & 0xFF) * (255 - alpha) + 127) / 255;
                            // The cap keeps a sum above 255 from carrying into the next channel.
                            out |= std::min<uint32_t>(c, 255) << shift_bits;
                        }
                        d[k] = out;
                    }
                }
            }
        }
        cairo_surface_mark_dirty(dest->target);
        hg_port_area_changed(dest, &area);
        pixman_region32_fini(&area);
        return;
    }
    for (int i = 0; i < n; ++i) {
        for (int32_t y = boxes[i].y1; y < boxes[i].y2; ++y) {
            // Picks a source row by integer division, without smoothing: scaling 10 rows to 20,
            // destination row 7 reads source row 3. The offset is never negative, as the area was
            // cut to dest_rect.
            int32_t sy = source_rect.top + (y - dest_rect.top) * sh / dh - source->top;
            if (sy < 0 || sy >= src.height) continue;
            auto* drow = reinterpret_cast<uint32_t*>(dest->surface.pixels + (y - dest->top) * dest->surface.stride);
            const auto* srow = reinterpret_cast<const uint32_t*>(src_pixels + sy * src.stride);
            for (int32_t x = boxes[i].x1; x < boxes[i].x2; ++x) {
                int32_t sx = source_rect.left + (x - dest_rect.left) * sw / dw - source->left;
                if (sx < 0 || sx >= src.width) continue;
                uint32_t s = srow[sx];
                uint32_t& d = drow[x - dest->left];
                // Alpha is left out of the test, so a clear white pixel counts as white too. White
                // acts as see-through in the or and bic modes.
                bool white = (s & 0x00FFFFFFu) == 0x00FFFFFFu;
                switch (mode) {
                case HG_MODE_SRC_OR:
                    if (!white) d = s;
                    break;
                case HG_MODE_SRC_BIC:
                    // The source serves only as a stencil here: each of its pixels that is not
                    // white lays down the destination's back colour.
                    if (!white) d = back;
                    break;
                // White source pixels change nothing, coloured ones flip the bits they lack, and
                // the destination's alpha stays.
                case HG_MODE_SRC_XOR: d ^= (~s) & 0x00FFFFFFu; break; // black source bits invert
                case MODE_ALPHA_OVER: {
                    const uint32_t keep = 255 - (s >> 24);
                    uint32_t out = 0;
                    for (int shift = 0; shift < 32; shift += 8) {
                        uint32_t c = ((s >> shift) & 0xFF) + (((d >> shift) & 0xFF) * keep + 127) / 255;
                        out |= std::min<uint32_t>(c, 255) << shift;
                    }
                    d = out;
                    break;
                }
                // Plain copies that need scaling end up here, as does a mode that is not listed.
                default: d = s; break;
                }
            }
        }
    }
    cairo_surface_mark_dirty(dest->target);
    hg_port_area_changed(dest, &area);
    pixman_region32_fini(&area);
}

} // namespace

void hg_copy_bits(const hg_port* source, hg_port* dest, const hg_rect& source_rect, const hg_rect& dest_rect,
                  int16_t mode, const hg_region* mask) {
    copy_pixels(source, dest, source_rect, dest_rect, mode, mask);
}

void hg_copy_bits_over(const hg_port* source, hg_port* dest, const hg_rect& source_rect, const hg_rect& dest_rect) {
    copy_pixels(source, dest, source_rect, dest_rect, MODE_ALPHA_OVER, nullptr);
}

void hg_surface_over(const hg_surface* source, hg_port* dest, const hg_rect& dest_rect) {
    if (!source || !source->pixels || source->width <= 0 || source->height <= 0) return;
    // Only the copy reads the source port: its surface and origin, no cairo context.
    hg_port reader;
    reader.surface = *source;
    copy_pixels(&reader, dest, {0, 0, int16_t(source->height), int16_t(source->width)}, dest_rect, MODE_ALPHA_OVER,
                nullptr);
}

// Moves the pixels of rect within rect: what would land outside is dropped, and the strip left
// behind keeps its old pixels for the caller to repaint. The clip and visible region are not
// consulted.
void hg_pixels_scroll(hg_port* port, const hg_rect& rect, int16_t dh, int16_t dv) {
    if (!port || rect_empty(rect)) return;
    const hg_surface& s = port->surface;
    // The rect in surface pixels, cut to the surface; then where its moved pixels land in it.
    const int32_t top = std::max<int32_t>(rect.top - port->top, 0),
                  bottom = std::min<int32_t>(rect.bottom - port->top, s.height);
    const int32_t left = std::max<int32_t>(rect.left - port->left, 0),
                  right = std::min<int32_t>(rect.right - port->left, s.width);
    // Intersects the rectangle with its moved self. Rows 0 to 100 moved by dv = 10 land in rows 10
    // to 100; a move by the full height or more leaves nothing to do.
    const int32_t to_top = std::max(top, top + dv), to_bottom = std::min(bottom, bottom + dv);
    const int32_t to_left = std::max(left, left + dh), to_right = std::min(right, right + dh);
    if (to_top >= to_bottom || to_left >= to_right) return;
    cairo_surface_flush(port->target);
    const size_t bytes = size_t(to_right - to_left) * 4;
    // Rows are taken in the order that never reads a row already written.
    const int32_t rows = to_bottom - to_top;
    for (int32_t i = 0; i < rows; ++i) {
        // Moving down starts at the bottom: with dv = 10, row 99 takes row 89 before row 89 is
        // overwritten by row 79.
        const int32_t y = dv > 0 ? to_bottom - 1 - i : to_top + i;
        uint8_t* to = s.pixels + size_t(y) * size_t(s.stride) + size_t(to_left) * 4;
        const uint8_t* from = s.pixels + size_t(y - dv) * size_t(s.stride) + size_t(to_left - dh) * 4;
        // With dv at 0 the source and target overlap within one row, which memmove allows and
        // memcpy does not.
        std::memmove(to, from, bytes);
    }
    cairo_surface_mark_dirty(port->target);
    hg_port_pixels_changed(port, to_left, to_top, to_right, to_bottom);
}

// Loads a PNG as premultiplied 32-bit pixels with rows packed at width * 4 bytes. The caller
// releases them with hg_png_free. On failure it returns null and leaves width and height
// untouched.
uint8_t* hg_png_load(const char* path, int32_t* width, int32_t* height) {
    if (!path || !width || !height) return nullptr;
    cairo_surface_t* image = cairo_image_surface_create_from_png(path);
    uint8_t* pixels = nullptr;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
        // Cairo may load a PNG in another image format, so it is repainted into a known one. The
        // SOURCE operator carries the alpha over unchanged.
        cairo_surface_t* bgra = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(bgra);
        cairo_set_source_surface(cr, image, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(bgra);
        pixels = new (std::nothrow) uint8_t[size_t(w) * size_t(h) * 4 + 1];
        if (pixels) {
            const uint8_t* data = cairo_image_surface_get_data(bgra);
            const int stride = cairo_image_surface_get_stride(bgra);
            // Rows are copied one at a time because cairo's stride may include padding that the
            // result does not have.
            for (int y = 0; y < h; ++y)
                std::memcpy(pixels + size_t(y) * size_t(w) * 4, data + y * stride, size_t(w) * 4);
            *width = w;
            *height = h;
        }
        cairo_surface_destroy(bgra);
    }
    cairo_surface_destroy(image);
    return pixels;
}

// The array came from new[] in hg_png_load, so it has to go through delete[]; null is allowed.
void hg_png_free(uint8_t* pixels) { delete[] pixels; }

bool hg_png_write(const char* path, const hg_surface* surface) {
    if (!path || !surface || !surface->pixels) return false;
    // Wraps the caller's pixels without copying them, so destroying the image leaves them alone.
    cairo_surface_t* image = cairo_image_surface_create_for_data(surface->pixels, CAIRO_FORMAT_ARGB32, surface->width,
                                                                 surface->height, surface->stride);
    const bool written = cairo_surface_write_to_png(image, path) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(image);
    return written;
}

// Encodes into memory, replacing what out held. After a failure out may contain the first part of
// a PNG, so only a true result makes it usable.
bool hg_png_encode(const hg_surface* surface, std::vector<uint8_t>* out) {
    if (!surface || !surface->pixels || !out) return false;
    cairo_surface_t* image = cairo_image_surface_create_for_data(surface->pixels, CAIRO_FORMAT_ARGB32, surface->width,
                                                                 surface->height, surface->stride);
    out->clear();
    const auto append = [](void* closure, const unsigned char* data, unsigned int length) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(closure);
        // The callback is called from cairo's C code, which an exception must not pass through.
        // Running out of memory becomes a status instead, which ends the encoding and makes the
        // result false.
        try {
            bytes->insert(bytes->end(), data, data + length);
        } catch (const std::bad_alloc&) {
            return CAIRO_STATUS_NO_MEMORY;
        }
        return CAIRO_STATUS_SUCCESS;
    };
    const bool written = cairo_surface_write_to_png_stream(image, append, out) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(image);
    return written;
}

// Describes the port's pixels without copying them, so the result is valid only as long as the
// surface's memory.
hg_pixmap hg_port_pixmap_get(const hg_port* port) {
    hg_pixmap map{};
    map.base_address = port->surface.pixels;
    // The top bit is set as a flag and the low 15 bits hold the stride: 400 bytes per row give
    // 0x8190.
    map.row_bytes = int16_t(0x8000 | (port->surface.stride & 0x7FFF));
    map.bounds = hg_port_rect_get(port);
    map.pixel_type = HG_PIXEL_TYPE_DIRECT;
    map.pixel_size = 32;
    map.component_count = 4;
    map.component_size = 8;
    map.pixel_format = ('B' << 24) | ('G' << 16) | ('R' << 8) | 'A';
    map.h_resolution = 72 << 16;
    map.v_resolution = 72 << 16;
    return map;
}
