// Control looks over the look painter.
#include "platform/control_looks.h"

#include "core/environment_state.h"
#include "host/gfx2d/look_painter.h"
#include "platform/interface_colors.h"

namespace {

// Colour number handed to the interface colour calls, both to read the control background and to
// set it as the window's.
constexpr int16_t CONTROL_BACKGROUND = 15;
// This and DARK_PART serve twice: as the part asked of the look painter and as the value searched
// for in the accent table.
constexpr int16_t LIGHT_PART = 13;
constexpr int16_t DARK_PART = 14;
// One third of the full 65535, used for all three components of the thumb's track.
constexpr uint16_t ARROW_DARK = 21845;
constexpr int16_t THUMB_PATTERN = 23;

hg_rgb rgb(const gm_color_type& c) { return {c.red, c.green, c.blue}; }
gm_color_type grey(uint16_t v) { return {v, v, v, 0}; }

// The theme's accent table: the painter's light and dark tinges.
struct accent_table {
    // The lookup walks the entries by index from head, so more has to stay directly behind it as
    // the second entry.
    CL_COLOR_TABLE_TYPE head;
    CL_COLOR_ENTRY_TYPE more[1];
};

bool accent_table_get(accent_table* table) {
    // Both tinges are needed: if the painter lacks either one, the table is left untouched and the
    // caller uses its fixed greys.
    hg_rgb light{}, dark{};
    if (!hg_look_accent_color(LIGHT_PART, &light) || !hg_look_accent_color(DARK_PART, &dark)) return false;
    table->head.seed = 0;
    // The count is stored less one, so 1 means two entries.
    table->head.count_minus_one = 1;
    table->head.entries[0] = {LIGHT_PART, light.red, light.green, light.blue};
    table->more[0] = {DARK_PART, dark.red, dark.green, dark.blue};
    return true;
}

} // namespace

// 256 colours are enough and 255 are not. Asked again on each draw, so the look follows the
// current setting.
bool cl_controls_3d_f() { return gm_colors_available_current_get_f() > 255; }

void cl_control_back_color_get(gm_color_type* colour) { clr_color_get_f(CONTROL_BACKGROUND, colour); }

void cl_control_background_rect_fill(const gm_2d_rect_type* rect) {
    // The clear paints with the window background, so that is set first; it stays set afterwards.
    clr_window_background_set(CONTROL_BACKGROUND);
    gm_2d_rect_clear(rect);
}

void cl_shadow_rect_border_draw(const gm_2d_rect_type* rect, const gm_color_type* light, const gm_color_type* dark) {
    hg_port* port = hg_current_port_get();
    if (port && rect && light && dark) hg_look_shadow_border(port, gm_rect_to_hg(*rect), rgb(*light), rgb(*dark));
}

void cl_shadow_rect_draw(const gm_2d_rect_type* rect, const gm_color_type* light, const gm_color_type* dark,
                         const gm_color_type*) {
    // The fill comes first because it would otherwise cover the border. The last colour parameter
    // is not used.
    cl_control_background_rect_fill(rect);
    cl_shadow_rect_border_draw(rect, light, dark);
}

void cl_placard_draw(const gm_2d_rect_type* rect, cl_state_type state) {
    hg_port* port = hg_current_port_get();
    if (!port || !rect) return;
    // Any nonzero positive appearance version draws the placard as a window header; only the other
    // path resets the foreground colour to 1.
    if (en_appearance_version > 0) {
        cl_placard_draw_mac(rect, state);
        return;
    }
    hg_look_placard(port, gm_rect_to_hg(*rect), state);
    gm_color_foreground_set(1);
}

void cl_placard_draw_mac(const gm_2d_rect_type* rect, cl_state_type state) {
    hg_port* port = hg_current_port_get();
    // The version is tested again because this can be called directly; at version 0 it draws
    // nothing.
    if (port && rect && en_appearance_version > 0) hg_look_window_header(port, gm_rect_to_hg(*rect), state);
}

void cl_button_rect_draw(const gm_2d_rect_type* rect, cl_state_type state) {
    hg_port* port = hg_current_port_get();
    if (port && rect) hg_look_bevel_button(port, gm_rect_to_hg(*rect), state);
}

void cl_list_header_draw(const gm_2d_rect_type* rect, cl_state_type state) {
    hg_port* port = hg_current_port_get();
    if (port && rect) hg_look_list_header(port, gm_rect_to_hg(*rect), state);
}

// Draws nothing, so whatever is already in the rectangle stays.
void cl_list_background_draw(const gm_2d_rect_type*, cl_state_type) {}

void cl_arrow_rect_draw(const gm_2d_rect_type* rect) {
    hg_port* port = hg_current_port_get();
    if (!port || !rect) return;
    const bool three_d = cl_controls_3d_f();
    if (three_d) clr_window_background_set(CONTROL_BACKGROUND);
    hg_look_arrow_box(port, gm_rect_to_hg(*rect), three_d);
    gm_color_foreground_set(1);
}

void cl_arrow_rect_hilite(const gm_2d_rect_type* rect, bool pressed) {
    hg_port* port = hg_current_port_get();
    // Without the 3D look a press leaves the arrow box as it was drawn.
    if (!port || !rect || !cl_controls_3d_f()) return;
    hg_look_arrow_box_hilite(port, gm_rect_to_hg(*rect), pressed);
    gm_color_foreground_set(1);
}

void cl_control_thumb_background_rect_fill(const gm_2d_rect_type* rect) {
    const gm_color_type track = grey(ARROW_DARK), black = grey(0);
    gm_pattern_and_line_style_set(THUMB_PATTERN);
    gm_color_rgb_foreground_set(&track);
    gm_2d_rect_fill(rect);
    // Pattern 1 and black are put back after the fill, whatever the caller had set before.
    gm_pattern_and_line_style_set(1);
    gm_color_rgb_foreground_set(&black);
}

void cl_draw_thumb_rect_draw(const gm_2d_rect_type* rect, bool grip) {
    hg_port* port = hg_current_port_get();
    if (!port || !rect) return;
    const bool three_d = cl_controls_3d_f();
    // Filled in only for the 3D look; otherwise the painter receives zeros along with three_d
    // false.
    gm_color_type light{}, dark{};
    if (three_d) {
        cl_control_color_tinge_get_f(&light, &dark);
        clr_window_background_set(CONTROL_BACKGROUND);
    }
    hg_look_thumb(port, gm_rect_to_hg(*rect), grip, three_d, rgb(light), rgb(dark));
    if (three_d) gm_color_foreground_set(1);
}

bool cl_control_color_get_f(int16_t part, gm_color_type* colour) {
    accent_table table{};
    // The version must be above 0x0100, stricter than the placard's test, so exactly 0x0100 gets
    // the fixed greys. A part other than 13 or 14 is not in the table and falls through to 0x8888.
    // The answer is true in every case, and colour must not be null.
    if (en_appearance_version > 0x0100 && accent_table_get(&table) &&
        cl_color_table_lookup_f(&table.head, part, colour))
        return true;
    const uint16_t fallback = part == DARK_PART ? 0x4444 : part == LIGHT_PART ? 0xCCCC : 0x8888;
    colour->red = colour->green = colour->blue = fallback;
    return true;
}

bool cl_control_color_tinge_get_f(gm_color_type* light, gm_color_type* dark) {
    // Both calls are made before the results are combined, so dark is filled in even if light were
    // not found.
    const bool found_light = cl_control_color_get_f(LIGHT_PART, light);
    const bool found_dark = cl_control_color_get_f(DARK_PART, dark);
    return found_light && found_dark;
}

bool cl_color_table_lookup_f(const CL_COLOR_TABLE_TYPE* table, int16_t value, gm_color_type* colour) {
    if (!table || !colour) return false;
    // The bound is inclusive: a count_minus_one of 1 visits entries 0 and 1, and -1 visits none.
    // The first match wins, and colour is left unchanged when nothing matches.
    for (int16_t i = 0; i <= table->count_minus_one; ++i) {
        const CL_COLOR_ENTRY_TYPE& e = table->entries[i];
        if (e.value != value) continue;
        colour->red = e.red;
        colour->green = e.green;
        colour->blue = e.blue;
        return true;
    }
    return false;
}
