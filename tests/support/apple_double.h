// Test fixtures: resource forks and the AppleDouble companions "._name" that carry them.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

struct ZV_TEST_RESOURCE {
    uint32_t type = 0;
    int16_t id = 0;
    std::vector<uint8_t> data;
};

// Writes big-endian at any position, growing the buffer with zeros when needed: at == out.size()
// appends, a smaller position overwrites. 0x00051607 becomes the bytes 00 05 16 07.
inline void zv_test_put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    if (out.size() < at + 4) out.resize(at + 4);
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}
inline void zv_test_put16(std::vector<uint8_t>& out, size_t at, uint16_t value) {
    if (out.size() < at + 2) out.resize(at + 2);
    out[at] = static_cast<uint8_t>(value >> 8);
    out[at + 1] = static_cast<uint8_t>(value);
}

// A resource fork holding the resources, grouped by type in first-seen order, each type's
// references in the given order.
inline std::vector<uint8_t> zv_test_resource_fork(const std::vector<ZV_TEST_RESOURCE>& resources) {
    // Keeps the first-seen order, which the map would lose because it sorts by type number.
    std::vector<uint32_t> types;
    std::map<uint32_t, std::vector<size_t>> of_type;
    std::vector<uint8_t> data;
    std::vector<uint32_t> data_at;
    for (size_t i = 0; i < resources.size(); ++i) {
        if (!of_type.count(resources[i].type)) types.push_back(resources[i].type);
        of_type[resources[i].type].push_back(i);
        // Offsets count from the start of the data section, and each resource has a 4-byte length
        // in front. Resources of 3 and 5 bytes start at 0 and 7, and the section is 16 bytes long.
        data_at.push_back(static_cast<uint32_t>(data.size()));
        zv_test_put32(data, data.size(), static_cast<uint32_t>(resources[i].data.size()));
        data.insert(data.end(), resources[i].data.begin(), resources[i].data.end());
    }
    // 28 bytes of map header and the 2-byte type count that opens the type list.
    std::vector<uint8_t> map(30, 0);
    zv_test_put16(map, 24, 28); // type list
    // Counts are stored less one, so no resources at all gives 0xFFFF.
    zv_test_put16(map, 28, static_cast<uint16_t>(types.size() - 1));
    // With two types the first reference list starts at 2 + 16 = 18; if it holds three references
    // of 12 bytes, the second starts at 54.
    size_t references = 2 + types.size() * 8; // from the type list
    for (size_t t = 0; t < types.size(); ++t) {
        const size_t entry = 30 + t * 8;
        zv_test_put32(map, entry, types[t]);
        zv_test_put16(map, entry + 4, static_cast<uint16_t>(of_type[types[t]].size() - 1));
        zv_test_put16(map, entry + 6, static_cast<uint16_t>(references));
        references += of_type[types[t]].size() * 12;
    }
    // The first reference list again, now counted from the start of the map.
    size_t at = 28 + 2 + types.size() * 8;
    for (uint32_t type : types)
        for (size_t i : of_type[type]) {
            zv_test_put16(map, at, static_cast<uint16_t>(resources[i].id));
            // 0xFFFF marks a resource without a name.
            zv_test_put16(map, at + 2, 0xFFFF);
            zv_test_put32(map, at + 4, data_at[i]); // attributes 0, then the 24-bit offset
            zv_test_put32(map, at + 8, 0);
            at += 12;
        }
    // The name list would start at the end of the map, so this has to wait until the map has its
    // full length.
    zv_test_put16(map, 26, static_cast<uint16_t>(map.size()));
    // The data follows this 256-byte header and the map follows the data.
    std::vector<uint8_t> fork(256, 0);
    zv_test_put32(fork, 0, 256);
    zv_test_put32(fork, 4, static_cast<uint32_t>(256 + data.size()));
    zv_test_put32(fork, 8, static_cast<uint32_t>(data.size()));
    zv_test_put32(fork, 12, static_cast<uint32_t>(map.size()));
    fork.insert(fork.end(), data.begin(), data.end());
    fork.insert(fork.end(), map.begin(), map.end());
    return fork;
}

// Writes the companion of the file at `path` with its Finder type and creator and, when given,
// its resource fork.
inline void zv_test_companion_write(const std::string& path, uint32_t type, uint32_t creator,
                                    const std::vector<uint8_t>* fork) {
    const uint16_t entries = fork ? 2 : 1;
    // A 26-byte header and 12 bytes for each entry: 38 bytes without a fork, 50 with one.
    std::vector<uint8_t> out(26 + 12 * entries, 0);
    zv_test_put32(out, 0, 0x00051607);
    zv_test_put32(out, 4, 0x00020000);
    zv_test_put16(out, 24, entries);
    const size_t finder = out.size();
    // An entry is an id, an offset and a length. This one points to the 32 Finder bytes right
    // behind the entries.
    zv_test_put32(out, 26, 9);
    zv_test_put32(out, 30, static_cast<uint32_t>(finder));
    zv_test_put32(out, 34, 32);
    out.resize(finder + 32, 0);
    zv_test_put32(out, finder, type);
    zv_test_put32(out, finder + 4, creator);
    if (fork) {
        zv_test_put32(out, 38, 2);
        // The offset is the size before the fork is appended: 50 + 32 = 82.
        zv_test_put32(out, 42, static_cast<uint32_t>(out.size()));
        zv_test_put32(out, 46, static_cast<uint32_t>(fork->size()));
        out.insert(out.end(), fork->begin(), fork->end());
    }
    // "a/b" gives "a/._b". Without a slash, npos + 1 wraps to 0, so the folder part is empty and
    // the whole path is the name.
    const size_t slash = path.rfind('/');
    std::ofstream(path.substr(0, slash + 1) + "._" + path.substr(slash + 1), std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
}
