// The mouse side of the animation view: picking through the renderer, choosing the dancer and
// joint hit, and the three drags of a dancer, each one undoable edit.
#include "camera/animation_view.h"

#include <cmath>

#include "view_framework/view_item_functions.h"
#include "core/command_manager.h"
#include "core/memory_manager.h"
#include "core/utilities.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "documents/document.h"
#include "dt_data/dt_undo.h"
#include "dance_windows/dance_windows.h"
#include "figure_editor/enter_body.h"
#include "edit_motion/edit_bracket.h"
#include "gen/geometry.h"
#include "figure_editor/figure_editor_window.h"
#include "platform/graphics_manager.h"
#include "quaternion/matrix_stack.h"
#include "render/indexed_face_set.h"
#include "render/render_settings.h"
#include "skeleton/joint.h"
#include "skeleton/skeleton.h"

namespace {

// The pick names of the latest and the previous figure hit, shared by every animation view.
int32_t current_object_id = -1;
// Both ids change only when a press hits a figure, so clicks on empty space between two hits don't
// disturb the pair. The double-click test in on_mouse_down compares them to require the same pick
// name twice in a row.
int32_t last_object_id = -1;

// Doubles as the miss value and the starting distance of nearest-hit searches. Callers compare
// with a strict less-than, so a miss can't pass for a hit.
constexpr double kNoHit = 1e8;

coord3 cross(const coord3& a, const coord3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
coord3 minus(const coord3& a, const coord3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
float length(const coord3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
coord3 normalised(const coord3& a) {
    // A zero-length vector comes back unchanged instead of being divided by zero, so callers can't
    // assume a length of 1.
    const float l = length(a);
    return l > 0 ? coord3{a.x / l, a.y / l, a.z / l} : a;
}

// Transforms the points in place by the matrix.
void transform(const matrix m, coord3* points, int32_t count) {
    // The matrix is loaded on a pushed level and popped afterwards, so the caller's current matrix
    // survives the call.
    mx_push();
    mx_load(m);
    mx_xform(points, count, points);
    mx_pop();
}

// The nearest hit of the ray (origin, through) on the triangles' faces; kNoHit when none.
double triangle_hit(const coord3& origin, const coord3& through, const coord3 triangle[3], coord3* hit) {
    // The normal comes from two edges taken in vertex order, so reversing the winding flips its
    // direction.
    coord3 n = cross(minus(triangle[1], triangle[2]), minus(triangle[0], triangle[1]));
    if (length(normalised(n)) < 0.0001f) n = {n.x * 100, n.y * 100, n.z * 100};
    n = normalised(n);
    coord3 at{};
    // On a miss the hit point is left untouched; only the returned distance tells the caller that
    // nothing was found.
    if (!geo_ray_polygon_intersect_f(&origin, &through, triangle, &n, 3, &at)) return kNoHit;
    *hit = at;
    return length(minus(at, origin));
}

} // namespace

int32_t amv_current_object_id_get_f() { return current_object_id; }

// Presses ------------------------------------------------------------------------------------------------

int32_t amv_animation_view_class::on_mouse_down(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    // The mode stays at none throughout this method; drag_press sets it only after a captured
    // answer. Every path that returns without beginning an edit therefore leaves on_mouse_up with
    // nothing to end.
    drag_mode_ = AMV_DRAG_NONE;
    // Taken before the base class sees this press, so the double-click test further down compares
    // against the time held before it.
    const int32_t previous = mouse_down_time_get_f();
    ve_view_class::mouse_down_f(point, modifiers, time);
    last_mouse_ = *point;
    llri_low_level_renderer_intf* renderer = renderer_get_f();
    // With no dancers or no renderer there is nothing to pick. The not-handled answer makes the
    // button handlers pass the press to the base class, which is how view dragging starts.
    if (dn_dancer_count_get_f(document_) == 0 || !renderer) return VE_MOUSE_NOT_HANDLED;
    // The pick pass draws figures only.
    RST_RENDER_PROPS_HNDL props = rst_render_props_get_f(render_settings_);
    // The two settings are saved here because they are switched off in the shared render settings
    // for the pick pass alone. They must be put back before any return, or later frames would lose
    // the stage and background.
    boolean stage = 0, background = 0;
    if (props) {
        stage = (*props)->stage;
        background = (*props)->background;
        (*props)->stage = (*props)->background = 0;
    }
    // Picking is an ordinary frame submitted between selection_start_f and selection_end_f, with
    // the click point supplied before the submit. The hits are collected by selection_end_f, so
    // this order has to hold.
    renderer->selection_start_f();
    renderer->click_f(point->h, point->v, modifiers, time);
    submit_f();
    // The properties are fetched again rather than reusing the pointer from before submit_f. The
    // restore also comes ahead of the result check, so a failed pick leaves the settings as they
    // were.
    if ((props = rst_render_props_get_f(render_settings_))) {
        (*props)->stage = stage;
        (*props)->background = background;
    }
    int32_t count = 0;
    int32_t* names = nullptr;
    // The name array belongs to this method once selection_end_f returns, even on failure, so both
    // paths dispose it. After the success path disposes it only the copied first name may be used.
    if (renderer->selection_end_f(&count, &names) != LLR_DONE) {
        if (names) mm_pointer_dispose(reinterpret_cast<char*>(names));
        return VE_MOUSE_NOT_HANDLED;
    }
    // The selection is updated before the press is interpreted, so a click on empty space has
    // already cleared it when the code below decides about playback.
    selection_do(count, names);
    const int32_t first = count > 0 && names ? names[0] : -1;
    if (names) mm_pointer_dispose(reinterpret_cast<char*>(names));
    const bool double_click = ut_double_click_check_f(previous, time);
    // Nothing was hit. A double click toggles playback through the parent, a single click stops a
    // running playback, and any other press is left for the base class to use as a view drag.
    if (first == -1) {
        if (double_click) {
            parent_message_send_f(animating_f() ? AMV_MESSAGE_STOP : AMV_MESSAGE_START, 0);
            return VE_MOUSE_HANDLED;
        }
        if (!animating_f()) return VE_MOUSE_NOT_HANDLED;
        parent_message_send_f(AMV_MESSAGE_STOP, 0);
        return VE_MOUSE_HANDLED;
    }
    last_object_id = current_object_id;
    current_object_id = first;
    // With editing disabled a click still selects the dancer and joint, but it neither opens the
    // figure editor nor begins a drag.
    if (editing_disabled_) return VE_MOUSE_HANDLED;
    // Two quick presses count as a double click only when both gave the same first pick name, so
    // quickly clicking two different figures starts an ordinary drag on the second.
    if (double_click && first == last_object_id && first >= 0) {
        // A double click opens the figure editor on the figure with its picked joints; with the
        // option key it asks for the joint's texture instead.
        if (modifiers & UT_OPTION_KEY) {
            if (dancer_get_f() && joints_selection_) cm_command_execute(AMV_COMMAND_JOINT_TEXTURE);
            return VE_MOUSE_HANDLED;
        }
        const int32_t dancer = dn_dance_selection_dancer_id_get_f(dance_selection_, 0);
        // The editor is given a duplicate of the joints, made before the body is entered. This
        // method keeps ownership of the duplicate and disposes it whether or not an editor window
        // was found.
        JTS_SELECTION_HNDL joints = joints_selection_ ? jts_joint_selection_duplicate_f(joints_selection_) : nullptr;
        if (!dn_dance_enter_body_e(document_, vi_view_item_owner_window_id_get_f(this), dance_selection_, false, true))
            if (few_figure_editor_window* editor =
                    few_figure_editor_get_f(dw_enter_body_view_window_find_f(document_, dancer, frame_get_f())))
                if (joints) editor->joints_selection_set(joints);
        jts_joint_selection_dispose(joints);
        return VE_MOUSE_HANDLED;
    }
    // The edit opened here must be closed by exactly one de_dance_edit_end_f, either in
    // on_mouse_up or in the lost-release branch of mouse_move_f. Both depend on drag_press having
    // set the mode.
    drag_down_time_ = time;
    de_dance_edit_begin_f(document_);
    return VE_MOUSE_CAPTURED;
}

// Walks the hits to choose one unlocked dancer, then makes the dance and joints selections match
// it. With no such dancer both selections are emptied.
void amv_animation_view_class::selection_do(int32_t count, const int32_t* names) {
    const int32_t current = dn_dance_selection_dancer_id_get_f(dance_selection_, 0);
    int32_t candidate = -1;
    int32_t kept_joint = -1;
    for (int32_t i = 0; i < count; ++i) {
        int32_t id = 0, joint = 0;
        sksb_skeleton_submit_class::figure_selection_decode(names[i], &id, &joint);
        dragged_dancer_ = dn_dancer_hndl_get_f(document_, id);
        // An id without a dancer ends the scan but keeps a candidate found earlier. The member is
        // looked up again from the candidate below, so the null left here doesn't reach the drag.
        if (!dragged_dancer_) break;
        // The first unlocked dancer hit wins unless the already selected one is also under the
        // mouse. With dancer 5 selected and hits 3 then 5, the candidate goes from 3 to 5; with
        // dancer 2 selected it stays 3. This lets an overlapped dancer keep its selection.
        if (!dr_dancer_lock_get_f(dragged_dancer_) && (id == current || candidate == -1)) candidate = id;
        kept_joint = joint;
    }
    if (candidate == -1) {
        if (joints_selection_) jts_joint_selection_dispose(joints_selection_);
        joints_selection_ = nullptr;
        // Listeners are told only when there was a selection to clear, so repeated clicks on empty
        // space don't announce a change each time.
        if (dn_dance_selection_count_get_f(dance_selection_) > 0) {
            dn_dance_selection_clear(dance_selection_);
            selection_changed(nullptr, 0);
        }
    } else {
        // The joints selection was made for the previous dancer's skeleton, so it can't be carried
        // over to another dancer.
        if (candidate != current) {
            if (joints_selection_) jts_joint_selection_dispose(joints_selection_);
            joints_selection_ = nullptr;
            if (dn_dance_selection_count_get_f(dance_selection_) > 0) dn_dance_selection_clear(dance_selection_);
        }
        dragged_dancer_ = dn_dancer_hndl_get_f(document_, candidate);
        // The selection spans one frame, since the end is exclusive: at frame 40 it is 40 to 41.
        dn_dance_selection_set_e(dance_selection_, candidate, frame_get_f(), frame_get_f() + 1);
        // Picking a different joint throws the old selection away so that only the new joint ends
        // up selected. Picking the same joint again keeps the existing selection.
        if (joints_selection_ && jts_joint_selected_get_f(joints_selection_) != kept_joint) {
            jts_joint_selection_dispose(joints_selection_);
            joints_selection_ = nullptr;
        }
        if (!joints_selection_)
            joints_selection_ = jts_joint_selection_create_f(ky_key_frame_skeleton_get_f(dragged_dancer_));
        // The creation above can yield null, so it is checked before the joint is set. A joint
        // number below zero leaves the dancer selected with no joint added.
        if (joints_selection_ && kept_joint >= 0) jts_joint_selection_set(joints_selection_, int16_t(kept_joint), true);
        selection_changed(nullptr, 0);
    }
    // The set of usable commands depends on the selection, so it is refreshed on both paths before
    // the view is redrawn.
    cm_commands_enable_handle();
    update(true);
}

int32_t amv_animation_view_class::drag_press(const gm_2d_point_type* point, int32_t modifiers, int32_t time,
                                             int32_t mode) {
    // Only a captured answer means that an edit has been opened. Any other answer is returned
    // before the mode is set, so later moves and releases are not taken for a figure drag.
    const int32_t answer = on_mouse_down(point, modifiers, time);
    if (answer != VE_MOUSE_CAPTURED) return answer;
    drag_mode_ = mode;
    // Each mode changes one kind of key, so only that list is copied for undo. The copy is added
    // after the edit has begun and before the first move writes a key; otherwise the undo would
    // hold already changed values.
    const int32_t kind = mode == AMV_DRAG_MOVE     ? DT_DATA_KIND_KEY_LOCATIONS
                         : mode == AMV_DRAG_HEIGHT ? DT_DATA_KIND_KEY_HEIGHTS
                                                   : DT_DATA_KIND_KEY_TURNS;
    if (dragged_dancer_)
        if (DT_DATA_HNDL keys = dt_data_field_hndl_get_f(dragged_dancer_, kind))
            dtu_data_undo_add_f(dragged_dancer_, keys);
    return VE_MOUSE_CAPTURED;
}

// The three press handlers differ only in the mode they pass on. A press that hit no figure goes
// to the base class's handler for the same button, which pans, zooms or turns the view.
int32_t amv_animation_view_class::mouse_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    const int32_t answer = drag_press(point, modifiers, time, AMV_DRAG_MOVE);
    return answer == VE_MOUSE_NOT_HANDLED ? rnv_render_view_class::mouse_down_f(point, modifiers, time) : answer;
}

int32_t amv_animation_view_class::mouse_right_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    const int32_t answer = drag_press(point, modifiers, time, AMV_DRAG_HEIGHT);
    return answer == VE_MOUSE_NOT_HANDLED ? rnv_render_view_class::mouse_right_down_f(point, modifiers, time) : answer;
}

int32_t amv_animation_view_class::mouse_mid_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    const int32_t answer = drag_press(point, modifiers, time, AMV_DRAG_TURN);
    return answer == VE_MOUSE_NOT_HANDLED ? rnv_render_view_class::mouse_mid_down_f(point, modifiers, time) : answer;
}

// Moves -------------------------------------------------------------------------------------------------

int32_t amv_animation_view_class::on_mouse_move(const gm_2d_point_type* point, int32_t, int32_t time) {
    if (drag_down_time_ <= 0 || drag_mode_ == AMV_DRAG_NONE) return VE_MOUSE_NOT_HANDLED;
    // The last mouse point is deliberately not advanced during the waiting time. For a press at
    // tick 100, moves up to tick 114 are swallowed, and the one at 115 applies the whole distance
    // since the press.
    if (time - drag_down_time_ <= AMV_CLICK_TICKS) return VE_MOUSE_CAPTURED;
    const int32_t dh = point->h - last_mouse_.h, dv = point->v - last_mouse_.v;
    last_mouse_ = *point;
    DT_DATA_HNDL dancer = dancer_get_f();
    // The dance selection is empty when only locked dancers were hit. The move is then declined
    // and goes to the base class instead of altering a locked figure.
    if (!dancer) return VE_MOUSE_NOT_HANDLED;
    coord3 out{};
    if (drag_mode_ == AMV_DRAG_TURN)
        figure_rotate_f(dancer, drag_mode_, dh, dv, &out);
    else
        figure_drag_f(dancer, drag_mode_, dh, dv, &out);
    // The frame is submitted at once, so the figure follows the mouse without waiting for a later
    // redraw.
    submit_f();
    return VE_MOUSE_CAPTURED;
}

int32_t amv_animation_view_class::mouse_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    // A release can be lost, for instance when it happens outside the window. Clearing the mode
    // before ending the edit means a release that still arrives later finds no drag and can't end
    // the edit twice.
    if (drag_mode_ != AMV_DRAG_NONE && !gm_mouse_still_down_f()) {
        // The release never came: the drag ends here, once.
        drag_mode_ = AMV_DRAG_NONE;
        de_dance_edit_end_f(document_, AMV_COMMAND_MOVE);
        return VE_MOUSE_HANDLED;
    }
    const int32_t answer = on_mouse_move(point, modifiers, time);
    return answer == VE_MOUSE_NOT_HANDLED ? rnv_render_view_class::mouse_move_f(point, modifiers, time) : answer;
}

int32_t amv_animation_view_class::mouse_right_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    const int32_t answer = on_mouse_move(point, modifiers, time);
    return answer == VE_MOUSE_NOT_HANDLED ? rnv_render_view_class::mouse_right_move_f(point, modifiers, time) : answer;
}

int32_t amv_animation_view_class::mouse_mid_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    const int32_t answer = on_mouse_move(point, modifiers, time);
    return answer == VE_MOUSE_NOT_HANDLED ? rnv_render_view_class::mouse_mid_move_f(point, modifiers, time) : answer;
}

// Releases ----------------------------------------------------------------------------------------------

int32_t amv_animation_view_class::on_mouse_up(const gm_2d_point_type*, int32_t, int32_t) {
    if (drag_mode_ == AMV_DRAG_NONE) return VE_MOUSE_NOT_HANDLED;
    // The command follows the mode set at the press, so it must be worked out before the mode is
    // cleared. A plain click that moved nothing also passes here, because its press opened an edit
    // too.
    const int16_t command = drag_mode_ == AMV_DRAG_MOVE     ? AMV_COMMAND_MOVE
                            : drag_mode_ == AMV_DRAG_HEIGHT ? AMV_COMMAND_HEIGHT
                                                            : AMV_COMMAND_TURN;
    drag_mode_ = AMV_DRAG_NONE;
    de_dance_edit_end_f(document_, command);
    return VE_MOUSE_HANDLED;
}

int32_t amv_animation_view_class::mouse_up_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    const int32_t answer = on_mouse_up(point, modifiers, time);
    return answer == VE_MOUSE_NOT_HANDLED ? rnv_render_view_class::mouse_up_f(point, modifiers, time) : answer;
}

int32_t amv_animation_view_class::mouse_right_up_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    const int32_t answer = on_mouse_up(point, modifiers, time);
    return answer == VE_MOUSE_NOT_HANDLED ? rnv_render_view_class::mouse_right_up_f(point, modifiers, time) : answer;
}

int32_t amv_animation_view_class::mouse_mid_up_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    const int32_t answer = on_mouse_up(point, modifiers, time);
    return answer == VE_MOUSE_NOT_HANDLED ? rnv_render_view_class::mouse_mid_up_f(point, modifiers, time) : answer;
}

// Drags -------------------------------------------------------------------------------------------------

int32_t amv_animation_view_class::figure_drag_f(DT_DATA_HNDL dancer, int32_t mode, int32_t dh, int32_t dv,
                                                coord3* out) {
    // The mouse step is applied along the camera's right and forward vectors, so sideways motion
    // on the screen stays sideways whichever way the view is turned.
    coord3 right{}, forward{};
    camera_vectors_get(&right, nullptr, &forward, nullptr);
    const int32_t frame = frame_get_f();
    float x = 0, z = 0, y = 0;
    drf_dancer_frame_location_get(dancer, float(frame), &x, &z);
    drf_dancer_frame_altitude_get(dancer, float(frame), &y);
    const float max = float(max_zoom_get_f()), min = float(min_zoom_get_f());
    // The fraction is 1 at the minimum zoom origin and 0 at the maximum, and its cube scales the
    // step, so drags get finer towards the maximum. At 1 the scale is 0.5 and 10 pixels across
    // move the dancer 15 units; at 0.5 it is 0.0625 and they move it 1.875. Equal limits would
    // divide by zero, so 1 is used.
    const float f = max != min ? (max - float(origin_get_f(2))) / (max - min) : 1.0f;
    const float s = 0.5f * std::fabs(f * f * f);
    const float h = float(dh) * s, v = float(dv) * s;
    // Moving uses three times the scaled step and leaves the altitude alone. Raising subtracts the
    // vertical step, so a positive step lowers the dancer.
    if (mode == AMV_DRAG_MOVE) {
        const float h3 = 3.0f * h, v3 = -3.0f * v;
        x += right.x * h3 + forward.x * v3;
        z += right.z * h3 + forward.z * v3;
    } else {
        y -= v;
    }
    // The clamp affects the reported point in both modes, but the altitude key is written only
    // when raising, so a move doesn't alter it.
    if (y < 0) y = 0;
    *out = {x, y, z};
    const dt_stamp_type stamp = dc_document_command_stamp_next_get_f(document_);
    if (mode == AMV_DRAG_MOVE)
        drf_dancer_frame_location_set(dancer, frame, x, z, stamp);
    else
        drf_dancer_frame_altitude_set(dancer, frame, y, stamp);
    return 1;
}

int32_t amv_animation_view_class::figure_drag_plane_f(DT_DATA_HNDL dancer, int32_t mode, int32_t dh, int32_t dv,
                                                      coord3* out) {
    constexpr int16_t kX = 0, kY = 1, kZ = 2;
    gm_2d_rect_type b{};
    bounds_get(&b);
    const double width = b.right - b.left, height = b.bottom - b.top;
    // The target is the last mouse point plus the step, so last_mouse_ must still hold the point
    // from before the step when this is called.
    const double h = double(last_mouse_.h) + dh, v = double(last_mouse_.v) + dv;
    // A view without width or height falls back to its middle, which avoids a division by zero.
    const double u = width > 0 ? (h - b.left) / width : 0.5, w = height > 0 ? (b.bottom - v) / height : 0.5;
    coord3 d{float(u - 0.5), float(w - 0.5), near_distance_};
    mx_push();
    mx_identity();
    mx_rotate(rotate_get_f(kY), kY);
    mx_rotate(rotate_get_f(kX), kX);
    mx_rotate(rotate_get_f(kZ), kZ);
    mx_xform(&d, 1, &d);
    mx_pop();
    d.z = -d.z;
    d = normalised(d);
    coord3 camera{};
    camera_vectors_get(nullptr, nullptr, nullptr, &camera);
    const coord3 through{camera.x + d.x, camera.y + d.y, camera.z + d.z};
    const int32_t frame = frame_get_f();
    // The plane passes through the dancer's position at the current frame. The normal along z
    // keeps z fixed while x and altitude change; the normal along y keeps the altitude fixed while
    // x and z change.
    coord3 at{};
    drf_dancer_frame_location_get(dancer, float(frame), &at.x, &at.z);
    drf_dancer_frame_altitude_get(dancer, float(frame), &at.y);
    const coord3 normal = mode == AMV_DRAG_MOVE ? coord3{0, 0, 1} : coord3{0, 1, 0};
    coord3 hit{};
    // When the ray doesn't meet the plane the method leaves without writing the keys or the output
    // point, yet still answers 1. The result can't tell a caller whether the dancer moved.
    if (!ray_intersect_plane(&hit, &camera, &through, &at, &normal)) return 1;
    if (hit.y < 0) hit.y = 0;
    *out = hit;
    // Location and altitude share one stamp, so both keys count as the same change.
    const dt_stamp_type stamp = dc_document_command_stamp_next_get_f(document_);
    drf_dancer_frame_location_set(dancer, frame, hit.x, hit.z, stamp);
    drf_dancer_frame_altitude_set(dancer, frame, hit.y, stamp);
    return 1;
}

// Each step starts from the turn already keyed, so a drag adds up: from 90 degrees, 30 pixels to
// the right give 60. The angle isn't wrapped, and the output point is left unwritten.
int32_t amv_animation_view_class::figure_rotate_f(DT_DATA_HNDL dancer, int32_t, int32_t dh, int32_t, coord3*) {
    const int32_t frame = frame_get_f();
    float degrees = 0;
    drf_dancer_frame_turn_get(dancer, float(frame), &degrees);
    drf_dancer_frame_turn_set(dancer, frame, degrees - float(dh), dc_document_command_stamp_next_get_f(document_));
    return 1;
}

// Selection --------------------------------------------------------------------------------------------

int16_t amv_animation_view_class::joint_selected_get_f() {
    return joints_selection_ ? jts_joint_selected_get_f(joints_selection_) : int16_t(-1);
}

void amv_animation_view_class::joint_select(int16_t joint) {
    if (!joints_selection_) {
        DT_DATA_HNDL dancer = dancer_get_f();
        if (!dancer) return;
        joints_selection_ = jts_joint_selection_create_f(ky_key_frame_skeleton_get_f(dancer));
        if (!joints_selection_) return;
    }
    // All joints are cleared first because the selection may already hold others, and callers rely
    // on a single joint being left.
    jts_joints_selection_set_all(joints_selection_, false);
    jts_joint_selection_set(joints_selection_, joint, true);
}

// Geometry ---------------------------------------------------------------------------------------------

void amv_animation_view_class::point_ray_get(double x, double y, coord3* origin, coord3* through) {
    gm_2d_rect_type b{};
    bounds_get(&b);
    const double width = b.right - b.left, height = b.bottom - b.top;
    // The position becomes a fraction of the view, then an offset from 1 to -1 about its middle.
    // In a view 400 wide, x at 100 gives 0.25 and then 0.5. The half-angle's tangent times the
    // near distance turns this into a point on the near plane: with a field of view of 1 and near
    // 0.1, about 0.027.
    const double u = width > 0 ? (x - b.left) / width : 0.5, v = height > 0 ? (b.bottom - y) / height : 0.5;
    const double u2 = (u - 0.5) * -2.0, v2 = (v - 0.5) * -2.0;
    const double e = std::sin(field_of_view_ / 2.0) / std::cos(field_of_view_ / 2.0) * near_distance_;
    const coord3 d = normalised({float(u2 * e), float(v2 * e), near_distance_});
    coord3 p{};
    camera_vectors_get(nullptr, nullptr, nullptr, &p);
    *origin = {-p.x, -p.y, p.z};
    *through = {-(d.x + p.x), -(d.y + p.y), d.z + p.z};
}

bool amv_animation_view_class::point_on_joint_get_f(float x, float y, coord3* out) {
    DT_DATA_HNDL dancer = dancer_get_f();
    const int16_t joint = joint_selected_get_f();
    if (!dancer || joint == -1) return false;
    SK_SKELETON_HNDL skeleton = ky_key_frame_skeleton_get_f(dancer);
    O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(skeleton, joint);
    if (!part) return false;
    // A skeleton reporting zero or negative units can't be used as a divisor, so its part is built
    // at scale 1.
    const float units = sk_skeleton_units_per_meter_get_f(skeleton);
    ifs_indexed_face_set_class* faces =
        ifs_indexed_face_set_create_f(part, nullptr, units > 0 ? 1.0f / (units * 16384.0f) : 1.0f, true, true);
    // From here on the face set is owned by this method. The remaining code runs through to the
    // single dispose at the end, even when the joint has no matrix, so an early return added below
    // would leak it.
    if (!faces) return false;
    coord3 ray[2];
    point_ray_get(x, y, &ray[0], &ray[1]);
    matrix camera, joint_matrix;
    camera_matrix_get(camera);
    bool found = false;
    if (selected_joint_matrix_get_f(joint_matrix)) {
        transform(camera, ray, 2);
        double nearest = kNoHit;
        const coord3* vertices = faces->vertices_get_f();
        for (int32_t f = 0; f < faces->num_faces_get_f(); ++f) {
            const ifs_face_type& face = faces->faces_get_f()[f];
            if (face.point_count < 3) continue;
            // The corners are copied because transform works in place; the face set's own vertices
            // must stay unchanged for the other faces that share them.
            coord3 triangle[3] = {vertices[face.indices[0]], vertices[face.indices[1]], vertices[face.indices[2]]};
            transform(joint_matrix, triangle, 3);
            coord3 hit{};
            const double d = triangle_hit(ray[0], ray[1], triangle, &hit);
            // Every face is tested and the closest hit kept, since the ray usually passes through
            // both the front and the back of a part.
            if (d < nearest) {
                nearest = d;
                *out = hit;
                found = true;
            }
        }
    }
    faces->dispose();
    return found;
}

bool amv_animation_view_class::point_on_floor_get_f(float x, float y, coord3* out) {
    coord3 ray[2];
    point_ray_get(x, y, &ray[0], &ray[1]);
    // One large triangle at height 0 stands in for the endless floor. It narrows towards negative
    // z, being 5000 units wide on either side at z 0, so a ray that meets the floor plane beyond
    // its edges counts as a miss.
    coord3 triangle[3] = {{0, 0, -10000}, {10000, 0, 10000}, {-10000, 0, 10000}};
    matrix camera;
    camera_matrix_get(camera);
    transform(camera, ray, 2);
    transform(camera, triangle, 3);
    return triangle_hit(ray[0], ray[1], triangle, out) < kNoHit;
}

int32_t amv_animation_view_class::drag_step_send_f(int32_t message, const gm_2d_point_type* point, int32_t modifiers,
                                                   int32_t time) {
    gm_2d_point_type previous{};
    // The previous position is read and the step sent before the base class handles this move, so
    // the step is measured from the last sample and not from the current point.
    mouse_previous_position_get(&previous);
    // The vertical part comes first: from h 100, v 50 to h 110, v 47 the step is -3, 10. It lives
    // on the stack, so the parent must read it while handling the message and must not keep the
    // pointer.
    const gm_2d_point_type step{int16_t(point->v - previous.v), int16_t(point->h - previous.h)};
    parent_message_send_f(message, reinterpret_cast<intptr_t>(&step));
    ve_view_class::mouse_move_f(point, modifiers, time);
    return VE_MOUSE_CAPTURED;
}
