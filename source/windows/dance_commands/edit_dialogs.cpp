/*
 * Small helpers for the edit dialogs. Opening one fetches the command's name, cuts a closing
 * ellipsis off it and passes it as the title to the dialog's own initialisation. The combo box
 * helper makes the box from the template, fills it row by row and selects the first row.
 */
#include "dance_commands/edit_dialogs.h"

#include <cstring>

#include "core/command_manager.h"
#include "core/strings_by_number.h"
#include "platform/graphics_manager.h"
#include "view_framework/dialog.h"
#include "view_framework/popup_menus.h"

void dnc_dialog_title_get(int16_t command, char* title) {
    cm_command_name_get_f(command, title);
    const size_t n = std::strlen(title);
    // The cast matters where char is signed: a code above 127 would compare as negative.
    if (n > 0 && uint8_t(title[n - 1]) == GM_ELLIPSIS)
        title[n - 1] = 0;
    else if (n >= 3 && std::strcmp(title + n - 3, "...") == 0)
        title[n - 3] = 0;
}

bool dnc_modal_data_dialog_open_f(dtd_data_dialog_class* dialog, int16_t command, int16_t kind, int32_t template_id,
                                  DT_DATA_HNDL record) {
    char title[256];
    dnc_dialog_title_get(command, title);
    return dialog->modal_data_dialog_init_f(kind, title, template_id, record);
}

cmb_combo_box_class* dnc_combo_box_create_f(ven_view_enclosure_class* enclosure, int16_t item, int16_t list,
                                            const int32_t* strings, int16_t count) {
    cmb_combo_box_class* box = cmb_combo_box_class::combo_box_create_from_template_f(enclosure, item);
    if (!box) return nullptr;
    char text[256];
    for (int16_t row = 0; row < count; ++row) {
        // Emptied for each row, so a lookup that writes nothing cannot repeat the text before it.
        text[0] = 0;
        if (strings)
            st_string_get_f(text, strings[row]);
        else
            st_indexed_str_get_f(list, row, text);
        box->row_append_string_f(text);
    }
    box->row_selected_set(0);
    return box;
}
