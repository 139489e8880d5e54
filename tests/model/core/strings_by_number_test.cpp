#include "core/strings_by_number.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <cctype>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/error_manager.h"
#include "core/memory_manager.h"
#include "file/file_manager.h"
#include "host/resources/resources.h"
#include "support/temporary_folder.h"

namespace {

class StringsByNumber : public ::testing::Test {
protected:
    void SetUp() override { em_error_reset(); }
    void TearDown() override { em_error_reset(); }
};

// The printf conversions of a format, in order ("%%" is not one): flags, width, precision,
// length and the conversion letter.
std::vector<std::string> conversions(const std::string& format) {
    std::vector<std::string> out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        size_t j = i + 1;
        while (j < format.size() && std::strchr("-+ #0", format[j])) ++j;
        while (j < format.size() &&
               (std::isdigit(static_cast<unsigned char>(format[j])) || format[j] == '*' || format[j] == '.'))
            ++j;
        while (j < format.size() && std::strchr("hlLzjt", format[j])) ++j;
        if (j < format.size() && format[j] != '%') out.push_back(format.substr(i, j - i + 1));
        i = j;
    }
    return out;
}

TEST_F(StringsByNumber, EveryTextHasExactlyThePlaceholdersItsCallersFill) {
    using List = std::vector<std::string>;
    // What the code passes: string id -> conversions, and (list, item) -> conversions.
    const std::map<std::string, List> strings = {
        {"5662", {"%s"}},                            // Export Again's name: the export's target file
        {"15033", {"%s"}},                           // human skeleton missing: the built-in folder's name
        {"15035", {"%ld"}},                          // fallback message of a missing string: the number
        {"15092", {"%s", "%s"}},                     // recording window title: document name, window kind name
        {"15093", {"%s", "%s"}},                     // record message, version text
        {"15094", {"%s", "%s"}},                     // record message, version text
        {"15099", {"%s"}},                           // read-only title: document name
        {"15101", {"%s"}},                           // read-only save alert: document name
        {"15104", {"%s", "%s"}},                     // a page the HTML view cannot show: file name, message
        {"15170", {"%s", "%s"}},                     // a file that cannot be opened: its name, the reason
        {"15171", {"%s"}},                           // a file that ends before its data: its name
        {"15172", {"%s", "%ld"}},                    // data after a document's end: file name, byte count
        {"15173", {"%s"}},                           // a document's file gone: its name
        {"15174", {"%s", "%s"}},                     // a damaged settings file put aside: its name, the new name
        {"15175", {"%s"}},                           // the name a damaged file is put aside under: its name's base
        {"15176", {"%s"}},                           // the name of a recovery copy: its document's name's base
        {"15178", {"%s", "%s"}},                     // where a recovery copy is: its name, its folder
        {"15179", {"%s"}},                           // whose changes no recovery copy kept: its name
        {"15180", {"%ld", "%s"}},                    // recovery copies: how many, their list
        {"15181", {"%s"}},                           // a file in a list of files and folders: its name
        {"15186", {"%s", "%s"}},                     // preferences that cannot be saved: the file's name, why
        {"15187", {"%s"}},                           // a damaged entry of the resume file: the file's name
        {"15193", {"%s", "%s"}},                     // a resumed document gone: its name, its folder
        {"15194", {"%ld", "%s"}},                    // resumed documents gone: how many, their list
        {"15195", {"%s", "%s"}},                     // one of them: its name, its folder
        {"15196", {"%ld"}},                          // how many more the list leaves out
        {"15197", {"%s", "%ld"}},                    // no window left: the first not reopened, how many
        {"1353", {"%s", "%s"}},                      // a printer refused the job: the printer, the reason
        {"1354", {"%s"}},                            // a PDF file not written: its path
        {"1356", {"%ld", "%ld"}},                    // pages asked for past the end: first, last
        {"15951", {"%ld"}},                          // the clipboard's owner silent: the seconds waited
        {"16201", {"%s"}},                           // refused figure name: the name
        {"16204", {"%s", "%s"}},                     // a damaged dancer: its name, the joints its keys claim
        {"16205", {"%s", "%s"}},                     // a dancer on a stand-in: its name, its keys' joints
        {"16206", {"%ld", "%s"}},                    // damaged dancers: how many, their list
        {"16207", {"%s", "%s"}},                     // one of them on a stand-in: its name, its joints
        {"16208", {"%s", "%s"}},                     // one with no figure: its name, its joints
        {"17100", {"%s"}},                           // no reader for a file: file name
        {"17102", {"%s"}},                           // a plug-in opened as a file: file name
        {"17103", {"%s"}},                           // a MIDI file opened with no dance in front: file name
        {"17088", {"%s"}},                           // a figure type of another skeleton: its name
        {"17053", {"%s"}},                           // a name shortened to fit the disk: the shortened name
        {"17054", {"%s"}},                           // a file that does not exist: its name
        {"17055", {"%s"}},                           // a folder opened as a file: its name
        {"17071", {"%s"}},                           // a name refused by the save dialog: the name
        {"17072", {"%s"}},        {"17073", {"%s"}}, // a typed path into no folder: the path
        {"17132", {"%s"}},                           // a folder name with a slash or colon: the name
        {"17133", {"%s"}},                           // a folder name hidden by its dot: the name
        {"17134", {"%s"}},                           // a folder name taken: the name
        {"17135", {"%s", "%s"}},                     // a folder not made: its name, why
        {"17075", {"%s"}},                           // a file damaged or incomplete: its name
        {"17091", {"%s", "%s"}},                     // a conversion place gone: its name, its path
        {"17092", {"%s"}},                           // a conversion place not chosen: its name
        {"17097", {"%s"}},                           // a destination written earlier in the run: its name
        {"15037", {"%s"}},                           // an export that failed without a word: its format's name
        {"17044", {"%s"}},                           // a 3D view that cannot be drawn: the renderer's words
        {"17180", {"%s"}},                           // no SoundFont for MIDI soundtracks: the folder looked in
        {"17181", {"%s"}},                           // a SoundFont that cannot be read: its path
        {"17182", {"%s"}},                           // a damaged movie: its file's name
        {"16210", {"%s"}},                           // damaged dance record: its kind
        {"16211", {"%s"}},                           // no import filter reads the file: its name
        {"16212", {"%s"}},                           // damaged stance palette record: its kind
        {"17027", {"%s"}},                           // a palette menu's Close item: the palette menu's name
        {"17041", {"%s"}},                           // range note at the start of a copy: document, dancer, stamp
        {"17042", {"%s"}},                           // range note at the end of a copy
        {"18007", {"%s"}},                           // window kind name
        {"18010", {"%s"}},                           // application name
        {"18011", {"%s"}},                           // application name
        {"18126", {"%s"}},                           // job source file name
    };
    const std::map<std::pair<std::string, size_t>, List> items = {
        {{"150", 1}, {"%ld", "%ld"}}, // a message missing from its list: list, index
        {{"400", 1}, {"%s", "%ld"}},  // file type not set: file name, folder id
        {{"401", 1}, {"%s", "%ld"}},
        {{"710", 1}, {"%s"}},  // save prompt: document name
        {{"2060", 4}, {"%s"}}, // the stage window an export records: its title
        {{"2060", 5}, {"%s"}}, // the camera window an export records: its title
        {{"4400", 6}, {"%s"}}, // a file the skeleton editor cannot read: its name
        {{"3310", 0}, {"%s"}}, // a model's joint name holding a space: the name
        {{"3310", 1}, {"%s"}}, // a damaged model file: its name
        {{"761", 0}, {"%s"}},  // hide / show: window kind name
        {{"761", 1}, {"%s"}},
        {{"1261", 2}, {"%s"}},                           // Play Selection from a figure editor: the dancer's name
        {{"1960", 0}, {"%c"}},                           // default dancer name: its letter
        {{"2010", 0}, {"%s"}},                           // the palette's View strip: the view's name
        {{"2010", 1}, {"%s", "%s"}},                     // a stance window on no stance: document, window kind
        {{"3611", 3}, {"%s"}},                           // walk velocity unit: the length unit's name
        {{"3750", 5}, {"%s"}},                           // a walk row typed out of range: its name
        {{"1360", 0}, {"%ld"}},                          // a score page's header: its number
        {{"1360", 1}, {"%ld"}},                          // the last frame
        {{"1360", 2}, {"%.2f"}},                         // frames a second
        {{"1360", 3}, {"%.1f", "%.1f", "%.1f", "%.1f"}}, // a floor page: the stage in metres and feet
        {{"3410", 0}, {"%s"}},                           // the walk dialog's title: the dancer's name
        {{"4610", 0}, {"%s", "%s"}},                     // a plug-in crashed in its check: the signal, where
        {{"4610", 1}, {"%ld", "%s"}},                    // a plug-in ended its check: the exit status, where
        {{"4610", 2}, {"%ld", "%s"}},                    // a plug-in hung in its check: seconds, where
        {{"4610", 3}, {"%s"}},                           // a plug-in not checked: why
        {{"4610", 6}, {"%s"}},                           // where: the selector
        {{"4610", 16}, {"%s"}},                          // a plug-in refused: what others may change
        {{"4610", 17}, {"%s"}},                          // ... what another user owns
        {{"4610", 18}, {"%s"}},                          // ... what cannot be looked at
        {{"4610", 19}, {"%s", "%s"}},                    // a library of another architecture: its, ours
        {{"4610", 22}, {"%s"}},                          // a failed plug-in's own libraries
        {{"200", 2}, {"%d", "%d", "%d"}},                // an item's malformed command: menu, item, last number
        {{"200", 3}, {"%d", "%d", "%d", "%s", "%s"}},    // a command number taken: menu, item, number, names
        {{"200", 4}, {"%d", "%d", "%s", "%d", "%d"}},    // a command renumbered: menu, item, name, numbers
    };
    std::string folder = hr_resources_folder() + "/strings";
    std::map<std::string, std::string> owner; // resource -> file defining it
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << entry.path();
        std::string file = entry.path().filename().string();
        const nlohmann::json texts = doc.value("strings", nlohmann::json::object());
        const nlohmann::json lists = doc.value("string_lists", nlohmann::json::object());
        for (auto& [id, text] : texts.items()) {
            EXPECT_TRUE(owner.emplace("STR " + id, file).second) << "string " << id << " defined twice";
            auto expected = strings.find(id);
            EXPECT_EQ(conversions(text.get<std::string>()), expected == strings.end() ? List{} : expected->second)
                << "string " << id << " in " << file;
        }
        for (auto& [id, list] : lists.items()) {
            EXPECT_TRUE(owner.emplace("STR# " + id, file).second) << "list " << id << " defined twice";
            for (size_t i = 0; i < list.size(); ++i) {
                auto expected = items.find({id, i});
                EXPECT_EQ(conversions(list[i].get<std::string>()), expected == items.end() ? List{} : expected->second)
                    << "list " << id << " item " << i << " in " << file;
            }
        }
    }
    // Every text the table names exists.
    for (const auto& [id, expected] : strings) EXPECT_TRUE(owner.count("STR " + id)) << id;
    for (const auto& [key, expected] : items) EXPECT_TRUE(owner.count("STR# " + key.first)) << key.first;
}

TEST_F(StringsByNumber, StringsAndListItemsByNumber) {
    char out[256];
    std::memset(out, 0xde, sizeof out);
    EXPECT_EQ(st_string_get_f(out, 32000), nullptr);
    EXPECT_EQ(static_cast<unsigned char>(out[0]), 0xde); // untouched
    ASSERT_EQ(st_string_get_f(out, 15162), out);
    EXPECT_STREQ(out, "Desktop");

    ASSERT_NE(st_indexed_str_get_f(410, 0, out), nullptr); // items count from 0
    EXPECT_STREQ(out, "Zelvatrope");
    EXPECT_EQ(st_indexed_str_get_f(410, 21, out), nullptr);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(st_str_list_count_get_f(410), 21);
    EXPECT_EQ(st_str_list_count_get_f(32000), 0);

    EXPECT_EQ(str_str_list_search_f(410, "sKELETON"), 19);
    EXPECT_EQ(str_str_list_search_f(410, "Skeletons"), -1);
    EXPECT_EQ(str_str_list_search_f(32000, "Dance"), -1);
}

TEST_F(StringsByNumber, CaseIsIgnoredButAccentsCountAndSortAfterTheirLetter) {
    EXPECT_TRUE(st_str_equal_ignore_case_f("Walk", "wALK"));
    EXPECT_TRUE(st_str_equal_ignore_case_f("\x83t\x8E", "\x8ET\x83")); // Été / éTÉ
    EXPECT_FALSE(st_str_equal_ignore_case_f("\x83t\x8E", "Ete"));
    EXPECT_FALSE(st_str_equal_ignore_case_f("abc", "ab"));
    struct Case {
        const char* a;
        const char* b;
        int16_t order;
    } cases[] = {
        {"apple", "Banana", -1}, {"b", "A", 1},     {"same", "same", 0}, {"ab", "abc", -1},
        {"e", "\x8E", -1},       {"\x8E", "f", -1}, {"a", "A", 1},       {"\x8Ez", "ea", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(st_str_compare_f(c.a, c.b), c.order) << c.a << " " << c.b;
}

TEST_F(StringsByNumber, NumbersToAndFromText) {
    int32_t value = 77;
    EXPECT_FALSE(st_str_to_long_f(&value, "-5"));
    EXPECT_FALSE(st_str_to_long_f(&value, "12a"));
    EXPECT_EQ(value, 77);
    EXPECT_TRUE(st_str_to_long_f(&value, ""));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(st_str_to_long_f(&value, "2147483647"));
    EXPECT_EQ(value, 2147483647);

    char out[256];
    EXPECT_STREQ(st_long_to_str_f(-42, out), "-42");
    double d = 12.5;
    EXPECT_STREQ(st_double_to_str_f(&d, 1, 2, out), "12.50");
    EXPECT_STREQ(st_double_to_str_f(&d, 0, 3, out), "1.25e+01");

    struct Case {
        const char* text;
        double value;
        bool valid;
    } cases[] = {{"", 0.0, false},  {"12.5abc", 12.5, true}, {"-3e2x", -300.0, true}, {"abc", 0.0, false},
                 {".5", 0.5, true}, {"7e", 7.0, true},       {"inf", 0.0, false},     {"0x10", 0.0, true}};
    for (const Case& c : cases) {
        bool valid = !c.valid;
        EXPECT_DOUBLE_EQ(st_str_to_double_f(c.text, &valid), c.value) << c.text;
        EXPECT_EQ(valid, c.valid) << c.text;
    }

    char copy[6];
    std::memset(copy, 0xde, sizeof copy);
    EXPECT_TRUE(st_string_unicode_to_ascii_f("ab", copy, 4));
    EXPECT_EQ(std::memcmp(copy, "ab\0\0", 4), 0);
    EXPECT_EQ(static_cast<unsigned char>(copy[4]), 0xde);
    EXPECT_FALSE(st_string_is_unicode_f("ab", 2));
}

TEST_F(StringsByNumber, DatesAndTimesFromSecondsSince1904) {
    const char* saved = std::getenv("TZ");
    std::string previous = saved ? saved : "";
    setenv("TZ", "UTC", 1);
    tzset();
    const int32_t seconds = static_cast<int32_t>(3156155130u); // 5 January 2004, 13:45:30
    char out[256];
    EXPECT_STREQ(st_date_str_get_f(out, seconds, 0), "1/5/04");
    EXPECT_STREQ(st_date_str_get_f(out, seconds, 1), "Monday, January 5, 2004");
    EXPECT_STREQ(st_date_str_get_f(out, seconds, 2), "Mon, Jan 5, 2004");
    EXPECT_STREQ(st_time_str_get_f(out, seconds, true), "13:45:30");
    EXPECT_STREQ(st_time_str_get_f(out, seconds, false), "13:45");
    if (saved)
        setenv("TZ", previous.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST_F(StringsByNumber, ResourceFilesAreSearchedFromTheCurrentModuleBack) {
    std::string folder = test_temporary_path("zv-resources-test-") + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/extra.json") << R"({"strings": {"15162": "Bureau", "30001": "Only here"}})";
    std::ofstream(folder + "/locked.json") << R"({"strings": {"30002": "Locked"}})";
    FM_FILE_IDENTIFIER_TYPE file;
    fmi_file_identifier_null_set(&file);
    ASSERT_TRUE(fm_file_identifier_path_set_f(&file, (folder + "/extra.json").c_str()));

    int32_t program = rm_resource_module_current_get_f();
    int32_t extra = rm_resource_file_open_f(&file, 0);
    ASSERT_GT(extra, program);
    EXPECT_EQ(rm_resource_module_current_get_f(), extra);
    char out[256];
    EXPECT_STREQ(st_string_get_f(out, 15162), "Bureau");     // the current module first
    EXPECT_STREQ(st_string_get_f(out, 15163), "Zelvatrope"); // then the ones before it
    EXPECT_STREQ(st_string_get_from_resource_module_f(out, 15162, program), "Desktop");
    EXPECT_EQ(rm_resource_module_current_get_f(), extra); // restored

    // Added resources are written out and read back; the handle is the layer's.
    Handle data = mm_handle_from_ptr_f("\x01\x00\xff", 3);
    ASSERT_FALSE(rm_resource_add_e(data, fourcc("PREF"), 128, "settings"));
    Handle got = rm_get_resource_f(fourcc("PREF"), 128);
    ASSERT_EQ(got, data);
    EXPECT_EQ(mm_handle_size_get_f(got), 3);
    Handle text = mm_handle_from_ptr_f("Hello", 5);
    ASSERT_FALSE(rm_resource_add_e(text, fourcc("STR "), 30003, ""));
    EXPECT_STREQ(st_string_get_f(out, 30003), "Hello");
    nlohmann::json written = nlohmann::json::parse(std::ifstream(folder + "/extra.json"));
    EXPECT_EQ(written["strings"]["30003"], "Hello");
    EXPECT_EQ(written["PREF"]["128"]["bytes"], "0100ff");
    rm_resource_delete(fourcc("STR "), 30003);
    EXPECT_EQ(st_string_get_f(out, 30003), nullptr);
    rm_resource_delete(fourcc("PREF"), 128);
    EXPECT_EQ(rm_get_resource_f(fourcc("PREF"), 128), nullptr);
    EXPECT_EQ(em_error_count_get_f(), 1); // the missing resource
    em_error_reset();

    // A read-only module refuses additions, and says so.
    ASSERT_TRUE(fm_file_identifier_path_set_f(&file, (folder + "/locked.json").c_str()));
    ASSERT_GT(rm_resource_file_open_f(&file, 1), extra);
    Handle refused = mm_handle_from_ptr_f("x", 1);
    EXPECT_TRUE(rm_resource_add_e(refused, fourcc("STR "), 30004, ""));
    mm_handle_dispose(refused);
    em_error_reset();

    // Missing and unreadable files.
    std::ofstream(folder + "/broken.json") << "{ not json";
    ASSERT_TRUE(fm_file_identifier_path_set_f(&file, (folder + "/broken.json").c_str()));
    EXPECT_EQ(rm_resource_file_open_f(&file, 1), -1);
    EXPECT_TRUE(em_error_occurred_f());
    em_error_reset();
    fmi_file_identifier_name_set_f(&file, "absent.json");
    EXPECT_EQ(rm_resource_file_open_f(&file, 1), -1);
    EXPECT_TRUE(em_error_occurred_f());
    em_error_reset();

    rm_resource_module_current_set(program);
    EXPECT_STREQ(st_string_get_f(out, 15162), "Desktop");
    EXPECT_EQ(st_string_get_f(out, 30001), nullptr);
    std::filesystem::remove_all(folder);
}

TEST(StringsByNumberCase, EqualIgnoringCaseFoldsMacRomanLettersButKeepsMarks) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"Select All", "sELECT aLL", true},
        {"", "", true},
        {"Play", "Play ", false},
        {"Play", "Pla", false},
        {"\x80tude", "\x8atude", true}, // A and a with diaeresis
        {"\xce", "\xcf", true},         // the OE ligature
        {"\x8e", "e", false},           // e acute is not e
        {"\x8e", "E", false},
        {"[", "{", false}, // only letters fold
    };
    for (const Case& c : cases) {
        EXPECT_EQ(st_str_equal_ignore_case_f(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(st_str_equal_ignore_case_f(c.b, c.a), c.equal);
    }
}

} // namespace
