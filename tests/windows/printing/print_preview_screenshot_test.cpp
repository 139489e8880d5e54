// The print preview of a three-dancer score on the SDL2 backend (offscreen driver), and score
// and floor pages as the PDF file holds them (through poppler's pdftoppm), saved as PNGs in the
// build folder for inspection.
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

    // The dance printed through the page loop to a PDF file of that name in the test's folder.
    std::string pdf_print(int32_t dance, const char* name) {
        DT_DATA_HNDL record = dp_print_data_get_f(dance).as<DT_DATA_HEADER_TYPE_STRUCT>();
        MyDocData data;
        data.document = dance;
        data.page_function = dp_dance_print_page;
        EXPECT_EQ(pt_mac_print_record_create_f(record, &data.format), 0);
        EXPECT_TRUE(pt_print_rects_for_destination_get(record, "", &data.page, &data.paper));
        data.settings.pdf_path = root_ + "/" + name;
        PT_PRINT_SESSION_TYPE session;
        EXPECT_EQ(MyDoPrintLoop(&session, &data.format, &data.settings, &data), 0);
        return data.settings.pdf_path;
    }
    // The PDF's page (from 1) as an A4 PNG of that name at 72 dots an inch; its RGBA bytes
    // (empty when it could not be made).
    std::vector<uint8_t> pdf_page_png(const std::string& pdf, int page, const char* name) {
        const std::string prefix = zv_screenshot_path(name);
        const std::string command = "pdftoppm -png -r 72 -singlefile -f " + std::to_string(page) + " -l " +
                                    std::to_string(page) + " '" + pdf + "' '" + prefix + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        int32_t width = 0, height = 0;
        uint8_t* pixels = hg_png_load((prefix + ".png").c_str(), &width, &height);
        if (!pixels) return {};
        EXPECT_EQ(width, 595);
        EXPECT_EQ(height, 842);
        std::vector<uint8_t> bytes(pixels, pixels + size_t(width) * size_t(height) * 4);
        hg_png_free(pixels);
        return width == 595 && height == 842 ? bytes : std::vector<uint8_t>{};
    }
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
    const std::string pdf = pdf_print(dance, "score.pdf");
    // 40 frames at 14 a band, the bands of three dancers going on over the pages as they fill: 2
    // score pages, then a floor page for each of the 3 dancers.
    EXPECT_EQ(pdfinfo(pdf, "Pages"), "5");
    for (const auto& [page, name] : {std::pair{1, "printing_score_page"}, std::pair{4, "printing_floor_page"}}) {
        const std::vector<uint8_t> pixels = pdf_page_png(pdf, page, name);
        ASSERT_FALSE(pixels.empty());
        int dark = 0;
        for (size_t i = 0; i < pixels.size(); i += 4) dark += pixels[i] < 0x80;
        EXPECT_GT(dark, 1000) << name;
    }
    EXPECT_FALSE(em_error_occurred_f());
}

// Two dancers, 98 frames at 30 frames a second (8 A4 pages, each inked a third of the way down,
// when a page held one band): the score fills its pages, and every frame shows its own time.
TEST_F(PrintPreviewScreenshot, AScoreOfTwoDancersFillsItsPages) {
    const int32_t dance = dance_make(2, 98);
    dn_dance_frame_rate_set(dance, 1800);
    const std::string pdf = pdf_print(dance, "filled.pdf");
    const int pages = std::atoi(pdfinfo(pdf, "Pages").c_str());
    EXPECT_GE(pages, 3);
    EXPECT_LE(pages, 6) << "four score pages at most, then the two floor pages";
    const std::vector<uint8_t> pixels = pdf_page_png(pdf, 1, "printing_score_page_filled");
    ASSERT_FALSE(pixels.empty());
    int lowest = 0;
    for (int v = 0; v < 842; ++v)
        for (int h = 0; h < 595; ++h)
            if (pixels[(size_t(v) * 595 + size_t(h)) * 4] < 0x80) lowest = v;
    EXPECT_GT(lowest, 842 * 3 / 4) << "ink reaches the page's last quarter";
    EXPECT_FALSE(em_error_occurred_f());
}

} // namespace
