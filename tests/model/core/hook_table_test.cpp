/*
 * Checks a table of function pointers in which several owners can each replace some entries. An
 * install copies the non-null pointers over the current ones, so owners don't disturb each other,
 * while the defaults are kept apart for reset to restore.
 */
#include "core/hook_table.h"

#include <gtest/gtest.h>

namespace {

struct TABLE {
    int (*first)();
    int (*second)(int);
    const char* (*third)();
};

// Each function returns a value of its own, so a call through the table shows which one is
// installed.
int first_default() { return 1; }
int second_default(int v) { return v; }
const char* third_default() { return "default"; }
int first_owner() { return 10; }
int second_owner(int v) { return -v; }
const char* third_other_owner() { return "other"; }

TEST(HookTable, StartsWithTheDefaultsAndInstallsOnlyTheNonNullEntries) {
    hk_hook_table<TABLE> table{{first_default, second_default, third_default}};
    EXPECT_EQ(table.get().first(), 1);

    table.install({first_owner, second_owner, nullptr});
    EXPECT_EQ(table.get().first(), 10);
    EXPECT_EQ(table.get().second(3), -3);
    EXPECT_STREQ(table.get().third(), "default");

    // A second owner fills another entry and leaves the first owner's in force.
    table.install({nullptr, nullptr, third_other_owner});
    EXPECT_EQ(table.get().first(), 10);
    EXPECT_STREQ(table.get().third(), "other");
    EXPECT_EQ(table.defaults().first, first_default);

    // One reset undoes the installs of both owners.
    table.reset();
    EXPECT_EQ(table.get().first, first_default);
    EXPECT_EQ(table.get().second, second_default);
    EXPECT_EQ(table.get().third, third_default);
}

} // namespace
