/*
 * Checks the text layer of scripts: splitting a text into lines, a line into items, and turning
 * items into numbers and numbers into text. Reading is strict, and a refused number leaves the
 * caller's variable untouched. Writing must match the library's %g form, whatever the locale, both
 * on chosen edge cases and on a sweep over many floats.
 */
#include "script/script_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The lines of a text as the reader takes them, a refused line marked with a leading '!'.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    char line[SCF_ITEM_SIZE];
    // The buffer is filled with a nonzero byte, so a line that the reader failed to terminate
    // would not look correct by chance.
    memset(line, 0xde, sizeof line);
    // Each call returns where the next line starts, and the loop ends when that reaches the end of
    // the text. A final line end therefore adds no empty line after it.
    for (int32_t at = 0; at < int32_t(text.size());) {
        bool refused = false;
        at = scf_line_next_f(text.c_str(), int32_t(text.size()), at, line, &refused);
        out.push_back(std::string(refused ? "!" : "").append(line));
    }
    return out;
}

TEST(ScriptFormat, LinesEndAtCrLfOrBothAndLongOrDamagedLinesAreMarked) {
    using L = std::vector<std::string>;
    EXPECT_EQ(lines_of("a\rb\nc\r\nd"), (L{"a", "b", "c", "d"}));
    // Two carriage returns are two line ends with an empty line between them, whereas a carriage
    // return and line feed together count as one.
    EXPECT_EQ(lines_of("a\r\rb"), (L{"a", "", "b"}));
    EXPECT_EQ(lines_of("\n"), (L{""}));
    const std::string longest(255, 'x'), over(256, 'y');
    // A line of 255 characters is accepted. One of 256 is refused and cut to 255, and reading goes
    // on correctly with the line after it.
    EXPECT_EQ(lines_of(longest + "\r" + over + "\rz"), (L{longest, "!" + std::string(255, 'y'), "z"}));
    // The length of 7 is given so that the zero bytes become part of the text. A line containing
    // one is refused, and only what stands before the zero shows up in the result.
    EXPECT_EQ(lines_of(std::string("a\0b\r\0\rc", 7)), (L{"!a", "!", "c"}));
}

TEST(ScriptFormat, ItemsAreTrimmedAndMissingOnesAreEmpty) {
    // Spaces, tabs and the carriage return around an item are dropped. Item 4 is the empty one
    // after the last comma and item 5 does not exist; both read as empty.
    const char* line = " Location ,\t0, 12 ,1.5\t\r,";
    const char* expected[] = {"Location", "0", "12", "1.5", "", ""};
    char item[SCF_ITEM_SIZE];
    SCF_ITEMS items;
    scf_items_split(line, &items);
    for (int16_t n = 0; n < 6; ++n) {
        EXPECT_STREQ(scf_item_get_f(line, n, item), expected[n]) << n;
        // Reading from the split items must give the same result as searching the line directly,
        // also past the last item.
        EXPECT_STREQ(scf_items_item_get_f(&items, n, item), expected[n]) << n;
    }
    EXPECT_STREQ(scf_item_get_f("", 0, item), "");
    scf_items_split("", &items);
    EXPECT_STREQ(scf_items_item_get_f(&items, 0, item), "");
    EXPECT_STREQ(scf_items_item_get_f(&items, 1, item), "");
    // A longest line of commas alone: 256 empty items, the 257th missing.
    const std::string commas(255, ',');
    scf_items_split(commas.c_str(), &items);
    // The 255 commas separate 256 items, the most a line of the longest length can hold.
    EXPECT_EQ(items.count, 256);
}

TEST(ScriptFormat, NumbersAreReadWholeAndFinite) {
    const struct {
        const char* text;
        bool number;
        double value;
    } cases[] = {
        {"1.5", true, 1.5}, {"-2", true, -2},  {"+3", true, 3},    {"1e-3", true, 1e-3},
        {".5", true, 0.5},  {"-0", true, 0},   {"", false, 0},     {"1a", false, 0},
        {"nan", false, 0},  {"inf", false, 0}, {"-INF", false, 0}, {"1e999", false, 0},
        {"+-1", false, 0},  {"1 2", false, 0}, {"0x10", false, 0}, {"1,5", false, 0},
    };
    // The value starts at -77, which no case contains, so a refused text can be shown to leave it
    // alone. 1e999 is refused because it is too large for a finite double.
    for (const auto& c : cases) {
        double value = -77;
        EXPECT_EQ(scf_number_parse_f(c.text, &value), c.number) << c.text;
        EXPECT_DOUBLE_EQ(value, c.number ? c.value : -77) << c.text;
    }
}

TEST(ScriptFormat, FramesAreDigitsOnly) {
    const struct {
        const char* text;
        bool whole;
        int32_t value;
    } cases[] = {{"", true, 0},
                 {"0", true, 0},
                 {"12", true, 12},
                 {"2147483647", true, 2147483647},
                 {"2147483648", false, 0},
                 {"1a", false, 0},
                 {"-1", false, 0},
                 {"+1", false, 0},
                 {"1.0", false, 0}};
    for (const auto& c : cases) {
        int32_t value = -77;
        EXPECT_EQ(scf_whole_number_parse_f(c.text, &value), c.whole) << c.text;
        EXPECT_EQ(value, c.whole ? c.value : -77) << c.text;
    }
}

TEST(ScriptFormat, NumbersAreWrittenAsPercentGWithAPointInAnyLocale) {
    // A comma locale where the machine has one; the writing never follows it.
    auto comma_locale = [] {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"})
            if (std::setlocale(LC_NUMERIC, name)) return;
    };
    const double values[] = {1.5, -2, 30, 29.983333333, 1e-5, 1234567, 0.1, -0.0, 360, 1e21};
    // The comma locale is active only while the number is written. It is set back to "C" before
    // snprintf makes the reference, because snprintf does follow the locale.
    for (double v : values) {
        comma_locale();
        std::string mine;
        scf_number_append(mine, v);
        std::setlocale(LC_NUMERIC, "C");
        char reference[64];
        snprintf(reference, sizeof reference, "%g", v);
        EXPECT_EQ(mine, reference);
    }
    std::setlocale(LC_NUMERIC, "C");
}

TEST(ScriptFormat, NumbersWrittenFastAreTheLibrarysPercentG) {
    // The library's conversion is the reference; the cases are the edges of the fast path:
    // its range, a rounding that adds a digit, ties to round (12345.25 is 123452.5 units of its
    // last digit), doubles that are not floats, zeros, signs and what has no digits.
    const auto reference = [](double v) {
        // General format with precision 6 is what %g does by default, and to_chars ignores the
        // locale.
        char text[SCF_NUMBER_SIZE];
        return std::string(text, std::to_chars(text, text + sizeof text, v, std::chars_format::general, 6).ptr);
    };
    const auto mine = [](double v) {
        char text[SCF_NUMBER_SIZE];
        return std::string(text, scf_number_format(text, v));
    };
    // 999999.5 rounds up to a seventh digit and is written 1e+06, while 999999.4 stays 999999.
    // Ties go to the even digit: 12345.25 gives 12345.2 and 12345.75 gives 12345.8.
    const double cases[] = {0,
                            -0.0,
                            1,
                            -1,
                            0.5,
                            0.1f,
                            1e-4,
                            1e-4f,
                            std::nextafter(1e-4f, 1.0f),
                            std::nextafter(1e-4f, 0.0f),
                            99999.95f,
                            999999.5f,
                            999999.4f,
                            1e6f,
                            123456.7f,
                            12345.25f,
                            12345.75f,
                            -12345.25f,
                            0.000123456f,
                            29.983333333,
                            1.0 / 3,
                            7.0000005,
                            FLT_MAX,
                            FLT_MIN,
                            1e-45f,
                            std::nan(""),
                            HUGE_VAL,
                            -HUGE_VAL};
    for (double v : cases) EXPECT_EQ(mine(v), reference(v)) << v;
    // Floats across every exponent from 1e-8 to 1e8, both signs.
    for (uint32_t bits = 0x32000000u; bits < 0x4CC00000u; bits += 4099u) {
        // Copying the bits gives the float with exactly that pattern. The step of 4099 is odd, so
        // the patterns alternate between odd and even, and with them the sign.
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        const double v = bits % 2 ? -double(f) : double(f);
        // The loop makes over a hundred thousand comparisons, so it stops at the first mismatch
        // instead of reporting each one.
        ASSERT_EQ(mine(v), reference(v)) << v;
    }
}

} // namespace
