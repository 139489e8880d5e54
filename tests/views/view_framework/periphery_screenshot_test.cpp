// A file list of a folder and an HTML page, each in a window of its own, drawn on the SDL2
// backend (offscreen driver) through the event loop's update and saved as PNGs in the build
// folder for inspection.
#include <gtest/gtest.h>

#include "support/screen_shot.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <utime.h>

#include "support/temporary_folder.h"
#include "view_framework/file_list_view.h"
#include "view_framework/html_view.h"
#include "file/file_formats.h"
#include "host/files/files.h"
#include "host/image/image.h"
#include "views_fixture.h"

namespace {

// Gives each test a scratch folder and a window system that needs no display. Tests fill the
// folder through write, open a window on it, call draw, and then count pixels in the saved
// screenshot.
class PeripheryScreenshot : public ViewsTest {
protected:
    void SetUp() override {
        // The driver has to be chosen before the base SetUp, because SDL reads this variable when
        // its video part starts.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ViewsTest::SetUp();
        fm_file_kind_formats_register();
        // The process id keeps test runs going on at the same time out of each other's folders.
        root_ = test_temporary_path("zv-periphery-shot-") + std::to_string(getpid());
        std::filesystem::create_directories(root_);
    }
    void TearDown() override {
        // The base is torn down first, so the folder is still there while the fixture shuts down.
        ViewsTest::TearDown();
        std::filesystem::remove_all(root_);
    }
    hs_backend_kind backend() const override { return HS_BACKEND_SDL; }
    void write(const std::string& relative, const std::string& text = "x", int seconds = 0) const {
        const std::string path = root_ + "/" + relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement. Were it still open, a later flush would replace the time set by utime below.
        std::ofstream(path, std::ios::binary) << text;
        // Fixed times, set apart by seconds, keep the listed dates from depending on when the test
        // runs.
        const time_t when = 1710000000 + seconds;
        const utimbuf times{when, when};
        utime(path.c_str(), &times);
    }
    static void draw(int32_t window) {
        vw_view_window_touch(window, nullptr);
        zv_updates_run(20);
    }
    // Pixels of the window's rectangle (content-local) darker than mid grey.
    static int ink(const std::vector<uint32_t>& shot, int32_t window, gm_2d_rect_type r) {
        gm_2d_rect_type content{};
        // The screenshot covers the whole screen, so the content's screen position is added to
        // each local coordinate.
        vw_view_window_screen_rect_get(window, &content);
        int n = 0;
        // Only bits 8 to 15, the green channel, are compared with 0x80. The index is used as it
        // is, so the rectangle has to lie on the screen.
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h)
                n += ((shot[size_t(content.top + v) * kWidth + size_t(content.left + h)] >> 8) & 0xFF) < 0x80;
        return n;
    }

    std::string root_;
};

TEST_F(PeripheryScreenshot, AFileListOfAFolderOnTheSdlBackend) {
    write("Walk.zva", "x", 3600);
    write("Turn and Jump.zva", "x", 7200);
    write("Stances.zvp", "x", 60);
    write("notes.txt", "x", 120);
    write("\xD0\xA2\xD0\xB0\xD0\xBD\xD0\xB5\xD1\x86.zva", "x", 240); // "Танец.zva"
    write("Walk frames/walk128.png");
    write("Walk frames/walk129.png");
    std::filesystem::create_directories(root_ + "/Music");
    std::filesystem::create_symlink(root_ + "/Walk.zva", root_ + "/Walk link.zva");
    const int32_t w = window(VW_WINDOW_KIND_STAGE, -1, {60, 40, 300, 520});
    vw_view_window_title_set(w, "File List");
    auto* list = flv_file_list_view_class::file_list_view_create_f(obj(w), 1, 0, 0, 0, 0);
    ASSERT_TRUE(list);
    int16_t volume = 0;
    int32_t folder = 0;
    ASSERT_EQ(hf_path_to_folder(root_, volume, folder), 0);
    const DIR_DIRECTORY_IDENTIFIER_TYPE shown{volume, folder};
    ASSERT_TRUE(list->directory_change_f(&shown));
    // Five files, two folders and one link make 8 rows. The two frame pictures are inside a
    // subfolder and are not listed here.
    ASSERT_EQ(list->row_count_get_f(), 8);
    list->row_selected_set(2);
    list->activate();
    draw(w);
    const std::vector<uint32_t> shot = screenshot_save("views_file_list.png");
    ASSERT_FALSE(shot.empty());
    // Every row holds its name; the rows of files with dates also a date beyond the names.
    for (int16_t row = 0; row < 8; ++row) {
        // Rectangles are given as top, left, bottom, right: names are looked for from 20 to 180
        // across, and the first row's date from 190 to 400.
        const int16_t top = int16_t(row * FLV_CELL_HEIGHT);
        EXPECT_GT(ink(shot, w, {top, 20, int16_t(top + FLV_CELL_HEIGHT), 180}), 10) << "row " << row;
    }
    EXPECT_GT(ink(shot, w, {0, 190, FLV_CELL_HEIGHT, 400}), 10) << "the first row's date";
}

TEST_F(PeripheryScreenshot, AnHtmlPageOnTheSdlBackend) {
    HI_IMAGE picture;
    picture.width = 120;
    picture.height = 60;
    // Red and green vary over the picture while blue stays 0xCC, which the count at the end relies
    // on. The largest values are 0x22 + 119 = 0x99 and 0x66 + 59 = 0xA1, so no byte overflows.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x)
            picture.argb.insert(picture.argb.end(), {0xFF, uint8_t(0x22 + x), uint8_t(0x66 + y), 0xCC});
    std::filesystem::create_directories(root_ + "/help");
    ASSERT_EQ(hi_image_write(root_ + "/help/strip.png", picture, HI_FORMAT_PNG), 0);
    write("help/style.css", "h1 { color: #224488; } td { padding: 4px 10px; } .note { color: #886622; }");
    // The style sheet and the picture are named relative to the page, so they have to be in the
    // same folder as it.
    write("help/index.html",
          "<html><head><title>Help</title><link rel=\"stylesheet\" href=\"style.css\"></head><body>"
          "<h1>Walks and Stances</h1>"
          "<p>A <b>walk</b> is written as key frames of a dancer; a <i>stance</i> is one pose kept in a palette.</p>"
          "<table border=\"1\"><tr><th>Key</th><th>Command</th></tr><tr><td>Ctrl+K</td><td>Key Frame All "
          "Channels</td></tr>"
          "<tr><td>Ctrl+O</td><td>Open&hellip;</td></tr></table>"
          "<ul><li>Open a picture sequence folder</li><li>Play it with the play command</li></ul>"
          "<p><img src=\"strip.png\" width=\"120\" height=\"60\"></p>"
          "<p class=\"note\">Pages come from local files only.</p></body></html>");
    const int32_t w = window(VW_WINDOW_KIND_STAGE, -1, {40, 60, 480, 620});
    vw_view_window_title_set(w, "Help");
    FM_FILE_IDENTIFIER_TYPE page{};
    fm_file_identifier_path_set_f(&page, (root_ + "/help/index.html").c_str());
    auto* view = htv_html_view_class::html_view_create_f(obj(w), 1, 0, 0, 0, 0, &page, false);
    ASSERT_TRUE(view);
    // An empty failure text is checked as well as the pointer, since a view can exist without its
    // page having loaded.
    EXPECT_STREQ(view->failure_text_get_f(), "");
    draw(w);
    const std::vector<uint32_t> shot = screenshot_save("views_html_page.png");
    ASSERT_FALSE(shot.empty());
    // The style sheet's heading colour, #224488, has green 0x44, below the 0x80 limit, so the
    // heading counts as ink.
    EXPECT_GT(ink(shot, w, {0, 0, 60, 400}), 200) << "the heading";
    gm_2d_rect_type content{};
    vw_view_window_screen_rect_get(w, &content);
    // Counts pixels whose lowest byte, blue, is 0xCC. All 120 * 60 = 7200 picture pixels qualify
    // if it is drawn unscaled and uncovered; other pixels may match by chance, hence at least and
    // not exactly.
    int picture_pixels = 0;
    for (int v = content.top; v < content.bottom; ++v)
        for (int h = content.left; h < content.right; ++h)
            picture_pixels += (shot[size_t(v) * kWidth + size_t(h)] & 0xFF) == 0xCC;
    EXPECT_GE(picture_pixels, 120 * 60) << "the picture";
}

} // namespace
