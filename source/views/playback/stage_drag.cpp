/*
 * Lets the mouse move dancers on a stage and pan the view itself. A drag copies one frame of the
 * selection and hands the copy to the animator, whose frame function lets the key action change it
 * and then draws it. The dance is written only after an accepted status; other endings just touch
 * the view. Everything a step needs travels in one parameter block, passed to the animator as an
 * integer. Panning is separate: it tests the press against the floor's screen polygon, then
 * scrolls the view until the release.
 */
#include "playback/stage_drag.h"

#include <cstdlib>
#include <cstring>

#include "core/error_manager.h"
#include "dance/dance.h"
#include "dance/dancer.h"
#include "documents/document.h"
#include "edit_motion/edit_primitives.h"
#include "quaternion/matrix_stack.h"
#include "figure_drawing/stage_floor_draw.h"
#include "view_framework/view_item.h"
#include "view_framework/view_item_functions.h"

namespace {

constexpr int16_t kDragGrow = 2;
// The window kinds told of the changed channel after a drag, in this order.
constexpr int16_t kDragUpdatedKinds[] = {VW_WINDOW_KIND_TIMELINE, VW_WINDOW_KIND_PRINT_PREVIEW, VW_WINDOW_KIND_CAMERA};

DN_ANIMATE_PARAMETERS_STRUCT* drag_of(intptr_t caller) {
    return reinterpret_cast<DN_ANIMATE_PARAMETERS_STRUCT*>(caller);
}

// Writes the accepted copy back as one undoable step and tells the windows.
void drag_accept(int32_t document, int32_t window, vic_view_item_class* view_item, int32_t frame,
                 DT_DATA_HNDL selection, DT_DATA_HNDL copy, int32_t data_kind, bool within_selection) {
    // Taken once, before any write, because both writes below must share it. With stamp 12, turns
    // and locations both go in under 12, and the undo value is set to 11 between them.
    const int32_t stamp = dc_document_command_stamp_next_get_f(document);
    dn_dance_frame_set_e(document, stamp, frame, selection, 1, copy, data_kind);
    if (!em_error_occurred_f() && within_selection && data_kind == DT_DATA_KIND_KEY_TURNS) {
        // The swung path goes under the same stamp, so one Undo takes back both.
        dc_document_undo_set(document, stamp - 1);
        dn_dance_frame_set_e(document, stamp, frame, selection, 1, copy, DT_DATA_KIND_KEY_LOCATIONS);
    }
    dc_document_command_set(document, dn_dance_track_command_get_f(data_kind));
    const DSV_DANCE_SERVICES_TYPE& s = dsv_dance_services.get();
    s.dance_windows_update_minimal(document, window, selection, selection, VW_WINDOW_KIND_STAGE, nullptr);
    vi_view_item_touch(view_item, nullptr);
    for (int16_t kind : kDragUpdatedKinds)
        s.dance_windows_update_data_kind(document, window, selection, selection, kind, data_kind);
}

} // namespace

int16_t dn_dance_track_command_get_f(int32_t data_kind) {
    switch (data_kind) {
    case DT_DATA_KIND_KEY_LOCATIONS: return DN_COMMAND_DRAG_MOVE;
    case DT_DATA_KIND_KEY_TURNS: return DN_COMMAND_DRAG_TURN;
    case DT_DATA_KIND_KEY_HEIGHTS: return DN_COMMAND_DRAG_HEIGHT;
    default: return 0;
    }
}

int16_t dn_dance_track_f(vic_view_item_class* view_item, int32_t document, int32_t frame, DT_DATA_HNDL selection,
                         dn_key_action_function key_action, intptr_t caller_value, an_background_function background,
                         SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* params, const gm_2d_rect_type* rect, int32_t data_kind,
                         bool within_selection) {
    const int32_t window = vi_view_item_owner_window_id_get_f(view_item);
    DT_DATA_HNDL copy = dn_dance_frame_get_f(document, frame, selection, true, within_selection);
    // A copy can come back with an error pending, so it is disposed on this path too.
    if (!copy || em_error_occurred_f()) {
        dt_data_dispose(copy);
        return DN_TRACK_FAILED;
    }
    const int32_t dancers = dt_data_element_count_get_f(dt_data_field_hndl_get_f(copy, DT_DATA_KIND_DANCERS_ARRAY));
    // The block can live on this stack because an_animate_f runs the whole drag before it returns.
    // The final 1 marks the first step.
    DN_ANIMATE_PARAMETERS_STRUCT drag{key_action, caller_value, params, dancers, copy, selection, view_item, frame, 1};
    const int16_t status = an_animate_f(rect, dancers, dn_dance_track_animate_foreground_function, background,
                                        reinterpret_cast<intptr_t>(&drag), false, nullptr);
    // The write-back and the window updates run from an identity matrix instead of whatever is
    // current; um_pop gives the caller its matrix back.
    um_push();
    um_identity();
    if (status == DN_TRACK_ACCEPTED)
        drag_accept(document, window, view_item, frame, selection, copy, data_kind, within_selection);
    else
        vi_view_item_touch(view_item, nullptr);
    um_pop();
    // Disposed for accepted and abandoned drags alike, and only now because drag_accept reads from
    // it.
    dt_data_dispose(copy);
    return status;
}

int16_t dn_dance_track_animate_foreground_function(intptr_t caller, DT_DATA_HNDL objects) {
    DN_ANIMATE_PARAMETERS_STRUCT* drag = drag_of(caller);
    const int16_t status = drag->key_action(drag);
    // Nothing is drawn for a nonzero answer; the animator gets it as it is, whether it skips the
    // step or ends the drag.
    if (status != 0) return status;
    SKD_SKELETON_DRAW_PARAMS_TYPE_STRUCT* params = drag->params;
    params->selected = 0;
    params->ghost = 0;
    params->frame_flag_1 = 0;
    params->frame_flag_2 = 0;
    DT_DATA_HNDL dancers = dt_data_field_hndl_get_f(drag->copy, DT_DATA_KIND_DANCERS_ARRAY);
    // Held while the dancers are drawn; the continue below stays inside the loop, so the unlock is
    // still reached.
    dt_data_lock(drag->copy);
    const int32_t count = dt_data_element_count_get_f(dancers);
    for (int32_t j = 0; j < count; ++j) {
        // Emptied for each dancer, so rectangle j covers that dancer alone and not those drawn
        // before it.
        params->bounds = {};
        dr_dancer_frame_do(dt_data_element_hndl_get_f(dancers, j), drag->frame, params, nullptr);
        // With fewer objects than dancers, the extra dancers are still drawn and only their
        // rectangles are left out.
        if (j >= dt_data_element_count_get_f(objects)) continue;
        gm_2d_rect_type r = params->bounds;
        // A negative inset grows the rectangle: left 10 and right 20 become 8 and 22.
        gm_2d_rect_inset(&r, -kDragGrow, -kDragGrow);
        std::memcpy(dt_data_element_index_ptr_get_f(objects, j), &r, sizeof r);
    }
    dt_data_unlock(drag->copy);
    return 0;
}

namespace {

// Seen edge-on (outline less than this high), the floor is taken within a margin of it.
constexpr int16_t kEdgeOnHeight = 4;
constexpr int16_t kEdgeOnMargin = 6;

// Makes the thin outline 4 pixels taller about its longer edges.
void edge_on_widen(gm_2d_polygon_type* polygon) {
    // Needs four corners in order around the outline. With h values 0, 100, 104, 4, edge 1-2 spans
    // 4 against 100 for edge 0-1, so corners 0 and 1 go up 2 and corners 2 and 3 go down 2.
    // Otherwise corners 0 and 3 go up, 1 and 2 down.
    gm_2d_point_type* p = polygon->points;
    const bool second_shorter = std::abs(p[2].h - p[1].h) < std::abs(p[1].h - p[0].h);
    const int up[2] = {0, second_shorter ? 1 : 3};
    const int down[2] = {2, second_shorter ? 3 : 1};
    for (int i : up) p[i].v = int16_t(p[i].v - 2);
    for (int i : down) p[i].v = int16_t(p[i].v + 2);
}

} // namespace

bool dw_dance_window_stage_drag_f(vic_view_item_class* item, const gm_2d_point_type* point, SF_STAGE_FLOOR_HNDL floor,
                                  int16_t cos_x, int16_t sin_x, int16_t cos_y, int16_t sin_y, int16_t depth, int16_t,
                                  int16_t, int16_t) {
    if (!floor || !item) return false;
    gm_2d_polygon_hndl polygon = sf_stage_floor_screen_polygon_get_f(floor, cos_x, sin_x, cos_y, sin_y, depth, 0, 0);
    if (!polygon) return false;
    gm_2d_rect_type box = (*polygon)->bounds;
    bool on_floor = false;
    // A box from 100 to 103 is 3 high, so presses from about 94 to 109 are taken.
    if (box.bottom - box.top < kEdgeOnHeight) {
        gm_2d_rect_inset(&box, -kEdgeOnMargin, -kEdgeOnMargin);
        on_floor = gm_2d_point_in_rect(*point, &box);
        if (on_floor) {
            edge_on_widen(*polygon);
            // The corners have moved, so the polygon's own bounds must be worked out again.
            gm_2d_polygon_rect_calc(polygon);
        }
    }
    // A hit within the edge-on margin already counts; otherwise the exact outline decides.
    on_floor = on_floor || gm_2d_point_in_polygon_f(*point, polygon);
    gm_2d_polygon_dispose(polygon);
    if (!on_floor) return false;
    gm_2d_point_type last = *point, at = *point;
    while (gm_mouse_still_down_f() && gm_mouse_change_wait(last, &at)) {
        const int32_t dh = at.h - last.h, dv = at.v - last.v;
        // Moving the mouse 5 to the right adds -5, so the floor follows the pointer.
        if (dh != 0) item->scroll_value_add_f(VIC_AXIS_HORIZONTAL, -dh);
        if (dv != 0) item->scroll_value_add_f(VIC_AXIS_VERTICAL, -dv);
        if (dh != 0 || dv != 0) item->scroll();
        // Each step is measured from the previous position; keeping the first one would add the
        // same movement again.
        last = at;
    }
    return true;
}
