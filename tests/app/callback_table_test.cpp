#include "app/callback_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "quaternion/quaternion_interpolation.h"

namespace {

// The functions plug-ins may look up that the program does not define yet: each leaves this
// list in the change that defines it and enters the table.
const std::set<std::string> kNotYetDefined = {
    "fp_file_path_menu_build", "pix_pixmap_lock_and_convert_to_dip_f", "ief_image_file_write_f",
    "ifs_indexed_face_set_joint_point_weight_get_f", "vw_view_window_top_check_f", "de_dance_edit_add_to_palette",
    "de_dance_edit_mirror_e",
};

// Every function the table offers, in the order its entries are linked.
std::vector<std::string> offered_names() {
    std::ifstream in(std::string(ZV_TEST_DATA_DIR) + "/external_code_interface/callback_table_names.txt");
    std::vector<std::string> names;
    for (std::string name; std::getline(in, name);) names.push_back(name);
    return names;
}

TEST(CallbackTable, HoldsEveryOfferedFunctionInOrderLessThoseNotYetDefined) {
    const std::vector<std::string> offered = offered_names();
    ASSERT_EQ(offered.size(), 1391u);
    std::vector<std::string> expected;
    for (const std::string& name : offered)
        if (!kNotYetDefined.count(name)) expected.push_back(name);
    // The chain from the newest entry back to the sentinel, read in linking order.
    std::vector<std::string> linked;
    const ECT_CALLBACK_FUNCTION_TABLE_ENTRY_TYPE* entry = ect_callback_function_table;
    for (; entry && entry->next; entry = entry->next) {
        linked.push_back(entry->name);
        EXPECT_TRUE(entry->function) << entry->name;
    }
    ASSERT_TRUE(entry);
    EXPECT_STREQ(entry->name, "") << "the sentinel ends the chain";
    EXPECT_EQ(entry->function, nullptr);
    std::reverse(linked.begin(), linked.end());
    EXPECT_EQ(linked, expected);
    for (const std::string& name : kNotYetDefined)
        EXPECT_NE(std::find(offered.begin(), offered.end(), name), offered.end()) << name << " is offered";
}

TEST(CallbackTable, PlugInsLookFunctionsUpByTheirExactNames) {
    ect_callback_function_table_install();
    const ECT_CALLBACK_FUNCTION_TABLE_ENTRY_TYPE* start = ect_callback_table_hooks.get().newest_entry_get_f();
    EXPECT_EQ(start, ect_callback_function_table);
    EXPECT_EQ(exf_export_function_ptr_get_f(start, "qt_slerp", nullptr), reinterpret_cast<ect_function_type>(&qt_slerp));
    const auto fallback = reinterpret_cast<ect_function_type>(&offered_names);
    EXPECT_EQ(exf_export_function_ptr_get_f(start, "QT_SLERP", fallback), fallback);
    EXPECT_EQ(exf_export_function_ptr_get_f(start, "QT_SLERP", nullptr),
              reinterpret_cast<ect_function_type>(&exf_export_function_null_default_f));
    ect_callback_table_hooks.reset();
}

} // namespace
