#include "host/code/library_file.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <elf.h>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// ---- The place ----

// The fault of one file or folder on the way to the library. `holds_library`: the folder that
// holds the library itself, where a sticky folder still lets anyone add their own.
hc_library_place_type entry_fault(const struct stat& entry, uint32_t user, gid_t users_group, bool holds_library) {
    if (entry.st_uid != 0 && entry.st_uid != user) return HC_PLACE_OTHER_USER;
    const bool sticky_spares = S_ISDIR(entry.st_mode) && (entry.st_mode & S_ISVTX) && !holds_library;
    const bool writable = (entry.st_mode & S_IWOTH) || ((entry.st_mode & S_IWGRP) && entry.st_gid != users_group);
    return writable && !sticky_spares ? HC_PLACE_WRITABLE : HC_PLACE_TRUSTED;
}

// The first fault `fault_of` finds (given each entry's state and its depth: 0 for the file)
// in the file and the folders above it, by the path as it is written.
template <class JUDGE>
HC_LIBRARY_PLACE_TYPE path_fault(const std::filesystem::path& file, const JUDGE& fault_of) {
    std::filesystem::path at = file;
    for (int depth = 0;; ++depth) {
        struct stat entry {};
        if (stat(at.c_str(), &entry) != 0) return {HC_PLACE_UNKNOWN, at.string()};
        const hc_library_place_type fault = fault_of(entry, depth);
        if (fault != HC_PLACE_TRUSTED) return {fault, at.string()};
        if (at == at.root_path() || !at.has_relative_path()) return {};
        at = at.parent_path();
    }
}

// The first fault of the path as named, then, where its links lead elsewhere, of that place.
template <class JUDGE>
HC_LIBRARY_PLACE_TYPE place_fault(const char* path, const JUDGE& fault_of) {
    if (!path || !path[0]) return {HC_PLACE_UNKNOWN, ""};
    std::error_code ec;
    const std::filesystem::path written = std::filesystem::absolute(path, ec).lexically_normal();
    if (ec) return {HC_PLACE_UNKNOWN, path};
    HC_LIBRARY_PLACE_TYPE fault = path_fault(written, fault_of);
    if (fault.fault != HC_PLACE_TRUSTED) return fault;
    const std::filesystem::path resolved = std::filesystem::canonical(written, ec);
    if (ec) return {HC_PLACE_UNKNOWN, written.string()};
    return resolved == written ? fault : path_fault(resolved, fault_of);
}

// ---- The header ----

struct machine_name {
    uint16_t machine;
    const char* name;
};
constexpr machine_name kMachineNames[] = {
    {EM_386, "x86, 32-bit"},
    {EM_X86_64, "x86-64"},
    {EM_ARM, "ARM, 32-bit"},
    {EM_AARCH64, "ARM, 64-bit"},
    {EM_RISCV, "RISC-V"},
    {EM_PPC, "PowerPC, 32-bit"},
    {EM_PPC64, "PowerPC, 64-bit"},
    {EM_S390, "IBM Z"},
    {EM_MIPS, "MIPS"},
    {EM_SPARCV9, "SPARC, 64-bit"},
    {258 /* LoongArch */, "LoongArch"},
};

// What the first bytes of an ELF file say of its kind.
struct elf_kind {
    uint8_t word_size; // ELFCLASS32 or ELFCLASS64
    uint8_t byte_order;
    uint16_t machine;
};

std::string machine_text(const elf_kind& kind) {
    for (const machine_name& m : kMachineNames)
        if (m.machine == kind.machine) return m.name;
    return "ELF machine " + std::to_string(kind.machine);
}

// The file's bytes from offset on into out; false when the file ends first.
bool bytes_read(std::ifstream& in, uint64_t offset, void* out, size_t size) {
    in.clear();
    in.seekg(std::streamoff(offset));
    return in.read(static_cast<char*>(out), std::streamsize(size)) && size_t(in.gcount()) == size;
}

// A field of the file's byte order.
template <class T>
T in_order(T value, bool swapped) {
    if (!swapped) return value;
    T out{};
    auto* from = reinterpret_cast<const unsigned char*>(&value);
    auto* to = reinterpret_cast<unsigned char*>(&out);
    for (size_t i = 0; i < sizeof(T); ++i) to[i] = from[sizeof(T) - 1 - i];
    return out;
}

// The header fields that tell a library and where its parts end, of either word size.
struct elf_layout {
    uint16_t type = 0;
    uint64_t program_headers = 0, section_headers = 0;
    uint16_t program_header_size = 0, program_header_count = 0, section_header_size = 0, section_header_count = 0;
};

template <class EHDR>
elf_layout layout_of(const EHDR& header, bool swapped) {
    return {in_order(header.e_type, swapped),
            uint64_t(in_order(header.e_phoff, swapped)),
            uint64_t(in_order(header.e_shoff, swapped)),
            in_order(header.e_phentsize, swapped),
            in_order(header.e_phnum, swapped),
            in_order(header.e_shentsize, swapped),
            in_order(header.e_shnum, swapped)};
}

// The end of the furthest part the program headers load from the file; false when they are cut.
template <class PHDR>
bool segments_end(std::ifstream& in, const elf_layout& layout, bool swapped, uint64_t* end) {
    for (uint16_t i = 0; i < layout.program_header_count; ++i) {
        PHDR segment{};
        if (!bytes_read(in, layout.program_headers + uint64_t(i) * layout.program_header_size, &segment,
                        sizeof segment))
            return false;
        if (in_order(segment.p_type, swapped) == PT_LOAD)
            *end = std::max<uint64_t>(
                *end, uint64_t(in_order(segment.p_offset, swapped)) + uint64_t(in_order(segment.p_filesz, swapped)));
    }
    return true;
}

// The running program's own kind, read once from its file.
const elf_kind& own_kind() {
    static const elf_kind kind = [] {
        unsigned char ident[EI_NIDENT + 4] = {};
        std::ifstream in("/proc/self/exe", std::ios::binary);
        in.read(reinterpret_cast<char*>(ident), sizeof ident);
        const bool swapped = ident[EI_DATA] != (std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB);
        uint16_t machine = 0;
        std::memcpy(&machine, ident + EI_NIDENT + 2, sizeof machine);
        return elf_kind{ident[EI_CLASS], ident[EI_DATA], in_order(machine, swapped)};
    }();
    return kind;
}

} // namespace

HC_LIBRARY_PLACE_TYPE hc_library_place_check_f(const char* path, uint32_t user) {
    const passwd* entry = getpwuid(user);
    const gid_t users_group = entry ? entry->pw_gid : gid_t(-1);
    return place_fault(
        path, [&](const struct stat& at, int depth) { return entry_fault(at, user, users_group, depth == 1); });
}

bool hc_library_is_system_f(const char* path) {
    const HC_LIBRARY_PLACE_TYPE place = place_fault(path, [](const struct stat& at, int) {
        return at.st_uid != 0                       ? HC_PLACE_OTHER_USER
               : (at.st_mode & (S_IWGRP | S_IWOTH)) ? HC_PLACE_WRITABLE
                                                    : HC_PLACE_TRUSTED;
    });
    return place.fault == HC_PLACE_TRUSTED;
}

uint32_t hc_user_id_get_f() { return geteuid(); }

HC_LIBRARY_FILE_TYPE hc_library_file_check_f(const char* path) {
    HC_LIBRARY_FILE_TYPE out;
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!path || !in) return out;
    in.seekg(0, std::ios::end);
    const uint64_t size = uint64_t(std::max<std::streamoff>(in.tellg(), 0));
    unsigned char ident[EI_NIDENT] = {};
    const bool whole_ident = bytes_read(in, 0, ident, sizeof ident);
    const bool elf = std::memcmp(ident, ELFMAG, std::min<uint64_t>(SELFMAG, size)) == 0 && size > 0;
    out.kind = !elf ? HC_LIBRARY_FILE_NOT_LIBRARY : !whole_ident ? HC_LIBRARY_FILE_CUT_SHORT : HC_LIBRARY_FILE_FITS;
    if (out.kind != HC_LIBRARY_FILE_FITS) return out;
    const bool wide = ident[EI_CLASS] == ELFCLASS64;
    const bool swapped = ident[EI_DATA] != (std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB);
    if ((!wide && ident[EI_CLASS] != ELFCLASS32) || (ident[EI_DATA] != ELFDATA2LSB && ident[EI_DATA] != ELFDATA2MSB)) {
        out.kind = HC_LIBRARY_FILE_NOT_LIBRARY;
        return out;
    }
    Elf64_Ehdr header64{};
    Elf32_Ehdr header32{};
    if (!(wide ? bytes_read(in, 0, &header64, sizeof header64) : bytes_read(in, 0, &header32, sizeof header32))) {
        out.kind = HC_LIBRARY_FILE_CUT_SHORT;
        return out;
    }
    const elf_layout layout = wide ? layout_of(header64, swapped) : layout_of(header32, swapped);
    const elf_kind kind{ident[EI_CLASS], ident[EI_DATA],
                        in_order(wide ? header64.e_machine : header32.e_machine, swapped)};
    const elf_kind& own = own_kind();
    if (kind.machine != own.machine || kind.word_size != own.word_size || kind.byte_order != own.byte_order) {
        out.kind = HC_LIBRARY_FILE_OTHER_MACHINE;
        out.machine = machine_text(kind);
        out.ours = machine_text(own);
        // The same architecture in another word size or byte order: say which.
        if (out.machine == out.ours) {
            for (const auto& [of, text] : {std::pair{&kind, &out.machine}, std::pair{&own, &out.ours}})
                *text += std::string(of->word_size == ELFCLASS64 ? ", 64-bit" : ", 32-bit") +
                         (of->byte_order == ELFDATA2MSB ? ", big-endian" : ", little-endian");
        }
        return out;
    }
    if (layout.type != ET_DYN) {
        out.kind = HC_LIBRARY_FILE_NOT_LIBRARY;
        return out;
    }
    uint64_t end = layout.program_headers + uint64_t(layout.program_header_count) * layout.program_header_size;
    if (layout.section_headers)
        end =
            std::max(end, layout.section_headers + uint64_t(layout.section_header_count) * layout.section_header_size);
    const bool headers = end <= size && (wide ? segments_end<Elf64_Phdr>(in, layout, swapped, &end)
                                              : segments_end<Elf32_Phdr>(in, layout, swapped, &end));
    if (!headers || end > size) out.kind = HC_LIBRARY_FILE_CUT_SHORT;
    return out;
}
