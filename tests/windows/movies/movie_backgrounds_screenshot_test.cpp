// On the SDL2 backend (offscreen driver), saved as PNGs in the build folder: a movie behind the
// stage and its dancers, and a movie worn as a texture by a dancer in a camera window.
#include "support/screen_shot.h"
#include "support/screenshot_path.h"

#include <cstdlib>

#include "camera/camera_commands.h"
#include "camera/camera_window.h"
#include "external_code_interface/filter_registry.h"
#include "host/gfx2d/gfx2d.h"
#include "host/image/image.h"
#include "movies_fixture.h"
#include "render/render_settings.h"
#include "render/surface_attributes.h"

namespace {

// Runs the stage fixture on the SDL backend, so that real pixels can be read back and compared
// with the colours in the movies.
class MovieShots : public MoviesStageTest {
protected:
    void SetUp() override {
        // SDL reads the driver's name when its video starts, so this must come before the base
        // SetUp brings up the backend.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        MoviesStageTest::SetUp();
    }
    void TearDown() override {
        flt_filter_registry_dispose();
        MoviesStageTest::TearDown();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
    // Pending updates are drawn first; otherwise the picture could still show the windows as they
    // were before the last frame change.
    std::vector<uint32_t> shot_save(const char* name) {
        updates();
        std::vector<uint32_t> shot = zv_screen_shot(kWidth, kHeight, name);
        return shot;
    }
    // Takes a point in the window's content, down and then across, and adds the content's place on
    // the screen to find it in the row-by-row picture. The top byte is masked off so that the
    // result compares with a plain RGB value. The point has to lie inside the screen.
    uint32_t at(const std::vector<uint32_t>& shot, int32_t window, int32_t v, int32_t h) const {
        gm_2d_rect_type content{};
        vw_view_window_screen_rect_get(window, &content);
        return shot[size_t(content.top + v) * kWidth + size_t(content.left + h)] & 0xFFFFFFu;
    }
    // Compares red, green and blue one by one and lets each differ by up to 8, because scaling the
    // movie can shift a colour slightly.
    static bool near(uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8)
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 8) return false;
        return true;
    }
};

TEST_F(MovieShots, AMovieBehindTheStageAtFrameFour) {
    const FM_FILE_IDENTIFIER_TYPE walk = movie("walk.mov", 30, 320, 200);
    dancer_add(-1.0f, 0.0f);
    dancer_add(1.0f, 1.0f);
    dn_dance_number_of_frames_update_f(document_);
    ASSERT_EQ(cm_command_do_f(MBG_COMMAND_SET, reinterpret_cast<intptr_t>(&walk), window_, CM_PHASE_RUN), 1);
    sg_stage_current_frame_set(window_, 4);
    vw_view_window_touch(window_, nullptr);
    const std::vector<uint32_t> shot = shot_save("movie_background_stage.png");

    // The movie, scaled to the view's height less the bar room, shows frame 4's bar.
    qmv_quicktime_movie_view_class* background = backgrounds(view_).at(0);
    gm_2d_rect_type box = background->display_rect_get_f();
    const float scale = float(box.right - box.left) / 320.0f;
    // Frame 4's bar covers columns 80 to 119 of the movie, so column 100 is its middle, and column
    // 20 is ground. Both are scaled like the movie: shown at half size, the bar is tested 50
    // pixels from the left edge.
    const int32_t bar_h = box.left + int32_t((20 * 4 + 20) * scale), ground_h = box.left + int32_t(20 * scale);
    // Row 60 lies within the bar, which covers rows 50 to 149 of a picture 200 high.
    const int32_t high = box.top + int32_t(60 * scale); // above the stage's floor, in the bar's rows
    EXPECT_TRUE(near(at(shot, window_, high, bar_h), kBarMovieBar & 0xFFFFFFu))
        << std::hex << at(shot, window_, high, bar_h);
    EXPECT_TRUE(near(at(shot, window_, high, ground_h), kBarMovieGround & 0xFFFFFFu))
        << std::hex << at(shot, window_, high, ground_h);
}

TEST_F(MovieShots, AMovieWornAsATextureInACameraWindow) {
    ASSERT_TRUE(qtu_import_movie_formats_register_f());
    // Frame n: the whole picture one colour, red rising with n, so the texture shows the frame.
    HMV_MOVIE_SETTINGS s;
    s.codec_type = uint32_t('p') << 24 | uint32_t('n') << 16 | uint32_t('g') << 8 | uint32_t(' ');
    s.width = s.height = 64;
    s.rate_numerator = 30;
    HMV_MOVIE* m = nullptr;
    ASSERT_EQ(hmv_movie_create(folder_ + "/skin.mov", s, &m), 0);
    std::vector<uint32_t> pixels(64 * 64);
    for (int n = 0; n < 10; ++n) {
        // A checkerboard of black and blue squares 8 pixels wide, with 25 n added to red. Frame 8
        // adds 200, so black squares get red 200 and blue ones 232.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                pixels[size_t(y) * 64 + size_t(x)] =
                    ((x / 8 + y / 8) % 2 ? 0xFF000000u : 0xFF2040F0u) + (uint32_t(25 * n) << 16);
        ASSERT_EQ(hmv_movie_frame_add(m, pixels.data(), 64 * 4, false), 0);
    }
    ASSERT_EQ(hmv_movie_close(m, true), 0);
    const FM_FILE_IDENTIFIER_TYPE skin = file("skin.mov");
    DT_DATA_HNDL dancer = dancer_add();
    SK_SKELETON_HNDL skeleton = dr_dancer_skeleton_get_f(dancer);
    // Each joint wears the movie, so it shows whichever part of the figure the camera sees.
    for (int16_t j = 0; j < skj_joint_count_get_f(skeleton); ++j)
        ASSERT_TRUE(jot_joint_texture_set_from_file_f(dancer, j, &skin));
    ASSERT_FALSE(em_error_occurred_f());

    ASSERT_EQ(cm_command_do_f(ACC_COMMAND_CAMERA_WINDOW, 0, window_, CM_PHASE_RUN), 1);
    const int32_t camera = vw_view_window_find_f(document_, VW_WINDOW_KIND_CAMERA, -2, 1);
    ASSERT_NE(camera, -1);
    // The screen's render settings decide whether textures are drawn; the command is run when they
    // are off.
    if (!(*rst_render_attributes_get_f(rst_render_settings_dir_get_with_elements_f(document_, RST_ID_SCREEN)))
             ->textures) {
        ASSERT_EQ(cm_command_do_f(ACC_COMMAND_TEXTURES, 0, camera, CM_PHASE_RUN), 1);
    }
    dw_dance_window_current_frame_set(camera, 8);
    vw_view_window_touch(camera, nullptr);
    const std::vector<uint32_t> shot = shot_save("movie_texture_camera.png");
    // The figure wears frame 8's colours (frame 0's are blue and black: no red at all).
    gm_2d_rect_type content{};
    vw_view_window_screen_rect_get(camera, &content);
    int reddish = 0;
    // Leaves a margin of 20 pixels at the window's edges and reads every second pixel each way,
    // which is enough to count a coloured figure.
    for (int v = 20; v < content.bottom - content.top - 20; v += 2)
        for (int h = 20; h < content.right - content.left - 20; h += 2) {
            const uint32_t p = at(shot, camera, v, h);
            const int red = int((p >> 16) & 0xFF), green = int((p >> 8) & 0xFF);
            // Frame 8's squares pass, with red 200 over green 0 and red 232 over green 64. Frame
            // 0's fail, with red 0 and 32, so a texture stuck at the first picture is not counted.
            if (red > 0x60 && red > green + 0x40) ++reddish;
        }
    EXPECT_GT(reddish, 20);
    vw_view_window_dispose(camera);
}

} // namespace
