/*
 * Gives filters plain functions for reading and changing their panel's items, using only an opaque
 * pointer and an item number. Each call turns the pointer back into the enclosure, then either
 * works on the child view it finds or passes the item number on. With a null panel the setters do
 * nothing, and the getters answer 0, an empty text, -1 or null.
 */
#include "filter_dialogs/portable_dialog_manager.h"

#include <cstdlib>
#include <string>

#include "view_framework/control.h"
#include "view_framework/popup_menus.h"
#include "view_framework/view_enclosure.h"

namespace {

constexpr int16_t kPdmTextSize = 256;

// The cast is unchecked, so the pointer must have been made from a ven_view_enclosure_class
// pointer, as filter_panel_pointer_f does; a void pointer made from another class of the same
// object could give a wrong address.
ven_view_enclosure_class* enclosure_of(void* panel) { return static_cast<ven_view_enclosure_class*>(panel); }

ve_view_class* item_of(void* panel, int16_t item) { return panel ? enclosure_of(panel)->child_find_f(item) : nullptr; }

cmb_combo_box_class* combo_box_of(void* panel, int16_t item) {
    return dynamic_cast<cmb_combo_box_class*>(item_of(panel, item));
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The decimal number the text begins with (after spaces: a sign, digits, a point and digits,
// an exponent), read as far as it goes; false (0) when the text begins with none.
bool decimal_prefix_read_f(const char* text, float* value) {
    *value = 0;
    // The number is delimited by hand before strtof sees it, which keeps out other forms strtof
    // accepts: "0x10" reads as 0, and "inf" is refused.
    const char* c = text;
    while (*c == ' ') ++c;
    const char* start = c;
    if (*c == '+' || *c == '-') ++c;
    const char* whole = c;
    while (is_digit(*c)) ++c;
    // One digit on either side of the point is enough: "12." and ".5" are numbers, "." and "-" are
    // not.
    bool digits = c > whole;
    if (*c == '.') {
        const char* fraction = ++c;
        while (is_digit(*c)) ++c;
        digits = digits || c > fraction;
    }
    if (!digits) return false;
    // The exponent is taken only when a digit follows, so "2em" reads as 2 and "2e3" as 2000.
    if (*c == 'e' || *c == 'E') {
        const char* e = c + 1;
        if (*e == '+' || *e == '-') ++e;
        if (is_digit(*e)) {
            while (is_digit(*e)) ++e;
            c = e;
        }
    }
    *value = std::strtof(std::string(start, c).c_str(), nullptr);
    return true;
}

} // namespace

void pdm_item_value_set(void* panel, int16_t item, int32_t value) {
    auto* control = dynamic_cast<ctv_control_view*>(item_of(panel, item));
    // An unchanged value returns here, which spares the item a needless redraw.
    if (!control || control->value_get_f() == value) return;
    control->value_set(value);
    // A filter sets items other than the one clicked (the other radio buttons): each is drawn
    // again over its parent's background, since a control paints over what it covers.
    gm_2d_rect_type clip{};
    control->clip_rect_get(&clip);
    if (ve_view_class* parent = control->parent_get_f()) {
        parent->clear(&clip);
        parent->touch(&clip);
    }
}

int32_t pdm_item_value_get_f(void* panel, int16_t item) {
    return panel ? enclosure_of(panel)->item_value_get_f(item) : 0;
}

void pdm_item_str_set(void* panel, int16_t item, const char* text) {
    if (panel && text) enclosure_of(panel)->item_string_set_e(item, text);
}

// The caller passes no size, so its buffer must hold kPdmTextSize (256) characters. It is emptied
// first and so holds a valid text even without a panel.
void pdm_item_str_get(void* panel, int16_t item, char* buffer) {
    if (!buffer) return;
    buffer[0] = 0;
    if (panel) enclosure_of(panel)->item_string_get(item, buffer, kPdmTextSize);
}

void pdm_item_long_set(void* panel, int16_t item, int32_t value) {
    if (panel) enclosure_of(panel)->item_long_set_e(item, value);
}

uint8_t pdm_item_long_get_f(void* panel, int16_t item, int32_t* value) {
    return panel && value && enclosure_of(panel)->item_long_get_f(item, value);
}

void pdm_item_float_set(void* panel, int16_t item, float value, int16_t decimals) {
    if (panel) enclosure_of(panel)->item_float_set_e(item, value, decimals);
}

// Parses the control's text, so trailing words are ignored and "12.5 pt" gives 12.5. A text
// without a number answers 0 and sets the value to 0; a missing control also answers 0 but leaves
// the value untouched.
uint8_t pdm_item_float_get_f(void* panel, int16_t item, float* value) {
    auto* control = dynamic_cast<ctl_control_class*>(item_of(panel, item));
    if (!control || !value) return 0;
    char text[kPdmTextSize] = "";
    control->string_get(text, kPdmTextSize);
    return decimal_prefix_read_f(text, value);
}

void pdm_item_show(void* panel, int16_t item) {
    if (panel) enclosure_of(panel)->item_show(item);
}

void pdm_item_hide(void* panel, int16_t item) {
    if (panel) enclosure_of(panel)->item_hide(item);
}

void pdm_item_group_show(void* panel, int16_t first, int16_t last) {
    if (panel) enclosure_of(panel)->item_group_show(first, last);
}

void pdm_item_group_hide(void* panel, int16_t first, int16_t last) {
    if (panel) enclosure_of(panel)->item_group_hide(first, last);
}

void pdm_item_enable_change(void* panel, int16_t item, uint8_t enabled) {
    if (panel) enclosure_of(panel)->item_enable_change(item, enabled != 0);
}

// Moves the keyboard focus to the item; the last two arguments are ignored.
void pdm_item_select_set(void* panel, int16_t item, int16_t, int16_t) {
    if (ve_view_class* view = item_of(panel, item)) view->keyboard_focus_set_f();
}

// May be called again for the same item, as when a filter sets its panel up anew: an existing
// combo box is emptied, so refilling it does not double the rows. A view of another type under
// that number is left alone.
void pdm_item_combo_box_create(void* panel, int16_t item, int32_t unused_long, uint8_t unused_a, uint8_t unused_b) {
    if (!panel) return;
    if (ve_view_class* existing = item_of(panel, item)) {
        if (auto* combo = dynamic_cast<cmb_combo_box_class*>(existing)) combo->empty_list();
        return;
    }
    cmb_combo_box_class::combo_box_create_from_template_f(enclosure_of(panel), item, unused_long, unused_a, unused_b);
}

// A null text still adds an empty row, so the numbers of the rows after it do not shift.
int32_t pdm_item_string_append(void* panel, int16_t item, const char* text) {
    cmb_combo_box_class* combo = combo_box_of(panel, item);
    return combo ? combo->row_append_string_f(text ? text : "") : -1;
}

void* pdm_item_group_border_create_f(void* panel, int16_t border_id, int16_t first, int16_t last, int16_t string_list,
                                     int16_t index) {
    // Only the first item of the group is checked here; the last is passed on as given.
    if (!item_of(panel, first)) return nullptr;
    return enclosure_of(panel)->item_group_border_create_f(border_id, first, last, string_list, index);
}
