// The two views of the filter dialogs. The filter panel shows the options of one filter of
// the registry: its items come from the filter's own dialog template (read from the filter's
// resources), placed so that their union's top-left corner stands at (6, 6) inside the panel,
// and the filter sets them up, hears every click on them and cleans up when the panel goes,
// through the dialog selectors of the filter entry protocol; it reads and sets its items
// through the portable dialog manager. The filter list is an icon list with one row per
// filter, its icon and name, the row's user data the filter's record.
#pragma once

#include <cstdint>

#include "view_framework/data_list_view.h"
#include "view_framework/panel.h"
#include "external_code_interface/filter_registry.h"

// The item number the filters count their items from.
constexpr int16_t FPC_ITEM_BASE = 1;
// Where the union of a panel's items begins inside it.
constexpr int16_t FPC_ITEMS_MARGIN = 6;
constexpr int16_t FTL_ROW_HEIGHT = 34;

class fpc_filter_panel_class : public pnl_panel_class {
public:
    // A new panel (see filter_panel_init_e); null, the half-made one disposed, after an error.
    static fpc_filter_panel_class* filter_panel_create_f(ve_view_class* parent, int16_t id, int16_t kind, int16_t top,
                                                         int16_t left, int16_t bottom, int16_t right,
                                                         FTL_FILTER_DATA_HNDL filter, DT_DATA_HNDL globals,
                                                         int32_t panel_value, const FM_FILE_IDENTIFIER_TYPE* file,
                                                         int32_t panel_value2);
    // Loads the filter (once more), builds the items of its template with its resources
    // current, and asks it to set them up (selector 1) with the globals, this panel, item base
    // 1, the panel value, the copied file (zero when none) and the second value. The error state.
    bool filter_panel_init_e(ve_view_class* parent, int16_t id, int16_t kind, int16_t top, int16_t left, int16_t bottom,
                             int16_t right, FTL_FILTER_DATA_HNDL filter, DT_DATA_HNDL globals, int32_t panel_value,
                             const FM_FILE_IDENTIFIER_TYPE* file, int32_t panel_value2);

    FTL_FILTER_DATA_HNDL filter_format_data_get_f() const { return filter_; }
    void filter_format_data_set(FTL_FILTER_DATA_HNDL filter) { filter_ = filter; }
    DT_DATA_HNDL filter_globals_get_f() const { return globals_; }
    void filter_globals_set(DT_DATA_HNDL globals) { globals_ = globals; }
    // The panel as the filters are handed it: the enclosure of the items, for the portable
    // dialog manager.
    void* filter_panel_pointer_f() { return static_cast<ven_view_enclosure_class*>(this); }
    // The union of the template's items as the template gives them.
    void template_bounds_get_f(gm_2d_rect_type* rect) const { *rect = template_bounds_; }

    // With a filter: its clean-up (selector 2), then one unload; then the items.
    void dispose() override;
    // Every message of an item becomes the filter's item hit (selector 4) with the item's
    // number in the filter's template; answers 0 and passes nothing on.
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;
    // The template rectangle moved so the union of the items begins at (6, 6).
    bool template_item_bounds_get_f(int32_t n, gm_2d_rect_type* rect) override;
    // Takes the template bounds first, then makes the items.
    bool template_items_create_e() override;

private:
    FTL_FILTER_DATA_HNDL filter_{};
    DT_DATA_HNDL globals_{};
    gm_2d_rect_type template_bounds_{};
    int32_t panel_value_{};
    FM_FILE_IDENTIFIER_TYPE file_{};
    int32_t panel_value2_{};
};

class ftl_filter_list_class : public ilv_icon_list_view {
public:
    // An empty list (one vertical scroll bar, rows 34 high) that leaves out filters without a
    // panel when only_with_dialog is set and names filters with their kind word when
    // kind_names is; null after an error (the half-made one disposed).
    static ftl_filter_list_class* filter_list_view_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                            int16_t left, int16_t bottom, int16_t right,
                                                            bool only_with_dialog, bool kind_names);
    // The same at the owner's template item, with its number as id; null without that item.
    // The long and the two flags after the item are not used.
    static ftl_filter_list_class* filter_list_create_from_template_f(ven_view_enclosure_class* owner, int16_t item,
                                                                     int32_t unused_long, uint8_t unused_a,
                                                                     uint8_t unused_b, bool only_with_dialog,
                                                                     bool kind_names);
    bool filter_list_view_init_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                                 int16_t right, bool only_with_dialog, bool kind_names);

    // Adds the registered filter as a row (its icon, its name): true when added or already
    // listed; 0 when it is not registered or has no panel while only filters with one are listed.
    uint8_t format_add(int32_t kind, int32_t format);
    // Adds every filter of the kind in the order they were registered; the kind's filter count.
    int32_t kind_add(int32_t kind);
    // The row's filter record; null for a negative row, an empty list or a row of no filter.
    FTL_FILTER_DATA_HNDL row_filter_format_data_hndl_get_f(int32_t row);
    FTL_FILTER_DATA_HNDL selected_filter_format_data_hndl_get_f();
    // The format of the selected row's filter; 0 when none.
    int32_t format_get_f();
    // The first row whose filter has the format, whatever its kind; -1 when none.
    int32_t format_row_find_f(int32_t format);
    // Selects that row (row 0 when none); the row.
    int32_t format_row_select_f(int32_t format);
    // Nothing selected in an empty list (true); format 0 selects row 0; else the row of the
    // registered filter (row 0 when not listed) and true, or 0 and no change when the filter
    // is not registered.
    uint8_t format_list_default_select_f(int32_t kind, int32_t format);

    // The rows' icons, then the list.
    void dispose() override;

private:
    bool only_with_dialog_{};
    bool kind_names_{};
};
