/*
 * Stores list rows as fixed-size elements of one data record and draws them as an icon with a
 * name. The icon list packs its arguments into a row structure and appends it through the base
 * list, which grows the record and the visible list together. Lookups and drawing copy the
 * structure back out by row number, so a change to such a copy lasts only if it is written back.
 * Creation must succeed before rows are appended, since it attaches the record.
 */
#include "view_framework/data_list_view.h"

#include <algorithm>
#include <cstring>

#include "view_framework/control_view.h"
#include "core/error_manager.h"
#include "dt_data/dt_data.h"

namespace {

constexpr int16_t kLargeIcon = 32;
constexpr int16_t kSmallIcon = 16;

} // namespace

// ---- dlv_data_list_view ----

bool dlv_data_list_view::data_list_view_init_e(ve_view_class* parent, int16_t item_id, int16_t top, int16_t left,
                                               int16_t bottom, int16_t right, int32_t rows, bool horizontal_scroll,
                                               bool vertical_scroll, DT_DATA_HNDL record, int32_t row_size) {
    if (custom_list_view_init_e(parent, item_id, top, left, bottom, right, rows, 1, horizontal_scroll, vertical_scroll))
        return true;
    // A record passed in is used as it is: rows and row_size shape only a record made here, and
    // the caller must see that its element count matches rows.
    if (!record) {
        record = dt_data_create_without_template_f(DLV_DATA_KIND_ROWS, DT_DATA_SMALL_HEADER_SIZE, row_size,
                                                   DT_ELEMENT_KIND_GENERIC);
        if (!record) return true;
        // A negative row count makes an empty record.
        if (dt_data_element_count_set_e(record, std::max(rows, 0))) {
            // rows_ is not set yet, so dispose would not find this record; it has to be freed
            // here.
            dt_data_dispose(record);
            return true;
        }
        // New elements are cleared so that rows read before they are set give zeros. With no rows
        // there is no element 0 to point at, hence the test.
        if (rows > 0 && row_size > 0)
            std::memset(dt_data_element_index_ptr_get_f(record, 0), 0, size_t(rows) * size_t(row_size));
    }
    rows_ = record;
    return em_error_occurred_f();
}

DT_DATA_HNDL dlv_data_list_view::data_hndl_get_f() { return rows_; }

bool dlv_data_list_view::row_data_set_e(int32_t row, const void* data) {
    dt_data_elements_set(data_hndl_get_f(), data, row, 1);
    return em_error_occurred_f();
}

bool dlv_data_list_view::row_data_get_f(int32_t row, void* buffer, int32_t size) {
    DT_DATA_HNDL record = data_hndl_get_f();
    // The size must match exactly because the whole element is copied into the buffer; a caller
    // with another row structure gets false instead of an overrun.
    if (size != dt_data_element_size_get_f(record)) return false;
    return dt_data_element_get_f(record, buffer, row, int16_t(size));
}

bool dlv_data_list_view::row_data_append_e(const void* data) {
    // The record grows first. If that fails the list is not extended, so the two row counts stay
    // equal.
    if (dt_data_element_insert_e(data_hndl_get_f(), static_cast<const char*>(data), -1)) return true;
    row_append_f();
    return em_error_occurred_f();
}

void dlv_data_list_view::dispose() {
    // Ownership is told by the record's kind alone, so a caller's record of kind 'DLVD' is freed
    // here too. The handle is then cleared, and a second call finds nothing to free.
    if (rows_ && dt_data_kind_get_f(rows_) == DLV_DATA_KIND_ROWS) dt_data_dispose(rows_);
    rows_ = DT_DATA_HNDL();
    clv_custom_list_view::dispose();
}

// ---- ilv_icon_list_view ----

ilv_icon_list_view* ilv_icon_list_view::icon_list_view_create_f(ve_view_class* parent, int16_t item_id, int16_t top,
                                                                int16_t left, int16_t bottom, int16_t right,
                                                                int32_t rows, bool horizontal_scroll,
                                                                bool vertical_scroll) {
    return ctv_create_f<ilv_icon_list_view>([&](ilv_icon_list_view* list) {
        return list->icon_list_view_init_e(parent, item_id, top, left, bottom, right, rows, horizontal_scroll,
                                           vertical_scroll);
    });
}

ilv_icon_list_view* ilv_icon_list_view::icon_list_view_create_from_template_f(ven_view_enclosure_class* enclosure,
                                                                              int16_t item_number, int32_t rows,
                                                                              bool horizontal_scroll,
                                                                              bool vertical_scroll) {
    gm_2d_rect_type r{};
    // The rectangle is filled only when the item is found, so it is not used before this test
    // passes.
    if (!ctv_template_item_get_f(enclosure, item_number, &r, nullptr)) return nullptr;
    return icon_list_view_create_f(enclosure, item_number, r.top, r.left, r.bottom, r.right, rows, horizontal_scroll,
                                   vertical_scroll);
}

bool ilv_icon_list_view::icon_list_view_init_e(ve_view_class* parent, int16_t item_id, int16_t top, int16_t left,
                                               int16_t bottom, int16_t right, int32_t, bool horizontal_scroll,
                                               bool vertical_scroll) {
    // The list starts with 0 rows whatever count was asked for, because rows arrive by appending;
    // starting with some would leave blank ones ahead of the first appended row.
    return data_list_view_init_e(parent, item_id, top, left, bottom, right, 0, horizontal_scroll, vertical_scroll,
                                 DT_DATA_HNDL(), sizeof(ILV_ROW_TYPE));
}

void ilv_icon_list_view::row_append_icon_and_name(gm_icon_hndl icon, const char* name, int32_t user_data) {
    ILV_ROW_TYPE row{};
    row.icon = icon;
    // The structure starts zeroed and at most 99 characters are copied, so the last byte remains a
    // terminator even for a longer name.
    if (name) std::strncpy(row.name, name, ILV_NAME_SIZE - 1);
    row.user_data = user_data;
    row_data_append_e(&row);
}

// A result of 0 is ambiguous: the row may be absent or may hold 0 as its user data.
int32_t ilv_icon_list_view::row_user_data_get_f(int32_t row) {
    ILV_ROW_TYPE data{};
    return row_data_get_f(row, &data, sizeof data) ? data.user_data : 0;
}

int32_t ilv_icon_list_view::user_data_row_find_f(int32_t value) {
    // The count comes from the record, not from the list, so the search covers exactly the stored
    // elements. Duplicates are allowed, and the lowest row wins.
    const int32_t count = dt_data_element_count_get_f(data_hndl_get_f());
    ILV_ROW_TYPE data{};
    for (int32_t row = 0; row < count; ++row)
        if (row_data_get_f(row, &data, sizeof data) && data.user_data == value) return row;
    return -1;
}

// Each row's handle is freed separately, so two rows must not share an icon when this is used.
// Call it before dispose, which frees the record but not the icons it refers to.
void ilv_icon_list_view::icons_dispose() {
    const int32_t count = dt_data_element_count_get_f(data_hndl_get_f());
    ILV_ROW_TYPE data{};
    for (int32_t row = 0; row < count; ++row) {
        if (!row_data_get_f(row, &data, sizeof data) || !data.icon) continue;
        gm_icon_dispose(data.icon);
        // The row keeps no handle of a freed icon.
        data.icon = gm_icon_hndl();
        row_data_set_e(row, &data);
    }
}

bool ilv_icon_list_view::row_string_get(int32_t row, char* buffer, int16_t size) {
    ILV_ROW_TYPE data{};
    if (size <= 0 || !row_data_get_f(row, &data, sizeof data)) return false;
    // Rows can also be written whole through row_data_set_e, so the terminator is forced before
    // strlen runs.
    data.name[ILV_NAME_SIZE - 1] = 0;
    // With size 10, a 20-character name is cut to 9 characters, which leaves room for the
    // terminator.
    const size_t n = std::min(std::strlen(data.name), size_t(size - 1));
    std::memcpy(buffer, data.name, n);
    buffer[n] = 0;
    return true;
}

void ilv_icon_list_view::cell_draw(int32_t column, int32_t row, const gm_2d_rect_type* rect, bool selected) {
    int16_t ascent = 0, descent = 0, leading = 0;
    gm_text_info_get(&ascent, &descent, &leading);
    // The cell is cleared before the highlight, as clearing afterwards would wipe it out; icon and
    // name then go on top. A row without a record still gets its background.
    gm_2d_rect_clear(rect);
    if (selected) cell_hilite(column, row, rect, selected);
    ILV_ROW_TYPE data{};
    if (!row_data_get_f(row, &data, sizeof data)) return;
    const int16_t height = int16_t(rect->bottom - rect->top);
    // The row height picks the icon size: 31 pixels gives the 16-pixel icon, 32 gives the large
    // one.
    const int16_t size = height >= kLargeIcon ? kLargeIcon : kSmallIcon;
    if (data.icon) {
        const gm_2d_rect_type square{int16_t(rect->top + 1), int16_t(rect->left + 2), int16_t(rect->top + 1 + size),
                                     int16_t(rect->left + 2 + size)};
        gm_icon_draw(data.icon, &square);
    }
    data.name[ILV_NAME_SIZE - 1] = 0;
    if (!data.name[0]) return;
    // Beside a small icon the baseline sits one ascent below the top. Beside a large one it falls
    // near the middle of the row: height 36 and ascent 12 give 6 + 12 + 1 = 19 pixels below the
    // top.
    const int16_t v = size == kSmallIcon ? int16_t(rect->top + ascent + 1)
                                         : int16_t(rect->top + ascent / 2 + (height - ascent) / 2 + 1);
    // The icon ends at left + 2 + size, so the name starts 3 pixels after it. The space is kept
    // even when the row has no icon, which lines the names up.
    gm_2d_move_to(int16_t(rect->left + size + 5), v);
    gm_2d_str_draw_to_fit(data.name, int16_t(rect->right - rect->left - size - 3), true);
}
