/*
 * Joins a menu, known by its number, to a control whose value is the chosen item. menu_attach has
 * to run before the control is built, since later calls reach the menu through the id it stores; a
 * menu made there belongs to the control and is disposed with it. A click settles the value and
 * then calls item_choosen_handle, which messages the parent. The combo box keeps no row list of
 * its own: its rows are the menu's items, numbered one lower, and menu_change_handle brings the
 * control's maximum back in step after appending or emptying.
 */
#include "view_framework/popup_menus.h"

#include <algorithm>

#include "core/error_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "host/gfx2d/look_painter.h"
#include "platform/menu.h"
#include "platform/menu_class.h"

namespace {

constexpr int16_t kComboRowHeight = 16;
// Item texts are fetched by a call that is given no buffer size, so a buffer passed to it needs
// this full size.
constexpr int16_t kMenuTextSize = 256;

} // namespace

// ---- pop-up menu controls ----

pmc_popup_menu_control* pmc_popup_menu_control::popup_menu_control_create_f(ve_view_class* parent, int16_t id,
                                                                            int16_t top, int16_t left, int16_t bottom,
                                                                            int16_t right, const char* title,
                                                                            int16_t menu_id, int16_t ignored,
                                                                            intptr_t reference) {
    return ctv_create_f<pmc_popup_menu_control>([&](pmc_popup_menu_control* p) {
        return p->popup_menu_control_init_e(parent, id, top, left, bottom, right, title, menu_id, ignored, reference);
    });
}

pmc_popup_menu_control* pmc_popup_menu_control::popup_menu_control_create_with_indexed_str_title_f(
    ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t list,
    int16_t index, int16_t menu_id, int16_t ignored, intptr_t reference) {
    char title[256];
    st_indexed_str_get_f(list, index, title);
    return popup_menu_control_create_f(parent, id, top, left, bottom, right, title, menu_id, ignored, reference);
}

pmc_popup_menu_control* pmc_popup_menu_control::popup_menu_control_create_from_template_f(
    ven_view_enclosure_class* enclosure, int16_t item, int16_t menu_id, int16_t ignored, intptr_t reference) {
    gm_2d_rect_type r{};
    char title[256];
    // The template item supplies the rectangle and title, and its number is reused as the
    // control's id.
    if (!ctv_template_item_get_f(enclosure, item, &r, title)) return nullptr;
    return popup_menu_control_create_f(enclosure, item, r.top, r.left, r.bottom, r.right, title, menu_id, ignored,
                                       reference);
}

bool pmc_popup_menu_control::popup_menu_control_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                       int16_t bottom, int16_t right, const char* title,
                                                       int16_t menu_id, int16_t, intptr_t reference) {
    // The width is measured with the parent's view current, and the push is undone at once. It
    // stays 0 without a parent or a title.
    int16_t title_width = 0;
    if (parent && title && *title) {
        parent->current_view_push_set();
        title_width = gm_2d_str_measure_f(title);
        current_view_pop();
    }
    // Without a menu (none could be made: the error is on the stack) nothing more is built.
    if (menu_attach(menu_id, title) == 0) return em_error_occurred_f();
    // The menu joins the list before the button is made, because the button is given only the
    // menu's id.
    mn_menu_insert(menu_id_, -1);
    return control_init_e(parent, id, top, left, bottom, right, title, NC_DEF_POPUP_BUTTON + NC_DEF_WINDOW_FONT, 0,
                          menu_id_, title_width, reinterpret_cast<void*>(reference));
}

int16_t pmc_popup_menu_control::menu_attach(int16_t menu_id, const char* title) {
    // Ownership is cleared first and set only for a menu made here, so a menu passed in by id is
    // left alone on dispose. When creation fails the id stays 0 and nothing is owned, which both
    // init methods take as failure.
    owns_menu_ = 0;
    menu_id_ = menu_id;
    if (menu_id_ == 0) {
        menu_id_ = mn_menu_create(title && *title ? title : "a");
        owns_menu_ = menu_id_ != 0;
    }
    return menu_id_;
}

int16_t pmc_popup_menu_control::menu_id_get_f() { return menu_id_; }

// Both click_f versions report through this hook, so an override changes what the parent hears
// without touching the click handling.
void pmc_popup_menu_control::item_choosen_handle(int16_t item) { parent_message_send_f(item, 0); }

void pmc_popup_menu_control::menu_change_handle() {
    touch(nullptr);
    // Items count from 1, so the item count is also the highest item number.
    max_set(mn_menu_item_count_get_f(menu_id_));
}

void pmc_popup_menu_control::menu_object_dispose() {
    if (menu_id_ == 0) return;
    if (mnc_menu_class* menu = mnc_menu_class::menu_object_get_f(menu_id_)) menu->dispose();
}

void pmc_popup_menu_control::dispose() {
    // Both members are copied because the object is not to be read after the base dispose. The
    // button goes before the menu it refers to, and the menu leaves the menu list before it is
    // disposed.
    const bool owns = owns_menu_;
    const int16_t menu = menu_id_;
    ctl_control_class::dispose();
    if (!owns) return;
    mn_menu_delete(menu);
    mn_menu_dispose(menu);
}

// The native control does the tracking and this method compares its value before and after.
// Picking the current item again, say 2 when the value is 2, returns true but sends no message.
// The point is dereferenced, so it must not be null once a control exists.
bool pmc_popup_menu_control::click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t) {
    nc_control_ref control = control_get_f();
    if (!control) return false;
    ve_view_class* parent = parent_get_f();
    if (parent) parent->current_view_push_set();
    const int16_t before = nc_control_value_get_f(control);
    const int16_t part = nc_control_handle_click_f(control, *point, modifiers, nullptr);
    if (parent) current_view_pop();
    if (part == NC_PART_NONE) return false;
    const int16_t chosen = nc_control_value_get_f(control);
    if (chosen != before) item_choosen_handle(chosen);
    return true;
}

// ---- pop-up menu views ----

pmv_popup_menu_view* pmv_popup_menu_view::popup_menu_view_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                                   int16_t left, int16_t bottom, int16_t right,
                                                                   const char* title, int16_t menu_id, int32_t value,
                                                                   intptr_t reference) {
    return ctv_create_f<pmv_popup_menu_view>([&](pmv_popup_menu_view* p) {
        return p->popup_menu_view_init_e(parent, id, top, left, bottom, right, title, menu_id, value, reference);
    });
}

pmv_popup_menu_view* pmv_popup_menu_view::popup_menu_view_create_from_template_f(ven_view_enclosure_class* enclosure,
                                                                                 int16_t item, int16_t menu_id,
                                                                                 int32_t value, intptr_t reference) {
    gm_2d_rect_type r{};
    char title[256];
    if (!ctv_template_item_get_f(enclosure, item, &r, title)) return nullptr;
    return popup_menu_view_create_f(enclosure, item, r.top, r.left, r.bottom, r.right, title, menu_id, value,
                                    reference);
}

bool pmv_popup_menu_view::popup_menu_view_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                 int16_t bottom, int16_t right, const char* title, int16_t menu_id,
                                                 int32_t value, intptr_t) {
    // The menu is attached but not put in the menu list, and no native button is made: the item is
    // built as a drawn control view instead.
    if (menu_attach(menu_id, title) == 0) return em_error_occurred_f();
    return control_view_init_e(parent, id, top, left, bottom, right, title, value);
}

void pmv_popup_menu_view::dispose() {
    // The last call goes past the pop-up control's own dispose, so an owned menu has to be
    // released here, while its id can still be read. Clearing the flag keeps it from being
    // released a second time.
    if (owns_menu_get_f()) mn_menu_dispose(menu_id_get_f());
    owns_menu_set(false);
    vic_view_item_class::dispose();
}

// These overrides step over the native button's versions to the view-level ones, since this class
// is set up through control_view_init_e and keeps its value there.
void pmv_popup_menu_view::clear(const gm_2d_rect_type* rect) { vic_view_item_class::clear(rect); }
void pmv_popup_menu_view::update(bool off_screen) { vic_view_item_class::update(off_screen); }
void pmv_popup_menu_view::hide() { ve_view_class::hide(); }
void pmv_popup_menu_view::show() { ve_view_class::show(); }
void pmv_popup_menu_view::enable_change(bool enabled) { ve_view_class::enable_change(enabled); }
int32_t pmv_popup_menu_view::value_get_f() { return ctv_control_view::value_get_f(); }
void pmv_popup_menu_view::value_set(int32_t value) { ctv_control_view::value_set(value); }
void pmv_popup_menu_view::min_set(int32_t minimum) { ctv_control_view::min_set(minimum); }
void pmv_popup_menu_view::max_set(int32_t maximum) { ctv_control_view::max_set(maximum); }

void pmv_popup_menu_view::draw() {
    gm_2d_rect_type b{};
    bounds_get(&b);
    gm_2d_rect_clear(&b);
    char item[kMenuTextSize] = "";
    // A value of 0 or less means no item, and the empty text is drawn. The look is active only
    // when the view is both enabled and active.
    if (value_get_f() > 0) mn_item_string_get(menu_id_get_f(), int16_t(value_get_f()), item);
    hg_look_popup_button(hg_current_port_get(), gm_rect_to_hg(b), nullptr, 0, item,
                         enable_get_f() && active_get_f() ? HG_LOOK_ACTIVE : HG_LOOK_INACTIVE);
}

bool pmv_popup_menu_view::click_f(const gm_2d_point_type* point, int32_t, int32_t) {
    if (!enable_get_f() || !visable_f()) return false;
    const int16_t menu = menu_id_get_f();
    const int16_t current = int16_t(value_get_f());
    current_view_push_set();
    color_setup();
    gm_2d_rect_type b{};
    bounds_get(&b);
    // The area is erased before the menu opens and also marked as touched, so the item is drawn
    // again afterwards.
    gm_2d_rect_clear(&b);
    touch(&b);
    // The check mark is on only while the menu is up. It is taken off using the value saved at the
    // start, before value_set can change it, so the old item does not stay marked.
    if (current > 0) mn_item_check(menu, current, true);
    // One pixel inside the top left, vertical coordinate first. The menu opens there, and the same
    // point stands in for the pressed position when none is given.
    const gm_2d_point_type corner{int16_t(b.top + 1), int16_t(b.left + 1)};
    const int16_t chosen = mn_pop_up_menu_select_pressed(menu, corner.h, corner.v, current, point ? *point : corner);
    if (current > 0) mn_item_check(menu, current, false);
    current_view_pop();
    // 0 or less means nothing was picked, and the value stays as it was. Unlike the native button,
    // picking the current item again still calls item_choosen_handle.
    if (chosen <= 0) return false;
    value_set(chosen);
    item_choosen_handle(chosen);
    return true;
}

// ---- combo boxes ----

cmb_combo_box_class* cmb_combo_box_class::combo_box_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                             int16_t left, int16_t bottom, int16_t right, int32_t,
                                                             int32_t, int32_t) {
    return ctv_create_f<cmb_combo_box_class>(
        [&](cmb_combo_box_class* c) { return c->combo_box_init_e(parent, id, top, left, bottom, right); });
}

cmb_combo_box_class* cmb_combo_box_class::combo_box_create_from_template_f(ven_view_enclosure_class* enclosure,
                                                                           int16_t item, int32_t a, int32_t b,
                                                                           int32_t c) {
    gm_2d_rect_type r{};
    if (!ctv_template_item_get_f(enclosure, item, &r, nullptr)) return nullptr;
    return combo_box_create_f(enclosure, item, r.top, r.left, r.bottom, r.right, a, b, c);
}

bool cmb_combo_box_class::combo_box_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                                           int16_t right) {
    // Menu id 0 makes menu_attach create a menu, and with a null title that menu is named "a". The
    // combo box therefore owns its menu, and the inherited dispose releases it.
    return popup_menu_control_init_e(parent, id, top, left, bottom, right, nullptr, 0, 0, 0);
}

// Rows are items less one: item 3 is row 2, and value 0, no item, reads as -1. Setting row -1
// stores 0 again, so the two methods stay exact inverses.
int32_t cmb_combo_box_class::value_get_f() { return pmc_popup_menu_control::value_get_f() - 1; }
void cmb_combo_box_class::value_set(int32_t row) { pmc_popup_menu_control::value_set(row + 1); }

// Shifted the same way, so a pick of the first item, 1, reaches the parent as row 0.
void cmb_combo_box_class::item_choosen_handle(int16_t item) { parent_message_send_f(item - 1, 0); }

void cmb_combo_box_class::cell_height_change(int16_t) {}
int16_t cmb_combo_box_class::cell_height_get_f() { return kComboRowHeight; }
int32_t cmb_combo_box_class::row_selected_get_f() { return value_get_f(); }
void cmb_combo_box_class::row_selected_set(int32_t row) { value_change(row); }
int32_t cmb_combo_box_class::row_count_get_f() { return mn_menu_item_count_get_f(menu_id_get_f()); }

int32_t cmb_combo_box_class::row_append_string_f(const char* text) {
    mn_item_append(menu_id_get_f(), text ? text : "");
    menu_change_handle();
    // The result is the new count, one more than the new row's number: appending a third row
    // returns 3, and that row is 2.
    return row_count_get_f();
}

int32_t cmb_combo_box_class::row_append_f() { return row_append_string_f(" "); }

int32_t cmb_combo_box_class::row_separator_append_f() {
    mn_item_append(menu_id_get_f(), "-");
    // After the append, the count is the separator's own item number, so it addresses the item
    // just added.
    mn_item_string_set(menu_id_get_f(), int16_t(row_count_get_f()), "-");
    menu_change_handle();
    return row_count_get_f();
}

void cmb_combo_box_class::empty_list() {
    mn_menu_chop(menu_id_get_f(), 0);
    menu_change_handle();
}

int32_t cmb_combo_box_class::row_insert_string_f(int32_t row, const char* text) {
    // The row number serves unshifted as the item to insert after: row 0 goes in front of
    // everything, and row 2 goes after item 2, becoming item 3, which is row 2.
    mn_item_insert(menu_id_get_f(), text ? text : "", int16_t(row));
    return row;
}

int32_t cmb_combo_box_class::row_insert_f(int32_t row) { return row_insert_string_f(row, " "); }

void cmb_combo_box_class::cell_data_set(int32_t, int32_t row, const char* text, int32_t) {
    mn_item_string_set(menu_id_get_f(), int16_t(row + 1), text ? text : "");
}

void cmb_combo_box_class::row_color_set(int32_t row, const gm_color_type* colour) {
    // With three rows, row 2 passes and becomes item 3, while row 3 is refused. This keeps the
    // item number between 1 and the count.
    if (row < 0 || row >= row_count_get_f()) return;
    mn_item_color_foreground_set(menu_id_get_f(), int16_t(row + 1), colour);
}

bool cmb_combo_box_class::row_icon_set(int32_t row, gm_icon_hndl icon) {
    if (row < 0 || row >= row_count_get_f()) return false;
    mn_item_icon_set(menu_id_get_f(), int16_t(row + 1), icon);
    return true;
}

bool cmb_combo_box_class::row_string_get(int32_t row, char* buffer, int16_t size) {
    if (!buffer || size <= 0 || row < 0 || row >= row_count_get_f()) return false;
    // The text is fetched into a full-size buffer first and then cut to the caller's size:
    // "Medium" with size 4 arrives as "Med".
    char text[kMenuTextSize] = "";
    mn_item_string_get(menu_id_get_f(), int16_t(row + 1), text);
    st_str_copy_f(buffer, text, size);
    return true;
}

void cmb_combo_box_class::string_get(char* buffer, int16_t size) {
    if (!buffer || size <= 0) return;
    // With no selection the row is -1, which row_string_get refuses without touching the buffer,
    // so the buffer is emptied here.
    if (!row_string_get(value_get_f(), buffer, size)) buffer[0] = 0;
}

int32_t cmb_combo_box_class::string_find_f(const char* text) {
    char row_text[kMenuTextSize];
    // Rows are compared as row_string_get returns them, cut to 255 characters, so a longer text
    // matches nothing. Of two equal rows, the lower number is returned.
    for (int32_t row = 0; row < row_count_get_f(); ++row)
        if (row_string_get(row, row_text, kMenuTextSize) && st_str_equal_f(row_text, text)) return row;
    return -1;
}
