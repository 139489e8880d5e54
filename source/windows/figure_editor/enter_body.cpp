/*
 * Opens figure editors on dancers' poses and carries edited poses back into the dance. Entering a
 * selection settles one frame for all its dancers, then for each dancer finds an editor to reuse
 * or creates one on a one-frame selection of its own. Creation reads the dancer's joint values at
 * that frame and passes them to the new window. From then on an editor's pose is reloaded from the
 * dance whenever the frame or the dance changes. Selections and joint values are handles disposed
 * by hand, so each path here either passes them on or frees them.
 */
#include "figure_editor/enter_body.h"

#include <vector>

#include "core/command_manager.h"
#include "core/error_manager.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance_windows/dance_windows.h"
#include "documents/document.h"
#include "edit_motion/geometry_edits.h"
#include "figure_editor/figure_edit_view.h"
#include "figure_editor/figure_editor_window.h"
#include "platform/standard_dialogs.h"
#include "view_framework/view_windows.h"
#include "view_framework/window_save.h"

namespace {

// A single entered dancer takes over the document's front figure editor.
constexpr bool kEbReuseBodyWindow = true;
constexpr int16_t kEbBlackIndex = 1;
// Shifts a dancer's colour index past the first two entries, so index 5 becomes 7.
constexpr int16_t kEbColorIndexOffset = 2;

// The -1 test comes first because callers without a source window pass -1, which must not reach
// the kind lookup.
bool eb_stage_f(int32_t window) { return window != -1 && vw_view_window_kind_get_f(window) == VW_WINDOW_KIND_STAGE; }

// A new selection of the dancer over [start, end); null when it cannot be made.
DT_DATA_HNDL eb_selection_f(int32_t dancer, int32_t start, int32_t end) {
    // The insert answers true on failure, and the half-made selection is then freed here. On
    // success the caller owns the result.
    DT_DATA_HNDL selection = dn_dance_selection_create_f();
    if (selection && dn_dance_selection_insert_e(selection, dancer, start, end)) {
        dn_dance_selection_dispose(selection);
        return nullptr;
    }
    return selection;
}

// The editor g of the dancer when one shows it or may be taken over; -1 when a new one is needed.
int32_t eb_editor_reuse_f(int32_t document, int32_t dancer, int32_t start, int32_t frame, int32_t count,
                          bool interactive) {
    // An editor that already shows this dancer wins over taking over another one. Drawing goes off
    // so that the steps in between don't show; dn_dance_enter_body_e turns it on again.
    int32_t g = dw_enter_body_view_window_find_f(document, dancer, start);
    if (g != -1) {
        if (few_figure_editor_window* editor = few_figure_editor_get_f(g)) editor->draw_flag_set_f(false);
        dw_dance_window_current_frame_set(g, frame);
        return g;
    }
    // Taking over is limited to a single dancer: with three entered, each would claim the same
    // front editor and only the last would remain visible.
    if (!kEbReuseBodyWindow || count != 1) return -1;
    g = vw_view_window_find_f(document, VW_WINDOW_KIND_FIGURE_EDITOR, -2, 1);
    few_figure_editor_window* editor = few_figure_editor_get_f(g);
    if (!editor) return -1;
    // One frame on, so that moving to the frame makes it the editor's selection afresh.
    if (DT_DATA_HNDL selection = eb_selection_f(dancer, frame + 1, frame + 2)) editor->dance_selection_set(selection);
    editor->draw_flag_set_f(false);
    if (interactive) vw_view_window_select(g);
    dc_document_window_titles_update_f(document);
    dw_dance_window_current_frame_set(g, frame);
    return g;
}

} // namespace

bool dn_dance_enter_body_e(int32_t document, int32_t source_window, DT_DATA_HNDL selection, bool new_window,
                           bool interactive) {
    int32_t count = dn_dance_selection_count_get_f(selection);
    if (count <= 0) return em_error_occurred_f();
    const bool from_stage = eb_stage_f(source_window);
    // One frame serves all the dancers, even where their own ranges in the selection start
    // elsewhere.
    const int32_t frame =
        from_stage ? dw_dance_window_current_frame_get_f(source_window) : dn_dance_selection_start_get_f(selection);
    if (count > 1) {
        if (!interactive) {
            count = 1;
        } else {
            // Any answer other than cancel or first leaves count as it is, so all the dancers are
            // entered.
            const int16_t answer = di_edit_body_open_dialog_do_f(count);
            if (answer == EB_ANSWER_CANCEL) return em_error_occurred_f();
            if (answer == EB_ANSWER_FIRST) count = 1;
        }
    }
    // The dancers are read first: opening editors may change the source window's selection.
    std::vector<int32_t> dancers;
    // Runs parallel to dancers: starts[j] belongs to dancers[j] and helps to find an editor
    // already open on that dancer.
    std::vector<int32_t> starts;
    for (int32_t j = 0; j < count; ++j) {
        const int32_t id = dn_dance_selection_dancer_id_get_f(selection, j);
        int32_t start = 0;
        dn_dance_selection_get_f(selection, id, &start, nullptr);
        dancers.push_back(id);
        starts.push_back(start);
    }
    for (int32_t j = 0; j < count; ++j) {
        const int32_t id = dancers[size_t(j)];
        int32_t g = new_window ? -1 : eb_editor_reuse_f(document, id, starts[size_t(j)], frame, count, interactive);
        const bool fresh = g == -1;
        if (fresh) {
            // The new editor needs a selection of its own, since the caller keeps the one passed
            // in. dn_dancer_edit_body_create_f takes it over, also when it fails, so it must not
            // be disposed here.
            DT_DATA_HNDL own = eb_selection_f(id, frame, frame + 1);
            if (!own) return em_error_occurred_f();
            g = dn_dancer_edit_body_create_f(document, source_window, own);
        }
        if (em_error_occurred_f()) return true;
        // A dancer without a pose at the frame gives -1 without necessarily recording an error;
        // the remaining dancers are still entered.
        if (g == -1) continue;
        few_figure_editor_window* editor = few_figure_editor_get_f(g);
        if (!editor) continue;
        if (from_stage) {
            ws_window_save_to_window(source_window, g);
            // After the stage window has been saved into the editor, the editor gets a one-frame
            // selection of this dancer again: for frame 40, the range 40 to 41.
            if (DT_DATA_HNDL own = eb_selection_f(id, frame, frame + 1)) editor->dance_selection_set(own);
        }
        // Only a new editor is fitted to its window; a reused one is not fitted again.
        if (fresh && editor->figure_edit_view_get_f()) editor->figure_edit_view_get_f()->size_to_fit();
        editor->selection_changed();
        // Drawing resumes only now that the selection is in place, which ends the pause begun in
        // eb_editor_reuse_f.
        editor->draw_flag_set_f(true);
        dw_dance_window_current_frame_set(g, frame);
        if (interactive) vw_view_window_select(g);
        if (source_window != -1) vw_view_window_show(g);
    }
    dc_document_window_titles_update_f(document);
    return em_error_occurred_f();
}

// Owns the selection from the call on: the window takes it on success, and both failure paths
// dispose it. A selection without a dancer gives id -1, hence no joint values and the first
// failure path.
int32_t dn_dancer_edit_body_create_f(int32_t document, int32_t source_window, DT_DATA_HNDL selection) {
    const int32_t id = dn_dance_selection_dancer_id_get_f(selection, 0);
    DT_DATA_HNDL dancer = id == -1 ? DT_DATA_HNDL() : dn_dancer_hndl_get_f(document, id);
    gm_color_type colour{};
    int16_t index = kEbBlackIndex;
    // Only dance documents lend the editor the dancer's own colour. Others, and dancers without an
    // info record, keep the zeroed colour and the black index.
    if (dc_document_kind_get_f(document) == DC_KIND_DANCE)
        if (DT_DATA_HNDL info = dancer ? dr_dancer_info_get_f(dancer, DT_DATA_KIND_DANCER_INFO) : DT_DATA_HNDL()) {
            const DR_DANCER_INFO_TYPE* i = *info.as<DR_DANCER_INFO_TYPE>();
            colour = i->normal_color;
            index = int16_t(i->normal_color_index + kEbColorIndexOffset);
        }
    SJV_VALUES_HNDL values =
        dancer ? dr_dancer_frame_joints_values_get_f(dancer, dn_dance_selection_start_get_f(selection))
               : SJV_VALUES_HNDL();
    if (!values) {
        dn_dance_selection_dispose(selection);
        return -1;
    }
    const int32_t window = few_figure_editor_open_f(document, source_window, selection, values, &colour, index);
    if (window == -1) dn_dance_selection_dispose(selection);
    // The joint values stay owned here whether or not the window opened, so they are freed on both
    // outcomes.
    sjv_joints_values_dispose(values);
    return window;
}

int32_t dw_dance_window_edit_body_create_and_open(int32_t document, DT_DATA_HNDL saved, const gm_2d_rect_type* rect) {
    DT_DATA_HNDL kept = dt_data_field_hndl_get_f(saved, DT_DATA_KIND_DANCE_SELECTION);
    // Duplicated because the create call takes its selection over, while the saved record must
    // keep its own.
    DT_DATA_HNDL selection = kept ? dt_data_duplicate_f(kept) : DT_DATA_HNDL();
    const int32_t window = selection ? dn_dancer_edit_body_create_f(document, -1, selection) : -1;
    if (window == -1 || !rect) return window;
    vw_view_window_move_and_resize(window, rect->left, rect->top, int16_t(rect->right - rect->left),
                                   int16_t(rect->bottom - rect->top));
    // Laid out after the move, so that the content follows the restored size; a rectangle from 100
    // to 500 across gives a width of 400.
    if (vwc_view_window_class* w = vw_view_window_obj_get_f(window)) w->resize();
    return window;
}

void dn_dance_enter_body_current_frame_set(int32_t document, int32_t, int32_t frame) {
    for (int32_t w = vw_view_window_find_f(document, VW_WINDOW_KIND_FIGURE_EDITOR, -2, 1); w != -1;
         w = vw_view_window_find_f(document, VW_WINDOW_KIND_FIGURE_EDITOR, w, 1)) {
        // The frame must be set first, because dn_dance_enter_body_frame_edit_begin reads the pose
        // at the editor's own frame.
        if (few_figure_editor_window* editor = few_figure_editor_get_f(w)) editor->frame_set(frame);
        dn_dance_enter_body_frame_edit_begin(document, w);
    }
}

void dn_dance_enter_body_frame_edit_begin(int32_t, int32_t editor_window) {
    few_figure_editor_window* editor = few_figure_editor_get_f(editor_window);
    DT_DATA_HNDL dancer = editor ? editor->dancer_get_f() : DT_DATA_HNDL();
    SJV_VALUES_HNDL values =
        dancer ? dr_dancer_frame_joints_values_get_f(dancer, editor->frame_get_f()) : SJV_VALUES_HNDL();
    if (!values) return;
    // Begins a new edit from this pose, whereas dn_dance_enter_body_current_frame_update only
    // replaces the values shown.
    editor->edit_begin_e(values);
    sjv_joints_values_dispose(values);
}

void dn_dance_enter_body_current_frame_update(int32_t, int32_t editor_window) {
    few_figure_editor_window* editor = few_figure_editor_get_f(editor_window);
    DT_DATA_HNDL selection = editor ? editor->dance_selection_get_f() : DT_DATA_HNDL();
    DT_DATA_HNDL dancer = selection ? editor->dancer_get_f() : DT_DATA_HNDL();
    // Reads at the start of the editor's selection, not at the frame the editor reports.
    SJV_VALUES_HNDL values =
        dancer ? dr_dancer_frame_joints_values_get_f(dancer, dn_dance_selection_start_get_f(selection))
               : SJV_VALUES_HNDL();
    if (!values) return;
    editor->joints_values_update_e(values);
    sjv_joints_values_dispose(values);
}

bool dn_dance_frame_assume_from_enter_body_e(int32_t document, int32_t editor, SJV_VALUES_HNDL values,
                                             DT_DATA_HNDL selection) {
    // Normalises the caller's values in place, before they are stored as the key.
    sjv_joints_values_orientation_normalize(values);
    dn_dance_frame_assume_e(document, dn_dance_selection_start_get_f(selection), selection, true, values, nullptr,
                            nullptr);
    // Follows the write so that the windows redraw from the new key, and names the body angles
    // channel to limit what is redrawn.
    dn_dance_windows_update_minimal_data_kind(document, editor, selection, selection, VW_WINDOW_KIND_ANY,
                                              DW_CHANNEL_BODY_ANGLES);
    return em_error_occurred_f();
}

uint8_t dn_command_function_dance_enter_body(int16_t command, intptr_t, int32_t window, char phase) {
    if (phase != CM_PHASE_ENABLE && phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    const bool enabled = dn_dance_selection_count_get_f(selection) > 0;
    if (phase == CM_PHASE_ENABLE) {
        // The check mark is brought up to date even when the command turns out to be disabled.
        if (command == EB_COMMAND_FIGURE_EDITOR)
            cm_command_check_set(command, vw_view_window_kind_get_f(window) == VW_WINDOW_KIND_FIGURE_EDITOR);
        return enabled ? 1 : 0;
    }
    if (!enabled) return 0;
    dn_dance_enter_body_e(vw_view_window_document_id_get_f(window), window, selection,
                          command == EB_COMMAND_NEW_FIGURE_EDITOR, true);
    // Answers 1 for handled, also when the user cancelled the question about several dancers or an
    // error was recorded.
    return 1;
}

bool dn_dance_first_dancer_get_f(int32_t dance, int32_t* dancer) {
    // Without dancers *dancer is left untouched, so callers must test the answer before using it.
    if (dn_dancer_count_get_f(dance) <= 0) return false;
    *dancer = 0;
    return true;
}

bool dn_dance_enter_body_dancer_e(int32_t dance, int32_t dancer) {
    // Covers frame 0 only. With no source window, the start of this selection becomes the frame
    // entered, and as dn_dance_enter_body_e doesn't take the selection, it is disposed afterwards.
    DT_DATA_HNDL selection = eb_selection_f(dancer, 0, 1);
    if (!selection) return em_error_occurred_f();
    dn_dance_enter_body_e(dance, -1, selection, false, false);
    dn_dance_selection_dispose(selection);
    return em_error_occurred_f();
}
