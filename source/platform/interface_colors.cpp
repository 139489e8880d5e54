// Interface colours by kind, from the look painter's theme or the fixed table.
#include "platform/interface_colors.h"

#include "core/environment_state.h"
#include "host/gfx2d/look_painter.h"

namespace {

struct kind_number {
    int16_t kind, number;
};

// A kind missing from this table takes its fixed colour even when the appearance layer is on.
constexpr kind_number THEME_BRUSHES[] = {{5, 1},  {15, 1}, {25, 1}, {13, -3}, {14, -3},
                                         {26, 2}, {27, 2}, {28, 2}, {29, 10}, {30, 9}};
constexpr kind_number THEME_TEXT_COLOURS[] = {{9, 9}, {19, 10}};

template <size_t N>
bool number_of(const kind_number (&table)[N], int16_t kind, int16_t* number) {
    // The first match wins, and number is left alone when there is none.
    for (const kind_number& k : table) {
        if (k.kind != kind) continue;
        *number = k.number;
        return true;
    }
    return false;
}

bool appearance() { return en_appearance_version > 0; }

} // namespace

bool clr_color_get_f(int16_t kind, gm_color_type* colour) {
    uint16_t value = 0;
    bool known = true;
    switch (kind) {
    case 5:
    case 15:
    case 25:
    case 26:
    case 27:
    case 28: value = 52438; break;
    case 9:
    case 10: value = 0; break;
    case 11:
    case 19: value = 26214; break;
    default: known = false; break;
    }
    // Kinds 9 and 10 are black as well, so only the result tells them from an unknown kind.
    colour->red = colour->green = colour->blue = value;
    return known;
}

void clr_window_background_set(int16_t kind) {
    hg_port* port = hg_current_port_get();
    if (!port) return;
    int16_t brush = 0;
    if (appearance() && number_of(THEME_BRUSHES, kind, &brush)) {
        hg_rgb colour{};
        const bool accepted = hg_look_brush_color(brush, true, &colour);
        if (accepted) {
            // For kind 15 alone, a brush with green and blue at exactly 0x3000 and less red, such
            // as 0x1000, is evened out to a neutral grey.
            if (kind == 15 && colour.red <= 0x2FFF && colour.green == 0x3000 && colour.blue == 0x3000)
                colour = {0x3000, 0x3000, 0x3000};
            hg_back_color_set(port, colour);
        }
        // Raised even when the brush was refused, so the plain background call below puts the
        // white pattern back before it sets its colour.
        gm_background_pattern_changed = 1;
        if (accepted) return;
    }
    gm_color_type fixed{};
    if (clr_color_get_f(kind, &fixed))
        gm_color_rgb_background_set(&fixed);
    else
        gm_color_background_set(0);
}

void clr_text_color_set(int16_t kind) {
    hg_port* port = hg_current_port_get();
    if (!port) return;
    int16_t text_colour = 0;
    if (appearance() && number_of(THEME_TEXT_COLOURS, kind, &text_colour)) {
        hg_rgb colour{};
        const bool accepted = hg_look_text_color(text_colour, true, &colour);
        if (accepted) hg_fore_color_set(port, colour);
        // Setting a fore colour does not lower the flag; it waits for the next plain background
        // colour.
        gm_background_pattern_changed = 1;
        if (accepted) return;
    }
    // Kind 19 falls back to a fixed grey of 26214 and kind 9 to black.
    clr_foreground_color_set(kind);
}

// The last resort is colour index 1, which changes nothing when the colour map has fewer than two
// entries.
void clr_foreground_color_set(int16_t kind) {
    gm_color_type fixed{};
    if (clr_color_get_f(kind, &fixed))
        gm_color_rgb_foreground_set(&fixed);
    else
        gm_color_foreground_set(1);
}
