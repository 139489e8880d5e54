// A dance's print layout: the print record ('dpcr', a child of the dance record, stored with
// the document) that says how the dance prints as a score, and the Page Setup command (8) of
// the dance documents that edits it. The record begins with the print-settings header and
// keeps the page format in its byte elements (printing/print_data.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/command_manager.h"
#include "dt_data/dt_data.h"
#include "printing/print_data.h"
#include "printing/print_loop.h"

constexpr int32_t DP_DATA_KIND_DANCE_PRINT = fourcc("dpcr");
constexpr int16_t DP_COMMAND_PAGE_SETUP = 8;
constexpr int16_t DP_COMMAND_PRINT = 9;
constexpr int16_t DP_STRING_LIST_PAGE = 1360;  // 0 page, 1 last frame, 2 frame rate, 3 the stage's size
constexpr int16_t DP_STRING_LIST_VIEWS = 1050; // the names of the simple views 0..3
constexpr int16_t DP_VIEW_COUNT = 4;           // bits 0..3 of `view`: the simple views 0..3

#pragma pack(push, 2)
struct DP_DANCE_PRINT_TYPE {
    PT_PRINT_DATA_HEADER_TYPE print_header;
    int16_t cell_width;  // pixels of one frame column
    int16_t cell_height; // of one dancer row; recomputed at every page
    int16_t dancers_per_page;
    int16_t title_width; // of the dancer-name column
    int8_t font_size_location;
    int8_t font_size_title;
    int8_t font_size_dancer_names;
    int8_t font_size_frame_number;
    int8_t font_size_header;
    uint8_t pad1;
    int16_t font;
    int16_t zoom;        // 3D view distance for the altitude allowance
    int16_t body_margin; // below the header
    boolean show_notes;  // note lines under each dancer row
    int8_t note_lines;
    int16_t body_height;
    int8_t font_size_notes;
    uint8_t view; // bit set of the simple views printed; 0 means view 0 only
    int16_t unused5;
    int32_t unused6;
    int32_t unused7;
    int32_t unused8;
    uint8_t machine_print_data;
    uint8_t pad2;
};
#pragma pack(pop)
static_assert(sizeof(DP_DANCE_PRINT_TYPE) == 146);
static_assert(offsetof(DP_DANCE_PRINT_TYPE, cell_width) == 104);
static_assert(offsetof(DP_DANCE_PRINT_TYPE, font_size_location) == 112);
static_assert(offsetof(DP_DANCE_PRINT_TYPE, font) == 118);
static_assert(offsetof(DP_DANCE_PRINT_TYPE, show_notes) == 124);
static_assert(offsetof(DP_DANCE_PRINT_TYPE, note_lines) == 125);
static_assert(offsetof(DP_DANCE_PRINT_TYPE, body_height) == 126);
static_assert(offsetof(DP_DANCE_PRINT_TYPE, view) == 129);
static_assert(offsetof(DP_DANCE_PRINT_TYPE, machine_print_data) == 144);
using DP_DANCE_PRINT_HNDL = zv_handle<DP_DANCE_PRINT_TYPE>;

// The dance's print record; null when the document has no data. A dance without one gets one
// (at the end of its directory, with the defaults); one of a shorter layout is completed with
// zeros.
DP_DANCE_PRINT_HNDL dp_print_data_get_f(int32_t document);
// Sets the print layout's defaults (the header through pt_print_data_initialize_e). Returns the
// error state.
bool dp_print_data_initialize_e(int32_t document);
// 8, target the front dance: runs Page Setup on the print record; when that changed it, the
// dance is marked changed and its print previews are redrawn. Enabled for a dance; answers 1.
uint8_t dp_command_function_page_setup(int16_t command, intptr_t parameter, int32_t document, char phase);

// One page of the dance's score into the current port, inside page_rect (points), skipping what
// misses update: pages 0 .. fp - 1 are score pages (dp_score_page_count_get_f), filled under the
// header with bands of frame columns (dp_frames_per_row_get_f frames each, with every dancer's
// row and the floor strip) one after another, the rows of a band that reach the page's foot
// going on at the top of the next page under the band's frame numbers again, then its strip;
// then one floor page per dancer. True
// (nothing drawn) for a page beyond the last; false otherwise, and without document data. Stores
// the row height and the zoom (4200) into the print record, and view 1 for a view of 0.
bool dp_dance_print_page(int32_t document, int16_t page, const gm_2d_rect_type* page_rect,
                         const gm_2d_rect_type* update);
// Frames a score row holds: (page width - title width) / cell width, at least 1 (a cell width
// of 0 or a page narrower than the title prints one frame a row).
int32_t dp_frames_per_row_get_f(int16_t page_width, int16_t title_width, int16_t cell_width);
// The pieces of a page's header line: page, last frame and frame rate from the left, date and
// time at the right.
enum : int {
    DP_HEADER_PAGE,
    DP_HEADER_LAST_FRAME,
    DP_HEADER_FRAME_RATE,
    DP_HEADER_DATE,
    DP_HEADER_TIME,
    DP_HEADER_PIECES
};
constexpr int32_t DP_HEADER_LEFT_OUT = INT32_MIN;
// The left edges of the header line's pieces of those widths between left and right: the left
// pieces one after another, `gap` apart; the time ending at right, the date `space` before it.
// Where the left pieces would come within `space` of the right ones, the time, the date, the
// frame rate and the last frame are left out in that order (DP_HEADER_LEFT_OUT) until they do
// not; the page number always stays.
void dp_header_line_layout(int32_t left, int32_t right, const int32_t widths[DP_HEADER_PIECES], int32_t gap,
                           int32_t space, int32_t lefts[DP_HEADER_PIECES]);
// The score pages of the dance on a page of that rectangle (points): its frames up to the last
// frame in as many bands a page as fit, or each band over as many pages as its rows need,
// measured in the current port's fonts; 0 without document data. Sets the port's text size.
int32_t dp_score_page_count_get_f(int32_t document, const gm_2d_rect_type* page_rect);
// Numbers the location keys of the record below frame_count along the path, scaled about the
// centre (key (x, z) at h = centre h - width / 2 + x scale, v = centre v + ascent / 2 - z scale);
// a number closer than its width across and its ascent down to the last one drawn is left out.
void dp_path_key_frame_numbers_draw(DT_DATA_HNDL locations, int32_t frame_count, int16_t centre_h, int16_t centre_v,
                                    int16_t ascent, float scale);
// 9, target the front dance: every window stores its data into the dance, then the dance prints
// through the print dialog; the dance, its print record too, is left as it was. Enabled for a
// dance; answers 1 (0 without a document).
uint8_t dp_command_function_print(int16_t command, intptr_t parameter, int32_t document, char phase);
