// Starting the program as a user does, against a bare SDL2 and cairo program that opens a window
// and draws a line of text, on the same surface, in turns in the same run: the time from exec to
// waiting for input, the resident memory then, and the CPU taken while left alone afterwards. Each is watched from outside through /proc:
// it waits for input from when its main thread sits in a poll with a time limit for 40 ms on
// end. Runs on the X display of DISPLAY, or on a virtual one (Xvfb) it starts for itself, with
// the session bus of DBUS_SESSION_BUS_ADDRESS or one of its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

// Whether the process's main thread waits in poll with a time limit: a loop waiting for input
// (the program sleeps a turn at most; the bare window waits a second at most). A reply of the X
// server is waited for without a limit, however long a loaded server takes, and one of the
// session bus (SDL asks it at start) with the bus's limit of 25 s: limits past a second are no
// wait for input.
bool waiting_for_input(pid_t pid) {
    char text[256] = {};
    const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
    FILE* in = std::fopen(path.c_str(), "r");
    if (!in) return false;
    const size_t n = std::fread(text, 1, sizeof text - 1, in);
    std::fclose(in);
    text[n] = 0;
    unsigned long call = 0, fds = 0, count = 0, timeout = 0;
    if (std::sscanf(text, "%lu %lx %lx %lx", &call, &fds, &count, &timeout) != 4) return false;
    const auto limit = static_cast<int32_t>(static_cast<uint32_t>(timeout));
    return call == 7 && limit > 0 && limit <= 1000; // poll(fds, count, timeout in ms)
}

double resident_mb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

struct Start {
    double seconds = 0; // from exec to waiting for input
    double resident_mb = 0;
    bool ok = false;
};

// Runs the program until it waits for input and leaves it running; its process, or -1 (and a
// result not ok) when it ended or never waited.
pid_t launch_until_waiting(const char* program, const std::vector<std::string>& environment, Start* result) {
    const auto began = clock_type::now();
    const pid_t child = fork();
    if (child == 0) {
        for (const std::string& variable : environment) putenv(const_cast<char*>(variable.c_str()));
        std::freopen("/dev/null", "r", stdin);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    auto waiting_since = clock_type::time_point{};
    bool waiting = false;
    while (clock_type::now() - began < std::chrono::seconds(30)) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) return -1; // it ended before waiting
        const auto now = clock_type::now();
        if (waiting_for_input(child)) {
            if (!waiting) waiting_since = now;
            waiting = true;
            if (now - waiting_since >= std::chrono::milliseconds(40)) {
                result->seconds = std::chrono::duration<double>(waiting_since - began).count();
                result->resident_mb = resident_mb(child);
                result->ok = true;
                return child;
            }
        } else {
            waiting = false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return -1;
}

void process_end(pid_t child) {
    if (child <= 0) return;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

// Runs the program until it waits for input, then ends it.
Start start_measure(const char* program, const std::vector<std::string>& environment) {
    Start result;
    process_end(launch_until_waiting(program, environment, &result));
    return result;
}

// The CPU time the process takes over `seconds` of waiting, in percent of one core.
double idle_cpu_percent(pid_t pid, int seconds) {
    auto cpu_ticks = [pid] {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // The fields after the command's name, which ends at the last ')': utime and stime are
        // the 12th and 13th of them.
        std::istringstream rest(text.substr(text.rfind(')') + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int i = 1; i <= 13 && rest >> field; ++i) {
            if (i == 12) utime = std::stoull(field);
            if (i == 13) stime = std::stoull(field);
        }
        return utime + stime;
    };
    const unsigned long long before = cpu_ticks();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return 100.0 * double(cpu_ticks() - before) / double(sysconf(_SC_CLK_TCK)) / seconds;
}

// Starts a server process and waits (at most 5 s) for the socket it is to make.
pid_t server_start(const std::vector<std::string>& arguments, const fs::path& socket) {
    const pid_t server = fork();
    if (server == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> argv;
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    for (int i = 0; i < 100 && !fs::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return server;
}

void server_stop(pid_t server) {
    if (server <= 0) return;
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
}

// A private home, state and resources for the program, an X display and, as on a desktop, a
// session bus (without one SDL's bus connection forks a launcher and waits for it at start).
struct StartScene {
    fs::path home;
    pid_t display_server = -1;
    pid_t session_bus = -1;
    std::vector<std::string> environment;

    StartScene() {
        home = fs::temp_directory_path() / ("zv-start-bench-" + std::to_string(getpid()));
        fs::remove_all(home);
        fs::create_directories(home / "run");
        fs::create_directories(home / "tmp");
        fs::permissions(home / "run", fs::perms::owner_all);
        fs::copy(ZV_RESOURCE_DIR, home / "resources", fs::copy_options::recursive);
        std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
        if (display.empty()) display = display_server_start();
        std::string bus = std::getenv("DBUS_SESSION_BUS_ADDRESS") ? std::getenv("DBUS_SESSION_BUS_ADDRESS") : "";
        if (bus.empty()) {
            const fs::path socket = home / "run" / "bus";
            session_bus = server_start(
                {"dbus-daemon", "--session", "--nofork", "--address=unix:path=" + socket.string()}, socket);
            bus = "unix:path=" + socket.string();
        }
        environment = {"DISPLAY=" + display,
                       "DBUS_SESSION_BUS_ADDRESS=" + bus,
                       "HOME=" + home.string(),
                       "XDG_CONFIG_HOME=" + (home / "config").string(),
                       "XDG_STATE_HOME=" + (home / "state").string(),
                       "XDG_DATA_HOME=" + (home / "data").string(),
                       "XDG_CACHE_HOME=" + (home / "cache").string(),
                       "XDG_RUNTIME_DIR=" + (home / "run").string(),
                       "TMPDIR=" + (home / "tmp").string(),
                       "ZV_RESOURCES=" + (home / "resources").string(),
                       "SDL_AUDIODRIVER=dummy"};
    }
    ~StartScene() {
        server_stop(session_bus);
        server_stop(display_server);
        fs::remove_all(home);
    }

    // Starts Xvfb on a free display number; the display's name, empty when it cannot.
    std::string display_server_start() {
        for (int n = 150; n < 200; ++n) {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (fs::exists(socket) || fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
            const std::string name = std::string(":").append(std::to_string(n));
            display_server = server_start({"Xvfb", name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"}, socket);
            return name;
        }
        return "";
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The program and the bare window started in turns; medians over the iterations.
void BM_StartAgainstBareWindow(benchmark::State& state) {
    StartScene scene;
    std::vector<double> program_s, bare_s, program_mb, bare_mb;
    for (auto _ : state) {
        const Start bare = start_measure(ZV_BARE_WINDOW_PATH, scene.environment);
        const Start program = start_measure(ZV_PROGRAM_PATH, scene.environment);
        if (!bare.ok || !program.ok) {
            state.SkipWithError("a program ended or never waited for input (is there an X display or Xvfb?)");
            break;
        }
        bare_s.push_back(bare.seconds);
        program_s.push_back(program.seconds);
        bare_mb.push_back(bare.resident_mb);
        program_mb.push_back(program.resident_mb);
    }
    state.counters["start_ms"] = median(program_s) * 1e3;
    state.counters["bare_ms"] = median(bare_s) * 1e3;
    state.counters["start_ratio"] = median(program_s) / median(bare_s);
    state.counters["resident_MB"] = median(program_mb);
    state.counters["bare_resident_MB"] = median(bare_mb);
    state.counters["resident_over_bare_MB"] = median(program_mb) - median(bare_mb);
}

} // namespace

// Each program left alone for 10 s once it waits for input, in turns: the CPU it takes meanwhile.
// The program starts as at a first start, with the file browser open beside the new dance.
void BM_IdleWithTheFileBrowserAgainstBareWindow(benchmark::State& state) {
    StartScene scene;
    std::vector<double> program_cpu, bare_cpu;
    for (auto _ : state) {
        Start bare_start, program_start;
        const pid_t bare = launch_until_waiting(ZV_BARE_WINDOW_PATH, scene.environment, &bare_start);
        bare_cpu.push_back(bare > 0 ? idle_cpu_percent(bare, 10) : 0);
        process_end(bare);
        const pid_t program = launch_until_waiting(ZV_PROGRAM_PATH, scene.environment, &program_start);
        // The browser lists its folder and draws its preview just after the first wait.
        if (program > 0) std::this_thread::sleep_for(std::chrono::seconds(2));
        program_cpu.push_back(program > 0 ? idle_cpu_percent(program, 10) : 0);
        process_end(program);
        if (bare <= 0 || program <= 0) {
            state.SkipWithError("a program ended or never waited for input (is there an X display or Xvfb?)");
            break;
        }
    }
    state.counters["idle_cpu_pct"] = median(program_cpu);
    state.counters["bare_idle_cpu_pct"] = median(bare_cpu);
    state.counters["idle_over_bare_pct"] = median(program_cpu) - median(bare_cpu);
}

BENCHMARK(BM_StartAgainstBareWindow)->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_IdleWithTheFileBrowserAgainstBareWindow)->Unit(benchmark::kSecond)->Iterations(3);
