#include "core/strings_by_number.h"

#include <string>

#include "core/strings.h"
#include "host/resources/resources.h"

char* st_string_get_f(char* out, int32_t id) {
    std::string text;
    if (!hr_string_get(id, text)) return nullptr;
    return st_str_copy_f(out, text.c_str(), 256);
}

char* st_indexed_str_get_f(int16_t list, int16_t index, char* out) {
    std::string text;
    if (!hr_string_list_item_get(list, index, text) || text.empty()) {
        out[0] = 0;
        return nullptr;
    }
    return st_str_copy_f(out, text.c_str(), 256);
}

int16_t st_str_list_count_get_f(int16_t list) { return static_cast<int16_t>(hr_string_list_count(list)); }

unsigned char st_char_upper_f(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    if (c < 0x80) return c;
    // Lower-case Mac Roman letters and their capitals.
    static constexpr unsigned char kPairs[][2] = {
        {0x8A, 0x80}, {0x8C, 0x81}, {0x8D, 0x82}, {0x8E, 0x83}, {0x96, 0x84}, {0x9A, 0x85}, {0x9F, 0x86},
        {0x88, 0xCB}, {0x8B, 0xCC}, {0x9B, 0xCD}, {0xCF, 0xCE}, {0xBE, 0xAE}, {0xBF, 0xAF}, {0x89, 0xE5},
        {0x90, 0xE6}, {0x87, 0xE7}, {0x91, 0xE8}, {0x8F, 0xE9}, {0x92, 0xEA}, {0x94, 0xEB}, {0x95, 0xEC},
        {0x93, 0xED}, {0x97, 0xEE}, {0x99, 0xEF}, {0x98, 0xF1}, {0x9C, 0xF2}, {0x9E, 0xF3}, {0x9D, 0xF4},
        {0xD8, 0xD9}};
    for (const auto& pair : kPairs)
        if (pair[0] == c) return pair[1];
    return c;
}

bool st_str_equal_ignore_case_f(const char* a, const char* b) {
    if (!a || !b) return a == b;
    for (;; ++a, ++b) {
        unsigned char x = st_char_upper_f(static_cast<unsigned char>(*a));
        unsigned char y = st_char_upper_f(static_cast<unsigned char>(*b));
        if (x != y) return false;
        if (!x) return true;
    }
}
