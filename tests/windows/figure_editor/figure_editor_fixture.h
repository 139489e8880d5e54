// A dance document with its stage window open (the stage fixture), the program's windows
// installed, and helpers to open the figure editor on a dancer, reach its children and pose
// its figure through the posing view's own drag steps.
#pragma once

#include "figure_editor/enter_body.h"
#include "figure_editor/figure_edit_view.h"
#include "figure_editor/figure_editor_window.h"
#include "skeleton/joint_data.h"
#include "stage/stage_fixture.h"
#include "view_framework/sphere_control.h"
#include "widgets/axis_edit_widget.h"

class FigureEditorTest : public StageTest {
protected:
    // Enters the dancer's body at the frame (not interactively, no source window); the editor.
    few_figure_editor_window* enter(DT_DATA_HNDL dancer, int32_t frame = 0) {
        DT_DATA_HNDL s = dn_dance_selection_create_f();
        EXPECT_FALSE(dn_dance_selection_set_e(s, dr_dancer_id_get_f(dancer), frame, frame + 1));
        EXPECT_FALSE(dn_dance_enter_body_e(document_, -1, s, false, false));
        dn_dance_selection_dispose(s);
        editor_ = vw_view_window_find_f(document_, VW_WINDOW_KIND_FIGURE_EDITOR, -2, 1);
        EXPECT_NE(editor_, -1);
        vw_view_window_show(editor_);
        vw_view_window_select(editor_);
        vw_view_window_layer_maintain_do();
        return editor();
    }
    few_figure_editor_window* editor() const { return few_figure_editor_get_f(editor_); }
    fev_figure_edit_view_class* fev() const { return editor() ? editor()->figure_edit_view_get_f() : nullptr; }
    template <class T>
    T* child(int16_t id) const {
        return editor() ? dynamic_cast<T*>(editor()->child_find_f(id)) : nullptr;
    }
    int16_t joint(const char* name) const { return skj_joint_id_get_by_name_f(fev()->skeleton_get_f(), name); }
    // The named joints alone selected in the view.
    void select_joints(std::initializer_list<const char*> names) {
        JTS_SELECTION_HNDL s = jts_joint_selection_create_f(fev()->skeleton_get_f());
        for (const char* name : names) jts_joint_selection_set(s, joint(name), true);
        ASSERT_FALSE(fev()->joints_selection_change_e(s));
        jts_joint_selection_dispose(s);
    }
    // A chain drag of the joint's extent by (dv, dh) pixels in `steps` steps, as the view's
    // mouse drag runs it: begin, steps, end, each telling the window.
    void drag(const char* name, int16_t dv, int16_t dh, int steps = 3) {
        const int16_t j = joint(name);
        gm_2d_point_type p{};
        fev()->joint_extent_point_2d_get(j, &p);
        ASSERT_TRUE(fev()->ik_chain_start_f(&p, j));
        for (int i = 1; i <= steps; ++i) {
            const gm_2d_point_type at{int16_t(p.v + dv * i / steps), int16_t(p.h + dh * i / steps)};
            fev()->ik_chain_step(&at);
        }
        EXPECT_TRUE(fev()->ik_chain_end_f());
    }
    // The dancer's pose at the frame, as the dance gives it (the caller disposes it).
    static SJV_VALUES_HNDL pose_of(DT_DATA_HNDL dancer, int32_t frame) {
        return dr_dancer_frame_joints_values_get_f(dancer, frame);
    }
    static bool poses_equal(SJV_VALUES_HNDL a, SJV_VALUES_HNDL b) {
        return a && b && sjv_joints_values_equal_f(a, b, nullptr);
    }

    int32_t editor_ = -1;
};
