// What the controls attached to a skeleton view (the side-view strip, the twist-axis control)
// ask of it. The skeleton view, a 3D view of one posed skeleton, offers it beside its 3D view
// class; its controls find it on the item they are attached to.
#pragma once

#include <cstdint>

#include "view_framework/view.h"
#include "quaternion/quaternion.h"
#include "skeleton/joint_values.h"
#include "skeleton/skeleton_floor.h"

class skv_skeleton_view_intf {
public:
    // The skeleton of the pose shown; null when none.
    virtual SK_SKELETON_HNDL skeleton_get_f() = 0;
    // The pose shown; null when none.
    virtual SJV_VALUES_HNDL joints_values_get_f() = 0;
    virtual skd_drawing_style_type drawing_style_get_f() = 0;
    // The world orientation of the view's current joint (out untouched without one).
    virtual void total_joint_xfms_get(quaternion* out) = 0;
    // Sets the current joint's axis code (0..5) and announces it.
    virtual void axis_change(ve_view_class* source, char axis) = 0;

protected:
    ~skv_skeleton_view_intf() = default;
};
