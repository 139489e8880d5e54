// Bounded texts: NUL-terminated byte strings in caller buffers whose size (NUL included)
// is passed as a short length. Nothing here writes past that length; every output ends in NUL.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "core/types.h"

// Formats into out (at most 1023 bytes before the cut), keeps length - 1 bytes (whole
// characters, as st_str_copy_f), pads the rest
// with NULs. "long" conversions (%ld, %lx ...) read the program's 32-bit long. Returns out.
char* st_nprintf_f(char* out, int16_t length, const char* format, ...);
// The argument-list form of st_nprintf_f.
char* st_vnprintf_f(char* out, int16_t length, const char* format, va_list arguments);
// Copies at most length - 1 bytes of text, never half a wide character (host/resources), and
// pads with NULs; returns out.
char* st_str_copy_f(char* out, const char* text, int16_t length);
// Copies the handle's bytes (at most length - 1) and a NUL into out; returns out.
char* st_text_hndl_to_str_f(Handle handle, char* out, int16_t length);
// Makes the handle hold text and its NUL; returns the error state.
bool st_str_to_text_hndl_e(Handle handle, const char* text);
// Makes out the empty text; returns it.
char* st_string_empty(char* out);

// Copies text, and when it is longer than `characters` bytes keeps its start and its end with
// an ellipsis (Mac Roman 0xC9) between them, at most `characters` bytes in all (at least 3;
// wide characters at the cuts go whole); a name
// quoted in a message so fits its box and still shows how it ends. out holds characters + 1.
char* st_str_middle_shorten_f(char* out, const char* text, int16_t characters);
// The number as a person reads it in a message, thousands grouped by commas ("-32,767"); out.
char* st_number_grouped_f(char* out, int16_t length, int32_t number);
// " and %ld more": how many items a message's list leaves out.
constexpr int32_t ST_STRING_LIST_MORE = 15196;
// The items of a message's list joined by "; ", as many as `room` bytes hold (the first always),
// then ST_STRING_LIST_MORE when some are left out; "" for none.
std::string st_list_join_f(const std::vector<std::string>& items, size_t room);

// Bytes before the NUL.
int16_t st_str_length_get_f(const char* text);
bool st_string_is_empty_f(const char* text);
// Byte-for-byte equality (case matters); the first n bytes agree.
bool st_str_equal_f(const char* a, const char* b);
bool st_str_equal_n_f(const char* a, const char* b, int16_t n);
// Every byte is '0'..'9' (the empty text passes).
bool st_numeric_str_validate_f(const char* text);

// Replaces every `from` byte by `to`; returns text.
char* st_str_sub_f(char* text, char from, char to);
// Removes blanks, tabs and carriage returns from the end.
void st_str_trailing_spaces_remove(char* text);
// Removes leading blanks and tabs, then trailing blanks, tabs and carriage returns.
void st_str_spaces_remove(char* text);

// Number of separator bytes in text.
int16_t str_str_item_count_get_f(const char* text, char separator);
// Item n (from 0) of a separated list, trimmed as st_str_spaces_remove does; empty when missing.
void str_str_item_get(const char* text, int16_t n, char* out, char separator);
// Copies the first line of source into line; returns where the next line starts (at the NUL
// when the text ended). A CR LF pair, or two line ends in a row, end one line.
const char* st_str_line_get_f(const char* source, char* line);
