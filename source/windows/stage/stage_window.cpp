/*
 * Builds and runs the stage window: its 3D view with rotate, zoom and scroll bars, the number
 * fields for a lone picked dancer, and its commands. sg_stage_install registers the factory,
 * message tables and command lists that lead into the rest. Current frame and selection live in
 * the window's data record, which the view, the fields and the playing code reach through the
 * sg_stage_ functions. Playing hides the fields and side bars, and sg_stage_animate_cleanup brings
 * the window back afterwards. A number typed into a field goes through childs_message_f into the
 * dancer as an undoable edit.
 */
#include "stage/stage_window.h"

#include <algorithm>
#include <cstring>

#include "control_panel/control_panel_window.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/utilities.h"
#include "dance/dance.h"
#include "dance/dance_animate.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dance_windows/dance_command_lists.h"
#include "dance_commands/dance_commands.h"
#include "dance_commands/mirror_dialog.h"
#include "dance_commands/walk_dialog.h"
#include "dance_commands/snap_commands.h"
#include "dance_commands/dancer_commands.h"
#include "dance_commands/clipboard_commands.h"
#include "dance_windows/dance_window.h"
#include "dance_windows/dance_window_state.h"
#include "dance_windows/dance_window_commands.h"
#include "figure_editor/body_commands.h"
#include "dance_windows/dance_windows.h"
#include "dance_windows/frame_number_view.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "edit_motion/edit_bracket.h"
#include "platform/interface_colors.h"
#include "stage/height_bar.h"
#include "stage/stage_info.h"
#include "stage/stage_view_edit.h"
#include "view_framework/handle_view.h"
#include "view_framework/numeric_edits.h"
#include "view_framework/simple_controls.h"
#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"
#include "movies/movie_backgrounds.h"
#include "widgets/arrow_bar_item.h"
#include "widgets/rotate_bar.h"
#include "widgets/zoom_bar.h"

// Item id of the field that last wrote a value, one for the whole class. It counts only while
// typed_stamp_ is not 0; childs_message_f compares both before it takes back the previous typed
// value.
int16_t sg_stage_window_class::typed_field_ = -1;

namespace {

// Thickness of the bars along the right and bottom edges. Negated, it is a position measured back
// from the far edge, so a top of -16 with a bottom of 0 is a strip along the bottom.
constexpr int16_t kStageBar = 16;
constexpr int16_t kWindowAxisX = 0, kWindowAxisY = 1, kWindowAxisZ = 2;
constexpr int32_t kStageScrollRange = 32000;
// The bars down the right edge at full height: rotate bar to 90, zoom bar 89..174, scroll bar from 173.
constexpr int16_t kRotateEnd = 90, kZoomTop = 89, kZoomEnd = 174, kScrollTop = 173;
// stage_items_show walks the ids from first to last without a gap, so the number fields and their
// icons must keep ids inside this span to be shown and hidden together.
constexpr int16_t kFieldsFirst = SG_ITEM_HEIGHT, kFieldsLast = SG_ITEM_ICON_LOCATION;

// Ties a number field to the dancer value it edits and to the command set on the document when a
// typed value is written.
struct stage_field {
    int16_t item;
    int32_t value_kind;
    int16_t command;
    bool units; // shown in the preferences' units
};
// X and Z share command 69, the one a drag over the floor uses, so typing a place and dragging to
// it count as the same kind of edit.
constexpr stage_field kStageFields[] = {{SG_ITEM_X, DRF_VALUE_X, 69, true},
                                        {SG_ITEM_Z, DRF_VALUE_Z, 69, true},
                                        {SG_ITEM_HEIGHT, DRF_VALUE_ALTITUDE, 71, true},
                                        {SG_ITEM_TURN, DRF_VALUE_TURN, 70, false}};

struct stage_view_command {
    int16_t command, view;
};
// The view numbers do not follow the order of the commands (top is 2, side is 1), hence a lookup
// instead of a subtraction.
constexpr stage_view_command kStageViews[] = {{SG_COMMAND_VIEW_FRONT, 0},  {SG_COMMAND_VIEW_TOP, 2},
                                              {SG_COMMAND_VIEW_SIDE, 1},   {SG_COMMAND_VIEW_BACK, 3},
                                              {SG_COMMAND_VIEW_BOTTOM, 5}, {SG_COMMAND_VIEW_OTHER_SIDE, 4}};
// Indexed by the command less SG_COMMAND_STYLE_STICKS: command 128 gives index 2 and style 16. The
// order must stay that of the commands.
constexpr int16_t kStageStyles[] = {8, 2, 16, 4, 1}; // commands 126..130

// Null for an id that is no number field; callers also use this as the test for whether an item is
// one.
const stage_field* stage_field_of(int16_t item) {
    for (const stage_field& f : kStageFields)
        if (f.item == item) return &f;
    return nullptr;
}

// An empty handle for a window of another kind, so the accessors below can take whatever window id
// they are given and test the result.
DW_DANCE_WINDOW_DATA_HNDL stage_data_of(int32_t window) {
    return vw_view_window_kind_get_f(window) == VW_WINDOW_KIND_STAGE ? dw_dance_window_data_hndl_get_f(window)
                                                                     : DW_DANCE_WINDOW_DATA_HNDL();
}

sg_stage_window_class* stage_window_of(int32_t window) {
    return dynamic_cast<sg_stage_window_class*>(vw_view_window_obj_get_f(window));
}

void stage_item_touch(int32_t window, int16_t item) {
    vi_view_item_touch(vi_view_item_hndl_get_f(window, item), nullptr);
}

// Both ends are included; a single item is shown or hidden by passing its id twice.
void stage_items_show(int32_t window, int16_t first, int16_t last, bool shown) {
    for (int16_t id = first; id <= last; ++id) {
        vic_view_item_class* item = vi_view_item_hndl_get_f(window, id);
        if (shown)
            vi_view_item_show(item);
        else
            vi_view_item_hide(item);
    }
}

// The playing bars and info show or hide together.
void stage_play_items_show(int32_t window, bool shown) {
    for (int16_t id : {SG_ITEM_HEIGHT_BAR, SG_ITEM_TURN_BAR, SG_ITEM_STAGE_INFO})
        stage_items_show(window, id, id, shown);
}

double stage_units() { return pf_preferences_units_get_f(); }

// False as well when there is no preferences record, in which case a finished play goes back to
// the frame it was started from.
bool stage_preference_stop_at_last_frame() {
    DT_DATA_HNDL record = pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES);
    return record && (*record.as<PF_PREFERENCES_TYPE>())->stop_at_last_frame;
}

// The command functions here answer just two phases: enable, which sets the check mark and says
// whether the command is available, and run, which carries it out.
uint8_t stage_phase_check(char phase) { return phase == CM_PHASE_ENABLE || phase == CM_PHASE_RUN ? 1 : 0; }

// One function serves several commands and tells them apart by the number it is passed. The entry
// with -1 closes the list and must stay last.
const CM_COMMAND_ENTRY_TYPE stage_own[] = {
    {SG_COMMAND_VIEW_RESET, sg_stage_command_function_view, 1, 0},
    {SG_COMMAND_VIEW_FRONT, sg_stage_command_function_view, 1, 0},
    {SG_COMMAND_VIEW_TOP, sg_stage_command_function_view, 1, 0},
    {SG_COMMAND_VIEW_SIDE, sg_stage_command_function_view, 1, 0},
    {SG_COMMAND_VIEW_BACK, sg_stage_command_function_view, 1, 0},
    {SG_COMMAND_VIEW_BOTTOM, sg_stage_command_function_view, 1, 0},
    {SG_COMMAND_VIEW_OTHER_SIDE, sg_stage_command_function_view, 1, 0},
    {SG_COMMAND_PATHS, sg_stage_command_function_paths, 1, 0},
    {SG_COMMAND_PATHS_ALL, sg_stage_command_function_paths, 1, 0},
    {DW_COMMAND_STYLE_STICKS, sg_stage_command_function_body_style, 1, 0},
    {DW_COMMAND_STYLE_EXTENTS, sg_stage_command_function_body_style, 1, 0},
    {DW_COMMAND_STYLE_OUTLINE, sg_stage_command_function_body_style, 1, 0},
    {DW_COMMAND_STYLE_CONTOURS, sg_stage_command_function_body_style, 1, 0},
    {DW_COMMAND_STYLE_GEOMETRY, sg_stage_command_function_body_style, 1, 0},
    {SG_COMMAND_HUMAN_MODEL, sg_stage_command_function_body_style, 1, 0},
    {BC_COMMAND_SAVE_SKELETON_FILE, bc_body_command_function_save_skeleton_file_f, 1, 0},
    {DNC_COMMAND_GHOST_PREVIOUS, dn_command_function_ghosts_previous, 1, 0},
    {DNC_COMMAND_GHOST_NEXT, dn_command_function_ghosts_next, 1, 0},
    {DNC_COMMAND_SHOW_NAMES, dn_command_function_show_names, 1, 0},
    {-1, nullptr, 0, 0},
};

} // namespace

// Activate and deactivate share one handler. The FN_END_KEY record ends the table, so new messages
// go above it.
const FN_TABLE_RECORD_TYPE sg_window_function_table[] = {
    fn_entry(VW_MESSAGE_CREATE, &sg_window_function_create),
    fn_entry(VW_MESSAGE_DISPOSE, &sg_window_function_dispose),
    fn_entry(VW_MESSAGE_SELECTION_SIZE, &sg_window_function_selection_size_get),
    fn_entry(VW_MESSAGE_RESIZE, &sg_window_function_resize),
    fn_entry(VW_MESSAGE_SELECTION_CHANGED, &sg_window_function_selection_changed),
    fn_entry(VW_MESSAGE_SAVE, &sg_window_function_save),
    fn_entry(VW_MESSAGE_RESTORE, &sg_window_function_restore),
    fn_entry(VW_MESSAGE_COLOR_MAP, &dw_dance_window_function_color_map_set),
    fn_entry(VW_MESSAGE_ACTIVATE, &dw_dance_window_function_activate_change),
    fn_entry(VW_MESSAGE_DEACTIVATE, &dw_dance_window_function_activate_change),
    {FN_END_KEY, nullptr},
};

// The three tables begin with no entries and are passed to dnc_command_list_install in
// sg_stage_install. The last one accepts a window in any layer, the other two one in the document
// layer.
CM_COMMAND_TABLE_TYPE sg_stage_command_table = {
    0, 0, CM_TARGET_WINDOW, DC_KIND_DANCE, VW_WINDOW_KIND_STAGE, VW_LAYER_DOCUMENT, 1, 0, {}, nullptr};
CM_COMMAND_TABLE_TYPE sg_stage_selection_command_table = {
    0, 0, CM_TARGET_WINDOW, DC_KIND_DANCE, VW_WINDOW_KIND_STAGE, VW_LAYER_DOCUMENT, 1, 1, {}, nullptr};
CM_COMMAND_TABLE_TYPE sg_stage_command_control_table = {
    0, 0, CM_TARGET_WINDOW, DC_KIND_DANCE, VW_WINDOW_KIND_STAGE, VW_LAYER_ANY, 1, 0, {}, nullptr};

namespace {

// With paths shown, a selection of more than one frame plays as selected; else from the frame.
DNC_PLAY_CHOICE_TYPE stage_play_choice(int32_t window, DT_DATA_HNDL selection) {
    if (sg_stage_paths_flag_get_f(window) != 0 && dn_dance_selection_size_get_f(selection) > 1)
        return {DW_PLAY_SELECTION, DNC_PLAY_TEXT_FRAMES};
    return {DW_PLAY_FRAMES, DNC_PLAY_TEXT_SELECTION};
}

} // namespace

vwc_view_window_class* sg_stage_window_class_new_f() { return new sg_stage_window_class; }

void sg_stage_install() {
    sg_stage_operations_install();
    vwt_class_function_new_install(VW_WINDOW_KIND_STAGE, sg_stage_window_class_new_f);
    vwt_function_table_install(VW_WINDOW_KIND_STAGE, sg_window_function_table);
    vit_function_table_install(SG_STAGE_LINE_KIND, sg_stage_line_item_function_table);
    vit_function_table_install(SI_STAGE_INFO_KIND, si_stage_info_item_function_table);
    vit_function_table_install(HB_HEIGHT_BAR_KIND, hb_height_bar_item_function_table);
    // Only this list has entries of the stage's own; the two after it pass null and rest on their
    // list kind alone.
    dnc_command_list_install(sg_stage_command_table, DNC_LIST_STAGE, stage_own);
    dnc_command_list_install(sg_stage_selection_command_table, DNC_LIST_STAGE_SELECTION, nullptr);
    dnc_command_list_install(sg_stage_command_control_table, DNC_LIST_STAGE_CONTROL, nullptr);
    dnc_play_choice_install(VW_WINDOW_KIND_STAGE, stage_play_choice);
    ct_command_table_directory_install(CT_SG_STAGE_COMMAND_TABLE, &sg_stage_command_table);
    ct_command_table_directory_install(CT_SG_STAGE_SELECTION_COMMAND_TABLE, &sg_stage_selection_command_table);
    ct_command_table_directory_install(CT_SG_STAGE_COMMAND_CONTROL_TABLE, &sg_stage_command_control_table);
}

// The dance window family's view ------------------------------------------------------------------

sve_stage_view_edit_class* sg_stage_view_get_f(int32_t window) {
    return dynamic_cast<sve_stage_view_edit_class*>(vi_view_item_hndl_get_f(window, SG_ITEM_VIEW));
}

// This is the window's own selection, not a copy: a change made through the handle, as in
// sg_stage_command_function_paths, changes what the window has picked.
DT_DATA_HNDL sg_stage_selection_get_f(int32_t window) {
    DW_DANCE_WINDOW_DATA_HNDL data = stage_data_of(window);
    return data ? (*data)->selection : DT_DATA_HNDL();
}

// Answers 0 for a window that is no stage window, which can't be told from a real frame 0.
int32_t sg_stage_current_frame_get_f(int32_t window) {
    DW_DANCE_WINDOW_DATA_HNDL data = stage_data_of(window);
    return data ? (*data)->current_frame : 0;
}

// Moves the window to a frame and makes the picked dancers' ranges follow. While playing, the
// frame goes to the running animation; otherwise the view is redrawn and the fields are refilled,
// which also ends a run of typing.
void sg_stage_current_frame_set(int32_t window, int32_t frame) {
    DW_DANCE_WINDOW_DATA_HNDL data = stage_data_of(window);
    sve_stage_view_edit_class* view = sg_stage_view_get_f(window);
    if (!data || !view) return;
    (*data)->current_frame = frame;
    if (DT_DATA_HNDL playing = svc_stage_view_animate_data_get_f(view)) {
        da_dance_animate_frame_set(playing, frame);
    } else {
        view->touch(nullptr);
        if (sg_stage_window_class* w = stage_window_of(window)) w->edit_values_set();
    }
    DT_DATA_HNDL selection = (*data)->selection;
    // Shift is read from the keyboard at the time of the call, not from an event, and has an
    // effect only while paths are shown.
    const bool widen = svc_stage_view_paths_flag_get_f(view) != SVC_PATHS_NONE && ut_shift_key_down_f();
    const int32_t n = dn_dance_selection_count_get_f(selection);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t id = dn_dance_selection_dancer_id_get_f(selection, i);
        int32_t start = frame, end = frame + 1;
        // Without widening, each range becomes the single frame: frame 25 gives 25 to 26. With it,
        // a range of 10 to 20 becomes 10 to 26 for frame 25, and 5 to 20 for frame 5.
        if (widen) {
            dn_dance_selection_get_f(selection, id, &start, &end);
            start = std::min(start, frame);
            // Widening to a later frame takes that frame in: ranges end one past their last frame.
            end = std::max(end, frame + 1);
        }
        dn_dance_selection_insert_e(selection, id, start, end);
    }
    stage_item_touch(window, SG_ITEM_FRAME_NUMBER);
    stage_item_touch(window, SG_ITEM_STAGE_INFO);
    cm_commands_enable_handle();
}

// Brings the window to the first frame of its selection, then announces the selection. The frame
// is written straight into the record, because sg_stage_current_frame_set would also rewrite the
// ranges of the selection being shown. An empty selection leaves the frame where it is.
void sg_stage_selection_show(int32_t window) {
    DT_DATA_HNDL selection = sg_stage_selection_get_f(window);
    if (!selection) return;
    const int32_t start = dn_dance_selection_start_get_f(selection);
    if (dn_dance_selection_count_get_f(selection) > 0 && start != sg_stage_current_frame_get_f(window)) {
        if (DW_DANCE_WINDOW_DATA_HNDL data = stage_data_of(window)) (*data)->current_frame = start;
        vw_view_window_touch(window, nullptr);
    }
    vw_view_window_selection_changed(window);
}

void sg_stage_paths_flag_set(int32_t window, uint8_t flag) {
    svc_stage_view_paths_flag_set(sg_stage_view_get_f(window), flag);
}

uint8_t sg_stage_paths_flag_get_f(int32_t window) {
    return svc_stage_view_paths_flag_get_f(sg_stage_view_get_f(window));
}

// The flag is kept in the view's record, which the save handler copies, so it is stored with the
// window.
void sg_stage_display_with_attributes_set(int32_t window, bool flag) {
    svc_stage_view_class* view = sg_stage_view_get_f(window);
    if (SV_STAGE_VIEW_HNDL record = view ? view->record_get_f() : SV_STAGE_VIEW_HNDL())
        (*record)->display_with_attributes = flag ? 1 : 0;
}

bool sg_stage_display_with_attributes_get_f(int32_t window) {
    svc_stage_view_class* view = sg_stage_view_get_f(window);
    return view && view->display_with_attributes_get_f();
}

// Redraws after the dance has changed, without moving the frame or the selection. Refilling the
// fields clears the typing stamp, so the next typed value starts a new undo step.
void sg_stage_update(int32_t window) {
    stage_item_touch(window, SG_ITEM_VIEW);
    stage_item_touch(window, SG_ITEM_STAGE_INFO);
    if (sg_stage_window_class* w = stage_window_of(window)) w->edit_values_set();
    if (sg_stage_paths_flag_get_f(window) != SVC_PATHS_NONE) stage_item_touch(window, SG_ITEM_FRAME_NUMBER);
}

// Refills one field and, unlike edit_values_set, leaves the typing stamp alone. An id that is no
// number field is ignored.
void sg_stage_field_show(int32_t window, DT_DATA_HNDL dancer, int32_t frame, int16_t field) {
    sg_stage_window_class* w = stage_window_of(window);
    const stage_field* f = stage_field_of(field);
    if (w && f)
        w->edit_view_setup(dancer, frame, field, f->value_kind, SG_FIELD_DIGITS, f->units ? stage_units() : 1.0);
}

// Playing --------------------------------------------------------------------------------------------

void sg_stage_animate_start(int32_t window, int16_t mode, DT_DATA_HNDL selection, bool whole_screen) {
    // Two fields of the record carry state across the play: window_short says that the whole
    // screen was taken and must be given back by sg_stage_animate_cleanup, and window_long holds
    // the frame the play was asked from, for sg_stage_playback_step_end.
    DW_DANCE_WINDOW_DATA_HNDL data = stage_data_of(window);
    sve_stage_view_edit_class* view = sg_stage_view_get_f(window);
    vwc_view_window_class* w = vw_view_window_obj_get_f(window);
    if (!data || !view || !w) return;
    (*data)->window_short = whole_screen ? 1 : 0;
    if (whole_screen) {
        clr_window_background_set(2);
        w->whole_screen_start_f();
    } else {
        // Tests the middle of the view rather than its edges: a quarter is cut from each side, so
        // a view 400 wide and 200 high is judged by its central 200 by 100. If that is not
        // visible, the window comes to the front.
        gm_2d_rect_type centre{};
        view->bounds_get(&centre);
        gm_2d_rect_inset(&centre, int16_t((centre.right - centre.left) / 4), int16_t((centre.bottom - centre.top) / 4));
        bool seen = false;
        vi_in_view_port(view, [&] { seen = gm_rect_visable_f(&centre); });
        if (!seen) vw_view_window_bring_to_front(window);
    }
    const int32_t document = w->document_id_get_f();
    // The frame is noted in window_long before the rewind below can change it, so that play
    // returns to where the user stood and not to frame 0.
    int32_t start = (*data)->current_frame;
    (*data)->window_long = start;
    const int32_t last = dn_dance_last_key_frame_get_f(document);
    int32_t end = last;
    // From the end of the dance, play starts over. With a last key frame of 100, frame 99 or later
    // plays 0 to 100, while frame 98 plays 98 to 100.
    if (start >= last - 1) {
        start = 0;
        (*data)->current_frame = 0;
    }
    // A selection replaces the range worked out above: a start of 40 and a size of 20 play 40 to
    // 60. A selection of one frame has nothing to play through, so the range above stands.
    if (mode == DW_PLAY_SELECTION && dn_dance_selection_count_get_f(selection) > 0 &&
        dn_dance_selection_size_get_f(selection) > 1) {
        start = dn_dance_selection_start_get_f(selection);
        end = start + dn_dance_selection_size_get_f(selection);
    }
    view->animate_start(start, end, selection, whole_screen);
    stage_play_items_show(window, false);
    stage_items_show(window, kFieldsFirst, kFieldsLast, false);
    // If play did not start, the items just hidden and a whole screen already taken have to be
    // given back here.
    if (em_error_occurred_f() && !view->playing_f()) sg_stage_animate_cleanup(window);
}

// Stops at the frame being shown. The frame is read out before animation_stop ends the play that
// the data belongs to, and is then set through the call that serves the dance's windows together.
// With nothing playing, this does nothing.
void sg_stage_animation_stop(int32_t window) {
    sve_stage_view_edit_class* view = sg_stage_view_get_f(window);
    DT_DATA_HNDL playing = svc_stage_view_animate_data_get_f(view);
    if (!playing) return;
    const int32_t frame = da_animate_data_get_f(playing)->current_frame;
    view->animation_stop();
    dw_dance_window_current_frame_set_all(window, frame);
}

// Called with each step of a play and at its end. During play it just records the frame; going
// through sg_stage_current_frame_set would hand the frame back to the animation and cut the
// selection's ranges down.
void sg_stage_playback_step_end(int32_t window, bool playing, int32_t frame) {
    DW_DANCE_WINDOW_DATA_HNDL data = stage_data_of(window);
    sve_stage_view_edit_class* view = sg_stage_view_get_f(window);
    if (!data || !view) return;
    if (playing) {
        (*data)->current_frame = frame;
        return;
    }
    // A play started at 30 that ends at 100 leaves the window on 100 if the preference asks to
    // stop at the last frame, otherwise on 30.
    const int32_t shown = stage_preference_stop_at_last_frame() ? frame : (*data)->window_long;
    view->animation_stop();
    dw_dance_window_current_frame_set_all(window, shown);
    view->touch(nullptr);
}

// Undoes what sg_stage_animate_start did to the window. It is reached from the view's play-ended
// message and from a start that failed.
void sg_stage_animate_cleanup(int32_t window) {
    DW_DANCE_WINDOW_DATA_HNDL data = stage_data_of(window);
    vwc_view_window_class* w = vw_view_window_obj_get_f(window);
    if (!data || !w) return;
    // The flag is cleared before the whole screen is left, so a second cleanup does not try to
    // leave it again.
    if ((*data)->window_short) {
        (*data)->window_short = 0;
        w->back_color_set(nullptr);
        w->whole_screen_end();
    }
    stage_play_items_show(window, true);
    // The label was drawn straight with each frame played; the window may end on the frame it
    // stood on before, which sets nothing and so would leave the last frame played showing.
    stage_item_touch(window, SG_ITEM_FRAME_NUMBER);
    dc_document_window_titles_update_f(w->document_id_get_f());
    // The selection handler decides whether the number fields come back. It keeps them hidden as
    // long as the view still reports playing, so the play must be over by now.
    vw_view_window_selection_changed(window);
    cm_commands_enable_handle();
}

// The class -------------------------------------------------------------------------------------------

void sg_stage_window_class::color_setup() {
    gm_color_foreground_set(1);
    clr_window_background_set(active_get_f() ? SG_WINDOW_BACKGROUND_ACTIVE : SG_WINDOW_BACKGROUND_INACTIVE);
}

void sg_stage_window_class::edit_view_setup(DT_DATA_HNDL dancer, int32_t frame, int16_t item, int32_t value_kind,
                                            int16_t digits, double units) {
    // Without the field or a dancer nothing changes, and the field goes on showing its former
    // text. The units are set ahead of the value that is shown in them.
    auto* field = dynamic_cast<fte_float_edit_view_class*>(child_find_f(item));
    if (!field || !dancer) return;
    field->units_set(units);
    // Adding 0 turns a negative zero into zero, which shows without its sign.
    field->float_set(drf_dancer_frame_value_get_f(dancer, float(frame), value_kind) + 0.0f, digits);
    field->touch(nullptr);
    field->update(false);
}

// The first dancer of the selection. The fields are shown for a selection of exactly one, so this
// is the dancer they stand for. Callers test the handle, as there may be none.
DT_DATA_HNDL sg_stage_window_class::dancer_get_f() {
    DT_DATA_HNDL selection = sg_stage_selection_get_f(vw_id_get_f(this));
    return dn_dancer_hndl_get_f(document_id_get_f(), dn_dance_selection_dancer_id_get_f(selection, 0));
}

// True while the keyboard belongs to one of the number fields, as opposed to some other child or
// none.
bool sg_stage_window_class::field_typing_f() const {
    const ve_view_class* child = keyboard_child_get_f();
    return child && stage_field_of(int16_t(child->id_get_f()));
}

void sg_stage_window_class::edit_values_set() {
    DT_DATA_HNDL dancer = dancer_get_f();
    if (!dancer) return;
    // Refilled fields no longer show a typed value, so the run of typing ends here: with a stamp
    // of 0 the next value is not merged with the one before. Without a dancer the stamp is left as
    // it was.
    typed_stamp_ = 0;
    const int32_t frame = sg_stage_current_frame_get_f(vw_id_get_f(this));
    for (const stage_field& f : kStageFields)
        edit_view_setup(dancer, frame, f.item, f.value_kind, SG_FIELD_DIGITS, f.units ? stage_units() : 1.0);
}

void sg_stage_window_class::keyboard_child_left(ve_view_class* child) {
    // "1.5" typed reads "1.50" once left; the typing stamp stays, as the field is not refilled.
    const int32_t window = vw_id_get_f(this);
    // Other children come through here too; sg_stage_field_show drops an id that is not in
    // kStageFields.
    sg_stage_field_show(window, dancer_get_f(), sg_stage_current_frame_get_f(window), int16_t(child->id_get_f()));
}

// Return and Enter finish typing in a number field and go no further, even when the field keeps
// the keyboard. Other keys, and these two outside a field, take the normal way.
bool sg_stage_window_class::key(int32_t character, int32_t key_code, int32_t modifiers, int32_t time) {
    constexpr int32_t kEnter = 3, kReturn = 13;
    if ((character == kReturn || character == kEnter) && field_typing_f()) {
        keyboard_child_clear_f(false); // text that reads as no number keeps the field
        return true;
    }
    return vwo_view_window_old_class::key(character, key_code, modifiers, time);
}

int32_t sg_stage_window_class::mouse_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    // A click elsewhere leaves the field before the click is handled, so a new pick does not meet
    // a field still being typed in. A click inside the same field keeps the keyboard there.
    if (field_typing_f() && child_hit_get_f(point) != keyboard_child_get_f()) keyboard_child_clear_f(false);
    return vwo_view_window_old_class::mouse_down_f(point, modifiers, time);
}

// Takes two kinds of message: the end of play from the view, and a new value from a number field,
// which is written into the dancer at the current frame. Messages from other children are ignored.
int32_t sg_stage_window_class::childs_message_f(ve_view_class* sender, int32_t message, intptr_t) {
    if (!sender) return 0;
    const int32_t window = vw_id_get_f(this);
    const int16_t id = int16_t(sender->id_get_f());
    if (id == SG_ITEM_VIEW && message == SVC_MESSAGE_PLAY_ENDED) {
        sg_stage_animate_cleanup(window);
        return 0;
    }
    const stage_field* f = stage_field_of(id);
    auto* field = dynamic_cast<fte_float_edit_view_class*>(sender);
    if (!f || !field) return 0;
    const int32_t document = document_id_get_f();
    DT_DATA_HNDL selection = sg_stage_selection_get_f(window);
    DT_DATA_HNDL dancer = dancer_get_f();
    float value = 0.0f;
    // Text that does not read as a number, such as a half-typed one, changes neither the dancer
    // nor the typing stamp.
    if (!dancer || !field->float_get_f(&value)) return 0;
    // Typing on in the same field replaces its last value: one undo step for the field.
    if (typed_stamp_ != 0 && typed_field_ == id) ky_key_frame_undo(dancer, typed_stamp_);
    // Undo and redo give the window back this dancer, not the selection of an older step.
    de_dance_edit_undo_data_set(document, selection, nullptr);
    // Each value gets a fresh stamp. If a field reports 1 and then 12, the edit that wrote 1 is
    // taken back by its stamp and 12 is written with a new one, so a single undo returns to the
    // value from before the typing.
    const int32_t stamp = dc_document_command_stamp_next_get_f(document);
    typed_stamp_ = stamp;
    typed_field_ = id;
    drf_dancer_frame_value_set(dancer, sg_stage_current_frame_get_f(window), f->value_kind, value, stamp);
    // This window is left out of the update and redraws just its view and info below: refilling
    // its fields would replace the text being typed and reset the stamp.
    dn_dance_windows_update_minimal_except_one(document, window, selection, selection, VW_WINDOW_KIND_ANY, nullptr);
    stage_item_touch(window, SG_ITEM_VIEW);
    stage_item_touch(window, SG_ITEM_STAGE_INFO);
    dc_document_command_set(document, f->command);
    // This must be the stamp the value was written with, since it ties the document's undo to that
    // key frame edit.
    dc_document_undo_set(document, stamp);
    dc_document_changed_set(document);
    return 0;
}

// Window messages ---------------------------------------------------------------------------------------

void sg_window_function_create(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE*) {
    // Builds the window from the view outwards, since the bars attach to the view. Each failure
    // returns at once and leaves the items made so far in place, so handlers look items up and
    // allow for a missing one.
    window->text_size_set(SG_TEXT_SIZE);
    DT_DATA_HNDL selection;
    // The data record comes first: the selection and frame that the items below ask for are kept
    // in it.
    if (!dw_dance_window_data_create_f(window, &selection) || !selection || dw_dance_window_data_active_create(window))
        return;
    const int32_t id = vw_id_get_f(window);
    // A line one unit wide at 65, between the column of bars, info and fields on the left and the
    // view, which starts at 66.
    if (!vi_view_item_create_f(id, SG_ITEM_LINE, SG_STAGE_LINE_KIND, 0, 65, -kStageBar, 66, 0, 0, 0, 0, 0, 0, ""))
        return;
    sve_stage_view_edit_class* view =
        sve_stage_view_edit_class::stage_view_edit_create_f(window, SG_ITEM_VIEW, 0, 66, -kStageBar, -kStageBar);
    if (!view) return;
    view->enable_movie_background_set(true);
    view->document_id_set(window->document_id_get_f());
    // The bars start where the view stands.
    auto* rotate_x = rb_rotate_bar_class::rotate_bar_create_f(window, SG_ITEM_ROTATE_X, 0, -kStageBar, kRotateEnd, 0,
                                                              kWindowAxisX, view->rotate_get_f(kWindowAxisX));
    if (!rotate_x || view->control_add_e(rotate_x)) return;
    auto* rotate_y = rb_rotate_bar_class::rotate_bar_create_f(window, SG_ITEM_ROTATE_Y, -kStageBar, 130, 0, 220,
                                                              kWindowAxisY, view->rotate_get_f(kWindowAxisY));
    if (!rotate_y || view->control_add_e(rotate_y)) return;
    auto* zoom = zb_zoom_bar_class::zoom_bar_create_f(window, SG_ITEM_ZOOM, kZoomTop, -kStageBar, kZoomEnd, 0,
                                                      SG_DISTANCE, SG_ZOOM_MIN, SG_ZOOM_MAX, SG_ZOOM_STEP);
    if (!zoom || view->control_add_e(zoom)) return;
    // The same distance the zoom bar was created with, so that bar and view agree from the start.
    view->origin_set(SG_DISTANCE, kWindowAxisZ);
    if (view->scroll_initialize_e(SG_ITEM_VERTICAL_SCROLL, VIC_AXIS_VERTICAL, kScrollTop, -kStageBar, -14, 0,
                                  -kStageScrollRange, kStageScrollRange, 0, 1) ||
        view->scroll_initialize_e(SG_ITEM_HORIZONTAL_SCROLL, VIC_AXIS_HORIZONTAL, -kStageBar, 219, 0, -14,
                                  -kStageScrollRange, kStageScrollRange, 0, 1))
        return;
    // Called once both scroll bars exist, so that they can take up the origin just set.
    view->origin_changed();
    const AB_CREATE_BLOCK_TYPE bars{0, HB_BAR_SLOWEST, HB_BAR_FASTEST, HB_BAR_SETTING, 0, 0, 0};
    // Both bars are of one kind and share its handlers, so the item id tells them apart. Height
    // stands upright (43 high, 16 wide); turn lies flat (16 high, 61 wide).
    vic_view_item_class* height =
        ab_arrow_bar_item_create_f(id, SG_ITEM_HEIGHT_BAR, HB_HEIGHT_BAR_KIND, 2, 24, 45, 40, &bars);
    vic_view_item_class* turn =
        ab_arrow_bar_item_create_f(id, SG_ITEM_TURN_BAR, HB_HEIGHT_BAR_KIND, 50, 2, 66, 63, &bars);
    if (!height || !turn) return;
    vi_view_item_owner_item_set(height, SG_ITEM_VIEW);
    vi_view_item_owner_item_set(turn, SG_ITEM_VIEW);
    // The bottom strip is shared: the label takes 0 to 130, the second rotate bar 130 to 220, and
    // the horizontal scroll bar the rest from 219.
    if (!fnv_frame_number_view::create_frame_number_view_f(window, SG_ITEM_FRAME_NUMBER, FNV_VIEW_KIND, -kStageBar, 0,
                                                           0, 130, true, true, true, true))
        return;
    if (!vi_view_item_create_f(id, SG_ITEM_STAGE_INFO, SI_STAGE_INFO_KIND, 149, 0, -kStageBar, 65, 0, 0, 0, 0, 0, 0,
                               ""))
        return;
    struct field_place {
        int16_t icon_id, icon, top, field;
    };
    // One row for each field. Z has no icon, marked by -1, as the location icon beside X stands
    // for both.
    constexpr field_place kPlaces[] = {{SG_ITEM_ICON_TURN, 503, 71, SG_ITEM_TURN},
                                       {SG_ITEM_ICON_HEIGHT, 502, 91, SG_ITEM_HEIGHT},
                                       {SG_ITEM_ICON_LOCATION, 501, 111, SG_ITEM_X},
                                       {-1, 0, 131, SG_ITEM_Z}};
    for (const field_place& p : kPlaces) {
        // The icon sits two lower than its field: for a top of 71 the icon spans 73 to 86 and the
        // field 71 to 84.
        if (p.icon_id != -1 && !siv_small_icon_view::small_icon_view_create_f(window, p.icon_id, int16_t(p.top + 2), 4,
                                                                              int16_t(p.top + 15), 16, p.icon, 0, 0))
            return;
        auto* field = fte_float_edit_view_class::float_edit_view_create_f(window, p.field, p.top, 19,
                                                                          int16_t(p.top + 13), 56, "", true);
        if (!field) return;
        // Lengths are held within the same limit on both sides of zero; the turn field gets no
        // range.
        if (p.field != SG_ITEM_TURN) field->range_set(-SG_FIELD_RANGE, SG_FIELD_RANGE);
        if (em_error_occurred_f()) return;
    }
    // Comes last because the handler shows or hides the fields and enables the bars, which must
    // exist by then.
    window->selection_changed();
}

// The active data goes before the record itself. The control panel is redrawn only when the
// record's disposal reports true.
void sg_window_function_dispose(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE*) {
    dw_dance_window_data_active_dispose(window);
    if (dw_dance_window_data_dispose(window)) cp_control_panel_touch();
}

void sg_window_function_selection_size_get(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    DT_DATA_HNDL selection = sg_stage_selection_get_f(vw_id_get_f(window));
    parameters->selection_size.result = selection ? dn_dance_selection_size_get_f(selection) : 0;
}

// Fits the bars on the right edge to the window's height. The layout is worked out afresh from the
// constants each time, so a window made tall again gets the full sizes back.
void sg_window_function_resize(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE*) {
    const int32_t id = vw_id_get_f(window);
    gm_2d_rect_type screen{};
    vw_view_window_screen_rect_get(id, &screen);
    const int16_t h = int16_t(screen.bottom - screen.top);
    int16_t rotate_end = kRotateEnd, zoom_top = kZoomTop, zoom_end = kZoomEnd, scroll_top = kScrollTop;
    // A short window is shared out in thirds above the bottom bar. If a height of 166 falls under
    // the limit, d is 50: rotate takes 0 to 50, zoom 50 to 100, and scroll starts at 100. What the
    // division drops goes to the scroll bar.
    if (h <= SG_BARS_FULL_HEIGHT) {
        const int16_t d = int16_t((h - kStageBar) / 3);
        rotate_end = zoom_top = d;
        zoom_end = scroll_top = int16_t(2 * d);
    }
    // Moves an item's top and bottom and keeps its sides. A missing item is passed over.
    const auto place = [&](int16_t item, int16_t top, int16_t bottom) {
        if (vic_view_item_class* v = vi_view_item_hndl_get_f(id, item)) {
            gm_2d_rect_type r{};
            v->bound_relative_get(&r);
            v->bound_relative_change(top, r.left, bottom, r.right);
        }
    };
    place(SG_ITEM_ROTATE_X, 0, rotate_end);
    place(SG_ITEM_ZOOM, zoom_top, zoom_end);
    // Just the top moves; the bottom keeps its place relative to the window, so the bar takes up
    // the remaining height.
    if (vic_view_item_class* bar = vi_view_item_hndl_get_f(id, SG_ITEM_VERTICAL_SCROLL)) {
        gm_2d_rect_type r{};
        bar->bound_relative_get(&r);
        bar->bound_relative_change(scroll_top, r.left, r.bottom, r.right);
    }
}

// Brings the side bars, info, fields and frame label in line with the selection. It also runs at
// the end of creation and of play, so it must cope with either state.
void sg_window_function_selection_changed(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE*) {
    const int32_t id = vw_id_get_f(window);
    DT_DATA_HNDL selection = sg_stage_selection_get_f(id);
    const int32_t count = dn_dance_selection_count_get_f(selection);
    vi_view_item_enable_set(vi_view_item_hndl_get_f(id, SG_ITEM_HEIGHT_BAR), count > 0);
    vi_view_item_enable_set(vi_view_item_hndl_get_f(id, SG_ITEM_TURN_BAR), count > 0);
    stage_item_touch(id, SG_ITEM_STAGE_INFO);
    sve_stage_view_edit_class* view = sg_stage_view_get_f(id);
    const bool playing = view && view->playing_f();
    // The fields show the values of one dancer, so they need exactly one picked. During play they
    // stay hidden, even if the selection changes.
    if (count == 1 && !playing) {
        stage_items_show(id, kFieldsFirst, kFieldsLast, true);
        if (auto* w = dynamic_cast<sg_stage_window_class*>(window)) w->edit_values_set();
        if (view) hdv_child_items_unselect(view);
    } else {
        stage_items_show(id, kFieldsFirst, kFieldsLast, false);
    }
    // The frame label shows the selection's range, whoever changed it (a drag in a timeline too).
    stage_item_touch(id, SG_ITEM_FRAME_NUMBER);
}

// Stores a copy of the view's record in the saved record, followed by the positions of the 3D view
// and its bars.
void sg_window_function_save(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    const int32_t id = vw_id_get_f(window);
    DT_DATA_HNDL record = parameters->save.record;
    if (sve_stage_view_edit_class* view = sg_stage_view_get_f(id)) {
        if (DT_DATA_HNDL copy = dt_data_duplicate_f(view->record_get_f().as<DT_DATA_HEADER_TYPE_STRUCT>())) {
            const DT_DATA_HNDL none{};
            // The handle of a running play means nothing once restored, so it is emptied in the
            // copy. The view's own record keeps it and play goes on.
            std::memcpy(&reinterpret_cast<SV_STAGE_VIEW_TYPE*>(*copy)->animate_data_hndl, &none, sizeof none);
            // Once inserted, the copy belongs to the saved record; if the insertion fails it is
            // still ours and is disposed of here.
            if (dt_data_element_hndl_insert_e(record, copy, 0)) dt_data_dispose(copy);
        }
    }
    dw_dance_window_3d_save(id, record, SG_ITEM_VIEW, SG_ITEM_ROTATE_X, SG_ITEM_ROTATE_Y, SG_ITEM_ZOOM);
}

void sg_window_function_restore(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE* parameters) {
    const int32_t id = vw_id_get_f(window);
    DT_DATA_HNDL record = parameters->save.record;
    sve_stage_view_edit_class* view = sg_stage_view_get_f(id);
    DT_DATA_HNDL saved = dt_data_field_hndl_get_f(record, DT_DATA_KIND_STAGE_VIEW);
    // The saved record is copied over the live one as a whole, so it is taken only when the sizes
    // match. A record of another size is skipped and the view keeps its present settings.
    if (view && saved && view->record_get_f() &&
        mm_handle_size_get_f(saved) == mm_handle_size_get_f(view->record_get_f())) {
        // The copy would overwrite the live play handle with the emptied one from the save, so it
        // is held aside and put back.
        const DT_DATA_HNDL playing = svc_stage_view_animate_data_get_f(view);
        dt_data_copy_e(saved, view->record_get_f().as<DT_DATA_HEADER_TYPE_STRUCT>());
        svc_stage_view_animate_data_set(view, playing);
    }
    dw_dance_window_restore(id, record);
    dw_dance_window_3d_restore(id, record, SG_ITEM_VIEW);
}

// Commands -----------------------------------------------------------------------------------------------

uint8_t sg_stage_command_function_view(int16_t command, intptr_t, int32_t window, char phase) {
    // Serves the reset and the six fixed views. In the enable phase a fixed view is checked when
    // the view stands at it; reset is merely available and gets no mark.
    if (!stage_phase_check(phase)) return CM_PHASE_NOT_HANDLED;
    sve_stage_view_edit_class* view = sg_stage_view_get_f(window);
    if (!view) return 0;
    if (command == SG_COMMAND_VIEW_RESET) {
        if (phase == CM_PHASE_RUN) {
            // The three angles are set first and announced once, so the view does not pass through
            // half-turned positions.
            view->rotate_set(SVC_ROTATION_X, kWindowAxisX);
            view->rotate_set(0.0f, kWindowAxisY);
            view->rotate_set(0.0f, kWindowAxisZ);
            view->rotate_changed(nullptr);
            cm_commands_enable_handle();
        }
        return 1;
    }
    // Stays -1 for a command that is not in the table, which is then answered with 0.
    int16_t simple = -1;
    for (const stage_view_command& v : kStageViews)
        if (v.command == command) simple = v.view;
    if (simple == -1) return 0;
    if (phase == CM_PHASE_RUN) {
        view->simple_view_change(simple);
        cm_commands_enable_handle();
    } else {
        cm_command_check_set(command, view->simple_view_get_f() == simple);
    }
    return 1;
}

// Switches between three states. SG_COMMAND_PATHS goes from none to selected, and from selected or
// all back to none; SG_COMMAND_PATHS_ALL switches between selected and all, and is available only
// while paths are shown.
uint8_t sg_stage_command_function_paths(int16_t command, intptr_t, int32_t window, char phase) {
    if (!stage_phase_check(phase)) return CM_PHASE_NOT_HANDLED;
    sve_stage_view_edit_class* view = sg_stage_view_get_f(window);
    if (!view) return 0;
    const uint8_t paths = svc_stage_view_paths_flag_get_f(view);
    if (phase == CM_PHASE_ENABLE) {
        cm_command_check_set(command, command == SG_COMMAND_PATHS ? paths != SVC_PATHS_NONE : paths == SVC_PATHS_ALL);
        return command == SG_COMMAND_PATHS || paths != SVC_PATHS_NONE ? 1 : 0;
    }
    if (command == SG_COMMAND_PATHS) {
        svc_stage_view_paths_flag_set(view, paths == SVC_PATHS_NONE ? SVC_PATHS_SELECTED : SVC_PATHS_NONE);
        // Ranges longer than a frame go with the display of paths, so hiding them brings each
        // picked dancer back to the current frame: at frame 40 the range becomes 40 to 41.
        if (paths != SVC_PATHS_NONE) {
            const int32_t frame = sg_stage_current_frame_get_f(window);
            dn_dance_selection_set_all_e(sg_stage_selection_get_f(window), frame, frame + 1);
        }
        view->touch(nullptr);
        stage_item_touch(window, SG_ITEM_FRAME_NUMBER);
    } else if (paths != SVC_PATHS_NONE) {
        svc_stage_view_paths_flag_set(view, paths == SVC_PATHS_ALL ? SVC_PATHS_SELECTED : SVC_PATHS_ALL);
        view->touch(nullptr);
    }
    cm_commands_enable_handle();
    return 1;
}

uint8_t sg_stage_command_function_body_style(int16_t command, intptr_t, int32_t window, char phase) {
    if (!stage_phase_check(phase)) return CM_PHASE_NOT_HANDLED;
    sve_stage_view_edit_class* view = sg_stage_view_get_f(window);
    if (!view) return 0;
    // The value holds two things: the style in the low byte and the human model as a separate bit.
    // Each command changes one part and must carry the other over.
    const int16_t current = svc_stage_view_body_type_get_f(view);
    const int16_t style = current & 0xFF;
    const bool human = current & SG_HUMAN_MODEL_BIT;
    if (phase == CM_PHASE_ENABLE) {
        if (command == SG_COMMAND_HUMAN_MODEL) {
            cm_command_check_set(command, human);
            // The human model can be switched only with the default style; the run phase checks
            // this again below.
            return style == SVC_BODY_TYPE_DEFAULT ? 1 : 0;
        }
        cm_command_check_set(command, style == kStageStyles[command - SG_COMMAND_STYLE_STICKS]);
        return 1;
    }
    int16_t wanted = current;
    if (command == SG_COMMAND_HUMAN_MODEL) {
        if (style != SVC_BODY_TYPE_DEFAULT) return 0;
        wanted = int16_t(human ? style : style | SG_HUMAN_MODEL_BIT);
    } else if (command >= SG_COMMAND_STYLE_STICKS && command <= SG_COMMAND_STYLE_LAST) {
        // The human model bit is kept under styles where it can't be switched, so it is still set
        // on return to the default style.
        wanted = int16_t(kStageStyles[command - SG_COMMAND_STYLE_STICKS] | (current & SG_HUMAN_MODEL_BIT));
    }
    if (wanted != current) svc_stage_view_body_type_set(view, wanted);
    view->touch(nullptr);
    cm_commands_enable_handle();
    return 1;
}
