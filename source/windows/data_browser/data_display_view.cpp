/*
 * Draws one data record as a three-column list of its fields: type name, field name and value.
 * draw() checks the record, clips to the view and sends a new visitor through the shallow
 * traversal. The visitor gives each listed entry the next row number and asks the view whether
 * that row is in sight before it draws. Row counter and collapse depth live in the visitor, so
 * nothing carries over from one draw to the next.
 */
#include "data_browser/data_browser.h"

#include "core/strings.h"
#include "platform/graphics_manager.h"

namespace {

constexpr int16_t kDisplayColumns = 3;
constexpr int16_t kDisplayBold = 1;

// Text at the column's left plus `indent`, its baseline on the row's bottom.
void display_pen_set(dtdv_data_display_view_class* view, int32_t row, int16_t column, int16_t indent) {
    gm_2d_rect_type b{};
    view->bounds_get(&b);
    gm_2d_move_to(int16_t(b.left + view->column_left_get_f(column) + indent),
                  int16_t(b.top + view->row_bottom_get_f(row)));
}

const char* display_text(const char* text) { return text ? text : ""; }

} // namespace

// Visitor ---------------------------------------------------------------------------------------

bool dtdv_data_traverse_class::node_do_f(const dtd_field_entry_type* entry, const char* position, int32_t index) {
    // A single field whose value fits one text sets collapse_depth to its own depth, and the
    // deeper entries after it are passed over without using a row. With collapse_depth 1, entries
    // at depth 2 or 3 are skipped; the next at depth 1 is listed and clears the mark.
    if (depth > collapse_depth) return true;
    collapse_depth = DTDV_NO_COLLAPSE;
    const int32_t row = next_row++;
    const bool visible = view->row_visible_f(row);
    // An array (count above 1) never sets collapse_depth, so out of sight it needs no more work. A
    // single field out of sight must still try its value text, which decides whether the entries
    // under it take rows.
    if (!visible && entry->count > 1) return true;
    char value[DTDV_VALUE_SIZE];
    const char* text = field_value_string_get_f(entry, position, value, DTDV_VALUE_SIZE);
    if (text && entry->count <= 1) collapse_depth = depth;
    if (!visible) return true;
    const int16_t indent = int16_t(DTDV_INDENT * depth);
    display_pen_set(view, row, 0, indent);
    gm_2d_str_draw_to_fit(display_text(entry->type_name), int16_t(view->cell_width_get_f() - indent), true);
    char number[32];
    display_pen_set(view, row, 1, 0);
    gm_2d_str_draw(display_text(entry->field_name));
    if (entry->count > 1) gm_2d_str_draw(st_nprintf_f(number, sizeof number, "[%ld]", int32_t(entry->count)));
    display_pen_set(view, row, 2, 0);
    if (index > 1) gm_2d_str_draw(st_nprintf_f(number, sizeof number, "[%ld]", index));
    if (text) gm_2d_str_draw(text);
    return true;
}

bool dtdv_data_traverse_class::element_begin_f(const dtd_field_entry_type*, const char*, int32_t index) {
    // Counted before the visibility test, so that later rows keep their places.
    const int32_t row = next_row++;
    if (!view->row_visible_f(row)) return true;
    char text[32];
    display_pen_set(view, row, 0, 0);
    gm_text_style_set(kDisplayBold);
    gm_2d_str_draw(st_nprintf_f(text, sizeof text, "Element %ld", index));
    gm_text_style_set(0);
    return true;
}

// View ------------------------------------------------------------------------------------------

dtdv_data_display_view_class* dtdv_data_display_view_class::create_data_display_view_f(ve_view_class* parent,
                                                                                       int16_t id, int16_t top,
                                                                                       int16_t left, int16_t bottom,
                                                                                       int16_t right) {
    auto* view = new dtdv_data_display_view_class;
    return dtbw_view_init_f(view, parent, id, top, left, bottom, right, kDisplayColumns) ? view : nullptr;
}

void dtdv_data_display_view_class::data_hndl_set(DT_DATA_HNDL record) {
    shown_record_ = record;
    touch(nullptr);
}

bool dtdv_data_display_view_class::row_visible_f(int32_t row) {
    gm_2d_rect_type b{};
    bounds_get(&b);
    // Touching an edge counts as visible, so rows partly in view are drawn and the clip cuts them.
    return row_bottom_get_f(row) >= 0 && b.top + row_top_get_f(row) <= b.bottom;
}

void dtdv_data_display_view_class::draw() {
    if (!visable_get_f() || !dt_data_hndl_validate_f(shown_record_, nullptr)) return;
    gm_2d_rect_type b{};
    bounds_get(&b);
    gm_clip_push_set(&b);
    gm_text_size_set(DTBW_TEXT_SIZE);
    dtdv_data_traverse_class visitor(this);
    dttr_data_traverse_shallow_using_table_f(shown_record_, &visitor);
    gm_clip_pop();
    ltv_list_view_class::draw();
}

void dtdv_data_display_view_class::color_setup() {
    gm_color_foreground_set(1);
    gm_color_background_set(0);
}
