/*
 * Carries out the commands of a dance document: play and stop, undo, adding dancers, key frames
 * and inserting frames. dnc_dance_commands_install builds the command tables and has the other
 * command modules register their rows. Each handler is called with a phase: the enable phase asks
 * whether the command is on, the run phase performs it, and other phases are answered with
 * CM_PHASE_NOT_HANDLED. A handler that edits changes the dance first and then tells the windows,
 * usually with the selection, so that they redraw. Play Selection also depends on the choices that
 * window kinds register through dnc_play_choice_install.
 */
#include "dance_commands/dance_commands.h"

#include <utility>
#include <vector>

#include "dance_commands/clipboard_commands.h"
#include "dance_windows/dance_command_lists.h"
#include "dance_commands/dancer_commands.h"
#include "dance_commands/mirror_dialog.h"
#include "dance_commands/snap_commands.h"
#include "dance_commands/walk_dialog.h"

#include "view_framework/view_windows.h"
#include "dance/dancer.h"
#include "core/error_manager.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "core/utilities.h"
#include "paste_engine/paste_params.h"
#include "platform/standard_dialogs.h"
#include "documents/preferences.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance_windows/dance_selection_grid.h"
#include "dance_windows/dance_window_commands.h"
#include "dance_windows/dance_window_state.h"
#include "dance_windows/dance_windows.h"
#include "model_file/model_file.h"
#include "documents/document.h"
#include "edit_motion/edit_bracket.h"
#include "edit_motion/edit_primitives.h"
#include "file/file_manager.h"
#include "dance/animation_file_reader.h"
#include "platform/file_choosers.h"
#include "platform/file_dialogs.h"
#include "skeleton/human_skeleton.h"

namespace {

constexpr int16_t kAny = -1;

// Gives the single data kind a key command is limited to. Both DNC_COMMAND_KEY_FRAME and
// DNC_COMMAND_KEY_FRAME_ALL fall to the default, -1, which the key frame handler takes as no
// single kind and answers with the general window update.
int32_t key_frame_kind(int16_t command) {
    switch (command) {
    case DNC_COMMAND_KEY_FRAME_BODY: return DT_DATA_KIND_KEY_BODY_ANGLES;
    case DNC_COMMAND_KEY_FRAME_LOCATION: return DT_DATA_KIND_KEY_LOCATIONS;
    case DNC_COMMAND_KEY_FRAME_HEIGHT: return DT_DATA_KIND_KEY_HEIGHTS;
    case DNC_COMMAND_KEY_FRAME_TURN: return DT_DATA_KIND_KEY_TURNS;
    default: return -1;
    }
}

// The dance document's own entries, copied into its table by the list builder up to the -1 entry,
// which must stay last. The paste default switches share one handler, which tells them apart by
// the command number.
const CM_COMMAND_ENTRY_TYPE dance_entries[] = {
    {DNC_COMMAND_PLAY, dn_command_function_dance_animate, 1, 0},
    {DNC_COMMAND_PLAY_SELECTION, dn_command_function_dance_animate, 1, 0},
    {DNC_COMMAND_DANCER_NEW, dn_command_function_dancer_create, 0, 0},
    {DNC_COMMAND_DANCER_NEW_FIGURE, dn_command_function_dancer_create, 0, 0},
    {DNC_COMMAND_IMPORT_FIGURES, dn_command_function_dancer_create, 0, 0},
    {DNC_COMMAND_TIMELINE_NEW, dn_command_function_dance_window_new, 0, 0},
    {DNC_COMMAND_STAGE_NEW, dn_command_function_dance_window_new, 0, 0},
    {DNC_COMMAND_NUMBER_OF_FRAMES, dn_command_function_dance_number_of_frames_set, 0, 0},
    {DW_COMMAND_SYNCHRONIZE_WINDOWS, dw_dance_window_command_function_synchronize_windows, 1, 0},
    {DNC_COMMAND_FRAME_RATE, dn_command_function_frame_rate_set_f, 0, 0},
    {DNC_COMMAND_STOP, dn_command_function_dance_animate_stop, 1, 0},
    {DNC_COMMAND_CONTINUOUS_PLAY, dn_command_function_continuous_play, 1, 0},
    {DNC_COMMAND_STAY_AT_LAST_FRAME, dn_command_function_stay_at_last_frame, 1, 0},
    {DNC_COMMAND_WHOLE_SCREEN, dn_command_function_dance_use_whole_screen, 1, 0},
    {DNC_COMMAND_SMEAR, dn_command_function_dance_smear, 1, 0},
    {DNC_COMMAND_PASTE_DEFAULTS, dnc_command_function_paste_defaults_f, 1, 0},
    {DNC_COMMAND_LOCATION_RELATIVE, dnc_command_function_paste_defaults_f, 1, 0},
    {DNC_COMMAND_LOCATION_ABSOLUTE, dnc_command_function_paste_defaults_f, 1, 0},
    {DNC_COMMAND_FACING_RELATIVE, dnc_command_function_paste_defaults_f, 1, 0},
    {DNC_COMMAND_FACING_ABSOLUTE, dnc_command_function_paste_defaults_f, 1, 0},
    {DNC_COMMAND_SCALE_FLOOR, dnc_command_function_paste_defaults_f, 1, 0},
    {DNC_COMMAND_SCALE_HEIGHT, dnc_command_function_paste_defaults_f, 1, 0},
    {DNC_COMMAND_ADJUST_TIMING, dnc_command_function_paste_defaults_f, 1, 0},
    {DNC_COMMAND_FACING_PATH, dnc_command_function_paste_defaults_f, 1, 0},
    {DNC_COMMAND_ADD_COMMENTS, dnc_command_function_paste_defaults_f, 1, 0},
    {-1, nullptr, 0, 0},
};

// Goes into the stop table directly and not through the list builder, so it needs its own end
// entry and registered rows never reach it.
CM_COMMAND_ENTRY_TYPE stop_entries[] = {
    {DNC_COMMAND_STOP, dn_command_function_dance_animate_stop, 1, 0},
    {-1, nullptr, 0, 0},
};

bool use_whole_screen() {
    DT_DATA_HNDL record = pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES);
    // Without a preferences record the answer is false, and playing does not use the whole screen.
    return record && (*record.as<PF_PREFERENCES_TYPE>())->use_whole_screen;
}

// The play choices the window kinds registered.
std::vector<std::pair<int16_t, dnc_play_choice_function_type>>& play_choices() {
    // Held in a function so that it is constructed at the first call, whichever window kind
    // registers first.
    static std::vector<std::pair<int16_t, dnc_play_choice_function_type>> choices;
    return choices;
}

// What Play Selection plays from the front window: the whole dance unless its kind says otherwise.
DNC_PLAY_CHOICE_TYPE play_selection_choice(int32_t window, DT_DATA_HNDL selection) {
    const int16_t kind = vw_view_window_kind_get_f(window);
    // The first match is the only one, because dnc_play_choice_install removes a kind's earlier
    // choice before adding another.
    for (const auto& [registered, choice] : play_choices())
        if (registered == kind) return choice(window, selection);
    return {DW_PLAY_DANCE, DNC_PLAY_TEXT_SELECTION};
}

// Copies leave notes marking the copied range unless the default paste settings say no comments.
bool range_notes_wanted() {
    PSP_PASTE_PARAM_TYPE_STRUCT p{};
    // When the default parameters can't be read the notes are wanted, since the first half of the
    // test is already true and don_t_comment is not looked at.
    return !psp_paste_params_read_f(psp_default_params_get_f(), &p) || !p.don_t_comment;
}

// Import Figures: the dancers of the animation file (asked for without one) merged into the
// dance as one undoable step, or any other file as a textured model figure at the front
// window's frame; the last dancer, or null when nothing came.
DT_DATA_HNDL figures_import_f(int32_t document, const FM_FILE_IDENTIFIER_TYPE* file) {
    // Declared outside the block below because `file` may be pointed at it and is still read after
    // that block ends.
    FM_FILE_IDENTIFIER_TYPE chosen{};
    if (!file) {
        // The dialog starts among the user's own figures, where Save Skeleton File puts them.
        DIR_DIRECTORY_IDENTIFIER_TYPE figures{};
        if (hms_user_figures_directory_get_f(&figures, true)) fmd_default_folder_set(&figures);
        bool flag = false;
        if (!fc_file_identifier_get_import_figures_f(&chosen, &flag)) return nullptr;
        file = &chosen;
    }
    // Reads the file into a document of its own, whose id comes back, or -1 when the file is not
    // an animation. That document is only a source for the merge and must be disposed of here.
    const int32_t read = amf_animation_file_read_f(file, true, false);
    if (read == -1) {
        // Not an animation: the model figure's own errors are the ones to show.
        em_error_reset();
        const int32_t window = vw_view_window_find_layer_visable_f(document, -1, -2, 1, VW_LAYER_DOCUMENT);
        return mdl_model_texture_figure_import_f(file, document, dw_dance_window_current_frame_get_f(window));
    }
    // Counted before the merge, to tell afterwards whether any dancer came in.
    const int32_t before = dn_dancer_count_get_f(document);
    bool merged = false;
    // The begin and end calls bracket the merge into one undo step. If the edit can't begin,
    // `merged` stays false and the code still goes on to dispose of the document that was read.
    if (de_dance_edit_begin_f(document)) {
        de_dance_edit_dances_merge_e(document, dc_document_data_hndl_get_f(read));
        merged = de_dance_edit_end_f(document, DNC_COMMAND_IMPORT_FIGURES);
    }
    dc_document_dispose_f(read, false);
    const int32_t count = dn_dancer_count_get_f(document);
    // Both tests are needed: an edit can end well without adding anyone. With 2 dancers before and
    // 5 after, index 4 is returned, the last of the three that came in.
    return merged && count > before ? dn_dancer_hndl_indexed_get_f(document, count - 1) : DT_DATA_HNDL();
}

// Undo's and the key commands' rows, each with the lists whose windows offer it.
constexpr DNC_COMMAND_ROW_TYPE kDanceRows[] = {
    {DNC_LIST_STAGE | DNC_LIST_TIMELINE | DNC_LIST_CAMERA | DNC_LIST_STANCE_EDIT,
     {DNC_COMMAND_UNDO, dn_command_function_dance_undo, 1, 0}},
    {DNC_LIST_STAGE_CONTROL | DNC_LIST_TIMELINE_SELECTION | DNC_LIST_CAMERA_SELECTION | DNC_LIST_FIGURE_EDITOR,
     {DNC_COMMAND_KEY_FRAME, de_command_function_dance_key_frame, 0, 0}},
    {DNC_LIST_STAGE_CONTROL | DNC_LIST_TIMELINE_SELECTION | DNC_LIST_CAMERA_SELECTION | DNC_LIST_FIGURE_EDITOR,
     {DNC_COMMAND_KEY_FRAME_ALL, de_command_function_dance_key_frame, 0, 0}},
    {DNC_LIST_STAGE_CONTROL | DNC_LIST_TIMELINE_SELECTION | DNC_LIST_CAMERA_SELECTION | DNC_LIST_FIGURE_EDITOR,
     {DNC_COMMAND_KEY_FRAME_BODY, de_command_function_dance_key_frame, 0, 0}},
    {DNC_LIST_STAGE_CONTROL | DNC_LIST_TIMELINE_SELECTION | DNC_LIST_CAMERA_SELECTION | DNC_LIST_FIGURE_EDITOR,
     {DNC_COMMAND_KEY_FRAME_LOCATION, de_command_function_dance_key_frame, 0, 0}},
    {DNC_LIST_STAGE_CONTROL | DNC_LIST_TIMELINE_SELECTION | DNC_LIST_CAMERA_SELECTION | DNC_LIST_FIGURE_EDITOR,
     {DNC_COMMAND_KEY_FRAME_HEIGHT, de_command_function_dance_key_frame, 0, 0}},
    {DNC_LIST_STAGE_CONTROL | DNC_LIST_TIMELINE_SELECTION | DNC_LIST_CAMERA_SELECTION | DNC_LIST_FIGURE_EDITOR,
     {DNC_COMMAND_KEY_FRAME_TURN, de_command_function_dance_key_frame, 0, 0}},
};

} // namespace

// Has no entries until dnc_dance_commands_install gives it the joined list; the null here is only
// the state before that.
CM_COMMAND_TABLE_TYPE dn_dance_command_table = {
    0, 0, CM_TARGET_DOCUMENT, DC_KIND_DANCE, kAny, VW_LAYER_DOCUMENT, 0, 0, {}, nullptr};
CM_COMMAND_TABLE_TYPE dn_dance_command_stop_animation_table = {
    0, 0, CM_TARGET_WINDOW, DC_KIND_DANCE, VW_WINDOW_KIND_STAGE, kAny, 0, 0, {}, stop_entries};

// Sets how Play Selection behaves for a window kind. A second call for the same kind replaces the
// first, and a null choice just removes it, which brings back the default of playing the whole
// dance.
void dnc_play_choice_install(int16_t kind, dnc_play_choice_function_type choice) {
    auto& choices = play_choices();
    std::erase_if(choices, [kind](const auto& registered) { return registered.first == kind; });
    if (choice) choices.emplace_back(kind, choice);
}

void dnc_dance_commands_install() {
    ct_command_table_directory_install(CT_DN_DANCE_COMMAND_STOP_ANIMATION_TABLE,
                                       &dn_dance_command_stop_animation_table);
    // Filled before the directory is given the table, so the table handed over already has entries
    // and an end mark.
    dnc_command_list_install(dn_dance_command_table, DNC_LIST_DANCE, dance_entries);
    ct_command_table_directory_install(CT_DN_DANCE_COMMAND_TABLE, &dn_dance_command_table);
    // This and the calls after it add rows to every list already installed and are remembered for
    // lists installed later, so the windows' own installs may come before or after this function.
    dnc_command_rows_install(kDanceRows);
    dnc_stance_command_rows_install();
    dnc_settings_command_rows_install();
    dnc_clipboard_command_rows_install();
    dnc_snap_command_rows_install();
    dnc_mirror_command_rows_install();
    dnc_walk_command_rows_install();
    drc_dancer_menus_install();
    // Value-initialised, so the hooks not set here are null. The one that is set lets the edit
    // primitives ask about range notes without knowing the paste settings.
    DE_PRIMITIVE_HOOKS_TYPE primitives{};
    primitives.range_notes_wanted = range_notes_wanted;
    de_primitive_hooks.install(primitives);
}

// Play and Play Selection. Both phases run the same checks, so a run request is refused under the
// same conditions that turn the item off. On a run, 1 means the animation was started.
uint8_t dn_command_function_dance_animate(int16_t command, intptr_t, int32_t document, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    const int32_t target = dn_dance_animate_view_window_target_find_f(document);
    if (target == -1) return 0;
    // Only one animation plays at a time. While one does, the command is off, and a run request
    // gives that playing window its idle call and starts nothing new.
    if (const int32_t playing = dn_dance_animate_view_window_find_f(-1); playing != -1) {
        if (phase == CM_PHASE_RUN) vw_view_window_idle_set(playing);
        return 0;
    }
    int16_t mode = DW_PLAY_DANCE;
    DT_DATA_HNDL selection = nullptr;
    if (command == DNC_COMMAND_PLAY_SELECTION) {
        const int32_t front = vw_view_window_find_f(document, kAny, -2, 1);
        selection = dn_dance_window_selection_get(front);
        // Returns before the item's text is set, so with an empty selection the item keeps the
        // wording it had.
        if (dn_dance_selection_count_get_f(selection) == 0) return 0;
        const DNC_PLAY_CHOICE_TYPE choice = play_selection_choice(front, selection);
        char text[256] = "";
        st_indexed_str_get_f(DNC_STRING_LIST_PLAY, choice.text, text);
        // This text is a format with a place for a name, filled with the first selected dancer's.
        // The result is built in a second buffer, because formatting a string into itself would
        // overwrite the format while it is being read.
        if (choice.text == DNC_PLAY_TEXT_DANCER) {
            char name[DR_DANCER_NAME_SIZE] = "";
            dr_dancer_name_get(dn_dancer_hndl_get_f(document, dn_dance_selection_dancer_id_get_f(selection, 0)), name);
            char formatted[256];
            st_nprintf_f(formatted, sizeof formatted, text, name);
            st_str_copy_f(text, formatted, sizeof text);
        }
        // Set in the enable phase too, and before the size test below, so the item names what it
        // would play even when it is then turned off.
        cm_command_string_set(command, text);
        mode = choice.mode;
        // A single frame has no motion to show: a selection of size 1 turns the command off and
        // one of size 2 plays. The limit doesn't apply to the other modes, which don't play just
        // the selected frames.
        if (mode == DW_PLAY_SELECTION && dn_dance_selection_size_get_f(selection) <= 1) return 0;
    }
    if (phase == CM_PHASE_RUN) {
        dw_dance_window_animate_start_f(target, mode, selection, use_whole_screen());
        // Once playing starts, the answers of the handlers change: Play goes off and Stop comes
        // on, so the items have to be evaluated again.
        cm_commands_enable_handle();
    }
    return 1;
}

// Stops whatever is playing. The document parameter is ignored and the search is made with -1, the
// same search Play uses to find out that something is already running.
uint8_t dn_command_function_dance_animate_stop(int16_t, intptr_t, int32_t, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    const int32_t playing = dn_dance_animate_view_window_find_f(-1);
    if (playing == -1) return 0;
    if (phase == CM_PHASE_RUN) {
        dw_dance_window_animate_stop(playing);
        cm_commands_enable_handle();
    }
    return 1;
}

// Undo, and redo as well, since undoing again takes back the undo. On a run the window's selection
// is exchanged with the one kept with the edit, so going back and forth restores the selection
// that belongs to each state.
uint8_t dn_command_function_dance_undo(int16_t, intptr_t, int32_t window, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    const int32_t document = vw_view_window_document_id_get_f(window);
    const bool enabled = dc_document_undo_state_get_f(document) != DC_UNDO_NOTHING;
    // The dancer count and the last command are read before the undo, because the undo may change
    // both and the code below needs the old values.
    const int32_t dancers = dn_dancer_count_get_f(document);
    const bool note = dc_document_command_get_f(document) == DW_COMMAND_NOTE;
    // de_dance_edit_undo gives zero on success, so the windows and selections are touched only
    // when the dance really changed.
    if (phase == CM_PHASE_RUN && enabled && !de_dance_edit_undo(document)) {
        // A timeline still editing the note shows it as the undo left it, rather than keeping
        // the typing undone (which the next save would store again).
        if (note)
            for (int32_t w = vw_view_window_find_f(document, VW_WINDOW_KIND_TIMELINE, -2, 0); w != -1;
                 w = vw_view_window_find_f(document, VW_WINDOW_KIND_TIMELINE, w, 0))
                dw_dance_window_text_edit_read_e(w);
        // `own` is the window's live selection, which is about to be overwritten, so a duplicate
        // is taken first. The kept selection must also be given to the window before the duplicate
        // is copied over it.
        DT_DATA_HNDL own = dn_dance_window_selection_get(window);
        DT_DATA_HNDL previous = dt_data_duplicate_f(own);
        DT_DATA_HNDL restored = de_dance_edit_undo_selection_get_f(document);
        if (restored) {
            const int32_t frame = dw_dance_window_current_frame_get_f(window);
            dn_dance_window_selection_set(window, restored);
            // A figure editor goes to the undone edit's frame: the other windows go there too.
            if (const int32_t now = dw_dance_window_current_frame_get_f(window); now != frame)
                dw_dance_window_current_frame_set_all_except(window, now);
            cm_commands_enable_handle();
            // Redo brings back the selection the window had before this undo, unless the redo
            // itself reads the kept one (whose dancers it changes).
            if (previous && !de_dance_edit_undo_selection_kept_f(document)) dt_data_copy_e(previous, restored);
        }
        // Done on every path, also when no selection was kept and the duplicate was never used.
        dt_data_dispose(previous);
        // Undoing an Import Figures (or redoing a removal) takes dancers away.
        if (dn_dancer_count_get_f(document) != dancers) {
            // Dancers that no longer exist leave the window selections first, so that the count
            // handling and the window updates after it don't meet their ids.
            ds_gone_dancers_from_window_selections(document);
            dn_dancer_count_change_handle(document);
        }
        de_dance_edit_number_of_frames_update_f(document);
        // The selection given back goes to every window of the dance, as an edit's does (a figure
        // editor took a selection of its own for it).
        dn_dance_windows_update(document, window, nullptr, restored ? dn_dance_window_selection_get(window) : nullptr,
                                kAny);
    }
    // Runs in both phases, even when there is nothing to undo, so that the command's name follows
    // the document's current undo state.
    dc_document_undo_command_name_set(document);
    // Uses the state read at the start, not the one after the undo.
    return enabled ? 1 : 0;
}

// New dancer, new figure and Import Figures. The enable phase asks only whether the document is a
// dance; a failed or cancelled choice of file shows up as 0 from the run.
uint8_t dn_command_function_dancer_create(int16_t command, intptr_t parameter, int32_t document, char phase) {
    if (phase == CM_PHASE_ENABLE) return dc_document_kind_get_f(document) == DC_KIND_DANCE ? 1 : 0;
    if (phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    // The parameter is read as a file only for the two commands that take one; for
    // DNC_COMMAND_DANCER_NEW it is ignored. A null file makes Import Figures ask for one.
    const auto* file =
        command != DNC_COMMAND_DANCER_NEW ? reinterpret_cast<const FM_FILE_IDENTIFIER_TYPE*>(parameter) : nullptr;
    DT_DATA_HNDL dancer = command == DNC_COMMAND_IMPORT_FIGURES ? figures_import_f(document, file)
                                                                : dn_dancer_add_from_skeleton_file_f(document, file);
    dn_dance_windows_update(document, -1, nullptr, nullptr, kAny);
    // The document is marked as changed only past this point, so a cancelled import doesn't leave
    // it looking edited.
    if (!dancer) return 0;
    dc_document_changed_set(document);
    dn_dancer_count_change_handle(document);
    const int32_t window = vw_view_window_find_layer_visable_f(document, kAny, -2, 1, VW_LAYER_DOCUMENT);
    DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    const int16_t kind = vw_view_window_kind_get_f(window);
    // Only a timeline or stage in front has its selection moved to the new dancer; for other kinds
    // of window it stays as it was.
    if (selection && (kind == VW_WINDOW_KIND_TIMELINE || kind == VW_WINDOW_KIND_STAGE)) {
        const int32_t frame = dw_dance_window_current_frame_get_f(window);
        // The end is exclusive, so this selects one frame: at frame 12 the range is 12 to 13.
        dn_dance_selection_set_e(selection, dr_dancer_id_get_f(dancer), frame, frame + 1);
        dn_dance_windows_update(document, window, nullptr, selection, kAny);
        vw_view_window_selection_changed(window);
    }
    cm_commands_enable_handle();
    return 1;
}

// Sets keys over the window's selection, in one kind of data or in all. The enable phase looks
// only at the document's kind and not at whether anything is selected.
uint8_t de_command_function_dance_key_frame(int16_t command, intptr_t, int32_t window, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    const int32_t document = vw_view_window_document_id_get_f(window);
    if (dc_document_kind_get_f(document) != DC_KIND_DANCE) return 0;
    if (phase == CM_PHASE_ENABLE) return 1;
    DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    const int32_t kind = key_frame_kind(command);
    de_dance_edit_key_frame_e(document, selection, kind);
    de_dance_edit_number_of_frames_update_f(document);
    // With one kind the windows can limit their update to that kind of data; with -1 they have to
    // take in everything.
    if (kind == -1)
        dn_dance_windows_update_minimal(document, window, selection, selection, kAny, nullptr);
    else
        dn_dance_windows_update_minimal_data_kind(document, window, selection, selection, kAny, kind);
    // Records the command as the document's latest; the undo handler reads the same value to see
    // whether the last edit was a note.
    dc_document_command_set(document, command);
    return 1;
}

// Inserts frames at the selection in the window's active data. It is off when no dancer is
// selected.
uint8_t de_dance_edit_command_function_insert(int16_t command, intptr_t, int32_t window, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    if (dn_dance_selection_count_get_f(selection) == 0) return 0;
    if (phase == CM_PHASE_ENABLE) return 1;
    // Shift+Insert walks into the selection instead.
    if (ut_shift_key_down_f()) return de_dance_edit_command_function_walk(GTD_COMMAND_WALK, 0, window, phase);
    const int32_t document = vw_view_window_document_id_get_f(window);
    // The insert may change the selection, and the window update needs the range from before as
    // well as the one after. If no copy can be made, the handler stops before anything is
    // inserted.
    DT_DATA_HNDL before = dt_data_duplicate_f(selection);
    if (!before) return 0;
    DT_DATA_HNDL active = dn_dance_window_data_active_get(window);
    const int32_t size = dn_dance_selection_size_get_f(selection);
    // As many frames go in as are selected, 5 for a selection of size 5, and one when the
    // selection has no length. A nonzero result is an error, and then the command isn't recorded
    // as the document's latest.
    if (!de_dance_edit_insert_f(document, selection, size > 0 ? size : 1, active))
        dc_document_command_set(document, command);
    dn_dance_windows_update_minimal(document, window, before, selection, kAny, active);
    dt_data_dispose(before);
    de_dance_edit_number_of_frames_update_f(document);
    cm_commands_enable_handle();
    return 1;
}
