/*
 * Runs the preferences through successive starts and quits in the fixture's private folder, with a
 * preferences file that is missing, older, cut short, foreign, altered or blocked by a folder.
 * pf_preferences_initialize_e plays the start and close_all the quit, so what passes from one run
 * to the next is what reached the disk. Records belong to the open preferences document, so a
 * pointer or handle taken before close_all must be fetched again after the next start. Alert texts
 * are gathered in told(), which a test clears before it installs its callback, and the platform
 * services are global, so a test that installs them resets them at its end.
 */
#include "documents/preferences.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/command_manager.h"
#include "core/platform_services.h"
#include "dt_data/dt_data.h"
#include "dt_data/dt_data_file.h"
#include "file/file_paths.h"
#include "documents/preferences_fixture.h"
#include "support/log_lines.h"

namespace {

namespace fs = std::filesystem;

// Follows the handle anew at each call, so the pointer is good only while the record stays where
// it is. Null when no preferences are open, as after close_all.
PF_PREFERENCES_TYPE* general() {
    DT_DATA_HNDL record = pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES);
    return record ? reinterpret_cast<PF_PREFERENCES_TYPE*>(*record) : nullptr;
}

using Preferences = PreferencesFolder;

TEST_F(Preferences, FirstStartMakesTheDefaultsAndTheNextStartReadsWhatChanged) {
    // False means no error. With an empty folder this start also writes the file, which the next
    // line relies on.
    ASSERT_FALSE(pf_preferences_initialize_e());
    ASSERT_TRUE(fs::exists(preferences_folder / "Zelvatrope Preferences"));
    PF_PREFERENCES_TYPE* p = general();
    ASSERT_NE(p, nullptr);
    // The unary plus makes a plain value of the field, since EXPECT_EQ takes its arguments by
    // reference and would otherwise bind to the record's own storage.
    EXPECT_EQ(+p->close_animations_on_open_and_create, 2);
    EXPECT_TRUE(p->stage && p->timeline && p->edit_body && p->edit_palette && p->palette_edit_body);
    EXPECT_TRUE(p->palettes_on_second_screen);
    EXPECT_FALSE(p->palettes_on_left_of_screen || p->dont_sychronize_windows || p->stop_at_last_frame ||
                 p->continuous_play || p->smear || p->use_whole_screen);
    EXPECT_EQ(+p->frame_rate, 0);
    EXPECT_EQ(+p->units, 1.0);
    int32_t id = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_PREFERENCES);
    EXPECT_TRUE(dc_document_changed_view_get_f(id));
    EXPECT_FALSE(dc_document_remember_resume_file_get_f(id));

    p->frame_rate = 30;
    p->units = 2.54;
    p->control_panel_rect = {10, 20, 110, 220};
    const char bytes[] = "placement";
    // The size counts the closing zero: nine letters and the zero make 10 bytes, and the result is
    // the number of bytes stored.
    EXPECT_EQ(pf_preferences_data_set_f(fourcc("WPLC"), bytes, sizeof bytes), static_cast<int32_t>(sizeof bytes));
    close_all(); // quitting saves the preferences quietly

    ASSERT_FALSE(pf_preferences_initialize_e());
    // Closing disposed of the document that held the earlier record, so the old pointer must not
    // be used past this point.
    p = general();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(+p->frame_rate, 30);
    EXPECT_EQ(+p->units, 2.54);
    EXPECT_EQ(+p->control_panel_rect.right, 220);
    char back[32];
    // Filled with a nonzero byte so that the zero ending the string can come only from the stored
    // data. The read asks for 32 bytes and must report the 10 that were stored.
    std::memset(back, 0xde, sizeof back);
    EXPECT_EQ(pf_preferences_data_get_f(fourcc("WPLC"), back, sizeof back), static_cast<int32_t>(sizeof bytes));
    EXPECT_STREQ(back, "placement");
    char name[256];
    pf_preferences_units_name_get_f(name);
    char second[256];
    // Units of 2.54, read back from the file, must give the name at index 1 of the units list.
    st_indexed_str_get_f(PF_STRING_LIST_UNITS, 1, second);
    EXPECT_STREQ(name, second);
}

TEST_F(Preferences, AnOlderFileIsTakenAndMovedToThePresentName) {
    // Write a preferences document under the older name with an older, shorter general record.
    ASSERT_FALSE(pf_preferences_initialize_e());
    int32_t id = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_PREFERENCES);
    DT_DATA_HNDL record = pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES);
    general()->frame_rate = 24;
    ASSERT_FALSE(dt_data_fixed_size_change_e(record, 110)); // ends before frame rate's last bytes and units
    // The resume file lies in the preferences folder, so a copy of its identifier with another
    // name points at a neighbour in the same folder.
    FM_FILE_IDENTIFIER_TYPE older = en_resume_file_identifier;
    fmi_file_identifier_name_set_f(&older, PF_OLDER_FILE_NAME);
    ASSERT_FALSE(dc_document_save_as_file_e(id, &older));
    dc_document_dispose_f(id, false);
    // The first start already made a file under the present name. Left there, it would be found at
    // the next start and the older one would not be put to the test.
    fs::remove(preferences_folder / "Zelvatrope Preferences");

    ASSERT_FALSE(pf_preferences_initialize_e());
    EXPECT_TRUE(fs::exists(preferences_folder / "Zelvatrope Preferences"));
    record = pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES);
    // The record cut to 110 bytes must come back at full length, in both its whole size and its
    // fixed part, before the fields past the old end can be read.
    EXPECT_EQ(+(*record)->size, PF_RECORD_SIZE);
    EXPECT_EQ(+(*record)->fixed_size, PF_RECORD_SIZE);
    // The short record held no units, so the default must have been filled in.
    EXPECT_EQ(+general()->units, 1.0);
    EXPECT_EQ(pf_preferences_units_get_f(), 1.0);
}

TEST_F(Preferences, UnitsNearZeroReadAsOne) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    // Values within 5e-5 of zero, on either side, count as no units and read as 1.0, while 2e-4
    // below is far enough from zero to stand. The stored field is set directly, so the reading
    // function does the correcting.
    for (double units : {0.0, 5e-5, -5e-5}) {
        general()->units = units;
        EXPECT_EQ(pf_preferences_units_get_f(), 1.0) << units;
    }
    general()->units = 2e-4;
    EXPECT_EQ(pf_preferences_units_get_f(), 2e-4);
    close_all();
    EXPECT_EQ(pf_preferences_units_get_f(), 1.0); // no preferences at all
    EXPECT_FALSE(pf_preferences_hndl_get_f(DT_DATA_KIND_PREFERENCES));
    // With no document to hold the data nothing is stored, and the result is 0 bytes, not an error
    // value.
    EXPECT_EQ(pf_preferences_data_set_f(fourcc("WPLC"), "x", 1), 0);
}

TEST_F(Preferences, AFileThatIsNoPreferencesIsReplaced) {
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // start reads it.
    std::ofstream(preferences_folder / "Zelvatrope Preferences") << "not a document at all";
    ASSERT_FALSE(pf_preferences_initialize_e());
    EXPECT_NE(general(), nullptr);
    FM_FILE_IDENTIFIER_TYPE file = en_resume_file_identifier;
    fmi_file_identifier_name_set_f(&file, "Zelvatrope Preferences");
    EXPECT_EQ(dc_file_document_kind_get_f(&file), DC_KIND_PREFERENCES); // saved over the bad file
}

// The alert callbacks capture nothing, so what they are told has to go to storage that outlives
// them. It lasts from test to test, hence the clear() before each use.
std::vector<std::string>& told() {
    static std::vector<std::string> t;
    return t;
}

TEST_F(Preferences, ADamagedFileIsKeptAsideTheUserToldOnceAndTheDefaultsUsed) {
    // A preferences file cut short, as a full disk or a crash might leave it.
    ASSERT_FALSE(pf_preferences_initialize_e());
    close_all();
    std::ifstream whole(preferences_folder / "Zelvatrope Preferences", std::ios::binary);
    const std::string good{std::istreambuf_iterator<char>(whole), {}};
    // Nine bytes are dropped from the end, leaving the beginning of the file intact. The whole
    // file was read into memory first, because opening it for writing empties it.
    const std::string damaged = good.substr(0, good.size() - 9);
    std::ofstream(preferences_folder / "Zelvatrope Preferences", std::ios::binary) << damaged;
    told().clear();
    PS_PLATFORM_SERVICES services{};
    services.alert_error_message = [](const char* text) { told().push_back(text); };
    ps_platform_services.install(services);
    const log_lines log;
    // The first start meets the damaged file, sets it aside and goes on with defaults, which
    // closing then saves. The second start finds that good file, so it must raise no second alert.
    for (int start = 0; start < 2; ++start) {
        ASSERT_FALSE(pf_preferences_initialize_e());
        EXPECT_NE(general(), nullptr);
        EXPECT_EQ(general()->close_animations_on_open_and_create, 2) << "the defaults";
        close_all();
    }
    ps_platform_services.reset();
    std::ifstream kept(preferences_folder / "Zelvatrope Preferences (damaged)", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), damaged) << "never deleted, never changed";
    // An ASSERT, because the checks below index the first text.
    ASSERT_EQ(told().size(), 1u) << "told once";
    const std::string line = "Preferences " + (preferences_folder / "Zelvatrope Preferences").string() + " damaged";
    EXPECT_TRUE(log.has_line_starting_f(line)) << testing::PrintToString(log.added());
    EXPECT_NE(told()[0].find("Zelvatrope Preferences (damaged)"), std::string::npos) << told()[0];
}

// A folder where the preferences file belongs: the program cannot save there, says so once (not
// again when quitting fails to save too), keeps what is set for the run, and leaves the folder be.
TEST_F(Preferences, AFolderInTheFilesPlaceIsToldOnceAndTheSettingsLastTheRun) {
    const fs::path in_place = preferences_folder / "Zelvatrope Preferences";
    fs::create_directories(in_place);
    // A file inside makes the folder one that cannot be removed as an empty directory, and shows
    // at the end whether its contents were touched.
    std::ofstream(in_place / "someone's file") << "kept";
    told().clear();
    PS_PLATFORM_SERVICES services{};
    services.alert_error_message = [](const char* text) { told().push_back(text); };
    ps_platform_services.install(services);
    const log_lines log;
    // Failing to save is not a failure to start: the call still reports no error and the records
    // exist in memory.
    ASSERT_FALSE(pf_preferences_initialize_e());
    ASSERT_NE(general(), nullptr);
    general()->frame_rate = 24;
    EXPECT_EQ(pf_preferences_data_set_f(fourcc("WPLC"), "here", 5), 5);
    ASSERT_EQ(told().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test,
    // and the reason after the colon is left open. The bytes d2 and d3 are the curly quotes of Mac
    // Roman.
    EXPECT_EQ(told()[0].rfind("The preferences cannot be saved as \xd2Zelvatrope Preferences\xd3: ", 0), 0u)
        << told()[0];
    EXPECT_TRUE(log.has_line_starting_f("Preferences " + in_place.string() + " cannot be saved: "))
        << testing::PrintToString(log.added());
    EXPECT_EQ(+general()->frame_rate, 24) << "kept for the run";
    close_all(); // quitting cannot save them either
    ps_platform_services.reset();
    EXPECT_EQ(told().size(), 1u) << "told once";
    EXPECT_TRUE(fs::is_directory(in_place));
    EXPECT_TRUE(fs::exists(in_place / "someone's file"));
}

TEST_F(Preferences, RecordsAreStoredByKindAndId) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    DT_DATA_HNDL mine = dt_data_create_without_template_f(fourcc("TPRF"), DT_DATA_HEADER_SIZE + 4, 0, 1);
    dt_data_id_set(mine, 7);
    // The document keeps a record of its own and returns its handle, so the caller still owns the
    // one passed in and may change it without touching the stored one.
    DT_DATA_HNDL stored = pf_preferences_hndl_set_e(mine);
    ASSERT_TRUE(stored);
    EXPECT_NE(stored, mine);
    dt_data_id_set(mine, 8);
    DT_DATA_HNDL by_id = pf_preferences_hndl_set_use_id_e(mine); // no record with id 8 yet: appended
    EXPECT_NE(by_id, stored);
    EXPECT_EQ(pf_preferences_hndl_find_f(fourcc("TPRF"), 8), by_id);
    // Here the id plays no part in the choice: the record stored first, with id 7, is overwritten
    // in place. Its handle stays the same and its id becomes 8.
    EXPECT_EQ(pf_preferences_hndl_set_e(mine), stored); // same kind: replaces the first
    EXPECT_EQ(dt_data_id_get_f(stored), 8);
    // This record never became part of the document, so closing the document would not free it.
    dt_data_dispose(mine);
}

TEST_F(Preferences, RecentPlacesKeepTheLatest26WithoutDuplicates) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    // One more than the list holds, so that adding place0 to place26 pushes exactly one out.
    std::vector<FM_FILE_IDENTIFIER_TYPE> places(27);
    for (int i = 0; i < 27; ++i) {
        fs::path file = root / ("place" + std::to_string(i));
        std::ofstream(file) << i;
        ASSERT_TRUE(fm_file_identifier_path_set_f(&places[i], file.c_str()));
        ASSERT_TRUE(pf_preferences_recent_place_add_f(&places[i]));
    }
    DT_DATA_HNDL list = pf_preferences_recent_places_directory_hndl_get_or_create_f();
    // Reads the list afresh at each call, so the same helper serves after later additions have
    // reordered it. Entry 0 is the latest.
    auto name_at = [&](int32_t n) {
        char name[256];
        fp_file_path_file_name_get(dt_data_element_hndl_get_f(list, n), name, sizeof name);
        return std::string(name);
    };
    EXPECT_EQ(dt_data_element_count_get_f(list), 26);
    EXPECT_EQ(name_at(0), "place26");
    EXPECT_EQ(name_at(25), "place1"); // place0 dropped
    // place10 stands at index 16 (26 - 10). Adding it again moves it to the front and shifts the
    // 16 entries before it down by one. Those behind it keep their places, so the count stays 26
    // and place1 is still last.
    ASSERT_TRUE(pf_preferences_recent_place_add_f(&places[10]));
    EXPECT_EQ(dt_data_element_count_get_f(list), 26);
    EXPECT_EQ(name_at(0), "place10");
    EXPECT_EQ(name_at(25), "place1");

    // The file ends up ahead of its folder, so the folder must go in first or be placed second.
    ASSERT_TRUE(pf_preferences_recent_file_and_parent_add_f(&places[3]));
    EXPECT_EQ(name_at(0), "place3");
    EXPECT_EQ(name_at(1), root.filename().string());
}

// A preferences file with one record's element kind changed, each record and each kind in turn:
// the file opens (or is kept aside), recent places are added, and closing leaves no record
// behind and none pointing at a freed one. A changed kind once leaked two records for every
// place added, another left a child pointing at a freed record.
TEST_F(Preferences, AChangedElementKindLosesNoRecordAndFreesNoneInUse) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    std::vector<FM_FILE_IDENTIFIER_TYPE> places(3);
    for (int i = 0; i < 3; ++i) {
        const fs::path file = root / ("place" + std::to_string(i));
        std::ofstream(file) << i;
        ASSERT_TRUE(fm_file_identifier_path_set_f(&places[i], file.c_str()));
        ASSERT_TRUE(pf_preferences_recent_place_add_f(&places[i]));
    }
    close_all();
    const fs::path path = preferences_folder / "Zelvatrope Preferences";
    std::ifstream whole(path, std::ios::binary);
    const std::string good{std::istreambuf_iterator<char>(whole), {}};
    // Each record's on-disk header: size, version, header size, lock count, element kind, kind.
    std::vector<size_t> kinds_at;
    // The lengths are given because each string begins with a zero byte, which would otherwise end
    // it at once. They are header sizes 72 and 32 with the high byte first.
    const std::string header_sizes[] = {std::string("\0\x48", 2), std::string("\0\x20", 2)};
    // Finds records by the look of their headers: a header size of 72 or 32 at offset 6, a version
    // below 256 at offset 4, and a record size below 65536 at offset 0. The element kind follows
    // the lock count, at offset 10. The bound leaves room for the whole 16-byte header.
    for (size_t at = 10; at + 16 <= good.size(); ++at)
        if ((good.compare(at + 6, 2, header_sizes[0]) == 0 || good.compare(at + 6, 2, header_sizes[1]) == 0) &&
            good[at + 4] == 0 && good[at] == 0 && good[at + 1] == 0)
            kinds_at.push_back(at + 10);
    // Root, general record, list and three paths make six. Fewer would mean the search missed
    // some, and the loop below would pass without trying them.
    ASSERT_GE(kinds_at.size(), 6u) << "the root, the general record, the list and its paths";
    PS_PLATFORM_SERVICES quiet{};
    quiet.alert_error_message = [](const char*) {};
    ps_platform_services.install(quiet);
    for (size_t at : kinds_at)
        for (int16_t kind : {0, 1, 2, 3, 4, -1, -2, -3, -4, -5}) {
            SCOPED_TRACE("element kind at " + std::to_string(at) + " made " + std::to_string(kind));
            // Starts from the good bytes each time, so a single record differs in each round.
            std::string damaged = good;
            // Stored high byte first: -2 is fffe, written as ff then fe. Going through the
            // unsigned type keeps the shift free of the sign.
            damaged[at] = static_cast<char>(static_cast<uint16_t>(kind) >> 8);
            damaged[at + 1] = static_cast<char>(kind);
            fs::remove(preferences_folder / "Zelvatrope Preferences (damaged)");
            std::ofstream(path, std::ios::binary | std::ios::trunc) << damaged;
            // Counted while no document is open, so after close_all the number must be exactly
            // this again: higher means a leak, lower a record freed that was not this round's.
            const int32_t live = hm_live_handle_count();
            ASSERT_FALSE(pf_preferences_initialize_e());
            for (const FM_FILE_IDENTIFIER_TYPE& place : places) pf_preferences_recent_place_add_f(&place);
            DT_DATA_HNDL list = pf_preferences_recent_places_directory_hndl_get_or_create_f();
            ASSERT_TRUE(list);
            EXPECT_TRUE(dt_data_verify_f(pf_preferences_directory_hndl_get_f(), nullptr));
            // Whatever kind the file claimed for the list, by now it must hold handles, since the
            // paths added are records of their own.
            EXPECT_EQ(dt_data_element_kind_get_f(list), DT_ELEMENT_KIND_DATA_HNDL);
            // Clears errors the altered file may have raised, so that closing does not begin with
            // one pending.
            em_error_reset();
            close_all();
            EXPECT_EQ(hm_live_handle_count(), live) << "records leaked";
        }
    ps_platform_services.reset();
}

TEST_F(Preferences, TheCommandOpensTheDialogOnItsPage) {
    // Static because the hook below captures nothing, and cleared because they would keep their
    // contents if the test ran again in the same process.
    static std::vector<int> pages;
    static std::vector<bool> flags;
    pages.clear();
    flags.clear();
    static std::vector<std::string> titles;
    titles.clear();
    pf_preferences_hooks.install(
        {nullptr,
         [](DT_DATA_HNDL globals, int32_t page, int32_t format, int32_t, int32_t, int32_t,
            FM_FILE_IDENTIFIER_TYPE* file, int32_t, const char* title, uint8_t flag) -> int16_t {
             EXPECT_EQ(globals, nullptr) << "the preferences directory";
             EXPECT_EQ(format, 0);
             EXPECT_EQ(file, nullptr);
             pages.push_back(page);
             flags.push_back(flag != 0);
             titles.push_back(title);
             return 1;
         }});
    // The last argument selects what is asked: 1 carries the command out, 0 asks whether it is
    // enabled, and 2 is answered with 255. Carrying it out without preferences still returns 1 but
    // never reaches the hook.
    EXPECT_EQ(pf_preferences_command_function_dialog(111, 0, -1, 1), 1); // no preferences yet: nothing shown
    EXPECT_TRUE(pages.empty());
    ASSERT_FALSE(pf_preferences_initialize_e());
    EXPECT_EQ(pf_preferences_command_function_dialog(111, 0, -1, 0), 1);
    EXPECT_EQ(pf_preferences_command_function_dialog(111, 0, -1, 2), 255);
    for (int16_t command : {111, 274}) pf_preferences_command_function_dialog(command, 0, -1, 1);
    // Just two pages, 0 for command 111 and 4 for command 274, which also shows that the calls
    // with 0 and 2 opened nothing.
    EXPECT_EQ(pages, (std::vector<int>{0, 4}));
    EXPECT_EQ(flags, (std::vector<bool>{true, true}));
    // The byte c9 is the ellipsis in Mac Roman.
    EXPECT_EQ(titles, (std::vector<std::string>{"Preferences\xc9", "Import Filter Preferences\xc9"}))
        << "each titled with its command's name";
    // Without a dialog to show, the commands are disabled.
    pf_preferences_hooks.reset();
    EXPECT_EQ(pf_preferences_command_function_dialog(111, 0, -1, 0), 0);
}

} // namespace
