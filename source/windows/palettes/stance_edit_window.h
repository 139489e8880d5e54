// The stance edit window (kind 5): a palette's stances as a strip of cells, one per stance id
// (frame), each with its figure and its name below it. Cells are selected as a dance's frames
// are, so the dance commands (undo, assume, cut, copy, paste ...) act on the stances; a click on
// a name opens it for typing, and the name is stored, as one undoable step (command 76), when
// another name or the figures are clicked, Return is typed, the view loses the focus or the
// window's data is saved. The window keeps the dance-window data block; item 0 (kind 14) is the
// strip with a horizontal scroll bar (ids 0..200, a cell a step).
#pragma once

#include <cstdint>

#include "view_framework/view_old.h"
#include "core/command_manager.h"
#include "dt_data/dt_data.h"
#include "platform/text_edit.h"

constexpr int16_t SE_ITEM_STRIP = 0;
constexpr int16_t SE_ITEM_KIND_STRIP = 14;
constexpr int16_t SE_ITEM_VERTICAL_BAR = 1;
constexpr int16_t SE_ITEM_HORIZONTAL_BAR = 2;
constexpr int16_t SE_CELL_WIDTH = 65;
constexpr int32_t SE_SCROLL_RANGE = 200;

// The strip's data (its item data, a block owned by the item). Memory-only, so its fields keep
// their natural alignment.
struct SE_STANCE_EDIT_DATA_TYPE {
    int16_t cell_width;
    int16_t cell_height;         // the cell width and the title's height
    int16_t view;                // simple view of the figures
    te_text_edit_hndl text_edit; // the name being typed; null when none
    int32_t edited_id;           // its stance id; -1 none
};

using SE_STANCE_EDIT_DATA_HNDL = zv_handle<SE_STANCE_EDIT_DATA_TYPE>;

// ---- window messages (kind 5) ----
// The data block with a selection of the pseudo-dancer's frames 0 to 1 and its channels (the
// keys and the names); the strip with its two scroll bars.
void se_stance_edit_window_function_create(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters);
// Stores the name being typed.
void se_stance_edit_window_function_save_data(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters);
// Frees the data block with its selection and channels.
void se_stance_edit_window_function_dispose(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters);

// ---- the strip's messages (kind 14) ----
int32_t se_stance_edit_view_function_create(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t se_stance_edit_view_function_draw(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t se_stance_edit_view_function_click(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t se_stance_edit_view_function_key(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t se_stance_edit_view_function_idle(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t se_stance_edit_view_function_activate(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t se_stance_edit_view_function_deactivate(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t se_stance_edit_view_function_dispose(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
int32_t se_stance_edit_view_function_clear(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);

// The band of stance id `id` where its name is written (its cell's lower part); untouched
// without the document or the strip's data.
void se_stance_title_rect_get(vic_view_item_class* item, int32_t id, gm_2d_rect_type* rect);
// The names of the stances from id `first`, cell by cell from (left, top), each in its band of
// title_width x title_height, as far as the update rectangle reaches. The flag is not used.
void key_frame_text_draw(DT_DATA_HNDL pseudo_dancer, int32_t first, int16_t left, int16_t top, bool unused,
                         int16_t cell_width, int16_t title_width, int16_t title_height, const gm_2d_rect_type* update);
// The stance's name into name (40 bytes); false without data or a name.
bool se_stance_edit_name_get_f(int32_t document, int32_t id, char* name);
// Renames the stance as one undoable step (command 76) when the name differs (an identical
// name changes nothing); a failure leaves no undo step. The document's windows are updated from
// the window. The error state.
bool se_stance_edit_name_set_e(int32_t document, int32_t window, int32_t id, const char* name);
// Stores the typed name (at most 39 characters) of the strip's edited stance. The error state.
bool se_stance_edit_name_set_from_text_edit_e(vic_view_item_class* item);

extern CM_COMMAND_TABLE_TYPE se_stance_edit_command_table;
extern CM_COMMAND_TABLE_TYPE se_stance_edit_selection_command_table;

// The stance edit window's install: its window, item and command tables.
void se_stance_edit_window_install();
