// The print preview of a three-dancer score on the SDL2 backend (offscreen driver), and the
// score's first score page and first floor page as the PDF file holds them (through poppler's
// pdftoppm), saved as PNGs in the build folder for inspection.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "printing/print_preview.h"
#include "printing_fixture.h"

namespace {

class PrintPreviewScreenshot : public PrintingTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        PrintingTest::SetUp();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
};

TEST_F(PrintPreviewScreenshot, ThePreviewOfAThreeDancerScore) {
    const int32_t dance = dance_make(3, 40);
    ASSERT_EQ(pp_command_function_print_preview(PP_COMMAND_PRINT_PREVIEW, 0, dance, CM_PHASE_RUN), 1);
    const int32_t window = vw_view_window_find_f(dance, VW_WINDOW_KIND_PRINT_PREVIEW, -2, 1);
    ASSERT_NE(window, -1);
    vw_view_window_size_set(window, 900, 640);
    vw_view_window_resize(window);
    updates_run();
    const std::vector<uint32_t> shot = screen_read("printing_preview.png");
    ASSERT_FALSE(shot.empty());
    int dark = 0;
    for (int v = 30; v < 600; ++v)
        for (int h = 0; h < 880; ++h) dark += (pixel_at(shot, window, h, v) & 0xFF) < 0x80;
    EXPECT_GT(dark, 2000) << "rows of bodies, names and frame numbers";
    EXPECT_FALSE(em_error_occurred_f());
}

TEST_F(PrintPreviewScreenshot, AScorePageAndAFloorPageOfThePdf) {
    const int32_t dance = dance_make(3, 40);
    DT_DATA_HNDL record = dp_print_data_get_f(dance).as<DT_DATA_HEADER_TYPE_STRUCT>();
    MyDocData data;
    data.document = dance;
    data.page_function = dp_dance_print_page;
    ASSERT_EQ(pt_mac_print_record_create_f(record, &data.format), 0);
    ASSERT_TRUE(pt_print_rects_for_destination_get(record, "", &data.page, &data.paper));
    data.settings.pdf_path = root_ + "/score.pdf";
    PT_PRINT_SESSION_TYPE session;
    ASSERT_EQ(MyDoPrintLoop(&session, &data.format, &data.settings, &data), 0);
    // 40 frames at 14 a row: 3 score pages, then a floor page for each of the 3 dancers.
    EXPECT_EQ(pdfinfo(data.settings.pdf_path, "Pages"), "6");
    for (const auto& [page, name] : {std::pair{1, "printing_score_page"}, std::pair{4, "printing_floor_page"}}) {
        const std::string prefix = zv_screenshot_path(name);
        const std::string command = "pdftoppm -png -r 72 -singlefile -f " + std::to_string(page) + " -l " +
                                    std::to_string(page) + " '" + data.settings.pdf_path + "' '" + prefix + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        int32_t width = 0, height = 0;
        uint8_t* pixels = hg_png_load((prefix + ".png").c_str(), &width, &height);
        ASSERT_TRUE(pixels);
        EXPECT_EQ(width, 595);
        EXPECT_EQ(height, 842);
        int dark = 0;
        for (int32_t i = 0; i < width * height; ++i) dark += pixels[size_t(i) * 4] < 0x80;
        hg_png_free(pixels);
        EXPECT_GT(dark, 1000) << name;
    }
    EXPECT_FALSE(em_error_occurred_f());
}

} // namespace
