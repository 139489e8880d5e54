// The program's look: a quiet grey theme with one-pixel bevels.
#include "host/gfx2d/look_painter.h"

#include <algorithm>
#include <cstring>

#include "host/screen/screen.h"

namespace {

constexpr hg_rgb WHITE{65535, 65535, 65535};
constexpr hg_rgb BLACK{0, 0, 0};
constexpr hg_rgb grey(uint16_t v) { return {v, v, v}; }

// Saves the pen and colours and sets a plain 1 x 1 copy pen; restores them when done.
class pen_scope {
public:
    explicit pen_scope(hg_port* port)
        : port_(port), location_(hg_pen_location_get(port)), size_(hg_pen_size_get(port)),
          pattern_(hg_pen_pattern_get(port)), mode_(hg_pen_mode_get(port)), fore_(hg_fore_color_get(port)),
          back_(hg_back_color_get(port)), back_pattern_(hg_back_pattern_get(port)) {
        hg_pen_normal(port);
    }
    ~pen_scope() {
        hg_pen_location_set(port_, location_.h, location_.v);
        hg_pen_size_set(port_, size_.h, size_.v);
        hg_pen_pattern_set(port_, pattern_);
        hg_pen_mode_set(port_, mode_);
        hg_fore_color_set(port_, fore_);
        hg_back_color_set(port_, back_);
        hg_back_pattern_set(port_, back_pattern_);
    }
    pen_scope(const pen_scope&) = delete;
    pen_scope& operator=(const pen_scope&) = delete;

private:
    hg_port* port_;
    hg_point location_, size_;
    hg_pattern pattern_;
    int16_t mode_;
    hg_rgb fore_, back_;
    hg_pattern back_pattern_;
};

bool empty(const hg_rect& r) { return r.bottom <= r.top || r.right <= r.left; }

hg_rect rect_inset(const hg_rect& r, int16_t d) {
    return {int16_t(r.top + d), int16_t(r.left + d), int16_t(r.bottom - d), int16_t(r.right - d)};
}

void line(hg_port* port, int h1, int v1, int h2, int v2, hg_rgb colour) {
    hg_fore_color_set(port, colour);
    hg_pen_location_set(port, int16_t(h1), int16_t(v1));
    hg_line_to(port, int16_t(h2), int16_t(v2));
}

void fill(hg_port* port, const hg_rect& r, hg_rgb colour) {
    hg_fore_color_set(port, colour);
    hg_rect_draw(port, r, HG_PAINT);
}

void frame(hg_port* port, const hg_rect& r, hg_rgb colour) {
    hg_fore_color_set(port, colour);
    hg_rect_draw(port, r, HG_FRAME);
}

void border(hg_port* port, const hg_rect& r, hg_rgb light, hg_rgb dark) {
    if (empty(r)) return;
    line(port, r.left, r.bottom - 1, r.left, r.top, light);
    line(port, r.left, r.top, r.right - 1, r.top, light);
    line(port, r.right - 1, r.top, r.right - 1, r.bottom - 1, dark);
    line(port, r.right - 1, r.bottom - 1, r.left, r.bottom - 1, dark);
}

// The theme's fixed colours, by brush and text-colour number.
struct numbered_colour {
    int16_t number;
    hg_rgb active, inactive;
};

constexpr numbered_colour BRUSHES[] = {
    {1, grey(0xDDDD), grey(0xEEEE)},  // dialog background
    {2, grey(0xEEEE), grey(0xEEEE)},  // alert background
    {4, grey(0xCCCC), grey(0xDDDD)},  // list view header
    {9, grey(0xE5E5), grey(0xEEEE)},  // placard background
    {10, grey(0xD5D5), grey(0xE5E5)}, // window header
    {-3, WHITE, WHITE},               // document window background
};

constexpr numbered_colour TEXT_COLOURS[] = {
    {9, BLACK, grey(0x7777)},  // placard text
    {10, grey(0x7777), grey(0x9999)}, // inactive placard text
};

constexpr numbered_colour ACCENTS[] = {
    {13, {0xC4C4, 0xD4D4, 0xE8E8}, {0xC4C4, 0xD4D4, 0xE8E8}},
    {14, {0x4444, 0x5A5A, 0x7878}, {0x4444, 0x5A5A, 0x7878}},
};

template <size_t N> bool lookup(const numbered_colour (&table)[N], int16_t number, bool active, hg_rgb* out) {
    for (const numbered_colour& c : table) {
        if (c.number != number) continue;
        if (out) *out = active ? c.active : c.inactive;
        return true;
    }
    return false;
}

} // namespace

void hg_look_shadow_border(hg_port* port, const hg_rect& rect, hg_rgb light, hg_rgb dark) {
    pen_scope scope(port);
    border(port, rect, light, dark);
}

void hg_look_placard(hg_port* port, const hg_rect& rect, int16_t state) {
    if (empty(rect)) return;
    pen_scope scope(port);
    const hg_rgb light = grey(61166), dark = grey(35845);
    if (state == HG_LOOK_PRESSED) border(port, rect_inset(rect, 1), dark, light);
    else border(port, rect_inset(rect, 1), light, dark);
    frame(port, rect, BLACK);
}

void hg_look_window_header(hg_port* port, const hg_rect& rect, int16_t state) {
    if (empty(rect)) return;
    pen_scope scope(port);
    hg_rgb face{};
    hg_look_brush_color(10, state != HG_LOOK_INACTIVE, &face);
    fill(port, rect, state == HG_LOOK_PRESSED ? grey(0xBBBB) : face);
    if (state == HG_LOOK_PRESSED) border(port, rect_inset(rect, 1), grey(0x9999), WHITE);
    else border(port, rect_inset(rect, 1), WHITE, grey(0xAAAA));
    frame(port, rect, state == HG_LOOK_INACTIVE ? grey(0x9999) : grey(0x5555));
}

void hg_look_bevel_button(hg_port* port, const hg_rect& rect, int16_t state) {
    if (empty(rect)) return;
    pen_scope scope(port);
    switch (state) {
    case HG_LOOK_PRESSED:
        fill(port, rect, grey(0x9999));
        border(port, rect_inset(rect, 1), grey(0x6666), grey(0xBBBB));
        frame(port, rect, BLACK);
        break;
    case HG_LOOK_INACTIVE:
        fill(port, rect, grey(0xE5E5));
        frame(port, rect, grey(0xAAAA));
        break;
    default:
        fill(port, rect, grey(0xDDDD));
        border(port, rect_inset(rect, 1), WHITE, grey(0x8888));
        frame(port, rect, grey(0x4444));
        break;
    }
}

void hg_look_list_header(hg_port* port, const hg_rect& rect, int16_t state) {
    if (empty(rect)) return;
    pen_scope scope(port);
    hg_rgb face{};
    hg_look_brush_color(4, state != HG_LOOK_INACTIVE, &face);
    fill(port, rect, state == HG_LOOK_PRESSED ? grey(0xAAAA) : face);
    line(port, rect.left, rect.bottom - 1, rect.right - 1, rect.bottom - 1, grey(0x8888));
}

void hg_look_arrow_box(hg_port* port, const hg_rect& rect, bool three_d) {
    if (empty(rect)) return;
    pen_scope scope(port);
    if (three_d) {
        hg_rect in = rect_inset(rect, 1);
        if (!empty(in)) hg_rect_draw(port, in, HG_ERASE);
        border(port, in, WHITE, grey(21845));
    } else {
        hg_rect_draw(port, rect, HG_ERASE);
    }
    frame(port, rect, BLACK);
}

void hg_look_arrow_box_hilite(hg_port* port, const hg_rect& rect, bool pressed) {
    pen_scope scope(port);
    if (pressed) border(port, rect_inset(rect, 1), grey(21845), WHITE);
    else border(port, rect_inset(rect, 1), WHITE, grey(21845));
}

void hg_look_thumb(hg_port* port, const hg_rect& rect, bool grip, bool three_d, hg_rgb light, hg_rgb dark) {
    if (empty(rect)) return;
    pen_scope scope(port);
    if (!three_d) {
        hg_rect_draw(port, rect, HG_ERASE);
        frame(port, rect, BLACK);
        return;
    }
    const bool vertical = (rect.bottom - rect.top) > (rect.right - rect.left);
    hg_rect body = rect;
    if (vertical) {
        body.top = int16_t(body.top + 1);
        hg_rect_draw(port, body, HG_ERASE);
        border(port, body, light, dark);
        line(port, rect.left, rect.top, rect.right - 1, rect.top, grey(20000));
    } else {
        body.left = int16_t(body.left + 1);
        hg_rect_draw(port, body, HG_ERASE);
        border(port, body, light, dark);
        line(port, rect.left, rect.top, rect.left, rect.bottom - 1, grey(20000));
    }
    if (grip) {
        bool use_light = true;
        if (vertical) {
            for (int v = rect.top + 3; v < rect.bottom - 2; ++v, use_light = !use_light)
                line(port, rect.left + 2, v, rect.right - 3, v, use_light ? light : dark);
        } else {
            for (int h = rect.left + 3; h < rect.right - 2; ++h, use_light = !use_light)
                line(port, h, rect.top + 2, h, rect.bottom - 3, use_light ? light : dark);
        }
    }
}

void hg_look_window_frame(hg_port* port, const hg_rect& whole, const hg_rect& content, const char* title,
                          bool active, const hg_rect* close_box, const hg_rect* zoom_box) {
    if (empty(whole)) return;
    pen_scope scope(port);
    hg_region* saved_clip = hg_region_create();
    hg_region* frame_area = hg_region_create();
    hg_region* inside = hg_region_create();
    if (!saved_clip || !frame_area || !inside) {
        hg_region_dispose(saved_clip);
        hg_region_dispose(frame_area);
        hg_region_dispose(inside);
        return;
    }
    hg_clip_region_get(port, saved_clip);
    hg_region_rect_set(frame_area, whole);
    hg_region_rect_set(inside, content);
    hg_region_difference(frame_area, inside, frame_area);
    hg_region_intersect(frame_area, saved_clip, frame_area);
    hg_clip_region_set(port, frame_area);

    const hg_rgb face = active ? grey(0xDDDD) : grey(0xEEEE);
    const int16_t border_width = int16_t(content.left - whole.left);
    if (content.top - whole.top > border_width) {
        hg_rect bar{whole.top, whole.left, content.top, whole.right};
        fill(port, bar, face);
        if (active) {
            border(port, rect_inset(bar, 1), WHITE, grey(0xAAAA));
            for (int v = bar.top + 5; v < bar.bottom - 5; v += 2)
                line(port, bar.left + 4, v, bar.right - 5, v, grey(0xAAAA));
        }
        for (const hg_rect* box : {close_box, zoom_box}) {
            if (!box || !active) continue;
            fill(port, rect_inset(*box, -2), face);
            frame(port, *box, BLACK);
        }
        if (title && *title) {
            const int16_t font = hg_text_font_get(port), size = hg_text_size_get(port), style = hg_text_style_get(port);
            hg_text_font_set(port, HG_FONT_SYSTEM);
            hg_text_size_set(port, 12);
            hg_text_style_set(port, 0);
            const auto length = static_cast<int32_t>(std::strlen(title));
            const int16_t width = hg_text_measure(port, title, length);
            int16_t ascent = 0, descent = 0, leading = 0;
            hg_text_metrics_get(port, &ascent, &descent, &leading);
            const int h = (whole.left + whole.right - width) / 2;
            fill(port, {int16_t(bar.top + 2), int16_t(h - 6), int16_t(bar.bottom - 2), int16_t(h + width + 6)}, face);
            hg_fore_color_set(port, active ? BLACK : grey(0x7777));
            hg_pen_location_set(port, int16_t(h), int16_t((bar.top + bar.bottom + ascent - descent) / 2));
            hg_text_draw(port, title, length);
            hg_text_font_set(port, font);
            hg_text_size_set(port, size);
            hg_text_style_set(port, style);
        }
    }
    frame(port, whole, active ? BLACK : grey(0x7777));
    if (border_width > 1) {
        hg_rect band = rect_inset(whole, 1);
        hg_fore_color_set(port, face);
        hg_pen_size_set(port, int16_t(border_width - 1), int16_t(border_width - 1));
        hg_rect_draw(port, band, HG_FRAME);
        hg_pen_size_set(port, 1, 1);
    }
    hg_clip_region_set(port, saved_clip);
    hg_region_dispose(saved_clip);
    hg_region_dispose(frame_area);
    hg_region_dispose(inside);
}

void hg_look_grow_box(hg_port* port, const hg_rect& rect, bool active) {
    if (empty(rect)) return;
    pen_scope scope(port);
    fill(port, rect, active ? grey(0xDDDD) : grey(0xEEEE));
    frame(port, rect, BLACK);
    if (!active) return;
    const int16_t w = int16_t(rect.right - rect.left), h = int16_t(rect.bottom - rect.top);
    frame(port, {int16_t(rect.top + h / 3), int16_t(rect.left + w / 3), int16_t(rect.bottom - 3), int16_t(rect.right - 3)}, BLACK);
    frame(port, {int16_t(rect.top + 3), int16_t(rect.left + 3), int16_t(rect.top + h * 2 / 3), int16_t(rect.left + w * 2 / 3)}, BLACK);
}

namespace {

hg_rect to_local(const hs_rect& r, const hs_rect& whole) {
    return {int16_t(r.top - whole.top), int16_t(r.left - whole.left), int16_t(r.bottom - whole.top),
            int16_t(r.right - whole.left)};
}

constexpr int16_t SHADOW_DEPTH = 2;
constexpr uint32_t SHADOW_PIXEL = 0x80000000u; // half-transparent black, premultiplied

// The band right of and below rect, moved down and right by the shadow's depth; the corners
// it does not reach are left transparent.
void drop_shadow(const hg_surface& surface, const hg_rect& rect) {
    for (int32_t y = 0; y < surface.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(surface.pixels + static_cast<size_t>(y) * size_t(surface.stride));
        for (int32_t x = 0; x < surface.width; ++x) {
            if (x < rect.right && y < rect.bottom) continue;
            row[x] = x >= rect.left + SHADOW_DEPTH && y >= rect.top + SHADOW_DEPTH ? SHADOW_PIXEL : 0;
        }
    }
}

void paint_screen_frame(int32_t window, const hs_surface* whole_surface) {
    hg_surface surface{whole_surface->width, whole_surface->height, whole_surface->stride, whole_surface->pixels};
    hg_port* port = hg_port_create(&surface, 0, 0);
    if (!port) return;
    hs_rect whole{}, content{}, close_box{}, zoom_box{};
    hs_window_whole_rect_get(window, &whole);
    hs_window_content_rect_get(window, &content);
    hg_rect close_local{}, zoom_local{};
    const bool has_close = hs_window_part_rect_get_f(window, HS_IN_GO_AWAY, &close_box);
    const bool has_zoom = hs_window_part_rect_get_f(window, HS_IN_ZOOM_OUT, &zoom_box);
    if (has_close) close_local = to_local(close_box, whole);
    if (has_zoom) zoom_local = to_local(zoom_box, whole);
    hg_rect frame = to_local(whole, whole);
    if (hs_window_frame_get_f(window) == HS_FRAME_SHADOWED) {
        frame.right = int16_t(frame.right - SHADOW_DEPTH);
        frame.bottom = int16_t(frame.bottom - SHADOW_DEPTH);
        drop_shadow(surface, frame);
    }
    hg_look_window_frame(port, frame, to_local(content, whole), hs_window_title_get_f(window),
                         hs_window_hilited_f(window), has_close ? &close_local : nullptr,
                         has_zoom ? &zoom_local : nullptr);
    hg_port_dispose(port);
}

} // namespace

void hg_look_window_frames_install() { hs_frame_painter_set(paint_screen_frame); }

bool hg_look_brush_color(int16_t brush, bool active, hg_rgb* out) { return lookup(BRUSHES, brush, active, out); }
bool hg_look_text_color(int16_t text_colour, bool active, hg_rgb* out) {
    return lookup(TEXT_COLOURS, text_colour, active, out);
}
bool hg_look_accent_color(int16_t part, hg_rgb* out) { return lookup(ACCENTS, part, true, out); }
