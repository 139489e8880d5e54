// The filter dialog: the base of the dialogs in which the user picks one filter of the
// registry from a list and sets that filter's own options in its panel below the list, in a
// border titled with the filter's name (the Preferences, Export and Convert dialogs). It is a
// data dialog over the filter globals, the record in which the filters keep their settings
// while it is open: Cancel puts the record back as it was. Without a list it is the options
// dialog of one filter. A defaults item, when the template has one, is shown for a filter that
// has stored settings and throws them away.
//
// The dialog always holds either no current filter and no panel, or one current filter with
// the panel made for it (missing when the filter has no template or could not be loaded).
#pragma once

#include <cstdint>

#include "view_framework/dialog.h"
#include "external_code_interface/filter_registry.h"
#include "filter_dialogs/filter_panel.h"

constexpr int16_t FDC_BORDER_ID = 20000;       // the border around the current filter's panel
constexpr int16_t FDC_PANEL_GAP = 25;          // a panel without a place of its own, below the items
constexpr int16_t FDC_TEMPLATE_OPTIONS = 2360; // the options dialog of one filter
constexpr int16_t FDC_OPTIONS_DEFAULTS_ITEM = 3;
constexpr int16_t FDC_OPTIONS_PANEL_ITEM = 4;
constexpr int16_t FDC_NO_ITEM = -1;

class fdc_filter_dialog_class : public dtd_data_dialog_class {
public:
    // Keeps the items' numbers, the panel values and the file (not owned), names filters with
    // their kind word, then makes the data dialog over globals from the template (the list is
    // created, left empty, and OK disabled). The window id, or -1 with an error recorded (the
    // object disposed) when the globals cannot be duplicated or the window cannot be made.
    int32_t filter_dialog_init_e(int16_t window_kind, int16_t window_definition, const char* title, int16_t template_id,
                                 DT_DATA_HNDL globals, int16_t list_item, int16_t panel_item, int16_t defaults_item,
                                 bool only_with_dialog, int32_t panel_value, FM_FILE_IDENTIFIER_TYPE* file,
                                 int32_t panel_value2);

    // The modal run of the dialog made as window `id` (-1: not made and already disposed of,
    // answered 0); the dialog is disposed of when still open. 1 when OK ended it, else 0.
    static uint8_t modal_confirm_f(fdc_filter_dialog_class* dialog, int32_t id);

    // Fill the list (with a list only): one filter, or every filter of a kind.
    uint8_t format_add(int32_t kind, int32_t format);
    int32_t kind_add(int32_t kind);
    // Selects that filter's row (row 0 for format 0 or a filter not listed; nothing for one not
    // registered), then takes the selected filter when there is one.
    void format_list_default_select_f(int32_t kind, int32_t format);
    // Makes the registered filter of that kind and format current and shows its panel.
    void format_set(int32_t kind, int32_t format);
    // Makes the filter current and adds its panel; null does nothing.
    void format_set_given_hndl(FTL_FILTER_DATA_HNDL filter);
    // The format of the selected row's filter; 0 without one or without a list.
    int32_t format_get_f();
    int32_t list_row_selected_get_f();
    ftl_filter_list_class* format_list_view_get_f();
    FTL_FILTER_DATA_HNDL filter_format_data_get_f() const { return current_filter_; }
    void filter_format_data_set(FTL_FILTER_DATA_HNDL filter) { current_filter_ = filter; }
    DT_DATA_HNDL filter_globals_get_f() const { return data_modified_get_f(); }
    // The file the dialog is about (not owned); null when none.
    FM_FILE_IDENTIFIER_TYPE* file_get_f() const { return file_; }
    fpc_filter_panel_class* filter_panel_get_f() const { return current_panel_; }
    // The panel and border go; no filter is current.
    void format_clear();
    // The current filter's panel at the panel item, in border 20000 titled with the selected
    // row's name; the panel or null.
    fpc_filter_panel_class* panel_add();
    // The filter's panel at the place of `panel_item` (without one, 25 pixels below every item),
    // with that id; with a list, in a border of `border_id` titled so. The dialog is sized to
    // fit. The panel, or null when the filter has none or it could not be made.
    fpc_filter_panel_class* format_panel_add_f(FTL_FILTER_DATA_HNDL filter, int16_t panel_item, int16_t border_id,
                                               const char* title);
    // Border 20000 hidden and disposed, the panel's area erased and the panel disposed.
    void panel_remove();
    // Lays the contents out again, then takes the selected filter.
    void format_list_initialize_f();

    // The panel goes first (its filter cleans up), then the data dialog.
    void dispose() override;
    // The defaults item throws the current filter's stored settings away and has it set its
    // panel up again (answers 0); other items as every dialog.
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;
    // A new row selected in the list: its filter is taken.
    void childs_selection_changed(ve_view_class* child, ve_view_class* sender, intptr_t value) override;
    // The list item becomes the filter list; the panel item stands for the panel (nothing made).
    bool item_create_f(int16_t n) override;
    // format_list_initialize_f. The error state.
    bool item_values_set_e() override;
    // The filters store their options themselves: always stored.
    bool item_values_store_f() override;

    // ---- virtual operations added, after the dialog's ----
    // Takes the selected row's filter as the current one (nothing without a list); OK is
    // enabled while a row with a filter is selected.
    virtual void format_change();

private:
    int16_t list_item_ = FDC_NO_ITEM;
    int16_t panel_item_ = FDC_NO_ITEM;
    int16_t defaults_item_ = FDC_NO_ITEM;
    bool only_with_dialog_{};
    int32_t panel_value_{};
    FM_FILE_IDENTIFIER_TYPE* file_{};
    int32_t panel_value2_{};
    bool kind_names_{};
    FTL_FILTER_DATA_HNDL current_filter_{};
    fpc_filter_panel_class* current_panel_{};

    // Shows the defaults item when the globals hold the current filter's settings.
    void defaults_item_show_set();
    // The element of the globals where the current filter keeps its settings; null when none.
    DT_DATA_HNDL filter_settings_get_f();
};

// The options dialog of one filter (the first argument is not used): titled with the filter's
// name and kind word, over the preferences directory, template 2360 without a list. The item
// that ended it (8 bits; the OK item when confirmed), 0 when it could not be made.
int16_t fdg_filter_dialog_do_f(void* unused, int32_t kind, int32_t format, int32_t panel_value,
                               FM_FILE_IDENTIFIER_TYPE* file, int32_t panel_value2);
