// Where the screenshot tests save their pictures: the build folder's screenshots/, never the tree.
#pragma once

#include <filesystem>
#include <string>

inline std::string zv_screenshot_path(const char* name) {
    const std::filesystem::path folder(ZV_SCREENSHOT_DIR);
    std::filesystem::create_directories(folder);
    return (folder / name).string();
}
