// A pictures window on a sequence of ten pictures, on the SDL2 backend (offscreen driver),
// saved as a PNG in the build folder for inspection.
#include <gtest/gtest.h>

#include <cstdlib>

#include "pictures/pics_window.h"
#include "windows_layer_fixture.h"

namespace {

class PeripheryWindowsScreenshot : public WindowsLayerTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowsLayerTest::SetUp();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
};

TEST_F(PeripheryWindowsScreenshot, APictureSequenceOfTenFramesInItsWindow) {
    // Frame n: a dark bar that moves right by 20 pixels a frame over a light ground.
    for (int n = 0; n < 10; ++n) {
        HI_IMAGE picture;
        picture.width = 240;
        picture.height = 160;
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 240; ++x) {
                const bool bar = x >= 20 * n && x < 20 * n + 40 && y >= 40 && y < 120;
                picture.argb.insert(picture.argb.end(), {0xFF, uint8_t(bar ? 0x22 : 0xDD), uint8_t(bar ? 0x44 : 0xEE),
                                                         uint8_t(bar ? 0x88 : 0xFF)});
            }
        std::filesystem::create_directories(root_ + "/Walk frames");
        ASSERT_EQ(
            hi_image_write(root_ + "/Walk frames/walk" + std::to_string(128 + n) + ".png", picture, HI_FORMAT_PNG), 0);
    }
    const FM_FILE_IDENTIFIER_TYPE folder = file("Walk frames");
    ASSERT_FALSE(pi_pics_file_open(&folder, 0));
    const int32_t w = vw_view_window_find_f(-1, VW_WINDOW_KIND_PICTURES, -2, 1);
    ASSERT_NE(w, -1);
    EXPECT_EQ(pi_pics_window_number_of_frames_get_f(w), 10);
    pi_pics_window_current_frame_set(w, 4);
    vw_view_window_touch(w, nullptr);
    updates_run();
    const std::vector<uint32_t> shot = screen_read("windows_pictures_ten_frames.png");
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(pixel_at(shot, w, 100, 80), 0x224488u) << "frame 4's bar";
    EXPECT_EQ(pixel_at(shot, w, 40, 80), 0xDDEEFFu) << "where frame 0's bar stood";
}

} // namespace
