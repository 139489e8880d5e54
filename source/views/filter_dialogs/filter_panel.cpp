/*
 * Makes the two views of a filter dialog: an options panel that the filter itself runs, and an
 * icon list to pick a filter from. A panel loads its filter, builds the items of the filter's
 * template and calls the filter's initialize entry; from then on item messages go to its item hit
 * entry, and dispose calls its cleanup entry before unloading it. The same globals handle and
 * enclosure pointer go into all three calls. The list keeps each filter's record number as the
 * row's user data, and that number links rows and registry records in both directions.
 */
#include "filter_dialogs/filter_panel.h"

#include "core/error_manager.h"
#include "file/file_formats.h"
#include "host/resources/resources.h"
#include "platform/graphics_manager.h"

namespace {

// The kind in a record's data header is the filter's format, which is how format_get_f and
// format_row_find_f read it.
DT_DATA_HNDL filter_record_data(FTL_FILTER_DATA_HNDL filter) { return filter.as<DT_DATA_HEADER_TYPE_STRUCT>(); }

// The icon a filter's row shows: its own, else its format's large icon, else for a figure
// importer the document exporter's of the same format; null when there is none.
gm_icon_hndl filter_icon_get_f(FTL_FILTER_DATA_HNDL record, int32_t kind, int32_t format) {
    int32_t id = (*record)->icon;
    if (!id) id = ffr_file_format_icon_large_get_f(format);
    // A figure importer may have no exporter of its format, or one without an icon; the number
    // then stays 0 and the row gets no icon.
    if (!id && kind == FLT_FILTER_KIND_FIGURE_IMPORT)
        if (FTL_FILTER_DATA_HNDL exporter = flt_filter_format_data_hndl_get_f(FLT_FILTER_KIND_EXPORT, format))
            id = (*exporter)->icon;
    if (!id) return nullptr;
    // A missing picture is a row without an icon, not a failure.
    const int16_t errors = em_error_count_get_f();
    gm_icon_hndl icon = gm_icon_get_f(id);
    // Putting the count back, rather than clearing it, keeps errors recorded earlier: with 2 on
    // entry and 3 after a failed lookup, it returns to 2.
    em_error_count_set(errors);
    return icon;
}

} // namespace

// ---- fpc_filter_panel_class ----

fpc_filter_panel_class* fpc_filter_panel_class::filter_panel_create_f(ve_view_class* parent, int16_t id, int16_t kind,
                                                                      int16_t top, int16_t left, int16_t bottom,
                                                                      int16_t right, FTL_FILTER_DATA_HNDL filter,
                                                                      DT_DATA_HNDL globals, int32_t panel_value,
                                                                      const FM_FILE_IDENTIFIER_TYPE* file,
                                                                      int32_t panel_value2) {
    auto* panel = new fpc_filter_panel_class;
    if (!panel) return nullptr;
    // When the filter is null or fails to load, filter_ is still null and the dispose below calls
    // neither cleanup nor unload. After a later failure filter_ is set, so both run.
    if (panel->filter_panel_init_e(parent, id, kind, top, left, bottom, right, filter, globals, panel_value, file,
                                   panel_value2) ||
        em_error_occurred_f()) {
        panel->dispose();
        return nullptr;
    }
    return panel;
}

bool fpc_filter_panel_class::filter_panel_init_e(ve_view_class* parent, int16_t id, int16_t kind, int16_t top,
                                                 int16_t left, int16_t bottom, int16_t right,
                                                 FTL_FILTER_DATA_HNDL filter, DT_DATA_HNDL globals, int32_t panel_value,
                                                 const FM_FILE_IDENTIFIER_TYPE* file, int32_t panel_value2) {
    panel_value_ = panel_value;
    panel_value2_ = panel_value2;
    // A copy is kept, so the caller's identifier need not outlive this call; without a file the
    // member stays zeroed and its address is still passed.
    if (file) file_ = *file;
    // This test comes before filter_ is set because dispose takes a non-null filter_ to mean that
    // there is a load to undo.
    if (!filter || flt_filter_load_given_hndl_e(filter)) return true;
    filter_ = filter;
    globals_ = globals;
    // The template number is looked up in the filter's own resources, so its module stays current
    // while the items are built and the filter initializes. No return may be added before the
    // earlier module is put back, or later lookups would use the filter's resources.
    const int16_t module = hr_module_current_get();
    flt_filter_resource_module_current_set(filter_);
    panel_from_template_init_e(parent, id, kind, top, left, bottom, right, nullptr, (*filter_)->dialog_template_id);
    if (!em_error_occurred_f())
        cfl_call_filter_dialog_initialize_f(filter_, globals_, filter_panel_pointer_f(), FPC_ITEM_BASE, panel_value_,
                                            &file_, panel_value2_);
    hr_module_current_set(module);
    return em_error_occurred_f();
}

// The filter's cleanup needs both its code and the panel's items, so it runs before the unload and
// before the base class disposes of the items. Clearing filter_ prevents a second cleanup and
// unload, and makes childs_message_f ignore messages that arrive afterwards.
void fpc_filter_panel_class::dispose() {
    if (filter_) {
        cfl_call_filter_dialog_cleanup(filter_, globals_, filter_panel_pointer_f(), FPC_ITEM_BASE);
        flt_filter_unload_given_hndl(filter_);
        filter_ = nullptr;
    }
    pnl_panel_class::dispose();
}

int32_t fpc_filter_panel_class::childs_message_f(ve_view_class* sender, int32_t, intptr_t) {
    if (!sender || !filter_) return 0;
    // The sender's view id is turned back into the template's item number, the numbering the
    // filter knows. It is passed by address, but nothing reads it back after the call.
    int16_t item = int16_t(child_relative_id_get_f(sender->id_get_f()));
    cfl_call_filter_dialog_item_hit_f(filter_, globals_, filter_panel_pointer_f(), FPC_ITEM_BASE, &item);
    return 0;
}

// Shifts an item by the distance from the union's corner to the margin. With a union starting at
// left 40, top 100, the offsets are 6 - 40 = -34 and 6 - 100 = -94, so an item at left 50, top 120
// lands at left 16, top 26. template_bounds_ must be complete before this is used for placing.
bool fpc_filter_panel_class::template_item_bounds_get_f(int32_t n, gm_2d_rect_type* rect) {
    if (!pnl_panel_class::template_item_bounds_get_f(n, rect)) return false;
    gm_2d_rect_offset(rect, int16_t(FPC_ITEMS_MARGIN - template_bounds_.left),
                      int16_t(FPC_ITEMS_MARGIN - template_bounds_.top));
    return true;
}

// Measures the items before making them, since their placement depends on the finished union. The
// base class's bounds are asked for by name because the override would return rectangles already
// shifted. Items at left 40, top 100 and left 20, top 130 give a union whose corner is left 20,
// top 100.
bool fpc_filter_panel_class::template_items_create_e() {
    template_bounds_ = {};
    const int16_t count = dgt_dialog_template_item_count_get_f(template_hndl_get_f());
    for (int16_t n = 1; n <= count; ++n) {
        gm_2d_rect_type r{};
        if (!pnl_panel_class::template_item_bounds_get_f(n, &r)) continue;
        if (n == 1)
            template_bounds_ = r;
        else
            gm_2d_rect_union(&template_bounds_, &r, &template_bounds_);
    }
    return pnl_panel_class::template_items_create_e();
}

// ---- ftl_filter_list_class ----

ftl_filter_list_class* ftl_filter_list_class::filter_list_view_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                                        int16_t left, int16_t bottom, int16_t right,
                                                                        bool only_with_dialog, bool kind_names) {
    auto* list = new ftl_filter_list_class;
    if (!list) return nullptr;
    if (list->filter_list_view_init_e(parent, id, top, left, bottom, right, only_with_dialog, kind_names)) {
        list->dispose();
        return nullptr;
    }
    return list;
}

ftl_filter_list_class* ftl_filter_list_class::filter_list_create_from_template_f(ven_view_enclosure_class* owner,
                                                                                 int16_t item, int32_t, uint8_t,
                                                                                 uint8_t, bool only_with_dialog,
                                                                                 bool kind_names) {
    gm_2d_rect_type r{};
    char title[256];
    // The title is fetched only as a further test of the item; its text is not used.
    if (!owner || !owner->template_item_bounds_get_f(item, &r) || !owner->template_item_title_get_f(item, title))
        return nullptr;
    return filter_list_view_create_f(owner, item, r.top, r.left, r.bottom, r.right, only_with_dialog, kind_names);
}

bool ftl_filter_list_class::filter_list_view_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                    int16_t bottom, int16_t right, bool only_with_dialog,
                                                    bool kind_names) {
    only_with_dialog_ = only_with_dialog;
    kind_names_ = kind_names;
    if (icon_list_view_init_e(parent, id, top, left, bottom, right, 0, false, true)) return true;
    cell_height_change(FTL_ROW_HEIGHT);
    return em_error_occurred_f();
}

uint8_t ftl_filter_list_class::format_add(int32_t kind, int32_t format) {
    FTL_FILTER_DATA_HNDL record = flt_filter_format_data_hndl_get_f(kind, format);
    if (!record) return 0;
    // The record number is the key, so adding a filter twice leaves one row and still answers 1.
    // This is tested before the panel condition.
    if (user_data_row_find_f(int32_t(record.number())) != -1) return 1;
    // Template number 0 marks a filter without a panel.
    if (only_with_dialog_ && (*record)->dialog_template_id == 0) return 0;
    char name[FLT_NAME_SIZE] = "";
    flt_filter_name_get(kind, format, name, kind_names_);
    row_append_icon_and_name(filter_icon_get_f(record, kind, format), name, int32_t(record.number()));
    return 1;
}

// Walks the registry index downwards, so three filters are taken as 2, 1, 0. The answer is the
// registry's count, which includes filters that format_add left out or had already listed; it is
// not the number of rows added.
int32_t ftl_filter_list_class::kind_add(int32_t kind) {
    const int32_t count = flt_filter_count_get_f(kind);
    for (int32_t index = count - 1; index >= 0; --index)
        format_add(kind, flt_filter_format_get_by_index_f(kind, index));
    return count;
}

// Reverses what format_add stored, turning the number back into a handle. Negative rows give null,
// so the selected row can be passed in unchecked; an upper limit is not tested, so other callers
// must stay below the row count.
FTL_FILTER_DATA_HNDL ftl_filter_list_class::row_filter_format_data_hndl_get_f(int32_t row) {
    if (row < 0 || row_count_get_f() == 0) return nullptr;
    return FTL_FILTER_DATA_HNDL(uint32_t(row_user_data_get_f(row)));
}

FTL_FILTER_DATA_HNDL ftl_filter_list_class::selected_filter_format_data_hndl_get_f() {
    return row_filter_format_data_hndl_get_f(row_selected_get_f());
}

int32_t ftl_filter_list_class::format_get_f() {
    FTL_FILTER_DATA_HNDL record = selected_filter_format_data_hndl_get_f();
    return record ? dt_data_kind_get_f(filter_record_data(record)) : 0;
}

int32_t ftl_filter_list_class::format_row_find_f(int32_t format) {
    const int32_t rows = row_count_get_f();
    for (int32_t row = 0; row < rows; ++row) {
        FTL_FILTER_DATA_HNDL record = row_filter_format_data_hndl_get_f(row);
        if (record && dt_data_kind_get_f(filter_record_data(record)) == format) return row;
    }
    return -1;
}

// An answer of 0 can mean that the format is in the first row or that it was not found.
int32_t ftl_filter_list_class::format_row_select_f(int32_t format) {
    int32_t row = format_row_find_f(format);
    if (row == -1) row = 0;
    row_selected_set(row);
    return row;
}

// Unlike format_row_select_f, this looks for the record itself, so the kind matters when two kinds
// share a format.
uint8_t ftl_filter_list_class::format_list_default_select_f(int32_t kind, int32_t format) {
    if (row_count_get_f() == 0) return 1;
    if (format == 0) {
        row_selected_set(0);
        return 1;
    }
    FTL_FILTER_DATA_HNDL record = flt_filter_format_data_hndl_get_f(kind, format);
    if (!record) return 0;
    const int32_t row = user_data_row_find_f(int32_t(record.number()));
    row_selected_set(row == -1 ? 0 : row);
    return 1;
}

void ftl_filter_list_class::dispose() {
    // The icons are reached through the rows, so they go while the list still has them.
    icons_dispose();
    ilv_icon_list_view::dispose();
}
