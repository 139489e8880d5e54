// The graphics manager's drawing side: rectangles, lines, ovals and arcs, text and text
// fitting in the current port.
#include <algorithm>
#include <cstring>
#include <string>

#include "core/strings.h"
#include "host/resources/resources.h"
#include "platform/graphics_manager.h"

namespace {

// Takes a centre and two radii and gives the box in top, left, bottom, right order: h 100, v 50
// with radii 20 and 10 becomes 40, 80, 60, 120.
hg_rect oval_rect(int16_t h, int16_t v, int16_t rh, int16_t rv) {
    return {int16_t(v - rv), int16_t(h - rh), int16_t(v + rv), int16_t(h + rh)};
}

// The shared path of frame, fill, clear and invert: without a current port, or with a null
// rectangle, nothing is drawn.
void rect_verb(const gm_2d_rect_type* rect, hg_verb verb) {
    hg_port* port = hg_current_port_get();
    if (port && rect) hg_rect_draw(port, gm_rect_to_hg(*rect), verb);
}

// The scan stops at 32767 so that the result fits the 16-bit length the text calls take. Null text
// counts as length 0.
int16_t length_of(const char* text) { return text ? static_cast<int16_t>(strnlen(text, 32767)) : 0; }

} // namespace

// ---- rectangles ----

void gm_2d_rect_inset(gm_2d_rect_type* rect, int16_t dh, int16_t dv) {
    // Both opposite edges move, so the size changes by twice the inset: left 0 and right 100 with
    // dh 10 become 10 and 90. Negative values grow the rectangle. Edges may cross when the inset
    // is over half the size, and gm_2d_rect_empty then reports the result as empty.
    rect->top = int16_t(rect->top + dv);
    rect->bottom = int16_t(rect->bottom - dv);
    rect->left = int16_t(rect->left + dh);
    rect->right = int16_t(rect->right - dh);
}

void gm_2d_rect_offset(gm_2d_rect_type* rect, int16_t dh, int16_t dv) {
    rect->top = int16_t(rect->top + dv);
    rect->bottom = int16_t(rect->bottom + dv);
    rect->left = int16_t(rect->left + dh);
    rect->right = int16_t(rect->right + dh);
}

void gm_2d_rect_flip(gm_2d_rect_type* rect) {
    // Exchanges the two axes, so width and height trade places: top 1, left 2, bottom 3, right 4
    // becomes 2, 1, 4, 3.
    std::swap(rect->top, rect->left);
    std::swap(rect->bottom, rect->right);
}

bool gm_2d_rect_intersect(const gm_2d_rect_type* a, const gm_2d_rect_type* b, gm_2d_rect_type* out) {
    // The result is worked out in a local before out is written, so out may point at either input.
    const gm_2d_rect_type r{std::max(a->top, b->top), std::max(a->left, b->left), std::min(a->bottom, b->bottom),
                            std::min(a->right, b->right)};
    // Rectangles that only touch have no common area: bottom 10 of one against top 10 of the other
    // counts as empty. Callers then get four zeros, not an inverted rectangle.
    if (gm_2d_rect_empty(&r)) {
        *out = {0, 0, 0, 0};
        return false;
    }
    *out = r;
    return true;
}

// Inputs are not tested for emptiness, so their coordinates count all the same: 0, 0, 0, 0 joined
// with 10, 10, 20, 20 gives 0, 0, 20, 20.
void gm_2d_rect_union(const gm_2d_rect_type* a, const gm_2d_rect_type* b, gm_2d_rect_type* out) {
    *out = {std::min(a->top, b->top), std::min(a->left, b->left), std::max(a->bottom, b->bottom),
            std::max(a->right, b->right)};
}

bool gm_2d_rect_empty(const gm_2d_rect_type* rect) { return rect->bottom <= rect->top || rect->right <= rect->left; }

bool gm_2d_rect_equal_f(const gm_2d_rect_type* a, const gm_2d_rect_type* b) {
    return a->top == b->top && a->left == b->left && a->bottom == b->bottom && a->right == b->right;
}

// The top and left edges belong to the rectangle, the bottom and right ones do not, so two
// rectangles that share an edge never both claim a point.
bool gm_2d_point_in_rect(gm_2d_point_type point, const gm_2d_rect_type* rect) {
    return point.v >= rect->top && point.v < rect->bottom && point.h >= rect->left && point.h < rect->right;
}

void gm_2d_rect_frame(const gm_2d_rect_type* rect) { rect_verb(rect, HG_FRAME); }
void gm_2d_rect_fill(const gm_2d_rect_type* rect) { rect_verb(rect, HG_PAINT); }
void gm_2d_rect_clear(const gm_2d_rect_type* rect) { rect_verb(rect, HG_ERASE); }
void gm_2d_rect_invert(const gm_2d_rect_type* rect) { rect_verb(rect, HG_INVERT); }

void gm_2d_rect_hilite(const gm_2d_rect_type* rect) {
    hg_port* port = hg_current_port_get();
    if (!port || !rect) return;
    // The pen's pattern and mode belong to the port and outlive this call, so both are saved here
    // and put back after the paint. Otherwise later drawing would go on in hilite mode.
    const hg_pattern pattern = hg_pen_pattern_get(port);
    const int16_t mode = hg_pen_mode_get(port);
    hg_pen_pattern_set(port, hg_pattern_black());
    hg_pen_mode_set(port, HG_MODE_HILITE);
    hg_rect_draw(port, gm_rect_to_hg(*rect), HG_PAINT);
    hg_pen_pattern_set(port, pattern);
    hg_pen_mode_set(port, mode);
}

// Adds the port's global origin, and gm_2d_point_global_to_local takes the same origin away. With
// no port the point stays as it was.
void gm_2d_point_local_to_global(gm_2d_point_type* point) {
    hg_port* port = hg_current_port_get();
    if (!port || !point) return;
    const hg_point origin = hg_port_global_origin_get(port);
    point->h = int16_t(point->h + origin.h);
    point->v = int16_t(point->v + origin.v);
}

void gm_2d_point_global_to_local(gm_2d_point_type* point) {
    hg_port* port = hg_current_port_get();
    if (!port || !point) return;
    const hg_point origin = hg_port_global_origin_get(port);
    point->h = int16_t(point->h - origin.h);
    point->v = int16_t(point->v - origin.v);
}

void gm_2d_rect_local_to_global(gm_2d_rect_type* rect) {
    hg_port* port = hg_current_port_get();
    if (!port || !rect) return;
    const hg_point origin = hg_port_global_origin_get(port);
    // Offsetting by the origin moves all four edges alike, so the size is kept.
    gm_2d_rect_offset(rect, origin.h, origin.v);
}

// ---- lines, ovals and arcs ----

void gm_2d_move_to(int16_t h, int16_t v) {
    if (hg_port* port = hg_current_port_get()) hg_pen_location_set(port, h, v);
}

// Moves the pen relative to where it stands and draws nothing; gm_2d_line does the same sum but
// draws to the new place.
void gm_2d_move(int16_t dh, int16_t dv) {
    hg_port* port = hg_current_port_get();
    if (!port) return;
    const hg_point pen = hg_pen_location_get(port);
    hg_pen_location_set(port, int16_t(pen.h + dh), int16_t(pen.v + dv));
}

void gm_2d_line_to(int16_t h, int16_t v) {
    if (hg_port* port = hg_current_port_get()) hg_line_to(port, h, v);
}

// Segment s runs from ends[2s] to ends[2s + 1], so the array must hold twice as many points as
// segments. A count of zero or less draws nothing.
void gm_2d_segments_draw(const gm_2d_point_type* ends, int32_t segments) {
    hg_port* port = hg_current_port_get();
    if (!port || !ends) return;
    // Taken a run at a time into the graphics layer's points.
    constexpr int32_t RUN = 128;
    // A fixed buffer of 256 points avoids allocation whatever the count: 300 segments go out as
    // runs of 128, 128 and 44.
    hg_point points[2 * RUN];
    for (int32_t first = 0; first < segments; first += RUN) {
        const int32_t n = std::min(RUN, segments - first);
        // The points are copied field by field, v first, because the two point types are distinct.
        for (int32_t i = 0; i < 2 * n; ++i) points[i] = {ends[2 * first + i].v, ends[2 * first + i].h};
        hg_lines_draw(port, points, n);
    }
}

void gm_2d_line(int16_t dh, int16_t dv) {
    hg_port* port = hg_current_port_get();
    if (!port) return;
    const hg_point pen = hg_pen_location_get(port);
    // The end is counted from the pen: a pen at h 10, v 20 with dh 5 and dv -3 draws to h 15, v
    // 17.
    hg_line_to(port, int16_t(pen.h + dh), int16_t(pen.v + dv));
}

void gm_2d_circle_frame(int16_t h, int16_t v, int16_t radius) { gm_2d_oval_frame(h, v, radius, radius); }
void gm_2d_circle_fill(int16_t h, int16_t v, int16_t radius) { gm_2d_oval_fill(h, v, radius, radius); }

void gm_2d_oval_frame(int16_t h, int16_t v, int16_t radius_h, int16_t radius_v) {
    if (hg_port* port = hg_current_port_get()) hg_oval_draw(port, oval_rect(h, v, radius_h, radius_v), HG_FRAME);
}

void gm_2d_oval_fill(int16_t h, int16_t v, int16_t radius_h, int16_t radius_v) {
    if (hg_port* port = hg_current_port_get()) hg_oval_draw(port, oval_rect(h, v, radius_h, radius_v), HG_PAINT);
}

// The callers' angles count from three o'clock; the drawing layer's from twelve, clockwise.
void gm_2d_arc_frame(int16_t h, int16_t v, int16_t radius, float start, float end) {
    hg_port* port = hg_current_port_get();
    if (!port) return;
    const auto platform_start = static_cast<int16_t>(-(start + 180));
    // The drawing layer is given a sweep, not an end angle: start 30 and end 120 pass -90. The
    // cast drops fractions of a degree.
    const auto platform_arc = static_cast<int16_t>(-(end - start));
    hg_arc_draw(port, oval_rect(h, v, radius, radius), platform_start, platform_arc, HG_FRAME);
}

// ---- text ----

int16_t gm_2d_text_measure_f(const char* text, int16_t length) {
    hg_port* port = hg_current_port_get();
    return port && text ? hg_text_measure(port, text, length) : 0;
}

// Null text is harmless here, since length_of gives 0 and the measure below it returns 0.
int16_t gm_2d_str_measure_f(const char* text) { return gm_2d_text_measure_f(text, length_of(text)); }

void gm_2d_text_draw(const char* text, int16_t length) {
    if (hg_port* port = hg_current_port_get(); port && text) hg_text_draw(port, text, length);
}

void gm_2d_str_draw(const char* text) { gm_2d_text_draw(text, length_of(text)); }

void gm_2d_str_draw_to_fit(const char* text, int16_t width, bool cut) {
    hg_port* port = hg_current_port_get();
    if (!port || !text) return;
    // Condensed style is tried before any text is cut. Text exactly as wide as the limit counts as
    // too wide.
    if (gm_2d_str_measure_f(text) >= width) gm_text_style_set(GM_STYLE_CONDENSED);
    // Measured afresh because the style may just have changed, and with it the width.
    if (gm_2d_str_measure_f(text) < width) {
        gm_2d_str_draw(text);
    } else {
        // Cut a whole character at a time (a wide character is several bytes), the last one
        // kept giving way to an ellipsis.
        std::string shown(text, strnlen(text, 255));
        bool draw = true;
        // Each pass drops the last character and turns the new last one into the ellipsis: Hello
        // becomes Hel plus ellipsis, then He plus ellipsis, until the width is under the limit.
        while (cut && !shown.empty() && gm_2d_text_measure_f(shown.data(), int16_t(shown.size())) >= width) {
            const size_t last = hr_text_char_start_before(shown.data(), shown.size());
            // One character is left, perhaps the ellipsis itself, and even that is too wide, so
            // nothing is drawn.
            if (last == 0) {
                draw = false;
                break;
            }
            shown.erase(last);
            shown.replace(hr_text_char_start_before(shown.data(), shown.size()), std::string::npos, 1,
                          static_cast<char>(GM_ELLIPSIS));
        }
        if (draw) gm_2d_text_draw(shown.data(), int16_t(shown.size()));
    }
    // The style ends as plain whatever it was on entry, so a caller using another style must set
    // it again.
    gm_text_style_set(GM_STYLE_PLAIN);
}

// Printed pages and the screen alike draw the text turned about its centre point; the
// justification is the caller's alignment of the measured text and is already in the pen.
void gm_rotated_text_draw(const char* text, int16_t length, float angle, int16_t, float centre_dv, float centre_dh) {
    hg_port* port = hg_current_port_get();
    if (!port || !text || length <= 0) return;
    // The angle changes sign for the drawing layer, and the centre is handed over h first although
    // it arrives v first.
    hg_text_draw_rotated(port, text, length, -angle, centre_dh, centre_dv);
}

void gm_rotated_str_draw(const char* text, float angle, int16_t justification, float centre_dv, float centre_dh) {
    gm_rotated_text_draw(text, length_of(text), angle, justification, centre_dv, centre_dh);
}
