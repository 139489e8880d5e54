/*
 * Draws a document page by page into images, collects them in a PDF file, and either puts that
 * file where the user chose or sends it to a printer. Printing goes from the record's page format
 * through the dialog and the destination's rectangles to MyDoPrintLoop, with MyDocData carrying
 * the state between the steps. Page Setup shares the start and the final error report but only
 * updates the record. Statuses pass through the session, while the explanations sit on the error
 * stack, so new errors are found by comparing counts.
 */
#include "printing/print_loop.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include "core/error_manager.h"
#include "core/strings.h"
#include "documents/document.h"
#include "host/print/print.h"
#include "host/resources/resources.h"
#include "platform/graphics_manager.h"
#include "view_framework/view_windows.h"

namespace {

constexpr int32_t kPtFromStart = -2;

// Paper sizes in points, portrait.
struct pt_paper_size {
    double width, height;
};
// Indexed by the paper constants, so the order here must follow theirs.
constexpr pt_paper_size kPtPapers[] = {{595, 842}, {612, 792}, {612, 1008}}; // A4, Letter, Legal

pt_paper_size pt_paper_points_get(const PT_PAGE_FORMAT_TYPE& format) {
    // The clamp keeps the table index in bounds even for a format that did not come from a checked
    // record.
    const int16_t paper = std::clamp<int16_t>(format.paper, PT_PAPER_A4, PT_PAPER_LEGAL);
    pt_paper_size size = kPtPapers[paper];
    // A4 becomes 842 wide and 595 high.
    if (format.orientation == PT_ORIENTATION_LANDSCAPE) std::swap(size.width, size.height);
    return size;
}

// Points of paper per pixel drawn: a scale of 50 % fits twice as many pixels on the paper.
double pt_points_per_pixel(const PT_PAGE_FORMAT_TYPE& format) {
    // The lower limit also keeps the result above zero, which pt_format_rects_get divides by.
    return std::clamp<int16_t>(format.scale, PT_SCALE_MIN, PT_SCALE_MAX) / 100.0;
}

// The destination's rectangles for the format, before the record's margins.
void pt_format_rects_get(const PT_PAGE_FORMAT_TYPE& format, const char* destination, gm_2d_rect_type* page,
                         gm_2d_rect_type* paper) {
    const pt_paper_size size = pt_paper_points_get(format);
    // Rectangles are in pixels, not points. A4 at 50 % has k = 2 and gives paper of 1190 by 1684
    // pixels; at 10 % even the legal height is 10080, well within 16 bits.
    const double k = 1.0 / pt_points_per_pixel(format);
    hp_margins margins{};
    // For a PDF file the margins stay zero, and page and paper come out equal.
    if (destination && destination[0]) hp_destination_margins_get(destination, size.width, size.height, &margins);
    const PT_RECT_TYPE paper_points{0, 0, size.height * k, size.width * k};
    const PT_RECT_TYPE page_points{margins.top * k, margins.left * k, (size.height - margins.bottom) * k,
                                   (size.width - margins.right) * k};
    PMRectToRect(&paper_points, paper);
    PMRectToRect(&page_points, page);
}

// The status of the first error recorded since `count` errors stood on the stack; 0 when none.
int16_t pt_status_since(int16_t count) {
    int32_t code = 0;
    int16_t manager = 0, level = 0;
    // The recorded code itself is dropped: any new error becomes PT_ERROR_PRINTING, since its
    // details are already on the stack.
    if (em_error_count_get_f() <= count || !em_error_get(&code, &manager, &level)) return 0;
    return PT_ERROR_PRINTING;
}

// A temporary PDF file for a printer's job; empty when none can be made.
std::string pt_temporary_pdf_path() {
    std::error_code ec;
    std::string path = (std::filesystem::temp_directory_path(ec) / "zelvatrope-print-XXXXXX.pdf").string();
    if (ec) return {};
    // The 4 is the length of ".pdf", which mkstemps must leave alone. It fills in the X's within
    // path and creates the file, which reserves the name; only the name is needed afterwards, so
    // the descriptor is closed.
    const int fd = mkstemps(path.data(), 4);
    if (fd < 0) return {};
    close(fd);
    return path;
}

// One page drawn into an image of the paper and added to the file (counted in *added); whether
// it was the last.
bool pt_page_print(hp_pdf* pdf, const MyDocData& data, int16_t page, double points_per_pixel, bool* failed,
                   int32_t* added) {
    const int32_t width = data.paper.right - data.paper.left, height = data.paper.bottom - data.paper.top;
    // Four bytes a pixel, all 0xFF, make blank paper; A4 at 100 % takes 595 * 842 * 4 = 2003960
    // bytes. The casts come before the product so that it is not computed in 32 bits. The surface
    // points into this vector, which must therefore outlive the port.
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 0xFF);
    const hg_surface surface{width, height, width * 4, pixels.data()};
    hg_port* port = hg_port_create(&surface, data.paper.left, data.paper.top);
    if (!port) {
        *failed = true;
        return true;
    }
    // The caller's port is put back after drawing, before the temporary one is disposed of, so the
    // current port never points to a disposed one.
    hg_port* kept = hg_current_port_get();
    hg_current_port_set(port);
    // The clip the drawing's own clips come back to.
    gm_clip_push_set(&data.paper);
    // The page rectangle is also passed as the update area, so the whole page is drawn.
    const bool last = data.page_function(data.document, page, &data.page, &data.page);
    gm_clip_pop();
    hg_current_port_set(kept);
    hg_port_dispose(port);
    // A page function may answer "last" for a page past its end, drawing nothing: that page is
    // no page of the document.
    const bool blank = std::all_of(pixels.begin(), pixels.end(), [](uint8_t b) { return b == 0xFF; });
    // Only a blank last page is dropped; a blank page in the middle is added and keeps its place.
    if (!(last && blank)) {
        *failed = !hp_pdf_page_add(pdf, &surface, points_per_pixel);
        ++*added;
    }
    return last;
}

} // namespace

// Margins count from the paper's edges. With paper from 0 to 595 and a margin of 24, a page left
// of 18 moves to 24 while 30 stays, and a page right of 595 moves to 571.
void pt_page_rect_widen(const PT_PRINT_DATA_HEADER_TYPE* header, const gm_2d_rect_type* paper, gm_2d_rect_type* page) {
    if (!header || !paper || !page) return;
    if (page->top - paper->top < header->margin_top) page->top = int16_t(paper->top + header->margin_top);
    if (page->left - paper->left < header->margin_left) page->left = int16_t(paper->left + header->margin_left);
    if (paper->right - page->right < header->margin_right) page->right = int16_t(paper->right - header->margin_right);
    if (paper->bottom - page->bottom < header->margin_bottom)
        page->bottom = int16_t(paper->bottom - header->margin_bottom);
}

void PMRectToRect(const PT_RECT_TYPE* in, gm_2d_rect_type* out) {
    if (!in || !out) return;
    // Clamped before the cast, because converting a double outside the range of int16_t is
    // undefined: 148.75 gives 148 and 40000 gives 32767.
    auto to16 = [](double v) { return int16_t(std::clamp(std::trunc(v), double(INT16_MIN), double(INT16_MAX))); };
    *out = {to16(in->top), to16(in->left), to16(in->bottom), to16(in->right)};
}

bool pt_print_rects_for_destination_get(DT_DATA_HNDL record, const char* destination, gm_2d_rect_type* page,
                                        gm_2d_rect_type* paper) {
    PT_PAGE_FORMAT_TYPE format;
    // This call is more than a read: it writes the format back into the record and resets the
    // margins when no readable format was there.
    if (!record || !page || !paper || pt_mac_print_record_create_f(record, &format) != 0) return false;
    pt_format_rects_get(format, destination, page, paper);
    // The record is dereferenced only now, after the call that rewrites its elements, so no older
    // pointer into it is used.
    pt_page_rect_widen(reinterpret_cast<const PT_PRINT_DATA_HEADER_TYPE*>(*record), paper, page);
    return true;
}

bool pt_print_rects_get(DT_DATA_HNDL record, gm_2d_rect_type* page, gm_2d_rect_type* paper) {
    const std::vector<hp_destination> destinations = hp_destinations_get(false);
    // The first destination listed serves as the default; an empty list gives the empty name, and
    // so no hardware margins.
    return pt_print_rects_for_destination_get(record, destinations.empty() ? "" : destinations.front().name.c_str(),
                                              page, paper);
}

bool pt_print_page_setup_f(DT_DATA_HNDL record, int32_t document) {
    PT_PRINT_SESSION_TYPE session;
    PT_PAGE_FORMAT_TYPE format;
    int16_t status = pt_mac_print_record_create_f(record, &format);
    const int32_t window = vw_view_window_find_f(document, VW_WINDOW_KIND_ANY, kPtFromStart, 1);
    if (status == 0) {
        const bool accepted = pt_page_setup_dialog_do_f(&session, &format, nullptr);
        // The accepted format is kept: it is what the next print and preview use.
        if (accepted) pt_print_data_from_mac_e(record, &format);
        MyPageSetupDoneProc(&session, window, accepted);
        // A cancel arrives here as 128: the function answers false, and MyPostPrintingError
        // records nothing for it.
        status = session.error;
    }
    MyPostPrintingError(status);
    return status == 0;
}

void MyPageSetupDoneProc(PT_PRINT_SESSION_TYPE*, int32_t, bool) {}

// The record supplies the format, the dialog the destination and pages. The rectangles have to
// wait for the dialog, since hardware margins depend on the printer chosen.
bool pt_print_document_f(int32_t document, DT_DATA_HNDL record, pt_page_function function) {
    if (!record || !function) return false;
    PT_PRINT_SESSION_TYPE session;
    MyDocData data;
    int16_t status = pt_mac_print_record_create_f(record, &data.format);
    if (status == 0) {
        data.document = document;
        data.page_function = function;
        const int32_t window = vw_view_window_find_f(document, VW_WINDOW_KIND_ANY, kPtFromStart, 1);
        dc_document_name_get(document, data.settings.file_name);
        if (window != -1)
            vw_view_window_title_get(window, data.settings.job_name);
        else
            st_str_copy_f(data.settings.job_name, data.settings.file_name, int16_t(sizeof data.settings.job_name));
        // Only the last extension is cut, so "a.b.x" is proposed as "a.b.pdf", and a name whose
        // only dot comes first keeps it. The job name was copied earlier and is not affected.
        if (char* dot = std::strrchr(data.settings.file_name, '.'); dot && dot != data.settings.file_name) *dot = 0;
        // The bound is the room left less the terminator: a name of 255 characters gets nothing
        // appended.
        std::strncat(data.settings.file_name, ".pdf",
                     sizeof data.settings.file_name - std::strlen(data.settings.file_name) - 1);
        const bool accepted = pt_print_dialog_do_f(&session, &data.settings);
        // The rectangles are the chosen destination's, with the record's margins.
        if (accepted &&
            !pt_print_rects_for_destination_get(record, data.settings.destination.c_str(), &data.page, &data.paper))
            session.error = PT_ERROR_PRINTING;
        // Rectangles that could not be had count as not accepted, so the page loop does not start.
        MyPrintDialogDoneProc(&session, &data, accepted && session.error == 0);
        status = session.error;
    }
    MyPostPrintingError(status);
    return status == 0;
}

void MyPrintDialogDoneProc(PT_PRINT_SESSION_TYPE* session, MyDocData* data, bool accepted) {
    if (!session || !data || !accepted) return;
    // A zero status is not copied, so it cannot wipe out an error already in the session.
    if (const int16_t status = MyDoPrintLoop(session, &data->format, &data->settings, data); status != 0)
        session->error = status;
}

// Works in fixed stages: draw the pages, close the file, settle the status, then send or rename,
// and clean up last. Later stages run only while the status is 0, so an incomplete file is neither
// printed nor put in place of an existing one.
int16_t MyDoPrintLoop(PT_PRINT_SESSION_TYPE* session, const PT_PAGE_FORMAT_TYPE* format,
                      PT_PRINT_SETTINGS_TYPE* settings, const MyDocData* data) {
    if (!session || !format || !settings || !data || !data->page_function) return PT_ERROR_PRINTING;
    settings->first_page = std::max<int16_t>(settings->first_page, 1);
    // With the last page held to 100, the int16_t counter cannot overflow. A range starting at 150
    // runs no pages and ends in the no-pages error below.
    settings->last_page = std::min<int16_t>(settings->last_page, PT_LAST_PAGE_MAX);
    const bool to_printer = !settings->destination.empty();
    // A chosen file is written beside itself and renamed over it whole, so a failure leaves
    // what was there.
    const std::string path = to_printer ? pt_temporary_pdf_path() : settings->pdf_path + ".part";
    const pt_paper_size paper = pt_paper_points_get(*format);
    const double points_per_pixel = pt_points_per_pixel(*format);
    // Errors already on the stack before printing must not count as failures of this job.
    const int16_t errors = em_error_count_get_f();
    hp_pdf* pdf = path.empty() ? nullptr : hp_pdf_create(path.c_str(), paper.width, paper.height);
    bool failed = pdf == nullptr;
    int32_t added = 0;
    for (int16_t n = settings->first_page; !failed && n <= settings->last_page && session->error == 0; ++n) {
        // Pages count from 1 for the user and from 0 for the page function: a range of 3 to 5 asks
        // for pages 2, 3 and 4.
        if (pt_page_print(pdf, *data, int16_t(n - 1), points_per_pixel, &failed, &added)) break;
        if (pt_status_since(errors)) break;
    }
    // The close stands on the left of the || so that it runs even after a failure; the other way
    // round it would be skipped.
    failed = !hp_pdf_close(pdf) || failed;
    int16_t status = pt_status_since(errors);
    // Pages asked for past the document's end: an empty file or job would pass for a print.
    if (!failed && status == 0 && added == 0) {
        em_error_report_with_string_resource(PT_STRING_NO_PAGES_IN_RANGE, long(settings->first_page),
                                             long(settings->last_page));
        status = PT_ERROR_PRINTING;
    }
    // Reported only when nothing else was, so an error recorded while drawing keeps its own
    // explanation.
    if (failed && status == 0) {
        em_error_report_with_string_resource(PT_STRING_PDF_NOT_WRITTEN,
                                             (to_printer ? path : settings->pdf_path).c_str());
        status = PT_ERROR_PRINTING;
    }
    if (to_printer && status == 0) {
        char reason[256];
        // Sent only after the close above has completed the file. An answer of 0 counts as a
        // refusal, with the reason taken from the buffer.
        if (hp_print_file(settings->destination.c_str(), path.c_str(), settings->job_name, reason) == 0) {
            em_error_report_with_string_resource(PT_STRING_JOB_REFUSED, settings->destination.c_str(), reason);
            status = PT_ERROR_PRINTING;
        }
    }
    std::error_code ec;
    if (!to_printer && status == 0) {
        // The ".part" file lies in the same folder as its target, so this replaces the target in
        // one step without copying between volumes.
        std::filesystem::rename(path, settings->pdf_path, ec);
        if (ec) {
            em_error_report_with_string_resource(PT_STRING_PDF_NOT_WRITTEN, settings->pdf_path.c_str());
            status = PT_ERROR_PRINTING;
        }
    }
    // Clears the temporary or partial file after success and failure alike. After a successful
    // rename the path no longer exists, which the error_code form accepts without throwing.
    if (!path.empty()) std::filesystem::remove(path, ec);
    const std::string where = hr_utf8_to_mac_roman(to_printer ? settings->destination : settings->pdf_path);
    if (status == 0)
        em_log_printf("Printed to %s", where.c_str());
    else
        em_log_printf(status == PT_USER_CANCELLED ? "Printing to %s cancelled" : "Printing to %s failed",
                      where.c_str());
    // An error already in the session is still returned when the loop itself found none.
    return status != 0 ? status : session->error;
}

void MyPostPrintingError(int16_t status) {
    // A failure that the page loop has reported is on the stack by now, so its general status adds
    // no second message.
    if (status == 0 || status == PT_USER_CANCELLED || em_error_occurred_f()) return;
    em_error_report(status, EM_MANAGER_PLATFORM);
}
