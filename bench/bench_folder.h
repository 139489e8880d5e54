// The benches' folders. A bench process keeps them in one folder of its own in the temporary
// folder ($TMPDIR, else /tmp), which becomes its TMPDIR from the first one on, so what the
// program puts in the temporary folder (its own folder there, made when asked for) is kept there
// too; that folder goes, with all inside it, when the process ends, so a run leaves nothing
// behind however a bench ends (its exit, SIGTERM, SIGKILL, a crash); a forked child's exit leaves
// its parent's folder alone.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// A new empty folder in parent named NAME-XXXXXX; its path. A bench without it cannot run.
inline std::string bench_folder_in(const std::filesystem::path& parent, const std::string& name) {
    std::string folder = (parent / (name + "-XXXXXX")).string();
    if (!mkdtemp(folder.data())) {
        std::fprintf(stderr, "no folder %s could be made in %s\n", name.c_str(), parent.c_str());
        std::exit(1);
    }
    return folder;
}

// Removes `folder` once this process has ended however it ends: a sweeper process waits for the
// end of a pipe only this process (and children it forks without running another program) holds
// open, then runs rm. The sweeper is no child of the bench (its parent ends at once), so no wait
// of the bench's meets it; between the fork and the rm it only waits, reads and execs, which is
// safe in a fork of a process with threads; it ignores the signals that end a terminal's jobs,
// which would otherwise end it together with the bench.
inline void bench_folder_sweeper_start(const std::string& folder) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return; // the exit's removal still covers an ordinary end
    const char* const argv[] = {"rm", "-rf", "--", folder.c_str(), nullptr};
    const pid_t parent = fork();
    if (parent == 0) {
        if (fork() != 0) _exit(0);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(sig, SIG_IGN);
        const int null = open("/dev/null", O_RDWR);
        dup2(ends[0], 0); // the pipe only: the bench's own output and files are not held open
        dup2(null, 1);
        dup2(null, 2);
        close_range(3, ~0u, 0);
        char byte;
        ssize_t got = 0;
        do got = read(0, &byte, 1);
        while (got > 0 || (got < 0 && errno == EINTR));
        execv("/bin/rm", const_cast<char* const*>(argv));
        _exit(127);
    }
    close(ends[0]);
    if (parent < 0) {
        close(ends[1]);
        return;
    }
    waitpid(parent, nullptr, 0); // the write end stays open for the process's life
}

// This process's folder in the temporary folder, made on first use and its TMPDIR from then on;
// its path. Call it before the program, or a library it loads, first asks for the temporary folder.
// An ordinary exit removes it before the process is gone; any other end leaves it to the sweeper.
inline const std::string& bench_temporary_folder() {
    static std::string root; // made before the handler below, so it outlives it
    static const pid_t owner = getpid();
    if (root.empty()) {
        std::error_code error;
        const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
        root = bench_folder_in(error ? std::filesystem::path("/tmp") : temporary, "zv-bench");
        setenv("TMPDIR", root.c_str(), 1);
        bench_folder_sweeper_start(root);
        std::atexit([] {
            std::error_code ignored;
            if (getpid() == owner) std::filesystem::remove_all(root, ignored);
        });
    }
    return root;
}

// A new empty folder named NAME-XXXXXX in this process's folder; its path.
inline std::string bench_folder_make(const std::string& name) {
    return bench_folder_in(bench_temporary_folder(), name);
}
