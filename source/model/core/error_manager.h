// The error stack, the per-manager error tables, the log file and the debugging aids.
// Errors are never thrown: an operation records one here and returns; callers test
// em_error_occurred_f(), and the main loop shows the first error and resets the stack.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/types.h"

constexpr int16_t EM_STACK_SIZE = 10;
constexpr int16_t EM_MESSAGE_LENGTH = 200;

// Managers (the subsystem that reported an error); each has an error table.
enum : int16_t {
    EM_MANAGER_PLATFORM = 0,
    EM_MANAGER_UNIX = 1,
    EM_MANAGER_C = 2,
    EM_MANAGER_ERROR = 3,
    EM_MANAGER_MEMORY = 4,
    EM_MANAGER_FILE = 5,
    EM_MANAGER_RESOURCE = 6,
    EM_MANAGER_DIALOG = 7,
    EM_MANAGER_GRAPHICS = 8,
    EM_MANAGER_DOCUMENT = 9,
    EM_MANAGER_WINDOW = 10,
    EM_MANAGER_VIEW_WINDOW = 11,
    EM_MANAGER_VIEW_ITEM = 12,
    EM_MANAGER_SKELETON = 13,
};

// Codes of the error manager's own table.
enum : int32_t {
    EM_ERROR_GENERAL = 1,
    EM_ERROR_BAD_MANAGER = 2,
    EM_ERROR_SILENT = 3,
    EM_ERROR_USER_CANCELLED = 4,
};

#pragma pack(push, 2)
struct EM_ERROR_STACK_TYPE {
    int32_t code;
    int16_t manager;
    int16_t level;
    uint8_t show_user;
    uint8_t reserved;
    char message[EM_MESSAGE_LENGTH];
};

// One row of an error table; a row whose level is -2 ends the table and serves every
// code the table does not list.
struct ET_ERROR_TABLE_ENTRY_TYPE {
    int32_t code;
    int16_t user_index;  // message index at user level 1
    int16_t other_index; // message index at every other level
    int16_t third_index; // kept from the original tables; nothing reads it
    int16_t level;
    uint8_t show_user;
};
#pragma pack(pop)
static_assert(sizeof(EM_ERROR_STACK_TYPE) == 210);
static_assert(offsetof(EM_ERROR_STACK_TYPE, manager) == 4);
static_assert(offsetof(EM_ERROR_STACK_TYPE, show_user) == 8);
static_assert(offsetof(EM_ERROR_STACK_TYPE, message) == 10);
static_assert(sizeof(ET_ERROR_TABLE_ENTRY_TYPE) == 14);

constexpr int16_t ET_NO_MESSAGE = -2;    // the error has no message
constexpr int16_t ET_CODE_IS_INDEX = -3; // the code itself is the message index
constexpr int16_t ET_END_LEVEL = -2;

struct ET_ERROR_TABLE_DIRECTORY_ENTRY_TYPE {
    const ET_ERROR_TABLE_ENTRY_TYPE* table;
    int16_t base_list; // messages at user level 1 from this list, others from the next
};

extern EM_ERROR_STACK_TYPE em_error_stack[EM_STACK_SIZE];
extern int16_t em_number_of_errors;
extern int16_t em_error_action_number;
extern char em_error_action_object_str[256];
extern bool em_call_debug_string;
extern const ET_ERROR_TABLE_DIRECTORY_ENTRY_TYPE et_error_table_directory[14];

// Records an error of `manager` from its table; the extra arguments fill its message. The
// manager (a short) is taken as an int: va_start needs a parameter that is not promoted.
void em_error_report(int32_t code, int32_t manager, ...);
// Records code 1 of manager 1, level 1, shown, with the message formatted from `format`.
void em_error_report_with_string(const char* format, ...);
// Records code `index` of manager `list` with item `index` of string list `list` as format;
// `list` (a short) is taken as an int for the same reason.
void em_error_report_with_indexed_string(int32_t index, int32_t list, ...);
// Formats string resource `id` (else 15035, else a fixed text) as code 1 of manager 1.
void em_error_report_with_string_resource(int32_t id, ...);

bool em_error_occurred_f();
int16_t em_error_count_get_f();
// Sets the count back to a saved value, dropping the records added since.
void em_error_count_set(int16_t n);
// The first (or latest) record's code, manager and level; false (outputs untouched) when empty.
bool em_error_first_get(int32_t* code, int16_t* manager, int16_t* level);
bool em_error_get(int32_t* code, int16_t* manager, int16_t* level);
// The latest record's level (9 when empty), and its level and show flag.
int16_t em_error_level_get_f();
void em_error_level_set(int16_t level);
boolean em_error_show_user_get();
void em_error_show_user_set(boolean show);
// True when the first record is the user's cancel (code 4 of manager 3).
bool em_user_cancelled_f();
// Copies the first record's message (at most length - 1 characters); empty when none.
void em_error_message_get(char* out, int16_t length);
// Puts text (cut to fit) in place of the first record's message, the one the user is shown;
// its code, manager, level and show flag stay. Nothing when the stack is empty.
void em_error_message_set(const char* text);
void em_error_action_set(int16_t action);
void em_error_action_object_set(const char* object);
// Empties the stack and clears the action.
void em_error_reset();
// First start-up step: resets the stack; returns the error state.
bool em_error_mgr_initialize_e();

// The errors of the first of several attempts to fail with any (readers tried in turn on one
// file), set aside while the others try, each on an empty stack: a later attempt's silent
// refusal, or its own failure, cannot wipe or overwrite them.
class em_first_failure_class {
public:
    // Keeps the stack's records when none are kept yet, then empties the stack.
    void take();
    // Puts the kept records back on the stack (replacing what is there); nothing when none.
    void give_back() const;

private:
    EM_ERROR_STACK_TYPE stack_[EM_STACK_SIZE]{};
    int16_t count_ = 0;
};

// Appends one formatted line of text (Mac Roman, as every text of the program) to the log
// file in UTF-8 and flushes it. A log that cannot be opened is silently skipped; the next
// call tries again.
void em_log_printf(const char* format, ...);
// The log file's path: "ZV log 2" in the program's folder of the XDG state directory.
const char* em_log_path_get_f();
// Closes the log (it reopens on the next line).
void em_log_close();
// A debug message: to the log when the log switch is on, to a debug alert in debug mode.
void em_debug_printf(const char* format, ...);

// Scaffolding for callers and plug-ins; does nothing.
void scaf_debug_alert(const char* text);
void scaf_debug_print(const char* format, ...);
void scaf_print_assert_string(...);
void scaf_print_trace_string(...);
int32_t scaf_assert_action_f(const char* text, int32_t action);
void scaf_set_print_action(int32_t action);
extern bool scaf_traceflag;

// While scaf_traceflag is set, prints "Enter name" when made and "Leave name" when destroyed.
class scaf_trace_class {
public:
    explicit scaf_trace_class(const char* name);
    ~scaf_trace_class();
    scaf_trace_class(const scaf_trace_class&) = delete;
    scaf_trace_class& operator=(const scaf_trace_class&) = delete;

private:
    const char* name_;
};
