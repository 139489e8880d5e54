/*
 * Shows a dance's printed pages side by side in a scrolling window. The command finds or opens the
 * window, and its create function builds the item, whose draw and key functions are reached
 * through the tables installed here. The page and paper rectangles derived from the dance's print
 * record drive both the scroll range and the drawing, so the record is fetched again wherever it
 * is needed and may be missing. The horizontal scroll value counts cell widths across the strip of
 * sheets, and the draw function turns it back into a page number and an offset within that page.
 */
#include "printing/print_preview.h"

#include <algorithm>
#include <cstring>

#include "core/error_manager.h"
#include "dance/dance.h"
#include "dance_windows/dance_command_lists.h"
#include "dance_commands/dance_commands.h"
#include "documents/document.h"
#include "platform/graphics_manager.h"
#include "platform/window_arrange.h"
#include "printing/dance_print.h"
#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"

namespace {

// Start value for a window search. To go on, a search takes the last window found in its place, as
// the loop over a document's previews does.
constexpr int32_t kPpFromStart = -2;
constexpr gm_2d_rect_type kPpWindowRect{30, 80, 300, 500};
// Provisional range of both bars. It stays in force only while no page rectangles can be had to
// work out the real one.
constexpr int32_t kPpFirstRange = 200;
constexpr int16_t kPpPatternSolid = 1;
constexpr int16_t kPpPatternPaperFrame = 39;
constexpr int16_t kPpColourPaper = 0;
constexpr int16_t kPpColourInk = 1;
constexpr int16_t kPpErrorTextRise = 10;
constexpr int32_t kPpScrollMaxLimit = INT32_MAX;
constexpr char kPpEscape = 27;

int32_t pp_preview_window_find_f(int32_t document) {
    return vw_view_window_find_f(document, VW_WINDOW_KIND_PRINT_PREVIEW, kPpFromStart, 1);
}

// The cell width a horizontal step moves; a layout without one steps one point.
int16_t pp_cell_width_get_f(int32_t document) {
    DP_DANCE_PRINT_HNDL record = dp_print_data_get_f(document);
    return record && (*record)->cell_width > 0 ? (*record)->cell_width : int16_t(1);
}

// The row with command -1 and no function ends the list.
const CM_COMMAND_ENTRY_TYPE pp_command_entries[] = {
    {DNC_COMMAND_TIMELINE_WINDOW, dn_command_function_dance_window_new, 0, 0},
    {DNC_COMMAND_STAGE_WINDOW, dn_command_function_dance_window_new, 0, 0},
    {-1, nullptr, 0, 0},
};

} // namespace

const FN_TABLE_RECORD_TYPE pp_window_function_table[] = {
    fn_entry(VW_MESSAGE_CREATE, &pp_window_function_create),
    {FN_END_KEY, nullptr},
};

const FN_TABLE_RECORD_TYPE pp_print_preview_view_item_function_table[] = {
    fn_entry(VI_MESSAGE_DRAW, &pp_view_function_draw),
    fn_entry(VI_MESSAGE_KEY, &pp_view_function_key),
    {FN_END_KEY, nullptr},
};

CM_COMMAND_TABLE_TYPE pp_print_preview_command_table = {
    0, 0, CM_TARGET_WINDOW, DC_KIND_DANCE, VW_WINDOW_KIND_PRINT_PREVIEW, VW_LAYER_DOCUMENT, 1, 0, {}, nullptr};

namespace {

// Page Setup, Print and Print Preview stand in the dance's list.
constexpr DNC_COMMAND_ROW_TYPE kDanceRows[] = {
    {DNC_LIST_DANCE, {DP_COMMAND_PAGE_SETUP, dp_command_function_page_setup, 1, 0}},
    {DNC_LIST_DANCE, {DP_COMMAND_PRINT, dp_command_function_print, 1, 0}},
    {DNC_LIST_DANCE, {PP_COMMAND_PRINT_PREVIEW, pp_command_function_print_preview, 1, 0}},
};

} // namespace

// The window table leads to the create function and the item table to draw and key, so both kinds
// must be registered before a preview window is made.
void pp_print_preview_install() {
    dnc_command_rows_install(kDanceRows);
    dnc_command_list_install(pp_print_preview_command_table, DNC_LIST_PRINT_PREVIEW, pp_command_entries);
    pp_print_preview_operations_install();
    vwt_function_table_install(VW_WINDOW_KIND_PRINT_PREVIEW, pp_window_function_table);
    vit_function_table_install(PP_ITEM_KIND_PREVIEW, pp_print_preview_view_item_function_table);
    ct_command_table_directory_install(CT_PP_PRINT_PREVIEW_COMMAND_TABLE, &pp_print_preview_command_table);
}

uint8_t pp_command_function_print_preview(int16_t command, intptr_t, int32_t document, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    int32_t window = pp_preview_window_find_f(document);
    // Only the run phase opens or selects a window. The enable phase goes straight to the check
    // mark, so looking at the menu changes nothing.
    if (phase == CM_PHASE_RUN) {
        if (window == -1) {
            // Without a print record there would be no pages to lay out, so the command ends here,
            // still answered as handled and with no window made.
            if (!dp_print_data_get_f(document)) return 1;
            // Beside the floating windows (the file browser), not under them.
            gm_2d_rect_type area{}, rect = kPpWindowRect;
            wa_window_arrange_background_layer_rect_get(&area);
            gm_2d_rect_offset(&rect, area.left, 0);
            window = vw_view_window_create_f(VW_WINDOW_KIND_PRINT_PREVIEW, document, &rect, 0, "");
            if (window != -1) vw_view_window_show(window);
        }
        if (window != -1) vw_view_window_select(window);
        // Looked up again so that the check mark shows whether a preview exists now, including
        // after a failed creation.
        window = pp_preview_window_find_f(document);
    }
    cm_command_check_set(command, window != -1);
    return 1;
}

void pp_window_function_create(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE*) {
    vic_view_item_class* item = vio_view_item_old_class::view_item_create_f(
        window, PP_ITEM_PREVIEW, PP_ITEM_KIND_PREVIEW, 0, 0, -PP_BAR_SIZE, -PP_BAR_SIZE, 0, nullptr);
    if (!item) return;
    const int32_t document = vw_view_window_document_id_get_f(vw_id_get_f(window));
    // A true answer means failure. If the vertical bar fails, the horizontal one is not tried, and
    // the range is worked out only when both exist.
    if (item->scroll_initialize_e(PP_ITEM_VERTICAL_BAR, VIC_AXIS_VERTICAL, 0, -PP_BAR_SIZE, -PP_BAR_SIZE + 1, 0, 0,
                                  kPpFirstRange, 0, PP_SCROLL_STEP_VERTICAL) ||
        item->scroll_initialize_e(PP_ITEM_HORIZONTAL_BAR, VIC_AXIS_HORIZONTAL, -PP_BAR_SIZE, 0, 0, -PP_BAR_SIZE + 1, 0,
                                  kPpFirstRange, 0, pp_cell_width_get_f(document)))
        return;
    pp_print_preview_scroll_max_set(item);
}

void pp_print_preview_scroll_max_set(vic_view_item_class* item) {
    if (!item) return;
    const int32_t document = vi_view_item_document_id_get_f(item);
    DP_DANCE_PRINT_HNDL record = dp_print_data_get_f(document);
    gm_2d_rect_type page{}, paper{};
    if (!record || !pt_print_rects_get(record.as<DT_DATA_HEADER_TYPE_STRUCT>(), &page, &paper)) return;
    // A cell width of zero or less counts as one point, which keeps the division below valid.
    const int64_t cell_width = std::max<int16_t>((*record)->cell_width, 1);
    // The bands a page holds are measured in the fonts the item draws the pages in.
    int64_t pages = dn_dancer_count_get_f(document);
    vi_in_view_port(item, [&] { pages += dp_score_page_count_get_f(document, &page); });
    // Rounded up so the end of the strip can be reached: 3 pages of 612 points with 20-point cells
    // give (1836 + 19) / 20 = 92 steps. The height is rounded down: 792 points give 19 steps of
    // 40.
    const int64_t across = (pages * (paper.right - paper.left) + cell_width - 1) / cell_width;
    const int64_t down = (paper.bottom - paper.top) / PP_SCROLL_STEP_VERTICAL;
    item->scroll_increment_set(VIC_AXIS_HORIZONTAL, int32_t(cell_width));
    item->scroll_max_set(VIC_AXIS_HORIZONTAL, int32_t(std::clamp<int64_t>(across, 1, kPpScrollMaxLimit)));
    item->scroll_max_set(VIC_AXIS_VERTICAL, int32_t(std::clamp<int64_t>(down, 1, kPpScrollMaxLimit)));
}

void pp_print_previews_scroll_max_set(int32_t document) {
    for (int32_t w = vw_view_window_find_f(document, VW_WINDOW_KIND_PRINT_PREVIEW, kPpFromStart, 0); w != -1;
         w = vw_view_window_find_f(document, VW_WINDOW_KIND_PRINT_PREVIEW, w, 0))
        pp_print_preview_scroll_max_set(vi_view_item_hndl_get_f(w, PP_ITEM_PREVIEW));
}

int32_t pp_view_function_key(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    if (parameters->key.character != kPpEscape) return 0;
    // Marked before the close, and neither the item nor its parameters are touched after it.
    parameters->key.handled = 1;
    vw_view_window_close_f(vi_view_item_owner_window_id_get_f(item), true);
    return 0;
}

int32_t pp_view_function_draw(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    gm_2d_rect_type bounds{}, visible{}, update{};
    item->bounds_get(&bounds);
    gm_update_rect_get(&visible);
    if (!gm_2d_rect_intersect(&bounds, &visible, &update)) return 0;
    const int32_t document = vi_view_item_document_id_get_f(item);
    DP_DANCE_PRINT_HNDL record = dp_print_data_get_f(document);
    gm_2d_rect_type page{}, paper{};
    if (!record || !pt_print_rects_get(record.as<DT_DATA_HEADER_TYPE_STRUCT>(), &page, &paper)) {
        char message[256] = "";
        em_error_message_get(message, sizeof message);
        // The text stands 10 points above the item's bottom edge.
        gm_2d_move_to(bounds.left, int16_t(bounds.bottom - kPpErrorTextRise));
        gm_2d_str_draw(message);
        return 0;
    }
    const int32_t paper_width = paper.right - paper.left;
    // With 20-point cells, a scroll value of 40 and 612-point paper, the shift is 800 points:
    // drawing starts at page 1, pushed 188 points past the left edge. Whole pages to the left are
    // skipped, not drawn and clipped.
    const int64_t shift = int64_t((*record)->cell_width) * item->scroll_value_get_f(VIC_AXIS_HORIZONTAL);
    int32_t number = paper_width > 0 ? int32_t(shift / paper_width) : 0;
    const int32_t dh = bounds.left - paper.left - int32_t(paper_width > 0 ? shift % paper_width : 0);
    const int32_t dv = bounds.top - paper.top - PP_SCROLL_STEP_VERTICAL * item->scroll_value_get_f(VIC_AXIS_VERTICAL);
    // Paper and page move by the same amounts, here and in the loop, so the margins between them
    // stay as the print record has them.
    gm_2d_rect_offset(&paper, int16_t(dh), int16_t(dv));
    gm_2d_rect_offset(&page, int16_t(dh), int16_t(dv));
    // Boxes the page erases (names, notes) are paper, not the window's ground.
    hg_port* port = hg_current_port_get();
    const hg_rgb ground = port ? hg_back_color_get(port) : hg_rgb{};
    gm_color_background_set(kPpColourPaper);
    // The page number is passed on as 16 bits, hence the second bound.
    while (page.left < update.right && number <= INT16_MAX) {
        gm_pattern_and_line_style_set(kPpPatternSolid);
        gm_color_foreground_set(kPpColourPaper);
        gm_2d_rect_fill(&paper);
        gm_color_foreground_set(kPpColourInk);
        // A page keeps to its paper, as on a printer: what it draws past its edges (a note that
        // began on the page before) would land on its neighbours.
        gm_2d_rect_type sheet{};
        gm_2d_rect_intersect(&paper, &update, &sheet);
        gm_clip_push_within(&sheet);
        const bool last = dp_dance_print_page(document, int16_t(number), &page, &sheet);
        gm_clip_pop();
        // The page function may have let the record go.
        if (last || !dp_print_data_get_f(document)) break;
        gm_2d_rect_type frame = paper;
        // The frame reaches one point past the paper, onto the left edge of the next sheet, so
        // neighbours share a line.
        ++frame.right;
        // The pattern is aligned to the item's corner, not to the sheet, so it runs on evenly from
        // one frame to the next.
        gm_pattern_and_line_style_aligned_set(kPpPatternPaperFrame, bounds.left, bounds.top);
        gm_2d_rect_frame(&frame);
        gm_pattern_and_line_style_set(kPpPatternSolid);
        // Coordinates are 16 bits wide. With 612-point paper the loop ends once the right edge
        // passes 32155, before the next offset could overflow.
        if (paper.right > INT16_MAX - paper_width) break;
        gm_2d_rect_offset(&paper, int16_t(paper_width), 0);
        gm_2d_rect_offset(&page, int16_t(paper_width), 0);
        ++number;
    }
    // Every way out of the loop passes here, so the window gets its own background colour back.
    if (port) hg_back_color_set(port, ground);
    return 0;
}
