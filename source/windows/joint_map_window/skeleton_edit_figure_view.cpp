/*
 * Renders one dancer standing still for the preview, with an optional mesh dancer drawn over the
 * same origin. The factory fits the view to its template item and drops it again if init fails.
 * Afterwards the pose and mesh setters store their state and touch the view, and objects_submit_f
 * reads that state when it draws. Both dancers go through one helper, which sets up a short-lived
 * figure submitter and disposes it. The view owns its pose copy, from joints_values_change until
 * the next change or dispose.
 */
#include "joint_map_window/skeleton_edit_figure_view.h"

#include "core/error_manager.h"
#include "dance/dancer.h"
#include "render/skeleton_submit.h"

namespace {

// Submits the dancer at frame 0 at the origin, unpinned; with a pose, in that pose. The answer.
bool figure_at_rest_submit(llri_low_level_renderer_intf* renderer, DT_DATA_HNDL dancer, SJV_VALUES_HNDL pose,
                           JTS_SELECTION_HNDL selection) {
    auto* figure = new fsb_figure_submit_class(renderer, dancer);
    if (!figure) return false;
    figure->current_frame_change_e(0.0);
    SJV_VALUES_HNDL shown = figure->joint_values_get_f();
    // The orientations are handed over as one bare array, so the counts must agree; a pose made
    // for another number of joints is ignored and the figure keeps its own.
    if (shown && pose &&
        sjv_joints_values_orientation_count_get_f(pose) == sjv_joints_values_orientation_count_get_f(shown)) {
        sjv_joints_values_lock(pose);
        sjv_joints_values_orientation_set(shown, sjv_joints_values_orientation_ptr_get_f(pose));
        sjv_joints_values_unlock(pose);
    }
    const coord3 origin{0.0f, 0.0f, 0.0f};
    figure->position_set(&origin);
    figure->pin_to_floor_set(0);
    figure->selection_set(selection);
    const bool done = figure->submit_f();
    figure->dispose();
    return done;
}

} // namespace

sew_figure_joint_selection_view_class*
sew_figure_joint_selection_view_class::sew_joint_selection_create_from_template_f(ven_view_enclosure_class* enclosure,
                                                                                  int16_t item_id, int32_t document) {
    gm_2d_rect_type r{};
    if (!enclosure || !enclosure->template_item_bounds_fit_to_screen_get_f(item_id, &r, SEW_PREVIEW_MIN_HEIGHT,
                                                                           SEW_PREVIEW_MAX_HEIGHT))
        return nullptr;
    auto* view = new sew_figure_joint_selection_view_class;
    if (!view) return nullptr;
    if (!view->init(enclosure, item_id, r.top, r.left, r.bottom, r.right, document, nullptr, nullptr, "") ||
        em_error_occurred_f()) {
        view->dispose();
        return nullptr;
    }
    return view;
}

void sew_figure_joint_selection_view_class::joints_values_change(SJV_VALUES_HNDL values) {
    sjv_joints_values_dispose(values_);
    // The old copy is already gone here, so the caller must not pass in the handle that
    // joints_values_get_f returned.
    values_ = values ? sjv_joints_values_duplicate_f(values) : nullptr;
    touch(nullptr);
}

void sew_figure_joint_selection_view_class::mesh_visable_change(bool visible) {
    mesh_visible_ = visible ? 1 : 0;
    touch(nullptr);
}

void sew_figure_joint_selection_view_class::dispose() {
    sjv_joints_values_dispose(values_);
    values_ = nullptr;
    fjs_figure_joint_selection_view_class::dispose();
}

bool sew_figure_joint_selection_view_class::objects_submit_f() {
    DT_DATA_HNDL dancer = dancer_get_f();
    llri_low_level_renderer_intf* renderer = renderer_get_f();
    if (!dancer || !renderer) return false;
    const bool done = figure_at_rest_submit(renderer, dancer, values_, joints_selection_get_f());
    DT_DATA_HNDL skeleton = dr_dancer_skeleton_get_f(dancer);
    // The mesh is drawn without pose or selection, and its result does not change the answer.
    if (mesh_visible_ && skeleton)
        if (DT_DATA_HNDL mesh = dt_data_field_hndl_get_f(skeleton, DT_DATA_KIND_DANCER))
            figure_at_rest_submit(renderer, mesh, nullptr, nullptr);
    return done;
}
