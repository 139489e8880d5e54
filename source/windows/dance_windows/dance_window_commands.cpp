/*
 * Carries out the menu commands that the dance windows share: stepping and jumping between frames,
 * selecting, colouring and showing the stage, zooming and synchronizing windows. Each command
 * function is called with a phase: enabling answers 1 or 0 for whether the command is available,
 * running does the work, and another phase gives CM_PHASE_NOT_HANDLED. Conditions are mostly
 * tested before the phases part, so that a command greys for the same reasons it would refuse to
 * run. Changes to a selection are then passed on to the document's other windows. The table at the
 * end ties command numbers to functions and window lists, and takes effect once it is installed.
 */
#include "dance_windows/dance_window_commands.h"

#include "dance_windows/dance_windows.h"
#include "dance_windows/window_operations.h"
#include "view_framework/drawn_menus.h"
#include "view_framework/view_3d.h"
#include "view_framework/view_item.h"
#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"
#include "core/command_manager.h"
#include "core/strings_by_number.h"
#include "core/utilities.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/key_frame.h"
#include "dance/stage_floor.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "dt_data/dt_data_variables.h"
#include "edit_motion/edit_primitives.h"
#include "platform/graphics_manager.h"
#include "platform/menu.h"
#include "platform/standard_dialogs.h"
#include "skeleton/skeleton.h"
#include "snap/snap.h"
#include "dance_windows/dance_command_lists.h"

namespace {

constexpr int16_t kGotoLabel = 8, kGotoField = 9; // items of string list 1260
constexpr int16_t kColorMenus[] = {DW_MENU_BACKGROUND_COLOR, DW_MENU_STAGE_COLOR};
constexpr int16_t kFloorStage = 0, kFloorBackground = 3; // sf_stage_floor_change_color_f parts
constexpr int32_t kFromFront = -2;                       // window searches start at the front

// The colour menu objects of menus 17 and 24; they live as long as their menus.
cmc_color_menu_class* color_menus[2] = {};

bool phase_valid(char phase) { return phase == CM_PHASE_ENABLE || phase == CM_PHASE_RUN; }

int32_t document_of(int32_t window) { return vw_view_window_document_id_get_f(window); }

// Item 0 is taken as the window's main view. The cast gives null when that item is missing or is
// not a 3D view, so callers must test the result.
v3c_view_3d_class* view_3d_of(int32_t window) {
    return dynamic_cast<v3c_view_3d_class*>(vi_view_item_hndl_get_f(window, 0));
}

// The target of a Shift frame step: the next (23) or previous (24) key frame of the window's
// selected dancers (all dancers when it names none) from frame f; -1 when it cannot be asked.
int32_t key_frame_step_target(int16_t command, int32_t window, int32_t f) {
    // Stays null for windows other than the figure editor, and the key frame search is then given
    // no channel filter.
    DT_DATA_HNDL active{};
    if (vw_view_window_kind_get_f(window) == VW_WINDOW_KIND_FIGURE_EDITOR) {
        active = ac_data_active_create_f();
        if (!active) return -1;
        // A channel the array does not name counts as active: every other one is named off.
        bool failed = false;
        // Once one call fails, the || skips the remaining ones, and the test below also skips the
        // body angles. A half-filled array is therefore disposed of and never reaches the search.
        for (int32_t channel :
             {DW_CHANNEL_LOCATIONS, DW_CHANNEL_HEIGHTS, DW_CHANNEL_TURNS, DW_CHANNEL_NOTES, SNP_DATA_KIND_SNAP})
            failed = failed || ac_data_active_set_e(active, channel, 0);
        if (failed || ac_data_active_set_e(active, DW_CHANNEL_BODY_ANGLES, 1)) {
            dt_data_dispose(active);
            return -1;
        }
    }
    // The search gets a duplicate because the steps below shrink and move the selection, while the
    // window's own must stay as the user left it.
    const DT_DATA_HNDL own = dn_dance_window_selection_get(window);
    DT_DATA_HNDL selection = own ? dt_data_duplicate_f(own) : DT_DATA_HNDL();
    if (!selection) {
        if (active) dt_data_dispose(active);
        return -1;
    }
    const int32_t document = document_of(window);
    if (dn_dance_selection_count_get_f(selection) == 0) {
        dn_dance_select_all_dancers_e(selection, document, f, f);
    } else {
        // Turns the selection into an insertion point at the current frame and leaves its dancers
        // alone. With a start of 10 and f = 14, the length becomes 0 and the move is 4, so the
        // start ends at 14.
        dn_dance_selection_size_set(selection, 0);
        dn_dance_selection_move(selection, f - dn_dance_selection_start_get_f(selection));
    }
    int32_t target = 0;
    if (command == DW_COMMAND_NEXT_FRAME) {
        target = de_dance_edit_next_keyframe_get_f(document, selection, active);
        // An answer equal to f would leave the frame where it is, so it becomes a plain step: for
        // f = 14 and an answer of 14 the target is 15. The caller checks the result against the
        // number of frames.
        if (target == f) target = f + 1;
    } else {
        target = de_dance_edit_previous_keyframe_get_f(document, selection, active);
        // The same fallback backwards. At f = 0 an answer of 0 becomes -1, which the caller's
        // range check turns down.
        if (target == f) target = f - 1;
    }
    dt_data_dispose(selection);
    if (active) dt_data_dispose(active);
    return target;
}

// The other windows of the document take over the selection first, then this window is redrawn.
// The commands are enabled anew last, since several of them, such as selecting the last paste or
// zooming to the selection, depend on what is selected.
void selection_spread(int32_t window, DT_DATA_HNDL selection) {
    dw_dance_windows_selection_synchonize(document_of(window), window, selection, VW_WINDOW_KIND_ANY);
    vw_view_window_touch(window, nullptr);
    cm_commands_enable_handle();
}

// The pointer leads straight into the preferences record, so a write through it changes the record
// itself. It is null when there is no record.
PF_PREFERENCES_TYPE* preferences_get() {
    DT_DATA_HNDL record = pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES);
    return record ? reinterpret_cast<PF_PREFERENCES_TYPE*>(*record) : nullptr;
}

} // namespace

// Both phases work out the same target, so an item is enabled just when running it would reach a
// valid frame. First and last key frame also refuse when the window already stands there, while
// the steps rely on the range check alone.
uint8_t dw_dance_window_command_function_frame_change(int16_t command, intptr_t parameter, int32_t window, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    const int32_t f = dw_dance_window_current_frame_get_f(window);
    const int32_t n = dw_dance_window_number_of_frames_get_f(window);
    int32_t target = 0;
    // Shift turns a step into a key frame step, except when the caller passes DW_FRAME_STEP_PLAIN,
    // which asks for a single frame whatever keys are down.
    if (parameter != DW_FRAME_STEP_PLAIN && ut_shift_key_down_f() &&
        (command == DW_COMMAND_NEXT_FRAME || command == DW_COMMAND_PREVIOUS_FRAME)) {
        target = key_frame_step_target(command, window, f);
        // A previous step that could not be asked needs no test here: its -1 fails the range check
        // below.
        if (target == -1 && command == DW_COMMAND_NEXT_FRAME) return 0;
    } else {
        switch (command) {
        case DW_COMMAND_FIRST_FRAME:
            if (f == 0) return 0;
            target = 0;
            break;
        case DW_COMMAND_LAST_KEY_FRAME:
            target = dw_dance_window_last_key_frame_get_f(window);
            if (f == target) return 0;
            break;
        case DW_COMMAND_NEXT_FRAME: target = f + 1; break;
        case DW_COMMAND_PREVIOUS_FRAME: target = f - 1; break;
        default: return 0;
        }
    }
    // Valid frames run from 0 to n - 1. With n = 100, a next step from 99 gives 100 and is
    // refused, and so is a previous step from 0, which gives -1.
    if (target < 0 || target >= n) return 0;
    if (phase == CM_PHASE_RUN) dw_dance_window_current_frame_set_all(window, target);
    return 1;
}

uint8_t dw_dance_window_command_function_goto(int16_t, intptr_t, int32_t window, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    if (phase == CM_PHASE_ENABLE) return 1;
    const int32_t document = document_of(window);
    // A pictures window is limited by its own number of frames, the other kinds by the length of
    // the document's dance.
    const int32_t frames = vw_view_window_kind_get_f(window) == VW_WINDOW_KIND_PICTURES
                               ? dw_dance_window_number_of_frames_get_f(window)
                               : dn_dance_number_of_frames_get_f(document);
    char label[256];
    st_indexed_str_get_f(DW_STRING_LIST_GOTO, kGotoLabel, label);
    int32_t number = 0;
    // The dialog counts frames from 1 and the windows count from 0, hence the + 1 here and the - 1
    // below: at frame 0 it proposes 1, and entering 25 goes to frame 24. When the dialog gives no
    // number, the command still counts as handled and nothing moves.
    if (!di_long_get_f(&number, dw_dance_window_current_frame_get_f(window) + 1, 1, frames, label, DW_STRING_LIST_GOTO,
                       kGotoField))
        return 1;
    dw_dance_window_current_frame_set_all(window, number - 1);
    // The follow-up is optional for a window kind, so both the operations and the function pointer
    // are tested. It runs after the frame has been set.
    if (const DW_WINDOW_OPERATIONS_TYPE* operations = dw_window_operations_get_f(vw_view_window_kind_get_f(window));
        operations && operations->frame_goto_follow)
        operations->frame_goto_follow(window, number - 1);
    return 1;
}

uint8_t dw_dance_window_command_function_select_all(int16_t, intptr_t, int32_t window, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    const int32_t document = document_of(window);
    if (dn_dancer_count_get_f(document) == 0) return 0;
    if (phase == CM_PHASE_ENABLE) return 1;
    const DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    if (!selection) return 0;
    const int32_t frame = dw_dance_window_current_frame_get_f(window);
    // The end frame is not part of the range: at frame 14 this selects 14 to 15, one frame for
    // every dancer. Equal ends, as in the key frame step above, would make an insertion point.
    dn_dance_select_all_dancers_e(selection, document, frame, frame + 1);
    vw_view_window_selection_changed(window);
    selection_spread(window, selection);
    return 1;
}

uint8_t dw_dance_window_command_function_select_last_paste(int16_t, intptr_t, int32_t window, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    const DT_DATA_HNDL data = dc_document_data_hndl_get_f(document_of(window));
    // The document keeps the pasted range as a dance selection in its data, and a document without
    // data has nothing to offer.
    const DT_DATA_HNDL pasted = data ? dt_data_field_hndl_get_f(data, DT_DATA_KIND_DANCE_SELECTION) : DT_DATA_HNDL();
    if (dn_dance_selection_count_get_f(pasted) == 0) return 0;
    const DT_DATA_HNDL own = dn_dance_window_selection_get(window);
    // Grey while the window already selects what was pasted: choosing it would change nothing.
    if (own && dn_dance_selection_equal_f(own, pasted)) return 0;
    if (phase == CM_PHASE_RUN) {
        if (!own) return 0;
        // Copies the contents into the selection the window already holds. The window keeps its
        // handle, and the document's stored selection stays separate for choosing again.
        if (dt_data_copy_e(pasted, own)) return 0;
        selection_spread(window, own);
    }
    return 1;
}

// Widens the range without choosing new dancers: the rows already selected decide who is included,
// so an empty selection refuses.
uint8_t dw_dance_window_command_function_select_all_frames(int16_t, intptr_t, int32_t window, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    const DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    const int32_t count = dn_dance_selection_count_get_f(selection);
    if (count == 0) return 0;
    if (phase == CM_PHASE_RUN) {
        const int32_t document = document_of(window);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t id = dn_dance_selection_dancer_id_get_f(selection, i);
            const DT_DATA_HNDL dancer = dn_dancer_hndl_get_f(document, id);
            if (!dancer) continue;
            // The range reaches one past the dancer's last key frame because its end is excluded:
            // a last key frame at 40 gives 0 to 41, which takes in frame 40. Each dancer is asked
            // for its own last key frame, and ids with no dancer are passed over above.
            if (dn_dance_selection_insert_e(selection, id, 0, ky_key_frame_last_get_f(dancer) + 1)) return 0;
        }
        selection_spread(window, selection);
    }
    return 1;
}

uint8_t dw_dance_window_command_function_color_set(int16_t command, intptr_t, int32_t window, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    // A window of -1 means there is none, and it must not reach the stage floor lookup.
    const SF_STAGE_FLOOR_HNDL floor = window == -1 ? SF_STAGE_FLOOR_HNDL() : dw_dance_window_stage_floor_get_f(window);
    if (!floor) return 0;
    if (phase == CM_PHASE_ENABLE) return 1;
    const auto* record = reinterpret_cast<const SF_STAGE_FLOOR_TYPE_STRUCT*>(*floor);
    const bool stage = command == DW_COMMAND_STAGE_COLOR;
    // The colour is copied out of the record before the dialog opens, so the record pointer is not
    // needed after that.
    const gm_color_type proposed = stage ? record->stage_color : record->background_color;
    char title[256];
    cm_command_name_get_f(command, title);
    gm_color_type chosen{};
    // Leaving the dialog without a colour returns 1, as the command was handled, and skips both
    // the change and the redrawing.
    if (!di_dialog_color_get_f(&chosen, &proposed, title)) return 1;
    if (!sf_stage_floor_change_color_f(floor, stage ? kFloorStage : kFloorBackground, &chosen)) return 0;
    // From a stage window the update goes to the document's stage windows; from another kind only
    // the window itself is redrawn.
    if (vw_view_window_kind_get_f(window) == VW_WINDOW_KIND_STAGE)
        dn_dance_windows_update(document_of(window), -1, nullptr, nullptr, VW_WINDOW_KIND_STAGE);
    else
        vw_view_window_touch(window, nullptr);
    return 1;
}

uint8_t dw_dance_window_command_function_select(int16_t command, intptr_t, int32_t window, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    // The submenu is attached in both phases, and this function does nothing more when run. The
    // result only says whether the document has a dancer to select.
    cm_command_submenu_set(command, DW_MENU_SELECT);
    return dn_dancer_count_get_f(document_of(window)) > 0 ? 1 : 0;
}

// Refuses for a stance palette document and for a window without a first item. The check mark is
// set only while enabling, so running flips the flag, has the view redrawn and then calls for the
// commands to be enabled again.
uint8_t dw_dance_window_command_function_display_attributes(int16_t command, intptr_t, int32_t window, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    if (dc_document_kind_get_f(document_of(window)) == DC_KIND_STANCE_PALETTE) return 0;
    vic_view_item_class* item = vi_view_item_hndl_get_f(window, 0);
    if (!item) return 0;
    if (phase == CM_PHASE_RUN) {
        dw_dance_window_display_with_attributes_set(window, !dw_dance_window_display_with_attributes_get_f(window));
        vi_view_item_touch(item, nullptr);
        cm_commands_enable_handle();
    } else {
        cm_command_check_set(command, dw_dance_window_display_with_attributes_get_f(window));
    }
    return 1;
}

// Takes a document id in the place where the other commands take a window, and -1 means there is
// none.
uint8_t dw_dance_window_command_function_synchronize_windows(int16_t command, intptr_t, int32_t document, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    PF_PREFERENCES_TYPE* preferences = preferences_get();
    if (!preferences || document == -1) return 0;
    // The preference is stored as a negative, so the mark shows its opposite: a flag of false
    // means the windows are synchronized and the item is checked. The mark is set after the flip,
    // so it is right in both phases.
    if (phase == CM_PHASE_RUN) preferences->dont_sychronize_windows = !preferences->dont_sychronize_windows;
    cm_command_check_set(command, !preferences->dont_sychronize_windows);
    return 1;
}

// Visibility is kept in the floor record and not in the window, so the check mark is read back
// from the floor. Running flips it and updates the view before the commands are enabled again.
uint8_t dw_dance_window_command_stage_show_f(int16_t command, intptr_t, int32_t window, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    vic_view_item_class* item = vi_view_item_hndl_get_f(window, 0);
    const SF_STAGE_FLOOR_HNDL floor = dw_dance_window_stage_floor_get_f(window);
    if (!item || !floor) return 0;
    if (phase == CM_PHASE_RUN) {
        sf_stage_floor_visable_set(floor, !sf_stage_floor_visable_get_f(floor));
        item->update(true);
        cm_commands_enable_handle();
    } else {
        cm_command_check_set(command, sf_stage_floor_visable_get_f(floor));
    }
    return 1;
}

// Serves two commands. Both need a 3D view as the window's first item, and the flag passed to the
// view says whether to fit the selection or not.
uint8_t dw_dance_window_command_function_zoom_to_fit(int16_t command, intptr_t, int32_t window, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    v3c_view_3d_class* view = view_3d_of(window);
    if (!view) return 0;
    // With no dancer selected there is nothing to zoom to.
    if (command == DW_COMMAND_ZOOM_TO_SELECTION &&
        dn_dance_selection_count_get_f(dn_dance_window_selection_get(window)) == 0)
        return 0;
    if (phase == CM_PHASE_RUN) view->zoom_to_fit_f(command == DW_COMMAND_ZOOM_TO_SELECTION);
    return 1;
}

uint8_t dw_dance_window_menu_command_function_color_f(int16_t menu, int16_t item, char phase) {
    if (!phase_valid(phase)) return CM_PHASE_NOT_HANDLED;
    // A menu function is given no window, so it looks for a visible one in the document layer,
    // starting at the front.
    const int32_t window =
        vw_view_window_find_layer_visable_f(-1, VW_WINDOW_KIND_ANY, kFromFront, 1, VW_LAYER_DOCUMENT);
    const SF_STAGE_FLOOR_HNDL floor = window == -1 ? SF_STAGE_FLOOR_HNDL() : dw_dance_window_stage_floor_get_f(window);
    if (!floor) {
        // Item 0 stands for the menu as a whole, so this greys all of it.
        mn_item_enable_set(menu, 0, false);
        return 0;
    }
    // With a floor the menu stands enabled whatever its figure holds, so enabling leaves the
    // figure (and its floor geometry) to be made at the first choice.
    if (phase == CM_PHASE_ENABLE) {
        mn_item_enable_set(menu, 0, true);
        return 1;
    }
    const DT_DATA_HNDL figure = sf_stage_floor_figure_get_or_create_f(floor);
    if (!figure) return 1;
    // The figure must have both its skeleton and its joint colour table before a colour is
    // changed; otherwise the choice is refused.
    if (!dr_dancer_skeleton_get_f(figure) || !dr_dancer_joints_color_table_get_f(figure)) return 0;
    if (phase == CM_PHASE_RUN) {
        gm_color_type colour{};
        bool chosen = false;
        // The colour is read inside the view's port. It starts as the menu's selected colour, and
        // chosen tells whether the item supplied one. Without a view chosen stays false and the
        // floor keeps its colours, though the windows below are still updated.
        if (vic_view_item_class* view = vi_view_item_hndl_get_f(window, 0))
            vi_in_view_port(view, [&] {
                mn_menu_color_selected_get(item, &colour);
                chosen = menu_item_color_get_f(menu, item, &colour);
            });
        if (chosen && !sf_stage_floor_change_color_f(
                          floor, menu == DW_MENU_STAGE_COLOR ? kFloorStage : kFloorBackground, &colour))
            return 0;
        const int16_t kind = vw_view_window_kind_get_f(window);
        // A choice made in a stage or camera window updates both kinds for the document, whichever
        // of the two it came from. For other kinds only the window itself is redrawn.
        if (kind == VW_WINDOW_KIND_STAGE || kind == VW_WINDOW_KIND_CAMERA) {
            dn_dance_windows_update(document_of(window), -1, nullptr, nullptr, VW_WINDOW_KIND_STAGE);
            dn_dance_windows_update(document_of(window), -1, nullptr, nullptr, VW_WINDOW_KIND_CAMERA);
        } else {
            vw_view_window_touch(window, nullptr);
        }
    }
    mn_item_enable_set(menu, 0, true);
    return 1;
}

void dw_dance_window_function_color_map_set(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE*) {
    const int32_t id = vw_id_get_f(window);
    // The dancers' entries are written only when more than two colours are available; the item's
    // own colours are set below in either case.
    if (gm_colors_available_get_f() > 2) {
        const int32_t document = document_of(id);
        const int32_t count = dn_dancer_count_get_f(document);
        for (int32_t i = 0; i < count; ++i) {
            const DT_DATA_HNDL info =
                dr_dancer_info_get_f(dn_dancer_hndl_indexed_get_f(document, i), DT_DATA_KIND_DANCER_INFO);
            if (!info) continue;
            const auto* record = reinterpret_cast<const DR_DANCER_INFO_TYPE*>(*info);
            const gm_color_type colour = record->normal_color;
            // Each dancer's normal colour goes to its own index moved up by a fixed offset: an
            // index of 3 fills entry DW_COLOR_MAP_DANCER_OFFSET + 3. Dancers that share an index
            // share the entry, and the later one in the document wins.
            gm_color_map_set(gm_color_index_type(record->normal_color_index + DW_COLOR_MAP_DANCER_OFFSET), &colour);
        }
    }
    if (vic_view_item_class* item = vi_view_item_hndl_get_f(id, 0)) vi_view_item_color_set(item);
}

// May be called again: an earlier menu object is disposed of before its replacement is made. Both
// arrays use the same index, so they must keep the same length and order.
void dw_dance_window_color_menus_create() {
    for (size_t i = 0; i < std::size(kColorMenus); ++i) {
        if (color_menus[i]) color_menus[i]->dispose();
        color_menus[i] = cmc_color_menu_class::color_menu_create_f("", kColorMenus[i]);
        cm_menu_command_function_set(kColorMenus[i], dw_dance_window_menu_command_function_color_f);
    }
}

namespace {

// The dance windows' shared commands' rows, each with the lists whose windows offer it.
constexpr DNC_COMMAND_ROW_TYPE kDanceWindowRows[] = {
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {DW_COMMAND_GOTO, dw_dance_window_command_function_goto, 0, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE, {DW_COMMAND_SELECT_ALL, dw_dance_window_command_function_select_all, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA,
     {DW_COMMAND_SELECT, dw_dance_window_command_function_select, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA,
     {DW_COMMAND_SELECT_LAST_PASTE, dw_dance_window_command_function_select_last_paste, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA,
     {DW_COMMAND_SELECT_ALL_FRAMES, dw_dance_window_command_function_select_all_frames, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_FIGURE_EDITOR,
     {DW_COMMAND_DISPLAY_ATTRIBUTES, dw_dance_window_command_function_display_attributes, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {DW_COMMAND_STAGE_COLOR, dw_dance_window_command_function_color_set, 0, 0}},
    {DNC_LIST_STAGE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {DW_COMMAND_BACKGROUND_COLOR, dw_dance_window_command_function_color_set, 0, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {DW_COMMAND_ATTRIBUTES, cm_command_function_null, 0, 0}},
    {DNC_LIST_STAGE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {DW_COMMAND_ZOOM_TO_SELECTION, dw_dance_window_command_function_zoom_to_fit, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {DW_COMMAND_ZOOM_TO_FIT, dw_dance_window_command_function_zoom_to_fit, 0, 0}},
    {DNC_LIST_STAGE | DNC_LIST_FIGURE_EDITOR, {DW_COMMAND_SHOW_STAGE, dw_dance_window_command_stage_show_f, 1, 0}},
    {DNC_LIST_STAGE_CONTROL | DNC_LIST_TIMELINE | DNC_LIST_CAMERA_CONTROL | DNC_LIST_FIGURE_EDITOR,
     {DW_COMMAND_NEXT_FRAME, dw_dance_window_command_function_frame_change, 1, 0}},
    {DNC_LIST_STAGE_CONTROL | DNC_LIST_TIMELINE | DNC_LIST_CAMERA_CONTROL | DNC_LIST_FIGURE_EDITOR,
     {DW_COMMAND_PREVIOUS_FRAME, dw_dance_window_command_function_frame_change, 1, 0}},
    {DNC_LIST_STAGE_CONTROL | DNC_LIST_TIMELINE | DNC_LIST_CAMERA_CONTROL | DNC_LIST_FIGURE_EDITOR,
     {DW_COMMAND_FIRST_FRAME, dw_dance_window_command_function_frame_change, 1, 0}},
    {DNC_LIST_STAGE_CONTROL | DNC_LIST_TIMELINE | DNC_LIST_CAMERA_CONTROL | DNC_LIST_FIGURE_EDITOR,
     {DW_COMMAND_LAST_KEY_FRAME, dw_dance_window_command_function_frame_change, 1, 0}},
};

} // namespace

// Rows that share a function are told apart by the command number it receives, as with the two
// colours, the two zooms and the four frame commands. To offer a command in another kind of
// window, add that window's list to its row, and make sure the function copes with the new kind.
void dw_dance_window_command_rows_install() { dnc_command_rows_install(kDanceWindowRows); }
