// The look of menus: the bar's titles and the standard definition procedure that sizes,
// draws and hit-tests text items.
#include <algorithm>
#include <cstring>

#include "core/strings.h"
#include "host/screen/screen.h"
#include "platform/menu_internal.h"
#include "platform/text_measure.h"

namespace {

constexpr int16_t kItemHeight = 18;
constexpr int16_t kSeparatorHeight = 8;
// From the left, an item has the mark column, the icon column if the menu uses icons, and then its
// text. The command key is set against the right margin.
constexpr int16_t kMarkColumn = 18;
constexpr int16_t kIconColumn = 20;
constexpr int16_t kKeyGap = 24;
constexpr int16_t kRightMargin = 10;
constexpr int16_t kSubmenuArrow = 14;
constexpr int16_t kMinimumWidth = 80;
constexpr int16_t kBaseline = 13;
constexpr int16_t kTitleLeft = 10;
constexpr int16_t kTitlePad = 8;
constexpr int16_t kFontSize = 12;

constexpr hg_rgb kBlack{0, 0, 0};
constexpr hg_rgb kWhite{0xFFFF, 0xFFFF, 0xFFFF};
constexpr hg_rgb kGrey{0x8000, 0x8000, 0x8000};
constexpr hg_rgb kSelected{0x2222, 0x4444, 0xAAAA};

// Id of the highlighted title, 0 at the start. mn_menu_hilite changes it and mn_menu_bar_paint
// reads it.
int16_t hilited_title = 0;

// Must select the same font and size that measure() uses, or the computed widths would no longer
// fit the drawn text.
void font_set(hg_port* port) {
    hg_text_font_set(port, HG_FONT_SYSTEM);
    hg_text_size_set(port, kFontSize);
    hg_text_style_set(port, 0);
}

int16_t measure(const std::string& text) {
    return tm_text_width_f(HG_FONT_SYSTEM, kFontSize, text.data(), int32_t(text.size()));
}

// A title's width in the bar, its icon's or its text's.
int16_t title_width(MenuRef m) {
    if (m->title_icon) return 16;
    // The negative starting width forces the first measurement even if the two title strings
    // already match.
    if (m->measured_title_width < 0 || m->measured_title != m->title) {
        m->measured_title = m->title;
        m->measured_title_width = measure(m->title);
    }
    return m->measured_title_width;
}

// How a command key shows: the modifiers by their keyboard names, then the key.
std::string key_text(const mn_item_record& item) {
    // For a submenu item the key field is only a marker, so it has no shortcut to show.
    if (item.key == 0 || item.has_submenu()) return {};
    std::string text;
    if (item.modifiers & MN_MODIFIER_CONTROL) text += "Super+";
    // This bit works in reverse: Ctrl shows unless it is set. Key 's' with no modifier bits gives
    // "Ctrl+S", and with the shift bit "Ctrl+Shift+S".
    if (!(item.modifiers & MN_MODIFIER_NO_COMMAND)) text += "Ctrl+";
    if (item.modifiers & MN_MODIFIER_OPTION) text += "Alt+";
    if (item.modifiers & MN_MODIFIER_SHIFT) text += "Shift+";
    switch (item.key) {
    case 3: return text + "Enter";
    case 8:
    case 127: return text + "Backspace";
    case 9: return text + "Tab";
    case 13: return text + "Return";
    case 28: return text + "Left";
    case 29: return text + "Right";
    case 30: return text + "Up";
    case 31: return text + "Down";
    case 32: return text + "Space";
    default: break;
    }
    char key = char(item.key);
    // Only a to z are raised; other bytes, accented Mac Roman letters included, show as stored.
    if (key >= 'a' && key <= 'z') key = char(key - 'a' + 'A');
    return text + key;
}

int16_t item_height(const mn_item_record& item) { return item.separator() ? kSeparatorHeight : kItemHeight; }

// A single item with an icon moves the text of the whole menu right, which keeps the texts
// aligned.
bool menu_has_icons(MenuRef menu) {
    return std::any_of(menu->items.begin(), menu->items.end(), [](const mn_item_record& i) { return i.icon_id != 0; });
}

int16_t text_left(MenuRef menu) { return int16_t(kMarkColumn + (menu_has_icons(menu) ? kIconColumn : 0)); }

// The item's rectangle inside a menu rectangle.
gm_2d_rect_type item_rect(MenuRef menu, const gm_2d_rect_type& rect, int16_t item) {
    // Heights differ, so the top is found by adding up the items above. In a menu of text,
    // separator, text, item 3 starts 18 + 8 = 26 below the top and ends at 44. A number with no
    // item gets a rectangle of height 0.
    int16_t top = rect.top;
    for (int16_t i = 1; i < item && size_t(i) <= menu->items.size(); ++i)
        top = int16_t(top + item_height(menu->items[size_t(i) - 1]));
    int16_t height = mn_item_record_get(menu, item) ? item_height(menu->items[size_t(item) - 1]) : 0;
    return {top, rect.left, int16_t(top + height), rect.right};
}

void size_calc(MenuRef menu) {
    int16_t widest_text = 0, widest_key = 0, height = 0;
    bool submenus = false;
    for (const auto& item : menu->items) {
        height = int16_t(height + item_height(item));
        // Separators add to the height but not to the width.
        if (item.separator()) continue;
        widest_text = std::max(widest_text, measure(item.text));
        widest_key = std::max(widest_key, measure(key_text(item)));
        submenus = submenus || item.has_submenu();
    }
    // A text of 60 and a key of 40 without icons give 18 + 60 + 10 = 88, then 88 + 24 + 40 = 152.
    // A menu without items comes to 28, is raised to the minimum of 80, and has height 0.
    int16_t width = int16_t(text_left(menu) + widest_text + kRightMargin);
    if (widest_key > 0) width = int16_t(width + kKeyGap + widest_key);
    if (submenus) width = int16_t(width + kSubmenuArrow);
    menu->width = std::max(width, kMinimumWidth);
    menu->height = height;
}

void text_draw(hg_port* port, const std::string& text, int16_t h, int16_t v) {
    hg_pen_location_set(port, h, v);
    hg_text_draw(port, text.data(), int32_t(text.size()));
}

// The right-pointing triangle of an item with a submenu.
void submenu_arrow_draw(hg_port* port, const gm_2d_rect_type& r) {
    const int16_t mid = int16_t((r.top + r.bottom) / 2);
    const int16_t left = int16_t(r.right - kSubmenuArrow + 2);
    // Points are given vertical first, and the last repeats the first to close the outline. For an
    // item from 0 to 18 with its right edge at 150, the base runs from 5 to 13 at 138 and the tip
    // is at 142.
    const hg_point points[] = {
        {int16_t(mid - 4), left}, {int16_t(mid + 4), left}, {mid, int16_t(left + 4)}, {int16_t(mid - 4), left}};
    hg_polygon_draw(port, points, 4, HG_PAINT);
}

// Paints the whole cell, background included, so calling it with selected false is enough to
// remove a highlight. The foreground colour is black again on either path that has drawn.
void item_draw(MenuRef menu, const gm_2d_rect_type& menu_rect, int16_t index, bool selected) {
    hg_port* port = hg_current_port_get();
    const mn_item_record* item = mn_item_record_get(menu, index);
    if (!port || !item) return;
    const gm_2d_rect_type r = item_rect(menu, menu_rect, index);
    const bool enabled = item->enabled && menu->enabled;
    // Disabled items and separators cannot appear selected, whatever the caller asks.
    selected = selected && enabled && !item->separator();
    hg_fore_color_set(port, selected ? kSelected : kWhite);
    hg_rect_draw(port, gm_rect_to_hg(r), HG_PAINT);
    if (item->separator()) {
        hg_fore_color_set(port, kGrey);
        const int16_t v = int16_t((r.top + r.bottom) / 2);
        hg_rect_draw(port, hg_rect{v, int16_t(r.left + 1), int16_t(v + 1), int16_t(r.right - 1)}, HG_PAINT);
        hg_fore_color_set(port, kBlack);
        return;
    }
    // Later tests win: an item's own colour gives way to grey when disabled, and to white on the
    // selection background.
    hg_rgb ink = kBlack;
    if (item->has_colour) ink = hg_rgb{item->colour.red, item->colour.green, item->colour.blue};
    if (!enabled) ink = kGrey;
    if (selected) ink = kWhite;
    hg_fore_color_set(port, ink);
    font_set(port);
    const int16_t baseline = int16_t(r.top + kBaseline);
    // A submenu item keeps the submenu's number in mark, which must not be drawn as a character.
    if (item->mark != MN_MARK_NONE && !item->has_submenu()) {
        // The check mark shows as the square-root sign, the nearest Mac Roman character.
        const char mark = item->mark == MN_MARK_CHECK ? char(0xC3) : char(item->mark);
        text_draw(port, std::string(1, mark), int16_t(r.left + 5), baseline);
    }
    if (item->icon_id) {
        // The icon is 16 by 16, which leaves one pixel above and below it in an 18 pixel item.
        gm_2d_rect_type icon{int16_t(r.top + 1), int16_t(r.left + kMarkColumn), int16_t(r.top + 17),
                             int16_t(r.left + kMarkColumn + 16)};
        gm_small_icon_plot(int16_t(item->icon_id), &icon);
    }
    text_draw(port, item->text, int16_t(r.left + text_left(menu)), baseline);
    // Right-aligned by its own width: with the right edge at 152 and a key 40 wide it starts at
    // 102. It cannot meet the submenu arrow, since key_text returns nothing for submenu items.
    if (std::string key = key_text(*item); !key.empty())
        text_draw(port, key, int16_t(r.right - kRightMargin - measure(key)), baseline);
    if (item->has_submenu()) submenu_arrow_draw(port, r);
    hg_fore_color_set(port, kBlack);
}

} // namespace

// Sizing has to come before a pop-up request, which uses the stored width and height. Requests
// that carry a data structure read it without a null check, whereas those that take an item number
// accept null as item 0.
void mn_menu_standard_def(int16_t message, MenuRef menu, gm_2d_rect_type* rect, gm_2d_point_type hit, void* data) {
    if (!menu) return;
    switch (message) {
    case MN_MESSAGE_SIZE: size_calc(menu); break;
    case MN_MESSAGE_DRAW:
        if (hg_port* port = hg_current_port_get()) {
            hg_fore_color_set(port, kWhite);
            hg_rect_draw(port, gm_rect_to_hg(*rect), HG_PAINT);
            hg_fore_color_set(port, kBlack);
        }
        for (int16_t i = 1; size_t(i) <= menu->items.size(); ++i) item_draw(menu, *rect, i, false);
        break;
    case MN_MESSAGE_POPUP: {
        // hit.h is the wanted top, hit.v the wanted left; the item given lies under the top.
        const int16_t item = data ? *static_cast<int16_t*>(data) : 0;
        // Measuring from a rectangle at 0 makes the item's top its offset in the menu. With an
        // offset of 26 and a wanted top of 200 the menu starts at 174. Nothing here holds it
        // within the screen, unlike the grid menus' popup_place.
        const gm_2d_rect_type zero{0, 0, menu->height, menu->width};
        const int16_t offset = item > 0 ? item_rect(menu, zero, item).top : 0;
        rect->top = int16_t(hit.h - offset);
        rect->left = hit.v;
        rect->bottom = int16_t(rect->top + menu->height);
        rect->right = int16_t(rect->left + menu->width);
        break;
    }
    // The result keeps its place inside the menu, whereas mnc_menu_def returns the cell moved to
    // the origin.
    case MN_MESSAGE_CALC_ITEM: *rect = item_rect(menu, *rect, data ? *static_cast<int16_t*>(data) : 0); break;
    case MN_MESSAGE_FIND_ITEM: {
        auto* tracking = static_cast<MN_MENU_TRACKING_DATA*>(data);
        int16_t found = 0;
        for (int16_t i = 1; size_t(i) <= menu->items.size(); ++i) {
            const gm_2d_rect_type r = item_rect(menu, *rect, i);
            // Rows do not overlap, so the first one holding the point settles the search. If it is
            // disabled or a separator the answer stays 0 and tracking's item_rect is left alone.
            if (!gm_2d_point_in_rect(hit, &r)) continue;
            const mn_item_record& item = menu->items[size_t(i) - 1];
            if (item.enabled && menu->enabled && !item.separator()) {
                found = i;
                tracking->item_rect = r;
            }
            break;
        }
        tracking->item_selected = found;
        tracking->item_under_mouse = found;
        break;
    }
    case MN_MESSAGE_HILITE_ITEM: {
        const auto* hilite = static_cast<const MN_MENU_HILITE_DATA*>(data);
        // The previous item is redrawn first, so if both numbers name the same item it ends up
        // highlighted.
        if (hilite->previous_item) item_draw(menu, *rect, hilite->previous_item, false);
        if (hilite->new_item) item_draw(menu, *rect, hilite->new_item, true);
        break;
    }
    case MN_MESSAGE_DRAW_ITEMS: {
        const auto* range = static_cast<const MN_MENU_DRAW_ITEMS_DATA*>(data);
        // The range includes its last item, and item_draw ignores numbers that have no item.
        for (int16_t i = range->first_item; i <= range->last_item; ++i) item_draw(menu, *rect, i, false);
        break;
    }
    default: break;
    }
}

void mn_menu_scroll_arrow_draw(const gm_2d_rect_type& strip, bool up, bool enabled) {
    hg_port* port = hg_current_port_get();
    if (!port) return;
    hg_fore_color_set(port, kWhite);
    hg_rect_draw(port, gm_rect_to_hg(strip), HG_PAINT);
    hg_fore_color_set(port, enabled ? kBlack : kGrey);
    const int16_t mid = int16_t((strip.left + strip.right) / 2);
    // In a strip from 0 to 16 the upward triangle has its tip at 4 and base at 10; the downward
    // one has its tip at 11 and base at 5.
    const int16_t tip = int16_t(up ? strip.top + 4 : strip.bottom - 5);
    const int16_t base = int16_t(up ? tip + 6 : tip - 6);
    const hg_point points[] = {{tip, mid}, {base, int16_t(mid + 6)}, {base, int16_t(mid - 6)}, {tip, mid}};
    hg_polygon_draw(port, points, 4, HG_PAINT);
    hg_fore_color_set(port, kBlack);
}

// Titles follow one another from the left margin, each padded on both sides: a first title 30 wide
// runs from 10 to 10 + 30 + 16 = 56, where the next begins. If the menu is not in the bar, out is
// not written.
bool mn_menu_title_rect_get_f(int16_t menu, gm_2d_rect_type* out) {
    int16_t left = kTitleLeft;
    for (MenuRef m : mn_menu_bar_list()) {
        const int16_t width = int16_t(title_width(m) + 2 * kTitlePad);
        if (m->id == menu) {
            if (out) *out = gm_2d_rect_type{0, left, HS_MENU_BAR_HEIGHT, int16_t(left + width)};
            return true;
        }
        left = int16_t(left + width);
    }
    return false;
}

int16_t mn_menu_bar_width_get_f() {
    // This starting value serves an empty bar, whose width is then 10 + 10 = 20.
    gm_2d_rect_type last{0, 0, 0, kTitleLeft};
    if (!mn_menu_bar_list().empty()) mn_menu_title_rect_get_f(mn_menu_bar_list().back()->id, &last);
    return int16_t(last.right + kTitleLeft);
}

void mn_menu_bar_paint() {
    const hs_surface* strip = hs_menu_bar_surface_get_f();
    if (!strip) return;
    // The temporary port draws straight into the strip's pixels, so nothing has to be copied
    // afterwards.
    hg_surface surface{strip->width, strip->height, strip->stride, strip->pixels};
    hg_port* port = hg_port_create(&surface, 0, 0);
    if (!port) return;
    hg_port* saved = hg_current_port_get();
    // The icon call takes no port and so depends on the current one. The caller's port is restored
    // before this one is disposed, so a disposed port never stays current.
    hg_current_port_set(port);
    const hg_rect whole = hg_port_rect_get(port);
    hg_rect_draw(port, whole, HG_ERASE);
    hg_rect_draw(port, hg_rect{int16_t(whole.bottom - 1), whole.left, whole.bottom, whole.right}, HG_PAINT);
    int16_t left = kTitleLeft;
    for (MenuRef m : mn_menu_bar_list()) {
        // As mn_menu_title_rect_get_f places it, each title measured once.
        const gm_2d_rect_type r{0, left, HS_MENU_BAR_HEIGHT, int16_t(left + title_width(m) + 2 * kTitlePad)};
        left = r.right;
        const bool hilited = m->id == hilited_title;
        hg_fore_color_set(port, hilited ? kBlack : kWhite);
        // Stops one row above the title's bottom to spare the line drawn along the bar's lower
        // edge.
        hg_rect_draw(port, hg_rect{r.top, r.left, int16_t(r.bottom - 1), r.right}, HG_PAINT);
        // Highlighting outranks the enabled state: a disabled title is grey only while it is not
        // highlighted.
        hg_fore_color_set(port, hilited ? kWhite : (m->enabled ? kBlack : kGrey));
        if (m->title_icon) {
            gm_2d_rect_type icon{2, int16_t(r.left + kTitlePad), 18, int16_t(r.left + kTitlePad + 16)};
            gm_small_icon_plot(int16_t(m->title_icon), &icon);
        } else {
            font_set(port);
            text_draw(port, m->title, int16_t(r.left + kTitlePad), 14);
        }
        hg_fore_color_set(port, kBlack);
    }
    hg_current_port_set(saved);
    hg_port_dispose(port);
}

void mn_menu_hilite(int16_t menu) {
    // Asking for the title already highlighted costs no repaint. Otherwise the new id is stored
    // first, because the paint reads it.
    if (menu == hilited_title) return;
    hilited_title = menu;
    mn_menu_bar_paint();
}

int16_t mn_menu_hilite_get_f() { return hilited_title; }

void mn_item_shortcut_text_get(int16_t menu, int16_t item, char* out) {
    // Set first, so a missing menu or item yields an empty string. out needs room for 256 bytes,
    // the limit passed to the copy.
    out[0] = 0;
    const MenuRef ref = mn_menu_ref_get_f(menu);
    if (ref && item >= 1 && item <= int16_t(ref->items.size()))
        st_str_copy_f(out, key_text(ref->items[size_t(item - 1)]).c_str(), 256);
}
