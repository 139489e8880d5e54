// A posing view of (a copy of) the built-in human figure in a 640 x 480 item of a shown window on
// the headless screen; the window records the drag messages its view sends.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "figure_drawing/skeleton_edit_view.h"
#include "core/utilities.h"
#include "figure_drawing_fixture.h"
#include "figure_views_fixture.h"
#include "host/events/events.h"
#include "host/screen/screen.h"
#include "ik_skel/ik_handle.h"
#include "platform/window.h"
#include "skeleton/figure_files_fixture.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint_data.h"
#include "view_framework/view_framework_reset.h"
#include "view_framework/view_window.h"
#include "view_framework/view_windows.h"

// Owner of one posing view. Each message number the view passes up is kept in arrival order; the
// drags tested with it log 0 at the start, 1 for a step and 2 at the end.
class posing_window : public vwc_view_window_class {
public:
    // True means failure, as with the other _e calls. The last four numbers before the null are
    // top, left, bottom and right: 490 - 10 = 480 high and 650 - 10 = 640 wide.
    bool create_e() override {
        view = new sev_skeleton_edit_view_class;
        return !view || view->init_skeleton_edit_view_e(this, 1, 20, 10, 10, 490, 650, nullptr);
    }
    int32_t childs_message_f(ve_view_class*, int32_t message, intptr_t) override {
        messages.push_back(message);
        return 0;
    }
    sev_skeleton_edit_view_class* view{};
    std::vector<int32_t> messages;
};

class PosingViewTest : public FigureViewsFixture {
protected:
    // Goes past FigureViewsFixture::SetUp to the fixture below it, because the screen is opened
    // here with the kind backend() names. The screen has to be open before the views are.
    void SetUp() override {
        figure_drawing_buffers_make();
        FigureFilesFixture::SetUp();
        ASSERT_FALSE(hs_screen_open_e(backend(), 800, 600, "posing"));
        views_open();
        built_in_install();
        // Tests change joint offsets and add ranges, so they work on a duplicate and leave the
        // built-in figure as it was.
        human_ = dt_data_duplicate_f(hms_human_skeleton_get_f());
        ASSERT_TRUE(human_);
        // Installed just for the one create call. The null installed afterwards keeps later
        // windows of this kind from becoming posing_windows.
        vwt_class_function_new_install(VW_WINDOW_KIND_STAGE,
                                       []() -> vwc_view_window_class* { return new posing_window; });
        const gm_2d_rect_type frame{40, 20, 560, 700};
        w_ = vw_view_window_create_f(VW_WINDOW_KIND_STAGE, -1, &frame, 0, "Posing");
        vwt_class_function_new_install(VW_WINDOW_KIND_STAGE, nullptr);
        ASSERT_GE(w_, 0);
        vw_view_window_show(w_);
        vw_view_window_layer_maintain_do();
        // The cast holds because the function installed above made this window's object.
        win_ = static_cast<posing_window*>(vw_view_window_obj_get_f(w_));
        view_ = win_->view;
        ASSERT_FALSE(view_->skeleton_set_e(human_));
    }
    // The view was given human_ itself, so the views are closed before the figure is disposed.
    void TearDown() override {
        views_close();
        sk_skeleton_hndl_dispose(human_);
        FigureViewsFixture::TearDown();
    }
    // SetUp asks for the kind through this call, so a derived fixture can run on another screen by
    // overriding it.
    virtual hs_backend_kind backend() const { return HS_BACKEND_HEADLESS; }

    int16_t joint(const char* name) const { return skj_joint_id_get_by_name_f(human_, name); }
    // Selects the named joints alone.
    void select(std::initializer_list<const char*> names) {
        // An empty list gives a selection of no joints. The handle stays this helper's own and is
        // disposed once the view has taken the change.
        JTS_SELECTION_HNDL s = jts_joint_selection_create_f(human_);
        for (const char* name : names) jts_joint_selection_set(s, joint(name), true);
        ASSERT_FALSE(view_->joints_selection_change_e(s));
        jts_joint_selection_dispose(s);
    }
    gm_2d_point_type pivot(int16_t j) {
        gm_2d_point_type p{};
        view_->joint_pivot_point_2d_get(j, &p);
        return p;
    }
    gm_2d_point_type extent(int16_t j) {
        gm_2d_point_type p{};
        view_->joint_extent_point_2d_get(j, &p);
        return p;
    }
    // The joint's origin in IK world units.
    coord3 world(int16_t j) {
        // Goes in as a point in the joint's own space and comes back in world space, so zero
        // yields the joint's origin.
        coord3 p{};
        skel_locate(view_->ik_skel_get_f(), j, &p);
        return p;
    }
    static float distance(const coord3& a, const coord3& b) {
        return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
    }
    // Vertical first, as in gm_2d_point_type; the casts narrow to 16 bits.
    static gm_2d_point_type at(int v, int h) { return {int16_t(v), int16_t(h)}; }

    SK_SKELETON_HNDL human_{};
    int32_t w_ = -1;
    posing_window* win_ = nullptr;
    sev_skeleton_edit_view_class* view_ = nullptr;
};
