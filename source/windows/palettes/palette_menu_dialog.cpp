/*
 * Shows a palette menu's record as a list of file paths and deletes entries from it. create_f
 * hands the record to the base dialog, item_create_f builds the list view over the data being
 * modified, and childs_message_f edits that same data and then has the view show it again. A row
 * of the view stands for the record's element of the same index.
 */
#include "palettes/palette_menu_dialog.h"

#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "core/ui_types.h"
#include "palettes/palette_menu.h"
#include "view_framework/file_list_view.h"

pmd_palette_menu_dialog_class* pmd_palette_menu_dialog_class::create_f(int32_t document) {
    DT_DATA_HNDL list = pm_palette_menu_hndl_get_f(document).as<DT_DATA_HEADER_TYPE_STRUCT>();
    if (!list) return nullptr;
    char title[256];
    st_string_get_f(title, PMD_STRING_TITLE);
    auto* dialog = new pmd_palette_menu_dialog_class;
    dialog->document_ = document;
    if (!dialog->modal_data_dialog_init_f(VW_WINDOW_KIND_PALETTE_MENU, title, PMD_TEMPLATE, list)) return nullptr;
    return dialog;
}

bool pmd_palette_menu_dialog_class::do_f(int32_t document) {
    pmd_palette_menu_dialog_class* dialog = create_f(document);
    return dialog && dialog->modal_run_ok_f();
}

bool pmd_palette_menu_dialog_class::item_create_f(int16_t n) {
    if (n != PMD_ITEM_LIST) return dtd_data_dialog_class::item_create_f(n);
    list_ = flv_file_list_view_class::file_list_view_create_from_template_f(this, n);
    if (!list_) return false;
    list_->display_non_existent_files(true);
    list_->file_path_array_display_f(data_modified_get_f());
    return true;
}

// Dropped first, so that a message arriving while the base takes the dialog down finds no list
// view.
void pmd_palette_menu_dialog_class::dispose() {
    list_ = nullptr;
    dtd_data_dialog_class::dispose();
}

int32_t pmd_palette_menu_dialog_class::childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) {
    DT_DATA_HNDL list = data_modified_get_f();
    if (!list) return 0;
    // The base goes first: a message it has handled is answered with 1 and goes no further.
    if (dtd_data_dialog_class::childs_message_f(sender, message, value)) return 1;
    const int32_t id = sender ? sender->id_get_f() : 0;
    if (id == PMD_ITEM_REMOVE_MISSING) {
        if (pm_palette_menu_pallette_remove_missing_hndl_f(list) && list_) list_->file_path_array_display_f(list);
    } else if (id == PMD_ITEM_REMOVE && list_) {
        const int32_t row = list_->row_selected_get_f();
        // With row 2 selected, element 2 is deleted; a row below 0 means no selection, and nothing
        // goes.
        if (DT_DATA_HNDL path = row >= 0 ? dt_data_element_hndl_get_f(list, row) : DT_DATA_HNDL()) {
            dt_data_element_data_hndl_delete(list, path);
            list_->file_path_array_display_f(list);
        }
    }
    if (dt_data_element_count_get_f(list) == 0) {
        item_disable(PMD_ITEM_REMOVE_MISSING);
        item_disable(PMD_ITEM_REMOVE);
    }
    return 1;
}
