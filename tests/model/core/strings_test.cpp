/*
 * Checks the text helpers, mainly how they behave at the limits of a destination buffer. The room
 * passed to a copying or formatting call counts the terminating zero, so a room of 4 holds three
 * characters. Several tests fill the buffer with 0xde first, so a stray write or a missing
 * terminator shows up as a wrong byte or string. The rest covers comparing, trimming, splitting
 * into items or lines, and moving text in and out of a memory handle.
 */
#include "core/strings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "core/error_manager.h"
#include "core/memory_manager.h"

namespace {

TEST(Strings, FormattingAndCopyingStayInsideTheBuffer) {
    char out[8];
    std::memset(out, 0xde, sizeof out);
    st_nprintf_f(out, 4, "%s", "abcdef");
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(static_cast<unsigned char>(out[4]), 0xde);
    st_nprintf_f(out, 1, "%s", "abcdef");
    EXPECT_STREQ(out, "");

    std::memset(out, 0xde, sizeof out);
    st_str_copy_f(out, "ab", 8);
    // The explicit length 8 keeps the zeros in the comparison: the copy must pad the remaining six
    // bytes, not just end the string.
    EXPECT_EQ(std::string(out, 8), std::string("ab\0\0\0\0\0\0", 8));

    // "long" placeholders read the program's 32-bit long, unsigned and hex too.
    char text[64];
    // The arguments are 32 bits wide even where the compiler's long has 64, so "%ld" must not
    // reach the standard formatter unchanged. The escaped "%%ld" must still come out as plain
    // "%ld".
    st_nprintf_f(text, sizeof text, "%ld %5ld %lx %hd %s %%ld", static_cast<int32_t>(-7), static_cast<int32_t>(42),
                 static_cast<int32_t>(255), static_cast<int16_t>(3), "ok");
    EXPECT_STREQ(text, "-7    42 ff 3 ok %ld");
}

// Numbers in messages group their thousands, each side of every edge; a short buffer cuts.
TEST(Strings, NumbersGroupTheirThousands) {
    // INT32_MIN has no positive counterpart in 32 bits, so simply negating it would overflow. Its
    // 14 characters and the terminator still fit the 16 bytes below.
    const struct {
        int32_t number;
        const char* written;
    } rows[] = {{0, "0"},
                {999, "999"},
                {1000, "1,000"},
                {-1000, "-1,000"},
                {20000, "20,000"},
                {32767, "32,767"},
                {999999, "999,999"},
                {1000000, "1,000,000"},
                {INT32_MIN, "-2,147,483,648"}};
    for (const auto& r : rows) {
        char out[16];
        std::memset(out, 0xde, sizeof out);
        EXPECT_STREQ(st_number_grouped_f(out, sizeof out, r.number), r.written) << r.number;
    }
    char short_out[4];
    EXPECT_STREQ(st_number_grouped_f(short_out, sizeof short_out, 20000), "20,");
}

// A cut never splits a wide character (a letter Mac Roman lacks, "\x1A" and its UTF-8): it
// goes whole or not at all, in copies, formatted texts and shortened names alike.
TEST(Strings, CutsKeepWideCharactersWhole) {
    // Each wide character takes three bytes. "A" with one needs 5 bytes including the terminator,
    // so a room of 4 keeps only "A"; the pair needs 7, so a room of 6 keeps just the first.
    const std::string ya = "\x1A\xD0\xAF", an = "\x1A\xD0\x90\x1A\xD0\xBD";
    struct {
        std::string text;
        int16_t room;
        std::string kept;
    } cases[] = {
        {"A" + ya, 3, "A"},       {"A" + ya, 4, "A"}, {"A" + ya, 5, "A" + ya}, {an, 4, an.substr(0, 3)},
        {an, 6, an.substr(0, 3)}, {an, 7, an},        {"abcdef", 4, "abc"},
    };
    for (const auto& c : cases) {
        char out[16];
        std::memset(out, 0xde, sizeof out);
        EXPECT_EQ(std::string(st_str_copy_f(out, c.text.c_str(), c.room)), c.kept) << c.text << " in " << c.room;
        EXPECT_EQ(std::string(st_nprintf_f(out, c.room, "%s", c.text.c_str())), c.kept) << c.text << " in " << c.room;
    }
    char shown[16];
    st_str_middle_shorten_f(shown, (ya + "abcdefgh" + ya).c_str(), 5);
    EXPECT_EQ(std::string(shown), "\xC9"); // both wide ends cut: only the ellipsis and what fits whole
    // Keeping one wide character would take 2 + 3 + 1 + 2 = 8 bytes, over the limit of 7, so both
    // go.
    st_str_middle_shorten_f(shown, ("ab" + ya + "cdefgh" + ya + "yz").c_str(), 7);
    EXPECT_EQ(std::string(shown), "ab\xC9yz");
}

TEST(Strings, MeasuringComparingAndValidating) {
    EXPECT_EQ(st_str_length_get_f("dance"), 5);
    EXPECT_TRUE(st_string_is_empty_f(""));
    EXPECT_TRUE(st_str_equal_f("Ab", "Ab"));
    EXPECT_FALSE(st_str_equal_f("Ab", "ab"));
    EXPECT_TRUE(st_str_equal_n_f("abcX", "abcY", 3));
    struct Case {
        const char* text;
        bool numeric;
    };
    for (const Case& c : {Case{"0123", true}, Case{"", true}, Case{"12a", false}, Case{"-1", false}})
        EXPECT_EQ(st_numeric_str_validate_f(c.text), c.numeric) << c.text;
}

TEST(Strings, TrimmingAndSubstituting) {
    char text[32] = "\t two words \r";
    st_str_spaces_remove(text);
    EXPECT_STREQ(text, "two words");
    char path[16] = "a:b:c";
    EXPECT_STREQ(st_str_sub_f(path, ':', '/'), "a/b/c");
}

TEST(Strings, SeparatedLists) {
    const char* list = " a , b ,c";
    char item[16];
    // The count is of separators, not items: two commas give 2, which is also the index of the
    // last item. An index past it yields an empty string.
    EXPECT_EQ(str_str_item_count_get_f(list, ','), 2);
    str_str_item_get(list, 1, item, ',');
    EXPECT_STREQ(item, "b");
    str_str_item_get(list, 0, item, ',');
    EXPECT_STREQ(item, "a");
    str_str_item_get(list, 3, item, ',');
    EXPECT_STREQ(item, "");
}

TEST(Strings, LinesEndAtCarriageReturnsAndLineFeeds) {
    char line[32];
    const char* text = "one\r\ntwo";
    const char* next = st_str_line_get_f(text, line);
    EXPECT_STREQ(line, "one");
    next = st_str_line_get_f(next, line);
    EXPECT_STREQ(line, "two");
    EXPECT_EQ(*next, 0);

    // Two carriage returns are skipped together, so the empty line between them is not reported.
    next = st_str_line_get_f("a\r\rb", line);
    EXPECT_STREQ(line, "a");
    EXPECT_STREQ(next, "b");

    const char* whole = "no end";
    // Without a line end, the result points at the terminator, which lets a reading loop stop on a
    // zero byte.
    EXPECT_EQ(st_str_line_get_f(whole, line), whole + 6);
    EXPECT_STREQ(line, "no end");
}

TEST(Strings, TextHandles) {
    em_error_reset();
    Handle h = mm_handle_create_f(0);
    // False means no error here. The empty handle grows to 6 bytes, five letters and the
    // terminator.
    EXPECT_FALSE(st_str_to_text_hndl_e(h, "hello"));
    EXPECT_EQ(mm_handle_size_get_f(h), 6);
    char out[4];
    EXPECT_STREQ(st_text_hndl_to_str_f(h, out, sizeof out), "hel");
    mm_handle_dispose(h);
}

} // namespace
