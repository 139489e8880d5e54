// The program's look: a quiet grey theme with one-pixel bevels.
#include "host/gfx2d/look_painter.h"

#include <algorithm>
#include <cstring>

#include "host/screen/screen.h"

namespace {

// Paints the look's controls and window frames into an hg_port. A typical painter takes a
// rectangle and a state, returns early when the rectangle is empty, opens a pen_scope so that the
// caller's pen and colours come back afterwards, and then layers fill, border, frame, line and
// text_at calls, later ones covering earlier ones. Greys are given in place or looked up by number
// in small tables. The movie bar's hit test and its painter share the same geometry helpers, so
// they must change together. At the end, a callback for screen windows wraps a surface in a port,
// turns window rectangles into local ones and draws the frame there.
constexpr hg_rgb WHITE{65535, 65535, 65535};
constexpr hg_rgb BLACK{0, 0, 0};
// Channels run from 0 to 65535, so the decimal arguments further down are on the same scale as the
// hex ones: 61166 is 0xEEEE and 21845 is 0x5555.
constexpr hg_rgb grey(uint16_t v) { return {v, v, v}; }

// Saves the pen and colours and sets a plain 1 x 1 copy pen; restores them when done.
class pen_scope {
public:
    // The members are initialised before the body runs, so the caller's settings are read before
    // hg_pen_normal replaces them.
    explicit pen_scope(hg_port* port)
        : port_(port),
          location_(hg_pen_location_get(port)),
          size_(hg_pen_size_get(port)),
          pattern_(hg_pen_pattern_get(port)),
          mode_(hg_pen_mode_get(port)),
          fore_(hg_fore_color_get(port)),
          back_(hg_back_color_get(port)),
          back_pattern_(hg_back_pattern_get(port)) {
        hg_pen_normal(port);
    }
    // Runs on early returns too, so a painter may leave at any point once its scope is open. The
    // clip, font, text size and text style are not covered here; painters that change those put
    // them back by hand.
    ~pen_scope() {
        hg_pen_location_set(port_, location_.h, location_.v);
        hg_pen_size_set(port_, size_.h, size_.v);
        hg_pen_pattern_set(port_, pattern_);
        hg_pen_mode_set(port_, mode_);
        hg_fore_color_set(port_, fore_);
        hg_back_color_set(port_, back_);
        hg_back_pattern_set(port_, back_pattern_);
    }
    // A copy would restore the same port a second time, whenever that copy happened to die.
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

// Inverted rectangles count as empty as well, which is what rect_inset yields when it takes more
// than a small rectangle has.
bool empty(const hg_rect& r) { return r.bottom <= r.top || r.right <= r.left; }

// Fields are in the order top, left, bottom, right: {0, 0, 20, 30} inset by 1 gives {1, 1, 19,
// 29}. A negative d grows the rectangle. The edges may cross, so test the result with empty where
// that matters.
hg_rect rect_inset(const hg_rect& r, int16_t d) {
    return {int16_t(r.top + d), int16_t(r.left + d), int16_t(r.bottom - d), int16_t(r.right - d)};
}

// Both end points are drawn, while a rectangle's right and bottom lie just outside it; that is why
// callers pass right - 1 and bottom - 1. The foreground colour and pen position stay changed, so a
// pen_scope must be open in the caller.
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

// Light goes on the left and top, dark on the right and bottom. The dark lines come last and so
// win the two shared corners, top right and bottom left. Swapping the two colours makes the same
// ring look sunken instead of raised.
void border(hg_port* port, const hg_rect& r, hg_rgb light, hg_rgb dark) {
    if (empty(r)) return;
    line(port, r.left, r.bottom - 1, r.left, r.top, light);
    line(port, r.left, r.top, r.right - 1, r.top, light);
    line(port, r.right - 1, r.top, r.right - 1, r.bottom - 1, dark);
    line(port, r.right - 1, r.bottom - 1, r.left, r.bottom - 1, dark);
}

// The theme's fixed colours, by brush and text-colour number.
struct numbered_colour {
    // The key that lookup compares; it is signed because negative numbers are in use, such as -3.
    int16_t number;
    hg_rgb active, inactive;
};

// Brush numbers and text-colour numbers are separate sets: 9 and 10 appear in both tables with
// different colours. Row order is free as long as a number occurs once, since lookup stops at the
// first match.
constexpr numbered_colour BRUSHES[] = {
    {1, grey(0xDDDD), grey(0xEEEE)},  // dialog background
    {2, grey(0xEEEE), grey(0xEEEE)},  // alert background
    {4, grey(0xCCCC), grey(0xDDDD)},  // list view header
    {9, grey(0xE5E5), grey(0xEEEE)},  // placard background
    {10, grey(0xD5D5), grey(0xE5E5)}, // window header
    {-3, WHITE, WHITE},               // document window background
};

constexpr numbered_colour TEXT_COLOURS[] = {
    {9, BLACK, grey(0x7777)},         // placard text
    {10, grey(0x7777), grey(0x9999)}, // inactive placard text
};

// hg_look_accent_color asks for the active colour in every case, so the inactive column just
// repeats it. The movie bar shades its selection with 13 and the progress bar fills with 14.
constexpr numbered_colour ACCENTS[] = {
    {13, {0xC4C4, 0xD4D4, 0xE8E8}, {0xC4C4, 0xD4D4, 0xE8E8}},
    {14, {0x4444, 0x5A5A, 0x7878}, {0x4444, 0x5A5A, 0x7878}},
};

// Returns whether the number is in the table. A null out turns the call into a plain test, and on
// a miss out is left untouched, so callers should start from an initialised colour.
template <size_t N>
bool lookup(const numbered_colour (&table)[N], int16_t number, bool active, hg_rgb* out) {
    for (const numbered_colour& c : table) {
        if (c.number != number) continue;
        if (out) *out = active ? c.active : c.inactive;
        return true;
    }
    return false;
}

} // namespace

// Needs no test for an empty rectangle of its own, because border makes it.
void hg_look_shadow_border(hg_port* port, const hg_rect& rect, hg_rgb light, hg_rgb dark) {
    pen_scope scope(port);
    border(port, rect, light, dark);
}

// Draws only the outline and the bevel one pixel inside it, so the interior keeps whatever the
// caller painted there. Every state but pressed looks the same, inactive included.
void hg_look_placard(hg_port* port, const hg_rect& rect, int16_t state) {
    if (empty(rect)) return;
    pen_scope scope(port);
    const hg_rgb light = grey(61166), dark = grey(35845);
    if (state == HG_LOOK_PRESSED)
        border(port, rect_inset(rect, 1), dark, light);
    else
        border(port, rect_inset(rect, 1), light, dark);
    frame(port, rect, BLACK);
}

void hg_look_window_header(hg_port* port, const hg_rect& rect, int16_t state) {
    if (empty(rect)) return;
    pen_scope scope(port);
    hg_rgb face{};
    // The result can be ignored because 10 is a row of BRUSHES. A pressed header also fetches the
    // active face here, then uses its own darker grey instead.
    hg_look_brush_color(10, state != HG_LOOK_INACTIVE, &face);
    fill(port, rect, state == HG_LOOK_PRESSED ? grey(0xBBBB) : face);
    if (state == HG_LOOK_PRESSED)
        border(port, rect_inset(rect, 1), grey(0x9999), WHITE);
    else
        border(port, rect_inset(rect, 1), WHITE, grey(0xAAAA));
    frame(port, rect, state == HG_LOOK_INACTIVE ? grey(0x9999) : grey(0x5555));
}

void hg_look_bevel_button(hg_port* port, const hg_rect& rect, int16_t state) {
    if (empty(rect)) return;
    pen_scope scope(port);
    // The outer pixel belongs to the frame and the second one to the bevel. The inactive button
    // has no bevel and looks flat, and a state not named here is drawn as an ordinary active
    // button.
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
    // A header has no frame, just this line on its last row, so neighbouring headers join without
    // a seam.
    line(port, rect.left, rect.bottom - 1, rect.right - 1, rect.bottom - 1, grey(0x8888));
}

void hg_look_arrow_box(hg_port* port, const hg_rect& rect, bool three_d) {
    if (empty(rect)) return;
    pen_scope scope(port);
    if (three_d) {
        // The outermost ring is left to the black frame, so the three-dimensional box erases and
        // bevels from one pixel in.
        hg_rect in = rect_inset(rect, 1);
        // A box two pixels wide or high has nothing left after the inset. border checks this
        // itself, but the erase needs the test here.
        if (!empty(in)) hg_rect_draw(port, in, HG_ERASE);
        border(port, in, WHITE, grey(21845));
    } else {
        hg_rect_draw(port, rect, HG_ERASE);
    }
    frame(port, rect, BLACK);
}

// Repaints only the bevel ring, at the same inset and in the same two colours as the
// three-dimensional hg_look_arrow_box. Passing false therefore brings back the unpressed box
// without redrawing its contents.
void hg_look_arrow_box_hilite(hg_port* port, const hg_rect& rect, bool pressed) {
    pen_scope scope(port);
    if (pressed)
        border(port, rect_inset(rect, 1), grey(21845), WHITE);
    else
        border(port, rect_inset(rect, 1), WHITE, grey(21845));
}

void hg_look_thumb(hg_port* port, const hg_rect& rect, bool grip, bool three_d, hg_rgb light, hg_rgb dark) {
    if (empty(rect)) return;
    pen_scope scope(port);
    // The flat thumb ignores grip, light and dark.
    if (!three_d) {
        hg_rect_draw(port, rect, HG_ERASE);
        frame(port, rect, BLACK);
        return;
    }
    // The longer side decides the direction; a square thumb counts as horizontal.
    const bool vertical = (rect.bottom - rect.top) > (rect.right - rect.left);
    hg_rect body = rect;
    if (vertical) {
        // The first row is given up to a separate dark line, drawn below, so the bevelled body
        // starts one pixel lower. The horizontal case does the same with its first column.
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
            // Ridges alternate light and dark, keeping a pixel clear of the bevel. With top 0 and
            // bottom 10 they fall on rows 3 to 7: light, dark, light, dark, light.
            for (int v = rect.top + 3; v < rect.bottom - 2; ++v, use_light = !use_light)
                line(port, rect.left + 2, v, rect.right - 3, v, use_light ? light : dark);
        } else {
            for (int h = rect.left + 3; h < rect.right - 2; ++h, use_light = !use_light)
                line(port, h, rect.top + 2, h, rect.bottom - 3, use_light ? light : dark);
        }
    }
}

namespace {

constexpr hg_rgb TEXT_INACTIVE = grey(0x8888);
constexpr hg_rgb FOCUS_RING{0x5C5C, 0x8A8A, 0xD0D0};

// Takes the amount as a positive number and negates it, since rect_inset grows on negative values.
hg_rect rect_grown(const hg_rect& r, int16_t d) { return rect_inset(r, int16_t(-d)); }

// A null text has length 0, and text_at draws nothing for that, so titles and labels may be null.
int32_t text_length(const char* text) { return text ? static_cast<int32_t>(std::strlen(text)) : 0; }

// The text's baseline that centres the port's font vertically between top and bottom.
int16_t centred_baseline(hg_port* port, int top, int bottom) {
    int16_t ascent = 0, descent = 0, leading = 0;
    hg_text_metrics_get(port, &ascent, &descent, &leading);
    // Leading plays no part. For top 0, bottom 20, ascent 10 and descent 2 the baseline is 28 / 2
    // = 14, so the text spans 4 to 16 with four pixels free on both sides.
    return int16_t((top + bottom + ascent - descent) / 2);
}

// v is the baseline, not the top of the text. The font and size are whatever the port has at that
// moment, and neither the text nor its position is limited to a control's rectangle.
void text_at(hg_port* port, int h, int v, const char* text, int32_t length, hg_rgb colour) {
    if (length <= 0) return;
    hg_fore_color_set(port, colour);
    hg_pen_location_set(port, int16_t(h), int16_t(v));
    hg_text_draw(port, text, length);
}

// The mark of a check box or radio button: centred vertically at the left of rect.
hg_rect mark_rect(const hg_rect& rect) {
    // The height is twice the halved size, so an odd HG_LOOK_MARK_SIZE would make the mark one
    // pixel lower than it is wide. A rectangle lower than the mark does not shrink it; the mark
    // then sticks out above and below.
    const int middle = (rect.top + rect.bottom) / 2;
    return {int16_t(middle - HG_LOOK_MARK_SIZE / 2), rect.left, int16_t(middle + HG_LOOK_MARK_SIZE / 2),
            int16_t(rect.left + HG_LOOK_MARK_SIZE)};
}

void mark_title(hg_port* port, const hg_rect& rect, const char* title, int16_t state) {
    // The title starts a fixed distance from the left edge, past the mark and its gap, and is not
    // cut off at the right edge of rect.
    text_at(port, rect.left + HG_LOOK_MARK_SIZE + HG_LOOK_MARK_GAP, centred_baseline(port, rect.top, rect.bottom),
            title, text_length(title), state == HG_LOOK_INACTIVE ? TEXT_INACTIVE : BLACK);
}

// Outline colour for marks, boxes and grooves. Pressed controls share the active colour, so
// pressing changes their face and not their outline.
hg_rgb ink(int16_t state) { return state == HG_LOOK_INACTIVE ? grey(0xAAAA) : grey(0x4444); }

} // namespace

void hg_look_push_button(hg_port* port, const hg_rect& rect, const char* title, int16_t state) {
    if (empty(rect)) return;
    // This call opens and closes its own pen_scope, so it leaves nothing behind for the title
    // drawing that follows.
    hg_look_bevel_button(port, rect, state);
    pen_scope scope(port);
    const int32_t length = text_length(title);
    const int16_t width = hg_text_measure(port, title, length);
    // Centres by the measured width: left 10, right 90 and width 40 put the text at 30. A title
    // wider than the button sticks out equally on both sides.
    text_at(port, (rect.left + rect.right - width) / 2, centred_baseline(port, rect.top, rect.bottom), title, length,
            state == HG_LOOK_INACTIVE ? TEXT_INACTIVE : BLACK);
}

void hg_look_default_ring(hg_port* port, const hg_rect& button) {
    if (empty(button)) return;
    pen_scope scope(port);
    hg_fore_color_set(port, BLACK);
    hg_pen_size_set(port, 3, 3);
    // The ring is framed on a rectangle grown from the button, so it paints outside the bounds
    // passed in and the caller must keep that margin free.
    hg_round_rect_draw(port, rect_grown(button, HG_LOOK_DEFAULT_RING_OUTSET), 16, 16, HG_FRAME);
}

void hg_look_check_box(hg_port* port, const hg_rect& rect, const char* title, int16_t value, int16_t state) {
    if (empty(rect)) return;
    pen_scope scope(port);
    const hg_rect mark = mark_rect(rect);
    fill(port, mark, state == HG_LOOK_PRESSED ? grey(0xBBBB) : WHITE);
    frame(port, mark, ink(state));
    const hg_rgb check = state == HG_LOOK_INACTIVE ? TEXT_INACTIVE : BLACK;
    // 1 draws a cross and 2 a bar for the mixed state; any other value leaves the box blank,
    // unlike the radio button, which takes any nonzero value as on.
    if (value == 1) {
        line(port, mark.left + 2, mark.top + 2, mark.right - 3, mark.bottom - 3, check);
        line(port, mark.right - 3, mark.top + 2, mark.left + 2, mark.bottom - 3, check);
    } else if (value == 2) {
        // The insets are fixed, so the bar depends on the mark's size: a mark of 12 by 12 would
        // give a bar 2 high and 6 wide.
        fill(port, {int16_t(mark.top + 5), int16_t(mark.left + 3), int16_t(mark.bottom - 5), int16_t(mark.right - 3)},
             check);
    }
    mark_title(port, rect, title, state);
}

void hg_look_radio_button(hg_port* port, const hg_rect& rect, const char* title, int16_t value, int16_t state) {
    if (empty(rect)) return;
    pen_scope scope(port);
    const hg_rect mark = mark_rect(rect);
    hg_fore_color_set(port, state == HG_LOOK_PRESSED ? grey(0xBBBB) : WHITE);
    // The disc is painted first and outlined after, so the outline stays whole.
    hg_oval_draw(port, mark, HG_PAINT);
    hg_fore_color_set(port, ink(state));
    hg_oval_draw(port, mark, HG_FRAME);
    if (value) {
        hg_fore_color_set(port, state == HG_LOOK_INACTIVE ? TEXT_INACTIVE : BLACK);
        hg_oval_draw(port, rect_inset(mark, 3), HG_PAINT);
    }
    mark_title(port, rect, title, state);
}

void hg_look_edit_frame(hg_port* port, const hg_rect& text_rect, int16_t state) {
    pen_scope scope(port);
    // This covers the text area itself in white, so the field's text has to be drawn after this
    // call.
    fill(port, rect_grown(text_rect, HG_LOOK_EDIT_FIELD_OUTSET), WHITE);
    frame(port, rect_grown(text_rect, HG_LOOK_EDIT_FRAME_OUTSET),
          state == HG_LOOK_INACTIVE ? grey(0xAAAA) : grey(0x5555));
}

void hg_look_focus_ring(hg_port* port, const hg_rect& text_rect, bool show) {
    pen_scope scope(port);
    // Hiding means drawing the same ring in the port's back colour. That only makes it vanish
    // where the surroundings have that colour.
    hg_fore_color_set(port, show ? FOCUS_RING : hg_back_color_get(port));
    hg_pen_size_set(port, 2, 2);
    hg_rect_draw(port, rect_grown(text_rect, HG_LOOK_FOCUS_RING_OUTSET), HG_FRAME);
}

void hg_look_arrow(hg_port* port, const hg_rect& rect, int16_t direction, hg_rgb colour) {
    // Only the shorter side counts, so the triangle keeps its shape and stays centred in an oblong
    // rectangle.
    const int side = std::min(rect.bottom - rect.top, rect.right - rect.left);
    // Also catches empty and inverted rectangles, whose shorter side is zero or negative.
    if (side <= 1) return;
    pen_scope scope(port);
    // A triangle half as high as it is wide, centred in the square.
    const int base = side % 2 ? side : side - 1;
    const int height = (base + 1) / 2;
    const int cv = (rect.top + rect.bottom) / 2, ch = (rect.left + rect.right) / 2;
    for (int i = 0; i < height; ++i) {
        // Directions 0 and 2 begin at the point and so face up and left; 1 and 3 end at it and
        // face down and right. half is how far a line reaches on either side of the centre.
        const int half = direction == 0 || direction == 2 ? i : height - 1 - i; // the point first, or last
        if (direction <= 1) {
            const int v = cv - height / 2 + i;
            line(port, ch - half, v, ch + half, v, colour);
        } else {
            const int h = ch - height / 2 + i;
            line(port, h, cv - half, h, cv + half, colour);
        }
    }
}

void hg_look_popup_button(hg_port* port, const hg_rect& rect, const char* title, int16_t title_width, const char* item,
                          int16_t state) {
    if (empty(rect)) return;
    pen_scope scope(port);
    const hg_rgb text_colour = state == HG_LOOK_INACTIVE ? TEXT_INACTIVE : BLACK;
    // Centred to bottom - 1 and not bottom, to match the box, which leaves the last row to its
    // shadow.
    const int16_t baseline = centred_baseline(port, rect.top, rect.bottom - 1);
    text_at(port, rect.left, baseline, title, text_length(title), text_colour);
    // The caller's title_width places the box, not the measured title: with left 10 and a
    // title_width of 60 it starts at 74. Zero or less puts it at the left edge. The last row and
    // column stay free for the shadow lines.
    hg_rect box{rect.top, int16_t(rect.left + (title_width > 0 ? title_width + 4 : 0)), int16_t(rect.bottom - 1),
                int16_t(rect.right - 1)};
    if (empty(box)) return;
    fill(port, box, state == HG_LOOK_PRESSED ? grey(0xBBBB) : WHITE);
    frame(port, box, ink(state));
    // box.bottom and box.right are the last row and column of rect, so the shadow stays inside it.
    // Starting two pixels in gives it the offset look.
    line(port, box.left + 2, box.bottom, box.right, box.bottom, ink(state));
    line(port, box.right, box.top + 2, box.right, box.bottom, ink(state));
    // A box narrower than 16 pixels is given over wholly to the arrow part.
    const int16_t arrow_width = int16_t(std::min<int>(16, box.right - box.left));
    const hg_rect arrow_box{int16_t(box.top + 1), int16_t(box.right - arrow_width), int16_t(box.bottom - 1),
                            int16_t(box.right - 1)};
    line(port, arrow_box.left, arrow_box.top, arrow_box.left, arrow_box.bottom - 1, grey(0xCCCC));
    hg_look_arrow(port, rect_inset(arrow_box, 3), 1, text_colour);
    hg_region* saved = hg_region_create();
    // Without a region the item text cannot be clipped and is left out; the box and arrow are
    // already drawn.
    if (!saved) return;
    hg_clip_region_get(port, saved);
    hg_region* inside = hg_region_create();
    if (inside) {
        hg_region_rect_set(inside, {box.top, int16_t(box.left + 1), box.bottom, arrow_box.left});
        // Cutting with the caller's clip keeps the item inside the area the caller allowed, as
        // well as between the box's left edge and the arrow's divider.
        hg_region_intersect(inside, saved, inside);
        hg_clip_region_set(port, inside);
        text_at(port, box.left + 8, baseline, item, text_length(item), text_colour);
        // pen_scope does not hold the clip, so it has to go back here, before the saved region is
        // disposed of.
        hg_clip_region_set(port, saved);
        hg_region_dispose(inside);
    }
    hg_region_dispose(saved);
}

void hg_look_list_frame(hg_port* port, const hg_rect& rect, int16_t state) {
    pen_scope scope(port);
    // rect is the list's own area; the frame runs one pixel outside it and leaves the rows
    // untouched.
    frame(port, rect_grown(rect, 1), state == HG_LOOK_INACTIVE ? grey(0xAAAA) : grey(0x5555));
}

void hg_look_slider(hg_port* port, const hg_rect& rect, const hg_rect& thumb, int16_t ticks, int16_t state) {
    if (empty(rect)) return;
    pen_scope scope(port);
    // As with the thumb, a square rectangle counts as horizontal.
    const bool vertical = rect.bottom - rect.top > rect.right - rect.left;
    hg_rect groove{};
    if (vertical) {
        // The groove, four pixels thick, follows the middle of the thumb across the slider, so the
        // thumb's rectangle must be set sensibly on that axis even if it is empty.
        const int h = (thumb.left + thumb.right) / 2;
        groove = {rect.top, int16_t(h - 2), rect.bottom, int16_t(h + 2)};
    } else {
        const int v = (thumb.top + thumb.bottom) / 2;
        groove = {int16_t(v - 2), rect.left, int16_t(v + 2), rect.right};
    }
    fill(port, groove, state == HG_LOOK_INACTIVE ? grey(0xE5E5) : grey(0xBBBB));
    frame(port, groove, ink(state));
    // A single tick would make ticks - 1 zero in the divisions below, so at least two are needed.
    if (ticks > 1) {
        for (int i = 0; i < ticks; ++i) {
            if (vertical) {
                // The first tick sits 6 pixels from the top and the last one 6 pixels before the
                // last row. Top 0, bottom 113 and 5 ticks give 6, 31, 56, 81 and 106.
                const int v = rect.top + 6 + i * (rect.bottom - rect.top - 13) / (ticks - 1);
                line(port, rect.right - 4, v, rect.right - 1, v, ink(state));
            } else {
                const int h = rect.left + 6 + i * (rect.right - rect.left - 13) / (ticks - 1);
                line(port, h, rect.bottom - 4, h, rect.bottom - 1, ink(state));
            }
        }
    }
    if (empty(thumb)) return;
    hg_look_bevel_button(port, thumb, state);
}

void hg_look_little_arrows(hg_port* port, const hg_rect& rect, int16_t pressed_part, int16_t state) {
    if (empty(rect)) return;
    pen_scope scope(port);
    const int16_t middle = int16_t((rect.top + rect.bottom) / 2);
    // The halves overlap by one row so that their frames share a line. For top 0 and bottom 22 the
    // middle is 11: the upper half covers rows 0 to 11 and the lower half 11 to 21.
    const hg_rect halves[2] = {{rect.top, rect.left, int16_t(middle + 1), rect.right},
                               {middle, rect.left, rect.bottom, rect.right}};
    for (int16_t part = 1; part <= 2; ++part) {
        const hg_rect& half = halves[part - 1];
        // Inactive wins over a pressed part. pressed_part is 1 for the upper arrow and 2 for the
        // lower; any other value shows both unpressed.
        hg_look_bevel_button(port, half,
                             state == HG_LOOK_INACTIVE ? HG_LOOK_INACTIVE
                             : pressed_part == part    ? HG_LOOK_PRESSED
                                                       : HG_LOOK_ACTIVE);
        // part - 1 doubles as the arrow's direction: 0 points up, 1 points down.
        hg_look_arrow(port, rect_inset(half, 3), int16_t(part - 1), state == HG_LOOK_INACTIVE ? TEXT_INACTIVE : BLACK);
    }
}

void hg_look_progress_bar(hg_port* port, const hg_rect& rect, int32_t done, int32_t total, int16_t state) {
    if (empty(rect)) return;
    pen_scope scope(port);
    const hg_rect inside = rect_inset(rect, 1);
    fill(port, inside, WHITE);
    // A total of zero or less shows an empty bar and keeps the division below from dividing by
    // zero.
    if (total > 0 && !empty(inside)) {
        // Clamping keeps the bar within its trough when done is negative or beyond total, and 64
        // bits hold the product with the width. 30 of 120 in a trough 200 pixels wide fills 50.
        const int64_t part = std::clamp<int64_t>(done, 0, total);
        const int width = static_cast<int>(part * (inside.right - inside.left) / total);
        hg_rgb bar{};
        hg_look_accent_color(14, &bar);
        if (width > 0)
            fill(port, {inside.top, inside.left, inside.bottom, int16_t(inside.left + width)},
                 state == HG_LOOK_INACTIVE ? grey(0xAAAA) : bar);
    }
    frame(port, rect, ink(state));
}

namespace {

constexpr int16_t kMovieLabelMost = 84;  // pixels the time label takes at most
constexpr int16_t kMovieTrackLeast = 56; // pixels the track keeps beside a label
constexpr int16_t kMovieLabelTextSize = 9;

// The room between the play button and the step buttons.
hg_rect movie_bar_middle(const hg_rect& bar) {
    // The three buttons are squares as wide as the bar is high: one at the left, two at the right.
    // A bar 16 high and 300 wide, starting at 0, has its middle from 16 to 268.
    const int16_t side = int16_t(bar.bottom - bar.top);
    return {bar.top, int16_t(bar.left + side), bar.bottom, int16_t(bar.right - 2 * side)};
}

// The label's width: what the middle spares beside the least track, up to the most.
int16_t movie_label_width(const hg_rect& bar) {
    const hg_rect middle = movie_bar_middle(bar);
    // The 8 is the track's margin of 4 on both sides. A middle 252 wide spares 188, cut to 84; one
    // 72 wide spares 8; at 64 or less there is no label.
    return int16_t(std::clamp(middle.right - middle.left - kMovieTrackLeast - 8, 0, int(kMovieLabelMost)));
}

} // namespace

int16_t hg_look_movie_bar_part_f(const hg_rect& bar, hg_point p) {
    // Edges are half open, like the rectangles: a point on right or bottom is already outside.
    if (p.v < bar.top || p.v >= bar.bottom || p.h < bar.left || p.h >= bar.right) return HG_LOOK_MOVIE_PART_NONE;
    const int16_t side = int16_t(bar.bottom - bar.top);
    // The tests run in an order where each relies on the earlier ones having failed. For the bar
    // 16 high and 300 wide: play is 0 to 15, track 16 to 183, the label's strip 184 to 267 answers
    // none, step back is 268 to 283 and step forward 284 to 299.
    if (p.h < bar.left + side) return HG_LOOK_MOVIE_PART_PLAY;
    if (p.h >= bar.right - side) return HG_LOOK_MOVIE_PART_STEP_FORWARD;
    if (p.h >= bar.right - 2 * side) return HG_LOOK_MOVIE_PART_STEP_BACK;
    if (p.h >= bar.right - 2 * side - movie_label_width(bar)) return HG_LOOK_MOVIE_PART_NONE;
    return HG_LOOK_MOVIE_PART_TRACK;
}

// The visible track is smaller than the area the hit test counts as track, which takes the bar's
// full height and the margins too. On a narrow bar the result can be empty, so test it before use.
hg_rect hg_look_movie_bar_track_get(const hg_rect& bar) {
    const hg_rect middle = movie_bar_middle(bar);
    return {int16_t(bar.top + 4), int16_t(middle.left + 4), int16_t(bar.bottom - 4),
            int16_t(middle.right - 4 - movie_label_width(bar))};
}

// With a label width of 0 the right edge falls 3 pixels left of the left edge, so the rectangle is
// empty and the painter skips the label.
hg_rect hg_look_movie_bar_label_get(const hg_rect& bar) {
    const hg_rect middle = movie_bar_middle(bar);
    return {bar.top, int16_t(middle.right - movie_label_width(bar)), bar.bottom, int16_t(middle.right - 3)};
}

void hg_look_movie_bar(hg_port* port, const hg_rect& bar, bool playing, int32_t position, int32_t length,
                       int32_t selection_start, int32_t selection_end, const char* label, int16_t state) {
    if (empty(bar)) return;
    pen_scope scope(port);
    const int16_t side = int16_t(bar.bottom - bar.top);
    const hg_rgb mark = state == HG_LOOK_INACTIVE ? grey(0xAAAA) : grey(0x2222);
    hg_look_window_header(port, bar, state);
    const hg_rect play{bar.top, bar.left, bar.bottom, int16_t(bar.left + side)};
    const hg_rect back{bar.top, int16_t(bar.right - 2 * side), bar.bottom, int16_t(bar.right - side)};
    const hg_rect forward{bar.top, int16_t(bar.right - side), bar.bottom, bar.right};
    // state goes to all three buttons alike; there is no way here to show just one of them
    // pressed.
    for (const hg_rect& button : {play, back, forward}) hg_look_bevel_button(port, button, state);
    const hg_rect glyph = rect_inset(play, 4);
    if (playing) {
        // The pause sign is two bars, each a third of the glyph: a glyph 8 wide gives bars of 2
        // with a gap of 4.
        const int16_t w = int16_t((glyph.right - glyph.left) / 3);
        fill(port, {glyph.top, glyph.left, glyph.bottom, int16_t(glyph.left + w)}, mark);
        fill(port, {glyph.top, int16_t(glyph.right - w), glyph.bottom, glyph.right}, mark);
    } else {
        hg_look_arrow(port, glyph, 3, mark);
    }
    // Step buttons: a bar beside a small arrow.
    const hg_rect back_glyph = rect_inset(back, 4), forward_glyph = rect_inset(forward, 4);
    fill(port, {back_glyph.top, back_glyph.left, back_glyph.bottom, int16_t(back_glyph.left + 2)}, mark);
    // The arrow gets what is left beside the two-pixel bar, so the two do not overlap; step
    // forward is the mirror image.
    hg_look_arrow(port, {back_glyph.top, int16_t(back_glyph.left + 2), back_glyph.bottom, back_glyph.right}, 2, mark);
    fill(port, {forward_glyph.top, int16_t(forward_glyph.right - 2), forward_glyph.bottom, forward_glyph.right}, mark);
    hg_look_arrow(port, {forward_glyph.top, forward_glyph.left, forward_glyph.bottom, int16_t(forward_glyph.right - 2)},
                  3, mark);
    const hg_rect room = hg_look_movie_bar_label_get(bar);
    if (label && !empty(room)) {
        // pen_scope saves neither text size nor clip, so both are kept here and put back after the
        // label.
        const int16_t size = hg_text_size_get(port);
        hg_region* clip = hg_region_create();
        if (clip) hg_clip_region_get(port, clip);
        // Must come before the measuring and centring below, which go by the port's current text
        // size.
        hg_text_size_set(port, kMovieLabelTextSize);
        hg_clip_rect_set(port, room);
        const int32_t n = text_length(label);
        // The label is right-aligned. One too wide for its room starts at the left edge instead,
        // so the clip cuts off its end and not its beginning.
        text_at(port, std::max<int>(room.left, room.right - hg_text_measure(port, label, n)),
                centred_baseline(port, room.top, room.bottom), label, n,
                state == HG_LOOK_INACTIVE ? TEXT_INACTIVE : BLACK);
        if (clip) hg_clip_region_set(port, clip);
        hg_region_dispose(clip);
        hg_text_size_set(port, size);
    }
    const hg_rect track = hg_look_movie_bar_track_get(bar);
    if (empty(track)) return;
    fill(port, track, WHITE);
    // One less than the track's width, so that t equal to length lands on the last column and not
    // past it.
    const int32_t width = track.right - track.left - 1;
    auto x_of = [&](int32_t t) {
        // With a track from 20 to 180 and length 1000, t = 500 gives 20 + 79 = 99 and t = 1000
        // gives 179. Out-of-range times are clamped, and the 64-bit product cannot overflow for
        // long movies.
        return int16_t(track.left + (length > 0 ? int64_t(std::clamp(t, 0, length)) * width / length : 0));
    };
    if (length > 0 && selection_end > selection_start) {
        hg_rgb shade{};
        hg_look_accent_color(13, &shade);
        // The added 1 takes in the column of the selection's end. Shading before the frame keeps
        // the track's outline on top.
        fill(port, {track.top, x_of(selection_start), track.bottom, int16_t(x_of(selection_end) + 1)}, shade);
    }
    frame(port, track, ink(state));
    if (length > 0) {
        const int16_t x = x_of(position);
        // Seven pixels wide with x in the middle. The track's margin of 4 leaves room for the 3
        // pixels the thumb hangs over at either end, clear of the play button and the label.
        const hg_rect thumb{int16_t(bar.top + 2), int16_t(x - 3), int16_t(bar.bottom - 2), int16_t(x + 4)};
        hg_look_thumb(port, thumb, false, true, grey(0xEEEE), grey(0x7777));
    }
}

void hg_look_separator(hg_port* port, const hg_rect& rect, int16_t state) {
    if (empty(rect)) return;
    pen_scope scope(port);
    const hg_rgb dark = state == HG_LOOK_INACTIVE ? grey(0xBBBB) : grey(0x9999);
    // The longer side gives the direction, and a square counts as horizontal. Only the first two
    // rows or columns are used, however thick the rectangle is; a thickness of one drops the white
    // line.
    if (rect.right - rect.left >= rect.bottom - rect.top) {
        line(port, rect.left, rect.top, rect.right - 1, rect.top, dark);
        if (rect.bottom - rect.top > 1) line(port, rect.left, rect.top + 1, rect.right - 1, rect.top + 1, WHITE);
    } else {
        line(port, rect.left, rect.top, rect.left, rect.bottom - 1, dark);
        if (rect.right - rect.left > 1) line(port, rect.left + 1, rect.top, rect.left + 1, rect.bottom - 1, WHITE);
    }
}

void hg_look_group_box(hg_port* port, const hg_rect& rect, const char* title, int16_t state) {
    if (empty(rect)) return;
    pen_scope scope(port);
    const hg_rgb edge = state == HG_LOOK_INACTIVE ? grey(0xBBBB) : grey(0x8888);
    const int32_t length = text_length(title);
    int16_t ascent = 0, descent = 0, leading = 0;
    hg_text_metrics_get(port, &ascent, &descent, &leading);
    // A title stands in the rectangle's top band, the frame's top edge through its middle.
    const int top = length > 0 ? rect.top + (ascent + descent) / 2 : rect.top;
    const int16_t width = hg_text_measure(port, title, length);
    // The gap leaves 3 pixels on each side of the text. With left 0 and a title 40 wide it runs
    // from 6 to 52 and the text from 9 to 49.
    const int gap_left = rect.left + 6, gap_right = length > 0 ? gap_left + width + 6 : gap_left;
    line(port, rect.left, top, rect.left, rect.bottom - 1, edge);
    line(port, rect.left, rect.bottom - 1, rect.right - 1, rect.bottom - 1, edge);
    line(port, rect.right - 1, rect.bottom - 1, rect.right - 1, top, edge);
    // The limit keeps a title wider than the box from drawing this part of the top edge beyond the
    // right side.
    line(port, rect.right - 1, top, std::min<int>(gap_right, rect.right - 1), top, edge);
    line(port, rect.left, top, length > 0 ? gap_left : rect.right - 1, top, edge);
    if (length > 0)
        text_at(port, gap_left + 3, rect.top + ascent, title, length,
                state == HG_LOOK_INACTIVE ? TEXT_INACTIVE : BLACK);
}

void hg_look_window_frame(hg_port* port, const hg_rect& whole, const hg_rect& content, const char* title, bool active,
                          const hg_rect* close_box, const hg_rect* zoom_box) {
    if (empty(whole)) return;
    pen_scope scope(port);
    hg_region* saved_clip = hg_region_create();
    hg_region* frame_area = hg_region_create();
    hg_region* inside = hg_region_create();
    // Without all three regions the content could not be kept out of the clip, so nothing is drawn
    // at all.
    if (!saved_clip || !frame_area || !inside) {
        hg_region_dispose(saved_clip);
        hg_region_dispose(frame_area);
        hg_region_dispose(inside);
        return;
    }
    hg_clip_region_get(port, saved_clip);
    hg_region_rect_set(frame_area, whole);
    hg_region_rect_set(inside, content);
    // Drawing is limited to the whole window less its content, and further to the caller's clip.
    // The fills below can therefore be generous without touching the content.
    hg_region_difference(frame_area, inside, frame_area);
    hg_region_intersect(frame_area, saved_clip, frame_area);
    hg_clip_region_set(port, frame_area);

    const hg_rgb face = active ? grey(0xDDDD) : grey(0xEEEE);
    const int16_t border_width = int16_t(content.left - whole.left);
    // The left margin stands for the border's width. Only a top margin thicker than that is
    // treated as a title bar; otherwise boxes and title are left out.
    if (content.top - whole.top > border_width) {
        hg_rect bar{whole.top, whole.left, content.top, whole.right};
        fill(port, bar, face);
        if (active) {
            border(port, rect_inset(bar, 1), WHITE, grey(0xAAAA));
            // Stripes on every second row, clear of the bevel: a bar from 0 to 20 gets rows 5, 7,
            // 9, 11 and 13.
            for (int v = bar.top + 5; v < bar.bottom - 5; v += 2)
                line(port, bar.left + 4, v, bar.right - 5, v, grey(0xAAAA));
        }
        for (const hg_rect* box : {close_box, zoom_box}) {
            if (!box || !active) continue;
            // The negative inset clears the stripes for two pixels around the box before its
            // outline is drawn. Inactive windows show no boxes.
            fill(port, rect_inset(*box, -2), face);
            frame(port, *box, BLACK);
        }
        if (title && *title) {
            // Font, size and style lie outside pen_scope, so they are saved here and restored once
            // the title is drawn.
            const int16_t font = hg_text_font_get(port), size = hg_text_size_get(port), style = hg_text_style_get(port);
            hg_text_font_set(port, HG_FONT_SYSTEM);
            hg_text_size_set(port, 12);
            hg_text_style_set(port, 0);
            const auto length = static_cast<int32_t>(std::strlen(title));
            const int16_t width = hg_text_measure(port, title, length);
            int16_t ascent = 0, descent = 0, leading = 0;
            hg_text_metrics_get(port, &ascent, &descent, &leading);
            // Centred on the whole window, not on the space between the boxes. It relies on the
            // width being measured after the font was set.
            const int h = (whole.left + whole.right - width) / 2;
            // Wipes the stripes behind the title, with 6 pixels to spare on each side.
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
        // A thick pen fills the space between the one-pixel outline and the content. With a border
        // of 4 the pen is 3 wide and covers columns 1 to 3, and the content begins at 4.
        hg_pen_size_set(port, int16_t(border_width - 1), int16_t(border_width - 1));
        hg_rect_draw(port, band, HG_FRAME);
        hg_pen_size_set(port, 1, 1);
    }
    // The clip is the caller's and must be back in place before the regions go.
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
    // The larger, lower right square comes first and the smaller, upper left one over it. In a box
    // of 16 they run from 5 to 13 and from 3 to 10.
    frame(port,
          {int16_t(rect.top + h / 3), int16_t(rect.left + w / 3), int16_t(rect.bottom - 3), int16_t(rect.right - 3)},
          BLACK);
    frame(
        port,
        {int16_t(rect.top + 3), int16_t(rect.left + 3), int16_t(rect.top + h * 2 / 3), int16_t(rect.left + w * 2 / 3)},
        BLACK);
}

namespace {

// Moves a screen rectangle so that the window's top left corner becomes 0, 0, the origin of the
// port made for its surface. Passing whole for both gives the window's size placed at the origin.
hg_rect to_local(const hs_rect& r, const hs_rect& whole) {
    return {int16_t(r.top - whole.top), int16_t(r.left - whole.left), int16_t(r.bottom - whole.top),
            int16_t(r.right - whole.left)};
}

// Used both to shrink the frame and to offset the shadow; the two must agree for the shadow to
// fill exactly the strip that was freed.
constexpr int16_t SHADOW_DEPTH = 2;
constexpr uint32_t SHADOW_PIXEL = 0x80000000u; // half-transparent black, premultiplied

// The band right of and below rect, moved down and right by the shadow's depth; the corners
// it does not reach are left transparent.
void drop_shadow(const hg_surface& surface, const hg_rect& rect) {
    for (int32_t y = 0; y < surface.height; ++y) {
        // stride counts bytes, so the row is found on the byte pointer before the cast to 32-bit
        // pixels.
        auto* row = reinterpret_cast<uint32_t*>(surface.pixels + static_cast<size_t>(y) * size_t(surface.stride));
        for (int32_t x = 0; x < surface.width; ++x) {
            // Pixels above and left of the frame's far edges belong to the frame and are left for
            // hg_look_window_frame.
            if (x < rect.right && y < rect.bottom) continue;
            // For a frame of 100 by 80, column 100 is shadow from row 2 down and clear in rows 0
            // and 1; row 80 is shadow from column 2 on. Clear pixels are written as 0, not
            // skipped, so old contents do not show through.
            row[x] = x >= rect.left + SHADOW_DEPTH && y >= rect.top + SHADOW_DEPTH ? SHADOW_PIXEL : 0;
        }
    }
}

void paint_screen_frame(int32_t window, const hs_surface* whole_surface) {
    hg_surface surface{whole_surface->width, whole_surface->height, whole_surface->stride, whole_surface->pixels};
    // The port is made over the surface's own pixels, so what is drawn lands there directly; it is
    // disposed of at the end.
    hg_port* port = hg_port_create(&surface, 0, 0);
    if (!port) return;
    hs_rect whole{}, content{}, close_box{}, zoom_box{};
    hs_window_whole_rect_get(window, &whole);
    hs_window_content_rect_get(window, &content);
    hg_rect close_local{}, zoom_local{};
    // A window without the part passes a null box further down, and the frame painter then skips
    // it.
    const bool has_close = hs_window_part_rect_get_f(window, HS_IN_GO_AWAY, &close_box);
    const bool has_zoom = hs_window_part_rect_get_f(window, HS_IN_ZOOM_OUT, &zoom_box);
    if (has_close) close_local = to_local(close_box, whole);
    if (has_zoom) zoom_local = to_local(zoom_box, whole);
    hg_rect frame = to_local(whole, whole);
    if (hs_window_frame_get_f(window) == HS_FRAME_SHADOWED) {
        // Shrinking the frame makes room for the shadow inside the surface. From here on the local
        // name frame hides the drawing helper of the same name.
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

// paint_screen_frame is local to this code and is reached only through the pointer handed over
// here, so this call has to come before windows can get these frames.
void hg_look_window_frames_install() { hs_frame_painter_set(paint_screen_frame); }

// False means the number is not in the table, and out is then unchanged.
bool hg_look_brush_color(int16_t brush, bool active, hg_rgb* out) { return lookup(BRUSHES, brush, active, out); }
bool hg_look_text_color(int16_t text_colour, bool active, hg_rgb* out) {
    return lookup(TEXT_COLOURS, text_colour, active, out);
}
bool hg_look_accent_color(int16_t part, hg_rgb* out) { return lookup(ACCENTS, part, true, out); }
