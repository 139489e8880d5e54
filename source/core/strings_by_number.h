// Texts by number: string resources and items of numbered string lists, read from the
// program's resources. Items of a list count from 0.
#pragma once

#include <cstdint>

// Copies string resource `id` into out (256 bytes of room); null when missing (out untouched).
char* st_string_get_f(char* out, int32_t id);
// Copies item `index` of string list `list` into out; null when the item is empty or
// missing (out then holds the empty text).
char* st_indexed_str_get_f(int16_t list, int16_t index, char* out);
// Number of items of the string list, 0 when missing.
int16_t st_str_list_count_get_f(int16_t list);
// Equal when letter case is ignored (Mac Roman letters, accented ones too); diacritical
// marks count.
bool st_str_equal_ignore_case_f(const char* a, const char* b);
