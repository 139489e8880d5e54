/*
 * Checks the table of functions offered to plug-ins in two ways: by walking its linked chain
 * against a list of names kept in a test data file, and by looking functions up by name as a
 * plug-in would.
 */
#include "app/callback_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "quaternion/quaternion_interpolation.h"

namespace {

// Every function the table offers, in the order its entries are linked.
std::vector<std::string> offered_names() {
    // One name per line. A file that cannot be opened gives an empty list, which the size check in
    // the test then reports.
    std::ifstream in(std::string(ZV_TEST_DATA_DIR) + "/external_code_interface/callback_table_names.txt");
    std::vector<std::string> names;
    for (std::string name; std::getline(in, name);) names.push_back(name);
    return names;
}

TEST(CallbackTable, HoldsEveryOfferedFunctionInOrder) {
    const std::vector<std::string> offered = offered_names();
    // Adding or removing an offered function means changing this count together with the names
    // file.
    ASSERT_EQ(offered.size(), 1391u);
    // The chain from the newest entry back to the sentinel, read in linking order.
    std::vector<std::string> linked;
    const ECT_CALLBACK_FUNCTION_TABLE_ENTRY_TYPE* entry = ect_callback_function_table;
    // Stops on the entry whose next is null, so the sentinel is left out of linked and entry still
    // points at it.
    for (; entry && entry->next; entry = entry->next) {
        linked.push_back(entry->name);
        EXPECT_TRUE(entry->function) << entry->name;
    }
    // Null only if the table had no entries at all; stopping here protects the reads below.
    ASSERT_TRUE(entry);
    EXPECT_STREQ(entry->name, "") << "the sentinel ends the chain";
    EXPECT_EQ(entry->function, nullptr);
    // The walk meets the newest first: entries linked as A, B, C are read as C, B, A.
    std::reverse(linked.begin(), linked.end());
    // A name plug-ins may look up that the table does not hold is a function nothing offers.
    const std::set<std::string> held(linked.begin(), linked.end());
    for (const std::string& name : offered) EXPECT_TRUE(held.count(name)) << name << " is offered but not in the table";
    const std::set<std::string> known(offered.begin(), offered.end());
    for (const std::string& name : linked) EXPECT_TRUE(known.count(name)) << name << " is in the table but not offered";
    // Order is compared only when the distinct names are equal in number, so one missing name is
    // not reported again as a wrong order. A name linked twice still fails here, as the lists then
    // differ in length.
    if (held.size() == known.size()) {
        EXPECT_EQ(linked, offered) << "the table's order";
    }
}

TEST(CallbackTable, PlugInsLookFunctionsUpByTheirExactNames) {
    ect_callback_function_table_install();
    const ECT_CALLBACK_FUNCTION_TABLE_ENTRY_TYPE* start = ect_callback_table_hooks.get().newest_entry_get_f();
    EXPECT_EQ(start, ect_callback_function_table);
    EXPECT_EQ(exf_export_function_ptr_get_f(start, "qt_slerp", nullptr),
              reinterpret_cast<ect_function_type>(&qt_slerp));
    // Serves only as a recognisable non-null address; it is never called through this type.
    const auto fallback = reinterpret_cast<ect_function_type>(&offered_names);
    EXPECT_EQ(exf_export_function_ptr_get_f(start, "QT_SLERP", fallback), fallback);
    // A failed lookup without a fallback yields the default function, not null.
    EXPECT_EQ(exf_export_function_ptr_get_f(start, "QT_SLERP", nullptr),
              reinterpret_cast<ect_function_type>(&exf_export_function_null_default_f));
    // The expectations above do not end the test when they fail, so this reset is still reached.
    ect_callback_table_hooks.reset();
}

} // namespace
