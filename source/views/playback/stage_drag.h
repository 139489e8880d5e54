// Dragging dancers on a stage: a one-frame copy of the selected dancers follows the mouse
// through the frame animation loop while a key action of the stage view changes it; only when
// the drag is accepted does the changed channel go back into the dance, as one undoable
// command: 69 a move ('KYLf'), 70 a turn (15), 71 a height ('KYHf').
#pragma once

#include <cstdint>

#include "dance/dance_services.h"
#include "dance/stage_floor.h"
#include "dt_data/dt_data.h"
#include "playback/animator.h"

class vic_view_item_class;

enum : int16_t {
    DN_COMMAND_DRAG_MOVE = 69,
    DN_COMMAND_DRAG_TURN = 70,
    DN_COMMAND_DRAG_HEIGHT = 71,
};
// Statuses of a drag (the animator's): 1 accepted, 2 released without moving, 3 failed.
constexpr int16_t DN_TRACK_ACCEPTED = 1;
constexpr int16_t DN_TRACK_CLICK = 2;
constexpr int16_t DN_TRACK_FAILED = 3;
// What the key action answers for a step with nothing new to show.
constexpr int16_t DN_TRACK_SKIP = AN_STATUS_SKIP;

struct DN_ANIMATE_PARAMETERS_STRUCT;
// Changes the copy from the mouse: 0 show it and go on, 4 nothing new, anything else ends.
using dn_key_action_function = int16_t (*)(DN_ANIMATE_PARAMETERS_STRUCT* parameters);

// What the key action gets on every step (memory only, on the tracker's stack).
struct DN_ANIMATE_PARAMETERS_STRUCT {
    dn_key_action_function key_action;
    intptr_t caller_value;                        // the stage view's own value
    SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* params; // draws each copied dancer
    int32_t dancer_count;
    DT_DATA_HNDL copy;      // the one-frame dance copy (kind 2, its dancers array 18)
    DT_DATA_HNDL selection; // the dragged dancers
    vic_view_item_class* view_item;
    int32_t frame;
    int32_t state; // 1 on the first step; the key action clears it
};

// The command an accepted drag of the channel records; 0 for other kinds.
int16_t dn_dance_track_command_get_f(int32_t data_kind);
// Runs one drag of the selected dancers at the frame over rect: the copy is taken within
// each dancer's selected range when `within_selection`, which for a turn (kind 15) also writes
// the location channel back under the same stamp. Accepted: the channel written under the
// document's next stamp, the command recorded, the other windows updated. The animator's
// status; 3 when the copy cannot be made (nothing changed).
int16_t dn_dance_track_f(vic_view_item_class* view_item, int32_t document, int32_t frame, DT_DATA_HNDL selection,
                         dn_key_action_function key_action, intptr_t caller_value, an_background_function background,
                         SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* params, const gm_2d_rect_type* rect, int32_t data_kind,
                         bool within_selection);
// The drag's frame function: the key action, then every copied dancer drawn at the frame, its
// rectangle (grown by 2) stored as object j.
int16_t dn_dance_track_animate_foreground_function(intptr_t parameters, DT_DATA_HNDL objects);

// Pans a 3D view by its stage floor: a press on the floor's outline as the view shows it (the
// cosines and sines of the view's rotations about x and y in 2.14; an edge-on floor is taken
// within 6 pixels of its thin outline) follows the mouse until the release, moving the view's
// scroll values against it. Whether the press was on the floor (false without a floor); the
// last three values are not used.
bool dw_dance_window_stage_drag_f(vic_view_item_class* item, const gm_2d_point_type* point, SF_STAGE_FLOOR_HNDL floor,
                                  int16_t cos_x, int16_t sin_x, int16_t cos_y, int16_t sin_y, int16_t depth, int16_t,
                                  int16_t, int16_t);
