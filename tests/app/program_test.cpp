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
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/platform_start.h"
#include "app/startup_steps.h"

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

// The process's status once it has ended; one that has not ended within two minutes (far
// beyond any quit, however loaded the machine) is killed, and its status says so.
int status_once_ended(pid_t child) {
    int status = 0;
    for (int waited = 0; waited < 1200; ++waited) {
        if (waitpid(child, &status, WNOHANG) == child) return status;
        usleep(100000);
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return status;
}

// Starts the program on the given environment (less the variables of `unset`, its error output
// into `errors`, with the option when given); its process.
pid_t program_start(const std::vector<std::string>& environment, const std::vector<std::string>& unset = {},
                    const fs::path& errors = "/dev/null", const char* option = nullptr) {
    pid_t child = fork();
    if (child == 0) {
        for (const std::string& variable : unset) unsetenv(variable.c_str());
        for (const std::string& variable : environment) putenv(const_cast<char*>(variable.c_str()));
        std::freopen("/dev/null", "r", stdin);
        std::freopen(errors.c_str(), "w", stderr);
        execl(ZV_PROGRAM_PATH, ZV_PROGRAM_PATH, option, static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

// Runs the program as program_start does until `done` says its start-up has finished or it has
// ended, calls `started` with its process, then asks it to quit as the desktop does (SIGTERM);
// returns its status (killed when it went on regardless).
int run_until_then_quit(const std::vector<std::string>& environment, const std::function<bool()>& done,
                        const std::vector<std::string>& unset = {}, const fs::path& errors = "/dev/null",
                        const std::function<void(pid_t)>& started = nullptr, const char* option = nullptr) {
    const pid_t child = program_start(environment, unset, errors, option);
    int status = 0;
    for (int waited = 0; waited < 600 && !done(); ++waited) {
        if (waitpid(child, &status, WNOHANG) == child) return status;
        usleep(100000);
    }
    if (started) started(child);
    kill(child, SIGTERM);
    return status_once_ended(child);
}

// The same until the log has `lines` lines.
int run_until_started_then_quit(const std::vector<std::string>& environment, const fs::path& log, size_t lines,
                                const std::vector<std::string>& unset = {}, const fs::path& errors = "/dev/null",
                                const std::function<void(pid_t)>& started = nullptr) {
    return run_until_then_quit(
        environment, [&] { return lines_of(log).size() >= lines; }, unset, errors, started);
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
    const std::vector<std::string> environment = {"ZV_RESOURCES=" + resources.string(),
                                                  "XDG_STATE_HOME=" + state.string(),
                                                  "XDG_CONFIG_HOME=" + (state / "config").string(),
                                                  "SDL_VIDEODRIVER=offscreen",
                                                  "SDL_AUDIODRIVER=dummy",
                                                  "LSAN_OPTIONS=" ZV_LSAN_OPTIONS};
    std::vector<std::string> start = {"*******************", "Start up"};
    for (const auto* steps : {&kStartupStepsToTheWaitCursor, &kStartupStepsAfterTheWaitCursor})
        start.insert(start.end(), steps->begin(), steps->end());
    start.push_back(" in_initialize");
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

// The program starts without loading OpenGL: neither its libraries nor a driver are mapped
// until a 3D view first draws, not while the windows of the start (the file browser with its
// preview panel among them) are built. FFmpeg's libraries wait for the first movie; libtiff,
// libjpeg and stb for the first TIFF, JPEG or BMP; the page layout module (and litehtml with
// it) for the first page shown; and espeak-ng for the first thing said, in the same way: the
// menus asking whether speech works load nothing. Without any driver (its folder empty) it
// starts and quits just the same.
TEST(Program, StartsWithoutLoadingOpenGLFFmpegOrSpeechAndWithoutADriver) {
    fs::path state = fs::temp_directory_path() / ("zv-program-gl-" + std::to_string(getpid()));
    fs::remove_all(state);
    fs::create_directories(state / "no driver");
    const fs::path log_path = state / "zelvatrope" / "ZV log 2";
    for (const bool driver : {true, false}) {
        SCOPED_TRACE(driver ? "with the driver" : "without a driver");
        std::vector<std::string> environment = {"ZV_RESOURCES=" ZV_RESOURCE_DIR,
                                                "XDG_STATE_HOME=" + state.string(),
                                                "XDG_CONFIG_HOME=" + (state / "config").string(),
                                                "SDL_VIDEODRIVER=offscreen",
                                                "SDL_AUDIODRIVER=dummy",
                                                "LSAN_OPTIONS=" ZV_LSAN_OPTIONS};
        if (!driver) environment.push_back("LIBGL_DRIVERS_PATH=" + (state / "no driver").string());
        std::vector<std::string> loaded;
        const size_t lines = lines_of(log_path).size() + 24;
        const int status =
            run_until_started_then_quit(environment, log_path, lines, {"ZV_HEADLESS"}, "/dev/null", [&](pid_t program) {
                usleep(1500000); // the windows of the start built after its last log line
                for (const std::string& line : lines_of("/proc/" + std::to_string(program) + "/maps"))
                    for (const char* part :
                         {"_dri.so", "libgallium", "libLLVM", "libGL", "libEGL", "libOpenGL", "libavformat",
                          "libavcodec", "libavutil", "libswscale", "libswresample", "libavdevice", "libespeak-ng",
                          "libtiff", "libjpeg", "libstb", "zelvatrope_html", "liblitehtml", "libgumbo"})
                        if (line.find(part) != std::string::npos) loaded.push_back(line.substr(line.rfind(' ') + 1));
            });
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_GE(lines_of(log_path).size(), lines) << "the start ran through";
        EXPECT_TRUE(loaded.empty()) << loaded.front();
    }
    fs::remove_all(state);
}

// Started without a display, or with one named that nobody runs (and without the tests'
// ZV_HEADLESS), the program says so, naming the display it could not reach, and ends at once
// with its exit code; the tests' headless mode runs on and sleeps while nothing happens.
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
    // An X display number that no server on this machine holds.
    int unused = 700;
    while (fs::exists("/tmp/.X11-unix/X" + std::to_string(unused)) ||
           fs::exists("/tmp/.X" + std::to_string(unused) + "-lock"))
        ++unused;
    const std::string nobody = ":" + std::to_string(unused);
    // A display variable set beside the environment (none: no display at all); the message names it.
    const std::string unreachable[] = {"", "DISPLAY=" + nobody, "WAYLAND_DISPLAY=zv-nobody-here"};
    for (const std::string& set : unreachable) {
        SCOPED_TRACE(set);
        std::vector<std::string> started = environment;
        if (!set.empty()) started.push_back(set);
        const pid_t child = program_start(started, no_display, errors);
        int status = 0;
        bool ended = false;
        for (int waited = 0; waited < 300 && !ended; ++waited) {
            ended = waitpid(child, &status, WNOHANG) == child;
            if (!ended) usleep(100000);
        }
        if (!ended) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the program went on without a display";
            continue;
        }
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), APS_EXIT_NO_DISPLAY);
        const std::string said = contents_of(errors);
        EXPECT_NE(said.find("needs a display"), std::string::npos) << said;
        EXPECT_NE(said.find(set.empty() ? "DISPLAY" : set), std::string::npos) << said;
    }

    std::vector<std::string> headless = environment;
    headless.push_back("ZV_HEADLESS=1");
    double idle_cpu = -1;
    const int status = run_until_started_then_quit(headless, log_path, 24, no_display, errors, [&](pid_t program) {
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

// A headless program's folders (home, settings, data, log) in a fresh temporary folder, with a
// script that makes a new dance and puts a dancer in it.
struct HeadlessFolders {
    explicit HeadlessFolders(const std::string& name)
        : state(fs::temp_directory_path() / (name + std::to_string(getpid()))) {
        fs::remove_all(state);
        fs::create_directories(state);
        std::ofstream(script) << "New\nDancer\nLocation, 0, 1, 1, 2\n";
    }
    ~HeadlessFolders() { fs::remove_all(state); }
    // How many lines of the log start so.
    std::ptrdiff_t logged(const std::string& start) const {
        const std::vector<std::string> log = lines_of(log_path);
        return std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
    }
    const fs::path state;
    const fs::path script = state / "changes.scp";
    const fs::path log_path = state / "zelvatrope" / "ZV log 2";
    const std::vector<std::string> environment = {"ZV_RESOURCES=" ZV_RESOURCE_DIR,
                                                  "XDG_STATE_HOME=" + state.string(),
                                                  "XDG_CONFIG_HOME=" + (state / "config").string(),
                                                  "XDG_DATA_HOME=" + (state / "data").string(),
                                                  "HOME=" + state.string(),
                                                  "SDL_VIDEODRIVER=offscreen",
                                                  "SDL_AUDIODRIVER=dummy",
                                                  "ZV_HEADLESS=1",
                                                  "LSAN_OPTIONS=" ZV_LSAN_OPTIONS};
};

// SIGTERM ends a headless program whose new dance has changes: nobody is asked, the changes go
// into a recovery copy in the preferences' folder, named in the log, and the program ends of
// itself, no SIGKILL needed. The next start tells where the copy is.
TEST(Program, SigtermKeepsAHeadlessProgramsChangesInARecoveryCopyNamedAtTheNextStart) {
    const HeadlessFolders folders("zv-program-sigterm-");
    const fs::path& state = folders.state;
    const fs::path& script = folders.script;
    const std::vector<std::string>& environment = folders.environment;
    const fs::path& log_path = folders.log_path;
    const auto logged = [&](const std::string& start) { return folders.logged(start); };
    const int status = run_until_then_quit(
        environment, [&] { return logged(" in_initialize") > 0; }, {}, "/dev/null", nullptr, script.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status << (WIFSIGNALED(status) ? ": killed" : "");
    EXPECT_EQ(logged("Alert 602"), 0) << "nobody asked";
    // The script's new dance is the second untitled one (the first came with the start).
    const fs::path recovered = state / "config" / "Zelvatrope" / "Recovered Documents";
    const std::string copy = "Untitled-2 (recovered).zva";
    EXPECT_EQ(std::distance(fs::directory_iterator(recovered), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::exists(recovered / copy));
    EXPECT_EQ(logged("Recovery copy of Untitled-2: " + (recovered / copy).string()), 1);
    EXPECT_EQ(lines_of(log_path).back(), "Quit");

    // The next start names the copy and its folder (the alert answers itself headless).
    const size_t before = lines_of(log_path).size();
    const auto named = [&] {
        const std::vector<std::string> log = lines_of(log_path);
        return std::any_of(log.begin() + std::ptrdiff_t(std::min(before, log.size())), log.end(),
                           [&](const std::string& l) { return l.find("\xE2\x80\x9C" + copy) != std::string::npos; });
    };
    const int again = run_until_then_quit(environment, named);
    ASSERT_TRUE(WIFEXITED(again)) << "status " << again;
    EXPECT_TRUE(named()) << "the copy named at the start";
    const std::vector<std::string> log = lines_of(log_path);
    const auto line = std::find_if(log.begin() + std::ptrdiff_t(before), log.end(),
                                   [&](const std::string& l) { return l.find(copy) != std::string::npos; });
    ASSERT_NE(line, log.end());
    // The folder as a person writes it, from the home folder (here the state folder) as "~".
    EXPECT_NE(line->find(" in ~/config/Zelvatrope/Recovered Documents."), std::string::npos) << *line;
}

// Two programs with the same preferences folder ended at once (a logout with the program open
// twice), each with its own new dance changed: each keeps its changes in a copy of its own, never
// over the other's, and each copy is told.
TEST(Program, TwoProgramsEndedAtOnceKeepBothCopiesAndEachIsTold) {
    const HeadlessFolders folders("zv-program-two-");
    const fs::path& state = folders.state;
    const fs::path& script = folders.script;
    const std::vector<std::string>& environment = folders.environment;
    const fs::path& log_path = folders.log_path;
    const auto logged = [&](const std::string& start) { return folders.logged(start); };
    const pid_t programs[] = {program_start(environment, {}, "/dev/null", script.c_str()),
                              program_start(environment, {}, "/dev/null", script.c_str())};
    for (int waited = 0; waited < 1200 && logged("Opened " + script.string()) < 2; ++waited) usleep(100000);
    for (const pid_t program : programs) kill(program, SIGTERM);
    for (const pid_t program : programs) {
        const int status = status_once_ended(program);
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    }
    const fs::path recovered = state / "config" / "Zelvatrope" / "Recovered Documents";
    std::vector<std::string> copies;
    for (const auto& entry : fs::directory_iterator(recovered)) copies.push_back(entry.path().filename().string());
    std::sort(copies.begin(), copies.end());
    ASSERT_EQ(copies, (std::vector<std::string>{"Untitled-2 (recovered) 2.zva", "Untitled-2 (recovered).zva"}));
    EXPECT_EQ(logged("Recovery copy of Untitled-2: "), 2);

    // The copies waiting are told in one alert (answered by itself headless): at the next start,
    // or by the program still starting when the other ended (again at the next start when that
    // alert was up as SIGTERM came). No note is left, and the alerts name both copies between
    // them, by name or as how many more the alert could not hold.
    const fs::path notes = state / "config" / "Zelvatrope" / "Recovery Copies Not Yet Told";
    const auto none_waiting = [&] { return !fs::exists(notes) || fs::is_empty(notes); };
    const int again = run_until_then_quit(environment, none_waiting);
    ASSERT_TRUE(WIFEXITED(again)) << "status " << again;
    EXPECT_TRUE(none_waiting());
    int told = 0;
    for (const std::string& line : lines_of(log_path)) {
        if (line.find("are kept in 2 copies") != std::string::npos) told += 2;
        if (line.find("are kept in \xE2\x80\x9C" + copies[0]) != std::string::npos ||
            line.find("are kept in \xE2\x80\x9C" + copies[1]) != std::string::npos)
            told += 1;
    }
    EXPECT_GE(told, 2);
}

// Starts of the program with plug-ins on a state folder of its own, its plug-ins logging into
// "plug-ins ran" there, each until its start has finished, then asked to quit.
class plug_in_starts {
public:
    explicit plug_in_starts(const fs::path& state)
        : plug_ins(state / "data" / "Zelvatrope" / "Plug-Ins"),
          plugin_log(state / "plug-ins ran"),
          state_(state),
          log_path_(state / "zelvatrope" / "ZV log 2") {
        fs::remove_all(state);
        fs::create_directories(plug_ins);
    }
    ~plug_in_starts() { fs::remove_all(state_); }
    // One start, as a user starts it (the sanitizers' options left as they are by default), with
    // the option when given; the log lines of this start. Fails the test unless it started and
    // ended cleanly.
    std::vector<std::string> run(const std::string& which, const char* option = nullptr) {
        before_ = lines_of(log_path_).size();
        const std::vector<std::string> environment = {"ZV_RESOURCES=" ZV_RESOURCE_DIR,
                                                      "XDG_STATE_HOME=" + state_.string(),
                                                      "XDG_CONFIG_HOME=" + (state_ / "config").string(),
                                                      "XDG_DATA_HOME=" + (state_ / "data").string(),
                                                      "SDL_VIDEODRIVER=offscreen",
                                                      "SDL_AUDIODRIVER=dummy",
                                                      "ZV_HEADLESS=1",
                                                      "ZV_TEST_PLUGIN_LOG=" + plugin_log.string(),
                                                      "LSAN_OPTIONS=" ZV_LSAN_OPTIONS};
        const int status = run_until_then_quit(
            environment, [&] { return started(); }, {"ASAN_OPTIONS"}, "/dev/null", nullptr, option);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << which << ": status " << status;
        EXPECT_TRUE(started()) << which << " never finished its start";
        return this_run();
    }
    // The plug-ins the start's log says it probed.
    static int checked(const std::vector<std::string>& log) {
        return int(std::count_if(log.begin(), log.end(),
                                 [](const std::string& line) { return line.rfind("Plug-in checked: ", 0) == 0; }));
    }
    // The log's line that begins with `start`; empty when none.
    static std::string line_of(const std::vector<std::string>& log, const std::string& start) {
        const auto line =
            std::find_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
        return line == log.end() ? "" : *line;
    }

    const fs::path plug_ins;
    const fs::path plugin_log;

private:
    std::vector<std::string> this_run() const {
        const std::vector<std::string> log = lines_of(log_path_);
        return std::vector<std::string>(log.begin() + std::ptrdiff_t(std::min(before_, log.size())), log.end());
    }
    bool started() const {
        const std::vector<std::string> log = this_run();
        return std::find(log.begin(), log.end(), " in_initialize") != log.end();
    }

    fs::path state_;
    fs::path log_path_;
    size_t before_ = 0; // the log's lines before this start
};

// Plug-ins in the user's folder that would take the program down at every start: one crashes
// when greeted (told as a crash on the sanitizer build too, whose own handler would first write
// a report), one as its library loads, one never answers. Each is checked in a probe, the
// program starts all the same and logs each with its reason; the verdicts are kept, so the next
// start probes nothing and none of them runs again. Started with --no-plug-ins it loads none.
TEST(Program, PlugInsThatCrashOrHangAreCheckedApartAndTheProgramStartsAllTheSame) {
    const fs::path state = fs::temp_directory_path() / ("zv-program-plug-ins-" + std::to_string(getpid()));
    plug_in_starts starts(state);
    const struct {
        const char* plugin;
        const char* name;
        const char* reason; // how the log's line for it ends; null: it loads
    } installed[] = {
        {"crashing_plugin", "Crashes When Greeted.so", "crashed (Segmentation fault) in its \u2018LIBS\u2019 call"},
        {"constructor_crash_plugin", "Crashes When Loaded.so", " while loading its library"},
        {"hanging_plugin", "Never Answers.so",
         "did not answer for 5 seconds in its \u2018LIBS\u2019 call, and was stopped"},
        {"logging_plugin", "Test Animation.so", nullptr},
    };
    for (const auto& p : installed)
        fs::copy_file(fs::path(ZV_TEST_PLUGIN_DIR) / (std::string(p.plugin) + ".so"), starts.plug_ins / p.name);
    for (int run = 1; run <= 2; ++run) {
        const std::vector<std::string> log = starts.run("run " + std::to_string(run));
        EXPECT_EQ(plug_in_starts::checked(log), run == 1 ? 4 : 0) << "run " << run << ": only new plug-ins are probed";
        for (const auto& p : installed) {
            const std::string line =
                plug_in_starts::line_of(log, "Plug-in failed: " + (starts.plug_ins / p.name).string() + ": ");
            if (!p.reason) {
                EXPECT_EQ(line, "") << p.name;
                continue;
            }
            EXPECT_TRUE(line.ends_with(p.reason)) << "run " << run << ": " << p.name << ": " << line;
        }
        // The plug-in that crashes when greeted says so first: once, in its probe.
        const std::vector<std::string> ran = lines_of(starts.plugin_log);
        EXPECT_EQ(std::count(ran.begin(), ran.end(), "crashing LIBS"), 1) << "run " << run;
    }
    EXPECT_TRUE(fs::exists(state / "config" / "Zelvatrope" / "Plug-in Checks"));
    const std::vector<std::string> log = starts.run("without plug-ins", "--no-plug-ins");
    EXPECT_NE(std::find(log.begin(), log.end(), "Plug-ins off: 4 not loaded"), log.end());
    for (const std::string& line : log) EXPECT_EQ(line.find("Test Animation.so"), std::string::npos) << line;
}

// A plug-in that brings a library of its own, which the loader finds by the plug-in's run path
// outside the plug-in folders, is checked with it: probed once while neither changes; its library
// replaced by one that crashes or hangs as it loads (the plug-in untouched), the next start
// probes it again and it fails, the library named, where the program itself would die or hang
// at every start; mended, it is probed again and loads; its
// library's folder opened to all, it is refused with the reason, whether its probe or its kept
// verdict lists the library, and the program never maps it.
TEST(Program, APlugInsOwnLibraryIsCheckedWithItAndRefusedWhereOthersMayChangeIt) {
    const fs::path state = fs::temp_directory_path() / ("zv-program-own-library-" + std::to_string(getpid()));
    plug_in_starts starts(state);
    // Below a folder anyone may write to, as /tmp is: no system library, for root too.
    chmod(state.c_str(), 01777);
    const fs::path plugin = starts.plug_ins / "Own Library.so";
    fs::copy_file(fs::path(ZV_TEST_PLUGIN_DIR) / "own_library_plugin.so", plugin);
    const fs::path libraries = starts.plug_ins.parent_path() / "libraries";
    const fs::path library = libraries / "libown_library.so";
    fs::create_directories(libraries);
    // As an installer replaces a library: a new file put in its place.
    auto library_install = [&](const char* built) {
        fs::copy_file(fs::path(ZV_TEST_PLUGIN_DIR) / built, library.string() + ".new");
        fs::rename(library.string() + ".new", library);
    };
    auto greeted = [&] {
        const std::vector<std::string> ran = lines_of(starts.plugin_log);
        fs::remove(starts.plugin_log);
        return std::count(ran.begin(), ran.end(), "own library LIBS: hello from its own library");
    };
    const std::string failed = "Plug-in failed: " + plugin.string() + ": ";
    const std::string refused = "Plug-in refused: " + plugin.string() + ": ";

    library_install("libown_library.so");
    std::vector<std::string> log = starts.run("first start");
    EXPECT_EQ(plug_in_starts::checked(log), 1);
    EXPECT_EQ(plug_in_starts::line_of(log, failed) + plug_in_starts::line_of(log, refused), "");
    EXPECT_EQ(greeted(), 2) << "in its probe and in the program";
    log = starts.run("unchanged");
    EXPECT_EQ(plug_in_starts::checked(log), 0);
    EXPECT_EQ(greeted(), 1);

    // Replaced by a version that crashes or hangs as it loads: probed again and failed, the
    // library named; mended, probed again and loaded.
    const std::string own = " (its own libraries: " + library.string() + ")";
    const std::pair<const char*, std::string> versions[] = {
        {"libown_library_crashing.so", "crashed (Segmentation fault) while loading its library" + own},
        {"libown_library_hanging.so", "did not answer for 5 seconds while loading its library, and was stopped" + own},
    };
    for (const auto& [built, reason] : versions) {
        library_install(built);
        log = starts.run(built);
        EXPECT_EQ(plug_in_starts::checked(log), 1) << built;
        EXPECT_EQ(plug_in_starts::line_of(log, failed), failed + reason);
        EXPECT_EQ(greeted(), 0) << built;
        library_install("libown_library.so");
        log = starts.run(std::string(built) + " mended");
        EXPECT_EQ(plug_in_starts::checked(log), 1) << built;
        EXPECT_EQ(greeted(), 2) << built;
    }

    const std::string opened =
        refused + "not loaded, as other users may change " + libraries.string() + ": it could hold their code";
    library_install("libown_library.so");
    chmod(libraries.c_str(), 0777);
    log = starts.run("its folder opened, probed");
    EXPECT_EQ(plug_in_starts::checked(log), 1);
    EXPECT_EQ(plug_in_starts::line_of(log, refused), opened);
    EXPECT_EQ(greeted(), 1) << "in its probe only";
    chmod(libraries.c_str(), 0755);
    starts.run("its folder closed");
    EXPECT_EQ(greeted(), 2);
    chmod(libraries.c_str(), 0777);
    log = starts.run("its folder opened, kept");
    EXPECT_EQ(plug_in_starts::checked(log), 0);
    EXPECT_EQ(plug_in_starts::line_of(log, refused), opened);
    EXPECT_EQ(greeted(), 0);
}

} // namespace
