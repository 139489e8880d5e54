// The companion "._name" beside a file (AppleDouble) that carries its Finder info and resource
// fork across file systems and archives, and a reader of resource maps that checks every offset
// and length against the fork's bytes.
#include <cstddef>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "host/files/files.h"
#include "host/files/files_internal.h"

namespace {

constexpr uint32_t kAppleDoubleMagic = 0x00051607;
constexpr uint32_t kEntryResourceFork = 2;
constexpr uint32_t kEntryFinderInfo = 9;
constexpr size_t kHeaderSize = 26;     // magic, version, 16 filler bytes, entry count
constexpr size_t kEntrySize = 12;      // id, offset, length
constexpr size_t kFinderInfoSize = 10; // type, creator, flags of the 32-byte Finder info
constexpr size_t kForkHeaderSize = 16; // data offset, map offset, data length, map length
constexpr size_t kMapTypeListOffset = 24;
constexpr size_t kTypeEntrySize = 8;  // type, count - 1, reference list offset
constexpr size_t kReferenceSize = 12; // id, name offset, attributes, 24-bit data offset, reserved

uint32_t u32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// Whether [offset, offset + length) lies inside size bytes.
bool inside(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

// The bytes of the companion, or false when there is none (or it cannot be read whole).
bool companion_bytes(const std::string& path, std::vector<uint8_t>& out) {
    const size_t slash = path.rfind('/');
    const std::string companion = path.substr(0, slash + 1) + "._" + path.substr(slash + 1);
    std::ifstream in(companion, std::ios::binary | std::ios::ate);
    if (!in) return false;
    const std::streamoff size = in.tellg();
    if (size < 0 || size > HF_RESOURCE_FORK_LIMIT + 4096) return false;
    out.resize(static_cast<size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size));
}

// The companion's entry of that id as (offset, length) inside its bytes; false when it is not a
// companion, has no such entry or the entry runs past its end.
bool companion_entry(const std::vector<uint8_t>& bytes, uint32_t id, size_t& offset, size_t& length) {
    if (bytes.size() < kHeaderSize || u32(bytes.data()) != kAppleDoubleMagic) return false;
    const size_t count = u16(bytes.data() + 24);
    if (!inside(kHeaderSize, uint64_t(count) * kEntrySize, bytes.size())) return false;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* entry = bytes.data() + kHeaderSize + i * kEntrySize;
        if (u32(entry) != id) continue;
        if (!inside(u32(entry + 4), u32(entry + 8), bytes.size())) return false;
        offset = u32(entry + 4);
        length = u32(entry + 8);
        return true;
    }
    return false;
}

} // namespace

bool hf_companion_finder_info_read(const std::string& path, uint32_t& type, uint32_t& creator, uint16_t& flags) {
    std::vector<uint8_t> bytes;
    size_t offset = 0, length = 0;
    if (!companion_bytes(path, bytes) || !companion_entry(bytes, kEntryFinderInfo, offset, length) ||
        length < kFinderInfoSize)
        return false;
    type = u32(bytes.data() + offset);
    creator = u32(bytes.data() + offset + 4);
    flags = u16(bytes.data() + offset + 8);
    return true;
}

int16_t hf_resource_fork_read(int16_t volume, int32_t folder_id, const std::string& name,
                              std::vector<uint8_t>& out) try {
    out.clear();
    std::string path;
    if (int16_t e = hf_item_path(volume, folder_id, name, path)) return e;
    std::vector<uint8_t> bytes;
    size_t offset = 0, length = 0;
    if (!companion_bytes(path, bytes) || !companion_entry(bytes, kEntryResourceFork, offset, length))
        return HF_RESOURCE_FILE_NOT_FOUND_ERR;
    out.assign(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
               bytes.begin() + static_cast<std::ptrdiff_t>(offset + length));
    return HF_NO_ERR;
} catch (const std::bad_alloc&) {
    out.clear();
    return HF_MEM_FULL_ERR;
}

int16_t hf_resources_get(const std::vector<uint8_t>& fork, uint32_t type, std::vector<HF_RESOURCE>& out) try {
    out.clear();
    const uint8_t* base = fork.data();
    const uint64_t size = fork.size();
    if (size < kForkHeaderSize) return HF_MAP_READ_ERR;
    const uint64_t data_offset = u32(base), map_offset = u32(base + 4);
    const uint64_t data_length = u32(base + 8), map_length = u32(base + 12);
    if (!inside(data_offset, data_length, size) || !inside(map_offset, map_length, size) ||
        map_length < kMapTypeListOffset + 4)
        return HF_MAP_READ_ERR;
    const uint8_t* map = base + map_offset;
    const uint64_t type_list = u16(map + kMapTypeListOffset);
    if (!inside(type_list, 2, map_length)) return HF_MAP_READ_ERR;
    // The count is stored less one: 0xFFFF is an empty list.
    const uint64_t types = (u16(map + type_list) + 1u) & 0xFFFFu;
    if (!inside(type_list + 2, types * kTypeEntrySize, map_length)) return HF_MAP_READ_ERR;
    for (uint64_t t = 0; t < types; ++t) {
        const uint8_t* entry = map + type_list + 2 + t * kTypeEntrySize;
        if (u32(entry) != type) continue;
        const uint64_t count = uint64_t(u16(entry + 4)) + 1;
        const uint64_t references = type_list + u16(entry + 6);
        if (!inside(references, count * kReferenceSize, map_length)) return HF_MAP_READ_ERR;
        // Each resource has bytes of its own in the data: references that share them (a damaged
        // map naming one large resource thousands of times) would be copied as often.
        uint64_t taken = 0;
        for (uint64_t r = 0; r < count; ++r) {
            const uint8_t* reference = map + references + r * kReferenceSize;
            const uint64_t at = (uint64_t(reference[5]) << 16) | (uint64_t(reference[6]) << 8) | reference[7];
            const bool length_inside = inside(at, 4, data_length);
            const uint64_t length = length_inside ? u32(base + data_offset + at) : 0;
            taken += 4 + length;
            // A bad reference after good ones: the resources read before it go too.
            if (!length_inside || !inside(at + 4, length, data_length) || taken > data_length) {
                out.clear();
                return HF_MAP_READ_ERR;
            }
            const uint8_t* data = base + data_offset + at + 4;
            out.push_back({static_cast<int16_t>(u16(reference)), std::vector<uint8_t>(data, data + length)});
        }
        return HF_NO_ERR;
    }
    return HF_NO_ERR;
} catch (const std::bad_alloc&) {
    out.clear();
    return HF_MEM_FULL_ERR;
}
