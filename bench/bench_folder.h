// The benches' folders in the temporary folder ($TMPDIR, else /tmp): each goes, with all inside
// it, when the process that made it exits, so a run leaves nothing behind however a bench ends it
// (a forked child's exit leaves its parent's folders alone).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// A new empty folder named zv-NAME-XXXXXX; its path.
inline std::string bench_folder_make(const std::string& name) {
    static std::vector<std::string> made; // made before the handler below, so it outlives it
    static const pid_t owner = getpid();
    if (made.empty()) {
        std::atexit([] {
            std::error_code ignored;
            if (getpid() != owner) return;
            for (const std::string& folder : made) std::filesystem::remove_all(folder, ignored);
        });
    }
    std::error_code error;
    std::string folder = (std::filesystem::temp_directory_path(error) / ("zv-" + name + "-XXXXXX")).string();
    if (error || !mkdtemp(folder.data())) {
        std::fprintf(stderr, "no folder could be made in the temporary folder for %s\n", name.c_str());
        std::exit(1);
    }
    made.push_back(folder);
    return folder;
}
