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

constexpr int32_t DP_DATA_KIND_DANCE_PRINT = fourcc("dpcr");
constexpr int16_t DP_COMMAND_PAGE_SETUP = 8;
constexpr int16_t DP_VIEW_COUNT = 4; // bits 0..3 of `view`: the simple views 0..3

#pragma pack(push, 2)
struct DP_DANCE_PRINT_TYPE {
    PT_PRINT_DATA_HEADER_TYPE print_header;
    int16_t cell_width;       // pixels of one frame column
    int16_t cell_height;      // of one dancer row; recomputed at every page
    int16_t dancers_per_page;
    int16_t title_width;      // of the dancer-name column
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
