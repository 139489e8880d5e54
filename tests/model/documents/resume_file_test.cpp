#include "documents/resume_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "core/platform_services.h"
#include "core/ui_types.h"
#include "file/file_paths.h"
#include "documents/preferences_fixture.h"

namespace {

namespace fs = std::filesystem;

using ResumeFile = PreferencesFolder;

// A generic document saved as `name` in the test folder; its id.
int32_t generic_saved(const fs::path& folder, const std::string& name, int16_t kind = DC_KIND_GENERIC) {
    int32_t id = DC_NO_DOCUMENT;
    EXPECT_FALSE(dc_document_create_e(kind, &id));
    dc_document_data_hndl_set(id, dt_data_directory_create_f(fourcc("TDOC")));
    FM_FILE_IDENTIFIER_TYPE folder_item, file;
    DIR_DIRECTORY_IDENTIFIER_TYPE directory;
    EXPECT_TRUE(fm_file_identifier_path_set_f(&folder_item, folder.c_str()));
    EXPECT_TRUE(dir_file_to_directory_identifier_f(&folder_item, &directory));
    dir_directory_child_file_identifier_get_f(&directory, name.c_str(), &file);
    file.file_kind = dc_document_kind_file_kind_get_f(kind);
    EXPECT_FALSE(dc_document_save_as_file_e(id, &file));
    return id;
}

std::set<std::string> open_document_names() {
    std::set<std::string> names;
    for (int32_t id = dc_document_find_f(DC_FIND_FROM_START, DC_KIND_ANY); id != DC_NO_DOCUMENT;
         id = dc_document_find_f(id, DC_KIND_ANY)) {
        char name[256];
        dc_document_name_get(id, name);
        names.insert(name);
    }
    return names;
}

// The errors and alert texts shown to the user from here on, in order (the platform's error
// display and alert stand in).
std::vector<std::string>& errors_shown() {
    static std::vector<std::string> shown;
    shown.clear();
    PS_PLATFORM_SERVICES services{};
    services.error_display = [] {
        char message[256];
        em_error_message_get(message, sizeof message);
        shown.push_back(message);
    };
    services.alert_error_message = [](const char* text) { shown.push_back(text); };
    ps_platform_services.install(services);
    return shown;
}

std::vector<std::string> log_lines_starting(const std::string& start) {
    std::vector<std::string> lines;
    std::ifstream log(em_log_path_get_f());
    for (std::string line; std::getline(log, line);)
        if (line.rfind(start, 0) == 0) lines.push_back(line);
    return lines;
}

TEST_F(ResumeFile, TheDocumentsOpenAtQuitOpenAtTheNextStart) {
    ASSERT_FALSE(pf_preferences_initialize_e());
    generic_saved(root, "first.doc");
    generic_saved(root, "second.doc");
    int32_t untitled = DC_NO_DOCUMENT;
    dc_document_create_e(DC_KIND_GENERIC, &untitled); // no file: never recorded
    int32_t gone = generic_saved(root, "gone.doc");
    (void)gone;

    ASSERT_TRUE(dc_cleanup_f(false)); // quitting: records every document and saves the resume file
    EXPECT_EQ(dc_document_find_f(DC_FIND_FROM_START, DC_KIND_ANY), DC_NO_DOCUMENT);
    ASSERT_TRUE(fs::exists(preferences_folder / "Zelvatrope Resume"));
    fs::remove(root / "gone.doc"); // a remembered file that disappeared is passed over

    ASSERT_FALSE(pf_preferences_initialize_e());
    EXPECT_FALSE(rf_resume_file_open_e(&en_resume_file_identifier, 0, nullptr));
    EXPECT_EQ(rf_resume_file_document_id, DC_NO_DOCUMENT);
    EXPECT_EQ(open_document_names(), (std::set<std::string>{"Zelvatrope Preferences", "first.doc", "second.doc"}));
    EXPECT_EQ(dc_document_find_f(DC_FIND_FROM_START, DC_KIND_RESUME_FILE), DC_NO_DOCUMENT); // closed again
}

// A document whose folder was renamed between runs is not found where it was: the user is told
// which, by its name, and where it was, as a path; the log names it; the others open.
TEST_F(ResumeFile, ADocumentNoLongerWhereItWasIsNamedToTheUserWithItsFolder) {
    std::vector<std::string>& shown = errors_shown();
    fs::create_directories(root / "Before");
    generic_saved(root / "Before", "moved.doc");
    generic_saved(root, "kept.doc");
    ASSERT_TRUE(dc_cleanup_f(false));
    fs::rename(root / "Before", root / "After");
    fp_time_stamp += 1; // as a new run

    EXPECT_FALSE(rf_resume_file_open_e(&en_resume_file_identifier, 0, nullptr));
    ps_platform_services.reset();
    EXPECT_EQ(open_document_names(), (std::set<std::string>{"kept.doc"}));
    EXPECT_EQ(shown, (std::vector<std::string>{"\xD2moved.doc\xD3, open when Zelvatrope last quit, is no longer in " +
                                               (root / "Before").string() + " and cannot be reopened."}));
    const std::vector<std::string> missing = log_lines_starting("File not found: ");
    ASSERT_FALSE(missing.empty());
    EXPECT_NE(missing.back().find("moved.doc"), std::string::npos) << missing.back();
}

// Many documents gone: one alert tells them all, naming as many as it holds, those of one folder
// together before that folder.
TEST_F(ResumeFile, ManyDocumentsGoneAreToldInOneAlert) {
    std::vector<std::string>& shown = errors_shown();
    fs::create_directories(root / "Gone");
    for (int n = 1; n <= 50; ++n) generic_saved(root / "Gone", "gone " + std::to_string(n) + ".doc");
    generic_saved(root, "kept.doc");
    ASSERT_TRUE(dc_cleanup_f(false));
    fs::remove_all(root / "Gone");

    EXPECT_FALSE(rf_resume_file_open_e(&en_resume_file_identifier, 0, nullptr));
    ps_platform_services.reset();
    EXPECT_EQ(open_document_names(), (std::set<std::string>{"kept.doc"}));
    ASSERT_EQ(shown.size(), 1u);
    const std::string start =
        "50 documents open when Zelvatrope last quit are no longer where they were and cannot "
        "be reopened: \xD2gone 1.doc\xD3, \xD2gone 2.doc\xD3, \xD2gone 3.doc\xD3";
    EXPECT_EQ(shown[0].rfind(start, 0), 0u) << shown[0];
    EXPECT_NE(shown[0].find("\xD3 in " + (root / "Gone").string() + " and "), std::string::npos) << shown[0];
    EXPECT_NE(shown[0].find(" more."), std::string::npos) << shown[0];
    EXPECT_LE(shown[0].size(), 255u);
}

// Documents beyond the windows left: reopening stops at the first that finds no window, says so
// once, and keeps it and those after it for the next start, after the documents open at quit.
TEST_F(ResumeFile, DocumentsBeyondTheWindowsLeftStayForTheNextStart) {
    std::vector<std::string>& shown = errors_shown();
    const FN_TABLE_RECORD_TYPE* generic_table = nullptr;
    for (const FN_DIRECTORY_RECORD_TYPE& entry : dc_function_directory)
        if (entry.key == DC_KIND_GENERIC) generic_table = entry.table;
    static int windows_left;
    static const FN_TABLE_RECORD_TYPE windowed_table[] = {
        fn_entry(DC_OPERATION_OPEN, &dc_document_data_read_function_e),
        fn_entry(DC_OPERATION_SAVE, &dc_data_document_function_save_e),
        fn_entry(DC_OPERATION_DISPOSE, &dc_data_document_function_dispose),
        fn_entry(
            DC_OPERATION_WINDOWS_OPEN,
            +[](int32_t) {
                if (windows_left-- <= 0) em_error_report(VW_ERROR_NO_SLOT, EM_MANAGER_VIEW_WINDOW);
                return false;
            }),
        {FN_END_KEY, nullptr},
    };
    const std::vector<std::string> names = {"a.doc", "b.doc", "c.doc", "d.doc", "e.doc"};
    for (const std::string& name : names) generic_saved(root, name);
    ASSERT_TRUE(dc_cleanup_f(false));
    dc_function_table_install(DC_KIND_GENERIC, windowed_table);

    windows_left = 2;
    EXPECT_FALSE(rf_resume_file_open_e(&en_resume_file_identifier, 0, nullptr));
    EXPECT_EQ(open_document_names(), (std::set<std::string>{"Zelvatrope Resume", "a.doc", "b.doc"}));
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "No window is left to reopen \xD2"
                         "c.doc\xD3 and the documents after it, 3 in all, that were open when Zelvatrope last "
                         "quit. They will be reopened at the next start."}));
    EXPECT_EQ(log_lines_starting("Not reopened").back(),
              "Not reopened, entries 3 to 5 of the resume file: no window is left; kept for the next start");

    // Quit with the two open; the next start, windows enough, opens all five.
    ASSERT_TRUE(dc_cleanup_f(false));
    EXPECT_EQ(rf_resume_file_document_id, DC_NO_DOCUMENT);
    windows_left = 70;
    EXPECT_FALSE(rf_resume_file_open_e(&en_resume_file_identifier, 0, nullptr));
    ps_platform_services.reset();
    dc_function_table_install(DC_KIND_GENERIC, generic_table);
    EXPECT_EQ(open_document_names(), std::set<std::string>(names.begin(), names.end()));
    EXPECT_EQ(shown.size(), 1u);
}

// Entries that cannot say which document they were, and a remembered file that no longer reads
// as a document: each is shown to the user and logged, and the others open.
TEST_F(ResumeFile, DamagedEntriesAndUnreadableFilesAreToldAndTheOthersOpen) {
    std::vector<std::string>& shown = errors_shown();
    generic_saved(root, "kept.doc");
    generic_saved(root, "nameless.doc");
    generic_saved(root, "damaged.doc");
    ASSERT_TRUE(dc_cleanup_f(false));
    std::ofstream(root / "damaged.doc", std::ios::trunc) << "short"; // no header to read

    // The entries as another run left them: one's name blanked, one not a file path at all,
    // one a file path that ends before its fields (made in memory).
    int32_t resume = dc_document_read_f(&en_resume_file_identifier, FM_READ_WRITE);
    ASSERT_NE(resume, DC_NO_DOCUMENT);
    DT_DATA_HNDL entries = dc_document_data_hndl_get_f(resume);
    ASSERT_EQ(dt_data_element_count_get_f(entries), 3);
    auto* nameless = reinterpret_cast<FP_FILE_PATH_TYPE_STRUCT*>(*dt_data_element_hndl_get_f(entries, 1));
    ASSERT_STREQ(nameless->file_name, "nameless.doc");
    std::memset(nameless->file_name, 0, sizeof nameless->file_name);
    ASSERT_FALSE(dt_data_element_hndl_insert_e(entries, dt_data_directory_create_f(fourcc("JUNK")), 0));
    DT_DATA_HNDL cut = dt_data_create_without_template_f(DT_DATA_KIND_FILE_PATH, 120, 1, DT_ELEMENT_KIND_GENERIC);
    ASSERT_FALSE(dt_data_element_hndl_insert_e(entries, cut, -1));
    ASSERT_FALSE(rf_resume_file_documents_open_f(resume, 0, nullptr));
    EXPECT_EQ(open_document_names(), (std::set<std::string>{"Zelvatrope Resume", "kept.doc"}));
    const std::string damaged_entry =
        "One of the documents open when Zelvatrope last quit cannot be reopened: its "
        "entry in \xD2Zelvatrope Resume\xD3 is damaged.";
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0], damaged_entry);
    EXPECT_EQ(shown[1], damaged_entry);
    EXPECT_EQ(shown[2].rfind("\xD2"
                             "damaged.doc\xD3 cannot be opened.",
                             0),
              0u)
        << shown[2];
    EXPECT_EQ(shown[3], damaged_entry);

    // Saved as the damage would leave the file and read back at a start: the same told, and logged.
    shown.clear();
    ASSERT_FALSE(dt_data_element_delete_e(entries, -1));
    ASSERT_FALSE(dc_document_save_e(resume));
    close_all();
    EXPECT_FALSE(rf_resume_file_open_e(&en_resume_file_identifier, 0, nullptr));
    ps_platform_services.reset();
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_EQ(open_document_names(), (std::set<std::string>{"kept.doc"}));
    std::ifstream log(em_log_path_get_f());
    std::vector<std::string> told;
    for (std::string line; std::getline(log, line);)
        if (line.rfind("Not reopened, entry ", 0) == 0) told.push_back(line.substr(0, 22));
    ASSERT_GE(told.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(told.end() - 3, told.end()),
              (std::vector<std::string>{"Not reopened, entry 1 ", "Not reopened, entry 3 ", "Not reopened, entry 4 "}));
}

TEST_F(ResumeFile, KindsLeftOutAndUnreadableFilesAreSkipped) {
    // Job documents read and write as bare trees here, so only leaving them out keeps them shut.
    static const FN_TABLE_RECORD_TYPE job_table[] = {
        fn_entry(DC_OPERATION_OPEN, &dc_document_data_read_function_e),
        fn_entry(DC_OPERATION_SAVE, &dc_data_document_function_save_e),
        fn_entry(DC_OPERATION_DISPOSE, &dc_data_document_function_dispose),
        {FN_END_KEY, nullptr},
    };
    dc_function_table_install(DC_KIND_JOB, job_table);
    generic_saved(root, "job.doc", DC_KIND_JOB);
    generic_saved(root, "kept.doc");
    generic_saved(root, "damaged.doc");
    ASSERT_TRUE(dc_cleanup_f(false));
    std::ofstream(root / "damaged.doc", std::ios::trunc) << "short"; // no header to read

    const int16_t left_out[] = {DC_KIND_JOB};
    rf_resume_file_open_e(&en_resume_file_identifier, 1, left_out);
    EXPECT_EQ(open_document_names(), (std::set<std::string>{"kept.doc"}));
    close_all();
    rf_resume_file_open_e(&en_resume_file_identifier, 0, nullptr);
    EXPECT_EQ(open_document_names(), (std::set<std::string>{"job.doc", "kept.doc"}));
    close_all();
    dc_function_table_install(DC_KIND_JOB, nullptr);
}

TEST_F(ResumeFile, ADamagedResumeFileIsKeptAsideAndTheUserTold) {
    static std::string told;
    told.clear();
    PS_PLATFORM_SERVICES services{};
    services.alert_error_message = [](const char* text) { told = text; };
    ps_platform_services.install(services);
    const std::string resume_name = "Zelvatrope Resume";
    std::ofstream(preferences_folder / resume_name, std::ios::binary) << std::string("\0\0\0\3\0\0\0\0\0\1cut", 13);
    EXPECT_FALSE(rf_resume_file_open_e(&en_resume_file_identifier, 0, nullptr)) << "no error: the user is told";
    ps_platform_services.reset();
    EXPECT_FALSE(fs::exists(preferences_folder / resume_name));
    EXPECT_EQ(fs::file_size(preferences_folder / (resume_name + " (damaged)")), 13u);
    EXPECT_NE(told.find("(damaged)"), std::string::npos) << told;
    EXPECT_TRUE(open_document_names().empty());
}

TEST_F(ResumeFile, RecordingNeedsAResumeDocumentAndAFile) {
    int32_t resume = DC_NO_DOCUMENT;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_RESUME_FILE, &resume));
    int32_t saved = generic_saved(root, "saved.doc");
    int32_t untitled = DC_NO_DOCUMENT;
    dc_document_create_e(DC_KIND_GENERIC, &untitled);
    EXPECT_FALSE(rf_resume_file_document_add_f(resume, saved));
    EXPECT_FALSE(rf_resume_file_document_add_f(resume, untitled));
    EXPECT_FALSE(rf_resume_file_document_add_f(DC_NO_DOCUMENT, saved));
    rf_resume_file_document_id = saved; // the document being read at start is not recorded again
    EXPECT_FALSE(rf_resume_file_document_add_f(resume, saved));
    rf_resume_file_document_id = DC_NO_DOCUMENT;
    EXPECT_EQ(dt_data_element_count_get_f(dc_document_data_hndl_get_f(resume)), 1);
}

TEST_F(ResumeFile, ErrorsOfTheSaveAreNotReportedButEarlierOnesStay) {
    int32_t resume = DC_NO_DOCUMENT;
    ASSERT_FALSE(dc_document_create_e(DC_KIND_RESUME_FILE, &resume));
    em_error_report(DC_ERROR_TOO_MANY_DOCUMENTS, EM_MANAGER_DOCUMENT);
    FM_FILE_IDENTIFIER_TYPE nowhere;
    fm_file_identifier_path_set_f(&nowhere, "/nonexistent-zv-folder/resume");
    nowhere.volume_ref_num = -999; // no such volume
    EXPECT_TRUE(rf_resume_file_save(resume, &nowhere));
    EXPECT_EQ(em_error_count_get_f(), 1);
    int32_t code = 0;
    int16_t manager = 0, level = 0;
    ASSERT_TRUE(em_error_first_get(&code, &manager, &level));
    EXPECT_EQ(code, DC_ERROR_TOO_MANY_DOCUMENTS);
    em_error_reset();
    EXPECT_FALSE(rf_resume_file_save(resume, &nowhere));
}

TEST_F(ResumeFile, InstallingKeepsTheOtherDocumentServices) {
    static int titles = 0;
    DC_DOCUMENT_HOOKS hooks{};
    hooks.window_title_set = [](int32_t, const char*) { ++titles; };
    dc_document_hooks.install(hooks);
    rf_resume_file_document_kind_install();
    EXPECT_EQ(dc_document_hooks.get().window_title_set, hooks.window_title_set);
    EXPECT_EQ(dc_document_hooks.get().resume_file_document_add_f, &rf_resume_file_document_add_f);
}

} // namespace
