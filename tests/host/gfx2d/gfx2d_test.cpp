/*
 * Draws through ports onto small canvases in memory and compares the pixels with expected counts
 * and colours, or with a second canvas drawn another way. Pen, mode, pattern, colours and clip
 * belong to the port and last from call to call, so the table-driven canvas tests take a fresh
 * canvas for each case. The drawings from shapes() serve both the XOR test and the window test, so
 * a shape added there must suit both. The window test at the end draws through a port over a
 * window's own pixels and compares them with the composed screen, which must stay open until that
 * port is disposed of.
 */
#include "host/gfx2d/gfx2d.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/gfx2d/gfx2d_fixture.h"
#include "host/screen/screen.h"

namespace {

// A named drawing: the name labels failures, and std::function lets an entry capture what it
// needs, as the copying entry in the window test does with its source canvas.
struct shape_case {
    const char* name;
    std::function<void(hg_port*)> draw;
};

// Points are vertical first. The first is repeated at the end, so the points themselves close the
// outline.
const hg_point TRIANGLE[] = {{5, 5}, {40, 20}, {10, 38}, {5, 5}};

// These entries leave pen size and mode alone, so a caller can set either before drawing.
// Rectangles are top, left, bottom, right. An entry must draw the same pixels each time it is
// called, or the XOR test's second pass would not cancel the first.
std::vector<shape_case> shapes() {
    return {
        {"rect frame",
         [](hg_port* p) {
             hg_rect_draw(p, {3, 4, 30, 41}, HG_FRAME);
         }},
        {"rect paint",
         [](hg_port* p) {
             hg_rect_draw(p, {3, 4, 30, 41}, HG_PAINT);
         }},
        {"oval paint",
         [](hg_port* p) {
             hg_oval_draw(p, {2, 2, 37, 45}, HG_PAINT);
         }},
        {"oval frame",
         [](hg_port* p) {
             hg_oval_draw(p, {2, 2, 37, 45}, HG_FRAME);
         }},
        {"round rect",
         [](hg_port* p) {
             hg_round_rect_draw(p, {2, 2, 37, 45}, 12, 8, HG_FRAME);
         }},
        {"arc frame",
         [](hg_port* p) {
             hg_arc_draw(p, {2, 2, 37, 45}, 30, 200, HG_FRAME);
         }},
        {"wedge",
         [](hg_port* p) {
             hg_arc_draw(p, {2, 2, 37, 45}, -45, 90, HG_PAINT);
         }},
        {"polygon", [](hg_port* p) { hg_polygon_draw(p, TRIANGLE, 4, HG_PAINT); }},
        {"polygon frame", [](hg_port* p) { hg_polygon_draw(p, TRIANGLE, 4, HG_FRAME); }},
        {"diagonal line",
         [](hg_port* p) {
             // The start is set on every call, so the second pass draws the same line wherever the
             // first left the pen.
             hg_pen_location_set(p, 1, 2);
             hg_line_to(p, 44, 33);
         }},
        {"text",
         [](hg_port* p) {
             // The length is in bytes: four letters, a space and one byte above 0x7F make 6.
             hg_pen_location_set(p, 2, 30);
             hg_text_draw(p, "Wavy \xC9", 6);
         }},
    };
}

// XOR is a true bitwise XOR: drawing any shape twice gives back every pixel, whatever the
// pen size, and the first drawing changed something.
TEST(Gfx2dModes, XorTwiceRestoresEveryPixel) {
    for (const shape_case& c : shapes()) {
        for (int16_t pen : {1, 3}) {
            canvas cv(48, 40);
            // Varied colours make the test stricter than a white canvas would: a mode that wrote
            // fixed colours could not give them all back.
            cv.noise();
            const std::vector<uint32_t> before = cv.pixels();
            hg_pen_size_set(cv.port(), pen, pen);
            hg_pen_mode_set(cv.port(), HG_MODE_PAT_XOR);
            c.draw(cv.port());
            EXPECT_GT(differing(cv.pixels(), before), 0) << c.name;
            c.draw(cv.port());
            EXPECT_EQ(differing(cv.pixels(), before), 0) << c.name << " pen " << pen;
        }
    }
}

TEST(Gfx2dModes, XorInvertsColourBits) {
    canvas cv(8, 8, 0, 0, 0xFF123456u);
    hg_pen_mode_set(cv.port(), HG_MODE_PAT_XOR);
    hg_rect_draw(cv.port(), {0, 0, 8, 8}, HG_PAINT);
    // Only the colour bits flip: 0x12, 0x34, 0x56 become 0xED, 0xCB, 0xA9, while the alpha byte
    // stays 0xFF.
    EXPECT_EQ(cv.at(3, 3), 0xFFEDCBA9u);
    hg_rect_draw(cv.port(), {0, 0, 4, 8}, HG_INVERT); // invert is XOR whatever the pen mode
    EXPECT_EQ(cv.at(3, 3), 0xFF123456u);
    // The inverted rectangle covers rows 0 to 3, so row 3 is back to its first colour while row 5
    // keeps the result of the single XOR.
    EXPECT_EQ(cv.at(3, 5), 0xFFEDCBA9u);
}

// Highlight exchanges the background colour and the highlight colour and leaves every
// other colour alone; a second pass restores the picture.
TEST(Gfx2dModes, HighlightToggles) {
    canvas cv(10, 10);
    const hg_rgb hilite{0x3333, 0x6666, 0x9999};
    hg_hilite_color_set(cv.port(), hilite);
    const uint32_t hilite_pixel = hg_rgb_to_pixel(hilite);
    cv.pixels()[0] = BLACK_PIXEL;  // other colours stay
    cv.pixels()[1] = hilite_pixel; // highlight becomes background
    const std::vector<uint32_t> before = cv.pixels();
    hg_pen_mode_set(cv.port(), HG_MODE_HILITE);
    // The canvas now holds both sides of the exchange: the white pixels turn to the highlight
    // colour and pixel 1 turns white. A one-way replacement would merge the two, and the second
    // pass could not separate them again.
    hg_rect_draw(cv.port(), {0, 0, 10, 10}, HG_PAINT);
    EXPECT_EQ(cv.at(0, 0), BLACK_PIXEL);
    EXPECT_EQ(cv.at(1, 0), WHITE_PIXEL);
    EXPECT_EQ(cv.at(5, 5), hilite_pixel);
    hg_rect_draw(cv.port(), {0, 0, 10, 10}, HG_PAINT);
    EXPECT_EQ(differing(cv.pixels(), before), 0);
}

// The pen hangs below and right of its position; frames lie inside their rectangle.
TEST(Gfx2dShapes, PenGeometry) {
    struct {
        const char* name;
        int16_t pen_w, pen_h;
        std::function<void(hg_port*)> draw;
        int expected_black;
    } cases[] = {
        {"horizontal line", 1, 1,
         [](hg_port* p) {
             hg_pen_location_set(p, 2, 3);
             // Both ends are painted, so h runs from 2 to 12 inclusive: 11 pixels, not 10.
             hg_line_to(p, 12, 3);
         },
         11},
        {"thick line", 2, 3,
         [](hg_port* p) {
             hg_pen_location_set(p, 2, 3);
             // The pen reaches one pixel further right than a 1-pixel pen and covers rows 3 to 5,
             // which gives 12 x 3 = 36.
             hg_line_to(p, 12, 3);
         },
         12 * 3},
        {"point", 1, 1,
         [](hg_port* p) {
             hg_pen_location_set(p, 4, 4);
             hg_line_to(p, 4, 4);
         },
         1},
        {"frame", 1, 1,
         [](hg_port* p) {
             // The frame lies wholly inside its 10 x 20 box, so a 1-pixel pen leaves an interior
             // of 8 x 18: 200 - 144 = 56. With the 2-pixel pen below, the interior is 6 x 16 and
             // the count 104.
             hg_rect_draw(p, {2, 2, 12, 22}, HG_FRAME);
         },
         10 * 20 - 8 * 18},
        {"thick frame", 2, 2,
         [](hg_port* p) {
             hg_rect_draw(p, {2, 2, 12, 22}, HG_FRAME);
         },
         10 * 20 - 6 * 16},
        {"paint", 5, 5,
         [](hg_port* p) {
             // Painting fills the rectangle without regard to the pen size: 10 x 20, even with a 5
             // x 5 pen.
             hg_rect_draw(p, {2, 2, 12, 22}, HG_PAINT);
         },
         200},
        {"empty pen", 0, 0,
         [](hg_port* p) {
             // A pen without width or height leaves no mark, though the rectangle is not empty.
             hg_rect_draw(p, {2, 2, 12, 22}, HG_FRAME);
         },
         0},
        {"empty rect", 1, 1,
         [](hg_port* p) {
             // The bottom, 2, is above the top, 12; such a rectangle counts as empty and its edges
             // are not swapped.
             hg_rect_draw(p, {12, 2, 2, 22}, HG_PAINT);
         },
         0},
    };
    for (const auto& c : cases) {
        canvas cv(30, 20);
        hg_pen_size_set(cv.port(), c.pen_w, c.pen_h);
        c.draw(cv.port());
        EXPECT_EQ(cv.count(BLACK_PIXEL), c.expected_black) << c.name;
    }
}

// Lines drawn together as one shape paint what drawing them one by one paints, in every pattern
// mode (XOR and highlight exactly, drawn one by one as overlaps would invert back), for pen
// sizes, solid, empty and grey patterns and colours, over a coloured canvas: where a line's edge
// runs through a pixel's centre the shape may take the pixel too, a pixel along the lines at most
// here and there; the pen ends at the last end.
TEST(Gfx2dShapes, LinesDrawnTogetherMatchLinesDrawnOneByOne) {
    // Points pair up as start and end, vertical first. The pairs hold slanted lines, one starting
    // where the first ends, a single point, a vertical line and a horizontal one. Some reach h =
    // 40 or 44, beyond the 40-pixel width, so clipping at the canvas edge takes part too.
    const hg_point ends[] = {{5, 5},  {30, 40}, {30, 40}, {8, 44}, {20, 3},  {20, 3},
                             {2, 25}, {36, 25}, {35, 2},  {4, 30}, {12, 12}, {12, 40}};
    const int32_t segments = 6;
    const hg_pattern patterns[] = {{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
                                   {{0, 0, 0, 0, 0, 0, 0, 0}},
                                   {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}}};
    for (int16_t mode : {HG_MODE_PAT_COPY, HG_MODE_PAT_OR, HG_MODE_PAT_XOR, HG_MODE_PAT_BIC, HG_MODE_HILITE})
        for (int16_t pen : {1, 2, 3})
            for (const hg_pattern& pattern : patterns) {
                canvas together(40, 48), one_by_one(40, 48);
                // Both ports get the same state, and noise() gives the same picture every time, so
                // a difference can come only from the way the lines are drawn.
                for (canvas* cv : {&together, &one_by_one}) {
                    cv->noise();
                    hg_pen_size_set(cv->port(), pen, pen);
                    hg_pen_mode_set(cv->port(), mode);
                    hg_pen_pattern_set(cv->port(), pattern);
                    hg_fore_color_set(cv->port(), {0x1200, 0x8000, 0xFF00});
                    hg_back_color_set(cv->port(), {0xFFFF, 0x4000, 0});
                }
                // The count is of segments, not points: 6 segments use all 12 points.
                hg_lines_draw(together.port(), ends, segments);
                for (int32_t i = 0; i < segments; ++i) {
                    hg_pen_location_set(one_by_one.port(), ends[2 * i].h, ends[2 * i].v);
                    hg_line_to(one_by_one.port(), ends[2 * i + 1].h, ends[2 * i + 1].v);
                }
                // A third canvas with the same noise stands for the untouched background, which
                // shows which pixels the single lines changed.
                canvas before(40, 48);
                before.noise();
                int changed = 0, extra = 0, stray = 0;
                for (int v = 0; v < 48; ++v)
                    for (int h = 0; h < 40; ++h) {
                        changed += one_by_one.at(h, v) != before.at(h, v);
                        // From here on only pixels where the two drawings disagree are looked at.
                        if (together.at(h, v) == one_by_one.at(h, v)) continue;
                        ++extra;
                        bool beside_a_line = false; // next to a pixel the lines painted one by one
                        for (int dv = -1; dv <= 1; ++dv)
                            for (int dh = -1; dh <= 1; ++dh) {
                                const int nh = h + dh, nv = v + dv;
                                if (nh >= 0 && nh < 40 && nv >= 0 && nv < 48 &&
                                    one_by_one.at(nh, nv) != before.at(nh, nv))
                                    beside_a_line = true;
                            }
                        // A disagreement is tolerated only on a pixel that the single lines left
                        // alone and that touches one they changed. If they changed the pixel
                        // itself, the joined drawing has missed it or given it a wrong colour,
                        // which counts as stray.
                        stray += !beside_a_line || one_by_one.at(h, v) != before.at(h, v);
                    }
                const bool inverting = mode == HG_MODE_PAT_XOR || mode == HG_MODE_HILITE;
                // The allowance is one pixel in 40 of those changed, but at least 2: 400 changed
                // pixels allow 10, and 60 still allow 2. Where nothing was changed, as with the
                // empty pattern in or mode, no pixel has a changed neighbour, so the stray check
                // still forbids any difference.
                EXPECT_LE(extra, inverting ? 0 : std::max(2, changed / 40))
                    << "mode " << mode << ", pen " << pen << ", pattern " << int(pattern.rows[0]);
                EXPECT_EQ(stray, 0) << "mode " << mode << ", pen " << pen << ", pattern " << int(pattern.rows[0]);
                const hg_point pen_at = hg_pen_location_get(together.port());
                // The last point is {12, 40}, vertical first, so the pen ends at h = 40, v = 12,
                // outside the canvas; its location is not clipped.
                EXPECT_TRUE(pen_at.h == 40 && pen_at.v == 12);
            }
}

// A solid pattern paints exactly the pattern's colours: the fore colour in copy and or, the back
// colour in bic, and an empty pattern the back colour in copy and nothing in or.
TEST(Gfx2dShapes, SolidPatternsPaintTheirColours) {
    const hg_pattern solid{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}, empty{{0, 0, 0, 0, 0, 0, 0, 0}};
    const struct {
        int16_t mode;
        const hg_pattern* pattern;
        uint32_t expected;
    } cases[] = {{HG_MODE_PAT_COPY, &solid, 0xFF12AB34u}, {HG_MODE_PAT_OR, &solid, 0xFF12AB34u},
                 {HG_MODE_PAT_BIC, &solid, 0xFF654321u},  {HG_MODE_PAT_COPY, &empty, 0xFF654321u},
                 {HG_MODE_PAT_OR, &empty, WHITE_PIXEL},   {HG_MODE_PAT_BIC, &empty, WHITE_PIXEL}};
    for (const auto& c : cases) {
        canvas cv(20, 20);
        // Colours have 16 bits per channel and the pixel keeps the high byte: 0x1234 gives 0x12.
        // The 0x65FF in the back colour must give 0x65, which rounding to the nearest 8-bit value
        // would turn into 0x66.
        hg_fore_color_set(cv.port(), {0x1234, 0xABCD, 0x3456});
        hg_back_color_set(cv.port(), {0x65FF, 0x4300, 0x2199});
        hg_pen_mode_set(cv.port(), c.mode);
        hg_pen_pattern_set(cv.port(), *c.pattern);
        hg_rect_draw(cv.port(), {2, 2, 18, 18}, HG_FRAME);
        // Column 2 is the frame's left side, while (10, 10) lies in its interior and must stay
        // white whatever the mode.
        EXPECT_EQ(cv.at(2, 10), c.expected) << c.mode;
        EXPECT_EQ(cv.at(10, 10), WHITE_PIXEL) << c.mode;
    }
}

TEST(Gfx2dShapes, OvalStaysInsideItsRectAndTouchesItsSides) {
    canvas cv(40, 30);
    // With exclusive edges the box covers rows 5 to 24 and columns 5 to 34. The four black probes
    // below are the middles of its sides, and the corner (5, 5) must stay outside the curve.
    hg_oval_draw(cv.port(), {5, 5, 25, 35}, HG_PAINT);
    for (int v = 0; v < 30; ++v)
        for (int h = 0; h < 40; ++h)
            if (cv.at(h, v) == BLACK_PIXEL) {
                EXPECT_TRUE(v >= 5 && v < 25 && h >= 5 && h < 35) << h << "," << v;
            }
    EXPECT_EQ(cv.at(20, 5), BLACK_PIXEL);
    EXPECT_EQ(cv.at(20, 24), BLACK_PIXEL);
    EXPECT_EQ(cv.at(5, 15), BLACK_PIXEL);
    EXPECT_EQ(cv.at(34, 15), BLACK_PIXEL);
    EXPECT_EQ(cv.at(5, 5), WHITE_PIXEL);
}

// Patterns are aligned on the port's local origin, wherever the surface starts.
TEST(Gfx2dShapes, PatternAlignsOnLocalOrigin) {
    const hg_pattern checker{{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}};
    // The first pixel of the surface is local (-3, 5), so a pattern aligned on the surface instead
    // of the local origin would come out shifted.
    canvas cv(16, 16, -3, 5);
    hg_rect_draw(cv.port(), {5, -3, 21, 13}, HG_FILL, &checker);
    for (int v = 5; v < 21; ++v)
        for (int h = -3; h < 13; ++h) {
            // At the first pixel, h = -3 and v = 5 are both odd, so it is black: row 5 of the
            // pattern is 0x55, and -3 falls on column 5 of 8, whose bit is set. The test of the
            // low bit also holds for negative h.
            bool black = ((h & 1) == 0) == ((v & 1) == 0); // bit 7 (h = 0 mod 8) of row 0 is set
            ASSERT_EQ(cv.at(h, v), black ? BLACK_PIXEL : WHITE_PIXEL) << h << "," << v;
        }
}

TEST(Gfx2dShapes, EraseUsesBackgroundAndColoursApply) {
    canvas cv(10, 10, 0, 0, BLACK_PIXEL);
    hg_back_color_set(cv.port(), {0xFFFF, 0, 0});
    // Covers only rows 0 to 4; the paint after it fills rows 5 to 9, so the two colours can be
    // checked apart.
    hg_rect_draw(cv.port(), {0, 0, 5, 10}, HG_ERASE);
    EXPECT_EQ(cv.at(2, 2), 0xFFFF0000u);
    hg_fore_color_set(cv.port(), {0, 0, 0xFFFF});
    hg_rect_draw(cv.port(), {5, 0, 10, 10}, HG_PAINT);
    EXPECT_EQ(cv.at(2, 7), 0xFF0000FFu);
    // Or mode leaves the pattern's 0 bits alone.
    const hg_pattern stripes{{0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0}};
    hg_pen_pattern_set(cv.port(), stripes);
    hg_pen_mode_set(cv.port(), HG_MODE_PAT_OR);
    hg_fore_color_set(cv.port(), {0, 0xFFFF, 0});
    // Row 0 has all its bits set and turns green. Row 1 has none, so it keeps the red left by the
    // erase and does not take the back colour anew.
    hg_rect_draw(cv.port(), {0, 0, 10, 10}, HG_PAINT);
    EXPECT_EQ(cv.at(2, 0), 0xFF00FF00u);
    EXPECT_EQ(cv.at(2, 1), 0xFFFF0000u);
}

TEST(Gfx2dClip, DrawingStaysInsideClipAndVisibleRegion) {
    canvas cv(20, 20);
    hg_clip_rect_set(cv.port(), {5, 5, 10, 10});
    hg_rect_draw(cv.port(), {0, 0, 20, 20}, HG_PAINT);
    EXPECT_EQ(cv.count(BLACK_PIXEL), 25);
    EXPECT_EQ(cv.at(5, 5), BLACK_PIXEL);
    // h = 10 is the clip's exclusive right edge, the first column left unpainted.
    EXPECT_EQ(cv.at(10, 9), WHITE_PIXEL);

    hg_region* visible = hg_region_create();
    hg_region_rect_set(visible, {0, 0, 7, 20});
    hg_visible_region_set(cv.port(), visible);
    // The clip opens to the whole canvas again, so only the visible region, rows 0 to 6, limits
    // the inversion: row 2 changes and row 12 does not.
    hg_clip_rect_set(cv.port(), {0, 0, 20, 20});
    hg_rect_draw(cv.port(), {0, 0, 20, 20}, HG_INVERT);
    EXPECT_EQ(cv.at(12, 2), BLACK_PIXEL);
    EXPECT_EQ(cv.at(12, 12), WHITE_PIXEL);
    hg_region_dispose(visible);

    hg_clip_rect_set(cv.port(), {3, 3, 3, 9}); // empty clip: nothing drawn
    const std::vector<uint32_t> before = cv.pixels();
    hg_rect_draw(cv.port(), {0, 0, 20, 20}, HG_PAINT);
    EXPECT_EQ(differing(cv.pixels(), before), 0);
}

TEST(Gfx2dCopy, CopiesScalesAndXors) {
    canvas src(8, 8);
    src.noise();
    canvas dst(16, 16, 100, 100);
    // Each rectangle is in its own port's local coordinates, so the target starts at 100, 100, the
    // first pixel of dst.
    hg_copy_bits(src.port(), dst.port(), {0, 0, 8, 8}, {100, 100, 108, 108}, HG_MODE_SRC_COPY, nullptr);
    for (int v = 0; v < 8; ++v)
        for (int h = 0; h < 8; ++h) ASSERT_EQ(dst.at(100 + h, 100 + v), src.at(h, v));
    EXPECT_EQ(dst.at(108, 100), WHITE_PIXEL);

    // Doubled: each source pixel covers 2 x 2.
    hg_copy_bits(src.port(), dst.port(), {0, 0, 8, 8}, {100, 100, 116, 116}, HG_MODE_SRC_COPY, nullptr);
    // Halving the offset from the target's corner finds the source pixel: 15 / 2 gives 7, and the
    // offsets 2 and 3 in the next check both give 1.
    EXPECT_EQ(dst.at(115, 115), src.at(7, 7));
    EXPECT_EQ(dst.at(102, 103), src.at(1, 1));

    const std::vector<uint32_t> before = dst.pixels();
    hg_copy_bits(src.port(), dst.port(), {0, 0, 8, 8}, {100, 100, 108, 108}, HG_MODE_SRC_XOR, nullptr);
    EXPECT_GT(differing(dst.pixels(), before), 0);
    hg_copy_bits(src.port(), dst.port(), {0, 0, 8, 8}, {100, 100, 108, 108}, HG_MODE_SRC_XOR, nullptr);
    EXPECT_EQ(differing(dst.pixels(), before), 0);
}

TEST(Gfx2dCopy, OverlappingCopyWithinOnePortAndMask) {
    canvas cv(10, 1);
    for (int h = 0; h < 10; ++h) cv.pixels()[size_t(h)] = 0xFF000000u | uint32_t(h);
    // Source and target overlap by six pixels. Copying from left to right without care would read
    // pixels already overwritten and repeat 0, 1, 0, 1; as each pixel holds its own index, that
    // would show.
    hg_copy_bits(cv.port(), cv.port(), {0, 0, 1, 8}, {0, 2, 1, 10}, HG_MODE_SRC_COPY, nullptr);
    for (int h = 2; h < 10; ++h) EXPECT_EQ(cv.at(h, 0), 0xFF000000u | uint32_t(h - 2));

    canvas a(4, 4, 0, 0, BLACK_PIXEL), b(4, 4);
    hg_region* mask = hg_region_create();
    // The mask covers rows 0 and 1, so of the two probes (1, 1) is copied and (1, 3) keeps the
    // target's white.
    hg_region_rect_set(mask, {0, 0, 2, 4});
    hg_copy_bits(a.port(), b.port(), {0, 0, 4, 4}, {0, 0, 4, 4}, HG_MODE_SRC_COPY, mask);
    EXPECT_EQ(b.at(1, 1), BLACK_PIXEL);
    EXPECT_EQ(b.at(1, 3), WHITE_PIXEL);
    hg_region_dispose(mask);
}

// Lines and frames in pattern copy mode are set straight into the pixels: the same pixels as
// cairo's fill of the pen's hull, which draws them in the other modes. The reference is that fill:
// "or" paints the pattern's 1 bits in the fore colour, "bic" with the inverted pattern its 0 bits
// in the back colour. Every pen, direction and size (tiny frames too), a clip of two rectangles,
// a port whose origin is not its first pixel.
TEST(Gfx2dShapes, CopyModeLinesAndFramesAreThePixelsOfTheHullFill) {
    const hg_pattern grey{{0xAA, 0x55, 0xAA, 0x55, 0xCC, 0x33, 0x0F, 0xF0}};
    hg_pattern inverted{};
    // The complement is computed as an int, so the cast keeps only its low eight bits.
    for (int i = 0; i < 8; ++i) inverted.rows[i] = uint8_t(~grey.rows[i]);
    const struct {
        int16_t width, height;
        bool solid;
    } pens[] = {{1, 1, true}, {2, 2, true}, {3, 1, false}, {1, 3, false}, {1, 1, false}};
    for (const auto& pen : pens) {
        canvas fast(64, 56, -7, 5), reference(64, 56, -7, 5);
        hg_region* clip = hg_region_create();
        hg_region* part = hg_region_create();
        // The two rectangles overlap and together form a region that is not a rectangle, so a
        // shape may be cut into several pieces. The union is written back into one of its own
        // operands.
        hg_region_rect_set(clip, {7, -5, 40, 50});
        hg_region_rect_set(part, {30, 10, 58, 30});
        hg_region_union(clip, part, clip);
        auto draw = [&](hg_port* p, int16_t mode, const hg_pattern& pattern) {
            hg_clip_region_set(p, clip);
            hg_fore_color_set(p, {0x1234, 0x5678, 0x9ABC});
            hg_back_color_set(p, {0xFFFF, 0xEEEE, 0x0000});
            hg_pen_size_set(p, pen.width, pen.height);
            hg_pen_mode_set(p, mode);
            hg_pen_pattern_set(p, pattern);
            // The seed starts afresh on every call, so each pass over either canvas draws the same
            // 400 shapes.
            uint32_t seed = 7;
            auto next = [&](int range) {
                seed = seed * 1103515245u + 12345u;
                // Yields -10 to range - 11. With the ranges 70 and 76 used for positions, shapes
                // also start outside the canvas and the clip.
                return int16_t(int((seed >> 8) % uint32_t(range)) - 10);
            };
            for (int i = 0; i < 400; ++i) {
                // Every fifth shape is a frame and the others are lines. A frame measures the
                // pen's size plus 0 to 13 pixels each way, so the smallest is no larger than the
                // pen and has no interior.
                if (i % 5 == 0) {
                    const int16_t top = next(70), left = next(76);
                    hg_rect_draw(p,
                                 {top, left, int16_t(top + pen.height + next(14) + 10),
                                  int16_t(left + pen.width + next(14) + 10)},
                                 HG_FRAME);
                    continue;
                }
                hg_pen_location_set(p, next(76), next(70));
                hg_line_to(p, next(76), next(70));
            }
        };
        draw(fast.port(), HG_MODE_PAT_COPY, pen.solid ? hg_pattern_black() : grey);
        draw(reference.port(), HG_MODE_PAT_OR, pen.solid ? hg_pattern_black() : grey);
        // The reference draws all shapes in one pass for the 1 bits and again for the 0 bits.
        // Overlaps do not upset this: the pattern is fixed to the port's origin, so a given pixel
        // gets the same colour from every shape that covers it. A solid pattern has no 0 bits and
        // needs no second pass.
        if (!pen.solid) draw(reference.port(), HG_MODE_PAT_BIC, inverted);
        // The clip covers 33 x 55 + 18 x 20 = 2175 of the 3584 pixels, so 1409 must stay white
        // whatever is drawn; a count near zero would mean that drawing left the clip.
        EXPECT_GT(fast.count(WHITE_PIXEL), 100);
        EXPECT_EQ(differing(fast.pixels(), reference.pixels()), 0) << "pen " << pen.width << " x " << pen.height;
        hg_region_dispose(clip);
        hg_region_dispose(part);
    }
}

// A scroll moves the pixels inside the rectangle, in every direction, leaves those outside as
// they were, and the part it uncovers keeps its old pixels for the caller to draw again.
TEST(Gfx2dScroll, PixelsMoveInsideTheRectOnly) {
    // The move by 20 exceeds the rectangle's width of 12, so no pixel has a source inside it and
    // nothing may change, just as for the move by zero.
    const struct { int16_t dh, dv; } moves[] = {{3, 0}, {-3, 0}, {0, 2}, {0, -2}, {2, -1}, {-4, 3}, {20, 0}, {0, 0}};
    for (const auto& m : moves) {
        canvas cv(16, 12, 10, 20);
        cv.noise();
        const std::vector<uint32_t> before = cv.pixels();
        // Turns local coordinates into an index by taking off the canvas origin, h = 10 and v =
        // 20.
        auto old_at = [&](int h, int v) { return before[size_t(v - 20) * 16 + size_t(h - 10)]; };
        const hg_rect rect{22, 12, 30, 24};
        hg_pixels_scroll(cv.port(), rect, m.dh, m.dv);
        for (int v = 20; v < 32; ++v) {
            for (int h = 10; h < 26; ++h) {
                const bool inside = v >= rect.top && v < rect.bottom && h >= rect.left && h < rect.right;
                const int fh = h - m.dh, fv = v - m.dv;
                const bool from_inside = fv >= rect.top && fv < rect.bottom && fh >= rect.left && fh < rect.right;
                // A pixel changes only if both it and its source lie in the rectangle. For the
                // move 3, 0, column 15 takes the old column 12, while column 14 would need column
                // 11, outside the rectangle, and so keeps its own value.
                const uint32_t want = inside && from_inside ? old_at(fh, fv) : old_at(h, v);
                ASSERT_EQ(cv.at(h, v), want) << "move " << m.dh << ", " << m.dv << " at " << h << ", " << v;
            }
        }
    }
}

TEST(Gfx2dPort, CreationRefusesEmptySurfacesAndCurrentPortFollowsDispose) {
    hg_surface none{0, 0, 0, nullptr};
    EXPECT_EQ(hg_port_create(&none, 0, 0), nullptr);
    EXPECT_EQ(hg_port_create(nullptr, 0, 0), nullptr);
    // Made with new so that delete disposes of the port at a chosen moment while it is still the
    // current one; the current port must then become null, not stay pointing at it.
    auto* cv = new canvas(4, 4);
    hg_current_port_set(cv->port());
    EXPECT_EQ(hg_current_port_get(), cv->port());
    delete cv;
    EXPECT_EQ(hg_current_port_get(), nullptr);
}

// Whatever draws into a window's pixels tells the screen, whose next compose shows it.
TEST(Gfx2dScreen, EveryKindOfDrawingIntoAWindowShowsAtTheNextCompose) {
    ASSERT_FALSE(hs_screen_open_e(HS_BACKEND_HEADLESS, 160, 120, "test"));
    // The rectangle gives 100 x 60 pixels of content with its top left at h = 20, v = 30 on the
    // screen, and there is no frame to shift it. The comparison below relies on those offsets.
    const int32_t window = hs_window_create_f({30, 20, 90, 120}, HS_FRAME_NONE, 0, HS_WINDOW_VISIBLE);
    const hs_surface* content = hs_window_content_surface_get_f(window);
    // The surface refers to the window's own pixels, so drawing through the port changes the
    // window directly, without a copy step.
    const hg_surface surface{content->width, content->height, content->stride, content->pixels};
    hg_port* port = hg_port_create(&surface, 0, 0);
    canvas source(20, 20, 0, 0, BLACK_PIXEL);
    canvas background(100, 60);
    background.noise();
    std::vector<shape_case> drawings = shapes();
    const std::vector<shape_case> more = {
        {"xor",
         [](hg_port* p) {
             hg_pen_mode_set(p, HG_MODE_PAT_XOR);
             hg_rect_draw(p, {10, 50, 30, 90}, HG_PAINT);
             // One port serves all the drawings, so an entry that alters the pen puts it back;
             // otherwise the mode or size would carry over into the entries after it.
             hg_pen_normal(p);
         }},
        {"thick line",
         [](hg_port* p) {
             hg_pen_size_set(p, 3, 3);
             hg_pen_location_set(p, 60, 5);
             hg_line_to(p, 90, 40);
             hg_pen_normal(p);
         }},
        {"copied pixels",
         [&source](hg_port* p) {
             // The source is captured by reference, which holds because it lives in the same scope
             // as the list and outlasts the loop.
             hg_copy_bits(source.port(), p, {0, 0, 20, 20}, {30, 70, 50, 90}, HG_MODE_SRC_COPY, nullptr);
         }},
        {"scrolled",
         [](hg_port* p) {
             hg_pixels_scroll(p, {0, 0, 60, 100}, 7, 3);
         }},
        {"cairo",
         [](hg_port* p) {
             // Here cairo writes the pixels through a callback instead of one of the drawing
             // calls, and the screen must hear of that as well.
             hg_port_cairo_draw(
                 p,
                 [](cairo_t* cr, void*) {
                     cairo_set_source_rgb(cr, 1, 0, 0);
                     cairo_rectangle(cr, 70, 40, 20, 15);
                     cairo_fill(cr);
                 },
                 nullptr);
         }},
    };
    drawings.insert(drawings.end(), more.begin(), more.end());
    for (const shape_case& drawing : drawings) {
        SCOPED_TRACE(drawing.name);
        hg_copy_bits(background.port(), port, {0, 0, 60, 100}, {0, 0, 60, 100}, HG_MODE_SRC_COPY, nullptr);
        // Composing here shows the fresh background first and so uses up the notice of that copy.
        // Without it, the later compose could show the drawing thanks to the copy's notice, even
        // if the drawing itself had told the screen nothing.
        const hs_surface* screen = hs_screen_compose_f();
        std::vector<uint32_t> before(size_t(content->width) * size_t(content->height));
        auto content_at = [&](int32_t h, int32_t v) {
            uint32_t value;
            // The pixels are addressed as bytes, with the stride in bytes and 4 bytes to a pixel;
            // memcpy reads the 32-bit value without assuming alignment.
            std::memcpy(&value, content->pixels + size_t(v) * size_t(content->stride) + size_t(h) * 4, 4);
            return value;
        };
        for (int32_t v = 0; v < content->height; ++v)
            for (int32_t h = 0; h < content->width; ++h)
                before[size_t(v) * size_t(content->width) + size_t(h)] = content_at(h, v);
        drawing.draw(port);
        screen = hs_screen_compose_f();
        int changed = 0, differing_pixels = 0;
        for (int32_t v = 0; v < content->height; ++v)
            for (int32_t h = 0; h < content->width; ++h) {
                uint32_t shown;
                // Shifted by the window's place on the screen, so content pixel (0, 0) is compared
                // with screen pixel (20, 30).
                std::memcpy(&shown, screen->pixels + size_t(v + 30) * size_t(screen->stride) + size_t(h + 20) * 4, 4);
                changed += content_at(h, v) != before[size_t(v) * size_t(content->width) + size_t(h)];
                differing_pixels += shown != content_at(h, v);
            }
        // Guards the next check: a drawing that changed nothing would match the screen without
        // proving that the screen was told.
        EXPECT_GT(changed, 0);
        EXPECT_EQ(differing_pixels, 0);
    }
    // The port goes before the screen closes, since it refers to pixels that belong to the window.
    hg_port_dispose(port);
    hs_screen_close();
}

} // namespace
