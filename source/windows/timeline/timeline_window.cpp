/*
 * Sets up the timeline window and connects it to the message, command and operation tables through
 * which the rest of the program reaches it. Creation makes the window's data first, then the time
 * view, and then the scroll bars, frame numbers and zoom bar that depend on that view. The current
 * frame, selection and active channels live in the window's data, while the layout settings live
 * in the time view's record. Commands change that record, recalculate where the layout depends on
 * it, and touch the view. Saving and restoring carry a copy of the record along with the shared
 * window data.
 */
#include "timeline/timeline_window.h"

#include <algorithm>

#include "control_panel/control_panel_window.h"
#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance_windows/dance_command_lists.h"
#include "dance_commands/dance_commands.h"
#include "dance_commands/snap_commands.h"
#include "dance_commands/mirror_dialog.h"
#include "dance_commands/walk_dialog.h"
#include "dance_commands/thin_dialog.h"
#include "dance_windows/dance_window_commands.h"
#include "dance_commands/dancer_commands.h"
#include "dance_commands/clipboard_commands.h"
#include "dance_windows/dance_window_state.h"
#include "dance_windows/dance_windows.h"
#include "figure_editor/enter_body.h"
#include "dance_windows/frame_number_view.h"
#include "documents/document.h"
#include "figure_editor/body_commands.h"
#include "timeline/time_view.h"
#include "widgets/zoom_bar.h"

namespace {

constexpr int16_t kBarSize = 16;
constexpr int16_t kGrowBoxGap = 14;
constexpr int16_t kFrameNumberWidth = 130;
// One less than kZoomBarRight, so the scroll bar and the zoom bar overlap by one pixel.
constexpr int16_t kHorizontalBarLeft = 209;
constexpr int32_t kScrollRange = 200;
// The zoom bar between the frame numbers and the horizontal scroll bar: the cell width, 1 to 100.
constexpr int16_t kZoomBarRight = 210;
constexpr int32_t kZoomBarMin = 1, kZoomBarMax = 100, kZoomBarStep = 1;

struct view_command_type {
    int16_t command;
    int16_t view;
};
constexpr view_command_type kViews[] = {{TL_COMMAND_VIEW_FRONT, 0},      {TL_COMMAND_VIEW_SIDE, 1},
                                        {TL_COMMAND_VIEW_TOP, 2},        {TL_COMMAND_VIEW_BACK, 3},
                                        {TL_COMMAND_VIEW_OTHER_SIDE, 4}, {TL_COMMAND_VIEW_BOTTOM, 5}};
constexpr int16_t kStyles[] = {8, 2, 16, 4, 1}; // commands 126..130

// Gives an empty handle for a window of another kind, so the accessors below can be called with
// any window and fall back to 0 or an empty handle.
DW_DANCE_WINDOW_DATA_HNDL data_of(int32_t window) {
    return vw_view_window_kind_get_f(window) == VW_WINDOW_KIND_TIMELINE ? dw_dance_window_data_hndl_get_f(window)
                                                                        : DW_DANCE_WINDOW_DATA_HNDL();
}

// The result is null when the window has no such item or the item is of another class, so callers
// test it.
tv_time_view_class* time_view_of(int32_t window) {
    return dynamic_cast<tv_time_view_class*>(vi_view_item_hndl_get_f(window, TL_ITEM_TIME_VIEW));
}

void frame_number_update(int32_t window) {
    if (vic_view_item_class* item = vi_view_item_hndl_get_f(window, TL_ITEM_FRAME_NUMBER)) {
        item->touch(nullptr);
        item->update(true);
    }
}

// A command that is not in the table falls back to 0, the same number as the front view.
int16_t view_of_command(int16_t command) {
    for (const view_command_type& v : kViews)
        if (v.command == command) return v.view;
    return 0;
}

// The entry with -1 ends the list, so new commands go above it.
const CM_COMMAND_ENTRY_TYPE selection_own[] = {
    {EB_COMMAND_NEW_FIGURE_EDITOR, dn_command_function_dance_enter_body, 0, 0},
    {TKD_COMMAND_THIN, kft_command_function_keyframe_thin_f, 1, 0},
    // Edit
    {DNC_COMMAND_RETROGRADE, de_command_function_dance_edit_retrograde, 1, 0},
    {-1, nullptr, 0, 0},
};

const CM_COMMAND_ENTRY_TYPE command_own[] = {
    {TL_COMMAND_VIEW_FRONT, tl_command_function_view, 1, 0},
    {TL_COMMAND_VIEW_TOP, tl_command_function_view, 1, 0},
    {TL_COMMAND_VIEW_SIDE, tl_command_function_view, 1, 0},
    {TL_COMMAND_VIEW_BACK, tl_command_function_view, 1, 0},
    {TL_COMMAND_VIEW_BOTTOM, tl_command_function_view, 1, 0},
    {TL_COMMAND_VIEW_OTHER_SIDE, tl_command_function_view, 1, 0},
    {TL_COMMAND_INSERT, de_dance_edit_command_function_insert, 1, 0},
    {TL_COMMAND_SHOW_JUMPS_AND_TURNS, tl_command_function_show_jumps_and_turns, 1, 0},
    {DW_COMMAND_STYLE_STICKS, tl_command_function_command_function_drawing_style_f, 1, 0},
    {DW_COMMAND_STYLE_EXTENTS, tl_command_function_command_function_drawing_style_f, 1, 0},
    {DW_COMMAND_STYLE_OUTLINE, tl_command_function_command_function_drawing_style_f, 1, 0},
    {DW_COMMAND_STYLE_CONTOURS, tl_command_function_command_function_drawing_style_f, 1, 0},
    {DW_COMMAND_STYLE_GEOMETRY, tl_command_function_command_function_drawing_style_f, 1, 0},
    {BC_COMMAND_SAVE_SKELETON_FILE, bc_body_command_function_save_skeleton_file_f, 1, 0},
    {-1, nullptr, 0, 0},
};

} // namespace

const FN_TABLE_RECORD_TYPE tl_window_function_table[] = {
    fn_entry(VW_MESSAGE_CREATE, &tl_window_function_create),
    fn_entry(VW_MESSAGE_DISPOSE, &tl_window_function_dispose),
    fn_entry(VW_MESSAGE_SELECTION_SIZE, &tl_window_function_selection_size_get),
    fn_entry(VW_MESSAGE_SAVE_DATA, &dw_dance_window_function_save_data),
    fn_entry(VW_MESSAGE_SAVE, &tl_window_function_save),
    fn_entry(VW_MESSAGE_RESTORE, &tl_window_function_restore),
    fn_entry(VW_MESSAGE_COLOR_MAP, &dw_dance_window_function_color_map_set),
    fn_entry(VW_MESSAGE_SELECTION_CHANGED, &tl_window_function_selection_changed),
    fn_entry(VW_MESSAGE_ACTIVATE, &tl_window_function_activate),
    fn_entry(VW_MESSAGE_DEACTIVATE, &dw_dance_window_function_activate_change),
    {FN_END_KEY, nullptr},
};

// Both tables start without commands and are not const, because tl_time_line_install fills them
// from the lists above.
CM_COMMAND_TABLE_TYPE tl_time_line_selection_command_table = {
    0, 0, CM_TARGET_WINDOW, DC_KIND_DANCE, VW_WINDOW_KIND_TIMELINE, VW_LAYER_DOCUMENT, 1, 1, {}, nullptr};
CM_COMMAND_TABLE_TYPE tl_time_line_command_table = {
    0, 0, CM_TARGET_WINDOW, DC_KIND_DANCE, VW_WINDOW_KIND_TIMELINE, VW_LAYER_DOCUMENT, 1, 0, {}, nullptr};

// The command lists are put into the two tables before the tables are entered in the directory, so
// a lookup there finds them filled.
void tl_time_line_install() {
    tl_time_line_operations_install();
    vwt_function_table_install(VW_WINDOW_KIND_TIMELINE, tl_window_function_table);
    vit_function_table_install(TV_ITEM_KIND, tv_time_view_item_function_table);
    dnc_command_list_install(tl_time_line_selection_command_table, DNC_LIST_TIMELINE_SELECTION, selection_own);
    dnc_command_list_install(tl_time_line_command_table, DNC_LIST_TIMELINE, command_own);
    dnc_play_choice_install(VW_WINDOW_KIND_TIMELINE, [](int32_t, DT_DATA_HNDL) {
        return DNC_PLAY_CHOICE_TYPE{DW_PLAY_SELECTION, DNC_PLAY_TEXT_FRAMES};
    });
    ct_command_table_directory_install(CT_TL_TIME_LINE_SELECTION_COMMAND_TABLE, &tl_time_line_selection_command_table);
    ct_command_table_directory_install(CT_TL_TIME_LINE_COMMAND_TABLE, &tl_time_line_command_table);
}

// Accessors ----------------------------------------------------------------------------------------

int32_t tl_time_line_current_frame_get_f(int32_t window) {
    DW_DANCE_WINDOW_DATA_HNDL data = data_of(window);
    return data ? (*data)->current_frame : 0;
}

// Hands out the handle held in the window's data, not a duplicate, so it stays the window's to
// dispose of.
DT_DATA_HNDL tl_time_line_selection_get_f(int32_t window) {
    DW_DANCE_WINDOW_DATA_HNDL data = data_of(window);
    return data ? (*data)->selection : DT_DATA_HNDL();
}

DT_DATA_HNDL tl_time_line_data_active_get_f(int32_t window) {
    DW_DANCE_WINDOW_DATA_HNDL data = data_of(window);
    return data ? (*data)->data_active : DT_DATA_HNDL();
}

void tl_time_line_selection_show(int32_t window) {
    if (dn_dance_selection_count_get_f(tl_time_line_selection_get_f(window)) > 0)
        vi_view_item_send(window, TL_ITEM_TIME_VIEW, VI_MESSAGE_SHOW_SELECTION, nullptr);
}

// Stores the frame and redraws if it has changed, then makes sure that its column is in view. The
// second part runs for an unchanged frame too, so setting the same frame again brings it back
// after scrolling.
void tl_time_line_current_frame_set(int32_t window, int32_t frame) {
    DW_DANCE_WINDOW_DATA_HNDL data = data_of(window);
    tv_time_view_class* view = time_view_of(window);
    if (!data || !view) return;
    if ((*data)->current_frame != frame) {
        (*data)->current_frame = frame;
        vi_in_view_port(view, [&] {
            view->touch(nullptr);
            view->update(true);
        });
        frame_number_update(window);
    }
    gm_2d_rect_type content{}, bounds{};
    view->content_rect_get(&content);
    view->bounds_get(&bounds);
    const int32_t left = bounds.left + view->column_left_get_f(frame);
    const int32_t right = bounds.left + view->column_right_get_f(frame);
    const int16_t width = view->cell_width_get_f();
    if ((right > content.right || left < content.left) && width > 0) {
        // Puts the frame near the middle: with 600 pixels of cells and a width of 40, 15 columns
        // fit, and frame 100 makes 93 the first one. Near the start of the dance the value stops
        // at 0.
        const int32_t first = std::max<int32_t>(frame - ((content.right - content.left) / width) / 2, 0);
        view->scroll_value_set_f(VIC_AXIS_HORIZONTAL, first);
        view->touch(nullptr);
        frame_number_update(window);
    }
}

void tl_time_line_scroll_ranges_set(int32_t window) {
    if (tv_time_view_class* view = time_view_of(window)) view->scroll_ranges_set();
}

// Enters the view's port first, because the minimal update draws the highlight directly.
void tl_time_line_update_minimal(int32_t window, DT_DATA_HNDL before, DT_DATA_HNDL after, DT_DATA_HNDL active) {
    tv_time_view_class* view = time_view_of(window);
    if (!view) return;
    vi_in_view_port(view, [&] { tv_time_view_update_minimal(view, before, after, active); });
    frame_number_update(window);
}

// Window messages ------------------------------------------------------------------------------------

void tl_window_function_create(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE*) {
    window->text_size_set(TL_TEXT_SIZE);
    // The two calls report in opposite ways: the first returns true on success, the second a
    // nonzero value on failure.
    if (!dw_dance_window_data_create_f(window, nullptr) || dw_dance_window_data_active_create(window)) return;
    tv_time_view_class* view =
        tv_time_view_class::time_view_create_f(window, TL_ITEM_TIME_VIEW, 0, 0, -kBarSize, -kBarSize);
    if (!view) return;
    // The ranges end where the content ends: the last dancer at the bottom, the last frame at the
    // right edge, rather than alone at the top or left of an empty grid.
    view->scroll_initialize_e(TL_ITEM_VERTICAL_BAR, VIC_AXIS_VERTICAL, 0, -kBarSize, -kGrowBoxGap, 0, 0, kScrollRange,
                              0, view->cell_height_get_f());
    view->scroll_initialize_e(TL_ITEM_HORIZONTAL_BAR, VIC_AXIS_HORIZONTAL, -kBarSize, kHorizontalBarLeft, 0,
                              -kGrowBoxGap, 0, kScrollRange, 0, view->cell_width_get_f());
    // Both bars start with the provisional kScrollRange, and this replaces it with ranges taken
    // from the dance once both exist.
    view->scroll_ranges_set();
    fnv_frame_number_view::create_frame_number_view_f(window, TL_ITEM_FRAME_NUMBER, FNV_VIEW_KIND, -kBarSize, 0, 0,
                                                      kFrameNumberWidth, true, true, true, false);
    if (vic_view_item_class* zoom =
            zb_zoom_bar_item_create_f(vw_id_get_f(window), TL_ITEM_ZOOM_BAR, -kBarSize, kFrameNumberWidth, 0,
                                      kZoomBarRight, view->cell_width_get_f(), kZoomBarMin, kZoomBarMax, kZoomBarStep))
        vi_view_item_owner_item_set(zoom, TL_ITEM_TIME_VIEW);
}

// Text editing is ended first, while the window's data that it works on still exists. The control
// panel is touched only when disposing of the data returns true.
void tl_window_function_dispose(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE*) {
    const int32_t id = vw_id_get_f(window);
    dw_dance_window_text_edit_off(id);
    dw_dance_window_data_active_dispose(window);
    if (dw_dance_window_data_dispose(window)) cp_control_panel_touch();
}

void tl_window_function_activate(vwc_view_window_class*, VW_FUNCTION_PARAMETER_TYPE*) { cp_control_panel_update(); }

void tl_window_function_selection_size_get(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    DT_DATA_HNDL selection = tl_time_line_selection_get_f(vw_id_get_f(window));
    parameters->selection_size.result = selection ? dn_dance_selection_size_get_f(selection) : 0;
}

// The live cell width is written into a duplicate, so saving leaves the view's own record
// unchanged.
void tl_window_function_save(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    const int32_t id = vw_id_get_f(window);
    DT_DATA_HNDL record = parameters->save.record;
    if (tv_time_view_class* view = time_view_of(id)) {
        if (DT_DATA_HNDL copy = dt_data_duplicate_f(view->record_get_f().as<DT_DATA_HEADER_TYPE_STRUCT>())) {
            reinterpret_cast<TV_TIME_VIEW_TYPE*>(*copy)->cell_width = view->cell_width_get_f();
            // Once inserted, the copy belongs to the saved record. Only a failed insert leaves it
            // here to be disposed of.
            if (dt_data_element_hndl_insert_e(record, copy, -1)) dt_data_dispose(copy);
        }
    }
    dw_dance_window_save(id, record);
}

void tl_window_function_restore(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    const int32_t id = vw_id_get_f(window);
    DT_DATA_HNDL record = parameters->save.record;
    tv_time_view_class* view = time_view_of(id);
    DT_DATA_HNDL saved = dt_data_field_hndl_get_f(record, DT_DATA_KIND_TIME_VIEW);
    // The saved record is copied over the live one byte for byte, so it is accepted only at
    // exactly the same size. Otherwise the view keeps its present settings, and the shared window
    // data is still restored below.
    if (view && saved && view->record_get_f() &&
        mm_handle_size_get_f(saved) == mm_handle_size_get_f(view->record_get_f())) {
        dt_data_copy_e(saved, view->record_get_f().as<DT_DATA_HEADER_TYPE_STRUCT>());
        const int16_t width = (*view->record_get_f())->cell_width;
        // The width has to go through the setter to take effect. The layout is then recalculated,
        // and the zoom bar is set from the width the view ended up with.
        if (width > 0) view->cell_width_set(width);
        view->calculate_f();
        vi_view_item_value_set(vi_view_item_hndl_get_f(id, TL_ITEM_ZOOM_BAR), view->cell_width_get_f());
    }
    dw_dance_window_restore(id, record);
}

void tl_window_function_selection_changed(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE*) {
    window->touch(nullptr);
}

// Commands --------------------------------------------------------------------------------------------

uint8_t tl_command_function_view(int16_t command, intptr_t, int32_t window, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    vic_view_item_class* item = vi_view_item_hndl_get_f(window, TL_ITEM_TIME_VIEW);
    const int16_t view = view_of_command(command);
    if (phase == CM_PHASE_RUN) {
        tv_time_view_view_set(item, view);
        cm_commands_enable_handle();
    } else {
        cm_command_check_set(command, tv_time_view_view_get_f(item) == view);
    }
    return 1;
}

uint8_t tl_command_function_show_jumps_and_turns(int16_t command, intptr_t, int32_t window, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    tv_time_view_class* view = time_view_of(window);
    TV_TIME_VIEW_HNDL record = view ? view->record_get_f() : TV_TIME_VIEW_HNDL();
    if (!record) return 0;
    if (phase == CM_PHASE_RUN) {
        (*record)->show_jumps_and_turns = !(*record)->show_jumps_and_turns;
        // Showing jumps and turns can change the row height, so the layout is recalculated before
        // the height is used as the scroll step.
        view->calculate_f();
        view->scroll_increment_set(VIC_AXIS_VERTICAL, view->cell_height_get_f());
        view->touch(nullptr);
    }
    cm_command_check_set(command, (*record)->show_jumps_and_turns != 0);
    return 1;
}

uint8_t tl_command_function_command_function_drawing_style_f(int16_t command, intptr_t, int32_t window, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    // The command number becomes an index into kStyles, and this test keeps it within the array.
    // The third style command has index 2 and gives style 16.
    if (command < TL_COMMAND_STYLE_FIRST || command > TL_COMMAND_STYLE_LAST) return 0;
    tv_time_view_class* view = time_view_of(window);
    TV_TIME_VIEW_HNDL record = view ? view->record_get_f() : TV_TIME_VIEW_HNDL();
    if (!record) return 0;
    const int16_t style = kStyles[command - TL_COMMAND_STYLE_FIRST];
    const int16_t current = tv_time_view_drawing_style_get_f(view);
    if (phase == CM_PHASE_RUN) {
        if (style != current) {
            // The record may be shorter than the current structure and end before drawing_style.
            // It is grown to include that field first, and if growing fails the style is not
            // written.
            dt_data_fixed_size_expand_if_needed_f(
                record.as<DT_DATA_HEADER_TYPE_STRUCT>(),
                int32_t(offsetof(TV_TIME_VIEW_TYPE, drawing_style) + sizeof(int16_t)));
            if (!em_error_occurred_f()) (*record)->drawing_style = style;
        }
        view->touch(nullptr);
        cm_commands_enable_handle();
    } else {
        cm_command_check_set(command, style == current);
    }
    return 1;
}
