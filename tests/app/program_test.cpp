// Starts the built program the way a user does and checks what it leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/platform_start.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines_of(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The processor time (seconds) a process has used so far.
double cpu_seconds_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int n = 1; n <= 15 && in >> field; ++n) {
        if (n == 14) user = std::stoull(field);
        if (n == 15) system = std::stoull(field);
    }
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

// Runs the program on the given environment (less the variables of `unset`, its error output
// into `errors` when given) until its start-up has finished (the log has `lines` lines), calls
// `started` with its process, then asks it to quit as the desktop does (SIGTERM); returns its
// status.
int run_until_started_then_quit(const std::vector<std::string>& environment, const fs::path& log, size_t lines,
                                const std::vector<std::string>& unset = {}, const fs::path& errors = "/dev/null",
                                const std::function<void(pid_t)>& started = nullptr) {
    pid_t child = fork();
    if (child == 0) {
        for (const std::string& variable : unset) unsetenv(variable.c_str());
        for (const std::string& variable : environment) putenv(const_cast<char*>(variable.c_str()));
        std::freopen("/dev/null", "r", stdin);
        std::freopen(errors.c_str(), "w", stderr);
        execl(ZV_PROGRAM_PATH, ZV_PROGRAM_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int waited = 0; waited < 600 && lines_of(log).size() < lines; ++waited) usleep(100000);
    if (started) started(child);
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

std::string contents_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
        "LSAN_OPTIONS=" ZV_LSAN_OPTIONS};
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
    const fs::path joint_maps = state / "config" / "Zelvatrope" / "Joint Maps.zvi";
    ASSERT_EQ(chdir(work.c_str()), 0);
    std::string joint_maps_after_first_run;
    for (size_t run = 1; run <= 2; ++run) {
        const size_t lines_before = lines_of(log_path).size();
        int status = run_until_started_then_quit(environment, log_path, lines_before + start.size() + 1);
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        std::vector<std::string> log = lines_of(log_path);
        std::vector<std::string> started;
        for (const std::string& line : log)
            if (std::find(start.begin(), start.end(), line) != start.end()) started.push_back(line);
        ASSERT_EQ(started.size(), start.size() * run); // appended, never truncated
        EXPECT_EQ(std::vector<std::string>(started.end() - static_cast<std::ptrdiff_t>(start.size()), started.end()),
                  start);
        // Each run is dated and versioned after its start line, and its quit is logged.
        ASSERT_GT(log.size(), lines_before + 3);
        EXPECT_NE(log[lines_before + 2].find(", version " ZV_VERSION_TEXT), std::string::npos) << log[lines_before + 2];
        EXPECT_EQ(log.back(), "Quit");
        // The user's joint-map file is written when made, and left alone while nothing changes.
        if (run == 1) joint_maps_after_first_run = contents_of(joint_maps);
        EXPECT_FALSE(joint_maps_after_first_run.empty());
        EXPECT_EQ(contents_of(joint_maps), joint_maps_after_first_run);
        for (const std::string& line : log) EXPECT_EQ(line.find("Joint Maps.zvi"), std::string::npos) << line;
    }
    EXPECT_TRUE(fs::exists(state / "config" / "Zelvatrope" / "Zelvatrope Preferences"));
    EXPECT_TRUE(fs::is_empty(work)); // nothing relative to the working folder
    ASSERT_EQ(chdir("/"), 0);
    fs::remove_all(state);
}

// The program starts without loading an OpenGL driver: a context is made when a 3D view first
// draws, not while the windows of the start (the file browser with its preview panel among
// them) are built. Without any driver (its folder empty) it starts and quits just the same.
TEST(Program, StartsWithoutLoadingAnOpenGLDriverAndWithoutOne) {
    fs::path state = fs::temp_directory_path() / ("zv-program-gl-" + std::to_string(getpid()));
    fs::remove_all(state);
    fs::create_directories(state / "no driver");
    const fs::path log_path = state / "zelvatrope" / "ZV log 2";
    for (const bool driver : {true, false}) {
        SCOPED_TRACE(driver ? "with the driver" : "without a driver");
        std::vector<std::string> environment = {
            "ZV_RESOURCES=" ZV_RESOURCE_DIR, "XDG_STATE_HOME=" + state.string(),
            "XDG_CONFIG_HOME=" + (state / "config").string(), "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
            "LSAN_OPTIONS=" ZV_LSAN_OPTIONS};
        if (!driver) environment.push_back("LIBGL_DRIVERS_PATH=" + (state / "no driver").string());
        std::vector<std::string> loaded;
        const size_t lines = lines_of(log_path).size() + 24;
        const int status = run_until_started_then_quit(environment, log_path, lines, {"ZV_HEADLESS"}, "/dev/null", [&](pid_t program) {
            usleep(1500000); // the windows of the start built after its last log line
            for (const std::string& line : lines_of("/proc/" + std::to_string(program) + "/maps"))
                for (const char* driver_part : {"_dri.so", "libgallium", "libLLVM", "libEGL_mesa", "libGLX_mesa"})
                    if (line.find(driver_part) != std::string::npos) loaded.push_back(line.substr(line.rfind(' ') + 1));
        });
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_GE(lines_of(log_path).size(), lines) << "the start ran through";
        EXPECT_TRUE(loaded.empty()) << loaded.front();
    }
    fs::remove_all(state);
}

// Started without a display (and without the tests' ZV_HEADLESS) the program says so and ends
// at once with its exit code; the tests' headless mode runs on and sleeps while nothing happens.
TEST(Program, WithoutADisplayItSaysSoAndEndsButHeadlessItIdlesWithoutUsingTheProcessor) {
    fs::path state = fs::temp_directory_path() / ("zv-program-nodisplay-" + std::to_string(getpid()));
    fs::remove_all(state);
    fs::create_directories(state);
    const std::vector<std::string> environment = {"ZV_RESOURCES=" ZV_RESOURCE_DIR, "XDG_STATE_HOME=" + state.string(),
                                                  "XDG_CONFIG_HOME=" + (state / "config").string(),
                                                  "SDL_AUDIODRIVER=dummy", "LSAN_OPTIONS=" ZV_LSAN_OPTIONS};
    const std::vector<std::string> no_display = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "ZV_HEADLESS"};
    const fs::path log_path = state / "zelvatrope" / "ZV log 2";
    const fs::path errors = state / "errors";

    pid_t child = fork();
    if (child == 0) {
        for (const std::string& variable : no_display) unsetenv(variable.c_str());
        for (const std::string& variable : environment) putenv(const_cast<char*>(variable.c_str()));
        std::freopen("/dev/null", "r", stdin);
        std::freopen(errors.c_str(), "w", stderr);
        execl(ZV_PROGRAM_PATH, ZV_PROGRAM_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    bool ended = false;
    for (int waited = 0; waited < 300 && !ended; ++waited) {
        ended = waitpid(child, &status, WNOHANG) == child;
        if (!ended) usleep(100000);
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the program went on without a display";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), APS_EXIT_NO_DISPLAY);
    const std::string said = contents_of(errors);
    EXPECT_NE(said.find("needs a display"), std::string::npos) << said;
    EXPECT_NE(said.find("DISPLAY"), std::string::npos) << said;

    std::vector<std::string> headless = environment;
    headless.push_back("ZV_HEADLESS=1");
    double idle_cpu = -1;
    status = run_until_started_then_quit(headless, log_path, 24, no_display, errors, [&](pid_t program) {
        // The least of a few seconds: on a loaded machine the start's own work can run on past
        // its last log line, but an idle program settles.
        usleep(500000);
        for (int second = 0; second < 5 && !(idle_cpu >= 0 && idle_cpu < 0.3); ++second) {
            const double before = cpu_seconds_of(program);
            usleep(1000000);
            const double used = cpu_seconds_of(program) - before;
            idle_cpu = idle_cpu < 0 ? used : std::min(idle_cpu, used);
        }
    });
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GE(idle_cpu, 0);
    EXPECT_LT(idle_cpu, 0.3) << "seconds of processor time in one second of idling";
    fs::remove_all(state);
}

} // namespace
