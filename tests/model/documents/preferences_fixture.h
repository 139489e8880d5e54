// A private preferences folder (XDG_CONFIG_HOME) with the resume file's identifier in it, as
// the environment sets it up at start; the documents left open are closed after each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/environment_state.h"
#include "core/error_manager.h"
#include "core/strings_by_number.h"
#include "documents/document.h"
#include "documents/preferences.h"
#include "documents/resume_file.h"
#include "file/folders.h"
#include "support/environment_kept.h"

class PreferencesFolder : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        root = fs::temp_directory_path() / ("zv-prefs-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "config");
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        em_error_reset();
        dc_initialize();
        pf_preferences_document_kind_install();
        rf_resume_file_document_kind_install();
        DIR_DIRECTORY_IDENTIFIER_TYPE preferences;
        ASSERT_TRUE(dir_directory_find_by_index_f(&preferences, DIR_INDEX_PREFERENCES));
        char name[256];
        ASSERT_TRUE(st_string_get_f(name, 15044));
        dir_directory_child_file_identifier_get_f(&preferences, name, &en_resume_file_identifier);
        en_resume_file_identifier.file_kind = 6;
        char folder_path[1024];
        FM_FILE_IDENTIFIER_TYPE folder;
        dir_directory_to_file_identifier_f(&preferences, &folder);
        fm_file_identifier_path_get_f(&folder, folder_path, sizeof folder_path);
        preferences_folder = folder_path;
    }
    void TearDown() override {
        for (int32_t id = 0; id < DC_DOCUMENT_COUNT; ++id)
            if (dc_document_hndl_get_f(id)) dc_document_dispose_f(id, true);
        pf_preferences_hooks.reset();
        dc_document_hooks.reset();
        em_error_reset();
        en_resume_file_identifier = resume_file_before_; // not a file of the folder about to go
        std::filesystem::remove_all(root);
    }
    // Closes every document as quitting does, saving the preferences quietly.
    void close_all() {
        for (int32_t id = 0; id < DC_DOCUMENT_COUNT; ++id)
            if (dc_document_hndl_get_f(id)) dc_document_dispose_f(id, true);
    }
    std::filesystem::path root;
    std::filesystem::path preferences_folder;

private:
    environment_kept config_home_{"XDG_CONFIG_HOME"}; // put back after the test
    FM_FILE_IDENTIFIER_TYPE resume_file_before_ = en_resume_file_identifier;
};
