// The dance-wide commands: playback switches, frame rate and length, ghosts and names, the
// stage and timeline windows of a dance, and retrograde.
#include "dance_commands/dance_commands.h"
#include "control_panel/control_panel_window.h"

#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dance_timer.h"
#include "dance_windows/dance_windows.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "edit_motion/edit_bracket.h"
#include "edit_motion/edit_primitives.h"
#include "platform/dialog.h"
#include "platform/standard_dialogs.h"
#include "platform/window_arrange.h"
#include "timers/timer_quicktime_movie.h"
#include "playback/dance_playback.h"
#include "view_framework/view_windows.h"
#include "dance_windows/dance_command_lists.h"

#include <cstdio>
#include <string>

namespace {

// Goes in the kind argument of searches and redraws that are not limited to one window kind.
constexpr int16_t kSettingsAnyKind = -1;
// Answer 1 of this alert counts as yes; any other answer is a refusal.
constexpr int16_t kFrameRateQuestionAlert = 1262;

// The -1 in the document's place lets a window of the kind count whichever document it shows.
bool window_open_f(int16_t kind) { return vw_view_window_find_f(-1, kind, -2, 0) != -1; }

// The preferences record, null when there is none.
PF_PREFERENCES_TYPE* preferences_f() {
    // The record is a handle, so the result points into the preferences themselves: a flag
    // inverted through it changes them directly, with no copy to write back.
    DT_DATA_HNDL record = pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES);
    return record ? *record.as<PF_PREFERENCES_TYPE>() : nullptr;
}

// A switch command: on when `enabled`; phase 1 inverts the flag; the item is checked by it.
uint8_t switch_answer(int16_t command, bool enabled, uint8_t* flag, char phase) {
    // Other phases leave before the flag or the item's check is touched.
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    // A null flag is how callers report that there is no preferences record; the command then
    // counts as off.
    if (!flag) return 0;
    // A run while the command is off changes nothing, but the check below is still brought up to
    // date.
    if (phase == CM_PHASE_RUN && enabled) {
        *flag = !*flag;
        cm_commands_enable_handle();
    }
    // Set after the inversion, so the item shows the new state: a run with the flag at 0 makes it
    // 1, checks the item and answers 1.
    cm_command_check_set(command, *flag != 0);
    return enabled ? 1 : 0;
}

// A window's dance switch inverted in phase 1 and the document's windows updated from that
// window; the item checked when the switch is on.
uint8_t dance_switch(int16_t command, int32_t window, char phase, boolean (*get)(int32_t),
                     void (*set)(int32_t, boolean)) {
    // The flag belongs to the document, not the window, so every window of the dance shares it;
    // get and set are both called with the document id. Windows of other document kinds answer 0
    // before either is called.
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    const int32_t document = vw_view_window_document_id_get_f(window);
    if (dc_document_kind_get_f(document) != DC_KIND_DANCE) return 0;
    if (phase == CM_PHASE_RUN) {
        set(document, !get(document));
        dn_dance_windows_update(document, window, nullptr, nullptr, kSettingsAnyKind);
    }
    // Reads the flag again instead of reusing the earlier value, so after a run the check follows
    // what the document now holds.
    cm_command_check_set(command, get(document) != 0);
    return 1;
}

// Before a change of rate that would drop keys meeting on a frame, the alert says how many and
// answers DNC_FRAME_RATE_CONVERT, _CANCEL or _KEEP_FRAMES; DNC_FRAME_RATE_CONVERT at once when
// no key would be dropped.
int16_t frame_rate_drops_ask(int32_t document, int32_t rate) {
    // Filled by the call below with the number of keys that the dropped ones are counted against.
    int32_t keys = 0;
    const int32_t dropped = de_dance_edit_frame_rate_drops_get_f(document, rate, &keys);
    if (dropped == 0) return DNC_FRAME_RATE_CONVERT;
    char per_second[32] = "";
    // Rates are in frames per minute while the alert speaks of seconds. Whole values print without
    // decimals: 1800 gives "30", 1798 gives "29.97".
    if (rate % 60 == 0)
        std::snprintf(per_second, sizeof per_second, "%ld", long(rate / 60));
    else
        std::snprintf(per_second, sizeof per_second, "%.2f", double(rate) / 60.0);
    // Named strings rather than temporaries, so the character pointers handed to the alert text
    // stay valid until the alert has been answered.
    const std::string lost = std::to_string(dropped), all = std::to_string(keys);
    dm_parameter_text_set(per_second, lost.c_str(), all.c_str(), "");
    return dm_alert_note_do_f(DNC_ALERT_FRAME_RATE_DROPS);
}

} // namespace

uint8_t dn_command_function_continuous_play(int16_t command, intptr_t, int32_t, char phase) {
    PF_PREFERENCES_TYPE* p = preferences_f();
    const bool enabled = window_open_f(VW_WINDOW_KIND_STAGE) || window_open_f(VW_WINDOW_KIND_PICTURES) ||
                         window_open_f(VW_WINDOW_KIND_CAMERA);
    const uint8_t answer = switch_answer(command, enabled, p ? &p->continuous_play : nullptr, phase);
    // Comes after the switch, so the control panel draws the new value.
    if (phase == CM_PHASE_RUN) cp_control_panel_continuous_play_draw();
    return answer;
}

uint8_t dn_command_function_stay_at_last_frame(int16_t command, intptr_t, int32_t, char phase) {
    PF_PREFERENCES_TYPE* p = preferences_f();
    return switch_answer(command, window_open_f(VW_WINDOW_KIND_STAGE), p ? &p->stop_at_last_frame : nullptr, phase);
}

uint8_t dn_command_function_dance_use_whole_screen(int16_t command, intptr_t, int32_t target, char phase) {
    PF_PREFERENCES_TYPE* p = preferences_f();
    // Besides an open stage or camera window this switch needs a target; -1 keeps it off.
    const bool enabled = target != -1 && (window_open_f(VW_WINDOW_KIND_STAGE) || window_open_f(VW_WINDOW_KIND_CAMERA));
    return switch_answer(command, enabled, p ? &p->use_whole_screen : nullptr, phase);
}

uint8_t dn_command_function_dance_smear(int16_t command, intptr_t, int32_t, char phase) {
    // This flag is a global and not part of the preferences, so the switch works without a
    // preferences record.
    return switch_answer(command, window_open_f(VW_WINDOW_KIND_STAGE), &da_smear_flag, phase);
}

uint8_t dn_command_function_frame_rate_set_f(int16_t command, intptr_t, int32_t document, char phase) {
    if (phase == CM_PHASE_ENABLE) return 1;
    if (phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    const int32_t current = dn_dance_frame_rate_get_f(document);
    // Starts at the present rate, so a dialog that leaves it alone compares equal below and ends
    // without an undo step.
    int32_t rate = current;
    bool by_length = false;
    if (!di_dance_frame_rate_get_f(current, &rate, dn_dance_number_of_frames_get_f(document), &by_length) ||
        rate == current)
        return 1;
    // A length typed asks for the frames as they are to last that long; a rate typed for the
    // keys to keep their times (a soundtrack stays with them), unless that drops keys and the
    // person keeps the frames instead.
    const int16_t answer = by_length ? int16_t(DNC_FRAME_RATE_KEEP_FRAMES) : frame_rate_drops_ask(document, rate);
    // Cancel, or any answer other than the two that change the rate, leaves the dance untouched.
    if (answer != DNC_FRAME_RATE_CONVERT && answer != DNC_FRAME_RATE_KEEP_FRAMES) return 1;
    // This selection is created here and never filled; the conversion takes it as an argument, and
    // without it no edit is begun.
    DT_DATA_HNDL none = dn_dance_selection_create_f();
    // The edit is ended only if it began. Whichever change runs between the two calls becomes one
    // undo step, recorded under this command.
    if (none && de_dance_edit_begin_f(document)) {
        if (answer == DNC_FRAME_RATE_KEEP_FRAMES)
            de_dance_edit_frame_rate_relabel_e(document, rate);
        else
            de_dance_edit_frame_rate_change_e(document, none, rate);
        de_dance_edit_end_f(document, command);
    }
    dn_dance_selection_dispose(none);
    // The -1 means that no window is the source of the change, unlike the switches above, which
    // pass their own window.
    dn_dance_windows_update(document, -1, nullptr, nullptr, kSettingsAnyKind);
    cm_commands_enable_handle();
    return 1;
}

uint8_t dn_command_function_dance_number_of_frames_set(int16_t, intptr_t, int32_t document, char phase) {
    if (phase == CM_PHASE_ENABLE) return 1;
    if (phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    char label[256] = "";
    st_indexed_str_get_f(DNC_STRING_LIST_NUMBER_OF_FRAMES, 0, label);
    int32_t frames = 0;
    // Frames count from 0, so a last key on frame 99 needs a length of at least 100. The minimum
    // passed to the dialog never falls below 1, even when this sum does.
    const int32_t least = dn_dance_last_key_frame_get_f(document) + 1;
    // The length is set only when the dialog is confirmed; otherwise the dance keeps its old one.
    if (di_long_get_f(&frames, dn_dance_number_of_frames_get_f(document), least > 1 ? least : 1, DNC_FRAMES_MAX, label,
                      DNC_STRING_LIST_NUMBER_OF_FRAMES, 0))
        dn_dance_number_of_frames_set(document, frames);
    return 1;
}

uint8_t dn_command_function_ghosts_previous(int16_t command, intptr_t, int32_t window, char phase) {
    return dance_switch(command, window, phase, dn_dance_ghost_previous_get_f, dn_dance_ghost_previous_set);
}

uint8_t dn_command_function_ghosts_next(int16_t command, intptr_t, int32_t window, char phase) {
    return dance_switch(command, window, phase, dn_dance_ghost_next_get_f, dn_dance_ghost_next_set);
}

uint8_t dn_command_function_show_names(int16_t command, intptr_t, int32_t window, char phase) {
    return dance_switch(command, window, phase, dn_dance_show_names_get_f, dn_dance_show_names_set);
}

uint8_t dn_command_function_dance_window_new(int16_t command, intptr_t, int32_t target, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    // The target means different things here: a window for 60 and 61, whose document is looked up,
    // and the document itself for 29 and 30.
    const bool reuse = command == DNC_COMMAND_STAGE_WINDOW || command == DNC_COMMAND_TIMELINE_WINDOW;
    const int32_t document = reuse ? vw_view_window_document_id_get_f(target) : target;
    if (dc_document_kind_get_f(document) != DC_KIND_DANCE) return 0;
    const int16_t kind = command == DNC_COMMAND_STAGE_NEW || command == DNC_COMMAND_STAGE_WINDOW
                             ? VW_WINDOW_KIND_STAGE
                             : VW_WINDOW_KIND_TIMELINE;
    // Found before a new window exists, because this is the window whose selection or current
    // frame the new one takes over.
    const int32_t front = vw_view_window_find_layer_visable_f(document, kSettingsAnyKind, -2, 1, VW_LAYER_DOCUMENT);
    if (phase == CM_PHASE_ENABLE) {
        // The item is checked while the dance's front window is already of the kind the command
        // opens.
        cm_command_check_set(command, front != -1 && vw_view_window_kind_get_f(front) == kind);
        return 1;
    }
    // Commands 29 and 30 skip the search and so always create; 60 and 61 create only when the
    // search finds nothing.
    int32_t window = reuse ? vw_view_window_find_f(document, kind, -2, 1) : -1;
    if (window == -1) {
        gm_2d_rect_type area{};
        wa_window_arrange_background_layer_rect_get(&area);
        window = vw_view_window_create_f(kind, document, &area, 0, "");
        if (window == -1) return 0;
        // The new window goes in the argument of its own kind and the other places get -1, so only
        // this window is arranged within the background area.
        wa_windows_arrange(kind == VW_WINDOW_KIND_STAGE ? window : -1, kind == VW_WINDOW_KIND_TIMELINE ? window : -1,
                           -1, -1, &area);
        DT_DATA_HNDL theirs = dn_dance_window_selection_get(front);
        if (dn_dance_selection_count_get_f(theirs) > 0) {
            // Equal selections need no copying and no redraw.
            if (!dn_dance_selection_equal_f(theirs, dn_dance_window_selection_get(window))) {
                dn_dance_window_selection_set(window, theirs);
                vw_view_window_touch(window, nullptr);
                dn_dance_window_selection_show(window);
            }
        } else if (front != -1) {
            dw_dance_window_current_frame_set(window, dw_dance_window_current_frame_get_f(front));
        }
        // Shown only once its place and its selection or frame are set, so it does not first
        // appear in another state.
        vw_view_window_show(window);
    }
    // Reached by found and new windows alike: a found one is just brought forward, keeping its own
    // selection and frame.
    vw_view_window_select(window);
    cm_commands_enable_handle();
    return 1;
}

uint8_t de_command_function_dance_edit_retrograde(int16_t command, intptr_t, int32_t window, char phase) {
    if (phase == CM_PHASE_ENABLE) return 1;
    if (phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    const int32_t document = vw_view_window_document_id_get_f(window);
    DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    // The window's active channels limit both the reversal and the redraw below.
    DT_DATA_HNDL active = dn_dance_window_data_active_get(window);
    // The edit returns an error code, so zero is success. Only then is the undo stamp advanced,
    // the command recorded and the document marked changed; a failed edit leaves no undo step
    // behind.
    if (!de_dance_edit_retrograde_e(document, selection, active)) {
        dc_document_undo_set(document, dc_document_command_stamp_next_get_f(document));
        dc_document_command_set(document, command);
        dc_document_changed_set(document);
    }
    dn_dance_windows_update_minimal(document, window, selection, selection, kSettingsAnyKind, active);
    return 1;
}

bool dnc_dance_frame_rate_adjust_f(int32_t document, DT_DATA_HNDL selection, float source_rate) {
    // A source no faster than the dance needs no question: at 1800 frames a minute in the dance,
    // sources of 1500 or 1800 both return true at once.
    if (source_rate <= float(dn_dance_frame_rate_get_f(document))) return true;
    char question[256] = "";
    dm_parameter_text_set(st_string_get_f(question, DNC_STRING_FRAME_RATE_QUESTION), nullptr, nullptr, nullptr);
    if (dm_alert_note_do_f(kFrameRateQuestionAlert) != 1) return false;
    // Adding 0.5 before the cast rounds a positive rate to the nearest whole number, so 1798.7
    // becomes 1799. A conversion that reports an error also gives false, not only a refusal.
    return !de_dance_edit_frame_rate_change_e(document, selection, int32_t(source_rate + 0.5f));
}

bool dnc_dance_timer_quicktime_set_f(int32_t document, const FM_FILE_IDENTIFIER_TYPE* file) {
    if (!file || dc_document_kind_get_f(document) != DC_KIND_DANCE) return false;
    // Parameters the dance already has for this timer kind are reused and just get the new path;
    // otherwise a fresh set is created and handed to the dance.
    DT_DATA_HNDL parameters = dnt_dance_timer_kind_param_hndl_get_f(document, TIM_KIND_QUICKTIME_MOVIE);
    if (!parameters) {
        DT_DATA_HNDL made = tqm_timer_quicktime_movie_param_hndl_create_f();
        if (!made || dnt_dance_timer_kind_param_hndl_set_e(document, made)) return false;
        // Fetched back from the dance, so the path below is written to the parameters the dance
        // itself holds.
        parameters = dnt_dance_timer_kind_param_hndl_get_f(document, TIM_KIND_QUICKTIME_MOVIE);
    }
    // The path is set before the timer kind is switched, and a failure stops the chain, so the
    // dance does not change its clock to a movie whose path could not be stored.
    if (!parameters || !tqm_timer_quicktime_movie_file_path_set_f(parameters, file) ||
        dnt_dance_timer_kind_set_e(document, TIM_KIND_QUICKTIME_MOVIE))
        return false;
    dc_document_changed_set(document);
    cm_commands_enable_handle();
    return true;
}

namespace {

// The rows of the commands that open a dance's windows, each with the lists whose windows offer it.
constexpr DNC_COMMAND_ROW_TYPE kSettingsRows[] = {
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {DNC_COMMAND_STAGE_WINDOW, dn_command_function_dance_window_new, 1, 0}},
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_FIGURE_EDITOR,
     {DNC_COMMAND_TIMELINE_WINDOW, dn_command_function_dance_window_new, 1, 0}},
};

} // namespace

// Both rows name the same handler, which tells stage from timeline by the command number. Only the
// window-targeted 60 and 61 are listed here, not 29 and 30.
void dnc_settings_command_rows_install() { dnc_command_rows_install(kSettingsRows); }
