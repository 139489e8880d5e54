/*
 * Runs the modal print dialog and turns its controls into print settings: a destination, a page
 * range and, for a PDF, a file path. The destination list is read once and appended to the pop-up
 * menu with the PDF entry last, so a menu position maps back to a list index. Pages are taken when
 * Print is hit, the destination after the dialog closes, and the save dialog comes last. An empty
 * destination string is what tells later code to write a file.
 */
#include "printing/print_loop.h"

#include <cstring>
#include <vector>

#include "core/strings_by_number.h"
#include "file/file_formats.h"
#include "file/file_manager.h"
#include "host/print/print.h"
#include "platform/dialog.h"
#include "platform/file_dialogs.h"
#include "platform/menu.h"

namespace {

constexpr int16_t kPtFieldFirstPage = 1; // items of string list 1351
constexpr int16_t kPtFieldLastPage = 2;
constexpr int32_t kPtPageMax = 32767;

// Sets both buttons together, so exactly one of them is on.
void pt_range_choose(dm_dialog_ptr dialog, bool range) {
    dm_item_value_set(dialog, PT_PRINT_ITEM_ALL, range ? 0 : 1);
    dm_item_value_set(dialog, PT_PRINT_ITEM_RANGE, range ? 1 : 0);
}

// The pages asked for into the settings; false (an alert shown) for a number out of range.
bool pt_pages_take_f(dm_dialog_ptr dialog, PT_PRINT_SETTINGS_TYPE* settings) {
    // Without a range the number fields are not read, so a bad number left in them cannot block
    // printing.
    if (!dm_item_value_get_f(dialog, PT_PRINT_ITEM_RANGE)) {
        settings->first_page = 1;
        settings->last_page = PT_LAST_PAGE_MAX;
        return true;
    }
    int32_t first = 1, last = 1;
    // The first page is the lower limit for the last: with 5 in From, a 3 in To is refused.
    // Nothing is stored until both pass, and the upper limit of 32767 keeps the int16_t casts
    // exact.
    if (dm_item_valid_long_get_f(dialog, PT_PRINT_ITEM_FROM, &first, 1, 1, kPtPageMax, PT_STRING_LIST_FIELDS,
                                 kPtFieldFirstPage) != DM_NUMBER_VALID ||
        dm_item_valid_long_get_f(dialog, PT_PRINT_ITEM_TO, &last, first, first, kPtPageMax, PT_STRING_LIST_FIELDS,
                                 kPtFieldLastPage) != DM_NUMBER_VALID)
        return false;
    settings->first_page = int16_t(first);
    settings->last_page = int16_t(last);
    return true;
}

// The PDF file, asked for with the save dialog; false when the user cancelled it.
bool pt_pdf_file_choose_f(PT_PRINT_SETTINGS_TYPE* settings) {
    char name[256] = "";
    // The format is registered on first use only; later calls find its name and skip this.
    if (!ffr_file_format_name_get_f(PT_FORMAT_PDF, name, sizeof name)) {
        ffr_file_format_add_f(PT_FORMAT_PDF, "PDF");
        ffr_file_format_extension_default_set_f(PT_FORMAT_PDF, "pdf");
    }
    FM_FILE_IDENTIFIER_TYPE file{};
    if (!fmd_save_file_name_get_f(&file, "", settings->file_name, PT_FORMAT_PDF)) return false;
    char path[1024];
    if (!fm_file_identifier_path_get_f(&file, path, sizeof path)) return false;
    settings->pdf_path = path;
    return true;
}

} // namespace

bool pt_print_dialog_do_f(PT_PRINT_SESSION_TYPE* session, PT_PRINT_SETTINGS_TYPE* settings) {
    if (!session || !settings) return false;
    const std::vector<hp_destination> destinations = hp_destinations_get(true);
    dm_popup_dialog_type destination;
    if (!dm_popup_dialog_open_f(&destination, PT_PRINT_DIALOG, PT_PRINT_ITEM_DESTINATION)) {
        session->error = PT_ERROR_PRINTING;
        return false;
    }
    dm_dialog_ptr dialog = destination.dialog;
    for (const hp_destination& d : destinations) mn_item_append(destination.menu, d.name.c_str());
    char pdf[256] = "";
    st_string_get_f(pdf, PT_STRING_PDF_DESTINATION);
    mn_item_append(destination.menu, pdf);
    // Menu items count from 1: with three printers the PDF entry is item 4, and item 2 stands for
    // destinations[1]. This holds only if the menu starts out empty.
    const int16_t pdf_item = int16_t(destinations.size() + 1);
    pt_range_choose(dialog, false);
    dm_item_long_set(dialog, PT_PRINT_ITEM_FROM, 1);
    dm_item_long_set(dialog, PT_PRINT_ITEM_TO, PT_LAST_PAGE_MAX);
    dm_dialog_show(dialog);
    bool accepted = false;
    for (;;) {
        int16_t item = 0;
        dm_modal_dialog(dm_dialog_default_filter, &item);
        if (item == PT_PRINT_ITEM_DESTINATION) {
            dm_popup_dialog_choose(&destination);
        } else if (item == PT_PRINT_ITEM_ALL || item == PT_PRINT_ITEM_RANGE) {
            pt_range_choose(dialog, item == PT_PRINT_ITEM_RANGE);
        } else if (item == PT_PRINT_ITEM_FROM || item == PT_PRINT_ITEM_TO) {
            // A hit in a page field switches to the range, so a number typed there is not ignored.
            pt_range_choose(dialog, true);
        } else if (item == PT_PRINT_ITEM_PRINT && pt_pages_take_f(dialog, settings)) {
            accepted = true;
            break;
        } else if (item == PT_PRINT_ITEM_CANCEL || item == 0) {
            break;
        }
    }
    dm_popup_dialog_close(&destination);
    settings->destination =
        destination.current == pdf_item ? std::string() : destinations[size_t(destination.current - 1)].name;
    // Cancelling the save dialog cancels the whole print; the user is not taken back to the print
    // dialog.
    if (accepted && settings->destination.empty()) accepted = pt_pdf_file_choose_f(settings);
    if (!accepted) session->error = PT_USER_CANCELLED;
    return accepted;
}
