// Every test program starts with the error and memory managers up, its log and settings in
// private state and config folders in the temporary folder (removed at the end), and the
// resources of the source tree.
// A death test's child that runs the program again ends through exit() without the environment's
// tear-down: its own folder goes at its exit (a forked child's exit leaves its parent's alone).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/error_manager.h"
#include "core/memory_manager.h"

namespace {

class ManagersEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        made_ = folder_;
        owner_ = getpid();
        std::atexit([] {
            std::error_code ignored;
            if (getpid() == owner_) std::filesystem::remove_all(made_, ignored);
        });
        setenv("XDG_STATE_HOME", (folder_ + "/state").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder_ + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder_ + "/data").c_str(), 1); // the user's own plug-ins
        // The program's own temporary folder, and what the libraries it loads keep there, go
        // with the run.
        std::filesystem::create_directories(folder_ + "/tmp");
        setenv("TMPDIR", (folder_ + "/tmp").c_str(), 1);
        em_error_mgr_initialize_e();
        mm_memory_mgr_initialize();
    }
    void TearDown() override {
        em_log_close();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::string folder_ = (std::filesystem::temp_directory_path() / ("zv-test-" + std::to_string(getpid()))).string();
    static inline std::string made_;
    static inline pid_t owner_ = 0;
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new ManagersEnvironment);

} // namespace
