/*
 * Looks up texts and data by resource number and converts between text and numbers, dates and
 * resource bytes. Lookups go through the hr_ calls and depend on the current module, shared state
 * that decides what a number yields. Comparisons walk two texts with a per-byte key, and sorting
 * stacks three such walks. Resource data is handed out as handles kept in one map by type and id:
 * rm_get_resource_f fills or refreshes an entry, rm_resource_add_e hands the caller's handle over
 * to it, and rm_resource_delete disposes it.
 */
#include "core/strings_by_number.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "core/strings.h"
#include "file/file_manager.h"
#include "host/resources/resources.h"

namespace {

constexpr int16_t kOut = 256;
constexpr int64_t kEpochOffset = 2082844800; // seconds from 1904 to 1970

int32_t english_module = HR_PROGRAM_MODULE;

// Mac Roman letters 0x80..0xFF and the plain capital each is built on ('\0' for non-letters).
constexpr char kBaseLetters[] =
    "AACENOUAAAAAACEEEEIIIINOOOOOUUUU"                                 // 0x80..0x9F
    "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0" // 0xA0..0xBF
    "\0\0\0\0\0\0\0\0\0\0\0AAOOO\0\0\0\0\0\0\0\0YY\0\0\0\0\0\0"        // 0xC0..0xDF
    "\0\0\0\0\0AEAEEIIIIOO\0OUUU\0\0\0\0\0\0\0\0\0\0\0";               // 0xE0..0xFF
// 128 letters and the literal's own NUL. A dropped or extra entry would shift the later letters to
// the wrong bytes.
static_assert(sizeof(kBaseLetters) == 129);

// A byte from 0x80 up is looked up at c - 0x80, so 0x8E finds entry 14, 'E'. Bytes with a '\0'
// entry stand for themselves, which keeps the key zero only at the end of a text.
unsigned char base_letter(unsigned char c) {
    if (c < 0x80) return st_char_upper_f(c);
    char base = kBaseLetters[c - 0x80];
    return base ? static_cast<unsigned char>(base) : c;
}

template <class Key>
int compare_by(const char* a, const char* b, Key key) {
    // Stops at the first differing key, or when both texts end together. The NUL's key 0 is below
    // the others, so a text that is the start of a longer one sorts first: "ab" before "abc".
    for (;; ++a, ++b) {
        unsigned char x = key(static_cast<unsigned char>(*a)), y = key(static_cast<unsigned char>(*b));
        if (x != y) return x < y ? -1 : 1;
        if (!x) return 0;
    }
}

// The resources' type name of a four-character resource type.
std::string type_key(int32_t type) {
    if (type == fourcc("STR ")) return "strings";
    if (type == fourcc("STR#")) return "string_lists";
    char text[5];
    fourcc_text(type, text);
    std::string key(text);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    return key;
}

std::string hex_decode(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16));
    return out;
}

std::string hex_encode(const char* bytes, int32_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (int32_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// The bytes a resource value stands for: texts as Mac Roman, string lists as a count and
// length-prefixed items, {"bytes": hex} as those bytes, other values as their JSON text.
std::string resource_bytes(const nlohmann::json& value) {
    if (value.is_string()) return hr_utf8_to_mac_roman(value.get<std::string>());
    if (value.is_array()) {
        // Holds the place of the count, which is known only after the loop and is stored high byte
        // first: 258 items give 0x01 0x02.
        std::string out(2, '\0');
        uint16_t count = 0;
        for (const auto& item : value) {
            std::string text = item.is_string() ? hr_utf8_to_mac_roman(item.get<std::string>()) : std::string();
            if (text.size() > 255) text.resize(255);
            out += static_cast<char>(text.size());
            out += text;
            ++count;
        }
        out[0] = static_cast<char>(count >> 8);
        out[1] = static_cast<char>(count & 0xff);
        return out;
    }
    if (value.is_object() && value.contains("bytes") && value["bytes"].is_string())
        return hex_decode(value["bytes"].get<std::string>());
    return value.dump();
}

std::map<std::pair<int32_t, int16_t>, Handle>& resource_handles() {
    static std::map<std::pair<int32_t, int16_t>, Handle> handles;
    return handles;
}

void string_report(int16_t code) {
    if (code) em_error_report(code, EM_MANAGER_PLATFORM);
}

} // namespace

// ---- Strings ----

char* st_string_get_f(char* out, int32_t id) {
    std::string text;
    if (!hr_string_get(id, text)) return nullptr;
    return st_str_copy_f(out, text.c_str(), kOut);
}

char* st_string_get_from_resource_module_f(char* out, int32_t id, int32_t module) {
    // The current module is shared state, so it is put back whether or not the string was found.
    int16_t previous = hr_module_current_get();
    hr_module_current_set(static_cast<int16_t>(module));
    char* result = st_string_get_f(out, id);
    hr_module_current_set(previous);
    return result;
}

char* st_indexed_str_get_f(int16_t list, int16_t index, char* out) {
    std::string text;
    if (!hr_string_list_item_get(list, index, text) || text.empty()) {
        out[0] = 0;
        return nullptr;
    }
    return st_str_copy_f(out, text.c_str(), kOut);
}

int16_t st_str_list_count_get_f(int16_t list) { return static_cast<int16_t>(hr_string_list_count(list)); }

int16_t str_str_list_search_f(int16_t list, const char* text) {
    int16_t count = st_str_list_count_get_f(list);
    for (int16_t i = 0; i < count; ++i) {
        std::string item;
        if (hr_string_list_item_get(list, i, item) && st_str_equal_ignore_case_f(item.c_str(), text)) return i;
    }
    return -1;
}

unsigned char st_char_upper_f(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    if (c < 0x80) return c;
    // Lower-case Mac Roman letters and their capitals.
    static constexpr unsigned char kPairs[][2] = {
        {0x8A, 0x80}, {0x8C, 0x81}, {0x8D, 0x82}, {0x8E, 0x83}, {0x96, 0x84}, {0x9A, 0x85}, {0x9F, 0x86}, {0x88, 0xCB},
        {0x8B, 0xCC}, {0x9B, 0xCD}, {0xCF, 0xCE}, {0xBE, 0xAE}, {0xBF, 0xAF}, {0x89, 0xE5}, {0x90, 0xE6}, {0x87, 0xE7},
        {0x91, 0xE8}, {0x8F, 0xE9}, {0x92, 0xEA}, {0x94, 0xEB}, {0x95, 0xEC}, {0x93, 0xED}, {0x97, 0xEE}, {0x99, 0xEF},
        {0x98, 0xF1}, {0x9C, 0xF2}, {0x9E, 0xF3}, {0x9D, 0xF4}, {0xD8, 0xD9}};
    for (const auto& pair : kPairs)
        if (pair[0] == c) return pair[1];
    return c;
}

bool st_str_equal_ignore_case_f(const char* a, const char* b) {
    if (!a || !b) return a == b;
    return compare_by(a, b, st_char_upper_f) == 0;
}

int16_t st_str_compare_f(const char* a, const char* b) {
    // Each pass decides only when the one before found the whole texts equal. First accents and
    // case are ignored, then case alone, then the bytes themselves count. "Ete" and "Été" tie as
    // ETE in the first pass and part in the second, 0x45 against 0x83, giving -1. "ete" and "Ete"
    // tie twice and part on 0x65 against 0x45, giving 1.
    if (int r = compare_by(a, b, base_letter)) return static_cast<int16_t>(r);
    if (int r = compare_by(a, b, st_char_upper_f)) return static_cast<int16_t>(r);
    return static_cast<int16_t>(compare_by(a, b, [](unsigned char c) { return c; }));
}

// ---- Numbers, dates and times ----

bool st_str_to_long_f(int32_t* out, const char* text) {
    if (!st_numeric_str_validate_f(text)) return false;
    // The platform's conversion wraps on overflow.
    uint32_t value = 0;
    // Unsigned arithmetic makes the wrap well defined: "4294967297" gives 1 and "2147483648" gives
    // -2147483648.
    for (const char* p = text; *p; ++p) value = value * 10u + static_cast<uint32_t>(*p - '0');
    *out = static_cast<int32_t>(value);
    return true;
}

char* st_long_to_str_f(int32_t value, char* out) { return st_nprintf_f(out, kOut, "%ld", value); }

char* st_double_to_str_f(const double* value, char style, int16_t digits, char* out) {
    if (digits < 0) digits = 0;
    if (digits > 17) digits = 17;
    char text[512];
    // The exponent form has one digit before the point, so the precision is one less than the
    // significant digits: 123.4 with 3 digits gives 1.23e+02.
    if (style == 1)
        std::snprintf(text, sizeof text, "%.*f", static_cast<int>(digits), *value);
    else
        std::snprintf(text, sizeof text, "%.*e", static_cast<int>(digits > 0 ? digits - 1 : 0), *value);
    return st_str_copy_f(out, text, kOut);
}

double st_str_to_double_f(const char* text, bool* valid) {
    // The longest leading decimal number: sign, digits, a point and digits, an exponent.
    const char* p = text;
    // Only accepted characters are collected for strtod, which by itself would also take blanks,
    // hexadecimal, "inf" and "nan".
    std::string number;
    if (*p == '+' || *p == '-') number += *p++;
    // Counts digits on both sides of the point, so ".5" and "5." are numbers but "." and "-" are
    // not.
    size_t digits = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) number += *p++, ++digits;
    if (*p == '.') {
        number += *p++;
        while (std::isdigit(static_cast<unsigned char>(*p))) number += *p++, ++digits;
    }
    if (digits && (*p == 'e' || *p == 'E')) {
        // Read ahead on a separate pointer: the exponent joins the number only if a digit follows.
        // "2e3" gives 2000, while "2em" gives 2.
        const char* e = p + 1;
        std::string exponent = "e";
        if (*e == '+' || *e == '-') exponent += *e++;
        if (std::isdigit(static_cast<unsigned char>(*e))) {
            while (std::isdigit(static_cast<unsigned char>(*e))) exponent += *e++;
            number += exponent;
        }
    }
    if (valid) *valid = digits > 0;
    return digits ? std::strtod(number.c_str(), nullptr) : 0.0;
}

namespace {

char* time_text(char* out, int32_t seconds, const char* format) {
    // Read as unsigned before widening, so values with the top bit set are later dates, not dates
    // before 1904. The 64-bit difference may be negative: 0 gives -2082844800, a time before 1970.
    std::time_t t = static_cast<std::time_t>(static_cast<int64_t>(static_cast<uint32_t>(seconds)) - kEpochOffset);
    std::tm local{};
    localtime_r(&t, &local);
    char text[kOut];
    // strftime returns 0 and leaves the buffer undefined when the result does not fit.
    if (!std::strftime(text, sizeof text, format, &local)) text[0] = 0;
    return st_str_copy_f(out, text, kOut);
}

} // namespace

char* st_date_str_get_f(char* out, int32_t seconds, int16_t style) {
    const char* format = style == 1 ? "%A, %B %-d, %Y" : style == 2 ? "%a, %b %-d, %Y" : "%-m/%-d/%y";
    return time_text(out, seconds, format);
}

char* st_time_str_get_f(char* out, int32_t seconds, bool with_seconds) {
    return time_text(out, seconds, with_seconds ? "%H:%M:%S" : "%H:%M");
}

bool st_string_is_unicode_f(const char*, int32_t) { return false; }

bool st_string_unicode_to_ascii_f(const char* from, char* to, int16_t n) {
    std::strncpy(to, from, n > 0 ? static_cast<size_t>(n) : 0);
    return true;
}

bool st_string_ascii_to_unicode_f(const char* from, char* to, int16_t n) {
    return st_string_unicode_to_ascii_f(from, to, n);
}

// ---- Resource modules ----

int32_t rm_resource_module_english_get_f() { return english_module; }

void rm_resource_module_english_set(int32_t module) { english_module = module; }

int32_t rm_resource_module_current_get_f() { return hr_module_current_get(); }

void rm_resource_module_current_set(int32_t module) { hr_module_current_set(static_cast<int16_t>(module)); }

int32_t rm_resource_file_open_f(const FM_FILE_IDENTIFIER_TYPE* file, int16_t permission) {
    char path[1024];
    // The error count is put back when the path cannot be found, so that the file-not-found report
    // stands in place of whatever the path lookup reported.
    int16_t errors = em_error_count_get_f();
    if (!fm_file_identifier_path_get_f(file, path, sizeof path)) {
        em_error_count_set(errors);
        string_report(HR_FILE_NOT_FOUND_ERR);
        return -1;
    }
    int16_t module = -1;
    int16_t code = hr_resource_file_open(path, permission, module);
    if (code) {
        string_report(code);
        return -1;
    }
    return module;
}

Handle rm_get_resource_f(int32_t type, int16_t id) {
    const nlohmann::json* value = hr_resource_get(type_key(type).c_str(), id);
    if (!value) {
        string_report(HR_RESOURCE_NOT_FOUND_ERR);
        return nullptr;
    }
    std::string bytes = resource_bytes(*value);
    // operator[] makes a null entry for a resource asked for the first time. An existing handle is
    // resized and refilled rather than replaced, so a handle a caller already holds shows the
    // fresh data.
    Handle& handle = resource_handles()[{type, id}];
    if (!handle)
        handle = mm_handle_create_f(static_cast<int32_t>(bytes.size()));
    else
        mm_handle_size_set_e(handle, static_cast<int32_t>(bytes.size()));
    // One test covers both branches: a failed creation leaves null and a failed resize leaves
    // another size.
    if (!handle || mm_handle_size_get_f(handle) != static_cast<int32_t>(bytes.size())) {
        resource_handles().erase({type, id});
        return nullptr;
    }
    if (!bytes.empty()) std::memcpy(*handle, bytes.data(), bytes.size());
    return handle;
}

void rm_resource_delete(int32_t type, int16_t id) {
    // Only this code keeps the handle. After any other result a handle in the map is disposed, and
    // copies of it held by callers must no longer be used.
    if (hr_resource_remove(type_key(type).c_str(), id) == HR_REMOVE_FAILED_ERR) return;
    auto& handles = resource_handles();
    auto it = handles.find({type, id});
    if (it == handles.end()) return;
    mm_handle_dispose(it->second);
    handles.erase(it);
}

bool rm_resource_add_e(Handle data, int32_t type, int16_t id, const char* name) {
    if (!data) return em_error_occurred_f();
    int32_t size = mm_handle_size_get_f(data);
    const char* bytes = *data;
    std::string key = type_key(type);
    nlohmann::json value;
    // Plain text is stored only for a string without NUL bytes and without a name. A JSON string
    // has no place for a name, and the hexadecimal form keeps other data byte for byte.
    bool text = type == fourcc("STR ") && std::memchr(bytes, 0, static_cast<size_t>(size)) == nullptr;
    if (text && !(name && *name))
        value = hr_mac_roman_to_utf8(std::string(bytes, static_cast<size_t>(size)));
    else
        value = nlohmann::json{{"name", hr_mac_roman_to_utf8(name ? name : "")}, {"bytes", hex_encode(bytes, size)}};
    // A resource that cannot be added is reported, so the caller's test of the stack sees it.
    if (int16_t code = hr_resource_add(key.c_str(), id, value)) {
        // Returned before the map is touched, so the caller still owns data after a failure.
        string_report(code);
        return true;
    }
    Handle& owned = resource_handles()[{type, id}];
    // The handle replaced by this one is disposed, unless the caller passed the very handle the
    // map already holds, as one got from rm_get_resource_f would be.
    if (owned && owned != data) mm_handle_dispose(owned);
    owned = data;
    return em_error_occurred_f();
}
