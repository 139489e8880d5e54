// Which commands of the menus still do nothing: the program started as it starts, every command
// of the command-to-menu table that no command table handles must stand in
// commands_without_handler.txt with its reason, and nothing else may stand there. The menus
// offer none of these commands: an enabled item whose command nothing would run is a fault.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/environment.h"
#include "app/file_commands.h"
#include "app/platform_start.h"
#include "app/started_program_fixture.h"
#include "core/command_manager.h"
#include "core/environment_state.h"
#include "core/platform_services.h"
#include "dance_commands/dancer_commands.h"
#include "figure_editor/figure_editor_window.h"
#include "platform/menu.h"
#include "program_teardown.h"

namespace {

// The listed commands and their reasons, as the file holds them; a line the file cannot hold
// (not "<command> <name> -- <reason>", or out of order) fails the test by its number.
std::map<int16_t, std::string> listed_read() {
    const std::filesystem::path path = std::filesystem::path(__FILE__).parent_path() / "commands_without_handler.txt";
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    const std::regex line_form(R"(^(\d+)( [^ ].*)? -- (\S.*)$)");
    std::map<int16_t, std::string> listed;
    int16_t previous = -1;
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.empty() || line[0] == '#') continue;
        std::smatch m;
        if (!std::regex_match(line, m, line_form)) {
            ADD_FAILURE() << "line " << number << " is not \"<command> <name> -- <reason>\": " << line;
            continue;
        }
        const auto command = static_cast<int16_t>(std::stoi(m[1]));
        EXPECT_GT(command, previous) << "line " << number << ": the list runs by number, each command once";
        previous = command;
        listed[command] = m[3];
    }
    return listed;
}

std::string command_name_of(int16_t command) {
    char name[256];
    return cm_command_name_get_f(command, name);
}

class CommandsWithoutHandler : public StartedProgramTest {
protected:
    // Every enabled item, in the bar's menus and their submenus, whose command no table
    // handles, as "menu/item command name". An item holding a submenu runs nothing itself:
    // its submenu's items are looked at instead.
    static std::vector<std::string> enabled_without_handler() {
        std::vector<std::string> found;
        std::set<int16_t> seen;
        std::vector<int16_t> menus;
        for (int16_t menu = 1; menu < CM_MENU_HANDLER_COUNT; ++menu)
            if (mn_menu_in_bar_f(menu)) menus.push_back(menu);
        while (!menus.empty()) {
            const int16_t menu = menus.back();
            menus.pop_back();
            if (!seen.insert(menu).second) continue;
            for (int16_t item = 1; item <= mn_menu_item_count_get_f(menu); ++item) {
                if (const int16_t submenu = mn_item_submenu_get_f(menu, item)) {
                    menus.push_back(submenu);
                    continue;
                }
                const int16_t command = cm_menu_command_find_f(menu, item);
                if (command != -1 && !cm_command_handled_f(command) && mn_item_enable_get_f(menu, item))
                    found.push_back(std::to_string(menu) + "/" + std::to_string(item) + " " + std::to_string(command) +
                                    " " + command_name_of(command));
            }
        }
        return found;
    }
};

TEST_F(CommandsWithoutHandler, TheListNamesExactlyTheMenuCommandsNoTableHandles) {
    const std::map<int16_t, std::string> listed = listed_read();
    std::set<int16_t> on_menus;
    for (const CM_COMMAND_MENU_TYPE* entry = current_command_menu_table_ptr; entry->command != -1; ++entry)
        on_menus.insert(entry->command);
    for (int16_t command : on_menus) {
        const bool handled = cm_command_handled_f(command);
        if (!handled && !listed.count(command))
            ADD_FAILURE() << command << " " << command_name_of(command)
                          << ": no command table handles it; list it with the reason it is still off";
        if (handled && listed.count(command))
            ADD_FAILURE() << command << " " << command_name_of(command)
                          << " has a handler now: take its line off the list";
    }
    for (const auto& [command, reason] : listed)
        EXPECT_TRUE(on_menus.count(command)) << command << " is no command of the menus";
}

// The menus' own functions are installed before the start-up steps run: the figure editor's
// joint menu (Edit > Select in an editor) and the Dancer menu's submenus keep theirs.
TEST_F(CommandsWithoutHandler, MenuFunctionsInstalledBeforeTheStartUpStepsSurviveThem) {
    for (int16_t menu : {FEW_MENU_JOINTS, int16_t(DRC_MENU_FIGURE_TYPE), int16_t(DRC_MENU_UNLOCK)})
        EXPECT_NE(cm_menu_command_function_table[menu], nullptr) << "menu " << menu;
}

TEST_F(CommandsWithoutHandler, NoMenuOffersACommandNothingWouldRun) {
    EXPECT_EQ(enabled_without_handler(), std::vector<std::string>{}) << "at start";
    ASSERT_EQ(cm_command_execute(FC_COMMAND_NEW), 1);
    enabling_do();
    EXPECT_EQ(enabled_without_handler(), std::vector<std::string>{}) << "with a new dance in front";
}

} // namespace
