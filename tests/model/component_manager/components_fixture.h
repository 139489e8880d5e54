// The tests' component libraries installed as a user would: the first (input filter,
// renderer, output filter, renderer asking to be the default) in "Plug-Ins" beside a private
// application file, the second (one input filter) in "Renderers"; registered by the test. The
// manager is deleted afterwards, so other tests meet a program without one.
#pragma once

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "component_manager/component_manager.h"
#include "core/environment_state.h"
#include "core/error_manager.h"
#include "file/file_formats.h"
#include "file/file_manager.h"

class ComponentsTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        root_ = fs::temp_directory_path() / ("zv-components-" + std::to_string(getpid()));
        fs::remove_all(root_);
        first_ = install("components_first", root_ / CCA_FOLDER_PLUG_INS);
        second_ = install("components_second", root_ / CCA_FOLDER_RENDERERS);
        application_ = en_application_file_identifier;
        std::ofstream(root_ / "zelvatrope") << "the program";
        EXPECT_TRUE(fm_file_identifier_path_set_f(&en_application_file_identifier, (root_ / "zelvatrope").c_str()));
        fm_file_kind_formats_register(); // libraries are known by their format, as at start
        em_error_reset();
    }
    void TearDown() override {
        delete g_component_mgr_ptr;
        g_component_mgr_ptr = nullptr;
        en_application_file_identifier = application_;
        EXPECT_FALSE(loaded(first_)) << "a library stayed loaded";
        EXPECT_FALSE(loaded(second_)) << "a library stayed loaded";
        EXPECT_FALSE(em_error_occurred_f());
        em_error_reset();
        std::filesystem::remove_all(root_);
    }

    static std::filesystem::path install(const std::string& library, const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        const std::filesystem::path to = folder / (library + ".so");
        std::filesystem::copy_file(std::filesystem::path(ZV_TEST_PLUGIN_DIR) / (library + ".so"), to,
                                   std::filesystem::copy_options::overwrite_existing);
        return to;
    }
    // Whether the process has the library mapped now.
    static bool loaded(const std::filesystem::path& library) {
        void* handle = dlopen(library.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (handle) dlclose(handle);
        return handle != nullptr;
    }
    // The name of an agent got from the manager, whose reference is given back.
    static std::string name_of(cca_component_agent_class* agent) {
        if (!agent) return "none";
        char name[256];
        const std::string text = agent->name_get_f(name);
        agent->reference_release_f();
        return text;
    }

    std::filesystem::path root_, first_, second_;
    FM_FILE_IDENTIFIER_TYPE application_{};
};
