#include "host/resources/resources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

struct Store {
    bool loaded = false;
    std::string folder;
    // type name -> number -> value
    std::map<std::string, std::map<int32_t, nlohmann::json>> by_type;
};

Store& store() {
    static Store s;
    return s;
}

std::string executable_folder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

// The search chain: the ZV_RESOURCES variable, a resources folder beside or above the
// program, the installed share folder, then the source tree the program was built from.
std::string find_folder() {
    std::vector<fs::path> chain;
    if (const char* env = std::getenv("ZV_RESOURCES"); env && *env) chain.emplace_back(env);
    std::string exe = executable_folder();
    if (!exe.empty()) {
        chain.push_back(fs::path(exe) / "resources");
        chain.push_back(fs::path(exe) / ".." / "share" / "zelvatrope" / "resources");
    }
#ifdef ZV_RESOURCE_DIR
    chain.emplace_back(ZV_RESOURCE_DIR);
#endif
    for (const auto& p : chain) {
        std::error_code ec;
        if (fs::is_directory(p / "strings", ec)) return fs::weakly_canonical(p, ec).string();
    }
    return {};
}

void ensure_loaded() {
    Store& s = store();
    if (!s.loaded) hr_resources_load(find_folder());
}

} // namespace

bool hr_resources_load(const std::string& folder) {
    Store& s = store();
    s = Store{};
    s.loaded = true;
    s.folder = folder;
    if (folder.empty()) return false;
    std::error_code ec;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    std::sort(files.begin(), files.end());
    bool all_read = true;
    for (const auto& file : files) {
        std::ifstream in(file);
        nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            all_read = false;
            continue;
        }
        for (auto& [type, entries] : doc.items()) {
            if (!entries.is_object()) continue;
            for (auto& [key, value] : entries.items()) {
                char* end = nullptr;
                long id = std::strtol(key.c_str(), &end, 10);
                if (end && *end == 0) s.by_type[type][static_cast<int32_t>(id)] = value;
            }
        }
    }
    return all_read;
}

const std::string& hr_resources_folder() {
    ensure_loaded();
    return store().folder;
}

const nlohmann::json* hr_resource_get(const char* type, int32_t id) {
    ensure_loaded();
    auto& types = store().by_type;
    auto t = types.find(type);
    if (t == types.end()) return nullptr;
    auto e = t->second.find(id);
    return e == t->second.end() ? nullptr : &e->second;
}

bool hr_string_get(int32_t id, std::string& out) {
    const nlohmann::json* j = hr_resource_get("strings", id);
    if (!j || !j->is_string()) return false;
    out = hr_utf8_to_mac_roman(j->get<std::string>());
    return true;
}

bool hr_string_list_item_get(int32_t list, int32_t index, std::string& out) {
    const nlohmann::json* j = hr_resource_get("string_lists", list);
    if (!j || !j->is_array() || index < 0 || index >= static_cast<int32_t>(j->size())) return false;
    const auto& item = (*j)[static_cast<size_t>(index)];
    if (!item.is_string()) return false;
    out = hr_utf8_to_mac_roman(item.get<std::string>());
    return true;
}

int32_t hr_string_list_count(int32_t list) {
    const nlohmann::json* j = hr_resource_get("string_lists", list);
    return j && j->is_array() ? static_cast<int32_t>(j->size()) : 0;
}

namespace {

// Unicode code points of Mac Roman bytes 0x80..0xFF.
constexpr uint16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

void append_utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string hr_mac_roman_to_utf8(const std::string& mac_roman) {
    std::string out;
    out.reserve(mac_roman.size());
    for (unsigned char c : mac_roman) append_utf8(out, c < 0x80 ? c : kMacRomanHigh[c - 0x80]);
    return out;
}

uint8_t hr_mac_roman_from_code_point(uint32_t code_point) {
    if (code_point < 0x80) return static_cast<uint8_t>(code_point);
    for (int k = 0; k < 128; ++k)
        if (kMacRomanHigh[k] == code_point) return static_cast<uint8_t>(0x80 + k);
    return 0;
}

uint32_t hr_utf8_next(const char*& text) {
    auto byte = [&](int i) { return static_cast<uint8_t>(text[i]); };
    uint8_t first = byte(0);
    int length = first < 0x80 ? 1 : (first >> 5) == 0x6 ? 2 : (first >> 4) == 0xe ? 3 : (first >> 3) == 0x1e ? 4 : 0;
    if (length == 0) {
        ++text;
        return 0xFFFD;
    }
    uint32_t c = length == 1 ? first : first & (0x7f >> length);
    for (int i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80) {
            text += i;
            return 0xFFFD;
        }
        c = (c << 6) | (byte(i) & 0x3f);
    }
    text += length;
    return c;
}

std::string hr_utf8_to_mac_roman(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    const char* at = utf8.c_str();
    const char* end = at + utf8.size();
    while (at < end) {
        uint8_t mapped = hr_mac_roman_from_code_point(hr_utf8_next(at));
        out += mapped || at[-1] == 0 ? static_cast<char>(mapped) : '?';
    }
    return out;
}
