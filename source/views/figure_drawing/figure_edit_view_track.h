// The joint tracker of a posing view: the animation task that runs while the user drags joints.
// The floor and the joints that do not move are drawn once into the background; every step
// redraws only the moving joints (the dragged ones, the joints their deformed parts reach in the
// geometry style, and all their descendants) and copies what they covered, grown by 5 pixels.
#pragma once

#include <cstdint>

#include "figure_drawing/animation_task.h"
#include "skeleton/joint_selection.h"

class sev_skeleton_edit_view_class;

// The margin (pixels) around the moving joints copied at every step.
constexpr int16_t FVT_MOVING_MARGIN = 5;

class fvt_figure_edit_view_track : public ant_animation_task {
public:
    // A tracker over bounds of the view for the selection's joints; null (error recorded)
    // when it cannot be made.
    static fvt_figure_edit_view_track* figure_edit_view_track_create_f(sev_skeleton_edit_view_class* view, int16_t n,
                                                                       const gm_2d_rect_type* bounds,
                                                                       JTS_SELECTION_HNDL selection);
    // The task, then the moving joints. The error state.
    bool figure_edit_view_track_init_e(sev_skeleton_edit_view_class* view, int16_t n, const gm_2d_rect_type* bounds,
                                       JTS_SELECTION_HNDL selection);
    sev_skeleton_edit_view_class* skeleton_edit_view() const { return view_; }
    JTS_SELECTION_HNDL moving_joints_get_f() const { return moving_; }

    void dispose() override;
    // The view's selected joints drawn highlighted over the last step.
    void end() override;
    // The moving joints; their covered rectangle, grown, is rectangle 0.
    int16_t draw_foreground_f(arc_array_class* rects) override;
    // The floor and every joint that does not move.
    int16_t draw_background_f(const gm_2d_rect_type* rect) override;

private:
    sev_skeleton_edit_view_class* view_{};
    JTS_SELECTION_HNDL moving_{};
};
