#include "host/resources/resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(HostResources, MacRomanAndUtf8ConvertBothWays) {
    struct Case {
        const char* utf8;
        const char* mac_roman;
    };
    const Case cases[] = {
        {"Plain", "Plain"},
        {"caf\xC3\xA9", "caf\x8E"},                 // é
        {"\xE2\x80\xA6", "\xC9"},                   // …
        {"\xE2\x84\xA2 \xEF\xA3\xBF", "\xAA \xF0"}, // ™ and the apple
        // Characters Mac Roman lacks are wide characters: the mark, then their own bytes.
        {"\xD0\xA2"
         "a",
         "\x1A\xD0\xA2"
         "a"},                                        // Т (Cyrillic)
        {"\xE4\xB8\xAD!", "\x1A\xE4\xB8\xAD!"},       // 中
        {"\xF0\x9F\x92\x83", "\x1A\xF0\x9F\x92\x83"}, // an emoji
        {"\xC3\xA9\xD0\xB9", "\x8E\x1A\xD0\xB9"},     // é then й: each in its own form
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hr_utf8_to_mac_roman(c.utf8), c.mac_roman) << c.utf8;
        EXPECT_EQ(hr_mac_roman_to_utf8(c.mac_roman), c.utf8) << c.utf8;
    }
    // Broken sequences, overlong forms, surrogates and the mark itself become '?', never read
    // past the end.
    EXPECT_EQ(hr_utf8_to_mac_roman("a\xC3"), "a?");
    EXPECT_EQ(hr_utf8_to_mac_roman("\xFF"
                                   "b"),
              "?b");
    EXPECT_EQ(hr_utf8_to_mac_roman("\xC0\xAF"), "??");
    EXPECT_EQ(hr_utf8_to_mac_roman("\xED\xA0\x80"), "???");
    EXPECT_EQ(hr_utf8_to_mac_roman("\x1A"), "?");
    // A wide character cut short (a text cut to a field's size) shows nothing, and what
    // follows it shows.
    EXPECT_EQ(hr_mac_roman_to_utf8("ab\x1A\xE4\xB8"), "ab");
    EXPECT_EQ(hr_mac_roman_to_utf8("\x1A\xE4:x"), ":x");
    EXPECT_EQ(hr_mac_roman_to_utf8("\x1A"
                                   "a"),
              "a");
}

// Text characters: a Mac Roman byte, or a wide character with all its bytes.
TEST(HostResources, TextCharactersStepOverWholeWideCharacters) {
    const std::string text = "a\x1A\xD0\xA2\x1A\xF0\x9F\x92\x83\x8E\x1A\xE4"; // a Т 💃 é, a cut 中
    const struct {
        size_t offset, size, start_before;
    } cases[] = {{0, 1, 0}, {1, 3, 0}, {4, 5, 1}, {9, 1, 4}, {10, 2, 9}, {12, 0, 10}};
    for (const auto& c : cases) {
        EXPECT_EQ(hr_text_char_size(text.data() + c.offset, text.size() - c.offset), c.size) << c.offset;
        EXPECT_EQ(hr_text_char_start_before(text.data(), c.offset), c.start_before) << c.offset;
    }
    EXPECT_EQ(hr_text_char_from_code_point('A'), "A");
    EXPECT_EQ(hr_text_char_from_code_point(0xE9), "\x8E");
    EXPECT_EQ(hr_text_char_from_code_point(0x439), "\x1A\xD0\xB9");
    EXPECT_EQ(hr_text_char_from_code_point(0x1A), "");
    EXPECT_EQ(hr_text_char_from_code_point(0xD800), "");
}

TEST(HostResources, StringsAndListsByNumber) {
    ASSERT_FALSE(hr_resources_folder().empty());
    std::string text;
    EXPECT_TRUE(hr_string_get(15035, text));
    EXPECT_FALSE(hr_string_get(-77, text));
    EXPECT_GT(hr_string_list_count(701), 1);
    EXPECT_TRUE(hr_string_list_item_get(701, 0, text));
    EXPECT_FALSE(hr_string_list_item_get(701, 999, text));
    EXPECT_FALSE(hr_string_list_item_get(701, -1, text));
    EXPECT_EQ(hr_string_list_count(-5), 0);
    EXPECT_EQ(hr_resource_get("menus", -5), nullptr);
}

// At start the resources are read on a thread of their own. Each case runs in a fresh process,
// where nothing was read yet: the first question waits for the reading and is answered; a read
// of another folder asked meanwhile (as test fixtures do) waits for it and then takes its place;
// and a program ending before any question waits for the reading instead of aborting.
TEST(HostResources, AReadingBegunAheadIsWaitedFor) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            hr_resources_load_begin();
            hr_resources_load_begin(); // under way: nothing more
            std::string text;
            std::_Exit(hr_string_get(15035, text) && !text.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            hr_resources_load_begin();
            const bool replaced = !hr_resources_load("") && hr_resources_folder().empty();
            std::string text;
            std::_Exit(replaced && !hr_string_get(15035, text) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            hr_resources_load_begin();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
