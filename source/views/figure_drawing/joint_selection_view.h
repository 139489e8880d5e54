// The joint selection view: a posing view inside a dialog, drawn within a frame. It keeps every
// ability of the posing view (picking joints, the drags) and sends its drag messages to the
// dialog that holds it. Dialogs make it from a template item and add the standard view controls.
#pragma once

#include <cstdint>

#include "figure_drawing/skeleton_edit_view.h"

// The item kind dialogs give it.
constexpr int16_t JSV_ITEM_KIND = 200;

class jsv_joint_selection_view : public sev_skeleton_edit_view_class {
public:
    // A view initialised as a posing view; null (error recorded) when it cannot be made.
    static jsv_joint_selection_view* create_joint_selection_view_f(ve_view_class* parent, int16_t item_id, int16_t kind,
                                                                   int16_t top, int16_t left, int16_t bottom,
                                                                   int16_t right, const char* data);
    // The selected joints drawn again in the sticks style, the style then put back.
    void twist_axis_draw();

    // The posing view's drawing, then the frame.
    void draw() override;
    // The skeleton view's partial drawing inside the frame, then the frame again.
    void partial_draw(JTS_SELECTION_HNDL joints, JTS_SELECTION_HNDL highlight, gm_2d_rect_type* rect) override;

private:
    void frame_draw();
};
