// Copies of a built library made wrong as a library from elsewhere may be: built for another
// architecture (its ELF header's machine), cut short.
#pragma once

#include <cstdint>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// The machine number at the ELF header's e_machine (the same place for either word size).
constexpr std::streamoff kElfMachineOffset = 18;

// This program's own architecture, from its ELF header.
inline uint16_t library_copy_own_machine() {
    std::ifstream in("/proc/self/exe", std::ios::binary);
    in.seekg(kElfMachineOffset);
    unsigned char bytes[2] = {};
    in.read(reinterpret_cast<char*>(bytes), 2);
    return uint16_t(bytes[0] | bytes[1] << 8);
}

// An architecture other than this program's: ARM 64-bit, or x86-64 where the program is ARM.
inline uint16_t library_copy_other_machine() {
    return library_copy_own_machine() == EM_AARCH64 ? EM_X86_64 : EM_AARCH64;
}

// Copies the library to `to` with the bytes at offset replaced (little-endian, as written).
inline void library_copy_patched(const std::filesystem::path& from, const std::filesystem::path& to,
                                 std::streamoff offset, const std::string& bytes) {
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    std::fstream out(to, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp(offset);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// A copy built for another architecture (library_copy_other_machine).
inline void library_copy_other_architecture(const std::filesystem::path& from, const std::filesystem::path& to) {
    const uint16_t machine = library_copy_other_machine();
    library_copy_patched(from, to, kElfMachineOffset, std::string{char(machine & 0xff), char(machine >> 8)});
}

// A copy of the first `size` bytes only.
inline void library_copy_cut(const std::filesystem::path& from, const std::filesystem::path& to, size_t size) {
    std::filesystem::create_directories(to.parent_path());
    std::ifstream in(from, std::ios::binary);
    std::string bytes(size, '\0');
    in.read(bytes.data(), std::streamsize(size));
    std::ofstream(to, std::ios::binary).write(bytes.data(), std::streamsize(in.gcount()));
}
