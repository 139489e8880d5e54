/*
 * Provides the drawing steps of an animation task that drags joints in a skeleton view.
 * Initialisation works out the set of moving joints; the background step draws the floor and the
 * complement of that set, the foreground step draws the set itself and reports the area it
 * covered. The tracker owns the set and disposes of it, while the view is a plain pointer that
 * must outlive the drawing calls.
 */
#include "figure_drawing/figure_edit_view_track.h"

#include "core/error_manager.h"
#include "figure_drawing/skeleton_edit_view.h"
#include "skeleton/joint_data.h"

fvt_figure_edit_view_track* fvt_figure_edit_view_track::figure_edit_view_track_create_f(
    sev_skeleton_edit_view_class* view, int16_t n, const gm_2d_rect_type* bounds, JTS_SELECTION_HNDL selection) {
    auto* track = new fvt_figure_edit_view_track;
    if (!track) return nullptr;
    // Initialisation answers true on failure. A pending error also counts, and the half-built
    // tracker is disposed of either way.
    if (track->figure_edit_view_track_init_e(view, n, bounds, selection) || em_error_occurred_f()) {
        track->dispose();
        return nullptr;
    }
    return track;
}

bool fvt_figure_edit_view_track::figure_edit_view_track_init_e(sev_skeleton_edit_view_class* view, int16_t n,
                                                               const gm_2d_rect_type* bounds,
                                                               JTS_SELECTION_HNDL selection) {
    view_ = view;
    if (animation_task_init_e(view, n, bounds)) return true;
    SK_SKELETON_HNDL skeleton = view->skeleton_get_f();
    moving_ = skeleton ? jts_joint_selection_create_f(skeleton) : nullptr;
    if (!moving_) return true;
    JTS_SELECTION_HNDL dragged = selection ? jts_joint_selection_duplicate_f(selection) : nullptr;
    // Without a selection the set stays as created, and this is a failure only if an error is
    // pending.
    if (!dragged) return em_error_occurred_f();
    if (view->drawing_style_get_f() & SKD_STYLE_GEOMETRY) {
        // A deformed part is drawn with its base joint: that joint moves with the dragged one.
        for (int16_t j = jts_joint_selected_get_f(selection); j >= 0; j = jts_joint_selected_next_get_f(selection, j)) {
            // The loop walks the caller's selection while bases are added to the copy, so an added
            // base is not itself visited.
            int16_t base = -1;
            if (skj_skeleton_joint_data_get_f(skeleton, j, SKJ_SKELETON_DATA_KIND_DEFORM_BASE_JOINT, &base,
                                              sizeof base) &&
                base >= 0)
                jts_joint_selection_set(dragged, base, true);
        }
    }
    jts_selection_decendents_set_f(skeleton, dragged, moving_, true);
    // Joins the dragged joints themselves to their descendants.
    jts_joints_selections_or(moving_, dragged, moving_);
    jts_joint_selection_dispose(dragged);
    return em_error_occurred_f();
}

void fvt_figure_edit_view_track::dispose() {
    jts_joint_selection_dispose(moving_);
    // Both drawing steps read null as no moving joints.
    moving_ = nullptr;
    ant_animation_task::dispose();
}

int16_t fvt_figure_edit_view_track::draw_background_f(const gm_2d_rect_type*) {
    view_->stage_floor_draw();
    if (!moving_) return ANT_SHOW;
    // Inverted in place to name the still joints, then inverted back. The two calls must stay
    // paired, or the foreground would draw the wrong set.
    jts_joints_selection_invert(moving_);
    gm_2d_rect_type drawn{};
    view_->partial_draw(moving_, nullptr, &drawn);
    jts_joints_selection_invert(moving_);
    return ANT_SHOW;
}

int16_t fvt_figure_edit_view_track::draw_foreground_f(arc_array_class* rects) {
    gm_2d_rect_type drawn{};
    if (moving_) view_->partial_draw(moving_, nullptr, &drawn);
    gm_2d_rect_type* out = rect_get_f(rects, 0);
    if (!out) return ANT_SHOW;
    // Nothing drawn must give an empty rectangle: growing an empty one by 5 would yield a 10 by 10
    // area.
    if (drawn.top == -32000 || gm_2d_rect_empty(&drawn)) {
        *out = gm_2d_rect_type{0, 0, 0, 0};
        return ANT_SHOW;
    }
    gm_2d_rect_inset(&drawn, -FVT_MOVING_MARGIN, -FVT_MOVING_MARGIN);
    *out = drawn;
    return ANT_SHOW;
}

void fvt_figure_edit_view_track::end() {
    view_->current_view_push_set();
    gm_2d_rect_type bounds{};
    view_->bounds_get(&bounds);
    // Keeps the final drawing inside the view; the clip and the view are popped in reverse order.
    gm_clip_push_set(&bounds);
    JTS_SELECTION_HNDL selection = view_->joints_selection_get_f();
    gm_2d_rect_type drawn{};
    view_->partial_draw(selection, selection, &drawn);
    gm_clip_pop();
    ve_view_class::current_view_pop();
}
