/*
 * Formats, copies, shortens, splits and trims C strings in buffers the caller supplies, and moves
 * text to and from handles. Formatted and grouped text passes through st_str_copy_f, which cuts
 * between whole characters with whole_prefix and clears the rest of the buffer. Functions without
 * a length parameter rely on the caller for enough room.
 */
#include "core/strings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/memory_manager.h"
#include "core/strings_by_number.h"
#include "host/resources/resources.h"

namespace {

// Our "long" is 32 bits while the C library's is 64: drop the 'l' of integer conversions so
// the texts keep their classic placeholders and still read the arguments callers pass.
void narrow_long_conversions(const char* format, char* out, size_t room) {
    size_t o = 0;
    for (const char* p = format; *p && o + 1 < room;) {
        if (*p != '%') {
            out[o++] = *p++;
            continue;
        }
        // "%5ld" becomes "%5d". A "%%" is copied as a pair, so the "ld" in "%%ld" stays plain
        // text, and "%lld" passes unchanged.
        out[o++] = *p++;
        if (*p == '%') {
            if (o + 1 < room) out[o++] = *p++;
            continue;
        }
        while (*p && std::strchr("-+ #0123456789.*", *p) && o + 1 < room) out[o++] = *p++;
        if (p[0] == 'l' && p[1] && std::strchr("diouxX", p[1])) ++p;
    }
    out[o] = 0;
}

// Where a cut at most n bytes into text falls between whole characters: a wide character that
// the cut would split goes whole.
size_t whole_prefix(const char* text, size_t n) {
    // The nearest marker in the five bytes before the cut decides. If a character starting at 8
    // takes 4 bytes, a cut at 10 moves back to 8, while a cut at 12 stays.
    for (size_t back = 1; back <= 5 && back <= n; ++back) {
        const size_t start = n - back;
        if (text[start] == HR_TEXT_WIDE)
            return start + hr_text_char_size(text + start, strnlen(text + start, 6)) > n ? start : n;
    }
    return n;
}

} // namespace

char* st_vnprintf_f(char* out, int16_t length, const char* format, va_list arguments) {
    if (!out || length < 1) return out;
    // Both passes work in 1024 bytes, so the result holds at most 1023 characters even when length
    // is larger.
    char fixed[1024];
    narrow_long_conversions(format ? format : "", fixed, sizeof fixed);
    char text[1024];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::vsnprintf(text, sizeof text, fixed, arguments);
#pragma GCC diagnostic pop
    return st_str_copy_f(out, text, length);
}

char* st_nprintf_f(char* out, int16_t length, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    st_vnprintf_f(out, length, format, arguments);
    va_end(arguments);
    return out;
}

char* st_str_copy_f(char* out, const char* text, int16_t length) {
    if (!out || length < 1) return out;
    size_t n = text ? strnlen(text, static_cast<size_t>(length - 1)) : 0;
    // Only a text that goes on past n was cut; one that fits exactly is left whole.
    if (n > 0 && text[n] != 0) n = whole_prefix(text, n);
    if (n) std::memmove(out, text, n);
    // Clears everything up to length, not just one terminator, so length must not exceed the real
    // size of out.
    std::memset(out + n, 0, static_cast<size_t>(length) - n);
    return out;
}

char* st_str_middle_shorten_f(char* out, const char* text, int16_t characters) {
    constexpr char ELLIPSIS = static_cast<char>(0xC9);
    // Counts bytes, with a minimum of 3, so out needs room for at least 4 with the terminator.
    const size_t keep = static_cast<size_t>(std::max<int16_t>(characters, 3));
    const size_t length = text ? std::strlen(text) : 0;
    if (length <= keep) return st_str_copy_f(out, text, static_cast<int16_t>(keep + 1));
    // Both parts keep whole characters: a wide character at a cut goes.
    const size_t head = whole_prefix(text, (keep - 1) / 2);
    // With 20 bytes cut to 10, the head keeps 4, the ellipsis takes 1 and the tail starts at 15
    // with 5. The loop below moves the start forward while it lies inside a wide character.
    size_t from = length - (keep - 1 - (keep - 1) / 2);
    while (from < length && from != whole_prefix(text, from)) ++from;
    std::memcpy(out, text, head);
    out[head] = ELLIPSIS;
    std::memcpy(out + head + 1, text + from, length - from);
    out[head + 1 + length - from] = 0;
    return out;
}

char* st_number_grouped_f(char* out, int16_t length, int32_t number) {
    // Widened to 64 bits before negating, as -2147483648 has no positive 32-bit counterpart.
    const std::string digits = std::to_string(int64_t(number) < 0 ? -int64_t(number) : int64_t(number));
    std::string grouped = number < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        // In 1234567 a comma goes in where 6 and 3 digits remain, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return st_str_copy_f(out, grouped.c_str(), length);
}

std::string st_list_join_f(const std::vector<std::string>& items, size_t room) {
    char more[256];
    if (!st_string_get_f(more, ST_STRING_LIST_MORE)) st_str_copy_f(more, " and %ld more", sizeof more);
    std::string list;
    size_t shown = 0;
    for (; shown < items.size(); ++shown) {
        const std::string longer = list.empty() ? items[shown] : list + "; " + items[shown];
        char rest[256] = "";
        if (shown + 1 < items.size()) st_nprintf_f(rest, sizeof rest, more, int32_t(items.size() - shown - 1));
        // The first item goes in whatever its size. Later ones must leave room for the note
        // counting those still left out, which is empty when the last item is tried.
        if (shown > 0 && longer.size() + std::strlen(rest) > room) break;
        list = longer;
    }
    if (shown < items.size()) {
        char rest[256];
        st_nprintf_f(rest, sizeof rest, more, int32_t(items.size() - shown));
        list += rest;
    }
    return list;
}

char* st_text_hndl_to_str_f(Handle handle, char* out, int16_t length) {
    if (!out || length < 1) return out;
    int32_t size = handle ? mm_handle_size_get_f(handle) : 0;
    if (size < 0) size = 0;
    // The handle's bytes need no terminator; one byte of out is kept for it.
    if (size > length - 1) size = length - 1;
    if (size) std::memcpy(out, *handle, static_cast<size_t>(size));
    out[size] = 0;
    return out;
}

bool st_str_to_text_hndl_e(Handle handle, const char* text) {
    // Emptied first because the next call appends. The terminator is stored too, so "abc" makes a
    // block of 4 bytes.
    if (!mm_handle_resize_f(handle, 0)) return true;
    return mm_handle_ptr_concat_e(handle, text, static_cast<int32_t>(std::strlen(text) + 1));
}

char* st_string_empty(char* out) {
    if (out) out[0] = 0;
    return out;
}

int16_t st_str_length_get_f(const char* text) { return text ? static_cast<int16_t>(std::strlen(text)) : 0; }

bool st_string_is_empty_f(const char* text) { return !text || !*text; }

bool st_str_equal_f(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

bool st_str_equal_n_f(const char* a, const char* b, int16_t n) {
    return n <= 0 || std::strncmp(a, b, static_cast<size_t>(n)) == 0;
}

// An empty text passes, while a sign or a space fails.
bool st_numeric_str_validate_f(const char* text) {
    for (; *text; ++text)
        if (*text < '0' || *text > '9') return false;
    return true;
}

char* st_str_sub_f(char* text, char from, char to) {
    for (char* p = text; *p; ++p)
        if (*p == from) *p = to;
    return text;
}

void st_str_trailing_spaces_remove(char* text) {
    size_t n = std::strlen(text);
    while (n && (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '\r')) --n;
    text[n] = 0;
}

void st_str_spaces_remove(char* text) {
    size_t skip = 0;
    while (text[skip] == ' ' || text[skip] == '\t') ++skip;
    // The extra byte moves the terminator along with the text.
    if (skip) std::memmove(text, text + skip, std::strlen(text + skip) + 1);
    st_str_trailing_spaces_remove(text);
}

// Counts separators, so "a,b,c" gives 2, which is also the index of its last item for
// str_str_item_get.
int16_t str_str_item_count_get_f(const char* text, char separator) {
    int16_t count = 0;
    for (; *text; ++text)
        if (*text == separator) ++count;
    return count;
}

void str_str_item_get(const char* text, int16_t n, char* out, char separator) {
    // n starts at 0: item 1 of "a, b,c" is " b", trimmed to "b". With too few separators out
    // becomes empty.
    for (int16_t i = 0; i < n; ++i) {
        text = std::strchr(text, separator);
        if (!text) {
            out[0] = 0;
            return;
        }
        ++text;
    }
    size_t len = 0;
    while (text[len] && text[len] != separator) ++len;
    // out must hold the item before trimming, spaces and terminator included.
    std::memmove(out, text, len);
    out[len] = 0;
    st_str_spaces_remove(out);
}

const char* st_str_line_get_f(const char* source, char* line) {
    size_t len = 0;
    while (source[len] && source[len] != '\n' && source[len] != '\r') ++len;
    std::memmove(line, source, len);
    line[len] = 0;
    const char* next = source + len;
    // At the end of the text the result points at the terminator, which tells a calling loop to
    // stop.
    if (!*next) return next;
    ++next;
    if (*next == '\n' || *next == '\r') ++next;
    return next;
}
