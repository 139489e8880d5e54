// Two dancers in a camera window opened from the stage window, rendered by the built-in OpenGL
// renderer on the SDL2 backend (offscreen driver) and saved as a PNG in the build folder.
#include "support/screen_shot.h"
#include "support/screenshot_path.h"
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "camera/camera_commands.h"
#include "camera/camera_window.h"
#include "camera/renderer_dialog.h"
#include "camera/texture_dialog.h"
#include "dance/stage_floor.h"
#include "stage_maker/stage_maker.h"
#include "external_code_interface/filter_registry.h"
#include "graphics_filters/graphics_filters.h"
#include "host/image/image.h"
#include "platform/dialog_script.h"
#include "render/render_settings.h"
#include "view_framework/popup_menus.h"
#include "host/gfx2d/gfx2d.h"
#include "stage/stage_fixture.h"

namespace {

class CameraScreenshot : public StageTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        StageTest::SetUp();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
    // The screen after the window's updates, saved under the name.
    std::vector<uint32_t> shot_save(const char* name) {
        zv_updates_run(20);
        std::vector<uint32_t> shot = zv_screen_shot(kWidth, kHeight, name);
        return shot;
    }
};

// Pictures are read through the image filters, as the program registers them at start.
class DialogScreenshot : public CameraScreenshot, public TempFolder {
protected:
    void SetUp() override {
        CameraScreenshot::SetUp();
        qtg_import_file_formats_register_f();
    }
    void TearDown() override {
        flt_filter_registry_dispose();
        CameraScreenshot::TearDown();
    }
};

TEST_F(CameraScreenshot, TwoDancersOnTheStage) {
    dancer_add(-0.6f, 0.0f);
    dancer_add(0.6f, 0.5f);
    ASSERT_EQ(cm_command_do_f(177, 0, window_, CM_PHASE_RUN), 1);
    const int32_t camera = vw_view_window_find_f(document_, VW_WINDOW_KIND_CAMERA, -2, 1);
    ASSERT_NE(camera, -1);
    ASSERT_FALSE(em_error_occurred_f());
    vw_view_window_touch(camera, nullptr);
    zv_updates_run(20);
    hs_screen_present();

    std::vector<uint32_t> shot(size_t(kWidth) * kHeight, 0);
    ASSERT_FALSE(hs_screen_read_back_e(reinterpret_cast<uint8_t*>(shot.data()), kWidth * 4));
    const std::string path = zv_screenshot_path("camera_two_dancers.png");
    hg_surface surface{kWidth, kHeight, kWidth * 4, reinterpret_cast<uint8_t*>(shot.data())};
    EXPECT_TRUE(hg_png_write(path.c_str(), &surface)) << path;

    // The view is rendered: its middle is not one flat colour.
    gm_2d_rect_type content{};
    vw_view_window_screen_rect_get(camera, &content);
    bool varied = false;
    const uint32_t first = shot[size_t(content.top + 20) * kWidth + size_t(content.left + 20)] & 0xFFFFFFu;
    for (int v = content.top + 20; v < content.bottom - 20 && !varied; v += 4)
        for (int h = content.left + 20; h < content.right - 20 && !varied; h += 4)
            varied = (shot[size_t(v) * kWidth + size_t(h)] & 0xFFFFFFu) != first;
    EXPECT_TRUE(varied);
    vw_view_window_dispose(camera);
}

// A size left in the stage maker builds the floor anew and the camera shows it; Cancel puts
// the floor back, and the camera must show it as it was, not the abandoned floor.
TEST_F(CameraScreenshot, ACancelledStageMakerLeavesTheCameraShowingTheFloorAsItWas) {
    ASSERT_EQ(cm_command_do_f(177, 0, window_, CM_PHASE_RUN), 1);
    const int32_t camera = vw_view_window_find_f(document_, VW_WINDOW_KIND_CAMERA, -2, 1);
    ASSERT_NE(camera, -1);
    gm_2d_rect_type content{};
    vw_view_window_screen_rect_get(camera, &content);
    const auto differing = [&](const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        int count = 0;
        for (int v = content.top; v < content.bottom - 16; ++v)
            for (int h = content.left; h < content.right - 16; ++h)
                count +=
                    (a[size_t(v) * kWidth + size_t(h)] & 0xFFFFFFu) != (b[size_t(v) * kWidth + size_t(h)] & 0xFFFFFFu);
        return count;
    };
    vw_view_window_touch(camera, nullptr);
    const std::vector<uint32_t> before = shot_save("camera_floor_before_stage_maker.png");
    smc_stage_maker_class* maker = smc_stage_maker_class::create_f(dn_dance_stage_floor_get_f(document_), document_);
    ASSERT_NE(maker, nullptr);
    maker->item_string_set_e(SMC_ITEM_WIDTH, "3");
    maker->child_find_f(SMC_ITEM_WIDTH)->parent_message_send_f(0, 0);
    vw_view_window_touch(camera, nullptr);
    EXPECT_GT(differing(before, shot_save("camera_floor_3_metres.png")), 1000) << "the narrow floor is shown";
    // Escape, as the desktop brings it to the dialog.
    for (SDL_Event e : {sdl_key_event(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE),
                        sdl_key_event(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, SDL_KEYUP)})
        SDL_PushEvent(&e);
    EXPECT_EQ(maker->modal_handle_f(), DIC_ITEM_CANCEL);
    maker->dispose();
    vw_view_window_touch(camera, nullptr);
    EXPECT_LT(differing(before, shot_save("camera_floor_after_cancel.png")), 50);
    vw_view_window_dispose(camera);
}

// Without an OpenGL driver (its folder empty) the camera window's view says it cannot render
// each time it is drawn, while the stage window beside it draws as ever; the user is told once.
// In a process of its own: a process loads the driver once.
class CameraWithoutOpenGL : public CameraScreenshot {
protected:
    // Light pixels of the text on the stage's dark colour along the bottom of the window's view
    // (the bars take its last 16 rows).
    static bool text_shown(const std::vector<uint32_t>& shot, const gm_2d_rect_type& content) {
        int light = 0;
        for (int v = content.bottom - 16 - 24; v < content.bottom - 16; ++v)
            for (int h = content.left; h < content.left + 200; ++h) {
                const uint32_t p = shot[size_t(v) * kWidth + size_t(h)];
                light += (p >> 16 & 0xff) > 200 && (p >> 8 & 0xff) > 200 && (p & 0xff) > 200;
            }
        return light > 40;
    }
    // The errors the view's idle time reports.
    static std::vector<std::string> idle_errors(amv_animation_view_class* view) {
        em_error_reset();
        view->idle();
        std::vector<std::string> errors;
        if (em_error_occurred_f()) {
            char message[256] = {};
            em_error_message_get(message, sizeof message);
            errors.push_back(message);
        }
        errors.resize(size_t(em_error_count_get_f()));
        em_error_reset();
        return errors;
    }
    void shots_check() {
        const std::string empty = ::testing::TempDir() + "zv-no-gl-driver-" + std::to_string(getpid());
        mkdir(empty.c_str(), 0700);
        setenv("LIBGL_DRIVERS_PATH", empty.c_str(), 1);
        dancer_add(0.0f, 0.0f);
        ASSERT_EQ(cm_command_do_f(177, 0, window_, CM_PHASE_RUN), 1);
        const int32_t camera = vw_view_window_find_f(document_, VW_WINDOW_KIND_CAMERA, -2, 1);
        ASSERT_NE(camera, -1);
        amv_animation_view_class* view = acw_camera_window_get_f(camera)->animation_view_get_f();
        gm_2d_rect_type content{};
        gm_2d_rect_type stage{};
        vw_view_window_screen_rect_get(camera, &content);
        vw_view_window_screen_rect_get(window_, &stage);
        const std::vector<uint32_t> shot = shot_save("camera_without_opengl.png");
        EXPECT_TRUE(text_shown(shot, content));
        // The stage window is drawn: its middle is not the desktop.
        const uint32_t middle =
            shot[size_t((stage.top + stage.bottom) / 2) * kWidth + size_t((stage.left + stage.right) / 2)];
        EXPECT_NE(middle & 0xFFFFFFu, HS_DESKTOP_COLOR & 0xFFFFFFu);
        const std::vector<std::string> told = idle_errors(view);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], "This 3D view cannot be drawn: OpenGL is not installed on this machine.");
        // Drawn again: the same words, and the user is not told again.
        vw_view_window_touch(camera, nullptr);
        EXPECT_TRUE(text_shown(shot_save("camera_without_opengl_again.png"), content));
        EXPECT_TRUE(idle_errors(view).empty());
        vw_view_window_dispose(camera);
        rmdir(empty.c_str());
    }
};

TEST_F(CameraWithoutOpenGL, TheViewSaysItCannotRenderAndTheUserIsToldOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            shots_check();
            std::fflush(nullptr);
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(DialogScreenshot, TheTextureDialogDressingABodyPartInACheckerboard) {
    folder_make("zv-texture-shot");
    HI_IMAGE image;
    image.width = image.height = 64;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool dark = ((x / 8) + (y / 8)) % 2 != 0;
            image.argb.insert(image.argb.end(), {0xFF, uint8_t(dark ? 0x30 : 0xF0), uint8_t(dark ? 0x40 : 0xC0), 0x20});
        }
    ASSERT_EQ(hi_image_write(folder_ + "/check.png", image, HI_FORMAT_PNG), 0);
    const FM_FILE_IDENTIFIER_TYPE picture = file("check.png");
    DT_DATA_HNDL dancer = dancer_add();
    JTS_SELECTION_HNDL joints = jts_joint_selection_create_f(dr_dancer_skeleton_get_f(dancer));
    jts_joint_selection_set(joints, 1, true);
    ted_texture_dialog_class* dialog = ted_texture_dialog_class::create_f(dancer, joints, document_, "Texture");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->texture_from_file_f(&picture, true));
    vw_view_window_show(dialog->id_get_f());
    vw_view_window_layer_maintain_do();
    dialog->preview_get_f()->update(true);
    const std::vector<uint32_t> shot = shot_save("texture_dialog.png");
    // The preview renders the part: its middle is not one flat colour.
    gm_2d_rect_type content{}, preview{};
    vw_view_window_screen_rect_get(dialog->id_get_f(), &content);
    dialog->preview_get_f()->bounds_get(&preview);
    bool varied = false;
    const uint32_t first =
        shot[size_t(content.top + preview.top + 4) * kWidth + size_t(content.left + preview.left + 4)] & 0xFFFFFFu;
    for (int v = preview.top + 4; v < preview.bottom - 4 && !varied; v += 3)
        for (int h = preview.left + 4; h < preview.right - 4 && !varied; h += 3)
            varied = (shot[size_t(content.top + v) * kWidth + size_t(content.left + h)] & 0xFFFFFFu) != first;
    EXPECT_TRUE(varied);
    dialog->dispose();
    jts_joint_selection_dispose(joints);
    folder_remove();
}

// The export settings differ from the screen's (no stage, no textures, flat shading): the
// dialog's boxes and menu show the export settings, and so does its preview (no floor).
TEST_F(CameraScreenshot, TheRendererDialogOnTheExportSettings) {
    dancer_add(0.0f, 0.0f);
    DT_DATA_HNDL exported = rst_render_settings_dir_get_with_elements_f(document_, RST_ID_EXPORT);
    DT_DATA_HNDL screen = rst_render_settings_dir_get_with_elements_f(document_, RST_ID_SCREEN);
    ASSERT_TRUE(exported && screen && exported != screen);
    (*rst_render_props_get_f(exported))->stage = 0;
    (*rst_render_attributes_get_f(exported))->textures = 0;
    (*rst_render_attributes_get_f(exported))->shader = RST_SHADING_FLAT;
    ASSERT_TRUE((*rst_render_props_get_f(screen))->stage);
    rrd_renderer_dialog_class* dialog = rrd_renderer_dialog_class::create_f(exported, document_);
    ASSERT_NE(dialog, nullptr);
    vw_view_window_show(dialog->id_get_f());
    vw_view_window_layer_maintain_do();
    dialog->preview_get_f()->update(true);
    const std::vector<uint32_t> shot = shot_save("renderer_dialog.png");
    EXPECT_EQ(dialog->item_value_get_f(RRD_ITEM_STAGE), 0);
    EXPECT_EQ(dialog->item_value_get_f(RRD_ITEM_TEXTURES), 0);
    EXPECT_EQ(dialog->item_value_get_f(RRD_ITEM_BACKGROUND), 1);
    EXPECT_EQ(dialog->shader_menu_get_f()->value_get_f(), int32_t(RST_SHADING_FLAT));
    // The dancer stands in the preview's upper three quarters on the background's colour; the
    // lowest quarter, where the screen settings draw the stage floor, is that colour alone.
    gm_2d_rect_type content{}, preview{};
    vw_view_window_screen_rect_get(dialog->id_get_f(), &content);
    dialog->preview_get_f()->bounds_get(&preview);
    const int top = content.top + preview.top, left = content.left + preview.left;
    const int height = preview.bottom - preview.top, width = preview.right - preview.left;
    const uint32_t ground = shot[size_t(top + height - 6) * kWidth + size_t(left + 4)] & 0xFFFFFFu;
    const auto not_ground = [&](int from, int to) {
        int count = 0;
        for (int v = from; v < to; ++v)
            for (int h = left + 4; h < left + width - 4; ++h)
                count += (shot[size_t(v) * kWidth + size_t(h)] & 0xFFFFFFu) != ground;
        return count;
    };
    EXPECT_GT(not_ground(top + 4, top + height * 3 / 4), 200) << "the dancer is drawn";
    EXPECT_EQ(not_ground(top + height * 3 / 4, top + height - 4), 0) << "the export settings draw no stage";
    dialog->dispose();
}

} // namespace
