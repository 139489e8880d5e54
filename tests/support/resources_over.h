// Resources laid over the program's own for a test: a resource file opened as the current
// module while the object lives, so that its resources are found first (a menu with one more
// item, a string the program lacks), and closed and removed after.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "host/resources/resources.h"

// `resources`, an object of resource types each of numbered resources, opened over the program's.
class ResourcesOver {
public:
    explicit ResourcesOver(const nlohmann::json& resources) : path_(path_make()) {
        std::ofstream(path_) << resources;
        if (hr_resource_file_open(path_.string(), 1, module_) != 0) module_ = 0;
    }
    ~ResourcesOver() {
        if (module_) hr_resource_module_close(module_);
        std::filesystem::remove(path_);
    }
    ResourcesOver(const ResourcesOver&) = delete;
    ResourcesOver& operator=(const ResourcesOver&) = delete;
    bool opened() const { return module_ != 0; }

private:
    static std::filesystem::path path_make() {
        static std::atomic<int> serial = 0;
        return std::filesystem::temp_directory_path() /
               ("zv-resources-" + std::to_string(getpid()) + "-" + std::to_string(++serial) + ".json");
    }
    std::filesystem::path path_;
    int16_t module_ = 0;
};

// Menu `menu`'s resource with one more item, at `position` (from 0; past the end appends it);
// item() is the item's number, 0 when the menu has no resource.
class MenuWithItem {
public:
    MenuWithItem(int16_t menu, const nlohmann::json& extra, size_t position = SIZE_MAX)
        : over_(with_item(menu, extra, position, item_)) {
        if (!over_.opened()) item_ = 0;
    }
    int16_t item() const { return item_; }

private:
    static nlohmann::json with_item(int16_t menu, const nlohmann::json& extra, size_t position, int16_t& item) {
        const nlohmann::json* resource = hr_resource_get("menus", menu + 199);
        if (!resource) return nlohmann::json::object();
        nlohmann::json changed = *resource;
        nlohmann::json& items = changed["items"];
        position = std::min(position, items.size());
        items.insert(items.begin() + std::ptrdiff_t(position), extra);
        item = int16_t(position + 1);
        return {{"menus", {{std::to_string(menu + 199), changed}}}};
    }
    int16_t item_ = 0; // set before over_ is made
    ResourcesOver over_;
};
