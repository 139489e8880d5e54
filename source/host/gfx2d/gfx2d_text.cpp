// Text through pango: the classic faces mapped to installed fonts, sizes in pixels (72 dpi),
// integer advances (hinted metrics) so a measured width is exactly what drawing advances by.
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

#include "host/gfx2d/gfx2d.h"
#include "host/gfx2d/gfx2d_internal.h"
#include "host/resources/resources.h"

namespace {

// Measures and draws Mac Roman text through one pango layout kept in each port. The font, size and
// style setters only mark that layout stale; hg_port_layout creates it on first use, brings its
// font up to date and loads the converted text, so measuring and drawing share one setup. Drawing
// places the layout so that its baseline meets the pen, then either hands the glyph outlines to
// the layer's path painting or draws them smoothed with cairo, depending on the pen mode. Font
// metrics are remembered across ports.
struct face {
    int16_t number;
    const char* name;   // the classic face name
    const char* family; // what draws it here
};

// Row order matters, as lookups stop at the first match: the name "Chicago" gives HG_FONT_SYSTEM,
// not HG_FONT_CHICAGO.
constexpr face FACES[] = {
    {HG_FONT_SYSTEM, "Chicago", "DejaVu Sans"},
    {HG_FONT_APPLICATION, "Geneva", "DejaVu Sans"},
    {HG_FONT_NEW_YORK, "New York", "DejaVu Serif"},
    {HG_FONT_GENEVA, "Geneva", "DejaVu Sans"},
    {HG_FONT_MONACO, "Monaco", "DejaVu Sans Mono"},
    {HG_FONT_CHICAGO, "Chicago", "DejaVu Sans"},
    {HG_FONT_PALATINO, "Palatino", "P052"},
    {HG_FONT_TIMES, "Times", "Liberation Serif"},
    {HG_FONT_HELVETICA, "Helvetica", "Liberation Sans"},
    {HG_FONT_COURIER, "Courier", "Liberation Mono"},
    {HG_FONT_SYMBOL, "Symbol", "Standard Symbols PS"},
    {HG_FONT_BOOKMAN, "Bookman", "URW Bookman"},
    {HG_FONT_AVANT_GARDE, "Avant Garde", "URW Gothic"},
    {HG_FONT_SCHOOLBOOK, "New Century Schlbk", "C059"},
    {HG_FONT_ZAPF_CHANCERY, "Zapf Chancery", "Z003"},
    {HG_FONT_ZAPF_DINGBATS, "Zapf Dingbats", "D050000L"},
};

// The caller owns the description and must free it.
PangoFontDescription* description_for(const hg_port* port) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, hg_font_family_get(port->font));
    // An absolute size is in device units and ignores the resolution: size 12 is passed as 12 *
    // 1024 = 12288 pango units.
    pango_font_description_set_absolute_size(d, double(port->size) * PANGO_SCALE);
    pango_font_description_set_weight(d, (port->style & HG_STYLE_BOLD) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, (port->style & HG_STYLE_ITALIC) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return d;
}

// Condensed and extended text lose or gain one pixel between characters, as the classic
// styles do; underline is pango's.
void attributes_apply(PangoLayout* layout, int16_t style) {
    // A fresh list is set even when it stays empty, which is what removes the underline or spacing
    // of an earlier style.
    PangoAttrList* list = pango_attr_list_new();
    if (style & HG_STYLE_UNDERLINE) pango_attr_list_insert(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    // Extend and condense together cancel out to 0.
    int spacing = ((style & HG_STYLE_EXTEND) ? 1 : 0) - ((style & HG_STYLE_CONDENSE) ? 1 : 0);
    if (spacing) pango_attr_list_insert(list, pango_attr_letter_spacing_new(spacing * PANGO_SCALE));
    pango_layout_set_attributes(layout, list);
    pango_attr_list_unref(list);
}

int baseline_pixels(PangoLayout* layout) { return PANGO_PIXELS(pango_layout_get_baseline(layout)); }

// What build_text receives through its untyped pointer; x and y are the layout's top left corner,
// not the baseline.
struct text_shape {
    PangoLayout* layout;
    double x, y;
    double angle, cx, cy; // rotation in radians about (cx, cy)
};

void build_text(cairo_t* cr, const void* s) {
    const auto* t = static_cast<const text_shape*>(s);
    cairo_save(cr);
    if (t->angle != 0) {
        // The last call acts on points first: the centre moves to the origin, the turn is made,
        // and the centre moves back.
        cairo_translate(cr, t->cx, t->cy);
        cairo_rotate(cr, t->angle);
        cairo_translate(cr, -t->cx, -t->cy);
    }
    cairo_move_to(cr, t->x, t->y);
    pango_cairo_update_layout(cr, t->layout);
    pango_cairo_layout_path(cr, t->layout);
    // Restoring brings back the matrix but keeps the path, which cairo does not count as saved
    // state; its points were transformed as they were added.
    cairo_restore(cr);
}

// Reads the pen but never moves it; hg_text_draw advances it afterwards.
void text_paint(hg_port* port, const char* text, int32_t length, double angle, double centre_h, double centre_v) {
    if (!text || length <= 0) return;
    PangoLayout* layout = hg_port_layout(port, text, length);
    if (!layout) return;
    // pango places a layout by its top, so the baseline distance is taken off: with the pen at v
    // 100 and a baseline 12 pixels down, the layout starts at 88.
    text_shape s{layout, double(port->pen.h),    double(port->pen.v - baseline_pixels(layout)),
                 angle,  port->pen.h + centre_h, port->pen.v + centre_v};
    if (port->pen_mode == HG_MODE_PAT_XOR || port->pen_mode == HG_MODE_HILITE || port->pen_mode == HG_MODE_PAT_BIC) {
        // With the all-ones pattern the mode applies to every pixel the glyphs cover.
        hg_paint paint{hg_pattern_black(), port->pen_mode};
        hg_port_path_paint(port, build_text, &s, CAIRO_FILL_RULE_WINDING, paint);
    } else {
        // Copy and or modes draw the glyphs, smoothed, in the fore colour.
        cairo_t* cr = port->cr;
        cairo_save(cr);
        // The clip is in local coordinates, so it has to be applied before the rotation or it
        // would turn with the text.
        hg_port_clip_apply(port, cr);
        // Saving does not set the current path aside, so leftovers must be dropped or they would
        // join the outlines.
        cairo_new_path(cr);
        if (angle != 0) {
            cairo_translate(cr, s.cx, s.cy);
            cairo_rotate(cr, angle);
            cairo_translate(cr, -s.cx, -s.cy);
        }
        const double fore[3] = {port->fore.red / 65535.0, port->fore.green / 65535.0, port->fore.blue / 65535.0};
        pango_cairo_update_layout(cr, layout);
        if (port->style & (HG_STYLE_OUTLINE | HG_STYLE_SHADOW)) {
            // Hollow letters: the inside in the back colour, the outline in the fore colour;
            // a shadow repeats the outline one pixel down and right, behind.
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
            cairo_set_line_width(cr, 1);
            cairo_set_source_rgb(cr, fore[0], fore[1], fore[2]);
            // The shadow is drawn first, so that the letter's fill and outline cover it where they
            // overlap.
            if (port->style & HG_STYLE_SHADOW) {
                cairo_move_to(cr, s.x + 1, s.y + 1);
                pango_cairo_layout_path(cr, layout);
                cairo_stroke(cr);
            }
            cairo_move_to(cr, s.x, s.y);
            pango_cairo_layout_path(cr, layout);
            cairo_set_source_rgb(cr, port->back.red / 65535.0, port->back.green / 65535.0, port->back.blue / 65535.0);
            // The path is kept for the stroke. Stroking last matters, as the line lies half inside
            // the letter and the fill would cover that half.
            cairo_fill_preserve(cr);
            cairo_set_source_rgb(cr, fore[0], fore[1], fore[2]);
            cairo_stroke(cr);
        } else {
            cairo_set_source_rgb(cr, fore[0], fore[1], fore[2]);
            cairo_move_to(cr, s.x, s.y);
            pango_cairo_show_layout(cr, layout);
        }
        cairo_restore(cr);
        // With the rotation undone, the layout is matched to the plain matrix again, since the
        // port reuses it for later measuring and drawing.
        pango_cairo_update_layout(cr, layout);
        // cairo may hold drawing back, so it is completed before the change is reported.
        cairo_surface_flush(port->target);
        // No area is passed, so the whole drawing area is reported rather than the box of the
        // text.
        hg_port_area_changed(port);
    }
}

} // namespace

const char* hg_font_family_get(int16_t font) {
    for (const face& f : FACES)
        if (f.number == font) return f.family;
    // The same family as the application font's row in the table.
    return "DejaVu Sans";
}

bool hg_font_number_get(const char* name, int16_t* font) {
    if (!name || !font) return false;
    for (const face& f : FACES) {
        // Case is ignored. "Geneva" first matches the application font's row, whose number 1 is
        // then exchanged for HG_FONT_GENEVA, 3.
        if (strcasecmp(f.name, name) == 0) {
            *font = f.number == HG_FONT_APPLICATION ? int16_t(HG_FONT_GENEVA) : f.number;
            return true;
        }
    }
    return false;
}

// The map belongs to pango and is not freed here.
void hg_text_fonts_prepare() { pango_cairo_font_map_get_default(); }

// The port owns the layout returned, and the next call for the same port replaces its text, so it
// has to be used before then.
PangoLayout* hg_port_layout(hg_port* port, const char* text, int32_t length) {
    if (!port->layout) {
        port->layout = pango_cairo_create_layout(port->cr);
        if (!port->layout) return nullptr;
        PangoContext* context = pango_layout_get_context(port->layout);
        cairo_font_options_t* options = cairo_font_options_create();
        // Hinted metrics round advances to whole pixels.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context, options);
        pango_cairo_context_set_resolution(context, 72);
        cairo_font_options_destroy(options);
        // The context was changed directly, and the layout has to be told or it could keep results
        // worked out with the old options.
        pango_layout_context_changed(port->layout);
        port->layout_font_stale = true;
    }
    if (port->layout_font_stale) {
        PangoFontDescription* d = description_for(port);
        pango_layout_set_font_description(port->layout, d);
        pango_font_description_free(d);
        attributes_apply(port->layout, port->style);
        port->layout_font_stale = false;
    }
    // Null text or a length of 0 or less gives an empty string.
    std::string utf8 = hr_mac_roman_to_utf8(std::string(text ? text : "", text && length > 0 ? size_t(length) : 0));
    // The byte count is that of the converted text, which can be longer: an accented letter is one
    // byte in Mac Roman and two in UTF-8.
    pango_layout_set_text(port->layout, utf8.c_str(), int(utf8.size()));
    return port->layout;
}

void hg_text_font_set(hg_port* port, int16_t font) {
    port->font = font;
    // Only a mark, so several setters in a row cost one update, at the next measuring or drawing.
    port->layout_font_stale = true;
}
int16_t hg_text_font_get(const hg_port* port) { return port->font; }
void hg_text_size_set(hg_port* port, int16_t size) {
    port->size = size > 0 ? size : 12;
    port->layout_font_stale = true;
}
int16_t hg_text_size_get(const hg_port* port) { return port->size; }
void hg_text_style_set(hg_port* port, int16_t style) {
    port->style = style;
    port->layout_font_stale = true;
}
int16_t hg_text_style_get(const hg_port* port) { return port->style; }

void hg_text_metrics_get(hg_port* port, int16_t* ascent, int16_t* descent, int16_t* leading) {
    // Kept by family, size, weight and slant: pango works them out anew at every call, and
    // laying out controls and text asks for them again and again.
    using metrics_key = std::tuple<std::string, int16_t, bool, bool>;
    // Shared by all ports. Keyed by family rather than number, so Geneva and Chicago, both drawn
    // with DejaVu Sans, share entries; the other style bits do not enter the font description.
    static std::map<metrics_key, std::array<int16_t, 3>> known;
    const metrics_key key{hg_font_family_get(port->font), port->size, (port->style & HG_STYLE_BOLD) != 0,
                          (port->style & HG_STYLE_ITALIC) != 0};
    if (const auto found = known.find(key); found != known.end()) {
        if (ascent) *ascent = found->second[0];
        if (descent) *descent = found->second[1];
        if (leading) *leading = found->second[2];
        return;
    }
    // The empty text serves only to have the layout and its context made.
    PangoLayout* layout = hg_port_layout(port, "", 0);
    int16_t a = 0, d = 0, l = 0;
    if (layout) {
        PangoContext* context = pango_layout_get_context(layout);
        PangoFontDescription* desc = description_for(port);
        PangoFontMetrics* m = pango_context_get_metrics(context, desc, nullptr);
        a = int16_t(PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(m)));
        d = int16_t(PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(m)));
        int height = PANGO_PIXELS_CEIL(pango_font_metrics_get_height(m));
        // Leading is what the line height leaves over: ascent 12, descent 3 and height 17 give 2,
        // while a height of 14 gives 0 rather than -1.
        l = int16_t(height > a + d ? height - a - d : 0);
        pango_font_metrics_unref(m);
        pango_font_description_free(desc);
        // Stored only when a layout was made, so a failure reports zeros and is tried again next
        // time.
        known[key] = {a, d, l};
    }
    if (ascent) *ascent = a;
    if (descent) *descent = d;
    if (leading) *leading = l;
}

int16_t hg_text_measure(hg_port* port, const char* text, int32_t length) {
    if (!text || length <= 0) return 0;
    PangoLayout* layout = hg_port_layout(port, text, length);
    if (!layout) return 0;
    PangoRectangle logical;
    // The logical extents are used, not the ink, so trailing spaces count towards the width.
    pango_layout_get_extents(layout, nullptr, &logical);
    return int16_t(PANGO_PIXELS(logical.width));
}

void hg_text_draw(hg_port* port, const char* text, int32_t length) {
    if (!text || length <= 0) return;
    int16_t width = hg_text_measure(port, text, length);
    text_paint(port, text, length, 0, 0, 0);
    // The pen moves only after painting, which starts from its old position; a following draw
    // continues where this text ends.
    port->pen.h = int16_t(port->pen.h + width);
}

void hg_text_draw_rotated(hg_port* port, const char* text, int32_t length, double angle, double centre_h,
                          double centre_v) {
    // Degrees become radians here, 90 giving about 1.5708. With cairo's y axis pointing down,
    // positive angles turn clockwise.
    text_paint(port, text, length, angle * 3.14159265358979323846 / 180, centre_h, centre_v);
}
