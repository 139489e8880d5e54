#include "../../bench/bench_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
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

// A bench ended by SIGTERM, which runs no exit, leaves no folder either.
TEST(BenchFolders, GoWhenSigtermEndsTheBench) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("zv-bench-sigterm-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(root);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t bench = fork();
    ASSERT_NE(bench, -1);
    if (bench == 0) {
        setenv("TMPDIR", root.c_str(), 1);
        std::signal(SIGTERM, SIG_DFL);
        std::ofstream(bench_folder_make("one") + "/left") << "x";
        if (write(ready[1], "r", 1) != 1) _exit(3);
        for (int second = 0; second < 600; ++second) sleep(1);
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    kill(bench, SIGTERM);
    int status = 0;
    waitpid(bench, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    // The sweeper removes it once the bench is gone; a bound far beyond what a busy machine needs.
    for (int tick = 0; tick < 6000 && !std::filesystem::is_empty(root); ++tick) usleep(10000);
    EXPECT_TRUE(std::filesystem::is_empty(root));
    std::filesystem::remove_all(root);
}
