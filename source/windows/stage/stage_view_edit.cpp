/*
 * Turns mouse clicks on the stage view into a dancer selection and, while the button stays down,
 * into a floor drag that shifts location keys. A press goes from mouse_down_f through click_f to
 * sv_stage_view_function_click_f, which tries the dancers' path keys first and the figures second,
 * writes the result into the window's selection and then starts tracking. The tracker calls
 * sv_ky_action_function_move for the steps of the drag, and the two sides share one SV_DRAG_TYPE
 * passed as the caller value. Picking works on two selections, the window's live one and a scratch
 * one named picked. The matrix stack, current view and colours are shared state, so a push here
 * needs its pop.
 */
#include "stage/stage_view_edit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/command_manager.h"
#include "core/error_manager.h"
#include "core/utilities.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/key_frame.h"
#include "dance_windows/dance_windows.h"
#include "dt_data/dt_ordered_array.h"
#include "figure_drawing/dancer_path.h"
#include "platform/graphics_manager.h"
#include "platform/off_screen.h"
#include "quaternion/matrix_stack.h"
#include "stage/stage_window.h"
#include "view_framework/handle_view.h"
#include "view_framework/view_item_functions.h"
#include "view_framework/view_windows.h"

namespace {

// Tested in the modifiers of the press; the drag reads the key's state at its first movement
// through ut_shift_key_down_f instead.
constexpr int32_t kShiftKey = 0x0200;
constexpr int16_t kEditAxisX = 0, kEditAxisY = 1;

// The selection's entries, in order.
DS_DANCER_SELECTION_TYPE* entries_of(DT_DATA_HNDL selection) {
    // Points into the selection's own storage, so fetch it after an insert, not before, as
    // append_entry does.
    return reinterpret_cast<DS_DANCER_SELECTION_TYPE*>(dt_data_element_index_ptr_get_f(selection, 0));
}

bool named_f(DT_DATA_HNDL selection, int32_t id) { return dn_dance_selection_index_get_f(selection, id) >= 0; }

// The dancer ids of the selection in entry order.
std::vector<int32_t> ids_of(DT_DATA_HNDL selection) {
    // A snapshot: callers insert and delete entries while they walk these ids, which would upset a
    // walk by index.
    std::vector<int32_t> ids;
    const int32_t n = dn_dance_selection_count_get_f(selection);
    for (int32_t i = 0; i < n; ++i) ids.push_back(dn_dance_selection_dancer_id_get_f(selection, i));
    return ids;
}

// Appends an entry at the end (new entries otherwise go to the front).
void append_entry(DT_DATA_HNDL selection, int32_t id, int32_t start, int32_t end) {
    if (dn_dance_selection_insert_e(selection, id, start, end)) return;
    const int32_t n = dn_dance_selection_count_get_f(selection);
    if (n < 2) return;
    // The insert put the new entry at index 0, so rotating left by one moves it to the end: C, A,
    // B becomes A, B, C.
    DS_DANCER_SELECTION_TYPE* e = entries_of(selection);
    DS_DANCER_SELECTION_TYPE added{};
    std::memcpy(&added, &e[0], sizeof added);
    std::memmove(&e[0], &e[1], sizeof added * size_t(n - 1));
    std::memcpy(&e[n - 1], &added, sizeof added);
}

// The selection becomes the dancer's entry alone, kept at its place in the order.
void only_entry_keep(DT_DATA_HNDL selection, int32_t id, int32_t start, int32_t end) {
    dn_dance_selection_set_e(selection, id, start, end);
}

// Every entry gets the stamp, not just the clicked dancer's. The stamps reach the window's
// selection when picked is copied into it, which is where the next click looks for them.
void click_stamp(DT_DATA_HNDL selection, const SV_CLICK_PARAMETERS_TYPE* click) {
    const int32_t n = dn_dance_selection_count_get_f(selection);
    DS_DANCER_SELECTION_TYPE* e = entries_of(selection);
    for (int32_t i = 0; i < n; ++i) {
        DS_DANCER_SELECTION_TYPE entry{};
        std::memcpy(&entry, &e[i], sizeof entry);
        entry.last_click_time = click->time;
        entry.last_click_point = {click->point.v, click->point.h};
        std::memcpy(&e[i], &entry, sizeof entry);
    }
}

// Whether the click follows the dancer's last click in the selection within the double-click time.
bool double_click_f(DT_DATA_HNDL selection, int32_t id, const SV_CLICK_PARAMETERS_TYPE* click) {
    const int32_t i = dn_dance_selection_index_get_f(selection, id);
    if (i < 0) return false;
    DS_DANCER_SELECTION_TYPE entry{};
    std::memcpy(&entry, &entries_of(selection)[i], sizeof entry);
    // A time of 0 means the entry has had no click yet, so it can't complete a double click.
    return entry.last_click_time != 0 && ut_double_click_check_f(entry.last_click_time, click->time);
}

// Only the first entry's range is looked at; 20 to 20 is empty and 20 to 21 is one frame. The
// count is tested first because entry 0 is read next.
bool selection_empty_f(DT_DATA_HNDL selection) {
    int32_t start = 0, end = 0;
    return dn_dance_selection_count_get_f(selection) == 0 ||
           !dn_dance_selection_get_f(selection, dn_dance_selection_dancer_id_get_f(selection, 0), &start, &end) ||
           end <= start;
}

void item_redraw(int32_t window, int16_t id) {
    if (vic_view_item_class* item = vi_view_item_hndl_get_f(window, id)) {
        item->touch(nullptr);
        item->update(true);
    }
}

// Every dancer hit at the frame goes into `hits`; with paths of every dancer shown, the first
// dancer whose path keys are under the point counts as hit.
bool figure_hit_test_f(sve_stage_view_edit_class* view, SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* params, DT_DATA_HNDL hits,
                       gm_2d_point_type point) {
    // Relies on the caller having put params in pick mode with the hit point set: dance_frame_do
    // then collects the dancers under the point in `hits` through its selection argument.
    const int32_t frame = view->current_frame_get_f();
    const SV_STAGE_VIEW_TYPE* r = *view->record_get_f();
    const float ax = r->angle_x, ay = r->angle_y;
    const uint8_t paths = r->paths_flag;
    // The same X then Y rotations are used for path picking, with the angles that
    // drawing_parameters_set stored for this click. The pop below must run on every way out.
    um_push();
    um_rotate(ax, kEditAxisX);
    um_rotate(ay, kEditAxisY);
    view->dance_frame_do(params, hits, frame);
    bool hit = dn_dance_selection_count_get_f(hits) > 0;
    const int32_t document = view->document_id_get_f();
    // Runs only when no figure was hit, so a figure wins over a path lying under it. The loop ends
    // at the first dancer whose path answers.
    for (int32_t i = 0; !hit && paths == SVC_PATHS_ALL && i < dn_dancer_count_get_f(document); ++i) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, i);
        int32_t key_frame = 0;
        const int16_t answer = dr_dancer_path_select(dancer, hits, point, false, nullptr, &key_frame);
        if (answer == DR_PATH_PRESSED || answer == DR_PATH_SELECTED) {
            // The entry covers just the current frame, whatever path key was under the point.
            dn_dance_selection_set_e(hits, dr_dancer_id_get_f(dancer), frame, frame + 1);
            hit = true;
        } else {
            // A missed path may have left entries behind, and these must not count for the next
            // dancer.
            dn_dance_selection_clear(hits);
        }
    }
    um_pop();
    return hit;
}

// Picking a dancer into the new selection; the old one is S.
bool figure_selection_do(sve_stage_view_edit_class* view, const SV_CLICK_PARAMETERS_TYPE* click,
                         SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* params, DT_DATA_HNDL old_selection, DT_DATA_HNDL picked,
                         bool* double_click) {
    const bool shift = click->modifiers & kShiftKey;
    const int32_t frame = view->current_frame_get_f();
    dn_dance_selection_clear(picked);
    if (!figure_hit_test_f(view, params, picked, click->point) || em_error_occurred_f()) return false;
    const std::vector<int32_t> old_ids = ids_of(old_selection);
    // A hit on a dancer already selected counts as that dancer alone.
    int32_t clicked = -1;
    for (int32_t id : old_ids)
        if (named_f(picked, id)) {
            clicked = id;
            break;
        }
    // With overlapping figures, a selected one is preferred: hits 7 and 3 with 3 and 5 selected
    // give 3. If none was selected, the first entry of the hits is taken.
    if (clicked == -1) clicked = dn_dance_selection_dancer_id_get_f(picked, 0);
    int32_t start = frame, end = frame + 1;
    dn_dance_selection_get_f(picked, clicked, &start, &end);
    // The clicked dancer leads; the others follow in the order of the old selection.
    only_entry_keep(picked, clicked, start, end);
    const bool clicked_was_selected = named_f(old_selection, clicked);
    if (svc_stage_view_paths_flag_get_f(view) != SVC_PATHS_NONE) {
        // With paths shown, entries are frame ranges, and shift adds to them rather than toggling.
        // A newly added dancer is given the range of the first selected one: if that is 10 to 40
        // and the click is at frame 20, it goes in with 10 to 40, not 20 to 21.
        if (shift) {
            int32_t first_start = 0, first_end = 0;
            if (!old_ids.empty() && !clicked_was_selected &&
                dn_dance_selection_get_f(old_selection, old_ids.front(), &first_start, &first_end))
                dn_dance_selection_insert_e(picked, clicked, first_start, first_end);
            for (int32_t id : old_ids) {
                int32_t s = 0, e = 0, ps = 0, pe = 0;
                dn_dance_selection_get_f(old_selection, id, &s, &e);
                if (dn_dance_selection_get_f(picked, id, &ps, &pe)) {
                    // Only the clicked dancer can already be in picked here. Its ranges are joined
                    // by the lower start and higher end: old 10 to 40 with picked 20 to 21 gives
                    // 10 to 40.
                    if (ps != s) dn_dance_selection_insert_e(picked, id, std::min(s, ps), std::max(e, pe));
                } else {
                    append_entry(picked, id, s, e);
                }
            }
        } else if (clicked_was_selected) {
            // Pressing a member of the group without shift keeps the whole group, so that it can
            // be dragged together; the others take the clicked dancer's range. Pressing an
            // unselected dancer leaves that dancer alone in picked.
            for (int32_t id : old_ids)
                if (id != clicked) append_entry(picked, id, start, end);
        }
    } else {
        gm_2d_point_type where{};
        // Waits to tell a short click from the start of a drag. Shift toggles only when the button
        // comes up in time without movement; a held or moved press on a selected dancer goes on to
        // drag the group.
        const bool released = gm_mouse_still_down_and_not_moved_and_not_too_much_time_f(click->point, &where, 1, 1,
                                                                                        SVE_TOGGLE_HOLD_TICKS) == 2;
        if (shift && released) {
            // Toggle: the clicked dancer out when it was in, every other selected dancer kept.
            if (clicked_was_selected) dn_dance_selection_delete(picked, clicked);
            // Toggling off the only selected dancer leaves picked empty; the caller then reports
            // the click as not taken, and mouse_down_f clears the window's selection.
            for (int32_t id : old_ids)
                if (id != clicked) append_entry(picked, id, frame, frame + 1);
        } else if (clicked_was_selected) {
            for (int32_t id : old_ids)
                if (id != clicked) append_entry(picked, id, frame, frame + 1);
        }
    }
    *double_click = clicked_was_selected && double_click_f(old_selection, clicked, click);
    // Must follow the last append so that every entry is stamped.
    click_stamp(picked, click);
    return true;
}

// Picking path keys of the selected dancers (of every dancer with paths 2); each selected
// dancer is tried once, in selection order. The old selection ends in S again, the new one in N.
bool path_selection_do(sve_stage_view_edit_class* view, const SV_CLICK_PARAMETERS_TYPE* click,
                       DT_DATA_HNDL old_selection, DT_DATA_HNDL picked, int32_t* drag_frame) {
    const uint8_t paths = svc_stage_view_paths_flag_get_f(view);
    if (!old_selection || !picked || paths == SVC_PATHS_NONE) return false;
    if (dn_dance_selection_count_get_f(old_selection) == 0 && paths != SVC_PATHS_ALL) return false;
    const bool shift = click->modifiers & kShiftKey;
    const int32_t window = view->window_id_find_f();
    const int32_t document = view->document_id_get_f();
    // The roles change over here: picked keeps the old state, while dr_dancer_path_select edits
    // the window's live selection. The swap after the loop turns them back.
    dt_data_copy_e(old_selection, picked);
    const SV_STAGE_VIEW_TYPE* r = *view->record_get_f();
    const float ax = r->angle_x, ay = r->angle_y;
    // Remembered so that an error in path picking can be undone and the click can still be tried
    // on the figures.
    const int16_t errors = em_error_count_get_f();
    bool taken = false;
    for (int32_t id : ids_of(picked)) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_get_f(document, id);
        // Dancers that are gone from the document or locked offer no path keys to pick.
        if (!dancer || dr_dancer_lock_get_f(dancer)) continue;
        um_push();
        um_rotate(ax, kEditAxisX);
        um_rotate(ay, kEditAxisY);
        const int16_t answer = dr_dancer_path_select(dancer, old_selection, click->point, shift,
                                                     vi_view_item_hndl_get_f(window, SG_ITEM_FRAME_NUMBER), drag_frame);
        um_pop();
        if (em_error_occurred_f()) break;
        if (answer != DR_PATH_PRESSED && answer != DR_PATH_SELECTED) continue;
        taken = true;
        if (shift) {
            // The earlier click's stamps are read from picked, since the live selection may have
            // been changed by the path pick.
            dn_dance_selection_delete(picked, id);
        } else if (double_click_f(picked, id, click)) {
            // A double click on a path selects all of the dancer's frames. The end is exclusive,
            // hence the 1: a last key at 120 gives 0 to 121.
            dn_dance_selection_insert_e(old_selection, id, 0, ky_key_frame_last_key_get_f(dancer) + 1);
        } else if (answer == DR_PATH_PRESSED) {
            // A pressed answer restores the ranges as they were, so a drag that follows moves the
            // same keys.
            dt_data_copy_e(picked, old_selection);
        } else if (dn_dance_selection_size_get_f(old_selection) <= 1) {
            // A selection of size 1 or less takes the window to its start frame; a longer one
            // leaves the current frame alone.
            dw_dance_window_current_frame_set(window, dn_dance_selection_start_get_f(old_selection));
        }
        break;
    }
    if (em_error_occurred_f()) {
        // Puts back both the selection and the error count, so the caller sees a plain miss.
        dt_data_copy_e(picked, old_selection);
        em_error_count_set(errors);
        return false;
    }
    // Exchanges the two through a duplicate: the live selection holds the old state again and
    // picked the new one. When no duplicate can be made, the live selection keeps the new state
    // and picked receives a copy, so picked is right either way.
    if (DT_DATA_HNDL swap = dt_data_duplicate_f(old_selection)) {
        dt_data_copy_e(picked, old_selection);
        dt_data_copy_e(swap, picked);
        dt_data_dispose(swap);
    } else {
        dt_data_copy_e(old_selection, picked);
    }
    click_stamp(picked, click);
    return taken;
}

// The background of a drag: what the window shows now, the dragged dancers included.
void drag_background(intptr_t, const gm_2d_rect_type*) { os_screen_copy_to_current_offscreen(); }

// Moves the location keys of one copied dancer by the floor distance.
void copy_dancer_move(DT_DATA_HNDL dancer, DT_DATA_HNDL selection, const SV_DRAG_TYPE* drag, float dx, float dz) {
    DT_DATA_HNDL locations = dt_data_field_hndl_get_f(dancer, DT_DATA_KIND_KEY_LOCATIONS);
    if (!ky_key_frame_record_check_f(locations)) return;
    int32_t start = 0, end = 0;
    // With paths shown, the keys inside the dancer's range move; otherwise just the first key
    // found from frame 0 does. For a range of 10 to 41 and keys at 0, 10, 25, 41 and 60, the keys
    // at 10 and 25 move.
    const bool ranged = drag->paths && dn_dance_selection_get_f(selection, dr_dancer_id_get_f(dancer), &start, &end);
    for (int32_t index = dt_data_element_index_equal_or_greater_get_f(locations, ranged ? start : 0); index >= 0;
         index = ky_key_frame_next_get_f(locations, index)) {
        auto* key = reinterpret_cast<KY_KEY_LOCATION_TYPE*>(dt_data_element_index_ptr_get_f(locations, index));
        // The end is exclusive, and the walk goes forward from the start, so the first key at or
        // past it ends the work.
        if (ranged && key->header.id >= end) break;
        if (drag->move_x) key->x += dx;
        if (drag->move_z) key->z += dz;
        if (!ranged) break;
    }
}

} // namespace

// Making ---------------------------------------------------------------------------------------------

sve_stage_view_edit_class* sve_stage_view_edit_class::stage_view_edit_create_f(ve_view_class* parent, int16_t id,
                                                                               int16_t top, int16_t left,
                                                                               int16_t bottom, int16_t right) {
    auto* view = new sve_stage_view_edit_class;
    // A true result is the error state, so the half-made view is disposed and the caller gets
    // null.
    if (view->init_stage_view_e(parent, id, top, left, bottom, right)) {
        view->dispose();
        return nullptr;
    }
    view->continuous_play_enabled_set_f(true);
    view->update_control_panel_set(true);
    view->initial_size_for_zoom_ratio_calc_set(SVE_ZOOM_RATIO_SIZE, SVE_ZOOM_RATIO_SIZE);
    return view;
}

int32_t sve_stage_view_edit_class::current_frame_get_f() {
    // The frame belongs to the window, not to this view, so picking and dragging use the frame the
    // window is showing.
    return dw_dance_window_current_frame_get_f(window_id_find_f());
}

bool sve_stage_view_edit_class::display_with_attributes_get_f() {
    const SV_STAGE_VIEW_HNDL record = record_get_f();
    return record && (*record)->display_with_attributes;
}

// This is the window's live selection, not a copy: copying into it changes the window's state, and
// the click code must not dispose it.
DT_DATA_HNDL sve_stage_view_edit_class::selection_get_f() { return dn_dance_window_selection_get(window_id_find_f()); }

// Clicks -----------------------------------------------------------------------------------------------

bool sve_stage_view_edit_class::click_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    // A disabled or hidden view counts the click as handled, so mouse_down_f neither turns it into
    // a view drag nor clears the selection.
    if (!enable_get_f() || !visable_f()) return true;
    current_view_push_set();
    color_setup();
    const SV_CLICK_PARAMETERS_TYPE click{modifiers, *point, time};
    const bool handled = sv_stage_view_function_click_f(this, &click);
    current_view_pop();
    return handled;
}

int32_t sve_stage_view_edit_class::mouse_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    ve_view_class::mouse_down_f(point, modifiers, time);
    // True also covers failures; only a click that found nothing, or one made during playback,
    // goes on below.
    if (click_f(point, modifiers, time)) return VE_MOUSE_HANDLED;
    bool child_took = hdv_child_item_mouse_down_f(this, point, modifiers, time) != 0;
    if (!child_took) {
        child_took = hdv_child_item_select_f(this, point, modifiers, time) != nullptr;
        cm_commands_enable_handle();
    }
    // A press that is still held becomes a drag of the child item that took it or else of the 3D
    // view. One already released clears the selection.
    if (gm_mouse_still_down_f())
        return child_took ? VE_MOUSE_CAPTURED : v3c_view_3d_class::mouse_down_f(point, modifiers, time);
    clear_selection();
    return VE_MOUSE_HANDLED;
}

void sve_stage_view_edit_class::clear_selection() {
    DT_DATA_HNDL selection = selection_get_f();
    // Nothing to clear means no synchronising or redrawing of the other windows.
    if (dn_dance_selection_count_get_f(selection) == 0) return;
    dn_dance_selection_clear(selection);
    const int32_t window = window_id_find_f();
    dw_dance_windows_selection_synchonize(document_id_get_f(), window, selection, VW_WINDOW_KIND_ANY);
    vw_view_window_selection_changed(window);
    cm_commands_enable_handle();
    touch(nullptr);
}

// The floor under a point --------------------------------------------------------------------------------

void sv_stage_from_screen_point_get(gm_2d_point_type* point, gm_3d_point_type* floor, float rotation_x,
                                    float rotation_y) {
    // Undoes the vertical flattening of the tilted floor by dividing the offset from the origin by
    // the squared sine. At -10 degrees the square is about 0.0302, so with the origin at 100 a
    // point at 103 becomes about 199. Zero is skipped because it would divide by zero, and the
    // clamp keeps the result within int16_t. The caller's point is changed, so callers pass a
    // copy.
    if (rotation_x != 0.0f) {
        const float s = float(std::sin(double(rotation_x) * SVC_RADIANS_PER_DEGREE));
        const float v = float(point->v - gm_3d_origin_y) / (s * s);
        const float clamped = std::clamp(v + float(gm_3d_origin_y), -32768.0f, 32767.0f);
        point->v = int16_t(int32_t(clamped));
    }
    gm_3d_point_type seen{0, 0, 0};
    gm_3d_inverse_project_one(&seen, point);
    um_push();
    // Starts from identity so that the result doesn't depend on rotations the caller has set; the
    // pop brings those back.
    um_identity();
    um_rotate(rotation_y, kEditAxisY);
    um_rotate(-rotation_x, kEditAxisX);
    um_xform(floor, 1, &seen);
    // The projection scales by this divisor, so multiplying by it returns to floor units; zero is
    // treated as 1.
    const int32_t divisor = gm_3d_scale_divisor_x_y != 0 ? gm_3d_scale_divisor_x_y : 1;
    floor->x *= divisor;
    floor->y *= divisor;
    floor->z *= divisor;
    um_pop();
}

// The drag ---------------------------------------------------------------------------------------------

int16_t sv_stage_view_dance_frame_track(vic_view_item_class* item, dn_key_action_function action, intptr_t data,
                                        int32_t data_kind, DT_DATA_HNDL selection, int32_t frame) {
    auto* view = dynamic_cast<svc_stage_view_class*>(item);
    // An item that isn't a stage view gets the same answer as a button already released: a click
    // without a drag.
    if (!view || !gm_mouse_still_down_f()) return DN_TRACK_CLICK;
    // The ranges are widened in a duplicate, so the caller's selection keeps its own. An empty
    // range such as 20 to 20 becomes 20 to 21, giving the tracker at least one frame.
    DT_DATA_HNDL widened = dt_data_duplicate_f(selection);
    if (!widened) return DN_TRACK_FAILED;
    for (int32_t id : ids_of(widened)) {
        int32_t start = 0, end = 0;
        if (dn_dance_selection_get_f(widened, id, &start, &end) && end <= start)
            dn_dance_selection_insert_e(widened, id, start, start + 1);
    }
    view->current_view_push_set();
    SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT params{};
    view->drawing_parameters_set(&params);
    params.use_dancer_attributes = 0;
    params.mode = SKD_MODE_DRAW;
    params.frame_flag_1 = 0;
    view->color_setup();
    gm_2d_rect_type bounds{};
    view->bounds_get(&bounds);
    const int16_t status =
        dn_dance_track_f(view, view->document_id_get_f(), frame, widened, action, data, drag_background, &params,
                         &bounds, data_kind, svc_stage_view_paths_flag_get_f(view) != SVC_PATHS_NONE);
    gm_color_background_set(0);
    gm_color_foreground_set(1);
    dt_data_dispose(widened);
    ve_view_class::current_view_pop();
    return status;
}

int16_t sv_ky_action_function_move(DN_ANIMATE_PARAMETERS_STRUCT* parameters) {
    auto* drag = reinterpret_cast<SV_DRAG_TYPE*>(parameters->caller_value);
    gm_2d_point_type mouse{};
    // No sample means the drag is over: without any movement it was a click, otherwise the moved
    // copy is accepted.
    if (!gm_mouse_sample_f(&mouse, &drag->idle_ticks)) return drag->not_moved ? DN_TRACK_CLICK : DN_TRACK_ACCEPTED;
    // Before the first movement the step goes on even with the mouse at rest; move_x and move_z
    // are still 0 then, so no key changes.
    if (!drag->not_moved && gm_points_equal_f(mouse, drag->last_mouse))
        return os_off_screen_drawing_flag ? DN_TRACK_SKIP : 0;
    gm_2d_point_type at = mouse;
    gm_3d_point_type floor{};
    sv_stage_from_screen_point_get(&at, &floor, drag->rotation_x, drag->rotation_y);
    // The distance is from the previous step, not from the press, because the copied keys already
    // hold the earlier steps. last_floor must therefore advance with every step applied, or
    // distance would be added twice.
    const int32_t ddx = floor.x - drag->last_floor.x, ddz = floor.z - drag->last_floor.z;
    if (drag->not_moved && !gm_points_equal_f(mouse, drag->press)) {
        drag->not_moved = 0;
        drag->move_x = drag->move_z = 1;
        if (ut_shift_key_down_f()) {
            // Shift locks the drag to its stronger axis, decided once at the first movement: 5 in
            // x and -12 in z leaves only z. Equal distances leave both free.
            const int32_t ax = std::abs(ddx), az = std::abs(ddz);
            if (az > ax) drag->move_x = 0;
            if (ax > az) drag->move_z = 0;
        }
    }
    // Floor units become the metres of the keys, and z runs the opposite way: a positive ddz
    // lowers the key's z.
    const float dx = float(ddx) / SVE_METRES_PER_UNIT, dz = float(ddz) / -SVE_METRES_PER_UNIT;
    DT_DATA_HNDL dancers = dt_data_field_hndl_get_f(parameters->copy, DT_DATA_KIND_DANCERS_ARRAY);
    const int32_t count = dt_data_element_count_get_f(dancers);
    for (int32_t j = 0; j < count; ++j)
        copy_dancer_move(dt_data_element_hndl_get_f(dancers, j), parameters->selection, drag, dx, dz);
    if (count == 1) {
        // The two fields are drawn straight to the window, so off-screen drawing is turned off
        // around them and must be turned on again for the rest of the step. With several dancers
        // there is no single position to show.
        os_off_screen_drawing_turn_off();
        DT_DATA_HNDL dancer = dt_data_element_hndl_get_f(dancers, 0);
        sg_stage_field_show(drag->window, dancer, parameters->frame, SG_ITEM_X);
        sg_stage_field_show(drag->window, dancer, parameters->frame, SG_ITEM_Z);
        os_off_screen_drawing_turn_on();
    }
    drag->last_floor = floor;
    drag->last_mouse = mouse;
    return 0;
}

bool sv_stage_view_function_click_f(sve_stage_view_edit_class* view, const SV_CLICK_PARAMETERS_TYPE* click) {
    const int32_t pressed = ut_ticks_get_f();
    const bool shift = click->modifiers & kShiftKey;
    SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT params{};
    // Also refreshes the angles in the record, which both picking functions read, so it has to
    // come before them.
    view->drawing_parameters_set(&params);
    params.mode = SKD_MODE_PICK;
    params.frame_flag_1 = 0;
    params.hit_point = {click->point.v, click->point.h};
    SV_STAGE_VIEW_HNDL record = view->record_get_f();
    if (!record) return true;
    (*record)->zoom = uint16_t(params.view_origin[2] & 0xFFFF);
    // Playback leaves the selection alone; returning false lets mouse_down_f offer the press to
    // child items and the 3D view.
    if (view->playing_f()) return false;
    const int32_t window = view->window_id_find_f();
    DT_DATA_HNDL old_selection = view->selection_get_f();
    DT_DATA_HNDL picked = dn_dance_selection_create_f();
    if (!old_selection || !picked) {
        dn_dance_selection_dispose(picked);
        return true;
    }
    // The picking functions push their rotations on top of the current matrix, so it must start as
    // identity.
    um_identity();
    // Path picking may replace this with the frame of the key it took.
    int32_t drag_frame = view->current_frame_get_f();
    bool figure_taken = false, double_click = false;
    const bool path_taken = path_selection_do(view, click, old_selection, picked, &drag_frame);
    if (!path_taken) figure_taken = figure_selection_do(view, click, &params, old_selection, picked, &double_click);
    // Waits out what is left of the settling time, counted from the press, so that a short click
    // is over before the button is tested for a drag.
    if (gm_mouse_still_down_f()) ut_delay(SVE_CLICK_SETTLE_TICKS - (ut_ticks_get_f() - pressed));
    // An error counts as handled, but an empty pick returns false, and mouse_down_f then clears
    // the selection if the button is up.
    if (em_error_occurred_f() || selection_empty_f(picked)) {
        const bool failed = em_error_occurred_f();
        dn_dance_selection_dispose(picked);
        return failed;
    }
    // Copies into the window's live handle, so the items redrawn next already show the new
    // selection.
    if (figure_taken || path_taken || !shift) dt_data_copy_e(picked, old_selection);
    item_redraw(window, SG_ITEM_STAGE_INFO);
    item_redraw(window, SG_ITEM_FRAME_NUMBER);
    if (gm_mouse_still_down_f()) {
        gm_cursor_set(SVE_CURSOR_DRAG, 0, 0);
        const SV_STAGE_VIEW_TYPE* r = *record;
        SV_DRAG_TYPE drag{};
        drag.press = drag.last_mouse = click->point;
        drag.rotation_x = r->angle_x;
        drag.rotation_y = r->angle_y;
        drag.sin_x = r->sin_x;
        drag.sin_y = r->sin_y;
        drag.cos_x = r->cos_x;
        drag.cos_y = r->cos_y;
        // Cleared by the first step that sees movement; until then a release ends as a click.
        drag.not_moved = 1;
        drag.paths = r->paths_flag != SVC_PATHS_NONE;
        drag.window = window;
        gm_2d_point_type at = click->point;
        // The starting floor point comes from the same conversion as the later steps, so the first
        // step measures only real movement.
        sv_stage_from_screen_point_get(&at, &drag.last_floor, drag.rotation_x, drag.rotation_y);
        vw_view_window_selection_changed(window);
        if (figure_taken) {
            drag_frame = view->current_frame_get_f();
            // A figure drag edits the current frame only. This narrows picked, after the window's
            // selection has taken its own copy of the ranges; a path drag keeps the ranges it
            // picked.
            dn_dance_selection_set_all_e(picked, drag_frame, drag_frame + 1);
        }
        view->color_setup();
        // `drag` lives on this stack frame, so its address is valid only until the tracking call
        // returns.
        const int16_t status =
            sv_stage_view_dance_frame_track(view, sv_ky_action_function_move, reinterpret_cast<intptr_t>(&drag),
                                            DT_DATA_KIND_KEY_LOCATIONS, picked, drag_frame);
        // A press that never moved still changed the selection, so the view is marked for
        // redrawing.
        if (status == DN_TRACK_CLICK) view->touch(nullptr);
        gm_cursor_set(0, 0, 0);
    } else {
        um_identity();
        view->touch(nullptr);
    }
    // Fetched again after the tracking, and passed on to the other windows only once the drag is
    // finished.
    DT_DATA_HNDL selection = view->selection_get_f();
    dw_dance_windows_selection_synchonize(view->document_id_get_f(), window, selection, VW_WINDOW_KIND_ANY);
    vw_view_window_selection_changed(window);
    cm_commands_enable_handle();
    dn_dance_selection_dispose(picked);
    // Set by figure picking alone. The command runs last, when the selection is already
    // synchronised and picked is disposed.
    if (double_click) {
        // The selection leads with the clicked dancer: the figure editor opens on it first.
        gm_color_foreground_set(1);
        gm_color_background_set(0);
        cm_command_do_f(SVE_COMMAND_ENTER_BODY, 0, window, CM_PHASE_RUN);
    }
    return true;
}
