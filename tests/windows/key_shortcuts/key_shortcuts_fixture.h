// The windows layer with the program's menus and a preferences document in a private
// preferences folder, for the key shortcuts and the command key dialog.
#pragma once

#include <cstdlib>
#include <utility>

#include "windows_layer_fixture.h"
#include "core/strings_by_number.h"
#include "documents/resume_file.h"
#include "file/folders.h"
#include "key_shortcuts/command_key_dialog.h"
#include "key_shortcuts/key_shortcuts.h"
#include "platform/menu.h"
#include "support/environment_kept.h"

class KeyShortcutsTest : public WindowsLayerTest {
protected:
    // Save (command 4) and Play (command 20) with their menu items, and Save As (5).
    static constexpr int16_t kSave = 4, kSaveAs = 5, kPlay = 20;
    static constexpr int16_t kFileMenu = 2, kSaveItem = 10, kSaveAsItem = 11, kAnimateMenu = 4, kPlayItem = 5;
    static constexpr int32_t kCtrl = 0x0100, kCtrlShift = 0x0300;

    void SetUp() override {
        WindowsLayerTest::SetUp();
        setenv("XDG_CONFIG_HOME", (root_ + "/config").c_str(), 1);
        preferences_open();
        mni_menus_initialize();
    }
    void TearDown() override {
        mni_menus_dispose_all();
        WindowsLayerTest::TearDown();
        pf_preferences_hooks.reset();
        en_resume_file_identifier = resume_file_before_; // not a file of the folder about to go
    }
    // The preferences of the private folder, as start-up opens them.
    void preferences_open() {
        rf_resume_file_document_kind_install();
        DIR_DIRECTORY_IDENTIFIER_TYPE preferences;
        ASSERT_TRUE(dir_directory_find_by_index_f(&preferences, DIR_INDEX_PREFERENCES));
        char name[256];
        ASSERT_TRUE(st_string_get_f(name, 15044));
        dir_directory_child_file_identifier_get_f(&preferences, name, &en_resume_file_identifier);
        en_resume_file_identifier.file_kind = 6;
        ASSERT_FALSE(pf_preferences_initialize_e());
    }
    // Closes the preferences as quitting does (saving them) and opens them again.
    void preferences_reopen() {
        const int32_t id = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_PREFERENCES);
        ASSERT_NE(id, -1);
        dc_document_dispose_f(id, true);
        preferences_open();
    }
    // The item's command key and modifiers; (0, 0) when it has none.
    static std::pair<int, int> key_of(int16_t menu, int16_t item) {
        int16_t key = 0, modifiers = 0;
        if (!mn_item_command_key_get_f(menu, item, &key, &modifiers) || key == 0) return {0, 0};
        return {key, modifiers};
    }

private:
    environment_kept config_home_{"XDG_CONFIG_HOME"}; // put back after the test
    FM_FILE_IDENTIFIER_TYPE resume_file_before_ = en_resume_file_identifier;
};
