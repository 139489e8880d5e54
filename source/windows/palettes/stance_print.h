// Printing stance palettes (command 78): every open palette that has a palette window is printed, not only the
// commanded one, each in a column as wide as its window plus 8 pixels; the columns run left to
// right from the page's left + 4 and top + 6, and one that would pass the page's right - 4
// starts the next page. A column holds the palette's name in bold and its grid as on screen.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ui_types.h"

constexpr int16_t PS_COMMAND_PRINT = 78;
constexpr int32_t PS_DATA_KIND_PRINT_STANCE = 34; // the print settings record: the print-settings header
constexpr int16_t PS_COLUMN_GAP = 8;
constexpr int16_t PS_PAGE_MARGIN_LEFT = 4;
constexpr int16_t PS_PAGE_MARGIN_TOP = 6;
constexpr int16_t PS_PAGE_MARGIN_RIGHT = 4;

// One palette's place in the printout.
struct PS_STANCE_COLUMN_TYPE {
    int32_t document;
    int16_t page; // from 1
    int16_t left;
    int16_t top;
    int16_t width; // the palette window's width + 8
};

// The columns of the open palettes with a palette window, in document order, on pages of
// page_rect.
std::vector<PS_STANCE_COLUMN_TYPE> ps_stance_print_columns_get(const gm_2d_rect_type* page_rect);
// Draws the columns of page `page` into the current port, the page counted from 0 as the page
// loop counts (the columns' page + 1); true when the last palette has been placed (no further
// page is needed). The document is not read: all palettes print.
bool ps_stance_print_page(int32_t document, int16_t page, const gm_2d_rect_type* page_rect,
                          const gm_2d_rect_type* update);
// One palette at (left, top): its name in bold 9 (condensed when wider than the column), the
// grid below it in the palette's current layout when it has stances.
void ps_stance_print(int32_t document, int16_t page, int16_t left, int16_t top, const gm_2d_rect_type* update,
                     int16_t width);
// 78, target the front stance palette: Page Setup on a new print settings record, then, when
// accepted, the print dialog and the pages. Enabled with a palette; 0 without one or when the
// record cannot be made, else 1; 255 for other phases.
uint8_t ps_command_function_print(int16_t command, intptr_t parameter, int32_t document, char phase);
