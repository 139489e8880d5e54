// Dance playback on screen: the frame step that the frame animation loop calls for a playing
// dance (take the frame due at the clock, evaluate every dancer, draw them back to front into
// the off-screen frame, report each dancer's screen rectangle) and the calls that run a
// playing pass. The playback state and its clock are the dance model's (dance/dance_animate.h).
#pragma once

#include <cstdint>

#include "core/hook_table.h"
#include "dance/dance_animate.h"
#include "platform/graphics_manager.h"

// What playback needs of the windows: the control panel showing the frame that plays, and the
// playing window's labels and its dance's other windows following it. The control panel and
// the dance windows install them; until then nothing is shown.
struct DA_PLAYBACK_WINDOW_HOOKS {
    void (*control_panel_frame_number_change)(int32_t window, int32_t frame);
    void (*playing_frame_show)(int32_t window, int32_t frame);
};
extern hk_hook_table<DA_PLAYBACK_WINDOW_HOOKS> da_playback_window_hooks;

// Whether playing dancers leave trails (toggled by the smear command).
extern uint8_t da_smear_flag;

// One entry of the depth table: dancers farther away are drawn first.
struct DA_DANCER_DEPTH_TABLE_TYPE {
    int16_t element;
    float depth;
};
// Greater depth first.
int da_depth_table_qsort_compare(const void* a, const void* b);

// Copies the drawing parameters in, raises the restart flag and runs one playing pass; the
// animator's status (3 for a null playback).
int16_t dn_dance_animate_f(int32_t document, DT_DATA_HNDL animate_data,
                           const SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* params);
// Runs the frame animation loop over the drawing parameters' view rectangle with one object
// per dancer until the playback stops, then pauses it; errors raised meanwhile are shown and
// cleared. The animator's status.
int16_t da_dance_animate_f(DT_DATA_HNDL animate_data);
// The frame function of a playing dance (caller: the animate data's handle number): 2 when
// a user event is waiting, else the frame step at the clock time.
int16_t da_dance_animate_foreground_function(intptr_t animate_data, DT_DATA_HNDL objects);
// Whether a user event waits (asked at most every 10 ticks; never in a redraw pass); when one
// does, the clock stops.
bool daf_event_available(DT_DATA_HNDL animate_data);
// The frame step at a clock time, drawing into the current port (objects may be null): the
// frame due is evaluated and drawn, each dancer's rectangle stored. 0 show, 1 the end was
// reached, 2 stop, 3 an error is pending, 5 the last frame was drawn.
int16_t daf_dance_animate_frame_f(DT_DATA_HNDL animate_data, DT_DATA_HNDL objects, int32_t time);
// Draws one dancer as evaluated, growing the drawing parameters' bounds rectangle around it.
void daf_dancer_draw(int32_t k, int32_t time, DA_DANCER_ANIMATE_DATA_TYPE_STRUCT* element, DT_DATA_HNDL animate_data);
// Keeps the control panel's frame number current while playing (at most every 5 ticks unless
// a restart or a recording asks), and at the same times, unless recording, the playing
// window's labels and the windows that follow it.
void da_foreground_task(DT_DATA_HNDL animate_data, int32_t time, int32_t previous_frame);
