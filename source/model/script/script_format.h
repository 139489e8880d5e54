// The script text both sides agree on: lines ended by CR, LF or the end of the text, at most
// 255 characters; items separated by commas and trimmed; keywords and selection words taken
// from the English string lists 2960 and 2961 whatever the user's language; frames counted
// from 1 in the text; real numbers written as "%g" in the C locale and read whole, finite only.
#pragma once

#include <cstdint>
#include <string>

#include "core/types.h"

constexpr int32_t SCF_FORMAT = fourcc(".scp");
constexpr char SCF_FORMAT_NAME[] = "Script";
constexpr int16_t SCF_ICON = 415;
constexpr int32_t SCF_TYPE = fourcc("TEXT");
constexpr int16_t SCF_ERROR_LIST = 2950;     // the script error messages, by code
constexpr int16_t SCF_KEYWORD_LIST = 2960;   // the keywords, by number
constexpr int16_t SCF_SELECTION_LIST = 2961; // the selection words, by number
constexpr int16_t SCF_ALERT = 2950;
constexpr int16_t SCF_LINE_LENGTH = 255;
constexpr int16_t SCF_ITEM_SIZE = 256;

// Keyword numbers (items of list 2960).
enum : int16_t {
    SCF_KEYWORD_COMMENT = 0,
    SCF_KEYWORD_SHAPE = 1,
    SCF_KEYWORD_LOCATION = 2,
    SCF_KEYWORD_ALTITUDE = 3,
    SCF_KEYWORD_FACING = 4,
    SCF_KEYWORD_OPEN = 5,
    SCF_KEYWORD_SELECT = 6,
    SCF_KEYWORD_ORIENTATION = 7,
    SCF_KEYWORD_DANCER = 8,
    SCF_KEYWORD_FIGURE = 9,
    SCF_KEYWORD_FRAME_RATE = 10,
    SCF_KEYWORD_NEW_DANCE = 11,
    SCF_KEYWORD_ROTATE = 12,
    SCF_KEYWORD_ANGLES = 13,
    SCF_KEYWORD_COUNT = 14,
};

// Selection words (items of list 2961).
enum : int16_t {
    SCF_SELECT_ALL = 0,
    SCF_SELECT_NONE = 1,
    SCF_SELECT_ANCESTORS = 2,
    SCF_SELECT_DESCENDANTS = 3,
    SCF_SELECT_PARENTS = 4,
    SCF_SELECT_FIRST_CHILDREN = 5,
    SCF_SELECT_NEXT_SIBLINGS = 6,
    SCF_SELECT_MIRRORS = 7,
    SCF_SELECT_COUNT = 8,
};

// The keyword texts in English, read once.
struct SCF_KEYWORDS {
    char text[SCF_KEYWORD_COUNT][SCF_ITEM_SIZE];
};

// Fills the keywords from list 2960 of the English resources (the current module restored).
void scf_keywords_get(SCF_KEYWORDS* out);
// The keyword an item is (whole text, case ignored, first match); -1 when none.
int16_t scf_keyword_find_f(const SCF_KEYWORDS* keywords, const char* item);
// The selection word an item is (English list 2961, case ignored); -1 when none.
int16_t scf_selection_word_find_f(const char* item);
// The first character of keyword 0 in the current language (the comment mark); 0 when none.
char scf_comment_mark_get_f();

// The line starting at `at` of a text of `length` bytes into line (256 bytes): its first 255
// characters, *refused set when it held more or holds a NUL byte (a damaged file: the line
// would run cut short). Returns where the next line starts (past its CR, LF, or CR LF);
// `length` when it was the last.
int32_t scf_line_next_f(const char* text, int32_t length, int32_t at, char* line, bool* refused);
// Item n (from 0) of a line, trimmed (spaces and tabs before, spaces, tabs and CR after), into
// out (256 bytes); empty when the line has fewer items. Returns out.
char* scf_item_get_f(const char* line, int16_t n, char* out);
// A line's items found in one pass, for a reader that takes several of them: where each starts
// and ends in the line (untrimmed), the line itself kept by the caller.
constexpr int16_t SCF_ITEMS_MAX = SCF_ITEM_SIZE; // a 255-character line holds at most 256
struct SCF_ITEMS {
    const char* line;
    int16_t count;
    int32_t start[SCF_ITEMS_MAX];
    int32_t end[SCF_ITEMS_MAX];
};
void scf_items_split(const char* line, SCF_ITEMS* out);
// Item n of a split line, as scf_item_get_f gives it.
char* scf_items_item_get_f(const SCF_ITEMS* items, int16_t n, char* out);
// The item read whole as a decimal real (optional sign, digits, point, exponent); false for an
// empty item, trailing text, "nan", "inf" and values out of range (out untouched).
bool scf_number_parse_f(const char* item, double* out);
// The item as decimal digits only (empty reads 0); false for anything else or a value past
// 2147483647 (out untouched).
bool scf_whole_number_parse_f(const char* item, int32_t* out);

// Writes the value as "%g" does in the C locale (six significant digits), whatever the locale,
// into out (SCF_NUMBER_SIZE bytes at least); returns the end of what it wrote (no NUL).
constexpr int32_t SCF_NUMBER_SIZE = 32;
char* scf_number_format(char* out, double value);
// Appends the value as scf_number_format writes it.
void scf_number_append(std::string& out, double value);
