/*
 * Writes page images into a PDF file through cairo, and lists printers and sends them files
 * through CUPS. The two halves share no state. A PDF goes through hp_pdf_create, hp_pdf_page_add
 * for each page and hp_pdf_close, and the file is complete only after the close, so printing it
 * comes last. CUPS calls go through the table from cups(), which has to be tested for null first.
 * CUPS measures in hundredths of a millimetre and the callers in points, so sizes are converted on
 * the way in and out.
 */
#include "host/print/print.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <cups/cups.h>

#include <cmath>
#include <cstring>
#include <new>

#include "host/code/code.h"

// The context made by cairo_create holds its own reference to the surface, so this struct owns two
// references and hp_pdf_close releases both.
struct hp_pdf {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
};

namespace {

// CUPS, with the network, encryption and discovery libraries behind it, is loaded when the
// printers are first asked for, not with the program.
// clang-format off
#define HP_CUPS_FUNCTIONS(F)                                                                                           \
    F(cupsCopyDestInfo) F(cupsFreeDestInfo) F(cupsFreeDests) F(cupsGetDest) F(cupsGetDestMediaBySize)                 \
    F(cupsGetDestMediaDefault) F(cupsGetDests2) F(cupsLastErrorString) F(cupsPrintFile2)
// clang-format on

struct cups_functions {
    HP_CUPS_FUNCTIONS(HC_FUNCTION_MEMBER)
};

// The table; null where the library is missing: then there are no destinations.
const cups_functions* cups() {
    return hc_library_table_once_f<cups_functions>({"libcups.so.2"}, {HP_CUPS_FUNCTIONS(HC_FUNCTION_NAME)});
}

// An inch is 72 points or 2540 hundredths of a millimetre, so a CUPS margin of 635 becomes 18
// points; dividing by this converts the other way.
constexpr double kPointsPerHundredthMm = 72.0 / 2540.0;

std::vector<hp_destination>& hp_destinations_kept() {
    static std::vector<hp_destination> kept;
    return kept;
}

void hp_margins_from_size(const cups_size_t& size, hp_margins* out) {
    out->left = size.left * kPointsPerHundredthMm;
    out->right = size.right * kPointsPerHundredthMm;
    out->top = size.top * kPointsPerHundredthMm;
    out->bottom = size.bottom * kPointsPerHundredthMm;
}

// Cairo keeps the first error in the object it struck, so one test after a run of drawing calls
// covers them all. cairo_create returns an object even when it fails, so cr can be asked for its
// status.
bool hp_pdf_ok(const hp_pdf* pdf) {
    return pdf && cairo_status(pdf->cr) == CAIRO_STATUS_SUCCESS &&
           cairo_surface_status(pdf->surface) == CAIRO_STATUS_SUCCESS;
}

} // namespace

std::vector<hp_destination> hp_destinations_get(bool refresh) {
    static bool asked = false;
    std::vector<hp_destination>& kept = hp_destinations_kept();
    if (asked && !refresh) return kept;
    // Set before CUPS answers, so a missing library or an empty list counts as an answer too, and
    // only refresh asks again.
    asked = true;
    kept.clear();
    const cups_functions* c = cups();
    if (!c) return kept;
    cups_dest_t* dests = nullptr;
    const int count = c->cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    for (int i = 0; i < count; ++i) {
        if (dests[i].instance) continue; // instances print on their queue
        hp_destination d{dests[i].name, dests[i].is_default != 0};
        if (d.is_default)
            kept.insert(kept.begin(), d);
        else
            kept.push_back(d);
    }
    // The names were copied into std::string above, so the CUPS list can go.
    c->cupsFreeDests(count, dests);
    return kept;
}

bool hp_destination_margins_get(const char* name, double paper_width, double paper_height, hp_margins* out) {
    if (!out) return false;
    *out = {};
    const cups_functions* c = cups();
    if (!name || !c) return false;
    cups_dest_t* dests = nullptr;
    // The kept list holds names only, while the media queries need the CUPS record itself, so the
    // list is fetched afresh.
    const int count = c->cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    cups_dest_t* found = c->cupsGetDest(name, nullptr, count, dests);
    bool known = false;
    if (found) {
        if (cups_dinfo_t* info = c->cupsCopyDestInfo(CUPS_HTTP_DEFAULT, found)) {
            cups_size_t size{};
            // Rounded, since CUPS takes whole hundredths of a millimetre: 612 x 792 points becomes
            // 21590 x 27940.
            const int width = int(std::lround(paper_width / kPointsPerHundredthMm));
            const int length = int(std::lround(paper_height / kPointsPerHundredthMm));
            // The default media is asked for only when no media of the wanted size is found;
            // either answer fills size.
            known = c->cupsGetDestMediaBySize(CUPS_HTTP_DEFAULT, found, info, width, length, CUPS_MEDIA_FLAGS_DEFAULT,
                                              &size) ||
                    c->cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, found, info, CUPS_MEDIA_FLAGS_DEFAULT, &size);
            if (known) hp_margins_from_size(size, out);
            c->cupsFreeDestInfo(info);
        }
    }
    // found points into dests, so the list is freed only after its last use.
    c->cupsFreeDests(count, dests);
    return known;
}

int32_t hp_print_file(const char* name, const char* path, const char* title, char* error) {
    if (error) error[0] = 0;
    const cups_functions* c = cups();
    const bool asked = name && path && c;
    // A job of 0 stands both for a request that was not made and for one CUPS refused; the reason
    // below tells them apart.
    const int job = asked ? c->cupsPrintFile2(CUPS_HTTP_DEFAULT, name, path, title ? title : "", 0, nullptr) : 0;
    if (job == 0 && error) {
        const char* reason = "no destination or file";
        if (!c)
            reason = "no printing service here";
        else if (asked)
            reason = c->cupsLastErrorString();
        std::strncpy(error, reason ? reason : "", 255);
        // strncpy leaves no terminator when the reason fills all 255 bytes, so the last byte is
        // set by hand.
        error[255] = 0;
    }
    return job;
}

hp_pdf* hp_pdf_create(const char* path, double width, double height) {
    if (!path || width <= 0 || height <= 0) return nullptr;
    auto* pdf = new (std::nothrow) hp_pdf;
    if (!pdf) return nullptr;
    pdf->surface = cairo_pdf_surface_create(path, width, height);
    pdf->cr = cairo_create(pdf->surface);
    if (!hp_pdf_ok(pdf)) {
        // Closing also releases half-made objects, so a failure here leaks nothing.
        hp_pdf_close(pdf);
        return nullptr;
    }
    return pdf;
}

bool hp_pdf_page_add(hp_pdf* pdf, const hg_surface* page, double points_per_pixel) {
    if (!hp_pdf_ok(pdf) || !page || !page->pixels || points_per_pixel <= 0) return false;
    // Paper is opaque: no alpha channel to analyse or store.
    cairo_surface_t* image =
        cairo_image_surface_create_for_data(page->pixels, CAIRO_FORMAT_RGB24, page->width, page->height, page->stride);
    // Saved and restored so that the scale does not build up: at 0.5 a second page would otherwise
    // be drawn at 0.25.
    cairo_save(pdf->cr);
    cairo_scale(pdf->cr, points_per_pixel, points_per_pixel);
    cairo_set_source_surface(pdf->cr, image, 0, 0);
    // Pixels stay square and sharp at any zoom, as the screen showed them.
    cairo_pattern_set_filter(cairo_get_source(pdf->cr), CAIRO_FILTER_NEAREST);
    cairo_paint(pdf->cr);
    cairo_restore(pdf->cr);
    cairo_surface_destroy(image);
    // Ends this page; what is drawn next lands on a new one.
    cairo_show_page(pdf->cr);
    return hp_pdf_ok(pdf);
}

bool hp_pdf_close(hp_pdf* pdf) {
    if (!pdf) return true;
    bool ok = false;
    if (pdf->surface) {
        // Finishing writes the rest of the file, so the status is read after it, and before the
        // objects that hold it are destroyed.
        cairo_surface_finish(pdf->surface);
        ok = hp_pdf_ok(pdf);
    }
    if (pdf->cr) cairo_destroy(pdf->cr);
    if (pdf->surface) cairo_surface_destroy(pdf->surface);
    delete pdf;
    return ok;
}
