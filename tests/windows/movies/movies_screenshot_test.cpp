// A movie window on the SDL2 backend (offscreen driver), saved as a PNG in the build folder.
#include <gtest/gtest.h>

#include <cstdlib>

#include "../pictures/windows_layer_fixture.h"
#include "bar_movie.h"
#include "core/environment_state.h"
#include "movies/movie_window.h"

namespace {

class MovieWindowScreenshot : public WindowsLayerTest {
protected:
    void SetUp() override {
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
    for (int i = 0; i < 4; ++i) w->movie_view_get_f()->next_frame();
    hmv_player_selection_set(w->movie_get_f(), 40, 60);
    vw_view_window_touch(vw_id_get_f(w), nullptr);
    updates_run();
    const std::vector<uint32_t> shot = screen_read("windows_movie_window.png");
    ASSERT_FALSE(shot.empty());
    const int32_t id = vw_id_get_f(w);
    EXPECT_NEAR(int(pixel_at(shot, id, 100, 80) & 0xFF), 0x88, 3) << "frame 4's bar";
    EXPECT_NEAR(int(pixel_at(shot, id, 40, 80) & 0xFF), 0xFF, 3) << "where frame 0's bar stood";
    EXPECT_NE(pixel_at(shot, id, 8, 168), pixel_at(shot, id, 100, 168)) << "the bar's play button";
}

} // namespace
