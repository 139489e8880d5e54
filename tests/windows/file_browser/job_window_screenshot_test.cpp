// A started job's window drawn on the SDL2 backend (offscreen driver), saved as a PNG in the
// build folder: its files, status and a bar a quarter filled, with Cancel beside it.
#include "support/screenshot_path.h"

#include <vector>

#include "external_code_interface/job_document.h"
#include "file_browser/job_window.h"
#include "file_browser_fixture.h"
#include "host/gfx2d/gfx2d.h"
#include "view_framework/simple_controls.h"

namespace {

// Saves a started job to a file, opens that file as a document so that its window appears, and
// then reads the drawn screen back into memory. The pixels go into a PNG for a person to look at,
// and two of them are compared to check the progress bar. SDL takes its video driver from the
// environment when video starts, so the variable is set before the base SetUp, and the job
// document and window are installed after it.
class JobWindowScreenshot : public FileBrowserTest {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        FileBrowserTest::SetUp();
        job_document_initialize();
        jbw_job_window_install();
    }
    void TearDown() override {
        job_document_hooks.reset();
        FileBrowserTest::TearDown();
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
};

TEST_F(JobWindowScreenshot, AStartedJobAQuarterDone) {
    written("Long Legs.zva", "a dance");
    const int32_t job = job_job_create_f();
    ASSERT_GE(job, 0);
    FM_FILE_IDENTIFIER_TYPE own = file("Long Legs.zvjob"), source = file("Long Legs.zva"),
                            destination = file("Long Legs.mov");
    ASSERT_TRUE(job_job_save_as_f(job, &own));
    job_job_source_file_add_f(job, &source, 0);
    job_job_destination_file_add_f(job, &destination, 0);
    job_job_property_string_set_f(job, JOB_PROPERTY_OTHER_TEXT, 0, "QuickTime movie");
    job_job_started_report_f(job);
    job_job_progress_range_change_f(job, 0, 200);
    // The value 50 in the range 0 to 200 is 50 / 200, the 25% expected in the title below.
    job_job_property_long_set_f(job, JOB_PROPERTY_PROGRESS, 0, 50);
    // The report has to be sent before the job is disposed, because the window reads the job from
    // its file and not from this copy.
    ASSERT_TRUE(job_job_report_send_f(job));
    job_job_dispose(job);
    vw_view_window_dispose(window_);
    // The fixture's window is gone, so its id is cleared to keep later code from using it.
    window_ = -1;

    ASSERT_NE(dc_document_open(&own, FM_READ_WRITE), -1);
    const int32_t id = vw_view_window_find_f(-1, VW_WINDOW_KIND_JOB, -2, 0);
    auto* w = dynamic_cast<jbw_job_window_class*>(vw_view_window_obj_get_f(id));
    ASSERT_NE(w, nullptr);
    vw_view_window_select(id);
    vw_view_window_layer_maintain_do();
    turns(20);
    char title[VW_TITLE_SIZE];
    w->title_get(title);
    EXPECT_STREQ(title, " Long Legs.mov -  25%");
    hs_screen_present();
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, 0);
    // The read-back returns true on failure, and its row length is given in bytes, four for each
    // pixel.
    ASSERT_FALSE(hs_screen_read_back_e(reinterpret_cast<uint8_t*>(pixels.data()), kWidth * 4));
    const std::string png = zv_screenshot_path("job_window_started.png");
    hg_surface surface{kWidth, kHeight, kWidth * 4, reinterpret_cast<uint8_t*>(pixels.data())};
    EXPECT_TRUE(hg_png_write(png.c_str(), &surface)) << png;

    // The bar's filled part: a quarter of its inside differs from the rest of its row.
    auto* bar = dynamic_cast<inb_indicator_bar_class*>(w->panel_get_f()->child_find_f(JPP_ITEM_PROGRESS));
    ASSERT_NE(bar, nullptr);
    gm_2d_rect_type b{}, content{};
    bar->bounds_get(&b);
    vw_view_window_screen_rect_get(id, &content);
    // The bar's bounds are relative to the window's content, so the content's screen position is
    // added to reach the middle row of the bar.
    const int v = content.top + (b.top + b.bottom) / 2;
    // Five pixels in from each end clears the frame, and with a quarter filled the left sample
    // falls in the filled part and the right one in the empty part.
    const uint32_t filled = pixels[size_t(v) * kWidth + size_t(content.left + b.left + 5)];
    const uint32_t empty = pixels[size_t(v) * kWidth + size_t(content.left + b.right - 5)];
    // The mask drops the top byte, so only the three color bytes are compared.
    EXPECT_NE(filled & 0xFFFFFF, empty & 0xFFFFFF) << "the bar is partly filled";
}

} // namespace
