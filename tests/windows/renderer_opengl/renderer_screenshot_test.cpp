// The built-in human figure on the default stage floor, rendered by the built-in renderer at
// 640 x 480 into a view window of the SDL2 backend (offscreen driver), as a camera view draws a
// dance: one dancer posed by a body key, the whole frame handed over by the dance frame
// submitter. Saved as a PNG in the build folder for inspection.
#include "support/screen_shot.h"
#include "support/screenshot_path.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "view_framework/view_framework_reset.h"
#include "dance/dance.h"
#include "dance/dance_selection.h"
#include "dance/dancer.h"
#include "dance/stage_floor.h"
#include "host/events/events.h"
#include "host/gfx2d/gfx2d.h"
#include "host/screen/screen.h"
#include "platform/graphics_manager.h"
#include "platform/window.h"
#include "render/animation_submit.h"
#include "renderer_opengl/renderer_opengl.h"
#include "skeleton/figure_files_fixture.h"

namespace {

constexpr int16_t kWidth = 640, kHeight = 480;
// The camera: eye height and distance from the dancer's spot (metres), looking down a little,
// turned a little about the figure so that its raised knee shows.
constexpr float kEyeHeight = 1.2f, kDistance = 3.4f, kTilt = 8, kTurn = -35;

class RendererScreenshot : public FigureFilesFixture {
protected:
    void SetUp() override {
        FigureFilesFixture::SetUp();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (hs_screen_open_e(HS_BACKEND_SDL, 800, 600, "renderer"))
            GTEST_SKIP() << "no SDL video: " << hs_error_text_f();
        screen_ = true;
        he_events_initialize();
        ASSERT_FALSE(wm_initialize());
        vw_initialize();
        vw_view_framework_install();
        gm_skeleton_services_install();
    }
    void TearDown() override {
        if (screen_) {
            view_framework_reset();
            wm_cleanup();
            he_events_close();
            hs_screen_close();
        }
        FigureFilesFixture::TearDown();
    }
    // The dance's frame 0 (only the dancers of `shown` when given), read back top row first.
    std::vector<uint32_t> frame(int32_t dance, DT_DATA_HNDL shown = nullptr) {
        auto* submit = new asb_animation_submit_class(renderer_, dance, shown, nullptr);
        submit->current_frame_set(0);
        EXPECT_TRUE(submit->submit_f());
        submit->dispose();
        std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
        for (int v = 0; v < kHeight; ++v)
            for (int h = 0; h < kWidth; ++h)
                pixels[size_t(v) * kWidth + h] =
                    *reinterpret_cast<const uint32_t*>(shown_->pixels + size_t(v) * shown_->stride + size_t(h) * 4) &
                    0xffffffu;
        return pixels;
    }
    bool screen_ = false;
    rgl_renderer_opengl_class* renderer_ = nullptr;
    const hs_surface* shown_ = nullptr;
};

TEST_F(RendererScreenshot, TheHumanFigureOnTheDefaultStageFloorAt640By480) {
    built_in_install();
    ASSERT_TRUE(hms_human_skeleton_get_f());
    int32_t dance = -1;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_GENERIC, &dance));
    dc_document_data_hndl_set(dance, dn_dance_create_f(dance));
    DT_DATA_HNDL dancer = dn_dancer_add_f(dance, nullptr);
    ASSERT_TRUE(dancer);
    SJV_VALUES_HNDL pose = arms_out_knee_raised(dr_dancer_skeleton_get_f(dancer));
    ASSERT_FALSE(dr_dancer_key_body_angles_assume_e(dancer, 0, 1, pose, nullptr));
    sjv_joints_values_dispose(pose);

    vwt_class_function_new_install(VW_WINDOW_KIND_STAGE,
                                   []() -> vwc_view_window_class* { return new vwc_view_window_class; });
    const gm_2d_rect_type content{60, 40, int16_t(60 + kHeight), int16_t(40 + kWidth)};
    const int32_t window = vw_view_window_create_f(VW_WINDOW_KIND_STAGE, -1, &content, 0, "Camera");
    ASSERT_GE(window, 0);
    vw_view_window_show(window);
    zv_updates_run(20);
    vwc_view_window_class* view = vw_view_window_obj_get_f(window);

    renderer_ = rgl_renderer_opengl_create_f();
    ASSERT_EQ(renderer_->initialize_f(), LLR_DONE);
    ASSERT_EQ(renderer_->view_set_f(view), LLR_DONE);
    renderer_->camera_translate_f(LLR_AXIS_Y, -kEyeHeight);
    renderer_->camera_translate_f(LLR_AXIS_Z, -kDistance);
    renderer_->camera_rotate_f(LLR_AXIS_X, kTilt);
    renderer_->camera_rotate_f(LLR_AXIS_Y, kTurn);
    // The lights of a camera view: ambient, a key light from above left and a weaker fill.
    const colour4f white{1, 1, 1, 1};
    coord3 key{-0.4f, 0.8f, -1}, fill{1, 0.3f, -0.5f};
    EXPECT_EQ(renderer_->ambient_light_create_f(0.25f, &white), LLR_DONE);
    EXPECT_EQ(renderer_->dir_light_create_f(0.8f, &white, &key, 0), LLR_DONE);
    EXPECT_EQ(renderer_->dir_light_create_f(0.3f, &white, &fill, 0), LLR_DONE);
    shown_ = hs_window_content_surface_get_f(wm_window_ptr_get_f(int16_t(view->window_id_get_f()))->host_window);
    ASSERT_EQ(shown_->width, kWidth);
    ASSERT_EQ(shown_->height, kHeight);

    DT_DATA_HNDL nobody = dn_dance_selection_create_f();
    const std::vector<uint32_t> floor_only = frame(dance, nobody);
    dt_data_dispose(nobody);
    const std::vector<uint32_t> whole = frame(dance);
    const std::string path = zv_screenshot_path("renderer_opengl_human_figure.png");
    hg_surface image{shown_->width, shown_->height, shown_->stride, shown_->pixels};
    EXPECT_TRUE(hg_png_write(path.c_str(), &image)) << path;

    // Above the horizon the background; below it the lit floor, of another colour.
    const uint32_t sky = whole[size_t(2) * kWidth + 2];
    const gm_color_type back = (*dn_dance_stage_floor_get_f(dance).as<SF_STAGE_FLOOR_TYPE_STRUCT>())->background_color;
    EXPECT_NEAR(int(sky >> 16 & 0xff), back.red >> 8, 2);
    EXPECT_NEAR(int(sky & 0xff), back.blue >> 8, 2);
    int floor = 0;
    for (int h = 0; h < kWidth; ++h) floor += whole[size_t(kHeight - 2) * kWidth + h] != sky;
    EXPECT_GT(floor, kWidth / 3) << "the floor fills the bottom of the frame";

    // The figure is what the dancer adds to the floor: upright in the middle, its lowest point
    // where the dancer's spot on the floor is seen, its top about a figure's height above.
    int top = kHeight, bottom = -1, left = kWidth, right = -1, figure = 0;
    for (int v = 0; v < kHeight; ++v)
        for (int h = 0; h < kWidth; ++h)
            if (whole[size_t(v) * kWidth + h] != floor_only[size_t(v) * kWidth + h]) {
                top = std::min(top, v), bottom = std::max(bottom, v);
                left = std::min(left, h), right = std::max(right, h);
                ++figure;
            }
    ASSERT_GT(figure, kWidth * kHeight / 40);
    const double focal = kHeight / 2 / std::tan(57.29578 / 2 * 0.017453292519943295);
    const auto row_of = [&](double y) { // a point of the dancer's vertical axis, y metres up
        const double t = kTilt * 0.017453292519943295;
        const double eye_y = y * std::cos(t) - kEyeHeight, depth = kDistance - y * std::sin(t);
        return kHeight / 2 - focal * eye_y / depth;
    };
    const double tall = sk_skeleton_default_height_get_f(dr_dancer_skeleton_get_f(dancer));
    // The toes reach a little towards the camera, so they are seen a little below the spot.
    EXPECT_GE(bottom, row_of(0) - 4) << "the feet on the floor, not sunk into it";
    EXPECT_LE(bottom, row_of(0) + kHeight / 16.0) << "the feet on the floor, not above it";
    EXPECT_NEAR(top, row_of(tall), kHeight / 12.0) << "the head up";
    EXPECT_NEAR((left + right) / 2, kWidth / 2, kWidth / 10);

    // Anti-aliased, as a camera window draws by default: pixels along the edges take shades
    // between their sides', the rest stays as it was.
    renderer_->parameter_set_f(RGL_PARAMETER_ANTI_ALIASING, 1);
    const std::vector<uint32_t> smoothed = frame(dance);
    const std::string smoothed_path = zv_screenshot_path("renderer_opengl_human_figure_antialiased.png");
    EXPECT_TRUE(hg_png_write(smoothed_path.c_str(), &image)) << smoothed_path;
    const auto far_apart = [](uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16})
            if (std::abs(int(a >> shift & 0xff) - int(b >> shift & 0xff)) > 24) return true;
        return false;
    };
    int changed = 0;
    for (size_t i = 0; i < whole.size(); ++i) changed += far_apart(smoothed[i], whole[i]);
    EXPECT_GT(changed, kWidth / 2) << "the edges are shaded";
    EXPECT_LT(changed, figure / 2) << "only the edges change";

    renderer_->exit_f();
    renderer_->reference_release_f();
}

} // namespace
