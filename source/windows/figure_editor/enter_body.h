// Entering a body: from a dance to the pose of one dancer at one frame. A double click on a
// dancer (stage, timeline, camera), commands 31 and 62, or a stance open (or reuse) a figure
// editor for each selected dancer at the selected frame; the functions here also keep open
// figure editors in step with the dance and carry an edited pose back into it as a body key.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "platform/graphics_manager.h"
#include "skeleton/joint_values.h"

enum : int16_t {
    EB_COMMAND_FIGURE_EDITOR = 31,
    EB_COMMAND_NEW_FIGURE_EDITOR = 62,
};
// The several-dancers question's answers: cancel, the first dancer only (else all).
constexpr int16_t EB_ANSWER_CANCEL = 2, EB_ANSWER_FIRST = 3;

// Opens or reuses a figure editor for each dancer of the selection (the caller keeps it): at
// the stage window's current frame when the source (-1 none) is a stage window, else at the
// selection's start. new_window forces a new editor per dancer; interactive brings them to the
// front and asks before entering several dancers (otherwise only the first is entered).
// Stops at the first recorded error; answers whether one was recorded.
bool dn_dance_enter_body_e(int32_t document, int32_t source_window, DT_DATA_HNDL selection, bool new_window,
                           bool interactive);
// A new figure editor on the selection's first dancer at its start, which it takes; -1 (the
// selection disposed) when the dancer has no pose there or the window cannot be made.
int32_t dn_dancer_edit_body_create_f(int32_t document, int32_t source_window, DT_DATA_HNDL selection);
// A figure editor reopened from a saved window record: a copy of its saved dance selection
// (kind 6) opened with dn_dancer_edit_body_create_f, then moved and sized to the rectangle and
// laid out. The window id; -1 without a saved selection or when the editor cannot be made.
int32_t dw_dance_window_edit_body_create_and_open(int32_t document, DT_DATA_HNDL saved, const gm_2d_rect_type* rect);
// Every figure editor of the document goes to the frame and loads its dancer's pose there.
void dn_dance_enter_body_current_frame_set(int32_t document, int32_t window, int32_t frame);
// The editor's dancer's pose at the editor's frame becomes the pose under edit; nothing
// without a dancer or a pose.
void dn_dance_enter_body_frame_edit_begin(int32_t document, int32_t editor);
// Reloads the editor's pose from the dance (after an undo or another window's edit).
void dn_dance_enter_body_current_frame_update(int32_t document, int32_t editor);
// The pose, normalised, becomes the body key of the selection's dancers at its start (one undo
// step); the windows of the document redraw body angles. Whether an error was recorded.
bool dn_dance_frame_assume_from_enter_body_e(int32_t document, int32_t editor, SJV_VALUES_HNDL values,
                                             DT_DATA_HNDL selection);

// 31, 62, target a window: enabled while the window's selection names a dancer; opens figure
// editors on the selection (62: new ones). 31 is checked in a figure editor.
uint8_t dn_command_function_dance_enter_body(int16_t command, intptr_t parameter, int32_t window, char phase);

// For the file commands: whether the dance has a dancer (its id into *dancer); a figure
// editor on the dancer at frame 0, not interactive. The latter answers the error state.
bool dn_dance_first_dancer_get_f(int32_t dance, int32_t* dancer);
bool dn_dance_enter_body_dancer_e(int32_t dance, int32_t dancer);
