// A movie window and the video window's Settings dialog on the SDL2 backend (offscreen
// driver), saved as PNGs in the build folder.
#include <gtest/gtest.h>

#include "support/sdl_key_event.h"

#include <cstdlib>

#include "windows_layer_fixture.h"
#include "bar_movie.h"
#include "core/environment_state.h"
#include "host/gfx2d/look_painter.h"
#include "movies/live_video.h"
#include "movies/live_video_settings.h"
#include "movies/movie_window.h"
#include "platform/dialog_internal.h"

namespace {

// Draws a movie window and a video settings dialog through the SDL backend, then checks chosen
// pixels of the screen read back. Both tests write their own bar movie first, so the expected
// picture is known. The fixture keeps the global en_quick_time_version from before each test and
// puts it back afterwards.
class MovieWindowScreenshot : public WindowsLayerTest {
protected:
    void SetUp() override {
        // SDL reads this variable when its video starts, so it is set before the base class sets
        // up.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowsLayerTest::SetUp();
        saved_version_ = en_quick_time_version;
        en_quick_time_version = qtu_movies_enter_f();
    }
    void TearDown() override {
        en_quick_time_version = saved_version_;
        WindowsLayerTest::TearDown();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
    int32_t saved_version_ = 0;
};

TEST_F(MovieWindowScreenshot, AMovieSteppedToItsFifthFrame) {
    ASSERT_EQ(bar_movie_write(root_ + "/Walk.mov", 10), 0);
    const FM_FILE_IDENTIFIER_TYPE f = file("Walk.mov");
    ASSERT_TRUE(qmw_movie_window_show_f(&f));
    auto* w = qmw_quicktime_movie_window_class::movie_window_find_f(&f);
    ASSERT_NE(w, nullptr);
    // Four steps from frame 0 land on frame 4, the fifth image.
    for (int i = 0; i < 4; ++i) w->movie_view_get_f()->next_frame();
    // Start 40 and length 60 at 600 units a second: 40/600 is 0.07 s and the end, 100/600, is 0.17
    // s, the times looked for below.
    hmv_player_selection_set(w->movie_get_f(), 40, 60);
    vw_view_window_touch(vw_id_get_f(w), nullptr);
    updates_run();
    const std::vector<uint32_t> shot = screen_read("windows_movie_window.png");
    ASSERT_FALSE(shot.empty());
    const int32_t id = vw_id_get_f(w);
    EXPECT_NEAR(int(pixel_at(shot, id, 100, 80) & 0xFF), 0x88, 3) << "frame 4's bar";
    EXPECT_NEAR(int(pixel_at(shot, id, 40, 80) & 0xFF), 0xFF, 3) << "where frame 0's bar stood";
    EXPECT_NE(pixel_at(shot, id, 8, 168), pixel_at(shot, id, 100, 168)) << "the bar's play button";
    // The selection's in and out times stand in the bar beside the track (grey type: the window
    // is not the front one).
    const gm_2d_rect_type& bar = w->movie_controller_get_f()->bar;
    const hg_rect label = hg_look_movie_bar_label_get({bar.top, bar.left, bar.bottom, bar.right});
    ASSERT_GT(label.right - label.left, 40);
    int dark = 0;
    // Grey type is lighter than black, so the limit is as high as 0xB0; the dialog test below uses
    // 0x60 for its dark text.
    for (int v = label.top; v < label.bottom; ++v)
        for (int h = label.left; h < label.right; ++h) dark += (pixel_at(shot, id, h, v) & 0xFF) < 0xB0;
    EXPECT_GT(dark, 30) << "the times 0.07-0.17";
}

TEST_F(MovieWindowScreenshot, TheVideoWindowsSettingsDialogOverItsPicture) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_TIMER), 0);
    ASSERT_EQ(bar_movie_write(root_ + "/camera.mov", 8, 320, 240, true), 0);
    hmv_capture_default_source_set(root_ + "/camera.mov", "mov");
    vdw_video_window_class* w = vdw_video_window_class::video_window_create_f();
    ASSERT_NE(w, nullptr);
    qvv_quicktime_vidio_view_class* view = w->video_view_get_f();
    for (int i = 0; i < 5; ++i) view->idle();
    updates_run();
    hs_screen_present();
    // The timer has to be running before settings_do_f, which holds this thread while the dialog
    // is up; the callback comes 500 ms later.
    const SDL_TimerID timer = SDL_AddTimer(500, sdl_escape_later, nullptr);
    EXPECT_TRUE(view->settings_do_f());
    SDL_RemoveTimer(timer);
    const std::vector<uint32_t> shot = screen_read("windows_video_settings_dialog.png", false);
    // The default source outlives this test, so it is set back before the assertions below, which
    // leave the function when they fail.
    hmv_capture_default_source_set("/dev/video0", "v4l2");
    ASSERT_FALSE(shot.empty());
    // The source popup shows the stand-in's path: dark text on the popup's light face.
    gm_2d_rect_type popup{};
    ASSERT_TRUE(dm_template_item_global_rect_get_f(VDS_DIALOG, false, VDS_ITEM_SOURCE, &popup));
    int dark = 0;
    // The inset of 3 pixels keeps the popup's own edge out of the count.
    for (int v = popup.top + 3; v < popup.bottom - 3; ++v)
        for (int h = popup.left + 3; h < popup.right - 3; ++h)
            dark += (shot[size_t(v) * kWidth + size_t(h)] & 0xFF) < 0x60;
    EXPECT_GT(dark, 30) << "the source's name";
    EXPECT_FALSE(em_error_occurred_f());
}

} // namespace
