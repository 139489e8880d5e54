#include "host/resources/resources.h"

#include <gtest/gtest.h>

namespace {

TEST(HostResources, MacRomanAndUtf8ConvertBothWays) {
    struct Case {
        const char* utf8;
        const char* mac_roman;
    };
    const Case cases[] = {
        {"Plain", "Plain"},
        {"caf\xC3\xA9", "caf\x8E"},              // é
        {"\xE2\x80\xA6", "\xC9"},                // …
        {"\xE2\x84\xA2 \xEF\xA3\xBF", "\xAA \xF0"}, // ™ and the apple
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hr_utf8_to_mac_roman(c.utf8), c.mac_roman) << c.utf8;
        EXPECT_EQ(hr_mac_roman_to_utf8(c.mac_roman), c.utf8) << c.utf8;
    }
    // Characters Mac Roman lacks and broken sequences become '?', never read past the end.
    EXPECT_EQ(hr_utf8_to_mac_roman("\xE4\xB8\xAD!"), "?!");
    EXPECT_EQ(hr_utf8_to_mac_roman("a\xC3"), "a?");
    EXPECT_EQ(hr_utf8_to_mac_roman("\xFF" "b"), "?b");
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

} // namespace
