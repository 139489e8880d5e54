// What a dance window keeps in its window-save record (its dance selection and channel array),
// and the editing of the dancers' text notes in timeline and stance edit windows: the window
// holds a text edit, its own copy of the selection naming the dancer and the note's start
// frame, and the dancer's notes record (kind 33) while a note is edited; a stored note is one
// undoable step (command 77).
#pragma once

#include <cstdint>

#include "view_framework/view_old.h"
#include "dt_data/dt_data.h"
#include "platform/text_edit.h"

constexpr int16_t DW_COMMAND_NOTE = 77;
constexpr int32_t DW_NOTE_TEXT_OFFSET = 16; // the note's text follows its element header

// ---- saved state ----
// Inserts at the front of the record a copy of the window's selection (kind 6) and then, when
// it has one, of its channel array (kind 19); what was inserted before an error stays.
void dw_dance_window_save(int32_t window, DT_DATA_HNDL record);
// Copies the record's kind-6 and kind-19 children into the window's selection and channels;
// the notes channel is always active afterwards.
void dw_dance_window_restore(int32_t window, DT_DATA_HNDL record);

// ---- note editing ----
// A click on a note box: opens the note (text rectangle, view rectangle) for editing, storing
// the one edited before, or passes the click to the open one. The caller keeps its selection.
void dw_dance_window_text_edit_click(int32_t window, const gm_2d_rect_type* text_rect,
                                     const gm_2d_rect_type* view_rect, gm_2d_point_type point,
                                     DT_DATA_HNDL note_selection, DT_DATA_HNDL notes, bool extend);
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
