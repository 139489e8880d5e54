// Printing a document: Page Setup and Print for any printable document, the print dialog
// (destination: each printer CUPS offers, or a PDF file; pages from and to), the page loop that
// hands every page to the document's page-drawing function, and the page and paper rectangles
// that printing and the print preview draw in. Dialogs are modal. A page is drawn into an
// image of the paper at one pixel a point of the page format's scale and written into a PDF
// file: the chosen one, or a temporary one that goes to the printer.
#pragma once

#include <cstdint>
#include <string>

#include "core/ui_types.h"
#include "dt_data/dt_data.h"
#include "printing/print_data.h"

constexpr int16_t PT_PRINT_DIALOG = 1352;
constexpr int16_t PT_STRING_JOB_REFUSED = 1353;       // the printer (%s) refused the job: the reason (%s)
constexpr int16_t PT_STRING_PDF_NOT_WRITTEN = 1354;   // the PDF file (%s) could not be written
constexpr int16_t PT_STRING_PDF_DESTINATION = 1355;   // the destination menu's item for a PDF file
constexpr int16_t PT_STRING_NO_PAGES_IN_RANGE = 1356; // pages %ld to %ld hold none of the document
constexpr int16_t PT_LAST_PAGE_MAX = 100;
constexpr int16_t PT_ERROR_PRINTING = -30870; // a printing failure the error stack already explains
constexpr int32_t PT_FORMAT_PDF = fourcc("PDF ");

// Items of the print dialog.
enum : int16_t {
    PT_PRINT_ITEM_PRINT = 1,
    PT_PRINT_ITEM_CANCEL = 2,
    PT_PRINT_ITEM_DESTINATION = 4, // a pop-up menu of the destinations
    PT_PRINT_ITEM_ALL = 6,
    PT_PRINT_ITEM_RANGE = 7,
    PT_PRINT_ITEM_FROM = 8,
    PT_PRINT_ITEM_TO = 10,
};

// A page-drawing function: draws page `page` (from 0) of the document into the current port
// inside page_rect, skipping what lies outside update; true when that page was the last.
using pt_page_function = bool (*)(int32_t document, int16_t page, const gm_2d_rect_type* page_rect,
                                  const gm_2d_rect_type* update);

// What the print dialog chose.
struct PT_PRINT_SETTINGS_TYPE {
    std::string destination; // a CUPS destination; empty for a PDF file
    std::string pdf_path;    // the PDF file's path (PDF destination)
    int16_t first_page = 1;  // from 1
    int16_t last_page = PT_LAST_PAGE_MAX;
    char job_name[256] = "";  // the document's window title, else its name
    char file_name[256] = ""; // the PDF file proposed: the document's name, its extension ".pdf"
};

// A rectangle of the printing service, in points (doubles).
struct PT_RECT_TYPE {
    double top = 0, left = 0, bottom = 0, right = 0;
};

// What completing the print dialog needs.
struct MyDocData {
    PT_PAGE_FORMAT_TYPE format;
    PT_PRINT_SETTINGS_TYPE settings;
    int32_t document = -1;
    pt_page_function page_function = nullptr;
    gm_2d_rect_type page{}, paper{}; // the drawing rectangles for the chosen destination
};

// Page Setup on a print record: the page format the user accepts is stored in the record.
// True when the user accepted; false when cancelled (no error recorded) or after an error.
bool pt_print_page_setup_f(DT_DATA_HNDL record, int32_t document);
// The print dialog, then (accepted) the page loop for the document with function. True when
// printing went through without error; false after an error or the user's cancel (which
// records none).
bool pt_print_document_f(int32_t document, DT_DATA_HNDL record, pt_page_function function);
// The page and paper rectangles of the record's page format for the default destination
// (CUPS's default printer, else a PDF file): paper from (0, 0), page = paper less the
// destination's hardware margins, widened to the record's margins; false when no page format
// can be had for the record.
bool pt_print_rects_get(DT_DATA_HNDL record, gm_2d_rect_type* page, gm_2d_rect_type* paper);
// The same for a named destination (empty: a PDF file, no hardware margins).
bool pt_print_rects_for_destination_get(DT_DATA_HNDL record, const char* destination, gm_2d_rect_type* page,
                                        gm_2d_rect_type* paper);
// Moves each side of the page in to at least the header's margin from the paper's edge; a side
// already that far in stays.
void pt_page_rect_widen(const PT_PRINT_DATA_HEADER_TYPE* header, const gm_2d_rect_type* paper, gm_2d_rect_type* page);
// A rectangle of doubles as 16-bit (top, left, bottom, right), truncated.
void PMRectToRect(const PT_RECT_TYPE* in, gm_2d_rect_type* out);
// The print dialog on the settings: true when the user chose Print (a PDF destination then
// also has its file chosen); false when cancelled (the session's error 128).
bool pt_print_dialog_do_f(PT_PRINT_SESSION_TYPE* session, PT_PRINT_SETTINGS_TYPE* settings);
// The completion of Page Setup: ends the session (nothing to release here).
void MyPageSetupDoneProc(PT_PRINT_SESSION_TYPE* session, int32_t window, bool accepted);
// The completion of the print dialog: the page loop when accepted; the status is reported.
void MyPrintDialogDoneProc(PT_PRINT_SESSION_TYPE* session, MyDocData* data, bool accepted);
// Pages first..last (last at most 100, stored back) drawn and written, stopping after the page
// the function calls the last (left out when it stayed blank: the score's page function says
// "last" for the page past its end); a CUPS destination gets the finished file as a job. 0, or
// the first failure's status (its error recorded). A range holding no page of the document is a
// failure: nothing is written or sent.
int16_t MyDoPrintLoop(PT_PRINT_SESSION_TYPE* session, const PT_PAGE_FORMAT_TYPE* format,
                      PT_PRINT_SETTINGS_TYPE* settings, const MyDocData* data);
// Records status as a platform error (manager 0) unless it is 0 or 128 (the user cancelled)
// or an error is already recorded.
void MyPostPrintingError(int16_t status);
