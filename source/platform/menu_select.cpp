// Choosing from menus: tracking pulled-down, hierarchical and pop-up menus with the mouse in
// overlay windows, command-key lookup, and running a selection through the command manager.
#include <cctype>
#include <vector>

#include "core/command_manager.h"
#include "core/window_registry_hooks.h"
#include "host/screen/screen.h"
#include "platform/menu_internal.h"

namespace {

constexpr uint32_t kHeadlessIdleLimit = 600; // ticks without input that end headless tracking
constexpr int16_t kScreenMargin = 4;

void (*track_observer)() = nullptr;

int32_t packed(int16_t menu, int16_t item) { return int32_t(uint32_t(uint16_t(menu)) << 16 | uint16_t(item)); }

// One menu shown while tracking: its overlay window and the port drawing into it.
struct open_menu {
    MenuRef menu = nullptr;
    int32_t window = 0;
    hg_port* port = nullptr;
    gm_2d_rect_type rect{}; // global content rectangle
    int16_t hilited = 0;
};

class menu_tracker {
public:
    ~menu_tracker() { close_from(0); }

    // Shows the menu with its top left at the global rectangle's; false when it cannot.
    bool open(MenuRef menu, gm_2d_rect_type rect) {
        mn_menu_size_calc(menu);
        rect.bottom = int16_t(rect.top + std::max<int16_t>(menu->height, 1));
        rect.right = int16_t(rect.left + std::max<int16_t>(menu->width, 1));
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
        stack_.push_back({menu, window, port, rect, 0});
        with_port(stack_.back(), [&](gm_2d_rect_type* local) {
            mn_menu_def_proc_get_f(menu)(MN_MESSAGE_DRAW, menu, local, gm_2d_point_type{0, 0}, nullptr);
        });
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
    MenuRef root() const { return stack_.empty() ? nullptr : stack_.front().menu; }

    // Follows the mouse: highlights the item under it and opens or closes submenus.
    void follow(gm_2d_point_type point) {
        const int depth = depth_at(point);
        if (depth < 0) {
            if (!stack_.empty() && stack_.back().hilited && !submenu_of(stack_.back())) hilite(stack_.back(), 0);
            return;
        }
        open_menu& shown = stack_[size_t(depth)];
        MN_MENU_TRACKING_DATA tracking{shown.menu, 0, 0, {}};
        find(shown, point, &tracking);
        if (tracking.item_selected == shown.hilited) {
            if (size_t(depth) + 1 < stack_.size() && !submenu_of(shown)) close_from(size_t(depth) + 1);
            return;
        }
        close_from(size_t(depth) + 1);
        hilite(stack_[size_t(depth)], tracking.item_selected);
        if (MenuRef sub = submenu_of(stack_[size_t(depth)])) {
            const gm_2d_rect_type parent = stack_[size_t(depth)].rect;
            gm_2d_rect_type place{int16_t(parent.top + tracking.item_rect.top), int16_t(parent.right - 2), 0, 0};
            mn_menu_size_calc(sub);
            hs_rect screen{};
            hs_screen_rect_get(&screen);
            if (place.left + sub->width > screen.right - kScreenMargin)
                place.left = int16_t(parent.left - sub->width + 2);
            open(sub, place);
        }
    }

    // The enabled item under the point, packed; 0 when none.
    int32_t chosen(gm_2d_point_type point) {
        const int depth = depth_at(point);
        if (depth < 0) return 0;
        open_menu& shown = stack_[size_t(depth)];
        MN_MENU_TRACKING_DATA tracking{shown.menu, 0, 0, {}};
        find(shown, point, &tracking);
        const mn_item_record* item = mn_item_record_get(shown.menu, tracking.item_selected);
        if (!item || item->has_submenu()) return 0;
        return packed(shown.menu->id, tracking.item_selected);
    }

    void present() {
        hs_screen_present();
        if (track_observer) track_observer();
    }

private:
    std::vector<open_menu> stack_;

    template <typename F> void with_port(open_menu& shown, F draw) {
        hg_port* saved = hg_current_port_get();
        hg_current_port_set(shown.port);
        gm_2d_rect_type local{0, 0, int16_t(shown.rect.bottom - shown.rect.top), int16_t(shown.rect.right - shown.rect.left)};
        draw(&local);
        hg_current_port_set(saved);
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

void pull_down(menu_tracker& tracker, MenuRef menu) {
    tracker.close_from(0);
    mn_menu_hilite(menu->id);
    gm_2d_rect_type title{};
    mn_menu_title_rect_get_f(menu->id, &title);
    tracker.open(menu, gm_2d_rect_type{HS_MENU_BAR_HEIGHT, title.left, 0, 0});
}

bool letters_equal(uint8_t a, uint8_t b) { return std::toupper(a) == std::toupper(b); }

// The enabled item whose key and modifiers match; with loose, shift is not asked of items
// whose key is not a letter (a shifted character already carries the shift).
int32_t key_find(uint8_t character, uint8_t modifiers, bool loose) {
    std::vector<MenuRef> menus(mn_menu_bar_list());
    for (MenuRef m : mn_menu_array)
        if (m && mn_menu_known_get(m->id) == m && !mn_menu_in_bar_f(m->id)) menus.push_back(m);
    for (MenuRef m : menus) {
        if (!m->enabled) continue;
        for (size_t i = 0; i < m->items.size(); ++i) {
            const mn_item_record& item = m->items[i];
            if (!item.enabled || item.key == 0 || (item.key >= 27 && item.key <= 31)) continue;
            if (!letters_equal(item.key, character)) continue;
            uint8_t wanted = modifiers;
            if (loose && !std::isalpha(item.key)) wanted &= uint8_t(~MN_MODIFIER_SHIFT);
            if (item.modifiers == wanted) return packed(m->id, int16_t(i + 1));
        }
    }
    return 0;
}

} // namespace

void mn_menu_track_observer_set(void (*observer)()) { track_observer = observer; }

int32_t mn_menu_track(gm_2d_point_type start, bool from_bar, MenuRef popup, const gm_2d_rect_type* popup_rect) {
    menu_tracker tracker;
    if (from_bar) {
        if (MenuRef m = title_at(start)) pull_down(tracker, m);
    } else if (popup && popup_rect) {
        tracker.open(popup, *popup_rect);
    }
    if (tracker.empty()) return 0;
    gm_2d_point_type point = start;
    tracker.follow(point);
    tracker.present();
    uint32_t idle = 0;
    for (;;) {
        EventRecord event{};
        const hs_rect still{point.v, point.h, int16_t(point.v + 1), int16_t(point.h + 1)};
        if (he_event_next_wait_f(HE_M_UP_MASK | HE_OS_MASK, &event, 1, &still)) {
            const bool moved = event.what == HE_OS_EVT &&
                               (event.message >> HE_OS_EVT_MESSAGE_SHIFT) == HE_MOUSE_MOVED_MESSAGE;
            if (event.what != HE_MOUSE_UP && !moved) continue;
            point = gm_2d_point_type{event.where.v, event.where.h};
            idle = 0;
        } else {
            hs_point mouse{};
            he_mouse_get(&mouse);
            point = gm_2d_point_type{mouse.v, mouse.h};
            if (!he_still_down_f()) break;
            if (hs_screen_backend_get_f() == HS_BACKEND_HEADLESS && ++idle > kHeadlessIdleLimit) break;
            continue;
        }
        if (from_bar && point.v < HS_MENU_BAR_HEIGHT) {
            MenuRef m = title_at(point);
            if (m && m != tracker.root()) pull_down(tracker, m);
        }
        tracker.follow(point);
        tracker.present();
        if (event.what == HE_MOUSE_UP) break;
    }
    const int32_t result = tracker.chosen(point);
    tracker.close_from(0);
    tracker.present();
    return result;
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
    uint8_t modifiers = 0;
    if (!(event->modifiers & HE_CMD_KEY)) modifiers |= MN_MODIFIER_NO_COMMAND;
    if (event->modifiers & HE_SHIFT_KEY) modifiers |= MN_MODIFIER_SHIFT;
    if (event->modifiers & HE_OPTION_KEY) modifiers |= MN_MODIFIER_OPTION;
    if (event->modifiers & HE_CONTROL_KEY) modifiers |= MN_MODIFIER_CONTROL;
    if (int32_t hit = key_find(character, modifiers, false)) return hit;
    return key_find(character, modifiers, true);
}

void mn_menu_select_key(uint8_t character) {
    EventRecord event{HE_KEY_DOWN, character, 0, hs_point{}, HE_CMD_KEY};
    const int32_t result = mn_menu_event_f(&event);
    const int16_t menu = int16_t(result >> 16);
    if (mn_menu_in_bar_f(menu)) mn_menu_hilite(menu);
    mn_menu_selection_handle(menu, int16_t(result & 0xFFFF));
}

void mn_menu_selection_handle(int16_t menu, int16_t item) {
    const int32_t target = vwh_window_registry_hooks.get().find_layer_f(-1, -1, -2, 1, -1);
    if (menu == MN_MENU_ID_SYSTEM_HELP) menu = MN_MENU_ID_HELP;
    if (menu > 0 && menu < MN_MENU_COUNT && menu != MN_MENU_ID_DEBUG && item > 0)
        cm_menu_item_execute(menu, item, target);
    mn_menu_hilite(0);
}

int16_t mn_pop_up_menu_handle_select(MenuRef menu, int16_t h, int16_t v, int16_t item) {
    if (!menu) return 0;
    gm_2d_point_type where{v, h};
    gm_2d_point_local_to_global(&where);
    const bool inserted = !mn_menu_known_get(menu->id);
    if (inserted) mn_menu_insert(menu->id, -1);
    mn_menu_size_calc(menu);
    gm_2d_rect_type place{};
    int16_t under = item;
    // The placement request carries the wanted top in h and the wanted left in v.
    mn_menu_def_proc_get_f(menu)(MN_MESSAGE_POPUP, menu, &place, gm_2d_point_type{where.h, where.v}, &under);
    const int32_t result = mn_menu_track(where, false, menu, &place);
    if (inserted) mn_menu_forget(menu);
    const int16_t chosen_menu = int16_t(result >> 16);
    const int16_t chosen = int16_t(result & 0xFFFF);
    if (chosen && chosen_menu != menu->id) cm_menu_item_execute(chosen_menu, chosen, -1);
    return chosen;
}

int16_t mn_pop_up_menu_select(int16_t menu, int16_t h, int16_t v, int16_t item) {
    return mn_pop_up_menu_handle_select(mn_menu_ref_get_f(menu), h, v, item);
}
