/*
 * Shows a dance document in a 3D view: it owns the link to a renderer, the selections drawn or
 * edited, and the camera. The base view's origin and rotation, with the pan kept here, are the
 * camera's state, and view_changed sends them to the renderer. Drawing builds a short-lived
 * submitter from the document, frame, selections and render settings, or steps the running
 * animation instead. Errors go through the error manager or the renderer's own error state, and
 * draw and idle show them. A renderer has to be attached and initialized before lights, parameters
 * or figures reach it.
 */
#include "camera/animation_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "camera/renderer_choice.h"
#include "core/error_manager.h"
#include "core/strings.h"
#include "core/utilities.h"
#include "dance/dance.h"
#include "dance/dance_animate.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/dancer_frame.h"
#include "dance/key_frame.h"
#include "dance/stage_floor.h"
#include "documents/document.h"
#include "platform/graphics_manager.h"
#include "render/animation_submit.h"
#include "render/pixmap.h"
#include "render/render_settings.h"
#include "skeleton/joint_values.h"
#include "skeleton/skeleton.h"

namespace {

constexpr colour4f kWhite{1, 1, 1, 1};
constexpr int16_t kAxisX = 0, kAxisY = 1, kAxisZ = 2;
constexpr int16_t kAntialiasParameter = 12;
constexpr int16_t kErrorTextAbove = 10;
constexpr float kMarkerSize = 0.02f;
constexpr double kDegreesToRadians = 3.14159265358979 / 180;

constexpr float kDistanceUnit = 2000.0f;
// Turns the view's integer origin into the renderer's camera units: 0 at AMV_DISTANCE_AT_CENTRE,
// and 1.0 more for each 2000 of origin. zoom_to_box_seen_from does the reverse with its own 2000,
// so the two have to change together.
float camera_distance(int32_t origin_z) {
    return float(origin_z) / kDistanceUnit - float(AMV_DISTANCE_AT_CENTRE) / kDistanceUnit;
}

} // namespace

// Creation and binding ----------------------------------------------------------------------------

amv_animation_view_class* amv_animation_view_class::create_animation_view_f(ve_view_class* parent, int16_t id,
                                                                            int16_t top, int16_t left, int16_t bottom,
                                                                            int16_t right, int32_t document) {
    auto* view = new amv_animation_view_class;
    if (!view) return nullptr;
    // The init method returns nothing; failure shows only as a pending error, so the error manager
    // is asked, and a half-built view is disposed before null is returned.
    view->init_animation_view_e(parent, id, top, left, bottom, right, document);
    if (em_error_occurred_f()) {
        view->dispose();
        return nullptr;
    }
    return view;
}

void amv_animation_view_class::init_animation_view_e(ve_view_class* parent, int16_t id, int16_t top, int16_t left,
                                                     int16_t bottom, int16_t right, int32_t document) {
    document_ = document;
    color_setup_disabled_ = 0;
    dance_selection_ = dn_dance_selection_create_f();
    if (!render_view_init(parent, id, top, left, bottom, right)) return;
    // Set before the renderer is attached, because renderer_init_f sends the camera distance
    // through view_changed.
    origin_set(AMV_DISTANCE, kAxisZ);
    llri_low_level_renderer_intf* renderer = ric_get_chosen_renderer_f(document);
    // The default renderer is tried only when the chosen one is missing without an error. If there
    // is still none, the pending error is cleared so that the plain "no renderer" message is the
    // one reported.
    if (!renderer && !em_error_occurred_f()) renderer = ric_default_renderer_get_f(document);
    if (!renderer) {
        em_error_reset();
        em_error_report_with_string_resource(AMV_STRING_NO_RENDERER);
        return;
    }
    renderer_init_f(renderer);
    resize();
}

bool amv_animation_view_class::renderer_init_f(llri_low_level_renderer_intf* renderer) {
    if (!renderer) {
        em_error_report_with_string_resource(AMV_STRING_NO_RENDERER);
        return false;
    }
    // Attached before it is initialized, so a renderer that fails to start stays on the view,
    // where draw and idle can ask it for its error and dispose can release it.
    renderer_set(renderer);
    if (renderer->initialize_f() != LLR_DONE) return false;
    renderer->view_set_f(this);
    bounds_calc();
    // A new renderer knows nothing of the view's camera, so distance, rotation and pan are sent at
    // once; this matters when render_settings_hndl_set swaps renderers on a view already turned.
    view_changed(nullptr, 0);
    colour4f tint{0.5f, 0.4f, 0.4f, 1.0f};
    coord3 down{0, 1, 0};
    coord3 front{0, 10, 20}, above{0, 10, 0}, side{20, 10, 0};
    renderer->ambient_light_create_f(0.5f, &kWhite);
    renderer->dir_light_create_f(0.8f, &tint, &down, 0);
    renderer->point_light_create_f(0.7f, &kWhite, &front, LLR_ATTENUATION_NONE, 0);
    renderer->point_light_create_f(0.3f, &kWhite, &above, LLR_ATTENUATION_NONE, 0);
    // Only this last light's answer decides the result; the earlier lights are not checked.
    const int32_t last = renderer->point_light_create_f(0.3f, &kWhite, &side, LLR_ATTENUATION_NONE, 0);
    renderer->parameter_set_f(kAntialiasParameter, 1);
    return last == LLR_DONE;
}

bool amv_animation_view_class::render_settings_hndl_set(DT_DATA_HNDL settings) {
    // Kept as the caller's handle, without a copy, and not released by this class's dispose, so it
    // has to outlive its use in draw.
    render_settings_ = settings;
    llri_low_level_renderer_intf* renderer = renderer_get_f();
    if (!renderer) return false;
    char current[256] = {};
    renderer->current_renderer_name_get_f(current);
    if (RST_RENDER_NAME_HNDL name = rst_render_name_get_f(settings)) {
        // Settings that name no renderer take the name of the current one, so the comparison below
        // finds them equal and nothing is swapped.
        if ((*name)->name[0] == 0) rst_render_name_set(name, current);
        char wanted[256] = {};
        st_str_copy_f(wanted, (*name)->name, sizeof wanted);
        if (std::strcmp(wanted, current) != 0) {
            // The old renderer is shut down and released, and the view's pointer cleared, before
            // another is asked for. The null pointer also lets the test below tell "none found"
            // from "found but failed to start".
            renderer->exit_f();
            ric_release_chosen_renderer(renderer);
            renderer_set(nullptr);
            renderer = ric_get_renderer_by_name_f(wanted);
            if (!renderer) renderer = ric_default_renderer_get_f(document_);
            // Gives up only when no renderer is attached at all. One that failed to initialize is
            // still attached, and goes on to receive the parameters.
            if (!renderer_init_f(renderer) && !renderer_get_f()) return false;
            renderer = renderer_get_f();
        }
    }
    renderer->parameters_set_f(settings);
    return true;
}

void amv_animation_view_class::animation_set(int32_t document) {
    if (document == document_) return;
    // Cleared while document_ still names the old document, since what the renderer retains was
    // made from it. The selections are left as they are, so a caller that changes documents has to
    // set them anew.
    retained_objects_clear();
    document_ = document;
}

void amv_animation_view_class::retained_objects_clear() {
    if (llri_low_level_renderer_intf* renderer = renderer_get_f()) renderer->retained_objects_clear_f();
}

void amv_animation_view_class::dispose() {
    // The animation stops first, while the renderer and the selections it may use still exist. The
    // base class's dispose comes last, when the handles here are already null.
    animate_stop();
    if (llri_low_level_renderer_intf* renderer = renderer_get_f()) {
        renderer->exit_f();
        ric_release_chosen_renderer(renderer);
        renderer_set(nullptr);
    }
    if (dance_selection_) dn_dance_selection_dispose(dance_selection_);
    if (joints_selection_) jts_joint_selection_dispose(joints_selection_);
    if (display_selection_) dn_dance_selection_dispose(display_selection_);
    if (display_joints_) jts_joint_selection_dispose(display_joints_);
    dance_selection_ = display_selection_ = nullptr;
    joints_selection_ = display_joints_ = nullptr;
    rnv_render_view_class::dispose();
}

// Frame and selections ------------------------------------------------------------------------------

int32_t amv_animation_view_class::frame_get_f() { return frame_; }

// Gives the view's own handle, not a copy: the next dance_selection_set that changes it disposes
// it.
DT_DATA_HNDL amv_animation_view_class::dance_selection_get_f() { return dance_selection_; }

void amv_animation_view_class::dance_selection_set(DT_DATA_HNDL selection) {
    if (selection == dance_selection_) return;
    // Copied before the old selection is disposed, so a failed copy leaves the old one in place.
    // The caller keeps its own handle; null empties the selection.
    DT_DATA_HNDL copy = selection ? dt_data_duplicate_f(selection) : DT_DATA_HNDL();
    if (selection && !copy) return;
    if (dance_selection_) dn_dance_selection_dispose(dance_selection_);
    dance_selection_ = copy;
}

void amv_animation_view_class::dance_selection_change(DT_DATA_HNDL selection) {
    dance_selection_set(selection);
    touch(nullptr);
}

DT_DATA_HNDL amv_animation_view_class::dance_display_hndl_get_f() { return display_selection_; }

// Unlike dance_selection_set, this takes over the handle itself: the caller must not dispose it
// afterwards, since the view does so at the next change or at its end.
void amv_animation_view_class::dance_display_hndl_set(DT_DATA_HNDL selection) {
    if (selection == display_selection_) return;
    if (display_selection_) dn_dance_selection_dispose(display_selection_);
    display_selection_ = selection;
}

JTS_SELECTION_HNDL amv_animation_view_class::joints_display_hndl_get_f() { return display_joints_; }

void amv_animation_view_class::joints_display_hndl_set(JTS_SELECTION_HNDL selection) {
    if (selection == display_joints_) return;
    // Works on a copy, so the caller still owns what it passed; null removes the display
    // selection.
    JTS_SELECTION_HNDL copy = selection ? jts_joint_selection_duplicate_f(selection) : JTS_SELECTION_HNDL();
    if (selection && !copy) return;
    if (display_joints_) jts_joint_selection_dispose(display_joints_);
    display_joints_ = copy;
}

JTS_SELECTION_HNDL amv_animation_view_class::joints_selection_get_f() { return joints_selection_; }

void amv_animation_view_class::joints_selection_set_e(JTS_SELECTION_HNDL selection) {
    // Null is ignored here, so this method cannot clear the joint selection, only replace it.
    if (!selection || selection == joints_selection_) return;
    JTS_SELECTION_HNDL copy = jts_joint_selection_duplicate_f(selection);
    if (!copy) return;
    if (joints_selection_) jts_joint_selection_dispose(joints_selection_);
    joints_selection_ = copy;
}

void amv_animation_view_class::joint_display(int16_t joint) {
    if (!display_joints_) {
        if (!joints_selection_) return;
        // The copy only supplies a selection made for the right skeleton; its marks are wiped
        // below before the one joint is set. Without either selection there is nothing to copy,
        // and the call does nothing.
        display_joints_ = jts_joint_selection_duplicate_f(joints_selection_);
        if (!display_joints_) return;
    }
    jts_joints_selection_set_all(display_joints_, false);
    jts_joint_selection_set(display_joints_, joint, true);
    // The edited selection follows the displayed one, so that the joint shown is also the one
    // selected_joint_matrix_get_f works on.
    if (joints_selection_) {
        jts_joints_selection_set_all(joints_selection_, false);
        jts_joint_selection_set(joints_selection_, joint, true);
    }
}

int16_t amv_animation_view_class::joints_selected_count_f() {
    return joints_selection_ ? jts_joints_selected_count_get_f(joints_selection_) : 0;
}

DT_DATA_HNDL amv_animation_view_class::dancer_get_f() {
    // Takes the first dancer in the selection (index 0); -1 means that there is none.
    const int32_t id = dn_dance_selection_dancer_id_get_f(dance_selection_, 0);
    return id == -1 ? DT_DATA_HNDL() : dn_dancer_hndl_get_f(document_, id);
}

void amv_animation_view_class::dancer_display(DT_DATA_HNDL dancer) {
    DT_DATA_HNDL shown = dn_dance_selection_create_f();
    if (!shown) return;
    // The range is the current frame alone, as both start and end.
    dn_dance_selection_set_e(shown, dr_dancer_id_get_f(dancer), frame_, frame_);
    // The first call copies the selection and the second takes it over, so shown is not disposed
    // here.
    dance_selection_set(shown);
    dance_display_hndl_set(shown);
    if (JTS_SELECTION_HNDL joints = jts_joint_selection_create_f(ky_key_frame_skeleton_get_f(dancer))) {
        joints_selection_set_e(joints);
        // joints_selection_set_e made its own copy, so this temporary one is released.
        jts_joint_selection_dispose(joints);
    }
    if (display_joints_) jts_joint_selection_dispose(display_joints_);
    display_joints_ = nullptr;
}

float amv_animation_view_class::dancer_scale_get_f() {
    DT_DATA_HNDL dancer = dancer_get_f();
    if (!dancer) return 1.0f;
    // The dancer's own scale times the factor that brings its skeleton to unit size; a factor of
    // 0.5 and a dancer scale of 2 give 1. Without a dancer the answer is 1, so callers can divide
    // by it.
    return dr_dancer_scale_get_f(dancer) * sk_skeleton_unitize_scale_factor_get_f(ky_key_frame_skeleton_get_f(dancer));
}

// Gives the matrix that carries the selected joint's coordinates to those of the posed, scaled
// dancer at the current frame. On false, out is untouched. The matrix stack is left as it was
// found, and the joint values fetched for the frame are released here.
bool amv_animation_view_class::selected_joint_matrix_get_f(matrix out) {
    DT_DATA_HNDL dancer = dancer_get_f();
    const int16_t joint = joints_selection_ ? jts_joint_selected_get_f(joints_selection_) : int16_t(-1);
    if (!dancer || joint < 0) return false;
    SJV_VALUES_HNDL values = drf_dance_frame_joints_values_get_include_facing_f(dancer, frame_get_f());
    if (!values) return false;
    const float scale = dancer_scale_get_f();
    mx_push();
    mx_identity();
    mx_translate(0, 0, 0);
    mx_scale(scale, scale, scale);
    sjv_joint_transform_matrix_setup(values, joint);
    mx_get(out);
    mx_pop();
    sjv_joints_values_dispose(values);
    return true;
}

void amv_animation_view_class::hit_point_local_set(const coord3& point) {
    matrix m;
    if (!selected_joint_matrix_get_f(m)) return;
    const float scale = dancer_scale_get_f();
    // The point comes in scaled units along the joint's axes, while the matrix scales again, so
    // the scale is taken out first. With a scale of 2, x = 4 becomes 2 here and the matrix makes
    // it 4 again.
    const coord3 local{point.x / scale, point.y / scale, point.z / scale};
    mx_push();
    mx_load(m);
    mx_xform(&hit_point_, 1, &local);
    mx_pop();
}

void amv_animation_view_class::hit_point_local_get(coord3* out) {
    matrix m, inverse;
    // Undoes hit_point_local_set with the inverse matrix and then puts the scale back. The matrix
    // is that of the current frame and joint, so after either changes the same stored point gives
    // other local values. Without a joint or an inverse, out keeps what it held.
    if (!selected_joint_matrix_get_f(m) || !mx_invert(inverse, m)) return;
    coord3 local{};
    mx_push();
    mx_load(inverse);
    mx_xform(&local, 1, &hit_point_);
    mx_pop();
    const float scale = dancer_scale_get_f();
    *out = {local.x * scale, local.y * scale, local.z * scale};
}

asb_animation_submit_class* amv_animation_view_class::animation_submit_obj_new_f() {
    if (!renderer_get_f()) return nullptr;
    return new asb_animation_submit_class(renderer_get_f(), document_);
}

// Camera ----------------------------------------------------------------------------------------------

void amv_animation_view_class::view_changed(ve_view_class* sender, intptr_t value) {
    if (llri_low_level_renderer_intf* renderer = renderer_get_f()) {
        // The rotations go out negated, since the renderer turns the camera where the view's
        // angles turn the scene. The z rotation is not sent.
        renderer->camera_translate_f(LLR_AXIS_Z, camera_distance(origin_get_f(kAxisZ)));
        renderer->camera_rotate_f(LLR_AXIS_X, -rotate_get_f(kAxisX));
        renderer->camera_rotate_f(LLR_AXIS_Y, -rotate_get_f(kAxisY));
        renderer->camera_translate_f(LLR_AXIS_X, pan_x_);
        renderer->camera_translate_f(LLR_AXIS_Y, pan_y_);
    }
    rnv_render_view_class::view_changed(sender, value);
}

void amv_animation_view_class::scroll() {
    // A view without scroll bars keeps the pan it was given (a fit centres it there).
    if (scroll_info_get_f(VIC_AXIS_HORIZONTAL)) pan_x_ = float(scroll_value_get_f(VIC_AXIS_HORIZONTAL)) * -0.01f;
    // One scroll step is 0.01 camera units, with opposite signs on the two axes: a value of 150
    // gives a pan of -1.5 across and 1.5 up or down. zoom_to_box_seen_from relies on these signs
    // and this factor.
    if (scroll_info_get_f(VIC_AXIS_VERTICAL)) pan_y_ = float(scroll_value_get_f(VIC_AXIS_VERTICAL)) * 0.01f;
    view_changed(nullptr, 0);
}

void amv_animation_view_class::camera_vectors_get(coord3* right, coord3* up, coord3* forward, coord3* position) {
    matrix m;
    mx_push();
    mx_identity();
    mx_rotate(rotate_get_f(kAxisZ), kAxisZ);
    mx_rotate(rotate_get_f(kAxisX), kAxisX);
    mx_rotate(rotate_get_f(kAxisY), kAxisY);
    mx_get(m);
    mx_pop();
    // Each vector is read with the second index fixed. Any output may be null. The position is the
    // pan and distance as sent to the renderer, not turned by the rotation.
    if (right) *right = {m[0][0], m[1][0], m[2][0]};
    if (up) *up = {m[0][1], m[1][1], m[2][1]};
    if (forward) *forward = {m[0][2], m[1][2], m[2][2]};
    if (position) *position = {pan_x_, pan_y_, camera_distance(origin_get_f(kAxisZ))};
}

void amv_animation_view_class::camera_matrix_get(matrix out) {
    mx_push();
    mx_identity();
    // Negated angles in the reverse order of camera_vectors_get, which makes this the inverse of
    // the matrix built there. Changing the order in one method breaks that relation.
    mx_rotate(-rotate_get_f(kAxisY), kAxisY);
    mx_rotate(-rotate_get_f(kAxisX), kAxisX);
    mx_rotate(-rotate_get_f(kAxisZ), kAxisZ);
    mx_get(out);
    mx_pop();
}

// Drawing ---------------------------------------------------------------------------------------------

void amv_animation_view_class::update(bool) { rnv_render_view_class::update(false); }

void amv_animation_view_class::draw() {
    if (!visable_f()) return;
    wt_wait_off();
    llri_low_level_renderer_intf* renderer = renderer_get_f();
    if (renderer && render_settings_) renderer->parameters_set_f(render_settings_);
    if (animate_data_) {
        // The redraw mode holds only for this one step. The step may end the animation and clear
        // animate_data_, hence the second test before the mode is put back.
        da_animate_data_get_f(animate_data_)->redraw_mode = 1;
        animate_do_f();
        if (animate_data_) da_animate_data_get_f(animate_data_)->redraw_mode = 0;
        return;
    }
    textures_update(frame_get_f(), true, false);
    submit_f();
    gm_2d_rect_type b{};
    bounds_get(&b);
    char message[256] = {};
    if (renderer && renderer->is_error_f()) {
        // The renderer cannot draw at all: the view, left unrendered, says so on the stage's
        // colour each time it is drawn, and idle time tells the user once.
        gm_2d_rect_clear(&b);
        renderer->error_string_get_f(message);
        // Idle time is turned on so that idle can report the error; drawing itself only writes the
        // text.
        if (!renderer_error_told_) idle_change(true);
    } else {
        // With no error the drawing is finished. Otherwise the pending error is written into the
        // view and cleared.
        if (!em_error_occurred_f()) return;
        em_error_message_get(message, sizeof message);
        em_error_reset();
    }
    gm_color_foreground_set(0);
    gm_2d_move_to(b.left, int16_t(b.bottom - kErrorTextAbove));
    gm_2d_text_draw(message, int16_t(std::strlen(message)));
}

asb_animation_submit_class* amv_animation_view_class::submitter_create_f(llri_low_level_renderer_intf* renderer) {
    // submit_f and submit_with_hit_point_f share this set-up, so that the frame with the marker
    // shows the same dancers, joints and paths as the plain one. The caller disposes the
    // submitter.
    auto* submitter = new asb_animation_submit_class(renderer, document_, display_selection_, display_joints_);
    submitter->current_frame_set(frame_get_f());
    submitter->selection_set(dance_selection_, joints_selection_);
    submitter->render_settings_hndl_set(render_settings_);
    submitter->show_paths_flag_set(show_paths_);
    return submitter;
}

bool amv_animation_view_class::submit_f() {
    llri_low_level_renderer_intf* renderer = renderer_get_f();
    if (!renderer) return false;
    asb_animation_submit_class* submitter = submitter_create_f(renderer);
    const bool done = submitter->submit_f();
    submitter->dispose();
    return done;
}

bool amv_animation_view_class::stage_submit_f() {
    llri_low_level_renderer_intf* renderer = renderer_get_f();
    DT_DATA_HNDL floor = dn_dance_stage_floor_get_f(document_);
    if (!renderer || !floor) return false;
    auto* stage = new ssb_stage_submit_class(renderer, floor, render_settings_);
    if (!stage) return false;
    stage->submit_background_f();
    const bool done = stage->submit_stage_f();
    stage->dispose();
    return done;
}

void amv_animation_view_class::textures_update(int32_t frame, bool find_files, bool locate_files) {
    RST_RENDER_ATTRIBUTES_HNDL attributes = rst_render_attributes_get_f(render_settings_);
    if (!attributes || !(*attributes)->textures) return;
    FM_FILE_IDENTIFIER_TYPE file{};
    // A document without a file identifier turns the search off, and the null file pointer passed
    // below goes with that.
    if (find_files) find_files = dc_document_file_identifier_get_f(document_, &file);
    const float rate = float(dn_dance_frame_rate_get_f(document_));
    const int32_t count = dn_dancer_count_get_f(document_);
    for (int32_t i = 0; i < count; ++i)
        drt_dancer_textures_update(dn_dancer_hndl_indexed_get_f(document_, i), frame, rate, find_files, locate_files,
                                   find_files ? &file : nullptr);
    // The stage floor's figure is not among the counted dancers, so it is updated apart from the
    // loop.
    if (DT_DATA_HNDL figure = sf_stage_floor_figure_find_f(document_))
        drt_dancer_textures_update(figure, frame, rate, find_files, locate_files, find_files ? &file : nullptr);
}

void amv_animation_view_class::color_setup() {
    if (!visable_f() || document_ == -1) return;
    SF_STAGE_FLOOR_HNDL floor = dn_dance_stage_floor_get_f(document_);
    if (!floor) return;
    const gm_color_type colour = (*floor.as<SF_STAGE_FLOOR_TYPE_STRUCT>())->background_color;
    gm_color_rgb_background_set(&colour);
}

void amv_animation_view_class::hide() {
    if (llri_low_level_renderer_intf* renderer = renderer_get_f()) {
        renderer->parameter_set_f(LLR_PARAMETER_DISABLE, 0);
        renderer->color_background_set(kWhite);
    }
    rnv_render_view_class::hide();
}

void amv_animation_view_class::show() {
    if (llri_low_level_renderer_intf* renderer = renderer_get_f()) renderer->parameter_set_f(LLR_PARAMETER_ENABLE, 0);
    rnv_render_view_class::show();
    // Brings the renderer to the view's present bounds after it is enabled again.
    resize();
}

void amv_animation_view_class::resize() {
    rnv_render_view_class::resize();
    if (llri_low_level_renderer_intf* renderer = renderer_get_f()) {
        // The renderer resizes with this view as the current one; the pop restores whichever was
        // current before.
        current_view_push_set();
        renderer->resize();
        current_view_pop();
    }
}

void amv_animation_view_class::idle() {
    llri_low_level_renderer_intf* renderer = renderer_get_f();
    if (!renderer_error_told_ && renderer && renderer->is_error_f()) {
        // Set before the report, so an idle call arriving while the message is up cannot report it
        // twice.
        renderer_error_told_ = 1;
        char text[256] = {};
        em_error_report_with_string_resource(AMV_STRING_CANNOT_RENDER, renderer->error_string_get_f(text));
        // Idle time stays on only if an animation still needs it.
        idle_change(animating_f());
        return;
    }
    current_view_push_set();
    animate_do_f();
    current_view_pop();
}

// Contents and zoom -------------------------------------------------------------------------------------

bool dn_dance_frame_bounding_box_get_f(int32_t document, double time, DT_DATA_HNDL selection, coord3 box[2]) {
    // The box starts inside out, so the first dancer's box replaces it whole: fmin(1e8, -2) is -2.
    // If no dancer adds one, the box stays inverted and the answer is false.
    box[0] = {1e8f, 1e8f, 1e8f};
    box[1] = {-1e8f, -1e8f, -1e8f};
    bool found = false;
    const int32_t count = dn_dancer_count_get_f(document);
    for (int32_t i = 0; i < count; ++i) {
        DT_DATA_HNDL dancer = dn_dancer_hndl_indexed_get_f(document, i);
        if (!dancer) break;
        int32_t start = 0, end = 0;
        // A null selection takes in every dancer. With one, only membership counts: the frame
        // range returned is not compared with the time.
        if (selection && !dn_dance_selection_get_f(selection, dr_dancer_id_get_f(dancer), &start, &end)) continue;
        float b[6];
        if (!drf_dancer_frame_bounding_box_get_f(dancer, time, b)) continue;
        box[0] = {std::fmin(box[0].x, b[0]), std::fmin(box[0].y, b[1]), std::fmin(box[0].z, b[2])};
        box[1] = {std::fmax(box[1].x, b[3]), std::fmax(box[1].y, b[4]), std::fmax(box[1].z, b[5])};
        found = true;
    }
    return found;
}

bool amv_animation_view_class::contents_bounds_3d_get_f(uint8_t which, coord3* min, coord3* max) {
    coord3 box[2] = {{1e8f, 1e8f, 1e8f}, {-1e8f, -1e8f, -1e8f}};
    bool found = false;
    if (which == AMV_CONTENTS_STAGE) {
        // The stage is measured by its figure's box at frame 0, whatever frame the view shows.
        if (DT_DATA_HNDL figure = sf_stage_floor_figure_shown_get_f(dn_dance_stage_floor_get_f(document_))) {
            float b[6];
            found = drf_dancer_frame_bounding_box_get_f(figure, 0, b);
            if (found) box[0] = {b[0], b[1], b[2]}, box[1] = {b[3], b[4], b[5]};
        }
    } else {
        found = dn_dance_frame_bounding_box_get_f(
            document_, frame_get_f(), which == AMV_CONTENTS_SELECTED ? dance_selection_ : display_selection_, box);
    }
    *min = box[0];
    *max = box[1];
    return found;
}

bool amv_animation_view_class::zoom_to_fit_f(uint8_t which) {
    coord3 min{}, max{};
    // With nothing to fit, the camera stays where it is; the answer is true either way.
    if (contents_bounds_3d_get_f(which, &min, &max)) zoom_to_box(min, max);
    return true;
}

void amv_animation_view_class::zoom_to_box(const coord3& min, const coord3& max) {
    zoom_to_box_seen_from(min, max, 0, 0, 1);
}

void amv_animation_view_class::zoom_to_box_seen_from(const coord3& min, const coord3& max, float turn, float tilt,
                                                     float margin) {
    const double s = std::sin(field_of_view_ * 1.0), c = std::cos(field_of_view_ * 1.0);
    // The distance divides by this sine, so an angle near zero leaves the camera unchanged.
    if (std::fabs(s) < 0.0001) return;
    rotate_set(tilt, kAxisX);
    rotate_set(turn, kAxisY);
    rotate_set(0.0f, kAxisZ);
    rotate_changed(nullptr);
    // The box's corners as the turned camera sees them (z mirrored, then turned about y and
    // tilted about x, as view_changed sends them), before the camera's distance and pan.
    const double ay = -turn * kDegreesToRadians, ax = -tilt * kDegreesToRadians;
    double low[3] = {1e30, 1e30, 1e30}, high[3] = {-1e30, -1e30, -1e30};
    for (int corner = 0; corner < 8; ++corner) {
        // The bits of corner choose the ends: 1 for x, 2 for y, 4 for z. Corner 5 is max x, min y,
        // max z.
        const double x = corner & 1 ? max.x : min.x, y = corner & 2 ? max.y : min.y, z = -(corner & 4 ? max.z : min.z);
        const double x1 = x * std::cos(ay) + z * std::sin(ay), z1 = -x * std::sin(ay) + z * std::cos(ay);
        const double seen[3] = {x1, y * std::cos(ax) - z1 * std::sin(ax), y * std::sin(ax) + z1 * std::cos(ax)};
        for (int i = 0; i < 3; ++i) {
            low[i] = std::min(low[i], seen[i]);
            high[i] = std::max(high[i], seen[i]);
        }
    }
    const double cx = (low[0] + high[0]) / 2.0, cy = (low[1] + high[1]) / 2.0;
    double sx = (high[0] - low[0]) * margin, sy = (high[1] - low[1]) * margin;
    // A box much taller than wide gets 30 per cent more room: 3 by 6 counts as 7.8 high, since 6
    // is above 4.5, while 3 by 4 stays 4.
    if (sy > 1.5 * sx) sy *= 1.3;
    // The larger side sets the distance: with c / s at 2, a side of 4 gives d = 8. With high[2] at
    // 1 the origin below then comes to about (-1 - 8 + 9.8) * 2000 = 1600.
    const double d = (c / s) * (sx > sy ? sx : sy);
    // The nearest face of the box d in front of the camera (0.2 more for the near plane).
    origin_set(int32_t((-high[2] - d + 9.8) * 2000.0), kAxisZ);
    origin_changed();
    // The inverse of the factors in scroll: a centre at x = 1.5 gives the value 150, which scroll
    // turns into a pan of -1.5. Whole steps cut the pan to hundredths.
    scroll_value_set_f(VIC_AXIS_HORIZONTAL, int32_t(cx / 0.01));
    scroll_value_set_f(VIC_AXIS_VERTICAL, int32_t(-cy / 0.01));
    view_changed(nullptr, 0);
    scroll();
    // Without scroll bars the values stay 0: the pan centres the box itself.
    if (!scroll_info_get_f(VIC_AXIS_HORIZONTAL)) pan_x_ = float(-cx);
    if (!scroll_info_get_f(VIC_AXIS_VERTICAL)) pan_y_ = float(-cy);
    // The pans just set came after scroll had sent the camera, so it is sent once more.
    view_changed(nullptr, 0);
}

// Hit-point marker -------------------------------------------------------------------------------------

void amv_animation_view_class::hit_point_marker_submit(const coord3& point) {
    // Not tested for null: both callers return false beforehand when there is no renderer.
    llri_low_level_renderer_intf* renderer = renderer_get_f();
    const colour4f grey{43690 / 65535.0f, 43690 / 65535.0f, 43690 / 65535.0f, 1.0f};
    const colour4f red{1.0f, 0.0f, 0.0f, 1.0f};
    renderer->group_begin_f();
    renderer->color_diffuse_set(grey);
    renderer->point_submit_f(point);
    renderer->color_diffuse_set(red);
    const coord3 cross[6] = {{point.x - kMarkerSize, point.y, point.z}, {point.x + kMarkerSize, point.y, point.z},
                             {point.x, point.y - kMarkerSize, point.z}, {point.x, point.y + kMarkerSize, point.z},
                             {point.x, point.y, point.z - kMarkerSize}, {point.x, point.y, point.z + kMarkerSize}};
    // The count is of lines, not points: six ends make three lines, each 0.04 long and crossing at
    // the point.
    renderer->line_list_submit_f(cross, 3);
    renderer->group_end_f();
}

bool amv_animation_view_class::hit_point_submit_f(const coord3& point) {
    if (!renderer_get_f()) return false;
    hit_point_marker_submit(point);
    return true;
}

bool amv_animation_view_class::submit_with_hit_point_f() {
    llri_low_level_renderer_intf* renderer = renderer_get_f();
    DT_DATA_HNDL floor = dn_dance_stage_floor_get_f(document_);
    if (!renderer || !floor) return false;
    asb_animation_submit_class* submitter = submitter_create_f(renderer);
    const gm_color_type back = (*floor.as<SF_STAGE_FLOOR_TYPE_STRUCT>())->background_color;
    // The stage's 16-bit colour parts are brought to 0..1, 65535 becoming 1.0.
    renderer->color_background_set({back.red / 65535.0f, back.green / 65535.0f, back.blue / 65535.0f, 1.0f});
    // The dance frame with the marker in each pass: the marker is drawn, never added as a dancer.
    int32_t answer = renderer->rendering_start_f();
    if (answer == LLR_DONE) {
        bool ok = true;
        int32_t passes = 0;
        // The renderer may ask for the whole frame again, so figures, stage and marker are
        // submitted anew in each pass, at most LLR_PASSES_MAX times. A failed submission skips the
        // rest of its pass, but rendering_stop_f still runs to match the start.
        do {
            for (int32_t i = 0; ok && i < submitter->figure_count_get_f(); ++i) ok = submitter->figure_submit_f(i);
            if (ok) ok = submitter->stage_submit_f();
            if (ok) hit_point_marker_submit(hit_point_);
            answer = renderer->rendering_stop_f();
        } while (ok && answer == LLR_SUBMIT_AGAIN && ++passes < LLR_PASSES_MAX);
    }
    submitter->dispose();
    return answer == LLR_DONE;
}
