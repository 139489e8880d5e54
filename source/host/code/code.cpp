#include "host/code/code.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <fstream>
#include <link.h>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string loader_text() {
    const char* text = dlerror();
    return text ? text : "";
}

// The loaded object that holds the address; null when none does.
link_map* object_of(const void* address) {
    Dl_info info{};
    link_map* map = nullptr;
    if (!dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP)) return nullptr;
    return map;
}

// The symbol only when the library defines it itself.
void* own_symbol(void* library, const char* name) {
    if (!library || !name) return nullptr;
    dlerror();
    void* symbol = dlsym(library, name);
    if (!symbol) return nullptr;
    link_map* own = nullptr;
    if (dlinfo(library, RTLD_DI_LINKMAP, &own) != 0) return nullptr;
    return object_of(symbol) == own ? symbol : nullptr;
}

} // namespace

void* hc_library_open_f(const char* path, std::string* error) {
    dlerror();
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!library && error) *error = loader_text();
    return library;
}

void* hc_library_symbol_get_f(void* library, const char* name) { return own_symbol(library, name); }

bool hc_library_close_f(void* library) { return !library || dlclose(library) == 0; }

void* hc_system_function_get_f(const char* name) {
    // Both are loaded with the program; the handles are taken once and kept.
    static void* const libraries[] = {dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD),
                                      dlopen("libm.so.6", RTLD_LAZY | RTLD_NOLOAD)};
    for (void* library : libraries)
        if (void* symbol = own_symbol(library, name)) return symbol;
    return nullptr;
}

std::vector<void*> hc_library_functions_get_f(const std::vector<std::string>& libraries,
                                              const std::vector<const char*>& functions, std::string* error) {
    std::vector<void*> opened;
    auto fail = [&](const std::string& text) {
        for (void* library : opened) hc_library_close_f(library);
        if (error) *error = text;
        return std::vector<void*>();
    };
    for (const std::string& name : libraries) {
        std::string text;
        void* library = hc_library_open_f(name.c_str(), &text);
        if (!library) return fail(text);
        opened.push_back(library);
    }
    std::vector<void*> found;
    found.reserve(functions.size());
    for (const char* function : functions) {
        void* address = nullptr;
        for (size_t n = 0; n < opened.size() && !address; ++n) address = own_symbol(opened[n], function);
        if (!address) return fail(std::string(function) + " is in none of the libraries");
        found.push_back(address);
    }
    return found;
}

std::string hc_program_path_get_f() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, size_t(length)) : std::string();
}

bool hc_file_identity_get_f(const char* path, HC_FILE_IDENTITY_TYPE* out) {
    struct stat status {};
    if (!path || !out || stat(path, &status) != 0) return false;
    out->device = status.st_dev;
    out->inode = status.st_ino;
    out->size = status.st_size;
    out->modified_ns = int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    return true;
}

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};

// The whole text on the descriptor, as far as it takes it (safe in a signal handler).
void channel_write(int channel, const char* text, size_t size) {
    for (size_t written = 0; written < size;) {
        const ssize_t count = write(channel, text + written, size - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return;
        written += size_t(count);
    }
}

// An object loaded from a file: not the program itself (named "") nor the kernel's.
bool is_file_object(const char* name) { return name && std::strchr(name, '/'); }

// What a probe's crash reports; set before a library can crash, only read in the handler.
struct crash_report {
    int channel = -1;
    std::string prefix;
    std::vector<std::string> known;
};
crash_report& crash_report_of() {
    static crash_report report;
    return report;
}

int crash_object_write(dl_phdr_info* info, size_t, void*) {
    const crash_report& report = crash_report_of();
    if (!is_file_object(info->dlpi_name) ||
        std::find(report.known.begin(), report.known.end(), info->dlpi_name) != report.known.end())
        return 0;
    channel_write(report.channel, report.prefix.data(), report.prefix.size());
    channel_write(report.channel, info->dlpi_name, std::strlen(info->dlpi_name));
    channel_write(report.channel, "\n", 1);
    return 0;
}

// The handler has put the default action back: raised again, the signal ends the process by it.
void crash_reported(int signal) {
    dl_iterate_phdr(crash_object_write, nullptr);
    raise(signal);
}

using probe_clock = std::chrono::steady_clock;

// The files mapped into the process, each once, in the order of its map.
std::vector<std::string> mapped_files_of(pid_t pid) {
    std::vector<std::string> files;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);) {
        // "address perms offset device inode   /path": the path is all from its first '/'.
        const size_t path = line.find('/');
        if (path != std::string::npos && std::find(files.begin(), files.end(), line.substr(path)) == files.end())
            files.push_back(line.substr(path));
    }
    return files;
}

// How a thread stands: processor time and time waited for a processor so far (nanoseconds,
// as the system counts them: a wait is counted once it ends), whether it is ready to run, and
// how much of its present wait was credited before it was counted.
struct thread_standing {
    int64_t ran = 0;
    int64_t waited = 0;
    bool ready = false;
    int64_t credited = 0;
};
// The standing of every thread of a process group's processes, by thread id; empty where the
// system keeps no such counts.
using group_standing = std::map<pid_t, thread_standing>;

bool numeric(const char* name) { return name[0] && std::strspn(name, "0123456789") == std::strlen(name); }

// The state letter and the process group of /proc/<...>/stat: "pid (name) state parent group
// ...", where the name may hold anything but the last ')'; false when it cannot be read.
bool stat_read(const std::string& path, char* state, long* group) {
    std::ifstream stat(path);
    std::string line;
    if (!std::getline(stat, line)) return false;
    const size_t name_end = line.rfind(')');
    long parent = 0;
    return name_end != std::string::npos &&
           std::sscanf(line.c_str() + name_end + 1, " %c %ld %ld", state, &parent, group) == 3;
}

group_standing group_standing_of(pid_t group) {
    group_standing standing;
    DIR* processes = opendir("/proc");
    if (!processes) return standing;
    while (const dirent* entry = readdir(processes)) {
        if (!numeric(entry->d_name)) continue;
        const std::string process = std::string("/proc/") + entry->d_name;
        char state = 0;
        long its_group = 0;
        if (!stat_read(process + "/stat", &state, &its_group) || its_group != group) continue;
        DIR* threads = opendir((process + "/task").c_str());
        while (const dirent* thread = threads ? readdir(threads) : nullptr) {
            if (!numeric(thread->d_name)) continue;
            const std::string task = process + "/task/" + thread->d_name;
            std::ifstream schedule(task + "/schedstat");
            thread_standing t;
            if (!(schedule >> t.ran >> t.waited) || !stat_read(task + "/stat", &state, &its_group)) continue;
            t.ready = state == 'R';
            standing[pid_t(std::atol(thread->d_name))] = t;
        }
        if (threads) closedir(threads);
    }
    closedir(processes);
    return standing;
}

// One probe on its way: its process, the read end of its output, when it last spoke, how its
// threads stood when it was last looked at (then or since), and how long they waited for a
// processor since it spoke.
struct running_probe {
    HC_PROBE_TYPE* probe;
    pid_t pid;
    int output;
    probe_clock::time_point last_heard;
    probe_clock::time_point looked;
    group_standing threads;
    probe_clock::duration waited;
};

// How long the probe has been silent in its own time: since it last spoke, less the time its
// threads waited for a processor meanwhile, which a busy machine stretches and a hang does not.
// With `look`, the threads are looked at again: waits that ended since count, and so does the
// wait still going on of a thread ready to run.
probe_clock::duration silence_of(running_probe& r, probe_clock::time_point now, bool look) {
    if (look) {
        group_standing latest = group_standing_of(r.pid);
        const int64_t since = std::chrono::duration_cast<std::chrono::nanoseconds>(now - r.looked).count();
        for (auto& [thread, t] : latest) {
            const auto found = r.threads.find(thread);
            const thread_standing before = found == r.threads.end() ? thread_standing{} : found->second;
            const int64_t ended = std::max<int64_t>(0, t.waited - before.waited);
            int64_t credit = std::max<int64_t>(0, ended - before.credited);
            t.credited = t.ran == before.ran ? std::max<int64_t>(0, before.credited - ended) : 0;
            if (found != r.threads.end() && t.ready) {
                // Its present wait is at most the part of the while it neither ran nor spent in
                // waits that ended: all of it when it has not run. A low-priority thread on a busy
                // machine runs briefly and is soon kept waiting long again.
                const int64_t waiting = std::max<int64_t>(0, since - (t.ran - before.ran) - credit);
                credit += waiting;
                t.credited += waiting;
            }
            r.waited += std::chrono::nanoseconds(credit);
        }
        r.threads = std::move(latest);
        r.looked = now;
    }
    return now - r.last_heard - r.waited;
}

// Starts the probe's program with its output into a pipe; false (the probe marked not
// started) when it cannot be.
bool probe_start(HC_PROBE_TYPE* probe, running_probe* out) {
    probe->output.clear();
    probe->end = HC_PROBE_NOT_STARTED;
    probe->status = EINVAL;
    if (probe->arguments.empty()) return false;
    int pipe_ends[2];
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) {
        probe->status = errno;
        return false;
    }
    std::vector<char*> arguments;
    for (std::string& argument : probe->arguments) arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, arguments[0], &actions, &attributes, arguments.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);
    if (error != 0) {
        close(pipe_ends[0]);
        probe->status = error;
        return false;
    }
    fcntl(pipe_ends[0], F_SETFL, O_NONBLOCK);
    const probe_clock::time_point now = probe_clock::now();
    *out = {probe, pid, pipe_ends[0], now, now, group_standing_of(pid), {}};
    return true;
}

// Reads what the probe has written so far; false once its output has ended. Output starts
// its silence afresh.
bool probe_read(running_probe& running) {
    char buffer[4096];
    bool heard = false, open = true;
    for (;;) {
        const ssize_t count = read(running.output, buffer, sizeof buffer);
        if (count > 0) {
            running.probe->output.append(buffer, size_t(count));
            heard = true;
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        open = count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        break;
    }
    if (heard) {
        running.last_heard = running.looked = probe_clock::now();
        running.threads = group_standing_of(running.pid);
        running.waited = {};
    }
    return open;
}

// Ends the probe's group and records how the probe ended (`killed`: by us, for its silence).
void probe_finish(running_probe& running, int status, bool killed) {
    kill(-running.pid, SIGKILL);
    if (running.output >= 0) {
        probe_read(running);
        close(running.output);
    }
    HC_PROBE_TYPE* probe = running.probe;
    if (killed) {
        probe->end = HC_PROBE_TIMED_OUT;
        probe->status = 0;
    } else if (WIFSIGNALED(status)) {
        probe->end = HC_PROBE_SIGNALLED;
        probe->status = WTERMSIG(status);
    } else {
        probe->end = HC_PROBE_EXITED;
        probe->status = WEXITSTATUS(status);
    }
}

} // namespace

void hc_probes_run(std::vector<HC_PROBE_TYPE>* probes, int32_t parallel, int32_t start_ms, int32_t quiet_ms) {
    if (!probes) return;
    size_t next = 0;
    std::vector<running_probe> running;
    while (next < probes->size() || !running.empty()) {
        while (next < probes->size() && running.size() < size_t(std::max(parallel, 1))) {
            running_probe started{};
            if (probe_start(&(*probes)[next], &started)) running.push_back(started);
            ++next;
        }
        std::vector<pollfd> waiting;
        for (const running_probe& r : running)
            if (r.output >= 0) waiting.push_back({r.output, POLLIN, 0});
        // Output wakes the wait; ends and silences are looked for at least every 20 ms.
        poll(waiting.data(), waiting.size(), 20);
        const probe_clock::time_point now = probe_clock::now();
        for (size_t i = 0; i < running.size();) {
            running_probe& r = running[i];
            if (r.output >= 0 && !probe_read(r)) {
                close(r.output);
                r.output = -1;
            }
            int status = 0;
            const bool ended = waitpid(r.pid, &status, WNOHANG) == r.pid;
            const std::chrono::milliseconds limit(r.probe->output.empty() ? start_ms : quiet_ms);
            // The threads are looked at only once the clock alone says the probe is silent.
            const bool silent = !ended && silence_of(r, now, false) > limit && silence_of(r, now, true) > limit;
            if (silent) {
                r.probe->mapped = mapped_files_of(r.pid);
                kill(-r.pid, SIGKILL);
                waitpid(r.pid, &status, 0);
            }
            if (!ended && !silent) {
                ++i;
                continue;
            }
            probe_finish(r, status, silent);
            running.erase(running.begin() + std::ptrdiff_t(i));
        }
    }
}

int hc_probe_channel_open_f() {
    for (const int fatal : kFatalSignals) std::signal(fatal, SIG_DFL);
    std::fflush(stdout);
    const int channel = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (channel < 0 || nowhere < 0 || dup2(nowhere, STDOUT_FILENO) < 0) return -1;
    close(nowhere);
    return channel;
}

void hc_probe_channel_write(int channel, const std::string& line) {
    const std::string text = line + "\n";
    channel_write(channel, text.data(), text.size());
}

std::vector<std::string> hc_loaded_files_get_f() {
    std::vector<std::string> files;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            if (is_file_object(info->dlpi_name))
                static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            return 0;
        },
        &files);
    return files;
}

void hc_probe_crash_report_set(int channel, const std::string& prefix, const std::vector<std::string>& known) {
    crash_report& report = crash_report_of();
    report.channel = channel;
    report.prefix = prefix;
    report.known = known;
    struct sigaction action {};
    action.sa_handler = crash_reported;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (const int fatal : kFatalSignals) sigaction(fatal, &action, nullptr);
}
