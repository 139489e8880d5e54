/*
 * Keeps a dance window's state in a record of child data and puts it back, and runs the note text
 * edit that a window can hold open. A save pushes the selection, the active channels and, for 3D
 * windows, view and scroll records to the front of the record; a restore looks them up by kind, so
 * their order there does not matter. Note editing shares three handles in the window's data: the
 * text edit, the window's own copy of the note's selection, and the notes record. Opening sets all
 * three before reading the text; closing stores the text first, because the store still needs
 * them. A store goes through the document's undo, so the notes record is looked up again before
 * each read or store.
 */
#include "dance_windows/dance_window_state.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "view_framework/view_3d.h"
#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"
#include "view_framework/window_save.h"
#include "core/error_manager.h"
#include "core/utilities.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance_windows/dance_windows.h"
#include "documents/document.h"
#include "dt_data/dt_data_variables.h"
#include "dt_data/dt_ordered_array.h"
#include "edit_motion/edit_bracket.h"

namespace {

// Inserts a duplicate of the child at the front of the record; the error state.
bool front_insert_duplicate_e(DT_DATA_HNDL record, DT_DATA_HNDL child) {
    DT_DATA_HNDL copy = dt_data_duplicate_f(child);
    if (!copy) return em_error_occurred_f();
    // Once inserted, the copy belongs to the record; only a failed insertion leaves it to be
    // disposed here.
    if (dt_data_element_hndl_insert_e(record, copy, 0)) dt_data_dispose(copy);
    return em_error_occurred_f();
}

DW_DANCE_WINDOW_DATA_HNDL note_data_of(int32_t window) { return dw_dance_window_data_hndl_get_f(window); }

// The notes record of the open note's dancer, looked up afresh and kept: an edit while the note
// is open (a walk) may give the dancer a new record and free the one the note was opened in.
DT_DATA_HNDL notes_current(int32_t window) {
    DW_DANCE_WINDOW_DATA_HNDL data = note_data_of(window);
    if (!data) return {};
    // Handles in the 2-byte packed block are copied out before use.
    const DT_DATA_HNDL note = (*data)->note_selection;
    // With no note open there is no dancer to look up by, so the kept handle is answered as it
    // stands.
    if (!note) return (*data)->notes;
    const int32_t document = vw_view_window_document_id_get_f(window);
    DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, dn_dance_selection_dancer_id_get_f(note, 0));
    // A dancer that is gone gives an empty handle, which is kept too; reads and stores of the note
    // then do nothing instead of using a freed record.
    const DT_DATA_HNDL notes = dancer ? dr_dancer_info_get_f(dancer, DT_DATA_KIND_DANCER_NOTES) : DT_DATA_HNDL();
    (*data)->notes = notes;
    return notes;
}

// True when edit, selection and notes are all present. It also refreshes the kept notes handle
// through notes_current, and the read and the store rely on that when they take the notes field
// straight afterwards.
bool note_state_complete(int32_t window) {
    DW_DANCE_WINDOW_DATA_HNDL data = note_data_of(window);
    if (!data) return false;
    const DT_DATA_HNDL notes = notes_current(window);
    const te_text_edit_hndl edit = (*data)->text_edit;
    const DT_DATA_HNDL note = (*data)->note_selection;
    return edit && note && notes;
}

// Forgets the three handles without disposing of anything; the edit and the selection copy must
// already be gone or they leak.
void note_state_clear(int32_t window) {
    if (DW_DANCE_WINDOW_DATA_HNDL data = note_data_of(window)) {
        (*data)->text_edit = nullptr;
        (*data)->note_selection = nullptr;
        (*data)->notes = nullptr;
    }
}

// Stores, deactivates and disposes the open text edit; nothing when there is none.
void text_edit_close(int32_t window) {
    te_text_edit_hndl edit = dw_dance_window_text_edit_hndl_get_f(window);
    if (!edit) return;
    // The store reads the characters out of the edit and the frame out of the note selection, so
    // it must come before the edit is disposed and while the selection is still set. Length 0
    // leaves the note's stored length as it is.
    dw_dance_window_text_edit_store_e(window, 0);
    te_text_edit_deactivate(edit);
    te_text_edit_dispose(edit);
    dw_dance_window_text_edit_hndl_set(window, nullptr);
}

// A reopened dance's windows show one frame, the one its front stage or camera kept (a timeline
// keeps none), in whichever order they come back; unsynchronised, each keeps its own.
void frames_align(int32_t window) {
    const int32_t keeper = dn_dance_animate_view_window_target_find_f(vw_view_window_document_id_get_f(window));
    // -1 means that the document has no such window; the frames are then left alone.
    if (keeper != -1) dw_dance_window_current_frame_set_all_except(keeper, dw_dance_window_current_frame_get_f(keeper));
}

} // namespace

// Saved state -------------------------------------------------------------------------------------

void dw_dance_window_save(int32_t window, DT_DATA_HNDL record) {
    // A failed selection ends the save here, so the active data is not added to a record already
    // in error.
    if (front_insert_duplicate_e(record, dn_dance_window_selection_get(window))) return;
    if (DT_DATA_HNDL active = dw_dance_window_data_active_get_f(window)) front_insert_duplicate_e(record, active);
}

void dw_dance_window_restore(int32_t window, DT_DATA_HNDL record) {
    // The saved values are copied into the data the window already holds, so handles to its
    // selection and active data stay valid. A part missing from the record leaves the window's
    // present state.
    DT_DATA_HNDL selection = dn_dance_window_selection_get(window);
    DT_DATA_HNDL saved_selection = dt_data_field_hndl_get_f(record, DT_DATA_KIND_DANCE_SELECTION);
    if (selection && saved_selection) {
        dt_data_copy_e(saved_selection, selection);
        vw_view_window_selection_changed(window);
    }
    // Stages and cameras come to their frame with their 3D state.
    const int16_t kind = vw_view_window_kind_get_f(window);
    if (kind != VW_WINDOW_KIND_STAGE && kind != VW_WINDOW_KIND_CAMERA) frames_align(window);
    DT_DATA_HNDL active = dw_dance_window_data_active_get_f(window);
    if (!active) return;
    if (DT_DATA_HNDL saved_active = dt_data_field_hndl_get_f(record, DT_DATA_KIND_DATA_ACTIVE))
        dt_data_copy_e(saved_active, active);
    // Set after the copy, which would otherwise overwrite it: the notes channel is on whatever the
    // record says, and also when the record has no active data.
    ac_data_active_set_e(active, DW_CHANNEL_NOTES, 1);
}

// 3D view state -------------------------------------------------------------------------------------------

namespace {

// Angles are kept in units of 65536 to a full turn: 360 / 65536 is about 0.00549316 degrees, and
// 65536 / 360 about 182.0444 units. So 16384 units are a quarter turn.
constexpr double kDwDegreesPerUnit = 0.00549316;
constexpr double kDwUnitsPerDegree = 182.04443;
constexpr int16_t kDwAxisX = 0, kDwAxisY = 1, kDwAxisZ = 2;

// The older scale of the kind-31 scroll record: divisor, horizontal and vertical shift.
void dw_old_scroll_scale(int32_t window, int32_t* d, int32_t* h, int32_t* v) {
    // Outside stage windows the divisor 1 and zero shifts leave the view's origin offset as the
    // sole difference between the older and the newer scroll values.
    const bool stage = vw_view_window_kind_get_f(window) == VW_WINDOW_KIND_STAGE;
    *d = stage ? DW_STAGE_SCROLL_DIVISOR : 1;
    *h = stage ? DW_STAGE_SCROLL_H : 0;
    *v = stage ? DW_STAGE_SCROLL_V : 0;
}

// A new cleared record of the kind and size inserted at the front; its fields, or null.
template <class T>
T* dw_front_record_add(DT_DATA_HNDL record, int32_t kind, int32_t size) {
    DT_DATA_HNDL child = dt_data_create_without_template_f(kind, size, 0, 0);
    if (!child) return nullptr;
    if (dt_data_element_hndl_insert_e(record, child, 0)) {
        dt_data_dispose(child);
        return nullptr;
    }
    // This points into the handle's own block and is good only until that block moves, so callers
    // fill the fields at once and do not keep it.
    return reinterpret_cast<T*>(*child);
}

} // namespace

// Writes view and scroll twice, in the newer kinds and in the older ones, so that a reader knowing
// just the older kinds still finds its state. The restore below prefers the newer pair.
void dw_dance_window_3d_save(int32_t window, DT_DATA_HNDL record, int16_t view_item, int16_t rotate_x_item,
                             int16_t rotate_y_item, int16_t zoom_item) {
    dw_dance_window_save(window, record);
    if (em_error_occurred_f()) return;
    const int32_t angle_x = vi_view_item_value_get_f(vi_view_item_hndl_get_f(window, rotate_x_item));
    const int32_t angle_y = vi_view_item_value_get_f(vi_view_item_hndl_get_f(window, rotate_y_item));
    const int32_t zoom = vi_view_item_value_get_f(vi_view_item_hndl_get_f(window, zoom_item));
    const int32_t frame = dw_dance_window_current_frame_get_f(window);
    // Null when the item is no 3D view. The view records are still written then, with a zoom ratio
    // of 1, but the scroll records are left out.
    auto* view = dynamic_cast<v3c_view_3d_class*>(vi_view_item_hndl_get_f(window, view_item));
    if (auto* v = dw_front_record_add<WS_WINDOW_SAVE_VIEW_TYPE>(record, DW_DATA_KIND_SAVE_VIEW,
                                                                sizeof(WS_WINDOW_SAVE_VIEW_TYPE))) {
        v->zoom = zoom;
        v->angle_x = float(angle_x);
        v->angle_y = float(angle_y);
        v->frame = frame;
    }
    if (auto* v = dw_front_record_add<WS_WINDOW_SAVE_VIEW_3_0_TYPE>(record, DT_DATA_KIND_WINDOW_SAVE_VIEW,
                                                                    sizeof(WS_WINDOW_SAVE_VIEW_3_0_TYPE))) {
        // The older record holds the zoom multiplied by the view's ratio and cut to 16 bits: zoom
        // 1000 at ratio 2 is stored as 2000, and the restore divides it back to 1000.
        v->zoom = int16_t(int32_t(float(zoom) * (view ? view->zoom_ratio_get_f() : 1.0f)));
        v->angle_x = float(angle_x);
        v->angle_y = float(angle_y);
        v->frame = frame;
    }
    if (em_error_occurred_f() || !view) return;
    const int32_t h = vi_item_scroll_value_get_f(view, VIC_AXIS_HORIZONTAL);
    const int32_t v = vi_item_scroll_value_get_f(view, VIC_AXIS_VERTICAL);
    if (auto* s = dw_front_record_add<WS_WINDOW_SAVE_SCROLL_TYPE>(record, DW_DATA_KIND_SAVE_SCROLL,
                                                                  sizeof(WS_WINDOW_SAVE_SCROLL_TYPE))) {
        s->scroll_value_horizonal = h;
        s->scroll_value_vertical = v;
    }
    int32_t d = 1, shift_h = 0, shift_v = 0;
    dw_old_scroll_scale(window, &d, &shift_h, &shift_v);
    if (auto* s = dw_front_record_add<WS_WINDOW_SAVE_SCROLL_TYPE>(record, DT_DATA_KIND_WINDOW_SAVE_SCROLL,
                                                                  sizeof(WS_WINDOW_SAVE_SCROLL_TYPE))) {
        // The integer division drops the remainder, so the older record is coarser. With made-up
        // figures, scroll 193, shift 10, origin 100 and divisor 4 give (193 + 10 - 100) / 4 = 25,
        // which reads back as 100 + 25 * 4 - 10 = 190.
        s->scroll_value_horizonal = (h + shift_h - view->origin_offset_get_f(VIC_AXIS_HORIZONTAL)) / d;
        s->scroll_value_vertical = (v + shift_v - view->origin_offset_get_f(VIC_AXIS_VERTICAL)) / d;
    }
}

// Applies the angles first, then zoom and frame if the record comes from the same kind of window,
// then the scroll. View and scroll are looked up independently, so either may be missing without
// stopping the other.
void dw_dance_window_3d_restore(int32_t window, DT_DATA_HNDL record, int16_t view_item) {
    auto* view = dynamic_cast<v3c_view_3d_class*>(vi_view_item_hndl_get_f(window, view_item));
    if (!view) return;
    bool has_view = true;
    WS_WINDOW_SAVE_VIEW_TYPE state{};
    // The size check keeps a record shorter than the structure from being read past its end; such
    // a record counts as absent and the older kind is tried.
    if (DT_DATA_HNDL saved = dt_data_field_hndl_get_f(record, DW_DATA_KIND_SAVE_VIEW);
        saved && hm_handle_size(saved.number()) >= int32_t(sizeof state)) {
        state = **saved.as<WS_WINDOW_SAVE_VIEW_TYPE>();
    } else if (DT_DATA_HNDL older = dt_data_field_hndl_get_f(record, DT_DATA_KIND_WINDOW_SAVE_VIEW);
               older && hm_handle_size(older.number()) >= int32_t(sizeof(WS_WINDOW_SAVE_VIEW_3_0_TYPE))) {
        const WS_WINDOW_SAVE_VIEW_3_0_TYPE o = **older.as<WS_WINDOW_SAVE_VIEW_3_0_TYPE>();
        const float ratio = view->zoom_ratio_get_f();
        // Undoes the ratio applied when saving. A ratio of 0 cannot be divided by, so the stored
        // zoom is then taken unscaled.
        state.zoom = ratio != 0.0f ? int32_t(float(o.zoom) / ratio) : o.zoom;
        state.angle_x = o.angle_x;
        state.angle_y = o.angle_y;
        state.frame = o.frame;
    } else {
        has_view = false;
    }
    if (has_view) {
        // Drawing stays off while angles, zoom, frame and scroll change one by one. Each way out
        // from here has to turn it on again, the early return below included.
        vw_view_window_draw_set_f(window, false);
        view->rotate_set(float(double(state.angle_y) * kDwDegreesPerUnit), kDwAxisY);
        view->rotate_set(float(double(state.angle_x) * kDwDegreesPerUnit), kDwAxisX);
        view->rotate_changed(nullptr);
        WS_WINDOW_SAVE_FIELDS fields{};
        // Fetches the kind of window the record was saved from, which decides whether more than
        // the angles applies.
        ws_window_save_fields_get(record, &fields);
        if (fields.window_kind != vw_view_window_kind_get_f(window)) {
            // A state copied from another kind of window gives only its angles.
            vw_view_window_draw_set_f(window, true);
            return;
        }
        // The zoom is the view's origin along Z, hence origin_set and not a call of its own.
        view->origin_set(state.zoom, kDwAxisZ);
        view->origin_changed();
        dw_dance_window_current_frame_set(window, state.frame);
        // Comes after this window has its own frame, because this window may itself be the keeper
        // whose frame is passed on to the others.
        frames_align(window);
    }
    bool has_scroll = true;
    int32_t h = 0, v = 0;
    if (DT_DATA_HNDL saved = dt_data_field_hndl_get_f(record, DW_DATA_KIND_SAVE_SCROLL);
        saved && hm_handle_size(saved.number()) >= int32_t(sizeof(WS_WINDOW_SAVE_SCROLL_TYPE))) {
        h = (*saved.as<WS_WINDOW_SAVE_SCROLL_TYPE>())->scroll_value_horizonal;
        v = (*saved.as<WS_WINDOW_SAVE_SCROLL_TYPE>())->scroll_value_vertical;
    } else if (DT_DATA_HNDL older = dt_data_field_hndl_get_f(record, DT_DATA_KIND_WINDOW_SAVE_SCROLL);
               older && hm_handle_size(older.number()) >= int32_t(sizeof(WS_WINDOW_SAVE_SCROLL_TYPE))) {
        int32_t d = 1, shift_h = 0, shift_v = 0;
        dw_old_scroll_scale(window, &d, &shift_h, &shift_v);
        // The inverse of the older formula in the save: multiply by the divisor, take the shift
        // off, add the origin offset. The offset is read after the zoom has been applied above.
        h = view->origin_offset_get_f(VIC_AXIS_HORIZONTAL) +
            (*older.as<WS_WINDOW_SAVE_SCROLL_TYPE>())->scroll_value_horizonal * d - shift_h;
        v = view->origin_offset_get_f(VIC_AXIS_VERTICAL) +
            (*older.as<WS_WINDOW_SAVE_SCROLL_TYPE>())->scroll_value_vertical * d - shift_v;
    } else {
        has_scroll = false;
    }
    if (has_scroll) {
        // Both axes are set before the single scroll call, so the view moves once to its final
        // place.
        view->scroll_value_set_f(VIC_AXIS_HORIZONTAL, h);
        view->scroll_value_set_f(VIC_AXIS_VERTICAL, v);
        vi_view_item_scroll(view);
    }
    // With neither kind of record found, the drawing state was not touched and stays as it was.
    if (has_view || has_scroll) vw_view_window_draw_set_f(window, true);
}

// Sets angles (in degrees), zoom and scroll by saving the window, changing the saved values and
// restoring from them, so the change takes the same path as a reopened window. Selection and frame
// keep the values just saved.
void dw_dance_window_window_view_set(int32_t window, float angle_x, float angle_y, int32_t zoom, int32_t h_scroll,
                                     int32_t v_scroll) {
    DT_DATA_HNDL record = ws_window_save_f(window);
    if (!record) return;
    // The cast to 16 bits wraps any angle into one turn: -90 degrees gives -16383 after
    // truncation, which becomes 49153, about 270 degrees when restored.
    const auto units = [](float degrees) { return float(uint16_t(int32_t(double(degrees) * kDwUnitsPerDegree))); };
    // Only the newer kinds are changed. The older ones in the same record keep the previous
    // values, which does no harm because the 3D restore takes the newer ones first.
    if (DT_DATA_HNDL saved = dt_data_field_hndl_get_f(record, DW_DATA_KIND_SAVE_VIEW)) {
        WS_WINDOW_SAVE_VIEW_TYPE* v = *saved.as<WS_WINDOW_SAVE_VIEW_TYPE>();
        v->angle_x = units(angle_x);
        v->angle_y = units(angle_y);
        v->zoom = zoom;
    }
    if (DT_DATA_HNDL saved = dt_data_field_hndl_get_f(record, DW_DATA_KIND_SAVE_SCROLL)) {
        WS_WINDOW_SAVE_SCROLL_TYPE* s = *saved.as<WS_WINDOW_SAVE_SCROLL_TYPE>();
        s->scroll_value_horizonal = h_scroll;
        s->scroll_value_vertical = v_scroll;
    }
    vw_view_window_restore(window, record);
    vw_view_window_touch(window, nullptr);
    // The record from the save belongs to this function and has to outlive the restore that reads
    // it.
    dt_data_dispose(record);
}

// Note editing ----------------------------------------------------------------------------------------

void dw_dance_window_text_edit_click(int32_t window, const gm_2d_rect_type* text_rect, const gm_2d_rect_type* view_rect,
                                     gm_2d_point_type point, DT_DATA_HNDL note_selection, DT_DATA_HNDL notes,
                                     bool extend) {
    // The former drawing state is kept and put back at the end, so a caller that had drawing off
    // does not find it on.
    const bool drawing = vw_view_window_draw_set_f(window, false);
    DT_DATA_HNDL edited = dw_dance_window_text_selection_hnld_get_f(window);
    if (!edited || !dn_dance_selection_equal_f(edited, note_selection)) {
        // Closing stores the old text at the frame of the old selection, so that selection may be
        // disposed only afterwards.
        text_edit_close(window);
        if (DT_DATA_HNDL old = dw_dance_window_text_selection_hnld_get_f(window)) dn_dance_selection_dispose(old);
        dw_dance_window_text_selection_hnld_set(window, nullptr);
        bool opened = false;
        if (DT_DATA_HNDL copy = dt_data_duplicate_f(note_selection)) {
            dw_dance_window_text_selection_hnld_set(window, copy);
            // Selection, notes and edit must all be set before the read below, which does nothing
            // while one of them is missing.
            dw_dance_window_text_data_hndl_set(window, notes);
            if (te_text_edit_hndl edit = te_text_edit_create_f(text_rect, view_rect, 0)) {
                dw_dance_window_text_edit_hndl_set(window, edit);
                dw_dance_window_text_edit_read_e(window);
                te_text_edit_activate(edit);
                wt_wait_off();
                te_text_edit_click_e(edit, point, extend);
                opened = true;
            } else {
                // Without an edit the copy has no use. The window still holds its handle until
                // note_state_clear drops it below.
                dn_dance_selection_dispose(copy);
            }
        }
        if (!opened) note_state_clear(window);
    } else if (te_text_edit_hndl edit = dw_dance_window_text_edit_hndl_get_f(window)) {
        wt_wait_off();
        te_text_edit_click_e(edit, point, extend);
    }
    vw_view_window_draw_set_f(window, drawing);
}

// Fills the edit with the note at the selection's start frame, or with empty text when that frame
// has none. The answer is the error state, true on failure.
bool dw_dance_window_text_edit_read_e(int32_t window) {
    if (!note_state_complete(window)) return em_error_occurred_f();
    DW_DANCE_WINDOW_DATA_HNDL data = note_data_of(window);
    DT_DATA_HNDL notes = (*data)->notes;
    // Elements of the notes record are identified by frame, so the index is found by the frame
    // number; a negative index means no note there.
    const int32_t index =
        dt_data_element_index_equal_get_f(notes, dn_dance_selection_start_get_f((*data)->note_selection));
    if (index < 0) return te_text_edit_text_set_e((*data)->text_edit, "", 0);
    const int32_t capacity = dt_data_element_size_get_f(notes) - DW_NOTE_TEXT_OFFSET;
    const char* text = dt_data_element_index_ptr_get_f(notes, index) + DW_NOTE_TEXT_OFFSET;
    // The length is bounded by the element's text space, so text filling it without a terminator
    // ends there. The max keeps a negative capacity from turning into a huge unsigned bound.
    return te_text_edit_text_set_e((*data)->text_edit, text, int32_t(strnlen(text, std::max(capacity, 0))));
}

// Writes the edit's text into the notes as one undoable step, if it differs from what is stored.
// Length 0 means "not given": an existing note keeps its length and a new one gets 1. Empty text
// with length 0 removes the note, while empty text with a given length is stored as an empty note.
bool dw_dance_window_text_edit_store_e(int32_t window, int32_t length) {
    if (!note_state_complete(window)) return em_error_occurred_f();
    DW_DANCE_WINDOW_DATA_HNDL data = note_data_of(window);
    const int32_t document = vw_view_window_document_id_get_f(window);
    DT_DATA_HNDL notes = (*data)->notes;
    te_text_edit_hndl edit = (*data)->text_edit;
    const dt_stamp_type stamp = dc_document_command_stamp_next_get_f(document);
    int32_t new_length = length != 0 ? length : 1;
    const int32_t frame = dn_dance_selection_start_get_f((*data)->note_selection);
    const int32_t capacity = dt_data_element_size_get_f(notes) - DW_NOTE_TEXT_OFFSET;
    if (capacity <= 0) return em_error_occurred_f();
    // One byte is held back for the terminator: with a capacity of 256, 300 typed characters are
    // stored as the first 255.
    const int32_t n = std::min<int32_t>(te_text_edit_text_size_get_f(edit), capacity - 1);
    Handle text_handle = te_text_edit_text_get_e(edit);
    const char* text = text_handle ? *text_handle : "";

    const int32_t index = dt_data_element_index_equal_get_f(notes, frame);
    // A frame without a note, or empty text, goes on to the branches below without comparing;
    // there is either nothing to compare with or a note to remove.
    bool changed = index < 0 || n == 0;
    if (!changed) {
        DT_ELEMENT_HEADER_TYPE header{};
        dt_data_element_get_partial_f(notes, &header, index, sizeof header, 0);
        if (length != 0 && header.user_data != length) changed = true;
        if (length == 0) new_length = header.user_data;
        const char* stored = dt_data_element_index_ptr_get_f(notes, index) + DW_NOTE_TEXT_OFFSET;
        // Lengths are compared first, so memcmp runs only over bytes that both texts have: "walk"
        // against "walks" already differs as 4 against 5.
        if (!changed) changed = int32_t(strnlen(stored, capacity)) != n || std::memcmp(stored, text, n) != 0;
    }
    // Closing an edit stores each time, so unchanged text must stop here; otherwise merely opening
    // and leaving a note would add an undo step and mark the document changed.
    if (!changed) return em_error_occurred_f();

    if (n == 0 && length == 0) {
        // Empty text on a frame without a note: there is nothing to remove.
        if (index < 0) return em_error_occurred_f();
        // The range is half open, so frame to frame + 1 covers just this note.
        DT_SELECTION_TYPE range{frame, frame + 1, 0, 0};
        dt_data_undoable_clear_e(notes, stamp, &range);
    } else {
        // The element as the record sizes it: header, then the text and its terminator.
        std::vector<char> note(size_t(capacity) + DW_NOTE_TEXT_OFFSET, 0);
        DT_ELEMENT_HEADER_TYPE header{};
        header.id = frame;
        header.user_data = new_length;
        std::memcpy(note.data(), &header, sizeof header);
        // The buffer starts zeroed and n is at most capacity - 1, so at least one zero byte
        // follows the text as its terminator.
        std::memcpy(note.data() + DW_NOTE_TEXT_OFFSET, text, size_t(n));
        dt_data_undoable_element_replace_e(notes, stamp, note.data(), frame);
    }
    // On an error the partial edit is rolled back and the undo cleared; only a finished edit is
    // registered under its stamp and marks the document changed.
    if (em_error_occurred_f()) {
        dc_document_undo_clear(document);
        de_dance_edit_rollback(document);
    } else {
        dc_document_undo_set(document, stamp);
        dc_document_changed_set(document);
        dc_document_command_set(document, DW_COMMAND_NOTE);
    }
    // Taken before the windows are updated, so the answer tells of the store itself and not of an
    // error raised by the redraw.
    const bool failed = em_error_occurred_f();
    // Every window of the dance, not its timelines alone: a kind declared elsewhere may list notes.
    dn_dance_windows_update_minimal_data_kind(document, -1, nullptr, nullptr, VW_WINDOW_KIND_ANY, DW_CHANNEL_NOTES);
    return failed;
}

// Closes the note for good: the text is stored while the selection is still there, then the
// selection copy is disposed, then the handles are forgotten. Does nothing when no edit is open,
// so it can be called repeatedly.
void dw_dance_window_text_edit_off(int32_t window) {
    if (!dw_dance_window_text_edit_hndl_get_f(window)) return;
    text_edit_close(window);
    if (DT_DATA_HNDL selection = dw_dance_window_text_selection_hnld_get_f(window))
        dn_dance_selection_dispose(selection);
    note_state_clear(window);
}

void dw_dance_window_text_edit_hndl_set(int32_t window, te_text_edit_hndl text_edit) {
    if (DW_DANCE_WINDOW_DATA_HNDL data = note_data_of(window)) (*data)->text_edit = text_edit;
}

te_text_edit_hndl dw_dance_window_text_edit_hndl_get_f(int32_t window) {
    const int16_t kind = vw_view_window_kind_get_f(window);
    // For other kinds of window the answer is empty even if their data holds a handle, so closing
    // and switching off do nothing there.
    if (kind != VW_WINDOW_KIND_TIMELINE && kind != VW_WINDOW_KIND_STANCE_EDIT) return {};
    DW_DANCE_WINDOW_DATA_HNDL data = note_data_of(window);
    return data ? (*data)->text_edit : te_text_edit_hndl();
}

// Replaces the handle without disposing of the previous one or duplicating the new one; the caller
// sees to both.
void dw_dance_window_text_selection_hnld_set(int32_t window, DT_DATA_HNDL selection) {
    if (DW_DANCE_WINDOW_DATA_HNDL data = note_data_of(window)) (*data)->note_selection = selection;
}

DT_DATA_HNDL dw_dance_window_text_selection_hnld_get_f(int32_t window) {
    DW_DANCE_WINDOW_DATA_HNDL data = note_data_of(window);
    return data ? (*data)->note_selection : DT_DATA_HNDL();
}

void dw_dance_window_text_data_hndl_set(int32_t window, DT_DATA_HNDL notes) {
    if (DW_DANCE_WINDOW_DATA_HNDL data = note_data_of(window)) (*data)->notes = notes;
}

// Looks the record up afresh instead of answering the stored handle, which an edit made while the
// note is open may have left behind.
DT_DATA_HNDL dw_dance_window_text_data_hndl_get_f(int32_t window) { return notes_current(window); }

// Brings text still being typed into the notes and leaves the edit open, keeping the note's
// length. Without an open edit the store returns without changing anything.
void dw_dance_window_function_save_data(vwc_view_window_class* window, VW_FUNCTION_PARAMETER_TYPE*) {
    if (window) dw_dance_window_text_edit_store_e(vw_id_get_f(window), 0);
}
