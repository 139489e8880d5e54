// The figure joint selection view: a rendered view of one dancer's figure where the user picks
// a point on a joint's body part. It shows the first dancer of its display selection posed at
// its current frame, drawn at the origin rather than at its place on the stage, with its joint
// selection highlighted and editing off. A press puts the hit-point marker on the pressed spot
// of the selected joint's part; each drag step is reported to the parent as message 3 (value:
// the address of the step's v and h differences, a gm_2d_point_type) and the release as
// message 1. Dialogs derive their own joint views from it.
#pragma once

#include <cstdint>

#include "camera/animation_view.h"

// Messages to the parent.
constexpr int32_t FJS_MESSAGE_DRAG_STEP = 3; // value: const gm_2d_point_type* (dv, dh)
constexpr int32_t FJS_MESSAGE_RELEASE = 1;   // value: 0

class fjs_figure_joint_selection_view_class : public amv_animation_view_class {
public:
    // A view in the parent at the relative bounds showing document `user_data`, no dancer and no
    // joint selection yet; null (disposed) when it gets no renderer or an error is pending.
    static fjs_figure_joint_selection_view_class* joint_selection_create_f(ve_view_class* parent, int16_t item_id,
                                                                           int16_t top, int16_t left, int16_t bottom,
                                                                           int16_t right, int32_t user_data);
    // The same at the bounds of the enclosure's template item; null when it has none.
    static fjs_figure_joint_selection_view_class* joint_selection_create_from_template_f(
        ven_view_enclosure_class* enclosure, int16_t item_number, int32_t user_data);
    // Takes the display selection (owned from now) and a copy of the joint selection, switches
    // editing off and initialises the animation view; true when no error is pending and a
    // renderer is bound. The title is not used.
    bool init(ve_view_class* parent, int16_t item_id, int16_t top, int16_t left, int16_t bottom, int16_t right,
              int32_t user_data, DT_DATA_HNDL display_selection, JTS_SELECTION_HNDL joint_selection, const char* title);

    // The dancer of the display selection's first entry; null without a selection.
    DT_DATA_HNDL dancer_get_f() override;
    // The stage floor's background colour, then the render view's passes.
    bool submit_f() override;
    // The dancer at the origin at the view's frame with the joint selection, then the
    // hit-point marker, in one group; always true (nothing without a dancer).
    bool objects_submit_f() override;
    // The animation view's bounds less the dancer's place at the frame (its floor lift included):
    // the figure's box as drawn, unpinned at the origin; false without a dancer.
    bool contents_bounds_3d_get_f(uint8_t which, coord3* min, coord3* max) override;
    // The animation view's press, then the hit point on the selected joint's part; captured.
    int32_t mouse_down_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    // Message 3 with the step, then the position kept; captured.
    int32_t mouse_move_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
    // Message 1, then the view's release; handled.
    int32_t mouse_up_f(const gm_2d_point_type* point, int32_t modifiers, int32_t time) override;
};
