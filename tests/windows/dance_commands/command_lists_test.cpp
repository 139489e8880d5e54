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
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/command_count.h"
#include "dance_windows/dance_command_lists.h"
#include "dance_commands/dance_commands_fixture.h"
#include "platform/menu.h"
#include "support/resources_over.h"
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

// The lines of `text` that `other` lacks, each as often as it lacks it, in their order.
std::string lines_lacking(const std::string& text, const std::string& other) {
    std::multiset<std::string> others;
    std::istringstream in_other(other);
    for (std::string line; std::getline(in_other, line);) others.insert(line);
    std::string lacking;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const auto found = others.find(line);
        if (found == others.end())
            lacking += line + "\n";
        else
            others.erase(found);
    }
    return lacking;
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
    // Only the lines that differ: the whole record is some thirty thousand characters.
    if (actual != expected.str())
        ADD_FAILURE() << "the lists offer, and the record lacks:\n"
                      << lines_lacking(actual, expected.str()) << "the record has, and the lists do not offer:\n"
                      << lines_lacking(expected.str(), actual)
                      << "where the lists are meant to change, ZV_GOLDEN_UPDATE=1 writes " << record;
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

using CommandStatedBesideItsHandler = DanceCommandsTest;

// What the handler of the stated command was asked: it answers `enable` to the enabling pass and
// counts its runs and their target.
struct stated_calls_type {
    uint8_t enable = 1;
    int runs = 0;
    int32_t target = 0;
};

stated_calls_type& stated_calls() {
    static stated_calls_type calls;
    return calls;
}

uint8_t stated_handler(int16_t, intptr_t, int32_t target, char phase) {
    if (phase == CM_PHASE_ENABLE) return stated_calls().enable;
    if (phase != CM_PHASE_RUN) return CM_PHASE_NOT_HANDLED;
    ++stated_calls().runs;
    stated_calls().target = target;
    return 1;
}

// A new command stated as the recipe has it, once beside its handler (its number, the lists that
// offer it, its handler and enable query) and registered by its module, with an item naming it:
// every list it names holds it and no other does, the item follows the handler's enabling with
// the timeline in front, and choosing the item runs it on the timeline.
TEST_F(CommandStatedBesideItsHandler, ReachesEveryListItNamesAndRunsFromItsItem) {
    constexpr int16_t kMenuDancer = 7;
    constexpr uint16_t kLists = DNC_LIST_TIMELINE | DNC_LIST_STAGE_SELECTION | DNC_LIST_PRINT_PREVIEW;
    const int16_t command = cm_command_count_f();
    // The registry outlives the test: the row leaves every list again at its end.
    static DNC_COMMAND_ROW_TYPE rows[] = {{kLists, {command, stated_handler, 1, 0}}};
    struct rows_withdrawn {
        ~rows_withdrawn() {
            rows[0].lists = 0;
            dnc_command_rows_install(rows);
        }
    } withdrawn;
    rows[0].lists = kLists;
    dnc_command_rows_install(rows);

    const struct {
        uint16_t list;
        int16_t place;
    } places[] = {
        {DNC_LIST_STAGE, CT_SG_STAGE_COMMAND_TABLE},
        {DNC_LIST_STAGE_SELECTION, CT_SG_STAGE_SELECTION_COMMAND_TABLE},
        {DNC_LIST_STAGE_CONTROL, CT_SG_STAGE_COMMAND_CONTROL_TABLE},
        {DNC_LIST_TIMELINE, CT_TL_TIME_LINE_COMMAND_TABLE},
        {DNC_LIST_TIMELINE_SELECTION, CT_TL_TIME_LINE_SELECTION_COMMAND_TABLE},
        {DNC_LIST_CAMERA, CT_ACC_ANIMATION_CAMERA_COMMAND_TABLE},
        {DNC_LIST_CAMERA_SELECTION, CT_ACC_ANIMATION_CAMERA_SELECTION_COMMAND_TABLE},
        {DNC_LIST_CAMERA_CONTROL, CT_ACC_ANIMATION_CAMERA_COMMAND_CONTROL_TABLE},
        {DNC_LIST_FIGURE_EDITOR, CT_BC_BODY_COMMAND_TABLE},
        {DNC_LIST_STANCE_EDIT, CT_SE_STANCE_EDIT_COMMAND_TABLE},
        {DNC_LIST_STANCE_EDIT_SELECTION, CT_SE_STANCE_EDIT_SELECTION_COMMAND_TABLE},
        {DNC_LIST_DANCE, CT_DN_DANCE_COMMAND_TABLE},
        {DNC_LIST_PRINT_PREVIEW, CT_PP_PRINT_PREVIEW_COMMAND_TABLE},
    };
    for (const auto& [list, place] : places) {
        const CM_COMMAND_TABLE_TYPE* table = ct_command_table_directory[place];
        ASSERT_NE(table, nullptr) << "nothing at place " << place;
        int held = 0;
        for (const CM_COMMAND_ENTRY_TYPE* e = table->entries; e && e->command != -1; ++e)
            held += e->command == command && e->handler == stated_handler && e->has_enable_query;
        EXPECT_EQ(held, (kLists & list) ? 1 : 0) << "the list at place " << place;
    }

    const MenuWithItem item(kMenuDancer, {{"text", "Test Command"}, {"command", {"test_stated_command", command}}});
    ASSERT_NE(item.item(), 0);
    mni_menus_initialize();
    ASSERT_FALSE(em_error_occurred_f());
    stated_calls() = {};
    for (const uint8_t enable : {0, 1}) {
        stated_calls().enable = enable;
        cm_commands_enable_handle();
        cm_commands_enable_handle_do();
        EXPECT_EQ(mn_item_enable_get_f(kMenuDancer, item.item()), enable != 0);
    }
    EXPECT_EQ(cm_menu_item_execute(kMenuDancer, item.item(), 0), 1);
    EXPECT_EQ(stated_calls().runs, 1);
    EXPECT_EQ(stated_calls().target, window_);
}

} // namespace
