// Plug-in files in a private folder: the tests' plug-ins (built from plugins/) copied in under
// the names a test gives them, their log (ZV_TEST_PLUGIN_LOG) read back, and a small callback
// table of the functions the logging plug-in calls, in place of the program's own.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/error_manager.h"
#include "core/strings.h"
#include "external_code_interface/callback_table.h"
#include "external_code_interface/filter_registry.h"
#include "external_code_interface/registry_fixture.h"
#include "file/file_formats.h"
#include "file/file_manager.h"
#include "host/files/files.h"
#include "quaternion/quaternion_interpolation.h"

class PlugInTest : public RegistryTest {
protected:
    void SetUp() override {
        // The format the logging plug-in registers lives on in the format registry, as formats do.
        ffr_file_format_add_f(fourcc("ZVTA"), "Test Animation");
        ffr_file_format_extension_set_f(fourcc("ZVTA"), "zvta");
        RegistryTest::SetUp();
        root_ = std::filesystem::temp_directory_path() / ("zv-plug-ins-" + std::to_string(getpid()));
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
        setenv("ZV_TEST_PLUGIN_LOG", (root_ / "log.txt").c_str(), 1);
        static ECT_CALLBACK_FUNCTION_TABLE_ENTRY_TYPE entries[] = {
            {nullptr, "", nullptr},
            {nullptr, "ffr_file_format_add_f", function(ffr_file_format_add_f)},
            {nullptr, "ffr_file_format_extension_set_f", function(ffr_file_format_extension_set_f)},
            {nullptr, "flt_filter_format_register_external_e", function(flt_filter_format_register_external_e)},
            {nullptr, "fm_file_identifier_path_get_f", function(fm_file_identifier_path_get_f)},
            {nullptr, "em_error_report_with_string", function(em_error_report_with_string)},
            {nullptr, "qt_slerp", function(qt_slerp)},
        };
        for (size_t i = 1; i < std::size(entries); ++i) entries[i].next = &entries[i - 1];
        ECT_CALLBACK_TABLE_HOOKS hooks{};
        hooks.newest_entry_get_f = [] { return &entries[std::size(entries) - 1]; };
        ect_callback_table_hooks.install(hooks);
    }
    void TearDown() override {
        RegistryTest::TearDown();
        ect_callback_table_hooks.reset();
        unsetenv("ZV_TEST_PLUGIN_LOG");
        std::filesystem::remove_all(root_);
    }

    template <class Function>
    static ect_function_type function(Function* f) {
        return reinterpret_cast<ect_function_type>(f);
    }
    // Copies the built plug-in into the folder (made when missing) under the name; its path.
    std::filesystem::path install(const std::string& plugin, const std::filesystem::path& folder,
                                  const std::string& name) {
        std::filesystem::create_directories(folder);
        const std::filesystem::path to = folder / name;
        std::filesystem::copy_file(std::filesystem::path(ZV_TEST_PLUGIN_DIR) / (plugin + ".so"), to,
                                   std::filesystem::copy_options::overwrite_existing);
        return to;
    }
    static FM_FILE_IDENTIFIER_TYPE identifier(const std::filesystem::path& path) {
        FM_FILE_IDENTIFIER_TYPE id{};
        EXPECT_TRUE(fm_file_identifier_path_set_f(&id, path.c_str())) << path;
        return id;
    }
    static DIR_DIRECTORY_IDENTIFIER_TYPE folder_of(const std::filesystem::path& path) {
        int16_t volume = 0;
        int32_t id = 0;
        EXPECT_EQ(hf_path_to_folder(path.string(), volume, id), 0) << path;
        return {volume, id};
    }
    // The plug-ins' log lines so far; the log emptied.
    std::vector<std::string> log() {
        std::vector<std::string> lines;
        std::ifstream in(root_ / "log.txt");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        std::filesystem::remove(root_ / "log.txt");
        return lines;
    }

    std::filesystem::path root_;
};
