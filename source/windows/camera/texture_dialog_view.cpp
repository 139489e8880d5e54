#include "camera/texture_dialog.h"

#include <algorithm>

#include "core/error_manager.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/stage_floor.h"
#include "camera/joint_selection_view.h"
#include "skeleton/joint.h"
#include "skeleton/object_3d.h"
#include "skeleton/skeleton.h"
#include "skeleton/skeleton_joint_ranges.h"

namespace {

constexpr int32_t kStageOrigin = 10000, kFigureOrigin = 24000;
constexpr float kUnitBounds = 16384.0f; // part bounds are 2.14 fixed point
constexpr float kMargin = 2.0f;

} // namespace

tdv_texture_dialog_view_class* tdv_texture_dialog_view_class::create_texture_dialog_view_view_f(
    ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom, int16_t right, int32_t document,
    DT_DATA_HNDL dance_selection, JTS_SELECTION_HNDL joint_selection, const char*) {
    auto* view = new tdv_texture_dialog_view_class;
    if (!view->init(parent, id, top, left, bottom, right, document, dance_selection, joint_selection) ||
        em_error_occurred_f()) {
        view->dispose();
        return nullptr;
    }
    return view;
}

bool tdv_texture_dialog_view_class::init(ve_view_class* parent, int16_t id, int16_t top, int16_t left, int16_t bottom,
                                         int16_t right, int32_t document, DT_DATA_HNDL dance_selection,
                                         JTS_SELECTION_HNDL joint_selection) {
    joints_display_hndl_set(joint_selection);
    joints_selection_set_e(joint_selection);
    dance_display_hndl_set(dance_selection);
    init_animation_view_e(parent, id, top, left, bottom, right, document);
    if (em_error_occurred_f() || !renderer_get_f()) return false;
    disable_editing_set(1);
    const bool stage = dancer_get_f() && dr_dancer_id_get_f(dancer_get_f()) == SF_FLOOR_FIGURE_ID;
    // The stage figure is far larger than a body part: it is looked at from further away.
    pan_x_ = pan_offset_x_;
    pan_y_ = pan_offset_y_;
    origin_track_do(nullptr, stage ? kStageOrigin : kFigureOrigin, 2);
    background_colour_set();
    return true;
}

void tdv_texture_dialog_view_class::background_colour_set() {
    llri_low_level_renderer_intf* renderer = renderer_get_f();
    DT_DATA_HNDL floor = dn_dance_stage_floor_get_f(document_);
    if (!renderer || !floor) return;
    const SF_STAGE_FLOOR_TYPE_STRUCT* f = *floor.as<SF_STAGE_FLOOR_TYPE_STRUCT>();
    const gm_color_type c = f->background_color;
    renderer->color_background_set({c.red / 65535.0f, c.green / 65535.0f, c.blue / 65535.0f, 1.0f});
}

DT_DATA_HNDL tdv_texture_dialog_view_class::dancer_get_f() {
    const int32_t id = display_selection_ ? dn_dance_selection_dancer_id_get_f(display_selection_, 0) : -1;
    if (id == -1) return nullptr;
    if (id == SF_FLOOR_FIGURE_ID) return sf_stage_floor_figure_get_or_create_f(dn_dance_stage_floor_get_f(document_));
    return dn_dancer_hndl_get_f(document_, id);
}

bool tdv_texture_dialog_view_class::submit_f() {
    // The render view's pass over objects_submit_f, not the whole dance's.
    return rnv_render_view_class::submit_f();
}

bool tdv_texture_dialog_view_class::objects_submit_f() {
    llri_low_level_renderer_intf* renderer = renderer_get_f();
    DT_DATA_HNDL dancer = dancer_get_f();
    if (!renderer || !dancer) return false;
    if (hit_point_enable_get_f()) hit_point_marker_submit(hit_point_);
    background_colour_set();
    if (!display_joints_) return true;
    // Only the dressed part: the start of the named range holding the selected joint.
    JTS_SELECTION_HNDL part = jts_joint_selection_duplicate_f(display_joints_);
    if (!part) return false;
    const int16_t joint = jts_joint_selected_get_f(display_joints_);
    if (joint >= 0) {
        SK_SKELETON_HNDL skeleton = dr_dancer_skeleton_get_f(dancer);
        jts_joints_selection_set_all(part, false);
        jts_joint_selection_set(part, sjr_joint_range_start_joint_get_f(skeleton, joint), true);
    }
    bool done = false;
    if (auto* figure = new fsb_figure_submit_class(renderer, dancer)) {
        figure->pin_to_floor_set(0);
        figure->current_frame_change_e(0);
        // The part's centre under the camera, which looks from its height.
        coord3 min{}, max{};
        coord3 at{0, 0, 0};
        if (part_box_get_f(&min, &max)) at = {-(min.x + max.x) / 2, 0, -(min.z + max.z) / 2};
        figure->position_set(&at);
        figure->joints_display_set(part);
        // The preview picks no figures; the stage figure's id 'STAH' would not fit a pick name.
        figure->id_set(0);
        done = figure->submit_f();
        figure->dispose();
    }
    jts_joint_selection_dispose(part);
    return done;
}

bool tdv_texture_dialog_view_class::contents_bounds_3d_get_f(uint8_t, coord3* min, coord3* max) {
    // The part is drawn centred under the camera, with room around it to turn it in.
    if (!part_box_get_f(min, max)) return false;
    const coord3 c{(min->x + max->x) / 2, (min->y + max->y) / 2, (min->z + max->z) / 2};
    *min = {(min->x - c.x) * kMargin, (min->y - c.y) * kMargin, (min->z - c.z) * kMargin};
    *max = {(max->x - c.x) * kMargin, (max->y - c.y) * kMargin, (max->z - c.z) * kMargin};
    return true;
}

bool tdv_texture_dialog_view_class::zoom_to_fit_f(uint8_t which) {
    amv_animation_view_class::zoom_to_fit_f(which);
    // The box is centred already: the bars' pan stays the view's own.
    scroll_value_set_f(VIC_AXIS_HORIZONTAL, 0);
    scroll_value_set_f(VIC_AXIS_VERTICAL, 0);
    // The figure stands on its feet: its height is met by the camera, not by moving it.
    coord3 min{}, max{};
    const float centre_y = part_box_get_f(&min, &max) ? (min.y + max.y) / 2 : 0.0f;
    pan_x_ = pan_offset_x_;
    pan_y_ = pan_offset_y_ - centre_y;
    view_changed(nullptr, 0);
    return true;
}

bool tdv_texture_dialog_view_class::part_box_get_f(coord3* min, coord3* max) {
    DT_DATA_HNDL dancer = dancer_get_f();
    const int16_t joint = joints_selection_ ? jts_joint_selected_get_f(joints_selection_) : -1;
    SK_SKELETON_HNDL skeleton = dancer ? dr_dancer_skeleton_get_f(dancer) : SK_SKELETON_HNDL();
    O3_OBJECT_3D_HNDL part = skeleton && joint >= 0 ? skj_joint_object_3d_get_f(skeleton, joint) : O3_OBJECT_3D_HNDL();
    if (!part) return false;
    const UN_COORD3 b[2] = {(*part)->unit_bounds[0], (*part)->unit_bounds[1]};
    matrix m;
    if (!amv_animation_view_class::selected_joint_matrix_get_f(m)) {
        const float scale = dancer_scale_get_f() / kUnitBounds;
        *min = {b[0].x * scale, b[0].y * scale, b[0].z * scale};
        *max = {b[1].x * scale, b[1].y * scale, b[1].z * scale};
        return true;
    }
    // The part where the figure, drawn at the origin, holds it: its corners through the joint,
    // whose matrix leaves out the dancer's place on the stage.
    coord3 corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = {(i & 1 ? b[1].x : b[0].x) / kUnitBounds, (i & 2 ? b[1].y : b[0].y) / kUnitBounds,
                      (i & 4 ? b[1].z : b[0].z) / kUnitBounds};
    mx_push();
    mx_load(m);
    mx_xform(corners, 8, corners);
    mx_pop();
    *min = {1e30f, 1e30f, 1e30f};
    *max = {-1e30f, -1e30f, -1e30f};
    for (const coord3& c : corners) {
        *min = {std::min(min->x, c.x), std::min(min->y, c.y), std::min(min->z, c.z)};
        *max = {std::max(max->x, c.x), std::max(max->y, c.y), std::max(max->z, c.z)};
    }
    return true;
}

bool tdv_texture_dialog_view_class::selected_joint_matrix_get_f(matrix out) {
    const float scale = dancer_scale_get_f();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out[r][c] = r == c ? (r < 3 ? scale : 1.0f) : 0.0f;
    return true;
}

void tdv_texture_dialog_view_class::cursor_set(const gm_2d_point_type*, int32_t, int32_t) {
    parent_message_send_f(TED_MESSAGE_CURSOR, 0);
}

int32_t tdv_texture_dialog_view_class::mouse_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    if (mouse_override_) return amv_animation_view_class::mouse_down_f(point, modifiers, time);
    coord3 hit{};
    if (hit_point_enable_get_f() && point_on_joint_get_f(float(point->h), float(point->v), &hit)) {
        hit_point_set(hit);
        update(true);
    }
    parent_message_send_f(0, 0);
    ve_view_class::mouse_down_f(point, modifiers, time);
    return VE_MOUSE_CAPTURED;
}

int32_t tdv_texture_dialog_view_class::mouse_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    if (mouse_override_) return amv_animation_view_class::mouse_move_f(point, modifiers, time);
    return drag_step_send_f(FJS_MESSAGE_DRAG_STEP, point, modifiers, time);
}

int32_t tdv_texture_dialog_view_class::mouse_up_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) {
    if (mouse_override_) return amv_animation_view_class::mouse_up_f(point, modifiers, time);
    parent_message_send_f(FJS_MESSAGE_RELEASE, 0);
    ve_view_class::mouse_up_f(point, modifiers, time);
    return VE_MOUSE_HANDLED;
}
