/*
 * Joins a menu of the menu table to an object that lays out and draws its items as an even grid.
 * Initialisation fills the menu with blank items and stores a registered number for the object as
 * a property of the menu; mnc_menu_def reads that number back, finds the object and turns each
 * request it handles into virtual calls. Drawing, hit testing, highlighting and pop-up placement
 * take their cells from item_rect_get, which keeps them in step. A size request must precede a
 * pop-up request, because popup_place reads the size that the former stored in the menu table.
 */
#include "platform/menu_class.h"

#include <algorithm>

#include "core/error_manager.h"
#include "core/strings.h"
#include "host/screen/screen.h"

namespace {

constexpr int32_t kLinkCreator = fourcc("QRVT");
constexpr int32_t kLinkTag = fourcc("MNCO");
constexpr int16_t kAlwaysEnabledAfter = 30;
constexpr int16_t kScreenInset = 10;
constexpr int16_t kItemsDone = -100;
constexpr int16_t kItemsDoneNew = -101;

} // namespace

bool mnc_menu_class::menu_class_init_e(const char* title, int16_t item_count, int16_t columns, int16_t item_width,
                                       int16_t item_height, int16_t menu_id) {
    // given_menu_id_ keeps the caller's number even when menu_id_ later receives a created menu's
    // number. dispose() decides ownership by it: 0 means the object made the menu and has to
    // dispose it.
    menu_id_ = given_menu_id_ = menu_id;
    if (menu_id_ == 0) {
        const int16_t depth = em_error_count_get_f();
        menu_id_ = mn_menu_create(title);
        em_error_count_set(depth); // no free menu number: no menu, and no error either
    }
    // Without a menu the grid fields keep their earlier values, which in a fresh object means no
    // items and one column, and neither link nor definition procedure is installed.
    if (menu_id_ == 0) return em_error_occurred_f();
    columns_ = columns;
    item_count_ = item_count;
    item_width_ = item_width;
    item_height_ = item_height;
    if (mn_menu_ref_get_f(menu_id_)) {
        for (int16_t i = 0; i < item_count; ++i) {
            mn_item_append(menu_id_, " ");
            // Items are numbered from 1, so the count read after the append is the number of the
            // item just added.
            mn_item_enable_set(menu_id_, mn_menu_item_count_get_f(menu_id_), true);
        }
        mn_item_enable_set(menu_id_, 0, true);
    }
    menu_object_set(menu_id_);
    mn_menu_proc_set(menu_id_, mnc_menu_def);
    return em_error_occurred_f();
}

void mnc_menu_class::dispose() {
    if (given_menu_id_ == 0 && menu_id_ != 0) mn_menu_dispose(menu_id_);
    // Zeroing menu_id_ here and link_ below makes a repeated dispose() skip both the menu and the
    // handle.
    menu_id_ = 0;
    if (link_) hm_handle_free(link_);
    link_ = 0;
    obc_object_class::dispose();
}

// Rounds up so that a partly filled last row counts: 10 items in 4 columns give 13 / 4 = 3 rows.
// It reads the fields, not the virtual getters, so overriding item_count_get_f or columns_get_f
// alone does not change the row count.
int16_t mnc_menu_class::rows_get_f() { return columns_ > 0 ? int16_t((item_count_ + columns_ - 1) / columns_) : 0; }

void mnc_menu_class::dimensions_calc(int16_t* width, int16_t* height) {
    if (width) *width = int16_t(item_width_get_f(1) * columns_get_f());
    if (height) *height = int16_t(item_height_get_f(1) * rows_get_f());
}

void mnc_menu_class::draw(const gm_2d_rect_type* menu_rect) {
    for (int16_t item = 1; item <= item_count_get_f(); ++item) {
        gm_2d_rect_type cell{};
        item_rect_get(menu_rect, &cell, item);
        item_draw(&cell, item);
    }
}

int16_t mnc_menu_class::item_width_get_f(int16_t) { return item_width_; }

int16_t mnc_menu_class::item_height_get_f(int16_t) { return item_height_; }

bool mnc_menu_class::item_enabled_get_f(int16_t item) {
    return item > kAlwaysEnabledAfter || mn_item_enable_get_f(menu_id_, item);
}

void mnc_menu_class::item_check_draw(const gm_2d_rect_type* rect, int16_t item) {
    if (!rect || mn_item_mark_get_f(menu_id_, item) == 0) return;
    // The check mark shows as the square-root sign, the nearest Mac Roman character.
    static const char check[] = "\xC3";
    gm_2d_move_to(int16_t(rect->left + 2), int16_t(rect->bottom - 4));
    gm_2d_text_draw(check, 1);
}

void mnc_menu_class::item_draw(const gm_2d_rect_type*, int16_t) {}

// Item 7 in 3 columns has row 6 / 3 = 2 and column 6 - 6 = 0. With cells 30 wide and 20 high in a
// menu at top 100, left 50, it spans 140 to 160 down and 50 to 80 across. The formula assumes
// equal cells; an override that varies the size by item must replace this method too.
void mnc_menu_class::item_rect_get(const gm_2d_rect_type* menu_rect, gm_2d_rect_type* item_rect, int16_t item) {
    if (!menu_rect || !item_rect) return;
    const int16_t columns = std::max<int16_t>(columns_get_f(), 1);
    const int16_t row = int16_t((item - 1) / columns);
    const int16_t column = int16_t(item - 1 - row * columns);
    const gm_2d_rect_type menu = *menu_rect; // the output may be the menu rectangle itself
    item_rect->top = int16_t(menu.top + row * item_height_get_f(item));
    item_rect->bottom = int16_t(item_rect->top + item_height_get_f(item));
    item_rect->left = int16_t(menu.left + column * item_width_get_f(item));
    item_rect->right = int16_t(item_rect->left + item_width_get_f(item));
}

int16_t mnc_menu_class::item_hit_test_f(const gm_2d_rect_type* menu_rect, gm_2d_point_type point) {
    for (int16_t item = 1; item <= item_count_get_f(); ++item) {
        if (!item_enabled_get_f(item)) continue;
        gm_2d_rect_type cell{};
        item_rect_get(menu_rect, &cell, item);
        if (gm_2d_point_in_rect(point, &cell)) return item;
    }
    return 0;
}

void mnc_menu_class::item_hilite_f(const gm_2d_rect_type* rect, int16_t) {
    if (rect) gm_2d_rect_invert(rect);
}

void mnc_menu_class::item_string_get(int16_t item, char* out) { mn_item_string_get(menu_id_, item, out); }

void mnc_menu_class::popup_place(gm_2d_rect_type* menu_rect, gm_2d_point_type hit, int16_t item) {
    if (!menu_rect) return;
    menu_rect->top = hit.h;
    menu_rect->left = hit.v;
    // An empty rectangle at the wanted corner is enough for item_rect_get, which uses only the
    // menu's top and left.
    menu_rect->bottom = menu_rect->top;
    menu_rect->right = menu_rect->left;
    if (item > 0) {
        gm_2d_rect_type cell{};
        item_rect_get(menu_rect, &cell, item);
        // Raises the menu by the cell's distance from its top. With a wanted top of 200 and a cell
        // at 240, the menu starts at 400 - 240 = 160 and the cell lands on 200. Only the row
        // counts; the column does not move the menu sideways.
        menu_rect->top = int16_t(2 * menu_rect->top - cell.top);
    }
    menu_rect->right = int16_t(menu_rect->left + width_get_f());
    menu_rect->bottom = int16_t(menu_rect->top + height_get_f());
    hs_rect screen{};
    hs_screen_rect_get(&screen);
    gm_2d_rect_type bounds{screen.top, screen.left, screen.bottom, screen.right};
    gm_2d_rect_inset(&bounds, kScreenInset, kScreenInset);
    // The bottom and right edges are corrected before the left and top, so a menu larger than the
    // bounds ends up with its top left corner visible. With a lower bound of 590, a menu from 160
    // to 620 moves up 30 to 130.
    if (menu_rect->bottom > bounds.bottom) gm_2d_rect_offset(menu_rect, 0, int16_t(bounds.bottom - menu_rect->bottom));
    if (menu_rect->right > bounds.right) gm_2d_rect_offset(menu_rect, int16_t(bounds.right - menu_rect->right), 0);
    if (menu_rect->left < bounds.left) gm_2d_rect_offset(menu_rect, int16_t(bounds.left - menu_rect->left), 0);
    if (menu_rect->top < bounds.top) gm_2d_rect_offset(menu_rect, 0, int16_t(bounds.top - menu_rect->top));
}

void mnc_menu_class::dimensions_set(int16_t width, int16_t height) { mn_menu_dimensions_set(menu_id_, width, height); }

int16_t mnc_menu_class::width_get_f() {
    int16_t width = 0;
    mn_menu_dimensions_get(menu_id_, &width, nullptr);
    return width;
}

int16_t mnc_menu_class::height_get_f() {
    int16_t height = 0;
    mn_menu_dimensions_get(menu_id_, nullptr, &height);
    return height;
}

void mnc_menu_class::menu_object_set(int16_t menu_id) {
    // The object is registered once and the same number is reused if it is linked to another menu.
    if (!link_) link_ = hm_pointer_register(this);
    mn_menu_property_set(mn_menu_ref_get_f(menu_id), 0, kLinkCreator, kLinkTag, &link_, int32_t(sizeof link_));
}

mnc_menu_class* mnc_menu_class::menu_object_get_f(int16_t menu_id) {
    return mnc_menu_object_get_f(mn_menu_ref_get_f(menu_id));
}

mnc_menu_class* mnc_menu_object_get_f(MenuRef menu) {
    uint32_t link = 0;
    if (!menu || !mn_menu_property_get_f(menu, 0, kLinkCreator, kLinkTag, &link, int32_t(sizeof link))) return nullptr;
    return static_cast<mnc_menu_class*>(hm_pointer_registered_get(link));
}

void mnc_menu_def(int16_t message, MenuRef menu, gm_2d_rect_type* rect, gm_2d_point_type hit, void* item) {
    // Drawing may change the current port, so it is put back at the end. The two early returns
    // come before any call that draws.
    hg_port* saved = hg_current_port_get();
    mnc_menu_class* object = mnc_menu_object_get_f(menu);
    if (!object) return;
    bool newer = false;
    if (message > 127) {
        // These three requests are answered here without calling the object, and before the
        // subtraction below, which would turn 200 into 72.
        if (message == 200 || message == 201 || message == 202) {
            if (item) *static_cast<int16_t*>(item) = message == 200 ? kItemsDone : kItemsDoneNew;
            return;
        }
        // Folds the newer form onto the older message numbers: 130 becomes 2. The flag remembers
        // that drawing and sizing must then report completion through item.
        message = int16_t(message - 128);
        newer = true;
    }
    switch (message) {
    case MN_MESSAGE_DRAW:
        object->draw(rect);
        if (newer && item) *static_cast<int16_t*>(item) = kItemsDone;
        break;
    case MN_MESSAGE_SIZE: {
        int16_t width = 0, height = 0;
        object->dimensions_calc(&width, &height);
        object->dimensions_set(width, height);
        if (newer && item) *static_cast<int16_t*>(item) = kItemsDone;
        break;
    }
    case MN_MESSAGE_POPUP:
        object->popup_place(rect, hit, item ? *static_cast<int16_t*>(item) : 0);
        // Trims one pixel from the top and bottom after placement, so 130 to 590 becomes 131 to
        // 589.
        rect->top = int16_t(rect->top + 1);
        rect->bottom = int16_t(rect->bottom - 1);
        break;
    case MN_MESSAGE_CALC_ITEM:
        // The rectangle is both input and output, which works because item_rect_get copies the
        // menu rectangle first. The next step keeps only the size, moved to the origin: 140 to 160
        // by 50 to 80 becomes 0, 0, 20, 30.
        object->item_rect_get(rect, rect, item ? *static_cast<int16_t*>(item) : 0);
        *rect = gm_2d_rect_type{0, 0, int16_t(rect->bottom - rect->top), int16_t(rect->right - rect->left)};
        break;
    case MN_MESSAGE_FIND_ITEM: {
        auto* tracking = static_cast<MN_MENU_TRACKING_DATA*>(item);
        const int16_t found = object->item_hit_test_f(rect, hit);
        // item_rect is written only on a hit; otherwise both item numbers below are 0 and the
        // rectangle keeps its old contents.
        if (found) object->item_rect_get(rect, &tracking->item_rect, found);
        tracking->item_selected = found;
        tracking->item_under_mouse = found;
        break;
    }
    case MN_MESSAGE_HILITE_ITEM: {
        const auto* change = static_cast<const MN_MENU_HILITE_DATA*>(item);
        // Highlighting inverts, so the same call clears the previous item and marks the new one.
        // This relies on the previous item really being highlighted; 0 stands for no item.
        for (int16_t which : {change->previous_item, change->new_item}) {
            if (which == 0) continue;
            gm_2d_rect_type cell{};
            object->item_rect_get(rect, &cell, which);
            object->item_hilite_f(&cell, which);
        }
        break;
    }
    case MN_MESSAGE_DRAW_ITEMS: {
        const auto* range = static_cast<const MN_MENU_DRAW_ITEMS_DATA*>(item);
        for (int16_t which = range->first_item; which <= range->last_item; ++which) {
            gm_2d_rect_type cell{};
            object->item_rect_get(rect, &cell, which);
            object->item_draw(&cell, which);
        }
        break;
    }
    default: break;
    }
    hg_current_port_set(saved);
}
