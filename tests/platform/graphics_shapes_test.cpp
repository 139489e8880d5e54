#include "platform/graphics_manager.h"

#include <cstring>

#include "platform/graphics_fixture.h"

namespace {

using GraphicsShapes = GraphicsTest;

struct ink {
    int left = 1 << 30, right = -1;
};

ink ink_between(const canvas& cv, int top, int bottom) {
    ink k;
    for (int v = top; v < bottom; ++v)
        for (int h = 0; h < cv.width(); ++h)
            if (cv.at(h, v) != WHITE_PIXEL) {
                k.left = std::min(k.left, h);
                k.right = std::max(k.right, h + 1);
            }
    return k;
}

TEST_F(GraphicsShapes, RectangleArithmetic) {
    gm_2d_rect_type r{10, 20, 30, 60};
    gm_2d_rect_inset(&r, 5, 2);
    EXPECT_TRUE((r.top == 12 && r.left == 25 && r.bottom == 28 && r.right == 55));
    gm_2d_rect_inset(&r, -5, -2);
    gm_2d_rect_offset(&r, -20, 5);
    EXPECT_TRUE((r.top == 15 && r.left == 0 && r.bottom == 35 && r.right == 40));
    gm_2d_rect_flip(&r);
    EXPECT_TRUE((r.top == 0 && r.left == 15 && r.bottom == 40 && r.right == 35));

    const gm_2d_rect_type a{0, 0, 10, 10}, b{5, 5, 20, 20}, touching{10, 0, 20, 10};
    gm_2d_rect_type out{};
    EXPECT_TRUE(gm_2d_rect_intersect(&a, &b, &out));
    EXPECT_TRUE((out.top == 5 && out.right == 10));
    EXPECT_FALSE(gm_2d_rect_intersect(&a, &touching, &out)); // bottom edge is exclusive
    EXPECT_TRUE(gm_2d_rect_empty(&out));
    gm_2d_rect_union(&a, &b, &out);
    EXPECT_TRUE((out.top == 0 && out.bottom == 20));
    struct {
        gm_2d_point_type p;
        bool in;
    } points[] = {{{0, 0}, true}, {{9, 9}, true}, {{10, 5}, false}, {{5, 10}, false}, {{-1, 5}, false}};
    for (const auto& c : points) EXPECT_EQ(gm_2d_point_in_rect(c.p, &a), c.in) << c.p.v << "," << c.p.h;
}

TEST_F(GraphicsShapes, LinesOvalsAndArcsDrawWithThePen) {
    gm_2d_move_to(2, 2);
    gm_2d_line(10, 0);
    EXPECT_EQ(cv->count(BLACK_PIXEL), 11);
    gm_2d_move(0, 4);
    gm_line_size_set(2, 2);
    gm_2d_line_to(2, 6);
    EXPECT_EQ(cv->count(BLACK_PIXEL), 11 + 12 * 2); // h 2..13, v 6..7
    gm_line_size_set(1, 1);
    std::fill(cv->pixels().begin(), cv->pixels().end(), WHITE_PIXEL);
    gm_2d_circle_fill(30, 20, 10);
    EXPECT_EQ(cv->at(30, 10), BLACK_PIXEL);
    EXPECT_EQ(cv->at(30, 30), WHITE_PIXEL); // the bottom edge is exclusive
    EXPECT_NEAR(cv->count(BLACK_PIXEL), 314, 20);
    std::fill(cv->pixels().begin(), cv->pixels().end(), WHITE_PIXEL);
    // 0 to 90 becomes the platform's start -180 and arc -90: the quarter from six o'clock
    // back to three o'clock, below and right of the centre.
    gm_2d_arc_frame(30, 20, 12, 0, 90);
    int inside = 0, outside = 0;
    for (int v = 0; v < 48; ++v)
        for (int h = 0; h < 64; ++h)
            if (cv->at(h, v) == BLACK_PIXEL) (h >= 29 && v >= 19 ? inside : outside) += 1;
    EXPECT_GT(inside, 10);
    EXPECT_EQ(outside, 0);
}

TEST_F(GraphicsShapes, HiliteAndInvertToggle) {
    cv->noise();
    const std::vector<uint32_t> before = cv->pixels();
    const gm_2d_rect_type r{4, 4, 30, 40};
    gm_2d_rect_invert(&r);
    EXPECT_GT(differing(cv->pixels(), before), 0);
    gm_2d_rect_invert(&r);
    EXPECT_EQ(differing(cv->pixels(), before), 0);
    std::fill(cv->pixels().begin(), cv->pixels().end(), WHITE_PIXEL);
    gm_2d_rect_hilite(&r);
    EXPECT_EQ(cv->at(5, 5), hg_rgb_to_pixel(hg_hilite_color_get(cv->port())));
    EXPECT_EQ(cv->at(45, 5), WHITE_PIXEL);
    gm_2d_rect_hilite(&r);
    EXPECT_EQ(cv->count(WHITE_PIXEL), 64 * 48);
    EXPECT_EQ(hg_pen_mode_get(cv->port()), GM_MODE_COPY); // the pen is left as it was
}

// Measured widths are what drawing advances by.
TEST_F(GraphicsShapes, MeasuredWidthMatchesDrawing) {
    for (const char* text : {"Timeline", "Stance palette 3", "\xC9"}) {
        gm_2d_move_to(1, 20);
        gm_2d_str_draw(text);
        EXPECT_EQ(hg_pen_location_get(cv->port()).h, 1 + gm_2d_str_measure_f(text)) << text;
    }
    EXPECT_EQ(gm_2d_str_measure_f(nullptr), 0);
    EXPECT_EQ(gm_2d_text_measure_f("abc", 2), gm_2d_str_measure_f("ab"));
}

// A long title drawn to fit is condensed and cut, ends with the ellipsis, and stays in its box.
TEST_F(GraphicsShapes, DrawToFitCutsWithAnEllipsisInsideTheBox) {
    const char* title = "Dance of the seven figures, second rehearsal";
    const int16_t box_left = 4, box_width = 50;
    gm_2d_move_to(box_left, 20);
    gm_2d_str_draw_to_fit(title, box_width, true);
    const ink k = ink_between(*cv, 0, 48);
    ASSERT_GE(k.right, 0);
    EXPECT_LE(k.right, box_left + box_width);
    EXPECT_EQ(gm_text_style_get_f(), GM_STYLE_PLAIN);
    // What shows is the longest condensed prefix that fits with the ellipsis as its last character.
    canvas expected(64, 48);
    hg_current_port_set(expected.port());
    gm_text_style_set(GM_STYLE_CONDENSED);
    char buffer[256] = {};
    for (size_t n = std::strlen(title); n >= 2; --n) {
        std::memcpy(buffer, title, n);
        buffer[n - 1] = static_cast<char>(GM_ELLIPSIS);
        buffer[n] = 0;
        if (gm_2d_str_measure_f(buffer) < box_width) break;
    }
    gm_2d_move_to(box_left, 20);
    gm_2d_str_draw(buffer);
    EXPECT_EQ(differing(cv->pixels(), expected.pixels()), 0) << buffer;
    EXPECT_EQ(hg_pen_location_get(cv->port()).h, hg_pen_location_get(expected.port()).h);
    hg_current_port_set(cv->port());
}

TEST_F(GraphicsShapes, DrawToFitEdgeCases) {
    // One character wider than the width: nothing at all, and the style is plain afterwards.
    gm_text_style_set(1);
    gm_2d_move_to(4, 20);
    gm_2d_str_draw_to_fit("W", 3, true);
    EXPECT_EQ(cv->count(WHITE_PIXEL), 64 * 48);
    EXPECT_EQ(gm_text_style_get_f(), GM_STYLE_PLAIN);

    // Fits only when condensed: drawn condensed and whole.
    const char* label = "Key frames";
    const int16_t plain = gm_2d_str_measure_f(label);
    gm_text_style_set(GM_STYLE_CONDENSED);
    const int16_t condensed = gm_2d_str_measure_f(label);
    gm_text_style_set(GM_STYLE_PLAIN);
    ASSERT_LT(condensed, plain);
    gm_2d_move_to(0, 20);
    gm_2d_str_draw_to_fit(label, plain, true);
    EXPECT_EQ(hg_pen_location_get(cv->port()).h, condensed);

    // Without cut an overlong text is drawn whole, condensed.
    gm_2d_move_to(0, 40);
    gm_2d_str_draw_to_fit(label, 5, false);
    EXPECT_EQ(hg_pen_location_get(cv->port()).h, condensed);

    // Room to spare: drawn plain.
    gm_2d_move_to(0, 40);
    gm_2d_str_draw_to_fit(label, 300, true);
    EXPECT_EQ(hg_pen_location_get(cv->port()).h, plain);
}

TEST_F(GraphicsShapes, RotatedTextAndGlobalConversions) {
    gm_2d_move_to(30, 45);
    gm_rotated_str_draw("Up", 90, 0, 0, 0);
    const ink k = ink_between(*cv, 0, 48);
    EXPECT_LE(k.right - k.left, 16); // turned on its side: narrow
    hg_port_global_origin_set(cv->port(), 100, 200);
    gm_2d_point_type p{5, 6};
    gm_2d_point_local_to_global(&p);
    EXPECT_TRUE((p.v == 205 && p.h == 106));
    gm_2d_point_global_to_local(&p);
    EXPECT_TRUE((p.v == 5 && p.h == 6));
    gm_2d_rect_type r{0, 0, 10, 10};
    gm_2d_rect_local_to_global(&r);
    EXPECT_TRUE((r.top == 200 && r.right == 110));
}

} // namespace
