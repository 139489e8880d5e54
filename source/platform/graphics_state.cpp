// The graphics manager's state side: text, pen, patterns and modes, colours and the colour
// map, the clip stack and the update queries of the current port.
#include <nlohmann/json.hpp>
#include <vector>

#include "host/gfx2d/look_painter.h"
#include "host/resources/resources.h"
#include "platform/graphics_manager.h"
#include "skeleton/skeleton_services.h"

// One stack for the whole program, not one for each port. Entries 0 to gm_clip_stack_top are in
// use, the last being the clip in force, and -1 means empty.
gm_2d_rect_type gm_clip_stack[GM_CLIP_STACK_SIZE];
int16_t gm_clip_stack_top = -1;
int16_t gm_mouse_adjust_x = 0;
int16_t gm_mouse_adjust_y = 0;
// Raised when a theme colour has been asked for, and lowered by the next plain background colour,
// which first puts the white pattern back.
uint8_t gm_background_pattern_changed = 0;

namespace {

// The fourth value is carried along for gm_color_map_get but plays no part in drawing.
struct colour_map_entry {
    uint16_t red, green, blue, fourth;
};

// Colour map 0, read from the resources on first use and changed in memory afterwards.
std::vector<colour_map_entry>& colour_map() {
    // Runs once only. An empty result is kept too, so a missing or malformed resource is not
    // looked up again.
    static std::vector<colour_map_entry> map = [] {
        std::vector<colour_map_entry> entries;
        const nlohmann::json* j = hr_resource_get("palettes", 0);
        if (!j || !j->is_array()) return entries;
        for (const auto& e : *j) {
            // An entry with fewer than three values is left out, so an index counts the kept
            // entries.
            if (!e.is_array() || e.size() < 3) continue;
            // A missing or non-numeric value reads as 0; an entry of three numbers thus gets 0 as
            // its fourth.
            auto word = [&](size_t i) { return i < e.size() && e[i].is_number() ? e[i].get<uint16_t>() : uint16_t(0); };
            entries.push_back({word(0), word(1), word(2), word(3)});
        }
        return entries;
    }();
    return map;
}

hg_rgb rgb_of(const colour_map_entry& e) { return {e.red, e.green, e.blue}; }

// Must run before a plain background colour is set; the flag makes it cost nothing when no theme
// colour came before.
void background_pattern_restore(hg_port* port) {
    if (!gm_background_pattern_changed) return;
    hg_back_pattern_set(port, hg_pattern_white());
    gm_background_pattern_changed = 0;
}

} // namespace

// ---- text, pen and modes ----

void gm_text_info_get(int16_t* ascent, int16_t* descent, int16_t* leading) {
    hg_port* port = hg_current_port_get();
    // Without a port the metrics are set to zero, so callers can add them up without a check of
    // their own. Null pointers are skipped here.
    if (!port) {
        if (ascent) *ascent = 0;
        if (descent) *descent = 0;
        if (leading) *leading = 0;
        return;
    }
    hg_text_metrics_get(port, ascent, descent, leading);
}

void gm_text_font_set(int16_t font) {
    if (hg_port* port = hg_current_port_get()) hg_text_font_set(port, font);
}
// Like the size and style getters, gives 0 when there is no port.
int16_t gm_text_font_get_f() {
    hg_port* port = hg_current_port_get();
    return port ? hg_text_font_get(port) : 0;
}
void gm_text_size_set(int16_t size) {
    if (hg_port* port = hg_current_port_get()) hg_text_size_set(port, size);
}
int16_t gm_text_size_get_f() {
    hg_port* port = hg_current_port_get();
    return port ? hg_text_size_get(port) : 0;
}
void gm_text_style_set(int16_t style) {
    if (hg_port* port = hg_current_port_get()) hg_text_style_set(port, style);
}
int16_t gm_text_style_get_f() {
    hg_port* port = hg_current_port_get();
    return port ? hg_text_style_get(port) : 0;
}

void gm_line_size_set(int16_t width, int16_t height) {
    if (hg_port* port = hg_current_port_get()) hg_pen_size_set(port, width, height);
}

// Rows rotated left by hs = (8000 - h) mod 8 bits, so column h shows the pattern's first
// column; row j takes the rotated row (j + vs) mod 8, so row v shows its first row and the
// phase follows (h, v) in both directions.
bool gm_pattern_aligned_get_f(int16_t index, int16_t h, int16_t v, hg_pattern* out) {
    const nlohmann::json* list = hr_resource_get("pattern_lists", GM_PATTERN_LIST);
    // The index counts from 1, so index 1 reads element 0. On each failure out is left untouched.
    if (!list || !list->is_array() || index < 1 || size_t(index) > list->size()) return false;
    const nlohmann::json& rows = (*list)[size_t(index - 1)];
    if (!rows.is_array() || rows.size() != 8) return false;
    // The second remainder keeps the shift within 0 to 7 when h is above 8000: h 8003 gives -3,
    // then 5, the same as h 3.
    const int hs = ((8000 - h) % 8 + 8) % 8;
    const int vs = ((8000 - v) % 8 + 8) % 8;
    uint8_t rotated[8];
    for (size_t j = 0; j < 8; ++j) {
        const auto b = static_cast<uint8_t>(rows[j].is_number() ? rows[j].get<int>() : 0);
        // With hs 0 the right shift by 8 is done on an int and yields 0, so the row stays as it
        // was. The cast drops bits pushed past the eighth.
        rotated[j] = static_cast<uint8_t>((b << hs) | (b >> (8 - hs)));
    }
    // For v 3, vs is 5, and row 3 takes rotated row (3 + 5) mod 8, which is 0.
    for (int j = 0; j < 8; ++j) out->rows[j] = rotated[(j + vs) % 8];
    return true;
}

void gm_pattern_and_line_style_aligned_set(int16_t index, int16_t h, int16_t v) {
    hg_port* port = hg_current_port_get();
    hg_pattern pattern{};
    // A bad index leaves the pen's present pattern in place.
    if (port && gm_pattern_aligned_get_f(index, h, v, &pattern)) hg_pen_pattern_set(port, pattern);
}

// At 0, 0 both shifts are 0, so the pattern is used just as stored.
void gm_pattern_and_line_style_set(int16_t index) { gm_pattern_and_line_style_aligned_set(index, 0, 0); }

void gm_mode_set(int16_t mode) {
    if (hg_port* port = hg_current_port_get()) hg_pen_mode_set(port, mode);
}

// ---- colours ----

void gm_color_rgb_foreground_set(const gm_color_type* colour) {
    hg_port* port = hg_current_port_get();
    if (port && colour) hg_fore_color_set(port, {colour->red, colour->green, colour->blue});
}

void gm_color_rgb_background_set(const gm_color_type* colour) {
    hg_port* port = hg_current_port_get();
    if (!port || !colour) return;
    background_pattern_restore(port);
    hg_back_color_set(port, {colour->red, colour->green, colour->blue});
}

void gm_color_rgb_background_get(gm_color_type* out) {
    // White stands in when there is no port. out is written without a check, so it must not be
    // null.
    const hg_port* port = hg_current_port_get();
    const hg_rgb back = port ? hg_back_color_get(port) : hg_rgb{65535, 65535, 65535};
    *out = {back.red, back.green, back.blue, 0};
}

void gm_color_foreground_set(gm_color_index_type index) {
    hg_port* port = hg_current_port_get();
    const auto& map = colour_map();
    // An index outside the map leaves the fore colour as it was, whereas gm_color_background_set
    // wraps a large one round.
    if (port && index >= 0 && size_t(index) < map.size()) hg_fore_color_set(port, rgb_of(map[size_t(index)]));
}

void gm_color_background_set(gm_color_index_type index) {
    hg_port* port = hg_current_port_get();
    if (!port) return;
    background_pattern_restore(port);
    const auto& map = colour_map();
    if (!map.empty() && index >= 0) {
        // With 256 entries, index 260 takes entry 4.
        hg_back_color_set(port, rgb_of(map[size_t(index) % map.size()]));
        return;
    }
    // Black and white: 0 is black on white, any other index white on black.
    const hg_rgb black{0, 0, 0}, white{65535, 65535, 65535};
    // Reached with an empty map or a negative index. Both colours are set here, so this path
    // alters the fore colour as well.
    hg_fore_color_set(port, index == 0 ? black : white);
    hg_back_color_set(port, index == 0 ? white : black);
}

int16_t gm_color_map_size_get_f() { return static_cast<int16_t>(colour_map().size()); }

void gm_color_map_get(gm_color_index_type index, gm_color_type* out) {
    const auto& map = colour_map();
    // A bad index leaves out unwritten, so the caller should give it a value beforehand.
    if (!out || index < 0 || size_t(index) >= map.size()) return;
    const colour_map_entry& e = map[size_t(index)];
    *out = {e.red, e.green, e.blue, e.fourth};
}

void gm_color_map_set(gm_color_index_type index, const gm_color_type* colour) {
    auto& map = colour_map();
    if (!colour || index < 0 || size_t(index) >= map.size()) return;
    colour_map_entry& e = map[size_t(index)];
    // Only the three colour values change and the fourth keeps what was loaded. The new colour
    // serves later lookups in this run and is not written back to the resources.
    e.red = colour->red;
    e.green = colour->green;
    e.blue = colour->blue;
}

void gm_skeleton_services_install() {
    SK_SKELETON_SERVICES_TYPE services{};
    // Lets the skeleton layer read the colour map through a pointer; the other services keep their
    // initial values.
    services.color_map_get = gm_color_map_get;
    sk_skeleton_services.install(services);
}

// ---- clip stack ----

void gm_clip_set(const gm_2d_rect_type* rect) {
    hg_port* port = hg_current_port_get();
    if (!rect) return;
    // Replaces the top entry instead of adding one, so a later pop back to this level brings back
    // the new rectangle. With an empty stack only the port's clip changes.
    if (gm_clip_stack_top >= 0) gm_clip_stack[gm_clip_stack_top] = *rect;
    if (port) hg_clip_rect_set(port, gm_rect_to_hg(*rect));
}

void gm_clip_push_set(const gm_2d_rect_type* rect) {
    // A full stack ignores the push and leaves the port's clip alone.
    if (!rect || gm_clip_stack_top >= GM_CLIP_STACK_SIZE - 1) return;
    gm_clip_stack[++gm_clip_stack_top] = *rect;
    if (hg_port* port = hg_current_port_get()) hg_clip_rect_set(port, gm_rect_to_hg(*rect));
}

void gm_clip_push_within(const gm_2d_rect_type* rect) {
    if (!rect) return;
    gm_2d_rect_type narrowed = *rect;
    // Unlike gm_clip_push_set, this keeps within the clip in force: 50, 50, 150, 150 inside 0, 0,
    // 100, 100 pushes 50, 50, 100, 100. With no overlap the pushed rectangle is all zeros.
    if (gm_clip_stack_top >= 0) gm_2d_rect_intersect(rect, &gm_clip_stack[gm_clip_stack_top], &narrowed);
    gm_clip_push_set(&narrowed);
}

void gm_clip_pop() {
    if (gm_clip_stack_top < 0) return;
    --gm_clip_stack_top;
    // After the last pop no entry is left to restore, so the port keeps the clip it had.
    if (gm_clip_stack_top < 0) return;
    if (hg_port* port = hg_current_port_get()) hg_clip_rect_set(port, gm_rect_to_hg(gm_clip_stack[gm_clip_stack_top]));
}

// ---- updates, start and end ----

bool gm_rect_needs_updating_f(const gm_2d_rect_type* rect) {
    static hg_region* visible = hg_region_create(); // made once, reused by every query
    hg_port* port = hg_current_port_get();
    // When the answer can't be found out it is yes, so a caller draws too much rather than leaving
    // a gap.
    if (!visible || !port || !rect) return true;
    hg_visible_region_get(port, visible);
    return hg_region_meets_rect(visible, gm_rect_to_hg(*rect));
}

bool gm_rect_visable_f(const gm_2d_rect_type* rect) { return gm_rect_needs_updating_f(rect); }

void gm_update_rect_get(gm_2d_rect_type* rect) {
    hg_port* port = hg_current_port_get();
    if (!rect) return;
    *rect = {0, 0, 0, 0};
    // This region is made for the one call, so its bounds must be read before it is disposed of.
    // Without a port or a region the caller gets the zero rectangle.
    hg_region* visible = port ? hg_region_create() : nullptr;
    if (!visible) return;
    hg_visible_region_get(port, visible);
    *rect = gm_rect_from_hg(hg_region_bounds(visible));
    hg_region_dispose(visible);
}

// The look painter draws every window frame from the start on.
int16_t gm_initialize() {
    hg_look_window_frames_install();
    return 0;
}
void gm_cleanup() {}
