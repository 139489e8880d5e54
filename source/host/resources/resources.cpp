/*
 * Keeps numbered JSON values, grouped by type, in a list of modules, and answers a lookup from the
 * current module back to the first, so a later module's entry hides an earlier one with the same
 * type and number. The program's folder is read by load, either on a thread begun early or on
 * first need, and ensure_loaded joins that thread before the store is used. The store has no lock;
 * that join is what hands it over. Adding or removing an entry rewrites the module's whole file.
 * Strings are UTF-8 in the JSON and are handed out as Mac Roman, where a character outside that
 * set becomes the HR_TEXT_WIDE byte followed by its UTF-8 bytes.
 */
#include "host/resources/resources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <map>
#include <system_error>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;

namespace {

using Resources = std::map<std::string, std::map<int32_t, nlohmann::json>>; // type -> number -> value

struct Module {
    int16_t reference = 0;
    std::string path; // the folder (program module) or the file
    // Only hr_resource_file_open sets this; the program's module and opened folders stay
    // read-only.
    bool writable = false;
    Resources by_type;
};

struct Store {
    // Set by load even when nothing could be read, so a failed search is not repeated at each
    // lookup.
    bool loaded = false;
    std::string folder;
    std::vector<Module> modules; // in opening order; modules[0] is the program's
    int16_t current = HR_PROGRAM_MODULE;
};

Store& store() {
    static Store s;
    return s;
}

// The reading begun by hr_resources_load_begin, joined before the store is first used (and at
// the end of the process, before the store goes, since it is made after it).
struct Loader {
    std::thread thread;
    ~Loader() { finish(); }
    void finish() {
        // joinable() turns false after the join, so finish can be called any number of times.
        if (thread.joinable()) thread.join();
    }
};

Loader& loader() {
    static Loader l;
    return l;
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
        // A candidate counts only if it has a strings subfolder, so an unrelated or empty
        // resources folder does not end the search.
        if (fs::is_directory(p / "strings", ec)) return fs::weakly_canonical(p, ec).string();
    }
    return {};
}

bool load(const std::string& folder);

// Must not be called from load or what load calls: on the loading thread, finish would make the
// thread join itself.
void ensure_loaded() {
    loader().finish();
    if (!store().loaded) load(find_folder());
}

// Moves a parsed resource document's entries into `into`; false when it is not an object.
bool merge(nlohmann::json&& doc, Resources& into) {
    if (!doc.is_object()) return false;
    for (auto& [type, entries] : doc.items()) {
        if (!entries.is_object()) continue;
        for (auto& [key, value] : entries.items()) {
            char* end = nullptr;
            long id = std::strtol(key.c_str(), &end, 10);
            // The whole key has to be a number: "128" is stored as 128, while "12a" stops at the a
            // and is skipped, as is an empty key. An entry already present is replaced, so the
            // document merged last wins.
            if (end && end != key.c_str() && *end == 0) into[type][static_cast<int32_t>(id)] = std::move(value);
        }
    }
    return true;
}

// A JSON file parsed whole from memory (a stream is read a character at a time); discarded
// when it cannot be read or parsed.
nlohmann::json json_file_read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened leaves the stream failed without end of file, which keeps it
    // apart from one that was read to its end.
    if (!in && !in.eof()) return nlohmann::json::value_t::discarded;
    return nlohmann::json::parse(text, nullptr, false);
}

Module* module_of(int16_t reference) {
    for (auto& m : store().modules)
        if (m.reference == reference) return &m;
    return nullptr;
}

// Modules from the current one back to the first.
template <class F>
auto search_chain(F&& visit) -> decltype(visit(std::declval<Module&>())) {
    ensure_loaded();
    Store& s = store();
    size_t start = s.modules.size();
    for (size_t i = 0; i < s.modules.size(); ++i)
        if (s.modules[i].reference == s.current) start = i + 1;
    for (size_t i = start; i-- > 0;)
        if (auto found = visit(s.modules[i])) return found;
    return {};
}

// Writes a module's file beside itself, then renames it over the old one.
bool write_module(const Module& m) {
    // Rebuilt from by_type alone, so what merge skipped when the file was opened is not written
    // back.
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [type, entries] : m.by_type) {
        nlohmann::json& out = doc[type];
        out = nlohmann::json::object();
        for (const auto& [id, value] : entries) out[std::to_string(id)] = value;
    }
    std::string temporary = m.path + ".zv-write";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << doc.dump(1) << "\n";
        if (!out.flush()) return false;
    }
    std::error_code ec;
    fs::rename(temporary, m.path, ec);
    if (ec) fs::remove(temporary, ec);
    return !ec;
}

// Merges every JSON file of the folder and its subfolders, in name order; false when one
// could not be read.
bool read_folder(const std::string& folder, Resources& into) {
    std::error_code ec;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    // Directory order is not defined; sorting makes it the same on each run which file wins when
    // two hold the same entry.
    std::sort(files.begin(), files.end());
    // Parsed on a few threads (the program waits for its resources at start), merged in name
    // order on this one.
    std::vector<nlohmann::json> docs(files.size());
    // Between 1 and 4, and no more than there are files; the lower bound also covers
    // hardware_concurrency returning 0. With 10 files and 4 workers, share 1 parses files 1, 5 and
    // 9.
    const size_t workers =
        std::clamp<size_t>(std::min<size_t>(std::thread::hardware_concurrency(), files.size()), 1, 4);
    const auto parse = [&](size_t first) {
        for (size_t i = first; i < files.size(); i += workers) docs[i] = json_file_read(files[i].string());
    };
    std::vector<std::thread> helpers;
    size_t share = 1; // the shares from here on are this thread's (threads may be refused)
    try {
        for (; share < workers; ++share) helpers.emplace_back(parse, share);
    } catch (const std::system_error&) {}
    // If starting share 2 of 4 was refused, share is still 2, so this thread parses shares 2 and 3
    // here and then its own share 0.
    for (size_t w = share; w < workers; ++w) parse(w);
    parse(0);
    for (std::thread& helper : helpers) helper.join();
    bool all_read = true;
    // An unreadable file makes the result false, but the others are still merged.
    for (nlohmann::json& doc : docs)
        if (doc.is_discarded() || !merge(std::move(doc), into)) all_read = false;
    return all_read;
}

// Appends a module and makes it current; false when no reference number is left.
bool module_add(Module&& m, int16_t& module) {
    Store& s = store();
    int16_t next = HR_PROGRAM_MODULE;
    // One above the highest number in use, so an open module's number is never given out twice;
    // that of a closed module can return if it was the highest.
    for (const auto& other : s.modules) next = std::max(next, other.reference);
    if (next == INT16_MAX) return false;
    m.reference = static_cast<int16_t>(next + 1);
    s.modules.push_back(std::move(m));
    s.current = module = s.modules.back().reference;
    return true;
}

bool load(const std::string& folder) {
    Store& s = store();
    // Starts over: modules opened earlier are dropped too, and the program's module becomes
    // current again.
    s = Store{};
    s.loaded = true;
    s.folder = folder;
    // Added even without a folder, so modules[0] exists after any load and lookups simply find
    // nothing.
    s.modules.push_back(Module{HR_PROGRAM_MODULE, folder, false, {}});
    if (folder.empty()) return false;
    return read_folder(folder, s.modules[0].by_type);
}

} // namespace

void hr_resources_load_begin() {
    // store() is asked first, so its static is made before the loader's and destroyed after it;
    // the loader's destructor can then still join a thread that writes to the store.
    if (store().loaded || loader().thread.joinable()) return;
    try {
        loader().thread = std::thread([] { load(find_folder()); });
    } catch (const std::system_error&) {
        // No thread: the first question reads them.
    }
}

bool hr_resources_load(const std::string& folder) {
    // Joined first, or the thread could still be filling the store while load resets it.
    loader().finish();
    return load(folder);
}

int16_t hr_resource_folder_open(const std::string& folder, int16_t& module) {
    ensure_loaded();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return HR_FILE_NOT_FOUND_ERR;
    Module m;
    m.path = fs::weakly_canonical(folder, ec).string();
    // Stricter than load: one unreadable file refuses the whole folder, and module and the current
    // module stay as they were.
    if (!read_folder(folder, m.by_type) || !module_add(std::move(m), module)) return HR_MAP_READ_ERR;
    return 0;
}

void hr_resource_module_close(int16_t module) {
    ensure_loaded();
    Store& s = store();
    if (module == HR_PROGRAM_MODULE) return;
    for (auto it = s.modules.begin(); it != s.modules.end(); ++it) {
        if (it->reference != module) continue;
        const bool was_current = s.current == module;
        it = s.modules.erase(it);
        // After the erase, it points at the following module, so the one before it is the closed
        // module's predecessor. With modules P, A and B, closing B while it is current makes A
        // current; closing A while B is current leaves B.
        if (was_current) s.current = it == s.modules.begin() ? HR_PROGRAM_MODULE : std::prev(it)->reference;
        return;
    }
}

const std::string& hr_resources_folder() {
    ensure_loaded();
    return store().folder;
}

// The pointer leads into the store itself: removing the entry, closing its module or loading again
// makes it invalid.
const nlohmann::json* hr_resource_get(const char* type, int32_t id) {
    return search_chain([&](Module& m) -> const nlohmann::json* {
        auto t = m.by_type.find(type);
        if (t == m.by_type.end()) return nullptr;
        auto e = t->second.find(id);
        return e == t->second.end() ? nullptr : &e->second;
    });
}

int16_t hr_resource_file_open(const std::string& path, int16_t permission, int16_t& module) {
    ensure_loaded();
    Store& s = store();
    std::error_code ec;
    // Compared in canonical form, so two spellings of one path find the same open module. That
    // module keeps the permission it was first opened with.
    std::string canonical = fs::weakly_canonical(path, ec).string();
    for (const auto& m : s.modules)
        if (m.path == canonical && m.reference != HR_PROGRAM_MODULE) {
            s.current = module = m.reference;
            return 0;
        }
    if (!fs::is_regular_file(canonical, ec)) return HR_FILE_NOT_FOUND_ERR;
    Module m;
    m.path = canonical;
    m.writable = permission != 1;
    nlohmann::json doc = json_file_read(canonical);
    if (doc.is_discarded() || !merge(std::move(doc), m.by_type) || !module_add(std::move(m), module))
        return HR_MAP_READ_ERR;
    return 0;
}

int16_t hr_module_current_get() {
    ensure_loaded();
    return store().current;
}

void hr_module_current_set(int16_t module) {
    ensure_loaded();
    // An unknown reference is ignored, so current does not come to name a module that is not open.
    if (module_of(module)) store().current = module;
}

int16_t hr_resource_add(const char* type, int32_t id, const nlohmann::json& value) {
    ensure_loaded();
    // Only the current module is written to; unlike a lookup, this does not go back along the
    // chain.
    Module* m = module_of(store().current);
    if (!m || !m->writable) return HR_ADD_FAILED_ERR;
    nlohmann::json previous;
    auto& entries = m->by_type[type];
    auto old = entries.find(id);
    bool had = old != entries.end();
    // The old value is kept so that memory can be put back in step with the file when write_module
    // reports failure.
    if (had) previous = old->second;
    entries[id] = value;
    if (write_module(*m)) return 0;
    if (had)
        entries[id] = previous;
    else
        entries.erase(id);
    return HR_ADD_FAILED_ERR;
}

int16_t hr_resource_remove(const char* type, int32_t id) {
    // Takes the nearest module holding the entry and stops there, even if it is read-only. Once
    // the entry is removed, one with the same type and number in an earlier module shows through.
    Module* holder = search_chain([&](Module& m) -> Module* {
        auto t = m.by_type.find(type);
        return t != m.by_type.end() && t->second.count(id) ? &m : nullptr;
    });
    if (!holder) return HR_RESOURCE_NOT_FOUND_ERR;
    if (!holder->writable) return HR_REMOVE_FAILED_ERR;
    auto& entries = holder->by_type[type];
    nlohmann::json previous = entries[id];
    entries.erase(id);
    if (write_module(*holder)) return 0;
    entries[id] = previous;
    return HR_REMOVE_FAILED_ERR;
}

bool hr_string_get(int32_t id, std::string& out) {
    // The nearest entry decides: if it is not a string the answer is false, without trying earlier
    // modules.
    const nlohmann::json* j = hr_resource_get("strings", id);
    if (!j || !j->is_string()) return false;
    out = hr_utf8_to_mac_roman(j->get<std::string>());
    return true;
}

bool hr_string_list_item_get(int32_t list, int32_t index, std::string& out) {
    const nlohmann::json* j = hr_resource_get("string_lists", list);
    // Items count from 0, so a list of three takes 0 to 2. out is left unchanged on failure.
    if (!j || !j->is_array() || index < 0 || index >= static_cast<int32_t>(j->size())) return false;
    const auto& item = (*j)[static_cast<size_t>(index)];
    if (!item.is_string()) return false;
    out = hr_utf8_to_mac_roman(item.get<std::string>());
    return true;
}

int32_t hr_string_list_count(int32_t list) {
    const nlohmann::json* j = hr_resource_get("string_lists", list);
    // A missing list and an empty one both count 0.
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

// The lead byte takes the top bits and each later byte six more: 0x2022 becomes E2 80 A2. The
// value is not checked, so callers must keep out surrogates and anything past 0x10FFFF.
void append_utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool continuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The bytes a UTF-8 sequence led by `lead` takes (2..4); 0 for a byte that leads none.
size_t utf8_sequence_size(uint8_t lead) {
    // C0 and C1 could only begin overlong forms, and F5 and up would pass U+10FFFF, so they lead
    // nothing.
    return lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
}

// The code point of a whole, well-formed UTF-8 sequence of `size` bytes (no overlong form, no
// surrogate, nothing past U+10FFFF); 0 when it is not one.
uint32_t utf8_sequence_code_point(const uint8_t* bytes, size_t size) {
    // The size is tested before any byte is read, so a size of 0 is fine. One-byte sequences are
    // refused, which leaves 0 free to mean failure.
    if (size < 2 || size > 4 || utf8_sequence_size(bytes[0]) != size) return 0;
    // Masks off the length bits of the lead byte. For E2 82 AC the mask is 0x0F, leaving 2; the
    // next bytes make it 0x82 and then 0x20AC.
    uint32_t c = bytes[0] & (0x7F >> size);
    for (size_t i = 1; i < size; ++i) {
        if (!continuation(bytes[i])) return 0;
        c = (c << 6) | (bytes[i] & 0x3F);
    }
    // The smallest code point that needs each size; anything lower is an overlong form, such as E0
    // 80 80.
    constexpr uint32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    return c < kSmallest[size] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF ? 0 : c;
}

} // namespace

std::string hr_mac_roman_to_utf8(const std::string& mac_roman) {
    std::string out;
    out.reserve(mac_roman.size());
    for (size_t at = 0; at < mac_roman.size();) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(mac_roman.data() + at);
        // At least 1 here, as text remains, so the loop always moves on.
        const size_t size = hr_text_char_size(mac_roman.data() + at, mac_roman.size() - at);
        if (bytes[0] != uint8_t(HR_TEXT_WIDE))
            append_utf8(out, bytes[0] < 0x80 ? bytes[0] : kMacRomanHigh[bytes[0] - 0x80]);
        else if (utf8_sequence_code_point(bytes + 1, size - 1))
            out.append(reinterpret_cast<const char*>(bytes + 1), size - 1);
        at += size; // a cut wide character shows nothing
    }
    return out;
}

size_t hr_text_char_size(const char* text, size_t length) {
    if (length == 0) return 0;
    // A marker with nothing usable after it counts as a single byte, so a walk through broken text
    // still advances.
    if (text[0] != HR_TEXT_WIDE || length == 1) return 1;
    const size_t wanted = utf8_sequence_size(uint8_t(text[1]));
    if (wanted == 0) return 1;
    // Starts with the marker and the lead byte, then takes continuation bytes while they last. The
    // marker with E2 82 AC gives 4; the marker with E2 and a plain letter gives 2, and the letter
    // is the next character.
    size_t size = 2;
    while (size < length && size < wanted + 1 && continuation(uint8_t(text[size]))) ++size;
    return size;
}

size_t hr_text_char_start_before(const char* text, size_t offset) {
    if (offset == 0) return 0;
    // A wide character takes 2 to 5 bytes, so each distance is tried, and a marker counts only if
    // its character ends exactly at offset. With the marker, E2 82 AC and offset 4, back reaches
    // the marker at 4 and the answer is 0.
    for (size_t back = 2; back <= 5 && back <= offset; ++back) {
        const size_t start = offset - back;
        if (text[start] == HR_TEXT_WIDE && start + hr_text_char_size(text + start, back) == offset) return start;
    }
    return offset - 1;
}

std::string hr_text_char_from_code_point(uint32_t code_point) {
    // The marker's own value is refused too: as a lone byte it would read as the start of a wide
    // character.
    if (code_point == uint8_t(HR_TEXT_WIDE) || (code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > 0x10FFFF)
        return {};
    // 0 from the mapping means no such character, except for code point 0, which really is byte 0.
    if (const uint8_t mapped = hr_mac_roman_from_code_point(code_point); mapped || code_point == 0)
        return std::string(1, char(mapped));
    std::string wide(1, HR_TEXT_WIDE);
    append_utf8(wide, code_point);
    return wide;
}

uint8_t hr_mac_roman_from_code_point(uint32_t code_point) {
    if (code_point < 0x80) return static_cast<uint8_t>(code_point);
    // A search through the high half; a code point found at index k is byte 0x80 + k.
    for (int k = 0; k < 128; ++k)
        if (kMacRomanHigh[k] == code_point) return static_cast<uint8_t>(0x80 + k);
    return 0;
}

// Moves text past what it read. A zero byte is returned as 0 and stepped over like any other, so
// the caller has to check for the end of the text before each call.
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
            // Stops on the byte that broke the sequence, so it is read afresh next time. A
            // terminating zero is no continuation byte either, so a cut sequence does not read
            // past it.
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
    for (size_t at = 0; at < utf8.size();) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data() + at);
        if (bytes[0] < 0x80) {
            // A plain byte equal to the marker would turn the bytes after it into a wide
            // character, so it becomes '?'.
            out += bytes[0] == uint8_t(HR_TEXT_WIDE) ? '?' : char(bytes[0]);
            ++at;
            continue;
        }
        // At least 1, for a byte that leads nothing, and no more than is left. E2 82 at the end of
        // the text gives size 2 where 3 is needed, so the code point is 0 and each of the two
        // bytes becomes a '?'.
        const size_t size = std::min(std::max<size_t>(utf8_sequence_size(bytes[0]), 1), utf8.size() - at);
        const uint32_t code_point = utf8_sequence_code_point(bytes, size);
        // A broken sequence is one '?' for its lead byte; its stray bytes follow as their own.
        if (code_point == 0) {
            out += '?';
            ++at;
            continue;
        }
        out += hr_text_char_from_code_point(code_point);
        at += size;
    }
    return out;
}
