// The benches' folders. A bench process keeps them in one folder of its own in the temporary
// folder ($TMPDIR, else /tmp), which becomes its TMPDIR from the first one on, so what the
// program puts in the temporary folder (its own folder there, made when asked for) is kept there
// too; that folder goes, with all inside it, when the process exits, so a run leaves nothing
// behind however a bench ends it (a forked child's exit leaves its parent's folder alone).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// A new empty folder in parent named NAME-XXXXXX; its path. A bench without it cannot run.
inline std::string bench_folder_in(const std::filesystem::path& parent, const std::string& name) {
    std::string folder = (parent / (name + "-XXXXXX")).string();
    if (!mkdtemp(folder.data())) {
        std::fprintf(stderr, "no folder %s could be made in %s\n", name.c_str(), parent.c_str());
        std::exit(1);
    }
    return folder;
}

// This process's folder in the temporary folder, made on first use and its TMPDIR from then on;
// its path. Call it before the program, or a library it loads, first asks for the temporary folder.
inline const std::string& bench_temporary_folder() {
    static std::string root; // made before the handler below, so it outlives it
    static const pid_t owner = getpid();
    if (root.empty()) {
        std::error_code error;
        const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
        root = bench_folder_in(error ? std::filesystem::path("/tmp") : temporary, "zv-bench");
        setenv("TMPDIR", root.c_str(), 1);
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
