// The stage window (window kind 2): a dance on its stage through the editable stage view, with
// rotate bars for x and y and a zoom bar, scroll bars, a height bar and a turn bar, the frame
// number strip, the stage info panel listing the dancers with their keys at the current frame,
// and four number fields for the location, height and turn of a lone selected dancer. An
// old-style window (its messages go to sg_window_function_table) of its own class; it keeps the
// dance-window data block: current frame, selection, the frame shown when playing started,
// channels. Its commands stand in three command tables for window kind 2.
#pragma once

#include <cstdint>

#include "core/command_manager.h"
#include "dt_data/dt_data.h"
#include "view_framework/view_old.h"

class sve_stage_view_edit_class;

enum : int16_t {
    SG_ITEM_VIEW = 0,
    SG_ITEM_VERTICAL_SCROLL = 1,
    SG_ITEM_HORIZONTAL_SCROLL = 2,
    SG_ITEM_FRAME_NUMBER = 3,
    SG_ITEM_ROTATE_X = 4,
    SG_ITEM_ROTATE_Y = 5,
    SG_ITEM_ZOOM = 6,
    SG_ITEM_HEIGHT_BAR = 7,
    SG_ITEM_TURN_BAR = 8,
    SG_ITEM_STAGE_INFO = 9,
    SG_ITEM_LINE = 10,
    SG_ITEM_HEIGHT = 11,
    SG_ITEM_TURN = 12,
    SG_ITEM_X = 13,
    SG_ITEM_Z = 14,
    SG_ITEM_ICON_HEIGHT = 15,
    SG_ITEM_ICON_TURN = 16,
    SG_ITEM_ICON_LOCATION = 17,
};
constexpr int16_t SG_STAGE_LINE_KIND = 27;
constexpr int16_t SG_TEXT_SIZE = 9;
constexpr int32_t SG_DISTANCE = 15000;
constexpr int32_t SG_ZOOM_MIN = 400, SG_ZOOM_MAX = 500000, SG_ZOOM_STEP = 400;
constexpr int16_t SG_BARS_FULL_HEIGHT = 238; // taller windows keep the bars' fixed lengths
constexpr int16_t SG_WINDOW_BACKGROUND_ACTIVE = 27, SG_WINDOW_BACKGROUND_INACTIVE = 28;
constexpr float SG_FIELD_RANGE = 1000.0f;
constexpr int16_t SG_FIELD_DIGITS = 2;

// Stage commands.
enum : int16_t {
    SG_COMMAND_SELECT_ALL = 17,
    SG_COMMAND_VIEW_FRONT = 44,
    SG_COMMAND_VIEW_TOP = 45,
    SG_COMMAND_VIEW_SIDE = 46,
    SG_COMMAND_VIEW_RESET = 81,
    SG_COMMAND_VIEW_BACK = 83,
    SG_COMMAND_PATHS = 89,
    SG_COMMAND_STYLE_STICKS = 126, // ... 130
    SG_COMMAND_STYLE_LAST = 130,
    SG_COMMAND_VIEW_BOTTOM = 143,
    SG_COMMAND_VIEW_OTHER_SIDE = 144,
    SG_COMMAND_PATHS_ALL = 250,
    SG_COMMAND_HUMAN_MODEL = 256,
};
constexpr int16_t SG_HUMAN_MODEL_BIT = 512;

// ---- the dance window family's view of the window (window id; -1 or another kind: nothing) ----
DT_DATA_HNDL sg_stage_selection_get_f(int32_t window);
int32_t sg_stage_current_frame_get_f(int32_t window);
// Moves the window to the frame (the playback, while playing), then fits the selection to it:
// each entry becomes [frame, frame + 1), or with paths shown and shift held widens to hold it.
void sg_stage_current_frame_set(int32_t window, int32_t frame);
// Goes to the selection's start when it differs, then tells the window its selection changed.
void sg_stage_selection_show(int32_t window);
void sg_stage_paths_flag_set(int32_t window, uint8_t flag);
uint8_t sg_stage_paths_flag_get_f(int32_t window);
void sg_stage_display_with_attributes_set(int32_t window, bool flag);
bool sg_stage_display_with_attributes_get_f(int32_t window);
// Plays from the current frame to the last key frame (from 0 when at or past it); mode 2 with a
// selection of more than one frame plays the selection. The bars and fields hide meanwhile.
void sg_stage_animate_start(int32_t window, int16_t mode, DT_DATA_HNDL selection, bool whole_screen);
// Stops playing; every window of the dance goes to the frame reached.
void sg_stage_animation_stop(int32_t window);
// After playing: the bars and the info come back, the selection is shown again.
void sg_stage_animate_cleanup(int32_t window);
// The end of a playing step of the window's view: while still playing the window takes the
// frame reached; else playback stops and every window goes to that frame (or, unless the
// preferences stop at the last frame, back to the frame playing started from).
void sg_stage_playback_step_end(int32_t window, bool playing, int32_t frame);
// After an edit of the dance: the stage and the info redrawn, the fields refilled, the frame
// strip redrawn while paths show.
void sg_stage_update(int32_t window);
// The window's editable stage view; null without one.
sve_stage_view_edit_class* sg_stage_view_get_f(int32_t window);
// Shows the dancer's value of the field's kind at the frame in one of the number fields (11 to
// 14) with its units.
void sg_stage_field_show(int32_t window, DT_DATA_HNDL dancer, int32_t frame, int16_t field);
// The operations the dance windows reach this kind through (window_operations.h); called by the install.
void sg_stage_operations_install();

class sg_stage_window_class : public vwo_view_window_old_class {
public:
    // Foreground 1 on window background 27 (28 while inactive).
    void color_setup() override;
    // A number field (11 to 14) told of typing sets its value as a key at the current frame:
    // repeated typing in one field is one undo step. 'SVCC' from the view ends playing. 0.
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;
    // One field: its units and the dancer's value of the kind at the frame with `digits` decimals.
    void edit_view_setup(DT_DATA_HNDL dancer, int32_t frame, int16_t item, int32_t value_kind, int16_t digits,
                         double units);
    // All four fields from the selection's first dancer at the current frame; the typing stamp
    // is forgotten.
    void edit_values_set();
    // A field left (Tab, Return, a press elsewhere in the window) shows the value as stored.
    void keyboard_child_left(ve_view_class* child) override;
    // Return or Enter in a field leaves it; otherwise the base.
    bool key(int32_t character, int32_t key_code, int32_t modifiers, int32_t time) override;
    // A press away from the field being typed in leaves it first.
    int32_t mouse_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    // The stamp of the last typed value (0: none).
    int32_t typed_stamp_get_f() const { return typed_stamp_; }

private:
    // The selection's first dancer; null when none.
    DT_DATA_HNDL dancer_get_f();
    // Whether a number field has the keys.
    bool field_typing_f() const;

    int32_t typed_stamp_{};
    // The field that reported a typed value last, shared by every stage window.
    static int16_t typed_field_;
};

// The kind's class.
vwc_view_window_class* sg_stage_window_class_new_f();

// ---- window messages ----
void sg_window_function_create(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters);
void sg_window_function_dispose(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters);
void sg_window_function_selection_size_get(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters);
void sg_window_function_activate(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters);
// The bars down the right edge: fixed lengths above 238 pixels, else thirds of the height - 16.
void sg_window_function_resize(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters);
void sg_window_function_selection_changed(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters);
// The view record, the selection and channels, the bars' values, the frame and the scrolls.
void sg_window_function_save(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters);
// The same back; a view record of another size (an older program's) is ignored.
void sg_window_function_restore(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters);
extern const FN_TABLE_RECORD_TYPE sg_window_function_table[];

// ---- commands (window id target; phases above 1 answer 255) ----
// 44, 45, 46, 83, 143, 144: simple views 0, 2, 1, 3, 5, 4; 81: back to 10 degrees down.
uint8_t sg_stage_command_function_view(int16_t command, intptr_t parameter, int32_t window, char phase);
// 89: paths on and off; 250: paths of every dancer or of the selected ones.
uint8_t sg_stage_command_function_paths(int16_t command, intptr_t parameter, int32_t window, char phase);
// 126..130: drawing styles 8, 2, 16, 4, 1 (the human-model variant kept); 256: the variant,
// only with the outline style.
uint8_t sg_stage_command_function_body_style(int16_t command, intptr_t parameter, int32_t window, char phase);
extern CM_COMMAND_TABLE_TYPE sg_stage_command_table;
extern CM_COMMAND_TABLE_TYPE sg_stage_selection_command_table;
extern CM_COMMAND_TABLE_TYPE sg_stage_command_control_table;

// The stage window's install, at start and in tests: its class and window table (kind 2), the
// item tables of the stage line (27), the stage info (22) and the height bars (12), and its
// three command tables.
void sg_stage_install();
