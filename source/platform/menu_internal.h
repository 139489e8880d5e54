// The menu records behind MenuRef and the pieces shared by the menu files.
#pragma once

#include <string>
#include <vector>

#include "platform/menu.h"

struct mn_item_record {
    std::string text; // Mac Roman; "-" alone draws a separator line
    bool enabled = true;
    uint8_t mark = MN_MARK_NONE; // the submenu's number when key is MN_KEY_SUBMENU
    uint8_t key = 0;
    uint8_t modifiers = 0; // MN_MODIFIER_* bits
    int16_t glyph = 0;     // a non-printing key's glyph, 0 when the key shows as itself
    int32_t icon_id = 0;   // colour icon resource, 0 none
    bool has_colour = false;
    gm_color_type colour{};
    struct property {
        int32_t creator, tag;
        std::vector<uint8_t> data;
    };
    std::vector<property> properties;

    bool separator() const { return text == "-"; }
    bool has_submenu() const { return key == MN_KEY_SUBMENU; }
};

struct mn_menu_record {
    int16_t id = 0;
    std::string title;
    // The title's width in the bar, measured again only when the title is no longer this one:
    // the bar is laid out title by title at every paint and hit test.
    std::string measured_title;
    int16_t measured_title_width = -1;
    bool enabled = true;
    int32_t title_icon = 0;
    std::vector<mn_item_record> items;
    int16_t resource_items = 0;           // how many items its resource gave (0: made at run time)
    mn_item_record menu_properties;       // item 0: properties of the menu itself
    mn_menu_def_proc_type proc = nullptr; // null: the standard definition
    int16_t width = 0, height = 0;
};

// The item record of a 1-based item; null when the menu or item is missing.
mn_item_record* mn_item_record_get(MenuRef menu, int16_t item);
// The menu whose platform id is `id` among the bar and the hierarchical menus; null when none.
MenuRef mn_menu_known_get(int16_t id);
// Takes the menu out of the bar and the hierarchical menus (the table keeps it).
void mn_menu_forget(MenuRef menu);
// Recomputes the menu's size through its definition.
void mn_menu_size_calc(MenuRef menu);
// The menus of the bar, left to right.
const std::vector<MenuRef>& mn_menu_bar_list();
// Draws the menu bar's titles, the highlighted one inverted, into the bar strip.
void mn_menu_bar_paint();
// Runs the tracking of the open menus; returns menu << 16 | item of the enabled item chosen,
// 0 for none. pull_down: started in the bar (its titles open menus); otherwise `popup` is
// already placed at global `popup_rect`.
int32_t mn_menu_track(gm_2d_point_type start, bool pull_down, MenuRef popup, const gm_2d_rect_type* popup_rect);
// Draws a scroll arrow strip of a menu taller than the screen (local rectangle, current port):
// a triangle pointing up or down, grey when the menu cannot scroll further that way.
void mn_menu_scroll_arrow_draw(const gm_2d_rect_type& strip, bool up, bool enabled);
// Tests: a function called each time tracking has shown a change on screen (null: none).
void mn_menu_track_observer_set(void (*observer)());
