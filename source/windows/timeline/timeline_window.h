// The timeline window (kind 4): one row per dancer, one column per frame. An old-style window
// whose behaviour is its window function table and two command tables; it keeps the dance
// window data block (current frame, selection, channels, note editing) and holds the time
// view (item 0), its two scroll bars (items 1 and 2), the frame number view (item 3) and the zoom
// bar of its cell width (item 4).
#pragma once

#include <cstdint>

#include "view_framework/view_old.h"
#include "core/command_manager.h"
#include "dt_data/dt_data.h"

constexpr int16_t TL_ITEM_TIME_VIEW = 0;
constexpr int16_t TL_ITEM_VERTICAL_BAR = 1;
constexpr int16_t TL_ITEM_HORIZONTAL_BAR = 2;
constexpr int16_t TL_ITEM_FRAME_NUMBER = 3;
constexpr int16_t TL_ITEM_ZOOM_BAR = 4;
constexpr int16_t TL_TEXT_SIZE = 9;

// Timeline commands.
enum : int16_t {
    TL_COMMAND_KEY_FRAME = 137,
    TL_COMMAND_VIEW_FRONT = 44,
    TL_COMMAND_VIEW_TOP = 45,
    TL_COMMAND_VIEW_SIDE = 46,
    TL_COMMAND_VIEW_BACK = 83,
    TL_COMMAND_VIEW_BOTTOM = 143,
    TL_COMMAND_VIEW_OTHER_SIDE = 144,
    TL_COMMAND_SHOW_JUMPS_AND_TURNS = 84,
    TL_COMMAND_STYLE_FIRST = 126, // 126..130
    TL_COMMAND_STYLE_LAST = 130,
    TL_COMMAND_INSERT = 59,
    TL_COMMAND_PASTE_FILE = 169,
};

// ---- accessors (window id) ----
int32_t tl_time_line_current_frame_get_f(int32_t window);
// Null without the window's data block.
DT_DATA_HNDL tl_time_line_selection_get_f(int32_t window);
DT_DATA_HNDL tl_time_line_data_active_get_f(int32_t window);
// Scrolls the time view to the selection when it names a dancer.
void tl_time_line_selection_show(int32_t window);
// Makes the frame current (redrawing the time view at once when it changed) and scrolls it
// into view, centred, when its column is not wholly visible.
void tl_time_line_current_frame_set(int32_t window, int32_t frame);
// Redraws what an edit changed between the two selections in the active channels, and the
// frame number view.
void tl_time_line_update_minimal(int32_t window, DT_DATA_HNDL before, DT_DATA_HNDL after, DT_DATA_HNDL active);
// The time view's scroll ranges follow the document's dancers and frames: they end where the
// content ends (the last dancer's row at the bottom, the last frame at the right edge).
void tl_time_line_scroll_ranges_set(int32_t window);

// ---- window messages (kind 4) ----
void tl_window_function_create(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters);
void tl_window_function_dispose(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters);
// Message 1: the floating control panel refreshed for the newly active timeline.
void tl_window_function_activate(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters);
void tl_window_function_selection_size_get(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters);
void tl_window_function_save(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters);
void tl_window_function_restore(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters);
void tl_window_function_selection_changed(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters);
extern const FN_TABLE_RECORD_TYPE tl_window_function_table[];

// ---- command handlers ----
// 44, 45, 46, 83, 143, 144: the simple view of the cell bodies.
uint8_t tl_command_function_view(int16_t command, intptr_t parameter, int32_t window, char phase);
// 84: bodies raised by their heights and turned by their turns.
uint8_t tl_command_function_show_jumps_and_turns(int16_t command, intptr_t parameter, int32_t window, char phase);
// 126..130: the skeleton drawing style of the cell bodies.
uint8_t tl_command_function_command_function_drawing_style_f(int16_t command, intptr_t parameter, int32_t window,
                                                             char phase);
extern CM_COMMAND_TABLE_TYPE tl_time_line_selection_command_table;
extern CM_COMMAND_TABLE_TYPE tl_time_line_command_table;

// The timeline's install, at start and in tests: its window and item function tables and its
// two command tables.
void tl_time_line_install();
// The operations the dance windows reach this kind through (window_operations.h); called by the install.
void tl_time_line_operations_install();
