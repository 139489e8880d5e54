/*
 * Checks the registry that keeps a table of filters for each kind and passes calls to them.
 * Filters are registered under a kind and a format, then found by format, called one at a time, or
 * offered a call in turn, newest first, until one answers 0. The fake entries here log their calls
 * in static state, which the fixture resets before each test, so a test can compare the exact
 * order of calls. Errors share one global list, and several tests check whose errors are left in
 * it. The last test covers filter settings copied from the preferences.
 */
#include "external_code_interface/filter_registry.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/strings_by_number.h"
#include "documents/preferences_fixture.h"
#include "external_code_interface/registry_fixture.h"
#include "host/files/files.h"

namespace {

constexpr int32_t REGISTRY_A = fourcc("AAAA");
constexpr int32_t REGISTRY_B = fourcc("BBBB");
constexpr int32_t REGISTRY_C = fourcc("CCCC");
constexpr int32_t REGISTRY_KIND = FLT_FILTER_KIND_ANIMATION_IMPORT;

// Built-in entries that note who was called with which selector and answer as told.
struct registry_calls {
    inline static std::vector<std::string> seen;
    // The default 1 means not handled, so a call moves on to the next filter unless a test says
    // otherwise.
    inline static int32_t answer_a = 1, answer_b = 1, answer_shared = 1;
    inline static bool b_reports = false;

    static int32_t a(int32_t selector, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) {
        seen.push_back("a:" + std::to_string(selector));
        return answer_a;
    }
    static int32_t b(int32_t selector, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) {
        seen.push_back("b:" + std::to_string(selector));
        // Two reports in one call let a test tell a full set of errors from one cut down to a
        // single message.
        if (b_reports) {
            em_error_report_with_string("b failed");
            em_error_report_with_string("b failed twice");
        }
        return answer_b;
    }
    // Logs the last argument instead of the selector, which also shows that the trailing arguments
    // arrive unchanged. Tests register it under several formats to see how often one function is
    // called.
    static int32_t shared(int32_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t a8) {
        seen.push_back("shared:" + std::to_string(a8));
        return answer_shared;
    }
};

class FilterRegistry : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        // The log and the answers are static, so without this a test would start with what the one
        // before it left.
        registry_calls::seen.clear();
        registry_calls::answer_a = registry_calls::answer_b = registry_calls::answer_shared = 1;
        registry_calls::b_reports = false;
    }
    static void built_in(int32_t kind, int32_t format, exc_entry_type entry, const char* name = "Filter") {
        flt_filter_format_register_e(kind, format, false, 0, name, entry, 0, 0, nullptr);
    }
};

TEST_F(FilterRegistry, TablesListNewestFirstAndAFormatFindsItsNewestFilter) {
    built_in(1, REGISTRY_A, registry_calls::a, "first");
    built_in(1, REGISTRY_B, registry_calls::b);
    // Registering a format again does not replace its entry: both stay in the table, and lookups
    // by format stop at the newer one.
    built_in(1, REGISTRY_A, registry_calls::shared, "second");
    EXPECT_EQ(flt_filter_count_get_f(1), 3);
    EXPECT_EQ(formats(1), (std::vector<int32_t>{REGISTRY_A, REGISTRY_B, REGISTRY_A}));
    char name[FLT_NAME_SIZE];
    flt_filter_name_get(1, REGISTRY_A, name, false);
    EXPECT_STREQ(name, "second");
    EXPECT_EQ(flt_filter_function_get_f(flt_filter_format_data_hndl_get_f(1, REGISTRY_A)), registry_calls::shared);

    // REGISTRY_A kind never registered counts nothing and leaves an empty table of its kind.
    const int32_t tables = dt_data_element_count_get_f(flt_filter_kind_directory_hndl_get_f());
    // The number of tables was read before this call because the call itself appends one. The new
    // table is therefore at index tables, the old count.
    EXPECT_EQ(flt_filter_count_get_f(77), 0);
    DT_DATA_HNDL directory = flt_filter_kind_directory_hndl_get_f();
    ASSERT_EQ(dt_data_element_count_get_f(directory), tables + 1);
    DT_DATA_HNDL made = dt_data_element_hndl_get_f(directory, tables);
    EXPECT_EQ(dt_data_kind_get_f(made), 77);
    EXPECT_EQ(dt_data_element_count_get_f(made), 0);
    // An index past the end answers format 0, and a format that is not there gives a null handle.
    EXPECT_EQ(flt_filter_format_get_by_index_f(77, 0), 0);
    EXPECT_FALSE(flt_filter_format_data_hndl_get_f(77, REGISTRY_A));

    // Removing a format removes the newest; the older one is found again.
    flt_filter_unregister(1, REGISTRY_A);
    // Only one entry goes for each removal, so the older filter of the same format moves from
    // behind the newer one to being the one found.
    EXPECT_EQ(formats(1), (std::vector<int32_t>{REGISTRY_B, REGISTRY_A}));
    flt_filter_name_get(1, REGISTRY_A, name, false);
    EXPECT_STREQ(name, "first");
    flt_filter_unregister(1, REGISTRY_C); // absent: nothing
    EXPECT_EQ(flt_filter_count_get_f(1), 2);
}

TEST_F(FilterRegistry, LongNamesAddTheImportOrExportWordByKind) {
    // The expected words come from the same string table that the registry reads, so the test does
    // not depend on their wording.
    char import_word[256] = "", export_word[256] = "";
    ASSERT_TRUE(st_string_get_f(import_word, FLT_STRING_IMPORT_SUFFIX));
    ASSERT_TRUE(st_string_get_f(export_word, FLT_STRING_EXPORT_SUFFIX));
    const struct {
        int32_t kind;
        std::string added;
    } cases[] = {
        {5, import_word}, {2, import_word}, {9, import_word},
        {1, export_word}, {6, export_word}, {FLT_FILTER_KIND_IMAGE_RECORDER, ""},
        {10, ""},         {11, ""},
    };
    // Each kind has its own table, so the same format can be registered for every row without one
    // row hiding another.
    for (const auto& c : cases) {
        built_in(c.kind, REGISTRY_A, registry_calls::a, "Movie");
        char text[FLT_NAME_SIZE];
        flt_filter_name_get(c.kind, REGISTRY_A, text, true);
        // The space belongs to the added word: a kind without one gives "Movie" with nothing after
        // it.
        EXPECT_EQ(std::string(text), c.added.empty() ? "Movie" : "Movie " + c.added) << c.kind;
        flt_filter_name_get(c.kind, REGISTRY_A, text, false);
        EXPECT_STREQ(text, "Movie") << c.kind;
    }
    // An unknown filter leaves the text alone; a name is cut to 255 characters.
    char untouched[FLT_NAME_SIZE] = "kept";
    flt_filter_name_get(1, REGISTRY_B, untouched, true);
    EXPECT_STREQ(untouched, "kept");
    // The 300-letter string is gone once this statement ends, so the lookup below also shows that
    // the registry keeps its own copy of the name.
    built_in(1, REGISTRY_B, registry_calls::b, std::string(300, 'n').c_str());
    char cut[FLT_NAME_SIZE];
    flt_filter_name_get(1, REGISTRY_B, cut, false);
    EXPECT_EQ(std::string(cut), std::string(255, 'n'));
}

TEST_F(FilterRegistry, CallingEveryFilterCallsASharedBuiltInEntryOnceAndClearsErrorsBetweenFilters) {
    // Newest first: REGISTRY_C (shared), REGISTRY_B (a plug-in's, not loadable here), REGISTRY_A (shared), then D (b).
    FM_FILE_IDENTIFIER_TYPE no_library{};
    // The identifier starts as null and is then pointed at the temporary folder with the name of a
    // file that is no plug-in, so the attempt to load it fails.
    fmi_file_identifier_null_set(&no_library);
    int16_t volume = 0;
    int32_t folder = 0;
    ASSERT_EQ(hf_path_to_folder(std::filesystem::temp_directory_path().string(), volume, folder), 0);
    no_library.volume_ref_num = volume;
    no_library.directory_id = folder;
    std::strcpy(no_library.name, "zv-not-a-plug-in.txt");
    // Registration runs in the reverse of the calling order, because the newest entry is called
    // first.
    built_in(REGISTRY_KIND, fourcc("DDDD"), registry_calls::b);
    built_in(REGISTRY_KIND, REGISTRY_A, registry_calls::shared);
    flt_filter_format_register_external_e(REGISTRY_KIND, REGISTRY_B, "Plug-in", &no_library, 0, 0);
    built_in(REGISTRY_KIND, REGISTRY_C, registry_calls::shared);
    registry_calls::b_reports = true;
    // C calls the shared function with 42, B fails to load, A is skipped because its function has
    // already run, and D logs b:9. No filter answers 0, so the result is 1.
    EXPECT_EQ(flt_filter_load_and_call_all_filters_f(REGISTRY_KIND, 9, 0, 0, 0, 0, 0, 0, 0, 42, false), 1);
    EXPECT_EQ(registry_calls::seen, (std::vector<std::string>{"shared:42", "b:9"}));
    // The last failing filter's errors are what the caller sees.
    EXPECT_EQ(em_error_count_get_f(), 2);
    char message[EM_MESSAGE_LENGTH];
    em_error_message_get(message, sizeof message);
    // With two errors in the list, the message returned is the earlier one.
    EXPECT_STREQ(message, "b failed");
    em_error_reset();

    // With stop on success the first filter answering 0 ends the registry_calls.
    registry_calls::seen.clear();
    // C is first in the table and now answers 0, so the run ends there. B is not loaded and b,
    // which would still report errors, is not called; that is why no error is left below.
    registry_calls::answer_shared = 0;
    EXPECT_EQ(flt_filter_load_and_call_all_filters_f(REGISTRY_KIND, 9, 0, 0, 0, 0, 0, 0, 0, 7, true), 0);
    EXPECT_EQ(registry_calls::seen, (std::vector<std::string>{"shared:7"}));
    EXPECT_FALSE(em_error_occurred_f());

    // No filter of the kind: the component filters answer, 1 when none takes the call.
    EXPECT_EQ(flt_filter_load_and_call_all_filters_f(55, 9, 0, 0, 0, 0, 0, 0, 0, 0, false), 1);
}

TEST_F(FilterRegistry, TheProbableFormatIsTriedFirstAndTheFormatThatReadsIsWrittenBack) {
    // B is registered first so that A leads the table. A row that starts with b:3 therefore proves
    // that the probable format was preferred over table order.
    built_in(REGISTRY_KIND, REGISTRY_B, registry_calls::b);
    built_in(REGISTRY_KIND, REGISTRY_A, registry_calls::a); // table: REGISTRY_A, REGISTRY_B
    // In the third row B is tried first and fails, then A reads and its format is written back; B
    // is not asked a second time when the table is walked. In the fourth row C has no filter, so
    // both entries are tried in table order and the format stays C.
    struct {
        int32_t probable;
        int32_t answer_a, answer_b;
        std::vector<std::string> seen;
        int32_t answer, written;
    } const cases[] = {
        {0, 1, 0, {"a:3", "b:3"}, 0, REGISTRY_B},          // unknown: every filter in table order
        {REGISTRY_B, 0, 0, {"b:3"}, 0, REGISTRY_B},        // the probable one reads: no other is asked
        {REGISTRY_B, 0, 1, {"b:3", "a:3"}, 0, REGISTRY_A}, // it fails: the others after it
        {REGISTRY_C, 1, 1, {"a:3", "b:3"}, 1, REGISTRY_C}, // nobody reads: unchanged, the components' 1
    };
    for (const auto& c : cases) {
        registry_calls::seen.clear();
        registry_calls::answer_a = c.answer_a;
        registry_calls::answer_b = c.answer_b;
        // The format goes in as the guess and comes out as the result, so each row needs its own
        // variable.
        int32_t format = c.probable;
        EXPECT_EQ(flt_filter_load_and_call_all_filters_with_probable_format_f(REGISTRY_KIND, &format, 3, 0, 0, 0, 0, 0,
                                                                              0, 0, 0),
                  c.answer);
        EXPECT_EQ(registry_calls::seen, c.seen) << c.probable;
        EXPECT_EQ(format, c.written);
    }
    // One filter: no filter of the format answers 1.
    EXPECT_EQ(flt_filter_load_and_call_f(REGISTRY_KIND, REGISTRY_C, 3, 0, 0, 0, 0, 0, 0, 0, 0), 1);
}

// A file's own filter fails with its reason; the filter tried after it probes the file (reporting
// and clearing an error of its own) and says it is not its, or fails with a reason of its own:
// either way the caller reads the owner's reason.
struct owner_and_other {
    // The three ways the second filter can behave: report an error and clear it, report an error
    // and fail, or leave the error list alone.
    enum class other_does { probes, fails, nothing };
    inline static other_does other = other_does::nothing;
    static int32_t owner(int32_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) {
        em_error_report_with_string("the owner cannot read it");
        // An answer of 4 is neither done nor not handled: the filter recognised the file but
        // failed on it, so its reason is the one worth showing.
        return 4;
    }
    static int32_t later(int32_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) {
        if (other == other_does::nothing) return EXC_ANSWER_NOT_HANDLED;
        em_error_report_with_string("the other one's own trouble");
        if (other == other_does::fails) return 4;
        // This empties the whole global list, not just the entry made above. The owner's reason
        // can only survive it if the registry holds it outside the list while later filters run.
        em_error_reset();
        return EXC_ANSWER_NOT_HANDLED;
    }
};

TEST_F(FilterRegistry, TheOwnersReasonOutlivesWhatTheFiltersAfterItDo) {
    built_in(REGISTRY_KIND, REGISTRY_B, owner_and_other::later);
    built_in(REGISTRY_KIND, REGISTRY_A, owner_and_other::owner); // tried first: A, then B
    for (const auto other : {owner_and_other::other_does::probes, owner_and_other::other_does::fails,
                             owner_and_other::other_does::nothing}) {
        owner_and_other::other = other;
        // Both ways of offering a call must keep the reason: the walk in table order and the one
        // that starts from a probable format.
        for (const bool probable : {false, true}) {
            SCOPED_TRACE(testing::Message() << "other " << int(other) << (probable ? ", probable format" : ""));
            // A is also first in the table, so both ways call the owner first and the other filter
            // second.
            int32_t format = REGISTRY_A;
            const int32_t answer =
                probable ? flt_filter_load_and_call_all_filters_with_probable_format_f(REGISTRY_KIND, &format, 3, 0, 0,
                                                                                       0, 0, 0, 0, 0, 0)
                         : flt_filter_load_and_call_all_filters_f(REGISTRY_KIND, 3, 0, 0, 0, 0, 0, 0, 0, 0, true);
            EXPECT_NE(answer, EXC_ANSWER_DONE);
            // Exactly one error: the other filter's report must not be added to the owner's, nor
            // take its place.
            EXPECT_EQ(em_error_count_get_f(), 1);
            char message[EM_MESSAGE_LENGTH] = "";
            em_error_message_get(message, sizeof message);
            EXPECT_STREQ(message, "the owner cannot read it");
            // The next round counts errors from zero, so this round's reason has to go.
            em_error_reset();
        }
    }
}

TEST_F(FilterRegistry, AFileIsCheckedByItsFormatAndABuiltInFilterNeedsNoLoading) {
    built_in(REGISTRY_KIND, fourcc("DAN2"), registry_calls::a);
    FM_FILE_IDENTIFIER_TYPE dance{};
    fmi_file_identifier_null_set(&dance);
    // Only the name is filled in and no file is created: the extension is enough to lead to the
    // format, and the check then looks for a filter of that format in the given kind.
    std::strcpy(dance.name, "walk.yqa");
    FM_FILE_IDENTIFIER_TYPE other = dance;
    std::strcpy(other.name, "walk.nothing-knows-this");
    EXPECT_TRUE(flt_filter_kind_file_check_f(&dance, REGISTRY_KIND));
    // The format is known, but kind 2 has no filter for it.
    EXPECT_FALSE(flt_filter_kind_file_check_f(&dance, 2));
    EXPECT_FALSE(flt_filter_kind_file_check_f(&other, REGISTRY_KIND));

    // A built-in filter has its function from registration on, so loading just returns the record
    // and leaves the load count at 0.
    const FTL_FILTER_DATA_HNDL record = flt_filter_load_f(REGISTRY_KIND, fourcc("DAN2"));
    ASSERT_TRUE(record);
    const int32_t loads = (*record)->load_count; // a packed field is read into a value first
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(flt_filter_function_get_f(record), registry_calls::a);
    flt_filter_unload(REGISTRY_KIND, fourcc("DAN2"));
    // Unloading must not clear a built-in function, as nothing could bring it back on the next
    // load.
    EXPECT_EQ(flt_filter_function_get_f(record), registry_calls::a);
    // A format without a filter gives a null record. The two calls below show that a null record
    // is accepted: it has no function, and unloading it does nothing.
    EXPECT_FALSE(flt_filter_load_f(REGISTRY_KIND, REGISTRY_A));
    EXPECT_EQ(flt_filter_function_get_f(nullptr), nullptr);
    flt_filter_unload_given_hndl(nullptr);
}

class FilterSettings : public PreferencesFolder {};

TEST_F(FilterSettings, ARecordKeptOnlyInThePreferencesIsCopiedOnce) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    DT_DATA_HNDL stored = dt_data_create_without_template_f(REGISTRY_A, 60, 0, DT_ELEMENT_KIND_NULL);
    // Settings are looked up by kind and id together, so the lookups below must ask for REGISTRY_A
    // with 4.
    dt_data_id_set(stored, 4);
    // Eight letters without a closing zero, at offsets 44 to 51 of a record made with 60 bytes.
    // They mark the content so that the copy can be recognised.
    std::memcpy(reinterpret_cast<char*>(*stored) + 44, "settings", 8);
    ASSERT_TRUE(pf_preferences_hndl_set_use_id_e(stored));
    // The test's own record goes away here, so what is found later has to come from the
    // preferences.
    dt_data_dispose(stored);

    DT_DATA_HNDL options = dt_data_directory_create_f(fourcc("EFDI"));
    // Filter calls carry their arguments as plain integers, so the directory is passed as its
    // handle's number and turned back into the same handle.
    EXPECT_EQ(fdt_filter_export_file_directory_get_f(static_cast<intptr_t>(options.number())), options);
    DT_DATA_HNDL copy = fdt_filter_data_get_f(options, REGISTRY_A, 4);
    ASSERT_TRUE(copy);
    EXPECT_EQ(dt_data_element_count_get_f(options), 1);
    // The copy becomes an element of the export directory, and that is where the second lookup
    // finds it. The unchanged count shows that the preferences were not copied from again.
    EXPECT_EQ(dt_data_element_hndl_get_f(options, 0), copy);
    EXPECT_EQ(std::memcmp(reinterpret_cast<char*>(*copy) + 44, "settings", 8), 0);
    EXPECT_EQ(fdt_filter_data_get_f(options, REGISTRY_A, 4), copy); // found, nothing more inserted
    EXPECT_EQ(dt_data_element_count_get_f(options), 1);
    // Id 5 is in neither the directory nor the preferences, so the answer is null.
    EXPECT_FALSE(fdt_filter_data_get_f(options, REGISTRY_A, 5));

    DT_DATA_HNDL added = fdt_filter_data_add_f(options, REGISTRY_B, 9, 52, 4);
    ASSERT_TRUE(added);
    // A new record goes after the existing ones. It has the id and element size asked for, but no
    // elements yet.
    EXPECT_EQ(dt_data_element_hndl_get_f(options, 1), added);
    EXPECT_EQ(dt_data_id_get_f(added), 9);
    EXPECT_EQ(dt_data_element_size_get_f(added), 4);
    EXPECT_EQ(dt_data_element_count_get_f(added), 0);
    EXPECT_FALSE(fdt_filter_data_get_f(nullptr, REGISTRY_A, 4));
    // Only the directory is disposed of here, since copy and added are its elements.
    dt_data_dispose(options);
    // The lookups that found nothing, including the one without a directory, count as plain
    // answers and report no error.
    EXPECT_FALSE(em_error_occurred_f());
}

} // namespace
