// Selecting in a grid of cells, rows for dancers (row r is the dancer with id r) and columns
// for frames, as the timeline's time view and the stance edit view lay a dance out: dragging
// out a selection, drawing one (self-erasing, with the text of its frame range), scrolling it
// into view; the stance edit window's selection; and taking a deleted dancer out of the
// selections of its dance's windows. A grid is its item, cell width W and height H, the left
// x of its columns and the top y of its rows, and its bounds; the first visible column and
// row are the item's scroll values.
#pragma once

#include <cstdint>
#include <functional>

#include "view_framework/view_old.h"
#include "dt_data/dt_data.h"

// Draws (toggles the picture of) a selection while it is dragged.
using ds_selection_toggle_function = std::function<void(DT_DATA_HNDL selection)>;

// Tracks the mouse from a press at the point until it comes up and replaces the selection by
// the cells dragged over (Shift extends from the far end of the present range and rows); true
// when it changed. The selections are drawn clipped to the bounds with the range text in the
// range rectangle (may be null). The number of frames is not used.
bool ds_dance_selection_click_f(vic_view_item_class* item, DT_DATA_HNDL selection, gm_2d_point_type point,
                                int16_t cell_width, int16_t cell_height, int16_t cell_left, int16_t cell_top,
                                const gm_2d_rect_type* bounds, bool extend, const gm_2d_rect_type* range_rect,
                                int32_t number_of_frames);
// The same tracking with the drawing of the selections given; rows whose dancer is missing
// are left out when asked.
bool ds_dance_selection_track_f(vic_view_item_class* item, DT_DATA_HNDL selection, gm_2d_point_type point,
                                int16_t cell_width, int16_t cell_height, int16_t cell_left, int16_t cell_top,
                                const gm_2d_rect_type* bounds, bool extend, const ds_selection_toggle_function& toggle,
                                bool skip_missing_dancers);
// Draws the selection in highlight mode (a second call erases it) over the grid, clipped,
// all selected rows framed as one rectangle with the first one's frames; writes the range text
// ("first:last", or one frame for an insertion point) into the range rectangle (not null), or
// clears it for an empty selection.
void ds_dance_selection_draw(vic_view_item_class* item, DT_DATA_HNDL selection, int16_t cell_width, int16_t cell_height,
                             int16_t cell_left, int16_t cell_top, const gm_2d_rect_type* clip,
                             const gm_2d_rect_type* range_rect);
// The range text of a selection into text (64 bytes); empty for an empty selection.
void ds_dance_selection_range_text_get(DT_DATA_HNDL selection, char* text);
// Scrolls the item so that its window's selection is visible within the item less the insets.
void ds_dance_selection_show(vic_view_item_class* item, int16_t cell_width, int16_t cell_height, int16_t left_inset,
                             int16_t right_inset, int16_t top_inset, int16_t bottom_inset);
// The selection in the window's dance-window data block; null without one.
DT_DATA_HNDL ds_dance_selection_get_f(int32_t window);
// Window message 10 of the stance edit window: the length of its selection into the block.
void ds_dance_selection_window_function_selection_size_get(vwc_view_window_class* window,
                                                           VW_FUNCTION_PARAMETER_TYPE* parameters);
// Before a dancer is deleted: its figure editors close, it leaves every window's selection and
// later dancers' entries move up a row; the dance's stored selection is emptied; a document
// left without windows gets one.
void ds_dancer_delete_from_window_selections(int32_t document, int32_t dancer_id);
// After an undo or redo took dancers away: entries naming no dancer of the dance leave the
// selections of the document's windows (figure editors keep theirs), and each window whose
// selection lost one is told, so that no window goes on showing a dancer that is gone.
void ds_gone_dancers_from_window_selections(int32_t document);
