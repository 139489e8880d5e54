#include "core/strings_by_number.h"

#include <gtest/gtest.h>

namespace {

TEST(StringsByNumber, EqualIgnoringCaseFoldsMacRomanLettersButKeepsMarks) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"Select All", "sELECT aLL", true},
        {"", "", true},
        {"Play", "Play ", false},
        {"Play", "Pla", false},
        {"\x80tude", "\x8atude", true}, // A and a with diaeresis
        {"\xce", "\xcf", true},         // the OE ligature
        {"\x8e", "e", false},           // e acute is not e
        {"\x8e", "E", false},
        {"[", "{", false}, // only letters fold
    };
    for (const Case& c : cases) {
        EXPECT_EQ(st_str_equal_ignore_case_f(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(st_str_equal_ignore_case_f(c.b, c.a), c.equal);
    }
}

} // namespace
