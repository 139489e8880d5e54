// The built-in human figure in a test window on the SDL2 backend (offscreen driver): a posing view
// before a drag, one after a scripted drag of the right hand (a chain drag of the arm, shown through
// the joint tracker), and a framed joint selection view with the hand selected, saved as a PNG.
#include "support/screen_shot.h"
#include "support/screenshot_path.h"
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "figure_drawing/joint_selection_view.h"
#include "figure_drawing_fixture.h"
#include "figure_views_fixture.h"
#include "host/events/events.h"
#include "host/gfx2d/gfx2d.h"
#include "host/screen/screen.h"
#include "ik_skel/ik_handle.h"
#include "platform/event_loop.h"
#include "platform/window.h"
#include "skeleton/figure_files_fixture.h"
#include "skeleton/human_skeleton.h"
#include "skeleton/joint_data.h"
#include "view_framework/view_framework_reset.h"
#include "view_framework/view_windows.h"

namespace {

// The screen, the read-back buffer and the PNG surface are all sized from these, so the three
// agree.
constexpr int kPosingShotWidth = 800, kPosingShotHeight = 600;

class posing_views_window : public vwc_view_window_class {
public:
    bool create_e() override {
        // Each view is 240 wide with a gap of 10: i = 0 spans 10 to 250, i = 1 spans 260 to 500.
        // The framed view then starts at 520. The first failure returns true and leaves the later
        // pointers null.
        for (int i = 0; i < 2; ++i) {
            views[i] = new sev_skeleton_edit_view_class;
            const int16_t left = int16_t(10 + 250 * i);
            if (!views[i] || views[i]->init_skeleton_edit_view_e(this, int16_t(i + 1), 20, 10, left, 470,
                                                                 int16_t(left + 240), nullptr))
                return true;
        }
        framed =
            jsv_joint_selection_view::create_joint_selection_view_f(this, 3, JSV_ITEM_KIND, 10, 520, 470, 750, nullptr);
        return framed == nullptr;
    }
    sev_skeleton_edit_view_class* views[2]{};
    jsv_joint_selection_view* framed{};
};

class PosingViewScreenshot : public FigureViewsFixture {
protected:
    // The driver name is set before the screen opens, since SDL reads it when its video part
    // starts. A machine where SDL cannot open a screen skips the test instead of failing it, and
    // views_open is then not reached.
    void SetUp() override {
        figure_drawing_buffers_make();
        FigureFilesFixture::SetUp();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (hs_screen_open_e(HS_BACKEND_SDL, kPosingShotWidth, kPosingShotHeight, "posing views"))
            GTEST_SKIP() << hs_error_text_f();
        views_open();
    }
};

TEST_F(PosingViewScreenshot, TheHumanFigureBeforeAndAfterADragOfTheRightHand) {
    built_in_install();
    SK_SKELETON_HNDL human = dt_data_duplicate_f(hms_human_skeleton_get_f());
    ASSERT_TRUE(human);
    vwt_class_function_new_install(VW_WINDOW_KIND_STAGE,
                                   []() -> vwc_view_window_class* { return new posing_views_window; });
    const gm_2d_rect_type frame{50, 20, 540, 780};
    const int32_t w = vw_view_window_create_f(VW_WINDOW_KIND_STAGE, -1, &frame, 0, "Posing views");
    vwt_class_function_new_install(VW_WINDOW_KIND_STAGE, nullptr);
    ASSERT_GE(w, 0);
    vw_view_window_show(w);
    vw_view_window_layer_maintain_do();
    auto* win = static_cast<posing_views_window*>(vw_view_window_obj_get_f(w));
    sev_skeleton_edit_view_class* views[3] = {win->views[0], win->views[1], win->framed};
    // All three views show the same figure from the same angle, each with a floor of its own. That
    // lets the undragged first view serve later as the "before" picture of the second.
    for (sev_skeleton_edit_view_class* view : views) {
        ASSERT_FALSE(view->skeleton_set_e(human));
        SF_STAGE_FLOOR_HNDL floor = sf_stage_floor_create_f();
        ASSERT_TRUE(floor);
        (*floor.as<SF_STAGE_FLOOR_TYPE>())->stage_width = 2.0f;
        (*floor.as<SF_STAGE_FLOOR_TYPE>())->stage_depth = 2.0f;
        view->stage_floor_set(floor);
        view->rotate_set(-20.0f, 1);
        view->rotate_set(12.0f, 0);
        // Reported once, after both turns are set.
        view->view_changed(nullptr, V3C_CHANGE_ROTATION);
    }
    const int16_t hand = skj_joint_id_get_by_name_f(human, "Right Hand");
    // Upper arm, forearm and hand form the chain that the drag bends. The selection is needed by
    // the dragged view alone; the framed view gets just the hand.
    JTS_SELECTION_HNDL arm = jts_joint_selection_create_f(human);
    for (const char* name : {"Right Upper Arm", "Right Forearm", "Right Hand"})
        jts_joint_selection_set(arm, skj_joint_id_get_by_name_f(human, name), true);
    sev_skeleton_edit_view_class* dragged = win->views[1];
    ASSERT_FALSE(dragged->joints_selection_change_e(arm));
    jts_joint_selection_dispose(arm);
    win->framed->joint_selected_set(hand);

    vw_view_window_touch(w, nullptr);
    // Gets the views drawn before the drag. No further update is run before the picture is read,
    // so what changes on the screen after this comes from the tracker.
    zv_updates_run(20);

    // The drag: the hand taken at its end and raised out to the side in 20 steps, staying in the
    // view (the hand is where the pointer goes).
    gm_2d_point_type grab{}, shoulder{};
    dragged->joint_extent_point_2d_get(hand, &grab);
    dragged->joint_pivot_point_2d_get(skj_joint_id_get_by_name_f(human, "Right Upper Arm"), &shoulder);
    // The tracker is started before the chain and ended after it, and joint_track follows each
    // chain step to show the new pose.
    ASSERT_TRUE(dragged->start_joint_tracker());
    ASSERT_TRUE(dragged->ik_chain_start_f(&grab, hand));
    // Seven tenths of the distance on screen from shoulder to grab point, so the target stays well
    // within the arm's length and the elbow has to bend.
    const double reach = 0.7 * std::hypot(grab.h - shoulder.h, grab.v - shoulder.v);
    for (int step = 1; step <= 20; ++step) {
        // 4 degrees a step, measured from straight down. Step 20 is at 80 degrees: cos 80 = 0.17
        // and sin 80 = 0.98, so the target ends 17% of the reach below the shoulder and 98% of it
        // to the left. Vertical coordinates grow downwards.
        const double out = step * 4.0 * std::numbers::pi / 180.0;
        const gm_2d_point_type to{int16_t(shoulder.v + reach * std::cos(out)),
                                  int16_t(shoulder.h - reach * std::sin(out))};
        dragged->ik_chain_step(&to);
        dragged->joint_track();
    }
    EXPECT_TRUE(dragged->ik_chain_end_f());
    dragged->end_joint_tracker();
    // Presented first, so that the read-back below sees the finished frame.
    hs_screen_present();
    ASSERT_FALSE(em_error_occurred_f());

    // One 32-bit value per pixel, which makes a row kPosingShotWidth * 4 bytes.
    std::vector<uint32_t> shot(size_t(kPosingShotWidth) * kPosingShotHeight, 0);
    ASSERT_FALSE(hs_screen_read_back_e(reinterpret_cast<uint8_t*>(shot.data()), kPosingShotWidth * 4));
    const std::string path = zv_screenshot_path("posing_view_drag.png");
    // Borrows the memory of shot and copies nothing, so shot must outlive it.
    hg_surface surface{kPosingShotWidth, kPosingShotHeight, kPosingShotWidth * 4,
                       reinterpret_cast<uint8_t*>(shot.data())};
    EXPECT_TRUE(hg_png_write(path.c_str(), &surface)) << path;

    // The dragged hand went up and out; the other view's hand stayed.
    gm_2d_point_type before{}, after{};
    // Asked of the view that was not dragged, which still holds the starting pose.
    win->views[0]->joint_pivot_point_2d_get(hand, &before);
    dragged->joint_pivot_point_2d_get(hand, &after);
    EXPECT_LT(after.v, before.v - 50);
    gm_2d_rect_type content{};
    vw_view_window_screen_rect_get(w, &content);
    // Counts the pixels in a 7 x 7 square around p that differ from 0xCCCCCC; the mask drops the
    // top byte. p is window-local, hence the added content corner. It must lie at least 3 pixels
    // inside the shot, since the index is not checked.
    auto ink_at = [&](gm_2d_point_type p) {
        int ink = 0;
        for (int dv = -3; dv <= 3; ++dv)
            for (int dh = -3; dh <= 3; ++dh)
                ink += (shot[size_t(content.top + p.v + dv) * kPosingShotWidth + size_t(content.left + p.h + dh)] &
                        0xFFFFFFu) != 0xCCCCCCu;
        return ink;
    };
    // More than 3 of the 49 pixels have to differ, so a stray dot does not pass for a hand.
    EXPECT_GT(ink_at(after), 3) << "the tracker showed the hand where it went";
    EXPECT_GT(ink_at(before), 3);
    sk_skeleton_hndl_dispose(human);
}

} // namespace
