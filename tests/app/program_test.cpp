// Starts the built program the way a user does and checks what it leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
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

// Runs the program on the given environment until its start-up has finished (the log's last
// start line appears), then asks it to quit as the desktop does (SIGTERM); returns its status.
int run_until_started_then_quit(const std::vector<std::string>& environment, const fs::path& log, size_t lines) {
    pid_t child = fork();
    if (child == 0) {
        for (const std::string& variable : environment) putenv(const_cast<char*>(variable.c_str()));
        std::freopen("/dev/null", "r", stdin);
        std::freopen("/dev/null", "w", stderr);
        execl(ZV_PROGRAM_PATH, ZV_PROGRAM_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int waited = 0; waited < 600 && lines_of(log).size() < lines; ++waited) usleep(100000);
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

// The program starts through every step into its event loop and quits cleanly when asked.
TEST(Program, LogsEveryStepOfItsStartAndQuitsWhenAsked) {
    fs::path state = fs::temp_directory_path() / ("zv-program-" + std::to_string(getpid()));
    fs::remove_all(state);
    fs::path work = state / "cwd";
    fs::create_directories(work);
    // The program may write beside itself (the built-in joint maps): it gets its own resources.
    fs::path resources = state / "resources";
    fs::copy(ZV_RESOURCE_DIR, resources, fs::copy_options::recursive);
    const std::vector<std::string> environment = {
        "ZV_RESOURCES=" + resources.string(), "XDG_STATE_HOME=" + state.string(),
        "XDG_CONFIG_HOME=" + (state / "config").string(), "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
        "ASAN_OPTIONS=detect_leaks=0"};
    const std::vector<std::string> start = {
        "*******************", "Start up",
        "em_error_mgr_initialize_e", "mm_memory_mgr_initialize", "cm_command_mgr_initialize", " em_error_display",
        "mni_menus_initialize", "fr_fraction_math_init_e", "wm_initialize", "um_initialize", "vw_initialize",
        "bd_body_initialize", "dc_initialize", "fp_file_path_initialize", "drg_drag_initialize_e",
        "wt_wait_initialize", "hms_human_skeleton_get_f", "fm_file_kind_formats_register",
        "cca_components_register_e", "flr_filters_register_e", "pm_palette_menu_named_directory_menu_append_f",
        " in_initialize",
    };
    const fs::path log_path = state / "zelvatrope" / "ZV log 2";
    ASSERT_EQ(chdir(work.c_str()), 0);
    for (size_t run = 1; run <= 2; ++run) {
        int status = run_until_started_then_quit(environment, log_path, start.size() * run);
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        std::vector<std::string> log = lines_of(log_path);
        std::vector<std::string> started;
        for (const std::string& line : log)
            if (std::find(start.begin(), start.end(), line) != start.end()) started.push_back(line);
        ASSERT_EQ(started.size(), start.size() * run); // appended, never truncated
        EXPECT_EQ(std::vector<std::string>(started.end() - static_cast<std::ptrdiff_t>(start.size()), started.end()),
                  start);
    }
    EXPECT_TRUE(fs::exists(state / "config" / "Zelvatrope" / "Zelvatrope Preferences"));
    EXPECT_TRUE(fs::is_empty(work)); // nothing relative to the working folder
    ASSERT_EQ(chdir("/"), 0);
    fs::remove_all(state);
}

} // namespace
