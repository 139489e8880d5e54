// The print preview (window kind 6, one per dance, a document window of the dance): the printed
// pages of the dance side by side in a scrolling view, drawn by the score's page function on
// paper rectangles of the print record's page format. An old-style window: its window function
// table builds the preview item (item kind 18), whose item function table draws the pages.
#pragma once

#include <cstdint>

#include "core/command_manager.h"
#include "view_framework/view_old.h"

constexpr int16_t PP_COMMAND_PRINT_PREVIEW = 51;
constexpr int16_t PP_ITEM_KIND_PREVIEW = 18;
constexpr int16_t PP_ITEM_PREVIEW = 0;
constexpr int16_t PP_ITEM_VERTICAL_BAR = 1;
constexpr int16_t PP_ITEM_HORIZONTAL_BAR = 2;
constexpr int16_t PP_SCROLL_STEP_VERTICAL = 40; // points a vertical step moves
constexpr int16_t PP_BAR_SIZE = 16;

// 51, target the front dance: opens the dance's preview (its print record made first when
// missing) at (30, 80, 300, 500), moved right past floating windows that stand at the screen's
// left (the file browser), or brings the one it has to the front. Both phases check the
// menu item when the dance has a preview; answers 1, 255 for other phases.
uint8_t pp_command_function_print_preview(int16_t command, intptr_t parameter, int32_t document, char phase);
// Window message 4: the preview item over the window less 16 points at the right and bottom,
// with a vertical bar stepping 40 points and a horizontal one stepping one cell width.
void pp_window_function_create(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters);
// Item message 8: Escape closes the preview window (handled); other keys are not handled.
int32_t pp_view_function_key(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
// Item message 0: the pages from the scroll position, paper framed, within the update area;
// without page rectangles the first recorded error's text instead.
int32_t pp_view_function_draw(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
// The scroll maxima from the dance's dancers, last frame and print layout: across, the whole
// strip of pages in cell widths; down, the paper in 40-point steps. Worked in 64 bits and held
// to the bars' range; a layout of less than one cell a row counts one.
void pp_print_preview_scroll_max_set(vic_view_item_class* item);
// The same for every preview window of the document (its dancers or frames changed).
void pp_print_previews_scroll_max_set(int32_t document);

extern const FN_TABLE_RECORD_TYPE pp_window_function_table[];
extern const FN_TABLE_RECORD_TYPE pp_print_preview_view_item_function_table[];
extern CM_COMMAND_TABLE_TYPE pp_print_preview_command_table;

// Printing's install, at start and in tests: the preview's window and item tables and its
// command table.
void pp_print_preview_install();
// The operations the dance windows reach this kind through (window_operations.h); called by the install.
void pp_print_preview_operations_install();
