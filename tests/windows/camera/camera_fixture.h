// A dance document with its stage window open (the stage fixture) and animation views placed in
// that window, each rebound from the built-in renderer to a recording renderer, so tests read
// what the views ask of renderers. A probe item in the window records its children's messages.
#pragma once

#include <utility>
#include <vector>

#include "camera/animation_view.h"
#include "camera/camera_commands.h"
#include "camera/camera_window.h"
#include "camera/renderer_choice.h"
#include "render/recording_renderer.h"
#include "render/render_settings.h"
#include "stage/stage_fixture.h"
#include "view_framework/view_item.h"

// An item that keeps the messages its children send it.
class message_probe : public vic_view_item_class {
public:
    std::vector<std::pair<int32_t, intptr_t>> messages;
    std::vector<gm_2d_point_type> steps; // the points of the drag steps (message 3), copied
    int32_t childs_message_f(ve_view_class*, int32_t message, intptr_t value) override {
        messages.emplace_back(message, value);
        if (message == 3 && value) steps.push_back(*reinterpret_cast<const gm_2d_point_type*>(value));
        return 0;
    }
};

class CameraViewTest : public StageTest {
protected:
    void TearDown() override {
        // The views go with the window; the recording renderer must outlive them.
        if (window_ != -1) vw_view_window_dispose(window_);
        window_ = -1;
        StageTest::TearDown();
    }
    vwc_view_window_class* window() { return vw_view_window_obj_get_f(window_); }
    // A probe item filling the window's left part, parent of the views under test.
    message_probe* probe() {
        if (probe_) return probe_;
        probe_ = new message_probe;
        EXPECT_FALSE(probe_->init_view_item_e(window(), 80, 1000, 0, 0, 300, 400, 0, nullptr));
        return probe_;
    }
    // Binds the recording renderer in place of the view's built-in one; the calls start empty.
    void rebind(amv_animation_view_class* view) {
        ASSERT_NE(view, nullptr);
        if (llri_low_level_renderer_intf* built_in = view->renderer_get_f()) {
            built_in->exit_f();
            ric_release_chosen_renderer(built_in);
        }
        view->renderer_set(nullptr);
        renderer_.calls.clear();
        view->renderer_init_f(&renderer_);
    }
    // A view of the document 300 x 400 in the probe, on the recording renderer.
    amv_animation_view_class* view_make() {
        amv_animation_view_class* view =
            amv_animation_view_class::create_animation_view_f(probe(), 1, 0, 0, 300, 400, document_);
        rebind(view);
        return view;
    }

    recording_renderer renderer_;
    message_probe* probe_ = nullptr;
};

// The stage window with a camera window opened from it by Window > Camera Window, its view on
// the recording renderer.
class CameraWindow : public CameraViewTest {
protected:
    void SetUp() override {
        CameraViewTest::SetUp();
        ASSERT_EQ(cm_command_do_f(ACC_COMMAND_CAMERA_WINDOW, 0, window_, CM_PHASE_RUN), 1);
        camera_ = vw_view_window_find_f(document_, VW_WINDOW_KIND_CAMERA, -2, 1);
        ASSERT_NE(camera_, -1);
        rebind(view());
    }
    void TearDown() override {
        if (camera_ != -1 && vw_view_window_obj_get_f(camera_)) vw_view_window_dispose(camera_);
        CameraViewTest::TearDown();
    }
    acw_animation_camera_window_class* camera() { return acw_camera_window_get_f(camera_); }
    amv_animation_view_class* view() { return camera() ? camera()->animation_view_get_f() : nullptr; }
    DT_DATA_HNDL screen() { return rst_render_settings_dir_get_with_elements_f(document_, RST_ID_SCREEN); }

    int32_t camera_ = -1;
};
