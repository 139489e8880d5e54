/*
 * Splits script text into lines, cuts the lines into comma-separated items, and turns items into
 * keyword numbers, selection words or numeric values; the other direction appends numbers to a
 * string. A reader passes each offset returned by scf_line_next_f back in as the next start, then
 * takes items straight from the line or through an SCF_ITEMS index. Keyword and selection lookups
 * use the English lists whichever resource module is current, so a filled SCF_KEYWORDS table can
 * serve later searches without another module switch. Items have no quoting, so a comma cannot be
 * part of one except in the last slot of a full index.
 */
#include "script/script_format.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "core/strings.h"
#include "core/strings_by_number.h"

namespace {

// Makes the English module current for its lifetime.
class english_resources {
public:
    english_resources() : saved_(rm_resource_module_current_get_f()) {
        rm_resource_module_current_set(rm_resource_module_english_get_f());
    }
    ~english_resources() { rm_resource_module_current_set(saved_); }
    // A copy would put the saved module back a second time, possibly undoing a later change.
    english_resources(const english_resources&) = delete;
    english_resources& operator=(const english_resources&) = delete;

private:
    int32_t saved_;
};

bool blank_f(char c) { return c == ' ' || c == '\t'; }

// The item between start and end, trimmed, into out (256 bytes).
char* item_copy(const char* start, const char* end, char* out) {
    while (start < end && blank_f(*start)) ++start;
    while (end > start && (blank_f(end[-1]) || end[-1] == '\r')) --end;
    // Longer items are cut silently to leave room for the terminator.
    const size_t size = std::min<size_t>(size_t(end - start), SCF_ITEM_SIZE - 1);
    std::memcpy(out, start, size);
    out[size] = 0;
    return out;
}

} // namespace

void scf_keywords_get(SCF_KEYWORDS* out) {
    english_resources english;
    for (int16_t k = 0; k < SCF_KEYWORD_COUNT; ++k) st_indexed_str_get_f(SCF_KEYWORD_LIST, k, out->text[k]);
}

// The lowest matching index wins; an empty item answers -1.
int16_t scf_keyword_find_f(const SCF_KEYWORDS* keywords, const char* item) {
    if (!item[0]) return -1;
    for (int16_t k = 0; k < SCF_KEYWORD_COUNT; ++k)
        if (keywords->text[k][0] && st_str_equal_ignore_case_f(keywords->text[k], item)) return k;
    return -1;
}

int16_t scf_selection_word_find_f(const char* item) {
    if (!item[0]) return -1;
    english_resources english;
    return str_str_list_search_f(SCF_SELECTION_LIST, item);
}

char scf_comment_mark_get_f() {
    char text[SCF_ITEM_SIZE];
    st_indexed_str_get_f(SCF_KEYWORD_LIST, SCF_KEYWORD_COMMENT, text);
    return text[0];
}

// CR, LF and CR LF each end one line, so "a\r\nb" read from 0 gives "a" and returns 3. An overlong
// line or one holding a zero byte sets refused, yet the offset still moves past it and reading can
// go on. At the end of the text the offset comes back unchanged, so the caller must stop there.
// The line buffer needs SCF_LINE_LENGTH + 1 bytes.
int32_t scf_line_next_f(const char* text, int32_t length, int32_t at, char* line, bool* refused) {
    int32_t end = at;
    while (end < length && text[end] != '\r' && text[end] != '\n') ++end;
    const int32_t size = end - at;
    *refused = size > SCF_LINE_LENGTH || std::memchr(text + at, 0, size_t(size));
    const int32_t kept = size > SCF_LINE_LENGTH ? SCF_LINE_LENGTH : size;
    std::memcpy(line, text + at, size_t(kept));
    line[kept] = 0;
    if (end < length && text[end] == '\r') ++end;
    if (end < length && text[end] == '\n') ++end;
    return end;
}

char* scf_item_get_f(const char* line, int16_t n, char* out) {
    const char* start = line;
    for (int16_t i = 0; i < n; ++i) {
        start = std::strchr(start, ',');
        if (!start) {
            out[0] = 0;
            return out;
        }
        ++start;
    }
    const char* end = std::strchr(start, ',');
    if (!end) end = start + std::strlen(start);
    return item_copy(start, end, out);
}

// Only offsets are stored and the line is not copied, so it must outlive the index. An empty line
// counts as one empty item. Once the slots are used up, the last item keeps the remaining commas.
void scf_items_split(const char* line, SCF_ITEMS* out) {
    out->line = line;
    int16_t n = 0;
    int32_t i = 0;
    out->start[0] = 0;
    for (; line[i]; ++i)
        if (line[i] == ',' && n < SCF_ITEMS_MAX - 1) {
            out->end[n] = i;
            out->start[++n] = i + 1;
        }
    out->end[n] = i;
    out->count = int16_t(n + 1);
}

char* scf_items_item_get_f(const SCF_ITEMS* items, int16_t n, char* out) {
    if (n < 0 || n >= items->count) {
        out[0] = 0;
        return out;
    }
    return item_copy(items->line + items->start[n], items->line + items->end[n], out);
}

bool scf_number_parse_f(const char* item, double* out) {
    const char* end = item + std::strlen(item);
    const char* first = item;
    // from_chars takes no '+'; a sign before another sign stays refused.
    if (*first == '+' && first + 1 < end && first[1] != '-' && first[1] != '+') ++first;
    double value = 0;
    const auto [at, error] = std::from_chars(first, end, value, std::chars_format::general);
    // Trailing characters, overflow and the spellings of infinity and NaN that from_chars accepts
    // are refused, leaving out untouched.
    if (error != std::errc() || at != end || !std::isfinite(value)) return false;
    *out = value;
    return true;
}

bool scf_whole_number_parse_f(const char* item, int32_t* out) {
    const char* end = item + std::strlen(item);
    for (const char* c = item; c < end; ++c)
        if (*c < '0' || *c > '9') return false;
    int32_t value = 0;
    // An empty item passes and gives 0.
    if (item != end) {
        const auto [at, error] = std::from_chars(item, end, value);
        if (error != std::errc() || at != end) return false;
    }
    *out = value;
    return true;
}

// Writes up to six significant digits and returns the position after the last character, with no
// terminator. For 12.25 the exponent is 1, scaling by 1e4 gives 122500, and dropping trailing
// zeros leaves "12.25".
char* scf_number_format(char* out, double value) {
    // The common case, a float's value written without an exponent, is done here with whole
    // numbers; anything else (an exponent, a double's value, a tie to round) by the library.
    static constexpr double kTens[] = {1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    const double size = std::fabs(value);
    // The range tests come first so that the conversion to float cannot overflow.
    if (size >= 1e-4 && size < 1e6 && double(float(value)) == value) {
        int exponent = -4; // of the leading digit
        while (size >= kTens[exponent + 5]) ++exponent;
        // A float's 24 bits times 10^k (k <= 9, 5^k below 2^21) fit a double's 53: exact.
        const double scaled = size * kTens[9 - exponent];
        const double whole = std::floor(scaled);
        if (scaled - whole != 0.5) {
            uint32_t digits = uint32_t(whole) + (scaled - whole > 0.5 ? 1u : 0u);
            // Rounding can carry into a seventh digit: the float just below 10 scales to about
            // 999999.9, becomes 1000000, and is written as "10".
            if (digits == 1000000) {
                digits = 100000;
                ++exponent;
            }
            // A carry up to 1e6 needs an exponent, so it falls through to the library.
            if (exponent < 6) {
                char d[6];
                for (int i = 5; i >= 0; --i, digits /= 10) d[i] = char('0' + digits % 10);
                int significant = 6;
                while (significant > 1 && d[significant - 1] == '0') --significant;
                if (value < 0) *out++ = '-';
                if (exponent >= 0) {
                    for (int i = 0; i <= exponent; ++i) *out++ = d[i];
                    if (significant > exponent + 1) *out++ = '.';
                    for (int i = exponent + 1; i < significant; ++i) *out++ = d[i];
                } else {
                    *out++ = '0';
                    *out++ = '.';
                    for (int i = -1; i > exponent; --i) *out++ = '0';
                    for (int i = 0; i < significant; ++i) *out++ = d[i];
                }
                return out;
            }
        }
    }
    return std::to_chars(out, out + SCF_NUMBER_SIZE, value, std::chars_format::general, 6).ptr;
}

void scf_number_append(std::string& out, double value) {
    char text[SCF_NUMBER_SIZE];
    out.append(text, scf_number_format(text, value));
}
