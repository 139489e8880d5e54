/*
 * Runs Page Setup for a dance and lets the user edit extra print settings in the same dialog. The
 * entry function duplicates the print record and fills a shared run state, and the dialog then
 * calls back into the initialiser, the item handler and the modal filter, which find the record
 * through that state. Both the handler and the filter copy the items into the live record while
 * the dialog is open, so cancelling means copying the duplicate back.
 */
#include "printing/page_setup.h"

#include <cstdint>

#include "core/error_manager.h"
#include "printing/dance_print.h"

namespace {

constexpr int16_t kDpNotes = 0;
constexpr int16_t kDpNoteLinesLabel = 1;
constexpr int16_t kDpNoteLines = 2;
constexpr int16_t kDpFirstView = 4;

// The state of the page-setup run under way.
struct dp_page_setup_run_type {
    DP_DANCE_PRINT_HNDL record;
    PT_PRINT_SESSION_TYPE* session = nullptr;
    dm_dialog_ptr dialog = nullptr;
    int16_t first_item = 0; // n; 0 while nothing is appended
    dm_modal_filter filter_before = nullptr;
    pt_item_handler item_handler_before = nullptr;
};

// One static run serves the callbacks, whose parameters carry no record or session; a second run
// started inside the first would overwrite it.
dp_page_setup_run_type& dp_run() {
    static dp_page_setup_run_type run;
    return run;
}

void dp_note_lines_show(dm_dialog_ptr dialog, int16_t n, bool show) {
    if (show) {
        dm_item_show(dialog, int16_t(n + kDpNoteLines));
        dm_item_show(dialog, int16_t(n + kDpNoteLinesLabel));
        // Selects the whole number, so that typing replaces it.
        dm_item_select_set(dialog, int16_t(n + kDpNoteLines), 0, DM_SELECT_ALL_END);
    } else {
        dm_item_hide(dialog, int16_t(n + kDpNoteLines));
        dm_item_hide(dialog, int16_t(n + kDpNoteLinesLabel));
    }
}

} // namespace

bool dp_dance_print_dialog_page_set_up_f(int32_t document) {
    DP_DANCE_PRINT_HNDL record = dp_print_data_get_f(document);
    if (!record) return true;
    // A cancelled run leaves the record as it found it.
    DT_DATA_HNDL before = dt_data_duplicate_f(record.as<DT_DATA_HEADER_TYPE_STRUCT>());
    if (!before) return true;
    PT_PRINT_SESSION_TYPE session;
    // The state points at the local session, so it must be cleared before this function returns.
    dp_run() = {record, &session, nullptr, 0, nullptr, nullptr};
    PT_PAGE_FORMAT_TYPE format;
    int16_t status = pt_mac_print_record_create_f(record.as<DT_DATA_HEADER_TYPE_STRUCT>(), &format);
    bool accepted = false;
    if (status == 0) {
        accepted = pt_page_setup_dialog_do_f(&session, &format, MyPrintDialogInit);
        // Picks up the PT_USER_CANCELLED that MyStlItems puts in the session.
        status = session.error;
    }
    // On acceptance only the page format still has to be stored, as the appended settings are
    // already in the record. A failed format creation also takes the restoring branch.
    if (accepted)
        pt_print_data_from_mac_e(record.as<DT_DATA_HEADER_TYPE_STRUCT>(), &format);
    else
        dt_data_copy_e(before, record.as<DT_DATA_HEADER_TYPE_STRUCT>());
    dt_data_dispose(before);
    dp_run() = {};
    // A cancel is no failure, and an error already raised is not reported a second time.
    if (status != 0 && status != PT_USER_CANCELLED && !em_error_occurred_f())
        em_error_report(status, EM_MANAGER_PLATFORM);
    return true;
}

void MyPrintDialogInit(const PT_PAGE_FORMAT_TYPE*, PT_PAGE_SETUP_DIALOG_TYPE* setup) {
    dp_page_setup_run_type& run = dp_run();
    if (!setup || !setup->dialog) return;
    dm_dialog_ptr dialog = setup->dialog;
    run.dialog = dialog;
    const int16_t n = dm_dialog_append_f(dialog, DP_ITEM_LIST_PAGE_SETUP);
    if (n <= 0 || !run.record) return;
    run.first_item = n;
    run.item_handler_before = setup->item_handler;
    setup->item_handler = MyStlItems;
    const DP_DANCE_PRINT_TYPE& p = **run.record;
    dm_item_value_set(dialog, int16_t(n + kDpNotes), p.show_notes ? 1 : 0);
    dm_item_long_set(dialog, int16_t(n + kDpNoteLines), p.note_lines);
    dp_note_lines_show(dialog, n, p.show_notes);
    // Bit v of view stands for box v: a view of 5 checks boxes 0 and 2.
    for (int16_t view = 0; view < DP_VIEW_COUNT; ++view)
        dm_item_value_set(dialog, int16_t(n + kDpFirstView + view), (p.view >> view) & 1);
    // Only the box changes here; the record gets view 1 at the next dp_items_get.
    if (p.view == 0) dm_item_value_set(dialog, int16_t(n + kDpFirstView), 1);
    run.filter_before = setup->modal_filter;
    setup->modal_filter = MyModalFilter;
}

void MyStlItems(dm_dialog_ptr dialog, int16_t item) {
    const dp_page_setup_run_type& run = dp_run();
    const int16_t n = run.first_item, r = int16_t(item - n);
    // With n = 10, items 14 to 17 are the view boxes.
    if (n > 0 && r >= kDpFirstView && r < kDpFirstView + DP_VIEW_COUNT)
        dm_item_value_set(dialog, item, dm_item_value_get_f(dialog, item) ? 0 : 1);
    if (n > 0 && r == kDpNotes) {
        const bool show = !dm_item_value_get_f(dialog, n);
        dm_item_value_set(dialog, n, show ? 1 : 0);
        dp_note_lines_show(dialog, n, show);
    }
    dp_items_get(dialog);
    if (item == PT_ITEM_CANCEL && run.session) run.session->error = PT_USER_CANCELLED;
}

bool MyModalFilter(dm_dialog_ptr dialog, EventRecord* event, int16_t* item) {
    const dm_modal_filter before = dp_run().filter_before;
    const bool answer = before && before(dialog, event, item);
    // Copying here too brings edits into the record without waiting for an item hit.
    dp_items_get(dialog);
    return answer;
}

void dp_items_get(dm_dialog_ptr dialog) {
    const dp_page_setup_run_type& run = dp_run();
    const int16_t n = run.first_item;
    if (!run.record || n <= 0) return;
    DP_DANCE_PRINT_TYPE& p = **run.record;
    p.show_notes = dm_item_value_get_f(dialog, int16_t(n + kDpNotes)) ? 1 : 0;
    int32_t lines = 0;
    // An invalid entry or one above 127, such as 200, keeps the previous note_lines.
    if (dm_item_long_get_f(dialog, int16_t(n + kDpNoteLines), &lines) == DM_NUMBER_VALID && lines <= INT8_MAX)
        p.note_lines = int8_t(lines);
    // Starts from zero so that unchecked boxes clear their bits; boxes 0 and 2 give 1 | 4 = 5.
    uint8_t view = 0;
    for (int16_t v = 0; v < DP_VIEW_COUNT; ++v)
        if (dm_item_value_get_f(dialog, int16_t(n + kDpFirstView + v))) view = uint8_t(view | (1 << v));
    p.view = view;
}
