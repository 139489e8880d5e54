/*
 * Carries out commands on the selected dancers of a dance window and keeps their menus in step.
 * Each command function is called with a phase: the enable phase answers whether the command
 * applies, and the run phase repeats the same tests before acting. Both start from a
 * selected_class, which gathers the document, the selection and the dancer handles afresh for that
 * call. Menu functions receive no window, so they find one through menu_window_f. A run that
 * changes dancers then marks the document changed and refreshes windows or menus. The row table
 * and drc_dancer_menus_install connect all this to the command manager.
 */
#include "dance_commands/dancer_commands.h"

#include <vector>

#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "core/utilities.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/key_frame.h"
#include "dance_windows/dance_selection_grid.h"
#include "dance_windows/dance_windows.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "dt_data/dt_data.h"
#include "edit_motion/edit_bracket.h"
#include "file/folders.h"
#include "platform/file_choosers.h"
#include "platform/graphics_manager.h"
#include "platform/menu.h"
#include "platform/standard_dialogs.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint_selection.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_compare.h"
#include "skeleton/skeleton_file.h"
#include "skeleton/skeleton_info_file.h"
#include "view_framework/drawn_menus.h"
#include "view_framework/view_item.h"
#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"
#include "dance_windows/dance_command_lists.h"

namespace {

constexpr int16_t kDancerAnyKind = -1;
// Items 1 to 15 of the line width menu. The item number is itself the width that gets set, so no
// table is needed.
constexpr int16_t kLineWidths = 15;
// Drawing-mode items 1..6 and the transfer modes they stand for.
constexpr int16_t kTransferModes[] = {8, 10, 34, 38, 39, 37};
// interp_command tests this value as a literal 1, so the two have to change together.
constexpr int16_t kHoldMode = 1;

// The window's dance and its selected dancers in dance order; `ok` false when a selected
// dancer is missing.
struct selected_class {
    int32_t document = -1;
    DT_DATA_HNDL selection;
    std::vector<DT_DATA_HNDL> dancers;
    bool ok = true;

    // Walks the ids upward from 0, which is what gives the dance order. A selected id without a
    // handle clears `ok` but the walk goes on, so `dancers` may hold a partial list: with ids 1
    // and 3 selected and 1 missing, it holds just dancer 3. Test `ok` or any() before relying on
    // the list.
    explicit selected_class(int32_t window)
        : document(vw_view_window_document_id_get_f(window)), selection(dn_dance_window_selection_get(window)) {
        const int32_t count = dn_dancer_count_get_f(document);
        for (int32_t id = 0; id < count; ++id) {
            if (!dr_dancer_selection_get_f(selection, id)) continue;
            DT_DATA_HNDL dancer = dn_dancer_hndl_get_f(document, id);
            if (!dancer)
                ok = false;
            else
                dancers.push_back(dancer);
        }
    }
    bool dance() const { return dc_document_kind_get_f(document) == DC_KIND_DANCE; }
    // A partial list counts as no selection, so a command acts on the whole selection or not at
    // all.
    bool any() const { return ok && !dancers.empty(); }
    // The dancer of the selection's first entry, null when none.
    DT_DATA_HNDL first() const {
        // Looked up apart from `dancers`, by the selection's own first entry, so it can be null on
        // its own account and callers test it as well as any().
        return dn_dancer_hndl_get_f(document, dn_dance_selection_dancer_id_get_f(selection, 0));
    }
    void update_all() const { dn_dance_windows_update(document, -1, nullptr, nullptr, kDancerAnyKind); }
};

bool handled_phase(char phase) { return phase == CM_PHASE_ENABLE || phase == CM_PHASE_RUN; }

// Whether the window's first view shows more than 2 colours: asked in that view's own port, not
// in whichever port is current while the menus are set up.
bool many_colours_f(int32_t window) {
    // A window without a view counts as having no colours. The count starts at 0, so the answer is
    // also false if the port callback does not run; 2 colours give false and 3 give true.
    vic_view_item_class* view = vi_view_item_hndl_get_f(window, 0);
    if (!view) return false;
    uint32_t colours = 0;
    vi_in_view_port(view, [&] { colours = gm_colors_available_current_get_f(); });
    return colours > 2;
}

// Whether the colour commands colour the selected joints of the window rather than the dancer.
bool joint_colour_mode_f(int32_t window, DT_DATA_HNDL dancer) {
    // A camera window qualifies whatever the dancer's scheme. In a figure editor the dancer must
    // have scheme 1, which is what DRC_COMMAND_SCHEME_JOINTS sets (118 - 117), and so the answer
    // can differ between dancers of one selection.
    const int16_t kind = vw_view_window_kind_get_f(window);
    return kind == VW_WINDOW_KIND_CAMERA ||
           (kind == VW_WINDOW_KIND_FIGURE_EDITOR && dw_dance_window_display_with_attributes_get_f(window) &&
            dr_dancer_color_scheme_get_f(dancer) == 1);
}

// Gives each selected joint of the dancer the colour; the caller keeps the colour table for undo first.
void joints_colour(int32_t window, DT_DATA_HNDL dancer, const gm_color_type& colour) {
    // A negative joint number ends the walk, so an empty joint selection changes nothing.
    JTS_SELECTION_HNDL joints = dw_dance_window_joints_selected_get_f(window);
    for (int16_t j = jts_joint_selected_get_f(joints); j >= 0; j = jts_joint_selected_next_get_f(joints, j))
        dr_dancer_joint_color_set_f(dancer, j, &colour);
}

// Closes a change of dancer attributes: the windows, the Undo item under the next stamp.
void attributes_done(const selected_class& s, int16_t command) {
    // Expects the caller to have stored the undo data before altering a dancer. The command is
    // recorded and the undo stamp set before the commands are enabled again, so that the menus are
    // worked out from the finished state.
    dw_dance_windows_update_attributes(s.document, s.selection);
    dn_dance_windows_update(s.document, -1, nullptr, s.selection, kDancerAnyKind);
    dc_document_command_set(s.document, command);
    dc_document_changed_set(s.document);
    dc_document_undo_set(s.document, dc_document_command_stamp_next_get_f(s.document));
    cm_commands_enable_handle();
}

// A switch of every selected dancer taken from the first one's, inverted.
template <class Get, class Set>
uint8_t dancer_switch(int32_t window, int16_t command, char phase, Get get, Set set, bool leave_selection) {
    // The first dancer decides for all, so a mixed selection becomes uniform: if the first is off
    // and the second on, one run turns both on and the next turns both off. `get` and `set` are
    // the accessors of the attribute being switched.
    if (!handled_phase(phase)) return CM_PHASE_NOT_HANDLED;
    selected_class s(window);
    DT_DATA_HNDL first = s.first();
    if (!s.dance() || !s.any() || !first) return 0;
    boolean state = get(first);
    if (phase == CM_PHASE_RUN) {
        state = !state;
        for (DT_DATA_HNDL dancer : s.dancers) {
            set(dancer, state);
            // Removing entries here does not disturb the loop, because `s.dancers` is a separate
            // list of handles filled when `s` was built.
            if (leave_selection) dn_dance_selection_delete(s.selection, dr_dancer_id_get_f(dancer));
        }
        dc_document_changed_set(s.document);
        s.update_all();
        cm_commands_enable_handle();
        // The dancers were taken out of this window's selection above; this call passes that
        // reduced selection on for the document's dance windows.
        if (leave_selection) dw_dance_windows_selection_synchonize(s.document, window, s.selection, kDancerAnyKind);
    }
    // Reached in both phases. After a run `state` is already inverted, so the mark shows the new
    // setting.
    cm_command_check_set(command, state != 0);
    return 1;
}

// Inverse of interp_mode. Mode 0 and unlisted values come out as linear, so one of the four
// interpolation items is checked whenever a dancer is selected.
int16_t interp_command(char mode) {
    switch (mode) {
    case 1: return DRC_COMMAND_HOLD;
    case 2: return DRC_COMMAND_SPLINE;
    case 3: return DRC_COMMAND_LABAN_LINEAR;
    default: return DRC_COMMAND_LINEAR;
    }
}

// Commands not listed give 0, the linear mode. That includes DRC_COMMAND_INTERPOLATION, which the
// caller therefore has to keep out.
char interp_mode(int16_t command) {
    switch (command) {
    case DRC_COMMAND_HOLD: return kHoldMode;
    case DRC_COMMAND_SPLINE: return 2;
    case DRC_COMMAND_LABAN_LINEAR: return 3;
    default: return 0;
    }
}

// The front visible window's selection, when that window is active and shows a dance with a
// selected dancer; -1 otherwise.
int32_t menu_window_f(bool need_selection) {
    // With `need_selection` false a dance window without selected dancers is accepted too. The
    // unlock menu depends on this, since locking a dancer removes it from the selection.
    const int32_t window = vw_view_window_find_layer_visable_f(-1, kDancerAnyKind, -2, 1, VW_LAYER_DOCUMENT);
    if (window == -1 || !vw_view_window_active_get_f(window)) return -1;
    selected_class s(window);
    if (!s.dance() || (need_selection && !s.any())) return -1;
    return window;
}

// Index 0 is for the figure type menu and 1 for the new-figure menu. Both are set together by
// drc_model_menus_rebuild.
bool figure_menu_built[2] = {false, false};

// Filling a menu reads through the figure folders, so it is done on first use and not at each menu
// update. Figure files added later show up after drc_model_menus_rebuild.
void figure_menu_build_once(int16_t menu) {
    bool& built = figure_menu_built[menu == DRC_MENU_FIGURE_NEW ? 1 : 0];
    if (built) return;
    dnc_figure_type_menu_build(menu);
    built = true;
}

// The skeletons of an animation or palette file the user picks; null when cancelled or unreadable.
DT_DATA_HNDL dnc_zv_skeletons_get_from_file_f() {
    // The caller owns the returned data and disposes of it. Null covers both a cancelled choice
    // and a file that gave no skeletons, so the caller cannot tell them apart.
    FM_FILE_IDENTIFIER_TYPE file{};
    bool flag = false;
    if (!fc_animations_and_palettes_file_identifier_get_f(&file, &flag)) return DT_DATA_HNDL();
    return dsk_document_file_skeletons_get_f(&file);
}

// The two general commands, DRC_COMMAND_SKELETON_INFO and DRC_COMMAND_SKELETON_INFO_ALL, have no
// case of their own and share selector 0.
int16_t skeleton_info_selector(int16_t command) {
    switch (command) {
    case DRC_COMMAND_REST_ORIENTATIONS: return 3;
    case DRC_COMMAND_AXIS_CODES: return 4;
    case DRC_COMMAND_MIRROR_TWINS: return 1;
    case DRC_COMMAND_JOINT_MAPS: return 2;
    case DRC_COMMAND_JOINT_LIMITS: return 5;
    default: return 0;
    }
}

} // namespace

// Works on the selection's first dancer even when several are selected. Depending on
// joint_colour_mode_f, the same dialog colours either that dancer or its joints selected in the
// window.
uint8_t dr_command_function_dancer_color_set(int16_t, intptr_t, int32_t window, char phase) {
    if (!handled_phase(phase)) return CM_PHASE_NOT_HANDLED;
    selected_class s(window);
    DT_DATA_HNDL dancer = s.first();
    if (!s.dance() || !s.any() || !many_colours_f(window) || !dancer) return 0;
    const bool joints = joint_colour_mode_f(window, dancer);
    JTS_SELECTION_HNDL selected = dw_dance_window_joints_selected_get_f(window);
    // In joint mode the command needs a selected joint to colour and a colour table, since the
    // table is what gets stored for undo.
    if (joints && (!selected || !jts_joint_selected_any_get_f(selected) || !dr_dancer_joints_color_table_get_f(dancer)))
        return 0;
    if (phase == CM_PHASE_ENABLE) return 1;
    gm_color_type initial{}, colour{};
    // The dialog opens on the present colour. With several joints selected, the first one's colour
    // stands for them all.
    if (joints)
        dr_dancer_joint_color_get_f(dancer, jts_joint_selected_get_f(selected), &initial);
    else
        dr_dancer_color_get(dancer, &initial);
    char prompt[256] = "";
    // A cancelled dialog still returns 1: the command was handled and nothing has been changed
    // yet.
    if (!di_dialog_color_get_f(&colour, &initial, st_string_get_f(prompt, DRC_STRING_COLOUR_PROMPT))) return 1;
    if (joints) {
        // The old table must be stored before joints_colour overwrites its entries. If storing
        // fails, the command stops with the colours untouched.
        de_dance_edit_undo_data_set(s.document, s.selection, dr_dancer_joints_color_table_get_f(dancer));
        if (em_error_occurred_f()) return 0;
        joints_colour(window, dancer, colour);
        attributes_done(s, DRC_COMMAND_JOINT_COLOUR);
    } else {
        dr_dancer_color_set(dancer, &colour);
        dc_document_changed_set(s.document);
        s.update_all();
    }
    return 1;
}

uint8_t dr_command_function_dancer_name_set(int16_t, intptr_t, int32_t window, char phase) {
    if (!handled_phase(phase)) return CM_PHASE_NOT_HANDLED;
    selected_class s(window);
    // The size alone is not enough: with two dancers selected and one missing the list also has
    // size 1, and `ok` is what rules that out.
    if (!s.dance() || !s.ok || s.dancers.size() != 1) return 0;
    if (phase == CM_PHASE_ENABLE) return 1;
    DT_DATA_HNDL dancer = s.dancers.front();
    char name[DR_DANCER_NAME_SIZE] = "", short_name[DR_DANCER_SHORT_NAME_SIZE] = "";
    dr_dancer_name_get(dancer, name);
    dr_dancer_short_name_get(dancer, short_name);
    // Both buffers go in holding the present names and come back edited, each bounded by its own
    // size. Cancelling leaves the dancer as it was.
    if (!di_dancer_name_get_f(name, sizeof name, short_name, sizeof short_name)) return 1;
    dr_dancer_name_set(dancer, name);
    dr_dancer_short_name_set(dancer, short_name);
    dc_document_window_titles_update_f(s.document);
    dc_document_changed_set(s.document);
    s.update_all();
    return 1;
}

// The height entered for the first dancer is turned into a ratio to its figure's default height,
// and that ratio is applied to each selected dancer's own default. Earlier individual heights are
// replaced and do not enter the result.
uint8_t dr_command_function_dancer_height_set(int16_t command, intptr_t, int32_t window, char phase) {
    if (!handled_phase(phase)) return CM_PHASE_NOT_HANDLED;
    selected_class s(window);
    DT_DATA_HNDL first = s.first();
    if (!s.dance() || !s.any() || !first) return 0;
    if (phase == CM_PHASE_ENABLE) return 1;
    const float current = dr_dancer_height_get_f(first);
    const float reference = sk_skeleton_default_height_get_f(ky_key_frame_skeleton_get_f(first));
    char units[256] = "";
    pf_preferences_units_name_get_f(units);
    float height = current;
    // An unchanged height returns before the edit begins, so it leaves no undo step, even if other
    // selected dancers have different proportions. A reference of 0 or less is turned away because
    // it is the divisor below.
    if (!di_dancer_height_get_f(current, &height, reference, float(pf_preferences_units_get_f()), units,
                                s.dancers.size() > 1) ||
        height == current || reference <= 0.0f)
        return 1;
    // Shift is read once, after the dialog has closed, so the same choice holds for all the
    // dancers of this run.
    const bool figure_only = ut_shift_key_down_f();
    if (!de_dance_edit_begin_f(s.document)) return 0;
    de_dance_edit_undo_data_set(s.document, s.selection, DT_DATA_HNDL());
    // One stamp is taken before the loop and shared, so the scaled positions of all the dancers
    // carry the same stamp.
    const int32_t stamp = dc_document_command_stamp_next_get_f(s.document);
    const float ratio = height / reference;
    for (DT_DATA_HNDL dancer : s.dancers) {
        // For example, if the first figure's default is 2.0 and 2.5 is entered, the ratio is 1.25,
        // and a dancer whose figure defaults to 1.6 becomes 2.0 high.
        const float own = sk_skeleton_default_height_get_f(ky_key_frame_skeleton_get_f(dancer)) * ratio;
        if (figure_only)
            dr_dancer_height_set(dancer, own);
        else
            dr_dancer_height_set_and_positions_scale_f(dancer, own, stamp);
        // Leaves the loop and not the function, so that the edit opened above is still closed by
        // de_dance_edit_end_f.
        if (em_error_occurred_f()) break;
    }
    de_dance_edit_end_f(s.document, command);
    s.update_all();
    return 1;
}

uint8_t dr_command_function_dancer_delete(int16_t, intptr_t, int32_t window, char phase) {
    if (!handled_phase(phase)) return CM_PHASE_NOT_HANDLED;
    selected_class s(window);
    // Besides needing exactly one dancer, the command is off while an animating view window is
    // found for the document.
    if (!s.dance() || !s.ok || s.dancers.size() != 1 || dn_dance_animate_view_window_find_f(s.document) != -1) return 0;
    if (phase == CM_PHASE_ENABLE) return 1;
    DT_DATA_HNDL dancer = s.dancers.front();
    char name[DR_DANCER_NAME_SIZE] = "";
    dr_dancer_name_get(dancer, name);
    // A last key of -1 means the dancer has no keys, and it is then deleted without asking.
    if (ky_key_frame_last_key_get_f(dancer) != -1 && !di_dancer_delete_confirm_f(name)) return 1;
    // The id is read while the dancer still exists, because the steps below work by id. The window
    // selections drop it first; an entry left behind would name a missing dancer, which makes
    // selected_class clear `ok` and switches the commands off.
    const int32_t id = dr_dancer_id_get_f(dancer);
    ds_dancer_delete_from_window_selections(s.document, id);
    dr_dancer_delete_e(s.document, id);
    dn_dancer_count_change_handle(s.document);
    dn_dance_windows_update(s.document, -1, nullptr, nullptr, kDancerAnyKind);
    dc_document_undo_state_set(s.document, DC_UNDO_NOTHING);
    dc_document_changed_set(s.document);
    cm_commands_enable_handle();
    return 1;
}

uint8_t dr_command_function_dancer_color_scheme_set(int16_t command, intptr_t, int32_t window, char phase) {
    if (!handled_phase(phase)) return CM_PHASE_NOT_HANDLED;
    selected_class s(window);
    if (!s.dance() || !dw_dance_window_display_with_attributes_get_f(window) || !many_colours_f(window) || !s.any())
        return 0;
    // Relies on the three scheme commands having consecutive numbers in scheme order: 117 gives 0,
    // 118 gives 1 and 119 gives 2.
    const int16_t scheme = int16_t(command - DRC_COMMAND_SCHEME_DANCER);
    bool some = false;
    for (DT_DATA_HNDL dancer : s.dancers) {
        if (phase == CM_PHASE_RUN) dr_dancer_color_scheme_set(dancer, scheme);
        // Read after the set above, so on a run the check mark reflects what the dancer now holds.
        // On enabling, one matching dancer is enough, so two schemes can be checked for a mixed
        // selection.
        some = some || dr_dancer_color_scheme_get_f(dancer) == scheme;
    }
    if (phase == CM_PHASE_RUN) {
        dc_document_changed_set(s.document);
        s.update_all();
        vw_view_window_touch(window, nullptr);
        cm_commands_enable_handle();
    }
    cm_command_check_set(command, some);
    return 1;
}

// Answers both phases alike and changes no dancer; choosing an item of the line width or drawing
// mode submenu goes to its menu function.
uint8_t dr_command_function_dancer_attributes_popup_menu_enable_handle(int16_t command, intptr_t, int32_t window,
                                                                       char phase) {
    if (!handled_phase(phase)) return CM_PHASE_NOT_HANDLED;
    selected_class s(window);
    bool enabled = s.dance() && dw_dance_window_display_with_attributes_get_f(window) && s.any();
    if (command == DRC_COMMAND_SCHEME) {
        // The scheme menu is switched off first and on again once all the conditions hold, so a
        // failing test cannot leave it enabled from an earlier call. The colour count matters to
        // this command alone.
        mn_item_enable_set(DRC_MENU_COLOUR_SCHEME, 0, false);
        enabled = enabled && many_colours_f(window);
        if (enabled) mn_item_enable_set(DRC_MENU_COLOUR_SCHEME, 0, true);
    }
    return enabled ? 1 : 0;
}

uint8_t drc_dancer_command_function_pin_to_floor(int16_t command, intptr_t, int32_t window, char phase) {
    return dancer_switch(window, command, phase, dr_dancer_pin_to_floor_get_f, dr_dancer_pin_to_floor_set, false);
}

// The last argument takes the dancers out of the selection once they have been switched, which
// pinning does not do.
uint8_t drc_dancer_command_function_lock_f(int16_t command, intptr_t, int32_t window, char phase) {
    return dancer_switch(window, command, phase, dr_dancer_lock_get_f, dr_dancer_lock_set, true);
}

uint8_t drc_dancer_command_function_interp_mode_set_f(int16_t command, intptr_t, int32_t window, char phase) {
    if (!handled_phase(phase)) return CM_PHASE_NOT_HANDLED;
    selected_class s(window);
    const bool enabled = s.dance() && s.any();
    // DRC_COMMAND_INTERPOLATION heads the group and names no mode. Without this exclusion, running
    // it would set linear through the default of interp_mode.
    if (enabled && phase == CM_PHASE_RUN && command != DRC_COMMAND_INTERPOLATION) {
        const char mode = interp_mode(command);
        for (DT_DATA_HNDL dancer : s.dancers) {
            dr_dancer_joint_angles_interp_mode_set(dancer, mode);
            dr_dancer_altitude_interp_mode_set(dancer, mode);
            dr_dancer_path_interp_mode_set(dancer, mode);
        }
        dc_document_changed_set(s.document);
        s.update_all();
        cm_commands_enable_handle();
    }
    // Evaluated after a run's changes, so the new mode is the one checked. The first dancer's
    // joint angle mode stands for all three modes of all the dancers. When disabled, 0 matches
    // none of the four commands and every mark is cleared.
    const int16_t current = enabled ? interp_command(dr_dancer_joint_angles_interp_mode_get_f(s.dancers.front())) : 0;
    for (int16_t c : {DRC_COMMAND_HOLD, DRC_COMMAND_LINEAR, DRC_COMMAND_SPLINE, DRC_COMMAND_LABAN_LINEAR})
        cm_command_check_set(c, c == current);
    return enabled ? 1 : 0;
}

// Has no action of its own in the run phase; the figure is changed by
// dr_dancer_menu_command_function_figure_type_f.
uint8_t drc_dancer_command_human_model_enable_handle_f(int16_t, intptr_t, int32_t window, char phase) {
    if (!handled_phase(phase)) return CM_PHASE_NOT_HANDLED;
    selected_class s(window);
    return s.dance() && s.any() && s.first() ? 1 : 0;
}

// Each selected dancer must have a skeleton, and at least one of these must be unlocked. Locked
// ones may be in the selection and are passed over when the data is copied.
uint8_t drc_dancer_command_get_skeleton_info_from_file_f(int16_t command, intptr_t, int32_t window, char phase) {
    if (!handled_phase(phase)) return CM_PHASE_NOT_HANDLED;
    selected_class s(window);
    bool unlocked = false;
    for (DT_DATA_HNDL dancer : s.dancers) {
        SK_SKELETON_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
        if (!skeleton) return 0;
        unlocked = unlocked || !sk_skeleton_lock_get_f(skeleton);
    }
    // One exit for two cases: 0 when the command cannot apply, in either phase, and 1 when it can
    // and the question was just whether to enable it. An empty selection leaves `unlocked` false
    // and so gives 0.
    if (!s.ok || !unlocked || phase == CM_PHASE_ENABLE) return unlocked && s.ok ? 1 : 0;
    DT_DATA_HNDL skeletons = dnc_zv_skeletons_get_from_file_f();
    if (!skeletons) return 1;
    const int16_t selector = skeleton_info_selector(command);
    bool received = false;
    for (DT_DATA_HNDL dancer : s.dancers) {
        SK_SKELETON_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
        if (sk_skeleton_lock_get_f(skeleton)) continue;
        // The match levels are tried in this order and the first that succeeds ends the search, so
        // a figure takes its data from one level. A figure that matches at none stays as it is.
        for (int16_t level : {0, 1, 4})
            if (ski_skeleton_info_copy_match_f(skeletons, skeleton, selector, level)) {
                received = true;
                break;
            }
    }
    // The skeletons read from the file belong to this function and are released whether or not a
    // figure matched.
    dt_data_dispose(skeletons);
    if (received) {
        dc_document_changed_set(s.document);
        s.update_all();
    } else {
        // Shown when no figure received data. If at least one did, the others are passed over
        // without a message.
        di_alert_error_message_indexed_string(DRC_STRING_LIST_SKELETON_INFO, 0);
    }
    return 1;
}

// ---- menus ----

void dnc_figure_type_menu_build(int16_t menu) {
    // A name stands once: for the user's own figure when there is one of it, as choosing it
    // finds (hms_figure_file_identifier_get_given_name_f).
    const auto list = [menu](const DIR_DIRECTORY_IDENTIFIER_TYPE& folder) {
        // Holds the directory search's position between calls, starting from 0, and is handed back
        // for disposal when the files run out.
        int32_t index = 0;
        FM_FILE_IDENTIFIER_TYPE file{};
        // The order of the tests matters: the second one fills `name`, which the third looks up. A
        // lookup result of 0 means the menu lacks the name, so a figure found in both folders gets
        // a single item.
        while (dir_file_next_get_f(&folder, &index, nullptr, &file)) {
            char name[256] = "";
            if (hms_human_skeleton_file_check_f(&file) && hms_human_skeleton_name_get_from_file_id_f(&file, name) &&
                mn_menu_item_find_f(menu, name) == 0)
                mn_item_append(menu, name);
        }
        dir_directory_search_ref_dispose(index);
    };
    DIR_DIRECTORY_IDENTIFIER_TYPE folder{};
    if (hms_human_skeleton_directory_get_f(&folder)) list(folder);
    if (hms_user_figures_directory_get_f(&folder, false)) list(folder);
    // Errors raised while scanning, such as for a folder that cannot be had, are dropped here so
    // that a later em_error_occurred_f does not take them for its own.
    em_error_reset();
}

// Emptying each menu first matters because the build skips names already present; without it,
// items of figures that no longer exist would remain. Setting both flags keeps
// figure_menu_build_once from scanning again.
void drc_model_menus_rebuild() {
    for (int16_t menu : {DRC_MENU_FIGURE_NEW, DRC_MENU_FIGURE_TYPE}) {
        mn_menu_chop_cross_platform(menu, 0);
        dnc_figure_type_menu_build(menu);
    }
    figure_menu_built[0] = figure_menu_built[1] = true;
}

// On a run, the item's text is the key: it is resolved to a file and then to a skeleton, and 0 is
// returned if either fails. In other phases the figures of all the selected dancers are checked in
// the menu.
uint8_t dr_dancer_menu_command_function_figure_type_f(int16_t menu, int16_t item, char phase) {
    figure_menu_build_once(menu);
    const int32_t window = menu_window_f(true);
    if (window == -1) return 0;
    selected_class s(window);
    if (phase == CM_PHASE_RUN) {
        char name[256] = "";
        mn_item_string_get(menu, item, name);
        FM_FILE_IDENTIFIER_TYPE file{};
        SK_SKELETON_HNDL figure = hms_figure_file_identifier_get_given_name_f(&file, name)
                                      ? hms_human_skeleton_get_by_file_identifier_f(&file)
                                      : SK_SKELETON_HNDL();
        if (!figure) return 0;
        for (DT_DATA_HNDL dancer : s.dancers) {
            // A figure is accepted if its joint hierarchy equals that of the dancer's present
            // skeleton. The first mismatch is reported and ends the loop; dancers handled before
            // it keep the new figure, so the update below still follows.
            if (!skc_skeletons_heiarchy_equal_f(ky_key_frame_skeleton_get_f(dancer), figure)) {
                em_error_report_with_string_resource(DRC_STRING_FIGURE_TYPE_REFUSED, name);
                break;
            }
            dr_dancer_skeleton_file_set_f(dancer, &file);
        }
        dc_document_changed_set(s.document);
        cm_commands_enable_handle();
        s.update_all();
        return 1;
    }
    mn_menu_items_unmark_f(menu);
    for (DT_DATA_HNDL dancer : s.dancers) {
        FM_FILE_IDENTIFIER_TYPE file{};
        // A dancer without a skeleton file of its own is shown under the figure file that this
        // fallback supplies.
        if (!ky_keyframe_skeleton_file_identifier_get_f(dancer, &file)) hms_human_skeleton_file_identifier_get_f(&file);
        char name[256] = "";
        hms_human_skeleton_name_get_from_file_id_f(&file, name);
        int16_t item_of = mn_menu_item_find_f(menu, name);
        // A figure the menu does not list is appended, so its name can be shown checked, but
        // disabled, so it cannot be chosen. Items count from 1, so the new item's number equals
        // the count after appending: 10 in a menu that had 9. Later calls find it by name and do
        // not add it twice.
        if (item_of == 0 && name[0]) {
            mn_item_append(menu, name);
            item_of = mn_menu_item_count_get_f(menu);
            mn_item_enable_set(menu, item_of, false);
        }
        mn_item_check(menu, item_of, true);
    }
    return 1;
}

uint8_t dr_dancer_menu_command_function_figure_new_f(int16_t menu, int16_t item, char phase) {
    figure_menu_build_once(menu);
    // Each phase other than run is passed on as an enable request, so this menu is enabled exactly
    // when command 131 is.
    if (phase != CM_PHASE_RUN) return cm_command_do_f(131, 0, -1, CM_PHASE_ENABLE);
    char name[256] = "";
    mn_item_string_get(menu, item, name);
    FM_FILE_IDENTIFIER_TYPE file{};
    if (!hms_figure_file_identifier_get_given_name_f(&file, name)) return 0;
    // The parameter is the address of a local variable, so it is valid just for the duration of
    // this call.
    return cm_command_do_f(131, reinterpret_cast<intptr_t>(&file), -1, CM_PHASE_RUN);
}

// One function serves three menus and tells them apart by `menu`. In both phases it checks the
// line width or drawing mode of every selected dancer, so a mixed selection shows several marks;
// on a run it first stores undo data and applies the item.
uint8_t dr_dancer_menu_command_function_attributes_f(int16_t menu, int16_t item, char phase) {
    const int32_t window = menu_window_f(true);
    if (window == -1) return 0;
    selected_class s(window);
    // Line width and drawing mode need a window that displays attributes, while the colour menu
    // needs more than 2 colours.
    if (menu != DRC_MENU_COLOUR && !dw_dance_window_display_with_attributes_get_f(window)) return 0;
    if (menu == DRC_MENU_COLOUR && !many_colours_f(window)) return 0;
    // The number of items whose marks are cleared before the dancers' own are set. The colour menu
    // carries no marks, hence 0.
    const int16_t items = menu == DRC_MENU_LINE_WIDTH ? kLineWidths : menu == DRC_MENU_TRANSFER_MODE ? 6 : 0;
    for (int16_t i = 1; i <= items; ++i) mn_item_check(menu, i, false);
    int16_t command = menu == DRC_MENU_LINE_WIDTH      ? DRC_COMMAND_LINE_WIDTH
                      : menu == DRC_MENU_TRANSFER_MODE ? DRC_COMMAND_TRANSFER_MODE
                                                       : DRC_COMMAND_COLOUR;
    const bool run = phase == CM_PHASE_RUN;
    if (run) {
        // Starts the undo data with the selection; the loop then adds each dancer's record.
        // Without that container nothing could be restored, so the function leaves before changing
        // a dancer.
        de_dance_edit_undo_data_set(s.document, s.selection, DT_DATA_HNDL());
        if (!dc_document_undo_data_get_f(s.document)) return 0;
    }
    for (DT_DATA_HNDL dancer : s.dancers) {
        // The record has to be copied before the branches below alter this dancer.
        if (run)
            dt_data_element_insert_duplicate_e(dc_document_undo_data_get_f(s.document),
                                               dr_dancer_info_get_f(dancer, DT_DATA_KIND_DANCER_INFO), -1);
        if (menu == DRC_MENU_LINE_WIDTH) {
            if (run) dr_dancer_line_width_set(dancer, item, item);
            // Read back from the dancer, so the mark shows the width in effect. Setting gives both
            // dimensions the same value, and the first one picks the item.
            int16_t x = 1, y = 1;
            dr_dancer_line_width_get(dancer, &x, &y);
            mn_item_check(menu, x, true);
        } else if (menu == DRC_MENU_TRANSFER_MODE) {
            // The range test guards the table index: item 3 reads entry 2, which is 34. A dancer
            // whose mode is not in the table gets no mark below.
            if (run && item >= 1 && item <= 6) dr_dancer_transfer_mode_set(dancer, kTransferModes[item - 1]);
            const int16_t mode = dr_dancer_transfer_mode_get_f(dancer);
            for (int16_t i = 0; i < 6; ++i)
                if (kTransferModes[i] == mode) mn_item_check(menu, int16_t(i + 1), true);
        } else if (run) {
            gm_color_type colour{};
            menu_item_color_get_f(menu, item, &colour);
            // Asked for each dancer, since their schemes may differ. One dancer in joint mode is
            // enough to record the whole step as DRC_COMMAND_JOINT_COLOUR, and its colour table
            // joins the undo data before the joints change.
            if (joint_colour_mode_f(window, dancer)) {
                command = DRC_COMMAND_JOINT_COLOUR;
                dt_data_element_insert_duplicate_e(dc_document_undo_data_get_f(s.document),
                                                   dr_dancer_joints_color_table_get_f(dancer), -1);
                joints_colour(window, dancer, colour);
            } else {
                dr_dancer_color_set(dancer, &colour);
            }
        }
    }
    // Called once after the loop, so the changes to all the dancers form a single undo step.
    if (run) attributes_done(s, command);
    return 1;
}

uint8_t dr_dancer_menu_command_function_unlock_f(int16_t menu, int16_t item, char phase) {
    const int32_t window = menu_window_f(false);
    const int32_t document = vw_view_window_document_id_get_f(window);
    std::vector<DT_DATA_HNDL> locked;
    // Without a usable window the count is 0, so the list stays empty and both phases return 0.
    const int32_t count = window == -1 ? 0 : dn_dancer_count_get_f(document);
    for (int32_t id = 0; id < count; ++id)
        if (DT_DATA_HNDL dancer = dn_dancer_hndl_get_f(document, id); dancer && dr_dancer_lock_get_f(dancer))
            locked.push_back(dancer);
    if (phase == CM_PHASE_RUN) {
        // The list is collected again in id order on each call, the same order in which the items
        // were appended, so item 1 is entry 0. Items outside the list are refused.
        if (item < 1 || item > int16_t(locked.size())) return 0;
        dr_dancer_lock_set(locked[size_t(item - 1)], 0);
        dc_document_changed_set(document);
        cm_commands_enable_handle();
        return 1;
    }
    // The items are rebuilt at each update because the set of locked dancers changes; the submenu
    // is then attached to its parent item, which is enabled just when there is something to
    // unlock.
    mn_menu_chop_cross_platform(menu, 0);
    mn_item_submenu_set(DRC_MENU_FIGURE, DRC_FIGURE_MENU_UNLOCK_ITEM, menu);
    for (DT_DATA_HNDL dancer : locked) {
        char name[DR_DANCER_NAME_SIZE] = "";
        dr_dancer_name_get(dancer, name);
        mn_item_append(menu, name);
    }
    mn_item_enable_set(DRC_MENU_FIGURE, DRC_FIGURE_MENU_UNLOCK_ITEM, !locked.empty());
    return locked.empty() ? 0 : 1;
}

std::vector<DT_DATA_HNDL> drc_selected_dancers_get_f(int32_t window) {
    selected_class s(window);
    // Returns the handles in a vector of the caller's own, which does not follow later changes of
    // the selection.
    return s.dance() && s.any() ? s.dancers : std::vector<DT_DATA_HNDL>();
}

int32_t drc_menu_window_get_f() { return menu_window_f(true); }

namespace {

// The Dancer menu's rows, each with the lists whose windows offer it.
constexpr DNC_COMMAND_ROW_TYPE kDancerRows[] = {
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {DRC_COMMAND_COLOUR, dr_command_function_dancer_color_set, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA,
     {DRC_COMMAND_NAME, dr_command_function_dancer_name_set, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA,
     {DRC_COMMAND_HEIGHT, dr_command_function_dancer_height_set, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {DRC_COMMAND_DELETE, dr_command_function_dancer_delete, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_FIGURE_EDITOR,
     {DRC_COMMAND_SCHEME_DANCER, dr_command_function_dancer_color_scheme_set, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_FIGURE_EDITOR,
     {DRC_COMMAND_SCHEME_JOINTS, dr_command_function_dancer_color_scheme_set, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_FIGURE_EDITOR,
     {DRC_COMMAND_SCHEME_RANGES, dr_command_function_dancer_color_scheme_set, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_FIGURE_EDITOR,
     {DRC_COMMAND_LINE_WIDTH, dr_command_function_dancer_attributes_popup_menu_enable_handle, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_FIGURE_EDITOR,
     {DRC_COMMAND_TRANSFER_MODE, dr_command_function_dancer_attributes_popup_menu_enable_handle, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {DRC_COMMAND_SCHEME, dr_command_function_dancer_attributes_popup_menu_enable_handle, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {DRC_COMMAND_PIN, drc_dancer_command_function_pin_to_floor, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_FIGURE_EDITOR,
     {DRC_COMMAND_SKELETON_INFO, drc_dancer_command_get_skeleton_info_from_file_f, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_FIGURE_EDITOR,
     {DRC_COMMAND_SKELETON_INFO_ALL, drc_dancer_command_get_skeleton_info_from_file_f, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_FIGURE_EDITOR,
     {DRC_COMMAND_REST_ORIENTATIONS, drc_dancer_command_get_skeleton_info_from_file_f, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_FIGURE_EDITOR,
     {DRC_COMMAND_AXIS_CODES, drc_dancer_command_get_skeleton_info_from_file_f, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_FIGURE_EDITOR,
     {DRC_COMMAND_MIRROR_TWINS, drc_dancer_command_get_skeleton_info_from_file_f, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_FIGURE_EDITOR,
     {DRC_COMMAND_JOINT_MAPS, drc_dancer_command_get_skeleton_info_from_file_f, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_FIGURE_EDITOR,
     {DRC_COMMAND_JOINT_LIMITS, drc_dancer_command_get_skeleton_info_from_file_f, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_CAMERA, {DRC_COMMAND_LOCK, drc_dancer_command_function_lock_f, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA,
     {DRC_COMMAND_INTERPOLATION, drc_dancer_command_function_interp_mode_set_f, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA,
     {DRC_COMMAND_HOLD, drc_dancer_command_function_interp_mode_set_f, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA,
     {DRC_COMMAND_LINEAR, drc_dancer_command_function_interp_mode_set_f, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA,
     {DRC_COMMAND_SPLINE, drc_dancer_command_function_interp_mode_set_f, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {DRC_COMMAND_FIGURE_TYPE, drc_dancer_command_human_model_enable_handle_f, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA,
     {DRC_COMMAND_LABAN_LINEAR, drc_dancer_command_function_interp_mode_set_f, 1, 0}},
};

} // namespace

// The rows tie command numbers to functions and to the kinds of window that offer them; the calls
// below tie whole menus to functions. Line width, drawing mode and colour share one function,
// which relies on receiving the menu number.
void drc_dancer_menus_install() {
    dnc_command_rows_install(kDancerRows);
    cm_menu_command_function_set(DRC_MENU_FIGURE_TYPE, dr_dancer_menu_command_function_figure_type_f);
    cm_menu_command_function_set(DRC_MENU_FIGURE_NEW, dr_dancer_menu_command_function_figure_new_f);
    cm_menu_command_function_set(DRC_MENU_LINE_WIDTH, dr_dancer_menu_command_function_attributes_f);
    cm_menu_command_function_set(DRC_MENU_TRANSFER_MODE, dr_dancer_menu_command_function_attributes_f);
    cm_menu_command_function_set(DRC_MENU_COLOUR, dr_dancer_menu_command_function_attributes_f);
    cm_menu_command_function_set(DRC_MENU_UNLOCK, dr_dancer_menu_command_function_unlock_f);
}
