// The camera window (window kind 15): a dance in 3D through an animation view, with rotate bars
// for x and y, a zoom bar, two scroll bars that pan and the frame number. A member of the dance
// window family: it follows the current frame and selection of the dance's other windows, plays
// the dance on request and saves its state with the document ('WS30' records).
#pragma once

#include <cstdint>

#include "camera/animation_view.h"
#include "dance_windows/dance_window.h"

enum : int16_t {
    ACW_ITEM_VIEW = 0,
    ACW_ITEM_ROTATE_X = 1,
    ACW_ITEM_ROTATE_Y = 2,
    ACW_ITEM_VERTICAL_SCROLL = 3,
    ACW_ITEM_HORIZONTAL_SCROLL = 4,
    ACW_ITEM_ZOOM = 8,
    ACW_ITEM_FRAME_NUMBER = 14,
};
constexpr int32_t ACW_ZOOM_MIN = -200000, ACW_ZOOM_MAX = 50000, ACW_ZOOM_STEP = 300;
// The right drag, the wheel and the zoom bar zoom evenly in the camera's distance to the stage's
// centre, from the far end of the range to half a unit before the centre, which an even ratio
// cannot reach. The range goes on past it for zoom to fit (dancers behind the centre) and the
// zoom keys, and figure drags scale by the whole range.
constexpr int32_t ACW_ZOOM_NEAREST = AMV_DISTANCE_AT_CENTRE - 1000;
// The zoom bar's thumb spans 16 units to half a unit: a whole travel zooms 32 times, some 3 per
// cent a pixel, so that a zoom can be aimed at; further off, the first arrow and the drags go on.
constexpr int32_t ACW_ZOOM_FARTHEST = AMV_DISTANCE_AT_CENTRE - 32000;
constexpr int32_t ACW_SCROLL_RANGE = 4000;
// The vertical bar starts where the view's own pan starts (-1 unit at 0.01 a step): a bar at
// another value moved the view at the first scroll or restore.
constexpr int32_t ACW_SCROLL_START_VERTICAL = -100;
constexpr int16_t ACW_TEXT_SIZE = 9;
constexpr int32_t ACW_WINDOW_SAVE_ID = fourcc("WS30");
// Play modes as the play command gives them: 2 plays a selection longer than one frame.
constexpr int16_t ACW_PLAY_SELECTION = 2;

// A dance window whose main child renders.
class arw_animation_render_window_class : public dwc_dance_window_class {
public:
    // ---- operations added, in slot order ----
    // The renderer of the main child; null without one.
    virtual llri_low_level_renderer_intf* main_renderer_get_f();
    // Binds the renderer to the main child.
    virtual void main_renderer_set(llri_low_level_renderer_intf* renderer);
};

class acw_animation_camera_window_class : public arw_animation_render_window_class {
public:
    // The view, a new empty selection, the scroll bars, the bars (x at -10 degrees, zoom 5000
    // in -200000..50000), the frame number and the document's screen settings. Errors stay on
    // the stack; a missing view or bar ends it early.
    bool create_e() override;
    void moved() override;
    // 'AMVC' from the view cleans up after playback, 'VWAS' starts it, 'VWAP' stops it. 0.
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;
    // The other windows of the dance follow the view's selection.
    void childs_selection_changed(ve_view_class* child, ve_view_class* sender, intptr_t value) override;
    // The record gets the id 'WS30', then the window, the dance window state and the 3D state.
    bool save_e(DT_DATA_HNDL record) override;
    bool restore_e(DT_DATA_HNDL record) override;

    DT_DATA_HNDL dance_selection_get_f() override;
    void dance_selection_set(DT_DATA_HNDL selection) override;
    void dance_selection_change(DT_DATA_HNDL selection) override;
    // The view shows the frame (redrawn whole); the frame number too when there is a selection.
    void frame_set(int32_t frame) override;
    // frame_set, command enabling and the view drawn at once.
    void frame_change(int32_t frame) override;
    DT_DATA_HNDL stage_floor_get_f() override;
    DT_DATA_HNDL joints_selection_get_f() override;
    v3c_view_3d_class* view_3d_get_f() override;

    amv_animation_view_class* animation_view_get_f() const { return view_; }
    int32_t frame_before_playback_get_f() const { return frame_before_playback_; }
    // Plays from the current frame to one past the last key frame (from 0 at or past the
    // second-to-last frame); mode 2 with a selection longer than one frame plays it. False only
    // when the whole screen was refused.
    bool animate_start_f(int16_t mode, DT_DATA_HNDL selection, bool whole_screen);
    // Stops playing, keeping the frame reached.
    void animate_stop();
    // After playback: the screen settings again and every window on the frame to show.
    void animate_cleanup(DT_DATA_HNDL animate_data);
    // The view renders with the settings.
    void render_settings_hndl_change(DT_DATA_HNDL settings);
    void retained_objects_clear();

private:
    amv_animation_view_class* view_ = nullptr;
    int32_t frame_before_playback_ = 0;
};

// The kind's class: a new, uncreated camera window.
vwc_view_window_class* acw_animation_camera_window_class_new_f();
// The camera window (kind 15) as its class; null for other windows.
acw_animation_camera_window_class* acw_camera_window_get_f(int32_t window);
// The operations the dance windows reach this kind through (window_operations.h); called by the install.
void acw_camera_operations_install();
// Clears the retained objects of every camera window of the document, front to back.
void acw_animation_camera_windows_retained_objects_clear(int32_t document);
