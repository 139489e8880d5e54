// The pictures window (kind 9): a picture sequence (file/picture_sequences.h) shown one frame
// at a time, frame f being picture (first picture id + f), played as an animation and copied
// to the clipboard frame by frame. An old-style window: its behaviour is its window function
// table, the item function table of its pictures view (item kind 25, item 0) and its command
// table. The window's user data is its record (kind 45).
#pragma once

#include <cstdint>

#include "view_framework/view_old.h"
#include "core/command_manager.h"
#include "dt_data/dt_data.h"
#include "file/file_manager.h"

constexpr int32_t PI_DATA_KIND_PICS_WINDOW = 45;
constexpr int16_t PI_ITEM_KIND_PICTURES_VIEW = 25;
constexpr int16_t PI_ITEM_PICTURES_VIEW = 0;
constexpr int16_t PI_ALERT_NO_PICTURES = 2600;
constexpr int16_t PI_FIRST_PICTURE_ID = 128;
constexpr int16_t PI_FIRST_PICTURE_ID_OLD = 1;

enum : int16_t {
    PI_COMMAND_CLOSE = 3,
    PI_COMMAND_COPY = 14,
    PI_COMMAND_ANIMATE = 20,
    PI_COMMAND_STOP = 21,
};

#pragma pack(push, 2)
struct PI_PICS_WINDOW_TYPE {
    DT_DATA_HEADER_TYPE_STRUCT data_header;
    int32_t current_frame; // from 0
    int32_t number_of_frames;
    int32_t unused;
    int16_t resource_file;    // the open sequence's reference
    int16_t first_picture_id; // 128 or 1
    FM_FILE_IDENTIFIER_TYPE file_identifier;
};
#pragma pack(pop)
static_assert(sizeof(PI_PICS_WINDOW_TYPE) == 364);
static_assert(offsetof(PI_PICS_WINDOW_TYPE, current_frame) == 84);
static_assert(offsetof(PI_PICS_WINDOW_TYPE, resource_file) == 96);
static_assert(offsetof(PI_PICS_WINDOW_TYPE, first_picture_id) == 98);
static_assert(offsetof(PI_PICS_WINDOW_TYPE, file_identifier) == 100);
using PI_PICS_WINDOW_HNDL = zv_handle<PI_PICS_WINDOW_TYPE>;

// Opens the picture sequence in a pictures window, or selects the window that already shows
// it; the second value is not read. A folder without picture 128 or 1 shows note alert 2600
// and leaves the user's cancel (silent); a folder that cannot be read is a platform error.
// Returns whether an error is pending.
bool pi_pics_file_open(const FM_FILE_IDENTIFIER_TYPE* file, int16_t ignored);

// The window's frame count and current frame (0 without a pictures window).
int32_t pi_pics_window_number_of_frames_get_f(int32_t window);
int32_t pi_pics_window_current_frame_get_f(int32_t window);
// Stores the frame; the window is drawn at once when active, else invalidated.
void pi_pics_window_current_frame_set(int32_t window, int32_t frame);
// The first pictures window other than `excluded` showing the sequence; -1 when none.
int32_t pi_pics_window_find(int32_t excluded, int16_t resource_file);

// ---- window messages (kind 9) ----
void pi_pics_window_function_create(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters);
void pi_pics_window_function_dispose(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters);
void pi_pics_window_function_save(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters);
void pi_pics_window_function_restore(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters);
extern const FN_TABLE_RECORD_TYPE pi_window_function_table[];

// ---- item messages (kind 25) ----
// The current frame's picture at the view's top left, scaled down (never up) to fit the view
// with its proportions kept; a missing picture draws nothing.
int32_t pi_pics_view_function_draw(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
// While animating: the next frame when it is due at the frame rate new dances get (the
// preferences'); at the end the animation wraps to frame 0 with the preference
// continuous_play, else stops back at the frame it started from.
int32_t pi_pics_view_function_idle(vic_view_item_class* item, VW_FUNCTION_PARAMETER_TYPE* parameters);
extern const FN_TABLE_RECORD_TYPE pi_pics_window_view_item_function_table[];

// ---- commands (target: the front pictures window) ----
// 3: closes the window.
uint8_t pi_pics_view_command_function_close(int16_t command, intptr_t parameter, int32_t window, char phase);
// 14: the current frame's picture onto the clipboard as 'PICT'.
uint8_t pi_pics_view_command_function_copy(int16_t command, intptr_t parameter, int32_t window, char phase);
// 20 / 21: starts / stops the animation.
uint8_t pi_pics_view_command_function_animate(int16_t command, intptr_t parameter, int32_t window, char phase);
uint8_t pi_pics_view_command_function_stop(int16_t command, intptr_t parameter, int32_t window, char phase);
extern CM_COMMAND_TABLE_TYPE pi_pics_window_command_table;

// The pictures window's install, at start and in tests: its window and item function tables
// and its command table.
void pi_pics_window_install();
// The operations the dance windows reach this kind through (window_operations.h); called by the install.
void pi_pics_window_operations_install();
