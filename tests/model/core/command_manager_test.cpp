/*
 * Tests how commands find their table, target and handler, and how enabling keeps the tables and
 * menu items in step with the windows. Hooks put a fake window list, document list and menu record
 * in place of the real ones, and small handlers note each call they get. A typical test installs
 * tables in the directory by order, describes some windows, runs an enabling pass and then
 * dispatches. The fakes and the directory are global, so SetUp clears the former and TearDown
 * takes the tables out again.
 */
#include "core/command_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/command_count.h"
#include "core/error_manager.h"
#include "core/menu_hooks.h"
#include "core/strings.h"
#include "core/window_registry_hooks.h"

namespace {

// A window registry of a few windows, front to back, and the documents they show.
struct FakeWindow {
    int32_t id;
    int16_t kind;
    int16_t layer;
    // -1 for a window that shows no document, as the dialog in the tests below.
    int32_t document;
    bool visible;
    bool active;
    // How much is selected; 0 leaves a table that needs a selection disabled.
    int32_t selection;
};

// Searches run from index 0, so the order of the entries decides which window counts as the front
// one.
std::vector<FakeWindow> windows;
// A document that is missing here has no kind, and fake_top_document passes over its windows.
std::map<int32_t, int16_t> document_kinds;
int layer_maintain_calls = 0;
int windows_enable_calls = 0;

// Finds the next matching window behind the one with id after; -2 starts at the front. With
// windows 4, 6 and 9, after 4 the search begins at 6. In document, kind and layer -1 matches
// anything, and an after that is not in the list gives -1.
int32_t fake_find(int32_t document, int16_t kind, int32_t after, uint8_t, int16_t layer, bool visible_only) {
    bool started = after == -2;
    for (const FakeWindow& w : windows) {
        if (!started) {
            started = w.id == after;
            continue;
        }
        if ((document == -1 || w.document == document) && (kind == -1 || w.kind == kind) &&
            (layer == -1 || w.layer == layer) && (!visible_only || w.visible))
            return w.id;
    }
    return -1;
}

// The hooks are plain function pointers with five parameters, so this function and the next each
// fix the visibility flag of the shared search.
int32_t fake_find_layer(int32_t d, int16_t k, int32_t a, uint8_t f, int16_t l) {
    return fake_find(d, k, a, f, l, false);
}

int32_t fake_find_visible(int32_t d, int16_t k, int32_t a, uint8_t f, int16_t l) {
    return fake_find(d, k, a, f, l, true);
}

// The pointer goes into the vector, so it is good only until windows is assigned or cleared.
const FakeWindow* window_get(int32_t id) {
    for (const FakeWindow& w : windows)
        if (w.id == id) return &w;
    return nullptr;
}

bool fake_active(int32_t id) { return window_get(id) && window_get(id)->active; }

int32_t fake_selection(int32_t id) { return window_get(id) ? window_get(id)->selection : 0; }

// Looks only at whether the item is null and never reads it, so a test may pass any other pointer.
int16_t fake_item_command(vic_view_item_class* item) { return item ? 20 : -1; }

// Answers the document of the front window that fits, not the window itself. Windows whose
// document has no known kind are skipped even when kind is -1. Visibility plays no part.
int32_t fake_top_document(int16_t kind, int16_t layer) {
    for (const FakeWindow& w : windows) {
        if (layer != -1 && w.layer != layer) continue;
        auto found = document_kinds.find(w.document);
        if (found != document_kinds.end() && (kind == -1 || found->second == kind)) return w.document;
    }
    return -1;
}

// What the menus were told.
struct MenuRecord {
    // Keyed by menu and item, with item 0 for the menu as a whole. A missing key means the menus
    // were not told; reading with [] adds it as false.
    std::map<std::pair<int, int>, bool> enabled, checked;
    std::map<std::pair<int, int>, std::string> texts;
    std::map<std::pair<int, int>, int> submenus;
    int enable_all_calls = 0;
    bool system_window = false;
};
MenuRecord menus;

// Handlers that note their calls and answer as told.
struct Call {
    // second_handler adds 1000 here, so two handlers of one command can be told apart: 40 from the
    // first, 1040 from the second.
    int16_t command;
    intptr_t parameter;
    int32_t target;
    int phase;
};
std::vector<Call> calls;
std::map<int16_t, uint8_t> enable_answers; // phase-0 answer per command, 1 when not given

// Notes the call before it answers, so refused and unknown phases are recorded too. Enabling is
// answered from enable_answers, running with 1.
uint8_t recording_handler(int16_t command, intptr_t parameter, int32_t target, char phase) {
    calls.push_back({command, parameter, target, phase});
    if (phase == CM_PHASE_ENABLE) {
        auto found = enable_answers.find(command);
        return found == enable_answers.end() ? 1 : found->second;
    }
    return phase == CM_PHASE_RUN ? 1 : CM_PHASE_NOT_HANDLED;
}

uint8_t second_handler(int16_t command, intptr_t parameter, int32_t target, char phase) {
    calls.push_back({static_cast<int16_t>(command + 1000), parameter, target, phase});
    return phase == CM_PHASE_ENABLE || phase == CM_PHASE_RUN ? 1 : CM_PHASE_NOT_HANDLED;
}

// Answers 0 both when asked to enable and when run, which stands for a handler that has nothing to
// do.
uint8_t refusing_handler(int16_t command, intptr_t parameter, int32_t target, char phase) {
    calls.push_back({command, parameter, target, phase});
    return phase == CM_PHASE_ENABLE || phase == CM_PHASE_RUN ? 0 : CM_PHASE_NOT_HANDLED;
}

// Enables its command but leaves an error behind, to show what a pass does with errors raised
// while it asks.
uint8_t error_reporting_handler(int16_t, intptr_t, int32_t, char) {
    em_error_report(EM_ERROR_GENERAL, EM_MANAGER_ERROR);
    return 1;
}

std::vector<std::pair<int, int>> menu_calls;

// Packs item and phase into one number: item 5 in phase 1 becomes 51, and a question about the
// whole menu, item 0 in phase 0, becomes 0.
uint8_t menu_handler(int16_t menu, int16_t item, char phase) {
    menu_calls.push_back({menu, item * 10 + phase});
    return 1;
}

// The rows the menus would hand down: the Edit menu's first items, and the Dancer menu's
// first item that two commands name.
const CM_COMMAND_MENU_TYPE kMenuRows[] = {{12, 3, 1, 0}, {14, 3, 4, 0},  {15, 3, 5, 0}, {113, 3, 10, 0},
                                          {18, 7, 1, 0}, {131, 7, 1, 0}, {-1, 0, 0, 0}};

// kind goes into the field that belongs to target_kind and the other stays -1. The table keeps
// only a pointer, so the entries must outlive it, and they must end with a -1 row. A new table
// starts active, as if a pass had already enabled it.
CM_COMMAND_TABLE_TYPE window_table(uint8_t target_kind, int16_t kind, int16_t layer, CM_COMMAND_ENTRY_TYPE* entries,
                                   bool needs_active = false, bool needs_selection = false) {
    CM_COMMAND_TABLE_TYPE t{};
    t.active = 1;
    t.target_kind = target_kind;
    t.document_kind = target_kind == CM_TARGET_DOCUMENT ? kind : -1;
    t.window_kind = target_kind == CM_TARGET_WINDOW ? kind : -1;
    t.layer = layer;
    t.needs_active_window = needs_active;
    t.needs_selection = needs_selection;
    t.entries = entries;
    return t;
}

class CommandManager : public ::testing::Test {
protected:
    void SetUp() override {
        em_error_reset();
        windows.clear();
        document_kinds.clear();
        calls.clear();
        enable_answers.clear();
        menu_calls.clear();
        menus = MenuRecord{};
        layer_maintain_calls = windows_enable_calls = 0;
        // Zeroed first, so a hook that is not filled in below stays null.
        VWH_WINDOW_REGISTRY_HOOKS vw{};
        vw.layer_maintain_do = [] { ++layer_maintain_calls; };
        vw.find_layer_f = fake_find_layer;
        vw.find_layer_visable_f = fake_find_visible;
        vw.active_get_f = fake_active;
        vw.selection_size_get_f = fake_selection;
        vw.windows_enable_handle = [] { ++windows_enable_calls; };
        vw.view_item_command_get_f = fake_item_command;
        vwh_window_registry_hooks.install(vw);
        MNH_MENU_HOOKS mn{};
        mn.menus_enable_all = [] { ++menus.enable_all_calls; };
        mn.item_enable_set = [](int16_t m, int16_t i, bool f) { menus.enabled[{m, i}] = f; };
        mn.item_check = [](int16_t m, int16_t i, bool f) { menus.checked[{m, i}] = f; };
        mn.item_string_set = [](int16_t m, int16_t i, const char* t) { menus.texts[{m, i}] = t; };
        mn.item_string_get = [](int16_t m, int16_t i, char* out) {
            st_str_copy_f(out, menus.texts[{m, i}].c_str(), 256);
        };
        mn.item_submenu_set = [](int16_t m, int16_t i, int16_t s) { menus.submenus[{m, i}] = s; };
        mn.system_window_flag_get_f = [] { return menus.system_window; };
        mnh_menu_hooks.install(mn);
        cm_document_hooks.install({fake_top_document, nullptr});
        cm_command_mgr_initialize();
        cm_command_menu_table_set(kMenuRows);
        // Clears the enabled states that an earlier test may have left in this global table.
        std::fill_n(cm_command_enabled_table, CM_COMMAND_ENABLED_COUNT, boolean(0));
        // Starts each test with no pass pending, so a pass runs only when the test asks for one.
        cm_commands_enable_handle_flag = 0;
    }

    void TearDown() override {
        // Tables and entries are locals of the tests, so the directory must not keep pointers to
        // them. The loop also reaches the general table's own order, where the install is refused
        // and the table stays.
        for (int16_t order = 0; order < CT_COMMAND_TABLE_COUNT; ++order)
            ct_command_table_directory_install(order, nullptr);
        // A pass with a dialog in front may have left the general table disabled.
        ct_command_table.active = 1;
        // Blanks the slots that registered commands took. The first 8 entries stay, and the loop
        // stops at the entry whose handler is that of the one behind the free slots.
        for (CM_COMMAND_ENTRY_TYPE* e = ct_command_table.entries + 8; e->handler != registered_end(); ++e)
            *e = {-1, nullptr, 0, 0};
        // These entries stay in the general table for good; only their handlers are taken out,
        // such as the ones tests give 108 and 111.
        for (int16_t command : {108, 67, 111, 274, 276, 273, 213, 281})
            ct_command_table_handler_set_f(command, nullptr);
        vwh_window_registry_hooks.reset();
        mnh_menu_hooks.reset();
        cm_document_hooks.reset();
        em_error_reset();
    }

    // The handler of the entry right behind the free slots, which serves TearDown as its end mark.
    static cm_command_function_type registered_end() {
        return ct_command_table.entries[8 + CM_GENERAL_TABLE_FREE_SLOTS].handler;
    }

    // Both calls are needed: the first raises the flag, and the second does nothing while the flag
    // is clear.
    static void enable_now() {
        cm_commands_enable_handle();
        cm_commands_enable_handle_do();
    }
};

TEST_F(CommandManager, PhaseProtocolOfTheNullHandlerAndOfDispatch) {
    for (auto [phase, answer] : std::vector<std::pair<char, int>>{{0, 1}, {1, 1}, {2, 255}, {-1, 255}, {7, 255}})
        EXPECT_EQ(cm_command_function_null(112, 0, 3, phase), answer) << int(phase);

    CM_COMMAND_ENTRY_TYPE entries[] = {{30, recording_handler, 1, 0}, {-1, nullptr, 0, 0}};
    CM_COMMAND_TABLE_TYPE table = window_table(CM_TARGET_NONE, -1, -1, entries);
    ASSERT_TRUE(ct_command_table_directory_install(0, &table));
    EXPECT_EQ(cm_command_do_f(30, 99, 5, 1), 1);
    EXPECT_EQ(cm_command_do_f(30, 99, 5, 2), 255); // other phases are answered 255, not run
    enable_answers[30] = 0;
    // The handler's own 0 comes back from a phase-0 dispatch, not just a note that it was called.
    EXPECT_EQ(cm_command_do_f(30, 99, 5, 0), 0);
    ASSERT_GE(calls.size(), 3u);
    // A table without target passes 0 whatever the caller gave, and the parameter unchanged.
    EXPECT_EQ(calls.back().target, 0);
    EXPECT_EQ(calls.back().parameter, 99);
}

// Tries a window table and a document table first with no windows at all and then with several,
// some of them decoys of the wrong kind or layer.
TEST_F(CommandManager, ACommandWithoutATargetDoesNotRun) {
    CM_COMMAND_ENTRY_TYPE entries[] = {{40, recording_handler, 0, 0}, {-1, nullptr, 0, 0}};
    CM_COMMAND_TABLE_TYPE stage = window_table(CM_TARGET_WINDOW, 2, VW_LAYER_DOCUMENT, entries);
    CM_COMMAND_TABLE_TYPE dance = window_table(CM_TARGET_DOCUMENT, 0, VW_LAYER_DOCUMENT, entries);
    for (CM_COMMAND_TABLE_TYPE* table : {&stage, &dance}) {
        SCOPED_TRACE(table->target_kind);
        calls.clear();
        ASSERT_TRUE(ct_command_table_directory_install(5, table));
        // Active from the last pass, but the window or document has gone since.
        EXPECT_EQ(cm_command_do_f(40, 0, -1, 0), 0);
        // Phase 1 redoes enabling first: the table is disabled and nothing holds the command.
        cm_commands_enable_handle();
        EXPECT_EQ(cm_command_execute(40), 0);
        EXPECT_TRUE(calls.empty());
        EXPECT_FALSE(table->active);
        EXPECT_FALSE(cm_command_enable_get_f(40));
    }

    // With windows: the front window of the kind in the layer, or the front dance document.
    windows = {{4, 1, VW_LAYER_DOCUMENT, 7, true, true, 0},
               {6, 2, 0, 8, true, false, 0},
               {9, 2, VW_LAYER_DOCUMENT, 8, true, false, 0},
               {11, 2, VW_LAYER_DOCUMENT, 7, true, false, 0}};
    document_kinds = {{7, 1}, {8, 0}};
    struct Case {
        CM_COMMAND_TABLE_TYPE* table;
        int32_t given;
        int32_t expected;
    } cases[] = {{&stage, -1, 9}, {&stage, 11, 11}, {&dance, -1, 8}, {&dance, 3, 3}};
    // A target the caller names is passed on as it is, even document 3, which no window shows;
    // only -1 starts a search.
    for (const Case& c : cases) {
        calls.clear();
        ct_command_table_directory_install(5, c.table);
        // The first half left the table disabled, and a phase-0 dispatch runs no pass that could
        // enable it again.
        c.table->active = 1;
        EXPECT_EQ(cm_command_do_f(40, 0, c.given, 0), 1);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].target, c.expected);
    }
}

// Follows the flag: asking raises it, a phase-1 dispatch or a call between events does the work
// and clears it, and a phase-0 dispatch leaves it alone.
TEST_F(CommandManager, EnablingRunsOnlyBetweenEventsOrBeforeAPhaseOneDispatch) {
    CM_COMMAND_ENTRY_TYPE entries[] = {{30, recording_handler, 1, 0}, {-1, nullptr, 0, 0}};
    CM_COMMAND_TABLE_TYPE table = window_table(CM_TARGET_NONE, -1, -1, entries);
    ct_command_table_directory_install(0, &table);

    // Counts how often command 30 was asked whether it is enabled, whether by a dispatch or by a
    // pass.
    auto queries = [] {
        int n = 0;
        for (const Call& c : calls) n += c.phase == CM_PHASE_ENABLE && c.command == 30;
        return n;
    };
    // Asking only raises the flag; selection changes ask the same way.
    cm_commands_enable_handle();
    cm_command_selection_change_handle();
    EXPECT_EQ(queries(), 0);
    EXPECT_TRUE(cm_commands_enable_handle_flag);
    // A phase-0 dispatch answers from the handler without redoing enabling.
    cm_command_do_f(30, 0, -1, 0);
    EXPECT_EQ(queries(), 1);
    EXPECT_TRUE(cm_commands_enable_handle_flag);
    EXPECT_EQ(menus.enable_all_calls, 0);
    // A phase-1 dispatch redoes it first: the handler is asked, then run.
    calls.clear();
    cm_command_execute(30);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].phase, CM_PHASE_ENABLE);
    EXPECT_EQ(calls[1].phase, CM_PHASE_RUN);
    EXPECT_FALSE(cm_commands_enable_handle_flag);
    EXPECT_EQ(layer_maintain_calls, 2);
    // Between events the work is done once; with the flag clear nothing happens.
    calls.clear();
    cm_commands_enable_handle_do();
    // The flag is clear, so this runs the handler without asking it first and the count stays 0.
    cm_command_execute(30);
    EXPECT_EQ(queries(), 0);
    cm_commands_enable_handle();
    cm_commands_enable_handle_do();
    // The second call finds the flag already cleared by the first, so the handler is asked once.
    cm_commands_enable_handle_do();
    EXPECT_EQ(queries(), 1);
    // Two passes in the whole test: the one inside the first execute and the one just above.
    EXPECT_EQ(menus.enable_all_calls, 2);
    EXPECT_EQ(windows_enable_calls, 2);
}

TEST_F(CommandManager, ATableDisabledByTheLastPassIsSkippedForTheNextTableHoldingTheCommand) {
    // The third field is 0, so a pass enables the command without asking its handler. That is why
    // the execute below leaves one call and not the two that an entry with 1 gives.
    CM_COMMAND_ENTRY_TYPE first[] = {{40, recording_handler, 0, 0}, {-1, nullptr, 0, 0}};
    CM_COMMAND_ENTRY_TYPE later[] = {{40, second_handler, 0, 0}, {-1, nullptr, 0, 0}};
    CM_COMMAND_TABLE_TYPE camera = window_table(CM_TARGET_WINDOW, 15, VW_LAYER_DOCUMENT, first);
    CM_COMMAND_TABLE_TYPE general = window_table(CM_TARGET_NONE, -1, -1, later);
    ct_command_table_directory_install(5, &camera);
    ct_command_table_directory_install(9, &general);

    enable_now(); // no camera window: the camera table is disabled
    CM_COMMAND_TABLE_TYPE* found = nullptr;
    // The answer is the entry itself, and the table that holds it comes back through the pointer.
    EXPECT_EQ(cm_command_function_find_f(40, &found), &later[0]);
    EXPECT_EQ(found, &general);
    calls.clear();
    EXPECT_EQ(cm_command_do_f(40, 0, -1, 0), 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].command, 1040);

    // A camera window appears: the first table wins again once enabling has seen it.
    windows = {{3, 15, VW_LAYER_DOCUMENT, 0, true, true, 0}};
    calls.clear();
    cm_commands_enable_handle();
    EXPECT_EQ(cm_command_execute(40), 1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].command, 40);
    EXPECT_EQ(calls[0].target, 3);

    // It closes without a new pass: the table is still active, its target is gone, and the
    // later table is not tried.
    windows.clear();
    calls.clear();
    EXPECT_EQ(cm_command_do_f(40, 0, -1, 0), 0);
    EXPECT_TRUE(calls.empty());

    // Nothing holds the command, or its entry has no handler: 0.
    CM_COMMAND_ENTRY_TYPE empty[] = {{41, nullptr, 0, 0}, {-1, nullptr, 0, 0}};
    CM_COMMAND_TABLE_TYPE without = window_table(CM_TARGET_NONE, -1, -1, empty);
    ct_command_table_directory_install(0, &without);
    EXPECT_EQ(cm_command_do_f(41, 0, -1, 0), 0);
    EXPECT_EQ(cm_command_do_f(42, 0, -1, 0), 0);
    // -1 ends each entry list, so a search for it must not take the end row for a command. The
    // table pointer is set to null as well.
    EXPECT_EQ(cm_command_function_find_f(-1, &found), nullptr);
    EXPECT_EQ(found, nullptr);
}

// A table whose handler has nothing to do (answers 0, as Stop does while no stage plays) lets
// the next active table holding the command have it, unless the caller named the target.
TEST_F(CommandManager, AHandlerThatAnswersNothingPassesTheCommandToTheNextTable) {
    struct Case {
        // The handler of the first table; the second table always has second_handler, which would
        // run.
        cm_command_function_type first;
        int32_t target;
        // With a refusing first handler and no target the list is 40, then 1040. With target 5 it
        // stops after 40, because the caller meant that target.
        std::vector<int16_t> run; // the commands the handlers were run with, in order
    } cases[] = {{recording_handler, -1, {40}}, {refusing_handler, -1, {40, 1040}}, {refusing_handler, 5, {40}}};
    for (const Case& c : cases) {
        CM_COMMAND_ENTRY_TYPE first[] = {{40, c.first, 0, 0}, {-1, nullptr, 0, 0}};
        CM_COMMAND_ENTRY_TYPE later[] = {{40, second_handler, 0, 0}, {-1, nullptr, 0, 0}};
        CM_COMMAND_TABLE_TYPE stop = window_table(CM_TARGET_NONE, -1, -1, first);
        CM_COMMAND_TABLE_TYPE pictures = window_table(CM_TARGET_NONE, -1, -1, later);
        // Each case replaces the tables of the one before at the same two orders.
        ct_command_table_directory_install(0, &stop);
        ct_command_table_directory_install(1, &pictures);
        enable_now();
        calls.clear();
        cm_command_do_f(40, 0, c.target, CM_PHASE_RUN);
        std::vector<int16_t> run;
        // Keeps the run calls only, so a question about enabling would not count as a run.
        for (const Call& call : calls)
            if (call.phase == CM_PHASE_RUN) run.push_back(call.command);
        EXPECT_EQ(run, c.run) << c.target;
    }
}

// A table that goes from active to disabled switches its commands off. The test makes sure that
// this does not undo what another table has just enabled, whichever of the two comes first.
TEST_F(CommandManager, ACommandEndsEnabledWhenAnyEnabledTableEnablesIt) {
    // Command 14 (menu 3 item 4) in a stage table and in a timeline table; only one of the
    // two windows exists. Both table orders, and an enabled table that refuses it.
    CM_COMMAND_ENTRY_TYPE stage_entries[] = {{14, recording_handler, 1, 0}, {-1, nullptr, 0, 0}};
    // Refuses the command even when its window exists, so with only the timeline in front the
    // result must be false.
    CM_COMMAND_ENTRY_TYPE timeline_entries[] = {{14, refusing_handler, 1, 0}, {-1, nullptr, 0, 0}};
    CM_COMMAND_TABLE_TYPE stage = window_table(CM_TARGET_WINDOW, 2, VW_LAYER_DOCUMENT, stage_entries);
    CM_COMMAND_TABLE_TYPE timeline = window_table(CM_TARGET_WINDOW, 4, VW_LAYER_DOCUMENT, timeline_entries);
    struct Case {
        int16_t stage_order, timeline_order;
        int16_t front_kind;
        bool expected;
    } cases[] = {{0, 1, 2, true}, {1, 0, 2, true}, {0, 1, 4, false}, {1, 0, 4, false}};
    for (const Case& c : cases) {
        // Order times 10 plus window kind: 12 is the stage table at order 1 with window kind 2 in
        // front.
        SCOPED_TRACE(c.stage_order * 10 + c.front_kind);
        // Both places are emptied first, so that no table sits at two orders while the two swap.
        ct_command_table_directory_install(0, nullptr);
        ct_command_table_directory_install(1, nullptr);
        ct_command_table_directory_install(c.stage_order, &stage);
        ct_command_table_directory_install(c.timeline_order, &timeline);
        windows = {{1, c.front_kind, VW_LAYER_DOCUMENT, 0, true, true, 0}};
        // First a pass with the other window, so that one table goes from active to disabled.
        windows[0].kind = c.front_kind == 2 ? 4 : 2;
        enable_now();
        windows[0].kind = c.front_kind;
        // In the first case the stage table at order 0 now enables command 14 while the timeline
        // table at order 1 has just lost its window. The command must end up enabled.
        enable_now();
        EXPECT_EQ(cm_command_enable_get_f(14), c.expected);
        // The stored state and the menu item are set separately, so both are checked.
        EXPECT_EQ(menus.enabled[std::make_pair(3, 4)], c.expected);
    }
    // Two enabled tables that disagree: the one that enables it counts, in either order.
    windows = {{1, 2, VW_LAYER_DOCUMENT, 0, true, true, 0}, {2, 4, VW_LAYER_DOCUMENT, 0, true, true, 0}};
    for (int16_t stage_order : {0, 1}) {
        ct_command_table_directory_install(stage_order, &stage);
        // Takes whichever of the orders 0 and 1 the stage table leaves free.
        ct_command_table_directory_install(1 - stage_order, &timeline);
        enable_now();
        EXPECT_TRUE(cm_command_enable_get_f(14));
    }
}

// Four tables with different needs are put through the same window lists, and each case states
// which of them a pass leaves active. The commands and the handled menus must follow.
TEST_F(CommandManager, TablesFollowActiveWindowSelectionAndDialog) {
    CM_COMMAND_ENTRY_TYPE selection_entries[] = {
        {70, nullptr, 0, 0}, {71, recording_handler, 0, 0}, {-1, nullptr, 0, 0}};
    CM_COMMAND_ENTRY_TYPE general_entries[] = {{72, recording_handler, 0, 0}, {-1, nullptr, 0, 0}};
    CM_COMMAND_ENTRY_TYPE document_entries[] = {{73, recording_handler, 1, 0}, {-1, nullptr, 0, 0}};
    CM_COMMAND_ENTRY_TYPE dialog_entries[] = {{74, recording_handler, 0, 0}, {-1, nullptr, 0, 0}};
    // The strictest of the four: its window must be visible, active and have something selected.
    CM_COMMAND_TABLE_TYPE selection =
        window_table(CM_TARGET_WINDOW, 4, VW_LAYER_DOCUMENT, selection_entries, true, true);
    CM_COMMAND_TABLE_TYPE general = window_table(CM_TARGET_NONE, -1, -1, general_entries);
    CM_COMMAND_TABLE_TYPE document = window_table(CM_TARGET_DOCUMENT, 0, VW_LAYER_DOCUMENT, document_entries, true);
    CM_COMMAND_TABLE_TYPE dialog = window_table(CM_TARGET_WINDOW, 100, VW_LAYER_MODAL, dialog_entries, true);
    ct_command_table_directory_install(0, &selection);
    ct_command_table_directory_install(1, &general);
    ct_command_table_directory_install(2, &document);
    ct_command_table_directory_install(3, &dialog);
    // Menu 43 is still asked with a dialog up and 7 is not, so one handler on both shows the
    // difference.
    cm_menu_command_function_set(43, menu_handler);
    cm_menu_command_function_set(7, menu_handler);
    document_kinds = {{5, 0}};

    struct Case {
        const char* what;
        std::vector<FakeWindow> windows;
        bool selection, general, document, dialog;
    } cases[] = {
        {"active timeline with a selection", {{1, 4, 32000, 5, true, true, 3}}, true, true, true, false},
        {"nothing selected", {{1, 4, 32000, 5, true, true, 0}}, false, true, true, false},
        {"timeline not active", {{1, 4, 32000, 5, true, false, 3}}, false, true, false, false},
        {"timeline hidden", {{1, 4, 32000, 5, false, true, 3}}, false, true, false, false},
        {"dialog in front",
         {{2, 100, 1, -1, true, true, 0}, {1, 4, 32000, 5, true, true, 3}},
         false,
         false,
         false,
         true},
    };
    // The tables are not reset between cases, so each pass also has to switch tables back on or
    // off from the state the last case left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        windows = c.windows;
        menu_calls.clear();
        enable_now();
        EXPECT_EQ(selection.active, c.selection);
        EXPECT_EQ(general.active, c.general);
        EXPECT_EQ(document.active, c.document);
        EXPECT_EQ(dialog.active, c.dialog);
        EXPECT_FALSE(cm_command_enable_get_f(70)); // no handler: always disabled
        // No handler is asked about 71, whose third field is 0; its state follows from its table
        // alone.
        EXPECT_EQ(cm_command_enable_get_f(71), c.selection);
        EXPECT_EQ(cm_command_enable_get_f(72), c.general);
        EXPECT_EQ(cm_command_enable_get_f(73), c.document);
        EXPECT_EQ(cm_command_enable_get_f(74), c.dialog);
        // With a dialog up only menu 43 is asked; the other handled menus are disabled whole.
        bool dialog_up = c.dialog;
        // The menus are asked in ascending order, and the 0 in each pair is item 0 in phase 0.
        std::vector<std::pair<int, int>> expected_calls = {{7, 0}, {43, 0}};
        if (dialog_up) expected_calls = {{43, 0}};
        EXPECT_EQ(menu_calls, expected_calls);
        // Uses find() because [] would add the missing entry as false, which looks just like a
        // menu that was disabled.
        const auto whole_menu_7 = menus.enabled.find({7, 0});
        EXPECT_EQ(whole_menu_7 != menus.enabled.end() && !whole_menu_7->second, dialog_up);
        // Otherwise a menu disabled in this case would still read as disabled in the next.
        menus.enabled.clear();
    }
    // The document table's front window is the dialog itself: enabled even so.
    windows = {{2, 100, 1, 5, true, true, 0}};
    CM_COMMAND_TABLE_TYPE dialog_document = window_table(CM_TARGET_DOCUMENT, 0, VW_LAYER_MODAL, document_entries, true);
    ct_command_table_directory_install(2, &dialog_document);
    enable_now();
    EXPECT_TRUE(dialog_document.active);
}

// The table is inactive before and after the pass, so nothing changes for it. A pass that acted
// only on changes would leave the command enabled.
TEST_F(CommandManager, ATableThatWasNeverActiveSwitchesItsCommandsOff) {
    CM_COMMAND_ENTRY_TYPE entries[] = {{75, recording_handler, 1, 0}, {-1, nullptr, 0, 0}};
    CM_COMMAND_TABLE_TYPE camera = window_table(CM_TARGET_WINDOW, 15, VW_LAYER_DOCUMENT, entries);
    ct_command_table_directory_install(0, &camera);
    camera.active = 0;
    for (bool system_window : {false, true}) {
        SCOPED_TRACE(system_window ? "a system window in front" : "no camera window");
        menus.system_window = system_window;
        // Set again on each round, since the pass before has already cleared it.
        cm_command_enabled_table[75] = 1; // as the menus come, every item enabled
        enable_now();
        EXPECT_FALSE(cm_command_enable_get_f(75));
        EXPECT_FALSE(camera.active);
    }
    EXPECT_TRUE(calls.empty()); // a disabled table's handler is not asked
}

TEST_F(CommandManager, DeferredWorkLeavesNoErrorsAndResetsTheUndoItem) {
    CM_COMMAND_ENTRY_TYPE entries[] = {{30, error_reporting_handler, 1, 0}, {-1, nullptr, 0, 0}};
    CM_COMMAND_TABLE_TYPE table = window_table(CM_TARGET_NONE, -1, -1, entries);
    ct_command_table_directory_install(0, &table);
    // This error stands before the pass and the handler reports another during it; the count
    // afterwards is still 1.
    em_error_report(EM_ERROR_GENERAL, EM_MANAGER_ERROR);
    // Menu 3 item 1 belongs to command 12 in the rows above. The pass must replace this text with
    // the command's plain name.
    menus.texts[{3, 1}] = "Undo Something";
    enable_now();
    EXPECT_EQ(em_error_count_get_f(), 1);
    char name[256];
    EXPECT_EQ(menus.texts[std::make_pair(3, 1)], cm_command_name_get_f(12, name));
    // Two empty texts would also have matched above, so the name must hold something.
    EXPECT_STRNE(name, "");
}

TEST_F(CommandManager, MenuMapBothWays) {
    struct Case {
        int16_t command, menu, item;
    } cases[] = {{12, 3, 1}, {14, 3, 4}, {113, 3, 10}, {18, 7, 1}, {131, 7, 1}};
    for (const Case& c : cases) {
        // -5 is no menu or item of the rows, so it shows whether a lookup wrote its outputs.
        int16_t menu = -5, item = -5;
        EXPECT_TRUE(cm_command_menu_find_f(c.command, &menu, &item)) << c.command;
        EXPECT_EQ(menu, c.menu);
        EXPECT_EQ(item, c.item);
        // The first entry of an item wins: menu 7 item 1 is 18, not 131.
        EXPECT_EQ(cm_menu_command_find_f(c.menu, c.item), c.command == 131 ? 18 : c.command);
    }
    int16_t menu = -5, item = -5;
    // Commands without a row, and numbers that are no command. -1 matches the end row's command
    // and still must not be found.
    for (int16_t command : {0, 7, 281, -1, 300}) EXPECT_FALSE(cm_command_menu_find_f(command, &menu, &item));
    // A failed lookup leaves the caller's variables as they were.
    EXPECT_EQ(menu, -5);
    EXPECT_EQ(cm_menu_command_find_f(3, 2), -1); // an item no row names
    EXPECT_EQ(cm_menu_command_find_f(99, 1), -1);

    // Another table in force: the remembered entry of the old one is not handed out.
    const CM_COMMAND_MENU_TYPE other[] = {{18, 60, 2, 0}, {-1, 0, 0, 0}};
    // Looks 18 up under the old rows first, so there is something to remember when the table
    // changes.
    ASSERT_TRUE(cm_command_menu_find_f(18, &menu, &item));
    cm_command_menu_table_set(other);
    EXPECT_TRUE(cm_command_menu_find_f(18, &menu, &item));
    EXPECT_EQ(menu, 60);
    EXPECT_FALSE(cm_command_menu_find_f(12, &menu, &item));
    EXPECT_EQ(cm_menu_command_find_f(60, 2), 18);
    // None in force, as before the menus load: no command has an item, no item a command.
    cm_command_menu_table_set(nullptr);
    EXPECT_FALSE(cm_command_menu_find_f(18, &menu, &item));
    EXPECT_EQ(cm_menu_command_find_f(60, 2), -1);
    // Filled with 0, so each -1 expected below must have been written by the call.
    std::vector<int16_t> commands(4, 0);
    cm_menu_commands_get(3, commands.data(), 4);
    EXPECT_EQ(commands, std::vector<int16_t>(4, -1));
}

// The lookups a whole menu or every command at once answer as the single ones do: the first
// entry of an item wins, and only tables of the directory's orders count.
TEST_F(CommandManager, BatchLookupsAnswerAsTheSingleOnes) {
    // Two commands share item 2, where 18 must win. Item 40 lies past the 31 asked for, and item 0
    // comes before the first slot, so neither may be written.
    const CM_COMMAND_MENU_TYPE other[] = {
        {18, 60, 2, 0}, {19, 60, 2, 0}, {20, 60, 40, 0}, {21, 60, 0, 0}, {-1, 0, 0, 0}};
    for (const CM_COMMAND_MENU_TYPE* table : {kMenuRows, other}) {
        cm_command_menu_table_set(table);
        for (int16_t menu = 0; menu < CM_MENU_HANDLER_COUNT; ++menu) {
            // One slot more than the 31 asked for; the last keeps its mark if the call stays
            // within the count.
            std::vector<int16_t> commands(32, int16_t(0x5eed));
            cm_menu_commands_get(menu, commands.data(), 31);
            EXPECT_EQ(commands[31], 0x5eed) << "nothing past count";
            for (int16_t item = 1; item <= 31; ++item)
                EXPECT_EQ(commands[size_t(item - 1)], cm_menu_command_find_f(menu, item)) << menu << "/" << item;
        }
    }
    cm_command_menu_table_set(nullptr);

    // Command 300 is beyond the array of flags below, so the batch call has to pass over it.
    CM_COMMAND_ENTRY_TYPE entries[] = {
        {14, recording_handler, 1, 0}, {15, nullptr, 1, 0}, {300, recording_handler, 1, 0}, {-1, nullptr, 0, 0}};
    CM_COMMAND_TABLE_TYPE table = {0, 0, CM_TARGET_NONE, -1, -1, VW_LAYER_ANY, 0, 0, {0, 0, 0, 0}, entries};
    ASSERT_TRUE(ct_command_table_directory_install(2, &table));
    ct_command_table_handler_set_f(108, recording_handler);
    bool handled[CM_COMMAND_ENABLED_COUNT];
    // Starts as all true, so the call must also write false for the commands that have no handler.
    std::fill_n(handled, CM_COMMAND_ENABLED_COUNT, true);
    cm_commands_handled_get(handled);
    for (int16_t command = 0; command < CM_COMMAND_ENABLED_COUNT; ++command)
        EXPECT_EQ(handled[command], cm_command_handled_f(command)) << command;
    EXPECT_TRUE(handled[14] && handled[108] && !handled[15]) << "an inactive table counts, a null handler not";
}

TEST_F(CommandManager, PerCommandStateReachesItsMenuItem) {
    cm_command_enable_set(14, true);
    cm_command_check_set(14, true);
    cm_command_string_set(14, "Copy Frames");
    cm_command_submenu_set(113, 21);
    EXPECT_TRUE(cm_command_enable_get_f(14));
    EXPECT_TRUE((menus.enabled[{3, 4}]));
    EXPECT_TRUE((menus.checked[{3, 4}]));
    EXPECT_EQ((menus.submenus[{3, 10}]), 21);
    char text[256] = "poison";
    EXPECT_STREQ(cm_command_string_get_f(14, text, 256), "Copy Frames");
    EXPECT_STREQ(cm_command_string_get_f(7, text, 256), ""); // no item
    char small[8];
    // Eight bytes hold seven characters and the closing zero.
    EXPECT_STREQ(cm_command_string_get_f(14, small, sizeof small), "Copy Fr"); // stays inside the buffer
    // A command without an item keeps its state only; numbers past the table are ignored.
    size_t touched = menus.enabled.size() + menus.checked.size();
    cm_command_enable_set(7, true);
    cm_command_check_set(7, true);
    cm_command_enable_set(288, true);
    cm_command_enable_set(-1, true);
    EXPECT_TRUE(cm_command_enable_get_f(7));
    EXPECT_FALSE(cm_command_enable_get_f(288));
    EXPECT_FALSE(cm_command_enable_get_f(-1));
    EXPECT_EQ(menus.enabled.size() + menus.checked.size(), touched);
}

TEST_F(CommandManager, MenuSelectionRunsTheCommandElseTheMenuHandler) {
    CM_COMMAND_ENTRY_TYPE entries[] = {
        {14, recording_handler, 0, 0}, {15, refusing_handler, 0, 0}, {-1, nullptr, 0, 0}};
    CM_COMMAND_TABLE_TYPE table = window_table(CM_TARGET_NONE, -1, -1, entries);
    ct_command_table_directory_install(0, &table);
    cm_menu_command_function_set(3, menu_handler);
    cm_menu_command_function_set(96, menu_handler); // ignored
    cm_menu_command_function_set(-3, menu_handler); // ignored
    EXPECT_EQ(cm_menu_command_function_table[3], &menu_handler);

    // Item 4 is command 14 in the rows, and its handler answers 1, so the menu's own handler is
    // left out.
    EXPECT_EQ(cm_menu_item_execute(3, 4, 0), 1); // command 14 ran
    EXPECT_TRUE(menu_calls.empty());
    cm_menu_item_execute(3, 5, 0); // command 15 refused: the menu handler gets the item
    cm_menu_item_execute(3, 2, 0); // no command at all
    // Items 5 and 2, each in phase 1: 5 x 10 + 1 = 51 and 2 x 10 + 1 = 21.
    const std::vector<std::pair<int, int>> expected = {{3, 51}, {3, 21}};
    EXPECT_EQ(menu_calls, expected);
    menu_calls.clear();
    // The handler offered for menu 96 was ignored, so the selection is answered 0 and reaches
    // nobody.
    EXPECT_EQ(cm_menu_item_execute(96, 1, 0), 0);
    EXPECT_TRUE(menu_calls.empty());
    // Initializing empties the menu handlers, so whoever sets one has to do it afterwards.
    cm_command_mgr_initialize();
    EXPECT_EQ(cm_menu_command_function_table[3], nullptr);
}

TEST_F(CommandManager, RegisteringFillsTheFreeSlotsOfTheGeneralTable) {
    // Takes all the free slots. Success returns the command's own number, which is why 0 can stand
    // for failure.
    for (int16_t i = 0; i < CM_GENERAL_TABLE_FREE_SLOTS; ++i)
        ASSERT_EQ(cm_command_register_f(static_cast<int16_t>(200 + i), "name", recording_handler, nullptr, 1, 0),
                  200 + i);
    // No slot is left, so a further command is turned away.
    EXPECT_EQ(cm_command_register_f(199, "name", recording_handler, nullptr, 1, 0), 0);
    EXPECT_EQ(cm_command_register_f(-4, "name", recording_handler, nullptr, 1, 0), 0);
    // Registered commands are dispatched with target 0 and enabled like the built-in ones.
    EXPECT_EQ(cm_command_do_f(251, 5, 17, 1), 1);
    EXPECT_EQ(calls.back().command, 251);
    EXPECT_EQ(calls.back().target, 0);
    // Registered with a third field of 1, so the pass asks the handler, and this answer switches
    // off 230 alone.
    enable_answers[230] = 0;
    enable_now();
    EXPECT_TRUE(cm_command_enable_get_f(200));
    EXPECT_TRUE(cm_command_enable_get_f(251));
    EXPECT_FALSE(cm_command_enable_get_f(230));
    EXPECT_FALSE(cm_command_enable_get_f(199));
}

TEST_F(CommandManager, GeneralTableHandlersAreInstalledByTheirOwners) {
    enable_now();
    EXPECT_FALSE(cm_command_enable_get_f(111)); // no handler yet: disabled, does not run
    EXPECT_EQ(cm_command_execute(111), 0);
    // Only commands that already have an entry in the general table can be given a handler: 111
    // has one and 14 has not.
    EXPECT_TRUE(ct_command_table_handler_set_f(111, recording_handler));
    EXPECT_FALSE(ct_command_table_handler_set_f(14, recording_handler));
    enable_now();
    EXPECT_TRUE(cm_command_enable_get_f(111));
    EXPECT_EQ(cm_command_execute(111), 1);
    // The general table's own place cannot be replaced or emptied, and the next line tries the
    // first order past the end of the directory.
    EXPECT_FALSE(ct_command_table_directory_install(CT_COMMAND_TABLE, nullptr));
    EXPECT_FALSE(ct_command_table_directory_install(CT_COMMAND_TABLE_COUNT, nullptr));
    EXPECT_EQ(ct_command_table_directory[CT_COMMAND_TABLE], &ct_command_table);
}

TEST_F(CommandManager, NamesAreFoundIgnoringCase) {
    char name[256];
    const int16_t count = cm_command_count_f();
    ASSERT_GT(count, 1);
    for (int16_t command = 0; command < count; ++command) {
        // Numbers without a name give empty text and are passed over, since an empty name
        // identifies no command.
        if (cm_command_name_get_f(command, name)[0] == 0) continue;
        EXPECT_EQ(cm_command_name_id_get_f(name), command) << name; // names are unique
    }
    // Copied out of the buffer, so changing the case does not touch name.
    std::string shouted = cm_command_name_get_f(1, name);
    for (char& c : shouted) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(cm_command_name_id_get_f(shouted.c_str()), 1);
    EXPECT_EQ(cm_command_name_id_get_f("No Such Command"), -1);
    EXPECT_STREQ(cm_command_name_get_f(-1, name), "");
}

TEST_F(CommandManager, CommandKeysAndViewItems) {
    CM_COMMAND_ENTRY_TYPE entries[] = {{20, recording_handler, 0, 0},
                                       {21, recording_handler, 0, 0},
                                       {57, recording_handler, 0, 0},
                                       {-1, nullptr, 0, 0}};
    CM_COMMAND_TABLE_TYPE table = window_table(CM_TARGET_NONE, -1, -1, entries);
    ct_command_table_directory_install(0, &table);
    struct Case {
        char key;
        int16_t command; // -1: not taken
    } cases[] = {{27, 21}, {'~', 57}, {'`', 20}, {'a', -1}, {' ', -1}, {'\r', -1}};
    for (const Case& c : cases) {
        calls.clear();
        // The answer tells whether the key was taken, and for a key that was not no handler may
        // have been called.
        EXPECT_EQ(ckd_command_key_dispatch_f(c.key, 0, 0, 0), c.command != -1) << int(c.key);
        if (c.command == -1) {
            EXPECT_TRUE(calls.empty());
        } else {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].command, c.command);
        }
    }
    calls.clear();
    cm_command_view_item_execute(nullptr); // stands for no command
    EXPECT_TRUE(calls.empty());
    // Any pointer but null will do, because the fake hook answers 20 without looking at it.
    cm_command_view_item_execute(reinterpret_cast<vic_view_item_class*>(&table));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].command, 20);
}

// With all hooks gone there are no windows, documents or menus to ask. Lookups must answer none,
// and a pass must still run through and disable the tables that need a target.
TEST_F(CommandManager, WithoutInstalledServicesNothingHasATarget) {
    vwh_window_registry_hooks.reset();
    mnh_menu_hooks.reset();
    cm_document_hooks.reset();
    CM_COMMAND_ENTRY_TYPE entries[] = {{40, recording_handler, 0, 0}, {-1, nullptr, 0, 0}};
    CM_COMMAND_TABLE_TYPE stage = window_table(CM_TARGET_WINDOW, 2, VW_LAYER_DOCUMENT, entries);
    CM_COMMAND_TABLE_TYPE dance = window_table(CM_TARGET_DOCUMENT, 0, VW_LAYER_DOCUMENT, entries);
    ct_command_table_directory_install(5, &stage);
    ct_command_table_directory_install(15, &dance);
    EXPECT_EQ(cm_command_do_f(40, 0, -1, 0), 0);
    enable_now();
    EXPECT_FALSE(stage.active);
    EXPECT_FALSE(dance.active);
    EXPECT_TRUE(ct_command_table.active); // no dialog either
    char text[256] = "poison";
    // Without menus the text is set to empty, so the old content of the buffer does not pass for
    // an answer.
    EXPECT_STREQ(cm_command_string_get_f(14, text, 256), "");
    EXPECT_TRUE(calls.empty());
}

} // namespace
