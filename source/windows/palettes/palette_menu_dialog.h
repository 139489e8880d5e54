// The palette menu dialog (Palettes > Remove, window kind 40, template 612): the palette menu's
// list of palette files, from which the user removes the selected one or every one whose file
// is found nowhere. It edits the list in place; Cancel puts the whole list back.
#pragma once

#include <cstdint>

#include "view_framework/dialog.h"

class flv_file_list_view_class;

constexpr int32_t PMD_TEMPLATE = 612;
constexpr int32_t PMD_STRING_TITLE = 18006;
enum : int16_t { PMD_ITEM_REMOVE = 3, PMD_ITEM_LIST = 4, PMD_ITEM_REMOVE_MISSING = 5 };

class pmd_palette_menu_dialog_class : public dtd_data_dialog_class {
public:
    // Runs the dialog over the palette menu document's list; true when OK ended it. False
    // (nothing changed) when the document has no list or the dialog cannot be made.
    static bool do_f(int32_t document);
    // The dialog made over the document's list, not yet run; null after an error.
    static pmd_palette_menu_dialog_class* create_f(int32_t document);

    // After the base's OK and Cancel: 5 drops the missing palettes (the list shown again when
    // any went), 3 the selected row's palette; then an empty list turns 3 and 5 off. False
    // without a list.
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;
    // 4: the list of the record's file paths, missing files included; the template's others.
    bool item_create_f(int16_t n) override;
    void dispose() override;

    flv_file_list_view_class* list_get_f() const { return list_; }

private:
    int32_t document_ = -1;
    flv_file_list_view_class* list_ = nullptr;
};
