/*
 * Exercises text output through a canvas's port: font lookup, measuring, drawing, styles, byte
 * conversion and rotation. Font, size, style and pen position are state held by the port, so each
 * test sets what it needs before it measures or draws. Results are then read back in two ways, as
 * numbers from the port and as pixels on the canvas, which ink_of reduces to a bounding box. Most
 * limits are ranges, because glyph shapes depend on the fonts installed.
 */
#include "host/gfx2d/gfx2d.h"

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <string>

#include "host/gfx2d/gfx2d_fixture.h"

namespace {

// A half-open box around the drawn pixels. The starting values are inside out so that the first
// pixel found replaces all four; a blank canvas leaves right and bottom at -1, which callers can
// test for.
struct ink {
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};

ink ink_of(const canvas& cv) {
    ink k;
    for (int v = 0; v < cv.height(); ++v)
        for (int h = 0; h < cv.width(); ++h)
            if (cv.at(h, v) != WHITE_PIXEL) {
                k.left = std::min(k.left, h);
                // One past the pixel, so a lone pixel at h = 12 gives left 12, right 13 and a
                // width of 1.
                k.right = std::max(k.right, h + 1);
                k.top = std::min(k.top, v);
                k.bottom = std::max(k.bottom, v + 1);
            }
    return k;
}

// Every classic face maps to a family fontconfig really has (not a fallback).
TEST(Gfx2dText, ClassicFacesMapToInstalledFamilies) {
    for (const char* name :
         {"Chicago", "Geneva", "New York", "Monaco", "Times", "Helvetica", "Courier", "Symbol", "Palatino", "Bookman",
          "Avant Garde", "New Century Schlbk", "Zapf Chancery", "Zapf Dingbats"}) {
        int16_t font = -1;
        ASSERT_TRUE(hg_font_number_get(name, &font)) << name;
        const char* family = hg_font_family_get(font);
        FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family));
        // Both substitutions must run before the match, since FcFontMatch expects a pattern
        // already completed by them.
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        // The match is the nearest font, so a non-null result does not prove the family is
        // installed. Comparing the family name below does.
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        ASSERT_NE(match, nullptr) << name;
        FcChar8* found = nullptr;
        // The string belongs to the match pattern, so it has to be compared before that pattern is
        // destroyed.
        FcPatternGetString(match, FC_FAMILY, 0, &found);
        EXPECT_STREQ(reinterpret_cast<const char*>(found), family) << name;
        FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }
    int16_t font = 0;
    EXPECT_FALSE(hg_font_number_get("Nonesuch", &font));
    // Lower case on purpose: the lookup ignores case.
    EXPECT_TRUE(hg_font_number_get("times", &font));
    EXPECT_EQ(font, HG_FONT_TIMES);
}

// What is measured is what drawing advances the pen by, and the ink stays inside it.
TEST(Gfx2dText, MeasuredWidthIsDrawnWidth) {
    struct {
        int16_t font, size, style;
        const char* text;
    } cases[] = {
        {HG_FONT_GENEVA, 12, 0, "Key frame 12"},          {HG_FONT_TIMES, 18, HG_STYLE_BOLD, "Walk generator"},
        {HG_FONT_COURIER, 10, HG_STYLE_ITALIC, "Mirror"}, {HG_FONT_HELVETICA, 9, HG_STYLE_CONDENSE, "Dancer \xC9"},
        {HG_FONT_MONACO, 14, HG_STYLE_UNDERLINE, "x=1"},
    };
    for (const auto& c : cases) {
        canvas cv(300, 60);
        hg_text_font_set(cv.port(), c.font);
        hg_text_size_set(cv.port(), c.size);
        hg_text_style_set(cv.port(), c.style);
        const auto length = static_cast<int32_t>(std::strlen(c.text));
        int16_t width = hg_text_measure(cv.port(), c.text, length);
        hg_pen_location_set(cv.port(), 10, 40);
        hg_text_draw(cv.port(), c.text, length);
        EXPECT_EQ(hg_pen_location_get(cv.port()).h, 10 + width) << c.text;
        ink k = ink_of(cv);
        // Right is still -1 if nothing was drawn, so this stops before the box limits are compared
        // with meaningless values.
        ASSERT_GE(k.right, 0) << c.text;
        EXPECT_GE(k.left, 10 - 1) << c.text;
        EXPECT_LE(k.right, 10 + width + 1) << c.text; // italic overhang may reach one pixel past
        // The last glyph may stop short of the advance by up to half the size: at size 12 the ink
        // must reach within 6 pixels of the measured end.
        EXPECT_GE(k.right, 10 + width - c.size / 2) << c.text;
        EXPECT_LT(k.top, 40) << c.text;
        // Drawing the pieces one after the other ends where the whole would.
        hg_pen_location_set(cv.port(), 10, 40);
        // The pen is not moved between the two calls, so the second piece starts where the first
        // ended. For "x=1" the length is 3 and the second call draws zero bytes.
        hg_text_draw(cv.port(), c.text, 3);
        hg_text_draw(cv.port(), c.text + 3, length - 3);
        EXPECT_NEAR(hg_pen_location_get(cv.port()).h, 10 + width, 2) << c.text;
    }
    canvas cv(10, 10);
    EXPECT_EQ(hg_text_measure(cv.port(), "abc", 0), 0);
    EXPECT_EQ(hg_text_measure(cv.port(), nullptr, 3), 0);
}

TEST(Gfx2dText, StylesAndSizesChangeWidthAndMetrics) {
    canvas cv(10, 10);
    const char* text = "Stage floor";
    const int32_t n = 11;
    int16_t plain = hg_text_measure(cv.port(), text, n);
    hg_text_style_set(cv.port(), HG_STYLE_CONDENSE);
    EXPECT_LT(hg_text_measure(cv.port(), text, n), plain);
    hg_text_style_set(cv.port(), HG_STYLE_EXTEND);
    EXPECT_GT(hg_text_measure(cv.port(), text, n), plain);
    hg_text_style_set(cv.port(), 0);
    // Leading starts at -1, so the check for zero or more also shows that the call stored a value.
    int16_t ascent = 0, descent = 0, leading = -1;
    hg_text_metrics_get(cv.port(), &ascent, &descent, &leading);
    EXPECT_GE(ascent, 8);
    EXPECT_LE(ascent, 14);
    EXPECT_GE(descent, 2);
    EXPECT_GE(leading, 0);
    hg_text_size_set(cv.port(), 24);
    EXPECT_GT(hg_text_measure(cv.port(), text, n), plain * 3 / 2);
    // Size 0 selects the default, which reads back as 12.
    hg_text_size_set(cv.port(), 0);
    EXPECT_EQ(hg_text_size_get(cv.port()), 12);
}

// Outlined letters are hollow: fewer fore-colour pixels than plain ones, but ink all the same.
TEST(Gfx2dText, OutlineAndShadowAreHollow) {
    int black[3] = {};
    const int16_t styles[3] = {0, HG_STYLE_OUTLINE, HG_STYLE_SHADOW};
    for (int i = 0; i < 3; ++i) {
        canvas cv(120, 50);
        hg_text_size_set(cv.port(), 36);
        hg_text_style_set(cv.port(), styles[i]);
        hg_pen_location_set(cv.port(), 4, 40);
        hg_text_draw(cv.port(), "HM", 2);
        // Counts dark pixels by their lowest byte, so the pale edges of smoothed glyphs are left
        // out.
        for (uint32_t p : cv.pixels()) black[i] += (p & 0xFF) < 0x60;
    }
    EXPECT_GT(black[1], 20);
    EXPECT_LT(black[1], black[0]);
    EXPECT_GT(black[2], black[1]);
}

// Mac Roman bytes are converted: the ellipsis byte is one narrow glyph, not two bytes of junk.
TEST(Gfx2dText, MacRomanBytesAreConverted) {
    canvas cv(10, 10);
    int16_t ellipsis = hg_text_measure(cv.port(), "\xC9", 1);
    int16_t dots = hg_text_measure(cv.port(), "...", 3);
    EXPECT_GT(ellipsis, 0);
    // One pixel of slack.
    EXPECT_LE(ellipsis, dots + 1);
}

TEST(Gfx2dText, RotatedTextRunsDownwards) {
    canvas cv(80, 120);
    hg_pen_location_set(cv.port(), 30, 10);
    hg_text_draw_rotated(cv.port(), "Rotated", 7, 90, 0, 0);
    ink k = ink_of(cv);
    EXPECT_GT(k.bottom - k.top, 2 * (k.right - k.left));
    // Drawing rotated text leaves the pen's horizontal position alone.
    EXPECT_EQ(hg_pen_location_get(cv.port()).h, 30);
}

} // namespace
