// A stand-in for the skeleton view that the side-view strip and the twist-axis control are
// attached to (a 3D view offering the skeleton-view services), and a small blocky figure for it
// to pose: hips, spine, head, two arms and two legs, each joint a box along its limb.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "view_framework/skeleton_view_intf.h"
#include "view_framework/view_3d.h"
#include "gen/fraction.h"
#include "quaternion/matrix_stack.h"
#include "skeleton/joint.h"
#include "skeleton/joint_data.h"
#include "skeleton/object_3d.h"
#include "skeleton/skeleton_internal.h"

class posed_skeleton_view : public v3c_view_3d_class, public skv_skeleton_view_intf {
public:
    static posed_skeleton_view* make(ve_view_class* parent, int16_t id, gm_2d_rect_type r, SK_SKELETON_HNDL skeleton) {
        auto* view = new posed_skeleton_view;
        view->init_view_3d(parent, id, 20, r.top, r.left, r.bottom, r.right, nullptr);
        view->skeleton_ = skeleton;
        view->pose_ = sjv_joints_values_create_f(skeleton);
        return view;
    }
    void dispose() override {
        sjv_joints_values_dispose(pose_);
        v3c_view_3d_class::dispose();
    }
    SK_SKELETON_HNDL skeleton_get_f() override { return skeleton_; }
    SJV_VALUES_HNDL joints_values_get_f() override { return pose_; }
    skd_drawing_style_type drawing_style_get_f() override { return SKD_STYLE_EXTENTS; }
    void total_joint_xfms_get(quaternion* out) override { *out = joint_orientation; }
    void axis_change(ve_view_class* source, char axis) override {
        axes_set.push_back(std::to_string(source ? source->id_get_f() : -1) + ":" + std::to_string(int(axis)));
    }

    quaternion joint_orientation{1.0f, {0.0f, 0.0f, 0.0f}};
    std::vector<std::string> axes_set;

private:
    SK_SKELETON_HNDL skeleton_{};
    SJV_VALUES_HNDL pose_{};
};

// Whether a 0xRRGGBB pixel is the figure's ink: dark, or a joint's colour, not the light grey
// of the buttons behind it.
inline bool figure_ink(uint32_t rgb) {
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    return std::max({r, g, b}) < 0xC0 || std::max({r, g, b}) - std::min({r, g, b}) > 0x40;
}

// The blocky figure, 1 unit tall from the soles to the top of the head.
inline SK_SKELETON_HNDL blocky_figure_make() {
    struct limb {
        int16_t parent;
        coord3 offset;       // from the parent's pivot, in metres
        UN_COORD3 low, high; // the box, in units (16384 a metre) about the pivot
        const char* name;
    } limbs[] = {
        {-1, {0, 0.5f, 0}, {-1600, -600, -800}, {1600, 1200, 800}, "Hips"},
        {0, {0, 0.07f, 0}, {-1400, 0, -700}, {1400, 4500, 700}, "Spine"},
        {1, {0, 0.3f, 0}, {-900, 0, -900}, {900, 2600, 900}, "Head"},
        {1, {0.1f, 0.26f, 0}, {0, -5200, -500}, {900, 0, 500}, "Left Arm"},
        {1, {-0.1f, 0.26f, 0}, {-900, -5200, -500}, {0, 0, 500}, "Right Arm"},
        {0, {0.05f, -0.03f, 0}, {0, -7600, -600}, {1100, 0, 600}, "Left Leg"},
        {0, {-0.05f, -0.03f, 0}, {-1100, -7600, -600}, {0, 0, 600}, "Right Leg"},
    };
    SK_SKELETON_HNDL skeleton = sk_skeleton_hndl_create_f();
    for (const limb& l : limbs) {
        const int16_t joint = skj_joint_create_f(skeleton);
        skj_joint_name_set_e(skeleton, joint, l.name);
        if (l.parent >= 0) skj_joint_parent_set_e(skeleton, joint, l.parent);
        skj_joint_offset_set_e(skeleton, joint, &l.offset);
        const UN_COORD3 units = sk_units_from_float_f(l.offset);
        skj_joint_offset_units_set_e(skeleton, joint, &units);
        O3_OBJECT_3D_HNDL part = o3_object_create_f();
        const UN_COORD3 box[2] = {l.low, l.high};
        o3_object_unit_bounds_set(part, box);
        skj_joint_object_3d_set_e(skeleton, joint, part);
    }
    sk_info_get_f(skeleton)->reset_height = 1.0f;
    return skeleton;
}
