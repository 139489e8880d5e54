// Choosing from menus: tracking pulled-down, hierarchical and pop-up menus with the mouse in
// overlay windows, command-key lookup, and running a selection through the command manager.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <vector>

#include "core/command_manager.h"
#include "core/window_registry_hooks.h"
#include "host/screen/screen.h"
#include "platform/event_loop.h"
#include "platform/menu_internal.h"

namespace {

constexpr uint32_t kHeadlessIdleLimit = 600; // ticks without input that end headless tracking
constexpr int16_t kScreenMargin = 4;
// A release this soon after the press, this near to it, is a click: the menu stays open.
constexpr uint32_t kClickTicks = 20;
constexpr uint32_t kOpenWaitTicks = 30;
constexpr int16_t kClickSlop = 3;
// A menu taller than the screen scrolls between two arrow strips: by a step each few ticks while
// the mouse rests on an arrow, by a step per line of a wheel turn.
constexpr int16_t kArrowHeight = 16;
constexpr int16_t kScrollStep = 18;
constexpr uint32_t kScrollTicks = 3;
constexpr uint8_t kKeyEnter = 3, kKeyReturn = 13, kKeyEscape = 27, kKeyLeft = 28, kKeyRight = 29, kKeyUp = 30,
                  kKeyDown = 31;

void (*track_observer)() = nullptr;

int32_t packed(int16_t menu, int16_t item) { return int32_t(uint32_t(uint16_t(menu)) << 16 | uint16_t(item)); }

bool selectable(MenuRef menu, int16_t item) {
    const mn_item_record* record = mn_item_record_get(menu, item);
    return record && record->enabled && menu->enabled && !record->separator();
}

// One menu shown while tracking: its overlay window and the port drawing into it.
struct open_menu {
    MenuRef menu = nullptr;
    int32_t window = 0;
    hg_port* port = nullptr;
    gm_2d_rect_type rect{}; // global content rectangle
    int16_t hilited = 0;
    bool scrolls = false; // taller than the screen: arrow strips at both ends
    int16_t scroll = 0;   // pixels of the menu hidden above the upper strip

    int16_t height() const { return int16_t(rect.bottom - rect.top); }
    int16_t width() const { return int16_t(rect.right - rect.left); }
    int16_t arrow() const { return scrolls ? kArrowHeight : int16_t(0); }
    // The part of the window (local) that shows items.
    gm_2d_rect_type band() const { return {arrow(), 0, int16_t(height() - arrow()), width()}; }
    int16_t scroll_max() const { return std::max<int16_t>(0, int16_t(menu->height - (height() - 2 * arrow()))); }
    // The whole menu (local) as its definition lays it out: shifted up by the scroll.
    gm_2d_rect_type items_rect() const {
        const int16_t top = int16_t(arrow() - scroll);
        return {top, 0, int16_t(top + menu->height), width()};
    }
    // -1 on the upper arrow strip, 1 on the lower, 0 elsewhere (global point).
    int arrow_at(gm_2d_point_type point) const {
        if (!scrolls || !gm_2d_point_in_rect(point, &rect)) return 0;
        if (point.v < rect.top + kArrowHeight) return -1;
        return point.v >= rect.bottom - kArrowHeight ? 1 : 0;
    }
};

class menu_tracker {
public:
    ~menu_tracker() { close_from(0); }

    // Shows the menu with its top left at the global rectangle's; false when it cannot, or
    // when the menu has no items (nothing to show).
    // A menu taller than the room below the bar reaches down to the screen's bottom and
    // scrolls, its items where they were asked for as far as the scroll allows (at least half
    // that room high).
    bool open(MenuRef menu, gm_2d_rect_type rect) {
        if (menu->items.empty()) return false;
        mn_menu_size_calc(menu);
        const int16_t wanted_top = rect.top;
        rect.bottom = int16_t(rect.top + std::max<int16_t>(menu->height, 1));
        rect.right = int16_t(rect.left + std::max<int16_t>(menu->width, 1));
        hs_rect screen{};
        hs_screen_rect_get(&screen);
        const int16_t room_bottom = int16_t(screen.bottom - kScreenMargin);
        const int16_t room = int16_t(room_bottom - HS_MENU_BAR_HEIGHT);
        const bool scrolls = menu->height > room;
        if (scrolls) {
            rect.top = std::clamp<int16_t>(int16_t(wanted_top - kArrowHeight), HS_MENU_BAR_HEIGHT,
                                           std::max<int16_t>(HS_MENU_BAR_HEIGHT, int16_t(room_bottom - room / 2)));
            rect.bottom = room_bottom;
        }
        keep_on_screen(&rect);
        const int32_t window = hs_window_create_f(hs_rect{rect.top, rect.left, rect.bottom, rect.right},
                                                  HS_FRAME_SHADOWED, 0, HS_WINDOW_VISIBLE | HS_WINDOW_OVERLAY);
        if (!window) return false;
        hs_window_bring_to_front(window);
        const hs_surface* content = hs_window_content_surface_get_f(window);
        hg_surface surface{content->width, content->height, content->stride, content->pixels};
        hg_port* port = hg_port_create(&surface, 0, 0);
        if (!port) {
            hs_window_dispose(window);
            return false;
        }
        hg_port_global_origin_set(port, rect.left, rect.top);
        stack_.push_back({menu, window, port, rect, 0, scrolls, 0});
        open_menu& shown = stack_.back();
        if (scrolls && wanted_top < rect.top)
            shown.scroll = std::min<int16_t>(int16_t(rect.top + kArrowHeight - wanted_top), shown.scroll_max());
        draw(shown);
        return true;
    }

    void close_from(size_t depth) {
        while (stack_.size() > depth) {
            hg_port_dispose(stack_.back().port);
            hs_window_dispose(stack_.back().window);
            stack_.pop_back();
        }
    }

    bool empty() const { return stack_.empty(); }
    size_t depth() const { return stack_.size(); }
    bool holds(gm_2d_point_type point) const { return depth_at(point) >= 0; }

    // Follows the mouse: highlights the item under it and opens or closes submenus.
    void follow(gm_2d_point_type point) {
        const int depth = depth_at(point);
        if (depth < 0) {
            if (!stack_.empty() && stack_.back().hilited && !submenu_of(stack_.back())) hilite(stack_.back(), 0);
            return;
        }
        open_menu& shown = stack_[size_t(depth)];
        if (shown.arrow_at(point) != 0) { // the arrows scroll (scroll_step), they choose nothing
            close_from(size_t(depth) + 1);
            hilite(stack_[size_t(depth)], 0);
            return;
        }
        MN_MENU_TRACKING_DATA tracking{shown.menu, 0, 0, {}};
        find(shown, point, &tracking);
        if (tracking.item_selected == shown.hilited) {
            if (size_t(depth) + 1 < stack_.size() && !submenu_of(shown)) close_from(size_t(depth) + 1);
            return;
        }
        close_from(size_t(depth) + 1);
        hilite(stack_[size_t(depth)], tracking.item_selected);
        submenu_show();
    }

    // The enabled item under the point, packed; 0 when none.
    int32_t chosen(gm_2d_point_type point) {
        const int depth = depth_at(point);
        if (depth < 0) return 0;
        open_menu& shown = stack_[size_t(depth)];
        if (shown.arrow_at(point) != 0) return 0;
        MN_MENU_TRACKING_DATA tracking{shown.menu, 0, 0, {}};
        find(shown, point, &tracking);
        const mn_item_record* item = mn_item_record_get(shown.menu, tracking.item_selected);
        if (!item || item->has_submenu()) return 0;
        return packed(shown.menu->id, tracking.item_selected);
    }

    // Whether the point rests on an item that cannot be chosen: disabled, of a disabled menu, or
    // a separator.
    bool on_unchoosable_item(gm_2d_point_type point) const {
        const int depth = depth_at(point);
        if (depth < 0 || stack_[size_t(depth)].arrow_at(point) != 0) return false;
        const open_menu& shown = stack_[size_t(depth)];
        const gm_2d_point_type local{int16_t(point.v - shown.rect.top), int16_t(point.h - shown.rect.left)};
        for (int16_t i = 1; size_t(i) <= shown.menu->items.size(); ++i) {
            gm_2d_rect_type r = shown.items_rect();
            int16_t item = i;
            mn_menu_def_proc_get_f(shown.menu)(MN_MESSAGE_CALC_ITEM, shown.menu, &r, gm_2d_point_type{0, 0}, &item);
            if (gm_2d_point_in_rect(local, &r)) return !selectable(shown.menu, i);
        }
        return false;
    }

    // Keyboard: the highlight of the deepest menu moves to the next (direction 1) or previous
    // (-1) item that can be chosen, round the end.
    void step(int direction) {
        if (stack_.empty()) return;
        open_menu& shown = stack_.back();
        const int count = int(shown.menu->items.size());
        int at = shown.hilited ? shown.hilited : (direction > 0 ? 0 : count + 1);
        for (int n = 0; n < count; ++n) {
            at += direction;
            if (at < 1) at = count;
            if (at > count) at = 1;
            if (!selectable(shown.menu, int16_t(at))) continue;
            hilite(shown, int16_t(at));
            scroll_into_view(shown, int16_t(at));
            return;
        }
    }

    // Whether the point rests on an arrow strip of an open menu.
    bool on_arrow(gm_2d_point_type point) const {
        const int depth = depth_at(point);
        return depth >= 0 && stack_[size_t(depth)].arrow_at(point) != 0;
    }

    // While the point rests on an arrow strip, scrolls that menu a step every few ticks; true
    // when it scrolled.
    bool scroll_step(gm_2d_point_type point) {
        const int depth = depth_at(point);
        if (depth < 0) return false;
        open_menu& shown = stack_[size_t(depth)];
        const int direction = shown.arrow_at(point);
        const uint32_t now = hs_ticks_f();
        if (direction == 0 || now - scrolled_at_ < kScrollTicks) return false;
        scrolled_at_ = now;
        return scroll_by(shown, int16_t(direction * kScrollStep));
    }

    // A wheel turn over an open menu scrolls it by a step per line; true when it scrolled.
    bool wheel(gm_2d_point_type point, int16_t lines) {
        const int depth = depth_at(point);
        if (depth < 0) return false;
        close_from(size_t(depth) + 1);
        return scroll_by(stack_[size_t(depth)], int16_t(std::clamp(lines * kScrollStep, -0x4000, 0x4000)));
    }

    // Keyboard: opens the submenu of the deepest highlighted item with its first item
    // highlighted; false when that item has none.
    bool submenu_enter() {
        if (stack_.empty() || !submenu_of(stack_.back())) return false;
        submenu_show();
        step(1);
        return true;
    }

    // Keyboard: the deepest highlighted item, packed; 0 when none or it has a submenu.
    int32_t highlighted() const {
        if (stack_.empty()) return 0;
        const open_menu& shown = stack_.back();
        const mn_item_record* item = mn_item_record_get(shown.menu, shown.hilited);
        if (!item || item->has_submenu() || !selectable(shown.menu, shown.hilited)) return 0;
        return packed(shown.menu->id, shown.hilited);
    }

    void present() {
        hs_screen_present();
        if (track_observer) track_observer();
    }

private:
    std::vector<open_menu> stack_;

    uint32_t scrolled_at_ = 0;

    // Runs a request of the menu's definition with the port current, clipped to the items'
    // band; `local` is the whole menu as laid out under the scroll.
    template <typename F>
    void with_port(open_menu& shown, F request) {
        hg_port* saved = hg_current_port_get();
        hg_current_port_set(shown.port);
        hg_clip_rect_set(shown.port, gm_rect_to_hg(shown.band()));
        gm_2d_rect_type local = shown.items_rect();
        request(&local);
        hg_current_port_set(saved);
    }

    // Draws the whole menu: its items, the highlighted one, and the arrow strips.
    void draw(open_menu& shown) {
        with_port(shown, [&](gm_2d_rect_type* local) {
            mn_menu_def_proc_get_f(shown.menu)(MN_MESSAGE_DRAW, shown.menu, local, gm_2d_point_type{0, 0}, nullptr);
        });
        if (shown.hilited) {
            const int16_t item = shown.hilited;
            shown.hilited = 0;
            hilite(shown, item);
        }
        if (!shown.scrolls) return;
        hg_port* saved = hg_current_port_get();
        hg_current_port_set(shown.port);
        hg_clip_rect_set(shown.port, hg_port_rect_get(shown.port));
        mn_menu_scroll_arrow_draw({0, 0, kArrowHeight, shown.width()}, true, shown.scroll > 0);
        mn_menu_scroll_arrow_draw({int16_t(shown.height() - kArrowHeight), 0, shown.height(), shown.width()}, false,
                                  shown.scroll < shown.scroll_max());
        hg_current_port_set(saved);
    }

    bool scroll_by(open_menu& shown, int16_t pixels) {
        const int16_t scroll = std::clamp<int16_t>(int16_t(shown.scroll + pixels), 0, shown.scroll_max());
        if (scroll == shown.scroll) return false;
        shown.scroll = scroll;
        draw(shown);
        return true;
    }

    // Scrolls so that the whole item shows between the strips.
    void scroll_into_view(open_menu& shown, int16_t item) {
        if (!shown.scrolls) return;
        gm_2d_rect_type r{0, 0, shown.menu->height, shown.width()};
        mn_menu_def_proc_get_f(shown.menu)(MN_MESSAGE_CALC_ITEM, shown.menu, &r, gm_2d_point_type{0, 0}, &item);
        const int16_t room = int16_t(shown.height() - 2 * kArrowHeight);
        if (r.top < shown.scroll)
            scroll_by(shown, int16_t(r.top - shown.scroll));
        else if (r.bottom > shown.scroll + room)
            scroll_by(shown, int16_t(r.bottom - shown.scroll - room));
    }

    static void keep_on_screen(gm_2d_rect_type* rect) {
        hs_rect screen{};
        hs_screen_rect_get(&screen);
        int16_t dv = 0, dh = 0;
        if (rect->bottom > screen.bottom - kScreenMargin) dv = int16_t(screen.bottom - kScreenMargin - rect->bottom);
        if (rect->right > screen.right - kScreenMargin) dh = int16_t(screen.right - kScreenMargin - rect->right);
        gm_2d_rect_offset(rect, dh, dv);
        dv = rect->top < HS_MENU_BAR_HEIGHT ? int16_t(HS_MENU_BAR_HEIGHT - rect->top) : 0;
        dh = rect->left < screen.left ? int16_t(screen.left - rect->left) : 0;
        gm_2d_rect_offset(rect, dh, dv);
    }

    // The deepest open menu holding the point, -1 when none.
    int depth_at(gm_2d_point_type point) const {
        for (int d = int(stack_.size()) - 1; d >= 0; --d)
            if (gm_2d_point_in_rect(point, &stack_[size_t(d)].rect)) return d;
        return -1;
    }

    void find(open_menu& shown, gm_2d_point_type global, MN_MENU_TRACKING_DATA* tracking) {
        const gm_2d_point_type local{int16_t(global.v - shown.rect.top), int16_t(global.h - shown.rect.left)};
        with_port(shown, [&](gm_2d_rect_type* rect) {
            mn_menu_def_proc_get_f(shown.menu)(MN_MESSAGE_FIND_ITEM, shown.menu, rect, local, tracking);
        });
    }

    void hilite(open_menu& shown, int16_t item) {
        MN_MENU_HILITE_DATA change{shown.hilited, item};
        shown.hilited = item;
        with_port(shown, [&](gm_2d_rect_type* rect) {
            mn_menu_def_proc_get_f(shown.menu)(MN_MESSAGE_HILITE_ITEM, shown.menu, rect, gm_2d_point_type{0, 0},
                                               &change);
        });
    }

    // Opens the submenu of the deepest menu's highlighted item beside it, when it has one.
    void submenu_show() {
        MenuRef sub = submenu_of(stack_.back());
        if (!sub) return;
        const open_menu& shown = stack_.back();
        gm_2d_rect_type item_rect = shown.items_rect();
        int16_t item = shown.hilited;
        mn_menu_def_proc_get_f(shown.menu)(MN_MESSAGE_CALC_ITEM, shown.menu, &item_rect, gm_2d_point_type{0, 0}, &item);
        gm_2d_rect_type place{int16_t(shown.rect.top + item_rect.top), int16_t(shown.rect.right - 2), 0, 0};
        mn_menu_size_calc(sub);
        hs_rect screen{};
        hs_screen_rect_get(&screen);
        if (place.left + sub->width > screen.right - kScreenMargin)
            place.left = int16_t(shown.rect.left - sub->width + 2);
        open(sub, place);
    }

    // The submenu of the highlighted item, null when it has none or it is disabled.
    static MenuRef submenu_of(const open_menu& shown) {
        const mn_item_record* item = mn_item_record_get(shown.menu, shown.hilited);
        if (!item || !item->has_submenu() || !item->enabled) return nullptr;
        return mn_menu_ref_get_f(item->mark);
    }
};

// The bar menu whose title holds the global point; null when none.
MenuRef title_at(gm_2d_point_type point) {
    for (MenuRef m : mn_menu_bar_list()) {
        gm_2d_rect_type r{};
        if (mn_menu_title_rect_get_f(m->id, &r) && gm_2d_point_in_rect(point, &r)) return m;
    }
    return nullptr;
}

// Shows a bar menu under its highlighted title; a menu without items shows nothing, its title
// not lit either, so that it does not look as if it had something to choose.
void pull_down(menu_tracker& tracker, MenuRef menu) {
    tracker.close_from(0);
    mn_menu_hilite(menu->items.empty() ? int16_t(0) : menu->id);
    gm_2d_rect_type title{};
    mn_menu_title_rect_get_f(menu->id, &title);
    tracker.open(menu, gm_2d_rect_type{HS_MENU_BAR_HEIGHT, title.left, 0, 0});
}

// The bar menu `offset` places from `menu`, round the ends; `menu` itself when alone.
MenuRef bar_neighbour(MenuRef menu, int offset) {
    const std::vector<MenuRef>& list = mn_menu_bar_list();
    const auto at = std::find(list.begin(), list.end(), menu);
    if (list.empty() || at == list.end()) return menu;
    const int count = int(list.size());
    return list[size_t(((at - list.begin()) + offset % count + count) % count)];
}

bool letters_equal(uint8_t a, uint8_t b) { return std::toupper(a) == std::toupper(b); }

// The item whose key and modifiers match, among the enabled items of enabled menus unless
// all; with loose, shift is not asked of items whose key is not a letter (a shifted character
// already carries the shift).
int32_t key_find(uint8_t character, uint8_t modifiers, bool loose, bool all = false) {
    std::vector<MenuRef> menus(mn_menu_bar_list());
    for (MenuRef m : mn_menu_array)
        if (m && mn_menu_known_get(m->id) == m && !mn_menu_in_bar_f(m->id)) menus.push_back(m);
    for (MenuRef m : menus) {
        if (!m->enabled && !all) continue;
        for (size_t i = 0; i < m->items.size(); ++i) {
            const mn_item_record& item = m->items[i];
            if ((!item.enabled && !all) || item.key == 0 || (item.key >= 27 && item.key <= 31)) continue;
            if (!letters_equal(item.key, character)) continue;
            uint8_t wanted = modifiers;
            if (loose && !std::isalpha(item.key)) wanted &= uint8_t(~MN_MODIFIER_SHIFT);
            if (item.modifiers == wanted) return packed(m->id, int16_t(i + 1));
        }
    }
    return 0;
}

uint8_t key_modifiers_of(const EventRecord& event) {
    uint8_t modifiers = 0;
    if (!(event.modifiers & HE_CMD_KEY)) modifiers |= MN_MODIFIER_NO_COMMAND;
    if (event.modifiers & HE_SHIFT_KEY) modifiers |= MN_MODIFIER_SHIFT;
    if (event.modifiers & HE_OPTION_KEY) modifiers |= MN_MODIFIER_OPTION;
    if (event.modifiers & HE_CONTROL_KEY) modifiers |= MN_MODIFIER_CONTROL;
    return modifiers;
}

bool is_moved_event(const EventRecord& event) {
    return event.what == HE_OS_EVT && (event.message >> HE_OS_EVT_MESSAGE_SHIFT) == HE_MOUSE_MOVED_MESSAGE;
}

bool is_wheel_event(const EventRecord& event) {
    return event.what == HE_OS_EVT && (event.message >> HE_OS_EVT_MESSAGE_SHIFT) == HE_MOUSE_WHEEL_MESSAGE;
}

// One tracking of the menus, by mouse and keyboard. Released where they were pressed (a
// click), or opened from the keyboard, the menus stay open until the next click: on an item it
// chooses it, on the open menu's title or outside every menu it closes them. The arrow keys
// move through the items and along the bar, Return chooses, Escape closes.
class tracking {
public:
    tracking(menu_tracker& tracker, MenuRef bar_menu, gm_2d_point_type start, bool held)
        : tracker_(tracker),
          bar_menu_(bar_menu),
          point_(start),
          start_(start),
          pressed_(held),
          open_(!held),
          pressed_at_(hs_ticks_f()) {}

    // Tracks until a choice or the menus close; the choice packed, 0 for none.
    int32_t run() {
        if (pressed_) tracker_.follow(point_);
        tracker_.present();
        uint32_t idle = 0;
        for (;;) {
            // A quit asked for meanwhile closes the menus so that it can go ahead.
            if (he_quit_requested_f()) return 0;
            ev_windows_update(); // the windows behind the menus stay drawn
            EventRecord event{};
            const hs_rect still{point_.v, point_.h, int16_t(point_.v + 1), int16_t(point_.h + 1)};
            uint16_t mask = HE_M_UP_MASK | HE_OS_MASK;
            if (open_) mask |= HE_M_DOWN_MASK | HE_KEY_DOWN_MASK | HE_AUTO_KEY_MASK;
            // A held button, or the mouse resting on a scroll arrow, is polled each tick; menus
            // left open otherwise wait for the next event.
            const uint32_t wait = pressed_ || tracker_.on_arrow(point_) ? 1 : kOpenWaitTicks;
            if (!he_event_next_wait_f(mask, &event, wait, &still)) {
                if (pressed_) {
                    hs_point mouse{};
                    he_mouse_get(&mouse);
                    point_ = {mouse.v, mouse.h};
                    // A release that came and went unseen ends the press where the mouse is.
                    if (!he_still_down_f() && release()) return result_;
                }
                if (tracker_.scroll_step(point_)) tracker_.present();
                idle += wait;
                if (hs_screen_backend_get_f() == HS_BACKEND_HEADLESS && idle > kHeadlessIdleLimit) return 0;
                continue;
            }
            idle = 0;
            bool done = false;
            bool horizontal = false;
            if (event.what == HE_KEY_DOWN || event.what == HE_AUTO_KEY) {
                done = key(uint8_t(event.message & HE_CHAR_CODE_MASK));
            } else if (is_wheel_event(event)) {
                point_ = {event.where.v, event.where.h};
                const int16_t lines = he_wheel_lines_f(event, &horizontal);
                // The items move under the resting mouse: what it rests on now is highlighted.
                if (!horizontal && tracker_.wheel(point_, lines)) tracker_.follow(point_);
            } else {
                done = mouse(event);
                if (!done) tracker_.scroll_step(point_);
            }
            tracker_.present(); // the choice too shows for a moment
            if (done) return result_;
        }
    }

private:
    // True when the tracking ends.
    bool mouse(const EventRecord& event) {
        point_ = {event.where.v, event.where.h};
        if (std::abs(point_.v - start_.v) > kClickSlop || std::abs(point_.h - start_.h) > kClickSlop) moved_ = true;
        if (event.what == HE_MOUSE_DOWN) return press();
        if (bar_menu_ && point_.v < HS_MENU_BAR_HEIGHT) {
            MenuRef m = title_at(point_);
            if (m && m != bar_menu_) bar_switch(m);
        }
        if (pressed_ || is_moved_event(event)) tracker_.follow(point_);
        if (event.what == HE_MOUSE_UP && pressed_) return release();
        return false;
    }

    // A press while the menus stay open.
    bool press() {
        if (bar_menu_ && point_.v < HS_MENU_BAR_HEIGHT) {
            MenuRef m = title_at(point_);
            if (!m || m == bar_menu_) return true; // the open menu's title closes it
            bar_switch(m);
        } else if (!tracker_.holds(point_)) {
            return true; // a click outside the menus closes them
        }
        pressed_ = true;
        tracker_.follow(point_);
        return false;
    }

    bool release() {
        pressed_ = false;
        // Released where it was pressed (on the title, or at once): a click, the menus stay.
        const bool on_title = bar_menu_ && point_.v < HS_MENU_BAR_HEIGHT && title_at(point_) == bar_menu_;
        const bool click = !moved_ && (on_title || hs_ticks_f() - pressed_at_ < kClickTicks);
        if (!open_ && click) {
            open_ = true;
            return false;
        }
        result_ = tracker_.chosen(point_);
        // While open, a release on the bar or on a parent item keeps them open; one on an item
        // that cannot be chosen closes them, choosing nothing, as a release anywhere else does.
        if (result_ != 0 || !open_ || tracker_.on_unchoosable_item(point_)) return true;
        return !(bar_menu_ && point_.v < HS_MENU_BAR_HEIGHT) && !tracker_.holds(point_);
    }

    bool key(uint8_t c) {
        switch (c) {
        case kKeyEscape: return true;
        case kKeyReturn:
        case kKeyEnter:
            result_ = tracker_.highlighted();
            if (result_ == 0) tracker_.submenu_enter();
            return result_ != 0;
        case kKeyDown:
        case kKeyUp: tracker_.step(c == kKeyDown ? 1 : -1); return false;
        case kKeyRight:
            if (!tracker_.submenu_enter() && bar_menu_) bar_step(1);
            return false;
        case kKeyLeft:
            if (tracker_.depth() > 1)
                tracker_.close_from(tracker_.depth() - 1);
            else if (bar_menu_)
                bar_step(-1);
            return false;
        default: return false;
        }
    }

    void bar_switch(MenuRef menu) {
        bar_menu_ = menu;
        pull_down(tracker_, menu);
    }

    // The next (or previous) bar menu, its first item highlighted.
    void bar_step(int direction) {
        bar_switch(bar_neighbour(bar_menu_, direction));
        tracker_.step(1);
    }

    menu_tracker& tracker_;
    MenuRef bar_menu_; // the bar menu pulled down; null for a pop-up
    gm_2d_point_type point_;
    gm_2d_point_type start_;
    bool pressed_;
    bool open_; // the menus stay open without the button held
    bool moved_ = false;
    uint32_t pressed_at_;
    int32_t result_ = 0;
};

} // namespace

void mn_menu_track_observer_set(void (*observer)()) { track_observer = observer; }

int32_t mn_menu_track(gm_2d_point_type start, bool from_bar, MenuRef popup, const gm_2d_rect_type* popup_rect) {
    menu_tracker tracker;
    MenuRef bar_menu = nullptr;
    if (from_bar) {
        bar_menu = title_at(start);
        if (!bar_menu) return 0;
        pull_down(tracker, bar_menu);
    } else if (!popup || !popup_rect || !tracker.open(popup, *popup_rect)) {
        return 0;
    }
    const int32_t result = tracking(tracker, bar_menu, start, true).run();
    tracker.close_from(0);
    tracker.present();
    return result;
}

void mn_menu_select_keyboard() {
    const std::vector<MenuRef>& list = mn_menu_bar_list();
    if (list.empty()) return;
    menu_tracker tracker;
    pull_down(tracker, list.front());
    tracker.step(1);
    hs_point mouse{};
    he_mouse_get(&mouse);
    const int32_t result = tracking(tracker, list.front(), gm_2d_point_type{mouse.v, mouse.h}, false).run();
    tracker.close_from(0);
    tracker.present();
    mn_menu_selection_handle(int16_t(result >> 16), int16_t(result & 0xFFFF));
}

void mn_menu_select_mouse(gm_2d_point_type point) {
    const int32_t result = mn_menu_track(point, true, nullptr, nullptr);
    int16_t menu = int16_t(result >> 16);
    const int16_t item = int16_t(result & 0xFFFF);
    if (menu == MN_MENU_ID_SYSTEM_HELP) menu = MN_MENU_ID_HELP;
    if (item == 0 || menu < 1 || menu >= MN_MENU_COUNT) {
        mn_menu_hilite(0);
        return;
    }
    mn_menu_selection_handle(menu, item);
}

int32_t mn_menu_event_f(const EventRecord* event) {
    if (!event || !(event->modifiers & (HE_CMD_KEY | HE_CONTROL_KEY))) return 0;
    const uint8_t character = uint8_t(event->message & HE_CHAR_CODE_MASK);
    const uint8_t modifiers = key_modifiers_of(*event);
    if (int32_t hit = key_find(character, modifiers, false)) return hit;
    return key_find(character, modifiers, true);
}

bool mn_menu_event_disabled_f(const EventRecord* event) {
    if (!event || !(event->modifiers & (HE_CMD_KEY | HE_CONTROL_KEY))) return false;
    const uint8_t character = uint8_t(event->message & HE_CHAR_CODE_MASK);
    return mn_menu_event_f(event) == 0 && key_find(character, key_modifiers_of(*event), false, true) != 0;
}

void mn_menu_select_key(uint8_t character) {
    EventRecord event{HE_KEY_DOWN, character, 0, hs_point{}, HE_CMD_KEY};
    const int32_t result = mn_menu_event_f(&event);
    mn_menu_selection_handle(int16_t(result >> 16), int16_t(result & 0xFFFF));
}

void mn_menu_selection_handle(int16_t menu, int16_t item) {
    const int32_t target = vwh_window_registry_hooks.get().find_layer_f(-1, -1, -2, 1, -1);
    if (menu == MN_MENU_ID_SYSTEM_HELP) menu = MN_MENU_ID_HELP;
    // The title goes dark with its menu, as desktops have it: a dialog the command brings up
    // has no lit title above it.
    mn_menu_hilite(0);
    if (menu > 0 && menu < MN_MENU_COUNT && menu != MN_MENU_ID_DEBUG && item > 0)
        cm_menu_item_execute(menu, item, target);
}

int16_t mn_pop_up_menu_handle_select(MenuRef menu, int16_t h, int16_t v, int16_t item, const gm_2d_point_type* press) {
    if (!menu) return 0;
    gm_2d_point_type where{v, h};
    gm_2d_point_local_to_global(&where);
    gm_2d_point_type pressed = press ? *press : gm_2d_point_type{v, h};
    gm_2d_point_local_to_global(&pressed);
    const bool inserted = !mn_menu_known_get(menu->id);
    if (inserted) mn_menu_insert(menu->id, -1);
    // A menu outside the bar popped up is a control's: whether it can be used is the control's
    // matter, not the bar's enabling (which turns every menu off under a modal dialog).
    const bool enabled = menu->enabled;
    if (!mn_menu_in_bar_f(menu->id)) menu->enabled = true;
    mn_menu_size_calc(menu);
    gm_2d_rect_type place{};
    int16_t under = item;
    // The placement request carries the wanted top in h and the wanted left in v.
    mn_menu_def_proc_get_f(menu)(MN_MESSAGE_POPUP, menu, &place, gm_2d_point_type{where.h, where.v}, &under);
    // Tracking starts at the press: let go there at once it is a click, and the menu stays.
    const int32_t result = mn_menu_track(pressed, false, menu, &place);
    menu->enabled = enabled;
    if (inserted) mn_menu_forget(menu);
    const int16_t chosen_menu = int16_t(result >> 16);
    const int16_t chosen = int16_t(result & 0xFFFF);
    if (chosen && chosen_menu != menu->id) cm_menu_item_execute(chosen_menu, chosen, -1);
    return chosen;
}

int16_t mn_pop_up_menu_select(int16_t menu, int16_t h, int16_t v, int16_t item) {
    return mn_pop_up_menu_handle_select(mn_menu_ref_get_f(menu), h, v, item);
}

int16_t mn_pop_up_menu_select_pressed(int16_t menu, int16_t h, int16_t v, int16_t item, gm_2d_point_type press) {
    return mn_pop_up_menu_handle_select(mn_menu_ref_get_f(menu), h, v, item, &press);
}
