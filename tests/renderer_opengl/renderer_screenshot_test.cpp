// The built-in human figure rendered by the built-in renderer at 640 x 480 into a view window of
// the SDL2 backend (offscreen driver): each joint's part under its placement for a pose, as the
// figure submitters hand them over. Saved as a PNG in the build folder for inspection.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "classes/view_framework_reset.h"
#include "host/events/events.h"
#include "host/gfx2d/gfx2d.h"
#include "host/screen/screen.h"
#include "platform/window.h"
#include "renderer_opengl/renderer_opengl.h"
#include "skeleton/figure_files_fixture.h"
#include "skeleton/joint.h"
#include "skeleton/joint_data.h"
#include "skeleton/joint_values.h"
#include "skeleton/skeleton_geometry.h"

namespace {

constexpr int16_t kWidth = 640, kHeight = 480;

// Opens the screen, events, window manager and views in that order, each resting on the ones
// before, and closes them in reverse. When no screen can be opened the test is skipped.
class RendererScreenshot : public FigureFilesFixture {
protected:
    void SetUp() override {
        FigureFilesFixture::SetUp();
        // Has to be set before the screen opens, because SDL reads the variable when its video
        // starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (hs_screen_open_e(HS_BACKEND_SDL, 800, 600, "renderer")) GTEST_SKIP() << "no SDL video: " << hs_error_text_f();
        screen_ = true;
        he_events_initialize();
        ASSERT_FALSE(wm_initialize());
        vw_initialize();
        vw_view_framework_install();
    }
    void TearDown() override {
        // TearDown runs after a skip as well; the flag keeps it from closing layers that were
        // never opened.
        if (screen_) {
            view_framework_reset();
            wm_cleanup();
            he_events_close();
            hs_screen_close();
        }
        FigureFilesFixture::TearDown();
    }
    bool screen_ = false;
};

TEST_F(RendererScreenshot, TheHumanFigureAt640By480) {
    built_in_install();
    SK_SKELETON_HNDL human = hms_human_skeleton_get_f();
    ASSERT_TRUE(human);

    // Stage windows are made as plain view windows here, so only the renderer's drawing fills the
    // content.
    vwt_class_function_new_install(VW_WINDOW_KIND_STAGE, []() -> vwc_view_window_class* { return new vwc_view_window_class; });
    // The order is top, left, bottom, right, so height is added to 60 and width to 40.
    const gm_2d_rect_type content{60, 40, int16_t(60 + kHeight), int16_t(40 + kWidth)};
    const int32_t window = vw_view_window_create_f(VW_WINDOW_KIND_STAGE, -1, &content, 0, "Camera");
    ASSERT_GE(window, 0);
    vw_view_window_show(window);
    EventRecord event{};
    // Lets the new window handle its pending updates before the renderer takes the view; it ends
    // when none is left, or after 20.
    for (int i = 0; i < 20 && he_event_next_wait_f(HE_UPDATE_MASK, &event, 1, nullptr); ++i) ev_event_dispatch_f(&event, 0);
    vwc_view_window_class* view = vw_view_window_obj_get_f(window);

    rgl_renderer_opengl_class* renderer = rgl_renderer_opengl_create_f();
    ASSERT_EQ(renderer->initialize_f(), LLR_DONE);
    ASSERT_EQ(renderer->view_set_f(view), LLR_DONE);

    SJV_VALUES_HNDL pose = arms_out_knee_raised(human);
    skg_skeleton_joint_transform_type* placed = skg_skeleton_geometry_joint_transforms_create_f(human, pose, 1);
    ASSERT_TRUE(placed);
    const int16_t joints = skj_joint_count_get_f(human);
    // Part points are 2.14 units of the figure's unitized size, as the figure submitters scale them.
    const float per_meter = sk_skeleton_units_per_meter_get_f(human);
    // A 2.14 fixed-point 1.0 is 16384, hence the division. With 2 units per meter the first factor
    // is 1 / 32768; a figure reporting 0 units per meter gets 1 instead of a division by zero.
    const float scale = (per_meter == 0 ? 1.0f : 1.0f / 16384.0f / per_meter) * sk_skeleton_unitize_scale_factor_get_f(human);
    float low = 1e9f, high = -1e9f;
    for (int16_t j = 0; j < joints; ++j) {
        // Row 3 of a transform holds the translation, and its element 1 the height. This measures
        // joint origins, not the surfaces of the parts, which may reach further; the 1.15 below
        // leaves room for them.
        low = std::min(low, placed[j].transform[3][1]);
        high = std::max(high, placed[j].transform[3][1]);
    }
    const float tall = (high - low) * 1.15f;

    // The camera a little above and to the side; the lights of a camera view.
    renderer->camera_translate_f(LLR_AXIS_Y, -(low + high) / 2);
    // For origins from 0 to 1.6 the scene is lowered by 0.8 to centre it, tall is 1.84, and the
    // scene moves back by 2.3.
    renderer->camera_translate_f(LLR_AXIS_Z, -tall * 1.25f);
    renderer->camera_rotate_f(LLR_AXIS_X, 8);
    renderer->camera_rotate_f(LLR_AXIS_Y, 30);
    const colour4f white{1, 1, 1, 1};
    coord3 key{-0.4f, -0.6f, -1}, fill{1, 0.2f, 0.5f};
    EXPECT_EQ(renderer->ambient_light_create_f(0.15f, &white), LLR_DONE);
    EXPECT_EQ(renderer->dir_light_create_f(0.8f, &white, &key, 0), LLR_DONE);
    EXPECT_EQ(renderer->dir_light_create_f(0.3f, &white, &fill, 0), LLR_DONE);

    renderer->color_background_set({0.55f, 0.62f, 0.72f, 1});
    ASSERT_EQ(renderer->rendering_start_f(), LLR_DONE);
    DT_DATA_HNDL colours = skj_skeleton_joints_color_table_get_f(human);
    int32_t drawn = 0;
    for (int16_t j = 0; j < joints; ++j) {
        O3_OBJECT_3D_HNDL part = skj_joint_object_3d_get_f(human, j);
        if (!part) continue;
        // The lookup reports nothing that is tested here, so a joint whose colour it does not
        // write is drawn in this grey.
        gm_color_type c{0xB000, 0xB000, 0xB000, 0};
        skj_joint_color_table_entry_get(human, j, colours, &c);
        renderer->color_diffuse_set({c.red / 65535.0f, c.green / 65535.0f, c.blue / 65535.0f, 1});
        renderer->id_set(j);
        // The group confines the matrix to this part; without it each joint's placement would add
        // to the previous ones.
        renderer->group_begin_f();
        renderer->matrix_transform_f(&placed[j].transform[0][0]);
        // The comparison adds 1 for each part the renderer accepted.
        drawn += renderer->object_3d_submit_f(part, nullptr, scale) == LLR_DONE;
        renderer->group_end_f();
    }
    renderer->id_clear();
    EXPECT_EQ(renderer->rendering_stop_f(), LLR_DONE);
    EXPECT_GT(drawn, 30);

    // The pixels are read after rendering_stop_f, from the host window behind the view.
    const hs_surface* shown = hs_window_content_surface_get_f(wm_window_ptr_get_f(int16_t(view->window_id_get_f()))->host_window);
    ASSERT_EQ(shown->width, kWidth);
    ASSERT_EQ(shown->height, kHeight);
    const std::string path = (std::filesystem::current_path() / "renderer_opengl_human_figure.png").string();
    // Only describes the window's own pixels, with their stride; nothing is copied.
    hg_surface image{shown->width, shown->height, shown->stride, shown->pixels};
    EXPECT_TRUE(hg_png_write(path.c_str(), &image)) << path;

    // The figure stands in the middle on the background, about as tall as the frame's middle.
    const auto pixel = [&](int h, int v) {
        // The mask drops the top byte, so two pixels compare by their colour bits alone.
        return *reinterpret_cast<const uint32_t*>(shown->pixels + size_t(v) * shown->stride + size_t(h) * 4) & 0xffffffu;
    };
    // The corner pixel serves as the background, which requires that the figure does not reach it.
    const uint32_t background = pixel(2, 2);
    // With no figure pixel at all, bottom - top is -1 - 480 = -481, and the height check fails.
    int top = kHeight, bottom = -1, figure = 0;
    for (int v = 0; v < kHeight; ++v)
        for (int h = 0; h < kWidth; ++h)
            if (pixel(h, v) != background) {
                top = std::min(top, v);
                bottom = std::max(bottom, v);
                ++figure;
            }
    // 640 * 480 / 30 is 10240 pixels, and the next check asks for more than 240 rows between top
    // and bottom.
    EXPECT_GT(figure, kWidth * kHeight / 30);
    EXPECT_GT(bottom - top, kHeight / 2);
    EXPECT_LT(bottom - top, kHeight);

    mm_pointer_dispose(reinterpret_cast<char*>(placed));
    sjv_joints_values_dispose(pose);
    // The renderer goes before TearDown closes the window it draws into.
    renderer->exit_f();
    renderer->reference_release_f();
}

} // namespace
