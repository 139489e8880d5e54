/*
 * Runs the OpenGL contexts against both screen backends, with each test repeated per backend. The
 * pattern is to open a context, clear its frame to known colours, then read the frame back or show
 * it in a window and compare single pixels. Drawing goes to whichever context is current, so the
 * tests depend on which calls change that, while read-back and show name their context. Calls
 * ending in _e return true on failure, with the reason kept for hgl_error_get_f. The fixture owns
 * the screen and the contexts opened through its helpers.
 */
#include "host/gl/gl.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Colours are 0xAARRGGBB words, the same layout that frame_pixel returns.
constexpr uint32_t FRAME_RED = 0xffff0000;
constexpr uint32_t FRAME_BLUE = 0xff0000ff;
constexpr uint32_t FRAME_ORANGE = 0xffff8000;
constexpr uint32_t FRAME_WHITE = 0xffffffff;
// Fills buffers before a read-back, so bytes that were not written can be recognised.
constexpr uint8_t FRAME_POISON = 0xde;

// Copies the four bytes out, so the address needs no alignment. With a stride of 40, pixel (2, 1)
// starts at byte 1 * 40 + 2 * 4 = 48.
uint32_t frame_pixel(const uint8_t* pixels, int32_t stride, int32_t h, int32_t v) {
    uint32_t value;
    std::memcpy(&value, pixels + static_cast<size_t>(v) * stride + static_cast<size_t>(h) * 4, 4);
    return value;
}

uint32_t frame_pixel(const hs_surface* s, int32_t h, int32_t v) { return frame_pixel(s->pixels, s->stride, h, v); }

// Clears the current context's frame. Each byte becomes a fraction of 255: 0xffff8000 gives red 1,
// green 128/255, blue 0 and alpha 1. An enabled scissor box limits the clear, which
// frame_clear_bands relies on.
void frame_clear(uint32_t color) {
    hgl_gl().glClearColor(((color >> 16) & 0xff) / 255.0f, ((color >> 8) & 0xff) / 255.0f, (color & 0xff) / 255.0f,
                          (color >> 24) / 255.0f);
    hgl_gl().glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Clears the frame to `below`, then its top `rows` rows (OpenGL counts from the bottom) to `above`.
void frame_clear_bands(int32_t width, int32_t height, int32_t rows, uint32_t above, uint32_t below) {
    frame_clear(below);
    hgl_gl().glEnable(GL_SCISSOR_TEST);
    // With height 6 and 2 rows the box starts at 4 and covers OpenGL rows 4 and 5, which are rows
    // 1 and 0 counted from the top.
    hgl_gl().glScissor(0, height - rows, width, rows);
    frame_clear(above);
    // Left enabled, the box would clip the next full clear.
    hgl_gl().glDisable(GL_SCISSOR_TEST);
}

// The contexts come from EGL's surfaceless platform with no screen or a headless one, and from
// the SDL2 display (offscreen driver) when the screen runs on SDL2.
class HostGl : public ::testing::TestWithParam<hs_backend_kind> {
protected:
    void SetUp() override {
        // Set before the screen opens, because SDL picks its video driver when it initialises.
        if (GetParam() == HS_BACKEND_SDL) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        // True means the open failed. The skip leaves out the test body, but TearDown still runs,
        // with no contexts to close.
        if (hs_screen_open_e(GetParam(), 200, 150, "gl"))
            GTEST_SKIP() << "no screen on this backend: " << hs_error_text_f();
    }
    void TearDown() override {
        // Contexts go before the screen, since on SDL2 they come from its display.
        for (hgl_context* c : contexts_) hgl_context_close(c);
        hs_screen_close();
    }

    // Opens a context and records it for TearDown. The new context is left current, so callers
    // draw at once. A failure is reported without ending the test, so callers that use the result
    // must check for null.
    hgl_context* open(int32_t width, int32_t height, int32_t samples = 0) {
        hgl_context* c = hgl_context_open_f(width, height, samples);
        EXPECT_NE(c, nullptr) << hgl_error_text_f();
        if (c) contexts_.push_back(c);
        return c;
    }

    hgl_context* open_for_window(int32_t window, hs_rect rect) {
        hgl_context* c = hgl_context_open_for_window_f(window, rect, 0);
        EXPECT_NE(c, nullptr) << hgl_error_text_f();
        if (c) contexts_.push_back(c);
        return c;
    }

    // Contexts still to be closed by TearDown. A test that closes one itself must take it out of
    // here.
    std::vector<hgl_context*> contexts_;
};

TEST_P(HostGl, FramesReadBackTopRowFirstWithAndWithoutMultisampling) {
    // The stride is 8 * 4 + 8 = 40, so each row is followed by 8 bytes that the read-back must
    // leave alone.
    constexpr int32_t W = 8, H = 6, STRIDE = W * 4 + 8;
    // Samples asked for, and the most the frame may hold: one sample is no multisampling, and
    // more than the cap are capped (the driver may offer fewer, or none).
    const struct { int32_t asked, most; } requests[] = {{0, 0}, {1, 0}, {4, 4}, {HGL_SAMPLES_MAX * 4, HGL_SAMPLES_MAX}};
    for (auto [samples, most] : requests) {
        SCOPED_TRACE(samples);
        hgl_context* c = open(W, H, samples);
        ASSERT_NE(c, nullptr);
        const int32_t held = hgl_context_samples_f(c);
        // Asking for 1 sample must give 0; asking for 4 may give 0, 2, 3 or 4.
        EXPECT_TRUE(held == 0 || (held >= 2 && held <= most)) << held;
        if (GetParam() == HS_BACKEND_SDL) {
            EXPECT_NE(SDL_GL_GetCurrentContext(), nullptr);
        }
        frame_clear_bands(W, H, 2, FRAME_BLUE, FRAME_ORANGE);
        std::vector<uint8_t> pixels(STRIDE * H, FRAME_POISON);
        ASSERT_FALSE(hgl_context_read_back_e(c, pixels.data(), STRIDE));
        for (int32_t v = 0; v < H; ++v) {
            for (int32_t h = 0; h < W; ++h)
                EXPECT_EQ(frame_pixel(pixels.data(), STRIDE, h, v), v < 2 ? FRAME_BLUE : FRAME_ORANGE) << h << "," << v;
            for (int32_t b = W * 4; b < STRIDE; ++b) EXPECT_EQ(pixels[v * STRIDE + b], FRAME_POISON); // between rows
        }
    }
}

TEST_P(HostGl, ContextsKeepTheirOwnFramesAndSizes) {
    hgl_context* a = open(4, 4);
    hgl_context* b = open(6, 2);
    ASSERT_TRUE(a && b);
    // Opening b made it current, so a has to be selected before it is drawn to.
    ASSERT_FALSE(hgl_context_make_current_e(a));
    frame_clear(FRAME_RED);
    ASSERT_FALSE(hgl_context_make_current_e(b));
    frame_clear(FRAME_BLUE);
    // 64 bytes cover every read below: 4 x 4 takes 64, 6 x 2 takes 48 and 3 x 5 takes 60.
    std::vector<uint8_t> pixels(4 * 4 * 4);
    // Here b is current, yet a's frame is what must be read.
    ASSERT_FALSE(hgl_context_read_back_e(a, pixels.data(), 16));
    EXPECT_EQ(frame_pixel(pixels.data(), 16, 3, 3), FRAME_RED);
    ASSERT_FALSE(hgl_context_read_back_e(b, pixels.data(), 24));
    EXPECT_EQ(frame_pixel(pixels.data(), 24, 5, 1), FRAME_BLUE);

    // A new size keeps the frame whole; a bad one changes nothing.
    ASSERT_FALSE(hgl_context_size_set_e(a, 3, 5));
    EXPECT_EQ(hgl_context_width_f(a), 3);
    EXPECT_EQ(hgl_context_height_f(a), 5);
    // Drawn without selecting a first, so this relies on the size change having made it current.
    frame_clear_bands(3, 5, 1, FRAME_BLUE, FRAME_RED);
    ASSERT_FALSE(hgl_context_read_back_e(a, pixels.data(), 12));
    EXPECT_EQ(frame_pixel(pixels.data(), 12, 2, 0), FRAME_BLUE);
    EXPECT_EQ(frame_pixel(pixels.data(), 12, 2, 4), FRAME_RED);
    EXPECT_TRUE(hgl_context_size_set_e(a, 0, 5));
    EXPECT_EQ(hgl_error_get_f(), HGL_PARAM_ERR);
    EXPECT_EQ(hgl_context_width_f(a), 3);

    // Closing the current context leaves none current; the others still work.
    hgl_context_close(a);
    // a was opened first, so it is the first entry. Removing it keeps TearDown from closing it a
    // second time.
    contexts_.erase(contexts_.begin());
    ASSERT_FALSE(hgl_context_read_back_e(b, pixels.data(), 24));
    EXPECT_EQ(frame_pixel(pixels.data(), 24, 0, 0), FRAME_BLUE);
}

TEST_P(HostGl, BadRequestsAreRefused) {
    struct {
        int32_t width, height;
    } const sizes[] = {{0, 5}, {5, 0}, {-1, 5}, {HS_SIZE_MAX + 1, 5}, {5, HS_SIZE_MAX + 1}};
    // Zero, negative and one past the maximum; zero and too large are tried for each side.
    for (auto size : sizes) {
        EXPECT_EQ(hgl_context_open_f(size.width, size.height, 0), nullptr) << size.width << " x " << size.height;
        EXPECT_EQ(hgl_error_get_f(), HGL_PARAM_ERR);
    }
    // No window has this number.
    EXPECT_EQ(hgl_context_open_for_window_f(12345, hs_rect{0, 0, 10, 10}, 0), nullptr);
    EXPECT_EQ(hgl_error_get_f(), HGL_PARAM_ERR);
    const int32_t window = hs_window_create_f(hs_rect{30, 10, 60, 50}, HS_FRAME_NONE, 0, HS_WINDOW_VISIBLE);
    // Top and bottom are both 5, so the height is zero.
    EXPECT_EQ(hgl_context_open_for_window_f(window, hs_rect{5, 5, 5, 20}, 0), nullptr); // empty

    // A 4 x 2 frame has rows of 16 bytes, the smallest stride that would be accepted.
    hgl_context* c = open(4, 2);
    ASSERT_NE(c, nullptr);
    std::vector<uint8_t> pixels(64);
    EXPECT_TRUE(hgl_context_read_back_e(c, pixels.data(), 12)); // shorter than a row
    EXPECT_TRUE(hgl_context_read_back_e(c, pixels.data(), 18)); // not whole pixels
    EXPECT_TRUE(hgl_context_read_back_e(c, nullptr, 16));
    EXPECT_TRUE(hgl_context_show_e(c)); // no window
    EXPECT_TRUE(hgl_context_rect_set_e(c, hs_rect{0, 0, 2, 2}));
    EXPECT_EQ(hgl_error_get_f(), HGL_PARAM_ERR);
    EXPECT_TRUE(hgl_context_make_current_e(nullptr));
    EXPECT_EQ(hgl_context_samples_f(nullptr), 0);
}

TEST_P(HostGl, FramesShowOpaqueInTheirRectangleOfTheWindow) {
    const int32_t window = hs_window_create_f(hs_rect{30, 10, 60, 50}, HS_FRAME_NONE, 0, HS_WINDOW_VISIBLE);
    ASSERT_NE(window, 0);
    const hs_surface* content = hs_window_content_surface_get_f(window); // 40 x 30, white
    // Rectangles are top, left, bottom, right, so this one is 20 wide and 10 high, with its corner
    // at column 10, row 5.
    hgl_context* c = open_for_window(window, hs_rect{5, 10, 15, 30});
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(hgl_context_width_f(c), 20);
    EXPECT_EQ(hgl_context_height_f(c), 10);
    // The lower band has alpha 0. It must still arrive as FRAME_BLUE, alpha 0xff, and not let the
    // white content through.
    frame_clear_bands(20, 10, 1, FRAME_RED, FRAME_BLUE & 0x00ffffff); // a transparent scene colour
    ASSERT_FALSE(hgl_context_show_e(c));
    for (int32_t v = 0; v < 30; ++v)
        for (int32_t h = 0; h < 40; ++h) {
            // The content pointer was fetched before the show, so the frame has to land in that
            // same surface.
            const bool inside = v >= 5 && v < 15 && h >= 10 && h < 30;
            ASSERT_EQ(frame_pixel(content, h, v), !inside  ? FRAME_WHITE
                                                  : v == 5 ? FRAME_RED
                                                           : FRAME_BLUE)
                << h << "," << v;
        }

    // A rectangle running past the content's bottom right shows the part inside it.
    ASSERT_FALSE(hgl_context_rect_set_e(c, hs_rect{26, 35, 34, 45}));
    // The new rectangle also resized the frame to 10 x 8. The content is 40 x 30, so columns 35 to
    // 39 and rows 26 to 29 are visible: rows 26 and 27 red, 28 and 29 orange.
    frame_clear_bands(10, 8, 2, FRAME_RED, FRAME_ORANGE);
    ASSERT_FALSE(hgl_context_show_e(c));
    EXPECT_EQ(frame_pixel(content, 35, 26), FRAME_RED);
    EXPECT_EQ(frame_pixel(content, 39, 27), FRAME_RED);
    EXPECT_EQ(frame_pixel(content, 39, 29), FRAME_ORANGE);
    EXPECT_EQ(frame_pixel(content, 34, 29), FRAME_WHITE);
    EXPECT_EQ(frame_pixel(content, 35, 25), FRAME_WHITE);

    if (GetParam() == HS_BACKEND_SDL) {
        // Through the compositor onto the SDL2 window's surface.
        hs_screen_present();
        std::vector<uint8_t> screen(200 * 150 * 4);
        ASSERT_FALSE(hs_screen_read_back_e(screen.data(), 200 * 4));
        // The window's content starts at column 10, row 30 of the screen, so content pixel (35,
        // 26) is screen pixel (45, 56).
        EXPECT_EQ(frame_pixel(screen.data(), 200 * 4, 10 + 35, 30 + 26), FRAME_RED);
        EXPECT_EQ(frame_pixel(screen.data(), 200 * 4, 10 + 39, 30 + 29), FRAME_ORANGE);
    }

    hs_window_dispose(window);
    // The context outlives its window, but showing it is now refused.
    EXPECT_TRUE(hgl_context_show_e(c));
    EXPECT_EQ(hgl_error_get_f(), HGL_PARAM_ERR);
}

INSTANTIATE_TEST_SUITE_P(Backends, HostGl, ::testing::Values(HS_BACKEND_HEADLESS, HS_BACKEND_SDL),
                         [](const auto& info) { return info.param == HS_BACKEND_SDL ? "Sdl" : "Surfaceless"; });

} // namespace
