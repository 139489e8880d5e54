// Pieces of the window layer shared with the dialogs, which make host windows of their own.
#pragma once

#include <cstdint>

#include "host/screen/screen.h"
#include "platform/graphics_manager.h"

// Ticks with no input after which a headless run is taken to have finished its script: its
// modal loops and mouse tracking then end instead of waiting forever.
constexpr uint32_t WM_HEADLESS_IDLE_LIMIT = 3600;
constexpr uint32_t WM_TRACK_WAIT_TICKS = 10;

// A port over the host window's content, its global origin set; null when it cannot be made.
hg_port* wm_host_window_port_create_f(int32_t host_window);
// Whether nobody is there to answer: a run without a display, or one SIGTERM is ending.
bool wm_nobody_to_answer_f();
// Whether that many idle ticks mean no more input can come (headless backend only; at once
// when nobody can answer).
bool wm_input_ended_f(uint32_t idle_ticks);
// Follows the mouse from start (global) until the button is released, calling moved (may be
// null) with every new position; answers the last position.
hs_point wm_mouse_track(hs_point start, void (*moved)(hs_point at, void* data), void* data);
// The host frame and boxes a window style is drawn with.
void wm_style_frame_get(int16_t style, hs_frame_kind* frame, uint16_t* boxes);
