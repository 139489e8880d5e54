/*
 * Places the open stance palettes side by side on pages and prints them. The command makes a
 * settings record and hands ps_stance_print_page to the print loop. Each page works the whole
 * column list out afresh from its rectangle and draws the entries that belong to it, so no layout
 * is kept between pages.
 */
#include "palettes/stance_print.h"

#include "core/command_manager.h"
#include "dance/stance_palette.h"
#include "documents/document.h"
#include "palettes/stance_view.h"
#include "printing/print_loop.h"
#include "platform/graphics_manager.h"
#include "view_framework/view_windows.h"

namespace {

constexpr int16_t kPrintTextSize = 9;
constexpr int16_t kPrintBold = 1;
constexpr int16_t kPrintPlain = 0;
constexpr int16_t kPrintGridGap = 2;

} // namespace

std::vector<PS_STANCE_COLUMN_TYPE> ps_stance_print_columns_get(const gm_2d_rect_type* page_rect) {
    std::vector<PS_STANCE_COLUMN_TYPE> columns;
    if (!page_rect) return columns;
    const int16_t first_left = int16_t(page_rect->left + PS_PAGE_MARGIN_LEFT);
    int16_t page = 1;
    int32_t left = first_left;
    for (int32_t d = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_STANCE_PALETTE); d != DC_NO_DOCUMENT;
         d = dc_document_find_f(d, DC_KIND_STANCE_PALETTE)) {
        const int32_t window = vw_view_window_find_f(d, VW_WINDOW_KIND_STANCE_PALETTE, -2, 1);
        if (window == -1) continue;
        gm_2d_rect_type screen{};
        vw_view_window_screen_rect_get(window, &screen);
        const int32_t width = screen.right - screen.left + PS_COLUMN_GAP;
        // With a right limit of 496 and two windows 300 wide, the first column takes 4 to 312; the
        // second would end at 620, so it opens page 2 at 4. A column already at the left edge
        // stays there however wide it is, or it would leave an empty page behind.
        if (left + width > page_rect->right - PS_PAGE_MARGIN_RIGHT && left != first_left) {
            ++page;
            left = first_left;
        }
        columns.push_back({d, page, int16_t(left), int16_t(page_rect->top + PS_PAGE_MARGIN_TOP), int16_t(width)});
        left += width;
    }
    return columns;
}

bool ps_stance_print_page(int32_t, int16_t page, const gm_2d_rect_type* page_rect, const gm_2d_rect_type* update) {
    const std::vector<PS_STANCE_COLUMN_TYPE> columns = ps_stance_print_columns_get(page_rect);
    for (const PS_STANCE_COLUMN_TYPE& column : columns)
        if (column.page == page + 1)
            ps_stance_print(column.document, column.page, column.left, column.top, update, column.width);
    // Pages never decrease along the list, so the last column tells how many there are. An empty
    // list also answers true, which ends the loop.
    return columns.empty() || columns.back().page <= page + 1;
}

void ps_stance_print(int32_t document, int16_t, int16_t left, int16_t top, const gm_2d_rect_type* update,
                     int16_t width) {
    DT_DATA_HNDL palette = dc_document_data_hndl_get_f(document);
    if (!palette) return;
    gm_text_size_set(kPrintTextSize);
    gm_text_style_set(kPrintBold);
    int16_t ascent = 0, descent = 0, leading = 0;
    gm_text_info_get(&ascent, &descent, &leading);
    char name[256];
    dc_document_name_get(document, name);
    gm_2d_move_to(left, int16_t(top + ascent));
    gm_2d_str_draw_to_fit(name, width, false);
    gm_text_style_set(kPrintPlain);
    // The grid starts under the name's line: top 6, ascent 9, descent 2, leading 1 and the gap of
    // 2 put it at 20.
    if (sn_stance_count_get_f(palette) > 0)
        sn_stance_draw(palette, 0, left, int16_t(top + ascent + descent + leading + kPrintGridGap), true, update);
}

uint8_t ps_command_function_print(int16_t, intptr_t, int32_t document, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    if (!dc_document_data_hndl_get_f(document)) return 0;
    if (phase == CM_PHASE_ENABLE) return 1;
    DT_DATA_HNDL record = dt_data_create_without_template_f(
        PS_DATA_KIND_PRINT_STANCE, int32_t(sizeof(PT_PRINT_DATA_HEADER_TYPE)), 1, DT_ELEMENT_KIND_GENERIC);
    if (!record) return 0;
    // A declined page setup skips the printing but still counts as handled; the record is disposed
    // either way.
    if (pt_print_page_setup_f(record, document)) pt_print_document_f(document, record, ps_stance_print_page);
    dt_data_dispose(record);
    return 1;
}
