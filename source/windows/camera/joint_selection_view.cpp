/*
 * Draws one dancer's figure for picking a point on a joint, and passes drags and releases on to
 * the parent view. init sets both selections before the animation view is initialised. Drawing and
 * bounds must agree on where the figure stands: objects_submit_f draws it unpinned at the origin,
 * and contents_bounds_3d_get_f takes the stage position out of the inherited box. A press stores
 * the hit point that objects_submit_f later draws as the marker.
 */
#include "camera/joint_selection_view.h"

#include "core/error_manager.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer_frame.h"
#include "dance/stage_floor.h"

fjs_figure_joint_selection_view_class* fjs_figure_joint_selection_view_class::joint_selection_create_f(
    ve_view_class* parent, int16_t item_id, int16_t top, int16_t left, int16_t bottom, int16_t right,
    int32_t user_data) {
    auto* view = new fjs_figure_joint_selection_view_class;
    if (!view) return nullptr;
    // A false result or a pending error both end in dispose, so the caller gets an initialised
    // view or null.
    if (!view->init(parent, item_id, top, left, bottom, right, user_data, nullptr, nullptr, "") ||
        em_error_occurred_f()) {
        view->dispose();
        return nullptr;
    }
    return view;
}

fjs_figure_joint_selection_view_class* fjs_figure_joint_selection_view_class::joint_selection_create_from_template_f(
    ven_view_enclosure_class* enclosure, int16_t item_number, int32_t user_data) {
    gm_2d_rect_type r{};
    if (!enclosure || !enclosure->template_item_bounds_get_f(item_number, &r)) return nullptr;
    return joint_selection_create_f(enclosure, item_number, r.top, r.left, r.bottom, r.right, user_data);
}

bool fjs_figure_joint_selection_view_class::init(ve_view_class* parent, int16_t item_id, int16_t top, int16_t left,
                                                 int16_t bottom, int16_t right, int32_t user_data,
                                                 DT_DATA_HNDL display_selection, JTS_SELECTION_HNDL joint_selection,
                                                 const char*) {
    dance_display_hndl_set(display_selection);
    joints_selection_set_e(joint_selection);
    disable_editing_set(1);
    init_animation_view_e(parent, item_id, top, left, bottom, right, user_data);
    return !em_error_occurred_f() && renderer_get_f();
}

DT_DATA_HNDL fjs_figure_joint_selection_view_class::dancer_get_f() {
    if (!display_selection_) return nullptr;
    // Only entry 0 is read, so a selection of several dancers shows just the first; -1 means no
    // dancer and skips the lookup.
    const int32_t id = dn_dance_selection_dancer_id_get_f(display_selection_, 0);
    return id == -1 ? DT_DATA_HNDL() : dn_dancer_hndl_get_f(document_, id);
}

bool fjs_figure_joint_selection_view_class::submit_f() {
    llri_low_level_renderer_intf* renderer = renderer_get_f();
    if (renderer)
        if (DT_DATA_HNDL floor = dn_dance_stage_floor_get_f(document_)) {
            // Channels are scaled from 0..65535 to 0..1, so 13107 becomes 0.2. The colour has to
            // be set before the base submit_f runs its passes.
            const gm_color_type c = (*floor.as<SF_STAGE_FLOOR_TYPE_STRUCT>())->background_color;
            renderer->color_background_set({c.red / 65535.0f, c.green / 65535.0f, c.blue / 65535.0f, 1.0f});
        }
    return rnv_render_view_class::submit_f();
}

bool fjs_figure_joint_selection_view_class::objects_submit_f() {
    DT_DATA_HNDL dancer = dancer_get_f();
    llri_low_level_renderer_intf* renderer = renderer_get_f();
    // Having nothing to draw counts as success, and returning before group_begin_f leaves no group
    // open.
    if (!dancer || !renderer) return true;
    renderer->group_begin_f();
    if (auto* figure = new fsb_figure_submit_class(renderer, dancer)) {
        figure->pin_to_floor_set(0);
        figure->current_frame_change_e(frame_get_f());
        const coord3 origin{0, 0, 0};
        figure->position_set(&origin);
        figure->selection_set(joints_selection_);
        figure->submit_f();
        coord3 point{};
        hit_point_get(&point);
        hit_point_submit_f(point);
        figure->dispose();
    }
    renderer->group_end_f();
    return true;
}

bool fjs_figure_joint_selection_view_class::contents_bounds_3d_get_f(uint8_t which, coord3* min, coord3* max) {
    DT_DATA_HNDL dancer = dancer_get_f();
    if (!dancer) return false;
    // The inherited box is in stage coordinates: with the dancer at x 5, a box from 4 to 6 comes
    // out as -1 to 1.
    const bool found = amv_animation_view_class::contents_bounds_3d_get_f(which, min, max);
    const float frame = float(frame_get_f());
    // The box is the figure's as it stands on the stage, lifted onto the floor; the view draws
    // it unpinned at the origin, so the lift goes with the place.
    const coord3 at{drf_dancer_frame_value_get_f(dancer, frame, DRF_VALUE_X),
                    drf_dancer_frame_value_get_f(dancer, frame, DRF_VALUE_ALTITUDE_ON_FLOOR),
                    drf_dancer_frame_value_get_f(dancer, frame, DRF_VALUE_Z)};
    *min = {min->x - at.x, min->y - at.y, min->z - at.z};
    *max = {max->x - at.x, max->y - at.y, max->z - at.z};
    return found;
}

int32_t fjs_figure_joint_selection_view_class::mouse_down_f(const gm_2d_point_type* point, int32_t modifiers,
                                                            int32_t time) {
    amv_animation_view_class::mouse_down_f(point, modifiers, time);
    coord3 hit{};
    // Only a press on the joint moves the marker; a miss keeps the earlier hit point and requests
    // no redraw. The press is captured either way.
    if (point_on_joint_get_f(float(point->h), float(point->v), &hit)) {
        hit_point_set(hit);
        update(true);
    }
    return VE_MOUSE_CAPTURED;
}

int32_t fjs_figure_joint_selection_view_class::mouse_move_f(const gm_2d_point_type* point, int32_t modifiers,
                                                            int32_t time) {
    return drag_step_send_f(FJS_MESSAGE_DRAG_STEP, point, modifiers, time);
}

int32_t fjs_figure_joint_selection_view_class::mouse_up_f(const gm_2d_point_type* point, int32_t modifiers,
                                                          int32_t time) {
    // The parent is told before the view does its own release handling, which goes straight to
    // ve_view_class and passes over the animation view.
    parent_message_send_f(FJS_MESSAGE_RELEASE, 0);
    ve_view_class::mouse_up_f(point, modifiers, time);
    return VE_MOUSE_HANDLED;
}
