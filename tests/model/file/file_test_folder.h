// A temporary folder in the run's temporary folder for file tests, removed with everything in it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/error_manager.h"
#include "file/file_manager.h"
#include "file/folders.h"
#include "host/files/files.h"
#include "support/temporary_folder.h"

class FileTestFolder : public ::testing::Test {
protected:
    void SetUp() override {
        static int serial = 0;
        root = test_temporary_path("zv-file-test-") + std::to_string(getpid()) + "-" + std::to_string(++serial);
        std::filesystem::create_directories(root);
        ASSERT_EQ(hf_default_get(default_volume_, default_folder_), 0);
        em_error_reset();
    }
    void TearDown() override {
        // A test may make a folder of its own the default; it goes with the folder.
        hf_default_set(default_volume_, default_folder_);
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
        em_error_reset();
    }

    // The identifier of `name` inside the test folder (or a subfolder path relative to it); the
    // name is taken as the host's bytes.
    FM_FILE_IDENTIFIER_TYPE id_of(const std::string& relative) {
        FM_FILE_IDENTIFIER_TYPE id;
        fmi_file_identifier_null_set(&id);
        std::filesystem::path p = std::filesystem::path(root) / relative;
        DIR_DIRECTORY_IDENTIFIER_TYPE folder = folder_of(p.parent_path().string());
        id.volume_ref_num = folder.volume_ref_num;
        id.directory_id = folder.directory_id;
        std::strncpy(id.name, p.filename().string().c_str(), sizeof id.name - 1);
        return id;
    }
    DIR_DIRECTORY_IDENTIFIER_TYPE folder_of(const std::string& path) {
        int16_t volume = 0;
        int32_t id = 0;
        EXPECT_EQ(hf_path_to_folder(path, volume, id), 0) << path;
        return DIR_DIRECTORY_IDENTIFIER_TYPE{volume, id};
    }
    void write(const std::string& relative, const std::string& bytes) {
        std::filesystem::path p = std::filesystem::path(root) / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
    }
    std::string read(const std::string& relative) {
        std::ifstream in(std::filesystem::path(root) / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool exists(const std::string& relative) {
        return std::filesystem::exists(std::filesystem::symlink_status(std::filesystem::path(root) / relative));
    }
    // The code and manager of the latest error; {0, -1} when the stack is empty.
    std::pair<int32_t, int16_t> last_error() {
        int32_t code = 0;
        int16_t manager = -1, level = 0;
        em_error_get(&code, &manager, &level);
        return {code, manager};
    }

    std::string root;

private:
    int16_t default_volume_ = 0;
    int32_t default_folder_ = 0;
};
