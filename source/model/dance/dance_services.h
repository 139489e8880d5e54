// What the dance model asks of the layers above it: the dance windows, skeleton drawing and
// the platform's palette and text drawing. Their owners install them at start; until then
// every entry has a harmless default, so the dance model works on its own and without any
// window.
#pragma once

#include <cstdint>

#include "core/hook_table.h"
#include "core/ui_types.h"
#include "dance/dance_selection.h"
#include "dt_data/dt_data.h"
#include "quaternion/unit_quaternion.h"
#include "skeleton/joint_values.h"
#include "skeleton/skeleton_floor.h"

// Drawing modes of the figure drawing parameters.
constexpr int16_t SKD_MODE_DRAW = 1;
constexpr int16_t SKD_MODE_PICK = 2;

// The figure drawing parameters handed down when dancers are drawn or picked; the members the
// dance model reads and writes.
struct SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT {
    int16_t mode = SKD_MODE_DRAW; // 1 draw, 2 pick by click
    int16_t ghost = 0;            // 0 the frame, 1 the next location key, other the previous
    int16_t selected = 0;         // selected flag; the pick level in mode 2
    boolean show_names = 0;
    boolean paths = 0;
    boolean use_dancer_attributes = 0;
    int32_t style = 0; // bit 0x100: pinned to the floor
    int16_t color_scheme = 0;
    int16_t transfer_mode = 8;
    int16_t line_width_x = 1;
    int16_t line_width_y = 1;
    DT_DATA_HNDL joint_color_table; // not owned
    float figure_height = 0.0f;
    gm_2d_rect_type bounds{};           // the figure's bounds, accumulated by drawing
    GM_2D_POINT_SHORT_TYPE hit_point{}; // the point a pick tests
    boolean frame_flag_1 = 0;           // flags of the dance and stage drawing; figure drawing does not read them
    boolean frame_flag_2 = 0;
    gm_2d_rect_type view_bounds{}; // bounds of the view being drawn
    int32_t view_origin[3]{};      // the 3D view origin point
    int16_t sin_rotate_x = 0;      // the view's two rotations, sine and cosine x 16384
    int16_t sin_rotate_y = 0;
    int16_t cos_rotate_x = 16384;
    int16_t cos_rotate_y = 16384;
};

// Clears selected, show_names, ghost and use_dancer_attributes and zeroes the bounds; the other
// members keep what the caller put there. Nothing for null.
void skd_body_draw_params_default_set(SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* params);

struct DSV_DANCE_SERVICES_TYPE {
    // Windows: the dance's length changed; windows bring their frames and scroll ranges into
    // it. Default: nothing.
    void (*number_of_frames_changed)(int32_t document, int32_t frames);
    // Draws (mode 1) or hit-tests (mode 2) one dancer's body at a frame, leaving its bounds in
    // the parameters and, in mode 2, the pick level in `selected`. Default: nothing.
    void (*key_frame_do)(DT_DATA_HNDL dancer, int32_t frame, SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* params);
    // Draws the dancer's floor path. Default: nothing.
    void (*dancer_path_do)(DT_DATA_HNDL dancer, DT_DATA_HNDL selection, SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* params);
    // Whether long drawing should stop because the user is waiting. Default: false.
    bool (*redraw_interrupt)();
    // Colours in the application's palette. Default: 256.
    int16_t (*palette_size_get)();
    // Whether the screen (or the current port) shows exactly two colours. Default: false.
    bool (*two_colour_screen)();
    // Sets palette entry `index` to the colour and makes it the foreground colour. Default: nothing.
    void (*foreground_color_set)(int16_t index, const gm_color_type* colour);
    // Draws a dancer's short name centred under the bounds. Default: nothing.
    void (*dancer_name_draw)(const char* text, const gm_2d_rect_type* bounds, bool bold);
    // The dance windows of the document redraw what changed between the two selections in the
    // active channels (null: all); `window` is the window the edit came from, `update_kind`
    // -1 for a plain redraw. Default: nothing.
    void (*dance_windows_update_minimal)(int32_t document, int32_t window, DT_DATA_HNDL old_selection,
                                         DT_DATA_HNDL new_selection, int16_t update_kind, DT_DATA_HNDL active);
    // The same for one channel (data kind) only. Default: nothing.
    void (*dance_windows_update_data_kind)(int32_t document, int32_t window, DT_DATA_HNDL old_selection,
                                           DT_DATA_HNDL new_selection, int16_t update_kind, int32_t channel);
};
extern hk_hook_table<DSV_DANCE_SERVICES_TYPE> dsv_dance_services;
