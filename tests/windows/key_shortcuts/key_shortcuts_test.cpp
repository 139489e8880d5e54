/*
 * Checks the tables of key shortcuts on their own and against the real menus. A directory holds
 * one table for each set of modifiers and a map from keys to characters; keys are captured from
 * the menus into it, edited there, and laid back. The directory must have its map before anything
 * can be captured, and edits must come after the capture. A stored directory reaches the menus
 * again through the preferences, which are saved and reopened in between. The handle directory_ is
 * shared by the tests that need a directory and is disposed of after each.
 */
#include "key_shortcuts_fixture.h"

#include <cstring>

#include "core/command_manager.h"

namespace {

// The directory goes before the fixture takes the menus and the windows layer down. A test that
// never fills the handle runs the same TearDown with it empty.
class KeyShortcuts : public KeyShortcutsTest {
protected:
    void TearDown() override {
        dt_data_dispose(directory_);
        KeyShortcutsTest::TearDown();
    }
    DT_DATA_HNDL directory_{};
};

TEST_F(KeyShortcuts, TablesAnswerOnlyInsideThemAndLeaveOutputsAlone) {
    directory_ = ksc_key_shortcuts_directory_create_f();
    ASSERT_TRUE(directory_);
    // 128 elements make keys 0 to 127 valid; the cases below try both edges.
    DT_DATA_HNDL table = ksc_key_shortcuts_table_add_f(directory_, kCtrl, 128);
    ASSERT_TRUE(table);
    EXPECT_EQ(ksc_key_table_get_f(directory_, kCtrl), table);
    EXPECT_FALSE(ksc_key_table_get_f(directory_, kCtrlShift));
    EXPECT_TRUE(ksc_key_shortcut_for_command_set_f(directory_, kPlay, 'P', kCtrl));
    EXPECT_FALSE(ksc_key_shortcut_for_command_set_f(directory_, kPlay, 'P', kCtrlShift)) << "no table is made";
    struct Case {
        const char* what;
        int32_t key, modifiers;
        bool found;
        // Menu 0 marks a shortcut for a command, and the item then holds the command's number:
        // Play reads back as (0, 20).
        int16_t menu, item;
    } cases[] = {
        {"a new table holds (0, 0)", 0, kCtrl, true, 0, 0}, {"the key set", 'P', kCtrl, true, 0, kPlay},
        {"the last key", 127, kCtrl, true, 0, 0},           {"one past the end", 128, kCtrl, false, 0, 0},
        {"a negative key", -1, kCtrl, false, 0, 0},         {"modifiers without a table", 'P', kCtrlShift, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A value no case expects, so a failed lookup that wrote to its outputs would show: on a
        // miss both must still hold it.
        int16_t menu = int16_t(0xdede), item = int16_t(0xdede);
        EXPECT_EQ(ksc_key_shortcut_menu_item_get_f(directory_, c.key, c.modifiers, &menu, &item), c.found);
        EXPECT_EQ(menu, c.found ? c.menu : int16_t(0xdede));
        EXPECT_EQ(item, c.found ? c.item : int16_t(0xdede));
    }
    EXPECT_FALSE(ksc_key_shortcut_element_set_f(table, 128, 1, 1));
    // Clearing puts (0, 0) in the entry and keeps the table, so the lookup still succeeds and must
    // overwrite both nines.
    EXPECT_TRUE(ksc_key_shortcut_clear_f(directory_, 'P', kCtrl));
    int16_t menu = 9, item = 9;
    EXPECT_TRUE(ksc_key_shortcut_menu_item_get_f(directory_, 'P', kCtrl, &menu, &item));
    EXPECT_EQ(menu + item, 0);
}

TEST_F(KeyShortcuts, TheMapAnswersTheFirstKeyOfACharacter) {
    DT_DATA_HNDL map = ksc_key_to_ascii_table_create_f();
    ASSERT_TRUE(map);
    EXPECT_EQ(dt_data_element_count_get_f(map), 0) << "a new map is empty";
    EXPECT_EQ(ksc_ascii_to_key_f(map, 'S'), -1);
    // A character's index is its key: 'S' stands at 1 and at 3, and the search answers 1.
    const char characters[] = {'Q', 'S', 'Z', 'S'};
    ASSERT_FALSE(dt_data_elements_insert_e(map, characters, 0, 4));
    EXPECT_EQ(ksc_ascii_to_key_f(map, 'S'), 1);
    EXPECT_EQ(ksc_ascii_to_key_f(map, 'X'), -1);
    EXPECT_EQ(ksc_key_to_ascii_f(map, 2), 'Z');
    EXPECT_EQ(ksc_key_to_ascii_f(map, 4), 0) << "past the end";
    EXPECT_EQ(ksc_key_to_ascii_f(map, -1), 0);
    dt_data_dispose(map);
}

TEST_F(KeyShortcuts, WithoutTablesNothingIsLaidOrCaptured) {
    directory_ = ksc_key_shortcuts_directory_create_f();
    EXPECT_FALSE(ksc_key_shortcut_existing_menu_shortcuts_get_f(directory_)) << "no map";
    ASSERT_FALSE(dt_data_element_hndl_insert_e(directory_, ksc_key_to_ascii_table_create_f(), -1));
    EXPECT_TRUE(ksc_key_shortcut_existing_menu_shortcuts_get_f(directory_));
    EXPECT_EQ(dt_data_element_count_get_f(directory_), 1) << "only the map";
    // With no tables there is nothing to lay, yet the call succeeds and Save keeps the Ctrl+S it
    // was built with.
    EXPECT_TRUE(ksc_key_shortcut_menus_setup_f(directory_));
    EXPECT_EQ(key_of(kFileMenu, kSaveItem), std::make_pair(int('S'), int(kCtrl)));
}

TEST_F(KeyShortcuts, CapturedKeysAreLaidBackAndCommandsWithoutItemsSkipped) {
    directory_ = ksc_key_shortcuts_directory_standard_create_f();
    ASSERT_TRUE(directory_);
    ASSERT_TRUE(ksc_key_shortcut_existing_menu_shortcuts_get_f(directory_));
    int16_t menu = 0, item = 0;
    ASSERT_TRUE(ksc_key_shortcut_menu_item_get_f(directory_, 'S', kCtrl, &menu, &item));
    // Save is captured by its command, as (0, 4), and not by its place in the menus, (2, 10).
    EXPECT_EQ(std::make_pair(menu, item), std::make_pair(int16_t(0), kSave));
    ASSERT_TRUE(ksc_key_shortcut_menu_item_get_f(directory_, 'S', kCtrlShift, &menu, &item));
    EXPECT_EQ(item, kSaveAs);

    // Play moves to Ctrl+Shift+P, Save's item loses its key, a command without an item (213)
    // is given Ctrl+K and one plain item of a menu of our own Ctrl+J.
    const int16_t own = mn_menu_create("Own");
    mn_item_append(own, "One");
    // Play is built with Ctrl+Y. Without this clear the tables would name Play twice, under Ctrl+Y
    // and Ctrl+Shift+P.
    ASSERT_TRUE(ksc_key_shortcut_clear_f(directory_, 'Y', kCtrl));
    ASSERT_TRUE(ksc_key_shortcut_for_command_set_f(directory_, kPlay, 'P', kCtrlShift));
    ASSERT_TRUE(ksc_key_shortcut_clear_f(directory_, 'S', kCtrl));
    ASSERT_TRUE(ksc_key_shortcut_for_command_set_f(directory_, 213, 'K', kCtrl));
    ASSERT_TRUE(ksc_key_shortcut_for_menu_set_f(directory_, own, 1, 'J', kCtrl));
    // Takes the keys off the menus but leaves the tables filled: Play has no key here and gets
    // Ctrl+Shift+P once the tables are laid.
    ksc_key_shortcut_existing_menu_shortcuts_clear(directory_);
    EXPECT_EQ(key_of(kAnimateMenu, kPlayItem), std::make_pair(0, 0));
    ksc_key_shortcut_menus_setup_f(directory_);
    EXPECT_EQ(key_of(kAnimateMenu, kPlayItem), std::make_pair(int('P'), int(kCtrlShift)));
    EXPECT_EQ(key_of(kFileMenu, kSaveItem), std::make_pair(0, 0));
    EXPECT_EQ(key_of(kFileMenu, kSaveAsItem), std::make_pair(int('S'), int(kCtrlShift)));
    EXPECT_EQ(key_of(own, 1), std::make_pair(int('J'), int(kCtrl)));
    char text[256];
    mn_item_shortcut_text_get(kAnimateMenu, kPlayItem, text);
    EXPECT_STREQ(text, "Ctrl+Shift+P");
    // The menu is this test's own, so the test disposes of it.
    mn_menu_dispose(own);
}

TEST_F(KeyShortcuts, StoredShortcutsAreLaidOnTheMenusAfterARestart) {
    ksc_key_shortcuts_stored_menus_setup();
    EXPECT_EQ(key_of(kAnimateMenu, kPlayItem), std::make_pair(int('Y'), int(kCtrl))) << "nothing stored: as built";

    directory_ = ksc_key_shortcuts_directory_standard_create_f();
    ASSERT_TRUE(ksc_key_shortcut_existing_menu_shortcuts_get_f(directory_));
    ASSERT_TRUE(ksc_key_shortcut_clear_f(directory_, 'Y', kCtrl));
    ASSERT_TRUE(ksc_key_shortcut_for_command_set_f(directory_, kPlay, 'P', kCtrlShift));
    // Hands the directory to the open preferences. Reopening them saves and reads the document
    // again, so what is laid on later comes from the file.
    ASSERT_TRUE(pf_preferences_hndl_set_e(directory_));
    preferences_reopen();

    // The menus as a new start builds them, then the stored shortcuts laid on.
    mni_menus_dispose_all();
    mni_menus_initialize();
    // The rebuilt menus have Ctrl+Y again, which proves that the Ctrl+Shift+P below comes from the
    // preferences and is not left over from the old menus.
    EXPECT_EQ(key_of(kAnimateMenu, kPlayItem), std::make_pair(int('Y'), int(kCtrl)));
    ksc_key_shortcuts_stored_menus_setup();
    EXPECT_EQ(key_of(kAnimateMenu, kPlayItem), std::make_pair(int('P'), int(kCtrlShift)));
    EXPECT_EQ(key_of(kFileMenu, kSaveItem), std::make_pair(int('S'), int(kCtrl)));
}

} // namespace
