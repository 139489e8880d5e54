#include "../../bench/bench_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// A bench's folders, and what the program puts in the temporary folder after the first of them,
// are kept in a folder of the process's own where TMPDIR says, which goes with all inside it when
// the process exits; a forked child's exit leaves it to its maker.
TEST(BenchFolders, GoWhenTheirProcessExits) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("zv-bench-folder-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(root);
    const pid_t bench = fork();
    ASSERT_NE(bench, -1);
    if (bench == 0) {
        setenv("TMPDIR", root.c_str(), 1);
        const std::string one = bench_folder_make("one"), two = bench_folder_make("two");
        std::filesystem::create_directories(two + "/inside");
        std::ofstream(two + "/inside/left") << "x";
        const std::filesystem::path temporary = std::filesystem::temp_directory_path();
        std::filesystem::create_directories(temporary / "Program");
        const pid_t child = fork();
        if (child == 0) std::exit(0);
        waitpid(child, nullptr, 0);
        const bool kept = std::filesystem::is_directory(one) && std::filesystem::exists(two + "/inside/left");
        const bool placed =
            std::filesystem::path(one).parent_path() == temporary && temporary.parent_path() == root && one != two;
        std::exit(kept && placed ? 0 : 3);
    }
    int status = 0;
    waitpid(bench, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_TRUE(std::filesystem::is_empty(root));
    std::filesystem::remove_all(root);
}
