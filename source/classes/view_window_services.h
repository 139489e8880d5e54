// The view windows as the window placements, the file commands and the Window menu use them:
// making, opening and saving windows, their kind, document, layer, title, place and
// visibility. The view framework installs its windows at start; until then the defaults act
// as a program without windows (none is made or found, a missing window has kind and layer
// -1, closing every window of a kind succeeds). Windows are view-window ids (0..69); -1 is none.
#pragma once

#include <cstdint>

#include "core/hook_table.h"
#include "core/ui_types.h"
#include "dt_data/dt_data.h"

struct VW_VIEW_WINDOW_SERVICES {
    // A new window of `kind` for `document` (-1 none) at the screen rectangle, titled (an empty
    // title: the window's own), hidden; -1 when not made (error on the stack).
    int32_t (*window_create_f)(int16_t kind, int32_t document, const gm_2d_rect_type* rect, const char* title);
    // A window of `kind` for `document` at `rect` whose view restores its state from the
    // placement record; -1 when not made.
    int32_t (*window_open_f)(int16_t kind, int32_t document, const gm_2d_rect_type* rect, DT_DATA_HNDL placement);
    // Lets the window's view store its state into the placement record; returns the error state.
    bool (*window_save_e)(int32_t window, DT_DATA_HNDL placement);
    // Restores the window's view from a placement record.
    void (*window_restore)(int32_t window, DT_DATA_HNDL placement);
    void (*window_dispose)(int32_t window);
    int16_t (*window_kind_get_f)(int32_t window);     // -1 for no window
    int32_t (*window_document_get_f)(int32_t window); // -1 when it has none
    int16_t (*window_layer_get_f)(int32_t window);    // -1 for no window
    // The window's title into out (256 bytes); empty for no window.
    void (*window_title_get)(int32_t window, char* out);
    void (*window_title_set)(int32_t window, const char* title);
    // The window's screen rectangle (content, global); untouched for no window.
    void (*window_screen_rect_get)(int32_t window, gm_2d_rect_type* rect);
    bool (*window_visible_f)(int32_t window);
    void (*window_show)(int32_t window);
    void (*window_select)(int32_t window);
    // Sizes the window to fit its contents.
    void (*window_resize)(int32_t window);
    // Switches the window's drawing off or back on.
    void (*window_drawing_set)(int32_t window, bool enabled);
    // The display name of a window kind into out (256 bytes).
    void (*window_kind_name_get)(int16_t kind, char* out);
    // Closes every window of a kind, asking where allowed; false when the user cancelled.
    bool (*window_close_all_f)(int16_t kind, bool can_cancel);
    // Whether windows of the kind can be made (the part of the program showing them exists).
    bool (*window_kind_available_f)(int16_t kind);
};
extern hk_hook_table<VW_VIEW_WINDOW_SERVICES> vw_view_window_services;
