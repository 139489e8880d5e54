// What every fuzzer needs: a private folder for the files it writes, removed when the run ends,
// a file written whole from the input, and a check that stops the run with what was expected.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// A new folder under TMPDIR (long runs write often: a folder in memory spares the disk), removed
// with everything in it when the process ends.
inline std::string fuzz_folder_make(const char* name) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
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
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
}

// Stops with the failed expectation named.
inline void fuzz_check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "expectation failed: %s\n", what);
    std::abort();
}
