// Every command list of the directory, as the program installs it, against the record in
// tests/data/command_tables/: each list's place, target and window kind, and per entry the
// command, its handler and whether the enabling pass asks it. A list built from shared parts
// must still offer the same commands with the same handlers and enabling; nothing dropped or
// added unseen. The command key dialog's list, a copy of every command, is left out.
#include <cxxabi.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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
    std::ifstream file(ZV_TEST_DATA_DIR "/command_tables/lists.txt");
    ASSERT_TRUE(file) << "no record of the lists";
    std::ostringstream expected;
    expected << file.rdbuf();
    const std::string actual = lists_describe();
    EXPECT_EQ(actual, expected.str());
}

} // namespace
