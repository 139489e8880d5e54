// Printing: PDF documents written through cairo, one page image at a time, and the printers
// (destinations) CUPS offers, their hardware margins and the submission of a finished PDF to
// one of them. Sizes are in points (1/72 inch). Where no CUPS server answers, there are no
// destinations and PDF files are the only output.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/gfx2d/gfx2d.h"

struct hp_destination {
    std::string name; // the queue's name, what hp_print_file takes
    bool is_default = false;
};

// The areas a destination cannot print on, in points from each paper edge.
struct hp_margins {
    double left = 0, right = 0, top = 0, bottom = 0;
};

// The CUPS destinations, the default first; asked of CUPS on the first call and again with
// refresh, kept otherwise (drawing a preview asks often). Empty when none is configured.
std::vector<hp_destination> hp_destinations_get(bool refresh);
// The destination's hardware margins for paper of that size (points), from the media it
// lists of that size, else its default media; false (out zero) when CUPS does not say.
bool hp_destination_margins_get(const char* name, double paper_width, double paper_height, hp_margins* out);
// Submits a PDF file to the destination as a job with that title: the job's id, or 0 with
// CUPS's reason in error (256 bytes).
int32_t hp_print_file(const char* name, const char* path, const char* title, char* error);

struct hp_pdf;
// A PDF file of pages width x height points at path (replaced); null when it cannot be made.
hp_pdf* hp_pdf_create(const char* path, double width, double height);
// Adds a page showing the image from the page's top left, each pixel points_per_pixel points
// wide and kept sharp. False once the file cannot be written.
bool hp_pdf_page_add(hp_pdf* pdf, const hg_surface* page, double points_per_pixel);
// Finishes and closes the file and frees pdf (null is ignored); false when the file could not
// be written whole.
bool hp_pdf_close(hp_pdf* pdf);
