// Walk… (command 172, and shift+Insert): for every selected dancer a modal dialog shows the six
// walk parameters as rows in their priority order (each row chooses its parameter among those
// from it onward, and sets its value by field or slider within what the rows above allow),
// the walk's options, and a preview panel that plays the walk generated into the dancer. OK
// keeps the walk over the dancer's selected frames; Cancel puts the dancer back as it was. The
// walked dancers make one undoable step, and the dance grows to hold the walk.
#pragma once

#include <cstdint>

#include "dt_data/dt_data.h"
#include "view_framework/dialog.h"
#include "view_framework/panel.h"

class cmb_combo_box_class;
class fte_float_edit_view_class;
class gdc_gaitor_dancer_class;
class prc_parameter_class;
class slv_slider_view_class;

constexpr int16_t GTD_COMMAND_WALK = 172;
constexpr int32_t GTD_TEMPLATE = 3401;
constexpr int32_t GTD_ROW_TEMPLATE = 3403;
constexpr int16_t GTD_ROW_KIND = 17;
// The title's format (item 0, the dancer's name), and the note alert offered below 1800
// frames a minute (1 raise the rate, 2 cancel, 3 walk at the dance's rate).
constexpr int16_t GTD_STRING_LIST_TITLE = 3410;
constexpr int16_t GTD_ALERT_FRAME_RATE = 3410;
constexpr int32_t GTD_WALK_FRAME_RATE = 1800;
// The error of list 3750 (the walk generator's) when OK finds a row's field holding no number
// within its range, naming the row's parameter.
constexpr int32_t GTD_ERROR_TYPED_OUT_OF_RANGE = 5;

enum : int16_t {
    GTD_ITEM_START_STEP = 3,
    GTD_ITEM_END_STEP = 4,
    GTD_ITEM_START_LEG = 5,
    GTD_ITEM_TURN_FIRST_STEP = 6,
    GTD_ITEM_IMPORTANT_ONLY = 7,
    GTD_ITEM_ROW_PLACE = 8,
    GTD_ITEM_PREVIEW = 9,
    GTD_ITEM_ROW_FIRST = 1000,
};
enum : int16_t {
    GPP_ITEM_MENU = 1,
    GPP_ITEM_VALUE = 2,
    GPP_ITEM_SLIDER = 3,
    GPP_ITEM_UNITS = 4,
    GPP_ITEM_MINIMUM = 5,
    GPP_ITEM_MAXIMUM = 6,
    GPP_ITEM_UNITS_ALONE = 7,
};
// What a row tells the dialog: its value changed (the value), or its menu chose a parameter
// (the parameter's id).
constexpr int32_t GPP_MESSAGE_VALUE = 0;
constexpr int32_t GPP_MESSAGE_PARAMETER = 1;
constexpr int32_t GTD_PARAMETER_COUNT = 6;

class gtd_gaitor_dialog_class;

// One parameter row.
class gpp_gaitor_param_pnl_class : public pnl_panel_class {
public:
    // A row from its template at the bounds in the dialog, showing the parameter; null (the
    // half-made row disposed) after an error.
    static gpp_gaitor_param_pnl_class* param_panel_create_f(gtd_gaitor_dialog_class* parent, int16_t id, int16_t top,
                                                            int16_t left, int16_t bottom, int16_t right,
                                                            prc_parameter_class* parameter);
    prc_parameter_class* current_parameter_get_f() const { return parameter_; }
    // Null does nothing; another parameter rebuilds the menu; the items are refreshed always.
    void current_parameter_set(prc_parameter_class* parameter);
    // The menu: the current parameter's name and those after it in the order, the first chosen.
    void menu_set_up();

    // 1 the menu (one empty row per parameter), 2 a number field, 3 a slider 0..its width.
    bool item_create_f(int16_t n) override;
    // The value with its range, units and digits; the slider and limits only for a range.
    // The error state.
    bool item_values_set_e();
    // The menu chooses a parameter (message 1 to the dialog); the slider and a valid typed
    // value become the parameter's value (message 0). Otherwise 1.
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;
    // Left after typing, the field shows the value as the other rows show theirs.
    void keyboard_child_left(ve_view_class* child) override;

private:
    gtd_gaitor_dialog_class* dialog_ = nullptr;
    prc_parameter_class* parameter_ = nullptr;
    cmb_combo_box_class* menu_ = nullptr;
    fte_float_edit_view_class* field_ = nullptr;
    slv_slider_view_class* slider_ = nullptr;
};

class gtd_gaitor_dialog_class : public dtd_data_dialog_class {
public:
    // Over the document, the dancer's selection (the caller's, made empty after the walk on
    // OK) and the walk generator bound to the dancer (not owned).
    gtd_gaitor_dialog_class(int32_t document, DT_DATA_HNDL selection, gdc_gaitor_dancer_class* gaitor);
    // Runs the dialog for the dancer over its entry in the selection; the walk is pasted under
    // the stamp (the walk step's, one for all its dancers). True when the user kept a walk;
    // false after Cancel or when the walk cannot be set up (an error then recorded).
    static bool do_f(int32_t document, DT_DATA_HNDL dancer, DT_DATA_HNDL selection, int32_t first_parameter,
                     int32_t stamp);
    // The dialog made and shown over a walk generator set up for the dancer, not yet run; null
    // after an error.
    static gtd_gaitor_dialog_class* create_f(int32_t document, DT_DATA_HNDL dancer, DT_DATA_HNDL selection,
                                             gdc_gaitor_dancer_class* gaitor);

    gdc_gaitor_dancer_class* gaitor_dancer_obj_get_f() const { return gaitor_; }
    prc_parameter_class* parameter_get_by_name_f(const char* name);
    prc_parameter_class* parameter_get_by_id_f(int32_t id);
    // The index-th of the priority order, from its head.
    prc_parameter_class* parameter_get_by_index_f(int16_t index);
    int32_t parameter_count_get_f() const { return GTD_PARAMETER_COUNT; }
    // The row at a place in the order (0 first), or null.
    gpp_gaitor_param_pnl_class* row_get_f(int32_t index) const;
    pnl_panel_class* preview_panel_get_f() const { return panel_; }
    bool walk_ready_get_f() const { return walk_ready_; }
    bool parameters_changed_get_f() const { return parameters_changed_; }

    // Generates the walk into the dancer when something changed since the last one (always
    // from the dancer as the dialog found it); whether a walk is ready.
    bool walk_generate_f();

    // The preview panel and the parameter rows below item 8. The error state.
    bool create_e() override;
    bool item_create_f(int16_t n) override;
    // The check boxes from the walk generator.
    bool item_values_set_e() override;
    // The check boxes into the walk generator, and its parameters into the engine.
    bool item_values_store_f() override;
    // The preview asks for a walk (refused when none can be made); OK generates first and
    // stays open when that fails, then leaves the dancer's selection empty just after the
    // walk; a row's value refreshes the rows below it, a row's menu moves the chosen parameter
    // up to that row. Any change asks for a new walk.
    int32_t childs_message_f(ve_view_class* sender, int32_t message, intptr_t value) override;
    // The preview's selection, then the data dialog.
    void dispose() override;

private:
    gdc_gaitor_dancer_class* gaitor_ = nullptr;
    DT_DATA_HNDL selection_{};
    DT_DATA_HNDL preview_selection_{};
    pnl_panel_class* panel_ = nullptr;
    gpp_gaitor_param_pnl_class* rows_[GTD_PARAMETER_COUNT] = {};
    bool walk_ready_ = false;
    bool parameters_changed_ = true;
    int32_t document_ = -1;

    void preview_stop();
    // Turns the preview to see the walk just made (frames long) from the side, framed whole.
    void preview_frame(DT_DATA_HNDL dancer, int32_t frames);
    void rows_refresh(int32_t first);
    void parameter_move(prc_parameter_class* parameter, int32_t place);
    bool accept_f();
};

// 172, target a window with a selection: below 1800 frames a minute alert 3410 offers to raise
// the dance's rate first (or to cancel); then the walk step over the window's selection, one
// undoable step named Walk, and the dance lengthened to hold it. Off without a selected dancer.
uint8_t de_dance_edit_command_function_walk(int16_t command, intptr_t parameter, int32_t window, char phase);
// The walk step: for each selected dancer in document order, the joint map from the human
// figure confirmed in its editor when the figure needs one, then the walk dialog. Walked
// dancers make the document's last step under one stamp. All or none: a map not confirmed
// (cancelled, or an editor that answers neither) stops the step, and that or an error takes
// back the dancers walked before, leaving nothing to undo. Whether an error is pending.
bool de_dance_edit_walk(int32_t document, DT_DATA_HNDL selection, bool from_timeline);

// Registers Walk…'s row in the lists of the windows that offer it.
void dnc_walk_command_rows_install();
