/*
 * Fetches strings by number, or by list and index, from the resources into a caller's buffer, and
 * compares strings without regard to case in Mac Roman. Both fetches pass 256 as the copy limit,
 * so the buffer needs that many bytes.
 */
#include "core/strings_by_number.h"

#include <string>

#include "core/strings.h"
#include "host/resources/resources.h"

namespace {

// Upper-case Mac Roman letters above 0x7f and their lower-case forms.
constexpr unsigned char kMacRomanCasePairs[][2] = {
    {0x80, 0x8a}, {0x81, 0x8c}, {0x82, 0x8d}, {0x83, 0x8e}, {0x84, 0x96}, {0x85, 0x9a}, {0x86, 0x9f},
    {0xae, 0xbe}, {0xaf, 0xbf}, {0xcb, 0x88}, {0xcc, 0x8b}, {0xcd, 0x9b}, {0xce, 0xcf}, {0xd9, 0xd8},
    {0xe5, 0x89}, {0xe6, 0x90}, {0xe7, 0x87}, {0xe8, 0x91}, {0xe9, 0x8f}, {0xea, 0x92}, {0xeb, 0x94},
    {0xec, 0x95}, {0xed, 0x93}, {0xee, 0x97}, {0xef, 0x99}, {0xf1, 0x98}, {0xf2, 0x9c}, {0xf3, 0x9e},
    {0xf4, 0x9d}};

// ASCII letters are shifted, other bytes below 0x80 pass unchanged, and higher ones are looked up:
// 0x80 gives 0x8a, while a byte not listed as upper case returns as it is.
unsigned char lower_case(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c - 'A' + 'a');
    if (c < 0x80) return c;
    for (const auto& pair : kMacRomanCasePairs)
        if (pair[0] == c) return pair[1];
    return c;
}

} // namespace

char* st_string_get_f(char* out, int32_t id) {
    std::string text;
    // On failure out is left untouched, so the caller must check for null before reading it.
    if (!hr_string_get(id, text)) return nullptr;
    return st_str_copy_f(out, text.c_str(), 256);
}

char* st_indexed_str_get_f(int16_t list, int16_t index, char* out) {
    std::string text;
    // An empty item counts as missing; out is emptied here, so it can be read even when null is
    // returned.
    if (!hr_string_list_item_get(list, index, text) || text.empty()) {
        out[0] = 0;
        return nullptr;
    }
    return st_str_copy_f(out, text.c_str(), 256);
}

int16_t st_str_list_count_get_f(int16_t list) { return static_cast<int16_t>(hr_string_list_count(list)); }

bool st_str_equal_ignore_case_f(const char* a, const char* b) {
    for (;; ++a, ++b) {
        // Testing for a difference first also stops at unequal lengths: "Ab" against "abc"
        // compares 0 with 'c' and returns false, before either pointer passes its terminator.
        if (lower_case(static_cast<unsigned char>(*a)) != lower_case(static_cast<unsigned char>(*b))) return false;
        if (*a == 0) return true;
    }
}
