/*
 * Runs a dialog that shows the settings panel of one filter, chosen either from a list in the
 * dialog or by the caller. A change of the list's selection leads to format_change, which clears
 * the old panel, takes the row's filter as current and builds its panel. The current filter and
 * panel are shared by these steps, and a standing panel has to be removed before another is added.
 * Settings are looked up in the dialog's globals under the filter's format and kind, and their
 * presence decides whether the defaults item is shown.
 */
#include "filter_dialogs/filter_dialog.h"

#include "view_framework/simple_controls.h"
#include "view_framework/view_windows.h"
#include "core/error_manager.h"
#include "documents/preferences.h"

namespace {

constexpr int16_t kTitleSize = 256;

// A filter's format code is the data kind in its header, so the record is read here as plain data.
int32_t filter_format_of(FTL_FILTER_DATA_HNDL filter) {
    return dt_data_kind_get_f(filter.as<DT_DATA_HEADER_TYPE_STRUCT>());
}

} // namespace

int32_t fdc_filter_dialog_class::filter_dialog_init_e(int16_t window_kind, int16_t window_definition, const char* title,
                                                      int16_t template_id, DT_DATA_HNDL globals, int16_t list_item,
                                                      int16_t panel_item, int16_t defaults_item, bool only_with_dialog,
                                                      int32_t panel_value, FM_FILE_IDENTIFIER_TYPE* file,
                                                      int32_t panel_value2) {
    // The members are stored before the base initialisation because the overridden item methods
    // read them and may be called from within it. The file pointer is kept, not the identifier
    // behind it, so the identifier must outlive the dialog.
    list_item_ = list_item;
    panel_item_ = panel_item;
    defaults_item_ = defaults_item;
    only_with_dialog_ = only_with_dialog;
    panel_value_ = panel_value;
    file_ = file;
    panel_value2_ = panel_value2;
    kind_names_ = true;
    return data_dialog_init_e(window_kind, window_definition, title, template_id, globals);
}

uint8_t fdc_filter_dialog_class::format_add(int32_t kind, int32_t format) {
    ftl_filter_list_class* list = format_list_view_get_f();
    return list ? list->format_add(kind, format) : 0;
}

int32_t fdc_filter_dialog_class::kind_add(int32_t kind) {
    ftl_filter_list_class* list = format_list_view_get_f();
    return list ? list->kind_add(kind) : 0;
}

void fdc_filter_dialog_class::format_list_default_select_f(int32_t kind, int32_t format) {
    ftl_filter_list_class* list = format_list_view_get_f();
    if (!list) return;
    list->format_list_default_select_f(kind, format);
    // The panel is rebuilt to follow the new selection. When the selected row carries no filter,
    // the standing panel is left as it is.
    if (list->selected_filter_format_data_hndl_get_f()) format_change();
}

void fdc_filter_dialog_class::format_set(int32_t kind, int32_t format) {
    // The panel holds the filter loaded while it stands; no load of its own is kept here.
    format_set_given_hndl(flt_filter_format_data_hndl_get_f(kind, format));
}

// Null changes nothing. A panel already standing is not removed here, which is why format_change
// calls format_clear first.
void fdc_filter_dialog_class::format_set_given_hndl(FTL_FILTER_DATA_HNDL filter) {
    if (!filter) return;
    current_filter_ = filter;
    panel_add();
    defaults_item_show_set();
}

int32_t fdc_filter_dialog_class::format_get_f() {
    ftl_filter_list_class* list = format_list_view_get_f();
    return list ? list->format_get_f() : 0;
}

int32_t fdc_filter_dialog_class::list_row_selected_get_f() {
    ftl_filter_list_class* list = format_list_view_get_f();
    return list ? list->row_selected_get_f() : -1;
}

// Null when the dialog has no list, when the list has not been created yet, or when the item is
// another kind of view; the methods that use the list rely on this test.
ftl_filter_list_class* fdc_filter_dialog_class::format_list_view_get_f() {
    if (list_item_ == FDC_NO_ITEM) return nullptr;
    return dynamic_cast<ftl_filter_list_class*>(child_find_f(list_item_));
}

// The panel goes first because it was built on the current filter. Calling this with no panel or
// filter does no harm.
void fdc_filter_dialog_class::format_clear() {
    panel_remove();
    current_filter_ = nullptr;
}

// The border's title is the text of the selected row, or empty in a dialog without a list. The
// current panel becomes null when the filter has no dialog template.
fpc_filter_panel_class* fdc_filter_dialog_class::panel_add() {
    char title[kTitleSize] = "";
    if (ftl_filter_list_class* list = format_list_view_get_f())
        list->row_string_get(list->row_selected_get_f(), title, kTitleSize);
    current_panel_ = format_panel_add_f(current_filter_, panel_item_, FDC_BORDER_ID, title);
    return current_panel_;
}

fpc_filter_panel_class* fdc_filter_dialog_class::format_panel_add_f(FTL_FILTER_DATA_HNDL filter, int16_t panel_item,
                                                                    int16_t border_id, const char* title) {
    if (!filter) return nullptr;
    // A filter without a dialog template gets no panel, but the dialog is still measured again,
    // since a former panel may just have gone.
    if ((*filter)->dialog_template_id == 0) {
        size_calc();
        return nullptr;
    }
    gm_2d_rect_type place{};
    // Without a place in the template, the panel starts below the existing children with no height
    // of its own: if they end at 200 and the gap were 10, top and bottom are both 210.
    if (!template_item_bounds_get_f(panel_item, &place)) {
        childrens_bounds_get(&place);
        place.bottom = int16_t(place.bottom + FDC_PANEL_GAP);
        place.top = place.bottom;
    }
    fpc_filter_panel_class* panel = fpc_filter_panel_class::filter_panel_create_f(
        this, panel_item, 0, place.top, place.left, place.bottom, place.right, filter, filter_globals_get_f(),
        panel_value_, file_, panel_value2_);
    // A panel without items (a filter whose template holds none) shows nothing, not even its border.
    if (panel && list_item_ != FDC_NO_ITEM && panel->child_count_get_f() > 0)
        item_group_border_create_f(border_id, panel_item, panel_item, title);
    // Measured after the panel and its border exist, so that the dialog's size takes them in; the
    // panel is drawn only then.
    size_calc();
    if (panel) panel->update(true);
    return panel;
}

void fdc_filter_dialog_class::panel_remove() {
    // The border is not kept in a member but found by its id; the cast gives null when there is
    // none.
    if (auto* border = dynamic_cast<bdv_border_view*>(child_find_f(FDC_BORDER_ID))) border->remove();
    if (current_panel_) {
        // Clearing and touching need the view, so they come before its disposal. The pointer is
        // then reset so that a second removal, as when dispose follows format_clear, does nothing.
        current_panel_->clear(nullptr);
        current_panel_->touch(nullptr);
        current_panel_->dispose();
        current_panel_ = nullptr;
    }
}

void fdc_filter_dialog_class::format_list_initialize_f() {
    resize_contents();
    format_change();
}

void fdc_filter_dialog_class::format_change() {
    ftl_filter_list_class* list = format_list_view_get_f();
    if (!list) return;
    format_clear();
    format_set_given_hndl(list->selected_filter_format_data_hndl_get_f());
    // Needed again for a row without a filter: format_set_given_hndl returns early on null, and
    // the defaults item of the previous filter would stay visible.
    defaults_item_show_set();
    // Any row that carries a filter may be confirmed, whatever its format code.
    item_enable_change(item_id_ok_get_f(), list->selected_filter_format_data_hndl_get_f() != nullptr);
}

void fdc_filter_dialog_class::dispose() {
    // The panel and border are taken down while the dialog is still whole, before the base
    // disposes of the rest.
    format_clear();
    dtd_data_dialog_class::dispose();
}

// Handles the defaults item and leaves other senders, null included, to the base. The stored
// settings are deleted first, so the filter then initialises the panel's items from globals that
// no longer hold them.
int32_t fdc_filter_dialog_class::childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) {
    if (!sender || defaults_item_ == FDC_NO_ITEM || sender->id_get_f() != defaults_item_)
        return dtd_data_dialog_class::childs_message_f(sender, message, value);
    DT_DATA_HNDL globals = filter_globals_get_f();
    if (!globals || !current_filter_) return 0;
    if (DT_DATA_HNDL settings = filter_settings_get_f()) dt_data_element_data_hndl_delete(globals, settings);
    if (current_panel_)
        cfl_call_filter_dialog_initialize_f(current_filter_, globals, current_panel_->filter_panel_pointer_f(),
                                            FPC_ITEM_BASE, document_id_get_f(), file_, 0);
    defaults_item_show_set();
    return 0;
}

void fdc_filter_dialog_class::childs_selection_changed(ve_view_class* child, ve_view_class*, intptr_t) {
    // The test for null keeps a missing child from matching a missing list. Selection changes of
    // other children are ignored.
    if (child && child == format_list_view_get_f()) format_change();
}

bool fdc_filter_dialog_class::item_create_f(int16_t n) {
    if (n == list_item_)
        return ftl_filter_list_class::filter_list_create_from_template_f(this, n, 0, 0, 1, only_with_dialog_,
                                                                         kind_names_) != nullptr;
    // Reported as created although nothing is made yet: the panel depends on the filter, so
    // panel_add builds it once one is chosen.
    if (n == panel_item_) return true;
    return dtd_data_dialog_class::item_create_f(n);
}

bool fdc_filter_dialog_class::item_values_set_e() {
    format_list_initialize_f();
    // Answers the error state, so true means failure here, whereas true from item_values_store_f
    // below means success.
    return em_error_occurred_f();
}

bool fdc_filter_dialog_class::item_values_store_f() { return true; }

// The item is offered only while the globals hold settings for the current filter, since otherwise
// there is nothing to delete.
void fdc_filter_dialog_class::defaults_item_show_set() {
    if (defaults_item_ == FDC_NO_ITEM) return;
    if (filter_settings_get_f())
        item_show(defaults_item_);
    else
        item_hide(defaults_item_);
}

DT_DATA_HNDL fdc_filter_dialog_class::filter_settings_get_f() {
    DT_DATA_HNDL globals = filter_globals_get_f();
    if (!globals || !current_filter_) return nullptr;
    return dt_data_element_hndl_find_f(globals, filter_format_of(current_filter_), (*current_filter_)->kind);
}

int16_t fdg_filter_dialog_do_f(void*, int32_t kind, int32_t format, int32_t panel_value, FM_FILE_IDENTIFIER_TYPE* file,
                               int32_t panel_value2) {
    auto* dialog = new fdc_filter_dialog_class;
    if (!dialog) return 0;
    char title[kTitleSize] = "";
    flt_filter_name_get(kind, format, title, true);
    if (dialog->filter_dialog_init_e(VW_WINDOW_KIND_FILTER_PREFERENCES, DIC_STYLE_MOVABLE_MODAL, title,
                                     FDC_TEMPLATE_OPTIONS, pf_preferences_directory_hndl_get_f(), FDC_NO_ITEM,
                                     FDC_OPTIONS_PANEL_ITEM, FDC_OPTIONS_DEFAULTS_ITEM, true, panel_value, file,
                                     panel_value2) == -1)
        return 0;
    // With no list in this dialog, the filter is looked up by kind and format, and its panel must
    // be in place before the modal loop starts.
    dialog->format_set(kind, format);
    // Only the low byte of the answer is kept: 0x0102 would come back as 2.
    return int16_t(dialog->modal_run_f() & 0xff);
}

// An id of -1, which filter_dialog_init_e gives on failure, answers 0 without running the dialog.
// Otherwise the window layers are maintained after the run, whether or not it was confirmed.
uint8_t fdc_filter_dialog_class::modal_confirm_f(fdc_filter_dialog_class* dialog, int32_t id) {
    if (id == -1) return 0;
    const bool confirmed = dialog->modal_run_ok_f();
    vw_view_window_layer_maintain_do();
    return confirmed ? 1 : 0;
}
