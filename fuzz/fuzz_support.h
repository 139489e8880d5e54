// What every fuzzer needs: a private folder for the files it writes, removed when the run ends,
// a file written whole from the input, and a check that stops the run with what was expected.
#pragma once

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// Removes the folders `name`-<process id>-* under `parent` whose process has ended.
inline void fuzz_folders_of_ended_runs_remove(const std::filesystem::path& parent, const std::string& name) {
    const std::string prefix = name + "-";
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(parent, ignored)) {
        const std::string leaf = entry.path().filename().string();
        if (leaf.rfind(prefix, 0) != 0) continue;
        char* end = nullptr;
        const long owner = std::strtol(leaf.c_str() + prefix.size(), &end, 10);
        if (owner <= 0 || *end != '-' || kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH) continue;
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

// A new folder under TMPDIR (long runs write often: a folder in memory spares the disk), removed
// with everything in it when the process ends. A run that libFuzzer ends through _Exit (an
// interrupt, a crash, a timeout) runs no exit handlers, so the folder carries its process id and
// the next run removes those of processes that are gone.
inline std::string fuzz_folder_make(const char* name) {
    const std::filesystem::path parent = std::filesystem::temp_directory_path();
    fuzz_folders_of_ended_runs_remove(parent, name);
    std::string pattern = (parent / (std::string(name) + "-" + std::to_string(getpid()) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) std::abort();
    static std::string made;
    made = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(made, ignored);
    });
    return pattern;
}

// Writes the bytes as the whole file at path.
inline void fuzz_file_write(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // fwrite takes no null pointer, even for no bytes: an empty file is only opened.
    if (!f || (size != 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) std::abort();
}

// Stops with the failed expectation named.
inline void fuzz_check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "expectation failed: %s\n", what);
    std::abort();
}
