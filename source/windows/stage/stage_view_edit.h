// The editable stage view of the stage window: a click picks dancers or the key marks of their
// floor paths into the window's own dance selection (shift adds and toggles), a double click
// asks for the figure editor, and a drag moves the picked dancers (or their path keys) over the
// floor as one undoable move (command 69), locked to one axis with shift. Its current frame and
// selection are the window's.
#pragma once

#include <cstdint>

#include "playback/stage_drag.h"
#include "stage/stage_view.h"

constexpr int32_t SVE_ZOOM_RATIO_SIZE = 600;
constexpr int32_t SVE_CLICK_SETTLE_TICKS = 10; // a press is held this long before a drag
constexpr int32_t SVE_TOGGLE_HOLD_TICKS = 35;  // a shift-click released within this long toggles
constexpr int16_t SVE_CURSOR_DRAG = 2;
constexpr int16_t SVE_COMMAND_ENTER_BODY = 31;
constexpr float SVE_METRES_PER_UNIT = 100.0f; // floor points are centimetres

// The click as the click handling sees it.
struct SV_CLICK_PARAMETERS_TYPE {
    int32_t modifiers;
    gm_2d_point_type point; // window-local
    int32_t time;           // ticks
};

// One drag of the dancers over the floor (on the click handling's stack).
struct SV_DRAG_TYPE {
    gm_2d_point_type press;
    gm_2d_point_type last_mouse;
    gm_3d_point_type last_floor; // floor units (centimetres)
    uint8_t not_moved;           // 1 until the mouse leaves the press point
    float rotation_x, rotation_y;
    int16_t sin_x, sin_y, cos_x, cos_y;
    uint8_t move_x, move_y, move_z; // the axes that may change, set at the first movement
    uint32_t idle_ticks;            // of the mouse samples
    uint8_t paths;                  // path keys move over their ranges
    int32_t window;                 // the stage window, whose fields follow a lone dancer
};

class sve_stage_view_edit_class : public svc_stage_view_class {
public:
    // An editable view (continuous play and control-panel updates on, zoom-ratio size 600 x
    // 600) in parent; null (the half-made view disposed) after an error.
    static sve_stage_view_edit_class* stage_view_edit_create_f(ve_view_class* parent, int16_t id, int16_t top,
                                                               int16_t left, int16_t bottom, int16_t right);
    // Enabled and visible: the click handling with the view current; otherwise handled.
    bool click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    // A press on a dancer or path is the click; else the child panels, else the 3D view's pan
    // while the button is held; a click on nothing released at once empties the selection.
    int32_t mouse_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    // Empties a non-empty selection and tells the window and the dance's other windows.
    void clear_selection();

    int32_t current_frame_get_f() override;
    bool display_with_attributes_get_f() override;
    DT_DATA_HNDL selection_get_f() override;
};

// A screen point (window-local) to the floor point under it, in floor units; the caller's point
// is changed on the way (its vertical offset from the origin undone for the view's tilt).
void sv_stage_from_screen_point_get(gm_2d_point_type* point, gm_3d_point_type* floor, float rotation_x,
                                    float rotation_y);
// Runs a drag of the selection's dancers at the frame through the dance's tracking, each empty
// range widened to one frame; 2 when the button is already up, 3 without a copy of the selection.
int16_t sv_stage_view_dance_frame_track(vic_view_item_class* item, dn_key_action_function action, intptr_t data,
                                        int32_t data_kind, DT_DATA_HNDL selection, int32_t frame);
// The click handling: picking, selection, double click and drag. False when nothing was hit
// (or while playing).
bool sv_stage_view_function_click_f(sve_stage_view_edit_class* view, const SV_CLICK_PARAMETERS_TYPE* click);
// One step of a move drag (the drag record is the caller value): 2 released without moving,
// 1 released after moving, 4 or 0 when the mouse stayed, else 0 after moving the copy.
int16_t sv_ky_action_function_move(DN_ANIMATE_PARAMETERS_STRUCT* parameters);
