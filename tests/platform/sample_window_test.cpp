// A headless golden-image test: a sample window with chrome, shapes, patterns and text is
// drawn and compared with tests/data/gfx2d/sample_window.png within a small tolerance.
// ZV_GOLDEN_UPDATE=1 writes the image instead (look at it before committing it).
#include <cstdlib>
#include <string>

#include "host/gfx2d/look_painter.h"
#include "platform/control_looks.h"
#include "platform/graphics_fixture.h"

namespace {

// The stored image must have exactly this size, so a change here fails the size checks until the
// image is written again.
constexpr int WIDTH = 240, HEIGHT = 160;

// The frame goes to the port of cv, but the gm_ calls name no port and draw in the current one, so
// the caller must make cv's port current first.
void sample_window(canvas& cv) {
    // Rectangles run top, left, bottom, right: the content leaves 22 rows above it for the title
    // bar and one pixel on each other side.
    const hg_rect whole{0, 0, HEIGHT, WIDTH}, content{22, 1, HEIGHT - 1, WIDTH - 1};
    const hg_rect close_box{6, 8, 18, 20};
    hg_look_window_frame(cv.port(), whole, content, "Sample \xC9 window", true, &close_box, nullptr);

    const gm_2d_rect_type grey_box{30, 10, 70, 60}, lines_box{30, 70, 70, 120};
    gm_pattern_and_line_style_set(3);
    gm_2d_rect_fill(&grey_box);
    gm_pattern_and_line_style_set(18);
    gm_2d_rect_fill(&lines_box);
    gm_pattern_and_line_style_set(1);
    gm_2d_rect_frame(&lines_box);

    const gm_color_type red{0xDDDD, 0x2222, 0x2222, 0}, blue{0x2222, 0x4444, 0xCCCC, 0};
    gm_color_rgb_foreground_set(&red);
    gm_2d_circle_fill(150, 50, 18);
    gm_color_rgb_foreground_set(&blue);
    gm_line_size_set(3, 3);
    gm_2d_oval_frame(200, 50, 26, 16);
    gm_line_size_set(1, 1);
    gm_color_foreground_set(1);
    gm_2d_arc_frame(150, 50, 22, 0, 180);

    // Points hold v before h. The edges cross near h 36, v 99, so the image also records how a
    // self-crossing outline is filled.
    gm_2d_polygon_hndl star = gm_2d_polygon_create_f(5);
    const gm_2d_point_type points[] = {{80, 20}, {110, 60}, {128, 10}, {95, 40}, {128, 60}};
    for (int i = 0; i < 5; ++i) (*star)->points[i] = points[i];
    gm_2d_polygon_fill(star);
    gm_2d_polygon_dispose(star);

    gm_2d_move_to(70, 82);
    gm_2d_line_to(120, 128);
    // The rectangle lies over the diagonal line just drawn, so XOR has something to invert;
    // without the return to copy mode the text below would be drawn in XOR too.
    gm_mode_set(GM_MODE_XOR);
    const gm_2d_rect_type inverted{90, 60, 110, 110};
    gm_2d_rect_fill(&inverted);
    gm_mode_set(GM_MODE_COPY);

    gm_text_font_set(HG_FONT_GENEVA);
    gm_text_size_set(12);
    gm_2d_move_to(130, 95);
    gm_2d_str_draw("Geneva 12");
    gm_text_font_set(HG_FONT_TIMES);
    gm_text_size_set(14);
    gm_text_style_set(1);
    gm_2d_move_to(130, 113);
    gm_2d_str_draw("Times bold");
    gm_text_style_set(0);
    gm_text_font_set(HG_FONT_MONACO);
    gm_text_size_set(10);
    gm_2d_move_to(130, 128);
    gm_2d_str_draw_to_fit("Monaco cut to fit the width", 100, true);

    const gm_2d_rect_type placard{136, 10, 154, 80}, button{136, 90, 154, 130}, thumb{138, 140, 152, 170};
    cl_placard_draw(&placard, 1);
    cl_button_rect_draw(&button, 1);
    cl_draw_thumb_rect_draw(&thumb, true);
}

using SampleWindow = GraphicsTest;

TEST_F(SampleWindow, MatchesTheGoldenImage) {
    canvas window(WIDTH, HEIGHT);
    hg_current_port_set(window.port());
    sample_window(window);
    hg_surface surface = hg_port_surface_get(window.port());
    const std::string golden = std::string(ZV_TEST_DATA_DIR) + "/gfx2d/sample_window.png";
    // An update run ends as skipped, so that writing the image can't pass for a comparison.
    if (const char* update = std::getenv("ZV_GOLDEN_UPDATE"); update && *update == '1') {
        ASSERT_TRUE(hg_png_write(golden.c_str(), &surface));
        GTEST_SKIP() << "wrote " << golden;
    }
    int32_t width = 0, height = 0;
    uint8_t* expected = hg_png_load(golden.c_str(), &width, &height);
    ASSERT_NE(expected, nullptr) << golden;
    ASSERT_EQ(width, WIDTH);
    ASSERT_EQ(height, HEIGHT);
    // Glyph smoothing may differ slightly between font builds: a channel may be off by a little,
    // and only a few pixels (text edges) by more.
    int far_off = 0;
    int64_t total = 0;
    for (int i = 0; i < WIDTH * HEIGHT * 4; ++i) {
        const int d = std::abs(int(expected[i]) - int(surface.pixels[i]));
        total += d;
        // This counts channel bytes, not pixels: a pixel far off in three colours adds three, and
        // a difference of exactly 64 adds none.
        far_off += d > 64;
    }
    hg_png_free(expected);
    // For 38400 pixels the limit is 384 far-off bytes. The mean below catches a slight shift
    // spread over the whole image, which this limit would let through.
    EXPECT_LE(far_off, WIDTH * HEIGHT / 100);
    EXPECT_LE(double(total) / (WIDTH * HEIGHT * 4), 2.0);
}

} // namespace
