// Texts by number: string resources and items of numbered string lists, read from the
// program's resources; number, date and time texts; and the resource modules (the program's
// own resources and resource files opened later, searched from the current module back).
// Items of a list count from 0. Buffers that are filled hold 256 characters unless said otherwise.
#pragma once

#include <cstdint>

#include "core/types.h"

struct FM_FILE_IDENTIFIER_TYPE;

// Copies string resource `id` into out (256 bytes of room); null when missing (out untouched).
char* st_string_get_f(char* out, int32_t id);
// The same, looked up with `module` made current for the call (the current module is restored).
char* st_string_get_from_resource_module_f(char* out, int32_t id, int32_t module);
// Copies item `index` of string list `list` into out; null when the item is empty or
// missing (out then holds the empty text).
char* st_indexed_str_get_f(int16_t list, int16_t index, char* out);
// Number of items of the string list, 0 when missing.
int16_t st_str_list_count_get_f(int16_t list);
// Index of the first item equal to text ignoring case (diacritical marks count); -1 when none.
int16_t str_str_list_search_f(int16_t list, const char* text);

// -1, 0 or 1 in sorting order: letters before their accented forms, case counting last.
int16_t st_str_compare_f(const char* a, const char* b);
// Equal when letter case is ignored (Mac Roman letters, accented ones included) and
// diacritical marks count: "Été" equals "éTÉ" but not "Ete". Null equals only null.
bool st_str_equal_ignore_case_f(const char* a, const char* b);
// The upper-case form of one Mac Roman byte (bytes without one are returned unchanged).
unsigned char st_char_upper_f(unsigned char c);

// Digits only (no sign; the empty text gives 0): out set, true. Otherwise false, out untouched.
bool st_str_to_long_f(int32_t* out, const char* text);
// The value in decimal; returns out.
char* st_long_to_str_f(int32_t value, char* out);
// Style 0 floating (`digits` significant digits, exponent form), 1 fixed (`digits` after the
// point; 0 to 17); returns out.
char* st_double_to_str_f(const double* value, char style, int16_t digits, char* out);
// The value of the text's leading decimal number; 0.0 and valid false for the empty text or one
// that does not start with a number.
double st_str_to_double_f(const char* text, bool* valid);
// The local date of `seconds` since 1904 (read as unsigned): style 0 short, 1 long, 2 abbreviated.
char* st_date_str_get_f(char* out, int32_t seconds, int16_t style);
// The local time of day of `seconds` since 1904, with or without seconds.
char* st_time_str_get_f(char* out, int32_t seconds, bool with_seconds);
// Always false.
bool st_string_is_unicode_f(const char* text, int32_t length);
// Copy at most n characters, filling the rest of the n with zeros (no terminator when the
// source is n long or longer); true.
bool st_string_unicode_to_ascii_f(const char* from, char* to, int16_t n);
bool st_string_ascii_to_unicode_f(const char* from, char* to, int16_t n);

// The English module (the program's own resources unless set) and the current module.
int32_t rm_resource_module_english_get_f();
void rm_resource_module_english_set(int32_t module);
int32_t rm_resource_module_current_get_f();
void rm_resource_module_current_set(int32_t module);
// Opens a resource file as the new current module (permission 0 read and write, 1 read only,
// 2 write only); the module, or -1 with the resource error reported (manager 0).
int32_t rm_resource_file_open_f(const FM_FILE_IDENTIFIER_TYPE* file, int16_t permission);
// The resource's data as a handle owned by the resource layer (the same handle on every call,
// refreshed), or null with -192 reported. Text resources hold their Mac Roman bytes.
Handle rm_get_resource_f(int32_t type, int16_t id);
// Removes the resource from its file and disposes its handle (kept when the removal failed).
void rm_resource_delete(int32_t type, int16_t id);
// Adds data as resource (type, id, name) to the current module and writes it out; the handle
// then belongs to the resource layer. Reports nothing; returns the error state.
bool rm_resource_add_e(Handle data, int32_t type, int16_t id, const char* name);
