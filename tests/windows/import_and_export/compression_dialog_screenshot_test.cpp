// The compression settings dialog as a user sees it from the Movie panel with no dance window
// open (so without a test image), on the SDL2 backend (offscreen driver), saved as a PNG in the build folder.
#include <gtest/gtest.h>

#include "support/screen_shot.h"

#include "support/sdl_key_event.h"

#include <cstdlib>
#include <cstring>

#include "import_and_export/movie_export_options.h"
#include "windows_layer_fixture.h"
#include "stage/stage_fixture.h"
#include "platform/dialog_internal.h"

namespace {

class CompressionDialogScreenshot : public WindowsLayerTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        WindowsLayerTest::SetUp();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
};

TEST_F(CompressionDialogScreenshot, TheCompressionDialogWithoutADanceWindow) {
    DT_DATA_HNDL directory = dt_data_directory_create_f(fourcc("EFDI"));
    DT_DATA_HNDL options = dt_data_element_add_without_template_f(directory, -1, QM_DATA_KIND_EXPORT_FILE_OPTIONS,
                                                                  84 + 298, 0, DT_ELEMENT_KIND_GENERIC);
    const float rate = 25.0f;
    std::memcpy(reinterpret_cast<char*>(*options) + 84 + 294, &rate, sizeof rate);
    // Escape waits in the queue: the dialog is drawn and shown before it takes it.
    sdl_escape_later(0, nullptr);
    const int16_t compression = 1 + MOF_ITEM_COMPRESSION;
    EXPECT_EQ(mof_movie_dialog_item_hit_f(directory, nullptr, 1, &compression), 1);
    const std::vector<uint32_t> shot = screen_read("windows_compression_dialog.png", false);
    ASSERT_FALSE(shot.empty());
    gm_2d_rect_type image{};
    ASSERT_TRUE(dm_template_item_global_rect_get_f(QC_DIALOG_TEMPLATE, false, QC_ITEM_TEST_IMAGE, &image));
    int dark = 0;
    for (int v = image.top; v < image.bottom; ++v)
        for (int h = image.left; h < image.right; ++h) dark += (shot[size_t(v) * kWidth + size_t(h)] & 0xFF) < 0xC0;
    EXPECT_GT(dark, 100) << "the test image's frame";
    dt_data_dispose(directory);
    EXPECT_FALSE(em_error_occurred_f());
}

// Over the stage window of a dance with two dancers: its picture is the test image.
class CompressionDialogOverAStage : public StageTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        StageTest::SetUp();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
};

TEST_F(CompressionDialogOverAStage, TheFrontStageIsTheTestImage) {
    dancer_add();
    dancer_add();
    zv_updates_run(20);
    DT_DATA_HNDL directory = dt_data_directory_create_f(fourcc("EFDI"));
    DT_DATA_HNDL options = dt_data_element_add_without_template_f(directory, -1, QM_DATA_KIND_EXPORT_FILE_OPTIONS,
                                                                  84 + 298, 0, DT_ELEMENT_KIND_GENERIC);
    const float rate = 15.0f; // with one in-between: 30 a second
    const int16_t inbetweens = 1;
    std::memcpy(reinterpret_cast<char*>(*options) + 84 + 294, &rate, sizeof rate);
    std::memcpy(reinterpret_cast<char*>(*options) + 84 + 30, &inbetweens, sizeof inbetweens);
    // Escape waits in the queue: the dialog is drawn and shown before it takes it.
    sdl_escape_later(0, nullptr);
    const int16_t compression = 1 + MOF_ITEM_COMPRESSION;
    EXPECT_EQ(mof_movie_dialog_item_hit_f(directory, nullptr, 1, &compression), 1);
    // As last presented: the dialog over the stage.
    std::vector<uint32_t> shot(size_t(kWidth) * kHeight, 0);
    ASSERT_FALSE(hs_screen_read_back_e(reinterpret_cast<uint8_t*>(shot.data()), kWidth * 4));
    const std::string path = zv_screenshot_path("windows_compression_dialog_stage.png");
    hg_surface surface{kWidth, kHeight, kWidth * 4, reinterpret_cast<uint8_t*>(shot.data())};
    EXPECT_TRUE(hg_png_write(path.c_str(), &surface)) << path;
    gm_2d_rect_type image{};
    ASSERT_TRUE(dm_template_item_global_rect_get_f(QC_DIALOG_TEMPLATE, false, QC_ITEM_TEST_IMAGE, &image));
    int orange = 0; // the dancers' colour, inside the test image
    for (int v = image.top + 2; v < image.bottom - 2; ++v)
        for (int h = image.left + 2; h < image.right - 2; ++h) {
            const uint32_t p = shot[size_t(v) * kWidth + size_t(h)];
            orange += (p >> 16 & 0xFF) > 0xC0 && (p >> 8 & 0xFF) < 0x90 && (p & 0xFF) < 0x60;
        }
    EXPECT_GT(orange, 20);
    dt_data_dispose(directory);
    EXPECT_FALSE(em_error_occurred_f());
}

} // namespace
