// What a dance window keeps in its window-save record (its dance selection and channel array),
// and the editing of the dancers' text notes in timeline and stance edit windows: the window
// holds a text edit, its own copy of the selection naming the dancer and the note's start
// frame, and the dancer's notes record (kind 33) while a note is edited; a stored note is one
// undoable step (command 77).
#pragma once

#include <cstddef>
#include <cstdint>

#include "view_framework/view_old.h"
#include "dt_data/dt_data.h"
#include "platform/text_edit.h"

constexpr int16_t DW_COMMAND_NOTE = 77;
constexpr int32_t DW_NOTE_TEXT_OFFSET = 16; // the note's text follows its element header
constexpr int32_t DW_DATA_KIND_SAVE_VIEW = fourcc("WSSV");
constexpr int32_t DW_DATA_KIND_SAVE_SCROLL = fourcc("WSSS");
// The kind-31 scroll record of a stage window keeps its values in an older scale.
constexpr int32_t DW_STAGE_SCROLL_DIVISOR = 8, DW_STAGE_SCROLL_H = 200, DW_STAGE_SCROLL_V = 100;

#pragma pack(push, 2)
// The 3D view state of a window with a 3D view: the rotate bars' values (angle units as
// floats), the zoom bar's value and the current frame ('WSSV'; kind 32 keeps the zoom times the
// view's zoom ratio as a short), and the view's two scroll values ('WSSS' and kind 31).
struct WS_WINDOW_SAVE_VIEW_TYPE {
    DT_DATA_HEADER_TYPE_STRUCT data_header;
    int32_t zoom;
    float angle_x;
    float angle_y;
    int32_t frame;
};
struct WS_WINDOW_SAVE_VIEW_3_0_TYPE {
    DT_DATA_HEADER_TYPE_STRUCT data_header;
    int16_t zoom;
    float angle_x;
    float angle_y;
    int32_t frame;
};
struct WS_WINDOW_SAVE_SCROLL_TYPE {
    DT_DATA_HEADER_TYPE_STRUCT data_header;
    int32_t scroll_value_horizonal;
    int32_t scroll_value_vertical;
};
#pragma pack(pop)
static_assert(sizeof(WS_WINDOW_SAVE_VIEW_TYPE) == 100);
static_assert(sizeof(WS_WINDOW_SAVE_VIEW_3_0_TYPE) == 98);
static_assert(offsetof(WS_WINDOW_SAVE_VIEW_3_0_TYPE, angle_x) == 86);
static_assert(sizeof(WS_WINDOW_SAVE_SCROLL_TYPE) == 92);

// ---- saved state ----
// Inserts at the front of the record a copy of the window's selection (kind 6) and then, when
// it has one, of its channel array (kind 19); what was inserted before an error stays.
void dw_dance_window_save(int32_t window, DT_DATA_HNDL record);
// Copies the record's kind-6 and kind-19 children into the window's selection and channels;
// the notes channel is always active afterwards.
void dw_dance_window_restore(int32_t window, DT_DATA_HNDL record);

// ---- 3D view state ----
// Saves the selection and channels, then the view state of the window's 3D view item and its
// rotate-x, rotate-y and zoom bar items, in both generations of records; stops at an error.
void dw_dance_window_3d_save(int32_t window, DT_DATA_HNDL record, int16_t view_item, int16_t rotate_x_item,
                             int16_t rotate_y_item, int16_t zoom_item);
// Gives the window's 3D view back its angles, and, for a record of the window's own kind, its
// distance, frame and scrolls (from 'WSSV' and 'WSSS', else the older kinds 32 and 31).
void dw_dance_window_3d_restore(int32_t window, DT_DATA_HNDL record, int16_t view_item);
// Resets the window's view through its saved state: the angles (degrees), distance and scrolls.
void dw_dance_window_window_view_set(int32_t window, float angle_x, float angle_y, int32_t zoom, int32_t h_scroll,
                                     int32_t v_scroll);

// ---- note editing ----
// A click on a note box: opens the note (text rectangle, view rectangle) for editing, storing
// the one edited before, or passes the click to the open one. The caller keeps its selection.
void dw_dance_window_text_edit_click(int32_t window, const gm_2d_rect_type* text_rect, const gm_2d_rect_type* view_rect,
                                     gm_2d_point_type point, DT_DATA_HNDL note_selection, DT_DATA_HNDL notes,
                                     bool extend);
// Loads the edited note's text (empty when no note starts at its frame); the error state.
bool dw_dance_window_text_edit_read_e(int32_t window);
// Stores the edited text as the note at its frame, `length` frames long (0 keeps the stored
// length, 1 for a new note), with undo; an emptied note with length 0 is deleted, an unchanged
// one leaves the document alone. A failure rolls the step back. The error state.
bool dw_dance_window_text_edit_store_e(int32_t window, int32_t length);
// Stores and closes the note being edited; nothing when none is.
void dw_dance_window_text_edit_off(int32_t window);
// The note state's three parts (stage, timeline and stance edit windows; the text edit's
// getter answers for timelines and stance edit windows only).
void dw_dance_window_text_edit_hndl_set(int32_t window, te_text_edit_hndl text_edit);
te_text_edit_hndl dw_dance_window_text_edit_hndl_get_f(int32_t window);
void dw_dance_window_text_selection_hnld_set(int32_t window, DT_DATA_HNDL selection);
DT_DATA_HNDL dw_dance_window_text_selection_hnld_get_f(int32_t window);
void dw_dance_window_text_data_hndl_set(int32_t window, DT_DATA_HNDL notes);
DT_DATA_HNDL dw_dance_window_text_data_hndl_get_f(int32_t window);
// Window message 17: the note being edited is stored before the document is saved or printed.
void dw_dance_window_function_save_data(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters);
