// A stand-in for the system's table of mounts, for tests of volumes coming and going.
#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "host/files/files.h"

// Writes a mount table under `root` holding "/" and each of `mounted` (folders made under
// `root`, each its own device) and makes it the table the files module reads.
inline void mount_table_set(const std::string& root, std::initializer_list<std::string> mounted) {
    const std::string table = root + "/mountinfo";
    std::ofstream out(table);
    out << "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
    int id = 2;
    for (const std::string& m : mounted) {
        std::filesystem::create_directories(root + "/" + m);
        const int device = 16 + int(m.size()); // each name its own device
        out << id++ << " 1 8:" << device << " / " << root << "/" << m << " rw - ext4 /dev/sdb rw\n";
    }
    out.close();
    hf_mount_table_source_set(table);
}

// Makes `folder` a volume of its own beside the system's mounts (the table written to `table`),
// so that a walk of its volume stays inside it.
inline void mount_table_volume_add(const std::string& table, const std::string& folder) {
    {
        std::ifstream system("/proc/self/mountinfo");
        std::ofstream out(table);
        out << system.rdbuf() << "9999 1 250:1 / " << folder << " rw - ext4 /dev/zv rw\n";
    }
    hf_mount_table_source_set(table);
}
