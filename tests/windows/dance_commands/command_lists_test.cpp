// Every command list of the directory, as the program installs it, against the record in
// tests/data/command_tables/ (which the test writes under ZV_GOLDEN_UPDATE=1): each list's
// place, target and window kind, and per entry the command, its handler and whether the enabling
// pass asks it. A list built from shared parts must still offer the same commands with the same
// handlers and enabling; nothing dropped or added unseen. The command key dialog's list, a copy
// of every command, is left out.
#include <cxxabi.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dance_commands/dance_command_lists.h"
#include "windows_layer_fixture.h"

namespace {

using CommandLists = WindowsLayerTest;

// The handler's function name as the linker exports it, without its parameters.
std::string handler_name(cm_command_function_type handler) {
    if (!handler) return "none";
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(handler), &info) || !info.dli_sname) return "unnamed";
    int status = 0;
    char* plain = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    std::string name = status == 0 && plain ? plain : info.dli_sname;
    std::free(plain);
    return name.substr(0, name.find('('));
}

std::string lists_describe() {
    std::ostringstream out;
    for (int16_t place = 0; place < CT_COMMAND_TABLE_COUNT; ++place) {
        const CM_COMMAND_TABLE_TYPE* table = ct_command_table_directory[place];
        if (place == CT_CKD_COMMAND_KEY_DIALOG_TABLE || !table) continue;
        out << "place " << place << " target " << int(table->target_kind) << " document " << table->document_kind
            << " window " << table->window_kind << " layer " << table->layer << " active window "
            << int(table->needs_active_window) << " selection " << int(table->needs_selection) << "\n";
        // In command order: the order of a list's entries is not what it offers.
        std::vector<std::pair<int16_t, std::string>> rows;
        for (const CM_COMMAND_ENTRY_TYPE* e = table->entries; e && e->command != -1; ++e)
            rows.emplace_back(e->command, handler_name(e->handler) + " " + std::to_string(e->has_enable_query));
        std::sort(rows.begin(), rows.end());
        for (const auto& [command, row] : rows) out << place << " " << command << " " << row << "\n";
    }
    return out.str();
}

TEST_F(CommandLists, EveryListOffersWhatItOfferedBefore) {
    const std::string record = ZV_TEST_DATA_DIR "/command_tables/lists.txt";
    const std::string actual = lists_describe();
    // A change that means its lists to change writes the record anew, to be read in its diff.
    if (const char* update = std::getenv("ZV_GOLDEN_UPDATE"); update && *update == '1') {
        std::ofstream out(record, std::ios::binary | std::ios::trunc);
        out << actual;
        out.close();
        ASSERT_TRUE(out) << "could not write " << record;
        GTEST_SKIP() << "wrote " << record;
    }
    std::ifstream file(record, std::ios::binary);
    ASSERT_TRUE(file) << "no record of the lists";
    std::ostringstream expected;
    expected << file.rdbuf();
    EXPECT_EQ(actual, expected.str()) << "where the lists are meant to change, ZV_GOLDEN_UPDATE=1 writes " << record;
}

// A module's rows reach a list whether they were registered before the list was installed or
// after, once however often they are registered, after the window's own entries.
TEST_F(CommandLists, RegisteredRowsReachTheirListsInAnyOrderOnce) {
    // Two lists no window offers.
    constexpr uint16_t kOwnList = 1 << 15, kOtherList = 1 << 14;
    static constexpr DNC_COMMAND_ROW_TYPE before[] = {{kOwnList, {901, cm_command_function_null, 1, 0}},
                                                      {kOtherList, {902, cm_command_function_null, 1, 0}}};
    static constexpr DNC_COMMAND_ROW_TYPE after[] = {{kOwnList, {903, cm_command_function_null, 0, 0}}};
    static const CM_COMMAND_ENTRY_TYPE own[] = {{900, cm_command_function_null, 0, 0}, {-1, nullptr, 0, 0}};
    static CM_COMMAND_TABLE_TYPE table{};
    const auto commands = [] {
        std::vector<int16_t> out;
        for (const CM_COMMAND_ENTRY_TYPE* e = table.entries; e->command != -1; ++e) out.push_back(e->command);
        return out;
    };
    dnc_command_rows_install(before);
    dnc_command_list_install(table, kOwnList, own);
    // The registry outlives the test: a rerun in the same process finds 903 already there.
    const std::vector<int16_t> installed = commands();
    ASSERT_GE(installed.size(), 2u);
    EXPECT_EQ(std::vector<int16_t>(installed.begin(), installed.begin() + 2), (std::vector<int16_t>{900, 901}));
    dnc_command_rows_install(after);
    dnc_command_rows_install(before);
    EXPECT_EQ(commands(), (std::vector<int16_t>{900, 901, 903}));
}

} // namespace
