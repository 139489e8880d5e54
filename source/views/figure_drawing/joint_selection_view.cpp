/*
 * Puts a frame around the posing view's figure and keeps partial drawings from running over it.
 * Whole and partial drawing both finish with frame_draw, so the frame ends up on top, and
 * twist_axis_draw goes through partial_draw and gets the same clipping.
 */
#include "figure_drawing/joint_selection_view.h"

#include "core/error_manager.h"

jsv_joint_selection_view* jsv_joint_selection_view::create_joint_selection_view_f(ve_view_class* parent,
                                                                                  int16_t item_id, int16_t kind,
                                                                                  int16_t top, int16_t left,
                                                                                  int16_t bottom, int16_t right,
                                                                                  const char* data) {
    auto* view = new jsv_joint_selection_view;
    if (!view) return nullptr;
    // An error recorded along the way counts as failure even when the init call reports none, so
    // the caller gets a usable view or null.
    if (view->init_skeleton_edit_view_e(parent, item_id, kind, top, left, bottom, right, data) ||
        em_error_occurred_f()) {
        view->dispose();
        return nullptr;
    }
    return view;
}

void jsv_joint_selection_view::frame_draw() {
    current_view_push_set();
    gm_color_foreground_set(1);
    vic_view_item_class::frame();
    current_view_pop();
}

void jsv_joint_selection_view::draw() {
    sev_skeleton_edit_view_class::draw();
    frame_draw();
}

void jsv_joint_selection_view::partial_draw(JTS_SELECTION_HNDL joints, JTS_SELECTION_HNDL highlight,
                                            gm_2d_rect_type* rect) {
    current_view_push_set();
    // The figure stays inside the frame.
    gm_2d_rect_type inside{}, clip{};
    bounds_get(&inside);
    gm_2d_rect_inset(&inside, 1, 1);
    clip_rect_get(&clip);
    // Intersecting with the clip already in force can only shrink it, so a partial redraw stays
    // within its area.
    gm_2d_rect_intersect(&inside, &clip, &clip);
    gm_clip_push_set(&clip);
    sev_skeleton_edit_view_class::partial_draw(joints, highlight, rect);
    gm_clip_pop();
    current_view_pop();
    frame_draw();
}

void jsv_joint_selection_view::twist_axis_draw() {
    // The style belongs to the view, so it is saved here and restored after the sticks are drawn.
    const skd_drawing_style_type style = drawing_style_get_f();
    drawing_style_set(SKD_STYLE_STICKS);
    JTS_SELECTION_HNDL selection = joints_selection_get_f();
    gm_2d_rect_type drawn{};
    partial_draw(selection, selection, &drawn);
    drawing_style_set(style);
}
