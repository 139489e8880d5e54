/*
 * Collects errors on a global stack and writes log and debug text. A report fills the slot at
 * em_number_of_errors, formats its message there and raises the count last. Table-driven reports
 * find their row through et_error_table_directory; the others bring their own text or string
 * number. Readers differ in the end they look at: the message, the cancel test and
 * em_error_first_get use the oldest record, while the level, the show flag and em_error_get use
 * the newest. The stack is shared state without locking.
 */
#include "core/error_manager.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>

#include "core/environment_state.h"
#include "core/platform_services.h"
#include "core/strings.h"
#include "core/strings_by_number.h"
#include "host/files/files.h"
#include "host/resources/resources.h"

// Only the first em_number_of_errors records count; whatever lies above them is left over from
// earlier reports.
EM_ERROR_STACK_TYPE em_error_stack[EM_STACK_SIZE];
int16_t em_number_of_errors = 0;
int16_t em_error_action_number = 0;
char em_error_action_object_str[256];
bool em_call_debug_string = false;
bool scaf_traceflag = false;

namespace {

// In an index column C stands for the reported code itself, and N leaves the record's message
// empty.
constexpr int16_t C = ET_CODE_IS_INDEX;
constexpr int16_t N = ET_NO_MESSAGE;

// Rows are {code, index at user level 1, index at other levels, unused, level, shown}.
constexpr ET_ERROR_TABLE_ENTRY_TYPE et_table_error_mgr[] = {
    {1, C, 1, 0, 100, 1}, {2, C, 2, 0, -1, 1}, {3, C, N, 0, -1, 0}, {4, C, 4, 0, -1, 0}, {0, 0, 0, 0, ET_END_LEVEL, 1}};
// With no rows before the end row, every code takes that row's level, indexes and shown flag.
constexpr ET_ERROR_TABLE_ENTRY_TYPE et_table_empty[] = {{0, 0, 0, 0, ET_END_LEVEL, 1}};
constexpr ET_ERROR_TABLE_ENTRY_TYPE et_table_resource_mgr[] = {{1, C, N, 0, 1, 0}, {0, 0, 0, 0, ET_END_LEVEL, 1}};
// Code 6 may stand before 5 because the rows are searched one by one, not by position.
constexpr ET_ERROR_TABLE_ENTRY_TYPE et_table_document[] = {
    {1, C, 1, 0, 1, 1}, {2, C, 2, 0, 1, 1}, {3, C, N, 0, 1, 1},           {4, C, N, 0, 1, 1},
    {6, C, 6, 0, 1, 1}, {5, C, 5, 0, 1, 1}, {0, C, 0, 0, ET_END_LEVEL, 1}};
constexpr ET_ERROR_TABLE_ENTRY_TYPE et_table_window_mgr[] = {
    {1, C, N, 0, 0, 1}, {2, C, 1, 0, 1, 1}, {3, C, N, 0, 1, 1}, {4, C, N, 0, 1, 1}, {0, 0, 0, 0, ET_END_LEVEL, 1}};
constexpr ET_ERROR_TABLE_ENTRY_TYPE et_table_view_window[] = {
    {1, C, 1, 0, 1, 1}, {2, C, N, 0, 1, 1}, {0, 0, 0, 0, ET_END_LEVEL, 1}};
constexpr ET_ERROR_TABLE_ENTRY_TYPE et_table_view_item[] = {
    {1, C, N, 0, 1, 1}, {2, C, N, 0, 1, 1}, {3, C, N, 0, 1, 1}, {4, C, N, 0, 1, 1}, {0, 0, 0, 0, ET_END_LEVEL, 1}};
// The end row also uses the code as index, so a code without a row still looks up the message of
// its own number.
constexpr ET_ERROR_TABLE_ENTRY_TYPE sk_error_table_skeleton[] = {{1, C, C, 0, 1, 1}, {0, C, C, 0, ET_END_LEVEL, 1}};

// The platform's error numbers that the host layers report, grouped into the messages of
// list 301. Only the user's cancel (-128) is silent. -2048: a file no movie, sound or MIDI
// reader takes, or one damaged past reading; -2015: an empty movie, which no movie file holds.
constexpr ET_ERROR_TABLE_ENTRY_TYPE tm_table_mac[] = {
    {-17, 0, 26, 0, 1, 1},    {-18, 1, 26, 0, 1, 1},    {-19, 2, 26, 0, 1, 1},        {-20, 3, 26, 0, 1, 1},
    {-23, 4, 26, 0, 1, 1},    {-27, 5, 26, 0, 1, 1},    {-33, 6, 5, 0, 1, 1},         {-34, 7, 5, 0, 1, 1},
    {-35, 8, 6, 0, 1, 1},     {-36, 9, 7, 0, 1, 1},     {-37, 10, 10, 0, 1, 1},       {-38, 11, 11, 0, 1, 1},
    {-39, 12, 12, 0, 1, 1},   {-40, 13, 12, 0, 1, 1},   {-41, 14, 8, 0, 1, 1},        {-42, 15, 13, 0, 1, 1},
    {-43, 16, 9, 0, 1, 1},    {-44, 17, 14, 0, 1, 1},   {-45, 18, 16, 0, 1, 1},       {-46, 19, 14, 0, 1, 1},
    {-47, 20, 17, 0, 1, 1},   {-48, 21, 19, 0, 1, 1},   {-49, 22, 17, 0, 1, 1},       {-50, 23, 2, 0, 1, 1},
    {-51, 24, 11, 0, 1, 1},   {-53, 25, 6, 0, 1, 1},    {-54, 26, 18, 0, 1, 1},       {-61, 27, 18, 0, 1, 1},
    {-108, 28, 3, 0, 1, 1},   {-109, 29, 4, 0, 1, 1},   {-111, 30, 4, 0, 1, 1},       {-117, 31, 3, 0, 1, 1},
    {-120, 32, 9, 0, 1, 1},   {-121, 33, 13, 0, 1, 1},  {-128, 34, 1, 0, 1, 0},       {-192, 35, 20, 0, 1, 1},
    {-193, 36, 20, 0, 1, 1},  {-194, 37, 21, 0, 1, 1},  {-196, 38, 22, 0, 1, 1},      {-199, 39, 24, 0, 1, 1},
    {-199, 40, 24, 0, 1, 1},  {-199, 41, 25, 0, 1, 1},  {-1302, 42, 27, 0, 1, 1},     {-2804, 46, 31, 0, 1, 1},
    {-5000, 43, 28, 0, 1, 1}, {-5012, 44, 29, 0, 1, 1}, {-1410, 47, 32, 0, 1, 1},     {-5101, 48, 33, 0, 1, 1},
    {-9405, 49, 34, 0, 1, 1}, {-9406, 50, 35, 0, 1, 1}, {-9407, 51, 36, 0, 1, 1},     {-9408, 52, 37, 0, 1, 1},
    {-2048, 53, 38, 0, 1, 1}, {-2015, 54, 39, 0, 1, 1}, {0, 0, 0, 0, ET_END_LEVEL, 1}};

// Prepares the next slot without counting it. On a full stack the count steps back by one, so the
// newest record is overwritten and the oldest ones, which tell the first cause, survive.
void fill(int32_t code, int16_t manager, int16_t level, uint8_t show) {
    if (em_number_of_errors >= EM_STACK_SIZE) em_number_of_errors = EM_STACK_SIZE - 1;
    EM_ERROR_STACK_TYPE& r = em_error_stack[em_number_of_errors];
    r.code = code;
    r.manager = manager;
    r.level = level;
    r.show_user = show;
    r.reserved = 0;
    r.message[0] = 0;
}

// Valid only between fill and push: after push the index names the next slot, which on a full
// stack lies past the array.
char* top_message() { return em_error_stack[em_number_of_errors].message; }

void format_top(const char* format, va_list arguments) {
    st_vnprintf_f(top_message(), EM_MESSAGE_LENGTH, format, arguments);
}

// Cannot take the count above EM_STACK_SIZE, because fill has just brought it below that.
void push() { ++em_number_of_errors; }

// Returns a reference so that em_log_printf and em_log_close open and clear the same handle.
FILE*& log_file() {
    static FILE* f = nullptr;
    return f;
}

} // namespace

// The manager number is the position here, so the order must not change. Each base list serves
// user level 1 and the list after it the other levels: manager 0 uses 300 and 301.
const ET_ERROR_TABLE_DIRECTORY_ENTRY_TYPE et_error_table_directory[14] = {
    {tm_table_mac, 300},          {et_table_empty, 450},          {et_table_empty, 500},
    {et_table_error_mgr, 150},    {et_table_empty, 350},          {et_table_error_mgr, 400},
    {et_table_resource_mgr, 550}, {et_table_resource_mgr, 250},   {et_table_empty, 950},
    {et_table_document, 700},     {et_table_window_mgr, 850},     {et_table_view_window, 750},
    {et_table_view_item, 800},    {sk_error_table_skeleton, 2700}};

// The last named parameter is 32 bits wide because va_start is undefined on a type that argument
// promotion widens, such as int16_t.
void em_error_report(int32_t code, int32_t manager_number, ...) {
    if (em_number_of_errors >= EM_STACK_SIZE) em_number_of_errors = EM_STACK_SIZE - 1;
    auto manager = static_cast<int16_t>(manager_number);
    // Tests the full number, not the narrowed one: 65536 would narrow to 0 and pass as a real
    // manager. The caller's code is replaced too.
    if (manager_number < 0 || manager_number > 13) {
        manager = EM_MANAGER_ERROR;
        code = EM_ERROR_BAD_MANAGER;
    }
    const ET_ERROR_TABLE_DIRECTORY_ENTRY_TYPE& dir = et_error_table_directory[manager];
    // The search ends at the first match, so of the three -199 rows only the first is reached. An
    // unknown code stops on the end row and takes its values.
    const ET_ERROR_TABLE_ENTRY_TYPE* entry = dir.table;
    while (entry->level != ET_END_LEVEL && entry->code != code) ++entry;
    fill(code, manager, entry->level, entry->show_user);

    bool user_level = en_user_level == 1;
    // For manager 0 and code -43, user level 1 reads message 16 of list 300; other levels read
    // message 9 of list 301.
    int16_t list = user_level ? dir.base_list : static_cast<int16_t>(dir.base_list + 1);
    int32_t index = user_level ? entry->user_index : entry->other_index;
    if (index == ET_CODE_IS_INDEX) index = code;
    // Without a message the record is still pushed, with empty text.
    if (index != ET_NO_MESSAGE) {
        char format[256];
        // The range test comes before the cast because the index can be a raw code: 65537 would
        // otherwise narrow to message 1.
        if (index >= INT16_MIN && index <= INT16_MAX &&
            st_indexed_str_get_f(list, static_cast<int16_t>(index), format)) {
            va_list arguments;
            va_start(arguments, manager_number);
            format_top(format, arguments);
            va_end(arguments);
        } else {
            // The replacement text gets the list and index, not the caller's arguments. With the
            // built-in wording, a missing message for manager 13, code 1 at user level 2 reads
            // "String list 2701 has no message 1."
            char fallback[256];
            if (!st_indexed_str_get_f(150, 1, fallback))
                st_str_copy_f(fallback, "String list %ld has no message %ld.", 256);
            st_nprintf_f(top_message(), EM_MESSAGE_LENGTH, fallback, static_cast<int32_t>(list), index);
        }
    }
    push();
}

// Bypasses the tables: every such record has code 1, EM_MANAGER_UNIX, level 1 and is marked to be
// shown.
void em_error_report_with_string(const char* format, ...) {
    fill(1, EM_MANAGER_UNIX, 1, 1);
    va_list arguments;
    va_start(arguments, format);
    format_top(format, arguments);
    va_end(arguments);
    push();
}

void em_error_report_with_indexed_string(int32_t index, int32_t list_number, ...) {
    const auto list = static_cast<int16_t>(list_number);
    // The list number goes into the manager field, so message 3 of list 700 is read back as code
    // 3, manager 700. Such a manager is no directory position. If the string is not found, the
    // message stays empty.
    fill(index, list, 1, 1);
    char format[256];
    if (index >= INT16_MIN && index <= INT16_MAX && st_indexed_str_get_f(list, static_cast<int16_t>(index), format)) {
        va_list arguments;
        va_start(arguments, list_number);
        format_top(format, arguments);
        va_end(arguments);
    }
    push();
}

void em_error_report_with_string_resource(int32_t id, ...) {
    char format[256];
    // String 15035 is the second choice and is formatted with the same arguments. When both fail,
    // the call below pushes its own record, hence the return before fill.
    if (!st_string_get_f(format, id) && !st_string_get_f(format, 15035)) {
        em_error_report_with_string("Unknown error %ld has occurred", id);
        return;
    }
    fill(1, EM_MANAGER_UNIX, 1, 1);
    va_list arguments;
    va_start(arguments, id);
    format_top(format, arguments);
    va_end(arguments);
    push();
}

bool em_error_occurred_f() { return em_number_of_errors != 0; }

int16_t em_error_count_get_f() { return em_number_of_errors; }

// Lowering the count drops the newest records; raising it brings back whatever the slots still
// hold.
void em_error_count_set(int16_t n) {
    if (n < 0) n = 0;
    if (n > EM_STACK_SIZE) n = EM_STACK_SIZE;
    em_number_of_errors = n;
}

// Saves the stack only the first time it finds errors; later ones are dropped, since the live
// count is cleared on every call.
void em_first_failure_class::take() {
    if (count_ == 0 && em_number_of_errors != 0) {
        count_ = em_number_of_errors;
        std::copy(std::begin(em_error_stack), std::end(em_error_stack), std::begin(stack_));
    }
    em_number_of_errors = 0;
}

// Replaces anything reported since with the saved records. With nothing saved, the live stack
// stays as it is.
void em_first_failure_class::give_back() const {
    if (count_ == 0) return;
    std::copy(std::begin(stack_), std::end(stack_), std::begin(em_error_stack));
    em_number_of_errors = count_;
}

// On an empty stack the outputs are left untouched, so callers must check the result.
bool em_error_first_get(int32_t* code, int16_t* manager, int16_t* level) {
    if (!em_number_of_errors) return false;
    *code = em_error_stack[0].code;
    *manager = em_error_stack[0].manager;
    *level = em_error_stack[0].level;
    return true;
}

bool em_error_get(int32_t* code, int16_t* manager, int16_t* level) {
    if (!em_number_of_errors) return false;
    const EM_ERROR_STACK_TYPE& r = em_error_stack[em_number_of_errors - 1];
    *code = r.code;
    *manager = r.manager;
    *level = r.level;
    return true;
}

// Answers 9 when there is no error.
int16_t em_error_level_get_f() { return em_number_of_errors ? em_error_stack[em_number_of_errors - 1].level : 9; }

void em_error_level_set(int16_t level) {
    if (em_number_of_errors) em_error_stack[em_number_of_errors - 1].level = level;
}

boolean em_error_show_user_get() { return em_number_of_errors ? em_error_stack[em_number_of_errors - 1].show_user : 0; }

void em_error_show_user_set(boolean show) {
    if (em_number_of_errors) em_error_stack[em_number_of_errors - 1].show_user = show;
}

// A cancel reported on top of an earlier error does not count. The manager is compared as well,
// because managers reuse the same small codes.
bool em_user_cancelled_f() {
    return em_number_of_errors && em_error_stack[0].code == EM_ERROR_USER_CANCELLED &&
           em_error_stack[0].manager == EM_MANAGER_ERROR;
}

void em_error_message_get(char* out, int16_t length) {
    st_str_copy_f(out, em_number_of_errors ? em_error_stack[0].message : "", length);
}

void em_error_message_set(const char* text) {
    if (em_number_of_errors) st_str_copy_f(em_error_stack[0].message, text, EM_MESSAGE_LENGTH);
}

// The action belongs to no record; it stays until replaced or em_error_reset clears it.
void em_error_action_set(int16_t action) { em_error_action_number = action; }

void em_error_action_object_set(const char* object) {
    st_str_copy_f(em_error_action_object_str, object, sizeof em_error_action_object_str);
}

// Clearing the count is enough, as fill rewrites a slot before it is counted again.
void em_error_reset() {
    em_number_of_errors = 0;
    em_error_action_number = 0;
    em_error_action_object_str[0] = 0;
}

// True would mean failure; right after the reset the answer is false.
bool em_error_mgr_initialize_e() {
    em_error_reset();
    return em_error_occurred_f();
}

// The pointer lasts only until the next call, which reassigns the static string.
const char* em_log_path_get_f() {
    static std::string path;
    path = hf_state_folder_path() + "/" + HF_STATE_FOLDER_NAME + "/ZV log 2";
    return path.c_str();
}

// Opens the log on first use, in append mode. If that fails the line is dropped and the next call
// tries again.
void em_log_printf(const char* format, ...) {
    FILE*& f = log_file();
    if (!f) {
        std::filesystem::path path = em_log_path_get_f();
        std::error_code ec;
        // The error code is ignored because a missing folder shows up as a failed fopen.
        std::filesystem::create_directories(path.parent_path(), ec);
        f = std::fopen(path.c_str(), "a");
        if (!f) return;
    }
    va_list arguments;
    va_start(arguments, format);
    char line[1024];
    st_vnprintf_f(line, sizeof line, format, arguments);
    va_end(arguments);
    std::fputs(hr_mac_roman_to_utf8(line).c_str(), f);
    std::fputc('\n', f);
    // Flushed after each line, so what was logged is not lost in the buffer if the program
    // crashes.
    std::fflush(f);
}

void em_log_close() {
    FILE*& f = log_file();
    if (f) std::fclose(f);
    // Cleared so that a later em_log_printf reopens the file instead of using a closed handle.
    f = nullptr;
}

void em_debug_printf(const char* format, ...) {
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    st_vnprintf_f(text, sizeof text, format, arguments);
    va_end(arguments);
    if (em_call_debug_string && en_debug) std::fprintf(stderr, "%s\n", text);
    // Passed as an argument, not as the format, so a percent sign in the finished text is not
    // interpreted again.
    if (en_log_file_flag) em_log_printf("%s", text);
    if (en_debug) di_debug_alert(text);
}

void scaf_debug_alert(const char*) {}
void scaf_debug_print(const char*, ...) {}
void scaf_print_assert_string(...) {}
void scaf_print_trace_string(...) {}
int32_t scaf_assert_action_f(const char*, int32_t) { return 1; }

namespace {
int32_t scaf_print_action = 0;
}

void scaf_set_print_action(int32_t action) { scaf_print_action = action; }

// Keeps the pointer, so the name must outlive the object; the destructor reads it again. The flag
// is tested separately at each end.
scaf_trace_class::scaf_trace_class(const char* name) : name_(name) {
    if (scaf_traceflag) scaf_debug_print("Enter %s\n", name_);
}

scaf_trace_class::~scaf_trace_class() {
    if (scaf_traceflag) scaf_debug_print("Leave %s\n", name_);
}
