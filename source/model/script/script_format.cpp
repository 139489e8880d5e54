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
    english_resources(const english_resources&) = delete;
    english_resources& operator=(const english_resources&) = delete;

private:
    int32_t saved_;
};

bool blank_f(char c) { return c == ' ' || c == '\t'; }

} // namespace

void scf_keywords_get(SCF_KEYWORDS* out) {
    english_resources english;
    for (int16_t k = 0; k < SCF_KEYWORD_COUNT; ++k) st_indexed_str_get_f(SCF_KEYWORD_LIST, k, out->text[k]);
}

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

int32_t scf_line_next_f(const char* text, int32_t length, int32_t at, char* line, bool* too_long) {
    int32_t end = at;
    while (end < length && text[end] != '\r' && text[end] != '\n') ++end;
    const int32_t size = end - at;
    *too_long = size > SCF_LINE_LENGTH;
    const int32_t kept = *too_long ? SCF_LINE_LENGTH : size;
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
    while (start < end && blank_f(*start)) ++start;
    while (end > start && (blank_f(end[-1]) || end[-1] == '\r')) --end;
    const size_t size = std::min<size_t>(size_t(end - start), SCF_ITEM_SIZE - 1);
    std::memcpy(out, start, size);
    out[size] = 0;
    return out;
}

bool scf_number_parse_f(const char* item, double* out) {
    const char* end = item + std::strlen(item);
    const char* first = item;
    // from_chars takes no '+'; a sign before another sign stays refused.
    if (*first == '+' && first + 1 < end && first[1] != '-' && first[1] != '+') ++first;
    double value = 0;
    const auto [at, error] = std::from_chars(first, end, value, std::chars_format::general);
    if (error != std::errc() || at != end || !std::isfinite(value)) return false;
    *out = value;
    return true;
}

bool scf_whole_number_parse_f(const char* item, int32_t* out) {
    const char* end = item + std::strlen(item);
    for (const char* c = item; c < end; ++c)
        if (*c < '0' || *c > '9') return false;
    int32_t value = 0;
    if (item != end) {
        const auto [at, error] = std::from_chars(item, end, value);
        if (error != std::errc() || at != end) return false;
    }
    *out = value;
    return true;
}

void scf_number_append(std::string& out, double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    out.append(text, result.ptr);
}
