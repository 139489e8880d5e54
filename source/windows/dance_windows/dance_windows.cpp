/*
 * Routes calls about a dance window to whichever holder has the answer: a class-based window
 * object, the table of operations registered for the window's kind, or the dance-window data
 * block. Edits go through dn_dance_windows_update_minimal_low_level, which updates the document's
 * windows and then hands the after selection to dw_dance_windows_selection_synchonize. That one
 * may move windows through dw_dance_window_current_frame_set, one window at a time. Playback is
 * recognised by a window having animate data, and while it lasts frames travel by a lighter path
 * that only draws. The shared state is the preferences byte dont_sychronize_windows and the error
 * count.
 */
#include "dance_windows/dance_windows.h"

#include "dance_windows/dance_window_state.h"
#include "dance_windows/frame_number_view.h"
#include "dance_windows/window_operations.h"
#include "view_framework/view_item_functions.h"
#include "view_framework/view_old.h"
#include "view_framework/view_windows.h"
#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "dance/dance.h"
#include "dance/dance_animate.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "dt_data/dt_data_variables.h"
#include "snap/snap.h"

namespace {

// A search returns -1 when it runs out of windows, so the mark for starting one has to be a
// different value.
constexpr int32_t kDwFromStart = -2;
// Used both to fill a new window's channel array and to switch the channels off one by one, so a
// channel added here takes part in both.
constexpr int32_t kChannels[] = {DW_CHANNEL_BODY_ANGLES, DW_CHANNEL_LOCATIONS, DW_CHANNEL_HEIGHTS, DW_CHANNEL_TURNS,
                                 DW_CHANNEL_NOTES};

// The cast gives null for a window of another class as well as for no window object, which is how
// callers know to fall through to the operations table.
dwc_dance_window_class* member_of(int32_t window) {
    return dynamic_cast<dwc_dance_window_class*>(vw_view_window_obj_get_f(window));
}

// The general preferences; null without them.
const PF_PREFERENCES_TYPE* preferences() {
    // The result points into the record's own block. Callers read the flag before they walk the
    // windows and don't use the pointer after that.
    DT_DATA_HNDL record = pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES);
    return record ? reinterpret_cast<const PF_PREFERENCES_TYPE*>(*record) : nullptr;
}

// The document's windows of the kind (-1 any) front to back, or in registry order.
template <class F>
void windows_each(int32_t document, int16_t kind, bool front_to_back, F f) {
    // The next window is looked up from w only after f has run, so f must leave w in place as the
    // starting point.
    for (int32_t w = vw_view_window_find_f(document, kind, kDwFromStart, front_to_back); w != -1;
         w = vw_view_window_find_f(document, kind, w, front_to_back))
        f(w);
}

// The table belongs to the kind, so two windows of one kind share it and each operation needs the
// window id to tell them apart.
const DW_WINDOW_OPERATIONS_TYPE* operations_of(int32_t window) {
    return dw_window_operations_get_f(vw_view_window_kind_get_f(window));
}

// The kind's operation, or null for a kind without a table.
template <class F>
F operation(int32_t window, F DW_WINDOW_OPERATIONS_TYPE::*field) {
    // A missing table and an empty field both come out as F{}, so callers need a single test: null
    // for a function, 0 for an item number.
    const DW_WINDOW_OPERATIONS_TYPE* operations = operations_of(window);
    return operations ? operations->*field : F{};
}

// The window's frame label, or null for a window without one.
fnv_frame_number_view* frame_label_of(int32_t window) {
    // Item 0 means no label. The cast also gives null when the item is a view of another class.
    const int16_t item = operation(window, &DW_WINDOW_OPERATIONS_TYPE::frame_number_item);
    return item ? dynamic_cast<fnv_frame_number_view*>(vi_view_item_hndl_get_f(window, item)) : nullptr;
}

// The window's frame label drawn at once; nothing for a window without one.
void frame_label_update(int32_t window) {
    fnv_frame_number_view* label = frame_label_of(window);
    if (!label) return;
    // Drawn straight, not invalidated: an update waiting would pause the playback.
    label->current_view_push_set();
    // The draw needs the label as the current view, so the push before it and the pop after it
    // must stay paired, with no return between them.
    label->draw();
    ve_view_class::current_view_pop();
}

} // namespace

// Getters ----------------------------------------------------------------------------------------

DT_DATA_HNDL dn_dance_window_selection_get(int32_t window) {
    // The first holder that applies decides. A null from the class member or from a registered
    // operation is final and does not fall through to the data block. The handle is the window's
    // own, which dw_dance_window_selection_copy_f relies on to write into it.
    if (dwc_dance_window_class* member = member_of(window)) return member->dance_selection_get_f();
    if (auto get = operation(window, &DW_WINDOW_OPERATIONS_TYPE::selection_get_f)) return get(window);
    DW_DANCE_WINDOW_DATA_HNDL data = dw_dance_window_data_hndl_get_f(window);
    return data ? (*data)->selection : DT_DATA_HNDL();
}

// A kind may name another window whose selection is to be used for ranges. An answer of -1, or no
// such operation, leaves the window with its own selection.
DT_DATA_HNDL dw_dance_window_range_selection_get_f(int32_t window) {
    if (auto get = operation(window, &DW_WINDOW_OPERATIONS_TYPE::range_window_get_f))
        if (const int32_t range_window = get(window); range_window != -1)
            return dn_dance_window_selection_get(range_window);
    return dn_dance_window_selection_get(window);
}

int32_t dw_dance_window_shown_frame_get_f(int32_t window) {
    // Animate data exists only while the window plays, so its presence chooses between the
    // playback's frame and the window's resting frame.
    if (DT_DATA_HNDL playing = dw_dance_window_animate_data_get_f(window))
        return da_animate_data_get_f(playing)->current_frame;
    return dw_dance_window_current_frame_get_f(window);
}

int32_t dw_dance_window_current_frame_get_f(int32_t window) {
    // A class-based window answers for itself even if its kind also registers an operation.
    // dw_dance_window_current_frame_set compares against this answer.
    if (dwc_dance_window_class* member = member_of(window)) return member->frame_get_f();
    auto get = operation(window, &DW_WINDOW_OPERATIONS_TYPE::current_frame_get_f);
    return get ? get(window) : 0;
}

int32_t dw_dance_window_number_of_frames_get_f(int32_t window) {
    auto get = operation(window, &DW_WINDOW_OPERATIONS_TYPE::number_of_frames_get_f);
    return get ? get(window) : 0;
}

int32_t dw_dance_window_last_key_frame_get_f(int32_t window) {
    auto get = operation(window, &DW_WINDOW_OPERATIONS_TYPE::last_key_frame_get_f);
    return get ? get(window) : 0;
}

DT_DATA_HNDL dw_dance_window_stage_floor_get_f(int32_t window) {
    if (dwc_dance_window_class* member = member_of(window)) return member->stage_floor_get_f();
    auto get = operation(window, &DW_WINDOW_OPERATIONS_TYPE::stage_floor_get_f);
    return get ? get(window) : DT_DATA_HNDL();
}

int32_t dw_dance_window_dance_frames_get_f(int32_t window) {
    return dn_dance_number_of_frames_get_f(vw_view_window_document_id_get_f(window));
}

int32_t dw_dance_window_dance_last_key_frame_get_f(int32_t window) {
    // One is taken off the dance's own figure: if the dance reports 41, this gives 40. A report of
    // 0 gives -1.
    return dn_dance_last_key_frame_get_f(vw_view_window_document_id_get_f(window)) - 1;
}

DT_DATA_HNDL dw_dance_window_dance_floor_get_f(int32_t window) {
    return dn_dance_stage_floor_get_f(vw_view_window_document_id_get_f(window));
}

DT_DATA_HNDL dw_dance_window_joints_selected_get_f(int32_t window) {
    // There is no operation to fall back on, so a window that is not class-based gets null.
    dwc_dance_window_class* member = member_of(window);
    return member ? member->joints_selection_get_f() : DT_DATA_HNDL();
}

bool dw_dance_window_display_with_attributes_get_f(int32_t window) {
    if (dwc_dance_window_class* member = member_of(window)) return member->display_with_attributes_get_f();
    auto get = operation(window, &DW_WINDOW_OPERATIONS_TYPE::display_with_attributes_get_f);
    return get && get(window);
}

void dw_dance_window_display_with_attributes_set(int32_t window, bool flag) {
    // Member first and table second, the same order as in the getter, so a value set here is read
    // back from the same holder.
    if (dwc_dance_window_class* member = member_of(window))
        member->display_with_attributes_set(flag);
    else if (auto set = operation(window, &DW_WINDOW_OPERATIONS_TYPE::display_with_attributes_set))
        set(window, flag);
}

int16_t dw_dance_window_body_type_get_f(int32_t window) {
    auto get = operation(window, &DW_WINDOW_OPERATIONS_TYPE::body_type_get_f);
    return get ? get(window) : int16_t(0);
}

DT_DATA_HNDL dn_dance_window_data_active_get(int32_t window) { return dw_dance_window_data_active_get_f(window); }

DT_DATA_HNDL dw_dance_window_data_active_get_f(int32_t window) {
    DW_DANCE_WINDOW_DATA_HNDL data = dw_dance_window_data_hndl_get_f(window);
    return data ? (*data)->data_active : DT_DATA_HNDL();
}

int32_t dw_enter_body_view_window_find_f(int32_t document, int32_t dancer_id, int32_t frame) {
    // Each match overwrites the last one while walking front to back, so the rearmost remains
    // unless an exact start ends the search. With editors starting at 10, 20 and 30, front to
    // back, frame 20 returns the second and frame 25 the third.
    int32_t found = -1;
    for (int32_t w = vw_view_window_find_f(document, VW_WINDOW_KIND_FIGURE_EDITOR, kDwFromStart, 1); w != -1;
         w = vw_view_window_find_f(document, VW_WINDOW_KIND_FIGURE_EDITOR, w, 1)) {
        DT_DATA_HNDL selection = dn_dance_window_selection_get(w);
        // This ends the whole search and drops a match already found in front of it.
        if (!selection) return -1;
        int32_t start = 0;
        if (!dn_dance_selection_get_f(selection, dancer_id, &start, nullptr)) continue;
        found = w;
        if (start == frame) return w;
    }
    return found;
}

// Channels -------------------------------------------------------------------------------------

bool dw_dance_window_data_active_create(vwc_view_window_class* window) {
    // The block should hold no array yet, because the field is overwritten without disposing what
    // it held. The new array is stored before its channels are set, so if one of them fails the
    // partly filled array still belongs to the block and the dispose function finds it.
    DW_DANCE_WINDOW_DATA_HNDL data = dw_dance_window_data_of_f(window);
    if (!data) return em_error_occurred_f();
    DT_DATA_HNDL active = ac_data_active_create_f();
    if (!active) return em_error_occurred_f();
    (*data)->data_active = active;
    // Stops at the first channel that cannot be set; the error state returned below reports it.
    for (int32_t channel : kChannels)
        if (ac_data_active_set_e(active, channel, 1)) break;
    return em_error_occurred_f();
}

void dw_dance_window_data_active_dispose(vwc_view_window_class* window) {
    DW_DANCE_WINDOW_DATA_HNDL data = dw_dance_window_data_of_f(window);
    // Handles in the 2-byte packed block are copied out before use.
    const DT_DATA_HNDL active = data ? (*data)->data_active : DT_DATA_HNDL();
    // The field is cleared after disposal, so a second call ends here instead of disposing the
    // same array twice.
    if (!active) return;
    dt_data_dispose(active);
    (*data)->data_active = nullptr;
}

// Frame and selection travel -------------------------------------------------------------------------

void dw_dance_window_current_frame_set(int32_t window, int32_t frame) {
    // The timer is shared by the whole call and is cleared again below, so a return added in
    // between would leave it set.
    vw_view_window_interupt_redraw_timer_set(DW_REDRAW_TIMER_TICKS);
    if (dwc_dance_window_class* member = member_of(window)) member->frame_change(frame);
    // For a class-based window frame_change has normally done the work by now, so the kind's
    // setter runs only if the window still stands elsewhere. Setting frame 12 on a window already
    // at 12 calls no setter, yet the control panel is still refreshed at the end.
    if (dw_dance_window_current_frame_get_f(window) != frame)
        if (auto set = operation(window, &DW_WINDOW_OPERATIONS_TYPE::current_frame_set)) set(window, frame);
    if (vw_view_window_interupt_redraw()) vw_view_window_touch(window, nullptr);
    vw_view_window_interupt_redraw_timer_clear();
    dw_window_operations_front_window_follow();
}

void dw_dance_window_function_activate_change(vwc_view_window_class*, VW_FUNCTION_PARAMETER_TYPE*) {
    dw_window_operations_front_window_follow();
}

void dw_dance_window_current_frame_set_all(int32_t window, int32_t frame) {
    // The named window moves whatever the preferences say; the test for synchronising applies only
    // to the others.
    dw_dance_window_current_frame_set(window, frame);
    dw_dance_window_current_frame_set_all_except(window, frame);
}

void dw_dance_window_current_frame_set_all_except(int32_t window, int32_t frame) {
    const int32_t document = vw_view_window_document_id_get_f(window);
    const PF_PREFERENCES_TYPE* p = preferences();
    // A document of -1 must stop here, since the window search takes -1 to mean any document and
    // would move windows of other dances. Missing preferences count as not synchronised.
    if (document == -1 || !p || p->dont_sychronize_windows) return;
    windows_each(document, VW_WINDOW_KIND_ANY, true, [&](int32_t w) {
        // Uses the one-window setter; the setter for all windows would start this walk again from
        // each window it reached.
        if (w != window) dw_dance_window_current_frame_set(w, frame);
    });
}

void dn_dance_window_selection_set(int32_t window, DT_DATA_HNDL selection) {
    // A kind registers its own setter when taking a selection involves more than copying it.
    // Otherwise the plain copy is used.
    if (auto set = operation(window, &DW_WINDOW_OPERATIONS_TYPE::selection_set))
        set(window, selection);
    else
        dw_dance_window_selection_copy_f(window, selection);
}

bool dw_dance_window_selection_copy_f(int32_t window, DT_DATA_HNDL selection) {
    DT_DATA_HNDL own = dn_dance_window_selection_get(window);
    // Copying a selection onto itself is refused, and the window is then not told of a change.
    if (!own || own == selection) return false;
    // The content goes into the window's existing handle, so the window keeps its handle and the
    // caller keeps its own.
    dt_data_copy_e(selection, own);
    vw_view_window_selection_changed(window);
    return true;
}

void dw_dance_window_selection_take(int32_t, int32_t window, DT_DATA_HNDL selection) {
    dn_dance_window_selection_set(window, selection);
}

void dn_dance_window_selection_show(int32_t window) {
    if (auto show = operation(window, &DW_WINDOW_OPERATIONS_TYPE::selection_show)) show(window);
}

void dw_dance_windows_selection_synchonize(int32_t document, int32_t source_window, DT_DATA_HNDL selection,
                                           int16_t window_kind) {
    const PF_PREFERENCES_TYPE* p = preferences();
    // Without preferences even the titles are left alone, whereas with synchronising switched off
    // they are still updated at the end.
    if (!p) return;
    if (!p->dont_sychronize_windows) {
        // The count test keeps an empty selection, whose size is also at most 1, from moving
        // windows. A one-frame selection at 24 moves them to 24, while one of five frames leaves
        // their current frames as they are.
        const bool one_frame =
            dn_dance_selection_count_get_f(selection) > 0 && dn_dance_selection_size_get_f(selection) <= 1;
        // Windows that are playing keep their frame, as playback decides it, but they are still
        // offered the selection.
        windows_each(document, window_kind, false, [&](int32_t w) {
            // Every window stands where a one-frame selection is, the one it came from too.
            if (one_frame && !dw_dance_window_animate_data_get_f(w))
                dw_dance_window_current_frame_set(w, dn_dance_selection_start_get_f(selection));
            // Placed after the frame move so that the source window moves too, but is not handed
            // back its own selection.
            if (w == source_window) return;
            if (auto take = operation(w, &DW_WINDOW_OPERATIONS_TYPE::selection_synchronize))
                take(document, w, selection);
        });
    }
    dc_document_window_titles_update_f(document);
}

// Updates ---------------------------------------------------------------------------------------

void dn_dance_windows_update(int32_t document, int32_t source_window, DT_DATA_HNDL before, DT_DATA_HNDL after,
                             int16_t window_kind) {
    // The -1 excepts no window, since the walk never yields that id, and the null array stands for
    // every channel.
    dn_dance_windows_update_minimal_low_level(document, source_window, -1, before, after, window_kind, nullptr);
    // What changed may be the dance's frame rate: every window's times follow it.
    windows_each(document, window_kind, false, [](int32_t w) { vi_view_item_touch(frame_label_of(w), nullptr); });
}

void dn_dance_windows_update_minimal(int32_t document, int32_t source_window, DT_DATA_HNDL before, DT_DATA_HNDL after,
                                     int16_t window_kind, DT_DATA_HNDL active) {
    dn_dance_windows_update_minimal_low_level(document, source_window, -1, before, after, window_kind, active);
}

void dn_dance_windows_update_minimal_except_one(int32_t document, int32_t excepted_window, DT_DATA_HNDL before,
                                                DT_DATA_HNDL after, int16_t window_kind, DT_DATA_HNDL active) {
    // The updates are told of no source window. The excepted window is passed on as the source
    // when the selection is synchronised, so it is not given the selection either.
    dn_dance_windows_update_minimal_low_level(document, -1, excepted_window, before, after, window_kind, active);
}

void dn_dance_windows_update_minimal_data_kind(int32_t document, int32_t source_window, DT_DATA_HNDL before,
                                               DT_DATA_HNDL after, int16_t window_kind, int32_t channel) {
    // The array lives only for this call and is disposed at the end, so an update operation must
    // not keep the handle.
    DT_DATA_HNDL active = ac_data_active_create_f();
    if (!active) return;
    for (int32_t c : kChannels) ac_data_active_set_e(active, c, 0);
    // An absent channel reads as active: the snaps are named too, so that an edit of one
    // channel redraws that channel's strip and not the whole row.
    ac_data_active_set_e(active, SNP_DATA_KIND_SNAP, 0);
    // Has to come after the switching off above, which would otherwise clear it again. For notes
    // the array ends with the other four channels and the snaps at 0 and notes at 1.
    ac_data_active_set_e(active, channel, 1);
    dn_dance_windows_update_minimal(document, source_window, before, after, window_kind, active);
    dt_data_dispose(active);
}

void dn_dance_windows_update_minimal_low_level(int32_t document, int32_t source_window, int32_t excepted_window,
                                               DT_DATA_HNDL before, DT_DATA_HNDL after, int16_t window_kind,
                                               DT_DATA_HNDL active) {
    // Taken before the windows are touched so that errors already pending survive the reset at the
    // end. With 2 errors on entry and 3 after a window ran out of memory, the count goes back to
    // 2. If no memory error arose, the count is left alone and new errors stay reported.
    const int16_t errors = em_error_count_get_f();
    windows_each(document, window_kind, false, [&](int32_t w) {
        if (w == excepted_window) return;
        // A kind without an update operation can't tell what changed, so its whole window is
        // redrawn.
        if (auto update = operation(w, &DW_WINDOW_OPERATIONS_TYPE::update))
            update(w, source_window, before, after, active);
        else
            vw_view_window_touch(w, nullptr);
    });
    if (dc_document_kind_get_f(document) == DC_KIND_STANCE_PALETTE) dc_document_window_titles_update_f(document);
    // A null after selection skips the synchronising, titles included. The selection goes to
    // windows of every kind, even when the redraw was limited to one.
    if (after)
        dw_dance_windows_selection_synchonize(document, excepted_window != -1 ? excepted_window : source_window, after,
                                              VW_WINDOW_KIND_ANY);
    // A window that memory keeps from following stays as it was and shows the change at its next
    // redraw: the change itself stands (a step is recorded by now) and is not reported failed.
    if (mm_memory_errors_since_f(errors)) em_error_count_set(errors);
}

void dw_dance_windows_update_attributes(int32_t document, DT_DATA_HNDL dancer_selection) {
    windows_each(document, VW_WINDOW_KIND_ANY, false, [&](int32_t w) {
        if (auto update = operation(w, &DW_WINDOW_OPERATIONS_TYPE::attributes_update)) update(w, dancer_selection);
    });
}

void dn_dancer_count_change_handle(int32_t document) {
    windows_each(document, VW_WINDOW_KIND_ANY, false, [&](int32_t w) {
        if (auto changed = operation(w, &DW_WINDOW_OPERATIONS_TYPE::dancer_count_changed)) changed(w);
    });
}

void dw_dance_windows_number_of_frames_changed(int32_t document, int32_t frames) {
    windows_each(document, VW_WINDOW_KIND_ANY, false, [&](int32_t w) {
        // The new count is handed over before the window is invalidated, so that the redraw
        // already works with it.
        if (auto changed = operation(w, &DW_WINDOW_OPERATIONS_TYPE::number_of_frames_changed)) changed(w, frames);
        vw_view_window_touch(w, nullptr);
    });
    // Done once after the walk, when the front window has its new number of frames.
    dw_window_operations_front_window_follow();
    dc_document_changed_set(document);
}

// Playback windows --------------------------------------------------------------------------------

int32_t dn_dance_animate_view_window_find_f(int32_t document) {
    // Written as a loop of its own because windows_each can't stop at the first hit.
    for (int32_t w = vw_view_window_find_f(document, VW_WINDOW_KIND_ANY, kDwFromStart, 1); w != -1;
         w = vw_view_window_find_f(document, VW_WINDOW_KIND_ANY, w, 1))
        if (dw_dance_window_animate_data_get_f(w)) return w;
    return -1;
}

// A null answer is what the other functions here take to mean that the window is not playing.
DT_DATA_HNDL dw_dance_window_animate_data_get_f(int32_t window) {
    auto get = operation(window, &DW_WINDOW_OPERATIONS_TYPE::animate_data_get_f);
    return get ? get(window) : DT_DATA_HNDL();
}

bool dw_dance_window_animate_start_f(int32_t window, int16_t mode, DT_DATA_HNDL selection, bool whole_screen) {
    // A note still open for typing plays as typed (spoken with talking notes on).
    windows_each(vw_view_window_document_id_get_f(window), VW_WINDOW_KIND_ANY, false,
                 [](int32_t w) { dw_dance_window_text_edit_store_e(w, 0); });
    // By now the open notes have been stored, even if this window turns out to be of a kind that
    // does not play.
    auto start = operation(window, &DW_WINDOW_OPERATIONS_TYPE::animate_start);
    if (!start) return false;
    start(window, mode, selection, whole_screen);
    // The start operation returns nothing, so success is judged by its effect. The search uses -1,
    // so a playing window of another document also counts.
    if (dn_dance_animate_view_window_find_f(-1) == -1) return false;
    // Called once playback is found running, so that the state of the commands is worked out with
    // a playing window present.
    cm_commands_enable_handle();
    if (!em_error_occurred_f()) return true;
    // Playback did begin but an error is pending, so it is stopped before failure is reported; the
    // caller need not stop it.
    dw_dance_window_animate_stop(window);
    return false;
}

void dw_dance_window_playing_frame_show(int32_t window, int32_t frame) {
    // Comes before the test for synchronising, so the playing window's own label advances even
    // when the other windows stay put.
    frame_label_update(window);
    const int32_t document = vw_view_window_document_id_get_f(window);
    const PF_PREFERENCES_TYPE* p = preferences();
    if (document == -1 || !p || p->dont_sychronize_windows) return;
    // Only what draws in 2D at once: the playing view is part way through a frame.
    windows_each(document, VW_WINDOW_KIND_ANY, true, [&](int32_t w) {
        // The playing window is left out because its view is drawing this frame itself. Kinds that
        // register no follow operation are passed over.
        if (auto follow = operation(w, &DW_WINDOW_OPERATIONS_TYPE::playing_frame_follow); follow && w != window)
            follow(w, frame);
    });
}

void dw_dance_window_animate_stop(int32_t window) {
    if (auto stop = operation(window, &DW_WINDOW_OPERATIONS_TYPE::animate_stop)) stop(window);
}

int32_t dn_dance_animate_view_window_target_find_f(int32_t document) {
    // Having a start operation is the test, so the window found is able to play but need not be
    // playing now.
    for (int32_t w = vw_view_window_find_f(document, VW_WINDOW_KIND_ANY, kDwFromStart, 1); w != -1;
         w = vw_view_window_find_f(document, VW_WINDOW_KIND_ANY, w, 1))
        if (operation(w, &DW_WINDOW_OPERATIONS_TYPE::animate_start)) return w;
    return -1;
}
