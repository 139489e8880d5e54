// Page Setup for printing a dance: the page-setup dialog (printing/print_data.h) with item list
// 1350 appended below its own items, for what a dance's print layout adds: whether the dancers'
// notes print and with how many lines, and which of the simple views 0..3 print. With n the
// number of the first appended item: n the show-notes box, n + 1 the note-lines label, n + 2
// the note-lines field, n + 3 the views label, n + 4 .. n + 7 the boxes of views 0..3.
#pragma once

#include <cstdint>

#include "printing/print_data.h"

constexpr int16_t DP_ITEM_LIST_PAGE_SETUP = 1350;

// Runs Page Setup on the dance's print record: the page format and the appended settings are
// kept when the user accepts, and everything is left as it was when the user cancels. A
// failure other than the user's cancel is reported (manager 0). Always true.
bool dp_dance_print_dialog_page_set_up_f(int32_t document);

// The dialog's initialisation: appends item list 1350 and shows the record's settings in it
// (the first view box checked when no view is chosen, the note-lines field and its label
// hidden while notes are off), then installs MyStlItems and MyModalFilter, keeping the ones
// they replace. Nothing is added without a dialog or without the item list.
void MyPrintDialogInit(const PT_PAGE_FORMAT_TYPE* format, PT_PAGE_SETUP_DIALOG_TYPE* setup);
// The item handler: toggles a view box or the show-notes box (showing and selecting the
// note-lines field, or hiding it with its label), copies the items into the record, and
// notes the user's cancel (item 2) in the session.
void MyStlItems(dm_dialog_ptr dialog, int16_t item);
// The modal filter: the one it replaced decides; the items are copied into the record.
bool MyModalFilter(dm_dialog_ptr dialog, EventRecord* event, int16_t* item);
// Copies the appended items into the record: show_notes, note_lines (only from a whole number
// that fits it, 0..127) and the view bits.
void dp_items_get(dm_dialog_ptr dialog);
