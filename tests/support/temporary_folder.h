// Where a test keeps its files: the temporary folder ($TMPDIR) the test program gives its run, a
// folder of its own wherever the temporary folder lies, so no test assumes a fixed place or mount.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// The path of `name` in the run's temporary folder (the item need not exist).
inline std::string test_temporary_path(const std::string& name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// A new empty folder named NAME-XXXXXX in the run's temporary folder; its path, "" if none could
// be made.
inline std::string test_temporary_folder_make(const std::string& name) {
    std::string folder = test_temporary_path(name + "-XXXXXX");
    return mkdtemp(folder.data()) ? folder : std::string();
}
