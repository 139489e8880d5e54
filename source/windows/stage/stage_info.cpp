/*
 * Draws the stage window's separator line and its list of dancers, and turns clicks on that list
 * into selection changes. Drawing and clicking share no stored layout: both measure the font
 * through info_metrics and count rows from the item's top, so a change to the row height must
 * reach both. The selection and the current frame belong to the window and are read afresh at each
 * call. A click changes the selection, then tells the commands, the window, the stage view and the
 * other dance windows.
 */
#include "stage/stage_info.h"

#include "core/command_manager.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance_windows/dance_windows.h"
#include "platform/graphics_manager.h"
#include "stage/stage_window.h"
#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"

namespace {

constexpr int32_t kInfoShiftKey = 0x0200;
constexpr uint32_t kInfoTwoColours = 2;
constexpr int16_t kInfoBold = 1;
constexpr int16_t kInfoColourBase = 2; // a dancer's colour-map entry is its colour index + 2

struct info_channel {
    int32_t kind;
    int16_t icon, left;
};
// Each icon starts 3 or 4 pixels right of its column's separator: 14 after 11, 27 after 24, 41
// after 37, 54 after 50.
constexpr info_channel kInfoChannels[] = {{DT_DATA_KIND_KEY_BODY_ANGLES, 500, 14},
                                          {DT_DATA_KIND_KEY_LOCATIONS, 501, 27},
                                          {DT_DATA_KIND_KEY_HEIGHTS, 502, 41},
                                          {DT_DATA_KIND_KEY_TURNS, 503, 54}};

// The font measures at the info's size.
void info_metrics(int16_t* ascent, int16_t* descent, int16_t* leading) {
    // The size is left set, and the drawing of the letters relies on it.
    gm_text_size_set(SI_TEXT_SIZE);
    gm_text_info_get(ascent, descent, leading);
}

} // namespace

const FN_TABLE_RECORD_TYPE sg_stage_line_item_function_table[] = {
    fn_entry(VI_MESSAGE_DRAW, &sg_stage_line_function_draw),
    {FN_END_KEY, nullptr},
};

const FN_TABLE_RECORD_TYPE si_stage_info_item_function_table[] = {
    fn_entry(VI_MESSAGE_DRAW, &si_stage_info_function_draw),
    fn_entry(VI_MESSAGE_CLICK, &si_stage_info_function_click),
    {FN_END_KEY, nullptr},
};

int16_t si_stage_info_row_height_get_f() {
    int16_t ascent = 0, descent = 0, leading = 0;
    info_metrics(&ascent, &descent, &leading);
    return int16_t(ascent + descent + leading);
}

int32_t sg_stage_line_function_draw(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    gm_2d_rect_type b{};
    item->bounds_get(&b);
    gm_2d_move_to(b.left, b.top);
    gm_2d_line_to(b.left, b.bottom);
    return 0;
}

int32_t si_stage_info_function_draw(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE*) {
    gm_2d_rect_type b{};
    item->bounds_get(&b);
    const int32_t window = item->window_id_find_f();
    const int32_t document = vw_view_window_document_id_get_f(window);
    DT_DATA_HNDL selection = sg_stage_selection_get_f(window);
    const int32_t frame = sg_stage_current_frame_get_f(window);
    gm_pattern_and_line_style_set(1);
    gm_2d_move_to(b.left, b.top);
    gm_2d_line_to(b.right, b.top);
    int16_t ascent = 0, descent = 0, leading = 0;
    info_metrics(&ascent, &descent, &leading);
    const int16_t row = int16_t(ascent + descent + leading);
    // With ascent 9, descent 2 and leading 1 a row is 12 high and the first baseline is at b.top +
    // 9; top below undoes the sum, giving b.top for the first row and b.top + 12 for the second.
    const int16_t first = int16_t(b.top + ascent + descent - 2);
    int16_t baseline = first;
    const bool colours = gm_colors_available_current_get_f() > kInfoTwoColours;
    const int32_t count = dn_dancer_count_get_f(document);
    for (int32_t i = 0; i < count; ++i) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, i);
        DT_DATA_HNDL info = dr_dancer_info_get_f(dancer, DT_DATA_KIND_DANCER_INFO);
        if (!info) continue;
        // A copy of the fields, so they do not depend on the handle's block staying put during the
        // drawing calls.
        const DR_DANCER_INFO_TYPE fields = **info.as<DR_DANCER_INFO_TYPE>();
        const bool selected = dr_dancer_selection_get_f(selection, dr_dancer_id_get_f(dancer));
        int16_t entry = 1;
        if (colours) {
            // Entries 0 and 1 serve as background and foreground here, so colour index 0 goes to
            // entry 2.
            entry = int16_t(fields.normal_color_index + kInfoColourBase);
            gm_color_map_set(entry, &fields.normal_color);
        }
        const int16_t top = int16_t(baseline - ascent - descent + 2);
        // The clear fills the cell with the background colour, so the dancer's entry is set as
        // background and the letter is drawn in entry 0.
        if (selected) {
            gm_color_background_set(entry);
            gm_color_foreground_set(0);
            const gm_2d_rect_type cell{int16_t(top + 1), b.left, int16_t(top + row), int16_t(b.left + SI_LETTER_WIDTH)};
            gm_2d_rect_clear(&cell);
        } else {
            gm_color_foreground_set(entry);
            gm_color_background_set(0);
        }
        gm_text_style_set(kInfoBold);
        gm_2d_move_to(int16_t(b.left + 2), baseline);
        gm_2d_str_draw(fields.dancer_short_name);
        gm_text_style_set(0);
        // Back to plain colours, or the icons and lines would take on the dancer's.
        gm_color_foreground_set(1);
        gm_color_background_set(0);
        for (const info_channel& c : kInfoChannels) {
            if (!drf_dancer_frame_is_key_f(dancer, frame, c.kind)) continue;
            const int16_t icon_top = int16_t(baseline - ascent + 2), left = int16_t(b.left + c.left);
            const gm_2d_rect_type r{icon_top, left, int16_t(icon_top + SI_ICON_SIZE), int16_t(left + SI_ICON_SIZE)};
            gm_small_icon_plot(c.icon, &r);
        }
        gm_2d_move_to(b.left, int16_t(baseline + 2));
        gm_2d_line_to(b.right, int16_t(baseline + 2));
        baseline = int16_t(baseline + row);
    }
    // The loop leaves baseline one row past the end; this steps back to the line under the last
    // row.
    const int16_t last = int16_t(baseline - row + 2);
    for (int16_t x : SI_SEPARATORS) {
        gm_2d_move_to(int16_t(b.left + x), b.top);
        gm_2d_line_to(int16_t(b.left + x), last);
    }
    gm_pattern_and_line_style_set(1);
    gm_2d_move_to(b.left, last);
    gm_2d_line_to(b.right, last);
    gm_text_size_set(SI_TEXT_SIZE);
    return 0;
}

int32_t si_stage_info_function_click(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    if (!parameters) return 0;
    gm_2d_rect_type b{};
    item->bounds_get(&b);
    const int32_t window = item->window_id_find_f();
    const int32_t document = vw_view_window_document_id_get_f(window);
    DT_DATA_HNDL selection = sg_stage_selection_get_f(window);
    const int16_t height = si_stage_info_row_height_get_f();
    // With rows 12 high, a click 30 below the top gives row 2, the third dancer. A height of 0
    // gives -1, which avoids the division and is turned away below.
    const int32_t row = height > 0 ? (parameters->event.point.v - b.top) / height : -1;
    if (!selection || row < 0 || row >= dn_dancer_count_get_f(document)) return 0;
    const int32_t id = dr_dancer_id_get_f(dn_dancer_hndl_indexed_get_f(document, row));
    const int32_t frame = sg_stage_current_frame_get_f(window);
    // The range ends before its second number, so frame to frame + 1 selects one frame.
    if (!(parameters->event.modifiers & kInfoShiftKey))
        dn_dance_selection_set_e(selection, id, frame, frame + 1);
    else if (dr_dancer_selection_get_f(selection, id))
        dn_dance_selection_delete(selection, id);
    else
        dn_dance_selection_insert_e(selection, id, frame, frame + 1);
    // Done after the selection has changed, since these calls pass on its new state.
    cm_commands_enable_handle();
    vw_view_window_selection_changed(window);
    vi_view_item_touch(vi_view_item_hndl_get_f(window, SG_ITEM_VIEW), nullptr);
    dw_dance_windows_selection_synchonize(document, window, selection, VW_WINDOW_KIND_ANY);
    return 0;
}
