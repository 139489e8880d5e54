// Every test program starts with the error and memory managers up, its log in a private
// state folder, and the resources of the source tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "core/error_manager.h"
#include "core/memory_manager.h"

namespace {

class ManagersEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        std::string folder = "/tmp/zv-test-state-" + std::to_string(getpid());
        setenv("XDG_STATE_HOME", folder.c_str(), 1);
        em_error_mgr_initialize_e();
        mm_memory_mgr_initialize();
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new ManagersEnvironment);

} // namespace
