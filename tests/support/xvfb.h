// A virtual X display for the tests that talk to other X programs: Xvfb on a display number it
// chooses itself, ended with the object; the output of a command run on it; and xclip, the
// other program of the clipboard's tests, reading and holding the clipboard there.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// Whether a program of that name is on PATH.
inline bool zv_test_program_on_path_f(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string folder = rest.substr(0, colon);
        if (!folder.empty() && access((folder + "/" + name).c_str(), X_OK) == 0) return true;
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    }
    return false;
}

class zv_test_xvfb {
public:
    // Starts Xvfb; name() is empty when it is not installed or did not start.
    zv_test_xvfb() {
        if (!zv_test_program_on_path_f("Xvfb")) return;
        int number[2];
        if (pipe2(number, O_CLOEXEC) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(number[1], 3);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            // -noreset: the server does not reset when its last client leaves, which refuses the
            // next test's connection while it lasts.
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-noreset", "-screen", "0", "640x480x24", "-nolisten", "tcp",
                   nullptr);
            _exit(127);
        }
        close(number[1]);
        char digits[16] = "";
        ssize_t got = 0, n = 0;
        while (got < ssize_t(sizeof digits) - 1 && (n = read(number[0], digits + got, sizeof digits - 1 - got)) > 0) {
            got += n;
            if (digits[got - 1] == '\n') break;
        }
        close(number[0]);
        if (got > 1 && digits[got - 1] == '\n') name_ = ":" + std::string(digits, size_t(got - 1));
    }
    ~zv_test_xvfb() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    zv_test_xvfb(const zv_test_xvfb&) = delete;
    zv_test_xvfb& operator=(const zv_test_xvfb&) = delete;

    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// The standard output of a shell command run with DISPLAY set to the display; *status gets its
// exit status when given.
inline std::vector<uint8_t> zv_test_command_output(const std::string& display, const std::string& command,
                                                   int* status = nullptr) {
    std::vector<uint8_t> out;
    FILE* pipe = popen(("DISPLAY=" + display + " " + command).c_str(), "r");
    if (!pipe) return out;
    uint8_t buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.insert(out.end(), buffer, buffer + n);
    const int result = pclose(pipe);
    if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return out;
}

// One display for the whole test program, started at the first call; null when Xvfb or xclip is
// not installed (a test then skips).
inline const zv_test_xvfb* zv_test_desktop_f() {
    static zv_test_xvfb display;
    return display.name().empty() || !zv_test_program_on_path_f("xclip") ? nullptr : &display;
}

// What xclip reads from the clipboard under the target.
inline std::vector<uint8_t> zv_test_xclip_out(const std::string& display, const std::string& target) {
    return zv_test_command_output(display, "xclip -selection clipboard -t '" + target + "' -o 2>/dev/null");
}

// xclip holding the bytes under the target (through the file), once it offers them: its process.
inline pid_t zv_test_xclip_in(const std::string& display, const std::string& target, const std::string& bytes,
                              const std::string& file) {
    std::ofstream(file, std::ios::binary) << bytes;
    const pid_t child = fork();
    if (child == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execlp("xclip", "xclip", "-quiet", "-selection", "clipboard", "-t", target.c_str(), "-i", file.c_str(),
               nullptr);
        _exit(127);
    }
    // Until xclip has taken the clipboard (a wait for it to start, not a limit on an answer).
    for (int i = 0; i < 400; ++i) {
        const std::vector<uint8_t> listed = zv_test_xclip_out(display, "TARGETS");
        const std::string lines = "\n" + std::string(listed.begin(), listed.end());
        if (lines.find("\n" + target + "\n") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return child;
}

// Ends a process the test started, stopped or not.
inline void zv_test_process_end(pid_t process) {
    kill(process, SIGCONT);
    kill(process, SIGTERM);
    waitpid(process, nullptr, 0);
}
