// Starts the built program the way a user does and checks what it leaves behind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines_of(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(Program, StartsLogsItsStartAndExitsCleanly) {
    fs::path state = fs::temp_directory_path() / ("zv-program-" + std::to_string(getpid()));
    fs::remove_all(state);
    fs::path work = state / "cwd";
    fs::create_directories(work);
    std::string command = "cd '" + work.string() + "' && XDG_STATE_HOME='" + state.string() + "' '" +
                          ZV_PROGRAM_PATH + "' </dev/null";
    for (int run = 1; run <= 2; ++run) {
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        std::vector<std::string> log = lines_of(state / "zelvatrope" / "ZV log 2");
        ASSERT_EQ(log.size(), 2u * run); // appended, never truncated
        EXPECT_EQ(log[log.size() - 2], "*******************");
        EXPECT_EQ(log.back(), "Start up");
    }
    EXPECT_TRUE(fs::is_empty(work)); // nothing relative to the working folder
    fs::remove_all(state);
}

} // namespace
