// The file browser's search over a tree of 50,000 generated files (200 folders of 250, half of
// them one level deeper, the tree a volume of its own), for a name no file holds, so that the
// whole tree is walked. Its peer in the same run is a bare walk of the same tree: every folder
// read with readdir and every entry's status taken with lstat, as the search's own checks need. The `vs_bare` counter is
// the search's time over the peer's.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_folder.h"
#include "bench_figure.h"
#include "file/folders.h"
#include "file_browser/file_browser_panel.h"
#include "host/files/files.h"
#include "../tests/host/files/mount_table_fixture.h"

namespace {

constexpr int kFolders = 200, kFilesPerFolder = 250;
using bench_clock = std::chrono::steady_clock;

struct SearchTree {
    std::string root;
    DIR_DIRECTORY_IDENTIFIER_TYPE folder{};
};

// The tree, made once.
SearchTree& search_tree() {
    static SearchTree tree = [] {
        SearchTree t;
        bench_managers_start();
        t.root = bench_folder_make("file-search");
        // The tree is a volume of its own: the search walks the volume after the folder's tree.
        mount_table_volume_add(t.root + "/mountinfo", t.root);
        for (int f = 0; f < kFolders; ++f) {
            const std::string folder =
                t.root + (f % 2 ? "/outer " + std::to_string(f / 2) + "/inner" : "/folder " + std::to_string(f));
            std::filesystem::create_directories(folder);
            for (int i = 0; i < kFilesPerFolder; ++i)
                std::ofstream(folder + "/dance " + std::to_string(i) + ".zva") << "x";
        }
        int16_t volume = 0;
        int32_t id = 0;
        hf_path_to_folder(t.root, volume, id);
        t.folder = {volume, id};
        return t;
    }();
    return tree;
}

// Entries below the folder, each one's status taken.
int64_t bare_walk(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    int64_t entries = 0;
    while (const dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.' && (!e->d_name[1] || (e->d_name[1] == '.' && !e->d_name[2]))) continue;
        const std::string path = folder + "/" + e->d_name;
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) continue;
        ++entries;
        if (S_ISDIR(st.st_mode)) entries += bare_walk(path);
    }
    closedir(dir);
    return entries;
}

double seconds_of(bench_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_SearchWholeTree(benchmark::State& state) {
    SearchTree& tree = search_tree();
    double search = 0, bare = 0;
    for (auto _ : state) {
        auto start = bench_clock::now();
        const auto hits = fbp_file_search_f(&tree.folder, "no file has this name", 0, 0, FBP_SEARCH_HITS_MAX);
        search += seconds_of(bench_clock::now() - start);
        benchmark::DoNotOptimize(hits.size());
        state.PauseTiming();
        start = bench_clock::now();
        benchmark::DoNotOptimize(bare_walk(tree.root));
        bare += seconds_of(bench_clock::now() - start);
        state.ResumeTiming();
    }
    state.counters["vs_bare"] = bare > 0 ? search / bare : 0;
    state.counters["files"] = kFolders * kFilesPerFolder;
}
BENCHMARK(BM_SearchWholeTree)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
