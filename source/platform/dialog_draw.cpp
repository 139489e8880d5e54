// Drawing of dialogs: the items by type, wrapped texts with the edit field's selection, the
// alert icons, the default ring, group frames and the popups inside user items.
#include <algorithm>
#include <cstring>

#include "core/strings_by_number.h"
#include "host/gfx2d/look_painter.h"
#include "host/resources/resources.h"
#include "host/screen/screen.h"
#include "platform/dialog_internal.h"
#include "platform/dialog_template.h"
#include "platform/menu.h"
#include "platform/pictures.h"

namespace {

// Paints a dialog into its port. dm_dialog_draw erases the port, then draws the alert icon, the
// visible items by number, the group frames and the default ring, so later parts lie over earlier
// ones. A group frame or the ring can also be asked for singly: the call draws it at once and
// leaves an entry in the dialog, which the next full drawing reads. Wrapped text is first cut into
// byte ranges, then painted line by line with the selection or caret. Measuring and drawing share
// the port's font, so it has to be set first.
constexpr hg_rgb BLACK{0, 0, 0};
constexpr hg_rgb DISABLED_TEXT{0x8888, 0x8888, 0x8888};
constexpr hg_rgb DIALOG_BACKGROUND{0xEEEE, 0xEEEE, 0xEEEE};
constexpr hg_rgb WHITE{0xFFFF, 0xFFFF, 0xFFFF};
constexpr int16_t ICON_SIZE = 32;
// In the order top, left, bottom, right this is {10, 20, 42, 52}. alert_icon_draw centres its
// glyph by ICON_SIZE, so the rectangle has to stay a square of that size.
constexpr gm_2d_rect_type ICON_RECT{10, 20, 10 + ICON_SIZE, 20 + ICON_SIZE};
constexpr int16_t DRAW_GROUP_OUTSET = 6;
constexpr int16_t GROUP_TITLE_MARGIN = 8;
constexpr int16_t DRAW_POPUP_EXTRA_WIDTH = 16;

hg_rect to_hg(const gm_2d_rect_type& r) { return {r.top, r.left, r.bottom, r.right}; }

gm_2d_rect_type grown(gm_2d_rect_type r, int16_t by) {
    gm_2d_rect_type g{int16_t(r.top - by), int16_t(r.left - by), int16_t(r.bottom + by), int16_t(r.right + by)};
    return g;
}

struct line_span {
    size_t start, end; // bytes of the text, end exclusive
};

// The text cut into lines at returns and, by words, where it passes the width.
std::vector<line_span> lines_of(hg_port* port, const std::string& text, int16_t width) {
    // Empty text still gives one line {0, 0}, and text ending in a return gives a last empty line,
    // because the loop also runs when start equals the size. dialog_text_draw needs such lines to
    // place a caret on them.
    std::vector<line_span> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t hard = start;
        while (hard < text.size() && text[hard] != '\r' && text[hard] != '\n') ++hard;
        size_t end = hard;
        // Shortens the stretch until it fits: back to the last space, or by one character when no
        // space lies after start. With "ab cd" and room for four characters, end goes from 5 to 2,
        // so the line is {0, 2} and the next one starts at 3.
        while (end > start && hg_text_measure(port, text.data() + start, int32_t(end - start)) > width) {
            size_t space = text.rfind(' ', end - 1);
            end = (space != std::string::npos && space > start) ? space : hr_text_char_start_before(text.data(), end);
        }
        // A character wider than the whole width is taken all the same; with an empty line here
        // the loop could stay at the same start for ever.
        if (end == start && hard > start)
            end = start + hr_text_char_size(text.data() + start, hard - start); // a character at least
        lines.push_back({start, end});
        if (end == hard) {
            if (hard == text.size()) break;
            start = hard + 1;
        } else {
            // The space at a word break belongs to neither line. After a cut inside a word the
            // next line starts exactly at end.
            start = text[end] == ' ' ? end + 1 : end;
        }
    }
    return lines;
}

// Draws the wrapped text; with a focus, also the selection (inverted) or the caret.
void dialog_text_draw(hg_port* port, const std::string& text, const gm_2d_rect_type& rect, bool focus,
                      int16_t select_start, int16_t select_end) {
    int16_t ascent = 0, descent = 0, leading = 0;
    hg_text_metrics_get(port, &ascent, &descent, &leading);
    const int16_t line_height = int16_t(ascent + descent + leading);
    int16_t top = rect.top;
    for (const line_span& line : lines_of(port, text, int16_t(rect.right - rect.left))) {
        // Tests the top of the line, so one that begins above the bottom edge is drawn whole even
        // if it reaches past it.
        if (top >= rect.bottom) break;
        hg_pen_location_set(port, rect.left, int16_t(top + ascent));
        hg_text_draw(port, text.data() + line.start, int32_t(line.end - line.start));
        if (focus) {
            // Clips the selection, whose end is exclusive, to this line. With lines {0, 3} and {4,
            // 8}, a selection from 2 to 5 inverts byte 2 on the first line and byte 4 on the
            // second.
            const size_t from = std::max<size_t>(size_t(select_start), line.start);
            const size_t to = std::min<size_t>(size_t(select_end), line.end);
            auto x_of = [&](size_t at) {
                return int16_t(rect.left + hg_text_measure(port, text.data() + line.start, int32_t(at - line.start)));
            };
            // Where a word was cut, one offset is both the end of a line and the start of the
            // next. The first match wins, so the caret then stands at the end of the upper line.
            if (select_start == select_end && size_t(select_start) >= line.start && size_t(select_start) <= line.end) {
                const int16_t x = x_of(size_t(select_start));
                hg_rect caret{top, x, int16_t(top + line_height), int16_t(x + 1)};
                hg_rect_draw(port, caret, HG_PAINT);
                focus = false; // one caret
            } else if (from < to) {
                hg_rect band{top, x_of(from), int16_t(top + line_height), x_of(to)};
                // Must follow the text drawing, since inverting works on the pixels already there.
                hg_rect_draw(port, band, HG_INVERT);
            }
        }
        top = int16_t(top + line_height);
    }
}

// Any value other than caution and note gets the rounded square, so the caller has to keep
// DM_ICON_NONE out, as dm_dialog_draw does.
void alert_icon_draw(hg_port* port, int16_t icon) {
    const hg_rect r = to_hg(ICON_RECT);
    const char* glyph = "!";
    if (icon == DM_ICON_CAUTION) {
        const hg_point triangle[] = {
            {r.bottom, r.left}, {r.top, int16_t(r.left + ICON_SIZE / 2)}, {r.bottom, r.right}, {r.bottom, r.left}};
        hg_polygon_draw(port, triangle, 4, HG_FRAME);
    } else if (icon == DM_ICON_NOTE) {
        hg_oval_draw(port, r, HG_FRAME);
        glyph = "i";
    } else {
        hg_round_rect_draw(port, r, ICON_SIZE / 2, ICON_SIZE / 2, HG_FRAME);
    }
    // Bold is set before measuring because ascent and width depend on the style, and cleared at
    // the end so that the items drawn next are plain.
    hg_text_style_set(port, HG_STYLE_BOLD);
    int16_t ascent = 0, descent = 0, leading = 0;
    hg_text_metrics_get(port, &ascent, &descent, &leading);
    const int16_t width = hg_text_measure(port, glyph, 1);
    // The pen sits on the baseline. With an ascent of 12 it lies 10 above the bottom edge, at 32,
    // which leaves 10 above the glyph too; a glyph 6 wide gets 13 on either side.
    hg_pen_location_set(port, int16_t(r.left + (ICON_SIZE - width) / 2), int16_t(r.bottom - (ICON_SIZE - ascent) / 2));
    hg_text_draw(port, glyph, 1);
    hg_text_style_set(port, 0);
}

// The number counts from 1 and must name an existing item. Types without a case, such as
// DGT_CONTROL and DGT_BORDER, draw nothing here.
void dialog_item_draw(dm_dialog_ptr dialog, int16_t number) {
    hg_port* port = dialog->port;
    const dm_item_type& item = dialog->items[size_t(number - 1)];
    const hg_rect r = to_hg(item.rect);
    const bool inactive = item.hilite == DM_HILITE_DISABLED;
    hg_fore_color_set(port, inactive ? DISABLED_TEXT : BLACK);
    // The disabled hilite comes first, and any other value but 0 counts as pressed. The item's own
    // disabled flag plays no part in the look.
    const int16_t state = inactive ? HG_LOOK_INACTIVE : item.hilite ? HG_LOOK_PRESSED : HG_LOOK_ACTIVE;
    switch (item.type) {
    case DGT_BUTTON: hg_look_push_button(port, r, item.text.c_str(), state); break;
    case DGT_CHECK_BOX: hg_look_check_box(port, r, item.text.c_str(), item.value, state); break;
    case DGT_RADIO_BUTTON: hg_look_radio_button(port, r, item.text.c_str(), item.value, state); break;
    // Parameters are put in at drawing time: the item keeps its ^0 to ^3, and a later drawing
    // shows the texts of that moment. Edit fields skip this step.
    case DGT_STATIC_TEXT: dialog_text_draw(port, dm_parameters_substituted_f(item.text), item.rect, false, 0, 0); break;
    case DGT_EDIT_TEXT: {
        // White holds for this field alone; the dialog's colour is put back below because the
        // following items share the port.
        hg_back_color_set(port, WHITE);
        hg_look_edit_frame(port, r, inactive ? HG_LOOK_INACTIVE : HG_LOOK_ACTIVE);
        dialog_text_draw(port, item.text, item.rect, dialog->edit_item == number, dialog->select_start,
                         dialog->select_end);
        hg_back_color_set(port, DIALOG_BACKGROUND);
        break;
    }
    case DGT_PICTURE:
        if (pic_picture_hndl picture = pic_picture_resource_load_f(item.resource_id)) {
            pic_picture_draw(picture, &item.rect);
            pic_picture_dispose(picture);
        }
        break;
    case DGT_ICON: gm_small_icon_plot(item.resource_id, &item.rect); break;
    case DGT_USER_ITEM:
        if (item.proc) item.proc(dialog, number);
        break;
    default: break;
    }
    // Keeps the grey of an inactive item from passing on to what is drawn next in this port, such
    // as a group frame.
    hg_fore_color_set(port, BLACK);
}

void group_frame_draw(dm_dialog_ptr dialog, int16_t first, int16_t last, const char* title);

} // namespace

void dm_text_box_draw(hg_port* port, const std::string& text, const gm_2d_rect_type& rect) {
    dialog_text_draw(port, text, rect, false, 0, 0);
}

void dm_dialog_draw(dm_dialog_ptr dialog) {
    if (!dialog) return;
    hg_port* saved = hg_current_port_get();
    // The picture and icon calls are given no port, unlike the hg ones, so the dialog's port is
    // made current for the drawing and the caller's restored at the end.
    hg_current_port_set(dialog->port);
    hg_port* port = dialog->port;
    hg_pen_normal(port);
    hg_back_color_set(port, DIALOG_BACKGROUND);
    hg_rect_draw(port, hg_port_rect_get(port), HG_ERASE);
    hg_text_font_set(port, HG_FONT_SYSTEM);
    hg_text_size_set(port, 12);
    if (dialog->icon != DM_ICON_NONE) alert_icon_draw(port, dialog->icon);
    for (int16_t n = 1; n <= int16_t(dialog->items.size()); ++n)
        if (dm_item_visable_get_f(dialog, n)) dialog_item_draw(dialog, n);
    for (const auto& g : dialog->groups) group_frame_draw(dialog, g.first, g.last, g.title.c_str());
    if (dialog->outline_item) dm_dialog_default_item_outline(dialog, dialog->outline_item);
    hs_window_validate(dialog->window, nullptr);
    hg_current_port_set(saved);
}

void dm_dialog_default_item_outline(dm_dialog_ptr dialog, int16_t item) {
    gm_2d_rect_type r{};
    if (!dm_item_rect_get_f(dialog, item, &r, nullptr)) return;
    // Stored once the rectangle is found, so a number without an item leaves the earlier ring on
    // record.
    dialog->outline_item = item;
    hg_look_default_ring(dialog->port, to_hg(r));
}

namespace {

void group_frame_draw(dm_dialog_ptr dialog, int16_t first, int16_t last, const char* title) {
    hg_port* port = dialog->port;
    // Starts inside out: if no item of the range is found, top stays at 32000 and bottom at
    // -32000, and the test after the loop returns without drawing.
    gm_2d_rect_type frame{32000, 32000, -32000, -32000};
    for (int16_t n = first; n <= last; ++n) {
        gm_2d_rect_type r{};
        int16_t type = 0;
        if (!dm_item_rect_get_f(dialog, n, &r, &type)) continue;
        if (type == DGT_EDIT_TEXT) r = grown(r, 2);
        gm_2d_rect_union(&frame, &r, &frame);
    }
    if (frame.top > frame.bottom) return;
    // An item at {50, 40, 70, 120} gives {44, 34, 76, 126} here, and {42, 32, 76, 126} after the
    // extra 2 at the top and left.
    frame = grown(frame, DRAW_GROUP_OUTSET);
    frame.top = int16_t(frame.top - 2);
    frame.left = int16_t(frame.left - 2);
    const char* text = title ? title : "";
    const int16_t width = hg_text_measure(port, text, int32_t(std::strlen(text)));
    // A title too wide for the frame moves the right edge alone. In a frame from 32 to 126 there
    // is room for 86, so a title 100 wide moves the right edge to 140.
    if (width > frame.right - frame.left - GROUP_TITLE_MARGIN)
        frame.right = int16_t(frame.left + width + GROUP_TITLE_MARGIN);
    // The look's top edge runs through the title's middle: the frame's top stays where it was.
    int16_t ascent = 0, descent = 0, leading = 0;
    hg_text_metrics_get(port, &ascent, &descent, &leading);
    if (*text) frame.top = int16_t(frame.top - (ascent + descent) / 2);
    hg_look_group_box(port, to_hg(frame), text, HG_LOOK_ACTIVE);
}

} // namespace

void dm_item_group_border_draw(dm_dialog_ptr dialog, int16_t first, int16_t last, const char* title) {
    if (!dialog) return;
    const std::string text = title ? title : "";
    auto& groups = dialog->groups;
    // The pair of first and last identifies a frame: asking again for the same range replaces the
    // title instead of adding a second frame to every later drawing.
    auto known =
        std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == first && g.last == last; });
    if (known == groups.end())
        groups.push_back({first, last, text});
    else
        known->title = text;
    group_frame_draw(dialog, first, last, text.c_str());
}

void dm_item_group_border_draw_str_id(dm_dialog_ptr dialog, int16_t first, int16_t last, int16_t list, int16_t index) {
    char title[256];
    st_indexed_str_get_f(list, index, title);
    dm_item_group_border_draw(dialog, first, last, title);
}

void dm_dialog_popup_menu_draw(dm_dialog_ptr dialog, int16_t item, int16_t menu, int16_t current) {
    gm_2d_rect_type r{};
    if (!dm_item_rect_get_f(dialog, item, &r, nullptr)) return;
    hg_port* port = dialog->port;
    int16_t menu_width = 0, menu_height = 0;
    mn_menu_dimensions_get(menu, &menu_width, &menu_height);
    menu_width = int16_t(menu_width + DRAW_POPUP_EXTRA_WIDTH);
    hg_text_font_set(port, HG_FONT_SYSTEM);
    hg_rect_draw(port, to_hg(r), HG_ERASE);
    gm_2d_rect_inset(&r, 1, 1);
    int16_t ascent = 0, descent = 0, leading = 0;
    hg_text_metrics_get(port, &ascent, &descent, &leading);
    // Centres the box in the inset rectangle: between 101 and 199, a width of 76 starts at 112. A
    // menu wider than the item sticks out on both sides. The height is one text line, whatever the
    // item's height.
    const int16_t left = int16_t(r.left + (r.right - r.left - menu_width) / 2);
    const hg_rect box{r.top, left, int16_t(r.top + ascent + descent + leading), int16_t(left + menu_width)};
    char text[256];
    mn_item_string_get(menu, current, text);
    // The look's box lies one pixel outside the text line, its shadow one more.
    const hg_rect outer{int16_t(box.top - 1), int16_t(box.left - 1), int16_t(box.bottom + 2), int16_t(box.right + 2)};
    hg_look_popup_button(port, outer, nullptr, 0, text, HG_LOOK_ACTIVE);
}
