// Data lists: a one-column custom list whose rows carry fixed-size records, held as the
// elements of one typed-data record (row i is element i); and the icon list, whose rows are
// an icon, a name and a user-data word, drawn as icon and name (the import and export dialogs
// list file formats with it). The row record and the list's row count stay equal through
// row_data_append_e; a caller that changes either otherwise keeps them in step.
#pragma once

#include <cstddef>
#include <cstdint>

#include "view_framework/list_view.h"
#include "core/types.h"
#include "dt_data/dt_data.h"
#include "platform/graphics_manager.h"

// The kind of the row records the lists make themselves.
constexpr int32_t DLV_DATA_KIND_ROWS = fourcc("DLVD");
constexpr int16_t ILV_NAME_SIZE = 100;

class dlv_data_list_view : public clv_custom_list_view {
public:
    // The list (one column, `rows` rows) in the bounds, over the given row record, or over a
    // record of its own (kind 'DLVD', `row_size`-byte rows, `rows` zero-filled ones) when null.
    // Errors stay on the stack; the error state.
    bool data_list_view_init_e(ve_view_class* parent, int16_t item_id, int16_t top, int16_t left, int16_t bottom,
                               int16_t right, int32_t rows, bool horizontal_scroll, bool vertical_scroll,
                               DT_DATA_HNDL record, int32_t row_size);
    // Copies the row's record from data (nothing for a row that does not exist). The error state.
    bool row_data_set_e(int32_t row, const void* data);
    // Copies the row's record into buffer; false (buffer untouched) unless the row exists and
    // size is the row size.
    bool row_data_get_f(int32_t row, void* buffer, int32_t size);
    // Appends the record as a new last row. The error state.
    bool row_data_append_e(const void* data);

    // Frees a row record of its own ('DLVD'; another stays with its owner), then the list.
    void dispose() override;

    // ---- virtual operations added, in slot order ----
    // The row record.
    virtual DT_DATA_HNDL data_hndl_get_f();

private:
    DT_DATA_HNDL rows_{};
};

#pragma pack(push, 2)
// An icon list's row.
struct ILV_ROW_TYPE {
    gm_icon_hndl icon;        // drawn at the row's left; null for none (the list does not own it)
    char name[ILV_NAME_SIZE]; // at most 99 characters and a terminator
    int32_t user_data;        // the caller's key for the row
};
#pragma pack(pop)
static_assert(sizeof(ILV_ROW_TYPE) == 108 && offsetof(ILV_ROW_TYPE, user_data) == 104);

class ilv_icon_list_view : public dlv_data_list_view {
public:
    // An empty icon list (the row count is not used); null (the half-made one disposed) after
    // an error.
    static ilv_icon_list_view* icon_list_view_create_f(ve_view_class* parent, int16_t item_id, int16_t top,
                                                       int16_t left, int16_t bottom, int16_t right, int32_t rows,
                                                       bool horizontal_scroll, bool vertical_scroll);
    // The same in the bounds of the enclosure's template item, with its number as id; null
    // without that item.
    static ilv_icon_list_view* icon_list_view_create_from_template_f(ven_view_enclosure_class* enclosure,
                                                                     int16_t item_number, int32_t rows,
                                                                     bool horizontal_scroll, bool vertical_scroll);
    // The data list over rows of its own. The error state.
    bool icon_list_view_init_e(ve_view_class* parent, int16_t item_id, int16_t top, int16_t left, int16_t bottom,
                               int16_t right, int32_t rows, bool horizontal_scroll, bool vertical_scroll);

    // A row with the icon (kept, not owned), the name (at most 99 characters; null: empty) and
    // the user data.
    void row_append_icon_and_name(gm_icon_hndl icon, const char* name, int32_t user_data);
    // The row's user data; 0 for a row that does not exist.
    int32_t row_user_data_get_f(int32_t row);
    // The first row with that user data; -1 when none.
    int32_t user_data_row_find_f(int32_t value);
    // Disposes every row's icon; the rows stay, without icons.
    void icons_dispose();

    // The row's name (at most size - 1 characters); false for a row that does not exist.
    bool row_string_get(int32_t row, char* buffer, int16_t size) override;
    // The icon (32 pixels in rows at least 32 high, else 16) and the name beside it, fitted.
    void cell_draw(int32_t column, int32_t row, const gm_2d_rect_type* rect, bool selected) override;
};
