/*
 * Exercises the error stack by making reports and then reading em_error_stack directly to see
 * which code, manager, level, show flag and message each one stored. The stack, the loaded
 * resources and the log and trace switches are global, so the fixture empties the stack around
 * each test, and a test that changes one of the others puts it back itself. Message checks mostly
 * fetch the expected text from the string lists by number, which leaves the wording free to
 * change. The last tests cover the log file and the scaffolding calls.
 */
#include "core/error_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/environment_state.h"
#include "core/strings_by_number.h"
#include "host/resources/resources.h"

namespace {

class ErrorManagerTest : public ::testing::Test {
protected:
    void SetUp() override { em_error_reset(); }
    void TearDown() override { em_error_reset(); }

    // Copies into a std::string so that EXPECT_EQ compares characters and not the addresses of two
    // char arrays.
    static std::string message_of(int index) { return em_error_stack[index].message; }
    // A missing item comes back as an empty string, so a caller that needs the item to exist has
    // to check for that separately.
    static std::string list_item(int16_t list, int16_t index) {
        char text[256];
        return st_indexed_str_get_f(list, index, text) ? text : "";
    }
};

// Codes 1 to 9 stay in slots 0 to 8. Slot 9 ends up holding 11, so a report to a full stack
// replaces the newest entry (here 10) and the original cause of a failure is never lost.
TEST_F(ErrorManagerTest, ElevenReportsKeepTheFirstNineAndTheLatest) {
    for (int32_t code = 1; code <= 11; ++code) em_error_report(code, EM_MANAGER_UNIX);
    ASSERT_EQ(em_error_count_get_f(), EM_STACK_SIZE);
    // The unary plus makes a promoted copy, so the macro binds its reference to a temporary and
    // not to the struct's field. It also makes a uint8_t print as a number in a failure message.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(+em_error_stack[i].code, i + 1);
    EXPECT_EQ(+em_error_stack[9].code, 11);
    int32_t code = 0;
    int16_t manager = -1, level = 0;
    // The first getter reads the oldest entry and em_error_get the latest, hence 1 and then 11
    // from the same stack.
    ASSERT_TRUE(em_error_first_get(&code, &manager, &level));
    EXPECT_EQ(code, 1);
    ASSERT_TRUE(em_error_get(&code, &manager, &level));
    EXPECT_EQ(code, 11);
}

// Each row gives a reported code and manager, then what the entry must hold. For example, code 7
// of manager 20 must be stored as code 2 of manager 3, with the message of list 151, item 2.
TEST_F(ErrorManagerTest, TableLookupPicksLevelShowFlagAndMessage) {
    struct Case {
        int32_t code;
        int16_t manager;
        int32_t want_code;
        int16_t want_manager;
        int16_t want_level;
        uint8_t want_show;
        int16_t list; // -1: empty message
        int16_t index;
    };
    const Case cases[] = {
        {4, 3, 4, 3, -1, 0, 151, 4},      // the user's cancel is silent
        {7, 20, 2, 3, -1, 1, 151, 2},     // an unknown manager becomes code 2 of manager 3
        {5, -1, 2, 3, -1, 1, 151, 2},     // negative manager numbers too
        {99, 9, 99, 9, -2, 1, 701, 0},    // an unlisted code takes the end row
        {1, 13, 1, 13, 1, 1, 2701, 1},    // the skeleton table's index is the code
        {3, 9, 3, 9, 1, 1, -1, 0},        // a row without a message
        {-108, 0, -108, 0, 1, 1, 301, 3}, // memory full
        {-128, 0, -128, 0, 1, 0, 301, 1}, // the system's cancel is silent
        {-43, 0, -43, 0, 1, 1, 301, 9},   // file not found
        {1, 6, 1, 6, 1, 0, -1, 0},        // resource manager's silent row
    };
    for (const Case& c : cases) {
        // Without this reset the entries would pile up and slot 0 would keep showing the first
        // row's report.
        em_error_reset();
        em_error_report(c.code, c.manager);
        SCOPED_TRACE(testing::Message() << "code " << c.code << " manager " << c.manager);
        ASSERT_EQ(em_error_count_get_f(), 1);
        EXPECT_EQ(+em_error_stack[0].code, c.want_code);
        EXPECT_EQ(+em_error_stack[0].manager, c.want_manager);
        EXPECT_EQ(+em_error_stack[0].level, c.want_level);
        EXPECT_EQ(+em_error_stack[0].show_user, c.want_show);
        EXPECT_EQ(+em_error_stack[0].reserved, 0);
        EXPECT_EQ(message_of(0), c.list < 0 ? "" : list_item(c.list, c.index));
        // Equality alone would also hold if the item were missing, since both sides would then be
        // empty. This makes sure that a real text was found.
        if (c.list >= 0) {
            EXPECT_NE(message_of(0), "");
        }
    }
}

// Looks only for a telling word in each message, so texts can be reworded as long as the word
// stays. A code that fell through to a general message would lack its word.
TEST_F(ErrorManagerTest, EachFileSystemErrorShowsItsOwnMeaning) {
    const struct {
        int32_t code;
        const char* meaning;
    } cases[] = {
        {-54, "permission"}, {-61, "permission"}, {-48, "already exists"}, {-47, "busy"},    {-43, "not be found"},
        {-120, "folder"},    {-34, "full"},       {-37, "name"},           {-40, "outside"}, {-39, "end of the file"},
        {-5000, "refused"},  {-199, "map"},       {-2048, "movie"},
    };
    for (const auto& c : cases) {
        em_error_reset();
        em_error_report(c.code, EM_MANAGER_PLATFORM);
        EXPECT_NE(message_of(0).find(c.meaning), std::string::npos) << c.code << ": " << message_of(0);
    }
}

TEST_F(ErrorManagerTest, ArgumentsAfterTheManagerFillTheMessage) {
    // These formats pair %ld with an int32_t argument, even where long is 64 bits wide, so the
    // casts keep the argument at that width.
    em_error_report(1, 5, "Walk.zva", static_cast<int32_t>(12));
    EXPECT_NE(message_of(0).find("Walk.zva"), std::string::npos) << message_of(0);
    EXPECT_NE(message_of(0).find("12"), std::string::npos) << message_of(0);
    // There is no reset in between, so this report lands in slot 1 above the first one.
    em_error_report_with_indexed_string(1, 401, "Turn.zva", static_cast<int32_t>(34));
    EXPECT_NE(message_of(1).find("Turn.zva"), std::string::npos) << message_of(1);
    EXPECT_NE(message_of(1).find("34"), std::string::npos) << message_of(1);
}

// The same cancel is reported twice, first alone and then on top of code 1 of manager 9. In the
// second case an earlier failure is the cause, so the operation doesn't count as cancelled by the
// user.
TEST_F(ErrorManagerTest, UserCancelledOnlyWhenTheFirstErrorIsTheCancel) {
    em_error_report(4, 3);
    EXPECT_TRUE(em_user_cancelled_f());
    EXPECT_EQ(em_error_show_user_get(), 0);
    em_error_reset();
    em_error_report(1, 9);
    em_error_report(4, 3);
    EXPECT_FALSE(em_user_cancelled_f());
}

TEST_F(ErrorManagerTest, LevelShowAndCountAccessors) {
    // An empty stack answers level 9 and show flag 0.
    EXPECT_EQ(em_error_level_get_f(), 9);
    EXPECT_EQ(em_error_show_user_get(), 0);
    // The value 77 serves as a marker: a getter that finds no error answers false and must leave
    // the caller's variable as it was.
    int32_t code = 77;
    int16_t manager = 77, level = 77;
    EXPECT_FALSE(em_error_first_get(&code, &manager, &level));
    EXPECT_EQ(code, 77);

    em_error_report(1, 9);
    int16_t saved = em_error_count_get_f();
    em_error_report(2, 9);
    em_error_report(6, 9);
    // The setters act on the latest entry, the third one here. Once the count goes back to 1 the
    // level reads 1 again, which shows that 42 never reached the first entry.
    em_error_level_set(42);
    em_error_show_user_set(0);
    EXPECT_EQ(em_error_level_get_f(), 42);
    EXPECT_EQ(em_error_show_user_get(), 0);
    em_error_count_set(saved);
    EXPECT_EQ(em_error_count_get_f(), 1);
    EXPECT_EQ(em_error_level_get_f(), 1);
}

TEST_F(ErrorManagerTest, MessagesAreFormattedAndCut) {
    em_error_report_with_string("file %s at %ld", "dance.zva", static_cast<int32_t>(12));
    EXPECT_EQ(message_of(0), "file dance.zva at 12");
    EXPECT_EQ(+em_error_stack[0].code, 1);
    EXPECT_EQ(+em_error_stack[0].manager, 1);

    std::string long_text(300, 'x');
    em_error_reset();
    em_error_report_with_string("%s", long_text.c_str());
    // A message keeps at most 199 characters, which with the terminator fill 200 bytes.
    EXPECT_EQ(std::strlen(em_error_stack[0].message), 199u);

    char out[8];
    // Filling the buffer with nonzero bytes means a terminator can only come from the call itself.
    // With 8 bytes, that leaves 7 characters and the zero.
    std::memset(out, 0x7f, sizeof out);
    em_error_message_get(out, sizeof out);
    EXPECT_STREQ(out, "xxxxxxx");
}

TEST_F(ErrorManagerTest, IndexedStringReportUsesListAndIndexAsManagerAndCode) {
    // The index comes first and the list second: index 1 is stored as the code and list 701 as the
    // manager.
    em_error_report_with_indexed_string(1, 701);
    EXPECT_EQ(+em_error_stack[0].code, 1);
    EXPECT_EQ(+em_error_stack[0].manager, 701);
    EXPECT_EQ(message_of(0), list_item(701, 1));
}

TEST_F(ErrorManagerTest, StringResourceReportFallsBackTo15035ThenToAFixedText) {
    em_error_report_with_string_resource(987654, static_cast<int32_t>(987654));
    char expected[256];
    char format[256];
    // Proves that the fallback string exists, so the text compared below can come from it and not
    // from the fixed wording used when it is absent.
    ASSERT_TRUE(st_string_get_f(format, 15035));
    std::snprintf(expected, sizeof expected, "Error %d has occurred.", 987654);
    EXPECT_EQ(message_of(0), expected);

    // With no resources at all the fixed text remains.
    std::string saved = hr_resources_folder();
    hr_resources_load("");
    em_error_reset();
    em_error_report_with_string_resource(4242);
    EXPECT_EQ(message_of(0), "Unknown error 4242 has occurred");
    EXPECT_EQ(+em_error_stack[0].manager, 1);
    // and a table message that cannot be found names its list and index
    em_error_reset();
    em_error_report(1, 9);
    EXPECT_EQ(message_of(0), "String list 701 has no message 1.");
    // The resources serve the whole process, so later tests would find no strings without this
    // reload.
    hr_resources_load(saved);
}

TEST_F(ErrorManagerTest, ActionAndResetClearEverything) {
    em_error_action_set(3);
    em_error_action_object_set("Dance 1");
    em_error_report(1, 9);
    EXPECT_STREQ(em_error_action_object_str, "Dance 1");
    // The initialiser answers an error flag, so false means success. It must clear the action
    // number and object as well as the stack.
    EXPECT_FALSE(em_error_mgr_initialize_e());
    EXPECT_EQ(em_error_count_get_f(), 0);
    EXPECT_EQ(em_error_action_number, 0);
    EXPECT_STREQ(em_error_action_object_str, "");
}

// Opens the file anew on each call, so it sees only what the log has already flushed. A file that
// can't be opened counts as 0 lines.
int line_count(const std::string& path) {
    std::ifstream in(path);
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

TEST_F(ErrorManagerTest, LogLinesAreAppendedAndFlushedOneByOne) {
    std::string path = em_log_path_get_f();
    // The last slash must stand exactly where "/ZV log 2" begins, so that is the whole file name
    // and no folder follows it.
    EXPECT_EQ(path.rfind('/'), path.size() - std::strlen("/ZV log 2"));
    EXPECT_EQ(path.find(std::filesystem::current_path().string() + "/ZV"), std::string::npos);
    em_log_printf("first %ld", static_cast<int32_t>(1));
    // The log is appended to and may hold lines from earlier runs, so the checks compare against
    // this count and not against a fixed number.
    int before = line_count(path);
    em_log_printf("second %s", "line");
    EXPECT_EQ(line_count(path), before + 1);

    // Debug messages reach the log only while the log switch is on.
    em_debug_printf("not logged");
    EXPECT_EQ(line_count(path), before + 1);
    en_log_file_flag = true;
    em_debug_printf("debug %ld", static_cast<int32_t>(5));
    en_log_file_flag = false;
    EXPECT_EQ(line_count(path), before + 2);

    std::ifstream in(path);
    std::string line, last;
    while (std::getline(in, line)) last = line;
    EXPECT_EQ(last, "debug 5");

    // Texts are Mac Roman; the log is UTF-8 ("Caf\x8E" is "Caf\u00e9", 0xD2 and 0xD3 the quotes).
    em_log_printf("Opened \xD2%s\xD3", "Caf\x8E");
    std::ifstream again(path);
    while (std::getline(again, line)) last = line;
    EXPECT_EQ(last, "Opened \u201cCaf\u00e9\u201d");
}

TEST_F(ErrorManagerTest, ScaffoldingDoesNothing) {
    // Answers 1 even when given 0, and neither this call nor the trace object may leave an error
    // behind.
    EXPECT_EQ(scaf_assert_action_f("x", 0), 1);
    scaf_traceflag = true;
    { scaf_trace_class trace("scope"); }
    scaf_traceflag = false;
    EXPECT_FALSE(em_error_occurred_f());
}

} // namespace
