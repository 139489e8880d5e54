/*
 * Turns the text of dialog fields into numbers and back, with range checks and up-down steps. The
 * text is the source: each validity check parses it afresh, and for floats a successful parse also
 * refreshes current_, from which a step starts. Stepping therefore validates first, then computes
 * the next number, writes it back as text and tells the parent. Key filtering only narrows what
 * can be typed; the parsers decide whether the whole text is a number.
 */
#include "view_framework/numeric_edits.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/strings_by_number.h"

namespace {

constexpr int16_t kNumberReadSize = 256;

// The text's number when the whole text (spaces around it aside) is one; false otherwise,
// with the leading number read (0 when none) in value.
bool numeric_double_parse_f(const char* text, double* value) {
    *value = 0.0;
    // Refusing other characters up front keeps strtod from accepting hexadecimal, "inf" or "nan".
    // Such a text leaves value at 0 without being read.
    for (const char* c = text; *c; ++c)
        if (!std::strchr("0123456789+-.eE ", *c)) return false;
    char* end = nullptr;
    *value = std::strtod(text, &end);
    // No number was found, as in an empty text or a lone sign. A text such as "1 2" gets past
    // this, stops at the 2 and fails below with value 1.
    if (end == text) return false;
    while (*end == ' ') ++end;
    // The finite test turns away numbers too large for a double, such as 1e999.
    return *end == 0 && std::isfinite(*value);
}

// Accepts an optional sign directly followed by decimal digits, with spaces allowed only around
// the whole. The value is written only on success, so the caller must initialise it.
bool numeric_long_parse_f(const char* text, int32_t* value) {
    const char* c = text;
    while (*c == ' ') ++c;
    const bool negative = *c == '-';
    if (*c == '-' || *c == '+') ++c;
    if (*c < '0' || *c > '9') return false;
    int64_t n = 0;
    for (; *c >= '0' && *c <= '9'; ++c) {
        n = n * 10 + (*c - '0');
        // One more than INT32_MAX is let through because -2147483648 needs that magnitude before
        // its sign is applied; the final test refuses it when positive. Checking at each digit
        // also keeps the 64-bit sum from overflowing.
        if (n > int64_t(INT32_MAX) + 1) return false;
    }
    while (*c == ' ') ++c;
    if (negative) n = -n;
    if (*c || n > INT32_MAX || n < INT32_MIN) return false;
    *value = int32_t(n);
    return true;
}

// A range edge as shown with the decimals and read back; its text in `shown`.
double numeric_shown_f(double edge, int16_t digits, char* shown) {
    st_double_to_str_f(&edge, 1, digits, shown);
    double back = 0.0;
    numeric_double_parse_f(shown, &back);
    return back;
}

bool numeric_letter_f(int32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Top and bottom move together, so the height is unchanged.
void numeric_rect_up(gm_2d_rect_type* rect) {
    rect->top = int16_t(rect->top - 1);
    rect->bottom = int16_t(rect->bottom - 1);
}

} // namespace

// ---- float edits ----

fte_float_edit_view_class* fte_float_edit_view_class::float_edit_view_create_f(ve_view_class* parent, int16_t id,
                                                                               int16_t top, int16_t left,
                                                                               int16_t bottom, int16_t right,
                                                                               const char* text, bool border) {
    return edit_view_create_f<fte_float_edit_view_class>(parent, id, top, left, bottom, right, text, border);
}

fte_float_edit_view_class* fte_float_edit_view_class::float_edit_view_create_from_template_f(
    ven_view_enclosure_class* enclosure, int16_t item) {
    return edit_view_create_from_template_f<fte_float_edit_view_class>(enclosure, item);
}

// The limits are in stored units. The text is neither rewritten nor checked here; the new range
// counts from the next float_get_f.
void fte_float_edit_view_class::range_set(float minimum, float maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
}

bool fte_float_edit_view_class::float_get_f(float* value) {
    char text[kNumberReadSize];
    string_get(text, kNumberReadSize);
    double s = 0.0;
    // A text that is not a number leaves current_ as it was and hands out what the parser left,
    // not divided by the units.
    if (!numeric_double_parse_f(text, &s)) {
        if (value) *value = float(s);
        return false;
    }
    bool valid = minimum_ <= s && s <= maximum_;
    if (!valid) {
        char shown[256];
        if (s > double(maximum_) * units_) {
            const double limit = numeric_shown_f(double(maximum_) * units_, digits_, shown);
            valid = s <= limit || std::strcmp(text, shown) == 0;
        } else {
            // The edge is compared as the user sees it. With units 1, 2 decimals and a minimum of
            // one third, the edge shows as 0.33; a typed 0.33 is below the exact minimum but still
            // valid.
            const double limit = numeric_shown_f(double(minimum_) * units_, digits_, shown);
            valid = s >= limit || std::strcmp(text, shown) == 0;
        }
    }
    // Back to stored units: with units 100 a typed 25 becomes 0.25. This happens for numbers out
    // of range too, so current_ may lie outside the limits.
    current_ = float(s / units_);
    if (value) *value = current_;
    return valid;
}

void fte_float_edit_view_class::float_set(float x, int16_t digits) {
    current_ = x;
    digits_ = digits;
    // The base class shows the scaled number, 25 for a stored 0.25 with units 100. The class name
    // is needed, since a plain call would recurse into this method.
    tev_text_edit_view::float_set(float(double(x) * units_), digits);
}

void fte_float_edit_view_class::dest_rect_get(gm_2d_rect_type* rect) {
    tev_text_edit_view::dest_rect_get(rect);
    numeric_rect_up(rect);
}

bool fte_float_edit_view_class::valid_key_f(int32_t character, int32_t key_code, int32_t modifiers) {
    if (!tev_text_edit_view::valid_key_f(character, key_code, modifiers)) return false;
    const int32_t c = character & 0xFF;
    // Control characters such as backspace must pass, or the text could not be edited.
    if (c < 32) return true;
    if (c == '.') return digits_ != 0;
    return (c >= '0' && c <= '9') || c == '+' || c == ',' || c == '-' || c == 'E' || c == 'e';
}

bool fte_float_edit_view_class::valid_f() { return float_get_f(nullptr); }

int32_t fte_float_edit_view_class::childs_message_f(ve_view_class*, int32_t message, intptr_t value) {
    // More than a check: it reloads current_ from the text, so a step starts from what was typed
    // and not from the last value set.
    if (!valid_f()) return 0;
    if (message == FTE_MESSAGE_STEP && value != 0) {
        // With 2 decimals a step of 1 adds 0.01 in stored units.
        const double delta = double(value) / std::pow(10.0, digits_);
        const double next = double(current_) + delta;
        // Only a step further out is refused, and then the parent hears nothing. With a maximum of
        // 1, stepping up from 1.00 changes nothing, while stepping down gives 0.99.
        if ((next > maximum_ && delta > 0) || (next < minimum_ && delta < 0)) return 0;
        float_set(float(next), digits_);
    }
    // The fraction is lost, 2.75 arriving as 2, so a parent that needs the exact value has to ask
    // the field.
    parent_message_send_f(message, int32_t(current_));
    return 0;
}

// A result of 0 may be a real zero or an invalid text; valid_f or float_get_f tells them apart.
float fte_float_edit_view_class::float_value_get_f() {
    float value = 0.0f;
    return float_get_f(&value) ? value : 0.0f;
}

float fte_float_edit_view_class::float_min_get_f() { return minimum_; }
float fte_float_edit_view_class::float_max_get_f() { return maximum_; }
void fte_float_edit_view_class::float_value_set(float x) { float_set(x, digits_); }
void fte_float_edit_view_class::float_min_set(float x) { minimum_ = x; }
void fte_float_edit_view_class::float_max_set(float x) { maximum_ = x; }

void fte_float_edit_view_class::error_message_get(char* buffer) {
    if (buffer) buffer[0] = 0;
}

// ---- long edits ----

lge_long_edit_view_class* lge_long_edit_view_class::long_edit_view_create_f(ve_view_class* parent, int16_t id,
                                                                            int16_t top, int16_t left, int16_t bottom,
                                                                            int16_t right, const char* text,
                                                                            bool border) {
    return edit_view_create_f<lge_long_edit_view_class>(parent, id, top, left, bottom, right, text, border);
}

lge_long_edit_view_class* lge_long_edit_view_class::long_edit_view_create_from_template_f(
    ven_view_enclosure_class* enclosure, int16_t item) {
    return edit_view_create_from_template_f<lge_long_edit_view_class>(enclosure, item);
}

void lge_long_edit_view_class::range_set(int32_t minimum, int32_t maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
}

bool lge_long_edit_view_class::long_get_f(int32_t* value) {
    char text[kNumberReadSize];
    string_get(text, kNumberReadSize);
    // Starts at 0 because a failed parse writes nothing, so the caller then receives 0. An
    // out-of-range number is still handed out, with false as the result.
    int32_t n = 0;
    const bool parsed = numeric_long_parse_f(text, &n);
    if (value) *value = n;
    return parsed && minimum_ <= n && n <= maximum_;
}

void lge_long_edit_view_class::value_set(int32_t n) { long_set(n); }
int32_t lge_long_edit_view_class::min_get_f() { return minimum_; }
int32_t lge_long_edit_view_class::max_get_f() { return maximum_; }

void lge_long_edit_view_class::dest_rect_get(gm_2d_rect_type* rect) {
    tev_text_edit_view::dest_rect_get(rect);
    numeric_rect_up(rect);
}

// Punctuation the base class accepts can still be typed; a text like "1.5" is refused later by
// long_get_f.
bool lge_long_edit_view_class::valid_key_f(int32_t character, int32_t key_code, int32_t modifiers) {
    return tev_text_edit_view::valid_key_f(character, key_code, modifiers) && !numeric_letter_f(character);
}

bool lge_long_edit_view_class::valid_f() { return long_get_f(nullptr); }

int32_t lge_long_edit_view_class::childs_message_f(ve_view_class*, int32_t message, intptr_t value) {
    int32_t current = 0;
    if (!long_get_f(&current)) return 0;
    // Added in 64 bits so that a step up from 2147483647 gives 2147483648 and is refused by the
    // range test, where a 32-bit sum would overflow.
    const int64_t next = int64_t(current) + int64_t(value);
    if ((next > maximum_ && value > 0) || (next < minimum_ && value < 0)) return 0;
    value_set(int32_t(next));
    // Unlike the float field, this passes on the step and not the new number. A value of 0
    // rewrites the same number and still reaches the parent.
    parent_message_send_f(message, value);
    return 0;
}
