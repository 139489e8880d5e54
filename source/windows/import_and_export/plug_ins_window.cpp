/*
 * Shows the plug-ins found at start in a modal window with one list. The command's handler runs
 * do_f, which builds the window from its template and runs it. While the window is built,
 * item_create_f puts the custom list in place of one template item and item_values_set_e fills it
 * with the plug-in rows. The list keeps its own copy of those rows, and cell_draw paints each from
 * it.
 */
#include "import_and_export/plug_ins_window.h"

#include <cstring>

#include "core/command_manager.h"
#include "core/error_manager.h"
#include "external_code_interface/plug_in_files.h"
#include "external_code_interface/filter_registry.h"
#include "platform/graphics_manager.h"
#include "platform/text_edit.h"
#include "view_framework/control_view.h"

namespace {

constexpr int16_t kRowPad = 3;
constexpr int16_t kRowIconSize = 16;
// The text starts 3 + 16 + 6 = 25 from the row's left edge, clear of the icon.
constexpr int16_t kRowTextLeft = kRowPad + kRowIconSize + 6;
// The status column's width from the right of a row; the window's "Status" heading stands there.
constexpr int16_t kStatusWidth = 96;
constexpr gm_color_type kFailedColour = {0xc000, 0, 0, 0};
constexpr gm_color_type kLoadedColour = {0, 0x7000, 0, 0};
constexpr gm_color_type kQuietColour = {0x6000, 0x6000, 0x6000, 0};
constexpr gm_color_type kRowTextColour = {0, 0, 0, 0};
constexpr int32_t kEscapeCharacter = 27;
constexpr int32_t kReturnCharacter = 13;

} // namespace

// ---- piw_plug_in_list_view ----

piw_plug_in_list_view* piw_plug_in_list_view::plug_in_list_view_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                                         int16_t left, int16_t bottom, int16_t right) {
    auto* list = new piw_plug_in_list_view;
    // A nonzero result means failure, and the half-built view is then disposed of, so the caller
    // gets either a usable list or null.
    if (list->custom_list_view_init_e(parent, id, top, left, bottom, right, 0, 1, false, true)) {
        list->dispose();
        return nullptr;
    }
    list->text_attributes_changed();
    return list;
}

void piw_plug_in_list_view::rows_set(const std::vector<PCK_ROW_TYPE>& rows) {
    // The rows are stored before the count is set, so a row the list asks for is already there.
    // The first row is selected only when there is one.
    rows_ = rows;
    row_count_set_e(int32_t(rows_.size()));
    if (!rows_.empty()) row_selected_set(0);
    touch(nullptr);
}

bool piw_plug_in_list_view::row_string_get(int32_t row, char* buffer, int16_t size) {
    if (row < 0 || row >= int32_t(rows_.size()) || size <= 0) return false;
    // strncpy leaves no terminator when the name fills the space, so the last byte is set by hand.
    // With size 8, "Animation" becomes "Animati".
    std::strncpy(buffer, rows_[size_t(row)].name.c_str(), size_t(size - 1));
    buffer[size - 1] = 0;
    return true;
}

void piw_plug_in_list_view::text_attributes_changed() {
    // The base goes first because it puts the height back to one line, which is then multiplied.
    // With a 12-high line the row is 5 x 12 + 6 = 66; starting from that 66 at the next font
    // change would give 336.
    clv_custom_list_view::text_attributes_changed(); // one line of the list's font
    cell_height_change(int16_t(PIW_ROW_LINES * cell_height_get_f() + 2 * kRowPad));
}

void piw_plug_in_list_view::cell_draw(int32_t column, int32_t row, const gm_2d_rect_type* rect, bool selected) {
    // Clearing comes before the range check, so a cell beyond the last row is left blank instead
    // of showing old contents.
    gm_2d_rect_clear(rect);
    if (row < 0 || row >= int32_t(rows_.size())) return;
    const PCK_ROW_TYPE& plug_in = rows_[size_t(row)];
    int16_t ascent = 0, descent = 0, leading = 0;
    gm_text_info_get(&ascent, &descent, &leading);
    const int16_t line = int16_t(ascent + descent + leading);
    const int16_t top = int16_t(rect->top + kRowPad);
    const int16_t left = int16_t(rect->left + kRowTextLeft);
    // The name must end before this column. In a row from 0 to 400 the status starts at 304, and
    // the name gets 304 - 25 - 3 = 276.
    const int16_t status_left = int16_t(rect->right - kStatusWidth);
    // Any state but loaded takes the failed icon, so a plug-in that was merely not loaded shares
    // it; the status colour tells the two apart.
    const int16_t icon_id = plug_in.state == PCK_ROW_LOADED ? FLT_ICON_EXTERNAL : FLT_ICON_FAILED_PLUG_IN;
    // The icon is fetched and disposed of for each drawing. When it cannot be had its place stays
    // empty and the text does not move.
    if (gm_icon_hndl icon = gm_icon_get_f(icon_id)) {
        const gm_2d_rect_type square{top, int16_t(rect->left + kRowPad), int16_t(top + kRowIconSize),
                                     int16_t(rect->left + kRowPad + kRowIconSize)};
        gm_icon_draw(icon, &square);
        gm_icon_dispose(icon);
    }
    gm_color_rgb_foreground_set(&kRowTextColour);
    gm_text_style_set(1);
    gm_2d_move_to(left, int16_t(top + ascent));
    gm_2d_str_draw_to_fit(plug_in.name.c_str(), int16_t(status_left - left - kRowPad), true);
    gm_text_style_set(1);
    gm_color_rgb_foreground_set(plug_in.state == PCK_ROW_LOADED   ? &kLoadedColour
                                : plug_in.state == PCK_ROW_FAILED ? &kFailedColour
                                                                  : &kQuietColour);
    gm_2d_move_to(status_left, int16_t(top + ascent));
    gm_2d_str_draw_to_fit(plug_in.status.c_str(), int16_t(rect->right - status_left - kRowPad), true);
    gm_text_style_set(0);
    // The whole reason, wrapped.
    constexpr int16_t path_line = PIW_ROW_LINES - 1;
    gm_color_rgb_foreground_set(&kRowTextColour);
    // Spans the three lines between name and path. For a row at 0 with a 12-high line, top is 3,
    // the detail runs from 15 to 51 and the path line from 51 to 63, which leaves the 3 of padding
    // in a row of 66.
    const gm_2d_rect_type detail{int16_t(top + line), left, int16_t(top + path_line * line),
                                 int16_t(rect->right - kRowPad)};
    te_text_box_draw(plug_in.detail.c_str(), int32_t(plug_in.detail.size()), &detail, 0);
    gm_color_rgb_foreground_set(&kQuietColour);
    gm_2d_move_to(left, int16_t(top + path_line * line + ascent));
    gm_2d_str_draw_to_fit(plug_in.path.c_str(), int16_t(rect->right - left - kRowPad), true);
    // Puts the text colour back, so the path's grey does not carry over into what is drawn next.
    gm_color_rgb_foreground_set(&kRowTextColour);
    // Comes last, so that the highlight applies to the finished row.
    if (selected) cell_hilite(column, row, rect, selected);
}

// ---- piw_plug_ins_window_class ----

piw_plug_ins_window_class* piw_plug_ins_window_class::create_f() {
    auto* window = new piw_plug_ins_window_class;
    // Starts empty, so that if no name is filled in the length test below finds 0 and does not
    // index before the start. The cast there matters where char is signed: the byte 0xc9 would
    // otherwise compare as -55 and never match.
    char title[256] = "";
    cm_command_name_get_f(PIW_COMMAND_PLUG_INS, title);
    // The menu item's trailing ellipsis is no part of the window's title.
    if (const size_t length = std::strlen(title); length > 0 && static_cast<unsigned char>(title[length - 1]) == 0xc9)
        title[length - 1] = 0;
    if (window->dialog_dialog_from_template_init_e(VW_WINDOW_KIND_PLUG_INS, DIC_STYLE_MOVABLE_MODAL, title,
                                                   PIW_TEMPLATE) == -1)
        return nullptr;
    window->window_layer_set(VW_LAYER_MODAL);
    return window;
}

piw_plug_in_list_view* piw_plug_ins_window_class::list_get_f() {
    // The cast gives null both when the item does not exist and when it is another kind of view,
    // so callers must test the result.
    return dynamic_cast<piw_plug_in_list_view*>(item_get_f(PIW_ITEM_LIST));
}

int16_t piw_plug_ins_window_class::do_f() {
    piw_plug_ins_window_class* window = create_f();
    if (!window) return 0;
    // Only the low 8 bits of the run's result are kept, so 0x0101 would come back as 1.
    return int16_t(window->modal_run_f() & 0xff);
}

bool piw_plug_ins_window_class::item_create_f(int16_t n) {
    if (n != PIW_ITEM_LIST) return dft_dialog_from_template_class::item_create_f(n);
    gm_2d_rect_type r{};
    // The template supplies only the rectangle; the list is created at that place under the same
    // item number, which is how list_get_f finds it later.
    if (!ctv_template_item_get_f(this, n, &r, nullptr)) return false;
    return piw_plug_in_list_view::plug_in_list_view_create_f(this, n, r.top, r.left, r.bottom, r.right) != nullptr;
}

bool piw_plug_ins_window_class::item_values_set_e() {
    if (piw_plug_in_list_view* list = list_get_f()) list->rows_set(pck_plug_in_rows_get_f());
    // True means an error here, the opposite of item_create_f, where true means the item was made.
    return em_error_occurred_f();
}

bool piw_plug_ins_window_class::key(int32_t character, int32_t key_code, int32_t modifiers, int32_t time) {
    // Escape is turned into Return before the base sees it, so both keys take the same path. Only
    // the character changes; the key code, modifiers and time pass as they came.
    const int32_t closing = character == kEscapeCharacter ? kReturnCharacter : character;
    return dft_dialog_from_template_class::key(closing, key_code, modifiers, time);
}

uint8_t piw_plug_ins_command_function(int16_t, intptr_t, int32_t, char phase) {
    if (phase == 0) return 1;
    if (phase != 1) return 255;
    // The item that closed the window is not looked at: the window only shows information, so
    // there is nothing to apply afterwards.
    piw_plug_ins_window_class::do_f();
    return 1;
}

void piw_plug_ins_window_install() {
    ct_command_table_handler_set_f(PIW_COMMAND_PLUG_INS, piw_plug_ins_command_function);
}
