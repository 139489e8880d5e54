// The built-in human figure in two skeleton views of a window on the SDL2 backend (offscreen
// driver), drawn through the event loop's update and saved as a PNG in the build folder: the
// outline style with the left arm selected, and the geometry style with pivot points marking the
// selected right leg, turned to show the depth of the parts.
#include "support/screen_shot.h"
#include "support/screenshot_path.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "view_framework/view_framework_reset.h"
#include "view_framework/view_windows.h"
#include "figure_drawing/skeleton_view.h"
#include "figure_drawing_fixture.h"
#include "figure_views_fixture.h"
#include "host/events/events.h"
#include "host/gfx2d/gfx2d.h"
#include "host/screen/screen.h"
#include "platform/event_loop.h"
#include "platform/window.h"
#include "skeleton/figure_files_fixture.h"
#include "skeleton/joint_data.h"
#include "skeleton/skeleton_joint_ranges.h"

namespace {

constexpr int kShotWidth = 800, kShotHeight = 600;

class two_figures_window : public vwc_view_window_class {
public:
    // Returns true on failure, so a view that can't be set up stops the loop. The views stand side
    // by side, from h 10 to 370 and from 380 to 740, inside a window 760 wide.
    bool create_e() override {
        for (int i = 0; i < 2; ++i) {
            views[i] = new skv_skeleton_view;
            const int16_t left = int16_t(10 + 370 * i);
            if (views[i]->init_skeleton_view_e(this, int16_t(i + 1), 20, 10, left, 450, int16_t(left + 360), nullptr))
                return true;
        }
        return false;
    }
    skv_skeleton_view* views[2]{};
};

class SkeletonViewScreenshot : public FigureViewsFixture {
protected:
    // The video driver must be in the environment before the screen opens, and the views are
    // opened only once there is a screen. If opening fails, the skip returns from here and the
    // test body doesn't run.
    void SetUp() override {
        figure_drawing_buffers_make();
        FigureFilesFixture::SetUp();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (hs_screen_open_e(HS_BACKEND_SDL, kShotWidth, kShotHeight, "skeleton views"))
            GTEST_SKIP() << hs_error_text_f();
        views_open();
    }
};

TEST_F(SkeletonViewScreenshot, TheHumanFigureInTwoSkeletonViews) {
    built_in_install();
    SK_SKELETON_HNDL human = hms_human_skeleton_get_f();
    ASSERT_TRUE(human);
    // The factory decides which class a new stage window gets. It is in place for this one
    // creation and cleared straight after, so later stage windows aren't built as
    // two_figures_window; the static_cast below relies on it.
    vwt_class_function_new_install(VW_WINDOW_KIND_STAGE,
                                   []() -> vwc_view_window_class* { return new two_figures_window; });
    const gm_2d_rect_type frame{60, 20, 560, 780};
    const int32_t w = vw_view_window_create_f(VW_WINDOW_KIND_STAGE, -1, &frame, 0, "Skeleton views");
    vwt_class_function_new_install(VW_WINDOW_KIND_STAGE, nullptr);
    ASSERT_GE(w, 0);
    vw_view_window_show(w);
    vw_view_window_layer_maintain_do();
    auto* win = static_cast<two_figures_window*>(vw_view_window_obj_get_f(w));

    for (skv_skeleton_view* view : win->views) ASSERT_FALSE(view->skeleton_set_e(human));
    // A pose: arms out, the right knee raised; the second view turned a little.
    SJV_VALUES_HNDL pose = win->views[0]->joints_values_get_duplicate_f();
    ASSERT_TRUE(pose);
    const struct {
        const char* name;
        int16_t axis;
        float degrees;
    } turns[] = {{"Right Upper Arm", 2, -30},
                 {"Left Upper Arm", 2, 30},
                 {"Left Forearm", 2, 40},
                 {"Right Thigh", 0, -45},
                 {"Right Shin", 0, 60}};
    for (const auto& t : turns) {
        uq_quaternion q{};
        const float radians = t.degrees * 0.017453292f;
        // Axis 0 turns about x and any other number about z, so rows may only use 0 and 2. Degrees
        // become radians first: -45 gives about -0.785.
        t.axis == 0 ? uq_rotatex(&q, radians) : uq_rotatez(&q, radians);
        sjv_joint_orientation_set(pose, skj_joint_id_get_by_name_f(human, t.name), &q);
    }
    for (skv_skeleton_view* view : win->views) ASSERT_FALSE(view->joints_values_change_e(pose, nullptr));
    sjv_joints_values_dispose(pose);
    // The first view gets a single joint and the second a selection of three, which covers both
    // ways of selecting.
    win->views[0]->joint_selected_set(skj_joint_id_get_by_name_f(human, "Left Upper Arm"));
    JTS_SELECTION_HNDL leg = jts_joint_selection_create_f(human);
    for (const char* name : {"Right Thigh", "Right Shin", "Right Foot"})
        jts_joint_selection_set(leg, skj_joint_id_get_by_name_f(human, name), true);
    ASSERT_FALSE(win->views[1]->joints_selection_set_e(leg));
    jts_joint_selection_dispose(leg);
    win->views[1]->drawing_style_set(SKD_STYLE_GEOMETRY | SKD_STYLE_PIVOT_POINTS);
    win->views[1]->rotate_set(-25.0f, 1);
    win->views[1]->rotate_set(15.0f, 0);
    // Both angles are set before this single call tells the view that its rotation changed.
    win->views[1]->view_changed(nullptr, V3C_CHANGE_ROTATION);

    // The order matters: the window is touched, the event loop's updates draw it, and only after
    // presenting are the pixels read back.
    vw_view_window_touch(w, nullptr);
    zv_updates_run(20);
    hs_screen_present();
    ASSERT_FALSE(em_error_occurred_f());

    std::vector<uint32_t> shot(size_t(kShotWidth) * kShotHeight, 0);
    ASSERT_FALSE(hs_screen_read_back_e(reinterpret_cast<uint8_t*>(shot.data()), kShotWidth * 4));
    const std::string path = zv_screenshot_path("skeleton_view_human.png");
    // The surface only points at shot's pixels, so shot has to outlive the write.
    hg_surface surface{kShotWidth, kShotHeight, kShotWidth * 4, reinterpret_cast<uint8_t*>(shot.data())};
    EXPECT_TRUE(hg_png_write(path.c_str(), &surface)) << path;

    // Each figure lies whole inside its view, and each view shows it.
    gm_2d_rect_type content{};
    vw_view_window_screen_rect_get(w, &content);
    for (skv_skeleton_view* view : win->views) {
        gm_2d_rect_type item{}, figure{};
        view->bounds_get(&item);
        ASSERT_TRUE(view->contents_bounds_get_f(0, &figure));
        EXPECT_GE(figure.top, item.top);
        EXPECT_LE(figure.bottom, item.bottom);
        EXPECT_GE(figure.left, item.left);
        EXPECT_LE(figure.right, item.right);
        EXPECT_GT(figure.bottom - figure.top, (item.bottom - item.top) / 2) << "fitted to the view";
        int ink = 0;
        for (int v = item.top; v < item.bottom; ++v)
            for (int h = item.left; h < item.right; ++h) {
                // Bounds are in window coordinates while the shot covers the screen, so the
                // content's corner is added to both; the mask drops the top byte and leaves 24
                // bits of colour.
                const uint32_t pixel =
                    shot[size_t(content.top + v) * kShotWidth + size_t(content.left + h)] & 0xFFFFFFu;
                // Adds 1 for a pixel that is neither white nor 0xCCCCCC. Each view is laid out 360
                // by 440, or 158,400 pixels, so 500 is a low bar that a view filled with just
                // those two colours still fails.
                ink += pixel != 0xFFFFFFu && pixel != 0xCCCCCCu;
            }
        EXPECT_GT(ink, 500);
    }
}

} // namespace
