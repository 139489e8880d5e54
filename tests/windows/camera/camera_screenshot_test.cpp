// Two dancers in a camera window opened from the stage window, rendered by the built-in OpenGL
// renderer on the SDL2 backend (offscreen driver) and saved as a PNG in the build folder.
#include "support/screenshot_path.h"
#include <cstdlib>
#include <vector>

#include "camera/camera_commands.h"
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
};

TEST_F(CameraScreenshot, TwoDancersOnTheStage) {
    dancer_add(-0.6f, 0.0f);
    dancer_add(0.6f, 0.5f);
    ASSERT_EQ(cm_command_do_f(177, 0, window_, CM_PHASE_RUN), 1);
    const int32_t camera = vw_view_window_find_f(document_, VW_WINDOW_KIND_CAMERA, -2, 1);
    ASSERT_NE(camera, -1);
    ASSERT_FALSE(em_error_occurred_f());
    vw_view_window_touch(camera, nullptr);
    EventRecord event{};
    for (int i = 0; i < 20 && he_event_next_wait_f(HE_UPDATE_MASK, &event, 1, nullptr); ++i) ev_event_dispatch_f(&event, 0);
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

} // namespace
